// Collision detection of the step: world bounds, the sweep over the sorted
// end points, the shapes, manifolds and algorithms kept for pairs of
// geometries, and contact generation between the bodies' geometries. The
// terrain's part is in StepTerrain.cpp and StepBoxTriangle.cpp.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "physics/BoxesApart.h"
#include "physics/LaneMath.h"
#include "physics/PhysicsMath.h"
#include "physics/Simulator.h"
#include "physics/StepShared.h"
#include "physics/StepWorld.h"

using namespace phstep;

namespace {

// Rotation rows and position of a body as the stepping sees it.
void BodyFrame(const PhBody& body, Vector4 rows[3], Vector4& position)
{
    if (body.dynamic) {
        const auto& rigid = static_cast<const PhRigidBody&>(body);
        for (int i = 0; i < 3; ++i)
            rows[i] = phmath::Row(rigid.transform, i);
        position = phmath::Row(rigid.transform, 3);
    } else {
        const auto& kinematic = static_cast<const PhKinematicBody&>(body);
        for (int i = 0; i < 3; ++i)
            rows[i] = kinematic.rotationRows[i];
        position = kinematic.position;
    }
}

Vector4 BodyPosition(const PhBody& body)
{
    if (body.dynamic)
        return phmath::Row(static_cast<const PhRigidBody&>(body).transform, 3);
    return static_cast<const PhKinematicBody&>(body).position;
}

bool OverlapYZ(const PhBody& a, const PhBody& b)
{
    return a.worldMin.y <= b.worldMax.y && a.worldMax.y >= b.worldMin.y && a.worldMin.z <= b.worldMax.z &&
           a.worldMax.z >= b.worldMin.z;
}

// Whether the first three entries of two rows differ by less than limit
// each (not when one is not a number).
bool RowStill(const float (&row)[4], const float (&was)[4], float limit)
{
    using namespace lanes;
    return AllXYZ(Less(Abs(Sub(Load4(row), Load4(was))), Fill(limit)));
}

} // namespace

void PhStepWorld::UpdateBounds(float h)
{
    PhBroadPhase& broadPhase = m_simulator.GetBroadPhase();
    for (const Motion& motion : m_motions) {
        PhRigidBody& body = *motion.body;
        NoteSettling(body);
        if (body.geometries.count == 0 && !body.sensors.head)
            continue;
        Vector4 rows[3], position;
        BodyFrame(body, rows, position);
        const Vector4 centre = phmath::Add(phmath::MulRows(body.localCentre, rows), position);
        // Room for the motion of the step, so what the body may reach is
        // paired with it before it gets there.
        const float turn = motion.w.length() * body.boundingRadius * h + kContactMargin;
        for (int i = 0; i < 3; ++i) {
            float extent = 0.0f;
            for (const Vector4& axis : body.localAxes)
                extent += std::fabs(phmath::Component(phmath::MulRows(axis, rows), i));
            const float travel = motion.v[i] * h;
            phmath::SetComponent(body.worldMin, i,
                                 phmath::Component(centre, i) - extent - turn + std::min(travel, 0.0f));
            phmath::SetComponent(body.worldMax, i,
                                 phmath::Component(centre, i) + extent + turn + std::max(travel, 0.0f));
        }
        body.worldMin.w = body.worldMax.w = 0.0f;
        // A body with sensors alone is paired too: its sensors see the
        // geometries of others.
        if (body.inBroadPhase)
            broadPhase.Move(body);
        else
            broadPhase.Enter(body, 0);
    }
}

