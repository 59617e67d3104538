-- The results' tune ("won.wav" or "lost.wav" in Data\Music): the race's
-- music stops as it ends, and the results open with a short call, heard
-- once, that tells a race won from a race lost before the screen is read.
-- The next race's music, or the menu's, takes over from it.

local game = RequireScript("game.lua")

local WON, LOST = "won.wav", "lost.wav"

function game.resultsJingle()
    local tune = game.lost and LOST or WON
    PlayMusicNoLoop(tune)
    print("script: the results' tune " .. tune)
end
