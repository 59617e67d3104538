#include "Render/ZoneIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Render/ImpactReach.h"
#include "platform/MatrixMath.h"
#include "platform/VectorMath.h"

namespace {

// ImpactMayReach's room: metres around the bounds, and lengths of the
// direction at the ray's ends.
constexpr float kFilterRoom = 0.01f;
// Room of our own, in metres: the owner's space is reached through the
// transposed rotation while the zones were placed through the full matrix,
// so the two sides round differently; this stays far above that. More for
// each metre the ray lies from the owner's origin, and for each metre of
// the origin from the world's: rows that are a rotation to within kRigid
// move points by up to about that share of their distance.
constexpr float kRoom = 0.01f;
constexpr float kRoomPerMetre = 1e-3f;
constexpr float kRoomPerWorldMetre = 1e-6f;
constexpr float kRigid = 1e-4f;
// Room beyond the filter's own for the world-aligned bounds worked out here
// rather than by placing: both round sums of the same products.
constexpr float kWorldRoom = 1e-3f;

float Largest(const Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

float& At(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float At(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Whether the matrix turns and moves without scaling, skewing or
// projecting, within kRigid, with every entry finite.
bool IsRigid(const Matrix4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.m[i][j]))
                return false;
    if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] != 1.0f)
        return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = i; j < 3; ++j) {
            const float dot = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
            if (!(std::fabs(dot - (i == j ? 1.0f : 0.0f)) <= kRigid))
                return false;
        }
    }
    return true;
}

bool IsExactlyIdentity(const Matrix4& m)
{
    const Matrix4 identity = IdentityMatrix();
    return std::memcmp(&m, &identity, sizeof m) == 0;
}

// Whether the segment origin + t * direction, first <= t <= last, meets the
// box centre +- half.
bool SegmentMeetsBox(const float origin[3], const float direction[3], float first, float last,
                     const Vector3& centre, const float half[3])
{
    float low[3], high[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = At(centre, axis) - half[axis];
        high[axis] = At(centre, axis) + half[axis];
    }
    return SegmentMeetsSlabs(origin, direction, low, high, first, last);
}

} // namespace

void CPZoneIndex::Build(const std::vector<CPDamageZone>& zones)
{
    m_zones = zones.data();
    m_count = zones.size();
    m_usable = false;
    m_centres.resize(zones.size());
    m_halves.resize(zones.size());
    m_words = (zones.size() + 63) / 64;
    m_slabs.assign(3 * kSlabs * m_words, 0);
    m_mask.assign(m_words, 0);
    m_near.clear();
    m_near.reserve(zones.size());
    m_largestHalf = Vector3{};
    if (zones.empty())
        return;
    std::fill(m_low, m_low + 3, INFINITY);
    std::fill(m_high, m_high + 3, -INFINITY);
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const CPBoundingBox& box = zones[i].box;
        if (!IsExactlyIdentity(box.localMatrix) || !IsFinite(box.centre) || !IsFinite(box.halfExtents))
            return;
        // Transform raises the half extents to its floor before placing.
        const float floor = boundingbox::kMinHalfExtent;
        m_centres[i] = box.centre;
        m_halves[i] = Vector3{std::max(box.halfExtents.x, floor), std::max(box.halfExtents.y, floor),
                              std::max(box.halfExtents.z, floor)};
        for (int axis = 0; axis < 3; ++axis) {
            m_low[axis] = std::min(m_low[axis], At(box.centre, axis));
            m_high[axis] = std::max(m_high[axis], At(box.centre, axis));
            At(m_largestHalf, axis) = std::max(At(m_largestHalf, axis), At(m_halves[i], axis));
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        const float width = m_high[axis] - m_low[axis];
        m_slabScale[axis] = width > 0.0f ? static_cast<float>(kSlabs) / width : 0.0f;
    }
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        for (int axis = 0; axis < 3; ++axis) {
            const int slab = SlabOf(axis, At(m_centres[i], axis));
            m_slabs[(static_cast<std::size_t>(axis * kSlabs + slab)) * m_words + i / 64] |= bit;
        }
    }
    m_usable = true;
}

int CPZoneIndex::SlabOf(int axis, float value) const
{
    // Rounded subtraction and multiplication never turn a larger value
    // into a smaller slab: a centre within a range lies in one of the
    // range's slabs.
    const float slab = (value - m_low[axis]) * m_slabScale[axis];
    if (!(slab >= 0.0f))
        return 0;
    if (slab >= static_cast<float>(kSlabs - 1))
        return kSlabs - 1;
    return static_cast<int>(slab);
}

