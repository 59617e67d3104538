// Video files with their sound (AVI), read by the built-in reader or FFmpeg's libraries: the
// sound as the video's audio stream plays it, and the frames the player
// shows as its clock runs, for a few frames and after a long play.
#include "FuzzSupport.h"

#include "platform/Clock.h"
#include "platform/DrawSurface.h"
#include "platform/Embedding.h"
#include "platform/MediaStream.h"
#include "platform/PcmSource.h"
#include "support/VideoFiles.h"
#include "platform/System.h"

using namespace platform;

namespace {

// The player's clock during a run, read through the hook at 443. It is never reset between inputs,
// so it keeps growing by 40 a frame across the whole fuzzing run.
std::uint32_t g_now = 1000;

void ReadSound(const std::string& path)
{
    // A file the built-in reader cannot open as sound ends the sound part here; the video part
    // still runs on the same file.
    std::unique_ptr<PcmSource> sound = OpenVideoSound(path, nullptr);
    if (!sound)
        return;
    // 2 * 1024 samples give room for 1024 two-channel frames per read.
    std::vector<std::int16_t> frames(2 * 1024);
    // Reading stops when the stream is exhausted or after 64 blocks, so a long or endless stream
    // cannot stall the run.
    for (int reads = 0; reads < 64 && sound->Read(frames.data(), 1024) > 0; ++reads) {
    }
    // One read after seeking back to the start, so a read that follows a seek is exercised as
    // well.
    if (sound->Seek(0))
        sound->Read(frames.data(), 1024);
}

void PlayFrames(MultiMediaStream* stream, DrawDevice* device)
{
    MediaStream* video = nullptr;
    DrawMediaStream* draw = nullptr;
    DrawSurface* surface = nullptr;
    StreamSample* sample = nullptr;
    DrawSurfaceDesc desc;
    MediaGraph* graph = nullptr;
    void* position = nullptr;
    // Each step runs only if every step before it succeeded, because the && chain short-circuits.
    // Any pointer obtained before a failure is still released below.
    if (Succeeded(stream->GetMediaStream(StreamPurpose::PrimaryVideo, &video)) &&
        Succeeded(video->QueryDrawStream(&draw)) && Succeeded(draw->GetFormat(&desc)) &&
        Succeeded(device->CreateSurface(desc, &surface)) && Succeeded(draw->CreateSample(surface, &sample)) &&
        Succeeded(stream->SetState(StreamRunState::Running))) {
        // Before each of the four updates the clock moves 40 ahead, as a player showing frames in
        // turn would see it.
        for (int frame = 0; frame < 4; ++frame) {
            g_now += 40;
            sample->Update();
        }
        // Well over 2^32 us later, as a video left running for hours.
        if (Succeeded(stream->GetFilterGraph(&graph)) &&
            Succeeded(graph->QueryInterface(MediaInterface::Position, &position)) &&
            Succeeded(static_cast<MediaPosition*>(position)->SetCurrentPosition(5000.0)))
            sample->Update();
    }
    // Releases go in the reverse order of acquisition, and only for what was obtained, so an early
    // failure leaves nothing held.
    if (position)
        static_cast<MediaPosition*>(position)->Release();
    if (graph)
        graph->Release();
    if (sample)
        sample->Release();
    if (surface)
        surface->Release();
    if (draw)
        draw->Release();
    if (video)
        video->Release();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::vector<std::uint8_t> avi = videofiles::Avi(16, 8, 3, 40000);
    return {std::string(avi.begin(), avi.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteFuzzFile("Data/Video/input.avi", data, size);
    // The sound reader takes the full path under the fuzz root, while the stream below opens the
    // Windows-style relative path.
    ReadSound(FuzzRoot() + "/Data/Video/input.avi");

    // Until the function returns, the system clock answers with g_now, so frame timing depends on
    // nothing but the updates above.
    platform::HookOverride<&platform::System::clock> clock([] { return g_now; });
    DrawDevice* device = nullptr;
    MultiMediaStream* stream = nullptr;
    if (Succeeded(CreateDrawDevice(&device)) && Succeeded(CreateMultiMediaStream(&stream)) &&
        Succeeded(stream->Initialize(nullptr)) &&
        Succeeded(stream->AddMediaStream(device, StreamPurpose::PrimaryVideo, 0, nullptr)) &&
        Succeeded(stream->OpenFile(WidenText("Data\\Video\\input.avi"))))
        PlayFrames(stream, device);
    // The stream is released before the device it was given at 446.
    if (stream)
        stream->Release();
    if (device)
        device->Release();
    return 0;
}