void PhStepWorld::FindPairs(float h)
{
    m_pairs.clear();
    m_open.clear();
    for (const PhEndPoint* point = m_simulator.GetBroadPhase().GetFirst(0); point; point = point->next) {
        PhBody* body = point->body;
        if (point->isMaximum) {
            auto found = std::find(m_open.begin(), m_open.end(), body);
            if (found != m_open.end())
                m_open.erase(found);
            continue;
        }
        for (std::size_t i = 0; i < m_open.size(); ++i) {
            PhBody* other = m_open[i];
            if (!OverlapYZ(*body, *other))
                continue;
            PhBody* a = body;
            PhBody* b = other;
            if (a->dynamic == 0 && b->dynamic == 0)
                continue;
            // The dynamic body, or the one numbered first, is A.
            if (a->dynamic == 0 || (b->dynamic != 0 && b->bodyIndex < a->bodyIndex))
                std::swap(a, b);
            const int ma = MotionOf(a), mb = MotionOf(b);
            auto* rigidA = static_cast<PhRigidBody*>(a);
            if (ma < 0 && mb < 0) {
                // Both at rest (or one static): a moved static side wakes.
                const bool movedSide = b->dynamic == 0 && static_cast<PhKinematicBody*>(b)->moved;
                if (!movedSide)
                    continue;
                WakeIntoStep(*rigidA, h);
            } else if (b->dynamic != 0 && (ma < 0 || mb < 0)) {
                // A moving body wakes a sleeping one it runs into. Moving:
                // as the last step left it, before this step's gravity.
                const PhRigidBody& moving = *static_cast<PhRigidBody*>(ma >= 0 ? a : b);
                const bool lively = moving.speed > kSleepSpeed ||
                                    phmath::LengthSquared(moving.angularVelocity) > kSleepSpin * kSleepSpin;
                if (lively)
                    WakeIntoStep(*static_cast<PhRigidBody*>(ma < 0 ? a : b), h);
            }
            m_pairs.push_back(Pair{a, b});
        }
        m_open.push_back(body);
    }
}

PhStepWorld::ShapeSlot* PhStepWorld::Slot(const PhGeometry& geometry)
{
    const int index = m_simulator.GetGeometryPool().IndexOf(&geometry);
    if (index < 0 || index >= m_slotCount)
        return nullptr;
    std::unique_ptr<ShapeSlot>& held = m_slots[static_cast<std::size_t>(index)];
    if (!held)
        held = std::make_unique<ShapeSlot>();
    ShapeSlot& slot = *held;
    const bool same = slot.kind == geometry.kind && slot.size[0] == geometry.shape[0] &&
                      slot.size[1] == geometry.shape[1] && slot.size[2] == geometry.shape[2];
    if (same)
        return slot.shape ? &slot : nullptr;
    slot.kind = geometry.kind;
    std::copy(geometry.shape, geometry.shape + 3, slot.size);
    slot.shape = SharedShapeOf(geometry);
    slot.object.setCollisionShape(slot.shape);
    return slot.shape ? &slot : nullptr;
}

btCollisionShape* PhStepWorld::SharedShapeOf(const PhGeometry& geometry)
{
    for (const SharedShape& shared : m_shapes) {
        if (shared.kind == geometry.kind && shared.size[0] == geometry.shape[0] &&
            shared.size[1] == geometry.shape[1] && shared.size[2] == geometry.shape[2])
            return shared.shape.get();
    }
    SharedShape shared;
    shared.kind = geometry.kind;
    std::copy(geometry.shape, geometry.shape + 3, shared.size);
    const float tiny = 1e-3f;
    if (geometry.kind == kPhGeometryBox) {
        const btVector3 half(std::max(geometry.shape[0], tiny), std::max(geometry.shape[1], tiny),
                             std::max(geometry.shape[2], tiny));
        auto box = std::make_unique<btBoxShape>(half);
        // The margin rounds the edges inside the box; the faces stay put.
        box->setMargin(std::min(0.02f, 0.5f * half[half.minAxis()]));
        box->initializePolyhedralFeatures();
        shared.shape = std::move(box);
    } else if (geometry.kind == kPhGeometryCylinder) {
        const float radius = std::max(geometry.shape[0], tiny), half = std::max(geometry.shape[2], tiny);
        auto cylinder = std::make_unique<btCylinderShape>(btVector3(radius, half, radius));
        cylinder->setMargin(std::min(0.02f, 0.5f * std::min(radius, half)));
        shared.shape = std::move(cylinder);
    } else if (geometry.kind == kPhGeometrySphere) {
        shared.shape = std::make_unique<btSphereShape>(std::max(geometry.shape[0], tiny));
    }
    // Kinds without a shape are remembered too, so they are not asked again.
    m_shapes.push_back(std::move(shared));
    return m_shapes.back().shape.get();
}

