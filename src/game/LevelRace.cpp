/*
 * Runs one frame of a race through CPLevel::UpdateRace, keeping its progress in level.race between
 * frames. It decides places and endings, counts the checkpoint, round and level clocks, steps the
 * player's car at a fixed step and the opponents at frame time, and hands each opponent's state to
 * its AI driver. Speed zones refill boost, checkpoints grant time, and in record mode the player's
 * path is sampled and the stored best run is replayed as a ghost. Opponents are then added to the
 * frame's render list and shadows are drawn.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Render/PRender.h"
#include "Render/PerspectiveCamera.h"
#include "Render/RenderList.h"
#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "core/GameClock.h"
#include "core/GameObject.h"
#include "core/GameSettings.h"
#include "game/AIManager.h"
#include "game/AIVehicle.h"
#include "game/Camera.h"
#include "game/Car.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/RaceCamera.h"
#include "game/RaceCar.h"
#include "game/RaceFrame.h"
#include "game/Spline.h"
#include "game/TriggerBox.h"
#include "platform/Clock.h"
#include "platform/Math.h"

namespace {

// startClock stops growing once it reaches this, possibly passing it by one frame's time.
constexpr float kStartClockLimit = 16.0f;
constexpr float kFullBoost = 100.0f;
constexpr float kSpeedZoneCooldown = 2.0f;
constexpr float kHeadingSearchHalfSize = 40.0f;
constexpr float kRecordSampleSpacing = 0.05f;

// Ends the race but leaves raceDecided alone; each caller sets that itself.
void EndRace(CPLevel& level, bool won)
{
    race::Send("game_interface", "show_message", won ? "finish!" : "lost!");
    race::Send("jeep", "game_over");
    level.race.raceOver = true;
}

CPProgressEntry* RecordEntry(const CPLevel& level, CPGameData& data)
{
    // levelNumber counts from 1: level 3 reads progress[2], and a number outside 1 to the entry
    // count gives none.
    if (level.levelNumber < 1 || level.levelNumber > static_cast<std::int32_t>(data.progress.size()))
        return nullptr;
    return &data.progress[static_cast<std::size_t>(level.levelNumber - 1)];
}

CPProgressEntry::Sample PackSample(const CPLevel::RecordSample& sample)
{
    // Eight floats in a fixed order: position, rotation x, y, z, w, then the race clock.
    // UnpackSample reads them back in the same order, so the two must change together, and a
    // Sample must hold these 32 bytes.
    const float values[8] = {sample.position.x, sample.position.y, sample.position.z, sample.rotation.x,
                             sample.rotation.y, sample.rotation.z, sample.rotation.w, sample.raceClock};
    CPProgressEntry::Sample packed{};
    std::memcpy(packed.data(), values, sizeof(values));
    return packed;
}

CPLevel::RecordSample UnpackSample(const CPProgressEntry::Sample& packed)
{
    float values[8];
    std::memcpy(values, packed.data(), sizeof(values));
    CPLevel::RecordSample sample;
    sample.position = {values[0], values[1], values[2]};
    sample.rotation = {values[3], values[4], values[5], values[6]};
    sample.raceClock = values[7];
    return sample;
}

// First place in record mode: a new best time of the level's record, or
// not.
bool JudgeRecord(CPLevel& level)
{
    CPGameData* data = GetGameImports().gameData;
    CPProgressEntry* entry = data ? RecordEntry(level, *data) : nullptr;
    // A level without a record entry has no record to beat or to keep.
    if (!entry)
        return true;
    // currentRound 3 reads roundTimes[1]; a round with no stored time counts as 0.
    const std::int32_t lap = data->currentRound - 2;
    const float t = lap >= 0 && static_cast<std::size_t>(lap) < data->roundTimes.size()
                        ? data->roundTimes[static_cast<std::size_t>(lap)]
                        : 0.0f;
    // A best time of 0 means no record yet. Otherwise the new time must be strictly lower, so a
    // tie does not replace the record.
    if (entry->bestTime != 0.0f && !(t < entry->bestTime))
        return false;
    entry->bestTime = t;
    entry->name = level.recordName;
    // A new record replaces the stored time, name and the whole sampled path.
    entry->samples.clear();
    for (const CPLevel::RecordSample& sample : level.race.recordData)
        entry->samples.push_back(PackSample(sample));
    return true;
}

void DecidePlaces(CPLevel& level)
{
    const auto& places = level.race.places;
    // places holds who finished first, second and third; kPlayerPlace marks the player and -1 an
    // empty place. Outside record mode a first place with requiredPlace below 0 decides the race
    // without ending it.
    if (places[0] == CPLevel::kPlayerPlace) {
        if (!level.recordMode) {
            race::Send("game_interface", "place", "1st");
            if (level.race.requiredPlace >= 0)
                EndRace(level, true);
        } else {
            EndRace(level, JudgeRecord(level));
        }
        level.race.raceDecided = true;
        return;
    }
    for (std::int32_t place = 1; place <= 2; ++place) {
        if (places[static_cast<std::size_t>(place)] != CPLevel::kPlayerPlace)
            continue;
        race::Send("game_interface", "place", place == 1 ? "2nd" : "3rd");
        level.race.raceDecided = true;
        // Places are counted from 0 here: with requiredPlace 1 a second place (place 1) wins and a
        // third place (place 2) loses.
        EndRace(level, level.race.requiredPlace >= place);
        return;
    }
    // All three places taken by others loses the race.
    if (places[0] != -1 && places[1] != -1 && places[2] != -1) {
        level.race.raceDecided = true;
        EndRace(level, false);
    }
}

void CountCheckpointTime(CPLevel& level, float dt)
{
    const CPGameData* data = GetGameImports().gameData;
    // The checkpoint clock runs only after the first gate is passed and until the race is over or
    // decided.
    if (!data || !data->levelStarted || level.race.lastCheckpoint == -1 || level.race.raceOver ||
        level.race.raceDecided || level.noCheckpoints)
        return;
    level.race.timeLeft -= dt;
    if (level.race.timeLeft > 0.0f)
        return;
    // At zero or below the race is lost once and the clock is held at 0.
    race::Send("game_interface", "checkpoint", "timeout!,1");
    EndRace(level, false);
    level.race.timeLeft = 0.0f;
    level.race.raceDecided = true;
}

void CountRunningTime(CPLevel& level, float dt)
{
    CPGameData* data = GetGameImports().gameData;
    if (!level.race.raceRunning || !data)
        return;
    // currentRound 2 adds to roundTimes[1], growing the vector with zeros when needed; a round
    // below 1 adds only to levelTimer.
    if (data->currentRound >= 1) {
        const auto running = static_cast<std::size_t>(data->currentRound - 1);
        if (data->roundTimes.size() <= running)
            data->roundTimes.resize(running + 1, 0.0f);
        data->roundTimes[running] += dt;
    }
    data->levelTimer += dt;
    for (auto& entry : data->lapRecords)
        entry.second.CountDown(dt);
}

void StepPlayer(CPLevel& level, float dt)
{
    // A frame time that is no number would stop the steps for good.
    level.race.fixedStepRemainder += dt;
    if (!std::isfinite(level.race.fixedStepRemainder))
        level.race.fixedStepRemainder = 0.0f;
    auto* car = ObjectCast<CPRaceCar>(level.GetPlayer());
    // Fixed steps leave the rest for the next frame: a frame of 2.5 steps runs two and carries
    // half a step. Without a player's car the time is still used up.
    while (level.race.fixedStepRemainder >= CPLevel::kFixedStep) {
        if (car)
            car->UpdateState(CPLevel::kFixedStep);
        level.race.fixedStepRemainder -= CPLevel::kFixedStep;
    }
}

AI_Vehicle* DriverOf(std::size_t index)
{
    CPAIManager* ai = GetGameImports().ai;
    if (!ai)
        return nullptr;
    // The first kCountedOpponents indices are AI opponents and later ones are traffic, so index
    // kCountedOpponents maps to traffic[0]; anything past the traffic gives none.
    if (index < CPLevel::kCountedOpponents)
        return ai->GetOpponent(index);
    const std::size_t traffic = index - CPLevel::kCountedOpponents;
    return traffic < ai->GetTraffic().size() ? ai->GetTraffic()[traffic] : nullptr;
}

void ReportToDriver(AI_Vehicle& driver, CPGameObject& car)
{
    // The speed turns negative while the throttle is below zero. Only CPPlayer cars carry a range;
    // other cars pass 0 and 0.
    float speed = race::BodySpeed(car);
    if (race::ThrottleOf(car) < 0.0f)
        speed = -speed;
    const auto* player = ObjectCast<const CPPlayer>(&car);
    driver.Update(&car, race::Forward(car), speed, CPObjectPtr(&car), player ? player->rangeMin : 0,
                  player ? player->rangeMax : 0);
}

static_assert(CPLevel::kCountedOpponents <= CPGameData::kOpponentPositionRoom,
              "the opponents' positions are written into the room the game data makes for them");

void StepOpponents(CPLevel& level, float dt)
{
    CPGameData* data = GetGameImports().gameData;
    const std::vector<CPGameObject*>& opponents = level.GetOpponents();
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        // Unless allOpponents is set, cars past the counted ones are neither driven nor stepped.
        if (!level.allOpponents && i >= CPLevel::kCountedOpponents)
            break;
        CPGameObject* car = opponents[i];
        if (AI_Vehicle* driver = DriverOf(i))
            ReportToDriver(*driver, *car);
        if (auto* raceCar = ObjectCast<CPRaceCar>(car))
            raceCar->UpdateState(dt);
        // Only the counted opponents have room for their positions in the game data.
        if (i < CPLevel::kCountedOpponents && data) {
            const Vector3& p = car->GetPosition();
            data->SetOpponentPosition(i, Vector2{p.x, p.y});
        }
    }
}

void UpdateHeading(CPLevel& level)
{
    CPSpline* path = level.GetPathSpline();
    const CPGameObject* player = level.GetPlayer();
    if (!path || !path->GetFirstLine() || !player)
        return;
    float halfSize = kHeadingSearchHalfSize;
    // Searches for the path segment closest to the player within a box 40 units each way, keeping
    // the matched line in headingLine for later frames.
    level.race.heading =
        path->FindClosestSegment(player->GetPosition(), halfSize, 1, level.race.headingLine, -1);
}

bool Inside(const CPObjectPtr& zone, const Vector3& point)
{
    const auto* object = zone.As<CPGameObject>();
    // An object that is not a game object contains nothing.
    return object && TriggerBox(*object).Contains(point);
}

void RefillBoost(CPGameObject* carObject)
{
    auto* player = ObjectCast<CPPlayer>(carObject);
    CPCar* car = player ? player->GetCar() : nullptr;
    if (car)
        car->SetNitroStock(std::min(car->GetNitroStock() + kFullBoost, kFullBoost));
}

void PlayFastSound()
{
    CPSoundManager* sounds = GetGameImports().sounds;
    CNSound* sound = sounds ? sounds->GetSound("fast").As<CNSound>() : nullptr;
    if (!sound)
        return;
    // A playing sound is rewound so the effect starts over.
    if (sound->IsPlaying())
        sound->Rewind();
    sound->Play(0, 0);
}

void UpdateSpeedZones(CPLevel& level, float dt)
{
    // The cooldown falls every frame, even with no player, and stops at zero.
    level.race.speedZoneCooldown = std::max(0.0f, level.race.speedZoneCooldown - dt);
    CPGameObject* player = level.GetPlayer();
    if (!player)
        return;
    const Vector3& position = player->GetPosition();
    for (const CPObjectPtr& zone : level.speedZones) {
        if (!Inside(zone, position))
            continue;
        auto* car = ObjectCast<CPPlayer>(player);
        const CPCar* model = car ? car->GetCar() : nullptr;
        // The sound plays only when the boost was not already full and the last sound is 2 seconds
        // past; the refill happens anyway.
        if (model && model->GetNitroStock() != kFullBoost && level.race.speedZoneCooldown == 0.0f) {
            PlayFastSound();
            level.race.speedZoneCooldown = kSpeedZoneCooldown;
        }
        RefillBoost(player);
        // Opponents are refilled only by a zone the player is in.
        for (CPGameObject* opponent : level.GetOpponents()) {
            if (Inside(zone, opponent->GetPosition()))
                RefillBoost(opponent);
        }
    }
}

std::string BonusTimeText(float timeLeft)
{
    CPGameData* data = GetGameImports().gameData;
    const std::string label = data ? data->GetText("bonus_time") : std::string();
    // Truncates to tenths: 3.47 gives 34 and then about 3.4, printed by %f with six decimals.
    const float tenths = static_cast<float>(static_cast<std::int64_t>(timeLeft * 10.0f)) * 0.1f;
    char value[64];
    std::snprintf(value, sizeof(value), "%f", static_cast<double>(tenths));
    return "time," + label + "," + value;
}

// The gate after this one in the way the race runs: on a level driven in
// reverse the gates come in the other order, the first of them last. Past
// the last one, none (the count).
std::size_t NextCheckpoint(const CPLevel& level, std::size_t index)
{
    // With 4 gates reversed, gate 2 leads to 1 and gate 0 to 4, meaning none.
    if (!level.race.reversed)
        return index + 1;
    return index == 0 ? level.checkpoints.size() : index - 1;
}

void PassCheckpoint(CPLevel& level, std::size_t index)
{
    ++level.race.checkpointsPassed;
    // The bonus is the time left before this gate's grant replaces it, sent only when some
    // remained.
    const std::string bonus = BonusTimeText(level.race.timeLeft);
    if (level.race.timeLeft > 0.0f)
        race::Send("game_interface", "bonus_points", bonus);
    level.race.timeLeft = level.checkpoints[index].grantedTime;

    const auto count = static_cast<std::int32_t>(level.checkpoints.size());
    const CPGameData* data = GetGameImports().gameData;
    // When the third round's passes reach the gate count plus one, the checkpoint message is
    // skipped. With 5 gates that is the sixth pass.
    const bool lastOfThirdLap = data && data->currentRound == 3 && level.race.checkpointsPassed == count + 1;
    if (!lastOfThirdLap)
        race::Send("game_interface", "checkpoint",
                   level.race.lastCheckpoint != -1 ? "checkpoint!,1" : "checkpoint!,0");
    level.race.lastCheckpoint = static_cast<std::int32_t>(index);
    // The pass count wraps from count + 1 back to 1.
    if (level.race.checkpointsPassed > count)
        level.race.checkpointsPassed = 1;
    level.race.currentCheckpoint = NextCheckpoint(level, index);
}

void UpdateCheckpoints(CPLevel& level)
{
    const CPGameObject* player = level.GetPlayer();
    if (level.noCheckpoints || level.race.raceOver || !player)
        return;
    const Vector3& position = player->GetPosition();
    for (std::size_t i = 0; i < level.checkpoints.size(); ++i) {
        // The last gate passed is skipped, so a player standing in it is not counted again. Any
        // other gate counts, and only the first one found is taken this frame.
        if (static_cast<std::int32_t>(i) == level.race.lastCheckpoint ||
            !Inside(level.checkpoints[i].object, position))
            continue;
        PassCheckpoint(level, i);
        return;
    }
}

void RecordPlayer(CPLevel& level)
{
    const CPGameObject* player = level.GetPlayer();
    // At most one sample per frame, and each more than 0.05 of race clock after the last; a NaN
    // clock never records.
    if (!player || !(level.race.raceClock > level.race.lastSampleTime + kRecordSampleSpacing))
        return;
    level.race.lastSampleTime = level.race.raceClock;
    level.race.recordData.push_back({player->GetPosition(), player->GetRotation(), level.race.raceClock});
}

// Declared here because ReplayGhost uses it before its definition.
CPRenderList* FrameList();

void ReplayGhost(CPLevel& level)
{
    auto* ghost = level.GetRecordGhost().As<CPGameObject>();
    // The ghost is drawn each frame whether or not a recorded path exists.
    if (ghost) {
        if (CPRenderList* list = FrameList())
            list->AddObjectTree(level.GetRecordGhost());
    }
    CPGameData* data = GetGameImports().gameData;
    const CPProgressEntry* entry = data ? RecordEntry(level, *data) : nullptr;
    if (!ghost || !entry || entry->samples.empty())
        return;
    const auto& samples = entry->samples;
    const auto last = static_cast<std::int32_t>(samples.size()) - 1;
    // Clamped to the recording's range because the index persists between frames. It then moves
    // forward to the first sample not before the race clock, stopping at the last.
    level.race.ghostSampleIndex = std::clamp(level.race.ghostSampleIndex, 0, last);
    while (level.race.ghostSampleIndex < last &&
           UnpackSample(samples[static_cast<std::size_t>(level.race.ghostSampleIndex)]).raceClock <
               level.race.raceClock)
        ++level.race.ghostSampleIndex;
    const CPLevel::RecordSample now =
        UnpackSample(samples[static_cast<std::size_t>(level.race.ghostSampleIndex)]);
    // Past the end of the recording, or at the first sample with nothing before it, the ghost
    // stays where it was.
    if (now.raceClock < level.race.raceClock || level.race.ghostSampleIndex <= 0)
        return;
    const CPLevel::RecordSample before =
        UnpackSample(samples[static_cast<std::size_t>(level.race.ghostSampleIndex - 1)]);
    const float span = now.raceClock - before.raceClock;
    // Samples at 1.00 and 1.05 with the clock at 1.02 give t = 0.4. Two samples at the same time
    // give t = 1.
    const float t = span > 0.0f ? (level.race.raceClock - before.raceClock) / span : 1.0f;
    ghost->SetPosition(before.position + (now.position - before.position) * t);
    // The rotation is taken from the later sample without blending.
    ghost->SetRotation(now.rotation);
    ghost->UpdateBounds();
}

CPRenderList* FrameList()
{
    CPRender* render = GetGameImports().render;
    if (!render)
        return nullptr;
    CPObjectPtr list;
    render->GetSceneObject(list);
    return list.As<CPRenderList>();
}

// The player's car belongs to the script that owns it, which draws it; the
// opponents are nobody's, so the level puts each one that the game camera
// can see into the frame's scene. Whether the camera sees the car's own box.
bool DrawOpponent(CPRenderList& list, CPGameObject& opponent, const CPPerspectiveCamera* view)
{
    const AxisBox& box = opponent.Placement().GetOwnBox();
    // Without a view the car is always added and counts as seen.
    if (view && !view->IsBoxVisible(box.minimum, box.maximum))
        return false;
    list.AddObjectTree(CPObjectPtr(&opponent));
    return true;
}

void DrawCars(CPLevel& level)
{
    // The terrain is added to the frame only when brightness is not zero.
    if (GetGameSettings().brightness != 0.0f) {
        if (CPRenderList* list = FrameList(); list && level.GetTerrain())
            list->AddObjectTree(level.GetTerrain());
    }
    auto* camera = level.GetCamera().As<CPCamera>();
    CPPerspectiveCamera* view = camera ? camera->GetMainCamera() : nullptr;
    CPRenderList* list = FrameList();
    for (CPGameObject* opponent : level.GetOpponents()) {
        auto* car = ObjectCast<CPRaceCar>(opponent);
        // With no list or no camera view, opponents are added with no visibility check and shadows
        // are drawn with the plain call.
        if (!list || !view) {
            if (list)
                DrawOpponent(*list, *opponent, view);
            if (car)
                car->DrawShadow(view);
            continue;
        }
        // The shadow would ask the camera about the same box again.
        const bool seen = DrawOpponent(*list, *opponent, view);
        if (car)
            car->DrawShadowAsSeen(view, seen);
    }
    // In demo mode the player's shadow is not drawn.
    if (level.demoMode)
        return;
    if (auto* car = ObjectCast<CPRaceCar>(level.GetPlayer()))
        car->DrawShadow(view);
}

} // namespace

void CPLevel::UpdateRace()
{
    const float dt = GetFrameTime();
    // Places are decided first, from what the previous frame left in race.places.
    if (!race.raceDecided)
        DecidePlaces(*this);
    if (race.startClock < kStartClockLimit)
        race.startClock += dt;
    race.elapsedTime += dt;
    CountCheckpointTime(*this, dt);
    if (demoMode)
        race::UpdateDemoCamera(*this, dt);

    race.raceClock += dt;
    race.levelFailedCountdown -= dt;
    const std::uint32_t now = platform::Milliseconds();
    // Real time comes from the millisecond clock. The unsigned subtraction still gives the right
    // gap when the counter wraps between frames.
    race.realFrameTime = static_cast<float>(now - race.lastRealTime) * 0.001f;
    race.lastRealTime = now;

    UpdateLaps();
    CountRunningTime(*this, dt);
    view.viewTimer += race.realFrameTime;
    // Once the countdown falls below zero, level_failed is sent a single time and the countdown is
    // held at 0.
    if (race.levelFailedCountdown < 0.0f && !race.levelFailedSent) {
        race.levelFailedCountdown = 0.0f;
        race::SendToCategory("main", "level_failed");
        race.levelFailedSent = true;
    }
    // The cars' steps move no bonus but by a bonus's own effect, and
    // the scripts' commands wait for the scripts' turn.
    bonusBoxes.Open();
    if (!demoMode)
        StepPlayer(*this, dt);
    // The camera target is fed after the player's step and before the opponents move.
    if (cameraTarget)
        race::FeedCamera(*this, *cameraTarget);
    StepOpponents(*this, dt);
    bonusBoxes.Close();
    UpdateHeading(*this);
    UpdateSpeedZones(*this, dt);
    UpdateCheckpoints(*this);
    if (cameraTarget)
        race::UpdateCameraView(*this, *cameraTarget);
    // Sampling comes before replay, both on the same race clock of this frame.
    if (recordMode) {
        RecordPlayer(*this);
        ReplayGhost(*this);
    }
    DrawCars(*this);
    UpdateEnemies(dt);
    race::CullScene(*this);
    race::UpdateSunFlare(*this);
}
