-- The weapons on the cars ("arms"): every car carries a gun of each kind
-- the shop sells, and shows only the one in hand; the lightning, which is
-- no gun of the car's, strikes the rival in the sights when the trigger
-- is pressed with it in hand; and the shop offers every weapon once the
-- first race is run.

local game = RequireScript("game.lua")

local sqrt, format, ipairs = math.sqrt, string.format, ipairs
local GetPosition, GetPlayerDirection = GetPosition, GetPlayerDirection
local UpdateTrasser, NearestInSights = UpdateTrasser, NearestInSights

-- The guns the cars carry, by the names of the shop's weapons, and the
-- suffixes of each one's four muzzle flashes.
local GUNS = {
    "mgun", "rlauncher", "lgun2x", "hmgun", "ssrlauncher", "plasma", "shotgun", "gauss", "firethrower",
    "lightning",
}
local FLARES = { "", "_01", "_02", "_03" }

-- A strike reaches as far as it travels before it dies out; it leaves
-- the car's nose, so that it does not strike the car itself, and takes
-- the struck rival's health as a rocket does.
local STRIKE_REACH = 20
local STRIKE_SIGHTS = 0.9
local NOSE = 3
local STRIKE_DAMAGE = 30
-- Strikes a race; the shop's record tells how many a load lasts.
local STRIKES = 20
local GRID_SLOTS = 7

local playerCar = nil
local rivals = {}
-- The weapon names of the car's slots, in order, the empty ones left out,
-- and the place of the one in hand among them.
local weapons, hand = {}, 0
local strike, struck = nil, nil
-- The object steps only while a strike is under way.
local armsObject = nil
local function setStrike(lightning)
    strike = lightning
    if armsObject then
        StepOnCommands(armsObject, lightning == nil)
    end
end
local strikesLeft = 0

-- Only the gun in hand shows: the race shows a gun as it is chosen and
-- hides the one put away, and every other stays hidden.
local function showOnly(car, shown)
    for _, gun in ipairs(GUNS) do
        if gun ~= shown then
            SetObjectVisible(GetChildObject(car, gun), false)
            for _, flare in ipairs(FLARES) do
                SetObjectVisible(GetChildObject(car, "flare_" .. gun .. flare), false)
            end
        end
    end
end

local function weaponsFitted()
    local info = { GetRealCarInfo() }
    local names = {}
    for slot = 1, 3 do
        if info[slot] ~= "" then
            names[#names + 1] = info[slot]
        end
    end
    return names
end

-- A car armed as its race starts with its first weapon (slot 0 for the
-- player's own car, the grid slot for a rival's).
function game.armCar(car, slot)
    weapons = weaponsFitted()
    showOnly(car, weapons[1])
    if slot == 0 then
        playerCar, hand = car, 1
        setStrike(nil)
        strikesLeft = STRIKES
    else
        rivals[slot] = car
    end
end

function game.disarmCar(car, slot)
    if slot == 0 then
        playerCar = nil
        setStrike(nil)
    else
        rivals[slot] = nil
    end
end

function game.inHand()
    return weapons[hand]
end

-- The strike leaves the nose toward the nearest rival in the sights, or
-- straight ahead when there is none.
local function throwStrike()
    local x, y, z = GetPosition(playerCar)
    local dx, dy = GetPlayerDirection()
    if not dx or strike or strikesLeft <= 0 then
        return
    end
    local sx, sy, sz = x + dx * NOSE, y + dy * NOSE, z + 1
    local distance, cx, cy, cz, car = NearestInSights(x, y, dx, dy, STRIKE_REACH, STRIKE_SIGHTS, rivals, GRID_SLOTS)
    local ax, ay, az = dx, dy, 0
    struck = nil
    if distance then
        ax, ay, az = cx - sx, cy - sy, cz + 1 - sz
        local length = sqrt(ax * ax + ay * ay + az * az)
        if length > 0 then
            ax, ay, az = ax / length, ay / length, az / length
        end
        for slot = 1, GRID_SLOTS do
            if rivals[slot] == car then
                struck = slot
            end
        end
    end
    strikesLeft = strikesLeft - 1
    setStrike(StartLighting("strike", sx, sy, sz, ax, ay, az))
    print(format("script: lightning thrown, %d left", strikesLeft))
end

-- The trigger and the next weapon, as combat.lua handles them, and the
-- strike on the trigger with the lightning in hand.
local fire, nextWeapon = game.ACTIONS.fire, game.ACTIONS.next_weapon
game.ACTIONS.fire = function(down)
    fire(down)
    if down and weapons[hand] == "lightning" then
        throwStrike()
    end
end
game.ACTIONS.next_weapon = function(down)
    nextWeapon(down)
    if down and #weapons > 0 then
        hand = hand % #weapons + 1
    end
end

-- The first race run, the shop offers what the second race's mission
-- brings: every weapon.
game.watchState(function(state)
    if state == "results" and GetCurrentMission() < 2 then
        SetCurrentMission(2)
        print("script: the shop offers every weapon now")
    end
end)

-- The strike under way grows a step a frame; a strike that hits a rival
-- wears it down as a hit does.
armsObject = CreateScriptObject("arms", "", function()
    if not strike then
        return
    end
    local step = UpdateTrasser(strike)
    if step == 1 then
        return
    end
    setStrike(nil)
    if step == 0 and struck and rivals[struck] then
        SendCommandByName("rival" .. struck, "damage", tostring(STRIKE_DAMAGE))
        print(format("script: lightning struck rival%d", struck))
    end
end, strike == nil)
