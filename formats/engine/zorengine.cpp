/*
 * Holds the one process-wide engine pointer in an atomic, without owning it.
 */
#include "formats/engine/zorengine.h"

#include <atomic>

namespace {

std::atomic<IZorEngine*> g_engine{nullptr};

} // namespace

IZorEngine* GetZorEngine()
{
    return g_engine.load();
}

void SetZorEngine(IZorEngine* engine)
{
    g_engine.store(engine);
}
