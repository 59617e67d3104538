#pragma once

// What the collision steps share: the contact keys, the boxes' tests on
// lanes, and the margins and materials of a contact.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "physics/LaneMath.h"
#include "physics/StepWorld.h"

namespace phstep {

constexpr std::uint64_t kTerrainBit = 0x80000000u;
constexpr float kQueryPad = 0.25f; // metres, well above kContactMargin + kMostAhead
// Marks a lone body's terrain point left out of its solving; Bullet's own
// flags stay below it, and a point found anew comes without it.
constexpr int kLeftOut = 1 << 30;

inline btVector3 Bt(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

// Whether the boxes [lowA, highA] and [lowB, highB] overlap (touching
// counts; not when a bound is not a number), the axes in one go.
inline bool Overlap(const btVector3& lowA, const btVector3& highA, const btVector3& lowB,
                    const btVector3& highB)
{
    using namespace lanes;
    return AllXYZ(
        And(NotGreater(Load4(&lowA.x()), Load4(&highB.x())), NotLess(Load4(&highA.x()), Load4(&lowB.x()))));
}

// A box held in registers for testing many boxes against it, as Overlap
// tests them.
struct BoxLanes {
    lanes::Lanes low, high;
    BoxLanes(const btVector3& l, const btVector3& h) : low(lanes::Load4(&l.x())), high(lanes::Load4(&h.x()))
    {
    }
    bool Overlaps(const btVector3& lowB, const btVector3& highB) const
    {
        using namespace lanes;
        return AllXYZ(And(NotGreater(low, Load4(&highB.x())), NotLess(high, Load4(&lowB.x()))));
    }
};

// The box of boxes taken one by one, from none, as btVector3's setMin and
// setMax grow it (all four components; a tie keeps what was there).
class BoxGrowth {
  public:
    void Take(const btVector3& low, const btVector3& high)
    {
        m_low = lanes::Min(lanes::Load4(&low.x()), m_low);
        m_high = lanes::Max(lanes::Load4(&high.x()), m_high);
    }
    btVector3 Low() const { return Vector(m_low); }
    btVector3 High() const { return Vector(m_high); }

  private:
    static btVector3 Vector(lanes::Lanes box)
    {
        float v[4];
        lanes::Store4(v, box);
        btVector3 vector;
        vector.setValue(v[0], v[1], v[2]);
        vector.setW(v[3]);
        return vector;
    }
    lanes::Lanes m_low = lanes::Set(SIMD_INFINITY, SIMD_INFINITY, SIMD_INFINITY, 0.0f);
    lanes::Lanes m_high = lanes::Set(-SIMD_INFINITY, -SIMD_INFINITY, -SIMD_INFINITY, 0.0f);
};

// The margin contacts are looked for within, for sides that may close on
// each other by reach in the step: fast bodies rely on the sweep beyond.
inline float AheadMargin(float reach) { return kContactMargin + std::min(reach, kMostAhead); }

// How far a moving body may close on anything in the step, from its speed
// and the speed its spin gives its rim.
inline float Reach(const btVector3& velocity, float rimSpeed, float h)
{
    return (velocity.length() + rimSpeed) * h;
}

inline float Friction(const PhMaterial& a, const PhMaterial& b)
{
    const float product = std::max(a.value[0], 0.0f) * std::max(b.value[0], 0.0f);
    return std::sqrt(product);
}

inline float Restitution(const PhMaterial& a, const PhMaterial& b)
{
    return std::min(std::max(std::max(a.value[1], b.value[1]), 0.0f), 1.0f);
}

// A contact with a terrain triangle that comes near the triangle's own
// normal takes that normal, with its point on the plane (StepBoxTriangle.cpp).
void OntoFace(btManifoldPoint& point, const Face& face);

} // namespace phstep
