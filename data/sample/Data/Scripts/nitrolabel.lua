-- "Nitro on" over the display's health bar while the nitro burns (the
-- game's IsNitro: a charge left and the push on), so that the push felt
-- is told apart from the car's own speed; the bar below shows the charge.

local game = RequireScript("game.lua")

local IsNitro = IsNitro

local racing = false
local shown = nil
game.watchState(function(state)
    racing = state == "race"
    shown = nil
end)

CreateScriptObject("nitro_label", "", function()
    local hud = game.screens.hud
    if not racing or not hud then
        return
    end
    local burning = IsNitro() == true
    if shown ~= burning then
        shown = burning
        SetText(hud, "nitro_label", burning and "Nitro on" or "")
    end
end)
