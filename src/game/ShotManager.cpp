/*
 * Keeps shot kinds as pools keyed by name. The front entry of each pool is the prototype, and the
 * rest are idle copies, hidden until launched. Launch takes an idle copy, or clones the prototype
 * while the kind's live count is under the limit, and adds the shot to the active list. Update
 * steps every active shot once a frame, keeps those still running and returns finished ones hidden
 * to their pool. Shots started through StartShot belong to no pool and are deleted when done.
 * Clear deletes active shots first, then every pool.
 */
#include "game/ShotManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Render/RenderList.h"
#include "core/FileReader.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/TextReader.h"
#include "core/Tokenizer.h"
#include "game/BonusShot.h"
#include "game/EffectShot.h"
#include "game/FlameShot.h"
#include "game/MineShot.h"
#include "game/ProjectileShot.h"
#include "game/Shot.h"
#include "platform/Math.h"

namespace {

// The slot is emptied before the tree is deleted, so it never points at a deleted shot.
void DeleteShot(CPObjectPtr& slot)
{
    auto* shot = slot.As<CPGameObject>();
    slot = CPObjectPtr();
    if (shot)
        CPGameObject::DeleteTree(shot);
}

CPShot* MakeShotOfClass(const std::string& className)
{
    if (className == "projectile")
        return new CPProjectileShot();
    if (className == "effect")
        return new CPEffectShot();
    if (className == "flame")
        return new CPFlameShot();
    if (className == "mine")
        return new CPMineShot();
    if (className == "bonus")
        return new CPBonusShot();
    return nullptr;
}

// The shooter is the topmost ancestor, so a shot fired from a car's weapon part counts as fired by
// the whole car.
CPGameObject* TreeRoot(const CPObjectPtr& owner)
{
    auto* object = owner.As<CPGameObject>();
    while (object && object->Tree().GetParentObject())
        object = object->Tree().GetParentObject();
    return object;
}

} // namespace

std::size_t CPShotManager::NameHash::operator()(const std::string& name) const
{
    // For "ab": 97 for 'a', then 5*97+98 = 583. Bytes above 127 go through signed char, so they
    // subtract.
    std::size_t h = 0;
    for (char c : name)
        h = 5 * h + static_cast<std::size_t>(static_cast<signed char>(c));
    return h;
}

CPShotManager::CPShotManager() { m_active.reserve(kActiveRoom); }

CPShotManager::~CPShotManager() { Clear(); }

void CPShotManager::Clear()
{
    for (Active& entry : m_active)
        DeleteShot(entry.shot);
    m_active.clear();
    // Copies go before their prototype, which may own the sound they share.
    for (auto& entry : m_kinds) {
        std::vector<CPObjectPtr>& shots = entry.second.shots;
        for (auto shot = shots.rbegin(); shot != shots.rend(); ++shot)
            DeleteShot(*shot);
    }
    m_kinds.clear();
}

// --- Kinds -------------------------------------------------------------------

bool CPShotManager::AddKind(const std::string& kindName, CPObjectPtr prototype)
{
    auto* shot = prototype.As<CPShot>();
    if (!shot) {
        LogLine("CPShotManager: the kind \"" + kindName + "\" needs a shot as its prototype");
        return false;
    }
    // operator[] makes an empty entry for a new name, and it also fills an entry that an
    // unknown-name Launch left empty.
    Kind& kind = m_kinds[kindName];
    // A second prototype is refused, and the first one stays.
    if (!kind.shots.empty()) {
        LogLine("CPShotManager: the kind \"" + kindName + "\" has a prototype already");
        return false;
    }
    shot->SetKindName(kindName);
    shot->SetVisible(false);
    kind.shots.push_back(prototype);
    return true;
}

bool CPShotManager::CreateKind(const std::string& kindName, const std::string& className,
                               const std::vector<std::string>& params)
{
    CPShot* shot = MakeShotOfClass(className);
    if (!shot) {
        LogLine("CPShotManager: the kind \"" + kindName + "\" names an unknown shot class \"" + className +
                "\"");
        return false;
    }
    shot->SetKindName(kindName);
    // When Init or AddKind fails, the shot and its tree are deleted below, and the kind stays
    // unknown.
    bool added = shot->Init(params);
    if (added) {
        CPObjectPtr prototype(shot);
        added = AddKind(kindName, prototype);
    }
    if (!added) {
        LogLine("CPShotManager: the kind \"" + kindName + "\" is left out");
        CPGameObject::DeleteTree(shot);
    }
    return added;
}

