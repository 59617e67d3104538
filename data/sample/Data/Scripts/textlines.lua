-- Texts shown in lines: a text cut word by word into lines that stay on
-- their panel, joined by the layout's line break ("^"). The screens' fonts
-- give a letter 12 pixels and a blank 8, so a line counted in characters
-- stays within its panel whatever its letters.

local game = RequireScript("game.lua")

local gmatch, concat = string.gmatch, table.concat

-- The text's words, blanks between them taken as one, in lines of at most
-- `width` characters; a word longer than that has a line of its own.
function game.wrapWords(text, width)
    local lines, line = {}, nil
    for word in gmatch(text or "", "%S+") do
        if not line then
            line = word
        elseif #line + 1 + #word <= width then
            line = line .. " " .. word
        else
            lines[#lines + 1] = line
            line = word
        end
    end
    lines[#lines + 1] = line
    return concat(lines, "^")
end
