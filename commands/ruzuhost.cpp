/*
 * Keeps the show state that lasts for the whole process: the registered host look-up, the chosen
 * pen index and the four pen presets. The look-up and the index are single atomics, read and
 * written without a lock. The presets have several fields, so every access to the table holds
 * g_penLock.
 */
#include "commands/ruzuhost.h"

#include <atomic>
#include <mutex>

namespace ZorRuzuHostState {
std::atomic<ZorRuzuHostLookup> g_lookup{nullptr};
std::atomic<int> g_penIndex{0};
} // namespace ZorRuzuHostState

void SetRuzuHostLookup(ZorRuzuHostLookup lookup)
{
    ZorRuzuHostState::g_lookup.store(lookup);
}

IZorFrameRuzuManager* FindRuzuHostOfMarker(IZorMarker* marker)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // registers a new one in between.
    const ZorRuzuHostLookup lookup = ZorRuzuHostState::g_lookup.load();
    return marker && lookup ? lookup(marker) : nullptr;
}

int GetCurrentInkPenIndex()
{
    return ZorRuzuHostState::g_penIndex.load();
}

void SetCurrentInkPenIndex(int index)
{
    if (index >= 0 && index <= 3) ZorRuzuHostState::g_penIndex.store(index);
}

namespace ZorRuzuHostState {
std::mutex g_penLock;
ZorInkPenPreset g_pens[4] = {
    {RGB(255, 0, 0), 1.0f, 3},
    {RGB(255, 0, 0), 1.0f, 5},
    {RGB(255, 255, 0), 0.7f, 5},
    {RGB(255, 255, 0), 0.7f, 32},
};
} // namespace ZorRuzuHostState

ZorInkPenPreset GetInkPenPreset(int index)
{
    std::lock_guard<std::mutex> g(ZorRuzuHostState::g_penLock);
    return ZorRuzuHostState::g_pens[index >= 0 && index <= 3 ? index : 0];
}

void SetInkPenColor(int index, COLORREF color)
{
    if (index < 0 || index > 3) return;
    std::lock_guard<std::mutex> g(ZorRuzuHostState::g_penLock);
    ZorRuzuHostState::g_pens[index].color = color & 0x00FFFFFF;
}

void SetInkPenColorAndAlpha(int index, COLORREF color, float alpha)
{
    if (index < 0 || index > 3) return;
    std::lock_guard<std::mutex> g(ZorRuzuHostState::g_penLock);
    ZorRuzuHostState::g_pens[index].color = color & 0x00FFFFFF;
    // An alpha outside the range becomes opaque, not the nearest limit: -0.2 gives 1.0, and so
    // does NaN, which fails both comparisons.
    ZorRuzuHostState::g_pens[index].alpha = alpha >= 0.0f && alpha <= 1.0f ? alpha : 1.0f;
}
