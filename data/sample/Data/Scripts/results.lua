-- The results screen ("results"): the place, the prize and the money, the
-- times of the laps finished and the race's whole time; Continue goes on
-- to the next circuit, or back to the menu after the last; Menu goes back
-- at once.

local game = RequireScript("game.lua")

local floor, format = math.floor, string.format
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens
local CIRCUITS, LAPS, MENU_MUSIC = game.CIRCUITS, game.LAPS, game.MENU_MUSIC

-- The game's clock as the race started: the race's whole time is what it
-- has run since, the pause's hold left out as the clock stands then.
local RACE_ROW = 8
local raceStartedAt = nil
local lastState = game.state
game.watchState(function(state)
    if state == "race" and lastState == "menu" then
        raceStartedAt = GetFullTime()
    end
    lastState = state
end)

function game.showResults(prize, saved)
    local results = screens.results
    -- The place, or why the race was lost (rules.lua).
    local title = game.verdict()
    -- The money on a line of its own, so that the longest reason and a
    -- fortune stay on the panel.
    SetText(results, "title", format("%s  prize %d^Money %d%s", title, prize, floor(game.money),
        saved and "" or "  NOT SAVED"))
    local count, times = UpdateRoundsTime()
    -- Every round reached is flagged, the one under way too: only those
    -- before it are finished laps (a race lost mid-lap shows no time for
    -- the lap it was lost in).
    local reached = 0
    while times and times[4 * (reached + 1)] do
        reached = reached + 1
    end
    for lap = 1, 8 do
        local k = 4 * lap - 3
        local done = lap <= LAPS and lap < reached
        SetText(results, "place" .. lap, done and tostring(lap) or "")
        SetText(results, "name" .. lap, done and "Lap" or "")
        SetText(results, "time" .. lap,
            done and format("%d:%02d.%02d", times[k], times[k + 1], times[k + 2]) or "")
    end
    local whole = raceStartedAt and GetFullTime() - raceStartedAt
    SetText(results, "name" .. RACE_ROW, whole and "Race" or "")
    SetText(results, "time" .. RACE_ROW, whole and game.formatTime(whole) or "")
    game.show("results")
    game.resultsJingle()
end

local function onResultsCommand(command, p1)
    if command ~= "button" or game.state ~= "results" then
        return
    end
    game.sound("click")
    -- A time trial is one race: it goes back to the menu.
    if p1 == "continue" and not game.timeTrial then
        game.leaveRace()
        game.setState("menu")
        game.circuit = game.circuit + 1
        if game.circuit <= #CIRCUITS and IsFileExists("Data\\Levels\\" .. CIRCUITS[game.circuit] .. ".lvl") then
            game.startRace()
        else
            game.circuit = 1
            game.backToMenu()
            PlayMusic(MENU_MUSIC)
        end
    elseif p1 == "menu" or p1 == "continue" then
        game.quitRace()
    end
end

game.screenObject("results", "", "results", function(self)
    while SetNextCommand(self) do
        onResultsCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "results" and screens.results then
        UpdateInterface(screens.results)
    end
end)
