-- The scenery of a race that is there to be seen: street lamps along the
-- night circuit, their light and halos, lightning in its sky, a flag that
-- waves at the start, a sign board by the start line whose parts each run
-- a vertex effect, a barrier whose arm rises and falls (its warning lamp
-- glowing at the cars that come) and a gate whose wings swing by the
-- start, the super weapon's ring of sparks, the loading screen while a
-- circuit loads, and the sun's lens flare on the day circuit.
--
-- The pieces are loaded once, now, before any circuit: the vertex effects
-- that flicker and scroll start at a random phase, and drawing it here
-- leaves each race's random sequence (which the level's load seeds) as it
-- would be without them. Each race places copies of them, which go with
-- its level.

local game = RequireScript("game.lua")

local sqrt, floor = math.sqrt, math.floor
local DrawDynamicObject, GetPlayerPosition = DrawDynamicObject, GetPlayerPosition

local NIGHT_CIRCUIT = "level2"
-- A lamp every so many metres of track at least, on alternate sides, past
-- the walls; their arms reach over the road.
local LAMP_SPACING = 45
local LAMP_SIDE = 8.6
local MAX_LAMPS = 24
-- Only the lamps this near the player's car are drawn: the light table
-- holds a few lights, and those far off light nothing seen.
local LAMP_REACH = 90
-- The lamps warm up over the race's first seconds, to this brightness.
local LAMP_FULL = 1.4
local LAMP_WARMUP = 4

-- A storm over the night circuit: now and then lightning strikes beside
-- the road ahead of the player's car, far enough off it to strike no car.
local STRIKE_EVERY = 6
local STRIKE_AHEAD, STRIKE_SIDE, STRIKE_HEIGHT = 70, 32, 22
local MAX_STRIKES = 12

local pieces = {
    lamp = LoadRenderObject("lamp.rdf", 0),
    sign = LoadRenderObject("sign.rdf", 0),
    flag = LoadRenderObject("flag.rdf", 0),
    barrier = LoadRenderObject("barrier.rdf", 0),
    gate = LoadRenderObject("gate.rdf", 0),
}
-- The moving pieces' part animations run as tasks while the race runs.
local MOVER_PRIORITY = 5000

local scenery = {} -- what this race draws every frame
local movers = {} -- the pieces of it whose parts move
local lamps = {}
local lampCount = 0
local near = {}
local night = false
local warm = 0
local strike, strikeTimer, strikes = nil, 0, 0
-- The flare follows the sky's sun, which the sky sets from the race's
-- first frame on: it is aimed again once each race has run a frame.
local flareAimed = false

