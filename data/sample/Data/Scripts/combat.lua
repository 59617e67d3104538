-- The fight in the race: the player's car ("jeep"), its guns aimed and its
-- wreck; the opponents' cars ("rivalN") armed, hurt, wrecked and put back,
-- and mended by "wear"; the mission's enemies ("enemies"); and "main": the
-- game's messages and the keys of the actions other than driving. The
-- player's car also does the race's work of every frame (the wrecks put
-- back, the boxes, the enemies near, the aim), in its own object's step.

local game = RequireScript("game.lua")
-- The boxes are drawn in the player's car's step: that file is loaded
-- first, so its functions can be taken into locals here.
RequireScript("bonuses.lua")

local sqrt, abs, format = math.sqrt, math.abs, string.format
local ipairs, tonumber = ipairs, tonumber
local GetDeltaTime = GetDeltaTime
local GetPosition, GetPlayerDirection, SetWeaponPos = GetPosition, GetPlayerDirection, SetWeaponPos
local DrawDynamicObject, IsEnemySourceNear = DrawDynamicObject, IsEnemySourceNear
local NearestInSights = NearestInSights
local SetNextCommand = SetNextCommand
local restockOnNewLap, drawLyingBonuses = game.restockOnNewLap, game.drawLyingBonuses

local playerCar = nil
-- The opponents' cars by grid slot, as their scripts learn them.
local rivals = {}
-- The wrecked cars, each with the seconds until it is put back and the
-- health it comes back with, in the order they fell.
local wrecks = {}
-- What each rival's health has lost since it was last whole and the
-- seconds since its last hit, by its car.
local wear = {}
-- The same wear by the rival's grid slot, which the wear's object walks
-- every frame.
local slotWear = {}
-- False only while no rival has lost anything: the wear's object has
-- nothing to look at then, and steps only on commands.
local someWorn = false
local wearObject = nil
-- The enemies the race has come near: where the game told of a source of
-- the mission's enemies as the player's car drew near. One that died is
-- kept, marked, so the source still near is not taken for a live one.
local enemies = {}

-- Whether the state is "race", which the race's objects ask every frame.
local racing = false
game.watchState(function(state)
    racing = state == "race"
end)

-- A new race's cars, wrecks and enemies are not the last one's.
function game.startCombat()
    rivals = {}
    wrecks = {}
    wear = {}
    slotWear = {}
    enemies = {}
end

-- The player's gun stops as the race ends.
function game.holdFire()
    if playerCar then
        SetShot(playerCar, false)
    end
end

-- The race is left: the player's car is gone.
function game.leaveCar()
    playerCar = nil
end

-- The enemies the race has come near are those of this group of the
-- mission's sources (the second column of its "sources" lines).
local ENEMY_GROUP = "1"

local function sameSpot(enemy, x, y)
    return abs(enemy.x - x) < 1 and abs(enemy.y - y) < 1
end

-- With a source of the group near.
local function watchEnemySource()
    local kind, fromSource, x, y = GetEnemyType(tonumber(ENEMY_GROUP), false)
    if not fromSource or kind == "" then
        return
    end
    for _, enemy in ipairs(enemies) do
        if sameSpot(enemy, x, y) then
            return
        end
    end
    table.insert(enemies, { kind = kind, x = x, y = y })
end

-- The player's guns turn to the nearest enemy in the sights ahead, within
-- the guns' reach, or else to the nearest opponent's car there, and to the
-- road ahead when there is none. A car aimed at is handed on as the
-- target, so the guns take the height of its middle; the rockets are
-- lobbed to come down on it. An enemy standing on the road's edge swings
-- out of a narrow sight as the car comes near, so the guns look wider for
-- enemies than for the cars on the road ahead.
local AIM_REACH = 60
local SIGHTS = 0.94 -- the cosine of the sights' half angle for cars, 20 degrees
local ENEMY_SIGHTS = 0.7 -- and for enemies, 45 degrees