btTransform PhStepWorld::GeometryTransform(const PhBody& body, const PhGeometry& geometry) const
{
    Vector4 rows[3], position;
    BodyFrame(body, rows, position);
    Vector4 axes[3];
    Vector4 origin;
    // MulRows four lanes at a time: each lane sums the same products in
    // the same order.
    using namespace lanes;
    const Lanes r0 = Load4(&rows[0].x), r1 = Load4(&rows[1].x), r2 = Load4(&rows[2].x);
    const auto turn = [&](const float(&v)[4]) {
        Lanes sum = Mul(Fill(v[0]), r0);
        sum = Add(sum, Mul(Fill(v[1]), r1));
        return Add(sum, Mul(Fill(v[2]), r2));
    };
    for (int i = 0; i < 3; ++i)
        Store4(&axes[i].x, turn(geometry.localTransform.m[i]));
    Store4(&origin.x, Add(turn(geometry.localTransform.m[3]), Load4(&position.x)));
    // Bullet's basis takes the turned axes as its columns.
    btMatrix3x3 basis(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y, axes[0].z, axes[1].z,
                      axes[2].z);
    btTransform transform(basis, btVector3(origin.x, origin.y, origin.z));
    return transform;
}

const btTransform& PhStepWorld::PlacedTransform(const PhBody& body, const PhGeometry& geometry)
{
    const int index = m_simulator.GetGeometryPool().IndexOf(&geometry);
    if (index < 0 || index >= m_slotCount) {
        m_unplaced = GeometryTransform(body, geometry);
        return m_unplaced;
    }
    Placed& placed = m_placed[static_cast<std::size_t>(index)];
    if (placed.stamp != m_stamp) {
        placed.transform = GeometryTransform(body, geometry);
        placed.stamp = m_stamp;
    }
    return placed.transform;
}

PhStepWorld::ManifoldSlot& PhStepWorld::Manifold(std::uint64_t key, bool& kept, const btCollisionObject* a,
                                                 const btCollisionObject* b)
{
    auto found = std::lower_bound(m_cache.begin(), m_cache.end(), key,
                                  [](const CacheEntry& entry, std::uint64_t k) { return entry.key < k; });
    int index;
    kept = found != m_cache.end() && found->key == key;
    if (kept) {
        found->stamp = m_stamp;
        index = found->manifold;
    } else {
        // A pair takes a manifold that has served pairs, with its
        // algorithm, first.
        std::vector<int>* spare = &m_freeManifolds;
        if ((key & kTerrainBit) == 0 && !m_freePairManifolds.empty())
            spare = &m_freePairManifolds;
        if (!spare->empty()) {
            index = spare->back();
            spare->pop_back();
        } else {
            index = static_cast<int>(m_manifolds.size());
            m_manifolds.emplace_back();
        }
        m_manifolds[static_cast<std::size_t>(index)].manifold.clearManifold();
        m_newEntries.push_back(CacheEntry{key, index, m_stamp});
    }
    ManifoldSlot& slot = m_manifolds[static_cast<std::size_t>(index)];
    slot.manifold.setBodies(a, b);
    return slot;
}

btCollisionAlgorithm* PhStepWorld::AlgorithmFor(ManifoldSlot& slot, const btCollisionObjectWrapper& wa,
                                                const btCollisionObjectWrapper& wb)
{
    const int shapeA = wa.getCollisionShape()->getShapeType();
    const int shapeB = wb.getCollisionShape()->getShapeType();
    if (slot.algorithm && slot.shapeA == shapeA && slot.shapeB == shapeB)
        return slot.algorithm;
    FreeAlgorithm(slot);
    slot.algorithm = m_dispatcher.findAlgorithm(&wa, &wb, &slot.manifold, BT_CONTACT_POINT_ALGORITHMS);
    slot.shapeA = shapeA;
    slot.shapeB = shapeB;
    return slot.algorithm;
}

