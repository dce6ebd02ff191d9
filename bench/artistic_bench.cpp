// The picture effects of fill overlays, reflections and the artistic styles
// on a 640 x 480 picture (a colour gradient with a grid of discs), one Apply
// per iteration on a fresh copy of the picture, timed in CPU time. The
// artistic styles run at the parameters of a new effect of each style.
#include "shape/effects/imageeffect.h"
#include "shape/render/renderengine.h"
#include "shape/render/surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ArtisticBench {

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

constexpr int32_t kWidth = 640, kHeight = 480;

// Built on the first call and kept, so the later copies cost no more than a copy. Rows follow one
// another without padding, in the order Picture copies them.
const std::vector<uint32_t>& Words()
{
    static const std::vector<uint32_t> words = [] {
        std::vector<uint32_t> w;
        w.reserve(size_t(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // Offsets from the centre of a 64 x 64 cell, from -32 to 31. The test below draws
                // a disc of radius 20 with its rim left out: dx = 19, dy = 0 gives 361 and is
                // inside, dx = 20 gives 400 and is not.
                const int32_t dx = x % 64 - 32, dy = y % 64 - 32;
                const bool disc = dx * dx + dy * dy < 400;
                w.push_back(0xFF000000u | uint32_t(disc ? 240 : x * 255 / kWidth) << 16 |
                            uint32_t(y * 255 / kHeight) << 8 | uint32_t(disc ? 40 : 160));
            }
        return w;
    }();
    return words;
}

// Returns a new image on each call, because Apply works on the pixels it is given and a second run
// on the same image would start from the first one's result.
ImagePtr Picture()
{
    ImageImplBase* impl = GetRenderEngine()->GetImplFactory()->CreateBitmapImageImpl(SizeI{kWidth, kHeight});
    ImagePtr image = ImagePtr::Adopt(std::make_unique<Image>(impl));
    Pixels pixels(image);
    std::copy(Words().begin(), Words().end(), pixels.GetBits());
    return pixels.Detach();
}

using EffectMaker = std::function<std::unique_ptr<ImageEffect>()>;

// The effect is made once, ahead of the loop, so its construction is not timed; each pass then
// applies that same object to a fresh picture.
void Run(benchmark::State& state, const EffectMaker& make)
{
    std::unique_ptr<ImageEffect> effect = make();
    for (auto _ : state) {
        state.PauseTiming();
        ImagePtr picture = Picture();
        Pixels pixels(picture);
        // The result is dropped on purpose: asking for the bits while the timer is paused keeps
        // the cost of getting at them out of the measurement.
        pixels.GetBits();
        state.ResumeTiming();
        benchmark::DoNotOptimize(effect->Apply(pixels, OptRect{1, 0, 0, kWidth, kHeight}, SizeF{1, 1}));
    }
    // Counts pixels, 307200 for an iteration, so the report shows pixels per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Name is both the effect's class and the end of the benchmark's name; the rest goes to the
// constructor. Blur with 10 defines BM_Blur, which runs std::make_unique<Blur>(10). The lambda
// captures nothing, so the arguments have to be constants.
#define QEL_ARTISTIC_BENCH(Name, ...)                                                                        \
    void BM_##Name(benchmark::State& state)                                                                  \
    {                                                                                                        \
        Run(state, [] { return std::make_unique<Name>(__VA_ARGS__); });                                      \
    }                                                                                                        \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)

QEL_ARTISTIC_BENCH(Marker, 3, 0.0f);
QEL_ARTISTIC_BENCH(PaintBrush, 2, 0.0f);
QEL_ARTISTIC_BENCH(GlowDiffused, 5, 40, 0.0f);
QEL_ARTISTIC_BENCH(Blur, 10);
QEL_ARTISTIC_BENCH(Patchwork, 4, 2, 0.0f);
QEL_ARTISTIC_BENCH(FilmGrain, 40, 0.0f);
QEL_ARTISTIC_BENCH(Photocopy, 3, 0.0f);
QEL_ARTISTIC_BENCH(GlowEdges, 3, 0.0f);
QEL_ARTISTIC_BENCH(MotionalMoment, 10, 45, 0.0f);
QEL_ARTISTIC_BENCH(AgingPrintout, 10, 0.0f);
QEL_ARTISTIC_BENCH(Watercolor, 6, 50, 0.0f);
QEL_ARTISTIC_BENCH(Afterimage, 10, 45, 0.0f);
QEL_ARTISTIC_BENCH(Sketch, 2, 0.0f);
QEL_ARTISTIC_BENCH(SoftPortrait, 5, 10, 0.0f);

#undef QEL_ARTISTIC_BENCH

void BM_Reflection(benchmark::State& state)
{
    Run(state, [] {
        return std::make_unique<Reflection>(ReflectionParams{
            4.0f, Qel::Util::Degree(90), 4.0f, kRectAlignBottomLeft, 0.52f, 0.0f, 0.003f, 0.55f,
            Qel::Util::Degree(90), 1.0f, -1.0f, Qel::Util::Degree(0), Qel::Util::Degree(0), false});
    });
}
BENCHMARK(BM_Reflection)->Unit(benchmark::kMillisecond);

void BM_BlendMultiply(benchmark::State& state)
{
    // Made once and shared with the effect through the capture. It has the same content as the
    // picture being blended but is a separate image, so applying the effect does not change its
    // own overlay.
    const ImagePtr overlay = Picture();
    Run(state, [overlay] { return std::make_unique<Blend>(overlay, Blend::kMultiply, 0.8f); });
}
BENCHMARK(BM_BlendMultiply)->Unit(benchmark::kMillisecond);

} // namespace ArtisticBench
