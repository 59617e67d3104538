-- The shop screen ("shop"): every item of every kind on offer, one at a
-- time, bought with the profile's money and fitted to the player's car.

local game = RequireScript("game.lua")

local floor, max, format = math.floor, math.max, string.format
local ipairs, unpack = ipairs, unpack
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens
local call = game.call

-- Every item on offer, of every kind, with its price and texts; fitting
-- one writes it into the car's configuration (the order of GetCarInfo:
-- weapons 1 to 3, equipment 1 and 2, bumper, engine, armour, super weapon,
-- its count, mine).
local shop = { index = 1, items = {} }

local function carInfo()
    return { GetCarInfo() }
end

local KINDS = {
    { list = "GetWeaponNames", info = "GetWeaponInfo", fit = function(car, key)
        for slot = 1, 3 do
            if car[slot] == "" then
                car[slot] = key
                return true
            end
        end
        return false
    end },
    { list = "GetSuperWeaponNames", info = "GetSuperWeaponInfo", fit = function(car, key)
        car[9] = key
        car[10] = car[10] + 1
        return true
    end },
    { list = "GetMineNames", info = "GetMineInfo", fit = function(car, key)
        car[11] = key
        return true
    end },
    { list = "GetArmorNames", info = "GetArmorInfo", fit = function(car, key)
        car[8] = key
        return true
    end },
    { list = "GetBumperNames", info = "GetBumperInfo", fit = function(car, key)
        car[6] = key
        return true
    end },
    { list = "GetEngineNames", info = "GetEngineInfo", fit = function(car, key)
        car[7] = key
        return true
    end },
    { list = "GetEquipmentNames", info = "GetEquipmentInfo", fit = function(car, key)
        for slot = 4, 5 do
            if car[slot] == "" then
                car[slot] = key
                return true
            end
        end
        return false
    end },
}

local function collectItems()
    local items = {}
    for _, kind in ipairs(KINDS) do
        local count, names = call(kind.list)
        for i = 1, (count or 0) do
            local info = { call(kind.info, names[i]) }
            -- The name text first, the price second, the description text
            -- and the first mission last.
            items[#items + 1] = { kind = kind, key = names[i], name = info[1], price = info[2],
                text = info[#info - 1] }
        end
    end
    return items
end

-- The car's configuration slots (the order of GetCarInfo) and the info
-- function that names what each holds; the super weapon's count is slot 10.
local SLOT_INFO = {
    "GetWeaponInfo", "GetWeaponInfo", "GetWeaponInfo", "GetEquipmentInfo", "GetEquipmentInfo",
    "GetBumperInfo", "GetEngineInfo", "GetArmorInfo", "GetSuperWeaponInfo", nil, "GetMineInfo",
}

-- The widest line of the shop's texts, in characters of its font: the
-- panel's width from where the texts start.
local LINE_CHARS = 44

-- The parts joined by ", ", a new line ("^") started before a part that
-- would run past the panel.
local function wrapped(parts)
    local lines, line = {}, ""
    for _, part in ipairs(parts) do
        local joined = line == "" and part or (line .. ", " .. part)
        if #joined > LINE_CHARS and line ~= "" then
            lines[#lines + 1] = line
            line = part
        else
            line = joined
        end
    end
    lines[#lines + 1] = line
    return table.concat(lines, "^")
end

local function fittedLine()
    local car = carInfo()
    local parts = {}
    for slot = 1, 11 do
        local info, key = SLOT_INFO[slot], car[slot]
        if info and key ~= "" then
            local name = call(info, key) or key
            if slot == 9 then
                name = format("%s x%d", name, car[10])
            end
            parts[#parts + 1] = name
        end
    end
    if #parts == 0 then
        return "Car: nothing fitted"
    end
    parts[1] = "Car: " .. parts[1]
    return wrapped(parts)
end

local function refreshShop(message)
    local screen = screens.shop
    shop.items = collectItems()
    if shop.index > #shop.items then
        shop.index = max(1, #shop.items)
    end
    local item = shop.items[shop.index]
    SetText(screen, "money", format("Money %d", floor(GetMoney())))
    SetText(screen, "item", item and format("%d/%d %s", shop.index, #shop.items, item.name) or "Sold out")
    SetText(screen, "price", item and format("Price %d", item.price) or "")
    SetText(screen, "text", item and item.text or "")
    SetText(screen, "fitted", fittedLine())
    SetText(screen, "message", message or "")
    game.priceShown(screen, item and item.price, message)
    game.showEngine(screen)
end

local function buy()
    local item = shop.items[shop.index]
    if not item then
        return "Nothing to buy"
    end
    local money = GetMoney()
    if money < item.price then
        return "Not enough money"
    end
    local car = carInfo()
    if not item.kind.fit(car, item.key) then
        return "No room on the car"
    end
    SetCarInfo(unpack(car))
    CommitCarSettings()
    game.setMoney(money - item.price)
    -- The profile keeps the money spent.
    SaveGame()
    print(format("script: bought %s for %d, money %d", item.key, item.price, floor(GetMoney())))
    return "Bought " .. item.name
end

function game.openShop()
    game.ensureProfile()
    game.setState("shop")
    screens.shop = screens.shop or CreateInterface("shop", 0)
    refreshShop()
    game.show("shop")
end

local function onShopCommand(command, p1)
    if command ~= "button" or game.state ~= "shop" then
        return
    end
    game.sound("click")
    local message = nil
    if p1 == "prev" then
        shop.index = shop.index > 1 and shop.index - 1 or #shop.items
    elseif p1 == "next" then
        shop.index = shop.index < #shop.items and shop.index + 1 or 1
    elseif p1 == "buy" then
        message = buy()
    elseif p1 == "auto" then
        message = game.autoFit()
    elseif p1 == "back" then
        game.backToMenu()
        return
    end
    refreshShop(message)
end

game.screenObject("shop", "menu", "shop", function(self)
    while SetNextCommand(self) do
        onShopCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "shop" and screens.shop then
        UpdateInterface(screens.shop)
    end
end)

-- Repair boxes on the driving line, handed to the race's bonus list: the
-- car that drives over one picks it up, and the race tells "main". The
