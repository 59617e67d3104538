/*
 * Exercises the car's controls, lights, nitro, engine sound and creation through the CarTest
 * fixture, which builds a scene object with wheels and light children, a physics world and a sound
 * manager. Each test makes a car with MakeCar, then drives it the way the game loop does.
 * SetVelocity stands in for the simulator's body state, NextFrame advances the shared game clock,
 * and Step calls the car's OnStep through its controller. Once-a-frame work such as the nitro
 * drain and the engine sound runs only after StartLevel sets the game data's level-started flag.
 */
#include <cmath>

#include "CarTestWorld.h"
#include "Render/RenderObject.h"
#include "Sound/NSound.h"
#include "platform/SoundBuffer.h"

namespace {

// Handling with a forward acceleration of 80 and a backward one of 40. The cases expect throttle
// times the matching value: half throttle ahead gives 0.5 x 80 = 40, and -0.5 in reverse gives
// -0.5 x 40 = -20.
const char kHandling[] = "<car><physics><params>"
                         "<acceleration front=\"80\" back=\"40\"/>"
                         "</params></physics></car>";

// One row of the controls table: the inputs passed to SetControls, the local velocity set before
// the step, and the expected stored force, steering and back-light state.
struct ControlsCase {
    const char* what;
    float throttle;
    float steering;
    float rollingLocalY; // the car's velocity along its own y axis (+ is backwards)
    float throttleForce;
    float storedSteering;
    bool lightsChange; // false: lights left as they were
    bool backLit;      // when they change: whether the lit back lights show
};

} // namespace

TEST_F(CarTest, ControlsSetForceSteeringAndReversingLights)
{
    // Steering is expected clamped to 0.7 either way, so -2 is stored as -0.7. A throttle of zero
    // or more always switches to the unlit back lights. Reverse lights them only while the car
    // rolls backwards (positive local y); reversing while standing or rolling forwards leaves the
    // lights as they were.
    const ControlsCase cases[] = {
        {"idle", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, false},
        {"full ahead, steering past the stop", 1.0f, -2.0f, 0.0f, 80.0f, -0.7f, true, false},
        {"half ahead", 0.5f, 0.5f, -3.0f, 40.0f, 0.5f, true, false},
        {"reverse rolling backwards", -1.0f, 0.7f, 2.0f, -40.0f, 0.7f, true, true},
        {"reverse standing", -0.5f, 0.0f, 0.0f, -20.0f, 0.0f, false, false},
        {"reverse rolling forwards", -1.0f, 0.0f, -2.0f, -40.0f, 0.0f, false, false},
    };
    CPCar& car = MakeCar(kHandling);
    for (const ControlsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A step with dt 0 hands the car this case's body velocity without advancing time, so
        // SetControls sees the rolling direction.
        SetVelocity({0.0f, c.rollingLocalY, 0.0f});
        Step(car, 0.0f);
        // Both showing: a state SetControls never makes, so any switch shows.
        Light("backlights")->SetVisible(true);
        Light("backlights2")->SetVisible(true);
        car.SetControls(c.throttle, c.steering);
        EXPECT_FLOAT_EQ(car.GetThrottleForce(), c.throttleForce);
        EXPECT_FLOAT_EQ(car.GetSteering(), c.storedSteering);
        EXPECT_TRUE(car.HasControlsChanged());
        if (c.lightsChange) {
            EXPECT_EQ(Light("backlights")->IsVisible(), !c.backLit);
            EXPECT_EQ(Light("backlights2")->IsVisible(), c.backLit);
        } else {
            EXPECT_TRUE(Light("backlights")->IsVisible());
            EXPECT_TRUE(Light("backlights2")->IsVisible());
        }
    }
}

