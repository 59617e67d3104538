/*
 * Provides a headless media graph that opens a sound or video file, measures its length from the
 * file's first and last bytes, and plays it. Playback goes through the installed music output, or
 * against a silent millisecond clock when there is none. RenderFile must succeed before Run, Pause
 * or Stop do anything. Each query of state, position or events first calls Update, which advances
 * the position and queues a single completion event. Planned failures are kept per kind in the
 * shared system object, as is the count of live graphs, and only WAVE, video and Ogg Vorbis files
 * are measured.
 */
#include "platform/MediaGraph.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "platform/Clock.h"
#include "platform/Embedding.h"
#include "platform/FileSystem.h"
#include "platform/VideoFile.h"
#include "platform/HeadlessMedia.h"
#include "platform/System.h"
#include "platform/MusicOutput.h"

namespace platform {
namespace {

static_assert(static_cast<std::size_t>(MediaFailure::Count) == kMediaFailureKinds,
              "the system plans each kind of failure");

// Kept in the system object, so a planned failure holds for every graph of the process.
std::array<HResult, kMediaFailureKinds>& Failures() { return GetSystem().mediaFailures; }

HResult FailureOf(MediaFailure what) { return Failures()[static_cast<std::size_t>(what)]; }

// Raised by each graph's constructor and lowered by its destructor; CountLiveMediaGraphs reads it.
std::size_t& LiveGraphs() { return GetSystem().mediaCounts->graphs; }

std::uint32_t U32At(const std::uint8_t* bytes, std::size_t at)
{
    // Little-endian, as RIFF and Ogg store their fields; the caller bounds-checks at+3.
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint64_t U64At(const std::uint8_t* bytes, std::size_t at)
{
    return static_cast<std::uint64_t>(U32At(bytes, at)) |
           (static_cast<std::uint64_t>(U32At(bytes, at + 4)) << 32);
}

// Returns false rather than reading past size when the tag would overrun the bytes.
bool HasTag(const std::uint8_t* bytes, std::size_t size, std::size_t at, const char* tag)
{
    const std::size_t length = std::strlen(tag);
    return at + length <= size && std::memcmp(bytes + at, tag, length) == 0;
}

// What a length is read from: the start and the end of a file and its
// size, so a long track is never read whole.
struct FileView {
    const std::uint8_t* head;
    std::size_t headSize;
    const std::uint8_t* tail;
    std::size_t tailSize;
    std::uint64_t fileSize;
};

// Up to 1 MiB from the start and 64 KiB from the end are read; a smaller file is read whole into
// each, so head and tail then overlap.
constexpr std::size_t kHeadBytes = 1u << 20;
constexpr std::size_t kTailBytes = 1u << 16;

// Block-coded encodings (MS and IMA ADPCM, GSM 6.10) pad their last block;
// the "fact" chunk gives the frames that are real.
bool PadsItsLastBlock(std::uint16_t formatTag)
{
    return formatTag == 0x02 || formatTag == 0x11 || formatTag == 0x31;
}

// Walks the chunks of a RIFF WAVE file for its rate and data length.
double WaveDuration(const FileView& file)
{
    const std::uint8_t* bytes = file.head;
    std::uint16_t formatTag = 0;
    std::uint32_t rate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint32_t factFrames = 0;
    // Skips the 12-byte RIFF header (tag, size, WAVE); each chunk is an 8-byte tag and size
    // followed by its body.
    std::uint64_t at = 12;
    while (at + 8 <= file.headSize) {
        const std::uint32_t chunkSize = U32At(bytes, static_cast<std::size_t>(at) + 4);
        const std::uint64_t data = at + 8;
        const std::size_t here = static_cast<std::size_t>(at);
        if (HasTag(bytes, file.headSize, here, "fmt ")) {
            // A format chunk too short for its rate fields, or cut off by the read head, makes the
            // file invalid.
            if (chunkSize < 16 || data + 16 > file.headSize)
                return -1.0;
            formatTag = static_cast<std::uint16_t>(bytes[data] | bytes[data + 1] << 8);
            rate = U32At(bytes, static_cast<std::size_t>(data) + 4);
            bytesPerSecond = U32At(bytes, static_cast<std::size_t>(data) + 8);
        } else if (HasTag(bytes, file.headSize, here, "fact") && chunkSize >= 4 &&
                   data + 4 <= file.headSize) {
            factFrames = U32At(bytes, static_cast<std::size_t>(data));
        } else if (HasTag(bytes, file.headSize, here, "data")) {
            // A data chunk before any format chunk, or one longer than the file, makes the file
            // invalid (-1).
            if (bytesPerSecond == 0 || data + chunkSize > file.fileSize)
                return -1.0;
            // For example, 88200 data bytes at 44100 bytes a second give 2.0 seconds.
            const double stored = static_cast<double>(chunkSize) / bytesPerSecond;
            if (!PadsItsLastBlock(formatTag) || factFrames == 0 || rate == 0)
                return stored;
            // The fact count can only shorten the length: 1.05 s of stored blocks with 22050 fact
            // frames at 22050 Hz gives 1.0 s.
            return std::min(stored, static_cast<double>(factFrames) / rate);
        }
        // Odd-sized chunks are followed by a pad byte, so a 3-byte chunk at 36 moves the walk to
        // 48.
        at = data + chunkSize + (chunkSize & 1u);
    }
    // Chunks beyond what was read say nothing either way.
    return at + 8 <= file.fileSize && file.headSize < file.fileSize ? 0.0 : -1.0;
}

// The first page carries the identification header with the sample
// rate; the last page's granule position counts the samples.
double OggVorbisDuration(const FileView& file)
{
    // The page header is 27 bytes, and its last byte (offset 26) counts the segment entries that
    // precede the first packet.
    constexpr std::size_t kPageHeader = 27;
    if (file.headSize < kPageHeader)
        return 0.0;
    const std::size_t packet = kPageHeader + file.head[26];
    // Every Ogg problem gives 0.0, an unknown length, never an invalid file.
    if (!HasTag(file.head, file.headSize, packet, "\x01vorbis") || packet + 16 > file.headSize)
        return 0.0;
    // The rate sits 12 bytes into the identification packet, after its type byte, the tag, the
    // version and the channel count.
    const std::uint32_t rate = U32At(file.head, packet + 12);
    if (rate == 0 || file.tailSize < kPageHeader)
        return 0.0;
    // Scans backward from the last offset where a whole page header fits, so the last page of the
    // tail is found first.
    for (std::size_t at = file.tailSize - kPageHeader + 1; at-- > 0;) {
        if (!HasTag(file.tail, file.tailSize, at, "OggS"))
            continue;
        const std::uint64_t granule = U64At(file.tail, at + 6);
        // All bits set means no packet ends on that page, which gives no sample count.
        if (granule == ~std::uint64_t{0})
            return 0.0;
        return static_cast<double>(granule) / rate;
    }
    return 0.0;
}

double DurationOf(const FileView& file)
{
    if (!file.head)
        return 0.0;
    // Zero means an unknown length, which RenderFile accepts; a negative value marks the file
    // invalid.
    if (HasTag(file.head, file.headSize, 0, "RIFF") && HasTag(file.head, file.headSize, 8, "WAVE"))
        return WaveDuration(file);
    if (IsVideoFile(file.head, file.headSize)) {
        VideoFileHeader header;
        // A video header that fails to parse makes the file invalid.
        return ReadVideoFileHeader(file.head, file.headSize, header) ? header.DurationSeconds() : -1.0;
    }
    if (HasTag(file.head, file.headSize, 0, "OggS"))
        return OggVorbisDuration(file);
    return 0.0;
}

// Reads the first and the last bytes of a file and measures it.
bool ReadEnds(const std::string& hostPath, std::vector<std::uint8_t>& head, std::vector<std::uint8_t>& tail,
              std::uint64_t& size)
{
    FileHandle file(std::fopen(hostPath.c_str(), "rb"));
    if (!file || !MeasureFile(file.get(), size))
        return false;
    // Clamped to the file size, so a 10-byte file gives a 10-byte head and a 10-byte tail.
    head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)));
    if (!head.empty() && std::fread(head.data(), 1, head.size(), file.get()) != head.size())
        return false;
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, kTailBytes);
    tail.resize(static_cast<std::size_t>(tailSize));
    if (tail.empty())
        return true;
    // Seeks back from the end by the tail's length; for a small file this rereads from the start.
    if (std::fseek(file.get(), -static_cast<long>(tailSize), SEEK_END) != 0)
        return false;
    return std::fread(tail.data(), 1, tail.size(), file.get()) == tail.size();
}

