-- The pause in a race ("pause"): Escape holds the race and shows Resume,
-- Options and Quit to menu; Resume, or Escape again, lets it go on from
-- where it stood; Quit asks first ("Quit the race?") and then leaves the
-- race for the menu as Escape once did.
--
-- Holding the race is the global timer's: stopped, no game time passes in
-- the frames, so the race's clock, the cars, the rivals' drivers, the shots
-- and the wrecks' timers all stand still, while the frames are still drawn
-- and the mouse and the keys still heard. The cars are not locked on top of
-- that: letting them go again would also free a car that the race itself
-- holds for a while (one stunned by a bonus). What the time does not stop
-- is stopped here: the keys that drive and fire (the actions), the sounds
-- (the engines start themselves again only while the level is started),
-- and the music.
--
-- Options opens the options screen through game.openOptions(back), where the
-- game has one: it is handed the function that brings the pause back, and
-- game.closeOptions(), where there is one, closes that screen on Escape.
-- Without game.openOptions the button is not shown.

local game = RequireScript("game.lua")

local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens

-- nil while the race runs, else which of the pause's screens shows:
-- "pause", "quit" (the question) or "options".
local showing = nil
-- The track that played as the race was held.
local music = nil

local pauseObject

local function showScreen(name)
    showing = name
    DeactivateInterface(screens.pause)
    DeactivateInterface(screens.pausequit)
    if name == "pause" then
        -- No button is chosen by where the pointer happened to lie.
        SilentActivateInterface(screens.pause)
        game.titlePause(screens.pause)
    elseif name == "quit" then
        ActivateInterface(screens.pausequit)
    end
end

local function backToPause()
    if showing then
        showScreen("pause")
    end
end

-- The options screen took the whole screen: the display comes back with
-- the pause.
local function backFromOptions()
    if screens.hud then
        ActivateInterface(screens.hud)
    end
    backToPause()
end

function game.isPaused()
    return showing ~= nil
end

function game.pauseRace()
    if showing or game.state ~= "race" then
        return
    end
    screens.pause = screens.pause or CreateInterface("pause", 0)
    screens.pausequit = screens.pausequit or CreateInterface("pausequit", 0)
    StopGlobalTimer()
    SetActions(false)
    -- The engines sound only while the level is started.
    SetLevelStarted(false)
    StopSounds()
    music = GetMusicName()
    StopPlayingMusic()
    local options = game.openOptions ~= nil
    SetWindowVisible(screens.pause, "options", options)
    if options then
        SetTextString(screens.pause, "options_text", "pause_options")
    else
        SetText(screens.pause, "options_text", "")
    end
    UpdateInterfaceBuffers(screens.pause)
    showScreen("pause")
    -- The pause's screens are drawn every frame it lasts.
    StepOnCommands(pauseObject, false)
end

-- The pause's screens go and the game's time runs again; what else the
-- race had is the caller's to give back.
local function release()
    showing = nil
    DeactivateInterface(screens.pause)
    DeactivateInterface(screens.pausequit)
    StepOnCommands(pauseObject, true)
    StartGlobalTimer()
end

function game.resumeRace()
    if not showing then
        return
    end
    release()
    SetLevelStarted(true)
    SetActions(true)
    if music and music ~= "" then
        PlayMusic(music)
    end
end

-- A race left or ended while held (its results, the menu) takes its time
-- back: the next race must not start held.
game.watchState(function(state)
    -- The options opened from the pause are still the pause.
    if showing and state ~= "race" and not (showing == "options" and state == "options") then
        release()
    end
end)

-- Escape in the race: hold it; in the pause, go on; on the question or
-- the options, back to the pause.
function game.pauseKey()
    if not showing then
        game.pauseRace()
    elseif showing == "pause" then
        game.resumeRace()
    elseif showing == "options" and game.closeOptions then
        game.closeOptions()
    else
        backToPause()
    end
end

local function onPauseCommand(command, button)
    if command ~= "button" or not showing then
        return
    end
    if button == "resume" then
        game.resumeRace()
    elseif button == "options" and game.openOptions then
        showScreen("options")
        game.openOptions(backFromOptions)
    elseif button == "quit" then
        showScreen("quit")
    elseif button == "no" then
        backToPause()
    elseif button == "yes" then
        game.quitRace()
    end
end

pauseObject = CreateScriptObject("pause", "", function(self)
    while SetNextCommand(self) do
        onPauseCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if showing == "pause" then
        UpdateInterface(screens.pause)
    elseif showing == "quit" then
        UpdateInterface(screens.pausequit)
    end
end, true)
