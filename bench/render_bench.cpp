// Picture decoding and scaled drawing: a 4000 x 3000 JPEG and PNG decoded by
// the drawing layer and drawn with high-quality interpolation onto a
// 1920 x 1080 bitmap, as a slide view does with a camera photo.
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photo-like picture: smooth colour fields with fine noise, so neither
// encoder gets an unrealistically easy job.
std::vector<BYTE> Encoded(const char16_t* mime)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            auto channel = [&](double v) { return uint32_t(std::clamp(int(v) + noise, 0, 255)); };
            const double r = 128 + 100 * std::sin(x / 300.0), g = 128 + 100 * std::cos(y / 200.0),
                         b = 128 + 100 * std::sin((x + y) / 500.0);
            pixels[size_t(y) * kWidth + x] =
                0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    Bitmap bitmap(kWidth, kHeight, kWidth * 4, PixelFormat32bppARGB,
                  reinterpret_cast<const BYTE*>(pixels.data()));
    CLSID id;
    FindEncoderByMimeType(mime, &id);
    std::vector<BYTE> out;
    bitmap.Save(out, &id);
    return out;
}

const std::vector<BYTE>& Jpeg()
{
    static const std::vector<BYTE> bytes = Encoded(u"image/jpeg");
    return bytes;
}

const std::vector<BYTE>& Png()
{
    static const std::vector<BYTE> bytes = Encoded(u"image/png");
    return bytes;
}

void Decode(benchmark::State& state, const std::vector<BYTE>& bytes)
{
    for (auto _ : state) {
        std::unique_ptr<Image> image(Image::FromMemory(bytes.data(), bytes.size()));
        if (!image) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image.get());
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void DrawScaled(benchmark::State& state, const std::vector<BYTE>& bytes, InterpolationMode mode)
{
    std::unique_ptr<Image> image(Image::FromMemory(bytes.data(), bytes.size()));
    Bitmap target(1920, 1080);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    g->SetInterpolationMode(mode);
    for (auto _ : state) {
        if (g->DrawImage(image.get(), RectF{0, 0, 1440, 1080}) != Status::Ok)
            state.SkipWithError("drawing failed");
        g->Flush();
    }
}

void BM_DecodeJpeg4000x3000(benchmark::State& s)
{
    Decode(s, Jpeg());
}
void BM_DecodePng4000x3000(benchmark::State& s)
{
    Decode(s, Png());
}
void BM_DrawJpegScaledHighQuality(benchmark::State& s)
{
    DrawScaled(s, Jpeg(), InterpolationMode::HighQualityBicubic);
}
void BM_DrawPngScaledHighQuality(benchmark::State& s)
{
    DrawScaled(s, Png(), InterpolationMode::HighQualityBicubic);
}
void BM_DrawJpegScaledBilinear(benchmark::State& s)
{
    DrawScaled(s, Jpeg(), InterpolationMode::Bilinear);
}
void BM_DecodeAndDrawJpeg(benchmark::State& state)
{
    Bitmap target(1920, 1080);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    g->SetInterpolationMode(InterpolationMode::HighQualityBicubic);
    for (auto _ : state) {
        std::unique_ptr<Image> image(Image::FromMemory(Jpeg().data(), Jpeg().size()));
        g->DrawImage(image.get(), RectF{0, 0, 1440, 1080});
        g->Flush();
    }
}

} // namespace

BENCHMARK(BM_DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJpegScaledHighQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPngScaledHighQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJpegScaledBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndDrawJpeg)->Unit(benchmark::kMillisecond);
