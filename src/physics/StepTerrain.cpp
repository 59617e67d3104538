// The terrain's part of the step: the query for the triangles near each
// body, kept while the body stays within the box asked about, the
// triangles made once from the mesh, and each body's collision with those
// near it.

#include <algorithm>
#include <cstring>

#include "physics/Simulator.h"
#include "physics/StepShared.h"
#include "physics/StepWorld.h"

using namespace phstep;

namespace {

// The plane of a terrain triangle; false for a triangle without area.
bool FaceOf(const btVector3& v0, const btVector3& v1, const btVector3& v2, Face& face)
{
    const btVector3 n = (v1 - v0).cross(v2 - v0);
    const float length = n.length();
    if (!(length > 1e-12f))
        return false;
    face.normal = n / length;
    face.origin = v0;
    return true;
}

} // namespace

const PhStepWorld::TerrainCache* PhStepWorld::QueryTerrain(Motion& motion)
{
    motion.triangleFirst = static_cast<int>(m_triangles.size());
    motion.triangleCount = 0;
    motion.terrainList = nullptr;
    PhRigidBody& body = *motion.body;
    // The query answers for the game object a body stands for; a body
    // without one has nothing to ask about.
    if (!m_simulator.GetTerrainQueryCallback() || !body.userData ||
        (body.geometries.count == 0 && !body.sensors.head))
        return nullptr;
    const std::size_t at = static_cast<std::size_t>(body.bodyIndex);
    TerrainCache& cache = at < m_terrainCaches.size() ? m_terrainCaches[at] : m_scratchCache;
    const btVector3 low = Bt(body.worldMin), high = Bt(body.worldMax);
    const bool inside = cache.valid && low.x() >= cache.low.x() && low.y() >= cache.low.y() &&
                        low.z() >= cache.low.z() && high.x() <= cache.high.x() &&
                        high.y() <= cache.high.y() && high.z() <= cache.high.z();
    if (!inside && !AskTerrain(body, low, high, cache))
        return nullptr;
    motion.triangleCount = static_cast<int>(cache.count);
    if (&cache != &m_scratchCache) {
        // Left alone until the body's next question, a step later at the
        // soonest: read where it is.
        motion.terrainList = &cache.triangles;
        return &cache;
    }
    // The scratch answer is the next such body's: copied out.
    m_triangles.insert(m_triangles.end(), cache.triangles.begin(),
                       cache.triangles.begin() + static_cast<std::ptrdiff_t>(cache.count));
    return &cache;
}

void PhStepWorld::PrepareTerrain(const Vector4* vertices, std::int32_t triangleCount)
{
    if (!vertices || triangleCount <= 0)
        return;
    if (m_terrainSource == vertices && m_terrainCount == static_cast<std::size_t>(triangleCount))
        return;
    // Another mesh: what was made of the last one goes.
    m_terrainSource = vertices;
    m_terrainCount = static_cast<std::size_t>(triangleCount);
    m_terrain.reset(new Triangle[m_terrainCount]);
    m_terrainReady.assign(m_terrainCount, 0);
    m_triangleStamps.assign(m_terrainCount, 0);
    for (TerrainCache& other : m_terrainCaches) {
        other.valid = false;
        other.listedCount = 0;
    }
    m_scratchCache.listedCount = 0;
}

bool PhStepWorld::AskTerrain(PhBody& body, const btVector3& low, const btVector3& high, TerrainCache& cache)
{
    // A box a little larger than the body's, so the answer serves the
    // steps while the body stays within it.
    const btVector3 slack(kQuerySlack, kQuerySlack, kQuerySlack);
    cache.low = low - slack;
    cache.high = high + slack;
    cache.valid = false;
    cache.count = 0;
    const Vector4 cornerA{cache.low.x(), cache.low.y(), cache.low.z(), 0.0f};
    const Vector4 cornerB{cache.high.x(), cache.high.y(), cache.high.z(), 0.0f};
    TerrainAnswer answer;
    m_simulator.GetTerrainQueryCallback()(cornerA, cornerB, &answer.indices, &answer.triangles,
                                          &answer.vertices, &answer.indexCount, &answer.triangleCount, &body);
    if (!answer.indices || !answer.triangles || !answer.vertices || answer.indexCount <= 0 ||
        answer.triangleCount <= 0)
        return false;
    PrepareTerrain(answer.vertices, answer.triangleCount);
    // A body that moved on within the same cells is given the same list
    // again: its triangles, found once each, are those found before.
    const std::size_t listed = static_cast<std::size_t>(answer.indexCount);
    if (cache.listedCount != listed ||
        std::memcmp(cache.listed.data(), answer.indices, listed * sizeof(std::int32_t)) != 0)
        ListDistinct(answer, cache);
    KeepNear(cache, listed);
    cache.valid = true;
    return true;
}

