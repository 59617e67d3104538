/*
 * Keeps a car's sounds in fixed slots, each with an ownership flag. Load fills the nitro, engine
 * and skid from a table, and LoadPlacedEngine fills the engine alone and marks it placed. Only
 * sounds the library does not hold are deleted, on reload or on destruction. Each frame
 * UpdateEngine loops the engine and eases its pitch. PlayNitro and PlaySkid need m_has, which Load
 * leaves as it was.
 */
#include "game/CarSounds.h"

#include <algorithm>

#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "core/Log.h"
#include "game/GameImports.h"

namespace {

struct SoundToLoad {
    int slot;
    const char* file;
    bool forceNew;
};

// The engine and the skid play on their own; the nitro may share the
// library's sound.
constexpr SoundToLoad kCarSounds[] = {
    {CPCarSounds::kEngineSound, "main.wav", true},
    {CPCarSounds::kSkidSound, "vizg.wav", true},
    {CPCarSounds::kNitroSound, "nitro.wav", false},
};

} // namespace

CPCarSounds::~CPCarSounds()
{
    for (int slot = 1; slot < kSoundSlots; ++slot)
        if (CNSound* sound = Get(slot))
            sound->StopPlaying();
    for (int slot = 0; slot < kSoundSlots; ++slot) {
        CNSound* sound = Get(slot);
        // The sound is fetched before its pointer is cleared and deleted after, so the slot never
        // refers to a deleted sound.
        m_sounds[slot] = CPObjectPtr();
        if (m_owns[slot])
            delete sound;
    }
}

CNSound* CPCarSounds::Get(int slot) const
{
    if (slot < 0 || slot >= kSoundSlots)
        return nullptr;
    return m_sounds[slot].As<CNSound>();
}

bool CPCarSounds::Load(const std::string& carName)
{
    CPSoundManager* manager = GetGameImports().sounds;
    if (!manager) {
        LogLine("CPCar: no sound manager, the car of " + carName + " stays silent");
        return false;
    }
    bool allLoaded = true;
    for (const SoundToLoad& entry : kCarSounds) {
        CPObjectPtr& slot = m_sounds[entry.slot];
        // A reload deletes the slot's previous sound only if this car owned it. The flag is
        // cleared first, so a failed load leaves nothing marked for deletion.
        if (m_owns[entry.slot])
            delete slot.As<CNSound>();
        m_owns[entry.slot] = false;
        if (!manager->LoadSound(slot, entry.file, 0, entry.forceNew)) {
            LogLine(std::string("CPCar: the car sound \"") + entry.file + "\" did not load");
            allLoaded = false;
            continue;
        }
        // Ownership is decided after loading: a sound the library holds stays the library's.
        m_owns[entry.slot] = !manager->GetLibrary()->Holds(slot.As<CNSound>());
    }
    return allLoaded;
}

bool CPCarSounds::LoadPlacedEngine(const std::string& carName)
{
    CPSoundManager* manager = GetGameImports().sounds;
    if (!manager)
        return false;
    CPObjectPtr& slot = m_sounds[kEngineSound];
    if (m_owns[kEngineSound])
        delete slot.As<CNSound>();
    m_owns[kEngineSound] = false;
    if (!manager->LoadSound(slot, "main.wav", 1, true)) {
        LogLine("CPCar: the engine sound of " + carName + " did not load");
        return false;
    }
    m_owns[kEngineSound] = !manager->GetLibrary()->Holds(slot.As<CNSound>());
    m_placedEngine = true;
    m_has = true;
    return true;
}

void CPCarSounds::UpdateEngine(float frameTime, float speed, bool throttleOpen)
{
    CNSound* engine = Get(kEngineSound);
    if (!engine)
        return;
    if (!engine->IsPlaying())
        engine->Play(0, CNSound::kPlayLooping);
    // An open throttle revs the engine up before the car gathers speed.
    const float load = throttleOpen ? 1.0f : 0.0f;
    // The load moves towards 0 or 1 by a share of the gap that is capped at all of it. At
    // frameTime 0.05, opening the throttle takes it from 0 to 0.4 in one frame.
    m_engineLoad += (load - m_engineLoad) * std::min(frameTime * 8.0f, 1.0f);
    const float target = std::min(speed * 0.05f + 0.5f + kThrottleRev * m_engineLoad, 3.0f);
    // The pitch starts at 0 and closes frameTime*5 of the gap each frame. At speed 20 and load 1
    // the target is 1.0+0.5+0.2 = 1.7, so at frameTime 0.02 the first frame gives 0.17.
    m_enginePitch += (target - m_enginePitch) * frameTime * 5.0f;
    engine->SetFrequencyFactor(m_enginePitch);
}

void CPCarSounds::PlaceEngine(const Vector3& position, const Vector3& velocity)
{
    if (m_placedEngine && Get(kEngineSound))
        SetSound3DPosition(m_sounds[kEngineSound], position, velocity);
}

void CPCarSounds::PlayNitro()
{
    CNSound* nitro = Get(kNitroSound);
    if (!m_has || !nitro || nitro->IsPlaying())
        return;
    nitro->Rewind();
    nitro->Play(0, 0);
}

void CPCarSounds::PlaySkid()
{
    CNSound* skid = Get(kSkidSound);
    if (m_has && skid && !skid->IsPlaying())
        skid->Play(0, 0);
}
