/*
 * Tests video playback through the multimedia stream and the decoder beneath it. The fixture skips
 * the tests when the samplevideo tool is missing. Otherwise it makes a scratch folder the data
 * root and writes four five-frame 32 × 16 videos at ten frames a second, plain or compressed, with
 * or without a tone, and then installs a clock that reads m_now. OpenStream builds the device,
 * stream, surface and sample in that order, and CloseStream releases them in reverse. Tests move
 * m_now, call Update to draw the frame due, and watch when the video libraries are loaded.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <optional>

#include "platform/Clock.h"
#include "platform/DrawSurface.h"
#include "platform/Embedding.h"
#include "platform/MediaStream.h"
#include "platform/OpenALSoundDevice.h"
#include "platform/PcmSource.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoLibrary.h"
#include "support/ScratchFolder.h"
#include "support/ToolPath.h"
#include "platform/System.h"

using namespace platform;

namespace {

// OpenStream asserts that the stream reports exactly this size.
constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 16;
// Ten frames a second, so frame n shows from n/10 s.
const char* const kColours[] = {"ff0000", "00ff00", "0000ff", "ffffff", "804020"};

// Reads six hex digits as 0xRRGGBB; for example, "804020" gives 0x804020.
std::uint32_t Rgb(const char* hex) { return static_cast<std::uint32_t>(std::strtoul(hex, nullptr, 16)); }

// A pixel of an X8R8G8B8 surface as 0xRRGGBB.
std::uint32_t PixelAt(const DrawSurface& surface, std::uint32_t x, std::uint32_t y)
{
    // Each pixel is 4 bytes stored as blue, green, red, unused, so bytes 2, 1 and 0 give red,
    // green and blue.
    const std::uint8_t* pixel = surface.GetBytes() + y * surface.GetPitch() + x * 4;
    return static_cast<std::uint32_t>(pixel[2]) << 16 | static_cast<std::uint32_t>(pixel[1]) << 8 | pixel[0];
}

class VideoDecodingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const std::string generator = ToolPath("samplevideo");
        if (generator.empty())
            GTEST_SKIP() << "the video generator samplevideo is not built";
        m_folder.UseAsDataRoot();
        m_folder.Write("Data/Video/readme.txt", std::string("videos for the tests"));
        // The tool is given width, height and frame rate, then one colour per frame, for example "
        // 32 16 10 ff0000 00ff00 …".
        std::string frames = " " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 10";
        for (const char* colour : kColours)
            frames += std::string(" ") + colour;
        const std::string silent =
            "\"" + generator + "\" \"" + m_folder.Path("Data/Video/colours.avi") + "\"";
        ASSERT_EQ(std::system((silent + frames).c_str()), 0);
        const std::string toned =
            "\"" + generator + "\" --tone 441 \"" + m_folder.Path("Data/Video/toned.avi") + "\"";
        ASSERT_EQ(std::system((toned + frames).c_str()), 0);
        // Coded files, which only FFmpeg's libraries read.
        const std::string coded =
            "\"" + generator + "\" --compressed \"" + m_folder.Path("Data/Video/coded.avi") + "\"";
        ASSERT_EQ(std::system((coded + frames).c_str()), 0);
        const std::string codedToned = "\"" + generator + "\" --compressed --tone 441 \"" +
                                       m_folder.Path("Data/Video/coded-toned.avi") + "\"";
        ASSERT_EQ(std::system((codedToned + frames).c_str()), 0);
        // The clock hook is put in force only once the files are made.
        m_clock.emplace([this] { return m_now; });
    }
    void TearDown() override
    {
        // Stream objects are released while the clock hook is still in force.
        CloseStream();
        m_clock.reset();
    }

    void CloseStream()
    {
        if (m_sample)
            m_sample->Release();
        if (m_surface)
            m_surface->Release();
        if (m_stream)
            m_stream->Release();
        if (m_device)
            m_device->Release();
        // Nulling the pointers lets CloseStream run again from TearDown without releasing anything
        // twice.
        m_sample = nullptr;
        m_surface = nullptr;
        m_stream = nullptr;
        m_device = nullptr;
    }

    void OpenStream(const char* name = "colours.avi", bool audio = false)
    {
        ASSERT_EQ(CreateDrawDevice(&m_device), S_OK);
        ASSERT_EQ(CreateMultiMediaStream(&m_stream), S_OK);
        ASSERT_EQ(m_stream->Initialize(nullptr), S_OK);
        ASSERT_EQ(m_stream->AddMediaStream(m_device, StreamPurpose::PrimaryVideo, 0, nullptr), S_OK);
        if (audio) {
            ASSERT_EQ(
                m_stream->AddMediaStream(nullptr, StreamPurpose::PrimaryAudio, kAddDefaultRenderer, nullptr),
                S_OK);
        }
        // The path uses backslashes and is widened; it is found relative to the data root set in
        // SetUp.
        ASSERT_EQ(m_stream->OpenFile(WidenText(std::string("Data\\Video\\") + name)), S_OK);
        MediaStream* video = nullptr;
        ASSERT_EQ(m_stream->GetMediaStream(StreamPurpose::PrimaryVideo, &video), S_OK);
        DrawMediaStream* draw = nullptr;
        ASSERT_EQ(video->QueryDrawStream(&draw), S_OK);
        video->Release();
        DrawSurfaceDesc desc;
        ASSERT_EQ(draw->GetFormat(&desc), S_OK);
        ASSERT_EQ(desc.width, kWidth);
        ASSERT_EQ(desc.height, kHeight);
        // The surface is made in the stream's own format, so decoded frames fit it.
        ASSERT_EQ(m_device->CreateSurface(desc, &m_surface), S_OK);
        ASSERT_EQ(draw->CreateSample(m_surface, &m_sample), S_OK);
        draw->Release();
    }

    ScratchFolder m_folder;
    std::uint32_t m_now = 1000;
    DrawDevice* m_device = nullptr;
    MultiMediaStream* m_stream = nullptr;
    DrawSurface* m_surface = nullptr;
    StreamSample* m_sample = nullptr;

  private:
    std::optional<platform::HookOverride<&platform::System::clock>> m_clock;
};

TEST_F(VideoDecodingTest, FramesShowTheFilesColoursInOrderAtItsRateThenTheVideoEnds)
{
    OpenStream();
    ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
    // Half way through each frame's tenth of a second.
    m_now += 50;
    for (const char* colour : kColours) {
        SCOPED_TRACE(colour);
        ASSERT_EQ(m_sample->Update(), S_OK);
        EXPECT_EQ(PixelAt(*m_surface, 0, 0), Rgb(colour));
        EXPECT_EQ(PixelAt(*m_surface, kWidth - 1, kHeight - 1), Rgb(colour));
        m_now += 100;
    }
    EXPECT_EQ(m_surface->GetFrameCount(), 5u);
    // After the loop, time is 550 ms past the start, beyond the 500 ms that five frames last.
    EXPECT_EQ(m_sample->Update(), kStreamEnded) << "half a second of five frames is over";

    // A looping player goes back to the start: the first colour again.
    MediaGraph* graph = nullptr;
    ASSERT_EQ(m_stream->GetFilterGraph(&graph), S_OK);
    void* position = nullptr;
    ASSERT_EQ(graph->QueryInterface(MediaInterface::Position, &position), S_OK);
    // 0.25 s falls in frame 2, which runs from 200 to 300 ms.
    ASSERT_EQ(static_cast<MediaPosition*>(position)->SetCurrentPosition(0.25), S_OK);
    ASSERT_EQ(m_sample->Update(), S_OK);
    EXPECT_EQ(PixelAt(*m_surface, 5, 5), Rgb(kColours[2]));
    ASSERT_EQ(static_cast<MediaPosition*>(position)->SetCurrentPosition(0.0), S_OK);
    ASSERT_EQ(m_sample->Update(), S_OK);
    EXPECT_EQ(PixelAt(*m_surface, 5, 5), Rgb(kColours[0]));
    static_cast<MediaPosition*>(position)->Release();
    graph->Release();
}

TEST_F(VideoDecodingTest, TheDecoderSkipsAheadAndStartsOverForAnEarlierFrame)
{
    std::string error;
    auto decoder = VideoDecoder::Open(m_folder.Path("Data/Video/colours.avi"), kWidth, kHeight, &error);
    ASSERT_NE(decoder, nullptr) << error;
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
    auto colourOf = [&](std::uint32_t frame) {
        // The row pitch is kWidth × 4, and bytes 0 to 2 are the first pixel's blue, green and red.
        EXPECT_TRUE(decoder->ReadFrame(frame, pixels.data(), kWidth * 4));
        return static_cast<std::uint32_t>(pixels[2]) << 16 | static_cast<std::uint32_t>(pixels[1]) << 8 |
               pixels[0];
    };
    EXPECT_EQ(colourOf(3), Rgb(kColours[3]));
    EXPECT_EQ(colourOf(1), Rgb(kColours[1]));
    EXPECT_EQ(colourOf(99), Rgb(kColours[4])) << "past the end the last frame stays";

    // A RIFF header cut off at 16 bytes fails to open and gives a reason; a missing file fails as
    // well.
    m_folder.Write("Data/Video/broken.avi", std::string("RIFF\x10\0\0\0AVI LIST", 16));
    EXPECT_EQ(VideoDecoder::Open(m_folder.Path("Data/Video/broken.avi"), kWidth, kHeight, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(VideoDecoder::Open(m_folder.Path("Data/Video/none.avi"), kWidth, kHeight, &error), nullptr);
}

TEST_F(VideoDecodingTest, AVideoOfUnknownLengthShowsItsLastFrameHoweverLongItPlays)
{
    // The header gives no frame count and a frame time of 1 us: after
    // 2^32 us and a little more, the frame index no longer fits 32 bits.
    std::string avi = m_folder.Read("Data/Video/colours.avi");
    const std::size_t header = avi.find("avih");
    ASSERT_NE(header, std::string::npos);
    // Past the 4-byte tag and the 4-byte size, the avih fields begin with microseconds per frame,
    // and the total frame count is 16 bytes further on.
    const std::size_t frameTimeAt = header + 8, frameCountAt = header + 8 + 16;
    avi.replace(frameTimeAt, 4, std::string("\1\0\0\0", 4));
    avi.replace(frameCountAt, 4, std::string(4, '\0'));
    m_folder.Write("Data/Video/endless.avi", avi);
    OpenStream("endless.avi");
    ASSERT_EQ(m_stream->GetHeader().frameCount, 0u);
    ASSERT_EQ(m_stream->GetHeader().microsecondsPerFrame, 1u);
    ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
    MediaGraph* graph = nullptr;
    ASSERT_EQ(m_stream->GetFilterGraph(&graph), S_OK);
    void* position = nullptr;
    ASSERT_EQ(graph->QueryInterface(MediaInterface::Position, &position), S_OK);
    // 2^32 + 2 frame times: an index cut to 32 bits would be frame 2.
    ASSERT_EQ(static_cast<MediaPosition*>(position)->SetCurrentPosition(4294.967298), S_OK);
    EXPECT_EQ(m_sample->Update(), S_OK);
    EXPECT_EQ(PixelAt(*m_surface, 3, 3), Rgb(kColours[4]));
    static_cast<MediaPosition*>(position)->Release();
    graph->Release();
}

} // namespace

namespace {

// Loudness of the left channel over a stretch of mixed output.
double LeftRms(const std::vector<float>& stereo)
{
    double sum = 0.0;
    // Samples alternate left and right, so the even indices are the left channel.
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        sum += stereo[i] * stereo[i];
    return std::sqrt(sum / (stereo.size() / 2));
}

} // namespace

TEST_F(VideoDecodingTest, AVideosSoundIsHeardWhenItsAudioStreamIsAddedAndItsFramesStillShow)
{
    std::string error;
    // The loopback device mixes into memory at 44100 Hz; the test is skipped when it cannot be
    // made.
    auto speakers = OpenALSoundDevice::OpenLoopback(44100, &error);
    if (!speakers)
        GTEST_SKIP() << "OpenAL cannot mix into memory here: " << error;
    // Music output goes to the loopback device for the whole test.
    const ScopedMusicOutput heard(speakers->GetMusicOutput());
    // 44100 / 5 = 8820 frames, or 200 ms, of stereo floats.
    std::vector<float> mix(44100 / 5 * 2);

    for (bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "with its audio stream" : "without");
        OpenStream("toned.avi", audio);
        ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
        // 150 ms falls in the middle of frame 1, the green one.
        m_now += 150;
        ASSERT_EQ(m_sample->Update(), S_OK);
        EXPECT_EQ(PixelAt(*m_surface, 1, 1), Rgb(kColours[1]));
        ASSERT_TRUE(speakers->Render(mix.data(), 44100 / 5));
        if (audio)
            EXPECT_GT(LeftRms(mix), 0.15); // a centred half-scale tone
        else
            EXPECT_LT(LeftRms(mix), 1e-4);
        ASSERT_EQ(m_stream->SetState(StreamRunState::Stopped), S_OK);
        ASSERT_TRUE(speakers->Render(mix.data(), 44100 / 5));
        // Only this second render after stopping is checked for silence.
        ASSERT_TRUE(speakers->Render(mix.data(), 44100 / 5));
        EXPECT_LT(LeftRms(mix), 1e-4) << "a stopped video is not heard";
        CloseStream();
    }
}

namespace {

// Whether the loader has the library file mapped, whoever loaded it.
bool IsMapped(const std::string& name)
{
    // RTLD_NOLOAD gives a handle only if the library is already mapped, without loading it;
    // dlclose drops the reference this dlopen added.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

const std::string& FormatLibrary()
{
    // Entry 3 is the name that the missing-library test replaces with a libavformat file name.
    static const std::string name = DefaultVideoLibraryNames()[3];
    return name;
}

class ScopedVideoLibraryNames {
  public:
    // SetVideoLibraryNames returns the names that were in force, and the destructor puts them
    // back.
    explicit ScopedVideoLibraryNames(const VideoLibraryNames& names) : m_previous(SetVideoLibraryNames(names))
    {
    }
    ~ScopedVideoLibraryNames() { SetVideoLibraryNames(m_previous); }

  private:
    VideoLibraryNames m_previous;
};

} // namespace

TEST_F(VideoDecodingTest, TheVideoLibrariesAreMappedOnlyWhileAVideoIsOpen)
{
    // The test is skipped when the libraries stay loaded once loaded.
    if (VideoLibraryStaysLoaded())
        GTEST_SKIP() << "the sanitizer builds keep the libraries once loaded";
    ASSERT_FALSE(IsVideoLibraryLoaded());
    EXPECT_FALSE(IsMapped(FormatLibrary())) << "nothing maps the libraries before a video opens";

    OpenStream("coded.avi");
    ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
    m_now += 50;
    ASSERT_EQ(m_sample->Update(), S_OK);
    EXPECT_EQ(PixelAt(*m_surface, 0, 0), Rgb(kColours[0]));
    EXPECT_TRUE(IsVideoLibraryLoaded());
    EXPECT_TRUE(IsMapped(FormatLibrary()));

    // Stopped, the video lets them go; running again, it shows on.
    ASSERT_EQ(m_stream->SetState(StreamRunState::Stopped), S_OK);
    EXPECT_FALSE(IsVideoLibraryLoaded());
    ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
    m_now += 100;
    ASSERT_EQ(m_sample->Update(), S_OK);
    EXPECT_EQ(PixelAt(*m_surface, 0, 0), Rgb(kColours[1]));
    EXPECT_TRUE(IsVideoLibraryLoaded());

    CloseStream();
    EXPECT_FALSE(IsVideoLibraryLoaded());
    EXPECT_FALSE(IsMapped(FormatLibrary())) << "the last video closed unloads them";
}

TEST_F(VideoDecodingTest, VideosAndTheirSoundsOpenAtOnceShareOneLoadOfTheLibraries)
{
    ASSERT_FALSE(IsVideoLibraryLoaded());
    const std::uint32_t loads = VideoLibraryLoads();
    std::string error;
    auto first = VideoDecoder::Open(m_folder.Path("Data/Video/coded.avi"), kWidth, kHeight, &error);
    ASSERT_NE(first, nullptr) << error;
    auto second = VideoDecoder::Open(m_folder.Path("Data/Video/coded-toned.avi"), kWidth, kHeight, &error);
    ASSERT_NE(second, nullptr) << error;
    std::unique_ptr<PcmSource> sound = OpenVideoSound(m_folder.Path("Data/Video/coded-toned.avi"), &error);
    ASSERT_NE(sound, nullptr) << error;
    // Three users open at once add only one load.
    EXPECT_EQ(VideoLibraryLoads(), loads + 1);

    // Each keeps them as long as it is open, whichever closes first.
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 4);
    first.reset();
    EXPECT_TRUE(second->ReadFrame(2, pixels.data(), kWidth * 4));
    // Frame 2 is 0000ff, so byte 0, the blue one, is 0xff.
    EXPECT_EQ(pixels[0], 0xff) << "the third frame is blue";
    second.reset();
    // Room for 256 samples in each channel.
    std::vector<std::int16_t> samples(256 * sound->GetChannels());
    EXPECT_EQ(sound->Read(samples.data(), 256), 256u);
    EXPECT_TRUE(IsVideoLibraryLoaded());
    sound.reset();
    // The libraries are unloaded only after the last of the three users closes.
    EXPECT_FALSE(IsVideoLibraryLoaded());
}

TEST_F(VideoDecodingTest, WithoutTheVideoLibrariesAVideoFailsWithTheReasonAndThePlayerGoesOn)
{
    VideoLibraryNames names = DefaultVideoLibraryNames();
    // Only the format library's name is broken, and the error names it.
    names[3] = "libavformat.so.0-missing";
    {
        const ScopedVideoLibraryNames missing(names);
        std::string error;
        EXPECT_EQ(VideoDecoder::Open(m_folder.Path("Data/Video/coded.avi"), kWidth, kHeight, &error),
                  nullptr);
        EXPECT_NE(error.find("the video libraries do not load"), std::string::npos) << error;
        EXPECT_NE(error.find("libavformat.so.0-missing"), std::string::npos) << error;
        error.clear();
        EXPECT_EQ(OpenVideoSound(m_folder.Path("Data/Video/coded-toned.avi"), &error), nullptr);
        EXPECT_NE(error.find("libavformat.so.0-missing"), std::string::npos) << error;
        EXPECT_FALSE(IsVideoLibraryLoaded());

        // The stream still opens and runs its clock, with nothing drawn.
        OpenStream("coded.avi");
        ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
        m_now += 150;
        EXPECT_EQ(m_sample->Update(), S_OK);
        // With nothing decoded, the surface does not show the green of frame 1.
        EXPECT_NE(PixelAt(*m_surface, 0, 0), Rgb(kColours[1]));
        CloseStream();

        // An uncompressed file needs no library: it shows, and is heard.
        OpenStream("toned.avi");
        ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
        m_now += 100;
        EXPECT_EQ(m_sample->Update(), S_OK);
        EXPECT_EQ(PixelAt(*m_surface, 0, 0), Rgb(kColours[1]));
        CloseStream();
        // The sound of the uncompressed file opens without the libraries.
        EXPECT_NE(OpenVideoSound(m_folder.Path("Data/Video/toned.avi"), &error), nullptr) << error;
    }
    // Found again, the libraries load for the next video.
    OpenStream("coded.avi");
    ASSERT_EQ(m_stream->SetState(StreamRunState::Running), S_OK);
    m_now += 150;
    ASSERT_EQ(m_sample->Update(), S_OK);
    EXPECT_EQ(PixelAt(*m_surface, 0, 0), Rgb(kColours[1]));
}