-- A target at (tx, ty) is in the sights of the car at (x, y), heading
-- (dx, dy), when, with (ox, oy) = (tx - x, ty - y) and distance its
-- length, distance > 0 and (ox * dx + oy * dy) / distance >= sights. The
-- aim is worked out every frame, in plain numbers: for the enemies in the
-- loop below rather than called for each of them, and for the cars by
-- NearestInSights, which makes the same search through them in one call
-- where the loop would call GetPosition for each. A target behind the car
-- (a dot product not above 0) or more than twice the best distance away
-- (its square above four times the best's) fails that test whatever its
-- length, which is then not worked out.
local GRID_SLOTS = 7

local function aimPlayersGuns()
    local x, y, z = GetPosition(playerCar)
    local dx, dy = GetPlayerDirection()
    if not dx then
        return
    end
    local best = AIM_REACH
    local aimed, ax, ay, az, target = false, nil, nil, nil, nil
    for i = 1, #enemies do
        local enemy = enemies[i]
        if not enemy.dead then
            local ex, ey = enemy.x, enemy.y
            local ox, oy = ex - x, ey - y
            local along = ox * dx + oy * dy
            if along > 0 then
                local square = ox * ox + oy * oy
                if square < 4 * best * best then
                    local distance = sqrt(square)
                    if distance > 0 and distance < best and along / distance >= ENEMY_SIGHTS then
                        best, aimed, ax, ay, az, target = distance, true, ex, ey, z + 1, nil
                    end
                end
            end
        end
    end
    if not aimed then
        -- By grid slot: of two cars as near, the lower slot is aimed at.
        local distance, cx, cy, cz, car = NearestInSights(x, y, dx, dy, best, SIGHTS, rivals, GRID_SLOTS)
        if distance then
            aimed, ax, ay, az, target = true, cx, cy, cz + 1, car
        end
    end
    if not aimed then
        ax, ay, az, target = x + dx * AIM_REACH, y + dy * AIM_REACH, z + 1, nil
    end
    SetWeaponPos(ax, ay, az, target)
end

-- An enemy's death ("enemy_death" to the category "level": its name and
-- where it fell) is counted and the guns leave it.
local function onEnemyCommand(command, name, x, y)
    if command ~= "enemy_death" then
        return
    end
    x, y = tonumber(x) or 0, tonumber(y) or 0
    for _, enemy in ipairs(enemies) do
        if sameSpot(enemy, x, y) then
            enemy.dead = true
        end
    end
    print(format("script: enemy %s killed", tostring(name)))
end

CreateScriptObject("enemies", "level", function(self)
    while SetNextCommand(self) do
        onEnemyCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
end, true)

-- Wrecks. "player_dead" goes to every "main" object whichever car's health
-- ran out, so the car's own object learns it from DamagePlayer's answer
-- (false once nothing is left). The wreck is blown off the road, and
-- WRECK_TIME later put back on it, whole again, to race on behind.
-- A rival left unhit for MEND_TIME seconds is whole again: a stray hit now
-- and then wears it down for a while only, and it takes a good burst of
-- the player's gun (ten shots a second of 6 each) or a rocket or two to
-- wreck one. It is mended at once rather than a little every frame, as
-- each change of health also updates the display.
local FULL_HEALTH = 100000
local RIVAL_HEALTH = 60
local MEND_TIME = 3
local WRECK_TIME = 3
local WRECK_LIFT = 9 -- metres a second upwards

local function isWrecked(car)
    for i = 1, #wrecks do
        if wrecks[i].car == car then
            return true
        end
    end
    return false
end

local function hurt(car, amount, health, name)
    local worn = wear[car]
    if worn then
        worn.lost = worn.lost + amount
        worn.quiet = 0
        if not someWorn then
            someWorn = true
            StepOnCommands(wearObject, false)
        end
    end
    if DamagePlayer(car, amount) or isWrecked(car) then
        return
    end
    local x, y, z = GetPosition(car)
    Explosion("rocket_exp2", x, y, z)
    ApplyImpulse(car, 0, 0, GetPlayerMass(car) * WRECK_LIFT)
    -- In the order they fell, so a seeded race puts them back alike.
    table.insert(wrecks, { car = car, time = WRECK_TIME, health = health })
    print("script: " .. name .. " wrecked at " .. game.formatTime(game.raceClock()))
    if game.wreckBurns then
        game.wreckBurns(car)
    end