void PhStepWorld::FreeAlgorithm(ManifoldSlot& slot)
{
    if (!slot.algorithm)
        return;
    slot.algorithm->~btCollisionAlgorithm();
    m_dispatcher.freeCollisionAlgorithm(slot.algorithm);
    slot.algorithm = nullptr;
    slot.shapeA = slot.shapeB = -1;
}

void PhStepWorld::FreeManifold(const CacheEntry& entry)
{
    m_manifolds[static_cast<std::size_t>(entry.manifold)].manifold.clearManifold();
    (entry.key & kTerrainBit ? m_freeManifolds : m_freePairManifolds).push_back(entry.manifold);
}

void PhStepWorld::PrepareGeometries(const PhBody& body)
{
    bool box = false;
    for (const PhGeometry* g = body.geometries.head; g; g = g->next) {
        if (Slot(*g) && g->kind == kPhGeometryBox)
            box = true;
    }
    // One pair's manifold for each moving box, up to a bound: a race meets
    // far fewer pairs at once than it has bodies. Once for each body slot,
    // as the terrain's room: a body prepared again finds its own made.
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    if (box && body.dynamic && at < m_pairSlotMade.size() && !m_pairSlotMade[at] &&
        m_pairSlots < kMostPairSlots) {
        AddPairSlot();
        m_pairSlotMade[at] = 1;
    }
    if (body.dynamic && body.geometries.count > 0)
        PrepareTerrainRoom(body);
}

void PhStepWorld::PrepareTerrainRoom(const PhBody& body)
{
    // Once for each body slot: a body prepared again (its geometries
    // changed) finds its room made.
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    if (at >= m_terrainCaches.size() || m_terrainCaches[at].triangles.capacity() >= kTerrainAnswerRoom)
        return;
    // Room for the triangles a query around the body lists.
    m_terrainCaches[at].triangles.reserve(kTerrainAnswerRoom);
    m_terrainCaches[at].listed.reserve(kTerrainAnswerRoom);
    m_terrainCaches[at].distinct.reserve(kTerrainAnswerRoom);
    // A moving body rests on a few terrain triangles at a time, each with
    // its manifold. The manifolds made here wait under the ones given back,
    // so they are taken only where a new one would have been made.
    for (int k = 0; k < kTerrainSlotsPerBody && m_terrainSlots < kMostTerrainSlots; ++k, ++m_terrainSlots) {
        m_freeManifolds.insert(m_freeManifolds.begin(), static_cast<int>(m_manifolds.size()));
        m_manifolds.emplace_back();
    }
}

void PhStepWorld::AddPairSlot()
{
    // Bullet's convex algorithm grows its clipping arrays the first time
    // it clips two faces: two boxes, one turned an eighth of a turn on the
    // other's face, clip to an octagon, as much as boxes ever take.
    if (!m_warmBox) {
        m_warmBox = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        m_warmBox->setMargin(0.02f);
        m_warmBox->initializePolyhedralFeatures();
    }
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(m_warmBox.get());
    objectB.setCollisionShape(m_warmBox.get());
    const btTransform ta = btTransform::getIdentity();
    const btTransform tb(btQuaternion(btVector3(0, 0, 1), 0.25f * SIMD_PI), btVector3(0, 0, 0.98f));
    objectA.setWorldTransform(ta);
    objectB.setWorldTransform(tb);
    const btCollisionObjectWrapper wa(nullptr, m_warmBox.get(), &objectA, ta, -1, -1);
    const btCollisionObjectWrapper wb(nullptr, m_warmBox.get(), &objectB, tb, -1, -1);
    const int index = static_cast<int>(m_manifolds.size());
    ManifoldSlot& slot = m_manifolds.emplace_back();
    slot.manifold.setBodies(&objectA, &objectB);
    slot.manifold.setContactBreakingThreshold(kContactMargin);
    if (btCollisionAlgorithm* algorithm = AlgorithmFor(slot, wa, wb)) {
        btManifoldResult result(&wa, &wb);
        result.setPersistentManifold(&slot.manifold);
        algorithm->processCollision(&wa, &wb, m_dispatchInfo, &result);
    }
    slot.manifold.clearManifold();
    slot.manifold.setBodies(nullptr, nullptr);
    m_freePairManifolds.push_back(index);
    ++m_pairSlots;
}

