/*
 * Keeps shrunk cairo surfaces in one list for the process and hands one out again when an equal
 * key is asked for. KeepShrunkCopy puts a copy at the front and FindShrunkCopy moves a found one
 * there, so the back is what the budget pushes out first. One mutex guards the list and its byte
 * count together, while the id and hit counters are atomics used without it. An entry owns one
 * cairo reference, given back in Erase, so a dropped surface lives on while a caller still holds
 * it.
 */
#include "platform/gdiplus/shrunkcopies.h"

#include "platform/base/nodestructor.h"

#include <cairo.h>

#include <atomic>
#include <list>
#include <mutex>

namespace Qel::Gdiplus {

namespace {

struct KeptCopy
{
    ShrunkCopyKey key;
    cairo_surface_t* copy = nullptr;
    size_t bytes = 0;
};

bool SameAxis(const ShrinkAxis& a, const ShrinkAxis& b)
{
    // Exact equality: a grid shifted by a fraction of a pixel gives other means, so a near match
    // has to miss.
    return a.start == b.start && a.step == b.step && a.low == b.low && a.high == b.high;
}

bool SameKey(const ShrunkCopyKey& a, const ShrunkCopyKey& b)
{
    return a.pixels == b.pixels && a.frame == b.frame && a.format == b.format &&
           a.sourceWidth == b.sourceWidth && a.sourceHeight == b.sourceHeight && a.width == b.width &&
           a.height == b.height && SameAxis(a.x, b.x) && SameAxis(a.y, b.y) && a.file == b.file;
}

// The kept copies, the most recently used first. Pictures are painted from
// more than one thread (a print runs beside the window), hence the lock.
struct ShrunkCopies
{
    std::mutex lock;
    std::list<KeptCopy> kept;
    size_t bytes = 0;
    std::atomic<uint64_t> hits{0};

    void Erase(std::list<KeptCopy>::iterator at)
    {
        // The caller holds the lock. The iterator is invalid afterwards.
        bytes -= at->bytes;
        cairo_surface_destroy(at->copy);
        kept.erase(at);
    }
};

ShrunkCopies& Copies()
{
    // Never destroyed: pictures may go after the process's statics.
    static QelNoDestructor<ShrunkCopies> copies;
    return *copies;
}

std::atomic<uint64_t> g_lastPixelsId{0};

} // namespace

uint64_t NewPixelsId()
{
    // The first id is 1, which leaves 0 free to mean none.
    return g_lastPixelsId.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Pixels known by neither name are never kept.
bool Named(const ShrunkCopyKey& key)
{
    return key.pixels != 0 || !key.file.empty();
}

cairo_surface_t* FindShrunkCopy(const ShrunkCopyKey& key)
{
    if (!Named(key)) return nullptr;
    ShrunkCopies& copies = Copies();
    std::lock_guard<std::mutex> hold(copies.lock);
    for (auto at = copies.kept.begin(); at != copies.kept.end(); ++at) {
        if (!SameKey(at->key, key)) continue;
        // Splicing relinks the node without copying it, so the found copy is now the front.
        copies.kept.splice(copies.kept.begin(), copies.kept, at);
        copies.hits.fetch_add(1, std::memory_order_relaxed);
        // Referenced under the lock, before another thread can evict it.
        return cairo_surface_reference(copies.kept.front().copy);
    }
    return nullptr;
}

void KeepShrunkCopy(const ShrunkCopyKey& key, cairo_surface_t* copy)
{
    if (!Named(key) || !copy || cairo_surface_get_type(copy) != CAIRO_SURFACE_TYPE_IMAGE) return;
    const size_t bytes =
        size_t(cairo_image_surface_get_stride(copy)) * size_t(cairo_image_surface_get_height(copy));
    // A copy of more than a quarter of the budget would push out the rest.
    if (bytes > kShrunkCopyBudget / 4) return;
    ShrunkCopies& copies = Copies();
    std::lock_guard<std::mutex> hold(copies.lock);
    // An older copy under the same key goes first, or its bytes would be counted beside the new
    // one's.
    for (auto at = copies.kept.begin(); at != copies.kept.end(); ++at)
        if (SameKey(at->key, key)) {
            copies.Erase(at);
            break;
        }
    // With 35 MiB kept and 8 MiB coming, the oldest go until at most 32 MiB are left.
    while (!copies.kept.empty() && copies.bytes + bytes > kShrunkCopyBudget)
        copies.Erase(std::prev(copies.kept.end()));
    copies.kept.push_front(KeptCopy{key, cairo_surface_reference(copy), bytes});
    copies.bytes += bytes;
}

void DropShrunkCopiesOf(uint64_t pixels)
{
    // Copies known only by their file share the id 0 and must stay.
    if (pixels == 0) return;
    ShrunkCopies& copies = Copies();
    std::lock_guard<std::mutex> hold(copies.lock);
    for (auto at = copies.kept.begin(); at != copies.kept.end();) {
        // Taken before Erase invalidates the iterator.
        const auto next = std::next(at);
        if (at->key.pixels == pixels) copies.Erase(at);
        at = next;
    }
}

void DropShrunkCopies()
{
    ShrunkCopies& copies = Copies();
    std::lock_guard<std::mutex> hold(copies.lock);
    while (!copies.kept.empty())
        copies.Erase(copies.kept.begin());
}

uint64_t ShrunkCopyHits()
{
    return Copies().hits.load(std::memory_order_relaxed);
}

size_t ShrunkCopyBytes()
{
    ShrunkCopies& copies = Copies();
    std::lock_guard<std::mutex> hold(copies.lock);
    return copies.bytes;
}

} // namespace Qel::Gdiplus
