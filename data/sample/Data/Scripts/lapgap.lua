-- Each lap against the one before: as a lap ends, the display's message
-- ("Lap done", "Last lap") adds how much faster ("-") or slower ("+") it
-- was than the lap before it, in tenths of a second ("Last lap  lap 2
-- -1.4 s"). The first lap has none before it to be measured against.

local game = RequireScript("game.lua")

local format = string.format
local GetCurrentRound, ToInt, UpdateRoundsTime = GetCurrentRound, ToInt, UpdateRoundsTime

-- The race's messages that come as a lap ends, as the display says them.
local LAP_MESSAGES = { ["krug_proiden!"] = "Lap done", ["posledniy_krug!"] = "Last lap" }

-- A lap's time in whole hundredths, as the results show it.
local function lapHundredths(times, lap)
    local k = 4 * lap - 3
    return (times[k] * 60 + times[k + 1]) * 100 + times[k + 2]
end

-- The gap is cut to tenths toward zero, as timing cuts its figures: a lap
-- 1.47 s faster reads -1.4, never more than it gained, and one 0.04 s
-- faster reads -0.0. (Rounding down would make that gain -1.5 and -0.1.)
local function lapGapText(hundredths)
    local tenths = ToInt(hundredths / 10)
    if tenths < 0 then
        tenths = -tenths
    end
    return format("%s%d.%d s", hundredths < 0 and "-" or "+", ToInt(tenths / 10), tenths % 10)
end

local function sayLapGap(said)
    -- The race counts the new lap before it sends its message.
    local lap = GetCurrentRound() - 1
    if lap < 2 then
        return
    end
    local _, times = UpdateRoundsTime()
    if not times or not times[4 * lap] then
        return
    end
    local gap = lapGapText(lapHundredths(times, lap) - lapHundredths(times, lap - 1))
    game.say(format("%s  lap %d %s", said, lap, gap))
    print(format("script: lap %d %s on lap %d", lap, gap, lap - 1))
end

local ruleHeard = game.ruleHeard
function game.ruleHeard(command, p1)
    ruleHeard(command, p1)
    if command == "show_message" and LAP_MESSAGES[p1] then
        sayLapGap(LAP_MESSAGES[p1])
    end
end
