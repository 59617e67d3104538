-- What the screens do beyond their buttons and texts ("screens"): a race's
-- results fading in from black; the titles in the big font; the
-- shop's Buy button held while the money falls short of the price; the
-- pause raised with no button chosen, its title telling the lap; the
-- pointer hidden while the menus are worked by the arrow keys; the
-- display's messages sliding down into place; and, under the display's top
-- strip, the lap's time left and the enemies brought down, coming in from
-- the right as the race starts.

local game = RequireScript("game.lua")

local floor, format, min, tonumber = math.floor, string.format, math.min, tonumber
local ipairs, pairs = ipairs, pairs
local GetDeltaTime, SetNextCommand, UpdateInterface = GetDeltaTime, SetNextCommand, UpdateInterface

local screens = game.screens

-- Whether the state is "race".
local racing = false
game.watchState(function(state)
    racing = state == "race"
end)

-- Fading in: the seconds since the screen went black, nil once it shows
-- in full.
local FADE_TIME = 0.6
local fading = nil

-- The screen goes black and comes back over FADE_TIME: the results as the
-- race ends. The race's own first frames show at once, as the start is
-- what a player looks for first.
function game.fadeIn()
    fading = 0
    SetFade(0)
end

-- A frame longer than this (one that read files) counts as this long, so
-- that the fade is seen.
local LONGEST_FRAME = 1 / 30

local function stepFade(dt)
    fading = fading + min(dt, LONGEST_FRAME)
    local level = min(1, fading / FADE_TIME)
    SetFade(level)
    if level >= 1 then
        fading = nil
    end
end

-- The display's message comes down from SLIDE_RISE above its place over
-- SLIDE_TIME seconds; its place is read from the display once.
local SLIDE_TIME, SLIDE_RISE = 0.25, 40
local sliding = nil
local messageX, messageY

function game.slideMessage()
    local hud = screens.hud
    if not hud then
        return
    end
    if not messageX then
        messageX, messageY = GetTextPosition(hud, "message")
    end
    sliding = 0
    SetTextPosition(hud, "message", messageX, messageY - SLIDE_RISE)
end

local function stepSlide(dt)
    sliding = sliding + dt
    local share = min(1, sliding / SLIDE_TIME)
    SetTextPosition(screens.hud, "message", messageX, messageY - SLIDE_RISE * (1 - share))
    if share >= 1 then
        sliding = nil
    end
end

-- The shop's Buy is held while the money does not reach the item's price,
-- and the line below says how much is missing; it is let go once it does.
-- Either is done only when it changes: letting a button go also puts it
-- back to normal, which would drop the keys' choice of it.
local buyHeld = false

function game.priceShown(screen, price, message)
    local money = GetMoney()
    local short = price ~= nil and money < price
    if short and not message then
        SetText(screen, "message", format("%d more to buy this", floor(price - money + 0.5)))
    end
    if short == buyHeld then
        return
    end
    buyHeld = short
    if short then
        LockButton(screen, "buy")
    else
        UnlockButton(screen, "buy")
    end
end

-- The lap clock: the time the lap has left before the race is lost, and
-- the enemies brought down. The game writes both (UpdateTime) a few times
-- a second; a lap without a time limit shows no time.
local CLOCK_STEP = 0.25
local clock, clockWait = nil, 0

-- The clock comes in from the right over ENTRY_TIME as the race starts:
-- its panel and texts ENTRY_SHIFT to the right of their places at first.
-- Their places are read from the screen once.
local ENTRY_TIME, ENTRY_SHIFT = 0.4, 320
local CLOCK_TEXTS = { "time_label", "time", "kills_label", "kills" }
local places = nil
local entering = nil

local function placeClock(shift)
    local panel = places.clock_panel
    SetWindowPosition(clock, "clock_panel", panel[1] + shift, panel[2])
    UpdateInterfaceBuffers(clock)
    for _, name in ipairs(CLOCK_TEXTS) do
        local place = places[name]
        SetTextPosition(clock, name, place[1] + shift, place[2])
    end
end

local function stepEntry(dt)
    entering = entering + dt
    local share = min(1, entering / ENTRY_TIME)
    placeClock(ENTRY_SHIFT * (1 - share))
    if share >= 1 then
        entering = nil
    end
end

local function startClock()
    clock = clock or CreateInterface("hudclock", 0)
    if not places then
        places = { clock_panel = { GetWindowPosition(clock, "clock_panel") } }
        for _, name in ipairs(CLOCK_TEXTS) do
            places[name] = { GetTextPosition(clock, name) }
        end
    end
    local timed = GetRoundTime() > 0
    SetText(clock, "time_label", timed and "Lap time left" or "")
    SetText(clock, "kills_label", "Enemies down")
    clockWait = 0
    entering = 0
    placeClock(ENTRY_SHIFT)
end

local function stepClock(dt)
    clockWait = clockWait - dt
    if clockWait <= 0 then
        clockWait = CLOCK_STEP
        UpdateTime(clock)
        if GetRoundTime() <= 0 then
            SetText(clock, "time", "")
        end
    end
    UpdateInterface(clock)
end

-- The titles stand out in the big font: the game's name on the main menu,
-- and on the pause the lap the race was held in.
function game.titleMenu(screen)
    SetFontString(screen, "title", "big", "title_main")
end

function game.titlePause(screen)
    local rounds = GetRoundsNumber()
    local lap = min(GetCurrentRound(), rounds)
    SetFont(screen, "title", "big", format("Paused  lap %d/%d", lap, rounds))
end

function game.startScreens()
    startClock()
end

-- The menu shown now, whose pointer the keys hide: the pause's in a held
-- race, none in a running one.
local function shownMenu()
    if game.state == "race" then
        return game.isPaused and game.isPaused() and screens.pause or nil
    end
    return screens[game.state]
end

local HIDDEN = "none"
local ARROWS = { [0xC8] = true, [0xD0] = true, [0xCB] = true, [0xCD] = true }

local function onInterfaceCommand(command, p1)
    if command == "key_down" and ARROWS[tonumber(p1)] then
        local screen = shownMenu()
        if screen then
            SetCursor(screen, HIDDEN)
        end
    elseif command == "mouse_move" then
        for _, screen in pairs(screens) do
            if GetCursor(screen) == HIDDEN then
                SetCursor(screen, "cursor")
            end
        end
    end
end

CreateScriptObject("screens", "interface", function(self)
    while SetNextCommand(self) do
        onInterfaceCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    local dt = GetDeltaTime()
    if fading then
        stepFade(dt)
    end
    if sliding and screens.hud then
        stepSlide(dt)
    end
    if racing and clock then
        if entering then
            stepEntry(dt)
        end
        stepClock(dt)
    end
end)
