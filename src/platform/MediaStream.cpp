/*
 * Plays a video file through a media graph and writes its frames into draw surfaces.
 * CreateMultiMediaStream makes a Stream, which must then be initialized, given a video and/or
 * audio PurposeStream, and opened on a file; OpenFile reads the file's header and renders the file
 * into a new graph. SetState runs or stops that graph, and StreamSample::Update then has the
 * Stream write the frame due at the graph's position into the sample's surface. PurposeStreams and
 * samples keep the Stream alive through its one reference count. Every entry point first returns
 * any failure planned for it in the system's table, and live streams and samples are counted
 * there.
 */
#include "platform/MediaStream.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/Embedding.h"
#include "platform/FileSystem.h"
#include "platform/HeadlessMedia.h"
#include "platform/System.h"
#include "platform/VideoDecoder.h"

namespace platform {
namespace {

// Keeps one slot in the failure table for each VideoFailure value, so indexing the table by any
// enum value stays in range.
static_assert(static_cast<std::size_t>(VideoFailure::Count) == kVideoFailureKinds,
              "the system plans each kind of failure");

std::array<HResult, kVideoFailureKinds>& Failures() { return GetSystem().videoFailures; }

std::size_t& LiveObjects() { return GetSystem().mediaCounts->videoObjects; }

// The AVI header lies at the start of the file; this much holds it even
// behind padding.
constexpr std::size_t kHeaderBytes = 1u << 16;

// Empty path gives E_INVALIDARG, a file that will not open gives kMediaFileNotFound, and a header
// that does not parse gives kMediaInvalidFile.
HResult ReadHeader(const std::u16string& path, VideoFileHeader& header)
{
    if (path.empty())
        return E_INVALIDARG;
    FileHandle file(OpenFile(NarrowText(path), "rb"));
    if (!file)
        return kMediaFileNotFound;
    std::vector<std::uint8_t> head(kHeaderBytes);
    // Shrinks the buffer to the bytes fread actually returned, so a file shorter than kHeaderBytes
    // is parsed at its true length.
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    return ReadVideoFileHeader(head.data(), head.size(), header) ? S_OK : kMediaInvalidFile;
}

class Stream;

// The video or audio stream of one multimedia stream.
class PurposeStream final : public MediaStream, public DrawMediaStream {
  public:
    PurposeStream(Stream* owner, StreamPurpose purpose, DrawDevice* device);

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    StreamPurpose GetPurpose() const override { return m_purpose; }
    HResult QueryDrawStream(DrawMediaStream** out) override;
    HResult GetFormat(DrawSurfaceDesc* desc) override;
    HResult CreateSample(DrawSurface* surface, StreamSample** out) override;

  private:
    // Not owned: the Stream owns this object through m_video or m_audio.
    Stream* m_owner; // shares the owner's count
    StreamPurpose m_purpose;
};

class Stream final : public MultiMediaStream {
  public:
    Stream() { CountVideoObject(+1); }

    std::uint32_t AddRef() override { return ++m_references; }
    // PurposeStreams and samples add and release references here, so the Stream is deleted only
    // when the last of them and its creator have let go.
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    // Only a null graph is supported, and a second call fails with E_FAIL.
    HResult Initialize(MediaGraph* graph) override
    {
        const HResult failure = VideoFailureOf(VideoFailure::Initialize);
        if (Failed(failure))
            return failure;
        if (graph)
            return E_NOTIMPL;
        if (m_initialized)
            return E_FAIL;
        m_initialized = true;
        return S_OK;
    }

    HResult AddMediaStream(DrawDevice* device, StreamPurpose purpose, std::uint32_t flags,
                           MediaStream** out) override
    {
        if (out)
            *out = nullptr;
        const bool audio = purpose == StreamPurpose::PrimaryAudio;
        const HResult failure = VideoFailureOf(audio ? VideoFailure::AddAudio : VideoFailure::AddVideo);
        if (Failed(failure))
            return failure;
        if (!m_initialized)
            return kStreamNotReady;
        // Audio takes no device and must ask for the default renderer.
        if (audio && (device || !(flags & kAddDefaultRenderer)))
            return E_INVALIDARG;
        std::unique_ptr<PurposeStream>& slot = audio ? m_audio : m_video;
        if (slot)
            return E_FAIL; // one stream of each purpose
        if (!audio) {
            if (!device)
                return E_INVALIDARG;
            // The stream keeps its own reference on the device and releases it in the destructor.
            device->AddRef();
            m_device = device;
        }
        slot.reset(new PurposeStream(this, purpose, device));
        if (out) {
            *out = slot.get();
            // The returned pointer's reference is counted on the Stream, because
            // PurposeStream::Release forwards there.
            AddRef();
        }
        return S_OK;
    }

