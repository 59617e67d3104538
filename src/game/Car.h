#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Object.h"
#include "game/CarBase.h"
#include "game/CarHandling.h"
#include "game/CarSounds.h"
#include "physics/CarControls.h"
#include "physics/FrameListener.h"
#include "physics/Rotation.h"
#include "platform/MathTypes.h"

class CPGameObject;
class CPParticleSystem;
class CPLevel;
class PhSimulator;
struct PhController;
struct PhRigidBody;
struct PhSensor;

// The driving model of one car: the physics-side companion of the car's
// scene object. The car is one rigid body with no wheel bodies; each wheel
// is a downward line sensor fixed to the body, and every simulator step the
// car works out suspension, grip and drive from what the sensors detect and
// hands the body's controller one force and one torque. The wheel objects
// "w0", "w1", ... of the scene object are spun, steered and moved up and
// down to match.
//
// Body frame: z up, the nose along -y. Slots 0 and 1 are the steered front
// wheels; even slots lie on one side, odd slots on the other.
//
// What the owner's description says of its handling is a CPCarHandling,
// its sounds a CPCarSounds, both held by the car.
//
// Ownership: the car holds its wheel objects by reference and its sounds;
// its owner, the level and the light objects are raw pointers that must
// outlive it. The owner deletes its car (DestroyCar) before itself: the car
// then leaves its body's controller.
class CPCar : public CPCarBase, public CPCarControls, public CPFrameListener {
  public:
    static constexpr int kMaxWheels = CPCarHandling::kMaxWheels;
    static constexpr float kMaxSteering = 0.7f;
    static constexpr std::uint32_t kDebugLineColour = 0xFFFF00FF;
    // Nitro stock spent per second while the nitro burns: a full stock of
    // 100 lasts 4 seconds.
    static constexpr float kNitroDrain = 25.0f;

    explicit CPCar(CPGameObject* owner);
    ~CPCar() override;
    CPCar(const CPCar&) = delete;
    CPCar& operator=(const CPCar&) = delete;

    std::uint32_t GetObjectSize() const override { return sizeof(CPCar); }
    std::string GetTypeName() const override { return "CPCar"; }

    // --- Set-up ----------------------------------------------------------

    // Reads the description (notifying the scripts when withSounds is
    // set), takes the current level, the wheel objects, a line sensor per
    // wheel, a controller on the owner's rigid body, builds the body and
    // finds the lights and the exhaust. False, with a line in the log, when the owner has
    // no rigid body: the car then has no sensors and is never stepped.
    bool SetupPhysics(PhSimulator* simulator, bool withSounds);

    // Copies the handling values of the owner's XML description into the
    // car (ReadCarHandling); absent or unreadable values keep their
    // defaults. False, with a line in the log, when the owner has no
    // description (the defaults stay).
    bool ReadDescription(bool notify);

    // --- Driver's inputs -------------------------------------------------

    // Throttle in -1..1 (reverse below 0), steering clamped to +-0.7;
    // switches the reversing lights.
    void SetControls(float throttle, float steering) override;
    // The hand brake; the stop lights switch when it changes.
    void SetBrake(bool on);

    // --- The step ----------------------------------------------------------

    // The simulator's call for the body's controller. The once-a-frame work
    // at its end (nitro, glass glow, engine sound) waits for the game
    // data's level-started flag; without game data it does not run.
    void OnFrame(PhController* controller, float stepTime) override { OnStep(controller, stepTime); }
    void OnStep(PhController* controller, float dt);
    // Adds wheel i's forces at its contact point to the world force and
    // torque sums; returns the contact-point velocity along the car's y
    // axis (0 when airborne).
    float UpdateWheelForces(int i, Vector3& forceSum, Vector3& torqueSum);
    // Spins, steers and places wheel i's object, raises dust and plays the
    // skid sound.
    void UpdateWheel(int i, float dt);

    // --- What the car object reads and sets -----------------------------

    CPGameObject* GetOwner() const { return m_owner; }
    CPLevel* GetLevel() const { return m_level; }
    CPCarSounds& Sounds() { return m_sounds; }
    const CPCarSounds& Sounds() const { return m_sounds; }
    const CPCarHandling& GetHandling() const { return m_handling; }
    // The handling a tester nudges while driving (CPCarHandling::TuningField).
    CPCarHandling& Handling() { return m_handling; }

    float GetSlide() const { return m_slide; }
    float GetSteering() const { return m_steering; }
    float GetThrottleForce() const { return m_throttleForce; }
    bool IsHandBrake() const { return m_handBrake; }
    bool HasControlsChanged() const { return m_controlsChanged; }
    float GetSpeed() const { return m_speed; }
    const Vector3& GetVelocity() const { return m_velocity; }
    float GetNitroStock() const { return m_nitroStock; }
    void SetNitroStock(float stock) { m_nitroStock = stock; }
    float GetNitro() const { return m_nitro; }
    void SetNitro(float nitro) { m_nitro = nitro; }
    bool IsAlternateDrive() const { return m_alternateDrive; }
    void SetAlternateDrive(bool on) { m_alternateDrive = on; }
    const Matrix4& GetTransform() const { return m_transform; }
    // The inverse of the last step's transform, worked out when asked for.
    Matrix4 GetInverseTransform() const;
    const Vector3& GetFrontHeading() const { return m_frontHeading; }
    const Vector3& GetMeanContactPoint() const { return m_meanContactPoint; }
    const Vector3& GetNitroDirection() const { return m_nitroDirection; }
    // The steering angle of the last step: the input, less at speed.
    float GetSteeringAngle() const { return m_steeringAngle; }

