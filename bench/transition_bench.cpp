// Playing slide transitions: every transition of the catalogue played
// through the show's entry point (CSlideTransitionPlayer) from two
// 1920×1080 page images onto a 1920×1080 target, 30 frames a play.
//
// BM_Transition/<id> (25: the extended set, which fades) times (CPU time) the frames of one play against a
// floor of one cairo paint of the two pages per frame (the old page, then the new one at the frame's alpha),
// in alternated runs; fps is ours, floor_fps the floor's, ratio ours / floor per frame.
#include "animation/core/animationrandom.h"
#include "animation/transitions/slidetransitionplayer.h"
#include "animation/transitions/transitioncatalog.h"
#include "animation/transitions/transitiontable.h"
#include "document/pages/slidetransition.h"

#include "benchratio.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kTransitionW = 1920, kTransitionH = 1080, kTransitionFrames = 30;

// A page of a ground, a title band and a few blocks, so that its pixels are
// not all alike.
cairo_surface_t* TransitionBenchPage(double hue)
{
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTransitionW, kTransitionH);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.1 + hue * 0.8, 0.3, 0.9 - hue * 0.8);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, kTransitionW, 160);
    cairo_fill(cr);
    for (int i = 0; i < 12; ++i) {
        cairo_set_source_rgb(cr, (i % 3) / 2.0, hue, 1 - (i % 4) / 3.0);
        cairo_rectangle(cr, 100 + i * 140, 300 + (i % 5) * 120, 120, 300);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return page;
}

void BM_Transition(benchmark::State& state, int id, int option)
{
    cairo_surface_t* oldPage = TransitionBenchPage(0.0);
    cairo_surface_t* newPage = TransitionBenchPage(1.0);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTransitionW, kTransitionH);
    Stsa::CNextTransitionInfo settings;
    settings.transitionId = id;
    settings.option = option;
    Stsa::CAnimationRandom random(5);
    std::vector<double> ours, floor;
    for (auto _ : state) {
        double start = QelBench::CpuMs();
        {
            Stsa::CSlideTransitionPlayer player(settings, oldPage, newPage, target, random);
            for (int frame = 1; frame <= kTransitionFrames; ++frame)
                player.DrawFrame(double(frame) / kTransitionFrames);
        }
        cairo_surface_flush(target);
        ours.push_back((QelBench::CpuMs() - start) / kTransitionFrames);

        start = QelBench::CpuMs();
        cairo_t* cr = cairo_create(target);
        for (int frame = 1; frame <= kTransitionFrames; ++frame) {
            cairo_set_source_surface(cr, oldPage, 0, 0);
            cairo_paint(cr);
            cairo_set_source_surface(cr, newPage, 0, 0);
            cairo_paint_with_alpha(cr, double(frame) / kTransitionFrames);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
        floor.push_back((QelBench::CpuMs() - start) / kTransitionFrames);
    }
    QelBench::RatioCounters(state, ours, floor);
    const double oursMs = state.counters["ours_ms"], floorMs = state.counters["floor_ms"];
    state.counters["fps"] = oursMs > 0 ? 1000.0 / oursMs : 0;
    state.counters["floor_fps"] = floorMs > 0 ? 1000.0 / floorMs : 0;
    cairo_surface_destroy(target);
    cairo_surface_destroy(oldPage);
    cairo_surface_destroy(newPage);
}

// One benchmark per built-in transition (but the random one, which plays
// another), with the first direction each takes, and one of the extended
// set: they all draw alike. Registered from the table of built-in kinds, as
// the catalogue is not to be built before the program starts.
struct TransitionBenchRegistration
{
    TransitionBenchRegistration()
    {
        std::vector<std::pair<int, int>> plays;
        for (int i = 0; i < Stsa::TransitionRowCount(); ++i) {
            const Stsa::TransitionRow& row = Stsa::TransitionRowAt(i);
            if (row.id != Stsa::kRandomTransitionId)
                plays.emplace_back(row.id, row.optionMask & -row.optionMask);
        }
        std::sort(plays.begin(), plays.end());
        plays.emplace_back(25, 0);
        for (const auto& [id, option] : plays)
            benchmark::RegisterBenchmark(("BM_Transition/" + std::to_string(id)).c_str(), BM_Transition, id,
                                         option)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(8);
    }
};

const TransitionBenchRegistration kTransitionBenchRegistration;

} // namespace
