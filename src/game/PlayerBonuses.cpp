/*
 * Applies to one car the bonuses it drives into during a race. CheckBonuses tests the car's box
 * against each bonus in the game data's list. ApplyBonus classifies the bonus and checks that it
 * acts on the car's side. The sphere, VBii, light and halo barriers then act and stay in the list.
 * The six pick-up kinds launch sparks, play a sound, apply their effect, message the player, count
 * the pick-up and report it to the main script; ApplyBonus returns true for them, so the list
 * drops them. The slow, gloom and damage-bonus timers started here are stepped by UpdateSlow,
 * UpdateGloom and UpdateDamageBonus.
 */
#include <algorithm>

#include "Render/PRender.h"
#include "Sound/NSound.h"
#include "Sound/SoundManager.h"
#include "game/Bonus.h"
#include "game/BonusBoxes.h"
#include "game/Car.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/PlayerBonuses.h"
#include "game/PlayerCommands.h"
#include "game/PlayerServices.h"

namespace {

// What every pick-up does besides its effect on the car.
struct PickUp {
    // The sparks effect to launch, the sound to play, the message shown to the own car, and the
    // word sent to the main script's bonus list.
    const char* sparks;
    const char* sound;
    const char* message;
    const char* report;
};

// Points into function statics that last for the whole program; barrier kinds and any other kind
// give null.
const PickUp* PickUpOf(CPBonus::Kind kind)
{
    static const PickUp repair{"sparks4_remont", "chik", "remont!", "repair"};
    static const PickUp fast{"sparks4", "bonus_fast", "uskorenie!", "axel"};
    static const PickUp slow{"sparks4red", "bonus_slow", "zamedlenie!", "brake"};
    static const PickUp minus{"sparks4red", "bonus_minus", "sposobnost-1!", "minus"};
    static const PickUp plus{"sparks4", "bonus_plus", "sposobnost+1!", "plus"};
    static const PickUp gloom{"sparks4_gloom", "enter_sumrak", "uron_x2!", "gloom"};
    switch (kind) {
    case CPBonus::kRepair:
        return &repair;
    case CPBonus::kFast:
        return &fast;
    case CPBonus::kSlow:
        return &slow;
    case CPBonus::kAbilityMinus:
        return &minus;
    case CPBonus::kAbilityPlus:
        return &plus;
    case CPBonus::kGloomPortal:
        return &gloom;
    default:
        return nullptr;
    }
}

// Without a launch service no sparks appear, and the pick-up still acts.
void LaunchSparks(const char* name, const Vector3& position)
{
    if (auto launch = GetPlayerServices().launchShot)
        launch(name, position);
}

// Plays the named sound once from the bonus, heard up to 200 units away.
void PlayBonusSound(const char* name, const Vector3& position)
{
    // Without a sound manager, or when the named sound is not a CNSound, the function returns with
    // no sound.
    CPSoundManager* manager = GetGameImports().sounds;
    CPObjectPtr sound = manager ? manager->GetSound(name) : CPObjectPtr();
    auto* buffer = sound.As<CNSound>();
    if (!buffer)
        return;
    SetSound3DPosition(sound, position, Vector3{});
    SetSound3DDistances(sound, 0.0f, 200.0f);
    // A sound that is already playing is stopped and rewound so it starts again from the
    // beginning.
    if (buffer->IsPlaying()) {
        buffer->StopPlaying();
        buffer->Rewind();
    }
    buffer->Play(0, 0);
}

} // namespace

