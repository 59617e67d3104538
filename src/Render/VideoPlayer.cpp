/*
 * Plays a video file from the video folder into a texture that the texture library shows on
 * materials, running as a task. PlayFile builds the draw device and media streams, opens the file,
 * and makes a texture with power-of-two sides larger than the frame. It then takes control,
 * position and audio from the filter graph, leaves the stream stopped and publishes the texture.
 * Step starts the stream on its first call, then reads one sample per call into the frame surface
 * and copies it into the texture, rewinding at the end. Each failure is reported with a source
 * line taken from m_site.
 */
#include "Render/VideoPlayer.h"

#include <cmath>
#include <cstring>

#include "Render/PRender.h"
#include "Render/PTexture.h"
#include "Render/RenderImports.h"
#include "Render/TextureLibrary.h"
#include "core/GameSettings.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/SoundVolume.h"
#include "core/Singletons.h"
#include "platform/DrawSurface.h"
#include "platform/Embedding.h"
#include "platform/GraphicsDevice.h"
#include "platform/MediaGraph.h"
#include "platform/MediaStream.h"
#include "platform/Texture.h"

namespace {

// Takes the pointer by reference, so a second call on the same member does nothing.
template <class Interface> void ReleaseAndClear(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

void* MainWindow()
{
    CPKernel* kernel = GetRenderImports().kernel;
    return kernel ? kernel->GetMainWindow() : nullptr;
}

// Keeps the top 5, 6 and 5 bits of the red, green and blue bytes of a 32-bit pixel. For example,
// 0x00FF8040 gives red 31, green 32 and blue 8, packed as 0xFC08.
std::uint16_t To565(std::uint32_t pixel)
{
    const std::uint32_t red = (pixel >> 19) & 0x1Fu;
    const std::uint32_t green = (pixel >> 10) & 0x3Fu;
    const std::uint32_t blue = (pixel >> 3) & 0x1Fu;
    return static_cast<std::uint16_t>((red << 11) | (green << 5) | blue);
}

} // namespace

CPVideoPlayer::~CPVideoPlayer()
{
    ReleaseStreams();
    // Without a texture, no library entry can be showing one.
    if (!m_texture)
        return;
    // Materials must not go on showing a frame that is gone.
    if (CPTextureLibrary* library = GetRenderImports().textures) {
        CPTexture* entry = library->FindTexture(m_site.textureKey);
        // The entry is detached only while it still holds this player's texture.
        if (entry && entry->GetTexture() == m_texture)
            entry->ShowVideo(nullptr, m_site.textureName);
    }
    ReleaseAndClear(m_texture);
}

// The least power of two greater than n, and at least 2. For 320, rest takes 8 steps (160 down to
// 1), so power becomes 2 << 8 = 512. An n below 2 gives 2.
std::int32_t CPVideoPlayer::NextPowerOfTwo(std::int32_t n)
{
    std::int32_t power = 2;
    for (std::uint32_t rest = static_cast<std::uint32_t>(n < 2 ? 0 : n) >> 1; rest != 0; rest >>= 1)
        power <<= 1;
    return power;
}

float CPVideoPlayer::GetSoundVolume() { return ::GetSoundVolume(); }

// Silence grows as the fourth power of (1 - volume). Volume 1 gives 0, volume 0.5 gives 0.0625 *
// -7000, truncated to -437, and volume 0 gives -7000.
std::int32_t CPVideoPlayer::VolumeFor(float soundVolume)
{
    const double quiet = 1.0 - static_cast<double>(soundVolume);
    return static_cast<std::int32_t>(quiet * quiet * quiet * quiet * -7000.0);
}

void CPVideoPlayer::ReleaseStreams()
{
    // Step ends the task while m_ready is false, so clearing it first keeps any Step from using
    // the released objects.
    m_ready = false;
    // The interfaces taken from the graph and the stream go before m_stream, and m_drawDevice goes
    // last.
    ReleaseAndClear(m_audio);
    ReleaseAndClear(m_control);
    ReleaseAndClear(m_position);
    ReleaseAndClear(m_sample);
    ReleaseAndClear(m_drawStream);
    ReleaseAndClear(m_videoStream);
    ReleaseAndClear(m_stream);
    ReleaseAndClear(m_frameSurface);
    ReleaseAndClear(m_drawDevice);
}

// Returns result unchanged, so callers can report and return it in a single statement.
HResult CPVideoPlayer::Fail(int line, HResult result)
{
    ReportDXError(m_site.sourceName, line, result);
    return result;
}

HResult CPVideoPlayer::InitStreams()
{
    HResult result = platform::CreateDrawDevice(&m_drawDevice);
    if (Failed(result))
        return Fail(m_site.createDrawDevice, result);
    // The draw device is tied to the kernel's main window, or to null when there is no kernel.
    result = m_drawDevice->SetCooperativeLevel(MainWindow(), platform::kDrawNormalCooperation);
    if (Failed(result))
        return Fail(m_site.cooperativeLevel, result);
    result = platform::CreateMultiMediaStream(&m_stream);
    if (Failed(result))
        return Fail(m_site.createStream, result);
    result = m_stream->Initialize(nullptr);
    if (Failed(result))
        return Fail(m_site.initializeStream, result);
    // With m_noSound set, the stream gets no audio track, and QueryGraph later skips the audio
    // interface.
    if (!m_noSound) {
        result = m_stream->AddMediaStream(nullptr, platform::StreamPurpose::PrimaryAudio,
                                          platform::kAddDefaultRenderer, nullptr);
        if (Failed(result))
            return Fail(m_site.addAudio, result);
    }
    // Video frames go through m_drawDevice, which later makes the frame surface.
    result = m_stream->AddMediaStream(m_drawDevice, platform::StreamPurpose::PrimaryVideo, 0, nullptr);
    if (Failed(result))
        return Fail(m_site.addVideo, result);
    return result;
}

HResult CPVideoPlayer::Init()
{
    ReleaseStreams();
    const HResult result = InitStreams();
    // Failing part way leaves nothing half-built: everything made so far is released.
    if (Failed(result))
        ReleaseStreams();
    return result;
}

HResult CPVideoPlayer::PlayFile(const std::string& name, bool noSound)
{
    m_noSound = noSound ? 1 : 0;
    m_status = 0;
    m_ready = false;
    // This first Init's failure is reported as a failure of the whole play.
    HResult result = Init();
    if (Failed(result))
        return Fail(m_site.init, result);
    CPRender* render = GetRenderImports().render;
    m_device = render ? render->GetDevice() : nullptr;
    if (!m_device) {
        LogLine(std::string("Video \"") + name + "\" cannot play: there is no graphics device");
        ReleaseStreams();
        return E_FAIL;
    }
    Init();

    const std::string path = std::string(kVideoFolder) + "\\" + name;
    if (path.size() >= kMaxPath) {
        LogLine("Video file name \"" + path + "\" is too long");
        return E_INVALIDARG;
    }
    // A failed Init releases everything, so a null stream is how a failed second Init shows up
    // here.
    if (!m_stream) {
        LogLine("Video \"" + path + "\" cannot be played: its streams could not be made");
        return E_FAIL;
    }
    result = OpenStreams(platform::WidenText(path));
    if (Failed(result)) {
        LogLine("Video \"" + path + "\" cannot be played");
        return result;
    }
    // The stream stays stopped until the first Step starts it and sets m_status to 1.
    m_status = 0;
    Publish();
    m_ready = true;
    return result;
}

HResult CPVideoPlayer::OpenStreams(const std::u16string& path)
{
    HResult result = m_stream->OpenFile(path);
    if (Failed(result))
        return Fail(m_site.openFile, result);
    result = m_stream->GetMediaStream(platform::StreamPurpose::PrimaryVideo, &m_videoStream);
    if (Failed(result))
        return Fail(m_site.getMediaStream, result);
    result = m_videoStream->QueryDrawStream(&m_drawStream);
    if (Failed(result))
        return Fail(m_site.queryDrawStream, result);
    platform::DrawSurfaceDesc desc;
    result = m_drawStream->GetFormat(&desc);
    if (Failed(result))
        return Fail(m_site.getFormat, result);

    // The surface and sample are remade for each file, because the format can differ from file to
    // file.
    ReleaseAndClear(m_frameSurface);
    result = m_drawDevice->CreateSurface(desc, &m_frameSurface);
    if (Failed(result))
        return Fail(m_site.createSurface, result);
    m_sourceLeft = 0;
    m_sourceTop = 0;
    // The source rectangle is the frame size. CopyFrame copies only that much into the possibly
    // larger texture.
    m_sourceRight = static_cast<std::int32_t>(desc.width);
    m_sourceBottom = static_cast<std::int32_t>(desc.height);

    ReleaseAndClear(m_sample);
    result = m_drawStream->CreateSample(m_frameSurface, &m_sample);
    if (Failed(result))
        return Fail(m_site.createSample, result);

    result = MakeTexture(NextPowerOfTwo(m_sourceRight), NextPowerOfTwo(m_sourceBottom));
    if (Failed(result))
        return result;
    result = QueryGraph();
    if (Failed(result))
        return result;
    result = m_stream->SetState(platform::StreamRunState::Stopped);
    if (Failed(result))
        return Fail(m_site.setState, result);
    return result;
}

HResult CPVideoPlayer::MakeTexture(std::int32_t width, std::int32_t height)
{
    // The depth setting picks the pixel format: 32 gives X8R8G8B8, and any other value gives
    // R5G6B5.
    const std::int32_t depth = GetGameSettings().videoPlayerValue;
    // A texture of a device that is no longer the renderer's cannot be drawn.
    if (m_texture && m_texture->GetDevice() == m_device && m_textureDepth == depth &&
        m_textureWidth == width && m_textureHeight == height)
        return S_OK;
    ReleaseAndClear(m_texture);
    m_textureWidth = width;
    m_textureHeight = height;
    m_textureDepth = depth;
    const platform::PixelFormat format =
        depth == 32 ? platform::PixelFormat::X8R8G8B8 : platform::PixelFormat::R5G6B5;
    const HResult result =
        m_device->CreateTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1, 0,
                                format, platform::ResourcePool::Managed, &m_texture);
    // The library must never show the texture just released.
    Publish();
    if (Failed(result))
        return Fail(m_site.createTexture, result);
    return result;
}