int CPShotManager::LoadKinds(const std::string& fileName)
{
    CPFileReader file(fileName, false);
    // A missing or empty file makes no kinds and answers 0.
    if (Failed(file.Load()) || file.GetDataSize() == 0) {
        LogLine("CPShotManager: cannot read the shot kinds \"" + fileName + "\"");
        return 0;
    }
    CPTextReader text(reinterpret_cast<const char*>(file.GetData()),
                      static_cast<std::int32_t>(file.GetDataSize()));
    int made = 0;
    std::string line;
    while (text.GetLine(line)) {
        // A line such as "rocket projectile rocket.mdl 40 200 blast 9.8 25 boom" gives the kind
        // "rocket", the class "projectile" and seven parameters. Empty tokens are dropped, so a
        // run of spaces counts as one separator.
        CPTokenizer tokens(line, " ", true);
        std::vector<std::string> words;
        std::string word;
        while (tokens.NextToken(word)) {
            if (!word.empty())
                words.push_back(word);
        }
        if (words.size() < 2) {
            LogLine("CPShotManager: a shot kind line needs a name and a class: \"" + line + "\"");
            continue;
        }
        const std::vector<std::string> params(words.begin() + 2, words.end());
        if (CreateKind(words[0], words[1], params))
            ++made;
    }
    // Only the kinds actually made are counted; bad lines are logged and skipped.
    return made;
}

bool CPShotManager::HasKind(const std::string& kindName) const
{
    const auto found = m_kinds.find(kindName);
    // An empty entry left by a Launch with an unknown name is not a kind.
    return found != m_kinds.end() && !found->second.shots.empty();
}

std::size_t CPShotManager::GetIdleCount(const std::string& kindName) const
{
    const auto found = m_kinds.find(kindName);
    if (found == m_kinds.end() || found->second.shots.empty())
        return 0;
    // The prototype at the front is never launched, so it is not counted as idle.
    return found->second.shots.size() - 1;
}

std::size_t CPShotManager::FillPools(std::size_t idlePerKind)
{
    const std::size_t idle = std::min(idlePerKind, m_poolLimit);
    std::size_t made = 0;
    for (auto& [kindName, kind] : m_kinds) {
        if (kind.shots.empty())
            continue;
        // The room the pool will need once all its shots are idle again.
        kind.shots.reserve(1 + kind.live + std::max(idle, kind.shots.size() - 1));
        // With a limit of 8, a request of 5, 4 live shots and 1 idle, copies are added until 4 + 4
        // reaches 8, which leaves 4 idle rather than 5.
        while (kind.shots.size() - 1 < idle && kind.live + kind.shots.size() - 1 < m_poolLimit) {
            CPShot* shot = CopyPrototype(kindName, kind);
            // A prototype that makes no copies stops this kind's filling; the other kinds still
            // fill.
            if (!shot)
                break;
            kind.shots.push_back(CPObjectPtr(shot));
            ++made;
        }
    }
    return made;
}

// --- Launching ----------------------------------------------------------------

CPShot* CPShotManager::TakeShot(const std::string& kindName, Kind& kind)
{
    // Two or more entries means at least one idle copy besides the prototype, and the last one is
    // taken.
    if (kind.shots.size() >= 2) {
        CPObjectPtr shot = kind.shots.back();
        kind.shots.pop_back();
        return shot.As<CPShot>();
    }
    // The refusal is logged once; Finish clears fullReported, so the log can appear again after a
    // shot of the kind returns.
    if (kind.live >= m_poolLimit) {
        if (!kind.fullReported)
            LogLine("CPShotManager: the kind \"" + kindName + "\" has " + std::to_string(kind.live) +
                    " shots flying; further launches are refused until some finish");
        kind.fullReported = true;
        return nullptr;
    }
    // A fresh clone enters the pool only when it finishes flying.
    return CopyPrototype(kindName, kind);
}

CPShot* CPShotManager::CopyPrototype(const std::string& kindName, Kind& kind)
{
    // The front is the prototype, and AddKind accepted it only as a CPShot.
    CPObjectPtr clone = kind.shots.front().As<CPShot>()->Clone();
    auto* shot = clone.As<CPShot>();
    if (!shot) {
        LogLine("CPShotManager: the prototype of \"" + kindName + "\" makes no copies");
        DeleteShot(clone);
        return nullptr;
    }
    shot->SetKindName(kindName);
    return shot;
}

