// What a player hears: the game host with heard sound, the sound library
// told to write its mix to a WAVE file instead of a sound card, the race's
// music playing and then the player's gun firing, heard from the chase
// camera. The gun must stand out above the music in the file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"

#include "Sound/PMusic.h"
#include "app/FramePacer.h"
#include "app/GameHost.h"
#include "core/GameObject.h"
#include "core/Singletons.h"
#include "game/Level.h"
#include "game/ShotManager.h"
#include "platform/VectorMath.h"

namespace {

// The mix as levels: the root mean square of each window of the file's
// samples (all channels together), for 16-bit or 32-bit float PCM.
std::vector<double> WindowLevels(const std::string& path, double windowSeconds, double* seconds)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<double> levels;
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0)
        return levels;
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                          static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
    std::uint16_t tag = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::size_t data = 0, dataBytes = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = u32(at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            tag = u16(at + 8);
            channels = u16(at + 10);
            rate = u32(at + 12);
            bits = u16(at + 22);
            if (tag == 0xFFFE) // extensible: the sub-format's first two bytes
                tag = u16(at + 32);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = at + 8;
            // A file cut short by the library leaves the size unwritten.
            dataBytes = std::min<std::size_t>(size == 0 ? bytes.size() : size, bytes.size() - data);
            break;
        }
        at += 8 + size + (size & 1);
    }
    const bool pcm16 = tag == 1 && bits == 16, float32 = tag == 3 && bits == 32;
    if (!data || !channels || !rate || !(pcm16 || float32))
        return levels;
    const std::size_t frameBytes = channels * bits / 8;
    const std::size_t frames = dataBytes / frameBytes;
    const std::size_t window = static_cast<std::size_t>(rate * windowSeconds);
    *seconds = static_cast<double>(frames) / rate;
    for (std::size_t first = 0; first + window <= frames; first += window) {
        double sum = 0.0;
        for (std::size_t i = first * channels; i < (first + window) * channels; ++i) {
            double value;
            if (pcm16) {
                value = static_cast<std::int16_t>(u16(data + i * 2)) / 32768.0;
            } else {
                float f;
                std::memcpy(&f, &bytes[data + i * 4], 4);
                value = f;
            }
            sum += value * value;
        }
        levels.push_back(std::sqrt(sum / (window * channels)));
    }
    return levels;
}

class HeardShot : public SampleHostTest {
  protected:
    void TearDown() override
    {
        SampleHostTest::TearDown();
        ::unsetenv("ALSOFT_CONF");
        ::unsetenv("ALSOFT_DRIVERS");
    }

    // Runs frames at the pace of the clock for that many seconds.
    void Play(double seconds)
    {
        const double end = clock() + seconds;
        while (clock() < end)
            host->RunFrame();
    }

    FramePacer::Clock clock = FramePacer::SystemClock();
};

TEST_F(HeardShot, TheGunIsHeardAboveTheMusic)
{
    // The sound library reads where to write once, as it starts: run alone,
    // as ctest runs each test, the file is made; after some other test in
    // the same run opened a sound output, it is not, and the test skips.
    const std::string wave = data.Path("heard.wav");
    const std::string conf = data.Path("alsoft.conf");
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wave << "\n";
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);

    GameHost::Options options = FrameOptions();
    options.sound = true;
    options.needsStartScript = false;
    options.autopilot = false;
    options.realClock = clock;
    // The file starts as the host opens the sound output.
    const double opened = clock();
    MakeHost(options);
    ASSERT_TRUE(host->StartLevel("level1"));
    ASSERT_NE(GetMusicPlayer(), nullptr);
    GetMusicPlayer()->Play("race.wav", true);

    // The sample's scripts set the mix as they start. The race's first
    // frames, whose sounds of the start end within them; then most of a
    // second of music alone, then the gun's bursts from the player's car
    // along its nose, a bullet every tenth of a second, as the roof gun
    // fires. A busy machine can make the first frames take long, so the
    // music alone is measured from their end, not from a fixed time.
    Play(0.5);
    const double musicAlone = clock() - opened;
    Play(0.8);
    const double firing = clock() - opened;
    CPShotManager* shots = GetWeaponManager();
    ASSERT_NE(shots, nullptr);
    for (int i = 0; i < 5; ++i) {
        const CPGameObject* car = GetCurrentLevel()->GetPlayer();
        shots->Launch("trasser11", car->GetPosition() + Vector3{0.0f, 0.0f, 1.5f}, Vector3{0.0f, -1.0f, 0.0f},
                      -1.0f, CPObjectPtr());
        Play(0.1);
    }
    Play(0.3);
    host.reset(); // the library closes the file

    double seconds = 0.0;
    constexpr double kWindow = 0.02;
    const std::vector<double> levels = WindowLevels(wave, kWindow, &seconds);
    if (levels.empty())
        GTEST_SKIP() << "the sound library wrote no mix to " << wave;
    ASSERT_GT(seconds, firing + 0.5) << "the file holds the run's time";
    // The music alone up to 0.1 s before the gun, the gun over the half
    // second it fires; the loudest moment of each.
    auto loudest = [&](double from, double to) {
        double level = 0.0;
        for (auto i = static_cast<std::size_t>(from / kWindow); i < static_cast<std::size_t>(to / kWindow);
             ++i)
            level = std::max(level, levels[i]);
        return level;
    };
    const double music = loudest(musicAlone, firing - 0.1);
    const double gun = loudest(firing, firing + 0.5);
    EXPECT_GT(music, 0.001) << "the music is heard";
    EXPECT_GT(gun, music * 1.5) << "the gun stands out above the music (fired at " << firing << " s of "
                                << seconds << " s)";
}

} // namespace
