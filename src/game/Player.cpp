/*
 * Drives a player's car on behalf of the race. It builds the CPCar companion and destroys it with
 * the player. Throttle, steering, nitro, brake lights and sound volume go to the car through the
 * lock and halt flags, which can hold them back or zero them. Impulses and rotation reads go to
 * the rigid body of the car's owner. CreateCar makes the body's user data point at this player,
 * and the destructor clears it again. The respawn fade is a two-phase timer that StartRespawnFade
 * begins and UpdateRespawnFade steps each frame, for the human player's car only.
 */
#include "game/Player.h"

#include "Render/PRender.h"
#include "Sound/NSound.h"
#include "core/Log.h"
#include "core/Singletons.h"
#include "game/Car.h"
#include "game/Level.h"
#include "physics/PhysicData.h"
#include "physics/RigidBody.h"

#include <tinyxml.h>

namespace {

// Null when the object has no physic data or that data has no rigid body.
PhRigidBody* BodyOf(const CPGameObject& object)
{
    CPPhysicData* data = object.Parts().GetPhysicData();
    return data ? data->GetRigidBody() : nullptr;
}

} // namespace

CPPlayer::CPPlayer() : CPGameObject("PLAYER") {}

CPPlayer::~CPPlayer()
{
    // The hit set is emptied before the car and shadow are taken down.
    weapons.hitSet.clear();
    // The body must not keep pointing at an object that is going away.
    if (PhRigidBody* body = BodyOf(*this); body && body->GetUserData() == static_cast<CPGameObject*>(this))
        body->SetUserData(nullptr);
    DestroyCar(*this);
    DeleteShadow();
}

// Exact, case-sensitive match on the model name; an empty or unknown name gives 0.
std::int32_t CPPlayer::SideOfModel(const std::string& model)
{
    if (model == "zil_130_" || model == "uaz" || model == "gaz_3110_main")
        return kLightSide;
    if (model == "audi_tt" || model == "bmw" || model == "volswagen_toureg")
        return kDarkSide;
    return 0;
}

// A missing root, "side" element or "name" attribute gives 0 at each step, with no failure
// reported.
std::int32_t CPPlayer::SideOfDescription(const TiXmlDocument& description)
{
    const TiXmlElement* root = description.RootElement();
    const TiXmlElement* side = root ? root->FirstChildElement("side") : nullptr;
    const char* name = side ? side->Attribute("name") : nullptr;
    if (!name)
        return 0;
    const std::string text = name;
    if (text == "sollary")
        return kLightSide;
    if (text == "corvane")
        return kDarkSide;
    return 0;
}

CPCar* CPPlayer::GetCar() const { return GetPhysicsObject().As<CPCar>(); }

bool CPPlayer::CreateCar(bool withSounds)
{
    // The global ::CreateCar builds the car. Its result is only held here, so the steps below run
    // even when set-up fails.
    const bool ok = ::CreateCar(CPObjectPtr(this), withSounds);
    TakeCarRecords();
    // The slow-down asks for the rear flares while the car races: asked
    // once here, the answer (a missing flare too) is kept from now on, so
    // that no race frame has to make room for it.
    GetChildByName("lflarerear");
    GetChildByName("rflarerear");
    // The user data is set whenever a body exists, including after a failed set-up.
    if (PhRigidBody* body = BodyOf(*this))
        body->SetUserData(static_cast<CPGameObject*>(this));
    if (!ok)
        LogLine("CPPlayer::CreateCar: the car of \"" + modelName + "\" is not fully set up");
    return ok;
}

void CPPlayer::SetControls(float newThrottle, float newSteering)
{
    // While locked, both inputs are dropped and the stored values stay.
    if (locked)
        return;
    // Halting zeroes only the throttle; steering is still taken.
    throttle = halted ? 0.0f : newThrottle;
    steering = newSteering;
}

void CPPlayer::SetLocked(bool on)
{
    locked = on;
    CPCar* car = GetCar();
    if (!car)
        return;
    // Locking zeroes the car's throttle but keeps the stored throttle and steering. Unlocking does
    // not restore the throttle; the next SetControls does.
    if (on)
        car->SetControls(0.0f, steering);
    car->SetAlternateDrive(on);
}

void CPPlayer::Halt()
{
    // Nothing in this file clears halted.
    halted = true;
    // A locked car keeps its stored throttle here; SetControls ignores input until the lock is
    // lifted.
    if (!locked)
        throttle = 0.0f;
}