HResult CPVideoPlayer::QueryGraph()
{
    platform::MediaGraph* graph = nullptr;
    HResult result = m_stream->GetFilterGraph(&graph);
    if (Failed(result))
        return Fail(m_site.getFilterGraph, result);
    // Holds the graph reference so that every return below releases it.
    struct GraphReference {
        platform::MediaGraph* graph;
        ~GraphReference() { graph->Release(); }
    } held{graph};

    ReleaseAndClear(m_control);
    ReleaseAndClear(m_position);
    ReleaseAndClear(m_audio);
    result = graph->QueryInterface(platform::MediaInterface::Control, reinterpret_cast<void**>(&m_control));
    if (Failed(result))
        return Fail(m_site.queryControl, result);
    result = graph->QueryInterface(platform::MediaInterface::Position, reinterpret_cast<void**>(&m_position));
    if (Failed(result))
        return Fail(m_site.queryPosition, result);
    // Without sound there is no audio interface, and no volume is set.
    if (m_noSound)
        return result;
    result = graph->QueryInterface(platform::MediaInterface::Audio, reinterpret_cast<void**>(&m_audio));
    if (Failed(result))
        return Fail(m_site.queryAudio, result);
    result = m_audio->SetVolume(VolumeFor(GetSoundVolume()));
    if (Failed(result))
        return Fail(m_site.putVolume, result);
    return result;
}

