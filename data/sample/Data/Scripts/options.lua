-- The options screen ("options"): the keys of the actions, the sound and
-- music volumes, the mouse, motion blur, lens flare, difficulty and the
-- camera. The main menu's Options opens it; game.openOptions(onBack) opens
-- it from any screen (a race's pause, say), and Back or Escape returns to
-- the state it was opened from and calls onBack, or without one goes to
-- the main menu.
--
-- A key is rebound in two steps: a click on the action asks the engine for
-- the next key pressed (SetAssignKey), which comes back as "assign_key"
-- with its scan code and name instead of as a key of the game. The action
-- map takes the key (SetAction) and is written to Actions.cfg and read
-- back (UpdateActions), so the key drives the car from the next frame and
-- in every run after. Escape, when asked for, keeps the old key, and so
-- does a click anywhere else.
--
-- The window's size is not here: it comes from config.cfg and the game's
-- command line, as the game starts.

local game = RequireScript("game.lua")

local floor, format, tonumber = math.floor, string.format, tonumber
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens

local ESCAPE = 1
-- Rows of the screen's action list.
local ACTION_ROWS = 12
local CAMERA_VIEWS = 3

local options = {
    waiting = nil, -- the row that waits for its key
    onBack = nil,
    returnState = "menu",
    motionBlur = true,
}

-- Shared with race.lua, which applies them as a race starts.
game.lensFlare = false
game.cameraView = 0

-- Volumes and the mouse go up by quarters, from full back to none; their
-- "-" buttons take them down.
local function nextQuarter(value)
    local quarter = floor((value or 0) * 4 + 0.5) + 1
    if quarter > 4 then
        quarter = 0
    end
    return quarter / 4
end

-- The "-" at a level's end takes it down to the quarter below, and stays
-- at none.
local function lowerQuarter(value)
    local quarter = math.ceil((value or 0) * 4 - 0.001) - 1
    return math.max(quarter, 0) / 4
end

local function percent(value)
    return floor((value or 0) * 100 + 0.5) .. "%"
end

local function onOff(on)
    return on and "On" or "Off"
end

local function say(text)
    SetText(screens.options, "message", text)
end

local function showBindings()
    local screen = screens.options
    local count, keys, texts = GetActionNames()
    options.keys, options.texts = keys, texts
    for row = 1, ACTION_ROWS do
        local shown = row <= count
        SetWindowVisible(screen, "action" .. row, shown)
        SetText(screen, "action" .. row .. "_text", shown and (texts[row] .. "  " .. keys[row]) or "")
    end
    UpdateInterfaceBuffers(screen)
end

local function showSettings()
    local screen = screens.options
    SetText(screen, "sound_text", "Sound " .. percent(GetSoundVolume()))
    SetText(screen, "music_text", "Music " .. percent(GetMusicVolume()))
    SetText(screen, "mouse_text", "Mouse " .. percent(GetMouse()))
    SetText(screen, "motion_blur_text", "Motion blur " .. onOff(options.motionBlur))
    SetText(screen, "lens_flare_text", "Lens flare " .. onOff(game.lensFlare))
    SetText(screen, "difficulty_text", "Difficulty " .. (GetDifficult() == 1 and "Hard" or "Normal"))
    SetText(screen, "camera_text", "Camera " .. (game.cameraView + 1) .. game.cameraLens(game.cameraView))
    -- The engine keeps the brightness it starts with: shown, not set.
    SetText(screen, "brightness", "Brightness " .. percent(GetBrightness()))
    -- So is the picture's width, the launcher's or the window's.
    SetText(screen, "screen", "Screen width " .. GetCurrentResolution())
end

-- The lens flare of the race under way, from where its sun shines; none
-- where the data has no flare's screen.
local FLARE_SCREEN = "Data\\Interface\\lensflare2.int"

function game.applyLensFlare()
    if not IsFileExists(FLARE_SCREEN) then
        return
    end
    local light = { GetLight() }
    if light[13] then
        SetLensFlare(-light[13], -light[14], -light[15])
    end
end

-- The hard game: every coefficient 1.0, so the player's car takes its
-- damage whole, and every item of the shop on offer from the start. The
-- normal game takes its coefficients from DATA\coeff.dat.
function game.applyDifficulty(hard)
    SetDifficulty(hard and 1 or 0)
    SetDifficult(hard)
    print("script: difficulty " .. (hard and "hard" or "normal"))
end

-- Turns the race's camera to the chosen view; no race, nothing to turn.
function game.applyCameraView()
    for _ = 1, CAMERA_VIEWS do
        local view = GetCameraPlayer()
        if view == nil or view == game.cameraView then
            return
        end
        ChangeGameCamera()
    end
end

local function waitForKey(row)
    if not options.texts or not options.texts[row] then
        return
    end
    options.waiting = row
    SetAssignKey()
    say("Press a key for " .. options.texts[row] .. ", Esc keeps it")
end

local function assignKey(code, name)
    local row = options.waiting
    if not row then
        return
    end
    options.waiting = nil
    local action = options.texts[row]
    name = (name or ""):gsub('^"(.*)"$', "%1")
    if tonumber(code) == ESCAPE then
        say(action .. " keeps " .. options.keys[row])
        return
    end
    SetAction(action, name, false)
    UpdateActions()
    print(format("script: %s on the key %s", action, name))
    showBindings()
    say(action .. " is on " .. name)
end

-- Every key back as the game shipped it: the shipped bindings are read
-- (map and code tables at once) and written over Actions.cfg.
local DEFAULT_KEYS = "ActionsDefault.cfg"

local function defaultKeys()
    options.waiting = nil
    if not IsFileExists(DEFAULT_KEYS) then
        say("No default keys to go back to")
        return
    end
    LoadActions(DEFAULT_KEYS)
    SaveActions()
    print("script: the keys are back as shipped")
    showBindings()
    say("Every key is back as shipped")
end

local function changeSetting(name)
    -- The click ended the wait for a key, if there was one.
    if options.waiting then
        options.waiting = nil
        say("Click an action, then press its key")
    end
    if name == "sound" then
        SetSoundVolume(nextQuarter(GetSoundVolume()))
    elseif name == "music" then
        SetMusicVolume(nextQuarter(GetMusicVolume()))
    elseif name == "mouse" then
        SetMouse(nextQuarter(GetMouse()))
    elseif name == "sound_less" then
        SetSoundVolume(lowerQuarter(GetSoundVolume()))
    elseif name == "music_less" then
        SetMusicVolume(lowerQuarter(GetMusicVolume()))
    elseif name == "mouse_less" then
        SetMouse(lowerQuarter(GetMouse()))
    elseif name == "motion_blur" then
        options.motionBlur = not options.motionBlur
        SetMotionBlur(options.motionBlur and 1 or 0)
    elseif name == "lens_flare" then
        game.lensFlare = not game.lensFlare
        if game.lensFlare then
            game.applyLensFlare()
        end
    elseif name == "difficulty" then
        -- The setting chosen steps; the screen shows what is in play.
        game.applyDifficulty(not GetDifficulty())
        say(GetDifficult() == 1 and "Hard: full damage, whole shop" or "Normal: the car takes less damage")
    elseif name == "camera" then
        game.cameraView = (game.cameraView + 1) % CAMERA_VIEWS
        game.applyCameraView()
    else
        return false
    end
    showSettings()
    return true
end

function game.openOptions(onBack)
    options.onBack = onBack
    options.returnState = game.state
    options.waiting = nil
    game.setState("options")
    screens.options = screens.options or CreateInterface("options", 0)
    showBindings()
    showSettings()
    say("Click an action, then press its key")
    game.show("options")
end

function game.closeOptions()
    if game.state ~= "options" then
        return
    end
    -- A key asked for and not pressed is not waited for any more.
    options.waiting = nil
    local onBack = options.onBack
    options.onBack = nil
    if onBack then
        DeactivateInterface(screens.options)
        game.setState(options.returnState)
        onBack()
    else
        game.backToMenu()
    end
end

local function onOptionsCommand(command, p1, p2)
    if command == "assign_key" then
        assignKey(p1, p2)
        return
    end
    if command ~= "button" or game.state ~= "options" then
        return
    end
    local row = tonumber(string.match(p1 or "", "^action(%d+)$"))
    if row then
        waitForKey(row)
    elseif p1 == "back" then
        game.closeOptions()
    elseif p1 == "default_keys" then
        defaultKeys()
    else
        changeSetting(p1)
    end
end

-- In the category of the keys, where the key asked for comes.
game.screenObject("options", "interface", "options", function(self)
    while SetNextCommand(self) do
        onOptionsCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "options" and screens.options then
        UpdateInterface(screens.options)
    end
end)

-- The game starts on the normal difficulty, with its coefficients read.
SetDifficulty(0)
SetDifficult(false)
