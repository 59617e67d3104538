/*
 * Tests for the music player CPMusic, run on headless media graphs against the SoundTest fixture's
 * clock, where m_now advances in milliseconds and a running track's position follows it. Each test
 * plays WAVE files written into the fixture's Data/Music folder. It checks the graph, state,
 * position and attenuation the player reaches, or injects a media failure with SetMediaFailure and
 * checks what is logged and what the player keeps. Two tests drive the player through Step,
 * directly or from a CPKernel task. The last renders one float file both as music and as a sound
 * effect through an OpenAL loopback device and compares the samples.
 */
#include "Sound/PMusic.h"

#include "SoundTestSupport.h"
#include "core/Kernel.h"
#include "core/Singletons.h"
#include "platform/MediaGraph.h"
#include "platform/HeadlessMedia.h"
#include "platform/MusicOutput.h"
#include "platform/OpenALSoundDevice.h"
#include "Sound/SoundImports.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

class MusicTest : public SoundTest {
  protected:
    // At one byte per millisecond the 2000-byte file lasts two seconds; it is named Theme.wav on
    // disk while the tests ask for "theme.wav".
    void SetUp() override
    {
        SoundTest::SetUp();
        // Two seconds of 8-bit mono at 1000 samples a second.
        m_folder.Write("Data/Music/Theme.wav", MakeWave(1, 1000, 8, std::vector<std::uint8_t>(2000, 0x80)));
        // 500 bytes make half a second, short enough for the step tests to run past its end.
        m_folder.Write("Data/Music/race.wav", MakeWave(1, 1000, 8, std::vector<std::uint8_t>(500, 0x80)));
    }
    void TearDown() override
    {
        // Injected media failures are cleared so that one test's failure cannot reach the next.
        platform::ClearMediaFailures();
        SoundTest::TearDown();
    }

    // The seed 1 is above every value the volume law gives (0 down to -7000), so a result left
    // unwritten fails the test; call only after a Play that obtained the audio interface.
    static std::int32_t MusicVolume(const CPMusic& music)
    {
        std::int32_t volume = 1;
        EXPECT_EQ(music.GetAudio()->GetVolume(&volume), S_OK);
        return volume;
    }
    static platform::MediaState State(const CPMusic& music)
    {
        platform::MediaState state = platform::MediaState::Stopped;
        EXPECT_EQ(music.GetControl()->GetState(&state), S_OK);
        return state;
    }
    static double Position(const CPMusic& music)
    {
        // -1.0 is no real position, so a result left unwritten shows.
        double seconds = -1.0;
        EXPECT_EQ(music.GetPosition()->GetCurrentPosition(&seconds), S_OK);
        return seconds;
    }
};

} // namespace

TEST_F(MusicTest, PlayRendersTheTrackStartsItAndAppliesTheVolume)
{
    CPMusic music;
    ASSERT_EQ(music.Play("theme.wav", true), S_OK);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(music.IsLooping());
    EXPECT_EQ(music.GetName(), "theme.wav");
    // The graph renders Theme.wav for the name theme.wav, so the track lookup ignores case.
    EXPECT_EQ(platform::AsHeadless(music.GetGraph())->GetRenderedPath(),
              m_folder.Path("Data/Music/Theme.wav"));
    EXPECT_EQ(State(music), platform::MediaState::Running);
    // -437 is what the volume law gives 0.5: (1 - 0.5)^4 * -7000 = -437.5, truncated toward zero.
    EXPECT_EQ(MusicVolume(music), -437);
    // 1500 ms on the clock moves the running track to 1.5 seconds.
    m_now += 1500;
    EXPECT_DOUBLE_EQ(Position(music), 1.5);
}

