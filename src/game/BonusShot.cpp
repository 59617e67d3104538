/*
 * Lays pick-ups on the track from a pool of model copies that Init loads and that the prototype
 * shares with every clone. Start picks a copy the game data's bonus list does not hold, drops it
 * onto the road under the position, and appends it to that list with the launch value. A copy
 * counts as free again as soon as the list no longer holds it. When the last shot sharing the pool
 * goes, the pool's destructor takes its copies out of the list and then deletes them.
 */
#include "game/BonusShot.h"

#include <algorithm>

#include "Render/RenderObjectLoader.h"
#include "core/Log.h"
#include "game/GameData.h"
#include "game/GameImports.h"
#include "physics/PhysicsWorld.h"

CPBonusShot::Copies::~Copies()
{
    // The copies leave the list before their trees are deleted, so the list never holds pointers
    // to deleted objects.
    if (CPGameData* data = GetGameImports().gameData) {
        auto& bonuses = data->bonuses;
        bonuses.erase(std::remove_if(bonuses.begin(), bonuses.end(),
                                     [this](const CPBonusEntry& entry) {
                                         return std::find(objects.begin(), objects.end(), entry.Get()) !=
                                                objects.end();
                                     }),
                      bonuses.end());
    }
    for (CPGameObject* object : objects)
        CPGameObject::DeleteTree(object);
}

bool CPBonusShot::Init(const std::vector<std::string>& params)
{
    // A model and a sound are both required, and a model of "none" counts as no model.
    if (params.size() < 2 || params[0].empty() || params[0] == "none") {
        LogLine("CPShot " + m_kindName + ": a bonus shot needs a model and a sound");
        return false;
    }
    m_model = params[0];
    CPRenderObjectLoader* loader = GetGameImports().loader;
    m_copies = std::make_shared<Copies>();
    // Without a loader no copies are made, yet Init still succeeds; every Start then finds no free
    // copy and lays nothing.
    for (std::size_t i = 0; loader && i < kCopies; ++i) {
        CPObjectPtr model = loader->LoadRenderObject(m_model, 0);
        auto* copy = model.As<CPGameObject>();
        if (!copy) {
            LogLine("CPShot " + m_kindName + ": no model \"" + m_model + "\"");
            return false;
        }
        m_copies->objects.push_back(copy);
    }
    return CPShot::Init(params);
}

CPObjectPtr CPBonusShot::Clone()
{
    auto* shot = new CPBonusShot();
    shot->CopySetupFrom(*this);
    shot->m_model = m_model;
    // The clone shares the pool instead of loading its own, so all shots of one kind draw on the
    // same few copies.
    shot->m_copies = m_copies;
    return CPObjectPtr(shot);
}

CPGameObject* CPBonusShot::FreeCopy() const
{
    const CPGameData* data = GetGameImports().gameData;
    if (!m_copies || !data)
        return nullptr;
    for (CPGameObject* copy : m_copies->objects) {
        // A copy that the list still holds is lying on the track and cannot be laid a second time.
        const bool lying = std::any_of(data->bonuses.begin(), data->bonuses.end(),
                                       [copy](const CPBonusEntry& entry) { return entry.Get() == copy; });
        if (!lying)
            return copy;
    }
    return nullptr;
}

void CPBonusShot::Start(const Vector3& position, const Vector3& direction, float value)
{
    CPShot::Start(position, direction, value);
    CPGameData* data = GetGameImports().gameData;
    // Outside a race there is no track to lay it on.
    if (!data || !GameLevel())
        return;
    CPGameObject* bonus = FreeCopy();
    if (!bonus) {
        // fullReported limits the message to once per pool, instead of once at every Start while
        // all copies are out.
        if (m_copies && !m_copies->fullReported)
            LogLine("CPShot " + m_kindName + ": every copy lies on the track; no more are laid");
        if (m_copies)
            m_copies->fullReported = true;
        return;
    }
    Vector3 where = position;
    // The missions give the place on the map only: the pick-up lies on the
    // road under it, where the cars pass.
    if (const CPPhysicsWorld* world = GetGameImports().physics)
        where.z = world->GetNearestVertexHeight({where.x, where.y, 0.0f});
    bonus->SetPosition(where);
    bonus->UpdateBounds();
    // The scripts put it in the list as they do their own, counted.
    data->bonuses.push_back(CPBonusEntry(CPObjectPtr(bonus), static_cast<std::int32_t>(value)));
    ++data->clearedWord1;
}
