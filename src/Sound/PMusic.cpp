/*
 * Plays one music track at a time from the music folder through a media graph. Play stops any
 * previous track, then builds a graph with control, event, position and audio interfaces, renders
 * the file, applies the stored volume, runs it and keeps the player listed as a kernel task. Each
 * Step drains the graph's events, and on completion OnTrackEnd either seeks back to zero and runs
 * again or stops. Stop and End release every interface and the graph, so Play can rebuild them
 * from nothing.
 */
#include "Sound/PMusic.h"

#include "Sound/VolumeLaw.h"
#include "core/GameSettings.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "platform/Embedding.h"
#include "platform/ErrorText.h"
#include "platform/MediaGraph.h"
#include "Sound/SoundImports.h"

namespace {

constexpr const char* kSourceName = "Sound\\PMusic";
constexpr int kLineQueryControl = 55;
constexpr int kLineQueryEvent = 56;
constexpr int kLineQueryPosition = 57;
constexpr int kLineQueryAudio = 58;
constexpr int kLineRenderFile = 59;
constexpr int kLineSetVolume = 121;

// Paths are handed to the graph in a buffer of this many characters,
// the terminating zero included.
constexpr std::size_t kMaxPathCharacters = 260;

// One player pointer kept in a function-local static, read and set only through GetMusicPlayer and
// SetMusicPlayer; it starts null and nothing here deletes it.
CPMusic*& MusicPlayer()
{
    static CPMusic* music = nullptr;
    return music;
}

// Nulling after Release makes a second call harmless, as when Stop runs after a failed BuildGraph
// and again from the destructor.
template <class Interface> void ReleaseInterface(Interface*& pointer)
{
    if (!pointer)
        return;
    pointer->Release();
    pointer = nullptr;
}

// On failure the pointer is left as it was, which after Stop is null.
template <class Interface>
HResult QueryGraph(platform::MediaGraph* graph, platform::MediaInterface id, Interface*& pointer)
{
    void* out = nullptr;
    const HResult result = graph->QueryInterface(id, &out);
    if (Succeeded(result))
        pointer = static_cast<Interface*>(out);
    return result;
}

} // namespace

CPMusic* GetMusicPlayer() { return MusicPlayer(); }
void SetMusicPlayer(CPMusic* music) { MusicPlayer() = music; }

// The volume outlives tracks: a SetVolume with no track playing is stored and applied at the next
// Play.
CPMusic::CPMusic() : m_volume(GetGameSettings().musicVolume) {}

CPMusic::~CPMusic()
{
    Stop();
    if (CPKernel* kernel = GetSoundImports().kernel)
        kernel->RemoveTask(this);
}

void CPMusic::Report(int line, HResult code) const { ReportDXError(kSourceName, line, code); }

HResult CPMusic::Play(const std::string& name, bool loop)
{
    // The previous graph and its interfaces must be released before BuildGraph overwrites the
    // pointers.
    Stop();
    m_playing = false;
    m_name = name;
    m_loop = loop;
    const std::string path = std::string(kMusicFolder) + "\\" + name;
    // 259 characters plus the terminating zero fill the 260-character buffer, so any path of 260
    // characters or more is refused.
    if (path.size() >= kMaxPathCharacters) {
        LogLine("Music track \"" + path + "\" cannot be played: its path is longer than 259 characters");
        return E_INVALIDARG;
    }

    const HResult rendered = BuildGraph(path);
    if (Failed(rendered)) {
        LogLine("Music track \"" + path + "\" cannot be played: " + platform::GetErrorName(rendered));
        return rendered;
    }
    m_playing = true;
    SetVolume(m_volume);
    // A failed Run is only logged: the render result is still returned and stepping is kept.
    const HResult run = m_control->Run();
    if (Failed(run))
        LogLine("Music track \"" + path + "\" does not start: " + platform::GetErrorName(run));
    KeepStepping();
    return rendered;
}

HResult CPMusic::BuildGraph(const std::string& path)
{
    HResult result = platform::CreateMediaGraph(&m_graph);
    if (Failed(result)) {
        m_graph = nullptr; // without a graph there is nothing to query
        return result;
    }
    // The interfaces obtained before a failed query are kept until Stop.
    result = QueryGraph(m_graph, platform::MediaInterface::Control, m_control);
    if (Failed(result)) {
        Report(kLineQueryControl, result);
        return result;
    }
    result = QueryGraph(m_graph, platform::MediaInterface::Event, m_event);
    if (Failed(result)) {
        Report(kLineQueryEvent, result);
        return result;
    }
    result = QueryGraph(m_graph, platform::MediaInterface::Position, m_position);
    if (Failed(result)) {
        Report(kLineQueryPosition, result);
        return result;
    }
    result = QueryGraph(m_graph, platform::MediaInterface::Audio, m_audio);
    if (Failed(result)) {
        Report(kLineQueryAudio, result);
        return result;
    }
    result = m_graph->RenderFile(platform::WidenText(path));
    if (Failed(result))
        Report(kLineRenderFile, result);
    return result;
}

// The kernel's steps watch for the track's end. A player killed with all
// tasks but not yet swept stays listed; one swept or ended is added again.
void CPMusic::KeepStepping()
{
    if (IsRunning()) {
        // A task killed but not yet swept is revived rather than added a second time.
        SetKilled(false);
        return;
    }
    if (CPKernel* kernel = GetSoundImports().kernel) {
        CPObjectPtr self(this);
        kernel->AddTask(self);
    }
}

void CPMusic::Stop()
{
    // Without its graph the track cannot sound, so it no longer plays.
    m_playing = false;
    ReleaseInterface(m_audio);
    ReleaseInterface(m_control);
    ReleaseInterface(m_event);
    ReleaseInterface(m_position);
    if (!m_graph)
        return;
    // Abort stops the graph before its last reference is dropped.
    m_graph->Abort();
    m_graph->Release();
    m_graph = nullptr;
}

HResult CPMusic::SetVolume(float volume)
{
    m_volume = volume;
    if (!m_audio)
        return S_OK; // applied by the next Play
    const HResult result = m_audio->SetVolume(VolumeToAttenuation(volume));
    if (Failed(result))
        Report(kLineSetVolume, result);
    return result;
}

void CPMusic::Step()
{
    if (!m_event)
        return;
    std::int32_t code = 0;
    // Every queued event is read in one step; only completion acts on the track.
    while (m_event && Succeeded(m_event->GetEvent(&code)))
        if (code == platform::kMediaEventComplete)
            OnTrackEnd();
}

void CPMusic::OnTrackEnd()
{
    if (!m_control)
        return;
    // A loop that has no position interface or cannot seek falls through and stops the track.
    if (m_loop && m_position && Succeeded(m_position->SetCurrentPosition(0.0))) {
        m_control->Run();
        return;
    }
    m_control->Stop();
}

void CPMusic::End()
{
    // Ending the task also drops the graph, so an ended player keeps no media open.
    CPTask::End();
    Stop();
}