TEST_F(MusicTest, MissingTrackIsReportedAndKeepsItsName)
{
    CPMusic music;
    // Play passes the graph's file-not-found code back unchanged.
    EXPECT_EQ(music.Play("gone.ogg", false), platform::kMediaFileNotFound);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.GetName(), "gone.ogg");
    EXPECT_TRUE(m_log.Contains("DXError if Sound\\PMusic on line 59\nFILE_NOT_FOUND\n"));
    EXPECT_TRUE(m_log.Contains("Music track \"Data\\Music\\gone.ogg\" cannot be played: FILE_NOT_FOUND"));
    // The graph and interfaces obtained stay until the next Play or Stop.
    EXPECT_NE(music.GetAudio(), nullptr);
    // Stop releases the graph but keeps the last name asked for.
    music.Stop();
    EXPECT_EQ(music.GetGraph(), nullptr);
    EXPECT_EQ(music.GetName(), "gone.ogg");
}

TEST_F(MusicTest, VolumeSetBeforePlayIsAppliedByIt)
{
    CPMusic music;
    // With no graph the volume is only stored, and Play applies it: 0 maps to -7000, and a later
    // SetVolume(1.0f) reaches the live audio as 0.
    EXPECT_EQ(music.SetVolume(0.0f), S_OK); // nothing to apply it to yet
    EXPECT_FLOAT_EQ(music.GetVolume(), 0.0f);
    ASSERT_EQ(music.Play("theme.wav", false), S_OK);
    EXPECT_EQ(MusicVolume(music), -7000);
    ASSERT_EQ(music.SetVolume(1.0f), S_OK);
    EXPECT_EQ(MusicVolume(music), 0);
}

TEST_F(MusicTest, ANewTrackReleasesTheOldGraph)
{
    // The count covers every graph alive in the process, so the test compares against the count
    // before it rather than against zero.
    const std::size_t before = platform::CountLiveMediaGraphs();
    {
        CPMusic music;
        ASSERT_EQ(music.Play("theme.wav", true), S_OK);
        platform::MediaGraph* first = music.GetGraph();
        // The extra reference keeps the first graph readable after the second Play lets go of it.
        first->AddRef(); // watch it go
        ASSERT_EQ(music.Play("race.wav", true), S_OK);
        // Switching tracks aborts the old graph exactly once.
        EXPECT_EQ(platform::AsHeadless(first)->GetAbortCount(), 1u);
        first->Release();
        // Once the extra reference is gone only the new graph is alive, which shows Play dropped
        // the player's reference to the old one.
        EXPECT_EQ(platform::CountLiveMediaGraphs(), before + 1);
        EXPECT_EQ(music.GetName(), "race.wav");
    }
    // Destroying the player releases its graph as well.
    EXPECT_EQ(platform::CountLiveMediaGraphs(), before);
}

TEST_F(MusicTest, AStoppedOrEndedPlayerNoLongerPlays)
{
    CPMusic music;
    ASSERT_EQ(music.Play("theme.wav", true), S_OK);
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.GetName(), "theme.wav");
    ASSERT_EQ(music.Play("theme.wav", false), S_OK);
    ASSERT_TRUE(music.IsPlaying());
    // End drops the graph, as Stop does.
    music.End(); // what the scripts' stop calls
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.GetGraph(), nullptr);
}

TEST_F(MusicTest, FailedQueriesAreReportedAndKeepWhatWasObtained)
{
    // Each case fails one interface query. The flags say which interfaces must still be held
    // afterwards, and line is both the location the log must name and the tag printed when a check
    // fails.
    struct Case {
        platform::MediaFailure failure;
        int line;
        bool control, event, position, audio;
    } cases[] = {
        {platform::MediaFailure::QueryControl, 55, false, false, false, false},
        {platform::MediaFailure::QueryEvent, 56, true, false, false, false},
        {platform::MediaFailure::QueryPosition, 57, true, true, false, false},
        {platform::MediaFailure::QueryAudio, 58, true, true, true, false},
    };
    // The queries run in the order control, event, position, audio. Each failure leaves the
    // earlier interfaces obtained and the later ones empty, and Play returns the query's error.
    for (const Case& c : cases) {
        platform::ClearMediaFailures();
        platform::SetMediaFailure(c.failure, E_NOINTERFACE);
        // Only log text written after this point is searched, so an earlier case's message cannot
        // satisfy this one.
        const std::size_t logged = m_log.Text().size();
        CPMusic music;
        EXPECT_EQ(music.Play("theme.wav", true), E_NOINTERFACE) << c.line;
        EXPECT_FALSE(music.IsPlaying()) << c.line;
        EXPECT_EQ(music.GetControl() != nullptr, c.control) << c.line;
        EXPECT_EQ(music.GetEvent() != nullptr, c.event) << c.line;
        EXPECT_EQ(music.GetPosition() != nullptr, c.position) << c.line;
        EXPECT_EQ(music.GetAudio() != nullptr, c.audio) << c.line;
        const std::string expected = "DXError if Sound\\PMusic on line " + std::to_string(c.line) + "\n";
        EXPECT_NE(m_log.Text().find(expected, logged), std::string::npos) << c.line;
    }
}

