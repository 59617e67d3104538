-- The records screen ("records"): the best laps of each circuit, best
-- first, the laps of the last race and the score, the enemies brought
-- down since the game started (the game counts them). The main menu's
-- Records opens it; Circuit steps from one circuit's table to the next,
-- Back returns to the menu. A finished race enters its best lap into its
-- circuit's table and writes the tables to Data\scores.dat (race.lua).

local game = RequireScript("game.lua")

local format, tonumber, sort = string.format, tonumber, table.sort
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens
local CIRCUITS = game.CIRCUITS

local ROWS = 7

local records = {
    circuit = 1,
    lastRaced = nil, -- the circuit of the last race finished
}

-- The results show at the end of every race, its circuit still the
-- game's.
game.watchState(function(state)
    if state == "results" then
        records.lastRaced = game.circuit
    end
end)

-- A table's time, "01:05:20" (minutes, seconds, hundredths), as the game
-- shows times, 1:05.20, with the hundredths of the whole for ordering;
-- nil for a record without a time.
local function readTime(text)
    local minutes, seconds, hundredths = SplitString(text or "", ":")
    minutes, seconds, hundredths = tonumber(minutes), tonumber(seconds), tonumber(hundredths)
    if not (minutes and seconds and hundredths) then
        return nil
    end
    return format("%d:%02d.%02d", minutes, seconds, hundredths), (minutes * 60 + seconds) * 100 + hundredths
end

-- The circuit's table, best first. The game keeps a table in the order
-- the times came until it is full, so it is ordered here; equal times
-- keep the order they came in.
local function bestFirst(circuit)
    local rows = {}
    for index, record in pairs(GetRecords(circuit) or {}) do
        local shown, hundredths = readTime(record[2])
        if record[1] ~= "" and shown then
            rows[#rows + 1] = { name = record[1], shown = shown, hundredths = hundredths, index = index }
        end
    end
    sort(rows, function(a, b)
        if a.hundredths ~= b.hundredths then
            return a.hundredths < b.hundredths
        end
        return a.index < b.index
    end)
    return rows
end

-- The last race's laps, while the game still holds them: its best and
-- its first.
local function lastRace()
    local m, s, h = GetTimeBest()
    if not records.lastRaced or m + s + h == 0 then
        return "No race yet"
    end
    local fm, fs, fh = GetTimeAttack()
    return format("Last: %s best %d:%02d.%02d first %d:%02d.%02d", CIRCUITS[records.lastRaced], m, s, h,
        fm, fs, fh)
end

local function showRecords()
    local screen = screens.records
    local circuit = records.circuit
    local rows = bestFirst(circuit)
    SetText(screen, "circuit", format("Circuit %d of %d: %s%s", circuit, #CIRCUITS, CIRCUITS[circuit],
        #rows > 0 and "" or ", no laps yet"))
    for row = 1, ROWS do
        local record = rows[row]
        SetText(screen, "place" .. row, record and tostring(row) or "")
        SetText(screen, "name" .. row, record and record.name or "")
        SetText(screen, "time" .. row, record and record.shown or "")
    end
    SetText(screen, "last", lastRace())
    SetText(screen, "score_label", "Enemies brought down")
    UpdateScore(screen, GetScore())
end

function game.openRecords()
    game.setState("records")
    screens.records = screens.records or CreateInterface("records", 0)
    -- The table of the circuit last raced, where the race's lap went.
    records.circuit = records.lastRaced or 1
    showRecords()
    game.show("records")
end

local function onRecordsCommand(command, p1)
    if command ~= "button" or game.state ~= "records" then
        return
    end
    game.sound("click")
    if p1 == "circuit" then
        records.circuit = records.circuit % #CIRCUITS + 1
        showRecords()
    elseif p1 == "back" then
        game.backToMenu()
    end
end

game.screenObject("records", "menu", "records", function(self)
    while SetNextCommand(self) do
        onRecordsCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "records" and screens.records then
        UpdateInterface(screens.records)
    end
end)
