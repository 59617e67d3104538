-- Start script of the sample game: the main menu (start, profile, shop,
-- exit), the profiles over the six save slots, the shop, the races on the
-- circuits one after the other with the heads-up display and weapons, the
-- results with the prize money, the profile saved to its save slot, and
-- the best laps of each circuit on the records screen.
--
-- Everything goes through the engine's bindings. The engine talks back
-- with commands queued on named script objects; each object works through
-- its own queue, oldest first, once a frame (those that only answer
-- commands, in the frames that bring some):
--   "gamemenu"        the menu's buttons, the money, the display's set-up
--   "profile"         the profile screen's buttons
--   "shop"            the shop screen's buttons
--   "game_interface"  the heads-up display: places, laps, checkpoints
--   "jeep"            the player's car, the end of the race ("game_over")
--   "main"            the game's messages ("level_failed", ...) and the
--                     keys of the actions other than driving
--   "results"         the results screen's buttons
--   "keys"            the keys pressed ("key_down": scan code, action)
--                     and the buttons chosen ("mouse_button_over", "out")
--   "enemies"         the mission's enemies that die ("enemy_death")
--   "options"         the options screen's buttons, and the key it asks
--                     for ("assign_key": scan code, key name)
--   "records"         the records screen's buttons
--   "rivalN"          the opponent's car of grid slot N: its start, its
--                     end and what hits it
--
-- The game is written in the files of this folder, each run once by
-- RequireScript:
--   game.lua      what the files share: the game's state, the screens,
--                 the helpers, and the functions the files offer each other
--   profiles.lua  the profiles screen ("profile")
--   shop.lua      the shop screen ("shop")
--   menu.lua      the main menu ("gamemenu")
--   hud.lua       the heads-up display and the race's clock ("game_interface")
--   bonuses.lua   the repair boxes on the track
--   combat.lua    the player's car, the rivals, the wrecks, the enemies and
--                 the action keys ("enemies", "jeep", "rivalN", "wear", "main")
--   race.lua      a race's start and end
--   results.lua   the results screen ("results")
--   keys.lua      the menus by keyboard, Escape in the menus and the race ("keys")
--   pause.lua     the pause in a race ("pause")
--   options.lua   the options screen: keys, volumes, picture, difficulty
--                 ("options")
--   rules.lua     what wins and loses a race, the lap and checkpoint times,
--                 the player's car's health and wrecks ("rules")
--   records.lua   the best laps and the score ("records")
--   fire.lua      the sound of a wreck's fire ("fire")
--   effects.lua   the scenery seen in a race: lamps, flag, sign, loading
--                 screen, lens flare ("effects")
--   arms.lua      the guns shown, the lightning's strike, the shop's
--                 weapons after the first race ("arms")
--   driving.lua   the nitro, the drifts paid, the wrong-way sign
--                 ("driving")
--   modes.lua     the time trial and its ghost, the demo race of an idle
--                 menu ("demo")
--   reverse.lua   the reversed race: its held start and countdown, its jump
--                 pads, its wrecked rivals knocked out ("reverse")
--   camera.lua    the race's camera presets and orbit on keys ("camera")
--   screens.lua   the fades, the shop's Buy held, the pointer hidden by the
--                 arrows, the display's sliding messages, the lap clock
--                 ("screens")
--   radar.lua     the race's radar of the rivals round the car ("radar")
--   rivalbars.lua the health bars and speeds over the nearest rivals
--                 ("rival_bars")
--   nitrolabel.lua "Nitro on" over the health bar while the nitro burns
--                 ("nitro_label")
--   gear.lua      "R" beside the speed while the car backs up ("gear")
--   guides.lua    the race's guide lines on F3 ("guides")
--   jingle.lua    the results' tune, won or lost
--   circuits.lua  the circuit the next Start races ("circuits")
--   tuning.lua    the car's top speed and grip, a step at a time ("tuning")
--   race_extras.lua the pick-ups left on the road, the wrong-way sign's
--                 turn ("race_extras"), the time trial's moving last gate
--                 ("moving_gate")
--   garage.lua    the shop's Auto, the engine's badge, the starting kit
--                 checked against what the shop sells
--   manual.lua    the main menu's Help: the manual on the desktop
--   lapgap.lua    each lap against the one before, as the lap ends
--   circuitmaps.lua  the circuit's map beside the circuits' chooser
--                 ("circuitmaps")
--   hudpause.lua  the display's pause button, shown with its pointer
--                 while the mouse moves ("hud_pause")
--   names.lua     the names of new profiles and of the saves listed
--   textlines.lua long texts cut word by word into lines
--   video.lua     the intro and the main menu's video ("video"); run last,
--                 as the intro holds the menu and its music just begun
-- Each file makes its script objects as it runs, and the kernel steps the
-- objects every frame in the order they were made: which object hears its
-- commands first in a frame decides, for one, what the player's guns aim
-- at the frame an enemy dies. So the files are run in this order, and a
-- new object goes where its turn in the frame should be.

-- The packs the game's data comes in: the host will not start without them.
RequiredPacks = { "meshes.pak", "textures.pak", "sounds.pak" }

local game = RequireScript("game.lua")
RequireScript("profiles.lua")
RequireScript("shop.lua")
RequireScript("menu.lua")
RequireScript("hud.lua")
RequireScript("bonuses.lua")
RequireScript("combat.lua")
RequireScript("race.lua")
RequireScript("results.lua")
RequireScript("keys.lua")
RequireScript("pause.lua")
RequireScript("options.lua")
RequireScript("rules.lua")
RequireScript("records.lua")
RequireScript("fire.lua")
RequireScript("effects.lua")
RequireScript("arms.lua")
RequireScript("driving.lua")
RequireScript("modes.lua")
RequireScript("reverse.lua")
RequireScript("camera.lua")
RequireScript("screens.lua")
RequireScript("radar.lua")
RequireScript("rivalbars.lua")
RequireScript("nitrolabel.lua")
RequireScript("gear.lua")
RequireScript("guides.lua")
RequireScript("jingle.lua")
RequireScript("circuits.lua")
RequireScript("tuning.lua")
RequireScript("race_extras.lua")
RequireScript("garage.lua")
RequireScript("manual.lua")
RequireScript("lapgap.lua")
RequireScript("circuitmaps.lua")
RequireScript("hudpause.lua")
RequireScript("names.lua")
RequireScript("textlines.lua")

-- The game's mix: the sounds of the race well above the music under them.
SetSoundVolume(0.8)
SetMusicVolume(0.4)

-- The player's starting car; a loaded or new profile fits it again.
InitPlayer()
-- The screens' owners exist now, so the menu can be built and shown.
game.screens.menu = CreateInterface("mainmenu", 0)
game.titleMenu(game.screens.menu)
game.refreshMenu()
game.show("menu")
game.checkKit()
PlayMusic(game.MENU_MUSIC)
RequireScript("video.lua")
