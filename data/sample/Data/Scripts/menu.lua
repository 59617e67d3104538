-- The main menu ("gamemenu"): Start, Profile, Shop, Exit, Options, Records, Trial,
-- Circuits and Tuning, the profile's
-- line with its money, the message line; and the commands of the race's
-- set-up that the engine sends to the menu's object (the money, the
-- heads-up display's start and updates).

local game = RequireScript("game.lua")

local floor, format, tonumber = math.floor, string.format, tonumber
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens

local function profileLine()
    local name = GetProfileName()
    if name == "" then
        name = "none"
    end
    -- Two lines, so that the longest name and a fortune stay on the panel.
    return format("Profile %s^Money %d", name, floor(GetMoney()))
end

function game.refreshMenu()
    if screens.menu then
        SetText(screens.menu, "profile_name", profileLine())
    end
end

function game.backToMenu()
    game.setState("menu")
    game.refreshMenu()
    game.show("menu")
end

-- Whether the menu's message line says something.
local menuMessage = false

function game.setMenuMessage(text)
    menuMessage = text ~= ""
    if screens.menu then
        SetText(screens.menu, "message", text)
    end
end

-- Clears the message line as a race starts, when it says something.
function game.clearMenuMessage()
    if menuMessage then
        game.setMenuMessage("")
    end
end

-- Exit ends every task: with nothing left to run the game is over.
function game.exitGame()
    print("script: exit")
    KillAllTasks()
end

local function onMenuCommand(command, p1)
    if command == "button" then
        if game.state ~= "menu" then
            return
        end
        game.sound("click")
        if p1 == "start" then
            game.startRace()
        elseif p1 == "profile" then
            game.openProfiles()
        elseif p1 == "shop" then
            game.openShop()
        elseif p1 == "exit" then
            game.exitGame()
        elseif p1 == "options" then
            game.openOptions()
        elseif p1 == "records" then
            game.openRecords()
        elseif p1 == "trial" then
            game.startTimeTrial()
        elseif p1 == "circuits" then
            game.openCircuits()
        elseif p1 == "tuning" then
            game.openTuning()
        elseif p1 == "reverse" then
            game.startReverseRace()
        elseif p1 == "manual" then
            game.openManual()
        end
    elseif command == "set_money" or command == "change_money" then
        game.money = tonumber(p1) or game.money
        game.refreshMenu()
    elseif command == "init_game_interface" then
        InitGameInterface(screens.hud)
    elseif command == "update_game_interface" then
        UpdateGameInterface(screens.hud)
    end
end

game.screenObject("gamemenu", "menu", "menu", function(self)
    while SetNextCommand(self) do
        onMenuCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "menu" and screens.menu then
        UpdateInterface(screens.menu)
    end
end)
