-- The rules of a race ("rules"): what wins it and what loses it, and the
-- player's car's health.
--
-- A race is won in the places that pay a prize (the top three): the race
-- is told so as it starts, and decides it; the prize is paid only when the
-- race says "finish!". It is lost
--   - on place: the race said "lost!" with the player below the places
--     that win, or three rivals home first;
--   - on time: a checkpoint not reached in the time the last one gave
--     (the race's "timeout!"), or a lap not done within the circuit's lap
--     time (the level's time, set anew as each lap starts; the race's
--     "level_failed");
--   - by a wreck: the player's car has one spare. A first wreck costs it:
--     the car is thrown, put back on the road whole WRECK_TIME later and
--     races on. The wreck that finds no spare left is the race's own: the
--     car is locked as destroyed, the race says "proigrish!", ends the
--     player's race and tells "defeat" three seconds later.
-- A lost race shows its reason for a few seconds before the results,
-- which tell it again.
--
-- The health: the car's hits are counted here, against the health of the
-- car and its armour, and handed on to the car through DamagePlayer; the
-- blow that takes the last of it is the one the race counts as a wreck.

local game = RequireScript("game.lua")

local floor, ceil, format = math.floor, math.ceil, string.format
local GetCheckpointTime, GetTime, GetCurrentRound = GetCheckpointTime, GetTime, GetCurrentRound
local GetDeltaTime, IsLevelStarted = GetDeltaTime, IsLevelStarted

-- What each circuit allows a lap, in seconds: some half again as long as
-- a lap driven well. A circuit not named here has no lap time.
local LAP_TIMES = { level1 = 180, level2 = 140 }
-- The health of the car without armour; armour divides each hit by its
-- value (armour1 takes 0.7 of it), which comes to more health.
local BASE_HEALTH = 240
-- The engine gives every car this much health; the race takes it down to
-- the car's own.
local ENGINE_HEALTH = 100000
-- The share of a hit the engine lets through to the player's car: all of
-- it in the hard game, the damage coefficient of Data\coeff.dat in the
-- normal one (the two must agree, or the bar and the wreck part ways).
local NORMAL_DAMAGE_SHARE = 0.5
local function damageShare()
    return GetDifficult() == 1 and 1 or NORMAL_DAMAGE_SHARE
end
local SPARE_CARS = 1
local WRECK_TIME = 3
local WRECK_LIFT = 9 -- metres a second upwards
-- The seconds a lost race's reason shows before the results.
local LOSS_SHOW_TIME = 2.5
-- The display warns of the lap's time running out this many seconds
-- before its end.
local LAP_WARNING = 15

-- The places that win: as many as pay a prize.
local ORDINALS = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th" }
local winningPlaces = 0
while game.PRIZES[ORDINALS[winningPlaces + 1]] do
    winningPlaces = winningPlaces + 1
end

local racing = false
game.watchState(function(state)
    racing = state == "race"
end)

-- The race under way: its lap time, the checkpoints of its mission, and
-- how it ends.
local lapTime = nil
local lap = 0
local checkpoints = 0
-- The seconds left to a checkpoint below which the display warns: the
-- mission's value of its checkpoints.
local checkpointWarning = 0
local won = false
-- A time trial (record mode) is raced against the record, not for a place.
local timeTrial = false
-- nil while the race is not lost; else why: "place", "checkpoint", "lap",
-- "wreck".
local lossReason = nil
-- Seconds until the results of a lost race show; nil while none waits.
local lossWait = nil
-- Told of the player's wreck, the race waits for its "defeat".
local defeatHeard = false
-- The warning last shown, in whole seconds, so that it is said once a second.
local warned = nil

-- The player's car.
local car = nil
local fullHealth = BASE_HEALTH
local health = BASE_HEALTH
local spares = SPARE_CARS
-- Seconds until the wrecked car is put back; nil while it is not wrecked.
local wreckWait = nil

local function seconds(m, s, h)
    return (m or 0) * 60 + (s or 0) + (h or 0) / 100
end

-- The health armour gives: the base divided by the share of each hit that
-- the armour lets through.
local function healthWithArmour()
    local armour = select(8, GetRealCarInfo())
    if not armour or armour == "" then
        return BASE_HEALTH
    end
    local _, _, share = GetArmorInfo(armour)
    if type(share) ~= "number" or share <= 0 or share > 1 then
        return BASE_HEALTH
    end
    return floor(BASE_HEALTH / share + 0.5)
end

-- Called as the race's level has started: the rules of this circuit.
function game.startRules(level)
    won, lossReason, lossWait, defeatHeard, warned = false, nil, nil, false, nil
    lap = GetCurrentRound()
    timeTrial = IsTimeMode()
    SetPlaceToFinish(winningPlaces - 1)
    -- The lap time is kept as the race's round time.
    SetRoundTime(LAP_TIMES[level] or 0)
    lapTime = GetRoundTime()
    if lapTime > 0 then
        SetLevelTime(lapTime)
    end
    -- A level raced without its checkpoints has no time to give at them.
    checkpoints = IsSingleMode() and 0 or GetCheckPointsCount()
    checkpointWarning = 0
    if checkpoints > 0 then
        local _, _, _, short = GetCheckPointInfo(0)
        checkpointWarning = short or 0
    end
    if lapTime > 0 then
        game.say(format("Laps within %s", game.formatTime(lapTime)))
    end
end

-- The race's verdict as the results show it.
function game.verdict()
    if timeTrial and not lossReason then
        return won and "New record" or "Record kept"
    elseif timeTrial and lossReason == "place" then
        return "Lost: record not beaten"
    end
    if won and game.place then
        return "Place " .. game.place
    end
    if lossReason == "checkpoint" then
        return "Lost: checkpoint too late"
    elseif lossReason == "lap" then
        return "Lost: lap over " .. game.formatTime(lapTime or 0)
    elseif lossReason == "wreck" then
        return "Lost: car wrecked"
    elseif game.place then
        return format("Lost: %s, top %d win", game.place, winningPlaces)
    end
    return format("Lost: %d rivals ahead", winningPlaces)
end

-- Whether the player crossed the line of the last lap: the game's round
-- runs past the race's laps only then. A race lost on time, by a wreck or
-- to rivals home first while the car was still out was not finished.
function game.raceFinished()
    return GetCurrentRound() > GetRoundsNumber()
end

-- The prize money the race has won: none unless the race said so.
function game.racePrize()
    return (won and game.place and game.PRIZES[game.place]) or 0
end

-- Whether the race's end waits yet: a lost race shows its reason first,
-- and the player's wreck waits for the race's "defeat".
function game.holdEnd()
    if not lossReason then
        return false
    end
    if lossReason == "wreck" then
        return not defeatHeard
    end
    return lossWait ~= nil and lossWait > 0
end

local REASONS = {
    place = "Race lost",
    checkpoint = "Time out: race lost",
    lap = "Out of lap time: race lost",
    wreck = "Wrecked: race lost",
}

-- The race is lost; the player's car stops where it is, unless it is the
-- wreck, which the race holds itself.
local function lose(reason)
    if lossReason or not racing then
        return
    end
    lossReason = reason
    game.lost = true
    lossWait = LOSS_SHOW_TIME
    game.say(REASONS[reason])
    if reason ~= "wreck" and car then
        LockPlayer(true)
        StopPlayerCar()
    end
    print("script: race lost: " .. game.verdict())
end

-- The game's messages of a lost race ("main"): the level's time ran out,
-- or the player's wreck has been told ("defeat").
function game.loseRace(command)
    if command == "defeat" then
        defeatHeard = true
        game.endRace()
    elseif command == "level_failed" then
        lose("lap")
    end
end

-- What the display heard, after it has shown it.
function game.ruleHeard(command, p1)
    if not racing then
        return
    end
    if command == "show_message" then
        if p1 == "finish!" then
            won = true
        elseif p1 == "lost!" or p1 == "proigrish!" then
            lose(p1 == "lost!" and "place" or "wreck")
            -- The display's own words are the same for every loss: the
            -- reason stands in their place.
            if lossReason then
                game.say(REASONS[lossReason])
            end
        end
    elseif command == "checkpoint" then
        if p1 == "timeout!" then
            lose("checkpoint")
        elseif p1 == "checkpoint!" then
            -- The next gate shows, and the checkpoint's pointer turns to it.
            ShowCheckPoint()
            local m, s = GetCheckpointTime()
            game.say(format("Checkpoint  next in %d s", m * 60 + s))
        end
    end
end

-- The player's car --------------------------------------------------------

local function showHealth()
    game.showHealth(health / fullHealth)
end

function game.playerCarReady(playerCar)
    car = playerCar
    fullHealth = healthWithArmour()
    health = fullHealth
    spares = SPARE_CARS
    wreckWait = nil
    -- The engine weighs what it takes off by the difficulty.
    DamagePlayer(car, (ENGINE_HEALTH - fullHealth) / damageShare())
    showHealth()
end

function game.playerCarGone()
    car = nil
end

-- Throws the car off the road as it is wrecked.
local function throwCar()
    local x, y, z = GetPosition(car)
    Explosion("rocket_exp2", x, y, z)
    PlayerApplyImpulse(0, 0, GetPlayerMass() * WRECK_LIFT)
end

-- A hit on the player's car ("damage" to "jeep").
function game.playerHit(amount)
    -- A car being put back, a wreck and a car whose race is over take no
    -- more hits.
    if not car or wreckWait or IsDead() or IsDamageMsg() then
        return
    end
    health = math.max(0, health - amount * damageShare())
    showHealth()
    if DamagePlayer(car, amount) then
        return
    end
    print("script: the player's car wrecked at " .. game.formatTime(game.raceClock()))
    throwCar()
    if game.wreckBurns then
        game.wreckBurns(car)
    end
    if spares > 0 then
        spares = spares - 1
        -- Whole again at once, so that the race does not take it for the
        -- last wreck; it is out of the driver's hands until it is put back.
        DamagePlayer(car, -fullHealth)
        LockPlayer(true)
        wreckWait = WRECK_TIME
        game.say("Wrecked")
        return
    end
    -- No spare left: the car is destroyed, and the race handles the rest.
    LockPlayer(true)
end

local function putBack()
    wreckWait = nil
    if game.wreckPutBack then
        game.wreckPutBack(car)
    end
    LockPlayer(false)
    Spawn(car)
    -- The barriers leave the car alone for a moment after it is put back.
    SetTimeBonus(car)
    health = fullHealth
    showHealth()
    game.say(spares > 0 and "Car put back" or "Car put back: no spare left")
    print("script: the player's car put back at " .. game.formatTime(game.raceClock()))
end

-- Every frame of the race --------------------------------------------------

-- The lap's time running out, and the next checkpoint's, are said once a
-- second in their last seconds.
local function warn()
    if lapTime > 0 then
        local left = lapTime - seconds(GetTime())
        if left < LAP_WARNING and left > 0 then
            local whole = ceil(left)
            if warned ~= whole then
                warned = whole
                game.say(format("Lap time: %d s left", whole))
            end
            return
        end
    end
    if checkpoints > 0 then
        local left = seconds(GetCheckpointTime())
        if left > 0 and left < checkpointWarning then
            local whole = ceil(left)
            if warned ~= whole then
                warned = whole
                game.say(format("Checkpoint in %d s!", whole))
            end
        end
    end
end

CreateScriptObject("rules", "", function(self)
    while SetNextCommand(self) do
    end
    -- Not while the race is held.
    if not racing or not IsLevelStarted() then
        return
    end
    local dt = GetDeltaTime()
    if lossReason then
        if lossWait and lossWait > 0 then
            lossWait = lossWait - dt
            if lossWait <= 0 and lossReason ~= "wreck" then
                game.endRace()
            end
        end
        return
    end
    if wreckWait then
        wreckWait = wreckWait - dt
        if wreckWait <= 0 then
            putBack()
        end
    end
    -- A new lap has its own time.
    local round = GetCurrentRound()
    if round ~= lap then
        lap = round
        if lapTime > 0 then
            SetLevelTime(lapTime)
        end
    end
    if IsRaceStarted() then
        warn()
    end
end)