void PhStepWorld::PruneCache()
{
    std::size_t kept = 0;
    for (const CacheEntry& entry : m_cache) {
        if (entry.stamp == m_stamp) {
            m_cache[kept++] = entry;
            continue;
        }
        FreeManifold(entry);
    }
    m_cache.resize(kept);
    if (m_newEntries.empty())
        return;
    m_cache.insert(m_cache.end(), m_newEntries.begin(), m_newEntries.end());
    m_newEntries.clear();
    std::sort(m_cache.begin(), m_cache.end(),
              [](const CacheEntry& x, const CacheEntry& y) { return x.key < y.key; });
}

void PhStepWorld::Forget(const PhBody& body)
{
    for (const PhGeometry* g = body.geometries.head; g; g = g->next) {
        const int index = m_simulator.GetGeometryPool().IndexOf(g);
        if (index < 0 || index >= m_slotCount)
            continue;
        const std::uint64_t slot = static_cast<std::uint64_t>(index);
        auto uses = [slot](const CacheEntry& e) {
            return (e.key >> 32) == slot || ((e.key & kTerrainBit) == 0 && (e.key & 0xffffffffu) == slot);
        };
        std::size_t kept = 0;
        for (const CacheEntry& entry : m_cache) {
            if (uses(entry)) {
                FreeManifold(entry);
            } else {
                m_cache[kept++] = entry;
            }
        }
        m_cache.resize(kept);
        if (ShapeSlot* slot = m_slots[static_cast<std::size_t>(index)].get())
            slot->kind = -1;
    }
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    if (at < m_placements.size()) {
        m_placements[at] = Placement();
        m_imposed[at] = 0;
        m_terrainCaches[at].valid = false;
    }
    for (int& motion : m_motionOfBody)
        motion = motion >= 0 && m_motions[static_cast<std::size_t>(motion)].body == &body ? -1 : motion;
}

float PhStepWorld::SpeculativeMargin(const PhBody& a, const PhBody* b, float h) const
{
    float reach = 0.0f;
    for (const PhBody* body : {&a, b}) {
        const int m = MotionOf(body);
        if (m < 0)
            continue;
        const Motion& motion = m_motions[static_cast<std::size_t>(m)];
        reach += Reach(motion.v, motion.w.length() * body->boundingRadius, h);
    }
    return AheadMargin(reach);
}

