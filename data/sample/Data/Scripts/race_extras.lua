-- What the race tells the player beyond the display's own figures
-- ("race_extras"): how many pick-ups still lie on the road until the next
-- lap lays the taken ones again, which way to turn when the car faces
-- back along the track, and the time trial's moving gate: once the gate
-- before the last is passed, the last one moves on down the road, and the
-- car must pass it there before the time the gate before grants runs out.

local game = RequireScript("game.lua")

local format, pi = string.format, math.pi
local GetBonusesCount = GetBonusesCount

local TURN = 2 * pi
-- The line of the track the time trial's last gate moves to: on the first
-- circuit, which the trial races, some 160 m on from where the level
-- stands it, short of the finish and on the flat (a moved gate stands at
-- height 0). The gate before grants time enough for the longer way.
local MOVED_GATE_LINE = 40

local racing = false
local shownPickups = nil
-- Gates shown since the race began: each pass shows the next one.
local gatesShown = 0
-- What to tell of a moved gate, once the rules have told of the pass.
local gateNews = nil
-- The track's line the spline search follows belongs to the last level:
-- each race starts it again from the new one.
local freshLevel = true
game.watchState(function(state)
    racing = state == "race"
    freshLevel = true
    gatesShown = 0
    gateNews = nil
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
    if gateNews then
        game.say(gateNews)
        gateNews = nil
    end
    local count = GetBonusesCount()
    if count ~= shownPickups then
        shownPickups = count
        SetText(hud, "pickups", count > 0 and format("Pick-ups left: %d", count) or "")
    end
end)

local function moveLastGate()
    local x, y = GetSplineLinePoint(MOVED_GATE_LINE)
    if not x then
        return
    end
    ChangeCheckpointPosition(x, y)
    gateNews = "The last gate has moved on down the road"
    print(format("script: the last gate moved to %.1f %.1f", x, y))
end

-- The level tells the race's category "main" each time it shows the next
-- gate, as the rules, told of a pass, show it; they then tell the player
-- of the pass, and the moved gate's news follows on the next step.
CreateScriptObject("moving_gate", "main", function(self)
    while SetNextCommand(self) do
        if GetCurrentCommand(self) == "say_show" and racing then
            gatesShown = gatesShown + 1
            if game.timeTrial and gatesShown == GetCheckPointsCount() - 1 then
                moveLastGate()
            end
        end
    end
end, true)
