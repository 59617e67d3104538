-- What the files of the sample game share: the game's table with the
-- state they all read, the constants more than one of them needs, and the
-- helpers of the screens, the money and the bindings a build may lack.
-- Every file gets the same table with RequireScript("game.lua").
--
-- The files call one another only through this table: each adds the
-- functions it offers the others to it (listed below by file) and looks
-- them up here when it calls them, so that the files can be loaded in the
-- order their script objects must be made in, whichever calls which. A
-- function called every frame is taken into a local of the caller once,
-- after RequireScript of the file that makes it, as every frame's lookup
-- would cost.
--   menu.lua      refreshMenu, backToMenu, setMenuMessage, clearMenuMessage,
--                 exitGame
--   profiles.lua  ensureProfile, openProfiles, typeProfileName,
--                 profileNameLength
--   shop.lua      openShop
--   hud.lua       say, startRaceClock, stopRaceClock, raceClock, endRaceOncePlaced,
--                 showHealth
--   bonuses.lua   placeBonuses, restockOnNewLap, drawLyingBonuses,
--                 chooseSide, setPlayerCar, onBonusTaken, onCheckpoint,
--                 gloomDamage, useAbility
--   combat.lua    startCombat, holdFire, leaveCar, gridPlace, rivalState,
--                 rivalCars
--   race.lua      startRace, endRace, leaveRace, quitRace
--   results.lua   showResults
--   pause.lua     pauseRace, resumeRace, isPaused, pauseKey; it calls
--                 openOptions(back) and closeOptions where they exist
--   options.lua   openOptions, closeOptions, applyLensFlare, applyCameraView,
--                 applyDifficulty
--   rules.lua     startRules, ruleHeard, loseRace, holdEnd, racePrize,
--                 verdict, playerCarReady, playerCarGone, playerHit
--   records.lua   openRecords
--   screens.lua   fadeIn, slideMessage, priceShown, startScreens, titleMenu,
--                 titlePause
--   fire.lua      wreckBurns, wreckPutBack (combat.lua and rules.lua call them if there)
--   arms.lua      armCar, disarmCar, inHand
--   driving.lua   driftPaid
--   camera.lua    cameraLens
--   jingle.lua    resultsJingle
--   circuits.lua  openCircuits
--   tuning.lua    openTuning
--   race_extras.lua wrongWayTurn, wrongWaySign
--   garage.lua    showEngine, autoFit, checkKit
--   manual.lua    openManual
--   names.lua     shownName, typedProfileName
--   textlines.lua wrapWords

local floor, format, pairs = math.floor, string.format, pairs

local game = {
    state = "menu", -- "menu", "profile", "shop", "race", "results", "options", "records", "intro",
                    -- "circuits", "tuning"
    circuit = 1,    -- index into CIRCUITS of the next race
    place = nil,    -- "1st", "2nd", "3rd" once the race names one
    lost = false,
    money = 0,
    shots = 0,      -- times the player pulled the trigger this race
    -- The interface screens by name ("menu", "profile", "shop", "hud",
    -- "results", "pause", "pausequit", "options", "records", "intro"), each made the first
    -- "results", "pause", "pausequit", "options", "intro"), each made the first
    -- time it is needed.
    screens = {},
}

game.CIRCUITS = { "level1", "level2" }
game.LAPS = 3
-- Prize money by the place the race reports: a place without a prize loses
-- the race, which the display tells as the race starts.
game.PRIZES = { ["1st"] = 1000, ["2nd"] = 600, ["3rd"] = 300 }
-- Music tracks in Data\Music: one loops under the menus, one in the race.
game.MENU_MUSIC = "menu.wav"

local screens = game.screens

-- The objects of the screens by the state that shows them ("profile",
-- "shop", "menu", "results"). Each draws its screen every frame of its
-- state and does nothing else but answer commands, so in the other states
-- it steps only in the frames that bring it some.
local screenObjects = {}

-- What is told of each change of state. The race's objects ask every
-- frame whether the state is "race": each keeps the answer in a local of
-- its own, set here, rather than reading the game's table every frame.
local stateWatchers = {}

function game.watchState(watch)
    stateWatchers[#stateWatchers + 1] = watch
end

function game.setState(state)
    game.state = state
    for i = 1, #stateWatchers do
        stateWatchers[i](state)
    end
    for shownIn, object in pairs(screenObjects) do
        StepOnCommands(object, shownIn ~= state)
    end
end

function game.screenObject(name, category, shownIn, step)
    screenObjects[shownIn] = CreateScriptObject(name, category, step, game.state ~= shownIn)
end

-- Calls a binding the running build may lack, so that a missing one is
-- reported once instead of stopping the script object that called it.
local missing = {}
function game.call(name, ...)
    local f = _G[name]
    if type(f) ~= "function" then
        if not missing[name] then
            missing[name] = true
            print("script: the binding " .. name .. " is missing")
        end
        return nil
    end
    return f(...)
end

-- Each object works through the commands queued for it with the loop
--   while SetNextCommand(self) do
--       onCommand(GetCurrentCommand(self), GetCurrentParams(self))
--   end
-- written out in its step rather than behind a helper: sixteen objects
-- run it every frame, mostly to find their queue empty. Each object's
-- handler is made once, beside it, rather than as a new function every
-- frame. GetCurrentCommand, GetCurrentParams and SetText are read from the
-- globals at each call (a command at most, a changed text), so that what
-- wraps them later, as a listener that counts the commands, sees them all;
-- what the frames call over and over is looked up once, into locals at
-- the top of each file.

-- The sounds of the game's moments, the sound manager's special sounds
-- by name: a menu's button, a checkpoint passed, a lap done, the finish.
-- The engine plays those of the guns, the hits, the blasts and the
-- pick-ups itself.
game.SOUNDS = { click = "click", checkpoint = "checkpoint", lap = "lap", finish = "finish" }

-- Plays one of them from its start.
function game.sound(name)
    PlaySpecialSound(game.SOUNDS[name])
end

function game.show(name)
    for other, screen in pairs(screens) do
        if other ~= name then
            DeactivateInterface(screen)
        end
    end
    if screens[name] then
        ActivateInterface(screens[name])
    end
end

-- A race time as the display shows it (SetTimeText), for the messages.
function game.formatTime(seconds)
    local hundredths = floor(seconds * 100 + 0.5)
    return format("%d:%02d.%02d", floor(hundredths / 6000), floor(hundredths / 100) % 60, hundredths % 100)
end

-- The money is kept in the save as the profile's points.
function game.setMoney(amount)
    game.money = amount
    SetMoney(amount)
    SetPoints(floor(amount))
end

return game
