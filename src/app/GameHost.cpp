#include "app/GameHost.h"

#include <limits>

#include "DynamicSky/Skyscape.h"
#include "Render/AnimatedObjectList.h"
#include "Render/EffectManager.h"
#include "Render/ParticleFile.h"
#include "Render/PRender.h"
#include "Render/RenderSky.h"
#include "app/SoundListener.h"
#include "app/StartupCheck.h"
#include "core/GameClock.h"
#include "core/GameSettings.h"
#include "core/SettingsFile.h"
#include "core/Log.h"
#include "core/Kernel.h"
#include "core/LevelSlot.h"
#include "core/PackFile.h"
#include "core/ScriptObject.h"
#include "game/GameData.h"
#include "core/Singletons.h"
#include "core/TerminalLine.h"
#include "game/FlameEffect.h"
#include "game/Level.h"
#include "platform/HeapTrim.h"
#include "game/ShotManager.h"
#include "interface/FontFile.h"
#include "interface/InputManager.h"
#include "interface/Interface.h"
#include "physics/PhysicsWorld.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/Clock.h"
#include "platform/HeadlessGraphicsDevice.h"
#include "platform/InputDevice.h"
#include "platform/Random.h"
#include "platform/SoundDevice.h"
#include "script/GlobalTimer.h"
#include "script/ScriptHost.h"

namespace {

constexpr const char* kActionsFile = "Actions.cfg";
constexpr const char* kSettingsFile = "config.cfg";

std::string LevelFailureLine(const std::string& name, const std::string& reason)
{
    return "The level \"" + name +
           "\" could not be loaded: " + (reason.empty() ? "the log says why" : reason);
}

// The window when asked for and available, else the headless devices.
PlatformDevices MakeDevices(const GameHost::Options& options, GameSettings& settings, std::string* error)
{
    platform::PresentParameters screen =
        ChooseScreen(options.dataRoot, options.screen, options.window, settings);
    if (options.window) {
        screen.waitForVerticalSync = options.verticalSync;
        PlatformDevices devices = MakeWindowDevices(screen, error);
        if (devices.graphics)
            return devices;
    }
    return MakeHeadlessDevices(screen);
}

// Whether a script object is among the kernel's tasks.
bool AnyScriptRuns(const CPKernel& kernel)
{
    for (const CPObjectPtr& task : kernel.GetTasks())
        if (task.As<CPScriptObject>())
            return true;
    return false;
}

// Headless runs step the fixed frame time unless a clock is given; a
// window measures its frames.
FramePacer MakePacer(const GameHost::Options& options, bool window)
{
    if (options.realClock)
        return FramePacer(options.frameTime, options.realClock, nullptr, 0);
    if (window)
        return FramePacer(options.frameTime, FramePacer::SystemClock(), FramePacer::SystemSleep(),
                          options.maxFrameRate);
    return FramePacer(options.frameTime);
}

} // namespace

