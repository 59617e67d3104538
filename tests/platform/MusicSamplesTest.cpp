/*
 * Checks that the PcmSource from OpenSoundFile turns each libsndfile encoding into interleaved
 * 16-bit samples. Each case writes a file with libsndfile into a scratch folder, reopens it
 * through PcmSource and reads it all in 1000-frame pieces. The result is compared with a rule for
 * that encoding. Integer encodings keep their top 16 bits, rounded half up and held at 32767.
 * Floats scale by 32768, round and clip. Vorbis and GSM are checked against libsndfile's own float
 * decoding, within one step. GSM also checks that the frame count leaves out block padding and
 * that Seek starts over.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/PcmSource.h"
#include "support/ScratchFolder.h"

// The 16-bit samples the music decoder gives for each encoding, read from
// the source itself, so no sound device is needed.
using namespace platform;

namespace {

constexpr int kRate = 8000;
// 10000 frames is enough that DecodeAll's 1000-frame reads cross several decoder blocks.
constexpr std::size_t kFrames = 10000; // several of the decoder's blocks
constexpr double kPi = 3.14159265358979;

// A 441 Hz sine at 8000 Hz, about 18.14 samples per cycle. The amplitude is the peak, with 1.0 as
// full scale.
double Tone(std::size_t i, double amplitude) { return amplitude * std::sin(2.0 * kPi * 441.0 * i / kRate); }

// Scales full scale to 32768, rounds half away from zero and clamps. So 1.0 gives 32768, clamped
// to 32767; -1.0 gives -32768; 0.5 gives 16384.
std::int16_t Rounded(double value)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
}

// Reads the whole track in pieces that do not line up with the decoder's
// blocks.
std::vector<std::int16_t> DecodeAll(PcmSource& source)
{
    // The loop stops when Read returns 0 or at four times the expected sample count. The cap keeps
    // a source that never reports its end from looping forever, and still lets extra samples show
    // up as a size mismatch.
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> piece(1000 * source.GetChannels());
    while (all.size() < 4 * kFrames * source.GetChannels()) {
        const std::uint32_t got = source.Read(piece.data(), 1000);
        if (got == 0)
            break;
        // Read returns frames, so got x channels samples are appended.
        all.insert(all.end(), piece.begin(), piece.begin() + got * source.GetChannels());
    }
    return all;
}

std::unique_ptr<PcmSource> Open(const std::string& path)
{
    std::string error;
    std::unique_ptr<PcmSource> source = OpenSoundFile(path, &error);
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT. Callers
    // assert on the pointer.
    EXPECT_NE(source, nullptr) << error;
    return source;
}

SNDFILE* Create(const std::string& path, int format, int channels)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // sf_strerror(nullptr) reports why the last sf_open failed.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    return file;
}

// Integer encodings: 32-bit values with only the stored bits set, written
// as integers so the file holds exactly them. A stored value becomes its
// top 16 bits rounded half up, held below full scale.
void CheckIntegerEncoding(const std::string& path, int format, int bits)
{
    const std::int32_t anchors[] = {std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min(),
                                    0x40000000,
                                    0x00008000,
                                    -0x00008000,
                                    0x00018000,
                                    0x7FFF8000,
                                    0};
    // Keeps only the top `bits` bits: 24 gives 0xFFFFFF00, 8 gives 0xFF000000. 32 is handled
    // apart, because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t mask = bits == 32 ? ~0u : ~((1u << (32 - bits)) - 1u);
    // Rounds to an integer and then clears the low bits, so the value matches exactly what the
    // file can hold.
    const auto stored = [mask](double value) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::llround(value)) & mask);
    };
    std::vector<std::int32_t> samples;
    for (std::size_t i = 0; i < kFrames; ++i) {
        // The first eight frames are anchors at the extremes and at rounding boundaries. The rest
        // is a near-full-scale tone.
        const double left = i < std::size(anchors) ? anchors[i] : Tone(i, 2147483647.0);
        samples.push_back(stored(left));
        // The right channel is the bitwise complement inside the mask, so the extremes swap. At 16
        // bits, max stored as 0x7FFF0000 pairs with 0x80000000, and 0 pairs with 0xFFFF0000, which
        // is -1 in 16 bits.
        samples.push_back(static_cast<std::int32_t>(~static_cast<std::uint32_t>(stored(left)) & mask));
    }
    SNDFILE* file = Create(path, format, 2);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_int(file, samples.data(), kFrames), static_cast<sf_count_t>(kFrames));
    sf_close(file);

    std::unique_ptr<PcmSource> source = Open(path);
    ASSERT_NE(source, nullptr);
    const std::vector<std::int16_t> decoded = DecodeAll(*source);
    ASSERT_EQ(decoded.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Top 16 bits plus bit 15 rounds half up: 0x00018000 gives 1 + 1 = 2, 0x00008000 gives 1,
        // and -0x00008000 (0xFFFF8000) gives -1 + 1 = 0. min() holds 0x7FFF8000 at 32767 instead
        // of 32768. For 8 bits, bit 15 is masked away, so no rounding occurs.
        const std::int32_t expected = std::min((samples[i] >> 16) + ((samples[i] >> 15) & 1), 32767);
        ASSERT_EQ(decoded[i], expected) << "sample " << i << " stored as " << samples[i];
    }
}

// Floating-point encodings keep values past full scale; they clip.
void CheckFloatEncoding(const std::string& path, int format)
{
    struct Anchor {
        double value;
        std::int16_t expected;
    };
    // Rounding is half up, toward plus infinity: 1.5/32768 gives 2, -1.5/32768 gives -1, and
    // -0.5/32768 gives 0. 65535/65536 scales to 32767.5 and clips to 32767. NaN becomes 0.
    const Anchor anchors[] = {
        {1.5, 32767},      {-1.5, -32768},           {1.0, 32767},     {-1.0, -32768},
        {0.5, 16384},      {-0.25, -8192},           {1.5 / 32768, 2}, {-1.5 / 32768, -1},
        {-0.5 / 32768, 0}, {65535.0 / 65536, 32767}, {std::nan(""), 0}};
    const std::size_t count = std::size(anchors);
    std::vector<double> samples;
    for (std::size_t i = 0; i < kFrames; ++i) {
        samples.push_back(i < count ? anchors[i].value : Tone(i, 1.5));
        // The right channel takes the anchors in reverse order, so each anchor is checked on both
        // channels. After the anchors, it carries a negative tone of peak 0.75.
        samples.push_back(i < count ? anchors[count - 1 - i].value : -Tone(i, 0.75));
    }
    SNDFILE* file = Create(path, format, 2);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_double(file, samples.data(), kFrames), static_cast<sf_count_t>(kFrames));
    sf_close(file);

    std::unique_ptr<PcmSource> source = Open(path);
    ASSERT_NE(source, nullptr);
    const std::vector<std::int16_t> decoded = DecodeAll(*source);
    ASSERT_EQ(decoded.size(), samples.size());
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(decoded[2 * i], anchors[i].expected) << anchors[i].value;
        EXPECT_EQ(decoded[2 * i + 1], anchors[count - 1 - i].expected) << anchors[count - 1 - i].value;
    }
    // Tone samples are allowed one step of difference. Rounded rounds negative halves away from
    // zero, while the decoder rounds them up.
    for (std::size_t i = 2 * count; i < samples.size(); ++i)
        ASSERT_NEAR(decoded[i], Rounded(samples[i]), 1) << "sample " << i;
}

// What libsndfile's own floating-point decoding of a file gives.
std::vector<float> ReferenceDecode(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr);
    if (!file)
        return {};
    std::vector<float> all(static_cast<std::size_t>(info.frames * info.channels));
    // Shrinks the vector to the frames actually read.
    all.resize(static_cast<std::size_t>(sf_readf_float(file, all.data(), info.frames) * info.channels));
    sf_close(file);
    return all;
}

// Vorbis is lossy: a tone of peak 1.5 comes out as its own decoder has it,
// clipped where that passes full scale.
void CheckVorbis(const std::string& path)
{
    std::vector<float> samples;
    for (std::size_t i = 0; i < kFrames; ++i) {
        samples.push_back(static_cast<float>(Tone(i, 1.5)));
        samples.push_back(static_cast<float>(-Tone(i, 0.5)));
    }
    SNDFILE* file = Create(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_float(file, samples.data(), kFrames), static_cast<sf_count_t>(kFrames));
    sf_close(file);

    const std::vector<float> reference = ReferenceDecode(path);
    // Checks that the encoder kept the peaks first; otherwise the clipping checks below would test
    // nothing.
    ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 1.2f) << "the encoder kept the peaks";
    std::unique_ptr<PcmSource> source = Open(path);
    ASSERT_NE(source, nullptr);
    const std::vector<std::int16_t> decoded = DecodeAll(*source);
    ASSERT_EQ(decoded.size(), reference.size());
    for (std::size_t i = 0; i < decoded.size(); ++i)
        ASSERT_NEAR(decoded[i], Rounded(reference[i]), 1) << "sample " << i;
    // The left tone's 1.5 peak must clip to full scale in both directions.
    EXPECT_EQ(*std::max_element(decoded.begin(), decoded.end()), 32767);
    EXPECT_EQ(*std::min_element(decoded.begin(), decoded.end()), -32768);
}

// GSM codes blocks of 320 frames: a track of 1000 ends inside its fourth
// block, and what the coder fills the rest with is not heard.
void CheckGsm(const std::string& path)
{
    // 1000 frames is 3 x 320 = 960 plus 40 into a fourth block, so four blocks hold 1280 frames.
    constexpr std::size_t kWritten = 1000;
    std::vector<double> samples;
    for (std::size_t i = 0; i < kWritten; ++i)
        samples.push_back(Tone(i, 0.9));
    SNDFILE* file = Create(path, SF_FORMAT_WAV | SF_FORMAT_GSM610, 1);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(sf_writef_double(file, samples.data(), kWritten), static_cast<sf_count_t>(kWritten));
    sf_close(file);

    const std::vector<float> reference = ReferenceDecode(path);
    // libsndfile returns all 1280 frames, padding included. The source below must report and
    // return only the 1000 written.
    ASSERT_EQ(reference.size(), 1280u) << "libsndfile decodes the padding";
    std::unique_ptr<PcmSource> source = Open(path);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetFrames(), static_cast<std::int64_t>(kWritten));
    const std::vector<std::int16_t> decoded = DecodeAll(*source);
    ASSERT_EQ(decoded.size(), kWritten);
    // Only the first 1000 reference samples are compared, because the padding is left out.
    for (std::size_t i = 0; i < decoded.size(); ++i)
        ASSERT_NEAR(decoded[i], Rounded(reference[i]), 1) << "sample " << i;

    // libsndfile cannot seek in GSM; a looping track still starts over.
    ASSERT_TRUE(source->Seek(900));
    EXPECT_EQ(DecodeAll(*source).size(), kWritten - 900);
    ASSERT_TRUE(source->Seek(0));
    // After seeking to 0, the samples match the first pass exactly.
    EXPECT_EQ(DecodeAll(*source), decoded);
}

} // namespace

TEST(MusicSamples, EachEncodingDecodesToSixteenBitsRoundedAndClippedAtFullScale)
{
    enum class Kind { Integer, Float, Vorbis, Gsm };
    struct Case {
        const char* file;
        int format;
        Kind kind;
        int bits; // stored bits of an integer encoding
    };
    // All formats are written from the same 32-bit or double samples, so one rule per kind covers
    // every container and width.
    const Case cases[] = {
        {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, Kind::Integer, 8},
        {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Kind::Integer, 16},
        {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, Kind::Integer, 24},
        {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, Kind::Integer, 32},
        {"s16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, Kind::Integer, 16},
        {"s24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, Kind::Integer, 24},
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, Kind::Float, 0},
        {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, Kind::Float, 0},
        {"loud.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, Kind::Vorbis, 0},
        {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, Kind::Gsm, 0},
    };
    // One folder serves every case; each case writes its own file name.
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = folder.Path(c.file);
        switch (c.kind) {
        case Kind::Integer:
            CheckIntegerEncoding(path, c.format, c.bits);
            break;
        case Kind::Float:
            CheckFloatEncoding(path, c.format);
            break;
        case Kind::Vorbis:
            CheckVorbis(path);
            break;
        case Kind::Gsm:
            CheckGsm(path);
            break;
        }
    }
}
