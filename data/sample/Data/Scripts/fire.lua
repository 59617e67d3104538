-- The fire of a wreck ("fire"): the special sound "wreck_fire" loops where
-- the last car wrecked burns, follows it as it is blown off the road, and
-- stops as the car is put back on it or the race is left (the results
-- are heard in quiet, and put back no wreck). One fire sounds
-- at a time: a newer wreck takes it over.
--
-- combat.lua and rules.lua (the player's car) tell of a wreck through
-- game.wreckBurns(car) and of its putting back through
-- game.wreckPutBack(car).

local game = RequireScript("game.lua")

local GetPosition, IsSpecialSoundPlaying, UpdateSoundPosition =
    GetPosition, IsSpecialSoundPlaying, UpdateSoundPosition

local FIRE = "wreck_fire"

-- The car that burns; nil when none does.
local burning = nil
local object

local function stopFire()
    if not burning then
        return
    end
    burning = nil
    StopSpecialSound(FIRE)
    StepOnCommands(object, true)
end

function game.wreckBurns(car)
    -- A car wrecked once the player's race is over is not put back.
    if game.state ~= "race" then
        return
    end
    local x, y, z = GetPosition(car)
    -- Looped, and started again from the roar's beginning for a new wreck.
    PlaySpecialSound3D(FIRE, x, y, z, true, false)
    burning = car
    StepOnCommands(object, false)
end

function game.wreckPutBack(car)
    if car == burning then
        stopFire()
    end
end

game.watchState(function(state)
    if state ~= "race" then
        stopFire()
    end
end)

-- Steps every frame only while a fire burns: it moves the sound with the car.
object = CreateScriptObject("fire", "fire", function(self)
    while SetNextCommand(self) do
    end
    if not burning then
        return
    end
    if not IsSpecialSoundPlaying(FIRE) then
        stopFire()
        return
    end
    local x, y, z = GetPosition(burning)
    UpdateSoundPosition(FIRE, x, y, z)
end, true)