void PhStepWorld::CollidePairs(float h)
{
    const PhResponseTable& responses = m_simulator.GetResponseTable();
    for (const Pair& pair : m_pairs) {
        const float margin = SpeculativeMargin(*pair.a, pair.b, h);
        const bool settled = IsSettled(*pair.a) && IsSettled(*pair.b);
        const btVector3 room(margin, margin, margin);
        for (const PhGeometry* ga = pair.a->geometries.head; ga; ga = ga->next) {
            ShapeSlot* slotA = Slot(*ga);
            if (!slotA)
                continue;
            const btTransform ta = PlacedTransform(*pair.a, *ga);
            slotA->object.setWorldTransform(ta);
            btVector3 minA, maxA;
            slotA->shape->getAabb(ta, minA, maxA);
            minA -= room;
            maxA += room;
            for (const PhGeometry* gb = pair.b->geometries.head; gb; gb = gb->next) {
                const std::int32_t response = responses.Get(ga->collisionClass, gb->collisionClass);
                if ((response & (kRespond | kReport)) == 0)
                    continue;
                ShapeSlot* slotB = Slot(*gb);
                if (!slotB)
                    continue;
                const btTransform tb = PlacedTransform(*pair.b, *gb);
                btVector3 minB, maxB;
                slotB->shape->getAabb(tb, minB, maxB);
                if (!Overlap(minA, maxA, minB, maxB))
                    continue;
                slotB->object.setWorldTransform(tb);
                const btCollisionObjectWrapper wa(nullptr, slotA->shape, &slotA->object, ta, -1, -1);
                const btCollisionObjectWrapper wb(nullptr, slotB->shape, &slotB->object, tb, -1, -1);
                const std::uint64_t key =
                    (static_cast<std::uint64_t>(m_simulator.GetGeometryPool().IndexOf(ga)) << 32) |
                    static_cast<std::uint64_t>(m_simulator.GetGeometryPool().IndexOf(gb));
                const PhMaterial& materialA = m_simulator.GetMaterial(ga->materialIndex);
                const PhMaterial& materialB = m_simulator.GetMaterial(gb->materialIndex);
                // The convex search reports points up to both shapes'
                // margins and the pair's beyond each other; boxes a face
                // axis parts by more (and a little to spare for rounding)
                // would only find nothing.
                constexpr float kSpare = 0.005f;
                const bool apart =
                    slotA->shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
                    slotB->shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
                    PhBoxesApart(static_cast<const btBoxShape&>(*slotA->shape), ta,
                                 static_cast<const btBoxShape&>(*slotB->shape), tb,
                                 slotA->shape->getMargin() + slotB->shape->getMargin() + margin + kSpare);
                Collide(wa, wb, *pair.a, pair.b, key, margin, Friction(materialA, materialB),
                        Restitution(materialA, materialB), response, h, nullptr, settled, apart);
            }
        }
    }
}

void PhStepWorld::NoteSettling(const PhRigidBody& body)
{
    constexpr float kStill = 0.01f; // metres, and the like in the rotation rows
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    if (at >= m_placements.size())
        return;
    Placement& placement = m_placements[at];
    bool still = placement.made;
    // The position row first: a moving body is told by it at once.
    for (int r = 3; r >= 0 && still; --r)
        still = RowStill(body.transform.m[r], placement.transform.m[r], kStill);
    placement.settled = still;
    if (!still) {
        placement.transform = body.transform;
        placement.made = true;
    }
}

void PhStepWorld::ForgetPlacement(const PhRigidBody& body)
{
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    if (at < m_placements.size())
        m_placements[at].made = false;
}

bool PhStepWorld::IsSettled(const PhBody& body) const
{
    if (body.dynamic == 0)
        return static_cast<const PhKinematicBody&>(body).moved == 0;
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    if (MotionOf(&body) < 0)
        return true; // asleep
    return at < m_placements.size() && m_placements[at].settled;
}

void PhStepWorld::Collide(const btCollisionObjectWrapper& wa, const btCollisionObjectWrapper& wb, PhBody& a,
                          PhBody* b, std::uint64_t key, float margin, float friction, float restitution,
                          std::int32_t response, float h, const Face* face, bool settled, bool apart)
{
    bool kept = false;
    ManifoldSlot& slot = Manifold(key, kept, wa.getCollisionObject(), wb.getCollisionObject());
    btPersistentManifold* manifold = &slot.manifold;
    manifold->setContactBreakingThreshold(margin);
    btManifoldResult result(&wa, &wb);
    result.setPersistentManifold(manifold);
    // Sides that have barely moved since their contacts were made keep
    // them: the points are only brought up to date. So are those of sides
    // too far apart for a search to find any.
    const bool found = !(kept && settled);
    if (found && !apart && !FindContacts(slot, wa, wb, result))
        return;
    result.refreshContactPoints();
    // Points a lone body's solving left out stay out while they are only
    // brought up to date: the choice would come out the same.
    const bool skipLeftOut = m_lonePoints && !found;
    for (int i = 0; i < manifold->getNumContacts(); ++i) {
        btManifoldPoint& point = manifold->getContactPoint(i);
        if (skipLeftOut && (point.m_contactPointFlags & kLeftOut)) {
            ++m_leftOutSkipped;
            continue;
        }
        if (face)
            OntoFace(point, *face);
        AddContact(point, a, b, friction, restitution, response, h);
    }
}