void CPShotManager::Launch(const std::string& kindName, const Vector3& position, const Vector3& direction,
                           float value, CPObjectPtr owner)
{
    auto [found, inserted] = m_kinds.try_emplace(kindName);
    Kind& kind = found->second;
    if (kind.shots.empty()) {
        // The empty entry stays, so an unknown name is reported once.
        if (inserted)
            LogLine("CPShotManager: no shot kind \"" + kindName + "\"");
        return;
    }
    // Position and direction must be finite, but value only has to be a number, so an infinite
    // value is accepted.
    if (!IsFinite(position) || !IsFinite(direction) || std::isnan(value)) {
        LogLine("CPShotManager: the shot \"" + kindName +
                "\" was given a position or direction that is not a number");
        return;
    }
    CPShot* shot = TakeShot(kindName, kind);
    if (!shot)
        return;
    // live counts shots that are flying; Finish lowers it when the shot returns to the pool.
    ++kind.live;
    shot->SetShooter(TreeRoot(owner));
    shot->Start(position, direction, value);
    // The shot is appended, so an Update already running leaves it for the next frame.
    m_active.push_back(Active{CPObjectPtr(shot), &kind});
}

bool CPShotManager::StartShot(CPObjectPtr shotPointer, const Vector3& position, const Vector3& direction,
                              float value)
{
    auto* shot = shotPointer.As<CPShot>();
    if (!shot || !IsFinite(position) || !IsFinite(direction) || std::isnan(value)) {
        LogLine("CPShotManager: a shot to start needs a shot and finite numbers");
        return false;
    }
    shot->Start(position, direction, value);
    // A null kind marks a shot outside every pool; Finish deletes it instead of pooling it.
    m_active.push_back(Active{shotPointer, nullptr});
    return true;
}

// --- The frame ------------------------------------------------------------------

void CPShotManager::Finish(Active& entry)
{
    auto* shot = entry.shot.As<CPShot>();
    if (!entry.kind) {
        DeleteShot(entry.shot);
        return;
    }
    // The shot is hidden with no shooter and is put back at the end of its pool, where TakeShot
    // takes it first.
    shot->SetShooter(nullptr);
    shot->SetVisible(false);
    --entry.kind->live;
    entry.kind->fullReported = false;
    entry.kind->shots.push_back(entry.shot);
}

void CPShotManager::Update()
{
    // Shots launched by the shots stepped here wait for the next frame; the
    // entries that stay close up in their order, and those launched follow.
    const std::size_t count = m_active.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto* shot = m_active[i].shot.As<CPShot>();
        if (shot && shot->Update()) {
            // With A, B, C where only B ends: A stays at 0, C moves to 1, and the range from 2 to
            // 3 is erased.
            if (kept != i) {
                m_active[kept] = m_active[i];
                // The old slot is emptied so the shot is held by exactly one entry.
                m_active[i].shot = CPObjectPtr();
            }
            ++kept;
            continue;
        }
        // The entry lets its shot go before the shot is finished, which may
        // delete it.
        Active entry = m_active[i];
        m_active[i].shot = CPObjectPtr();
        Finish(entry);
    }
    m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(kept),
                   m_active.begin() + static_cast<std::ptrdiff_t>(count));
}

void CPShotManager::ClearActive()
{
    // Swapping the list out first lets Finish run over entries that m_active no longer holds;
    // every shot returns to its pool or is deleted.
    std::vector<Active> finished;
    finished.swap(m_active);
    for (Active& entry : finished)
        Finish(entry);
    // The room goes back for the next race.
    finished.clear();
    // The emptied storage is taken back only if nothing was added to the active list meanwhile.
    if (m_active.empty())
        m_active.swap(finished);
}

void CPShotManager::AddActiveTo(CPRenderList& list) const
{
    for (const Active& entry : m_active)
        if (entry.shot)
            list.AddObjectTree(entry.shot);
}

std::vector<CPShot*> CPShotManager::GetActiveShots() const
{
    std::vector<CPShot*> shots;
    shots.reserve(m_active.size());
    for (const Active& entry : m_active)
        shots.push_back(entry.shot.As<CPShot>());
    return shots;
}
