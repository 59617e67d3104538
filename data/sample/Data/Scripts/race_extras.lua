-- What the race tells the player beyond the display's own figures
-- ("race_extras"): how many pick-ups still lie on the road until the next
-- lap lays the taken ones again, and which way to turn when the car faces
-- back along the track.

local game = RequireScript("game.lua")

local format, pi = string.format, math.pi
local GetBonusesCount = GetBonusesCount

local TURN = 2 * pi

local racing = false
local shownPickups = nil
-- The track's line the spline search follows belongs to the last level:
-- each race starts it again from the new one.
local freshLevel = true
game.watchState(function(state)
    racing = state == "race"
    freshLevel = true
    if shownPickups and game.screens.hud then
        SetText(game.screens.hud, "pickups", "")
    end
    shownPickups = nil
end)

-- The angle from a to b, between -pi and pi.
local function turnFrom(a, b)
    local d = (b - a) % TURN
    if d > pi then
        d = d - TURN
    end
    return d
end

-- "left" or "right": the shorter turn that brings the car round to the
-- race's way, or nil without a track under the car. The spline gives the
-- line's angle whichever way the race runs (a reversed race drives it
-- backwards); the car facing back is more than a quarter turn from the
-- race's way, so of the line's two ways that one is the farther.
function game.wrongWayTurn()
    local heading, line = GetPlayerSplineAngle(freshLevel)
    freshLevel = false
    if not heading or not line then
        return nil
    end
    local d = turnFrom(heading, line)
    if d > -pi / 2 and d < pi / 2 then
        d = turnFrom(heading, line + pi)
    end
    -- Headings grow counter-clockwise seen from above, as the left lock
    -- turns the car.
    return d > 0 and "left" or "right"
end

function game.wrongWaySign()
    local side = game.wrongWayTurn()
    return side and format("Wrong way! Turn %s", side) or "Wrong way!"
end

CreateScriptObject("race_extras", "", function()
    local hud = game.screens.hud
    if not racing or not hud then
        return
    end
    local count = GetBonusesCount()
    if count ~= shownPickups then
        shownPickups = count
        SetText(hud, "pickups", count > 0 and format("Pick-ups left: %d", count) or "")
    end
end)