TEST_F(MusicTest, NoGraphNoMusicButNoCrash)
{
    // Graph creation fails, so the player must survive Step and End with nothing to step or end.
    platform::SetMediaFailure(platform::MediaFailure::Create, E_OUTOFMEMORY);
    CPMusic music;
    EXPECT_EQ(music.Play("theme.wav", true), E_OUTOFMEMORY);
    EXPECT_EQ(music.GetGraph(), nullptr);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(m_log.Contains("cannot be played: E_OUTOFMEMORY"));
    music.Step();
    music.End();
}

TEST_F(MusicTest, APathTooLongForTheGraphIsRefused)
{
    CPMusic music;
    // 250 letters plus ".ogg" make 254 characters, and with "Data\Music\" in front the path is
    // 265, over the 259 limit; Play refuses it before any graph is built.
    EXPECT_EQ(music.Play(std::string(250, 'a') + ".ogg", true), E_INVALIDARG);
    EXPECT_EQ(music.GetGraph(), nullptr);
    EXPECT_TRUE(m_log.Contains("its path is longer than 259 characters"));
}

TEST_F(MusicTest, StepsStartALoopingTrackOverAndStopAnother)
{
    CPMusic music;
    ASSERT_EQ(music.Play("race.wav", true), S_OK); // half a second long
    // 700 ms runs past the 500 ms track. Step restarts a looping track at 0, not at the 200 ms
    // overshoot, as the position of 0.0 shows.
    m_now += 700;
    music.Step();
    EXPECT_EQ(State(music), platform::MediaState::Running);
    EXPECT_DOUBLE_EQ(Position(music), 0.0);
    m_now += 200;
    // The restarted track follows the clock again.
    EXPECT_DOUBLE_EQ(Position(music), 0.2);

    // The same track without looping, run past its end, is left stopped by Step.
    ASSERT_EQ(music.Play("race.wav", false), S_OK);
    m_now += 700;
    music.Step();
    EXPECT_EQ(State(music), platform::MediaState::Stopped);
}

TEST_F(MusicTest, TheKernelStepsThePlayerFromPlayToEnd)
{
    CPKernel kernel;
    // Installs kernel as the sound code's kernel for this scope, so Play can register its task
    // there.
    ImportOverride<&SoundImports::kernel> installedKernel(&kernel);
    {
        CPMusic music;
        ASSERT_EQ(music.Play("race.wav", true), S_OK);
        // Play adds exactly one task for the player.
        ASSERT_EQ(kernel.GetTasks().size(), 1u);
        EXPECT_TRUE(music.IsRunning());
        EXPECT_FALSE(music.Begin()); // what the no-loop binding does after Play

        m_now += 600;
        // 600 ms exceeds the 500 ms track, so the kernel's step restarts the looping track.
        kernel.StepTasks(0.6f);
        EXPECT_DOUBLE_EQ(Position(music), 0.0); // started over

        // Stopping the music ends the task; the kernel lets it go.
        music.End();
        EXPECT_EQ(music.GetGraph(), nullptr);
        // The next kernel step lets go of the ended task.
        kernel.StepTasks(0.016f);
        EXPECT_TRUE(kernel.GetTasks().empty());

        // A track after all tasks were killed still gets its steps.
        ASSERT_EQ(music.Play("race.wav", true), S_OK);
        // With every task killed, the next Play registers the player again, and after a step
        // exactly one task remains.
        kernel.KillAllTasks();
        ASSERT_EQ(music.Play("theme.wav", true), S_OK);
        kernel.StepTasks(0.016f);
        EXPECT_EQ(kernel.GetTasks().size(), 1u);
    }
    EXPECT_TRUE(kernel.GetTasks().empty()); // the player left on its way out
}

