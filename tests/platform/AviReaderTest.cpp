/*
 * Tests the AVI reader against files built in memory by a generator of uncompressed AVI bytes and,
 * where the tool is built, against files written by an external sample program. Each test hands
 * bytes to Read, checks the picture and sound stream states, then copies frames into 32-bit
 * buffers and compares them with the generator's expected colours, or wraps the reader as a PCM
 * source and reads samples. Cut and patched files check that Read answers NotAvi, Damaged or Read
 * and that whatever it keeps can still be copied. Helpers decode a pixel, narrow a colour to
 * 16-bit precision, find a tag and patch a little-endian 32-bit field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AviReader.h"
#include "platform/PcmSource.h"
#include "support/ScratchFolder.h"
#include "support/ToolPath.h"
#include "support/VideoFiles.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the pixel at (x, y) from a buffer of four bytes a pixel, rows pitch bytes apart, and packs
// bytes 2, 1 and 0 as 0xRRGGBB, ignoring byte 3; bytes {0x10, 0x20, 0x30, 0} give 0x302010.
std::uint32_t PixelOf(const Bytes& pixels, std::uint32_t pitch, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* pixel = &pixels[y * pitch + x * 4];
    return static_cast<std::uint32_t>(pixel[2]) << 16 | static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[0];
}

// What a 16-bit file keeps of a colour: five bits a channel, widened back.
std::uint32_t FiveBitColour(std::uint32_t colour)
{
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        // Shifting by three more drops each channel's low three bits, and the five left are scaled
        // back to 0..255 with rounding: 0xFF gives 31 and then 255, 0x80 gives 16 and then 131.6,
        // so 132 (0x84).
        const std::uint32_t five = (colour >> (shift + 3)) & 31u;
        result |= static_cast<std::uint32_t>(std::lround(five * 255.0 / 31.0)) << shift;
    }
    return result;
}

TEST(AviReader, FramesOfEveryRowLayoutComeOutAsTheFileHoldsThem)
{
    struct Case {
        std::uint16_t bits;
        bool topDown;
    };
    // The odd width makes rows of 15 bytes at 24 bits and 10 bytes at 16 bits, neither a multiple
    // of four.
    constexpr std::uint32_t kWidth = 5, kHeight = 3, kFrames = 3;
    for (const Case& c : {Case{24, false}, Case{24, true}, Case{32, false}, Case{16, true}}) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " bits, top-down" : " bits, bottom-up"));
        AviReader reader;
        std::string error;
        // The last argument 0 builds a file without sound, which is why the sound state must be
        // Absent.
        ASSERT_EQ(
            reader.Read(videofiles::UncompressedAvi(kWidth, kHeight, kFrames, c.bits, c.topDown, 0), &error),
            AviReadResult::Read)
            << error;
        ASSERT_EQ(reader.PictureState(), AviStreamState::Uncompressed);
        EXPECT_EQ(reader.SoundState(), AviStreamState::Absent);
        ASSERT_EQ(reader.FrameCount(), kFrames);
        Bytes pixels(kWidth * kHeight * 4);
        for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
            ASSERT_TRUE(reader.CopyFrame(frame, pixels.data(), kWidth, kHeight, kWidth * 4));
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    const std::uint32_t colour = videofiles::PixelColour(x, y, frame);
                    // Both row orders must give the same picture: destination row y holds
                    // PixelColour(x, y, frame) whatever order the file stores its rows in.
                    ASSERT_EQ(PixelOf(pixels, kWidth * 4, x, y),
                              c.bits == 16 ? FiveBitColour(colour) : colour)
                        << "frame " << frame << " at " << x << "," << y;
                }
        }
        // Index kFrames is one past the last frame, so CopyFrame must refuse it.
        EXPECT_FALSE(reader.CopyFrame(kFrames, pixels.data(), kWidth, kHeight, kWidth * 4));
    }
}

TEST(AviReader, AFrameDrawnAtAnotherSizeTakesTheNearestPixels)
{
    AviReader reader;
    ASSERT_EQ(reader.Read(videofiles::UncompressedAvi(4, 2, 1, 24, false, 0), nullptr), AviReadResult::Read);
    Bytes pixels(8 * 4 * 4);
    // Drawing the 4 × 2 frame into 8 × 4 doubles each pixel; the expected values fit source =
    // destination × source size ÷ destination size, dropping the fraction, e.g. x 5 gives 5 × 4 ÷
    // 8 = 2.5, so column 2, and y 1 gives 0.5, so row 0.
    ASSERT_TRUE(reader.CopyFrame(0, pixels.data(), 8, 4, 8 * 4));
    EXPECT_EQ(PixelOf(pixels, 32, 0, 0), videofiles::PixelColour(0, 0, 0));
    EXPECT_EQ(PixelOf(pixels, 32, 7, 3), videofiles::PixelColour(3, 1, 0));
    EXPECT_EQ(PixelOf(pixels, 32, 5, 1), videofiles::PixelColour(2, 0, 0));
    Bytes small(2 * 4);
    // Shrinking to 2 × 1 samples every other column: x 1 gives 1 × 4 ÷ 2 = 2.
    ASSERT_TRUE(reader.CopyFrame(0, small.data(), 2, 1, 2 * 4));
    EXPECT_EQ(PixelOf(small, 8, 1, 0), videofiles::PixelColour(2, 0, 0));
}

TEST(AviReader, TheSoundReadsOnAcrossItsChunksAndSeeks)
{
    constexpr std::uint32_t kPerFrame = 300, kFrames = 4;
    auto reader = std::make_unique<AviReader>();
    ASSERT_EQ(reader->Read(videofiles::UncompressedAvi(2, 2, kFrames, 24, false, kPerFrame), nullptr),
              AviReadResult::Read);
    ASSERT_EQ(reader->SoundState(), AviStreamState::Uncompressed);
    // MakeAviSound takes ownership of the reader; the 22050 Hz mono format and the 1200 frames
    // come from the generated file's 4 chunks of 300 samples.
    std::unique_ptr<PcmSource> sound = MakeAviSound(std::move(reader));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetRate(), 22050u);
    EXPECT_EQ(sound->GetChannels(), 1u);
    EXPECT_EQ(sound->GetFrames(), kPerFrame * kFrames);

    // Reads of a size that straddles the chunks.
    std::vector<std::int16_t> samples(kPerFrame * kFrames + 50);
    std::uint32_t got = 0;
    // 170 does not divide 300, so reads cross chunk ends, e.g. the second read covers samples 170
    // to 339 across the end at 300; the loop stops when Read returns 0.
    while (std::uint32_t read = sound->Read(samples.data() + got, 170))
        got += read;
    ASSERT_EQ(got, kPerFrame * kFrames);
    for (std::uint32_t i = 0; i < got; ++i)
        ASSERT_EQ(samples[i], videofiles::SampleValue(i)) << "sample " << i;

    // Sample 599 is the last of the second chunk, so the three samples read, 599 to 601, cross
    // into the third.
    ASSERT_TRUE(sound->Seek(kPerFrame * 2 - 1));
    ASSERT_EQ(sound->Read(samples.data(), 3), 3u);
    EXPECT_EQ(samples[0], videofiles::SampleValue(kPerFrame * 2 - 1));
    EXPECT_EQ(samples[2], videofiles::SampleValue(kPerFrame * 2 + 1));
    // Seeking past the end still succeeds, but nothing can then be read.
    ASSERT_TRUE(sound->Seek(kPerFrame * kFrames + 5));
    EXPECT_EQ(sound->Read(samples.data(), 10), 0u) << "past the end there is nothing";
}

TEST(AviReader, AFileCutShortKeepsTheWholeFramesBeforeTheCut)
{
    const Bytes whole = videofiles::UncompressedAvi(3, 2, 4, 24, false, 10);
    AviReader reader;
    ASSERT_EQ(reader.Read(whole, nullptr), AviReadResult::Read);
    ASSERT_EQ(reader.FrameCount(), 4u);
    std::size_t lastFrames = 0;
    // One reader is reused for every cut, so each Read's answers must come only from that cut; the
    // full length itself is never tried here.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        std::string error;
        const AviReadResult result = reader.Read(Bytes(whole.begin(), whole.begin() + size), &error);
        // Fewer than 12 bytes cannot hold the RIFF tag, its size and the form type.
        if (size < 12) {
            EXPECT_EQ(result, AviReadResult::NotAvi);
            continue;
        }
        if (result == AviReadResult::Damaged) {
            EXPECT_FALSE(error.empty());
            // Damaged is allowed only while no shorter cut has yet given frames, and the frame
            // count must never drop as the cut grows.
            EXPECT_EQ(lastFrames, 0u) << "a file that read once reads cut longer";
            continue;
        }
        ASSERT_EQ(result, AviReadResult::Read);
        EXPECT_GE(reader.FrameCount(), lastFrames);
        lastFrames = reader.FrameCount();
        Bytes pixels(3 * 2 * 4);
        for (std::size_t frame = 0; frame < reader.FrameCount(); ++frame) {
            ASSERT_TRUE(reader.CopyFrame(frame, pixels.data(), 3, 2, 12));
            EXPECT_EQ(PixelOf(pixels, 12, 2, 1),
                      videofiles::PixelColour(2, 1, static_cast<std::uint32_t>(frame)));
        }
        std::vector<std::int16_t> samples(64);
        // The whole file has 4 frames of 10 samples, so no cut can hold more than 40.
        EXPECT_LE(reader.ReadSound(0, samples.data(), 64), 40u);
    }
    // The longest cut is one byte short of the file, and it must still keep all four frames.
    EXPECT_EQ(lastFrames, 4u) << "the last cut takes only the last sound";
}

// The offset of the first `tag` in the file.
std::size_t Find(const Bytes& bytes, const char* tag)
{
    // The search runs over every byte, so a tag is matched even inside pixel or sample data, and
    // npos comes back when it is absent.
    const std::string text(bytes.begin(), bytes.end());
    return text.find(tag);
}

void PutU32At(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    // An ASSERT in a helper returns only from the helper; the test goes on.
    ASSERT_LE(at + 4, bytes.size());
    // Writes little-endian: 0x01020304 becomes the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(AviReader, DamagedOrForeignFilesGetAClearAnswer)
{
    const Bytes good = videofiles::UncompressedAvi(4, 4, 2, 24, false, 8);
    // All bits set marks a case whose frame count is not checked.
    constexpr std::size_t kAnyCount = ~std::size_t{0};
    struct Case {
        const char* what;
        Bytes bytes;
        AviReadResult result;
        AviStreamState picture;
        std::size_t frames;
    };
    std::vector<Case> cases;
    cases.push_back({"not a RIFF file", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
                     AviReadResult::NotAvi, AviStreamState::Absent, 0});
    cases.push_back({"a WAVE file", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
                     AviReadResult::NotAvi, AviStreamState::Absent, 0});
    cases.push_back({"no lists at all", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '},
                     AviReadResult::Damaged, AviStreamState::Absent, 0});
    Bytes bigList = good;
    // The first LIST chunk is given a size of nearly 4 GiB, beyond the file.
    PutU32At(bigList, Find(bigList, "LIST"), 0xFFFFFFF0u);
    cases.push_back({"a header list sized past the file", bigList, AviReadResult::Damaged,
                     AviStreamState::Uncompressed, 0});
    Bytes bigRiff = good;
    PutU32At(bigRiff, 4, 0xFFFFFFFFu);
    cases.push_back(
        {"a file sized past its end", bigRiff, AviReadResult::Read, AviStreamState::Uncompressed, 2});
    Bytes bigFrame = good;
    // Four bytes after the first picture chunk's tag is its size.
    PutU32At(bigFrame, Find(bigFrame, "00db") + 4, 0x7FFFFFFFu);
    cases.push_back(
        {"a frame sized past the file", bigFrame, AviReadResult::Read, AviStreamState::Uncompressed, 0});
    Bytes smallFrame = good;
    PutU32At(smallFrame, Find(smallFrame, "00db") + 4, 6);
    // The chunks after it are whatever its pixels make of them.
    cases.push_back({"a frame too small for its picture", smallFrame, AviReadResult::Read,
                     AviStreamState::Uncompressed, kAnyCount});
    Bytes coded = good;
    // The strf chunk's 8-byte header is followed by the bitmap header, whose width, height and
    // compression fields sit at offsets 4, 8 and 16; compression 1 is run-length coding.
    PutU32At(coded, Find(coded, "strf") + 8 + 16, 1);
    cases.push_back({"a run-length coded picture", coded, AviReadResult::Read, AviStreamState::Other, 0});
    Bytes wide = good;
    PutU32At(wide, Find(wide, "strf") + 8 + 4, 0x80000000u);
    cases.push_back({"a picture of negative width", wide, AviReadResult::Read, AviStreamState::Other, 0});
    Bytes tall = good;
    // The most negative height has no positive counterpart, so it cannot be read as a top-down
    // picture's row count.
    PutU32At(tall, Find(tall, "strf") + 8 + 8, 0x80000000u);
    cases.push_back(
        {"a picture of the most negative height", tall, AviReadResult::Read, AviStreamState::Other, 0});
    Bytes noMovie = good;
    // Changing the m of "movi" leaves the file without its frames list.
    noMovie[Find(noMovie, "movi")] = 'x';
    cases.push_back({"no frames list", noMovie, AviReadResult::Damaged, AviStreamState::Uncompressed, 0});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AviReader reader;
        std::string error;
        EXPECT_EQ(reader.Read(c.bytes, &error), c.result);
        // An error text must be written exactly when the answer is Damaged.
        EXPECT_EQ(error.empty(), c.result != AviReadResult::Damaged) << error;
        if (c.result != AviReadResult::Read)
            continue;
        EXPECT_EQ(reader.PictureState(), c.picture);
        if (c.frames != kAnyCount) {
            EXPECT_EQ(reader.FrameCount(), c.frames);
        }
        Bytes pixels(4 * 4 * 4);
        // Whatever frames a damaged but readable file keeps must all copy without failing.
        for (std::size_t frame = 0; frame < reader.FrameCount(); ++frame)
            EXPECT_TRUE(reader.CopyFrame(frame, pixels.data(), 4, 4, 16));
    }
}

TEST(AviReader, TheSampleGeneratorsFilesReadAndItsCodedOnesAreLeftToTheLibraries)
{
    const std::string generator = ToolPath("samplevideo");
    // Skipping rather than failing leaves builds without the tool passing.
    if (generator.empty())
        GTEST_SKIP() << "the video generator samplevideo is not built";
    ScratchFolder folder;
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
        const std::string path = folder.Path(compressed ? "coded.avi" : "plain.avi");
        const std::string command = "\"" + generator + "\"" + (compressed ? " --compressed" : "") +
                                    " --tone 441 \"" + path + "\" 32 16 10 ff0000 00ff00 0000ff";
        // The command must exit with status 0 before its file is read.
        ASSERT_EQ(std::system(command.c_str()), 0);
        AviReader reader;
        std::string error;
        ASSERT_EQ(ReadAviFile(path, reader, &error), AviReadResult::Read) << error;
        // Coded streams are read but left as Other, with no frames or sound decoded here.
        if (compressed) {
            EXPECT_EQ(reader.PictureState(), AviStreamState::Other);
            EXPECT_EQ(reader.SoundState(), AviStreamState::Other);
            continue;
        }
        ASSERT_EQ(reader.FrameCount(), 3u);
        Bytes pixels(32 * 16 * 4);
        ASSERT_TRUE(reader.CopyFrame(2, pixels.data(), 32, 16, 32 * 4));
        // The last frame's corner must carry the last colour given on the command line, 0000ff.
        EXPECT_EQ(PixelOf(pixels, 32 * 4, 31, 15), 0x0000ffu);
        EXPECT_EQ(reader.SoundFrames(), 3u * 2205u);
        EXPECT_EQ(reader.GetSound().rate, 22050u);
    }
    AviReader reader;
    // A missing file is NotAvi, not Damaged.
    EXPECT_EQ(ReadAviFile(folder.Path("missing.avi"), reader, nullptr), AviReadResult::NotAvi);
}

} // namespace
