// The buffers the picture effects work on. A pixel buffer is width x height
// 32-bit words, rows top to bottom without gaps, each word 0xAARRGGBB with
// straight (not premultiplied) alpha: what a locked render image hands out.
// An alpha plane is the 8-bit alpha alone, which the shadow, glow and soft
// edge masks are made of and which shadow and glow layers keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Qel::Shape::Render {

// A pixel buffer of width x height words.
struct PixelBuffer
{
    PixelBuffer() = default;
    PixelBuffer(int32_t w, int32_t h) : width(w), height(h), words(size_t(w) * size_t(h), 0u) {}
    uint32_t* Row(int32_t y) { return words.data() + size_t(y) * size_t(width); }
    const uint32_t* Row(int32_t y) const { return words.data() + size_t(y) * size_t(width); }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> words;
};

// An allocator that leaves the elements a vector grows by as they are
// (default-initialised): a buffer that is written whole is not zero-filled
// first. Elements given a value are still written.
template <class T>
struct NoFillAllocator : std::allocator<T>
{
    NoFillAllocator() noexcept = default;
    template <class U>
    NoFillAllocator(const NoFillAllocator<U>&) noexcept
    {}
    template <class U>
    struct rebind
    {
        using other = NoFillAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// An 8-bit alpha plane. Rows are stride bytes apart, a multiple of four, so
// that the drawing layer can use the plane as it lies.
struct AlphaPlane
{
    // Marks a plane whose maker writes every pixel: only the gaps at the
    // rows' ends are cleared, the pixels are not zero-filled first.
    struct WrittenWhole
    {};

    AlphaPlane() = default;
    // A clear plane.
    AlphaPlane(int32_t w, int32_t h)
        : width(w), height(h), stride((w + 3) & ~3), bytes(size_t(stride) * size_t(h), 0)
    {}
    AlphaPlane(int32_t w, int32_t h, WrittenWhole)
        : width(w), height(h), stride((w + 3) & ~3), bytes(size_t(stride) * size_t(h))
    {
        if (stride > width)
            for (int32_t y = 0; y < height; ++y)
                std::memset(Row(y) + width, 0, size_t(stride - width));
    }
    // Copies take the bytes as one block: the allocator's element-wise
    // construction would copy them a byte at a time.
    AlphaPlane(const AlphaPlane& other)
        : width(other.width), height(other.height), stride(other.stride), bytes(other.bytes.size())
    {
        if (!bytes.empty()) std::memcpy(bytes.data(), other.bytes.data(), bytes.size());
    }
    AlphaPlane& operator=(const AlphaPlane& other)
    {
        if (this != &other) *this = AlphaPlane(other);
        return *this;
    }
    AlphaPlane(AlphaPlane&&) noexcept = default;
    AlphaPlane& operator=(AlphaPlane&&) noexcept = default;

    uint8_t* Row(int32_t y) { return bytes.data() + size_t(y) * size_t(stride); }
    const uint8_t* Row(int32_t y) const { return bytes.data() + size_t(y) * size_t(stride); }

    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint8_t, NoFillAllocator<uint8_t>> bytes;
};

// The largest working canvas of an effect: at most 32767 pixels a side (the
// drawing layer's own limit) and 64 Mi pixels in all (256 MiB of words). A
// canvas whose size is computed from a picture, a scale and an effect's
// reach is refused beyond it rather than allocated.
constexpr int64_t kEffectCanvasSideLimit = 32767;
constexpr int64_t kEffectCanvasPixelLimit = int64_t(1) << 26;

// Whether a canvas of width x height (sizes computed in 64 bits or more) may
// be made: both sides at least 1 and within the limits. NaN sizes never fit.
inline bool EffectCanvasFits(double width, double height)
{
    return width >= 1 && height >= 1 && width <= double(kEffectCanvasSideLimit) &&
           height <= double(kEffectCanvasSideLimit) && width * height <= double(kEffectCanvasPixelLimit);
}

} // namespace Qel::Shape::Render