// A float WAVE file, past full scale in places, sounds the same played as
// music and as a sound effect: both round it to 16 bits alike and clip it.
TEST_F(MusicTest, AFloatWaveSoundsTheSameAsMusicAndAsASoundEffect)
{
    constexpr std::uint32_t kRate = 44100;
    std::string error;
    std::unique_ptr<platform::OpenALSoundDevice> speakers =
        platform::OpenALSoundDevice::OpenLoopback(kRate, &error);
    // Without a loopback device that can render into memory, the test is skipped rather than
    // failed.
    if (!speakers)
        GTEST_SKIP() << "OpenAL cannot mix into memory here: " << error;
    platform::ScopedMusicOutput output(speakers->GetMusicOutput());

    // kFrames = 44100 / 20 = 2205 frames, a twentieth of a second.
    constexpr std::size_t kFrames = kRate / 20;
    std::vector<std::uint8_t> samples;
    for (std::size_t i = 0; i < kFrames; ++i) {
        // The left channel peaks at 1.3, past full scale, so clipping is exercised; the right
        // peaks at 0.6 and stays inside.
        const float left = 1.3f * std::sin(2.0f * 3.14159265f * 441.0f * i / kRate);
        const float right = -0.6f * std::sin(2.0f * 3.14159265f * 882.0f * i / kRate);
        // Each frame is stored as two 32-bit floats, left then right, copied byte for byte.
        for (float value : {left, right}) {
            std::uint8_t bytes[4];
            std::memcpy(bytes, &value, 4);
            samples.insert(samples.end(), bytes, bytes + 4);
        }
    }
    const std::vector<std::uint8_t> file =
        RiffBuilder()
            .Chunk("fmt ", ExtendedFormatRecord(platform::kWaveFormatFloat, 2, kRate, 32, {}))
            .Chunk("data", samples)
            .Build();
    WriteSound("loud.wav", file);
    m_folder.Write("Data/Music/loud.wav", file);
    // Full effect volume matches the music's SetVolume(1.0f) below, so neither path attenuates.
    CNSound::SetGlobalVolume(1.0f);

    auto record = [&speakers] {
        // Rendering kFrames * 2 stereo frames fills 4 * kFrames floats, covering the sound and an
        // equal span after it.
        std::vector<float> mix(kFrames * 4); // twice the sound's length, stereo
        EXPECT_TRUE(speakers->Render(mix.data(), static_cast<std::uint32_t>(kFrames * 2)));
        return mix;
    };
    std::vector<float> asEffect;
    {
        CNSound effect(speakers.get(), "Data\\Sounds\\loud.wav", 0);
        ASSERT_TRUE(effect.IsLoaded());
        ASSERT_EQ(effect.Play(0, 0), S_OK);
        // The effect is rendered and destroyed before the music starts, so each recording holds
        // only one source.
        asEffect = record();
    }
    CPMusic music;
    ASSERT_EQ(music.SetVolume(1.0f), S_OK);
    ASSERT_EQ(music.Play("loud.wav", false), S_OK);
    // The headless graph must really decode the file, or the music recording would not contain its
    // samples.
    ASSERT_TRUE(platform::AsHeadless(music.GetGraph())->IsDecoding());
    const std::vector<float> asMusic = record();
    music.Stop();

    float loudest = 0.0f;
    for (std::size_t i = 0; i < asMusic.size(); ++i) {
        // Agreement to within 1/32768, one 16-bit step, at every sample shows that both paths
        // round and clip alike.
        ASSERT_NEAR(asMusic[i], asEffect[i], 1.0f / 32768) << "sample " << i;
        loudest = std::max(loudest, std::fabs(asMusic[i]));
    }
    EXPECT_GT(loudest, 0.9f) << "heard loud, not as near silence";
}
