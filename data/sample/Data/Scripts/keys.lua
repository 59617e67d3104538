-- The keys of the menus ("keys"). Escape (the "menu" action of
-- Actions.cfg) holds the race and lets it go on again (pause.lua), leaves
-- the race's results for the main menu, the options for the screen that
-- opened them, the profiles and the shop for the main menu, and the main
-- menu for the desktop. On the screens with
-- buttons (the main menu, the profiles, the shop, the results, the
-- options, the pause) the arrow
-- keys step from button to button, Return and Space press the one chosen,
-- and on the profiles the letters, the digits and Backspace write the name
-- of a new profile. The keys that drive and fire are combat.lua's ("main").
--
-- The menu keys go by the key, not by the action Actions.cfg binds it to:
-- the arrows and the space bar drive in the race and stay the menu's keys
-- however the driving is bound.

local game = RequireScript("game.lua")

local byte, tonumber = string.byte, tonumber
local SetNextCommand = SetNextCommand

local screens = game.screens

-- Keyboard scan codes.
local KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT = 0xC8, 0xD0, 0xCB, 0xCD
local KEY_RETURN, KEY_PAD_ENTER, KEY_SPACE = 0x1C, 0x9C, 0x39
local KEY_BACKSPACE = 0x0E
local BACKSPACE, BLANK = 8, 32

-- The object that owns each menu screen and hears its buttons, by the
-- state that shows it: a key that presses a button tells it as a click
-- does.
local OWNERS = {
    menu = "gamemenu", profile = "profile", shop = "shop", results = "results", options = "options",
    records = "records", circuits = "circuits", tuning = "tuning",
}

-- The characters the keys write in the profile's name, by scan code, as
-- the keys lie on the common layout.
local CHARACTERS = { [KEY_BACKSPACE] = BACKSPACE }
local function keyRow(first, characters)
    for i = 1, #characters do
        CHARACTERS[first + i - 1] = byte(characters, i)
    end
end
keyRow(0x02, "1234567890")
keyRow(0x10, "qwertyuiop")
keyRow(0x1E, "asdfghjkl")
keyRow(0x2C, "zxcvbnm")

-- The button the mouse or the arrows chose on the screen shown, as the
-- screen tells of it; nil when none is.
local chosen = nil

-- A screen left keeps no chosen button, so that it shows none when it is
-- back and the next screen starts with none.
local shownState = game.state
game.watchState(function(state)
    if state == shownState then
        return
    end
    if OWNERS[shownState] and screens[shownState] then
        DeselectCurrentButton(screens[shownState])
    end
    shownState = state
    chosen = nil
end)

-- The object that owns the menu screen shown now: the pause's in a held
-- race, none in a running one, where the arrows drive.
local function owner()
    if game.state == "race" then
        return game.isPaused and game.isPaused() and "pause" or nil
    end
    return OWNERS[game.state]
end

local function press()
    if chosen then
        SendCommandByName(owner(), "button", chosen)
        return true
    end
    return false
end

local function onMenuKey(code)
    if code == KEY_DOWN or code == KEY_RIGHT then
        IMenuRight()
    elseif code == KEY_UP or code == KEY_LEFT then
        IMenuLeft()
    elseif code == KEY_RETURN or code == KEY_PAD_ENTER then
        -- Return on the name with no button chosen makes the profile.
        if not press() and game.state == "profile" and game.profileNameLength() > 0 then
            SendCommandByName(OWNERS.profile, "button", "new")
        end
    elseif code == KEY_SPACE then
        if not press() and game.state == "profile" then
            game.typeProfileName(BLANK)
        end
    elseif game.state == "profile" and CHARACTERS[code] then
        game.typeProfileName(CHARACTERS[code])
    end
end

local function onKeyCommand(command, p1, p2)
    if command == "mouse_button_over" then
        chosen = p1
        return
    elseif command == "mouse_button_out" then
        if chosen == p1 then
            chosen = nil
        end
        return
    elseif command ~= "key_down" then
        return
    end
    if p2 == "menu" then
        if game.state == "menu" then
            game.exitGame()
        elseif game.state == "race" then
            game.pauseKey()
        elseif game.state == "results" then
            game.quitRace()
        elseif game.state == "options" then
            game.closeOptions()
        else
            game.backToMenu()
        end
    elseif owner() then
        onMenuKey(tonumber(p1))
    end
end

CreateScriptObject("keys", "interface", function(self)
    while SetNextCommand(self) do
        onKeyCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
end, true)