    // Needs a purpose stream first. The header is read before any graph is made, so a missing or
    // bad file changes nothing.
    HResult OpenFile(const std::u16string& path) override
    {
        if (!m_video && !m_audio)
            return kStreamNotReady;
        VideoFileHeader header;
        HResult result = ReadHeader(path, header);
        if (Failed(result))
            return result;
        MediaGraph* graph = nullptr;
        result = CreateMediaGraph(&graph);
        if (Failed(result))
            return result;
        result = graph->RenderFile(path);
        if (Failed(result)) {
            graph->Release();
            return result;
        }
        // The old graph is released only after the new one has rendered, so a failed open leaves
        // the previous file in place.
        ReleaseGraph();
        m_graph = graph;
        m_header = header;
        m_path = path;
        m_decoder.reset();
        // Clears the cached frame so that a frame of the new file with the same index is still
        // converted.
        m_written = WrittenFrame{};
        if (!m_audio)
            Mute();
        m_state = StreamRunState::Stopped;
        return S_OK;
    }

    HResult GetMediaStream(StreamPurpose purpose, MediaStream** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        const HResult failure = VideoFailureOf(VideoFailure::GetMediaStream);
        if (Failed(failure))
            return failure;
        // Any purpose other than PrimaryAudio is looked up as video.
        PurposeStream* stream = purpose == StreamPurpose::PrimaryAudio ? m_audio.get() : m_video.get();
        if (!stream)
            return kNoSuchStream;
        *out = stream;
        AddRef();
        return S_OK;
    }

    HResult GetFilterGraph(MediaGraph** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        const HResult failure = VideoFailureOf(VideoFailure::GetFilterGraph);
        if (Failed(failure))
            return failure;
        if (!m_graph)
            return kStreamNotReady;
        // The caller receives its own reference and must release it.
        m_graph->AddRef();
        *out = m_graph;
        return S_OK;
    }

    // Any state other than Running stops the graph. m_state changes only when the graph's control
    // call succeeds.
    HResult SetState(StreamRunState state) override
    {
        const HResult failure = VideoFailureOf(VideoFailure::SetState);
        if (Failed(failure))
            return failure;
        if (!m_graph)
            return kStreamNotReady;
        MediaControl* control = nullptr;
        HResult result = m_graph->QueryInterface(MediaInterface::Control, reinterpret_cast<void**>(&control));
        if (Failed(result))
            return result;
        // The control reference is released whether or not Run or Stop succeeded.
        result = state == StreamRunState::Running ? control->Run() : control->Stop();
        control->Release();
        if (Failed(result))
            return result;
        m_state = state;
        // The decoder holds the video libraries: a stream has it only while
        // it runs.
        if (state == StreamRunState::Stopped)
            m_decoder.reset();
        else if (!m_decoder)
            OpenDecoder(m_path);
        // A decoder that fails to open still leaves the stream running, and WriteFrame then
        // delivers blank frames.
        return result;
    }

    StreamRunState GetState() const override { return m_state; }

    HResult GetTime(double* seconds) override { return Position(seconds, false); }
    HResult GetDuration(double* seconds) override { return Position(seconds, true); }

    bool HasAudio() const override { return m_audio != nullptr; }
    const VideoFileHeader& GetHeader() const override { return m_header; }

    void WriteFrame(DrawSurface* surface) override
    {
        double seconds = 0.0;
        // Converts microseconds to seconds. For example, 33333 µs per frame gives 0.033333 s, so
        // at 1.0 s of play FrameAt gets 30.0003 and shows frame 30.
        const double frameTime = m_header.microsecondsPerFrame / 1.0e6;
        // With no decoder, no frame time or no position, the surface still gets a frame, a blank
        // one.
        if (!m_decoder || frameTime <= 0.0 || Failed(GetTime(&seconds))) {
            surface->DeliverBlankFrame();
            return;
        }
        const std::uint32_t index = FrameAt(seconds / frameTime);
        // The game's frames come faster than the video's: a frame already
        // in the surface is not converted again.
        const bool written = surface == m_written.surface && index == m_written.index &&
                             surface->GetFrameCount() == m_written.count;
        // A cached frame skips ReadFrame but is still marked as delivered below. A failed read
        // blanks the surface and forgets the cache.
        if (!written && !m_decoder->ReadFrame(index, surface->GetBytes(), surface->GetPitch())) {
            surface->DeliverBlankFrame();
            m_written = WrittenFrame{};
            return;
        }
        surface->MarkFrameDelivered();
        m_written = WrittenFrame{surface, index, surface->GetFrameCount()};
    }

