// Two games played one after the other in one process: the second starts
// as the first did, whatever the first left behind, and nothing the first
// installed outlives it.
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "DynamicSky/SkyLevel.h"
#include "DynamicSky/Skyscape.h"
#include "DynamicSky/VertexObject.h"
#include "Render/CurrentCamera.h"
#include "Render/DeviceListener.h"
#include "Render/RenderPass.h"
#include "Render/RenderSettings.h"
#include "Render/VideoPlayer.h"
#include "Sound/NSound.h"
#include "Sound/SoundSettings.h"
#include "app/GameHost.h"
#include "core/Frame.h"
#include "core/GameClock.h"
#include "core/GameObjectParts.h"
#include "core/GameSettings.h"
#include "core/LiveObjects.h"
#include "core/Log.h"
#include "core/Object.h"
#include "core/PackFile.h"
#include "core/ShadowMatrix.h"
#include "core/Singletons.h"
#include "core/TextLookup.h"
#include "game/PlayerServices.h"
#include "interface/Interface.h"
#include "physics/ImpactSound.h"
#include "physics/MassDivisor.h"
#include "physics/Sparks.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"
#include "platform/RecordingShell.h"
#include "platform/System.h"
#include "script/GlobalTimer.h"
#include "script/ScriptHost.h"
#include "support/SampleCopy.h"
#include "support/TestEngine.h"

namespace {

// Everything a run reads that lives beyond one object, as text, so two
// starts compare field by field in one message.
std::string ProcessState()
{
    // Each area goes on its own line that starts with a label, so when two starts differ a single
    // string comparison shows which field moved.
    std::ostringstream out;
    const GameSettings& s = GetGameSettings();
    out << "settings " << s.temp << ' ' << s.screenWidth << 'x' << s.screenHeight << ' ' << s.videoPlayerValue
        << ' ' << s.textureValue << ' ' << s.bloom << ' ' << s.lensFlare << ' ' << s.smoke << ' '
        << s.physicsValue << ' ' << s.weather << ' ' << s.motionBlur << ' ' << s.brightness << ' '
        << s.soundVolume << ' ' << s.musicVolume << ' ' << s.mouse << ' ' << s.difficulty << ' ' << s.demo
        << ' ' << s.quadTree << ' ' << s.shadow << '\n';
    out << "render " << GetRenderSettings().anisotropy << ' ' << GetRenderSettings().viewDistance << '\n';
    out << "sound " << GetSoundSettings().channels << ' ' << GetSoundSettings().samplesPerSecond << ' '
        << GetSoundSettings().bitsPerSample << '\n';
    const GameClock& clock = GetGameClock();
    out << "clock " << clock.frameTime << ' ' << clock.gameTime << ' ' << clock.frameCount << ' '
        << clock.effectsThisFrame << '\n';
    out << "sparks " << GetSparkTimer() << '\n';
    out << "mass divisor " << GetMassDivisor() << '\n';
    out << "volumes " << CNSound::GetGlobalVolume() << ' ' << CPVideoPlayer::GetSoundVolume() << '\n';
    // The shadow matrix is compared byte for byte with a default-constructed Matrix4, so the line
    // prints 1 only on an exact match and does not depend on how Matrix4 defines equality.
    const Matrix4 zero;
    out << "shadow matrix zero " << (std::memcmp(&GetShadowMatrix(), &zero, sizeof zero) == 0) << '\n';
    const CPGlobalTimer* timer = GetGlobalTimer();
    // A missing timer reads as 0 0, the same as a timer that is neither running nor killed.
    out << "timer " << (timer && timer->IsRunning()) << ' ' << (timer && timer->IsKilled()) << '\n';
    out << "level " << (GetCurrentLevel() != nullptr) << ' ' << (GetSkyLevel() != nullptr) << '\n';
    const Vector3& sun = GetSunPosition();
    out << "sun " << sun.x << ' ' << sun.y << ' ' << sun.z << '\n';
    // The lists objects enter themselves in: what one game leaves there
    // the next would meet.
    out << "lists " << CNSound::GetSoundList().size() << ' ' << CPInterface::GetInterfaceList().size() << ' '
        << GetDeviceListeners().size() << ' ' << GetDeferredDeleteList().size() << ' ' << CountLiveObjects()
        << '\n';
    // The three record kinds each print a line with their live, constructed and destroyed counts,
    // always in this order, so counts left over from a destroyed host show up as a difference.
    for (const CPRecordStatistics& counts :
         {CPRenderPass::GetStatistics(), CPDrawGroup::GetStatistics(), CPDrawEntry::GetStatistics()})
        out << "records " << counts.live << ' ' << counts.constructed << ' ' << counts.destroyed << '\n';
    const Vector3 side = GetCoreFrame().GetSide();
    out << "core frame " << side.x << ' ' << side.y << ' ' << side.z << '\n';
    const CPPlayerServices& player = GetPlayerServices();
    // Only whether each hook still equals the default is printed, not the hook itself, so the text
    // stays the same from one run to the next.
    const CPPlayerServices defaults = DefaultPlayerServices();
    out << "player services " << (player.launchShot == defaults.launchShot) << ' '
        << (player.releaseTraffic == defaults.releaseTraffic) << '\n';
    out << "quit " << platform::IsQuitPosted() << '\n';
    // Calling Rand here draws a number and so moves the generator on; two starts match only if
    // each new host leaves the generator at the same point.
    out << "clock " << platform::Milliseconds() << " rand " << platform::Rand() << '\n';
    out << "files " << platform::GetDataRoot() << ' ' << GetLogFilePath() << ' '
        << GetPackFileList().GetPacks().size() << '\n';
    out << "hooks " << (GetFlameSource() != nullptr) << ' ' << (GetLevelSlot() != nullptr) << '\n';
    return out.str();
}

// Both hosts read the same sample copy and run 120 frames per Run, so the data they load cannot
// explain any difference between them.
std::unique_ptr<GameHost> MakeHost(const SampleCopy& sample)
{
    GameHost::Options options;
    options.frames = 120;
    options.dataRoot = sample.GetPath();
    return std::make_unique<GameHost>(options);
}

// luaL_dostring returns 0 only when the chunk both loads and runs; a syntax or runtime error gives
// false, and the ASSERT at the call site then stops the test.
bool RunScript(GameHost& host, const char* text)
{
    lua_State* L = host.GetScriptHost().GetState();
    return luaL_dostring(L, text) == 0;
}

} // namespace