GameHost::GameHost(const Options& options)
    : m_options(options),
      // The log sits beside the data it speaks of, and what config.cfg says
      // of the screen may need it. Data files are named relative to the
      // data folder; those not on disk are looked for in its pack files.
      m_folders(options.dataRoot, options.dataRoot + "/log.txt", "*.pak"),
      m_devices(MakeDevices(options, m_settings, &m_deviceError)),
      m_pacer(MakePacer(options, m_devices.windowGraphics != nullptr))
{
    if (!m_deviceError.empty())
        LogLine("No window, running headless: " + m_deviceError);
    // A recorded playthrough plays the same in a window on any desktop.
    if (!m_options.input.GetEvents().empty())
        LetRecordingDrive(m_devices);
    if (m_options.quadTree >= 0 && !SetQuadTreeDepth(m_settings, m_options.quadTree))
        LogLine("A quad tree " + std::to_string(m_options.quadTree) +
                " levels deep is not one the game builds");
    if (m_options.weather >= 0)
        m_settings.weather = m_options.weather;
    // The heard sound takes the headless one's place before any service
    // holds the device.
    std::string why;
    if (m_options.sound && !UseHeardSound(m_devices, &why))
        LogLine("No sound can be heard (" + why + "); sounds and music play silently");
    // The run's multimedia clock starts at the seed and goes by the frame
    // time, so what the game seeds from the clock follows from the seed
    // too, whatever the machine's speed.
    m_clock = m_options.seed;
    RunTiming timing;
    timing.seed = m_options.seed;
    timing.clock = [this] { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_clock)); };
    m_services =
        std::make_unique<EngineServices>(m_devices.graphics.get(), m_devices.sound.get(), m_settings, timing);
    // A run without a window has no one at the desktop: a page or document
    // the scripts open is noted, not opened. A shell the caller gave is
    // kept.
    if (!HasWindow() && !platform::GetSystem().shell)
        platform::GetSystem().shell = &m_headlessShell;
    m_kernel = &m_services->Kernel();
    m_render = &m_services->Render();
    // A window's driver pays for every draw; the recorded calls of a run
    // without one stay those of the parts.
    m_render->GetStaticBatches().SetEnabled(m_devices.windowGraphics != nullptr);
    // Nor do they shade the sky where the scene covers it.
    m_render->SetSkyBehind(m_devices.windowGraphics != nullptr);
    m_physicsWorld = &m_services->PhysicsWorld();
    m_inputManager = &m_services->Input();
    // The heads-up display's texts need the screens' fonts, whose glyph
    // pictures come through the material library.
    CPFontFile::Load(CPFontFile::kDefaultFile, m_services->Interfaces());
    // The screens read their texts from the text table as they are built.
    m_services->GameData().LoadTexts(CPGameData::kTextFile);
    // What the shop offers and the best times of earlier runs are the
    // game's from its first screen on.
    m_services->GameData().LoadShop(CPGameData::kShopFile);
    m_services->GameData().LoadScores();
    // The key bindings; the scripts may load others or rebind them.
    m_inputManager->ParseActionsConfig(kActionsFile);
    InstallSkyscape(*m_render);
    m_render->InitDeviceState();
    // The special sounds are read from the data folder, so they come after it.
    m_services->Sounds().LoadSpecialSounds();
    LoadEffectsAndShots();
    m_scripts = &m_services->Scripts();
    m_scripts->SetFlag(kIntroFlag, m_options.intro);
    const bool ran = m_scripts->RunStartScript();
    m_startupProblem =
        startup::FindProblem({m_options.dataRoot, m_options.needsStartScript, ran}, *m_scripts);
    if (!m_startupProblem.empty())
        LogLine(m_startupProblem);
    TakeKeptOptions();
}

std::string GameHost::SettingsPath() const
{
    return (m_options.dataRoot.empty() ? std::string(".") : m_options.dataRoot) + "/" + kSettingsFile;
}

// What the player chose in an earlier run wins over the start script's own
// mix: the script sets the game's defaults, the file the player's.
void GameHost::TakeKeptOptions()
{
    const KeptOptions current = CurrentOptions(GetGameSettings());
    KeptOptions kept = current;
    if (ReadKeptOptions(SettingsPath(), kept) && kept != current)
        ApplyOptions(kept, &m_services->GameData());
    m_startOptions = CurrentOptions(GetGameSettings());
}

void GameHost::KeepOptions() const
{
    const KeptOptions now = CurrentOptions(GetGameSettings());
    if (now != m_startOptions)
        WriteKeptOptions(kSettingsFile, now);
}

GameHost::~GameHost()
{
    if (m_services)
        KeepOptions();
    // The computer's driver follows the level, which goes with the game.
    m_autopilot.Release();
    m_services.reset();
    m_devices = PlatformDevices();
}

GameHost::FreedMemoryReturn::FreedMemoryReturn() { platform::KeepHeapCompact(); }