    // The frame due after `frames` frame times. A file that gives no frame
    // count plays on past any index a frame can have: its last frame shows.
    std::uint32_t FrameAt(double frames) const
    {
        // With a count of 100, last is 99: 150.7 frame times gives 99 and 12.9 gives 12.
        const std::uint32_t last =
            m_header.frameCount > 0 ? m_header.frameCount - 1 : std::numeric_limits<std::uint32_t>::max();
        // Written as a negated comparison so that NaN, as well as negatives, gives frame 0.
        if (!(frames >= 0.0))
            return 0;
        // The clamp also keeps the cast in range, since converting a double above the uint32 range
        // is undefined.
        return frames >= static_cast<double>(last) ? last : static_cast<std::uint32_t>(frames);
    }

    bool IsOpen() const { return m_graph != nullptr; }
    DrawDevice* GetDevice() const { return m_device; }

  private:
    // Private, so only Release can delete the Stream. The purpose streams and decoder are
    // destroyed after this body runs.
    ~Stream()
    {
        ReleaseGraph();
        if (m_device)
            m_device->Release();
        CountVideoObject(-1);
    }

    // Frames come from the file where the libraries decode it; a file
    // they do not still plays, with blank frames.
    void OpenDecoder(const std::u16string& path)
    {
        std::string hostPath;
        // Only a path that resolves to an existing host file gets a decoder, opened at the
        // header's frame size.
        if (ResolveExistingPath(NarrowText(path), hostPath))
            m_decoder = VideoDecoder::Open(hostPath, m_header.width, m_header.height, nullptr);
    }

    // A stream opened without its audio stream is not heard.
    void Mute()
    {
        BasicAudio* audio = nullptr;
        // A graph without an audio interface is left as it is.
        if (Failed(m_graph->QueryInterface(MediaInterface::Audio, reinterpret_cast<void**>(&audio))))
            return;
        audio->SetVolume(-10000);
        audio->Release();
    }

    void ReleaseGraph()
    {
        if (m_graph)
            m_graph->Release();
        m_graph = nullptr;
    }

    // The output is zeroed first, so a caller that ignores the result reads 0.
    HResult Position(double* seconds, bool duration)
    {
        if (!seconds)
            return E_INVALIDARG;
        *seconds = 0.0;
        if (!m_graph)
            return kStreamNotReady;
        MediaPosition* position = nullptr;
        HResult result =
            m_graph->QueryInterface(MediaInterface::Position, reinterpret_cast<void**>(&position));
        if (Failed(result))
            return result;
        result = duration ? position->GetDuration(seconds) : position->GetCurrentPosition(seconds);
        position->Release();
        return result;
    }

