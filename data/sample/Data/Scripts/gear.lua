-- "R" beside the display's speed while the car backs up ("gear"): the
-- speed alone reads the same either way. The car backs up when it moves
-- against the way the camera looks (IsPlayerMoveForward): the chasing eye
-- and the bonnet's look along the car. While the eye circles the car (the
-- "temp" setting at 0, camera.lua) the look turns round the car and says
-- nothing of its way, so the sign keeps what it last said.

local game = RequireScript("game.lua")

local GetPlayerSpeed, GetTemp, IsPlayerMoveForward = GetPlayerSpeed, GetTemp, IsPlayerMoveForward

-- Slower than this (m/s) the car is taken to stand: a car at rest still
-- rocks on its springs, whichever way.
local MOVING = 1

local racing = false
-- What the sign says: true for "R". Every race starts going forward, and
-- the display comes up without the sign.
local shown = false
game.watchState(function(state)
    racing = state == "race"
    if shown and game.screens.hud then
        SetText(game.screens.hud, "gear", "")
    end
    shown = false
end)

-- True while backing up, false while going forward, nil while standing
-- or while the eye circles the car.
local function backingUp()
    if GetPlayerSpeed() < MOVING or GetTemp() == 0 then
        return nil
    end
    local forward = IsPlayerMoveForward()
    if forward == nil then
        return nil
    end
    return not forward
end

CreateScriptObject("gear", "", function()
    local hud = game.screens.hud
    if not racing or not hud then
        return
    end
    local backing = backingUp()
    if backing ~= nil and shown ~= backing then
        shown = backing
        SetText(hud, "gear", backing and "R" or "")
        print("script: " .. (backing and "backing up" or "going forward"))
    end
end)
