-- The reversed race ("reverse"): "Other way" on the main menu races the first
-- circuit the other way round, against the same field.
--
-- The level is told it is driven in reverse before it starts, so the laps,
-- the checkpoints, the wrong-way sign and the rivals' drivers all run the
-- other way. The grid still stands facing the usual way: the cars are held
-- (LockPlayers) while each is turned round where it stands, and a countdown
-- of COUNTDOWN seconds lets them go together; the race's clock and lap
-- times start at the "Go!". The reversed circuit also has jump pads on
-- its road, which throw every car that drives over them into the air.
-- And it is raced to a knockout: a rival wrecked is not put back on the
-- road but taken out of the race (KillPlayer hides it and takes it out of
-- the physics), its gun taken off so that it fires no more, and the
-- scripts let it go (DeactivateObject); it stays out, unplaced, to the
-- race's end. A rocket turret stands beside the road,
-- outside the wall: it fires at the player's car within its range, only
-- when the line to the car is clear of the walls and the hill.

local game = RequireScript("game.lua")

local atan2, pi, ceil, unpack = math.atan2, math.pi, math.ceil, unpack
local GetPosition, GetDeltaTime, IsLevelStarted = GetPosition, GetDeltaTime, IsLevelStarted
local DrawDynamicObject = DrawDynamicObject

local screens = game.screens

local CIRCUIT = 1
local COUNTDOWN = 3
-- The lines of the driving line the jump pads lie on, in the middle of
-- the road.
local PAD_LINES = { 70, 210 }
-- A car whose centre comes this near a pad's is thrown: up by PAD_LIFT
-- metres a second and on along its heading by PAD_PUSH.
local PAD_REACH = 4
local PAD_LIFT = 6
local PAD_PUSH = 3
-- Seconds before a car thrown may be thrown again, so that one pass
-- throws it once.
local PAD_REST = 2
-- The turret: beside this line, so far to the left of the driving line;
-- its rockets reach so far, and it loads one so many seconds.
local TURRET_LINE = 140
local TURRET_ACROSS = 11
local TURRET_RANGE = 90
local TURRET_RELOAD = 2.5
local ROCKET = "srocket2"
-- Its speed (Data\Effects\shots.txt): the turret aims ahead of the car
-- by the way the car goes while the rocket flies.
local ROCKET_SPEED = 90
local MUZZLE_FLASH = "sparks"
-- The rockets leave the turret's head so high over its foot, and aim so
-- high over the car's position.
local MUZZLE_HEIGHT = 2.4
local AIM_HEIGHT = 0.8
-- The grid's slots: the player's car is slot 0, the rivals 1 to GRID_SLOTS.
local GRID_SLOTS = 7

-- Asked for on the menu; the race under way is reversed. The object steps
-- every frame only in a reversed race.
local wanted = false
local reversed = false
local reverseObject = nil
local function setReversed(on)
    reversed = on
    if reverseObject then
        StepOnCommands(reverseObject, not on)
    end
end
-- Seconds of the countdown left while the cars are held; nil when none is.
local held = nil
local shownCount = nil
-- The cars of the race by grid slot, and those turned round.
local cars = {}
local turned = {}
-- The pads lying on the road, and each car's seconds before it may be
-- thrown again.
local pads = {}
local resting = {}
-- What the race draws every frame: the pads and the turret.
local drawn = {}
-- The turret, and the seconds until it is loaded.
local turret = nil
local loading = 0

local armCar = game.armCar
function game.armCar(car, slot)
    armCar(car, slot)
    cars[slot] = car
end

local disarmCar = game.disarmCar
function game.disarmCar(car, slot)
    disarmCar(car, slot)
    cars[slot] = nil
    if car then
        turned[car], resting[car] = nil, nil
    end
end

-- The wreck is put back by combat.lua as in any race; here it leaves.
local wreckPutBack = game.wreckPutBack
function game.wreckPutBack(car)
    wreckPutBack(car)
    if not reversed or game.state ~= "race" then
        return
    end
    for slot = 1, GRID_SLOTS do
        if cars[slot] == car then
            KillPlayer(car)
            -- No weapon object of that name: the car holds no gun.
            SetCurrentWeapon(car, "")
            -- Its own script object hears "delete_object", as of a car
            -- that leaves the race: the scripts forget it, and a stray hit
            -- on it counts no more.
            DeactivateObject(car)
            print("script: rival" .. slot .. " knocked out at " .. game.formatTime(game.raceClock()))
            return
        end
    end
end

local refreshMenu = game.refreshMenu
function game.refreshMenu()
    refreshMenu()
    if screens.menu then
        SetText(screens.menu, "reverse_text", "Other")
        SetText(screens.menu, "reverse_text2", "way")
    end
end

-- Whether the grid is held for the countdown (driving.lua shows no
-- wrong-way sign meanwhile).
function game.carsHeld()
    return held ~= nil
end

-- race.lua calls this between the level's loading and its start.
function game.beforeLevelStarts(level)
    setReversed(wanted)
    wanted = false
    if reversed then
        SetReversed(true)
    end
end