// All graph interfaces are implemented on one object, so every interface QueryInterface hands out
// shares one reference count.
class FilterGraph final : public HeadlessMediaGraph,
                          public MediaControl,
                          public MediaEvent,
                          public MediaPosition,
                          public BasicAudio {
  public:
    FilterGraph() { ++LiveGraphs(); }

    std::uint32_t AddRef() override { return ++m_references; }
    // The creator holds the first reference, and the last Release deletes the graph.
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HResult QueryInterface(MediaInterface id, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // Out is cleared first, so a refused query never leaves a stale pointer; a planned failure
        // for the interface is returned before the lookup.
        const HResult failure = FailureOf(QueryFailure(id));
        if (Failed(failure))
            return failure;
        switch (id) {
        case MediaInterface::Control:
            *out = static_cast<MediaControl*>(this);
            break;
        case MediaInterface::Event:
            *out = static_cast<MediaEvent*>(this);
            break;
        case MediaInterface::Position:
            *out = static_cast<MediaPosition*>(this);
            break;
        case MediaInterface::Audio:
            *out = static_cast<BasicAudio*>(this);
            break;
        }
        // Each interface handed out holds its own reference, which the caller releases.
        AddRef();
        return S_OK;
    }

    HResult RenderFile(const std::u16string& path) override
    {
        if (path.empty())
            return E_INVALIDARG;
        std::string hostPath;
        // A name that does not resolve to an existing host file, or a file that cannot be read,
        // answers file-not-found.
        if (!ResolveExistingPath(NarrowText(path), hostPath))
            return kMediaFileNotFound;
        std::vector<std::uint8_t> head;
        std::vector<std::uint8_t> tail;
        std::uint64_t size = 0;
        if (!ReadEnds(hostPath, head, tail, size))
            return kMediaFileNotFound;
        const double duration =
            DurationOf(FileView{head.data(), head.size(), tail.data(), tail.size(), size});
        // An empty file or a negative duration is invalid; the zero duration of an unrecognised
        // file is kept.
        if (size == 0 || duration < 0.0)
            return kMediaInvalidFile;
        // State changes only after the file is accepted, so a failed render leaves the graph as it
        // was.
        m_path = hostPath;
        m_duration = duration;
        // Runs after m_duration is set, so a decoded track can supply the length only when the
        // file gave none.
        OpenTrack(head);
        m_position = 0.0;
        m_state = MediaState::Stopped;
        m_completePosted = false;
        m_events.clear();
        return S_OK;
    }

    HResult Abort() override
    {
        ++m_abortCount;
        return S_OK;
    }

    const std::string& GetRenderedPath() const override { return m_path; }
    double GetDurationSeconds() const override { return m_duration; }
    bool IsDecoding() const override { return m_track != nullptr; }
    std::uint32_t GetAbortCount() const override { return m_abortCount; }

    HResult Run() override { return Enter(MediaState::Running); }
    HResult Pause() override { return Enter(MediaState::Paused); }
    HResult Stop() override { return Enter(MediaState::Stopped); }
    HResult GetState(MediaState* state) override
    {
        if (!state)
            return E_INVALIDARG;
        Update();
        *state = m_state;
        return S_OK;
    }

    HResult GetEvent(std::int32_t* code) override
    {
        if (!code)
            return E_INVALIDARG;
        Update();
        if (m_events.empty())
            return kMediaNoEvent;
        *code = m_events.front();
        m_events.pop_front();
        return S_OK;
    }

    HResult GetDuration(double* seconds) override
    {
        if (!seconds)
            return E_INVALIDARG;
        *seconds = m_duration;
        return S_OK;
    }
    HResult GetCurrentPosition(double* seconds) override
    {
        if (!seconds)
            return E_INVALIDARG;
        Update();
        *seconds = m_position;
        return S_OK;
    }
    HResult SetCurrentPosition(double seconds) override
    {
        // Written as !(seconds >= 0.0) so that NaN is refused too; with an unknown duration any
        // non-negative time is taken.
        if (!(seconds >= 0.0) || (m_duration > 0.0 && seconds > m_duration))
            return E_INVALIDARG;
        Update();
        // A failed seek is an error only when the track keeps the clock; for a video's sound the
        // frames keep it, so the position moves anyway.
        if (m_track && !m_track->Seek(seconds) && m_trackClocks)
            return E_FAIL;
        m_position = seconds;
        // A move lets the completion event be posted again.
        m_completePosted = false;
        return S_OK;
    }

    HResult SetVolume(std::int32_t volume) override
    {
        // Kept even with no track open, so OpenTrackOf applies it to a track opened later.
        if (volume < -10000 || volume > 0)
            return E_INVALIDARG;
        m_volume = volume;
        if (m_track)
            m_track->SetVolume(volume);
        return S_OK;
    }
    HResult GetVolume(std::int32_t* volume) override
    {
        if (!volume)
            return E_INVALIDARG;
        *volume = m_volume;
        return S_OK;
    }

  private:
    ~FilterGraph() { --LiveGraphs(); }

    // Audio, and any value outside the enumeration, map to the audio failure.
    static MediaFailure QueryFailure(MediaInterface id)
    {
        switch (id) {
        case MediaInterface::Control:
            return MediaFailure::QueryControl;
        case MediaInterface::Event:
            return MediaFailure::QueryEvent;
        case MediaInterface::Position:
            return MediaFailure::QueryPosition;
        case MediaInterface::Audio:
            break;
        }
        return MediaFailure::QueryAudio;
    }

    HResult Enter(MediaState state)
    {
        if (m_path.empty())
            return E_FAIL; // nothing rendered
        // Update comes first, so the time elapsed so far counts under the old state.
        Update();
        m_state = state;
        // A video's sound holds the video libraries: it is decoded only
        // while the video runs, from where it stands.
        if (m_videoSound && state == MediaState::Stopped)
            m_track.reset();
        // Pause keeps a video's track open and only Stop drops it; a reopened track resumes where
        // the silent clock has moved the position.
        if (m_videoSound && state == MediaState::Running && !m_track) {
            OpenVideoTrack();
            if (m_track)
                m_track->Seek(m_position);
        }
        if (!m_track)
            return S_OK;
        if (state == MediaState::Running)
            m_track->Play();
        else
            m_track->Pause();
        return S_OK;
    }

    // With a music output installed the track is decoded and heard, and
    // its clock is what has been heard. A file the decoder does not take
    // keeps the silent clock. A video's sound plays along its frames, which
    // keep the clock: a sound shorter than the video must not hold it.
    void OpenTrack(const std::vector<std::uint8_t>& head)
    {
        // The previous track is closed before the new file is examined.
        m_track.reset();
        m_videoSound = IsVideoFile(head.data(), head.size());
        if (!m_videoSound)
            OpenTrackOf(OpenSoundFile(m_path, nullptr));
    }

    void OpenVideoTrack() { OpenTrackOf(OpenVideoSound(m_path, nullptr)); }

    void OpenTrackOf(std::unique_ptr<PcmSource> samples)
    {
        // Without a music output or a decodable source, the graph stays on the silent clock.
        MusicOutput* output = GetMusicOutput();
        if (!output || !samples)
            return;
        m_track = output->OpenTrack(std::move(samples), nullptr);
        m_trackClocks = !m_videoSound;
        if (m_track && m_duration <= 0.0)
            m_duration = m_track->GetDuration();
        if (m_track)
            m_track->SetVolume(m_volume);
    }

    void Update()
    {
        const std::uint32_t now = Milliseconds();
        // Unsigned subtraction gives the true elapsed time even when the millisecond counter
        // wraps. The stamp moves on every call, so paused time is never counted later.
        const std::uint32_t elapsed = now - m_stamp;
        m_stamp = now;
        if (m_track && m_trackClocks) {
            UpdateFromTrack();
            return;
        }
        if (m_state != MediaState::Running)
            return;
        // On the silent clock, 1500 ms elapsed from 0.0 s moves to 1.5 s; a zero duration never
        // completes.
        m_position += elapsed / 1000.0;
        if (m_duration <= 0.0 || m_position < m_duration)
            return;
        m_position = m_duration;
        // Queued once; a seek or a new render clears the flag.
        if (!m_completePosted) {
            m_events.push_back(kMediaEventComplete);
            m_completePosted = true;
        }
    }

    void UpdateFromTrack()
    {
        // The position is what has been heard, clamped to the measured length.
        m_position = m_track->GetPosition();
        if (m_duration > 0.0)
            m_position = std::min(m_position, m_duration);
        // An ended track completes only while the graph runs.
        if (m_state != MediaState::Running || !m_track->HasEnded())
            return;
        if (m_duration > 0.0)
            m_position = m_duration;
        if (!m_completePosted) {
            m_events.push_back(kMediaEventComplete);
            m_completePosted = true;
        }
    }

    std::uint32_t m_references = 1;
    std::unique_ptr<MusicTrack> m_track;
    bool m_trackClocks = false;
    bool m_videoSound = false; // the track is opened only while running
    std::string m_path;
    double m_duration = 0.0;
    double m_position = 0.0;
    // Set at construction, so the first Update measures from creation.
    std::uint32_t m_stamp = Milliseconds();
    MediaState m_state = MediaState::Stopped;
    bool m_completePosted = false;
    std::deque<std::int32_t> m_events;
    std::int32_t m_volume = 0;
    std::uint32_t m_abortCount = 0;
};

} // namespace

