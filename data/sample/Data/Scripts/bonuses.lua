-- The repair boxes on the race's driving line: laid down as the race
-- starts, put back as the player's car starts a lap, and drawn every
-- frame while they lie on the track.

local game = RequireScript("game.lua")

local max, ipairs, unpack = math.max, ipairs, unpack
local DrawDynamicObject, GetBonusesCount, GetBonusList = DrawDynamicObject, GetBonusesCount, GetBonusList
local GetCurrentRound = GetCurrentRound

-- Repair boxes on the driving line, handed to the race's bonus list: the
-- car that drives over one picks it up, and the race tells "main". The
-- first cars take the first boxes; there are enough for the field.
local BONUS_LINES = { 20, 55, 90, 125, 160, 195, 230, 265 }

-- The box of each line, by the line; the script keeps it when a car takes
-- it off the track, and puts the same box back each time the player's car
-- starts a lap, so the boxes ahead of it lie there again.
local boxes = {}
-- The player's lap the boxes were last put back for.
local boxesLap = nil
-- The boxes lying on the track as the race lists them, drawn every frame.
-- The list is read again only when it may have changed: when its length
-- differs (a car took a box) or the script put boxes down itself.
local lyingBoxes = {}
local lyingCount = -1

function game.placeBonuses()
    ClearBonuses()
    boxes = {}
    boxesLap = nil
    lyingCount = -1
    for _, line in ipairs(BONUS_LINES) do
        local x, y, z = GetSplineLinePoint(line)
        local bonus = x and LoadRenderObject("bonus_remont.rdf", 0)
        if bonus then
            SetPosition(bonus, x, y, z)
            AddBonus(bonus, 1)
            boxes[line] = bonus
        end
    end
end

-- The boxes taken go back on their lines.
local function restockBonuses()
    local lying = {}
    for _, entry in ipairs(GetBonusList()) do
        lying[entry[1]] = true
    end
    for _, line in ipairs(BONUS_LINES) do
        local bonus = boxes[line]
        if bonus and not lying[bonus] then
            AddBonus(bonus, 1)
        end
    end
    lyingCount = -1
end

local function readLyingBonuses()
    local list = GetBonusList()
    for i = 1, max(#list, lyingCount) do
        lyingBoxes[i] = list[i] and list[i][1]
    end
    lyingCount = #list
end

-- Every frame of the race: the boxes taken go back as the player's car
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
    if GetBonusesCount() ~= lyingCount then
        readLyingBonuses()
    end
    if lyingCount > 0 then
        DrawDynamicObject(unpack(lyingBoxes, 1, lyingCount))
    end
end
