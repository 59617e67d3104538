-- The car's tuning ("tuning"), from the main menu's "Tune car": how fast
-- the player's car backs up, how far its tail lets go under the hand
-- brake, and how much its nose dips as it brakes, each a few steps either
-- way from the car as it comes. The steps chosen are kept while the game
-- runs and put on the car as each race starts: the game tunes the race's
-- car a field at a time, the field chosen with Pup and Pdown and a step
-- taken with Pleft or Pright. (The car's top speed is a field too, but
-- its driving does not read it: no row offers it.)

local game = RequireScript("game.lua")

local format, tonumber = string.format, tonumber
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens

-- The game's tuning fields, numbered from 0, the step each moves by, and
-- the steps either way that keep the car's own values (13 m/s backwards,
-- 0.9 of the tail's grip let go, 0.1 of a dive) in their sense.
local FIELDS = {
    { name = "Reverse speed", index = 10, step = 1.0, unit = "%+.1f km/h", scale = 3.6, least = -5, most = 5 },
    { name = "Hand-brake slide", index = 13, step = 0.05, unit = "%+.2f", scale = 1, least = -5, most = 2 },
    { name = "Brake dive", index = 18, step = 0.05, unit = "%+.2f", scale = 1, least = -2, most = 4 },
}
local ROWS = 4
-- The last field the game has.
local LAST_FIELD = 18
-- What the screen tells under the rows, in lines that stay on the panel
-- from where they start.
local MESSAGE = "Each race from now on starts with the car as set here"
local MESSAGE_CHARS = 44

-- The steps chosen for each field.
local steps = {}
for i = 1, #FIELDS do
    steps[i] = 0
end

local function rowText(i)
    local field = FIELDS[i]
    local change = steps[i] * field.step * field.scale
    return format("%s " .. field.unit .. "  (%+d)", field.name, change, steps[i])
end

local function showTuning()
    local screen = screens.tuning
    for row = 1, ROWS do
        local field = FIELDS[row]
        SetText(screen, "row" .. row, field and rowText(row) or "")
        SetWindowVisible(screen, "less" .. row, field ~= nil)
        SetWindowVisible(screen, "more" .. row, field ~= nil)
        SetText(screen, "less" .. row .. "_text", field and "-" or "")
        SetText(screen, "more" .. row .. "_text", field and "+" or "")
    end
    UpdateInterfaceBuffers(screen)
end

function game.openTuning()
    game.setState("tuning")
    screens.tuning = screens.tuning or CreateInterface("tuning", 0)
    showTuning()
    SetText(screens.tuning, "message", game.wrapWords(MESSAGE, MESSAGE_CHARS))
    game.show("tuning")
end

local function step(row, by)
    if not FIELDS[row] then
        return
    end
    local chosen = steps[row] + by
    if chosen < FIELDS[row].least or chosen > FIELDS[row].most then
        return
    end
    steps[row] = chosen
    print(format("script: tuning %s %+d", FIELDS[row].name, chosen))
    showTuning()
end

-- The race's car takes the steps chosen: the game's field index goes back
-- to the first field, then down to each field in turn.
local function tuneRaceCar()
    local any = false
    for i = 1, #FIELDS do
        any = any or steps[i] ~= 0
    end
    if not any then
        return
    end
    for _ = 1, LAST_FIELD do
        Pup()
    end
    local at = 0
    for i = 1, #FIELDS do
        local field = FIELDS[i]
        while at < field.index do
            Pdown()
            at = at + 1
        end
        local take = steps[i] > 0 and Pright or Pleft
        for _ = 1, steps[i] > 0 and steps[i] or -steps[i] do
            take()
        end
    end
    print("script: the car is tuned")
end

-- A race starts from the menu; the pause's options come back to a race
-- already tuned.
local lastState = game.state
game.watchState(function(state)
    if state == "race" and lastState == "menu" then
        tuneRaceCar()
    end
    lastState = state
end)

local function onTuningCommand(command, p1)
    if command ~= "button" or game.state ~= "tuning" then
        return
    end
    game.sound("click")
    local less = tonumber(string.match(p1 or "", "^less(%d+)$"))
    local more = tonumber(string.match(p1 or "", "^more(%d+)$"))
    if less then
        step(less, -1)
    elseif more then
        step(more, 1)
    elseif p1 == "back" then
        game.backToMenu()
    end
end

game.screenObject("tuning", "menu", "tuning", function(self)
    while SetNextCommand(self) do
        onTuningCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "tuning" and screens.tuning then
        UpdateInterface(screens.tuning)
    end
end)
