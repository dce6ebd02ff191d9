/*
 * Keeps two process-wide counters: one counts the substitutions run on patterns, the other marks
 * the current font set, so that answer caches can tell when to empty themselves.
 */
#include "platform/gdiplus/fontcache.h"

#include <fontconfig/fontconfig.h>

#include <atomic>

namespace Qel::Gdiplus::Detail {

namespace FontCacheState {

std::atomic<uint64_t> substitutions{0};
// Starts at 1 to differ from the 0 of a new cache.
std::atomic<uint64_t> generation{1};

} // namespace FontCacheState

void SubstitutePattern(FcPattern* pattern)
{
    FontCacheState::substitutions.fetch_add(1, std::memory_order_relaxed);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
}

uint64_t FontSetGeneration()
{
    return FontCacheState::generation.load(std::memory_order_acquire);
}

void FontSetChanged()
{
    FontCacheState::generation.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace Qel::Gdiplus::Detail

namespace Qel::Gdiplus {

uint64_t FontSubstitutionCount()
{
    return Detail::FontCacheState::substitutions.load(std::memory_order_relaxed);
}

} // namespace Qel::Gdiplus