const std::vector<std::uint32_t>* CPZoneIndex::Near(const Matrix4& world, const Vector3& point,
                                                    const Vector3& direction, float reach) const
{
    if (!m_usable || !IsRigid(world) || !IsFinite(point) || !IsFinite(direction) || !std::isfinite(reach))
        return nullptr;
    m_near.clear();
    // Into the owner's space: each coordinate is the offset's component
    // along one of the owner's axes.
    const Vector3 position{world.m[3][0], world.m[3][1], world.m[3][2]};
    const Vector3 offset = point - position;
    float origin[3], along[3];
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 row{world.m[axis][0], world.m[axis][1], world.m[axis][2]};
        origin[axis] = Dot(offset, row);
        along[axis] = Dot(direction, row);
    }
    // The filter's ray runs a little beyond both ends.
    const float first = -kFilterRoom, last = std::max(reach, 0.0f) + kFilterRoom;
    const float room = kRoom + kRoomPerMetre * 3.0f * (Largest(offset) + last * Largest(direction)) +
                       kRoomPerWorldMetre * 3.0f * Largest(position);
    if (!std::isfinite(room))
        return nullptr;
    // A zone's world-aligned bounds, grown by the filter's room, seen from
    // the owner's axis i reach sum_j spread[i][j] * half_j beyond its
    // centre: spread = |R| |R|^T of the rotation rows R, and the room's
    // cube spreads by the sum of a row's magnitudes.
    float spread[3][3], roomSpread[3];
    for (int i = 0; i < 3; ++i) {
        roomSpread[i] = 0.0f;
        for (int k = 0; k < 3; ++k)
            roomSpread[i] += std::fabs(world.m[i][k]);
        for (int j = 0; j < 3; ++j) {
            spread[i][j] = 0.0f;
            for (int k = 0; k < 3; ++k)
                spread[i][j] += std::fabs(world.m[i][k]) * std::fabs(world.m[j][k]);
        }
    }
    float largest[3];
    for (int i = 0; i < 3; ++i)
        largest[i] = spread[i][0] * m_largestHalf.x + spread[i][1] * m_largestHalf.y +
                     spread[i][2] * m_largestHalf.z + roomSpread[i] * kFilterRoom + room;
    std::fill(m_mask.begin(), m_mask.end(), ~std::uint64_t{0});
    for (int axis = 0; axis < 3; ++axis) {
        const float a = origin[axis] + along[axis] * first, b = origin[axis] + along[axis] * last;
        const float low = std::min(a, b) - largest[axis], high = std::max(a, b) + largest[axis];
        if (high < m_low[axis] || low > m_high[axis])
            return &m_near;
        const int firstSlab = SlabOf(axis, low), lastSlab = SlabOf(axis, high);
        for (std::size_t w = 0; w < m_words; ++w) {
            std::uint64_t any = 0;
            for (int slab = firstSlab; slab <= lastSlab; ++slab)
                any |= m_slabs[(static_cast<std::size_t>(axis * kSlabs + slab)) * m_words + w];
            m_mask[w] &= any;
        }
    }
    // The zones the slabs leave are tested as the filter will see them, in
    // the world, with the world-aligned bounds worked out as placing would
    // make them, and a little more room for their rounding: only the few
    // that pass are placed.
    const float worldRoom = kFilterRoom + kWorldRoom + kRoomPerWorldMetre * Largest(position);
    const float worldOrigin[3] = {point.x, point.y, point.z};
    const float worldAlong[3] = {direction.x, direction.y, direction.z};
    for (std::size_t w = 0; w < m_words; ++w) {
        for (std::uint64_t bits = m_mask[w]; bits != 0; bits &= bits - 1) {
            const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            if (m_zones[i].IsFinished())
                continue;
            const Vector3& c = m_centres[i];
            const Vector3& h = m_halves[i];
            Vector3 centre;
            float half[3];
            for (int k = 0; k < 3; ++k) {
                At(centre, k) =
                    world.m[3][k] + c.x * world.m[0][k] + c.y * world.m[1][k] + c.z * world.m[2][k];
                half[k] = std::fabs(world.m[0][k]) * h.x + std::fabs(world.m[1][k]) * h.y +
                          std::fabs(world.m[2][k]) * h.z + worldRoom;
            }
            if (SegmentMeetsBox(worldOrigin, worldAlong, first - kWorldRoom, last + kWorldRoom, centre, half))
                m_near.push_back(static_cast<std::uint32_t>(i));
        }
    }
    return &m_near;
}
