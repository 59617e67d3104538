-- What lies on the race's driving line: the repair boxes, the other
-- pick-ups (speed-up, slow-down, an ability more or less, the gloom's
-- portal) and the barriers of the two sides. All are laid down as the race
-- starts, the pick-ups taken are put back as the player's car starts a
-- lap, and they are drawn every frame while they lie on the track. Each
-- checkpoint may lay one more pick-up ahead, drawn from the mission's
-- bonus table. Also here: the side the player races for on each circuit,
-- the gloom's double damage and the abilities with their mana.
--
-- What runs in the race's frames, a pick-up taken or a checkpoint passed
-- included, makes no new table or string: the script keeps its own list of
-- what lies on the track and reads the race's list again only as a lap
-- starts.

local game = RequireScript("game.lua")

local max, min, ipairs, pairs, unpack, format = math.max, math.min, ipairs, pairs, unpack, string.format
local DrawDynamicObject, GetBonusList = DrawDynamicObject, GetBonusList
local GetCurrentRound = GetCurrentRound

-- Repair boxes on the driving line, handed to the race's bonus list: the
-- car that drives over one picks it up, and the race tells "main". The
-- first cars take the first boxes; there are enough for the field.
local BONUS_LINES = { 20, 55, 90, 125, 160, 195, 230, 265 }

-- One of every other pick-up, by the line it lies on: the race knows
-- each by its glowing part, the portal by its "portal_a".
local PICKUPS = {
    { line = 38, scene = "bonus_fast.rdf" },
    { line = 72, scene = "bonus_slow.rdf" },
    { line = 107, scene = "bonus_plus.rdf" },
    { line = 140, scene = "gloom_portal.rdf" },
    { line = 148, scene = "bonus_minus.rdf" },
}

-- The barriers stay where they are and act on the cars of one side: the
-- sphere throws back and the light stuns Corvane's cars, the "v_bii"
-- lifts and spins and the halo pushes away Sollary's. Those against the
-- player's side stand at the road's edge, where a car that runs wide
-- meets them; the others on the driving line, against the other side.
local BARRIERS = {
    { line = 80, scene = "barrier_vbii.rdf", against = "Sollary" },
    { line = 170, scene = "barrier_sphera.rdf", against = "Corvane" },
    { line = 178, scene = "light.rdf", against = "Corvane" },
    { line = 186, scene = "halo.rdf", against = "Sollary" },
}
-- Metres from the driving line to the barriers at the road's edge.
local EDGE = 5

-- What the race reports ("update_bonus_list" to "main") when a car takes
-- a pick-up, by the part the race knows the pick-up by; the repair box,
-- known by its own name, has none of them.
local KIND_PARTS = { axel = "glow3", brake = "glow2", minus = "glow6", plus = "glow4", gloom = "portal_a" }

-- The side the player's car races for, by circuit: Sollary's on the day
-- circuit, Corvane's under the second one's gloomy sky. It is the car's
-- side from the level's loading on, so it is set before.
local SIDES = { level1 = "Sollary", level2 = "Corvane" }

-- Abilities: the most a car may hold, those the player's car starts a race
-- with, and the mana an ability used costs (the profile's mana, kept in the
-- save, comes back a little with every pick-up taken).
local MAX_ABILITIES = 3
local START_ABILITIES = 2
local START_MANA = 100
local ABILITY_MANA = 25
local MANA_PER_PICKUP = 5
local MAX_MANA = 100
-- What a speed-up adds to the speed of the car that takes it, and a
-- slow-down takes away, in metres a second along the car's heading.
local SPEED_UP_PUSH = 10
local SLOW_DOWN = 8
-- A pick-up is taken by the car nearest to it, within this many metres.
local TAKEN_NEAR = 6
-- The reach of a side's power, called with an ability.
local ABILITY_REACH = 30
-- Lines ahead of the player's car where a checkpoint's pick-up is laid.
local CHECKPOINT_LEAD = 25
-- Metres from the driving line to the wall's side of the road.
local CHECKPOINT_WALL = 5