void PhStepWorld::ListDistinct(const TerrainAnswer& answer, TerrainCache& cache)
{
    const std::size_t listed = static_cast<std::size_t>(answer.indexCount);
    if (cache.listed.size() < listed)
        cache.listed.resize(listed);
    if (cache.distinct.size() < listed)
        cache.distinct.resize(listed);
    std::memcpy(cache.listed.data(), answer.indices, listed * sizeof(std::int32_t));
    cache.listedCount = listed;
    // Cells list a triangle once each: it is collided once, in the order
    // the query first gave it.
    if (++m_queryStamp == 0) {
        std::fill(m_triangleStamps.begin(), m_triangleStamps.end(), 0u);
        m_queryStamp = 1;
    }
    Triangle* terrain = m_terrain.get();
    std::int32_t* distinct = cache.distinct.data();
    std::size_t distinctCount = 0;
    std::uint32_t* stamps = m_triangleStamps.data();
    std::uint8_t* ready = m_terrainReady.data();
    const std::uint32_t stamp = m_queryStamp;
    for (std::size_t i = 0; i < listed; ++i) {
        const std::int32_t t = answer.indices[i];
        // Below 0 or past the last, in one comparison.
        if (static_cast<std::uint32_t>(t) >= static_cast<std::uint32_t>(answer.triangleCount))
            continue;
        const std::size_t at = static_cast<std::size_t>(t);
        if (stamps[at] == stamp)
            continue;
        stamps[at] = stamp;
        if (ready[at] == 0)
            ready[at] = MakeTriangle(answer.triangles[t], answer.vertices, terrain[at]) ? 1 : 2;
        if (ready[at] == 1)
            distinct[distinctCount++] = t;
    }
    cache.distinctCount = distinctCount;
}

void PhStepWorld::KeepNear(TerrainCache& cache, std::size_t listed)
{
    // Room for what a step may add around the body's box: its contact
    // margin and look-ahead.
    const btVector3 pad(kQueryPad, kQueryPad, kQueryPad);
    const btVector3 nearLow = cache.low - pad, nearHigh = cache.high + pad;
    // Written straight into the kept list, sized for the longest answer
    // yet: the answer holds no more triangles than the query listed.
    if (cache.triangles.size() < listed)
        cache.triangles.resize(listed);
    std::int32_t* out = cache.triangles.data();
    std::size_t count = 0;
    const Triangle* terrain = m_terrain.get();
    BoxGrowth trianglesBox;
    // The query answers by cells of the mesh, much larger than a box:
    // triangles clear of the box asked about are never reached while the
    // answer is kept.
    for (std::size_t i = 0; i < cache.distinctCount; ++i) {
        const std::int32_t t = cache.distinct[i];
        const Triangle& triangle = terrain[static_cast<std::size_t>(t)];
        if (!Overlap(nearLow, nearHigh, triangle.low, triangle.high))
            continue;
        trianglesBox.Take(triangle.low, triangle.high);
        out[count++] = t;
    }
    cache.count = count;
    if (count > 0) {
        cache.trianglesLow = trianglesBox.Low();
        cache.trianglesHigh = trianglesBox.High();
    }
}

bool PhStepWorld::MakeTriangle(const PhTerrainTriangle& source, const Vector4* vertices, Triangle& triangle)
{
    if (source.vertex[0] < 0 || source.vertex[1] < 0 || source.vertex[2] < 0)
        return false;
    for (int k = 0; k < 3; ++k)
        triangle.v[k] = Bt(vertices[source.vertex[k]]);
    if (!FaceOf(triangle.v[0], triangle.v[1], triangle.v[2], triangle.face))
        return false;
    triangle.low = triangle.high = triangle.v[0];
    for (int k = 1; k < 3; ++k) {
        triangle.low.setMin(triangle.v[k]);
        triangle.high.setMax(triangle.v[k]);
    }
    return true;
}

void PhStepWorld::CollideTerrain(float h)
{
    m_triangles.clear();
    // Only pairs' contacts are in yet: a body that meets no other moving
    // one is lone already, as the solver will find it.
    MarkLoneBodies();
    for (std::size_t m = 0; m < m_motions.size(); ++m) {
        const TerrainCache* near = QueryTerrain(m_motions[m]);
        if (m_motions[m].triangleCount == 0 || !near)
            continue;
        CollideBodyTerrain(m, *near, h);
    }
}

void PhStepWorld::CollideBodyTerrain(std::size_t m, const TerrainCache& near, float h)
{
    const Motion& motion = m_motions[m];
    PhRigidBody& body = *motion.body;
    // Its geometries' boxes, with the room below, lie within its own box
    // and a little more: a body clear of all its triangles by that (one
    // falling onto them) has nothing to collide.
    const btVector3 pad(kQueryPad, kQueryPad, kQueryPad);
    if (!Overlap(Bt(body.worldMin) - pad, Bt(body.worldMax) + pad, near.trianglesLow, near.trianglesHigh))
        return;
    TerrainReach reach;
    reach.h = h;
    reach.spin = motion.w.length() * body.boundingRadius;
    // The body's own margin, as SpeculativeMargin makes it, from the spin
    // just found.
    reach.margin =
        AheadMargin(MotionOf(&body) == static_cast<int>(m) ? Reach(motion.v, reach.spin, h) : 0.0f);
    const std::size_t first = m_contacts.size();
    m_lonePoints = motion.lone;
    m_leftOutSkipped = 0;
    for (const PhGeometry* g = body.geometries.head; g; g = g->next)
        CollideGeometryTerrain(motion, *g, reach);
    m_lonePoints = false;
    if (motion.lone)
        KeepSpreadContacts(first);
    // Too few of the points it kept are left to stand on: the next step
    // finds its contacts anew and chooses again.
    if (m_leftOutSkipped > 0 && m_contacts.size() - first < 3)
        ForgetPlacement(body);
}