TEST_F(CarTest, ReversingLightsFollowTheCarsOwnAxisNotTheWorlds)
{
    CPCar& car = MakeCar();
    // Turned half round: world +y is the car's -y, so moving along world -y
    // is rolling backwards.
    Body().SetRotation(Quaternion{0.0f, 0.0f, 1.0f, 0.0f});
    SetVelocity({0.0f, -2.0f, 0.0f});
    Step(car, 0.0f);
    // Reverse throttle with backward rolling in the car's own frame lights the back lights, even
    // though the world velocity is along -y, which for an unturned car would be rolling forwards.
    car.SetControls(-1.0f, 0.0f);
    EXPECT_FALSE(Light("backlights")->IsVisible());
    EXPECT_TRUE(Light("backlights2")->IsVisible());
}

// MakeCar's set-up is expected to show the unlit stop and back lights and hide the lit ones,
// whatever their visibility was before.
TEST_F(CarTest, SetUpShowsTheUnlitLightsAndTheHandBrakeSwitchesThemOnChange)
{
    Light("stoplights")->SetVisible(false);
    Light("stoplights2")->SetVisible(true);
    CPCar& car = MakeCar();
    EXPECT_TRUE(Light("stoplights")->IsVisible());
    EXPECT_FALSE(Light("stoplights2")->IsVisible());
    EXPECT_TRUE(Light("backlights")->IsVisible());
    EXPECT_FALSE(Light("backlights2")->IsVisible());

    car.SetBrake(true);
    EXPECT_FALSE(Light("stoplights")->IsVisible());
    EXPECT_TRUE(Light("stoplights2")->IsVisible());
    // A second "on" is no change: lights someone else switched stay.
    Light("stoplights2")->SetVisible(false);
    // SetBrake switches the lights only when the hand-brake state changes, so a repeated true
    // leaves the hidden stoplights2 hidden.
    car.SetBrake(true);
    EXPECT_FALSE(Light("stoplights2")->IsVisible());
    car.SetBrake(false);
    EXPECT_TRUE(Light("stoplights")->IsVisible());
    EXPECT_FALSE(Light("stoplights2")->IsVisible());
    EXPECT_FALSE(car.IsHandBrake());
}

TEST_F(CarTest, ACarWithoutLightsOrSetUpTakesInputs)
{
    // A car with no owner still stores its inputs: the steering is clamped to 0.7, and with no
    // handling read, full reverse is expected to give a force of -100.
    CPCar bare(nullptr);
    bare.SetBrake(true);
    bare.SetControls(-1.0f, 3.0f);
    EXPECT_TRUE(bare.IsHandBrake());
    EXPECT_FLOAT_EQ(bare.GetSteering(), 0.7f);
    EXPECT_FLOAT_EQ(bare.GetThrottleForce(), -100.0f);
}

// The full stock is 100. Each of the 39 frames drains 2.5, leaving 100 - 97.5 = 2.5, and the 40th
// frame empties it and turns the nitro off. Two Steps inside one NextFrame must count as a single
// drain.
TEST_F(CarTest, AFullNitroStockLastsFourSecondsOfFrames)
{
    CPCar& car = MakeCar();
    StartLevel();
    car.SetNitro(1.0f);
    for (int frame = 1; frame <= 39; ++frame) {
        NextFrame(0.1f);
        // Several simulator steps in one frame drain once.
        Step(car, 0.02f);
        Step(car, 0.02f);
    }
    EXPECT_FLOAT_EQ(car.GetNitroStock(), 2.5f);
    EXPECT_FLOAT_EQ(car.GetNitro(), 1.0f);
    NextFrame(0.1f);
    Step(car, 0.02f);
    EXPECT_FLOAT_EQ(car.GetNitroStock(), 0.0f);
    EXPECT_FLOAT_EQ(car.GetNitro(), 0.0f);
}

