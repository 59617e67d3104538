-- The main menu's Help: the player's manual, a file of the data, opened by
-- the desktop with whatever reads such files there.

local game = RequireScript("game.lua")

local MANUAL = "Data\\manual.txt"

function game.openManual()
    if not IsFileExists(MANUAL) then
        game.setMenuMessage("The manual is missing")
        return
    end
    GoURL(MANUAL)
    print("script: manual opened")
    game.setMenuMessage("Manual opens on desktop")
end
