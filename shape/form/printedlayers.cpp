#include "shape/form/printedlayers.h"

#include "shape/form/shape.h"
#include "shape/style/renderpipeline.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace Qel::Shape::PrintedLayers {

namespace {

struct State
{
    std::mutex lock;
    int depth = 0;
    uint64_t job = 0, lastJob = 0;
    uint64_t pageNumber = 0; // of the page being drawn, counted over the job
    std::vector<std::unique_ptr<ShapeRenderCache>> page;
    // The shapes holding layers for the job, with the page they last drew.
    std::unordered_map<Shape*, uint64_t> holders;
};

State& Kept()
{
    static State state;
    return state;
}

} // namespace

void BeginJob()
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.depth++ == 0) s.job = ++s.lastJob;
}

void EndPage()
{
    std::vector<std::unique_ptr<ShapeRenderCache>> released;
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    released.swap(s.page);
    // Shapes that did not draw on this page (a slide's own pictures, drawn
    // on their page alone) let their layers go: only those drawn page after
    // page (a layout's or master's) keep them, and the job does not grow
    // with every page printed.
    for (auto it = s.holders.begin(); it != s.holders.end();) {
        if (it->second == s.pageNumber) {
            ++it;
            continue;
        }
        it->first->ReleasePrintLayers();
        it = s.holders.erase(it);
    }
    ++s.pageNumber;
}

void EndJob()
{
    std::vector<std::unique_ptr<ShapeRenderCache>> released;
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.depth == 0 || --s.depth > 0) return;
    s.job = 0;
    s.pageNumber = 0;
    released.swap(s.page);
    // A shape being destroyed waits on the lock before it leaves the set.
    for (const auto& held : s.holders)
        held.first->ReleasePrintLayers();
    s.holders.clear();
}

uint64_t CurrentJob()
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    return s.job;
}

void KeepForPage(std::unique_ptr<ShapeRenderCache> layers)
{
    if (!layers) return;
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.job == 0) return; // released here, outside a job
    try {
        s.page.push_back(std::move(layers));
    } catch (const std::bad_alloc&) {
        // Released now: the PDF keeps its own copy.
    }
}

void HoldFor(Shape* shape)
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    try {
        s.holders[shape] = s.pageNumber;
    } catch (const std::bad_alloc&) {
        shape->ReleasePrintLayers();
    }
}

void Touch(Shape* shape)
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    const auto it = s.holders.find(shape);
    if (it != s.holders.end()) it->second = s.pageNumber;
}

size_t HeldShapeCount()
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    return s.holders.size();
}

void Release(Shape* shape)
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    s.holders.erase(shape);
}

} // namespace Qel::Shape::PrintedLayers
