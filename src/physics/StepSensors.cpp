// Line sensors: each awake body's segments are cast, at the body's new
// place, against the terrain triangles near it and the geometries of the
// bodies it was paired with. The first surface met gives the depth (how much
// of the segment lies beyond it), its normal (facing the segment's start)
// and the point; a segment that meets nothing reports depth 0.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/LaneMath.h"
#include "physics/PhysicsMath.h"
#include "physics/RayTriangle.h"
#include "physics/Simulator.h"
#include "physics/StepWorld.h"

namespace {

struct Hit {
    float t;
    btVector3 normal;
};

// Whether two boxes are apart along some axis (a NaN bound keeps them
// together): the six comparisons of x, y and z on lanes at once.
inline bool Apart(lanes::Lanes lowA, lanes::Lanes highA, lanes::Lanes lowB, lanes::Lanes highB)
{
    using namespace lanes;
    return AnyXYZ(Or(Less(highA, lowB), Greater(lowA, highB)));
}

inline bool Apart(const btVector3& lowA, const btVector3& highA, const btVector3& lowB,
                  const btVector3& highB)
{
    using lanes::Load4;
    return Apart(Load4(&lowA[0]), Load4(&highA[0]), Load4(&lowB[0]), Load4(&highB[0]));
}

// v turned by the rows as phmath::MulRows turns it, on lanes.
inline lanes::Lanes MulRows(const Vector4& v, const lanes::Lanes rows[3])
{
    using namespace lanes;
    return Add(Add(Mul(Fill(v.x), rows[0]), Mul(Fill(v.y), rows[1])), Mul(Fill(v.z), rows[2]));
}

// Whether a triangle's box lies beside each of four segments' boxes, taken
// by their columns.
inline lanes::Mask Beside(lanes::Lanes low, lanes::Lanes high, const lanes::Columns& lows,
                          const lanes::Columns& highs)
{
    using namespace lanes;
    const Mask below =
        Or(Or(Less(Splat<0>(high), lows.x), Less(Splat<1>(high), lows.y)), Less(Splat<2>(high), lows.z));
    const Mask above = Or(Or(Greater(Splat<0>(low), highs.x), Greater(Splat<1>(low), highs.y)),
                          Greater(Splat<2>(low), highs.z));
    return Or(below, above);
}

// Slab test in the box's own frame.
bool RayBox(const btVector3& s, const btVector3& d, const btTransform& box, const btVector3& half, Hit& hit)
{
    const btVector3 o = box.invXform(s);
    const btVector3 dir = box.getBasis().transpose() * d;
    float enter = 0.0f, leave = hit.t;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(dir[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i])
                return false;
            continue;
        }
        const float inv = 1.0f / dir[i];
        float t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
        float faceSign = -1.0f;
        if (t0 > t1) {
            std::swap(t0, t1);
            faceSign = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = faceSign;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (axis < 0 || enter >= hit.t)
        return false; // starts inside: the box is not crossed from outside
    btVector3 local(0, 0, 0);
    local[axis] = sign;
    hit.t = enter;
    hit.normal = box.getBasis() * local;
    return true;
}

// Cylinders and spheres through Bullet's single-shape ray test.
bool RayShape(const btVector3& s, const btVector3& d, float length, btCollisionObject& object,
              const btCollisionShape& shape, const btTransform& transform, Hit& hit)
{
    const btVector3 end = s + d * length;
    btCollisionWorld::ClosestRayResultCallback result(s, end);
    btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), s),
                                    btTransform(btMatrix3x3::getIdentity(), end), &object, &shape, transform,
                                    result);
    if (!result.hasHit())
        return false;
    const float t = result.m_closestHitFraction * length;
    if (t >= hit.t)
        return false;
    hit.t = t;
    hit.normal = result.m_hitNormalWorld.normalized();
    return true;
}

} // namespace

void PhStepWorld::CastSensors()
{
    for (const Motion& motion : m_motions) {
        const PhRigidBody& body = *motion.body;
        if (!body.sensors.head)
            continue;
        bool alike = false;
        std::size_t live = 0;
        const std::size_t rays = PlaceSensors(body, alike, live);
        if (alike) {
            SenseGroundAlike(motion, rays);
        } else {
            NearSensors(motion);
            for (std::size_t i = 0; i < rays; ++i)
                if (m_sensorRays[i].live)
                    SenseGround(m_sensorRays[i]);
        }
        // The paired bodies' geometries are placed only when a segment
        // may meet them.
        if (live > 0)
            SenseGeometries(body);
        SensorRay* ray = m_sensorRays.data();
        for (PhSensor* sensor = body.sensors.head; sensor; sensor = sensor->next)
            CastSensor(*ray++, *sensor);
    }
}