end

local function putBackWrecks(dt)
    for i = #wrecks, 1, -1 do
        local wreck = wrecks[i]
        wreck.time = wreck.time - dt
        if wreck.time <= 0 then
            table.remove(wrecks, i)
            Spawn(wreck.car)
            if game.wreckPutBack then
                game.wreckPutBack(wreck.car)
            end
            -- Its health is what the race gave it: a negative damage heals.
            DamagePlayer(wreck.car, -wreck.health)
            if wear[wreck.car] then
                wear[wreck.car].lost = 0
            end
        end
    end
end

-- The car's wear is worn, something lost.
local function mend(car, worn, dt)
    if isWrecked(car) then
        return
    end
    worn.quiet = worn.quiet + dt
    if worn.quiet >= MEND_TIME then
        DamagePlayer(car, -worn.lost)
        worn.lost = 0
    end
end

-- The player's place on the grid, before the race has ranked anyone: one
-- more than the opponents standing ahead of the player's car, along its
-- heading; the order on the road as the cars leave the grid. The race ranks the opponents of the first RACING_SLOTS slots;
-- the others are traffic. Nothing while the player's car is not there.
local RACING_SLOTS = 5
-- A car less than this many metres ahead stands in the player's row.
local GRID_ROW = 1

function game.gridPlace()
    if not playerCar then
        return nil
    end
    local x, y = GetPosition(playerCar)
    local dx, dy = GetPlayerDirection()
    local place = 1
    for slot = 1, RACING_SLOTS do
        local car = rivals[slot]
        if car then
            local rx, ry = GetPosition(car)
            if (rx - x) * dx + (ry - y) * dy > GRID_ROW then
                place = place + 1
            end
        end
    end
    return place
end

-- The player's car is this object's: its scene file names "jeep" as its
-- script, so its start in the race tells us its address, and we hand it
-- to every frame's scene until it leaves.
-- The display shows the weapon in hand anew: the game tells it of shots and
-- hits, not of the weapon the script changes.
local function showArms()
    if game.screens.hud then
        UpdateGameInterface(game.screens.hud)
    end
end

local function selectFirstWeapon(car)
    local weapons = 0
    local info = { GetRealCarInfo() }
    for slot = 1, 3 do
        if info[slot] ~= "" then
            weapons = weapons + 1
        end
    end
    if weapons > 1 then
        -- Back past the first weapon and on to it again.
        SetPrevWeapon(car)
    end
    SetNextWeapon(car)
    showArms()
end

local function onJeepCommand(command, p1)
    if command == "game_over" then
        game.endRaceOncePlaced()
    elseif command == "add_object" then
        playerCar = StringToPointer(p1)
        game.setPlayerCar(playerCar)
        enemies = {}
        selectFirstWeapon(playerCar)
        game.armCar(playerCar, 0)
        -- Its health and its wrecks are the rules' (rules.lua).
        game.playerCarReady(playerCar)
    elseif command == "delete_object" then
        game.disarmCar(playerCar, 0)
        playerCar = nil
        game.playerCarGone()
        game.setPlayerCar(nil)
    elseif command == "damage" and playerCar then
        game.playerHit(tonumber(p1) or 0)
    end
end

CreateScriptObject("jeep", "", function(self)
    while SetNextCommand(self) do
        onJeepCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if not playerCar then
        return
    end
    DrawDynamicObject(playerCar)
    if racing then
        -- What runs every frame of the race is written out here rather
        -- than called, but for what runs only now and then and the boxes,
        -- which are bonuses.lua's.
        if #wrecks > 0 then
            putBackWrecks(GetDeltaTime())
        end
        -- The boxes taken go back as the player's car starts a lap.
        restockOnNewLap()
        if IsEnemySourceNear(false, ENEMY_GROUP) then
            watchEnemySource()
        end
        aimPlayersGuns()
        -- The bonuses not yet picked up.
        drawLyingBonuses()
    end
end)

