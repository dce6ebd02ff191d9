#include "shape/effects/primitives/gaussianblur.h"

#include "shape/effects/primitives/lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace Qel::Shape::Render {

// The filters run on blocks of lines at once: the lines of a block (and, for
// the colour blur, their four channels) are the lanes of each sample, so
// that every step of a recursion or a kernel is a handful of vector
// operations. The recursive filter runs as two second-order sections in
// parallel (the two damped waves its impulse response is the sum of), which
// keeps single precision within a few thousandths of the fourth-order filter
// computed in double precision, also for large deviations.
namespace GaussianBlurDetail {

namespace Lanes = Qel::Shape::Render::EffectLanes;

constexpr double kPi = 3.14159265358979323846;
// Vectors per sample of a block.
constexpr int kVectors = 4;
// The most kernel taps on either side: the kernel serves deviations up to 1.5.
constexpr int kMaxKernelRadius = 4;

#define QEL_GAUSSIAN_BLUR_INLINE inline __attribute__((always_inline))

// One second-order section: out = b0 in + b1 in' - a1 out' - a2 out'', the
// primes the samples before (causal) or after (anticausal).
struct Section
{
    float b0, b1, a1, a2;
};

struct Filter
{
    bool recursive = false;
    Section causal[2];
    Section anticausal[2];
    int32_t radius = 0; // kernel taps on either side
    float weight[kMaxKernelRadius + 1] = {};
};

// The recursive filter of deviation s. Its causal impulse response is
// h(n) = sum of (A cos(w n) + B sin(w n)) e^(-b n) over two waves; each wave
// is one section, causal for n >= 0 and anticausal for n >= 1.
void MakeRecursive(double s, Filter& f)
{
    const double a[2] = {0.657 / s, -0.258 / s}, b[2] = {1.979 / s, -0.239 / s};
    const double decay[2] = {1.906 / s, 1.881 / s}, w[2] = {0.651 / s, 2.053 / s};
    f.recursive = true;
    for (int k = 0; k < 2; ++k) {
        const double e = std::exp(-decay[k]), c = std::cos(w[k]), sn = std::sin(w[k]);
        const double a1 = -2 * e * c, a2 = e * e;
        const double h1 = (a[k] * c + b[k] * sn) * e;
        const double h2 = (a[k] * std::cos(2 * w[k]) + b[k] * std::sin(2 * w[k])) * e * e;
        f.causal[k] = Section{float(a[k]), float(e * (b[k] * sn - a[k] * c)), float(a1), float(a2)};
        f.anticausal[k] = Section{float(h1), float(h2 + a1 * h1), float(a1), float(a2)};
    }
}

// The sampled kernel of deviation s for lines of the length: taps out to where
// the Gaussian falls to 1 % of its peak, at least 1 and fewer than the length,
// normalised to a sum of 1.
void MakeKernel(double s, int32_t length, Filter& f)
{
    int32_t n = int32_t(std::sqrt(-2 * s * s * std::log(0.01)));
    n = std::max(std::min(n, std::min(length - 1, kMaxKernelRadius)), 1);
    double w[kMaxKernelRadius + 1];
    w[0] = 1 / (s * std::sqrt(2 * kPi));
    double q = std::exp(-1 / (2 * s * s));
    const double step = std::exp(-1 / (s * s));
    double sum = w[0];
    for (int32_t k = 1; k <= n; ++k) {
        w[k] = w[k - 1] * q;
        q *= step;
        sum += 2 * w[k];
    }
    f.recursive = false;
    f.radius = n;
    for (int32_t k = 0; k <= n; ++k)
        f.weight[k] = float(sum > 0 ? w[k] / sum : w[k]);
}

// The largest sample of a block: kVectors wide vectors.
constexpr size_t kSampleFloats = size_t(kVectors) * Lanes::Wide::kWidth;

template <class L>
struct Sample
{
    typename L::Floats v[kVectors];
};

// Where the samples of a block come from and go to. Line g of a block starts
// at base + g x lineStep, its sample i lies i x sampleStep further (steps in
// elements); with contiguous lines (lineStep 1) whole vectors are moved.
template <class T>
struct LinePlace
{
    const T* src;
    T* dst;
    ptrdiff_t lineStep;
    ptrdiff_t sampleStep;
    int32_t lines; // lines of this block (up to the block's capacity)
};

// Alpha bytes of an alpha plane: kVectors x kWidth lines a block.
template <class L, bool kContiguous>
struct PlaneAlphaLines
{
    static constexpr int kWidth = L::kWidth;
    static constexpr int kLines = kVectors * kWidth;
    LinePlace<uint8_t> at;