// Bytes in memory serve as both head and tail, and their size as the file size.
double MediaDurationSeconds(const std::uint8_t* bytes, std::size_t size)
{
    return DurationOf(FileView{bytes, size, bytes, size, size});
}

HResult CreateMediaGraph(MediaGraph** graph)
{
    if (!graph)
        return E_INVALIDARG;
    *graph = nullptr;
    const HResult failure = FailureOf(MediaFailure::Create);
    if (Failed(failure))
        return failure;
    // The new graph carries the one reference the caller receives; a failed allocation gives
    // E_OUTOFMEMORY instead of an exception.
    FilterGraph* created = new (std::nothrow) FilterGraph();
    if (!created)
        return E_OUTOFMEMORY;
    *graph = created;
    return S_OK;
}

// A static cast with no check of the dynamic type; graphs made by CreateMediaGraph derive from
// HeadlessMediaGraph.
HeadlessMediaGraph* AsHeadless(MediaGraph* graph) { return static_cast<HeadlessMediaGraph*>(graph); }

// The code stays in force for every later call of that kind until cleared; one failure does not
// consume it.
void SetMediaFailure(MediaFailure what, HResult code) { Failures()[static_cast<std::size_t>(what)] = code; }

// S_OK in every slot turns all planned failures off.
void ClearMediaFailures() { Failures().fill(S_OK); }

std::size_t CountLiveMediaGraphs() { return LiveGraphs(); }

} // namespace platform
