-- The race's radar ("radar"), on the right under the lap clock: the first
-- five rivals round the player's car, a red dot for a rival of the other
-- side and a blue one for a rival of the player's own, turned with the
-- view so that up is where the camera looks; "N" on its rim points north,
-- and the line below tells how far it reaches.
--
-- The game works out each rival's point (GetAIPositions) round a radar
-- of its own, 109 pixels in from the screen's right edge and 100 down;
-- the panel stands lower, below the lap clock, so the points are moved
-- down by as much as the panel's middle is lower than that.

local game = RequireScript("game.lua")

local cos, sin, floor, format, max = math.cos, math.sin, math.floor, string.format, math.max
local abs = math.abs
local GetDeltaTime, UpdateInterface, UpdateInterfaceBuffers = GetDeltaTime, UpdateInterface, UpdateInterfaceBuffers
local SetWindowPosition, SetWindowVisible, SetTextPosition = SetWindowPosition, SetWindowVisible, SetTextPosition
local GetCameraZAngle = GetCameraZAngle

local racing = false
game.watchState(function(state)
    racing = state == "race"
end)

local radar = nil
-- The game's own radar's middle, from the screen's top.
local GAME_RADAR_TOP = 100
-- The game's radar reaches 96 pixels from its middle, and its scale makes
-- the level's longer side 500 pixels long.
local REACH, LEVEL_PIXELS = 96, 500
-- Half the panel, less a dot: a point beyond it is off the radar.
local HALF_PANEL = 93
local DOT = 6
-- The rivals the game places on the radar.
local RIVALS = 5
-- "N" stands this far from the middle, the middle of its letter there.
local NORTH_RADIUS, NORTH_LEFT, NORTH_UP = 84, 4, 7
-- The dots move a few times a second: often enough to follow the cars,
-- and the screen's buffers are not rebuilt every frame.
local STEP = 0.1

-- The panel's middle on the screen, read from the player's dot once.
local middleX, middleY, drop
local wait = 0
local shown = {}
-- The dots' names, made once.
local FOES, ALLIES = {}, {}
for k = 1, RIVALS do
    FOES[k], ALLIES[k] = "foe" .. k, "ally" .. k
end

local function showDot(name, visible, x, y)
    if visible then
        SetWindowPosition(radar, name, x - DOT / 2, y - DOT / 2)
    end
    if shown[name] ~= visible then
        shown[name] = visible
        SetWindowVisible(radar, name, visible)
    end
end

-- The game makes a new table of the points each time it is asked, a few
-- times a second here.
local function placeRivals()
    local count, points = GetAIPositions()
    local rivals = points and floor((count or 0) / 3) or 0
    for k = 1, RIVALS do
        local x, y, ally = nil, nil, false
        if k <= rivals then
            x, y, ally = points[3 * k - 2], points[3 * k - 1] + drop, points[3 * k]
        end
        local onRadar = x ~= nil and abs(x - middleX) <= HALF_PANEL and abs(y - middleY) <= HALF_PANEL
        showDot(FOES[k], onRadar and not ally, x, y)
        showDot(ALLIES[k], onRadar and ally, x, y)
    end
end

-- North turns as the game turns the points: by the camera's angle less a
-- quarter turn, the world's y running up the screen.
local function placeNorth()
    local turn = (GetCameraZAngle() or 0) - 1.5707964
    SetTextPosition(radar, "north", middleX + NORTH_RADIUS * sin(turn) - NORTH_LEFT,
        middleY - NORTH_RADIUS * cos(turn) - NORTH_UP)
end

-- The screen's buffers take room for every dot once, as it is made, so
-- that the race's frames never grow them as more dots show.
local function makeRadar()
    radar = CreateInterface("radar", 0)
    for k = 1, RIVALS do
        SetWindowVisible(radar, FOES[k], true)
        SetWindowVisible(radar, ALLIES[k], true)
    end
    UpdateInterfaceBuffers(radar)
    for k = 1, RIVALS do
        SetWindowVisible(radar, FOES[k], false)
        SetWindowVisible(radar, ALLIES[k], false)
    end
    UpdateInterfaceBuffers(radar)
end

local function startRadar()
    if not radar then
        makeRadar()
    end
    if not middleX then
        local x, y = GetWindowPosition(radar, "player_dot")
        middleX, middleY = x + DOT / 2, y + DOT / 2
        drop = middleY - GAME_RADAR_TOP
    end
    SetText(radar, "north", "N")
    local width, depth = GetLevelSize()
    local reach = max(width or 0, depth or 0) * REACH / LEVEL_PIXELS
    SetText(radar, "range", format("Radar %d m", floor(reach + 0.5)))
    wait = 0
end

game.watchState(function(state)
    if state == "race" then
        startRadar()
    end
end)

CreateScriptObject("radar", "", function()
    if not racing or not radar then
        return
    end
    wait = wait - GetDeltaTime()
    if wait <= 0 then
        wait = STEP
        placeRivals()
        placeNorth()
        UpdateInterfaceBuffers(radar)
    end
    UpdateInterface(radar)
end)