    // --- Pushes from the race ------------------------------------------------

    // Applies the impulse at the world point to the owner's rigid body;
    // nothing without one.
    void ApplyOwnerImpulse(const Vector3& point, const Vector3& impulse);

    // --- Wheels --------------------------------------------------------------

    // Per-wheel state; the tables are fixed at eight slots.
    struct Wheel {
        PhSensor* sensor = nullptr;
        float dustPuffs = 0.0f;
        Vector3 lastDustPoint;
        bool airborne = true;
        float spin = 0.0f; // radians
        float rollingSpeed = 0.0f;
        Vector3 contactPoint;
        Vector3 restPosition;
        float suspensionOffset = 0.0f;
        bool inContact = false;
        CPObjectPtr object;
        // The object as a game object, cast once at set-up: the object is
        // held for the car's life and its class never changes.
        CPGameObject* gameObject = nullptr;
    };
    const Wheel& GetWheel(int i) const { return m_wheels[i]; }

  private:
    // What the wheels of one step share: the car's axes and place, whether
    // and how the wheels drive, the sums they add to, and the last wheel's
    // sensor direction and ground (neighbouring wheels mostly sense the
    // same), so that each is worked out once a step rather than per wheel.
    // The vectors the wheels read on SSE lanes are kept with w = 0.
    struct WheelStep {
        Vector3 side;
        Vector4 carY;
        Vector4 origin;
        Vector4 frontHeading;
        Vector4 forceSum;
        Vector4 torqueSum;
        bool drives = false;
        Vector4 frontDrive;
        bool hasSensorAxis = false;
        Vector3 sensorUnit;
        Vector4 sensorAxis;
        bool hasGround = false;
        Vector3 groundNormal;
        Vector4 rearDrive;
        float rearSlope = 0.0f;
        // Whether the wheels take their contact points' velocity from the
        // body being stepped (its velocity and spin, w = 0; none for a body
        // that is not dynamic) or, outside a step, the car's velocity.
        bool atPoint = false;
        bool bodyMoves = false;
        Vector4 bodyVelocity;
        Vector4 bodySpin;
    };
    WheelStep BeginWheelStep() const;
    float AddWheelForces(int i, WheelStep& step);
    // UpdateWheel, with the object's turn and place left as they were
    // unless place is set.
    void TurnWheel(int i, float dt, bool place);
    // TurnWheel's part before the object: the spin, the dust and the skid.
    void SpinWheel(int i, float dt);
    // TurnWheel's part that turns and moves the object.
    void PlaceWheel(int i, CPGameObject& object);
    const Vector4& SensorAxis(const Vector4& unit, WheelStep& step) const;
    void RearDrive(const Vector3& n, WheelStep& step) const;
    // How far the wheel's centre sits from its sensor's start, touching at depth.
    float SuspensionOffset(bool front, float depth) const;
    // The drive's push at a wheel on ground of normal n.
    float DrivePush(bool front, const Vector3& n, WheelStep& step) const;
    // The light parts, and the exhaust the throttle drives, found once.
    void FindLights();
    void ShowLight(CPGameObject* light, bool visible);
    void DetachFromBody();
    void FrameHousekeeping();
    void UpdateGlow();
    void RaiseDust(Wheel& wheel);
    Vector3 CarAxis(int row) const;
    Vector3 ToWorldPoint(const Vector4& local) const;
    Vector3 ToWorldDirection(const Vector4& local) const;

    CPCarHandling m_handling;
    CPCarSounds m_sounds;
    bool m_handBrake = false;
    CPGameObject* m_owner; // not counted
    CPLevel* m_level = nullptr;
    std::array<Wheel, kMaxWheels> m_wheels{};
    float m_slide = 0.0f;
    std::uint32_t m_frameStamp = 0;
    Matrix4 m_transform;
    float m_nitroStock = 100.0f;
    float m_nitro = 0.0f;
    float m_throttleForce = 0.0f;
    float m_steering = 0.0f;
    Vector3 m_frontHeading;
    float m_speed = 0.0f;
    Vector3 m_velocity;
    Vector3 m_nitroDirection;
    CPGameObject* m_stopLights = nullptr;
    CPGameObject* m_litStopLights = nullptr;
    CPGameObject* m_backLights = nullptr;
    CPGameObject* m_litBackLights = nullptr;
    CPGameObject* m_glass = nullptr;
    CPParticleSystem* m_exhaust = nullptr;
    bool m_controlsChanged = false;
    bool m_alternateDrive = false;
    Vector3 m_meanContactPoint;
    float m_steeringAngle = 0.0f;
    // The body being stepped, for the length of one OnStep.
    PhRigidBody* m_stepBody = nullptr;
    // The steered wheels' turn, kept from step to step with the steering.
    PhTurnZ m_wheelTurn;
};

// Makes the car of a scene object and puts it in the object's companion
// slot (a car already there is deleted first), sets it up and, with
// withSounds (the human player's car), loads its sounds. False, with a line
// in the log, for anything but a game object, and when the set-up or a
// sound failed; the car stays in the slot in the latter cases.
bool CreateCar(CPObjectPtr object, bool withSounds);
// Deletes the car in the object's companion slot and empties the slot.
void DestroyCar(CPGameObject& object);
