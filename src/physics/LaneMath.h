#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/MathTypes.h"

// Vector arithmetic on four lanes (x, y, z, w) for the hot per-wheel and
// per-sensor sums: each lane takes the same single-precision operation, and
// the dot product adds its three products in the same order, as the
// Vector3 operators and btVector3 do, so the results are the same to the
// bit with fewer moves between them. What the fourth lane holds is never
// read into x, y or z.
//
// Two twins give the same results to the bit: lanes::plain, on any
// machine, and lanes::sse on SSE2. Both are always built where they can be
// so that a test can hold them equal; lanes itself takes the SSE2 one when
// the machine has it.
namespace lanes {

namespace plain {

struct Lanes {
    float f[4];
};
// A lane is set when its comparison held.
struct Mask {
    bool m[4];
};
struct Ints {
    std::int32_t i[4];
};
// The x, y and z of four vectors, each in one register.
struct Columns {
    Lanes x, y, z;
};

inline Lanes Set(float x, float y, float z, float w) { return Lanes{{x, y, z, w}}; }
inline Lanes Fill(float s) { return Set(s, s, s, s); }
inline Lanes Zero() { return Fill(0.0f); }
inline Lanes Load(const Vector3& v) { return Set(v.x, v.y, v.z, 0.0f); }
inline Lanes Load(const Vector4& v) { return Set(v.x, v.y, v.z, 0.0f); }
// All four floats, from anywhere in memory.
inline Lanes Load4(const float* f) { return Set(f[0], f[1], f[2], f[3]); }
inline void Store4(float* f, Lanes a) { std::memcpy(f, a.f, sizeof a.f); }
inline Vector3 Store(Lanes a) { return Vector3{a.f[0], a.f[1], a.f[2]}; }

template <class Op> inline Lanes Each(Lanes a, Lanes b, Op op)
{
    return Set(op(a.f[0], b.f[0]), op(a.f[1], b.f[1]), op(a.f[2], b.f[2]), op(a.f[3], b.f[3]));
}
inline Lanes Add(Lanes a, Lanes b)
{
    return Each(a, b, [](float x, float y) { return x + y; });
}
inline Lanes Sub(Lanes a, Lanes b)
{
    return Each(a, b, [](float x, float y) { return x - y; });
}
inline Lanes Mul(Lanes a, Lanes b)
{
    return Each(a, b, [](float x, float y) { return x * y; });
}
// As the SSE instructions choose: b when the two tie or either is NaN.
inline Lanes Min(Lanes a, Lanes b)
{
    return Each(a, b, [](float x, float y) { return x < y ? x : y; });
}
inline Lanes Max(Lanes a, Lanes b)
{
    return Each(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline Lanes Scale(Lanes a, float s) { return Mul(a, Fill(s)); }
// The sign bit flipped, NaNs and zeros too.
inline Lanes Negate(Lanes a)
{
    for (float& f : a.f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        bits ^= 0x80000000u;
        std::memcpy(&f, &bits, sizeof bits);
    }
    return a;
}
// a with each sign bit cleared.
inline Lanes Abs(Lanes a)
{
    for (float& f : a.f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        bits &= 0x7fffffffu;
        std::memcpy(&f, &bits, sizeof bits);
    }
    return a;
}
// a with its w lane +0.
inline Lanes DropW(Lanes a) { return Set(a.f[0], a.f[1], a.f[2], 0.0f); }
// a's x and y, with +0 in z and w.
inline Lanes KeepXY(Lanes a) { return Set(a.f[0], a.f[1], 0.0f, 0.0f); }
template <int i> inline Lanes Splat(Lanes a) { return Fill(a.f[i]); }

// (x * x' + y * y') + z * z'.
inline float Dot(Lanes a, Lanes b) { return (a.f[0] * b.f[0] + a.f[1] * b.f[1]) + a.f[2] * b.f[2]; }

// (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
inline Lanes Cross(Lanes a, Lanes b)
{
    return Set(a.f[1] * b.f[2] - a.f[2] * b.f[1], a.f[2] * b.f[0] - a.f[0] * b.f[2],
               a.f[0] * b.f[1] - a.f[1] * b.f[0], a.f[3] * b.f[3] - a.f[3] * b.f[3]);
}

// The direction of v, or zero when v is shorter than 1e-6; length receives
// v's length.
inline Lanes DirectionOf(Lanes v, float& length)
{
    length = std::sqrt(Dot(v, v));
    if (!(length >= 1e-6f))
        return Zero();
    return Scale(v, 1.0f / length);
}

template <class Op> inline Mask Compare(Lanes a, Lanes b, Op op)
{
    return Mask{{op(a.f[0], b.f[0]), op(a.f[1], b.f[1]), op(a.f[2], b.f[2]), op(a.f[3], b.f[3])}};
}
inline Mask Less(Lanes a, Lanes b)
{
    return Compare(a, b, [](float x, float y) { return x < y; });
}
inline Mask Greater(Lanes a, Lanes b)
{
    return Compare(a, b, [](float x, float y) { return x > y; });
}
inline Mask NotLess(Lanes a, Lanes b)
{
    return Compare(a, b, [](float x, float y) { return x >= y; });
}
inline Mask NotGreater(Lanes a, Lanes b)
{
    return Compare(a, b, [](float x, float y) { return x <= y; });
}
inline Mask Or(Mask a, Mask b)
{
    return Mask{{a.m[0] || b.m[0], a.m[1] || b.m[1], a.m[2] || b.m[2], a.m[3] || b.m[3]}};
}
inline Mask And(Mask a, Mask b)
{
    return Mask{{a.m[0] && b.m[0], a.m[1] && b.m[1], a.m[2] && b.m[2], a.m[3] && b.m[3]}};
}
// Set where a is not and b is.
inline Mask AndNot(Mask a, Mask b)
{
    return Mask{{!a.m[0] && b.m[0], !a.m[1] && b.m[1], !a.m[2] && b.m[2], !a.m[3] && b.m[3]}};
}
inline bool Any(Mask a) { return a.m[0] || a.m[1] || a.m[2] || a.m[3]; }
inline bool AnyXYZ(Mask a) { return a.m[0] || a.m[1] || a.m[2]; }
inline bool AllXYZ(Mask a) { return a.m[0] && a.m[1] && a.m[2]; }
// The lanes before the count-th.
inline Mask First(int count) { return Mask{{0 < count, 1 < count, 2 < count, 3 < count}}; }

// a where the mask is set, b elsewhere.
inline Lanes Select(Mask mask, Lanes a, Lanes b)
{
    for (int k = 0; k < 4; ++k)
        b.f[k] = mask.m[k] ? a.f[k] : b.f[k];
    return b;
}
inline Ints FillInts(std::int32_t s) { return Ints{{s, s, s, s}}; }
inline Ints Select(Mask mask, Ints a, Ints b)
{
    for (int k = 0; k < 4; ++k)
        b.i[k] = mask.m[k] ? a.i[k] : b.i[k];
    return b;
}
inline void StoreInts(std::int32_t* out, Ints a) { std::memcpy(out, a.i, sizeof a.i); }

inline Columns Transpose(Lanes a, Lanes b, Lanes c, Lanes d)
{
    return Columns{Set(a.f[0], b.f[0], c.f[0], d.f[0]), Set(a.f[1], b.f[1], c.f[1], d.f[1]),
                   Set(a.f[2], b.f[2], c.f[2], d.f[2])};
}

} // namespace plain

#if defined(__SSE2__)
namespace sse {

using Lanes = __m128;
using Mask = __m128;
using Ints = __m128i;
// The x, y and z of four vectors, each in one register.
struct Columns {
    Lanes x, y, z;
};

inline Lanes Set(float x, float y, float z, float w) { return _mm_setr_ps(x, y, z, w); }
inline Lanes Fill(float s) { return _mm_set1_ps(s); }
inline Lanes Zero() { return _mm_setzero_ps(); }
inline Lanes Load(const Vector3& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }
inline Lanes Load(const Vector4& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); }
inline Lanes Load4(const float* f) { return _mm_loadu_ps(f); }
inline void Store4(float* f, Lanes a) { _mm_storeu_ps(f, a); }
inline Vector3 Store(Lanes a)
{
    alignas(16) float f[4];
    _mm_store_ps(f, a);
    return Vector3{f[0], f[1], f[2]};
}

inline Lanes Add(Lanes a, Lanes b) { return _mm_add_ps(a, b); }
inline Lanes Sub(Lanes a, Lanes b) { return _mm_sub_ps(a, b); }
inline Lanes Mul(Lanes a, Lanes b) { return _mm_mul_ps(a, b); }
inline Lanes Min(Lanes a, Lanes b) { return _mm_min_ps(a, b); }
inline Lanes Max(Lanes a, Lanes b) { return _mm_max_ps(a, b); }
inline Lanes Scale(Lanes a, float s) { return _mm_mul_ps(a, _mm_set1_ps(s)); }
inline Lanes Negate(Lanes a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
inline Lanes Abs(Lanes a) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff))); }
inline Lanes DropW(Lanes a) { return _mm_and_ps(a, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))); }
inline Lanes KeepXY(Lanes a) { return _mm_movelh_ps(a, _mm_setzero_ps()); }
template <int i> inline Lanes Splat(Lanes a)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(a), _MM_SHUFFLE(i, i, i, i)));
}

