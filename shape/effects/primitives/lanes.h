// Vectors of lanes for the inner loops of the picture effects, written with
// the compiler's generic vector types: every target compiles them (as SIMD
// registers where it has them, as plain loops where not). Narrow lanes (four
// floats) suit every x86-64 processor; wide lanes (eight floats) pay where the
// processor has 256-bit registers (x86-64-v3).
//
// On x86-64 with GCC a function marked QEL_EFFECT_LANES_CLONES is compiled for
// the baseline and for x86-64-v2 (the one for the processor chosen when the
// program loads), and code for the wide lanes can be compiled for x86-64-v3
// (QEL_EFFECT_LANES_WIDE_TARGET) and called where WideLanesAvailable() says so.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define QEL_EFFECT_LANES_CLONES __attribute__((target_clones("default", "arch=x86-64-v2")))
#define QEL_EFFECT_LANES_WIDE 1
#define QEL_EFFECT_LANES_WIDE_TARGET __attribute__((target("arch=x86-64-v3")))
#else
#define QEL_EFFECT_LANES_CLONES
#define QEL_EFFECT_LANES_WIDE 0
#define QEL_EFFECT_LANES_WIDE_TARGET
#endif

namespace Qel::Shape::Render::EffectLanes {

struct Narrow
{
    static constexpr int kWidth = 4;
    using Floats = float __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
    using Bytes = uint8_t __attribute__((vector_size(4)));
};

struct Wide
{
    static constexpr int kWidth = 8;
    using Floats = float __attribute__((vector_size(32)));
    using Ints = int32_t __attribute__((vector_size(32)));
    using Bytes = uint8_t __attribute__((vector_size(8)));
};

// Whether this processor runs code built for the wide lanes.
inline bool WideLanesAvailable()
{
#if QEL_EFFECT_LANES_WIDE
    static const bool available = __builtin_cpu_supports("x86-64-v3");
    return available;
#else
    return false;
#endif
}

// The helpers below are always inlined, so that they take the target of the
// function they are used in. Wide vectors pass by value only between such
// helpers: GCC's note that a baseline function would pass them differently
// (-Wpsabi) is turned off for the files that use the wide lanes.
#define QEL_EFFECT_LANES_INLINE inline __attribute__((always_inline))

template <class L>
QEL_EFFECT_LANES_INLINE typename L::Floats Splat(float v)
{
    return typename L::Floats{} + v;
}

template <class L>
QEL_EFFECT_LANES_INLINE typename L::Ints LoadInts(const uint32_t* words)
{
    typename L::Ints v;
    std::memcpy(&v, words, sizeof v);
    return v;
}

template <class L>
QEL_EFFECT_LANES_INLINE void StoreInts(typename L::Ints v, uint32_t* words)
{
    std::memcpy(words, &v, sizeof v);
}

template <class L>
QEL_EFFECT_LANES_INLINE typename L::Floats FromBytes(const uint8_t* bytes)
{
    typename L::Bytes b;
    std::memcpy(&b, bytes, sizeof b);
    return __builtin_convertvector(b, typename L::Floats);
}

// Values already limited to 0..255.
template <class L>
QEL_EFFECT_LANES_INLINE void ToBytes(typename L::Ints v, uint8_t* bytes)
{
    const typename L::Bytes b = __builtin_convertvector(v, typename L::Bytes);
    std::memcpy(bytes, &b, sizeof b);
}

template <class L>
QEL_EFFECT_LANES_INLINE typename L::Floats ToFloats(typename L::Ints v)
{
    return __builtin_convertvector(v, typename L::Floats);
}

// a where the mask is set, else b.
template <class L>
QEL_EFFECT_LANES_INLINE typename L::Floats Select(typename L::Ints mask, typename L::Floats a,
                                                  typename L::Floats b)
{
    using Ints = typename L::Ints;
    return __builtin_bit_cast(typename L::Floats,
                              (mask & __builtin_bit_cast(Ints, a)) | (~mask & __builtin_bit_cast(Ints, b)));
}

// Limited to 0..255 (NaN gives 0).
template <class L>
QEL_EFFECT_LANES_INLINE typename L::Floats ClampToByteRange(typename L::Floats v)
{
    v = Select<L>(v > 0.0f, v, typename L::Floats{});
    return Select<L>(v < 255.0f, v, Splat<L>(255.0f));
}

// Limited to 0..255, then cut toward zero.
template <class L>
QEL_EFFECT_LANES_INLINE typename L::Ints TruncateToByte(typename L::Floats v)
{
    return __builtin_convertvector(ClampToByteRange<L>(v), typename L::Ints);
}

// Limited to 0..255, then rounded to nearest with ties to even (adding and
// taking away 1.5 x 2^23 leaves the float rounded in the current rounding
// mode, to nearest even by default).
template <class L>
QEL_EFFECT_LANES_INLINE typename L::Ints RoundEvenToByte(typename L::Floats v)
{
    const typename L::Floats magic = Splat<L>(12582912.0f);
    const typename L::Floats rounded = (ClampToByteRange<L>(v) + magic) - magic;
    return __builtin_convertvector(rounded, typename L::Ints);
}

#undef QEL_EFFECT_LANES_INLINE

} // namespace Qel::Shape::Render::EffectLanes
