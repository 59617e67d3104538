-- The circuits' chooser ("circuits"), from the main menu's "Pick track":
-- each circuit with its name and its best lap; a click on one makes it the
-- circuit the next Start races (the races then go on from it in order).
-- A circuit is open once the game has reached it: the first from the
-- start, the next after the first race, as the game's current race
-- (GetCurrentRace) says, which also opens the shop's later items.

local game = RequireScript("game.lua")
RequireScript("weather.lua")

local format, pairs, tonumber = string.format, pairs, tonumber
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens
local CIRCUITS = game.CIRCUITS
local ROWS = 4

local function isOpen(circuit)
    return circuit == 1 or circuit <= GetCurrentRace()
end

-- The circuit's best lap in the table of best times, if it has one.
local function bestLap(circuit)
    local best = nil
    for _, record in pairs(GetRecords(circuit) or {}) do
        local m, s, h = SplitString(record[2] or "", ":")
        m, s, h = tonumber(m), tonumber(s), tonumber(h)
        if record[1] ~= "" and m and s and h then
            local hundredths = (m * 60 + s) * 100 + h
            if not best or hundredths < best then
                best = hundredths
            end
        end
    end
    return best and game.formatTime(best / 100) or nil
end

local function rowText(circuit)
    local title = format("%d  %s", circuit, CIRCUITS[circuit])
    if not isOpen(circuit) then
        return title .. "  (after your first race)"
    end
    local best = bestLap(circuit)
    local chosen = circuit == game.circuit and "  < next" or ""
    return title .. game.weatherNote(circuit) .. (best and ("  best " .. best) or "  no laps yet") .. chosen
end

local function showCircuits()
    local screen = screens.circuits
    for row = 1, ROWS do
        local circuit = CIRCUITS[row] and row or nil
        SetWindowVisible(screen, "circuit" .. row, circuit ~= nil)
        SetText(screen, "circuit" .. row .. "_text", circuit and rowText(row) or "")
        if circuit and not isOpen(row) then
            LockButton(screen, "circuit" .. row)
        elseif circuit then
            UnlockButton(screen, "circuit" .. row)
        end
    end
    UpdateInterfaceBuffers(screen)
end

function game.openCircuits()
    game.setState("circuits")
    screens.circuits = screens.circuits or CreateInterface("circuits", 0)
    showCircuits()
    SetText(screens.circuits, "message", "Click the circuit the next Start races")
    game.show("circuits")
end

local function choose(circuit)
    if not CIRCUITS[circuit] or not isOpen(circuit) then
        return
    end
    game.circuit = circuit
    print("script: the next race is on " .. CIRCUITS[circuit])
    game.backToMenu()
    game.setMenuMessage(format("Next race: %s", CIRCUITS[circuit]))
end

local function onCircuitsCommand(command, p1)
    if command ~= "button" or game.state ~= "circuits" then
        return
    end
    game.sound("click")
    local circuit = tonumber(string.match(p1 or "", "^circuit(%d+)$"))
    if circuit then
        choose(circuit)
    elseif p1 == "back" then
        game.backToMenu()
    end
end

game.screenObject("circuits", "menu", "circuits", function(self)
    while SetNextCommand(self) do
        onCircuitsCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "circuits" and screens.circuits then
        UpdateInterface(screens.circuits)
    end
end)
