// A body's geometries against the terrain's triangles near it: the
// triangles a shape cannot reach are passed over on their planes and
// edges, a contact near a triangle's own normal takes it, and a lone box
// standing across triangles keeps four well spread points.

#include <algorithm>

#include "physics/Simulator.h"
#include "physics/StepShared.h"
#include "physics/StepWorld.h"

using namespace phstep;

namespace {

// True when the shape lies wholly more than margin above the triangle's
// plane, on the side its normal points to: nothing to collide.
bool AbovePlane(const btCollisionShape& shape, const btTransform& transform, const Face& face, float margin)
{
    // The normal turned to the shape's side, then the shape's point
    // furthest down it.
    btVector3 n = face.normal;
    if ((transform.getOrigin() - face.origin).dot(n) < 0.0f)
        n = -n;
    const auto& convex = static_cast<const btConvexShape&>(shape);
    const btVector3 lowest =
        transform(convex.localGetSupportingVertex(transform.getBasis().transpose() * -n));
    return (lowest - face.origin).dot(n) > margin;
}

// True when the shape lies wholly more than gap outside one of the
// triangle's edges, in the triangle's plane: no closer to the triangle
// than that. Bodies on the ground overlap the boxes of the neighbouring
// triangles, whose planes they also touch; this keeps them from a contact
// search that could only come back empty.
bool BesideTriangle(const btCollisionShape& shape, const btTransform& transform, const btVector3 v[3],
                    const btVector3& normal, float gap)
{
    const auto& convex = static_cast<const btConvexShape&>(shape);
    for (int i = 0; i < 3; ++i) {
        const btVector3& a = v[i];
        btVector3 out = (v[(i + 1) % 3] - a).cross(normal);
        if (out.dot(v[(i + 2) % 3] - a) > 0.0f)
            out = -out;
        const float length = out.length();
        if (!(length > 1e-12f))
            continue;
        out /= length;
        const btVector3 nearest =
            transform(convex.localGetSupportingVertex(transform.getBasis().transpose() * -out));
        if ((nearest - a).dot(out) > gap)
            return true;
    }
    return false;
}

} // namespace

// A contact with a terrain triangle that comes near the triangle's own
// normal takes that normal, with its point on the plane: bodies resting or
// sliding on the ground are pushed straight out of it, not off the edges
// between its triangles, and flat ground reports a normal that is exactly
// upright.
void phstep::OntoFace(btManifoldPoint& point, const Face& face)
{
    constexpr float kSnap = 0.9f; // about 25 degrees
    btVector3 n = face.normal;
    if (point.m_normalWorldOnB.dot(n) < 0.0f)
        n = -n;
    if (point.m_normalWorldOnB.dot(n) < kSnap)
        return;
    const btVector3 onA = point.getPositionWorldOnA();
    const float distance = (onA - face.origin).dot(n);
    point.m_normalWorldOnB = n;
    point.m_distance1 = distance;
    point.m_positionWorldOnB = onA - n * distance;
    point.m_localPointB = point.m_positionWorldOnB;
}