-- The item of each line, by the line; the script keeps it when a car takes
-- it off the track, and puts the same one back each time the player's car
-- starts a lap, so the items ahead of it lie there again.
local laid = {}
-- The same items in the order they were laid, so that they go back into
-- the race's list in the same order every time.
local laidOrder = {}
-- The pick-up the last checkpoint laid, while it lies on the track.
local checkpointItem = nil
-- The checkpoints passed in this race, counting from 0.
local checkpointsPassed = 0
-- The player's lap the items were last put back for.
local boxesLap = nil
-- The items lying on the track, in the race's list, drawn every frame: the
-- first lyingCount entries of lying (the others false, so that the table
-- keeps its room).
local lying = {}
local lyingCount = 0
-- The report each item laid at the start brings as a car takes it ("" for
-- a barrier), by the item; the checkpoint's pick-up's apart.
local listed = {}
local checkpointReport = ""
-- Room for this many items lying at once, made as the race starts.
local LYING_ROOM = 64
-- The player's car, as combat.lua learns it, and the side it races for.
local playerCar = nil
local playerSide = "Sollary"

-- The object no object is: what FindObject answers for a part that is
-- not there.
local NO_OBJECT = FindObject(nil, "")

-- The report of a pick-up by its part; otherwise the one given: "repair"
-- for a repair box, "" for a barrier.
local function reportOf(item, otherwise)
    for kind, part in pairs(KIND_PARTS) do
        if FindObject(item, part) ~= NO_OBJECT then
            return kind
        end
    end
    return otherwise
end

local function addLying(item)
    lyingCount = lyingCount + 1
    lying[lyingCount] = item
end

local function removeLying(item)
    for i = 1, lyingCount do
        if lying[i] == item then
            lying[i] = lying[lyingCount]
            lying[lyingCount] = false
            lyingCount = lyingCount - 1
            return
        end
    end
end

local function reportOfLying(item)
    if item == checkpointItem then
        return checkpointReport
    end
    return listed[item]
end

