-- The race's cameras ("camera"): C steps through the car's three camera
-- presets (behind it, close behind it, on its bonnet), the two that chase
-- the car each with its own field of view (the bonnet's eye keeps the lens
-- it has); V lets the camera circle the car and brings it back behind.
-- The preset chosen stays for the next races, as the options' camera does
-- (game.cameraView).
--
-- The orbit is two switches: the level's camera view 1, and the "temp"
-- setting at 0, which turns the chasing eye round the car by the time
-- since the view was set. Left at 0 the eye would go on turning in the
-- next view too, so it goes back to 1 with the orbit.

local game = RequireScript("game.lua")

local tonumber = tonumber
local SetNextCommand = SetNextCommand

local KEY_C, KEY_V = 0x2E, 0x2F

-- Each chasing preset's lens as the car's description gives it ("fov"
-- of its "camera" and "camera2"): wider the nearer the eye is to the car,
-- so that the road ahead stays in view. The bonnet's has none of its own.
local LENSES = { [0] = GetFov1, [1] = GetFov2 }
local NAMES = { [0] = "Camera: behind", [1] = "Camera: close", [2] = "Camera: bonnet" }
local BONNET = 2

local orbiting = false

local racing = false
local function orbit(on)
    orbiting = on
    SetCamera(on)
    SetTemp(on and 0 or 1)
end

game.watchState(function(state)
    racing = state == "race"
    -- Every race starts with the camera behind the car.
    if orbiting then
        orbit(false)
    end
end)

-- The preset's lens in degrees; nothing for the bonnet, or out of a race.
local function lens(preset)
    local read = LENSES[preset]
    return read and read() or nil
end

local function fitView(preset)
    local degrees = lens(preset)
    if degrees then
        SetFOV(degrees)
    end
end

-- The lens of a camera view, as the options show it beside the view.
function game.cameraLens(view)
    local degrees = lens(view)
    return degrees and string.format("  lens %d", math.floor(degrees + 0.5)) or ""
end

-- The options' camera, applied as a race starts, comes with its field of
-- view.
local applyCameraView = game.applyCameraView
function game.applyCameraView()
    applyCameraView()
    local preset = GetCameraPlayer()
    if preset then
        fitView(preset)
    end
end

local function nextPreset()
    local preset = ChangeGameCamera()
    if not preset or preset < 0 then
        return
    end
    fitView(preset)
    game.cameraView = preset
    game.say(NAMES[preset] or "Camera")
    print("script: camera " .. preset)
end

-- The orbit circles the car's chase point; seen from the bonnet there is
-- nothing to circle, so the camera goes behind the car first.
local function toggleOrbit()
    if not orbiting and GetCameraPlayer() == BONNET then
        nextPreset()
    end
    orbit(not orbiting)
    game.say(orbiting and "Camera: orbit" or "Camera: behind the car")
    print("script: orbit " .. (orbiting and "on" or "off"))
end

local function onCameraCommand(command, code)
    if command ~= "key_down" or not racing or (game.isPaused and game.isPaused()) then
        return
    end
    code = tonumber(code)
    if code == KEY_C then
        nextPreset()
    elseif code == KEY_V then
        toggleOrbit()
    end
end

CreateScriptObject("camera", "interface", function(self)
    while SetNextCommand(self) do
        onCameraCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
end, true)
