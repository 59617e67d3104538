-- The race's guide lines ("guides"), on and off by F3: red lines in the
-- scene round the boxes the game knows the cars by (the box the shots,
-- the mines and the pick-ups meet), the player's car always and each
-- rival only while the camera sees it, and a cross where the camera aims.
-- They show why a shot missed or a rival's bar is not drawn, and where
-- the chasing eye looks as the car turns.

local game = RequireScript("game.lua")

local tonumber = tonumber
local CheckVisible, DrawLine, GetBBoxInfo = CheckVisible, DrawLine, GetBBoxInfo
local GetCameraPositions = GetCameraPositions
local SetNextCommand, GetCurrentCommand, GetCurrentParams = SetNextCommand, GetCurrentCommand, GetCurrentParams

local KEY_F3 = 0x3D

-- The cross's arms are this share of the eye's distance from the point it
-- aims at, so that it looks the same size whatever the camera's distance.
local CROSS = 0.05

local racing = false
local on = false
-- The object steps every frame only while it draws, and else only to hear
-- its keys.
local guidesObject = nil
local function wake()
    if guidesObject then
        StepOnCommands(guidesObject, not (on and racing))
    end
end
game.watchState(function(state)
    racing = state == "race"
    wake()
end)

-- The player's car, as combat.lua hands it on.
local playerCar = nil
local setPlayerCar = game.setPlayerCar
function game.setPlayerCar(car)
    setPlayerCar(car)
    playerCar = car
end

-- The twelve edges of the object's box; nothing for an object the game
-- gives no box.
local function drawBox(object)
    local _, _, _, x1, y1, z1, x2, y2, z2 = GetBBoxInfo(object)
    if not z2 then
        return
    end
    DrawLine(x1, y1, z1, x2, y1, z1)
    DrawLine(x2, y1, z1, x2, y2, z1)
    DrawLine(x2, y2, z1, x1, y2, z1)
    DrawLine(x1, y2, z1, x1, y1, z1)
    DrawLine(x1, y1, z2, x2, y1, z2)
    DrawLine(x2, y1, z2, x2, y2, z2)
    DrawLine(x2, y2, z2, x1, y2, z2)
    DrawLine(x1, y2, z2, x1, y1, z2)
    DrawLine(x1, y1, z1, x1, y1, z2)
    DrawLine(x2, y1, z1, x2, y1, z2)
    DrawLine(x2, y2, z1, x2, y2, z2)
    DrawLine(x1, y2, z1, x1, y2, z2)
end

local function drawAim()
    local ex, ey, ez, tx, ty, tz = GetCameraPositions()
    if not tz then
        return
    end
    local dx, dy, dz = tx - ex, ty - ey, tz - ez
    local arm = math.sqrt(dx * dx + dy * dy + dz * dz) * CROSS
    DrawLine(tx - arm, ty, tz, tx + arm, ty, tz)
    DrawLine(tx, ty - arm, tz, tx, ty + arm, tz)
    DrawLine(tx, ty, tz - arm, tx, ty, tz + arm)
end

local function drawGuides()
    if playerCar then
        drawBox(playerCar)
    end
    for slot = 1, game.GRID_SLOTS do
        local car = game.rivalState(slot)
        if car and CheckVisible(car) then
            drawBox(car)
        end
    end
    drawAim()
end

guidesObject = CreateScriptObject("guides", "interface", function(self)
    while SetNextCommand(self) do
        if GetCurrentCommand(self) == "key_down" and tonumber((GetCurrentParams(self))) == KEY_F3 then
            on = not on
            print("script: guide lines " .. (on and "on" or "off"))
            wake()
        end
    end
    if on and racing then
        drawGuides()
    end
end, true)