TEST(FreshEngine, TwoGamesOneAfterTheOtherStartEqual)
{
    SampleCopy sample;
    // The data root and log path are taken before any host exists, so the test can check that the
    // first host hands them back when it goes.
    const std::string rootBefore = platform::GetDataRoot();
    const std::string logBefore = GetLogFilePath();
    auto first = MakeHost(sample);
    // The baseline is taken right after the first host is built and before it races; the second
    // host must reproduce it exactly.
    const std::string start = ProcessState();
    EXPECT_EQ(GetSkyDevice(), &first->GetDevice());
    EXPECT_NE(GetImpactSound(), nullptr);

    // The first game races and leaves its marks on what outlives it.
    ASSERT_TRUE(first->StartLevel("level1"));
    first->Run();
    ASSERT_TRUE(RunScript(*first, "SetSoundVolume(0.1); SetMusicVolume(0.2); SetBrightness(0.9); "
                                  "StartGlobalTimer()"));
    GetCoreFrame().SetSide(1.0f, 2.0f, 3.0f);
    GetPlayerServices() = CPPlayerServices();
    platform::PostQuit(0);
    GetGameSettings().quadTree = 1;
    GetRenderSettings().viewDistance = 50;
    GetSoundSettings().bitsPerSample = 16;
    ASSERT_TRUE(SetMassDivisor(4));
    AdvanceSparkTimer();
    const std::string after = ProcessState();
    // Without this check the final equality could pass only because the marks changed nothing that
    // ProcessState reports.
    ASSERT_NE(after, start);
    // From here on nothing the first game installed may remain: the checks below look at each
    // global the host set up.
    first.reset();

    // Nothing of it reaches below once it is gone.
    EXPECT_EQ(GetSkyDevice(), nullptr);
    EXPECT_EQ(GetImpactSound(), nullptr);
    EXPECT_EQ(GetGlobalTimer(), nullptr);
    EXPECT_EQ(GetCurrentLevel(), nullptr);
    EXPECT_EQ(LookupText("loading"), "");
    EXPECT_EQ(GetFlameSource(), nullptr);
    EXPECT_EQ(GetCurrentCamera(), nullptr);
    EXPECT_EQ(GetLevelSlot(), nullptr);
    EXPECT_EQ(GetSkyLevel(), nullptr);
    EXPECT_EQ(platform::GetDataRoot(), rootBefore);
    EXPECT_EQ(GetLogFilePath(), logBefore);
    EXPECT_TRUE(GetPackFileList().IsEmpty());
    EXPECT_TRUE(CNSound::GetSoundList().empty());
    EXPECT_TRUE(CPInterface::GetInterfaceList().empty());
    EXPECT_TRUE(GetDeferredDeleteList().empty());

    auto second = MakeHost(sample);
    // Whole-text equality covers every line of ProcessState at once, including the clock, the
    // random draw and the list sizes.
    EXPECT_EQ(ProcessState(), start);
    EXPECT_EQ(GetSkyDevice(), &second->GetDevice());
}

// The services run on a platform object of their own: it starts from the
// hooks in force (the caller's data folder and shell), takes the run's
// clock, and what the game changes in it (a hook, the random numbers, a
// quit) is gone with the services, the caller's hooks back as they were.
TEST(FreshEngine, TheServicesPlatformStartsFromTheOneInForceAndGivesItBack)
{
    platform::RecordingShell shell;
    platform::HookOverride<&platform::System::shell> callersShell(&shell);
    const std::uint32_t now = 5000;
    // Seeding, drawing once and then seeding again records the caller's next number and puts the
    // generator back in front of it; after the engine is gone, that same number must come out.
    platform::SeedRand(7);
    const int callersNextRand = platform::Rand();
    platform::SeedRand(7);
    platform::System* callers = &platform::GetSystem();
    {
        // The lambda becomes the run's millisecond clock, so Milliseconds reads the fixed 5000
        // while the engine lives.
        TestEngine engine(RunTiming{1, [&now] { return now; }});
        EXPECT_NE(&platform::GetSystem(), callers);
        EXPECT_EQ(&platform::GetShell(), &shell) << "the caller's shell carries over";
        EXPECT_EQ(platform::Milliseconds(), 5000u) << "the run's clock is in force";
        // The game makes three changes on the services platform (a local-time hook, a random draw
        // and a posted quit); each must be gone once the engine's scope closes.
        platform::GetSystem().localTime = [] { return platform::LocalDateTime{}; };
        platform::Rand();
        platform::PostQuit(3);
    }
    EXPECT_EQ(&platform::GetSystem(), callers);
    EXPECT_EQ(&platform::GetShell(), &shell);
    // Empty std::function hooks on the caller's System show that the run's clock and the game's
    // local-time hook were set only on the services platform.
    EXPECT_FALSE(platform::GetSystem().clock);
    EXPECT_FALSE(platform::GetSystem().localTime);
    EXPECT_FALSE(platform::IsQuitPosted());
    EXPECT_EQ(platform::Rand(), callersNextRand) << "the run's draws are not the caller's";
}