-- The track's line points, walked once round; at most `limit`.
local function trackPoints(limit)
    local points = {}
    local x0, y0, z0 = GetSplineLinePoint(0)
    if not x0 then
        return points
    end
    points[1] = { x0, y0, z0 }
    for i = 1, limit do
        local x, y, z = GetSplineLinePoint(i)
        if not x or (x == x0 and y == y0) then
            break
        end
        points[#points + 1] = { x, y, z }
    end
    return points
end

-- The unit direction along the track at point i and its left side.
local function heading(points, i)
    local a = points[i]
    local b = points[i % #points + 1]
    local dx, dy = b[1] - a[1], b[2] - a[2]
    local length = sqrt(dx * dx + dy * dy)
    if length < 1e-3 then
        return 1, 0
    end
    return dx / length, dy / length
end

local function placeLamps(points)
    lamps, lampCount = {}, 0
    if not pieces.lamp then
        return
    end
    -- Spread over the whole lap when it is too long for the lamps there are.
    local length = 0
    for i = 1, #points do
        local nextPoint = points[i % #points + 1]
        local dx, dy = nextPoint[1] - points[i][1], nextPoint[2] - points[i][2]
        length = length + sqrt(dx * dx + dy * dy)
    end
    local spacing = math.max(LAMP_SPACING, length / MAX_LAMPS)
    local walked, side = spacing, 1
    for i = 1, #points do
        local nextPoint = points[i % #points + 1]
        local dx, dy = nextPoint[1] - points[i][1], nextPoint[2] - points[i][2]
        walked = walked + sqrt(dx * dx + dy * dy)
        if walked >= spacing and lampCount < MAX_LAMPS then
            walked = 0
            local fx, fy = heading(points, i)
            -- The lamp's arm reaches along its -y: turned to face the road.
            local lx, ly = -fy * side, fx * side
            local lamp = Clone(pieces.lamp)
            if lamp then
                local p = points[i]
                SetPosition(lamp, p[1] + lx * LAMP_SIDE, p[2] + ly * LAMP_SIDE, p[3])
                SetRotation(lamp, 0, 0, math.atan2(ly, lx) - math.pi / 2)
                lampCount = lampCount + 1
                lamps[lampCount] = lamp
            end
            side = -side
        end
    end
end

-- The flag beside the start line, waving from the start; the sign board
-- on the other side, set by its placement matrix.
local function placeStart(points)
    if #points < 2 then
        return
    end
    local p = points[1]
    local fx, fy = heading(points, 1)
    local lx, ly = -fy, fx
    local flag = pieces.flag and Clone(pieces.flag)
    if flag then
        SetPosition(flag, p[1] + lx * 9.5, p[2] + ly * 9.5, p[3])
        SetRotation(flag, 0, 0, math.atan2(fy, fx))
        -- The day's breeze waves it briskly; the still night barely.
        if game.level == NIGHT_CIRCUIT then
            SetAnimation(flag, "wave", 0.4)
        else
            StartAnimation(flag, "wave", 0)
        end
        scenery[#scenery + 1] = flag
    end
    local q = points[math.min(#points, 4)]
    local sign = pieces.sign and Clone(pieces.sign)
    if sign then
        SetPTransformation(sign, q[1] - lx * 10, q[2] - ly * 10, q[3], 0, 0, math.atan2(ly, lx) + math.pi / 2)
        scenery[#scenery + 1] = sign
    end
end

-- The barrier on the left by the start, its arm along the road over the
-- wall; the gate on the right further on, its wings opening away from the
-- road. Both move
-- from the start of the race to its end.
local function placeMover(piece, point, side, distance, turn)
    local copy = piece and Clone(piece)
    if not copy then
        return
    end
    local p = point
    SetPosition(copy, p.x + p.lx * side * distance, p.y + p.ly * side * distance, p.z)
    SetRotation(copy, 0, 0, p.heading + turn)
    ActivateObject(copy, MOVER_PRIORITY)
    scenery[#scenery + 1] = copy
    movers[#movers + 1] = copy
end

local function placeMovers(points)
    local function at(i)
        local q = points[math.min(#points, i)]
        local fx, fy = heading(points, math.min(#points, i))
        return { x = q[1], y = q[2], z = q[3], lx = -fy, ly = fx, heading = math.atan2(fy, fx) }
    end
    if #points < 2 then
        return
    end
    placeMover(pieces.barrier, at(2), 1, 8.8, 0)
    placeMover(pieces.gate, at(3), -1, 10.5, math.pi)
end

local function stopMovers()
    for i = 1, #movers do
        DeactivateObject(movers[i])
    end
    movers = {}
end

-- The night: the sky's light keeps its colour, but the ambient light that
-- fills the shadows turns a dark blue, and the lamps do the rest.
local function darken()
    local light = { GetLight() }
    if not light[15] then
        return
    end
    light[9], light[10], light[11], light[12] = 0.05, 0.06, 0.12, 1
    SetLight(light[1], light[2], light[3], light[4], light[5], light[6], light[7], light[8],
        light[9], light[10], light[11], light[12], light[13], light[14], light[15])
end

local function placeScenery()
    scenery = {}
    near = {}
    local points = trackPoints(2000)
    placeStart(points)
    placeMovers(points)
    night = game.level == NIGHT_CIRCUIT
    flareAimed = false
    lamps, lampCount = {}, 0
    warm = 0
    strike, strikeTimer, strikes = nil, 0, 0
    if night then
        placeLamps(points)
        darken()
        SetLightCoeff(0)
    else
        SetLightCoeff(1)
    end
end

-- The strike under way grows a step a frame until it has done; the next
-- comes a while after.
local function storm(dt)
    if strike then
        if UpdateTrasser(strike) ~= 1 then
            strike = nil
        end
        return
    end
    strikeTimer = strikeTimer + dt
    if strikeTimer < STRIKE_EVERY or strikes >= MAX_STRIKES then
        return
    end
    local px, py, pz = GetPlayerPosition()
    local dx, dy = GetPlayerDirection()
    if not dx then
        return
    end
    strikeTimer = 0
    strikes = strikes + 1
    local side = strikes % 2 == 0 and 1 or -1
    local x = px + dx * STRIKE_AHEAD - dy * STRIKE_SIDE * side
    local y = py + dy * STRIKE_AHEAD + dx * STRIKE_SIDE * side
    strike = StartLighting("storm", x, y, pz + STRIKE_HEIGHT, 0, 0, -1)
end

-- The lamps near the player's car, the start's pieces, and the lamps'
-- warming light.
local function drawScenery()
    if not flareAimed then
        flareAimed = true
        if game.lensFlare then
            game.applyLensFlare()
        end
    end
    if #scenery > 0 then
        DrawDynamicObject(unpack(scenery))
    end
    if lampCount == 0 then
        return
    end
    storm(GetDeltaTime())
    if warm < LAMP_WARMUP then
        warm = warm + GetDeltaTime()
        SetLightCoeff(LAMP_FULL * math.min(1, warm / LAMP_WARMUP))
    end
    local px, py = GetPlayerPosition()
    local count = 0
    for i = 1, lampCount do
        local x, y = GetPosition(lamps[i])
        local dx, dy = x - px, y - py
        if dx * dx + dy * dy < LAMP_REACH * LAMP_REACH then
            count = count + 1
            near[count] = lamps[i]
        end
    end
    if count > 0 then
        DrawDynamicObject(unpack(near, 1, count))
    end
end

-- The loading screen shows while the circuit loads (the load holds the
-- frame); the scenery is placed once the race is under way. It is drawn
-- before the load only: the level's load sets the device's states for the
-- race afresh, which the screen leaves as it drew with.
local startRace = game.startRace
function game.startRace()
    if game.state == "menu" then
        game.level = game.CIRCUITS[game.circuit]
        InitWarning(10)
    end
    return startRace()
end

-- The copies go with the level: placed once a race, forgotten as the race
-- ends (its results, or the menu). The moving ones stop before the level
-- that holds them goes.
local leaveRace = game.leaveRace
function game.leaveRace()
    stopMovers()
    return leaveRace()
end

local racing, placed = false, false
game.watchState(function(state)
    racing = state == "race"
    if racing and not placed then
        placed = true
        placeScenery()
    elseif state == "menu" or state == "results" then
        placed = false
        scenery, lamps, lampCount, near = {}, {}, 0, {}
    end
end)

-- The super weapon strikes everywhere at once: as it goes off, a ring of
-- white-hot sparks bursts out round the player's car. Only a weapon that
-- went off shows it (one was left to use).
local SUPER_RING, SUPER_RADIUS = 6, 4
local function superCount()
    local count = select(10, GetRealCarInfo())
    return tonumber(count) or 0
end
local super = game.ACTIONS.super
game.ACTIONS.super = function(down)
    local before = down and superCount() or 0
    super(down)
    if not down or superCount() >= before then
        return
    end
    local x, y, z = GetPlayerPosition()
    if not x then
        return
    end
    for i = 1, SUPER_RING do
        local a = 2 * math.pi * i / SUPER_RING
        local dx, dy = math.cos(a), math.sin(a)
        DirectionalExplosion("super_wave", x + dx * SUPER_RADIUS, y + dy * SUPER_RADIUS, z + 1, dx, dy, 0)
    end
end

-- The day circuit's sun shows its flare from the start; the options can
-- turn it off.
game.lensFlare = true

CreateScriptObject("effects", "", function(self)
    while SetNextCommand(self) do
    end
    if racing then
        drawScenery()
    end
end)