std::size_t PhStepWorld::PlaceSensors(const PhRigidBody& body, bool& alike, std::size_t& live)
{
    // The lanes take btVector3's operations, and Bullet's setMin and
    // setMax as the lanes' Min and Max make.
    using namespace lanes;
    const Lanes rows[3] = {Load4(&body.transform.m[0][0]), Load4(&body.transform.m[1][0]),
                           Load4(&body.transform.m[2][0])};
    const Lanes origin = Load4(&body.transform.m[3][0]);
    Lanes low = Fill(BT_LARGE_FLOAT), high = Fill(-BT_LARGE_FLOAT);
    std::size_t rays = 0;
    if (m_sensorRays.size() < static_cast<std::size_t>(std::max(body.sensors.count, 0)))
        m_sensorRays.resize(static_cast<std::size_t>(body.sensors.count));
    std::size_t held = m_sensorRays.size();
    alike = true;
    live = 0;
    const Vector4* lastUnit = nullptr;
    Lanes direction = Zero();
    for (const PhSensor* sensor = body.sensors.head; sensor; sensor = sensor->next) {
        if (rays == held) {
            m_sensorRays.resize(rays + 1);
            held = rays + 1;
        }
        SensorRay& ray = m_sensorRays[rays++];
        const Lanes start = Add(MulRows(sensor->start, rows), origin);
        // Segments fixed the same way to the body run the same way in the
        // world: the direction is turned once for them.
        const Vector4& unit = sensor->unitDirection;
        if (!lastUnit || std::memcmp(&unit, lastUnit, 3 * sizeof(float)) != 0) {
            direction = MulRows(unit, rows);
            if (lastUnit)
                alike = false;
        }
        lastUnit = &unit;
        const Lanes end = Add(start, Scale(direction, sensor->length));
        const Lanes rayLow = Min(end, start), rayHigh = Max(end, start);
        Store4(&ray.start[0], start);
        Store4(&ray.direction[0], direction);
        Store4(&ray.low[0], rayLow);
        Store4(&ray.high[0], rayHigh);
        ray.t = sensor->length;
        ray.normal.setValue(0, 0, 0);
        ray.any = false;
        ray.live = sensor->length > 0.0f;
        live += ray.live;
        // The end is NaN wherever the start is: the segment's box bounds
        // the union as its two ends would.
        low = Min(rayLow, low);
        high = Max(rayHigh, high);
    }
    Store4(&m_sensorsLow[0], low);
    Store4(&m_sensorsHigh[0], high);
    return rays;
}

void PhStepWorld::NearSensors(const Motion& motion)
{
    // The terrain's triangles whose boxes meet the box of all the body's
    // segments: each segment then looks at these few.
    using namespace lanes;
    const std::size_t count = static_cast<std::size_t>(std::max(motion.triangleCount, 0));
    if (m_nearSensors.size() < count)
        m_nearSensors.resize(count);
    const Lanes low = Load4(&m_sensorsLow[0]), high = Load4(&m_sensorsHigh[0]);
    const std::int32_t* listed = TrianglesOf(motion);
    const Triangle* terrain = m_terrain.get();
    std::int32_t* near = m_nearSensors.data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t t = listed[i];
        const Triangle& triangle = terrain[static_cast<std::size_t>(t)];
        near[kept] = t;
        kept += !Apart(Load4(&triangle.low[0]), Load4(&triangle.high[0]), low, high);
    }
    m_nearCount = kept;
}

void PhStepWorld::SenseGround(SensorRay& ray) const
{
    const Triangle* terrain = m_terrain.get();
    const std::int32_t* near = m_nearSensors.data();
    const float* d = &ray.direction[0];
    for (std::size_t i = 0; i < m_nearCount; ++i) {
        const Triangle& triangle = terrain[static_cast<std::size_t>(near[i])];
        // Triangles beside the segment are passed over on their boxes.
        if (Apart(triangle.low, triangle.high, ray.low, ray.high))
            continue;
        phray::Facing facing;
        float t = 0.0f;
        if (!phray::FaceTriangle(d, &triangle.v[0][0], &triangle.v[1][0], &triangle.v[2][0], facing) ||
            !phray::MeetTriangle(&ray.start[0], d, &triangle.v[0][0], facing, ray.t, t))
            continue;
        // The triangle's own unit normal, facing the segment's start.
        const btVector3& normal = triangle.face.normal;
        ray.t = t;
        ray.normal = normal.dot(ray.direction) > 0.0f ? -normal : normal;
        ray.any = true;
    }
}

void PhStepWorld::SenseGroundAlike(const Motion& motion, std::size_t rays)
{
    for (std::size_t first = 0; first < rays; first += 4)
        SenseFourAlike(motion, m_sensorRays.data() + first, std::min<std::size_t>(4, rays - first));
}