void CPPlayer::SetNitro(float power)
{
    CPCar* car = GetCar();
    if (!car)
        return;
    float nitro = locked ? 0.0f : power;
    // This is an exact test for zero, so any stock left, however small, still allows the full
    // power.
    if (car->GetNitroStock() == 0.0f)
        nitro = 0.0f;
    car->SetNitro(nitro);
    // The nitro sound is stopped only when nitro is 0 and the car has sounds; with nonzero nitro
    // the sound is left to the car.
    if (nitro != 0.0f || !car->HasSounds())
        return;
    if (CNSound* sound = car->GetSound(CPCar::kNitroSound))
        sound->StopPlaying();
}

void CPPlayer::SetBrakeLights(bool on)
{
    if (locked)
        return;
    // The car's brake is not touched while slowed, because UpdateSlow holds it on every frame.
    if (bonuses.slowed) {
        for (const char* name : {"lflarerear", "rflarerear"}) {
            CPGameObject* flare = GetChildByName(name).As<CPGameObject>();
            // A missing flare is skipped.
            if (flare)
                flare->SetVisible(on);
        }
        return;
    }
    if (CPCar* car = GetCar())
        car->SetBrake(on);
}

void CPPlayer::SetCarSoundVolume(float volume)
{
    CPCar* car = GetCar();
    if (!car || !car->HasSounds())
        return;
    // Only these three slots are set; any other sound of the car keeps its volume.
    for (int slot : {CPCar::kEngineSound, CPCar::kSkidSound, CPCar::kNitroSound}) {
        if (CNSound* sound = car->GetSound(slot))
            sound->SetVolume(volume);
    }
}

Vector4 CPPlayer::GetCarVelocity() const
{
    const CPCar* car = GetCar();
    if (!car)
        return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector3& v = car->GetVelocity();
    return Vector4{v.x, v.y, v.z, 0.0f};
}

void CPPlayer::ApplyBodyImpulse(const Vector3& point, const Vector3& impulse)
{
    const CPCar* car = GetCar();
    // With a car, the impulse goes to the body of the car's owner, and nothing happens when the
    // car has no owner. Without a car, it goes to this object's own body.
    const CPGameObject* owner = car ? car->GetOwner() : this;
    PhRigidBody* body = owner ? BodyOf(*owner) : nullptr;
    if (!body)
        return;
    // The point has w = 1 as a position, and the impulse has w = 0 as a direction.
    body->ApplyImpulse(Vector4{impulse.x, impulse.y, impulse.z, 0.0f},
                       Vector4{point.x, point.y, point.z, 1.0f});
}

void CPPlayer::StartRespawnFade()
{
    if (!humanPlayer)
        return;
    // Restarting in mid-fade begins again at full brightness going down.
    fadeTimer = 0.0f;
    fadeOutRunning = true;
    fadeInRunning = false;
}

void CPPlayer::UpdateRespawnFade(float frameTime)
{
    if (!humanPlayer)
        return;
    CPRender* render = GetRender();
    if (fadeOutRunning) {
        fadeTimer += frameTime;
        // Brightness falls from 1 to 0 over 0.1 s: a timer of 0.05 gives 0.5.
        float brightness = (0.1f - fadeTimer) * 10.0f;
        // In the frame this phase ends, the fade-in block below also runs and adds the same frame
        // time. A timer at 0.09 with a frame of 0.02 gives SetFade(0), then SetFade(0.05).
        if (fadeTimer >= 0.1f) {
            fadeOutRunning = false;
            fadeInRunning = true;
            brightness = 0.0f;
            fadeTimer = 0.0f;
        }
        if (render)
            render->SetFade(brightness);
    }
    if (fadeInRunning) {
        fadeTimer += frameTime;
        // 2.5 per second reaches 1 at 0.4 s: a timer of 0.2 gives 0.5. The last frame is pinned to
        // 1 so the screen ends at full brightness.
        float brightness = fadeTimer * 2.5f;
        if (fadeTimer >= 0.4f) {
            fadeInRunning = false;
            fadeOutRunning = false;
            brightness = 1.0f;
        }
        if (render)
            render->SetFade(brightness);
    }
}

void CPPlayer::GetCarRotation(Quaternion& rotation) const
{
    const CPCar* car = GetCar();
    // Without a car, an owner or a body, the result is all four components 0, not the identity
    // rotation.
    const PhRigidBody* body = car && car->GetOwner() ? BodyOf(*car->GetOwner()) : nullptr;
    if (!body) {
        rotation = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    rotation = body->orientation;
}

bool CPPlayer::IsLevelPlayer() const
{
    CPLevel* level = GetCurrentLevel();
    // Compares pointers with the level's player; without a level the answer is false.
    return level && level->GetPlayer() == this;
}
