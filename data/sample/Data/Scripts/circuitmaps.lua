-- The circuit's map beside the circuits' chooser ("circuitmaps"): the map
-- of the circuit the next Start races, or of the open circuit the pointer
-- is on. Each map is a picture of its own ("map_LEVEL.tga") on a screen of
-- its own ("LEVELmap"), shown at the picture's size, as the size is read
-- from the picture, and centred in the map's box; a picture larger than
-- the box is shrunk to fit it. The maps are drawn at one scale, so a
-- shorter circuit shows a smaller map.

local game = RequireScript("game.lua")

local floor, min, match, tonumber = math.floor, math.min, string.match, tonumber
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens
local CIRCUITS = game.CIRCUITS
-- The box's size, as the map screens' window is laid out.
local BOX_WIDTH, BOX_HEIGHT = 544, 170

local shown = nil -- the map screen shown now

-- The screen's window arrives at the box's corner, where the screen's
-- anchor puts it; it is moved to the picture's place once.
local function placeMap(screen, level)
    local w, h = GetTextureSize("Data\\Textures\\map_" .. level .. ".tga")
    if w <= 0 or h <= 0 then
        SetWindowVisible(screen, "map", false)
        return
    end
    local left, top = GetWindowPosition(screen, "map")
    local scale = min(1, BOX_WIDTH / w, BOX_HEIGHT / h)
    w, h = floor(w * scale), floor(h * scale)
    SetWindowSize(screen, "map", w, h)
    SetWindowPosition(screen, "map", left + floor((BOX_WIDTH - w) / 2), top + floor((BOX_HEIGHT - h) / 2))
    UpdateInterfaceBuffers(screen)
end

-- The map screens stand among the game's screens, so that showing any
-- other screen hides them.
local function mapScreen(level)
    local name = level .. "map"
    if not screens[name] then
        screens[name] = CreateInterface(name, 0)
        placeMap(screens[name], level)
    end
    return screens[name]
end

local function showMap(circuit)
    local level = CIRCUITS[circuit]
    if not level then
        return
    end
    local screen = mapScreen(level)
    if shown == screen then
        return
    end
    if shown then
        DeactivateInterface(shown)
    end
    ActivateInterface(screen)
    shown = screen
end

local openCircuits = game.openCircuits
function game.openCircuits()
    shown = nil
    openCircuits()
    showMap(game.circuit)
end

local function onMapCommand(command, p1)
    local circuit = tonumber(match(p1 or "", "^circuit(%d+)$"))
    if not circuit or game.state ~= "circuits" then
        return
    end
    if command == "mouse_button_over" then
        showMap(circuit)
    elseif command == "mouse_button_out" then
        showMap(game.circuit)
    end
end

-- Made after the chooser's object, so the map is drawn over its panel.
-- Out of the chooser it has nothing to draw, and steps only to hear its
-- commands.
local mapsObject = CreateScriptObject("circuitmaps", "interface", function(self)
    while SetNextCommand(self) do
        onMapCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if shown and game.state == "circuits" then
        UpdateInterface(shown)
    end
end, game.state ~= "circuits")
game.watchState(function(state)
    StepOnCommands(mapsObject, state ~= "circuits")
end)