void PhStepWorld::CollideGeometryTerrain(const Motion& motion, const PhGeometry& g, TerrainReach& reach)
{
    PhRigidBody& body = *motion.body;
    const std::int32_t response = m_simulator.GetResponseTable().Get(g.collisionClass, -1);
    if ((response & (kRespond | kReport)) == 0)
        return;
    ShapeSlot* slot = Slot(g);
    if (!slot)
        return;
    const btTransform transform = PlacedTransform(body, g);
    slot->object.setWorldTransform(transform);
    btVector3 low, high;
    slot->shape->getAabb(transform, low, high);
    const btVector3 room(reach.margin, reach.margin, reach.margin);
    low -= room;
    high += room;
    const btCollisionObjectWrapper wa(nullptr, slot->shape, &slot->object, transform, -1, -1);
    const PhMaterial& material = m_simulator.GetMaterial(g.materialIndex);
    const PhMaterial& ground = m_simulator.GetMaterial(0);
    const std::uint64_t keyA = static_cast<std::uint64_t>(m_simulator.GetGeometryPool().IndexOf(&g)) << 32;
    // Most triangles fail the box test alone: the box and the list are
    // read once, not again after every store the loop may make.
    const BoxLanes near(low, high);
    const std::int32_t* listed = TrianglesOf(motion);
    const Triangle* terrain = m_terrain.get();
    const int listedCount = motion.triangleCount;
    for (int i = 0; i < listedCount; ++i) {
        const std::int32_t t = listed[i];
        const Triangle& triangle = terrain[static_cast<std::size_t>(t)];
        if (!near.Overlaps(triangle.low, triangle.high))
            continue;
        // Clear of the plane by more than the body can close on it in the
        // step: nothing to collide.
        btVector3 n = triangle.face.normal;
        if ((transform.getOrigin() - triangle.face.origin).dot(n) < 0.0f)
            n = -n;
        const float closing = AheadMargin((std::max(0.0f, -motion.v.dot(n)) + reach.spin) * reach.h);
        if (AbovePlane(*slot->shape, transform, triangle.face, closing))
            continue;
        // Twice the margin: contacts that far apart would all be dropped
        // again, whatever the triangle's manifold held.
        if (BesideTriangle(*slot->shape, transform, triangle.v, triangle.face.normal, 2.0f * reach.margin))
            continue;
        // Asked only of a body that reaches a triangle: most never do.
        if (reach.settled < 0)
            reach.settled = IsSettled(body) ? 1 : 0;
        btTriangleShape shape(triangle.v[0], triangle.v[1], triangle.v[2]);
        shape.setMargin(0.0f);
        const btCollisionObjectWrapper wb(nullptr, &shape, &m_terrainObject, btTransform::getIdentity(), -1,
                                          t);
        Collide(wa, wb, body, nullptr, keyA | kTerrainBit | static_cast<std::uint64_t>(t), reach.margin,
                Friction(material, ground), Restitution(material, ground), response, reach.h, &triangle.face,
                reach.settled == 1, false);
    }
}

void PhStepWorld::KeepSpreadContacts(std::size_t first)
{
    // A box standing across two triangles gets a face's worth of points
    // from each; four spread ones hold it as well. The touch's deepest
    // point stays, then the one furthest from it, then those adding the
    // most area: the body's rest and its reported touch stay as they were.
    constexpr std::size_t kKept = 4;
    const std::size_t count = m_contacts.size() - first;
    if (count <= kKept)
        return;
    const int touchIndex = m_contacts[first].touch;
    Touch& touch = m_touches[static_cast<std::size_t>(touchIndex)];
    if (touch.deepest < static_cast<int>(first))
        return;
    auto at = [&](std::size_t i) { return m_contacts[first + i].point->getPositionWorldOnA(); };
    std::size_t chosen[kKept];
    chosen[0] = static_cast<std::size_t>(touch.deepest) - first;
    auto best = [&](auto score) {
        std::size_t pick = chosen[0];
        float most = -1.0f;
        for (std::size_t i = 0; i < count; ++i) {
            const float value = score(at(i));
            if (value > most) {
                most = value;
                pick = i;
            }
        }
        return pick;
    };
    const btVector3 p0 = at(chosen[0]);
    chosen[1] = best([&](const btVector3& p) { return (p - p0).length2(); });
    const btVector3 p1 = at(chosen[1]);
    chosen[2] = best([&](const btVector3& p) { return (p1 - p0).cross(p - p0).length2(); });
    const btVector3 p2 = at(chosen[2]);
    const btVector3 corners[3] = {p0, p1, p2};
    const btVector3 up = (p1 - p0).cross(p2 - p0);
    // The fourth: the largest triangle it makes with an edge it lies
    // beyond; points within the first three add nothing.
    chosen[3] = best([&](const btVector3& p) {
        float most = 0.0f;
        for (int e = 0; e < 3; ++e) {
            const btVector3& a = corners[e];
            const btVector3& b = corners[(e + 1) % 3];
            const float outside = -(b - a).cross(p - a).dot(up);
            most = std::max(most, outside);
        }
        return most;
    });
    std::size_t kept = first;
    for (std::size_t i = 0; i < count; ++i) {
        Contact& c = m_contacts[first + i];
        if (std::find(chosen, chosen + kKept, i) == chosen + kKept) {
            // Dropped points start afresh if they are kept again later.
            c.point->m_appliedImpulse = 0.0f;
            c.point->m_appliedImpulseLateral1 = 0.0f;
            c.point->m_appliedImpulseLateral2 = 0.0f;
            c.point->m_contactPointFlags |= kLeftOut;
            continue;
        }
        c.point->m_contactPointFlags &= ~kLeftOut;
        if (static_cast<int>(first + i) == touch.deepest)
            touch.deepest = static_cast<int>(kept);
        m_contacts[kept++] = c;
    }
    m_contacts.resize(kept);
}