// Before StartLevel the once-a-frame work is skipped: the stock stays at its full 100, the engine
// stays silent and the pitch stays 0.
TEST_F(CarTest, NothingRunsOnceAFrameBeforeTheLevelStarts)
{
    CPCar& car = MakeCar("<physics/>", true);
    car.SetNitro(1.0f);
    for (int frame = 0; frame < 5; ++frame) {
        NextFrame(0.1f);
        Step(car, 0.02f);
    }
    EXPECT_FLOAT_EQ(car.GetNitroStock(), 100.0f);
    EXPECT_FALSE(car.GetSound(CPCar::kEngineSound)->IsPlaying());
    EXPECT_FLOAT_EQ(car.GetEnginePitch(), 0.0f);
}

// The expected pitches fit 0.5 + 0.05 x speed, capped at 3.0 (20 gives 1.5, and 50 or 200 give
// 3.0). 300 frames of 0.02 let the pitch settle within 1e-3 of its target.
TEST_F(CarTest, EnginePitchApproachesItsTargetAndTheEngineLoops)
{
    struct Case {
        float speed;
        float pitch;
    } cases[] = {{0.0f, 0.5f}, {20.0f, 1.5f}, {50.0f, 3.0f}, {200.0f, 3.0f}};
    CPCar& car = MakeCar("<physics/>", true);
    StartLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // A negative local y is forward motion, so each case drives ahead at its speed.
        SetVelocity({0.0f, -c.speed, 0.0f});
        for (int frame = 0; frame < 300; ++frame) {
            NextFrame(0.02f);
            Step(car, 0.02f);
        }
        EXPECT_NEAR(car.GetEnginePitch(), c.pitch, 1e-3f);
        EXPECT_TRUE(car.GetSound(CPCar::kEngineSound)->IsPlaying());
    }
}

// Only the player's car loads sounds, into the nitro, engine and skid slots, and every other slot
// stays null. Destroying that car must also empty the global sound list before the opponent is
// made.
TEST_F(CarTest, ThePlayersCarLoadsItsThreeSoundsAndOpponentsNone)
{
    CPCar& car = MakeCar("<physics/>", true);
    EXPECT_TRUE(car.HasSounds());
    for (int slot = 0; slot < CPCar::kSoundSlots; ++slot) {
        const bool filled =
            slot == CPCar::kNitroSound || slot == CPCar::kEngineSound || slot == CPCar::kSkidSound;
        EXPECT_EQ(car.GetSound(slot) != nullptr, filled) << slot;
    }
    EXPECT_NE(car.GetSound(CPCar::kEngineSound)->GetPath().find("main.wav"), std::string::npos);
    EXPECT_NE(car.GetSound(CPCar::kSkidSound)->GetPath().find("vizg.wav"), std::string::npos);
    EXPECT_NE(car.GetSound(CPCar::kNitroSound)->GetPath().find("nitro.wav"), std::string::npos);
    // The engine and the skid are the car's own, never the library's.
    EXPECT_FALSE(m_sounds->GetLibrary()->Holds(car.GetSound(CPCar::kEngineSound)));
    EXPECT_FALSE(m_sounds->GetLibrary()->Holds(car.GetSound(CPCar::kSkidSound)));

    DestroyCar(*m_owner);
    CPCar& opponent = MakeCar("<physics/>", false);
    EXPECT_FALSE(opponent.HasSounds());
    for (int slot = 0; slot < CPCar::kSoundSlots; ++slot)
        EXPECT_EQ(opponent.GetSound(slot), nullptr) << slot;
    EXPECT_TRUE(CNSound::GetSoundList().empty()) << "the player's sounds went with its car";
}