void CPVideoPlayer::Publish()
{
    CPTextureLibrary* library = GetRenderImports().textures;
    if (!library) {
        LogLine(std::string("No texture library to show \"") + m_site.textureName + "\" in");
        return;
    }
    library->PublishVideoTexture(m_site.textureKey, m_site.textureName, m_texture);
}

void CPVideoPlayer::Step()
{
    // Nothing to show after a play that failed half way.
    if (!m_ready) {
        // End stops the stream if one exists and ends the task, so a failed play costs one Step.
        End();
        return;
    }
    if (m_status == 0) {
        const HResult result = m_stream->SetState(platform::StreamRunState::Running);
        if (Failed(result)) {
            LogLine(std::string("Video of \"") + m_site.textureName + "\" cannot be started");
            End();
            return;
        }
        m_status = 1;
    }
    const HResult result = m_sample->Update();
    // At the end of the stream the position is rewound to 0. The task ends only when there is no
    // position interface or the rewind fails.
    if (result == platform::kStreamEnded) {
        // Shown on a material, a video plays on from the start until the
        // script stops it.
        if (!m_position || Failed(m_position->SetCurrentPosition(0.0)))
            End();
        return;
    }
    if (Failed(result)) {
        LogLine(std::string("Video of \"") + m_site.textureName + "\" stopped: a frame cannot be read");
        End();
        return;
    }
    CopyFrame();
}

void CPVideoPlayer::End()
{
    if (m_stream)
        m_stream->SetState(platform::StreamRunState::Stopped);
    m_status = 0;
    CPTask::End();
}

void CPVideoPlayer::CopyFrame()
{
    // Nothing is copied when either the texture or the frame surface is missing.
    if (!m_texture || !m_frameSurface)
        return;
    const platform::PixelRect rect{0, 0, m_sourceRight, m_sourceBottom};
    platform::LockedRect locked;
    // Only the frame's rectangle is locked, so texels beyond it are left as they were.
    if (Failed(m_texture->LockRect(0, &locked, &rect, 0)))
        return;
    const std::uint8_t* source = m_frameSurface->GetBytes();
    const std::uint32_t sourcePitch = m_frameSurface->GetPitch();
    auto* target = static_cast<std::uint8_t*>(locked.bits);
    // The surface is read at 4 bytes a pixel. A 32-bit texture takes each row whole; any other
    // format is packed pixel by pixel to 16 bits.
    const bool wide = m_texture->GetFormat() == platform::PixelFormat::X8R8G8B8;
    for (std::int32_t y = 0; y < m_sourceBottom; ++y) {
        const std::uint8_t* row = source + static_cast<std::size_t>(y) * sourcePitch;
        std::uint8_t* out = target + static_cast<std::ptrdiff_t>(y) * locked.pitch;
        if (wide) {
            // Each row is addressed by its own pitch on both sides, because either side may pad
            // its rows beyond the pixels.
            std::memcpy(out, row, static_cast<std::size_t>(m_sourceRight) * 4);
            continue;
        }
        for (std::int32_t x = 0; x < m_sourceRight; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            const std::uint16_t packed = To565(pixel);
            std::memcpy(out + x * 2, &packed, 2);
        }
    }
    m_texture->UnlockRect(0);
}
