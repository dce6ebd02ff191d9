#include "text/paint/stringboxcache.h"

#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

using namespace Qel::Gdiplus;

namespace {

// Everything Graphics::MeasureString reads to measure a string from the
// origin in an empty layout rectangle. Sizes compare by their bits.
struct BoxKey
{
    uint32_t size = 0;
    INT style = 0;
    Unit unit = Unit::Pixel;
    bool available = false;
    INT flags = 0;
    StringAlignment align = StringAlignment::Near;
    StringAlignment lineAlign = StringAlignment::Near;
    Unit pageUnit = Unit::Pixel;
    uint32_t pageScale = 0;
    uint32_t dpiY = 0;
    uint64_t fontSet = 0;
    int count = 0;
    std::array<WCHAR, kMostKeptUnits> units{};

    bool operator==(const BoxKey&) const = default;
};

struct KeptBox
{
    bool used = false;
    BoxKey key;
    std::u16string family; // the font's family name, the rest of the key
    RectF box;
};

// Direct-mapped: a box whose slot another takes is measured again.
constexpr size_t kKeptBoxes = 1024;

std::array<KeptBox, kKeptBoxes>& KeptBoxes()
{
    thread_local std::array<KeptBox, kKeptBoxes> boxes;
    return boxes;
}

size_t BoxSlotOf(const BoxKey& k, const std::u16string& family)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int i = 0; i < k.count; ++i)
        mix(k.units[size_t(i)]);
    mix(k.size);
    mix(uint64_t(k.style) << 8 | uint64_t(k.unit));
    mix(uint64_t(k.flags));
    // The family's length and three of its characters spread the slots well
    // enough: the slot's kept family is compared whole.
    mix(family.size());
    if (!family.empty()) {
        mix(family.front());
        mix(family[family.size() / 2]);
        mix(family.back());
    }
    return size_t(h ^ (h >> 29)) % kKeptBoxes;
}

// Compares the names' bytes at once (u16string's == goes character by
// character).
bool SameFamily(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

} // namespace

Status MeasureStringBox(const Graphics& graphics, const WCHAR* text, int count, const Font& font,
                        const StringFormat* format, RectF& box)
{
    if (!text || count <= 0 || count > kMostKeptUnits)
        return graphics.MeasureString(text, count, &font, RectF{}, format, &box);
    BoxKey key;
    key.size = std::bit_cast<uint32_t>(font.GetSize());
    key.style = font.GetStyle();
    key.unit = font.GetUnit();
    key.available = font.IsAvailable();
    if (format) {
        key.flags = format->GetFormatFlags();
        key.align = format->GetAlignment();
        key.lineAlign = format->GetLineAlignment();
    }
    key.pageUnit = graphics.GetPageUnit();
    key.pageScale = std::bit_cast<uint32_t>(graphics.GetPageScale());
    key.dpiY = std::bit_cast<uint32_t>(graphics.GetDpiY());
    key.fontSet = Detail::FontSetGeneration();
    key.count = count;
    for (int i = 0; i < count; ++i)
        key.units[size_t(i)] = text[i];
    const std::u16string& family = font.FamilyName();
    KeptBox& kept = KeptBoxes()[BoxSlotOf(key, family)];
    if (kept.used && kept.key == key && SameFamily(kept.family, family)) {
        box = kept.box;
        return Status::Ok;
    }
    const Status status = graphics.MeasureString(text, count, &font, RectF{}, format, &box);
    if (status == Status::Ok) {
        kept.used = true;
        kept.key = key;
        kept.family = family;
        kept.box = box;
    }
    return status;
}

void ClearStringBoxes()
{
    KeptBoxes().fill(KeptBox{});
}