// With vizg.wav removed, CreateCar is expected to report failure and log the file name, yet the
// car still exists with an empty skid slot. The hand brake and a fast slide on the ground then
// must skip the missing skid while the engine keeps playing.
TEST_F(CarTest, ACarSoundThatDoesNotLoadLeavesItsSlotEmptyAndIsSkipped)
{
    std::remove(m_folder.Path("Data/Sounds/vizg.wav").c_str());
    m_owner->Data().GetDescription().Parse("<physics/>");
    ASSERT_TRUE(m_world.AddLevelObject(CPObjectPtr(m_owner), 1, 1));
    EXPECT_FALSE(CreateCar(CPObjectPtr(m_owner), true));
    EXPECT_TRUE(m_log.Contains("vizg.wav"));
    CPCar& car = *m_owner->GetPhysicsObject().As<CPCar>();
    EXPECT_EQ(car.GetSound(CPCar::kSkidSound), nullptr);
    EXPECT_NE(car.GetSound(CPCar::kEngineSound), nullptr);
    // Sliding fast over the ground would play the skid: nothing to play.
    StartLevel();
    car.SetBrake(true);
    SetVelocity({0.0f, -20.0f, 0.0f});
    OnGround(car, 0.5f);
    NextFrame(0.02f);
    Step(car, 0.02f);
    EXPECT_TRUE(car.GetSound(CPCar::kEngineSound)->IsPlaying());
}

// An opponent made without sounds adds nothing to the sound list, even under nitro, the hand brake
// and a fast slide. The player's car under the same inputs plays its nitro, skid and engine
// sounds.
TEST_F(CarTest, OpponentsPlayNoSoundAndTheNitroSoundPlaysOnceForThePlayer)
{
    CPCar& opponent = MakeCar("<physics/>", false);
    StartLevel();
    opponent.SetNitro(1.0f);
    opponent.SetBrake(true);
    SetVelocity({0.0f, -20.0f, 0.0f});
    OnGround(opponent, 0.5f);
    NextFrame(0.02f);
    Step(opponent, 0.02f);
    EXPECT_TRUE(CNSound::GetSoundList().empty());

    DestroyCar(*m_owner);
    CPCar& player = MakeCar("<physics/>", true);
    player.SetNitro(1.0f);
    player.SetBrake(true);
    OnGround(player, 0.5f);
    NextFrame(0.02f);
    Step(player, 0.02f);
    EXPECT_TRUE(player.GetSound(CPCar::kNitroSound)->IsPlaying());
    EXPECT_TRUE(player.GetSound(CPCar::kSkidSound)->IsPlaying());
    EXPECT_TRUE(player.GetSound(CPCar::kEngineSound)->IsPlaying());
}

// An engine heard where its car drives (an opponent's): a 3D sound on the
// car, which revs up with the throttle open before the car moves at all,
// and falls back to idle when it is let go.
TEST_F(CarTest, APlacedEngineFollowsItsCarAndRevsWithTheThrottle)
{
    CPCar& car = MakeCar("<physics/>", false);
    // LoadPlacedEngineSound gives an opponent car an engine with a 3D buffer, while its skid slot
    // stays empty.
    ASSERT_TRUE(car.LoadPlacedEngineSound());
    CNSound* engine = car.GetSound(CPCar::kEngineSound);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(engine->Get3DBuffer(), nullptr);
    EXPECT_EQ(car.GetSound(CPCar::kSkidSound), nullptr);
    StartLevel();
    // Each frame zeroes the velocity and puts the wheels back on the ground, so only the throttle
    // can move the pitch.
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            SetVelocity({0.0f, 0.0f, 0.0f}); // held where it stands
            OnGround(car, 0.5f);
            NextFrame(1.0f / 60.0f);
            Step(car, 1.0f / 60.0f);
        }
    };
    run(120);
    const float idle = car.GetEnginePitch();
    EXPECT_NEAR(idle, 0.5f, 0.01f);
    EXPECT_TRUE(engine->IsPlaying());
    platform::Sound3DParameters placed;
    engine->Get3DBuffer()->GetAllParameters(&placed);
    // The 3D buffer is expected at the owner's position.
    EXPECT_FLOAT_EQ(placed.position.x, m_owner->GetPosition().x);
    EXPECT_FLOAT_EQ(placed.position.y, m_owner->GetPosition().y);
    EXPECT_FLOAT_EQ(placed.position.z, m_owner->GetPosition().z);

    car.SetControls(1.0f, 0.0f);
    run(120);
    EXPECT_NEAR(car.GetEnginePitch(), 0.5f + CPCar::kThrottleRev, 0.01f) << "revved at a standstill";
    std::uint32_t frequency = 0;
    engine->GetBuffer()->GetFrequency(&frequency);
    // The buffer frequency follows the pitch: the base frequency times 0.5 + kThrottleRev, within
    // 300.
    EXPECT_NEAR(frequency, engine->GetBaseFrequency() * (0.5f + CPCar::kThrottleRev), 300.0f);

    car.SetControls(0.0f, 0.0f);
    run(120);
    EXPECT_NEAR(car.GetEnginePitch(), idle, 0.01f) << "back to idle";
}

