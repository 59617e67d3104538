/*
 * Runs a car's state once per frame. UpdateState first handles the wreck and the defeat, and stops
 * there for a wrecked car. Otherwise it runs, in order: drift scoring and the bend arrow for a
 * human player, the automatic respawn check, the countdowns, the bonus timers, engine heat, the
 * controls, bonus pickup, mine laying, stun release and the collision sound. Every step works on
 * the owning CPPlayer through m_car and speaks to the interface scripts through SendToScript.
 * TakeCarRecords copies the committed engine and mine records from the game data into the state
 * and the weapons; UpdateEngineTemperature reads its rates from the engine record copied there.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Render/EffectManager.h"
#include "Render/EffectNode.h"
#include "Render/PRender.h"
#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "core/GameClock.h"
#include "core/GameSettings.h"
#include "core/StringUtils.h"
#include "game/Car.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/PlayerState.h"
#include "game/PlayerCommands.h"
#include "game/PlayerServices.h"
#include "game/Spline.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace {

// Divides Rand by 32767, so a result of 32767 maps to 1.0.
float RandomFraction() { return static_cast<float>(platform::Rand()) / 32767.0f; }

// The track bends by more than this ahead of the car: the HUD shows an
// arrow.
constexpr float kBendAngle = 0.5235988f;
// Seconds between two smoke puffs from a wrecked car.
constexpr float kWreckSmokePeriod = 0.5f;

// Gives null when no child of that name exists or the child is not a game object.
CPGameObject* Child(CPGameObject& object, const char* name)
{
    return object.GetChildByName(name).As<CPGameObject>();
}

void ShowChild(CPGameObject& object, const char* name, bool visible)
{
    if (CPGameObject* child = Child(object, name))
        child->SetVisible(visible);
}

// -1, 0 or +1: which way the path bends four lines ahead of the level's
// current line, against the level's heading.
std::int32_t BendArrow(const CPLevel& level)
{
    const CPSpline* spline = level.GetPathSpline();
    const CPLine* line = spline ? spline->GetCurrentLine() : nullptr;
    // Steps four lines ahead. In a reversed race ahead means next, otherwise previous. A path with
    // fewer than four lines ahead gives no arrow.
    for (int i = 0; i < 4 && line; ++i)
        line = level.race.reversed ? line->next : line->previous;
    if (!line)
        return 0;
    // Compares unit vectors along the race heading and along the line's angle. Their dot product
    // is the cosine of the angle between the two.
    const float ax = std::cos(level.race.heading);
    const float ay = std::sin(level.race.heading);
    const float bx = std::cos(line->angle);
    const float by = std::sin(line->angle);
    // A bend of 30 degrees or less gives 0. For example, heading 0 and line angle 0.6 give
    // acos(cos 0.6) = 0.6 > 0.5236, so an arrow is shown.
    if (!(static_cast<float>(ClampedAcos(ax * bx + ay * by)) > kBendAngle))
        return 0;
    // The sign of the 2D cross product picks the side. With heading 0 and line angle 0.6, ax*by -
    // bx*ay = sin 0.6 > 0, which gives +1.
    return ax * by - bx * ay > 0.0f ? 1 : -1;
}

} // namespace

void CPPlayerState::UpdateState(float dt)
{
    // The wreck and defeat steps run before the early return, so a wrecked car still smokes and
    // still reports its defeat.
    UpdateWreck(dt);
    UpdateDefeat(dt);
    if (m_car.wrecked)
        return;
    if (m_car.humanPlayer)
        UpdateDriftAndArrows();
    // Without force, Spawn returns the car to the track only when it is off the ground, falling or
    // tilted over, and never while it is locked or cooling down.
    m_car.Spawn(false);
    UpdateCountdowns(dt);
    m_car.bonuses.UpdateGloom(dt);
    m_car.bonuses.UpdateSlow(dt);
    UpdateEngineTemperature(dt);
    if (CPCar* car = m_car.GetCar())
        car->SetControls(m_car.throttle, m_car.steering);
    m_car.CheckBonuses();
    m_car.weapons.LayMine();
    UpdateStunRelease(dt);
    UpdateCollisionSound(dt);
}

void CPPlayerState::UpdateWreck(float dt)
{
    // The scripts lock a car they declare destroyed.
    if (!(m_car.damage >= CPPlayer::kWreckDamage) || !m_car.locked)
        return;
    if (CPCar* car = m_car.GetCar())
        car->SetBrake(true);
    ShowChild(m_car, "lflarerear", false);
    ShowChild(m_car, "rflarerear", false);
    m_car.SetVisible(true);
    // Smoke comes only while neither bit of kBothSides is set in side.
    if (!(m_car.side & CPPlayer::kBothSides)) {
        smokeTimer += dt;
        // A puff comes every half second. The timer restarts at zero, dropping any overshoot, and
        // it restarts even when there is no effects manager.
        if (smokeTimer >= kWreckSmokePeriod) {
            if (CPEffectManager* effects = GetGameImports().effects) {
                EffectNode smoke;
                smoke.name = "smoke3car";
                smoke.position = m_car.GetPosition();
                const float rx = RandomFraction();
                const float ry = RandomFraction();
                const float rz = RandomFraction();
                // x and y drift by 1.7 times a random fraction each; the upward speed is 3.0 plus
                // 0.4 times a third fraction.
                smoke.velocity = Vector3{1.7f * rx, 1.7f * ry, 3.0f + 0.4f * rz};
                smoke.word1 = 1000.0f;
                smoke.word2 = 1.0f;
                smoke.word3 = 2.5f;
                smoke.flag1 = 1;
                effects->SpawnEffect(smoke);
            }
            smokeTimer = 0.0f;
        }
    }
    // Set on every frame the wreck condition holds, which makes UpdateState stop after the defeat
    // step.
    m_car.wrecked = true;
}

void CPPlayerState::UpdateDefeat(float dt)
{
    // Only a car with the own-car bit set in side can lose the game.
    if (!(m_car.damage >= CPPlayer::kWreckDamage) || !(m_car.side & CPPlayer::kOwnCar))
        return;
    // gameOverSent makes the two game-over messages go out once per state.
    if (!gameOverSent) {
        SendToScript("game_interface", "show_message", "proigrish!");
        SendToScript("jeep", "game_over");
        gameOverSent = true;
    }
    defeatTimer += dt;
    // The defeat command waits three seconds after the wreck; at 60 frames a second, defeatTimer
    // passes 3.0 around the 180th frame.
    if (defeatTimer >= 3.0f && defeatTimer <= 20.0f) {
        SendToScript("main", "defeat");
        // Far past the window, so it is said once.
        defeatTimer = 666.0f;
    }
}

void CPPlayerState::UpdateDriftAndArrows()
{
    const CPLevel* level = GameLevel();
    const std::int32_t arrow = level ? BendArrow(*level) : 0;
    const CPCar* car = m_car.GetCar();
    if (car && car->GetSlide() > 0.0f && car->GetSteering() != 0.0f) {
        // Drift time builds up only while the car both slides and steers.
        driftTime += GetFrameTime();
    } else {
        // A drift ends as soon as either stops. One longer than half a second is reported, floored
        // to tenths: 1.27 s gives floor(12.7) * 0.1 = 1.2.
        if (driftTime > 0.5f) {
            CPGameData* gameData = GetGameImports().gameData;
            const std::string text = gameData ? gameData->GetText("drift_time") : std::string();
            const float tenths = std::floor(driftTime * 10.0f) * 0.1f;
            char params[256];
            // snprintf cuts the text off so that it fits the 256-byte buffer.
            std::snprintf(params, sizeof(params), "time,%s,%f", text.c_str(), static_cast<double>(tenths));
            SendToScript("game_interface", "bonus_points2", params);
        }
        // The arrow changes only outside a drift, so it holds still for the whole of a drift.
        arrowDirection = arrow;
        driftTime = 0.0f;
    }
    // The arrow is sent every frame, drifting or not.
    SendToScript("game_interface", "update_arrows", std::to_string(arrowDirection));
}

void CPPlayerState::UpdateCountdowns(float dt)
{
    // Each countdown stops once it reaches zero or below, and may end slightly negative, which
    // Spawn treats like zero.
    if (m_car.pushCooldown > 0.0f)
        m_car.pushCooldown -= dt;
    if (m_car.respawnCooldown > 0.0f)
        m_car.respawnCooldown -= dt;
    m_car.bonuses.UpdateDamageBonus(dt);
}

void CPPlayerState::UpdateEngineTemperature(float dt)
{
    // The heat and cool rates are slots 3 and 4 of the engine record that TakeCarRecords copies.
    const float heatRate = engineParameters.values[3];
    const float coolRate = engineParameters.values[4];
    const float before = engineTemperature;
    // The temperature stays within [0,1]. A throttle of zero cools; any other throttle, reverse
    // included, heats.
    if (m_car.throttle == 0.0f)
        engineTemperature = std::max(0.0f, engineTemperature - dt * coolRate);
    else
        engineTemperature = std::min(1.0f, engineTemperature + dt * heatRate);
    // The message is sent only when the temperature crosses kHotEngine, once per crossing, rather
    // than every frame.
    if (before >= CPPlayer::kHotEngine && engineTemperature < CPPlayer::kHotEngine)
        SendToScript("gamemenu", "engine_temp", "0");
    else if (before < CPPlayer::kHotEngine && engineTemperature >= CPPlayer::kHotEngine)
        SendToScript("gamemenu", "engine_temp", "1");
}

void CPPlayerState::UpdateStunRelease(float dt)
{
    if (!m_car.releasePending)
        return;
    m_car.releaseTimer += dt;
    // The release comes once the timer has passed kStunTime, counted from the first frame
    // releasePending is seen.
    if (!(m_car.releaseTimer > CPPlayer::kStunTime))
        return;
    m_car.SetLocked(false);
    m_car.halted = false;
    m_car.releaseTimer = 0.0f;
    m_car.releasePending = false;
    if (CPCar* car = m_car.GetCar()) {
        // Setting and then clearing the brake in the same step leaves it released.
        car->SetBrake(true);
        car->SetBrake(false);
    }
}

void CPPlayerState::UpdateCollisionSound(float dt)
{
    slamTimer += dt;
    // Heard only after a real contact, at most twice a second.
    const bool touched = m_car.contact;
    // contact is used up every frame, so a touch that comes during the half-second wait is dropped
    // rather than kept for later.
    m_car.contact = false;
    // The timer restarts only when the sound plays, so slamTimer measures the time since the last
    // slam.
    if (!m_car.humanPlayer || !touched || !(slamTimer > 0.5f))
        return;
    CPSoundManager* manager = GetGameImports().sounds;
    auto* slam = manager ? manager->GetSound("slam").As<CNSound>() : nullptr;
    if (slam) {
        // Stopping and rewinding first makes the slam start again from its beginning even while it
        // is still playing.
        slam->StopPlaying();
        slam->Rewind();
        slam->Play(0, 0);
    }
    slamTimer = 0.0f;
}

void CPPlayer::TakeCarRecords()
{
    const CPGameData* gameData = GetGameImports().gameData;
    if (!gameData)
        return;
    const CPCarSettings& settings = gameData->committedCarSettings;
    const CPEngineInfo* engine = gameData->engines.Find(settings.engine);
    // A missing record resets to the defaults rather than keeping the previous car's values.
    state.engineParameters = engine ? *engine : CPEngineInfo();
    const CPMineInfo* mine = gameData->mines.Find(settings.mine);
    weapons.mineParameters = mine ? *mine : CPMineInfo();
    // mineName stays empty when the mine is not found in the table.
    weapons.mineName = mine ? settings.mine : std::string();
    // A car starts armed with the mines its record counts.
    weapons.mineReady = mine && weapons.mineParameters.value1 > 0;
}