-- Each opponent's car belongs to "rivalN" (N its grid slot): it is armed
-- with the first weapon as the race starts, and what hits it hurts it.
for slot = 1, GRID_SLOTS do
    local function onRivalCommand(command, p1)
        local car = rivals[slot]
        if command == "add_object" then
            car = StringToPointer(p1)
            rivals[slot] = car
            SetNextWeapon(car)
            game.armCar(car, slot)
            -- A car comes to the race with far more health than any race
            -- wears down; a rival keeps only RIVAL_HEALTH of it.
            DamagePlayer(car, FULL_HEALTH - RIVAL_HEALTH)
            local worn = { lost = 0, quiet = 0 }
            wear[car] = worn
            slotWear[slot] = worn
        elseif command == "delete_object" then
            rivals[slot] = nil
            game.disarmCar(car, slot)
            slotWear[slot] = nil
            if car then
                wear[car] = nil
            end
            for i = #wrecks, 1, -1 do
                if wrecks[i].car == car then
                    table.remove(wrecks, i)
                end
            end
        elseif command == "damage" and car then
            hurt(car, game.gloomDamage(tonumber(p1) or 0), RIVAL_HEALTH, "rival" .. slot)
        end
    end

    CreateScriptObject("rival" .. slot, "", function(self)
        while SetNextCommand(self) do
            onRivalCommand(GetCurrentCommand(self), GetCurrentParams(self))
        end
    end, true)
end

-- The car of a grid slot and the share of its health it has left, 0 for
-- a wreck; nothing while the slot has no car (rivalbars.lua).
function game.rivalState(slot)
    local car = rivals[slot]
    if not car then
        return nil
    end
    local worn = slotWear[slot]
    local lost = worn and worn.lost or 0
    return car, isWrecked(car) and 0 or math.max(0, 1 - lost / RIVAL_HEALTH)
end
game.GRID_SLOTS = GRID_SLOTS

-- The cars by grid slot, for a search through the slots that needs the
-- health only of the cars it picks. A new race has a new list.
function game.rivalCars()
    return rivals
end

-- The rivals' wear is mended here, after every rival has heard its
-- commands, rather than in each rival's own object: those then run only in
-- the frames that bring them commands. A rival's mending touches its own
-- car alone, as what the others hear touches theirs.
wearObject = CreateScriptObject("wear", "", function(self)
    if not someWorn or not racing then
        return
    end
    local still, dt = false, nil
    for slot = 1, GRID_SLOTS do
        -- Most rivals are whole, and the frame's time is not needed.
        local worn = slotWear[slot]
        if worn and not (worn.lost <= 0) then
            dt = dt or GetDeltaTime()
            mend(rivals[slot], worn, dt)
            still = still or not (worn.lost <= 0)
        end
    end
    someWorn = still
    if not still then
        StepOnCommands(self, true)
    end
end, true)

-- The game's messages and the keys of the actions ----------------------------

local ACTIONS = {
    fire = function(down)
        SetShot(playerCar, down)
        if down then
            game.shots = game.shots + 1
        end
    end,
    next_weapon = function(down)
        if down then
            SetNextWeapon(playerCar)
            showArms()
        end
    end,
    super = function(down)
        if down then
            SmartBomb()
            print("script: super weapon")
        end
    end,
    ability = function(down)
        if down then
            game.useAbility()
        end
    end,
    mine = function(down)
        SetMineShot(playerCar, down)
        if down then
            print("script: mine")
        end
    end,
}

-- arms.lua and driving.lua add their own keys and wrap these.
game.ACTIONS = ACTIONS

local function onMainCommand(command, p1)
    -- "player_dead" tells of any car's wreck, which the car's own object
    -- handles; the player's wreck is put back and races on.
    if command == "level_failed" or command == "defeat" then
        game.loseRace(command)
    elseif (command == "action_down" or command == "action_up") and game.state == "race" and playerCar then
        local act = game.ACTIONS[p1]
        if act then
            act(command == "action_down")
        end
    elseif command == "update_bonus_list" then
        print("script: bonus " .. tostring(p1))
        game.onBonusTaken(p1)
    end
end

CreateScriptObject("main", "main", function(self)
    while SetNextCommand(self) do
        onMainCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
end, true)

