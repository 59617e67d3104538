-- The two ways to race besides the circuits ("demo").
--
-- The time trial: Trial on the main menu races one lap of the first
-- circuit alone, in record mode. The engine keeps the best lap's run in the
-- profile and, on the next try, drives a white ghost car along it; the
-- best time is told as the trial starts and on its results.
--
-- The demo: the main menu left alone for IDLE_TIME seconds starts a race
-- the computer drives, its cameras changing by themselves; a key or a
-- click anywhere, or DEMO_TIME seconds, bring the menu back.

local game = RequireScript("game.lua")

local format = string.format
local GetDeltaTime, SetNextCommand, UpdateInterface = GetDeltaTime, SetNextCommand, UpdateInterface

local screens = game.screens
local call = game.call

-- race.lua reads these as it starts a race.
game.timeTrial = false
game.TRIAL_LAPS = 1

local IDLE_TIME = 40
local DEMO_TIME = 60
local DEMO_LEVEL = "level1"
local DEMO_MUSIC = "race.wav"

local function timeText(m, s, h)
    if not m or (m == 0 and s == 0 and h == 0) then
        return nil
    end
    return format("%d:%02d.%02d", m, s, h)
end

-- The menu's button, in two lines as the strip beside the buttons is narrow,
-- named as the menu is filled in.
local refreshMenu = game.refreshMenu
function game.refreshMenu()
    refreshMenu()
    if screens.menu then
        SetText(screens.menu, "trial_text", "Time")
        SetText(screens.menu, "trial_text2", "trial")
    end
end

function game.startTimeTrial()
    if game.state ~= "menu" then
        return
    end
    game.circuit = 1
    game.timeTrial = true
    game.startRace()
    if game.state ~= "race" then
        game.timeTrial = false
        return
    end
    local best = timeText(GetBestTimeAttack())
    game.say(best and ("Time trial: beat the ghost's " .. best) or "Time trial: set the first best lap")
    print("script: time trial, best " .. (best or "none"))
end

-- The results of a trial say the best lap the engine now keeps.
local showResults = game.showResults
function game.showResults(prize, saved)
    showResults(prize, saved)
    if not game.timeTrial then
        return
    end
    local best = timeText(GetBestTimeAttack()) or "none"
    SetText(screens.results, "title", format("%s  best lap %s", game.verdict(), best))
    print("script: time trial over, " .. game.verdict() .. ", best lap " .. best)
end

-- The demo -----------------------------------------------------------------

local idle = 0
local demoTime = 0
local demoRunning = false

local function stopDemo()
    demoRunning = false
    ClearBonuses()
    call("StopLevel")
    call("DeleteLevel")
    -- The next race is the player's own.
    SetDemoMode(false)
    PlayMusic(game.MENU_MUSIC)
    print("script: demo over")
end

local function startDemo()
    SetDemoMode(true)
    ClearGameData()
    SetNumRounds(game.LAPS)
    SetLevelTransportCount(2)
    if call("InitLevel", DEMO_LEVEL, false) == false then
        SetDemoMode(false)
        return
    end
    call("LoadMissionInfo", DEMO_LEVEL .. ".mis")
    call("StartLevel")
    SetLevelStarted(true)
    SetUpdateTime(true)
    PlayMusic(DEMO_MUSIC)
    screens.demo = screens.demo or CreateInterface("demo", 0)
    SetText(screens.demo, "title", "DEMO  press a key or click to play")
    demoRunning = true
    demoTime = 0
    game.setState("demo")
    game.show("demo")
    print("script: demo on " .. DEMO_LEVEL)
end

-- Leaving the demo's state, whoever leaves it (Escape goes to the menu
-- in keys.lua), ends its race; the trial ends with the menu.
game.watchState(function(state)
    idle = 0
    if demoRunning and state ~= "demo" then
        stopDemo()
    end
    if state == "menu" then
        game.timeTrial = false
    end
end)

local function onDemoCommand(command)
    if command == "button" then
        if game.state == "demo" then
            game.backToMenu()
        end
    elseif command == "key_down" or command == "mouse_button_over" then
        idle = 0
        if command == "key_down" and game.state == "demo" then
            game.backToMenu()
        end
    end
end

-- The states whose time this object counts.
local function counting(state)
    return state == "menu" or state == "demo"
end

-- The demo screen's button, and every key and chosen button, which keep
-- the menu from its demo; the menu's and the demo's time.
local demoObject = CreateScriptObject("demo", "interface", function(self)
    while SetNextCommand(self) do
        onDemoCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "menu" then
        idle = idle + GetDeltaTime()
        if idle >= IDLE_TIME then
            startDemo()
        end
    elseif game.state == "demo" then
        if screens.demo then
            UpdateInterface(screens.demo)
        end
        demoTime = demoTime + GetDeltaTime()
        if demoTime >= DEMO_TIME then
            game.backToMenu()
        end
    end
end, not counting(game.state))
-- Elsewhere it steps only to hear its commands.
game.watchState(function(state)
    StepOnCommands(demoObject, not counting(state))
end)