inline float Dot(Lanes a, Lanes b)
{
    const Lanes p = _mm_mul_ps(a, b);
    return (_mm_cvtss_f32(p) + _mm_cvtss_f32(_mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)))) +
           _mm_cvtss_f32(_mm_movehl_ps(p, p));
}

inline Lanes Cross(Lanes a, Lanes b)
{
    const Lanes ayzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const Lanes azxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const Lanes byzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const Lanes bzxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(ayzx, bzxy), _mm_mul_ps(azxy, byzx));
}

inline Lanes DirectionOf(Lanes v, float& length)
{
    length = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(Dot(v, v))));
    if (!(length >= 1e-6f))
        return _mm_setzero_ps();
    return Scale(v, 1.0f / length);
}

inline Mask Less(Lanes a, Lanes b) { return _mm_cmplt_ps(a, b); }
inline Mask Greater(Lanes a, Lanes b) { return _mm_cmpgt_ps(a, b); }
inline Mask NotLess(Lanes a, Lanes b) { return _mm_cmpge_ps(a, b); }
inline Mask NotGreater(Lanes a, Lanes b) { return _mm_cmple_ps(a, b); }
inline Mask Or(Mask a, Mask b) { return _mm_or_ps(a, b); }
inline Mask And(Mask a, Mask b) { return _mm_and_ps(a, b); }
inline Mask AndNot(Mask a, Mask b) { return _mm_andnot_ps(a, b); }
inline bool Any(Mask a) { return _mm_movemask_ps(a) != 0; }
inline bool AnyXYZ(Mask a) { return (_mm_movemask_ps(a) & 7) != 0; }
inline bool AllXYZ(Mask a) { return (_mm_movemask_ps(a) & 7) == 7; }
inline Mask First(int count)
{
    return _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count)));
}

inline Lanes Select(Mask mask, Lanes a, Lanes b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline Ints FillInts(std::int32_t s) { return _mm_set1_epi32(s); }
inline Ints Select(Mask mask, Ints a, Ints b)
{
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
inline void StoreInts(std::int32_t* out, Ints a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a); }

inline Columns Transpose(Lanes a, Lanes b, Lanes c, Lanes d)
{
    const Lanes ab = _mm_unpacklo_ps(a, b), cd = _mm_unpacklo_ps(c, d);
    const Lanes abHigh = _mm_unpackhi_ps(a, b), cdHigh = _mm_unpackhi_ps(c, d);
    return Columns{_mm_movelh_ps(ab, cd), _mm_movehl_ps(cd, ab), _mm_movelh_ps(abHigh, cdHigh)};
}

} // namespace sse
#endif

// RS_PLAIN_LANES builds the plain twin on an SSE2 machine too.
#if defined(__SSE2__) && !defined(RS_PLAIN_LANES)
using namespace sse;
#else
using namespace plain;
#endif

} // namespace lanes
