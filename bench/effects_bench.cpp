// The picture effects' blurs on a 1920 x 1080 picture at radii 4, 16 and 64,
// timed (CPU time) against a floor: a three-pass box blur in plain C++ of
// the same picture at the same deviation, its running sums along the rows
// and then down the columns. The two run in alternated order, one after the
// other in each round; the figures are the median times and the median and
// least ratio of a round's two runs.
//
// BM_GaussianBlurVsFloor blurs all four channels of the 32-bit picture (ours
// weighs the colours by alpha and mirrors the rows at their ends, which the
// floor does not); BM_AlphaBlurVsFloor blurs an 8-bit alpha plane of the
// picture's size.
#include "shape/effects/primitives/gaussianblur.h"

#include "benchratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace EffectsBench {

using QelBench::CpuMs;
using QelBench::RatioCounters;

constexpr int kWidth = 1920, kHeight = 1080;

// The blur's deviation for a radius.
double Deviation(int radius)
{
    return 4.0 * radius / (3.0 * std::sqrt(2 * 3.14159265358979323846));
}

// The three box sizes whose passes make a Gaussian of the deviation.
void Boxes(double sigma, int boxes[3])
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    for (int i = 0; i < 3; ++i)
        boxes[i] = i < m ? lower : upper;
}

// One box pass along the rows of interleaved channels, src into dst; samples
// beyond the row count as 0.
void BoxRows(const uint8_t* src, uint8_t* dst, int width, int height, int channels, int radius)
{
    const uint32_t size = uint32_t(2 * radius + 1), inverse = (1u << 16) / size + 1;
    const ptrdiff_t stride = ptrdiff_t(width) * channels;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = src + y * stride;
        uint8_t* out = dst + y * stride;
        for (int c = 0; c < channels; ++c) {
            uint32_t sum = 0;
            for (int k = 0; k <= radius && k < width; ++k)
                sum += in[k * channels + c];
            for (int x = 0; x < width; ++x) {
                out[x * channels + c] = uint8_t((sum * inverse) >> 16);
                if (x + radius + 1 < width) sum += in[(x + radius + 1) * channels + c];
                if (x - radius >= 0) sum -= in[(x - radius) * channels + c];
            }
        }
    }
}

// One box pass down the columns, row by row with a running sum for each
// byte of a row.
void BoxColumns(const uint8_t* src, uint8_t* dst, int rowBytes, int height, int radius,
                std::vector<uint32_t>& sums)
{
    const uint32_t size = uint32_t(2 * radius + 1), inverse = (1u << 16) / size + 1;
    sums.assign(size_t(rowBytes), 0);
    for (int k = 0; k <= radius && k < height; ++k)
        for (int x = 0; x < rowBytes; ++x)
            sums[size_t(x)] += src[ptrdiff_t(k) * rowBytes + x];
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < rowBytes; ++x)
            out[x] = uint8_t((sums[size_t(x)] * inverse) >> 16);
        if (y + radius + 1 < height) {
            const uint8_t* in = src + ptrdiff_t(y + radius + 1) * rowBytes;
            for (int x = 0; x < rowBytes; ++x)
                sums[size_t(x)] += in[x];
        }
        if (y - radius >= 0) {
            const uint8_t* in = src + ptrdiff_t(y - radius) * rowBytes;
            for (int x = 0; x < rowBytes; ++x)
                sums[size_t(x)] -= in[x];
        }
    }
}

// The floor: three box passes each way, in place.
void BoxBlur(uint8_t* data, int width, int height, int channels, double sigma)
{
    int boxes[3];
    Boxes(sigma, boxes);
    std::vector<uint8_t> other(size_t(width) * size_t(height) * size_t(channels));
    std::vector<uint32_t> sums;
    uint8_t* a = data;
    uint8_t* b = other.data();
    for (int box : boxes) {
        BoxRows(a, b, width, height, channels, (box - 1) / 2);
        std::swap(a, b);
    }
    for (int box : boxes) {
        BoxColumns(a, b, width * channels, height, (box - 1) / 2, sums);
        std::swap(a, b);
    }
    if (a != data) std::copy(other.begin(), other.end(), data);
}

// A picture with colour gradients and shapes of several alphas.
std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> words(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = ((x / 120 + y / 90) % 3 == 0) ? 0 : ((x / 120 + y / 90) % 3 == 1 ? 255 : 160);
            words[size_t(y) * kWidth + size_t(x)] = a << 24 | uint32_t(x * 255 / kWidth) << 16 |
                                                    uint32_t(y * 255 / kHeight) << 8 |
                                                    uint32_t((x + y) & 255);
        }
    return words;
}

void BM_GaussianBlurVsFloor(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const std::vector<uint32_t> picture = Picture();
    std::vector<double> oursMs, floorMs;
    int round = 0;
    for (auto _ : state) {
        std::vector<uint32_t> ours = picture, floor = picture;
        auto runOurs = [&] {
            const double t = CpuMs();
            Qel::Shape::Render::GaussianBlur(ours.data(), ours.data(), kWidth, kHeight, float(radius),
                                             float(radius));
            oursMs.push_back(CpuMs() - t);
        };
        auto runFloor = [&] {
            const double t = CpuMs();
            BoxBlur(reinterpret_cast<uint8_t*>(floor.data()), kWidth, kHeight, 4, Deviation(radius));
            floorMs.push_back(CpuMs() - t);
        };
        if (round++ % 2 == 0) {
            runOurs();
            runFloor();
        } else {
            runFloor();
            runOurs();
        }
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(floor.data());
    }
    RatioCounters(state, oursMs, floorMs);
}
BENCHMARK(BM_GaussianBlurVsFloor)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_AlphaBlurVsFloor(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const std::vector<uint32_t> picture = Picture();
    Qel::Shape::Render::AlphaPlane plane(kWidth, kHeight);
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            plane.Row(y)[x] = bytes[size_t(y) * kWidth + size_t(x)] =
                uint8_t(picture[size_t(y) * kWidth + size_t(x)] >> 24);
    std::vector<double> oursMs, floorMs;
    int round = 0;
    for (auto _ : state) {
        Qel::Shape::Render::AlphaPlane ours = plane;
        std::vector<uint8_t> floor = bytes;
        auto runOurs = [&] {
            const double t = CpuMs();
            Qel::Shape::Render::AlphaGaussianBlur(ours, float(radius), float(radius));
            oursMs.push_back(CpuMs() - t);
        };
        auto runFloor = [&] {
            const double t = CpuMs();
            BoxBlur(floor.data(), kWidth, kHeight, 1, Deviation(radius));
            floorMs.push_back(CpuMs() - t);
        };
        if (round++ % 2 == 0) {
            runOurs();
            runFloor();
        } else {
            runFloor();
            runOurs();
        }
        benchmark::DoNotOptimize(ours.bytes.data());
        benchmark::DoNotOptimize(floor.data());
    }
    RatioCounters(state, oursMs, floorMs);
}
BENCHMARK(BM_AlphaBlurVsFloor)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace EffectsBench
