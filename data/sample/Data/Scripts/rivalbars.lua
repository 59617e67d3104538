-- Health bars over the nearest rivals ("rival_bars"): over each of the
-- cars closest to the player's, while it is in view and near, a bar of
-- the health it has left, and its speed beside it. The game says where
-- over the car the bar goes and how long it is (GetHelthBarCoord: none for
-- a car wrecked or behind the camera); the health is what the fight has
-- left it (combat.lua).

local game = RequireScript("game.lua")

local floor, format, min = math.floor, string.format, math.min
local GetHelthBarCoord, GetObjectSpeed, GetPlayerPosition = GetHelthBarCoord, GetObjectSpeed, GetPlayerPosition
local NearestInReach = NearestInReach
local SetWindowPosition, SetWindowSize, SetWindowVisible = SetWindowPosition, SetWindowSize, SetWindowVisible
local SetTextPosition, UpdateInterface, UpdateInterfaceBuffers = SetTextPosition, UpdateInterface, UpdateInterfaceBuffers

local racing = false
game.watchState(function(state)
    racing = state == "race"
end)

local screen = nil
-- The bars the screen has, for as many of the nearest cars.
local BARS = 3
-- A car further than this is too small on the screen for a bar.
local REACH = 80
-- The bar stands this far above the top of the car's box; the frame is a
-- pixel wider each side, and the speed stands right of it.
local RISE, BAR_HEIGHT, SPEED_GAP = 10, 5, 4

-- Whether each bar shows, its frame and bar together, and its speed.
local shown = {}
local shownSpeed = {}
-- The names of each bar's windows and text, and the speeds' texts, made
-- once: the bars change every frame, and make no new strings as they do.
local NAMES = {}
for k = 1, BARS do
    NAMES[k] = { bar = "bar" .. k, frame = "bar" .. k .. "_frame", speed = "speed" .. k }
end
local FASTEST = 400
local SPEEDS = {}
for kmh = 0, FASTEST do
    SPEEDS[kmh] = format("%d", kmh)
end

-- The speed in whole km/h, or false for none; set only when it changes.
local function setSpeed(k, kmh)
    if shownSpeed[k] ~= kmh then
        shownSpeed[k] = kmh
        SetText(screen, NAMES[k].speed, kmh and SPEEDS[kmh] or "")
    end
end

-- The bar over the car of the grid slot, or hidden for none.
local function placeBar(k, rivals, slot)
    local car = slot and rivals[slot]
    local x, y, length = nil, nil, 0
    if car then
        x, y, length = GetHelthBarCoord(car)
    end
    local visible = length ~= nil and length > 0 and x >= 0 and y >= RISE
    local names = NAMES[k]
    if visible then
        local _, share = game.rivalState(slot)
        SetWindowPosition(screen, names.frame, x - 1, y - RISE - 1)
        SetWindowSize(screen, names.frame, length + 2, BAR_HEIGHT + 2)
        SetWindowPosition(screen, names.bar, x, y - RISE)
        SetWindowSize(screen, names.bar, length * share, BAR_HEIGHT)
        SetTextPosition(screen, names.speed, x + length + SPEED_GAP, y - RISE - 5)
        setSpeed(k, min(FASTEST, floor(GetObjectSpeed(car) * 3.6 + 0.5)))
    else
        setSpeed(k, false)
    end
    if shown[k] ~= visible then
        shown[k] = visible
        SetWindowVisible(screen, names.frame, visible)
        SetWindowVisible(screen, names.bar, visible)
    end
end

-- The screen's buffers take room for every bar once, as it is made.
local function makeScreen()
    screen = CreateInterface("rivalbars", 0)
    for k = 1, BARS do
        SetWindowVisible(screen, NAMES[k].frame, true)
        SetWindowVisible(screen, NAMES[k].bar, true)
    end
    UpdateInterfaceBuffers(screen)
    for k = 1, BARS do
        SetWindowVisible(screen, NAMES[k].frame, false)
        SetWindowVisible(screen, NAMES[k].bar, false)
    end
    UpdateInterfaceBuffers(screen)
end

game.watchState(function(state)
    if state == "race" and not screen then
        makeScreen()
    end
end)

CreateScriptObject("rival_bars", "", function()
    if not racing or not screen then
        return
    end
    -- The bars would lie over the pause's panel.
    local paused = game.isPaused and game.isPaused()
    local rivals = game.rivalCars()
    -- The nearest cars within reach, nearest first: one call rather than a
    -- GetPosition for each car. As many as BARS.
    local px, py = GetPlayerPosition()
    local s1, s2, s3 = nil, nil, nil
    if not paused then
        s1, s2, s3 = NearestInReach(px, py, REACH, rivals, game.GRID_SLOTS, BARS)
    end
    placeBar(1, rivals, s1)
    placeBar(2, rivals, s2)
    placeBar(3, rivals, s3)
    UpdateInterfaceBuffers(screen)
    UpdateInterface(screen)
end)