    QEL_GAUSSIAN_BLUR_INLINE void Load(int32_t i, Sample<L>& s) const
    {
        if (i < 0) {
            for (auto& v : s.v)
                v = typename L::Floats{};
            return;
        }
        const uint8_t* p = at.src + i * at.sampleStep;
        for (int v = 0; v < kVectors; ++v) {
            uint8_t bytes[kWidth];
            if (kContiguous) {
                std::memcpy(bytes, p + v * kWidth, kWidth);
            } else {
                for (int l = 0; l < kWidth; ++l)
                    bytes[l] = p[std::min(v * kWidth + l, at.lines - 1) * at.lineStep];
            }
            s.v[v] = Lanes::FromBytes<L>(bytes);
        }
    }
    QEL_GAUSSIAN_BLUR_INLINE void Store(int32_t i, const Sample<L>& s) const
    {
        uint8_t* p = at.dst + i * at.sampleStep;
        for (int v = 0; v < kVectors; ++v) {
            uint8_t bytes[kWidth];
            Lanes::ToBytes<L>(Lanes::RoundEvenToByte<L>(s.v[v]), bytes);
            if (kContiguous) {
                std::memcpy(p + v * kWidth, bytes, kWidth);
            } else {
                for (int l = 0; l < kWidth && v * kWidth + l < at.lines; ++l)
                    p[(v * kWidth + l) * at.lineStep] = bytes[l];
            }
        }
    }
};

// The alpha bytes of pixel words: kVectors x kWidth lines a block; only the
// alpha byte of a destination word is written.
template <class L, bool kContiguous>
struct WordAlphaLines
{
    static constexpr int kWidth = L::kWidth;
    static constexpr int kLines = kVectors * kWidth;
    LinePlace<uint32_t> at;

    QEL_GAUSSIAN_BLUR_INLINE void Load(int32_t i, Sample<L>& s) const
    {
        if (i < 0) {
            for (auto& v : s.v)
                v = typename L::Floats{};
            return;
        }
        const uint32_t* p = at.src + i * at.sampleStep;
        for (int v = 0; v < kVectors; ++v) {
            uint32_t words[kWidth];
            if (kContiguous) {
                std::memcpy(words, p + v * kWidth, sizeof words);
            } else {
                for (int l = 0; l < kWidth; ++l)
                    words[l] = p[std::min(v * kWidth + l, at.lines - 1) * at.lineStep];
            }
            s.v[v] = Lanes::ToFloats<L>(Lanes::LoadInts<L>(words) >> 24 & 255);
        }
    }
    QEL_GAUSSIAN_BLUR_INLINE void Store(int32_t i, const Sample<L>& s) const
    {
        uint32_t* p = at.dst + i * at.sampleStep;
        for (int v = 0; v < kVectors; ++v) {
            uint32_t words[kWidth];
            const typename L::Ints alpha = Lanes::RoundEvenToByte<L>(s.v[v]) << 24;
            if (kContiguous) {
                std::memcpy(words, p + v * kWidth, sizeof words);
                Lanes::StoreInts<L>((Lanes::LoadInts<L>(words) & 0x00FFFFFF) | alpha, words);
                std::memcpy(p + v * kWidth, words, sizeof words);
            } else {
                for (int l = 0; l < kWidth && v * kWidth + l < at.lines; ++l) {
                    uint32_t& word = p[(v * kWidth + l) * at.lineStep];
                    word = (word & 0x00FFFFFFu) | uint32_t(alpha[l]);
                }
            }
        }
    }
};

// The four channels of pixel words: kWidth lines a block, the vectors of a
// sample holding alpha, red, green and blue, the colours premultiplied by the
// source alpha ((c a + 127) >> 8). The blurred colour is divided by the
// blurred alpha: (255 v + A / 2) / A, 0 where the alpha is 0.
template <class L, bool kContiguous>
struct WordColourLines
{
    static constexpr int kWidth = L::kWidth;
    static constexpr int kLines = kWidth;
    LinePlace<uint32_t> at;