-- Lays the item on the line, or across from it by the metres given (to
-- the left of the driving direction).
local function lay(scene, line, across)
    local x, y, z = GetSplineLinePoint(line)
    local item = x and LoadRenderObject(scene, 0)
    if item and across then
        -- The driving line runs from each line to the one before it.
        local nx, ny = GetSplineLinePoint(line - 1)
        local dx, dy = nx - x, ny - y
        local length = math.sqrt(dx * dx + dy * dy)
        if length > 0 then
            x, y = x - dy / length * across, y + dx / length * across
        end
    end
    if item then
        SetPosition(item, x, y, z)
        AddBonus(item, line)
        laid[line] = item
        laidOrder[#laidOrder + 1] = line
        listed[item] = reportOf(item, scene == "bonus_remont.rdf" and "repair" or "")
        addLying(item)
    end
end

function game.placeBonuses()
    ClearBonuses()
    laid = {}
    laidOrder = {}
    lying = {}
    for i = 1, LYING_ROOM do
        lying[i] = false
    end
    lyingCount = 0
    listed = {}
    checkpointItem = nil
    checkpointsPassed = 0
    boxesLap = nil
    for _, line in ipairs(BONUS_LINES) do
        lay("bonus_remont.rdf", line)
    end
    for _, item in ipairs(PICKUPS) do
        lay(item.scene, item.line)
    end
    for _, barrier in ipairs(BARRIERS) do
        lay(barrier.scene, barrier.line, barrier.against == playerSide and EDGE or nil)
    end
    SetMaxAbilityCount(MAX_ABILITIES)
    SetAbilitiesCount(START_ABILITIES)
    if GetPlayerMana() <= 0 then
        SetPlayerMana(START_MANA)
    end
end

-- Before the level loads: the player's car takes the circuit's side.
function game.chooseSide(level)
    playerSide = SIDES[level] or "Sollary"
    SetPlayerType(playerSide == "Corvane")
end

-- The items taken go back on their lines, and what lies on the track is
-- read from the race's list again.
local function restockBonuses()
    local inList = {}
    for _, entry in ipairs(GetBonusList()) do
        inList[entry[1]] = true
    end
    for _, line in ipairs(laidOrder) do
        local item = laid[line]
        if not inList[item] then
            AddBonus(item, line)
        end
    end
    for i = 1, lyingCount do
        lying[i] = false
    end
    lyingCount = 0
    local checkpointLying = false
    for _, entry in ipairs(GetBonusList()) do
        addLying(entry[1])
        checkpointLying = checkpointLying or entry[1] == checkpointItem
    end
    if not checkpointLying then
        checkpointItem = nil
    end
end

-- Every frame of the race: the items taken go back as the player's car
-- starts a lap.
function game.restockOnNewLap()
    local lap = GetCurrentRound()
    if boxesLap and lap ~= boxesLap then
        restockBonuses()
    end
    boxesLap = lap
end

-- Every frame of the race: the bonuses not yet picked up.
function game.drawLyingBonuses()
    if lyingCount > 0 then
        DrawDynamicObject(unpack(lying, 1, lyingCount))
    end
end

function game.setPlayerCar(car)
    playerCar = car
end

-- The car nearest to the item, of either side (every car of the race
-- belongs to one), and how far it stands.
local function nearestCar(item)
    local x, y, z = GetPosition(item)
    local _, _, _, car, distance = GetNearestSollaryPlayer(x, y, z, true)
    local _, _, _, dark, darkDistance = GetNearestCorvanePlayer(x, y, z)
    if dark and (not distance or darkDistance < distance) then
        car, distance = dark, darkDistance
    end
    return car, distance
end

-- Throws the car forward along its heading (backward for a negative
-- speed), by so many metres a second.
local function push(car, speed)
    local dx, dy
    if car == playerCar then
        dx, dy = GetPlayerDirection()
    else
        dx, dy = GetPlayerDirectionAI(car)
    end
    if not dx then
        return
    end
    local mass = GetPlayerMass(car)
    if car == playerCar then
        PlayerApplyImpulse(dx * mass * speed, dy * mass * speed, 0)
    else
        ApplyImpulse(car, dx * mass * speed, dy * mass * speed, 0)
    end
end

-- The power of a side, called by a car of it at (x, y, z) on the other
-- side's cars: Sollary's pushes back every Corvane car within reach,
-- Corvane's throws the nearest Sollary car into the air. False when no car
-- of the other side is near, or none is left in the race.
local function callPower(side, x, y, z)
    local _, _, _, car, distance
    if side == "Sollary" then
        if IsDarkLeft() == 0 then
            return false
        end
        _, _, _, car, distance = GetNearestCorvanePlayer(x, y, z)
    else
        if IsLightLeft() == 0 then
            return false
        end
        _, _, _, car, distance = GetNearestSollaryPlayer(x, y, z)
    end
    if not distance or distance > ABILITY_REACH then
        return false
    end
    if side == "Sollary" then
        CheckIntersection(x, y, z, ABILITY_REACH)
    else
        ThrowPlayer(car)
    end
    return true
end

-- An opponent calls its side's power as soon as it holds an ability and a
-- car of the other side is near.
local function rivalAbility(car)
    local abilities = ActivateAbilitiesAI(car)
    if abilities <= 0 then
        return
    end
    local x, y, z = GetPosition(car)
    -- A Corvane car is the nearest Corvane car to where it stands.
    local _, _, _, dark = GetNearestCorvanePlayer(x, y, z)
    local side = dark == car and "Corvane" or "Sollary"
    if callPower(side, x, y, z) then
        SetAbilitiesCountAI(car, abilities - 1)
        print(side == "Sollary" and "script: an opponent of Sollary called its power"
            or "script: an opponent of Corvane called its power")
    end
end

-- The texts of the abilities in stock, made once.
local ABILITY_TEXTS = {}
for n = 0, MAX_ABILITIES do
    ABILITY_TEXTS[n] = format("Abilities %d/%d", n, MAX_ABILITIES)
end

-- A car took a pick-up ("update_bonus_list" to "main" with its kind). The
-- race has done what the pick-up does; what is left to do is done here.
-- The pick-up taken is the one of that kind nearest to a car: the car that
-- drove through it.
function game.onBonusTaken(kind)
    local item, car, best = nil, nil, TAKEN_NEAR
    for i = 1, lyingCount do
        local candidate = lying[i]
        if reportOfLying(candidate) == kind then
            local near, distance = nearestCar(candidate)
            if distance and distance <= best then
                item, car, best = candidate, near, distance
            end
        end
    end
    if not item then
        return
    end
    removeLying(item)
    if item == checkpointItem then
        checkpointItem = nil
    end
    -- The race takes the drive away for two seconds from a car that takes
    -- the speed-up, and locks the rear wheels of one that takes the
    -- slow-down: the one flies on faster, the other loses speed.
    if kind == "axel" then
        push(car, SPEED_UP_PUSH)
    elseif kind == "brake" then
        push(car, -SLOW_DOWN)
    end
    if car ~= playerCar then
        if kind == "plus" then
            rivalAbility(car)
        end
        return
    end
    SetPlayerMana(min(MAX_MANA, GetPlayerMana() + MANA_PER_PICKUP))
    if kind == "plus" or kind == "minus" then
        game.say(ABILITY_TEXTS[ActivateAbilities()] or "")
    end
end

-- A checkpoint passed: the pick-up the last one laid, if no car took it,
-- is taken off the track, and the mission's table of this checkpoint may
-- lay one ahead of the player's car.
function game.onCheckpoint()
    if checkpointItem then
        print("script: an untaken bonus is taken off the track")
        EraseBonus(checkpointItem)
        removeLying(checkpointItem)
        checkpointItem = nil
    end
    local count = GetCheckPointsCount()
    if count <= 0 or not playerCar then
        return
    end
    local index = checkpointsPassed % count
    checkpointsPassed = checkpointsPassed + 1
    -- On the driving line and by the wall by turns: one by the wall is for
    -- a car that goes out of its way for it.
    local x, y, z = GetPosition(playerCar)
    local ax, ay = GetClosestLineCenter(x, y, z, CHECKPOINT_LEAD)
    local bx, by = GetClosestLineCenter(x, y, z, CHECKPOINT_LEAD + 1)
    if not ax or not bx then
        return
    end
    local dx, dy = bx - ax, by - ay
    local length = math.sqrt(dx * dx + dy * dy)
    if length > 0 then
        local across = index % 2 == 0 and 0 or CHECKPOINT_WALL
        ax, ay = ax - dy / length * across, ay + dx / length * across
    end
    local item = SetBonus(ax, ay, index)
    if item then
        -- The checkpoints lay pick-ups only.
        checkpointItem = item
        checkpointReport = reportOf(item, "repair")
        addLying(item)
    end
end

-- The gloom: a hit counts twice while the player's car is in it, the
-- player's guns striking with the gloom's strength.
function game.gloomDamage(amount)
    if playerCar and IsInGloom(playerCar) then
        return amount * 2
    end
    return amount
end

-- The ability key: an ability in stock and the mana it costs call the
-- power of the player's side on the other side's cars near.
function game.useAbility()
    local abilities = ActivateAbilities()
    local mana = GetPlayerMana()
    if not abilities or abilities <= 0 or mana < ABILITY_MANA or not playerCar then
        game.say("No ability")
        return
    end
    local x, y, z = GetPosition(playerCar)
    if not callPower(playerSide, x, y, z) then
        game.say(playerSide == "Sollary" and "No Corvane car near" or "No Sollary car near")
        return
    end
    SetAbilitiesCount(abilities - 1)
    SetPlayerMana(mana - ABILITY_MANA)
    game.say("Ability")
    print(format("script: the player called the power of %s, %d abilities left, mana %d", playerSide,
        abilities - 1, mana - ABILITY_MANA))
end
