/*
 * Loads, shares and frees the game's sounds, places them in 3D and sets the global volumes. The
 * constructor gives the device its primary mix format from the sound settings. LoadSpecialSounds
 * reads the fixed table once, entering each sound both in the library, under its file name, and in
 * the name map that GetSound reads. LoadSound reuses a library entry unless told to load anew, and
 * FreeSound deletes only sounds that neither the library nor the name map holds. Every 3D change
 * reads all buffer parameters, alters some and writes them back, keeping the sound's own copy in
 * step.
 */
#include "Sound/SoundManager.h"

#include "Sound/NSound.h"
#include "Sound/PMusic.h"
#include "Sound/SoundSettings.h"
#include "core/GameSettings.h"
#include "core/Log.h"
#include "platform/ErrorText.h"
#include "platform/SoundDevice.h"
#include "Sound/SoundImports.h"

namespace {

constexpr float kDefaultMinDistance = 1.0f;
constexpr float kDefaultMaxDistance = 1000.0f;

std::string SoundPath(const std::string& name)
{
    // For example "slam.wav" becomes the sound folder, a backslash, then "slam.wav".
    return std::string(CPSoundManager::kSoundFolder) + "\\" + name;
}

platform::WaveFormat MixFormat(const SoundSettings& settings)
{
    platform::WaveFormat format;
    format.formatTag = platform::kWaveFormatPcm;
    format.channels = settings.channels;
    format.samplesPerSecond = settings.samplesPerSecond;
    format.bitsPerSample = settings.bitsPerSample;
    // For example 2 channels of 16 bits give a block of 4 bytes, and at 44100 samples per second
    // that is 176400 bytes a second.
    format.blockAlign = static_cast<std::uint16_t>(settings.channels * settings.bitsPerSample / 8);
    format.averageBytesPerSecond = settings.samplesPerSecond * format.blockAlign;
    return format;
}

// Reads all 3D parameters of a sound, lets `change` alter them and writes
// them back at once.
template <class Change> void Change3DParameters(const CPObjectPtr& pointer, Change change)
{
    CNSound* sound = pointer.As<CNSound>();
    if (!sound || !sound->Get3DBuffer())
        return;
    platform::Sound3DBuffer* buffer = sound->Get3DBuffer();
    platform::Sound3DParameters parameters;
    // If the read fails, nothing is written, the sound's copy stays as it was, and the failure is
    // logged.
    HResult result = buffer->GetAllParameters(&parameters);
    if (Succeeded(result)) {
        change(parameters);
        result = buffer->SetAllParameters(parameters, platform::kApplyImmediate);
    }
    // The sound's copy keeps what the buffer holds.
    if (Succeeded(result))
        sound->Get3DParameters() = parameters;
    else
        LogLine("Sound \"" + sound->GetPath() +
                "\": its 3D parameters cannot be set: " + platform::GetErrorName(result));
}

constexpr const char* kImpactSoundName = "slam";

} // namespace

// Plays "slam" from the start, unless it is playing already.
void PlayImpactSound()
{
    CPSoundManager* sounds = GetSoundImports().sounds;
    if (!sounds)
        return;
    {
        // This first lookup only decides whether to go on: no sound under the name, or one already
        // playing, ends the call.
        const CPObjectPtr sound = sounds->GetSound(kImpactSoundName);
        const CNSound* current = sound.As<CNSound>();
        if (!current || current->IsPlaying())
            return;
    }
    const CPObjectPtr sound = sounds->GetSound(kImpactSoundName);
    CNSound* slam = sound.As<CNSound>();
    if (!slam)
        return;
    // Stopping and rewinding makes the play start from the beginning.
    if (slam->IsPlaying()) {
        slam->StopPlaying();
        slam->Rewind();
    }
    slam->Play(0, 0);
}

const std::vector<CPSoundManager::SpecialSound>& CPSoundManager::GetSpecialSoundTable()
{
    // The pick-up sounds are placed where the pick-up lies; the others
    // sound at the listener. The last five are the scripts' own: the
    // race's checkpoints, laps and finish, the menus' buttons, and the
    // fire of a wreck, placed on the burning car.
    static const std::vector<SpecialSound> table = {
        {"change_weapon", "change_weapon.wav", false},
        {"undo_weapon", "undo_weapon.wav", false},
        {"fast", "fast.wav", false},
        {"bonus_plus", "bonus_plus.wav", true},
        {"bonus_minus", "bonus_minus.wav", true},
        {"bonus_slow", "bonus_slow.wav", true},
        {"bonus_fast", "bonus_fast.wav", true},
        {"enter_sumrak", "enter_sumrak.wav", true},
        {"chik", "chik.wav", true},
        {"slam", "slam.wav", false},
        {"checkpoint", "checkpoint.wav", false},
        {"lap", "lap.wav", false},
        {"finish", "finish.wav", false},
        {"click", "click.wav", false},
        {"wreck_fire", "fire.wav", true},
    };
    // The table is built once, on the first call.
    return table;
}

