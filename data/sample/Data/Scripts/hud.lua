-- The heads-up display ("game_interface"): the lap, the race's time, the
-- speed, the place, the rule to win, the car's health and the race's
-- messages. The race's clock runs here,
-- in the display's frames, and the race ends here once its place has
-- been read (see the display's object below).

local game = RequireScript("game.lua")

local floor, format, tonumber = math.floor, string.format, tonumber
local GetDeltaTime, UpdateInterface, SetTimeText = GetDeltaTime, UpdateInterface, SetTimeText
local GetCurrentRound, GetRoundsNumber = GetCurrentRound, GetRoundsNumber
local GetPlayerSpeed, SetPlayersPanel = GetPlayerSpeed, SetPlayersPanel
local SetNextCommand = SetNextCommand
local SetWindowSize = SetWindowSize

local screens = game.screens

-- What the display's object reads and writes every frame is kept in
-- locals rather than in the game's table, where each read is a lookup.
-- The race has said "game_over"; it ends once its place is read.
local raceOver = false
-- The seconds the race has run: on after the player's finish, while the
-- others race on, until the race is left.
local raceTime = 0
local clockRuns = false
-- Whether the state is "race".
local racing = false
game.watchState(function(state)
    racing = state == "race"
end)

-- The race has ranked the cars once they have left the grid: until then
-- their progress along the track is 0, or put back to 0 while they are
-- near the start line, and the game's ranking is mostly the order the cars
-- were entered in, the player first, which says nothing. The grid's order
-- stands for the first GRID_TIME seconds, and on while no car has moved on.
local ranked = false
local GRID_TIME = 5

-- A new race's clock starts at 0.
function game.startRaceClock()
    raceTime = 0
    clockRuns = true
    raceOver = false
    ranked = false
end

function game.stopRaceClock()
    clockRuns = false
end

-- The seconds the race has run, for the messages.
function game.raceClock()
    return raceTime
end

-- The race has said "game_over" (to the player's car): it ends in the
-- display's next step, once the place has been read.
function game.endRaceOncePlaced()
    raceOver = true
end

-- Texts are laid out again only when they change.
local shown = {}
local function setText(screen, name, text)
    if shown[name] ~= text then
        shown[name] = text
        SetText(screen, name, text)
    end
end

-- What the display's texts were last made of, compared every frame: a
-- text is made and set again only when these change.
local shownLap, shownRounds, shownSpeed, shownPlace, shownRule, shownMessage

-- The message the display shows, and the seconds it has left.
local message, messageTime = "", 0

local function say(text)
    message = text
    messageTime = 3
    game.slideMessage()
end
game.say = say

-- The game's ranking of the player and the first five opponents, last
-- place first, filled anew every frame in the same table.
local panel = {}

local ORDINALS = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th" }

-- The places that win a prize, counted from the first: the race is lost
-- below them.
local prizePlaces = 0
while game.PRIZES[ORDINALS[prizePlaces + 1]] do
    prizePlaces = prizePlaces + 1
end
local RULE = format("Finish in the top %d", prizePlaces)
-- The seconds from the start the rule is shown for.
local RULE_TIME = 8

-- The health bar's full size, as the display's file lays it out.
local HEALTH_BAR_WIDTH, HEALTH_BAR_HEIGHT = 200, 16

-- The share of its health the player's car has left, 0 to 1; shown at
-- once, as it changes only with a hit or a repair.
function game.showHealth(share)
    if screens.hud then
        SetWindowSize(screens.hud, "damage_bar", HEALTH_BAR_WIDTH * share, HEALTH_BAR_HEIGHT)
    end
end

-- The ranking of the cars that have not moved on yet: the opponents in
-- their order, then the player.
local UNRANKED = { "0", "1", "2", "3", "4", "10" }

local function unranked(count)
    if count ~= #UNRANKED then
        return false
    end
    for i = 1, count do
        if panel[i] ~= UNRANKED[i] then
            return false
        end
    end
    return true
end


-- The race's messages that have a sound of their own: the race's end,
-- won or lost, sounds alike.
local MESSAGE_SOUNDS = {
    ["finish!"] = "finish",
    ["lost!"] = "finish",
    ["posledniy_krug!"] = "lap",
    ["krug_proiden!"] = "lap",
}

local MESSAGES = {
    ["finish!"] = "Finish!",
    ["lost!"] = "Race lost",
    ["posledniy_krug!"] = "Last lap",
    ["krug_proiden!"] = "Lap done",
    ["remont!"] = "Repaired",
    ["uskorenie!"] = "Speed up",
    ["zamedlenie!"] = "Slowed down",
    ["sposobnost-1!"] = "Ability -1",
    ["sposobnost+1!"] = "Ability +1",
    ["uron_x2!"] = "Double damage",
}

local function onDisplayCommand(command, p1, p2, p3)
    if command == "button" and game.onDisplayButton then
        game.onDisplayButton(p1)
    elseif command == "place" then
        game.place = p1
    elseif command == "show_message" then
        say(MESSAGES[p1] or p1)
        if MESSAGE_SOUNDS[p1] then
            game.sound(MESSAGE_SOUNDS[p1])
        end
    elseif command == "checkpoint" then
        local timeout = p1 == "timeout!"
        say(timeout and "Time out" or "Checkpoint")
        if not timeout then
            game.sound("checkpoint")
            game.onCheckpoint()
        end
        print("script: checkpoint " .. tostring(p1))
    elseif command == "bonus_points" then
        say(format("%s +%.1f", p2 or "time", tonumber(p3) or 0))
    elseif command == "bonus_points2" then
        game.driftPaid(p3)
    end
    -- The race's rules hear what it said (rules.lua).
    game.ruleHeard(command, p1)
end

CreateScriptObject("game_interface", "", function(self)
    while SetNextCommand(self) do
        -- The race sends the bend arrows' direction every frame, which
        -- this display does not show: its parameters are not read.
        local command = GetCurrentCommand(self)
        if command ~= "update_arrows" then
            onDisplayCommand(command, GetCurrentParams(self))
        end
    end
    -- The race sends the player's place and then "game_over" to "jeep" in
    -- the same frame; the race ends once the place has been read here,
    -- whichever of the two objects works through its commands first.
    if raceOver then
        raceOver = false
        game.endRace()
    end
    local dt = GetDeltaTime()
    if clockRuns then
        raceTime = raceTime + dt
    end
    local hud = screens.hud
    if not racing or not hud then
        return
    end
    local rounds = GetRoundsNumber()
    local lap = GetCurrentRound()
    if rounds < lap then
        lap = rounds
    end
    -- The texts' checks are written out here rather than called: most
    -- frames change the time alone, which SetTimeText shows without making
    -- a new string for it.
    if shownLap ~= lap or shownRounds ~= rounds then
        shownLap, shownRounds = lap, rounds
        setText(hud, "lap", format("Lap %d/%d", lap, rounds))
    end
    SetTimeText(hud, "time", raceTime)
    local speed = floor(GetPlayerSpeed() * 3.6)
    if shownSpeed ~= speed then
        shownSpeed = speed
        setText(hud, "speed", format("%3d km/h", speed))
    end
    -- The player's place so far, until the race names one: the place on
    -- the grid until the race has ranked the cars. The player is in the
    -- panel once, and mostly near the front of the race, where the search
    -- starts.
    local place = game.place
    if not place then
        place = ""
        if SetPlayersPanel(panel) then
            local count = #panel
            ranked = ranked or (raceTime >= GRID_TIME and not unranked(count))
            if ranked then
                for i = count, 1, -1 do
                    if panel[i] == "10" then
                        place = ORDINALS[count - i + 1] or ""
                        break
                    end
                end
            else
                local grid = game.gridPlace()
                place = grid and ORDINALS[grid] or ""
            end
        end
    end
    if shownPlace ~= place then
        shownPlace = place
        setText(hud, "place", place)
    end
    -- Nothing of the display lies over the pause's panel while it shows.
    local paused = game.isPaused and game.isPaused()
    local rule = (raceTime < RULE_TIME and not paused) and RULE or ""
    if shownRule ~= rule then
        shownRule = rule
        setText(hud, "rule", rule)
    end
    messageTime = messageTime - dt
    local text = (messageTime > 0 and not paused) and message or ""
    if shownMessage ~= text then
        shownMessage = text
        setText(hud, "message", text)
    end
    UpdateInterface(hud)
end)
