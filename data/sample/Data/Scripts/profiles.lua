-- The profiles screen ("profile"): the six save slots, a new profile with
-- the name written in (keys.lua writes it), a profile loaded from its slot
-- or its slot deleted; and the profile made for whoever starts a race or
-- opens the shop without choosing one.

local game = RequireScript("game.lua")

local format, tonumber = string.format, tonumber
local SetNextCommand, UpdateInterface = SetNextCommand, UpdateInterface

local screens = game.screens

local DEFAULT_PROFILE = "Sample"
-- What a new profile starts with, to spend in the shop.
local START_MONEY = 1500

-- A profile for whoever starts a race without choosing one.
function game.ensureProfile()
    if GetProfileName() ~= "" then
        return
    end
    SetProfileName(DEFAULT_PROFILE)
    -- Its driver goes by the profile's name, as a new profile's does.
    SetPlayerName(DEFAULT_PROFILE)
    game.setMoney(START_MONEY)
end

local profiles = { chosen = 1 }

-- Who drives in the profile in play.
local function driverLine()
    local driver = GetPlayerName()
    return driver ~= "" and ("Driving: " .. driver) or ""
end

local function refreshProfiles()
    local screen = screens.profile
    local _, names = GetSaves()
    profiles.names = names
    for slot = 1, 6 do
        local name = names[slot]
        local shown = name ~= "" and (slot .. " " .. game.shownName(name)) or (slot .. " free")
        SetText(screen, "slot" .. slot .. "_text", shown)
    end
    SetText(screen, "chosen", "Slot " .. profiles.chosen)
    SetText(screen, "notice", profiles.said or driverLine())
    profiles.said = nil
end

local function saveName(slot)
    return format("save%d.sav", slot - 1)
end

-- The edit box a new profile's name is written in.
local NAME_BOX = "name"

function game.typeProfileName(character)
    if screens.profile then
        EditBoxProcessKey(screens.profile, NAME_BOX, character)
    end
end

function game.profileNameLength()
    return screens.profile and EditBoxTextLength(screens.profile, NAME_BOX) or 0
end

-- The name written (names.lua); a profile whose name is left empty, or
-- has no letter or digit, is named after its slot, the latter with the
-- reason on the screen.
local function typedName()
    local typed, refused = game.typedProfileName(GetEditBoxText(screens.profile, NAME_BOX))
    return typed or "Driver" .. profiles.chosen, refused
end

local function newProfile()
    local name, refused = typedName()
    profiles.said = refused
    SetEditBoxText(screens.profile, NAME_BOX, "")
    SetProfileName(name)
    InitPlayer()
    game.checkKit()
    game.setMoney(START_MONEY)
    SetNumRacesPassed(0)
    -- The enemies brought down are the profile's score.
    SetKills(0)
    game.circuit = 1
    -- The driver takes the profile's name, and the profile is saved: the
    -- first free slot takes it; with all six taken, the oldest save makes
    -- way, which the screen tells.
    local _, before = GetSaves()
    NewPlayer(name)
    print(format("script: new profile %s, money %d", name, START_MONEY))
    local _, after = GetSaves()
    for slot = 1, 6 do
        if before[slot] ~= "" and before[slot] ~= after[slot] then
            local took = format("%s took slot %d from %s", name, slot, game.shownName(before[slot]))
            profiles.said = refused and (refused .. "^" .. took) or took
            print(format("script: the oldest profile, %s in slot %d, made way for %s", before[slot], slot, name))
        end
    end
end

local function loadProfile()
    local name = profiles.names and profiles.names[profiles.chosen] or ""
    if name == "" then
        return
    end
    LoadGame(saveName(profiles.chosen))
    InitPlayer()
    game.checkKit()
    game.setMoney(GetPoints())
    SetKills(0)
    game.circuit = 1
    print(format("script: profile %s loaded, money %d, races %d", GetProfileName(), GetPoints(),
        GetNumRacesPassed()))
end

local function deleteProfile()
    DeleteSave(saveName(profiles.chosen))
    print("script: slot " .. profiles.chosen .. " deleted")
end

function game.openProfiles()
    game.setState("profile")
    screens.profile = screens.profile or CreateInterface("profile", 0)
    refreshProfiles()
    game.show("profile")
end

local function onProfileCommand(command, p1)
    if command ~= "button" or game.state ~= "profile" then
        return
    end
    game.sound("click")
    local slot = tonumber(string.match(p1 or "", "^slot(%d)$"))
    if slot then
        profiles.chosen = slot
    elseif p1 == "new" then
        newProfile()
    elseif p1 == "load" then
        loadProfile()
    elseif p1 == "delete" then
        deleteProfile()
    elseif p1 == "back" then
        game.backToMenu()
        return
    end
    refreshProfiles()
end

game.screenObject("profile", "menu", "profile", function(self)
    while SetNextCommand(self) do
        onProfileCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "profile" and screens.profile then
        UpdateInterface(screens.profile)
    end
end)