GameHost::FreedMemoryReturn::~FreedMemoryReturn() { platform::ReturnFreedMemory(); }

bool GameHost::StartLevel(const std::string& name)
{
    // A level is current from its loading until its deletion, and scripts
    // can delete it too, so whoever holds it current owns it.
    delete GetCurrentLevel();
    auto* level = new CPLevel();
    MakeCurrentLevel(level);
    if (Failed(level->Load(name, false, false))) {
        m_levelFailure = LevelFailureLine(name, level->GetLoadFault());
        delete level;
        return false;
    }
    // The AI manager, the physics world and the race join the kernel.
    level->Start();
    LogLine("Level \"" + name + "\" started");
    return true;
}

void GameHost::LoadEffectsAndShots()
{
    // Particles draw through materials of the library.
    CPParticleFile::Load(CPParticleFile::kDefaultFile, m_services->EffectManager());
    // The flame thrower's requests become flame shots.
    m_services->EffectManager().RegisterPrototype("firethrower", new CPFlameEffect("flame"));
    // Shots play sounds of the sound manager and may load models.
    m_services->Shots().LoadKinds(kShotKindsFile);
    m_services->Shots().FillPools(kReadyShotsPerKind);
}

std::uint64_t GameHost::GetDrawCount() const { return CountDraws(m_devices); }

int GameHost::GetFrameLimit() const
{
    if (m_options.frames >= 0)
        return m_options.frames;
    // A player in a window plays until the game is quit.
    if (PlaysUntilQuit())
        return std::numeric_limits<int>::max();
    if (m_options.wholeGame)
        return kGameFrames;
    return m_watch.IsWatching() ? kRaceFrames : kMenuFrames;
}

int GameHost::Run()
{
    // Often enough to follow, seldom enough to cost nothing.
    constexpr int kProgressEvery = 15;
    int frame = 0;
    while (!IsQuitAsked() && frame < GetFrameLimit() &&
           (PlaysUntilQuit() || m_options.wholeGame || !m_watch.IsOver())) {
        // Recorded input is played into the input state, in a window beside
        // what the window's keyboard and mouse report, and its changes of
        // the window's size or mode reach the window, or the headless one. Its frames count from
        // the host's start, so a run in several steps plays it as one run.
        if (m_devices.headlessInput)
            PlayInput();
        // Nobody plays a demo race: the computer drives the player's car
        // there as it does everywhere under the autopilot.
        CPLevel* level = GetCurrentLevel();
        if (m_options.autopilot || (level && level->demoMode))
            m_autopilot.Drive(level);
        else
            m_autopilot.Release();
        RunFrame();
        m_watch.Update(GetCurrentLevel(), GameTimeOfFrame());
        ++frame;
        ++m_inputFrame;
        if (m_options.progress && m_watch.IsWatching() && frame % kProgressEvery == 0)
            terminal::ShowProgress(m_options.progress, m_watch.FormatProgress());
    }
    terminal::ClearProgress();
    return frame;
}

void GameHost::PlayInput()
{
    InputScript::WindowChange window;
    m_options.input.Play(m_inputFrame, *m_devices.headlessInput, window);
    if (window.width > 0)
        ResizeWindow(m_devices, static_cast<std::uint32_t>(window.width),
                     static_cast<std::uint32_t>(window.height));
    for (int i = 0; i < window.fullscreenSwitches; ++i)
        SwitchFullscreen(m_devices);
}

bool GameHost::IsQuitAsked() const { return m_quit || platform::IsQuitPosted(); }

int GameHost::GetExitStatus() const { return platform::IsQuitPosted() ? platform::GetPostedQuitCode() : 0; }

