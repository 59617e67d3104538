-- The player's driving beyond the wheel and the pedals, which the game
-- takes from the keys itself ("driving"): the nitro on its key while its
-- charge lasts, shown on the display's nitro bar; the hand brake's drifts
-- paid for by their length; and the wrong-way sign while the car drives
-- back along the track.

local game = RequireScript("game.lua")

local floor, format, tonumber = math.floor, string.format, tonumber
local GetNitro, IsPlayerMovingBackwards, GetDeltaTime = GetNitro, IsPlayerMovingBackwards, GetDeltaTime
local SetWindowSize, SetNextCommand = SetWindowSize, SetNextCommand

local screens = game.screens

-- The nitro bar's full size, as the display's file lays it out; the
-- charge runs from 100 down to 0.
local NITRO_BAR_WIDTH, NITRO_BAR_HEIGHT = 200, 16
local FULL_CHARGE = 100
-- The push the nitro gives while it burns, against the engine's 1; its
-- charge lasts four seconds whatever the push.
local NITRO_POWER = 3
-- Money a drift pays for each second it lasted.
local DRIFT_PAY = 10
-- The wrong-way sign is said again this often while it holds.
local WRONG_WAY_AGAIN = 1

-- A drift counts as the hand brake's when the key went down at most this
-- long before the drift's start.
local HAND_BRAKE_SLACK = 1

local racing = false
-- The race's clock when the hand brake's key last went down.
local handBrakeAt = nil
local shownCharge = nil
local wrongWay, wrongWayTime = false, 0

local function showCharge(charge)
    if shownCharge ~= charge and screens.hud then
        shownCharge = charge
        SetWindowSize(screens.hud, "nitro_bar", NITRO_BAR_WIDTH * charge / FULL_CHARGE, NITRO_BAR_HEIGHT)
    end
end

game.watchState(function(state)
    racing = state == "race"
    if racing then
        shownCharge, wrongWay, wrongWayTime, handBrakeAt = nil, false, 0, nil
    end
end)

-- The nitro burns while its key is held, and stops with the key.
game.ACTIONS.nitro = function(down)
    PlayerNitro(down and NITRO_POWER or 0)
    if down then
        print(format("script: nitro, charge %d", floor(GetNitro())))
    end
end

-- A drift the race measured ("bonus_points2": its name text and its
-- seconds, to a tenth) is paid for when the player's hand brake began it:
-- the race measures the slide of the slow-down's locked wheels too.
function game.driftPaid(seconds)
    seconds = tonumber(seconds) or 0
    if not handBrakeAt or game.raceClock() - handBrakeAt > seconds + HAND_BRAKE_SLACK then
        return
    end
    local pay = floor(seconds * DRIFT_PAY + 0.5)
    game.setMoney(GetMoney() + pay)
    game.say(format("Drift %.1f s +%d", seconds, pay))
    print(format("script: drift %.1f s paid %d", seconds, pay))
end

local function watchDirection(dt)
    -- A grid held at the start may stand turned from the way it will race.
    if game.carsHeld and game.carsHeld() then
        return
    end
    local backwards = IsPlayerMovingBackwards()
    if backwards ~= wrongWay then
        wrongWay, wrongWayTime = backwards, 0
        print("script: " .. (backwards and "wrong way" or "right way again"))
    end
    if not wrongWay then
        return
    end
    wrongWayTime = wrongWayTime - dt
    if wrongWayTime <= 0 then
        wrongWayTime = WRONG_WAY_AGAIN
        game.say(game.wrongWaySign and game.wrongWaySign() or "Wrong way!")
    end
end

-- The keys as they go down ("key_down": scan code, action).
CreateScriptObject("driving", "interface", function(self)
    while SetNextCommand(self) do
        if GetCurrentCommand(self) == "key_down" then
            local _, action = GetCurrentParams(self)
            if action == "handbrake" and racing then
                handBrakeAt = game.raceClock()
            end
        end
    end
    if not racing then
        return
    end
    -- The bar is sized again only when the charge has changed.
    showCharge(GetNitro())
    watchDirection(GetDeltaTime())
end)