local function layPads()
    pads, drawn = {}, {}
    for _, line in ipairs(PAD_LINES) do
        local x, y, z = GetSplineLinePoint(line)
        local pad = x and LoadRenderObject("jump_pad.rdf", 0)
        if pad then
            SetPosition(pad, x, y, z)
            pads[#pads + 1] = pad
            drawn[#drawn + 1] = pad
        end
    end
end

-- Beside the line, so many metres to the left of the driving direction.
local function besideLine(line, across)
    local x, y, z = GetSplineLinePoint(line)
    local nx, ny = GetSplineLinePoint(line - 1)
    if not x or not nx then
        return nil
    end
    local dx, dy = nx - x, ny - y
    local length = math.sqrt(dx * dx + dy * dy)
    if length > 0 then
        x, y = x - dy / length * across, y + dx / length * across
    end
    return x, y, z
end

local function standTurret()
    local x, y, z = besideLine(TURRET_LINE, TURRET_ACROSS)
    turret = x and LoadRenderObject("turret.rdf", 0)
    if not turret then
        return
    end
    SetPosition(turret, x, y, z)
    loading = TURRET_RELOAD
    drawn[#drawn + 1] = turret
end

function game.startReverseRace()
    if game.state ~= "menu" then
        return
    end
    game.circuit = CIRCUIT
    wanted = true
    game.startRace()
    wanted = false
    if game.state ~= "race" or not reversed then
        setReversed(false)
        return
    end
    layPads()
    standTurret()
    -- Held from the first frame on; the clock starts at the "Go!".
    LockPlayers(true)
    SetUpdateTime(false)
    game.stopRaceClock()
    held = COUNTDOWN
    shownCount = nil
    print("script: reversed race on " .. game.CIRCUITS[CIRCUIT])
end

-- A car's heading turned half round, where it stands.
local function turnRound(car)
    local fx, fy = GetPlayerDirectionAI(car)
    if not fx then
        return
    end
    SetRotation(car, 0, 0, atan2(fx, -fy) + pi)
    turned[car] = true
end

local function countDown(dt)
    for slot = 0, GRID_SLOTS do
        local car = cars[slot]
        if car and not turned[car] then
            turnRound(car)
        end
    end
    held = held - dt
    if held > 0 then
        local count = ceil(held)
        if count ~= shownCount then
            shownCount = count
            game.say(tostring(count))
        end
        return
    end
    held = nil
    LockPlayers(false)
    SetUpdateTime(true)
    game.startRaceClock()
    game.say("Go!")
    print("script: the reversed race is off")
end

local function nearPad(x, y)
    for i = 1, #pads do
        local px, py = GetPosition(pads[i])
        local dx, dy = x - px, y - py
        if dx * dx + dy * dy < PAD_REACH * PAD_REACH then
            return true
        end
    end
    return false
end

-- A car over a pad leaves the road; only what has a body can be thrown.
local function throwOverPads(dt)
    for slot = 0, GRID_SLOTS do
        local car = cars[slot]
        if car then
            local rest = resting[car]
            if rest then
                rest = rest - dt
                resting[car] = rest > 0 and rest or nil
            else
                local x, y = GetPosition(car)
                if nearPad(x, y) and IsRigid(car) then
                    local mass = GetPlayerMass(car)
                    local fx, fy = GetPlayerDirectionAI(car)
                    Jump(car, fx * mass * PAD_PUSH, fy * mass * PAD_PUSH, mass * PAD_LIFT)
                    resting[car] = PAD_REST
                    if slot == 0 then
                        print("script: the player's car jumped at " .. game.formatTime(game.raceClock()))
                    end
                end
            end
        end
    end
end

-- A rocket at the player's car, when it is loaded, the car is in range
-- and nothing stands between.
local function fireTurret(dt)
    loading = loading - dt
    local car = cars[0]
    if loading > 0 or not car then
        return
    end
    local tx, ty, tz = GetPosition(turret)
    tz = tz + MUZZLE_HEIGHT
    local x, y, z = GetPosition(car)
    local dx, dy, dz = x - tx, y - ty, z + AIM_HEIGHT - tz
    if dx * dx + dy * dy > TURRET_RANGE * TURRET_RANGE or not CrossPlayerRay(tx, ty, tz, dx, dy, dz) then
        return
    end
    local hx, hy = GetPlayerDirection()
    local lead = GetPlayerSpeed() * math.sqrt(dx * dx + dy * dy) / ROCKET_SPEED
    dx, dy = dx + hx * lead, dy + hy * lead
    loading = TURRET_RELOAD
    Shot(MUZZLE_FLASH, turret, 0, 0, MUZZLE_HEIGHT)
    DirectionalExplosion(ROCKET, tx, ty, tz, dx, dy, dz)
    print("script: the turret fired at " .. game.formatTime(game.raceClock()))
end

game.watchState(function(state)
    if state ~= "race" then
        setReversed(false)
        held, turret = nil, nil
        pads, drawn, resting, turned = {}, {}, {}, {}
    end
end)

reverseObject = CreateScriptObject("reverse", "", function(self)
    while SetNextCommand(self) do
    end
    if not reversed or not IsLevelStarted() then
        return
    end
    local dt = GetDeltaTime()
    if held then
        countDown(dt)
    else
        throwOverPads(dt)
        if turret then
            fireTurret(dt)
        end
    end
    if #drawn > 0 then
        DrawDynamicObject(unpack(drawn))
    end
end, not reversed)
