#include "commands/ruzuhost.h"

#include <atomic>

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
