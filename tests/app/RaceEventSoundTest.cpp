// What the sample game's events sound like: the recorded race played
// through the game host and the sample's scripts on the headless sound
// device, whose buffers count how often they were played, checked against
// what happened in the race: the shots fired, the checkpoints, the laps,
// the pick-ups, the finish and the menu's click; and the engine's pitch
// against the car's speed.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/SampleHost.h"
#include "support/SourcePaths.h"

#include "Render/PerspectiveCamera.h"
#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "app/GameHost.h"
#include "core/Kernel.h"
#include "core/Singletons.h"
#include "core/Task.h"
#include "game/Camera.h"
#include "game/Car.h"
#include "game/GameData.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/Shot.h"
#include "game/ShotManager.h"
#include "platform/MemorySoundBuffer.h"
#include "platform/SoundBuffer.h"
#include "platform/SoundDevice.h"
#include "platform/VectorMath.h"

namespace {

const std::string kRaceInput = std::string(RS_SOURCE_DIR) + "/scripts/sample-race.input";

// The sound each shot kind of the sample plays as it starts.
const std::map<std::string, std::string> kShotSounds = {
    {"trasser11", "gun.wav"},
    {"trasser21", "gun.wav"},
    {"trasser12", "heavy_gun.wav"},
    {"trasser22", "heavy_gun.wav"},
    {"trasser13", "shotgun.wav"},
    {"trasser23", "shotgun.wav"},
    {"srocket1", "rocket.wav"},
    {"srocket2", "rocket.wav"},
    {"rocket1", "rocket.wav"},
    {"plazma", "plasma.wav"},
    {"plazma_shot2", "plasma.wav"},
    {"gauss1", "gauss.wav"},
    {"gib1", "gib.wav"},
    {"gib2", "gib.wav"},
    {"sparks", "hit.wav"},
    {"sparks4", "pickup.wav"},
    {"sparks4red", "pickup.wav"},
    {"sparks4_remont", "pickup.wav"},
    {"sparks4_gloom", "pickup.wav"},
    {"rocket_exp", "explosion.wav"},
    {"rocket_exp2", "explosion.wav"},
    {"plazma_exp", "plasma_exp.wav"},
    {"blood1", "splat.wav"},
    {"oil1", "oil.wav"},
    {"super", "super.wav"},
    {"flame", "flame.wav"},
    {"mine1", "mine.wav"},
};

// The kinds that lay a mission's pick-up on the track: laid in silence,
// the pick-up is heard as a car takes it.
const std::set<std::string> kLaidInSilence = {"bonus_remont", "bonus_fast", "bonus_slow", "bonus_plus",
                                              "bonus_minus"};

// The special sounds a pick-up plays, one for each kind of bonus.
const char* const kPickUpSounds[] = {"chik",        "bonus_fast", "bonus_slow",
                                     "bonus_minus", "bonus_plus", "enter_sumrak"};

std::string FileOf(const CNSound& sound)
{
    const std::string& path = sound.GetPath();
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint32_t PlaysOf(const CNSound* sound)
{
    const auto* buffer =
        sound ? dynamic_cast<const platform::MemorySoundBuffer*>(sound->GetBuffer()) : nullptr;
    return buffer ? buffer->GetPlayCount() : 0;
}

std::uint32_t SpecialPlays(const char* name)
{
    CPSoundManager* sounds = GetSoundManager();
    return sounds ? PlaysOf(sounds->GetSound(name).As<CNSound>()) : 0;
}

// Looks at the race after every frame's other tasks: the shots in flight
// and the sounds they hold, the laps begun, and the engine's pitch beside
// the car's speed.
class RaceListener final : public CPTask {
  public:
    struct ShotKind {
        const CNSound* sound = nullptr;
        std::string file;
        std::uint32_t plays = 0;
    };
    struct EngineSample {
        float speed = 0.0f;
        bool throttle = false;
        std::uint32_t frequency = 0;
    };

    RaceListener() { SetPriority(1000000); }

    void Step() override
    {
        if (CPShotManager* shots = GetWeaponManager())
            for (const CPShot* shot : shots->GetActiveShots()) {
                ShotKind& kind = kinds[shot->GetKindName()];
                kind.sound = shot->GetSound().As<CNSound>();
                if (kind.sound) {
                    kind.file = FileOf(*kind.sound);
                    kind.plays = PlaysOf(kind.sound);
                }
            }
        const CPGameData* data = GetGameData();
        if (data && data->currentRound > lastRound) {
            if (data->currentRound <= data->roundCount)
                ++lapsBegun;
            lastRound = data->currentRound;
        }
        CPLevel* level = GetCurrentLevel();
        const auto* player = level ? dynamic_cast<CPPlayer*>(level->GetPlayer()) : nullptr;
        CPCar* car = player ? player->GetCar() : nullptr;
        CNSound* engine = car ? car->Sounds().Get(CPCarSounds::kEngineSound) : nullptr;
        if (engine && engine->GetBuffer() && engine->IsPlaying()) {
            EngineSample sample;
            sample.speed = car->GetSpeed();
            sample.throttle = car->GetThrottleForce() != 0.0f;
            engine->GetBuffer()->GetFrequency(&sample.frequency);
            engineSamples.push_back(sample);
        }
    }
    int GetTaskType() const override { return 0; }
    std::uint32_t GetObjectSize() const override { return sizeof(*this); }
    std::string GetTypeName() const override { return "RaceListener - "; }

    std::map<std::string, ShotKind> kinds;
    std::int32_t lastRound = 1;
    int lapsBegun = 0;
    std::vector<EngineSample> engineSamples;
};

class RaceEventSound : public SampleHostTest {
  protected:
    // The recorded race (scripts/sample-race.input), the computer driving,
    // with the listener stepping in every frame; stdout is kept.
    void PlayRecordedRace()
    {
        GameHost::Options options = FrameOptions();
        options.frames = -1;
        std::string error;
        ASSERT_TRUE(options.input.Load(kRaceInput, error)) << error;
        testing::internal::CaptureStdout();
        MakeHost(options);
        CPObjectPtr task(&listener);
        ASSERT_TRUE(host->GetKernel().AddTask(task));
        host->Run();
        // The scripts hear the race's last commands in the frames after.
        for (int i = 0; i < 5; ++i)
            host->RunFrame();
        out = testing::internal::GetCapturedStdout();
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int count = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    // Outlives the host, which lets go of it.
    RaceListener listener;
    std::string out;
};

// Every shot kind fired in the race plays its own sound each time it is
// launched, the race's moments play theirs as often as they happen, and
// the engine's pitch follows the speed.
TEST_F(RaceEventSound, EveryEventOfTheRecordedRaceIsHeard)
{
    PlayRecordedRace();
    ASSERT_TRUE(host->GetRaceWatch().IsOver()) << "the race runs to its end";

    // The shots: the roof gun's bullets, the sparks where they hit, and
    // whatever else flew.
    ASSERT_TRUE(listener.kinds.count("trasser11")) << "the roof gun fires";
    ASSERT_TRUE(listener.kinds.count("sparks")) << "its bullets hit";
    for (const auto& [kind, seen] : listener.kinds) {
        SCOPED_TRACE(kind);
        if (kLaidInSilence.count(kind)) {
            EXPECT_EQ(seen.sound, nullptr) << "a pick-up is laid in silence";
            continue;
        }
        const auto expected = kShotSounds.find(kind);
        ASSERT_NE(expected, kShotSounds.end()) << "a shot kind the sample does not have";
        ASSERT_NE(seen.sound, nullptr) << "the kind is silent";
        EXPECT_EQ(seen.file, expected->second);
        EXPECT_GE(seen.plays, 1u);
    }
    // Each bullet of the player's (and the rivals' guns of the same kind)
    // starts the gun's sound again.
    const CPGameData* data = GetGameData();
    ASSERT_NE(data, nullptr);
    EXPECT_GE(listener.kinds["trasser11"].plays, static_cast<std::uint32_t>(data->combat.shotsFired));

    // The race's moments: each sounds as often as the race reports it.
    const struct {
        const char* sound;
        int happened;
    } moments[] = {
        {"click", 1}, // Start on the main menu
        {"checkpoint", Count(out, "script: checkpoint checkpoint!")},
        {"lap", listener.lapsBegun},
        {"finish", Count(out, "script: race over, place ")}, // won or lost
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.sound);
        EXPECT_GT(moment.happened, 0) << "the recorded race has this moment";
        EXPECT_EQ(SpecialPlays(moment.sound), static_cast<std::uint32_t>(moment.happened));
    }

    // Every pick-up sounded, the rivals' as well as the player's: the
    // scripts hear of each one ("script: bonus ...").
    std::uint32_t pickUps = 0;
    for (const char* name : kPickUpSounds)
        pickUps += SpecialPlays(name);
    EXPECT_GT(data->combat.bonusesTaken, 0) << "the player's car takes a bonus";
    EXPECT_EQ(pickUps, static_cast<std::uint32_t>(Count(out, "script: bonus ")));

    // The engine's pitch follows the car's speed over the race: fast laps
    // sound higher than a car at rest, a car at rest sounds near its idle,
    // a half of the sample's rate, raised by the rev of an open throttle,
    // and the pitch stays under three times the sample's rate.
    ASSERT_FALSE(listener.engineSamples.empty());
    const double base = 22050.0;
    double slowSum = 0.0, fastSum = 0.0;
    int slow = 0, fast = 0, revving = 0;
    for (const RaceListener::EngineSample& sample : listener.engineSamples) {
        EXPECT_LE(sample.frequency, base * 3.0);
        if (sample.speed < 3.0f) {
            slowSum += sample.frequency;
            ++slow;
            revving += sample.throttle ? 1 : 0;
        } else if (sample.speed > 20.0f) {
            fastSum += sample.frequency;
            ++fast;
        }
    }
    ASSERT_GT(slow, 0) << "the car stands at the start";
    ASSERT_GT(fast, 0) << "the car races";
    EXPECT_GT(revving, 0) << "the throttle opens before the car moves";
    const double slowMean = slowSum / slow;
    const double fastMean = fastSum / fast;
    const double idle = 0.5 + CPCarSounds::kThrottleRev;
    EXPECT_LT(slowMean, base * (idle + 0.1))
        << "at rest the engine sounds near its idle, revved by the throttle";
    EXPECT_GT(fastMean, slowMean * 2.0) << "at speed it sounds at least twice as high";
}

// Each shot kind of the sample, launched in a race, starts its own sound:
// where it was launched, but for the super weapon, which strikes
// everywhere at once and is heard in 2D. They are heard from the game
// camera: the listener stands at its eye, facing the way it looks.
TEST_F(RaceEventSound, EveryShotKindStartsItsOwnSoundHeardFromTheCamera)
{
    GameHost::Options options = FrameOptions();
    options.needsStartScript = false;
    MakeHost(options);
    ASSERT_TRUE(host->StartLevel("level1"));
    host->RunFrame();
    host->RunFrame();

    CPPerspectiveCamera* view = GetCurrentLevel()->GetCamera().As<CPCamera>()->GetMainCamera();
    ASSERT_NE(view, nullptr);
    platform::ListenerParameters listener;
    ASSERT_TRUE(Succeeded(GetSoundManager()->GetLibrary()->GetDevice()->GetListener(&listener)));
    EXPECT_FLOAT_EQ(listener.position.x, view->Eye().x);
    EXPECT_FLOAT_EQ(listener.position.y, view->Eye().y);
    EXPECT_FLOAT_EQ(listener.position.z, view->Eye().z);
    EXPECT_FLOAT_EQ(listener.top.z, 1.0f);
    const Vector3 ahead = view->Target() - view->Eye();
    EXPECT_GT(Dot(listener.front, Vector3{ahead.x, ahead.y, 0.0f}), 0.0f);
    EXPECT_FLOAT_EQ(listener.front.z, 0.0f);
    // Near shots are heard well above far ones, and the near ones clearly.
    EXPECT_GT(listener.rolloffFactor, 0.0f);
    EXPECT_LT(listener.rolloffFactor, 1.0f);
    CPShotManager* shots = GetWeaponManager();
    ASSERT_NE(shots, nullptr);
    const Vector3 where = GetCurrentLevel()->GetPlayer()->GetPosition() + Vector3{0.0f, 0.0f, 2.0f};
    for (const auto& [kind, file] : kShotSounds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(shots->HasKind(kind));
        shots->Launch(kind, where, Vector3{0.0f, -1.0f, 0.0f}, -1.0f, CPObjectPtr());
        const std::vector<CPShot*> active = shots->GetActiveShots();
        ASSERT_FALSE(active.empty());
        ASSERT_EQ(active.back()->GetKindName(), kind);
        auto* sound = active.back()->GetSound().As<CNSound>();
        ASSERT_NE(sound, nullptr) << "the kind is silent";
        EXPECT_EQ(FileOf(*sound), file);
        EXPECT_TRUE(sound->IsPlaying());
        EXPECT_GE(PlaysOf(sound), 1u);
        if (kind == "super") {
            EXPECT_EQ(sound->Is3D(), 0);
            continue;
        }
        ASSERT_NE(sound->Get3DBuffer(), nullptr);
        platform::Sound3DParameters placed;
        sound->Get3DBuffer()->GetAllParameters(&placed);
        EXPECT_FLOAT_EQ(placed.position.x, where.x);
        EXPECT_FLOAT_EQ(placed.position.y, where.y);
        EXPECT_FLOAT_EQ(placed.position.z, where.z);
    }
}

} // namespace
