-- The car's kit beyond one item at a time: the shop's Auto, which fits the
-- best kit the money and the car's own kit pay for; the engine's badge on
-- the shop while the car has its engine; and the starting kit checked
-- against what the shop sells whenever the car is fitted from it.

local game = RequireScript("game.lua")

local floor, format, concat = math.floor, string.format, table.concat
local unpack = unpack

local function carInfo()
    return { GetCarInfo() }
end

local function sameKit(a, b)
    for slot = 1, 11 do
        if a[slot] ~= b[slot] then
            return false
        end
    end
    return true
end

-- The engine whose badge shows on the shop, if any: a profile loaded or
-- made refits the starting kit, which takes the engine off again.
local badge = nil

-- The badge of the engine the car races with; the screen's file keeps
-- every badge hidden until then.
function game.showEngine(screen)
    local engine = carInfo()[7]
    if badge and badge ~= engine then
        SetWindowVisible(screen, badge, false)
    end
    EngineState(screen, true)
    badge = engine ~= "" and engine or nil
    UpdateInterfaceBuffers(screen)
end

-- Sells the kit back at its price and fits the dearest preset the money
-- then pays for; the shop's line for the car and its money show the
-- change. The message says what came of it.
function game.autoFit()
    local before = carInfo()
    AutoSetting()
    if sameKit(before, carInfo()) then
        return "Nothing better to fit"
    end
    CommitCarSettings()
    game.setMoney(GetMoney())
    SaveGame()
    print(format("script: auto fit, money %d", floor(GetMoney())))
    return "Kit fitted"
end

-- A kit item the shop does not sell (the starting kit's file written for
-- another shop) would have no price, no text and no place on the car: it
-- is taken off, and the menu tells which. Nil when every item is sold.
function game.checkKit()
    local car = carInfo()
    local dropped = {}
    for slot = 1, 11 do
        local key = car[slot]
        if slot ~= 10 and key ~= "" and not IsValidGameDataName(key) then
            dropped[#dropped + 1] = key
            car[slot] = ""
            if slot == 9 then
                car[10] = 0
            end
        end
    end
    if #dropped == 0 then
        return nil
    end
    SetCarInfo(unpack(car))
    CommitCarSettings()
    local names = concat(dropped, ", ")
    print("script: not sold here, taken off: " .. names)
    -- The menu's message line holds 25 letters; longer lists are counted.
    local message = "Taken off, unsold: " .. names
    if #message > 25 then
        message = format("Unsold kit taken off: %d", #dropped)
    end
    game.setMenuMessage(message)
    return message
end