void PhStepWorld::SenseFourAlike(const Motion& motion, SensorRay* group, std::size_t width)
{
    // One segment to a lane, meeting the triangles in the order SenseGround
    // takes them: each lane keeps the first of equally near hits, so each
    // segment detects what it would alone. The triangle's facing is the
    // same for all of them. A lane remembers the triangle it hit; the
    // normal is made from it at the end.
    using namespace lanes;
    const std::size_t count = static_cast<std::size_t>(std::max(motion.triangleCount, 0));
    const std::int32_t* listed = TrianglesOf(motion);
    const Triangle* terrain = m_terrain.get();
    const Lanes allLow = Load4(&m_sensorsLow[0]), allHigh = Load4(&m_sensorsHigh[0]);
    const btVector3& direction = group[0].direction;
    const float* d = &direction[0];
    // Lanes past the last segment repeat it, and are never live.
    const SensorRay& r0 = group[0];
    const SensorRay& r1 = group[width > 1 ? 1 : 0];
    const SensorRay& r2 = group[width > 2 ? 2 : 0];
    const SensorRay& r3 = group[width > 3 ? 3 : 0];
    const Columns s =
        Transpose(Load4(&r0.start[0]), Load4(&r1.start[0]), Load4(&r2.start[0]), Load4(&r3.start[0]));
    const Columns low = Transpose(Load4(&r0.low[0]), Load4(&r1.low[0]), Load4(&r2.low[0]), Load4(&r3.low[0]));
    const Columns high =
        Transpose(Load4(&r0.high[0]), Load4(&r1.high[0]), Load4(&r2.high[0]), Load4(&r3.high[0]));
    Lanes nearest = Set(r0.t, r1.t, r2.t, r3.t);
    // A segment is live when it has a length, which its t starts as.
    const Mask live = And(Greater(nearest, Zero()), First(static_cast<int>(width)));
    Ints hit = FillInts(-1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t index = listed[i];
        const Triangle& triangle = terrain[static_cast<std::size_t>(index)];
        const Lanes triangleLow = Load4(&triangle.low[0]), triangleHigh = Load4(&triangle.high[0]);
        if (Apart(triangleLow, triangleHigh, allLow, allHigh))
            continue;
        // Triangles beside a segment are passed over on their boxes.
        const Mask near = AndNot(Beside(triangleLow, triangleHigh, low, high), live);
        if (!Any(near))
            continue;
        phray::Facing facing;
        if (!phray::FaceTriangle(d, &triangle.v[0][0], &triangle.v[1][0], &triangle.v[2][0], facing))
            continue;
        Lanes t;
        const Mask met = phray::MeetTriangleFour(s, d, &triangle.v[0][0], facing, near, nearest, t);
        nearest = Select(met, t, nearest);
        hit = Select(met, FillInts(index), hit);
    }
    float t[4];
    std::int32_t met[4];
    Store4(t, nearest);
    StoreInts(met, hit);
    for (std::size_t k = 0; k < width; ++k) {
        if (met[k] < 0)
            continue;
        SensorRay& ray = group[k];
        const btVector3& normal = terrain[static_cast<std::size_t>(met[k])].face.normal;
        ray.t = t[k];
        ray.normal = normal.dot(direction) > 0.0f ? -normal : normal;
        ray.any = true;
    }
}

void PhStepWorld::SenseGeometries(const PhBody& body)
{
    m_sensed.clear();
    for (const Pair& pair : m_pairs) {
        const PhBody* other = pair.a == &body ? pair.b : (pair.b == &body ? pair.a : nullptr);
        if (!other)
            continue;
        for (const PhGeometry* g = other->geometries.head; g; g = g->next) {
            ShapeSlot* slot = Slot(*g);
            if (!slot)
                continue;
            m_sensed.push_back(SensedGeometry{GeometryTransform(*other, *g), g, slot});
        }
    }
}

bool PhStepWorld::MeetGeometries(const SensorRay& ray, float length, btVector3& normal, float& t) const
{
    Hit hit{t, normal};
    bool any = false;
    for (const SensedGeometry& sensedGeometry : m_sensed) {
        const PhGeometry& g = *sensedGeometry.geometry;
        if (g.kind == kPhGeometryBox)
            any |= RayBox(ray.start, ray.direction, sensedGeometry.transform,
                          btVector3(g.shape[0], g.shape[1], g.shape[2]), hit);
        else
            any |= RayShape(ray.start, ray.direction, length, sensedGeometry.slot->object,
                            *sensedGeometry.slot->shape, sensedGeometry.transform, hit);
    }
    t = hit.t;
    normal = hit.normal;
    return any;
}

void PhStepWorld::CastSensor(SensorRay& ray, PhSensor& sensor) const
{
    const float length = sensor.length;
    if (ray.live && !m_sensed.empty())
        ray.any |= MeetGeometries(ray, length, ray.normal, ray.t);
    if (!ray.live || !ray.any) {
        sensor.detectDepth = 0.0f;
        sensor.detectNormal = Vector4{};
        sensor.detectContactPoint = Vector4{};
        return;
    }
    const btVector3 point = ray.start + ray.direction * ray.t;
    // Depth 0 means nothing met: a hit right at the end still counts.
    sensor.detectDepth = std::max(length - ray.t, 1e-6f);
    sensor.detectNormal = Vector4{ray.normal.x(), ray.normal.y(), ray.normal.z(), 0.0f};
    sensor.detectContactPoint = Vector4{point.x(), point.y(), point.z(), 1.0f};
}
