#include "shape/form/printedlayers.h"

#include "shape/form/shape.h"
#include "shape/render/renderpipeline.h"

#include <mutex>
#include <unordered_set>
#include <vector>

namespace Qel::Shape::PrintedLayers {

namespace {

struct State
{
    std::mutex lock;
    int depth = 0;
    uint64_t job = 0, lastJob = 0;
    std::vector<std::unique_ptr<ShapeRenderCache>> page;
    std::unordered_set<Shape*> holders;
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
    {
        std::lock_guard<std::mutex> g(s.lock);
        released.swap(s.page);
    }
}

void EndJob()
{
    std::vector<std::unique_ptr<ShapeRenderCache>> released;
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.depth == 0 || --s.depth > 0) return;
    s.job = 0;
    released.swap(s.page);
    // A shape being destroyed waits on the lock before it leaves the set.
    for (Shape* shape : s.holders)
        shape->ReleasePrintLayers();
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
        s.holders.insert(shape);
    } catch (const std::bad_alloc&) {
        shape->ReleasePrintLayers();
    }
}

void Release(Shape* shape)
{
    State& s = Kept();
    std::lock_guard<std::mutex> g(s.lock);
    s.holders.erase(shape);
}

} // namespace Qel::Shape::PrintedLayers
