/*
 * Tests the media-length reader and the headless media graph. MediaDurationSeconds is given WAV,
 * Ogg and ID3-prefixed bytes built in memory. The graph renders files from a scratch data root,
 * plays against a clock the test controls, reports completion, holds its volume and shares its
 * life with the interfaces queried from it. The fixture makes the scratch folder the data root,
 * replaces the system clock with one that returns m_now so tests move time by adding to it, and
 * creates a graph. TearDown releases the graph, drops the clock override and clears injected
 * failures, so nothing carries over into the next test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <optional>

#include "platform/Clock.h"
#include "platform/Embedding.h"
#include "platform/MediaGraph.h"
#include "support/ScratchFolder.h"
#include "support/WaveFiles.h"
#include "platform/HeadlessMedia.h"
#include "platform/System.h"

using namespace platform;

namespace {

// An Ogg stream of two pages: the first with a Vorbis identification
// header giving the rate, the last with the granule position.
std::vector<std::uint8_t> MakeOgg(std::uint32_t rate, std::uint64_t lastGranule)
{
    std::vector<std::uint8_t> bytes;
    // Each page has a 27-byte header, "OggS", version, flags, the 64-bit granule as low then high
    // halves, serial, sequence and checksum, plus a one-entry segment table, 28 bytes in all. The
    // single lacing byte limits a packet to 255 bytes; the packets here are 30 and 20.
    auto page = [&bytes](std::uint64_t granule, const std::vector<std::uint8_t>& packet) {
        const char* capture = "OggS";
        bytes.insert(bytes.end(), capture, capture + 4);
        bytes.push_back(0); // version
        bytes.push_back(0); // flags
        AppendU32(bytes, static_cast<std::uint32_t>(granule));
        AppendU32(bytes, static_cast<std::uint32_t>(granule >> 32));
        AppendU32(bytes, 1); // serial
        AppendU32(bytes, 0); // sequence
        AppendU32(bytes, 0); // checksum
        bytes.push_back(1);  // one segment
        bytes.push_back(static_cast<std::uint8_t>(packet.size()));
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    };
    // A Vorbis identification packet: type 1 and "vorbis", a zero 32-bit version, two channels,
    // then the rate, zero-padded to 30 bytes.
    std::vector<std::uint8_t> identification = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    AppendU32(identification, rate);
    identification.resize(30, 0);
    page(0, identification);
    page(lastGranule, std::vector<std::uint8_t>(20, 0x11));
    return bytes;
}

double Duration(const std::vector<std::uint8_t>& bytes)
{
    return MediaDurationSeconds(bytes.data(), bytes.size());
}

template <class Interface> Interface* Query(MediaGraph* graph, MediaInterface id)
{
    void* out = nullptr;
    EXPECT_EQ(graph->QueryInterface(id, &out), S_OK);
    return static_cast<Interface*>(out);
}

class MediaGraphTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_folder.UseAsDataRoot();
        m_clock.emplace([this] { return m_now; });
        ASSERT_EQ(CreateMediaGraph(&m_graph), S_OK);
    }
    void TearDown() override
    {
        if (m_graph)
            m_graph->Release();
        m_clock.reset();
        ClearMediaFailures();
    }

    ScratchFolder m_folder;
    std::uint32_t m_now = 100;
    MediaGraph* m_graph = nullptr;

  private:
    std::optional<platform::HookOverride<&platform::System::clock>> m_clock;
};

} // namespace

TEST(MediaDurationTest, LengthComesFromWhatTheFormatStates)
{
    // 22050 bytes a second (8-bit mono): 44100 bytes last two seconds.
    EXPECT_DOUBLE_EQ(Duration(MakeWave(1, 22050, 8, std::vector<std::uint8_t>(44100, 0x80))), 2.0);
    // 16-bit stereo at 11025: 44100 bytes a second.
    EXPECT_DOUBLE_EQ(Duration(MakeWave(2, 11025, 16, std::vector<std::uint8_t>(11025, 0))), 0.25);
    // The last granule counts samples per channel, so 132300 / 44100 gives 3.0 seconds.
    EXPECT_DOUBLE_EQ(Duration(MakeOgg(44100, 132300)), 3.0);
    // GSM 6.10 codes blocks of 320 frames in 65 bytes: four blocks hold the
    // 1000 frames the "fact" chunk counts, 0.125 s at 8000 a second, not
    // the 0.16 s of the padded last block.
    std::vector<std::uint8_t> gsmFormat;
    // The format record's fields: tag 0x31, one channel, 8000 samples a second, 1625 bytes a
    // second (25 blocks of 65), block align 65, zero bits per sample, two extra bytes, 320 samples
    // per block. 260 data bytes are four 65-byte blocks.
    for (std::uint16_t field : {0x31, 1})
        AppendU16(gsmFormat, field);
    for (std::uint32_t field : {8000, 1625})
        AppendU32(gsmFormat, field);
    for (std::uint16_t field : {65, 0, 2, 320})
        AppendU16(gsmFormat, field);
    std::vector<std::uint8_t> count;
    AppendU32(count, 1000);
    const std::vector<std::uint8_t> gsm =
        RiffBuilder().Chunk("fmt ", gsmFormat).Chunk("fact", count).Chunk("data", RampBytes(260)).Build();
    EXPECT_DOUBLE_EQ(Duration(gsm), 0.125);
    // PCM data holds its frames exactly, whatever a "fact" chunk says.
    const std::vector<std::uint8_t> pcm = RiffBuilder()
                                              .Chunk("fmt ", FormatRecord(1, 1, 22050, 8))
                                              .Chunk("fact", count)
                                              .Chunk("data", std::vector<std::uint8_t>(44100, 0x80))
                                              .Build();
    EXPECT_DOUBLE_EQ(Duration(pcm), 2.0);
    // Bytes that start with an ID3 tag give 0.0, an unknown length, not the -1.0 of a broken file.
    EXPECT_DOUBLE_EQ(Duration({'I', 'D', '3', 4, 0, 0, 0, 0}), 0.0); // says nothing we read

    std::vector<std::uint8_t> cut = MakeWave(1, 22050, 8, std::vector<std::uint8_t>(100, 0x80));
    // Cutting off the last 10 bytes leaves the data chunk declaring more bytes than the file
    // holds, which gives -1.0.
    cut.resize(cut.size() - 10);
    EXPECT_DOUBLE_EQ(Duration(cut), -1.0);
    const std::vector<std::uint8_t> noFormat = RiffBuilder().Chunk("data", {1, 2}).Build();
    EXPECT_DOUBLE_EQ(Duration(noFormat), -1.0);
}

TEST_F(MediaGraphTest, RendersOnlyFilesThatExistAndHoldSomething)
{
    m_folder.Write("Data/Music/empty.ogg", std::string());
    m_folder.Write("Data/Music/Track.ogg", MakeOgg(44100, 44100));
    EXPECT_EQ(m_graph->RenderFile(u""), E_INVALIDARG);
    // Empty paths, missing files and empty files each get their own error. Backslashes and a
    // different letter case still find the file written with slashes.
    EXPECT_EQ(m_graph->RenderFile(WidenText("Data\\Music\\none.ogg")), kMediaFileNotFound);
    EXPECT_EQ(m_graph->RenderFile(WidenText("Data\\Music\\empty.ogg")), kMediaInvalidFile);
    ASSERT_EQ(m_graph->RenderFile(WidenText("data\\music\\TRACK.OGG")), S_OK);
    EXPECT_EQ(AsHeadless(m_graph)->GetRenderedPath(), m_folder.Path("Data/Music/Track.ogg"));
    EXPECT_DOUBLE_EQ(AsHeadless(m_graph)->GetDurationSeconds(), 1.0);
}

TEST_F(MediaGraphTest, LongTracksAreMeasuredFromTheirEnds)
{
    // Larger than what is read from either end of a file.
    m_folder.Write("Data/Music/long.wav",
                   MakeWave(1, 22050, 8, std::vector<std::uint8_t>(3 * 22050 * 100, 0x80)));
    ASSERT_EQ(m_graph->RenderFile(WidenText("Data\\Music\\long.wav")), S_OK);
    EXPECT_DOUBLE_EQ(AsHeadless(m_graph)->GetDurationSeconds(), 300.0);

    // The granule position of the last page, megabytes after the first.
    std::vector<std::uint8_t> ogg = MakeOgg(44100, 44100 * 240);
    // The last 48 bytes are the whole last page. Padding to 3 MiB with 0x22 and then adding the
    // page again puts the granule at the very end, megabytes from the identification page; 44100 ×
    // 240 / 44100 = 240 seconds.
    const std::vector<std::uint8_t> last(ogg.end() - 48, ogg.end());
    ogg.resize(ogg.size() - 48); // the last page: 28 header bytes, 20 of packet
    ogg.resize(3u << 20, 0x22);
    ogg.insert(ogg.end(), last.begin(), last.end());
    m_folder.Write("Data/Music/long.ogg", ogg);
    ASSERT_EQ(m_graph->RenderFile(WidenText("Data\\Music\\long.ogg")), S_OK);
    EXPECT_DOUBLE_EQ(AsHeadless(m_graph)->GetDurationSeconds(), 240.0);
}

TEST_F(MediaGraphTest, RunningTrackReachesItsEndAndSaysSoOnce)
{
    // 2000 bytes of 8-bit mono at 1000 a second last 2 seconds. Adding 500 to m_now reads back as
    // 0.5 s, so the clock counts milliseconds.
    m_folder.Write("Data/Music/a.wav", MakeWave(1, 1000, 8, std::vector<std::uint8_t>(2000, 0x80)));
    auto* control = Query<MediaControl>(m_graph, MediaInterface::Control);
    auto* events = Query<MediaEvent>(m_graph, MediaInterface::Event);
    auto* position = Query<MediaPosition>(m_graph, MediaInterface::Position);
    EXPECT_EQ(control->Run(), E_FAIL); // nothing rendered yet
    ASSERT_EQ(m_graph->RenderFile(WidenText("Data\\Music\\a.wav")), S_OK);
    ASSERT_EQ(control->Run(), S_OK);

    double seconds = 0.0;
    std::int32_t code = 0;
    m_now += 500;
    ASSERT_EQ(position->GetCurrentPosition(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 0.5);
    ASSERT_EQ(control->Pause(), S_OK);
    // Paused time does not count: ten seconds later the position is still 0.5, and no event has
    // been raised.
    m_now += 10000;
    ASSERT_EQ(position->GetCurrentPosition(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 0.5);
    EXPECT_EQ(events->GetEvent(&code), kMediaNoEvent);

    ASSERT_EQ(control->Run(), S_OK);
    // 0.5 + 1.6 = 2.1 seconds, past the 2-second end, so completion is reported once and the
    // position stops at 2.0.
    m_now += 1600;
    ASSERT_EQ(events->GetEvent(&code), S_OK);
    EXPECT_EQ(code, kMediaEventComplete);
    EXPECT_EQ(events->GetEvent(&code), kMediaNoEvent);
    ASSERT_EQ(position->GetCurrentPosition(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 2.0);

    // Back to the start, the track plays and ends again.
    EXPECT_EQ(position->SetCurrentPosition(2.5), E_INVALIDARG);
    ASSERT_EQ(position->SetCurrentPosition(0.0), S_OK);
    m_now += 2000;
    EXPECT_EQ(events->GetEvent(&code), S_OK);
    control->Release();
    events->Release();
    position->Release();
}

TEST_F(MediaGraphTest, VolumeStaysInTheDeviceRange)
{
    auto* audio = Query<BasicAudio>(m_graph, MediaInterface::Audio);
    // 1 and -10001 are one step outside each end of 0..-10000, and both are refused.
    EXPECT_EQ(audio->SetVolume(1), E_INVALIDARG);
    EXPECT_EQ(audio->SetVolume(-10001), E_INVALIDARG);
    ASSERT_EQ(audio->SetVolume(-437), S_OK);
    std::int32_t volume = 0;
    ASSERT_EQ(audio->GetVolume(&volume), S_OK);
    EXPECT_EQ(volume, -437);
    audio->Release();
}

TEST_F(MediaGraphTest, InterfacesShareTheGraphsLifeAndFailuresCanBeArranged)
{
    const std::size_t before = CountLiveMediaGraphs();
    auto* control = Query<MediaControl>(m_graph, MediaInterface::Control);
    // The queried control holds its own reference, so the graph stays counted as live until the
    // control is released too.
    m_graph->Release();
    m_graph = nullptr;
    EXPECT_EQ(CountLiveMediaGraphs(), before); // the control still holds it
    control->Release();
    EXPECT_EQ(CountLiveMediaGraphs(), before - 1);

    // An injected failure stays in force until it is set back to S_OK; a failed create leaves the
    // out pointer null.
    SetMediaFailure(MediaFailure::Create, E_OUTOFMEMORY);
    MediaGraph* graph = nullptr;
    EXPECT_EQ(CreateMediaGraph(&graph), E_OUTOFMEMORY);
    EXPECT_EQ(graph, nullptr);
    SetMediaFailure(MediaFailure::Create, S_OK);
    ASSERT_EQ(CreateMediaGraph(&m_graph), S_OK);
    // The Position query fails with the injected code and clears the out pointer.
    SetMediaFailure(MediaFailure::QueryPosition, E_NOINTERFACE);
    void* out = nullptr;
    EXPECT_EQ(m_graph->QueryInterface(MediaInterface::Position, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}