// The order of a frame.
void GameHost::RunFrame()
{
    m_frameTime = m_pacer.NextFrame();
    // Closing the window ends the run like a posted quit.
    if (!PumpWindowEvents(m_devices))
        Quit();
    // 1. Input: the tasks see this frame's keys and mouse, and the keys
    //    drive the player's car unless the computer does; a driving key
    //    held takes the car from the computer for as long as it is held.
    DispatchInput();
    if (!m_options.autopilot || KeyboardDriver::TakesTheWheel(*m_inputManager))
        m_keyboard.Drive(GetCurrentLevel(), *m_inputManager);
    //    The other actions (firing, the super weapon) are the scripts', the
    //    computer's driving or not.
    m_keyboard.TellActions(*m_inputManager);
    // 2. Tasks, by ascending priority (core/TaskPriorities.h): AI, physics
    //    and videos, race progress (which walks the level into the render
    //    list), then everything else; the frame time is set first.
    m_kernel->StepTasks(GameTimeOfFrame());
    //    Scripts that end every one of their objects end the game (the
    //    menu's Exit).
    const bool scriptsRun = AnyScriptRuns(*m_kernel);
    if (m_scriptsRan && !scriptsRun)
        Quit();
    m_scriptsRan = scriptsRun;
    //    A level the scripts could not load ends a headless run.
    TakeLevelFailure();
    //    What sounds in 3D is heard from where the camera now stands.
    if (m_devices.sound)
        PlaceSoundListener(*m_devices.sound, GetCurrentLevel());
    //    The level start lists the physics world as a task; until then (or
    //    without a level) the host steps it itself, once a frame.
    if (!m_physicsWorld->IsRunning())
        m_physicsWorld->Step();
    //    Animations move on (and tell of their stops and report frames)
    //    whether or not they are drawn.
    m_services->AnimatedObjects().Advance(GetGameClock().gameTime);
    // 3. Render: the scene completed, the sky, lights, passes and overlays
    //    drawn, and 4. presented.
    PrepareScene();
    m_render->RenderFrame(GameTimeOfFrame());
    // 5. Deferred deletes: objects the tasks and scripts let go of (a level
    //    among them), once no step runs and the frame's batches are drawn.
    const CPLevel* levelBefore = GetCurrentLevel();
    DeleteQueuedObjects();
    // A level gone leaves its peak in the allocator's hands otherwise.
    if (levelBefore && !GetCurrentLevel())
        platform::ReturnFreedMemory();
    m_clock += static_cast<double>(m_frameTime) * 1000.0;
}

float GameHost::GameTimeOfFrame() const
{
    // The scripts' pause holds the game's time: the frame is still drawn and
    // still hears the keys and the mouse, but nothing in the game moves.
    const CPGlobalTimer* timer = GetGlobalTimer();
    return timer && timer->HoldsTime() ? 0.0f : m_frameTime;
}

void GameHost::TakeLevelFailure()
{
    CPLevelSlot* slot = GetLevelSlot();
    std::string name;
    std::string reason;
    if (!slot || !slot->TakeLoadFailure(name, reason))
        return;
    // A player at a window stays on the menu, which the scripts show.
    if (PlaysUntilQuit())
        return;
    m_levelFailure = LevelFailureLine(name, reason);
    LogLine(m_levelFailure);
    Quit();
}

void GameHost::PrepareScene()
{
    CPLevel* level = GetCurrentLevel();
    // A sky that loaded adds the level's sun light as it draws; without
    // one (none, or a sky file missing or refused) the level lights itself.
    const CPRenderSky* sky = m_render->GetSky();
    if (level && !(sky && sky->LightsLevel()))
        level->RegisterLight();
    // A level's index is walked by the race; without one, the renderer
    // finds the registered scenery the camera sees.
    if (!level || (!level->GetBranchRoot() && !level->GetQuadTreeRoot()))
        m_render->CollectStaticMeshes();
    // The frame's particles move and join the scene.
    m_services->EffectManager().StepEffects(GameTimeOfFrame());
}

void GameHost::DispatchInput() { m_inputDispatch.Dispatch(*m_devices.input, *m_inputManager); }
