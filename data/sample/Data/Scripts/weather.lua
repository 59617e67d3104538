-- The weather as the circuits' chooser tells it: the dark circuit has snow
-- falling over three stretches of its road, which the weather setting
-- (config.cfg's "Weather", or the game's --weather) lets fall or keeps
-- away. The chooser names the snow only while it falls, so a player who
-- turned the weather off is not promised it.

local game = RequireScript("game.lua")

local IsWeather = IsWeather

-- The circuits whose scene has snow, by their place in game.CIRCUITS.
local SNOWY = { [2] = true }

-- What the chooser adds to a circuit's row: "  snow" while it falls there.
function game.weatherNote(circuit)
    if SNOWY[circuit] and IsWeather() == true then
        return "  snow"
    end
    return ""
end
