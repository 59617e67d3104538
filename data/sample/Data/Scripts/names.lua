-- Profile names: the name a new profile takes from what was written in
-- the name box, and a saved profile's name as the slot list shows it.

local game = RequireScript("game.lua")

local find, gsub, match = string.find, string.gsub, string.match

local NAME_NEEDS = "A name needs a letter or a digit"

-- Control characters draw nothing, and "^" breaks the line where it
-- stands: a name shown keeps neither. A save written elsewhere may hold
-- them; the name box takes only letters, digits and blanks.
function game.shownName(name)
    return (gsub(name or "", "[%c^]", ""))
end

-- The name a new profile takes from the text typed, without the blanks
-- around it; nil when nothing was written, and nil with the reason when
-- what was written has no letter or digit to tell the profile by.
function game.typedProfileName(typed)
    local name = game.shownName(typed)
    if name == "" then
        return nil
    end
    if not find(name, "%w") then
        return nil, NAME_NEEDS
    end
    return match(name, "^%s*(.-)%s*$")
end