    QEL_GAUSSIAN_BLUR_INLINE void Load(int32_t i, Sample<L>& s) const
    {
        if (i < 0) {
            for (auto& v : s.v)
                v = typename L::Floats{};
            return;
        }
        const uint32_t* p = at.src + i * at.sampleStep;
        uint32_t words[kWidth];
        if (kContiguous) {
            std::memcpy(words, p, sizeof words);
        } else {
            for (int l = 0; l < kWidth; ++l)
                words[l] = p[std::min(l, at.lines - 1) * at.lineStep];
        }
        const typename L::Ints w = Lanes::LoadInts<L>(words);
        const typename L::Ints a = w >> 24 & 255;
        s.v[0] = Lanes::ToFloats<L>(a);
        s.v[1] = Lanes::ToFloats<L>(((w >> 16 & 255) * a + 127) >> 8);
        s.v[2] = Lanes::ToFloats<L>(((w >> 8 & 255) * a + 127) >> 8);
        s.v[3] = Lanes::ToFloats<L>(((w & 255) * a + 127) >> 8);
    }
    QEL_GAUSSIAN_BLUR_INLINE void Store(int32_t i, const Sample<L>& s) const
    {
        using Ints = typename L::Ints;
        const Ints a = Lanes::TruncateToByte<L>(s.v[0] + 0.5f);
        const Ints zero = a == 0;
        const typename L::Floats divisor = Lanes::ToFloats<L>(a | (zero & 1));
        const typename L::Floats half = Lanes::ToFloats<L>(a >> 1);
        Ints word = a << 24;
        for (int c = 1; c < 4; ++c) {
            const Ints v = Lanes::TruncateToByte<L>((255.0f * s.v[c] + half) / divisor);
            word |= (v & ~zero) << (8 * (3 - c));
        }
        uint32_t words[kWidth];
        Lanes::StoreInts<L>(word, words);
        uint32_t* p = at.dst + i * at.sampleStep;
        if (kContiguous) {
            std::memcpy(p, words, sizeof words);
        } else {
            for (int l = 0; l < at.lines; ++l)
                p[l * at.lineStep] = words[l];
        }
    }
};

// A block through the recursive filter: the causal sections forward over the
// extended line (x keeps the samples, y the causal sums), the anticausal ones
// backward, each pixel stored as the sum of both.
template <class L, class Lines>
QEL_GAUSSIAN_BLUR_INLINE void RecursiveBlock(const Lines& lines, const Filter& f, const int32_t* index,
                                             int32_t length, int32_t extension, Sample<L>* x, Sample<L>* y)
{
    using Floats = typename L::Floats;
    const int32_t extended = length + 2 * extension;
    {
        const Floats b00 = Lanes::Splat<L>(f.causal[0].b0), b01 = Lanes::Splat<L>(f.causal[0].b1);
        const Floats a01 = Lanes::Splat<L>(f.causal[0].a1), a02 = Lanes::Splat<L>(f.causal[0].a2);
        const Floats b10 = Lanes::Splat<L>(f.causal[1].b0), b11 = Lanes::Splat<L>(f.causal[1].b1);
        const Floats a11 = Lanes::Splat<L>(f.causal[1].a1), a12 = Lanes::Splat<L>(f.causal[1].a2);
        Sample<L> p0{}, p1{}, q0{}, q1{}, before{};
        for (int32_t e = 0; e < extended; ++e) {
            Sample<L> in;
            lines.Load(index[e], in);
            x[e] = in;
            Sample<L> out;
            for (int v = 0; v < kVectors; ++v) {
                const Floats u0 = b00 * in.v[v] + b01 * before.v[v] - a01 * p0.v[v] - a02 * p1.v[v];
                const Floats u1 = b10 * in.v[v] + b11 * before.v[v] - a11 * q0.v[v] - a12 * q1.v[v];
                p1.v[v] = p0.v[v];
                p0.v[v] = u0;
                q1.v[v] = q0.v[v];
                q0.v[v] = u1;
                before.v[v] = in.v[v];
                out.v[v] = u0 + u1;
            }
            y[e] = out;
        }
    }
    const Floats b00 = Lanes::Splat<L>(f.anticausal[0].b0), b01 = Lanes::Splat<L>(f.anticausal[0].b1);
    const Floats a01 = Lanes::Splat<L>(f.anticausal[0].a1), a02 = Lanes::Splat<L>(f.anticausal[0].a2);
    const Floats b10 = Lanes::Splat<L>(f.anticausal[1].b0), b11 = Lanes::Splat<L>(f.anticausal[1].b1);
    const Floats a11 = Lanes::Splat<L>(f.anticausal[1].a1), a12 = Lanes::Splat<L>(f.anticausal[1].a2);
    Sample<L> r0{}, r1{}, t0{}, t1{}, next{}, second{};
    for (int32_t e = extended - 1; e >= extension; --e) {
        Sample<L> out;
        for (int v = 0; v < kVectors; ++v) {
            const Floats u0 = b00 * next.v[v] + b01 * second.v[v] - a01 * r0.v[v] - a02 * r1.v[v];
            const Floats u1 = b10 * next.v[v] + b11 * second.v[v] - a11 * t0.v[v] - a12 * t1.v[v];
            r1.v[v] = r0.v[v];
            r0.v[v] = u0;
            t1.v[v] = t0.v[v];
            t0.v[v] = u1;
            second.v[v] = next.v[v];
            next.v[v] = x[e].v[v];
            out.v[v] = y[e].v[v] + (u0 + u1);
        }
        if (e < extension + length) lines.Store(e - extension, out);
    }
}

// A block through the kernel: the extended line is read into x, then each
// pixel is w0 x[j] + the sum of w[k] (x[j - k] + x[j + k]).
template <class L, class Lines>
QEL_GAUSSIAN_BLUR_INLINE void KernelBlock(const Lines& lines, const Filter& f, const int32_t* index,
                                          int32_t length, Sample<L>* x)
{
    const int32_t n = f.radius;
    typename L::Floats w[kMaxKernelRadius + 1] = {};
    for (int32_t k = 0; k <= n; ++k)
        w[k] = Lanes::Splat<L>(f.weight[k]);
    for (int32_t e = 0; e < length + 2 * n; ++e)
        lines.Load(index[e], x[e]);
    for (int32_t i = 0; i < length; ++i) {
        const Sample<L>* c = x + i + n;
        Sample<L> out;
        for (int v = 0; v < kVectors; ++v) {
            typename L::Floats sum = w[0] * c[0].v[v];
            for (int32_t k = 1; k <= n; ++k)
                sum += w[k] * (c[-k].v[v] + c[k].v[v]);
            out.v[v] = sum;
        }
        lines.Store(i, out);
    }
}

// One pass over count lines of the length: the lines taken a block at a time.
template <class T>
struct Pass
{
    const T* src;
    T* dst;
    ptrdiff_t lineStep;   // between lines (elements)
    ptrdiff_t sampleStep; // between samples of a line (elements)
    int32_t length;
    int32_t count;
    const Filter* filter;
    const int32_t* index; // source sample of each extended sample, -1 for none
    int32_t extension;
    float* x; // work rows: kSampleFloats per extended sample each
    float* y;
};

template <class L, template <class, bool> class Lines, class T>
QEL_GAUSSIAN_BLUR_INLINE void RunPass(const Pass<T>& p)
{
    constexpr int kLines = Lines<L, true>::kLines;
    auto* x = reinterpret_cast<Sample<L>*>(p.x);
    auto* y = reinterpret_cast<Sample<L>*>(p.y);
    for (int32_t first = 0; first < p.count; first += kLines) {
        const LinePlace<T> at{p.src + first * p.lineStep, p.dst + first * p.lineStep, p.lineStep,
                              p.sampleStep, std::min(kLines, p.count - first)};
        if (p.lineStep == 1 && at.lines == kLines) {
            const Lines<L, true> lines{at};
            if (p.filter->recursive)
                RecursiveBlock<L>(lines, *p.filter, p.index, p.length, p.extension, x, y);
            else
                KernelBlock<L>(lines, *p.filter, p.index, p.length, x);
        } else {
            const Lines<L, false> lines{at};
            if (p.filter->recursive)
                RecursiveBlock<L>(lines, *p.filter, p.index, p.length, p.extension, x, y);
            else
                KernelBlock<L>(lines, *p.filter, p.index, p.length, x);
        }
    }
}

// The passes built for the baseline and x86-64-v2 on narrow lanes and, where
// the compiler can, for x86-64-v3 on wide lanes.
QEL_EFFECT_LANES_CLONES void RunPlaneAlphaPassNarrow(const Pass<uint8_t>& p)
{
    RunPass<Lanes::Narrow, PlaneAlphaLines>(p);
}
QEL_EFFECT_LANES_CLONES void RunWordAlphaPassNarrow(const Pass<uint32_t>& p)
{
    RunPass<Lanes::Narrow, WordAlphaLines>(p);
}
QEL_EFFECT_LANES_CLONES void RunWordColourPassNarrow(const Pass<uint32_t>& p)
{
    RunPass<Lanes::Narrow, WordColourLines>(p);
}
#if QEL_EFFECT_LANES_WIDE
QEL_EFFECT_LANES_WIDE_TARGET void RunPlaneAlphaPassWide(const Pass<uint8_t>& p)
{
    RunPass<Lanes::Wide, PlaneAlphaLines>(p);
}
QEL_EFFECT_LANES_WIDE_TARGET void RunWordAlphaPassWide(const Pass<uint32_t>& p)
{
    RunPass<Lanes::Wide, WordAlphaLines>(p);
}
QEL_EFFECT_LANES_WIDE_TARGET void RunWordColourPassWide(const Pass<uint32_t>& p)
{
    RunPass<Lanes::Wide, WordColourLines>(p);
}
#endif

#undef QEL_GAUSSIAN_BLUR_INLINE

enum class Kind
{
    kPlaneAlpha,
    kWordAlpha,
    kWordColour,
};

struct FreeAligned
{
    void operator()(void* p) const { ::operator delete(p, std::align_val_t(64)); }
};
template <class T>
using AlignedArray = std::unique_ptr<T[], FreeAligned>;

template <class T>
AlignedArray<T> AllocateAligned(size_t count)
{
    void* p = ::operator new(count * sizeof(T), std::align_val_t(64), std::nothrow);
    return AlignedArray<T>(static_cast<T*>(p));
}

// One pass with deviation s along lines of the length (false: the work rows
// could not be allocated). A pass that chooses no filter leaves dst as it is.
template <class T>
bool BlurPass(Kind kind, const T* src, T* dst, ptrdiff_t lineStep, ptrdiff_t sampleStep, int32_t length,
              int32_t count, double s)
{
    const bool alpha = kind != Kind::kWordColour;
    Filter f;
    int32_t extension = 0;
    if (s > 1.5) {
        MakeRecursive(s, f);
        // The alpha blur mirrors one sample and then fades; the colour blur
        // mirrors out to where the Gaussian falls to 5 %.
        const double reach = std::min(std::sqrt(-2 * std::log(0.05)) * s, double(length - 1));
        extension = alpha ? 1 : std::max(int32_t(reach), 1);
    } else if (alpha ? s > 0.01 : s >= 0.01) {
        MakeKernel(s, length, f);
        extension = f.radius;
    } else {
        return true;
    }
    const size_t extended = size_t(length) + 2 * size_t(extension);
    std::unique_ptr<int32_t[]> index(new (std::nothrow) int32_t[extended]);
    AlignedArray<float> x = AllocateAligned<float>(extended * kSampleFloats);
    AlignedArray<float> y =
        f.recursive ? AllocateAligned<float>(extended * kSampleFloats) : AlignedArray<float>();
    if (!index || !x || (f.recursive && !y)) return false;
    for (size_t e = 0; e < extended; ++e) {
        const int64_t i = int64_t(e) - extension;
        if (i >= 0 && i < length)
            index[e] = int32_t(i);
        else if (alpha && !f.recursive)
            index[e] = -1; // the alpha kernel drops taps beyond the line
        else
            index[e] = int32_t(i < 0 ? -i : 2 * int64_t(length) - 1 - i);
    }
    const Pass<T> pass{src, dst,         lineStep,  sampleStep, length, count,
                       &f,  index.get(), extension, x.get(),    y.get()};
    const bool wide = Lanes::WideLanesAvailable();
    if constexpr (std::is_same_v<T, uint8_t>) {
#if QEL_EFFECT_LANES_WIDE
        if (wide) return RunPlaneAlphaPassWide(pass), true;
#endif
        RunPlaneAlphaPassNarrow(pass);
    } else if (kind == Kind::kWordColour) {
#if QEL_EFFECT_LANES_WIDE
        if (wide) return RunWordColourPassWide(pass), true;
#endif
        RunWordColourPassNarrow(pass);
    } else {
#if QEL_EFFECT_LANES_WIDE
        if (wide) return RunWordAlphaPassWide(pass), true;
#endif
        RunWordAlphaPassNarrow(pass);
    }
    (void)wide;
    return true;
}

double Deviation(float radius)
{
    return 4.0 * double(radius) / (3.0 * std::sqrt(2 * kPi));
}

template <class T>
int Blur(Kind kind, T* dst, const T* src, uint32_t width, uint32_t height, size_t stride, float radiusX,
         float radiusY)
{
    if (!dst || !src || width == 0 || height == 0) return 0;
    if (width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX)) return -1;
    const T* from = src;
    const double sx = Deviation(radiusX), sy = Deviation(radiusY);
    if (width > 1) {
        if (!BlurPass(kind, from, dst, ptrdiff_t(stride), 1, int32_t(width), int32_t(height), sx)) return -1;
        if (sx > 1.5 || (kind == Kind::kWordColour ? sx >= 0.01 : sx > 0.01)) from = dst;
    }
    if (height > 1) {
        if (!BlurPass(kind, from, dst, 1, ptrdiff_t(stride), int32_t(height), int32_t(width), sy)) return -1;
    }
    return 0;
}

} // namespace GaussianBlurDetail

int GaussianBlur(uint32_t* dst, const uint32_t* src, uint32_t width, uint32_t height, float radiusX,
                 float radiusY)
{
    return GaussianBlurDetail::Blur(GaussianBlurDetail::Kind::kWordColour, dst, src, width, height, width,
                                    radiusX, radiusY);
}

int AlphaGaussianBlur(uint32_t* dst, const uint32_t* src, uint32_t width, uint32_t height, float radiusX,
                      float radiusY)
{
    return GaussianBlurDetail::Blur(GaussianBlurDetail::Kind::kWordAlpha, dst, src, width, height, width,
                                    radiusX, radiusY);
}

int AlphaGaussianBlur(AlphaPlane& plane, float radiusX, float radiusY)
{
    if (plane.width <= 0 || plane.height <= 0) return 0;
    return GaussianBlurDetail::Blur(GaussianBlurDetail::Kind::kPlaneAlpha, plane.bytes.data(),
                                    plane.bytes.data(), uint32_t(plane.width), uint32_t(plane.height),
                                    size_t(plane.stride), radiusX, radiusY);
}

} // namespace Qel::Shape::Render