// Each child of "glass" that has a render object gets a glow whose w follows the nitro, while the
// "frame" child, which has none, is passed over.
TEST_F(CarTest, TheGlassGlowsWithTheNitro)
{
    CPGameObject& glass = Child("glass");
    auto* pane = new CPGameObject("pane");
    glass.AddChild(CPObjectPtr(pane));
    auto* mesh = new CPRenderObject(pane);
    pane->Parts().SetRenderObject(CPObjectPtr(mesh), CPGameObject::kMeshObject);
    auto* frame = new CPGameObject("frame"); // no render object: skipped
    glass.AddChild(CPObjectPtr(frame));

    CPCar& car = MakeCar();
    StartLevel();
    car.SetNitro(2.0f);
    // Seeding 7, drawing and reseeding 7 lets the test know the value r that the car will draw in
    // its step.
    platform::SeedRand(7);
    const float r = static_cast<float>(platform::Rand()) / 32767.0f;
    platform::SeedRand(7);
    NextFrame(0.1f);
    Step(car, 0.0f);
    // The stock has drained to 97.5 when the glow is worked out.
    const float v = (97.5f * 0.01f * r + 1.0f) * 0.455f;
    EXPECT_FLOAT_EQ(mesh->GetGlow().x, 0.0f);
    EXPECT_FLOAT_EQ(mesh->GetGlow().y, 0.0f);
    EXPECT_FLOAT_EQ(mesh->GetGlow().z, 0.0f);
    // Only w of the glow is driven: with nitro on it is expected at -(2v) - 0.09, and with nitro
    // off it falls back to -0.09.
    EXPECT_NEAR(mesh->GetGlow().w, -(v * 2.0f) - 0.09f, 1e-5f);

    car.SetNitro(0.0f);
    NextFrame(0.1f);
    Step(car, 0.0f);
    EXPECT_NEAR(mesh->GetGlow().w, -0.09f, 1e-6f);
}

// CreateCar must reject and log an owner that is not a game object. A second CreateCar on the same
// owner must detach the first controller's listener and point the new controller at the new car,
// and DestroyCar must clear the physics object and the last listener.
TEST_F(CarTest, CreateCarRefusesWhatIsNotAGameObjectAndReplacesAnEarlierCar)
{
    CPCar stranger(nullptr);
    EXPECT_FALSE(CreateCar(CPObjectPtr(&stranger), false));
    EXPECT_TRUE(m_log.Contains("CreateCar: not a game object"));

    CPCar& first = MakeCar();
    // Held as a raw pointer so that, after the car is replaced, the test can check that the
    // simulator no longer calls the old car.
    PhController* firstController = Controller();
    ASSERT_NE(firstController, nullptr);
    EXPECT_EQ(first.GetTypeName(), "CPCar");
    ASSERT_TRUE(CreateCar(CPObjectPtr(m_owner), false));
    CPCar* second = m_owner->GetPhysicsObject().As<CPCar>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(firstController->listener, nullptr) << "the simulator must not call the deleted car";
    EXPECT_EQ(Controller()->listener, second);

    PhController* last = Controller();
    DestroyCar(*m_owner);
    EXPECT_FALSE(m_owner->GetPhysicsObject());
    EXPECT_EQ(last->listener, nullptr);
}
