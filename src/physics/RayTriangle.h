#pragma once

#include <cmath>

#include "physics/LaneMath.h"

// A segment's test against a triangle, both faces counting: one segment at
// a time, and four at a time, one to a lane. The four-lane test makes the
// single one's operations in its order in each lane, so each segment meets
// what it would alone, to the bit.
namespace phray {

// The part of the test that depends on the segment's direction alone:
// segments running the same way share it.
struct Facing {
    float e1[3], e2[3], p[3];
    float inv;
};

// (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
inline void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// (x * x' + y * y') + z * z', as btVector3 adds them.
inline float Dot(const float* a, const float* b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

// False when the direction d runs along the triangle v0 v1 v2.
inline bool FaceTriangle(const float* d, const float* v0, const float* v1, const float* v2, Facing& facing)
{
    for (int k = 0; k < 3; ++k) {
        facing.e1[k] = v1[k] - v0[k];
        facing.e2[k] = v2[k] - v0[k];
    }
    Cross(d, facing.e2, facing.p);
    const float det = Dot(facing.e1, facing.p);
    if (std::fabs(det) < 1e-12f)
        return false;
    facing.inv = 1.0f / det;
    return true;
}

// True with the distance along d in t when the segment from s meets the
// triangle, whose first corner is v0, nearer than nearest. A NaN fails none
// of the tests.
inline bool MeetTriangle(const float* s, const float* d, const float* v0, const Facing& facing, float nearest,
                         float& t)
{
    const float q[3] = {s[0] - v0[0], s[1] - v0[1], s[2] - v0[2]};
    const float u = Dot(q, facing.p) * facing.inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    float r[3];
    Cross(q, facing.e1, r);
    const float v = Dot(d, r) * facing.inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float along = Dot(facing.e2, r) * facing.inv;
    if (along < 0.0f || along >= nearest)
        return false;
    t = along;
    return true;
}

// Four segments from the starts s, all along d, against the triangle: the
// lanes set among those in near whose segment meets it nearer than that
// lane of nearest, with the distances in t.
inline lanes::Mask MeetTriangleFour(const lanes::Columns& s, const float* d, const float* v0,
                                    const Facing& facing, lanes::Mask near, lanes::Lanes nearest,
                                    lanes::Lanes& t)
{
    using namespace lanes;
    const Lanes qx = Sub(s.x, Fill(v0[0])), qy = Sub(s.y, Fill(v0[1])), qz = Sub(s.z, Fill(v0[2]));
    const Lanes inv = Fill(facing.inv);
    const float *p = facing.p, *e1 = facing.e1, *e2 = facing.e2;
    // The products' operands in the single test's order: the same rounding
    // either way round, and the same NaN where both are one.
    const Lanes u = Mul(Add(Add(Mul(qx, Fill(p[0])), Mul(qy, Fill(p[1]))), Mul(qz, Fill(p[2]))), inv);
    const Lanes rx = Sub(Mul(qy, Fill(e1[2])), Mul(qz, Fill(e1[1])));
    const Lanes ry = Sub(Mul(qz, Fill(e1[0])), Mul(qx, Fill(e1[2])));
    const Lanes rz = Sub(Mul(qx, Fill(e1[1])), Mul(qy, Fill(e1[0])));
    const Lanes v = Mul(Add(Add(Mul(Fill(d[0]), rx), Mul(Fill(d[1]), ry)), Mul(Fill(d[2]), rz)), inv);
    t = Mul(Add(Add(Mul(Fill(e2[0]), rx), Mul(Fill(e2[1]), ry)), Mul(Fill(e2[2]), rz)), inv);
    const Lanes zero = Zero(), one = Fill(1.0f);
    const Mask miss = Or(Or(Or(Less(u, zero), Greater(u, one)), Or(Less(v, zero), Greater(Add(u, v), one))),
                         Or(Less(t, zero), NotLess(t, nearest)));
    return AndNot(miss, near);
}

} // namespace phray
