-- The display's pause button ("hud_pause"): a small "II" in the display's
-- top right corner that a click holds the race with, as Escape does. It
-- shows, with the display's cursor, only while the mouse is a pointer: a
-- move of the mouse brings both, and they go again once the mouse has
-- lain still for a few seconds, as the race is driven by the keys. The
-- pause has a cursor of its own: the display's goes while the race is held.

local game = RequireScript("game.lua")

local GetDeltaTime, SetNextCommand = GetDeltaTime, SetNextCommand
local GetCurrentCommand, GetCurrentParams = GetCurrentCommand, GetCurrentParams

-- The seconds the pointer stays after the mouse last moved.
local SHOWN_SECONDS = 3
-- A cursor name the display has no object for: no cursor. It is not the
-- name the arrows hide the menus' cursors by, which a move brings back.
local NO_CURSOR = "off"

local racing = false
-- Once the pointer is hidden on the display in use, the object steps only
-- on the mouse's moves, until the state changes.
local pauseObject = nil
game.watchState(function(state)
    racing = state == "race"
    if pauseObject then
        StepOnCommands(pauseObject, false)
    end
end)

-- Where the mouse was last heard ("mouse_move" is also posted as a screen
-- comes up, where the mouse has not moved), the seconds the pointer has
-- left, and whether it shows (nil: not set on this display yet).
local lastPosition = nil
local left = 0
local shown = nil
local shownOn = nil

local function show(on)
    local hud = game.screens.hud
    if not hud or (shown == on and shownOn == hud) then
        return
    end
    shown, shownOn = on, hud
    SetWindowVisible(hud, "pause", on)
    SetText(hud, "pause_text", on and "II" or "")
    SetCursor(hud, on and "cursor" or NO_CURSOR)
    UpdateInterfaceBuffers(hud)
end

-- A click on the display's buttons (hud.lua hands them on).
function game.onDisplayButton(name)
    if name == "pause" and shown then
        game.pauseRace()
    end
end

pauseObject = CreateScriptObject("hud_pause", "interface", function(self)
    local moved = false
    while SetNextCommand(self) do
        if GetCurrentCommand(self) == "mouse_move" then
            local position = GetCurrentParams(self)
            moved = moved or (lastPosition ~= nil and position ~= lastPosition)
            lastPosition = position
        end
    end
    if not racing or game.isPaused() then
        left = 0
    elseif moved then
        left = SHOWN_SECONDS
    else
        left = left - GetDeltaTime()
    end
    show(left > 0)
    StepOnCommands(self, left <= 0 and shown == false and shownOn == game.screens.hud)
end)
