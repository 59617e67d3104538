#pragma once

#include <array>
#include <string>

#include "core/Object.h"
#include "platform/MathTypes.h"

class CNSound;

// What a car sounds like: its engine, skid and nitro sounds in their
// slots, loaded through the sound manager, and the engine's pitch, which
// follows the car's speed and throttle. A car without sounds (the
// opponents' but for a placed engine, the traffic's) plays none. Sounds
// made for this car alone it deletes; shared ones stay the library's.
class CPCarSounds {
  public:
    static constexpr int kSoundSlots = 12;
    static constexpr int kNitroSound = 0;
    static constexpr int kEngineSound = 1;
    static constexpr int kSkidSound = 9;
    // How much higher than at idle the engine sounds with the throttle
    // open, as a share of the sample's rate.
    static constexpr float kThrottleRev = 0.2f;

    CPCarSounds() = default;
    // Stops the sounds but the nitro's, and deletes those it owns.
    ~CPCarSounds();
    CPCarSounds(const CPCarSounds&) = delete;
    CPCarSounds& operator=(const CPCarSounds&) = delete;

    bool Has() const { return m_has; }
    void SetHas(bool has) { m_has = has; }
    // The sound in a slot; null for an empty slot or one past the last.
    CNSound* Get(int slot) const;
    // Loads the nitro, engine and skid sounds through the sound manager;
    // a sound that does not load leaves its slot empty. False when any
    // failed or there is no sound manager. `carName` names the car in the
    // log.
    bool Load(const std::string& carName);
    // Loads the engine alone as a 3D sound, heard where the car drives (the
    // opponents' and the traffic's cars); the other slots stay empty.
    bool LoadPlacedEngine(const std::string& carName);
    bool IsEnginePlaced() const { return m_placedEngine; }
    float GetEnginePitch() const { return m_enginePitch; }

    // The frame's engine sound, looped: its pitch eases towards what the
    // speed and the throttle ask.
    void UpdateEngine(float frameTime, float speed, bool throttleOpen);
    // A placed engine is heard where the car is; others are not placed.
    void PlaceEngine(const Vector3& position, const Vector3& velocity);
    // The nitro's hiss from its start, unless it plays already.
    void PlayNitro();
    // The skid, unless it plays already.
    void PlaySkid();

  private:
    std::array<CPObjectPtr, kSoundSlots> m_sounds{};
    std::array<bool, kSoundSlots> m_owns{};
    bool m_has = false;
    bool m_placedEngine = false;
    float m_enginePitch = 0.0f;
    float m_engineLoad = 0.0f; // 0 idle to 1 with the throttle open, eased
};
