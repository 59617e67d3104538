-- The keys of the menus ("keys"): Escape (the "menu" action of
-- Actions.cfg) leaves the race or its results for the main menu, the
-- options for the screen that opened them, the profiles and the shop for
-- the main menu, and the main menu for the desktop. The keys that drive and fire are combat.lua's ("main").

local game = RequireScript("game.lua")

local SetNextCommand = SetNextCommand

local function onKeyCommand(command, code, action)
    if command ~= "key_down" or action ~= "menu" then
        return
    end
    if game.state == "menu" then
        game.exitGame()
    elseif game.state == "race" or game.state == "results" then
        game.quitRace()
    elseif game.state == "options" then
        game.closeOptions()
    else
        game.backToMenu()
    end
end

CreateScriptObject("keys", "interface", function(self)
    while SetNextCommand(self) do
        onKeyCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
end, true)