    // The creator's reference, which CreateMultiMediaStream hands out.
    std::uint32_t m_references = 1;
    bool m_initialized = false;
    std::unique_ptr<PurposeStream> m_video;
    std::unique_ptr<PurposeStream> m_audio;
    DrawDevice* m_device = nullptr;
    MediaGraph* m_graph = nullptr;
    VideoFileHeader m_header;
    std::u16string m_path;
    // Present only while the stream is not stopped and its file was found.
    std::unique_ptr<VideoDecoder> m_decoder;
    // The frame last converted into a surface. Its default, a null surface, matches no real
    // surface.
    struct WrittenFrame {
        const DrawSurface* surface = nullptr;
        std::uint32_t index = 0;
        std::uint32_t count = 0; // the surface's frame count after it
    };
    WrittenFrame m_written;
    StreamRunState m_state = StreamRunState::Stopped;
};

PurposeStream::PurposeStream(Stream* owner, StreamPurpose purpose, DrawDevice*)
    : m_owner(owner), m_purpose(purpose)
{
}

std::uint32_t PurposeStream::AddRef() { return m_owner->AddRef(); }
std::uint32_t PurposeStream::Release() { return m_owner->Release(); }

// Only the video stream gives the draw interface. It returns itself, with a reference counted on
// the owner.
HResult PurposeStream::QueryDrawStream(DrawMediaStream** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    const HResult failure = VideoFailureOf(VideoFailure::QueryDrawStream);
    if (Failed(failure))
        return failure;
    if (m_purpose != StreamPurpose::PrimaryVideo)
        return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
}

// The format is the header's size, always as X8R8G8B8, and needs an open file.
HResult PurposeStream::GetFormat(DrawSurfaceDesc* desc)
{
    if (!desc)
        return E_INVALIDARG;
    const HResult failure = VideoFailureOf(VideoFailure::GetFormat);
    if (Failed(failure))
        return failure;
    if (!m_owner->IsOpen())
        return kStreamNotReady;
    desc->width = m_owner->GetHeader().width;
    desc->height = m_owner->GetHeader().height;
    desc->format = PixelFormat::X8R8G8B8;
    return S_OK;
}

HResult PurposeStream::CreateSample(DrawSurface* surface, StreamSample** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    const HResult failure = VideoFailureOf(VideoFailure::CreateSample);
    if (Failed(failure))
        return failure;
    if (!surface || m_purpose != StreamPurpose::PrimaryVideo)
        return E_INVALIDARG;
    if (!m_owner->IsOpen())
        return kStreamNotReady;
    const VideoFileHeader& header = m_owner->GetHeader();
    const DrawSurfaceDesc& desc = surface->GetDesc();
    // A smaller surface is refused, since the decoder was opened at the header's frame size.
    if (desc.width < header.width || desc.height < header.height)
        return E_INVALIDARG;
    return MakeStreamSample(m_owner, surface, out);
}

} // namespace

HResult MakeStreamSample(MultiMediaStream* owner, DrawSurface* surface, StreamSample** out)
{
    if (!owner || !surface || !out)
        return E_INVALIDARG;
    // A failed allocation gives E_OUTOFMEMORY rather than throwing.
    StreamSample* sample = new (std::nothrow) StreamSample(owner, surface);
    if (!sample)
        return E_OUTOFMEMORY;
    *out = sample;
    return S_OK;
}

// The sample holds the stream and the surface, so neither is destroyed while it lives.
StreamSample::StreamSample(MultiMediaStream* owner, DrawSurface* surface) : m_owner(owner), m_surface(surface)
{
    m_owner->AddRef();
    m_surface->AddRef();
    CountVideoObject(+1);
}

StreamSample::~StreamSample()
{
    m_surface->Release();
    m_owner->Release();
    CountVideoObject(-1);
}

std::uint32_t StreamSample::Release()
{
    const std::uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// Returns kStreamEnded only when a positive duration is known and the position has reached it. If
// either query fails, the frame is still written.
HResult StreamSample::Update()
{
    if (m_owner->GetState() != StreamRunState::Running)
        return kStreamNotRunning;
    double position = 0.0;
    double duration = 0.0;
    if (Succeeded(m_owner->GetDuration(&duration)) && duration > 0.0 &&
        Succeeded(m_owner->GetTime(&position)) && position >= duration)
        return kStreamEnded;
    m_owner->WriteFrame(m_surface);
    return S_OK;
}

HResult CreateMultiMediaStream(MultiMediaStream** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    const HResult failure = VideoFailureOf(VideoFailure::CreateStream);
    if (Failed(failure))
        return failure;
    // The new stream starts with the single reference handed to the caller.
    Stream* stream = new (std::nothrow) Stream();
    if (!stream)
        return E_OUTOFMEMORY;
    *out = stream;
    return S_OK;
}

// A code stays in force until it is cleared. S_OK means no planned failure.
void SetVideoFailure(VideoFailure what, HResult code) { Failures()[static_cast<std::size_t>(what)] = code; }

void ClearVideoFailures() { Failures().fill(S_OK); }

HResult VideoFailureOf(VideoFailure what) { return Failures()[static_cast<std::size_t>(what)]; }

std::size_t CountLiveVideoObjects() { return LiveObjects(); }

// The cast through ptrdiff_t turns -1 into the size_t that wraps the count down by one.
void CountVideoObject(int change)
{
    LiveObjects() += static_cast<std::size_t>(static_cast<std::ptrdiff_t>(change));
}

} // namespace platform