bool PhStepWorld::FindContacts(ManifoldSlot& slot, const btCollisionObjectWrapper& wa,
                               const btCollisionObjectWrapper& wb, btManifoldResult& result)
{
    const btCollisionShape& a = *wa.getCollisionShape();
    const btCollisionShape& b = *wb.getCollisionShape();
    if (a.getShapeType() == BOX_SHAPE_PROXYTYPE && b.getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        const auto& triangle = static_cast<const btTriangleShape&>(b);
        btVector3 corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = wb.getWorldTransform()(triangle.m_vertices1[k]);
        PhCollideBoxTriangle(static_cast<const btBoxShape&>(a), wa.getWorldTransform(), corners,
                             slot.manifold.getContactBreakingThreshold(), result);
        return true;
    }
    btCollisionAlgorithm* algorithm = AlgorithmFor(slot, wa, wb);
    if (!algorithm)
        return false;
    algorithm->processCollision(&wa, &wb, m_dispatchInfo, &result);
    return true;
}

int PhStepWorld::TouchOf(PhBody& a, PhBody* b, bool report)
{
    if (!m_touches.empty() && m_touches.back().a == &a && m_touches.back().b == b)
        return static_cast<int>(m_touches.size()) - 1;
    Touch touch;
    touch.a = &a;
    touch.b = b;
    touch.report = report;
    touch.depth = FLT_MAX;
    m_touches.push_back(touch);
    return static_cast<int>(m_touches.size()) - 1;
}

void PhStepWorld::AddContact(btManifoldPoint& point, PhBody& a, PhBody* b, float friction, float restitution,
                             std::int32_t response, float h)
{
    Contact c;
    const bool respond = (response & kRespond) != 0;
    const int ma = MotionOf(&a);
    const int mb = b ? MotionOf(b) : -1;
    c.a = respond ? ma : -1;
    c.b = respond ? mb : -1;
    c.point = &point;
    c.n = point.m_normalWorldOnB;
    c.rA = point.getPositionWorldOnA() - Bt(BodyPosition(a));
    btVector3 velocity = btVector3(0, 0, 0);
    if (ma >= 0) {
        const Motion& motion = m_motions[static_cast<std::size_t>(ma)];
        velocity = motion.v + motion.w.cross(c.rA);
    }
    c.rB = btVector3(0, 0, 0);
    if (b) {
        c.rB = point.getPositionWorldOnB() - Bt(BodyPosition(*b));
        if (mb >= 0) {
            const Motion& motion = m_motions[static_cast<std::size_t>(mb)];
            velocity -= motion.v + motion.w.cross(c.rB);
        }
    }
    const float d = point.getDistance();
    const float vn = velocity.dot(c.n);
    const float bounce = vn < -kBounceThreshold ? -restitution * vn : 0.0f;
    if (d > 0.0f)
        c.target = (bounce > 0.0f && -vn * h > d) ? bounce : -d / h;
    else
        c.target = bounce;
    c.pseudoTarget = d < -kPenetrationSlop ? kPenetrationRecovery / h * (-d - kPenetrationSlop) : 0.0f;
    c.friction = friction;
    c.touch = TouchOf(a, b, (response & kReport) != 0);
    const int index = static_cast<int>(m_contacts.size());
    m_contacts.push_back(c);
    // A pair that closes within the step counts as touching now, so the
    // callback hears the speed it meets with, before the response takes it.
    const float reach = std::min(d, d + vn * h);
    Touch& touch = m_touches[static_cast<std::size_t>(c.touch)];
    if (reach < touch.depth) {
        touch.depth = reach;
        touch.deepest = index;
        touch.relativeVelocity = velocity;
    }
}
