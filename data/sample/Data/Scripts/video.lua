-- The videos ("video"): the intro the game opens with, and the small
-- picture beside the main menu's panel.
--
-- The intro plays on the second video player (PlayVideo1, always with its
-- sound) over the whole screen, in the state "intro", with the menu's
-- music held. Any key, a click anywhere on it or its end goes to the main
-- menu. The host asks for it through the global ShowIntro where a player
-- watches (a window, no input played back): recorded input clicks at
-- fixed frames, which the intro would shift.
--
-- The menu's picture loops on the first video player while the main menu
-- shows and stops when the menu is left. It is silent under the menu's
-- music (PlayVideoNoSound); with the music turned off in the options the
-- video is heard instead (PlayVideo), so the two never play at once.

local game = RequireScript("game.lua")

local GetDeltaTime, SetNextCommand, UpdateInterface = GetDeltaTime, SetNextCommand, UpdateInterface

local screens = game.screens

local INTRO_VIDEO = "intro.avi"
local INTRO_SECONDS = 3 -- the video's length: it would loop on past it
local MENU_VIDEO = "menu.avi"

local video = {
    introOn = false,
    introLeft = 0,      -- seconds until the intro ends
    preview = nil,      -- the menu's picture, made the first time it shows
    previewOn = false,  -- whether the first player runs for the menu
    previewSound = false,
}

local function startPreview()
    if video.previewOn then
        return
    end
    video.previewOn = true
    video.previewSound = GetMusicVolume() == 0
    if video.previewSound then
        PlayVideo(MENU_VIDEO)
    else
        PlayVideoNoSound(MENU_VIDEO)
    end
    -- Made once the player shows its frame, which the screen's texture is.
    if not video.preview then
        video.preview = CreateInterface("menuvideo", 0)
    end
    ActivateInterface(video.preview)
end

local function stopPreview()
    if not video.previewOn then
        return
    end
    video.previewOn = false
    StopVideo()
    DeactivateInterface(video.preview)
end

local function stopIntro()
    if not video.introOn then
        return
    end
    video.introOn = false
    StopVideo1()
    PlayMusic(game.MENU_MUSIC)
end

-- The object steps every frame only while it shows something.
local object

game.watchState(function(state)
    if state ~= "intro" then
        stopIntro()
    end
    if state == "menu" then
        startPreview()
    else
        stopPreview()
    end
    if object then
        StepOnCommands(object, state ~= "menu" and state ~= "intro")
    end
end)

local function onCommand(command)
    if game.state ~= "intro" then
        return
    end
    -- Any key, or the button that covers the picture.
    if command == "key_down" or command == "button" then
        game.backToMenu()
    end
end

-- In the category "interface", where the keys pressed go.
object = CreateScriptObject("video", "interface", function(self)
    while SetNextCommand(self) do
        onCommand(GetCurrentCommand(self), GetCurrentParams(self))
    end
    if game.state == "intro" then
        video.introLeft = video.introLeft - GetDeltaTime()
        if video.introLeft <= 0 then
            game.backToMenu()
            return
        end
        UpdateInterface(screens.intro)
    elseif game.state == "menu" and video.previewOn then
        UpdateInterface(video.preview)
    end
end, game.state ~= "menu")

if ShowIntro then
    StopPlayingMusic()
    PlayVideo1(INTRO_VIDEO)
    video.introOn = true
    video.introLeft = INTRO_SECONDS
    screens.intro = CreateInterface("intro", 0)
    game.setState("intro")
    game.show("intro")
elseif game.state == "menu" then
    startPreview()
end

return video