CPSoundManager::CPSoundManager(platform::SoundDevice* device)
    : m_library(std::make_unique<CPSoundLibrary>(device))
{
    // Without a device the library is still made, but no mix format is set.
    if (!device)
        return;
    const HResult result = device->SetPrimaryFormat(MixFormat(GetSoundSettings()));
    if (Failed(result))
        LogLine("The sound device refuses the mix format: " + platform::GetErrorName(result));
}

CPSoundManager::~CPSoundManager()
{
    m_specialSounds.clear();
    // The name map lets go of its sounds before the library they were entered in goes.
    m_library.reset();
}

bool CPSoundManager::LoadSound(CPObjectPtr& result, const std::string& name, std::int32_t is3D, bool forceNew)
{
    // Cleared first, so a failed load hands back an empty pointer.
    result = CPObjectPtr();
    if (!forceNew) {
        // Special sounds are listed under their file names, so LoadSound("slam.wav") returns the
        // same sound as GetSound("slam").
        CPObjectPtr found = m_library->Find(name);
        if (found) {
            result = found;
            return true;
        }
    }
    // A sound loaded here is not entered in the library, so a later call with the same name loads
    // it again.
    auto* sound = new CNSound(m_library->GetDevice(), SoundPath(name), is3D);
    if (!sound->IsLoaded()) {
        delete sound; // nobody else knows it
        return false;
    }
    result = CPObjectPtr(sound);
    // Only the value 1 counts as 3D here; those sounds get the default distances of 1 and 1000.
    if (is3D == 1)
        SetSound3DDistances(result, kDefaultMinDistance, kDefaultMaxDistance);
    return true;
}

CPObjectPtr CPSoundManager::GetSound(const std::string& name) { return m_specialSounds[name]; }

std::size_t CPSoundManager::LoadSpecialSounds()
{
    std::size_t loaded = 0;
    // A missing file is logged and skipped, so 15 entries with one missing return 14.
    for (const SpecialSound& special : GetSpecialSoundTable()) {
        auto* sound = new CNSound(m_library->GetDevice(), SoundPath(special.file), special.is3D ? 1 : 0);
        if (!sound->IsLoaded()) {
            delete sound;
            LogLine(std::string("Special sound \"") + special.name + "\" is missing");
            continue;
        }
        m_library->AddEntry(special.file, sound);
        CPObjectPtr pointer(sound);
        if (special.is3D)
            SetSound3DDistances(pointer, kDefaultMinDistance, kDefaultMaxDistance);
        // A name listed twice keeps the later sound.
        m_specialSounds[special.name] = pointer;
        ++loaded;
    }
    return loaded;
}

void CPSoundManager::FreeSound(CPObjectPtr& sound)
{
    CNSound* freed = sound.As<CNSound>();
    // The caller's pointer is emptied in every case, even when the sound is kept.
    sound = CPObjectPtr();
    // Sounds held by the library or by the name map are shared and stay alive.
    if (!freed || m_library->Holds(freed))
        return;
    for (const auto& special : m_specialSounds)
        if (special.second.Get() == freed)
            return;
    delete freed;
}

void SetSound3DPosition(CPObjectPtr sound, const Vector3& position, const Vector3& velocity)
{
    Change3DParameters(sound, [&](platform::Sound3DParameters& parameters) {
        parameters.position = position;
        parameters.velocity = velocity;
    });
}

void SetSound3DDistances(CPObjectPtr sound, float minDistance, float maxDistance)
{
    Change3DParameters(sound, [&](platform::Sound3DParameters& parameters) {
        parameters.minDistance = minDistance;
        parameters.maxDistance = maxDistance;
    });
}

void SetGlobalSoundVolume(float volume)
{
    // The value is stored in the settings and then applied to every sound through CNSound.
    GetGameSettings().soundVolume = volume;
    CNSound::SetGlobalVolume(volume);
}

void SetGlobalMusicVolume(float volume)
{
    GetGameSettings().musicVolume = volume;
    // The music volume is always stored, but reaches the player only when one is imported.
    if (CPMusic* music = GetSoundImports().music)
        music->SetVolume(volume);
}
