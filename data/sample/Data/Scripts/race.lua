-- A race from its start to its end: the circuit's level loaded and
-- started, the race's state set up, the prize paid and the profile saved
-- at the end, and the level left for the next circuit or the menu. What
-- happens in the race is the other files': the display and its clock
-- (hud.lua), the boxes (bonuses.lua), the cars and the fight (combat.lua).

local game = RequireScript("game.lua")

local format = string.format

local screens = game.screens
local call = game.call
local CIRCUITS, LAPS, MENU_MUSIC = game.CIRCUITS, game.LAPS, game.MENU_MUSIC

local RACE_MUSIC = "race.wav"

-- A circuit whose level cannot be loaded is not raced: the menu says so
-- and stays, and the next Start tries the first circuit.
local function levelNotLoaded(level)
    print("script: the level " .. level .. " could not be loaded; back to the menu")
    game.circuit = 1
    game.backToMenu()
    game.setMenuMessage("Cannot load " .. level)
    if GetMusicName() ~= MENU_MUSIC then
        PlayMusic(MENU_MUSIC)
    end
end

function game.startRace()
    if game.state ~= "menu" then
        return
    end
    game.ensureProfile()
    local level = CIRCUITS[game.circuit]
    -- The last race's laps, places and bonuses are not this one's.
    ClearGameData()
    -- A time trial (modes.lua) is a lap alone in record mode.
    local trial = game.timeTrial == true
    SetNumRounds(trial and game.TRIAL_LAPS or LAPS)
    -- Opponents past the fifth are driven by the traffic drivers, as many
    -- as asked for here.
    SetLevelTransportCount(trial and 0 or 2)
    game.chooseSide(level)
    -- Only false says the level failed: a build that answers nothing loads
    -- as it can.
    if call("InitLevel", level, false, trial) == false then
        levelNotLoaded(level)
        return
    end
    game.clearMenuMessage()
    call("LoadMissionInfo", level .. ".mis")
    if game.beforeLevelStarts then
        game.beforeLevelStarts(level)
    end
    call("StartLevel")
    game.startRules(level)
    -- The race is under way: the cars' engines sound and the checkpoints'
    -- time limits count.
    SetLevelStarted(true)
    game.placeBonuses()
    SetUpdateTime(true)
    PlayMusic(RACE_MUSIC)
    -- The keys bound in Actions.cfg drive the car while the race runs.
    SetActions(true)
    game.setState("race")
    game.startRaceClock()
    game.place = nil
    game.lost = false
    game.shots = 0
    game.startCombat()
    screens.hud = screens.hud or CreateInterface("hud", 0)
    -- Loaded with the race, hidden, so that its end does not read a file.
    screens.results = screens.results or CreateInterface("results", 0)
    game.show("hud")
    game.startScreens()
    -- What the options chose; as they start, the race asks for neither.
    if game.cameraView ~= 0 then
        game.applyCameraView()
    end
    if game.lensFlare then
        game.applyLensFlare()
    end
    print("script: race on " .. level .. ", " .. GetRoundsNumber() .. " laps")
end

-- Called by the display once the race's place is read after "game_over",
-- and by the game's message that the race is lost; only the first call of
-- a race ends it.
function game.endRace()
    -- A lost race shows why for a moment first (rules.lua).
    if game.state ~= "race" or game.holdEnd() then
        return
    end
    game.setState("results")
    SetActions(false)
    -- The race's music stops: the results open with their own tune.
    StopPlayingMusic()
    game.holdFire()
    local prize = game.racePrize()
    game.setMoney(GetMoney() + prize)
    SetNumRacesPassed(GetNumRacesPassed() + 1)
    -- The best lap of a finished race goes into the circuit's table of
    -- best times, which is kept beside the saves; an unfinished one has
    -- no lap to give and leaves the table and its file alone.
    if game.raceFinished() then
        CheckPlayerRecords(game.circuit)
        SaveScore()
    end
    local saved = SaveGame()
    print(format("script: race over, place %s, prize %d, money %.2f, trigger pulled %d times, %s",
        game.place or "none", prize, game.money, game.shots,
        saved and "profile saved" or "the profile could not be saved"))
    game.fadeIn()
    game.showResults(prize, saved)
end

function game.leaveRace()
    game.stopRaceClock()
    game.leaveCar()
    ClearBonuses()
    call("StopLevel")
    call("DeleteLevel")
end

-- Back to the main menu from the race or its results, the circuits from
-- the first again.
function game.quitRace()
    SetActions(false)
    game.leaveRace()
    game.circuit = 1
    game.backToMenu()
    PlayMusic(MENU_MUSIC)
end
