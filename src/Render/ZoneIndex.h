#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Render/DamageZone.h"
#include "platform/MathTypes.h"

// Which damage zones of a deformable body an impact may reach, found in the
// owner's own space. A car has well over a hundred zones and its contacts
// dent it at every step, while an impact's ray, at most 1.7 lengths of its
// direction, comes near only a few of them. The zones do not move in the
// owner's space: their centres are sorted once into slabs along each axis,
// and an impact brought into that space meets only the zones near its ray
// there. Only those need placing with the car and testing.
//
// What is near: every zone whose placed box ImpactMayReach lets through.
// That filter, not the exact test, is what the index must never undercut:
// the exact test's face check can count a point level with a corner of the
// face as on it, so its hits are not bounded by the box alone. The
// filter's world-aligned bounds of a zone, seen from the owner's axes, lie
// within the zone's box grown by how far the turn spreads each axis.
class CPZoneIndex {
  public:
    // Sorts the zones' centres, in the owner's space, into the slabs.
    // Zones placed through a local matrix of their own, or not finite,
    // leave the index unable to answer.
    void Build(const std::vector<CPDamageZone>& zones);
    // Whether the index was built for this vector of zones as it stands
    // (its address and count): zones added since call for a new one.
    bool IsFor(const std::vector<CPDamageZone>& zones) const
    {
        return zones.data() == m_zones && zones.size() == m_count;
    }

    // The unfinished zones, by number and in ascending order, that
    // ImpactMayReach may let through for this ray and reach with the owner
    // placed by world, and a few more. Null when the index cannot tell: a world matrix
    // that is not a rotation and a translation, values that are not
    // finite, or zones it could not sort; the caller then tests every zone.
    // The list is the index's own, good until its next question.
    const std::vector<std::uint32_t>* Near(const Matrix4& world, const Vector3& point,
                                           const Vector3& direction, float reach) const;

  private:
    static constexpr int kSlabs = 16;
    int SlabOf(int axis, float value) const;

    const CPDamageZone* m_zones = nullptr;
    std::size_t m_count = 0;
    bool m_usable = false;
    std::vector<Vector3> m_centres, m_halves; // each zone's box in the owner's space
    float m_low[3] = {}, m_high[3] = {};      // the box of the centres
    Vector3 m_largestHalf{};                  // the largest half extents on each axis
    float m_slabScale[3] = {};
    std::size_t m_words = 0;            // mask words a slab takes, one bit a zone
    std::vector<std::uint64_t> m_slabs; // [axis][slab][word]: the zones centred in a slab
    mutable std::vector<std::uint64_t> m_mask;
    mutable std::vector<std::uint32_t> m_near;
};