void CPPlayerBonuses::CheckBonuses()
{
    CPLevel* level = GameLevel();
    CPGameData* gameData = GetGameImports().gameData;
    // Nothing happens without a level, a running race and game data.
    if (!level || !level->race.raceRunning || !gameData)
        return;
    auto& bonuses = gameData->bonuses;
    // The car's box stays as it is until a bonus acts on the car.
    AxisBox carBox = CPBonus::CarBox(m_car);
    // A bonus that acts may move things: the rest of the list is then read
    // from the objects.
    const std::vector<CPBonusBoxes::Entry>* boxes = level->bonusBoxes.Read(bonuses);
    // i moves on only when the bonus stays. After an erase, the element that slides into slot i is
    // tested next.
    for (std::size_t i = 0; i < bonuses.size();) {
        // A cached entry is used only while it sits at the same index and names the same object as
        // the list; otherwise the entry is read from the object itself.
        const bool inHand = boxes && i < boxes->size() && (*boxes)[i].object == bonuses[i].Get();
        const CPBonusBoxes::Entry entry = inHand ? (*boxes)[i] : CPBonusBoxes::ReadEntry(bonuses[i]);
        // Each of the three tests must pass; a bonus that fails any of them is passed over.
        if (!entry.bonus || !CPBonus::MayTouch(entry.box, entry.gate, carBox) ||
            !CPBonus::Touches(*entry.bonus, entry.box, carBox)) {
            ++i;
            continue;
        }
        // After this, every later entry in the loop comes from ReadEntry.
        level->bonusBoxes.Forget();
        boxes = nullptr;
        const bool taken = ApplyBonus(*entry.bonus);
        // The box is taken again because the effect may have moved the car.
        carBox = CPBonus::CarBox(m_car);
        if (taken)
            bonuses.erase(bonuses.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool CPPlayerBonuses::ApplyBonus(CPGameObject& bonus)
{
    const CPBonus::Kind kind = CPBonus::Classify(bonus);
    // A bonus that does not act on the car's side stays in the list untouched.
    if (!CPBonus::ActsOn(kind, m_car.side))
        return false;
    switch (kind) {
    // Barriers return false, so they are never removed from the list.
    case CPBonus::kSphera:
        RepelFromSphere(bonus);
        return false;
    case CPBonus::kVBii:
        LiftByVBii();
        return false;
    case CPBonus::kLight:
        StunByLight();
        return false;
    case CPBonus::kHalo:
        PushFromHalo(bonus);
        return false;
    default:
        break;
    }
    const PickUp* pickUp = PickUpOf(kind);
    // A kind with no pick-up record stays in the list.
    if (!pickUp)
        return false;
    const Vector3 where = bonus.GetPosition();
    LaunchSparks(pickUp->sparks, where);
    // The effect does not wait for the sound: a pick-up that is taken
    // always acts, loaded sound or not.
    PlayBonusSound(pickUp->sound, where);
    switch (kind) {
    case CPBonus::kRepair:
        RepairBonus(bonus);
        break;
    case CPBonus::kFast:
        FastBonus(bonus);
        break;
    case CPBonus::kSlow:
        SlowBonus(bonus);
        break;
    case CPBonus::kAbilityMinus:
        AbilityBonus(bonus, -1);
        break;
    case CPBonus::kAbilityPlus:
        AbilityBonus(bonus, +1);
        break;
    case CPBonus::kGloomPortal:
        GloomBonus(bonus);
        break;
    default:
        break;
    }
    TellPlayer(pickUp->message);
    // bonusesOfAll counts every pick-up by any car; bonusesTaken counts only the own car's.
    if (CPGameData* data = GetGameImports().gameData) {
        ++data->combat.bonusesOfAll;
        if (m_car.IsOwnCar())
            ++data->combat.bonusesTaken;
    }
    // Other cars vanish when they enter gloom; from then on UpdateGloom decides each frame whether
    // they show.
    if (kind == CPBonus::kGloomPortal && !m_car.IsOwnCar())
        m_car.SetVisible(false);
    SendToScript("main", "update_bonus_list", pickUp->report);
    return true;
}

void CPPlayerBonuses::TellPlayer(const char* text) const
{
    // Only the own car sees messages.
    if (m_car.IsOwnCar())
        SendToScript("game_interface", "show_message", text);
}

// Repair takes 20 off the damage but never goes below 0: 50 becomes 30, and 15 becomes 0.
void CPPlayerBonuses::RepairBonus(CPGameObject&) { m_car.damage = std::max(0.0f, m_car.damage - 20.0f); }

void CPPlayerBonuses::FastBonus(CPGameObject&)
{
    // No drive for two seconds: the release comes with the stun clock
    // started halfway.
    m_car.halted = true;
    // With halted set, this stores a throttle of 0, unless the car is locked, in which case the
    // call is ignored.
    m_car.SetControls(0.0f, m_car.steering);
    m_car.releasePending = true;
    // The stun bonus starts the release timer at 0; here it starts at 2.
    m_car.releaseTimer = 2.0f;
}

void CPPlayerBonuses::SlowBonus(CPGameObject&)
{
    // UpdateSlow keeps the brake on every frame after this.
    if (CPCar* car = m_car.GetCar())
        car->SetBrake(true);
    // Hides the right flare only when the left one is already hidden; the result is not used here.
    RearFlareHidden();
    slowed = true;
    // A second slow bonus restarts the timer, so its length is extended and not stacked.
    slowTimer = 0.0f;
}

void CPPlayerBonuses::AbilityBonus(CPGameObject&, int change)
{
    const CPGameData* gameData = GetGameImports().gameData;
    // Without game data the limit is 0, so a plus bonus changes nothing.
    const std::int32_t most = gameData ? gameData->maxAbilityCount : 0;
    // Abilities stay within 0..most. A bonus at a limit is still taken and counted, but nothing
    // changes and no redraw is asked for.
    if (change < 0 && m_car.abilities <= 0)
        return;
    if (change > 0 && m_car.abilities >= most)
        return;
    m_car.abilities += change;
    SendToScript("game_interface", "redraw_abilities");
}

void CPPlayerBonuses::GloomBonus(CPGameObject&)
{
    // Every car enters gloom; only the level's player also gets the screen tint and the damage
    // bonus.
    inGloom = true;
    gloomTimer = 0.0f;
    CPLevel* level = GameLevel();
    if (!level || level->GetPlayer() != &m_car)
        return;
    if (CPRender* render = GetGameImports().render) {
        // UpdateDamageBonus sets these back to 0 and 255 after kGloomTime.
        render->GetGameValues().SetTintStrength(0.3f);
        render->GetGameValues().SetTintAlpha(150);
    }
    damageBonus = true;
    damageBonusTimer = 0.0f;
}

// True only when the left flare exists and is hidden, and then the right flare is hidden to match.
// A missing or visible left flare gives false and leaves the right one as it is.
bool CPPlayerBonuses::RearFlareHidden()
{
    auto* left = m_car.GetChildByName("lflarerear").As<CPGameObject>();
    if (!left || left->IsVisible())
        return false;
    if (auto* right = m_car.GetChildByName("rflarerear").As<CPGameObject>())
        right->SetVisible(false);
    return true;
}
