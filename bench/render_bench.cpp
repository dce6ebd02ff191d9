// Picture decoding and scaled drawing: a 4000 x 3000 JPEG and PNG decoded by
// the drawing layer and drawn with high-quality interpolation onto a
// 1920 x 1080 bitmap, as a slide view does with a camera photo. The JPEG's
// decoding and drawing also runs beside its floor, libjpeg-turbo decoding
// into a cairo surface that cairo draws scaled with its good filter,
// alternately with ours (CPU times, benchratio.h).
#include "bench/benchratio.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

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
            // Unsigned overflow wraps, and the fixed seed yields the same noise on every run, so
            // results stay comparable.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so noise runs from -8 to 7.
            const int noise = int(seed >> 28) - 8;
            // The sines keep v within 28 to 228, so with noise a channel stays within 20 to 235;
            // the clamp matters only if the amplitudes grow, where an overflow would spill into
            // the neighbouring channel's bits.
            auto channel = [&](double v) { return uint32_t(std::clamp(int(v) + noise, 0, 255)); };
            const double r = 128 + 100 * std::sin(x / 300.0), g = 128 + 100 * std::cos(y / 200.0),
                         b = 128 + 100 * std::sin((x + y) / 500.0);
            pixels[size_t(y) * kWidth + x] =
                0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    // The stride is in bytes, 16000 per row. The pixel vector is declared first and so outlives
    // the bitmap that is built from it.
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
    // Encoded once, on the first call. Decode and DrawScaled receive the bytes as an argument, so
    // for them the encoding is over before their loops start.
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
    // Size of the compressed input in units of 10^6 bytes, not the decoded size.
    state.counters["MB"] = double(bytes.size()) / 1e6;
}

void DrawScaled(benchmark::State& state, const std::vector<BYTE>& bytes, InterpolationMode mode)
{
    // The image is created once, outside the loop, and reused by each draw.
    std::unique_ptr<Image> image(Image::FromMemory(bytes.data(), bytes.size()));
    Bitmap target(1920, 1080);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    g->SetInterpolationMode(mode);
    for (auto _ : state) {
        if (g->DrawImage(image.get(), RectF{0, 0, 1440, 1080}) != Status::Ok)
            state.SkipWithError("drawing failed");
        // Flushing inside the loop charges any drawing still pending to the iteration that issued
        // it.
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

// The floor: libjpeg-turbo decodes straight into a cairo surface.
cairo_surface_t* FloorDecode(const std::vector<BYTE>& bytes)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must come after the header is read, which sets a default colour space, and before
    // decompression starts. On a little-endian machine BGRA bytes are cairo's 32-bit pixel layout,
    // so rows need no conversion.
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(cinfo.output_width), int(cinfo.output_height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Reading a row advances output_scanline, which both picks the next row and ends the loop.
        // Rows are placed by cairo's stride, which may exceed the width in bytes.
        JSAMPROW row = data + size_t(cinfo.output_scanline) * size_t(stride);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // The pixels were written behind cairo's back, so it has to be told before it draws from them.
    cairo_surface_mark_dirty(surface);
    return surface;
}

void BM_DecodeAndDrawJpegVsFloor(benchmark::State& state)
{
    Bitmap target(1920, 1080);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&target));
    g->SetInterpolationMode(InterpolationMode::HighQualityBicubic);
    cairo_surface_t* floorTarget = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
    std::vector<double> ours, floor;
    // Each pass times both sides back to back, so a slow drift in machine speed affects them
    // alike.
    for (auto _ : state) {
        double t = QelBench::CpuMs();
        std::unique_ptr<Image> image(Image::FromMemory(Jpeg().data(), Jpeg().size()));
        g->DrawImage(image.get(), RectF{0, 0, 1440, 1080});
        g->Flush();
        // Releases the image before the clock is read, as the floor's time also includes
        // destroying its picture.
        image.reset();
        ours.push_back(QelBench::CpuMs() - t);
        t = QelBench::CpuMs();
        cairo_surface_t* picture = FloorDecode(Jpeg());
        cairo_t* cr = cairo_create(floorTarget);
        // Set before the source, because cairo fixes a source's placement by the transformation in
        // force when it is set.
        cairo_scale(cr, 1440.0 / kWidth, 1080.0 / kHeight);
        cairo_set_source_surface(cr, picture, 0, 0);
        // The filter belongs to the current source pattern, so it can only follow the call that
        // sets the source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(floorTarget);
        cairo_surface_destroy(picture);
        floor.push_back(QelBench::CpuMs() - t);
    }
    cairo_surface_destroy(floorTarget);
    QelBench::RatioCounters(state, ours, floor);
}

} // namespace

// A fixed count gives seven samples per side instead of letting the library choose how many passes
// to run.
BENCHMARK(BM_DecodeAndDrawJpegVsFloor)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJpegScaledHighQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPngScaledHighQuality)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawJpegScaledBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndDrawJpeg)->Unit(benchmark::kMillisecond);
