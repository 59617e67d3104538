/*
 * Tests for CNSound, a sound effect held in one device buffer, and for the volume law, run on the
 * SoundTest fixture's in-memory device. There a playing sound's place advances with m_now and
 * waits during buffer restores are recorded in m_sleeps. Sounds are loaded from WAVE files written
 * into Data\Sounds. The tests check what reaches the buffer (bytes, flags, rate, attenuation,
 * priority, 3D parameters), the class-wide sound list and global volume, and how lost buffers are
 * restored and refilled from the file. Files that are unreadable or refused must leave a sound
 * that is unlisted and fails every call without crashing.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "Sound/SoundSettings.h"
#include "Sound/VolumeLaw.h"
#include "SoundTestSupport.h"

namespace {

class NSoundTest : public SoundTest {
  protected:
    std::unique_ptr<CNSound> Load(const std::string& name, std::int32_t is3D = 0)
    {
        return std::make_unique<CNSound>(&m_device, "Data\\Sounds\\" + name, is3D);
    }
    // 8-bit mono at 1000 samples a second: a byte is a millisecond.
    std::unique_ptr<CNSound> LoadRamp(const std::string& name, std::size_t bytes, std::int32_t is3D = 0)
    {
        // Writes the file before loading it, so each call replaces any earlier file of the same
        // name.
        WriteSound(name, MakeWave(1, 1000, 8, RampBytes(bytes)));
        return Load(name, is3D);
    }
};

} // namespace

// The law is attenuation = (1 - volume)^4 * -7000, truncated toward zero, with volume clamped to
// 0..1 and NaN treated as 0.
TEST(VolumeLawTest, AttenuationFollowsTheFourthPower)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float volume;
        std::int32_t attenuation;
    } cases[] = {
        {1.0f, 0},
        {0.5f, -437}, // 0.0625 * -7000 = -437.5, toward zero
        {0.0f, -7000},
        {0.25f, -2214}, // 0.31640625 * -7000 = -2214.84
        {0.9f, 0},      // 0.0001 * -7000 = -0.7
        // Outside 0..1 the nearer end holds; no number is silence.
        {1.5f, 0},
        {-1.0f, -7000},
        {nan, -7000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST_F(NSoundTest, LoadsTheWholeFileIntoItsBufferAndIsListed)
{
    // 300 bytes at 1000 a second are 0.3 s of ramp data.
    auto sound = LoadRamp("hit.wav", 300);
    ASSERT_TRUE(sound->IsLoaded());
    platform::MemorySoundBuffer* buffer = platform::AsMemory(sound->GetBuffer());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(sound->GetSize(), 300u);
    EXPECT_EQ(buffer->GetBytes(), RampBytes(300));
    // A flat sound's buffer asks only for frequency and volume control.
    EXPECT_EQ(buffer->GetFlags(), platform::kBufferControlFrequency | platform::kBufferControlVolume);
    EXPECT_EQ(sound->GetBaseFrequency(), 1000u);
    EXPECT_EQ(Volume(buffer), -437); // the global volume 0.5
    EXPECT_EQ(sound->Get3DBuffer(), nullptr);
    EXPECT_EQ(sound->GetTypeName(), "CNSound_Data\\Sounds\\hit.wav");
    // Loading adds the sound to the class-wide list; destroying it removes the sound from the list
    // and releases its buffer on the device.
    ASSERT_EQ(CNSound::GetSoundList().size(), 1u);
    EXPECT_EQ(CNSound::GetSoundList()[0], sound.get());

    sound.reset();
    EXPECT_TRUE(CNSound::GetSoundList().empty());
    EXPECT_EQ(m_device.GetBufferCount(), 0u);
}

TEST_F(NSoundTest, FilesThatCannotBecomeABufferLeaveAnUnlistedSoundThatDoesNothing)
{
    // A format record cut to 14 bytes is too short for the reader to accept.
    std::vector<std::uint8_t> fourteen = FormatRecord(1, 1, 22050, 8);
    fourteen.resize(14);
    std::vector<std::uint8_t> cut = MakeWave(1, 22050, 8, RampBytes(100));
    // Dropping the last byte leaves the data chunk shorter than its declared size.
    cut.resize(cut.size() - 1);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::int32_t is3D;
        const char* error;
    } cases[] = {
        // The reader refuses these and says why; the device is not asked.
        {"14-byte format", RiffBuilder().Chunk("fmt ", fourteen).Chunk("data", RampBytes(4)).Build(), 0,
         nullptr},
        {"samples cut short", cut, 0, nullptr},
        // The device refuses these.
        {"empty data chunk", MakeWave(1, 22050, 8, {}), 0, "E_INVALIDARG"},
        {"compressed samples",
         RiffBuilder()
             .Chunk("fmt ", ExtendedFormatRecord(2, 1, 22050, 4, {}))
             .Chunk("data", RampBytes(8))
             .Build(),
         0, "SOUND_BAD_FORMAT"},
        {"two channels in 3D", MakeWave(2, 22050, 16, RampBytes(8)), 1, "E_INVALIDARG"},
    };
    for (const Case& c : cases) {
        // Each case searches only the log written while it ran.
        const std::size_t logged = m_log.Text().size();
        WriteSound("bad.wav", c.bytes);
        auto sound = Load("bad.wav", c.is3D);
        EXPECT_FALSE(sound->IsLoaded()) << c.what;
        EXPECT_EQ(sound->GetBuffer(), nullptr) << c.what;
        EXPECT_TRUE(CNSound::GetSoundList().empty()) << c.what;
        const std::string log = m_log.Text().substr(logged);
        // Reader refusals log no DXError, while device refusals log one naming the device's error;
        // both kinds log that the sound is not loaded.
        if (c.error)
            EXPECT_NE(log.find(std::string("DXError if Sound\\NSound on line 46\n") + c.error),
                      std::string::npos)
                << c.what;
        else
            EXPECT_EQ(log.find("DXError"), std::string::npos) << c.what;
        EXPECT_NE(log.find("Sound \"Data\\Sounds\\bad.wav\" is not loaded"), std::string::npos) << c.what;

        // An unloaded sound fails Play, SetVolume and SetFrequencyFactor, and takes StopPlaying
        // and Rewind without effect.
        EXPECT_TRUE(Failed(sound->Play(0, 0))) << c.what;
        EXPECT_FALSE(sound->IsPlaying()) << c.what;
        EXPECT_TRUE(Failed(sound->SetVolume(1.0f))) << c.what;
        EXPECT_TRUE(Failed(sound->SetFrequencyFactor(2.0f))) << c.what;
        sound->StopPlaying();
        sound->Rewind();
    }
    // No case left a buffer on the device.
    EXPECT_EQ(m_device.GetBufferCount(), 0u);

    auto missing = Load("none.wav");
    EXPECT_FALSE(missing->IsLoaded());
    EXPECT_TRUE(m_log.Contains("WAVE file \"Data\\Sounds\\none.wav\" cannot be read"));
}

TEST_F(NSoundTest, PlaysStopsAndRewindsOnTheDevice)
{
    auto sound = LoadRamp("horn.wav", 1000);
    // kPlayLooping repeats the 1000 ms sound, and the priority 7 is handed to the buffer.
    ASSERT_EQ(sound->Play(7, CNSound::kPlayLooping), S_OK);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetPriority(), 7u);
    m_now += 1250; // loops: 250 bytes into its second round
    std::uint32_t position = 0;
    ASSERT_EQ(sound->GetBuffer()->GetCurrentPosition(&position, nullptr), S_OK);
    EXPECT_EQ(position, 250u);

    sound->StopPlaying();
    EXPECT_FALSE(sound->IsPlaying());
    ASSERT_EQ(sound->GetBuffer()->GetCurrentPosition(&position, nullptr), S_OK);
    EXPECT_EQ(position, 250u); // stopping keeps the place
    // Rewind moves the place back to 0 without playing.
    sound->Rewind();
    ASSERT_EQ(sound->GetBuffer()->GetCurrentPosition(&position, nullptr), S_OK);
    EXPECT_EQ(position, 0u);

    ASSERT_EQ(sound->Play(0, 0), S_OK);
    // 1001 ms is past the 1000 ms sound, so a single play has ended.
    m_now += 1001;
    EXPECT_FALSE(sound->IsPlaying()); // once, and over
}

TEST_F(NSoundTest, FrequencyFactorLastsOnlyUntilTheNextPlay)
{
    auto sound = LoadRamp("engine.wav", 100);
    // The buffer rate is the base rate 1000 times the factor.
    ASSERT_EQ(sound->SetFrequencyFactor(2.0f), S_OK);
    EXPECT_EQ(Frequency(sound->GetBuffer()), 2000u);
    ASSERT_EQ(sound->SetFrequencyFactor(1.2345f), S_OK);
    EXPECT_EQ(Frequency(sound->GetBuffer()), 1234u); // truncated
    ASSERT_EQ(sound->Play(0, 0), S_OK);
    // Play puts the rate back to the base rate.
    EXPECT_EQ(Frequency(sound->GetBuffer()), 1000u);

    // Rates the device refuses, and factors that are no rate, are reported
    // and leave the rate as it was.
    for (float factor : {500.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f, 1.0e12f}) {
        const std::size_t logged = m_log.Text().size();
        // A factor of 500 asks for 500000 Hz, which the device refuses, while NaN, a negative
        // factor and 1e12 give no usable rate; each returns E_INVALIDARG and logs a DXError.
        EXPECT_EQ(sound->SetFrequencyFactor(factor), E_INVALIDARG) << factor;
        EXPECT_NE(m_log.Text().find("DXError if Sound\\NSound on line 19\n", logged), std::string::npos)
            << factor;
        EXPECT_EQ(Frequency(sound->GetBuffer()), 1000u) << factor;
    }
}

TEST_F(NSoundTest, VolumeFollowsTheLaw)
{
    auto sound = LoadRamp("v.wav", 100);
    // The same law as VolumeToAttenuation, applied to the buffer.
    for (auto [volume, attenuation] : {std::pair{1.0f, 0}, {0.5f, -437}, {0.0f, -7000}}) {
        ASSERT_EQ(sound->SetVolume(volume), S_OK);
        EXPECT_EQ(Volume(sound->GetBuffer()), attenuation) << volume;
    }
}

TEST_F(NSoundTest, GlobalVolumeReachesEveryListedSoundAndLaterOnes)
{
    auto first = LoadRamp("a.wav", 100);
    // The second sound is 3D, so the global volume is shown to reach 3D sounds too.
    auto second = LoadRamp("b.wav", 100, 1);
    // The sound's own SetVolume(1.0f) does not shield it from the global silence that follows.
    ASSERT_EQ(first->SetVolume(1.0f), S_OK);
    CNSound::SetGlobalVolume(0.0f);
    EXPECT_FLOAT_EQ(CNSound::GetGlobalVolume(), 0.0f);
    EXPECT_EQ(Volume(first->GetBuffer()), -7000);
    EXPECT_EQ(Volume(second->GetBuffer()), -7000);
    // A sound loaded after the change starts at the global volume.
    auto later = LoadRamp("c.wav", 100);
    EXPECT_EQ(Volume(later->GetBuffer()), -7000);

    // A sound that went is no longer reached.
    platform::SoundBuffer* buffer = second->GetBuffer();
    // The extra reference keeps the buffer alive after its sound is destroyed, so its attenuation
    // can still be read.
    buffer->AddRef();
    second.reset();
    CNSound::SetGlobalVolume(1.0f);
    EXPECT_EQ(Volume(first->GetBuffer()), 0);
    // The buffer stays at -7000, showing the destroyed sound was taken off the list.
    EXPECT_EQ(Volume(buffer), -7000);
    buffer->Release();
}

TEST_F(NSoundTest, LostBufferIsRestoredRefilledAndPlayedFromTheStart)
{
    auto sound = LoadRamp("lost.wav", 400);
    ASSERT_EQ(sound->Play(0, 0), S_OK);
    m_now += 100;
    platform::AsMemory(sound->GetBuffer())->Lose();
    // Losing the buffer 100 ms in stops the sound, and three restores will fail before one
    // succeeds.
    platform::AsMemory(sound->GetBuffer())->FailRestores(3);
    EXPECT_FALSE(sound->IsPlaying());

    ASSERT_EQ(sound->Play(0, 0), S_OK);
    // Play retries the restore and sleeps 10 ms after each failure: three failures, three sleeps.
    EXPECT_EQ(m_sleeps, (std::vector<std::uint32_t>{10, 10, 10}));
    // The restored buffer is refilled from the file and played from position 0.
    EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetBytes(), RampBytes(400));
    // The seed 99 makes a position left unwritten fail.
    std::uint32_t position = 99;
    ASSERT_EQ(sound->GetBuffer()->GetCurrentPosition(&position, nullptr), S_OK);
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(sound->IsPlaying());
}

// The sound keeps its samples in its buffer only, and reads its file again
// when the device loses them: a file gone since plays as silence.
TEST_F(NSoundTest, ALostBufferWhoseFileIsGoneIsRefilledWithSilence)
{
    auto sound = LoadRamp("moved.wav", 200);
    // The file is removed after loading, so the refill on Play cannot read it.
    std::filesystem::remove(m_folder.Path("Data/Sounds/moved.wav"));
    platform::AsMemory(sound->GetBuffer())->Lose();

    ASSERT_EQ(sound->Play(0, 0), S_OK);
    // The refill is 200 bytes of 0x80, the midpoint of unsigned 8-bit samples, so the buffer keeps
    // its length and plays silence.
    EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetBytes(), std::vector<std::uint8_t>(200, 0x80));
    EXPECT_TRUE(m_log.Contains("WAVE file \"Data\\Sounds\\moved.wav\" cannot be read"));
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(NSoundTest, ABufferThatStaysLostDoesNotHangTheGame)
{
    auto sound = LoadRamp("gone.wav", 100);
    platform::AsMemory(sound->GetBuffer())->Lose();
    // Every restore now fails with the lost-buffer code.
    platform::AsMemory(sound->GetBuffer())->FailRestores(1000000);
    EXPECT_EQ(sound->Play(0, 0), platform::kSoundBufferLost);
    // Play gives up after 50 waits of 10 ms each and returns the lost-buffer code.
    EXPECT_EQ(m_sleeps.size(), 50u); // half a second of asking
    EXPECT_TRUE(
        m_log.Contains("Sound \"Data\\Sounds\\gone.wav\": its lost buffer cannot be restored: BUFFER_LOST"));

    // Any other answer ends the asking at once.
    m_sleeps.clear();
    platform::AsMemory(sound->GetBuffer())->FailRestores(1000000, E_FAIL);
    EXPECT_EQ(sound->Play(0, 0), E_FAIL);
    EXPECT_TRUE(m_sleeps.empty());

    // Once the device gives the memory back the sound plays again.
    platform::AsMemory(sound->GetBuffer())->FailRestores(0);
    EXPECT_EQ(sound->Play(0, 0), S_OK);
    // The refill comes from the file again once the restore succeeds.
    EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetBytes(), RampBytes(100));
}

TEST_F(NSoundTest, ThreeDSoundsAskForTheAlgorithmTheMixAllows)
{
    WriteSound("mono.wav", MakeWave(1, 22050, 16, RampBytes(64)));
    // The mix's bit depth picks the 3D algorithm: HrtfLight for 8 bits, HrtfFull for 16.
    for (auto [bits, algorithm] : {std::pair{std::uint16_t{8}, platform::Spatial3DAlgorithm::HrtfLight},
                                   {std::uint16_t{16}, platform::Spatial3DAlgorithm::HrtfFull}}) {
        GetSoundSettings().bitsPerSample = bits;
        auto sound = Load("mono.wav", 1);
        ASSERT_TRUE(sound->IsLoaded());
        EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetAlgorithm(), algorithm);
        // Both depths give the same buffer flags; only the algorithm differs.
        EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetFlags(), 0xB0u);
        ASSERT_NE(sound->Get3DBuffer(), nullptr);
        EXPECT_EQ(Parameters3D(*sound).mode, platform::kMode3DNormal);
        // Loading sets the 3D parameters once, in normal mode.
        EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->Get3DSetCount(), 1u);
    }
    // The sound settings outlive this test, so the bit depth is put back to 8.
    GetSoundSettings().bitsPerSample = 8;
}

namespace {

// The 22 extra bytes of an extensible format header: valid bits, channel
// mask, and the sub-format whose first two bytes are the plain tag.
std::vector<std::uint8_t> ExtensibleExtra(std::uint16_t validBits, std::uint16_t subFormat)
{
    // Offsets 0-1 hold the valid bits, 2-5 the channel mask and 6-7 the sub-format tag, and the
    // last 14 bytes complete the sub-format, 22 bytes in all.
    std::vector<std::uint8_t> extra;
    AppendU16(extra, validBits);
    AppendU32(extra, 0x4); // front centre
    AppendU16(extra, subFormat);
    for (std::uint8_t b : {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71})
        extra.push_back(b);
    return extra;
}

} // namespace

TEST_F(NSoundTest, WavesAsOtherToolsWriteThemBecomeSounds)
{
    const std::vector<std::uint8_t> samples = RampBytes(64);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::size_t bytes; // what the buffer holds
    } cases[] = {
        {"extensible PCM",
         RiffBuilder()
             .Chunk("fmt ", ExtendedFormatRecord(0xFFFE, 1, 8000, 16, ExtensibleExtra(16, 1)))
             .Chunk("data", samples)
             .Build(),
         64},
        {"extensible float",
         RiffBuilder()
             .Chunk("fmt ", ExtendedFormatRecord(0xFFFE, 1, 8000, 32, ExtensibleExtra(32, 3)))
             .Chunk("data", samples)
             .Build(),
         64},
        // Written to a pipe: neither size could be filled in. The samples
        // are what is there, in whole frames (two bytes each).
        {"sizes left unknown",
         [&] {
             // The data chunk declares 0xFFFFFFFF bytes but holds 63; at two bytes a frame that is
             // 31 whole frames, so the buffer gets 62 bytes and the odd byte is dropped.
             std::vector<std::uint8_t> file = RiffBuilder()
                                                  .Chunk("fmt ", FormatRecord(1, 1, 8000, 16))
                                                  .ChunkDeclaring("data", 0xFFFFFFFFu, RampBytes(63))
                                                  .Build();
             // Bytes 4 to 7 overwrite the RIFF size with the same all-ones value.
             file[4] = file[5] = file[6] = file[7] = 0xFF;
             return file;
         }(),
         62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites tool.wav before loading it.
        WriteSound("tool.wav", c.file);
        auto sound = Load("tool.wav");
        ASSERT_TRUE(sound->IsLoaded());
        ASSERT_NE(sound->GetBuffer(), nullptr);
        // The buffer holds the sample bytes only, whatever form the header takes.
        EXPECT_EQ(platform::AsMemory(sound->GetBuffer())->GetBytes().size(), c.bytes);
        EXPECT_EQ(sound->GetBaseFrequency(), 8000u);
    }
    // Another sub-format is still no sound.
    std::vector<std::uint8_t> extra = ExtensibleExtra(16, 1);
    // Byte 7 is the high byte of the sub-format tag, so the tag becomes 0x0101, matching neither
    // accepted case.
    extra[7] = 1; // tag 0x0101
    WriteSound("other.wav", RiffBuilder()
                                .Chunk("fmt ", ExtendedFormatRecord(0xFFFE, 1, 8000, 16, extra))
                                .Chunk("data", samples)
                                .Build());
    EXPECT_FALSE(Load("other.wav")->IsLoaded());
}
