/*
 * Interns character formats, so that characters with an equal font and brush share one stored
 * pair. FindOrAdd searches the table by value and appends a pair it doesn't find; the handle it
 * returns raises the format's count. Handles copy and drop counts, and the one that brings a count
 * to zero has the table erase the entry by its index. Formats live behind unique_ptr, so the raw
 * pointers in the handles stay valid while the entry vector grows or closes a gap.
 */
#include "text/model/textformats.h"

#include "text/fonts/textengine.h"

#include <algorithm>

// CZorTextFormat

CZorTextFormats::CZorTextFormat::CZorTextFormat() = default;

CZorTextFormats::CZorTextFormat::CZorTextFormat(const CZorTextFont& f, const CZorTextBrush& b)
    : font(f), brush(b)
{}

CZorTextFormats::CZorTextFormat::~CZorTextFormat() = default;

bool CZorTextFormats::CZorTextFormat::Equals(const CZorTextFont& otherFont,
                                             const CZorTextBrush& otherBrush) const
{
    return brush == otherBrush && font == otherFont;
}

int CZorTextFormats::CZorTextFormat::Save(CQelParameterSet& holder)
{
    if (!PrepareTextSet(holder, ZorTextClass::Format)) return 0;
    SaveTextMember(holder, ZorTextFormatKey::Font, ZorTextClass::Font, font);
    if (brush.IsSet()) SaveTextMember(holder, ZorTextFormatKey::Brush, ZorTextClass::Brush, brush);
    return 1;
}

int CZorTextFormats::CZorTextFormat::Load(const CQelParameterSet& holder)
{
    // Both members are loaded before the results are combined, so a failing font doesn't keep the
    // brush from being read.
    if (!holder.Get()) return 0;
    const int fontResult = LoadTextMember(holder, ZorTextFormatKey::Font, font);
    const int brushResult = LoadTextMember(holder, ZorTextFormatKey::Brush, brush);
    return fontResult && brushResult ? 1 : 0;
}

// CZorTextFormats

void* CreateTextFormats()
{
    return QelNewProcessObject<CZorTextFormats>();
}

CZorTextFormats* CZorTextFormats::Instance()
{
    return TextEngineInstance<CZorTextFormats>(&CreateTextFormats);
}

void ReleaseTextFormats()
{
    ReleaseTextEngineObject<CZorTextFormats>(&CreateTextFormats);
}

CZorTextFormats::CZorTextFormats()
{
    // The default format takes index 0 and leaves the next index at 1. Remove leaves index 0
    // alone, so the front entry stays the default.
    m_entries.push_back({std::make_unique<CZorTextFormat>(), m_nextIndex++});
    m_entries.back().format->index = m_entries.back().index;
}

CZorTextFormats::~CZorTextFormats() = default;

// A linear search by value: its cost grows with the number of distinct formats in the table.
CZorTextFormats::Entries::iterator CZorTextFormats::FindEqual(const CZorTextFont& font,
                                                              const CZorTextBrush& brush)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&](const Entry& entry) { return entry.format->Equals(font, brush); });
}

CZorTextFormats::Entries::iterator CZorTextFormats::FindByIndex(int index)
{
    // Entries keep their creation order, so their indexes ascend.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), index,
                               [](const Entry& entry, int value) { return entry.index < value; });
    // lower_bound gives the first index not below the wanted one, which after removals may be
    // another entry: with 0, 1, 3 left, a search for 2 lands on 3 and must end as not found.
    return it != m_entries.end() && it->index == index ? it : m_entries.end();
}

CZorTextFormatRef CZorTextFormats::FindOrAdd(const CZorTextFont& font, const CZorTextBrush& brush)
{
    auto it = FindEqual(font, brush);
    if (it == m_entries.end()) {
        // The new format starts with count 0 and the handle returned below makes it 1. Its own
        // copy of the index is what Release later passes to Remove.
        m_entries.push_back({std::make_unique<CZorTextFormat>(font, brush), m_nextIndex++});
        it = m_entries.end() - 1;
        it->format->index = it->index;
    }
    return CZorTextFormatRef(it->format.get());
}

CZorTextFormatRef CZorTextFormats::MakeRef(const CZorTextFont& font, const CZorTextBrush& brush)
{
    return FindOrAdd(font, brush);
}

CZorTextFormatRef CZorTextFormats::DefaultRef()
{
    return CZorTextFormatRef(m_entries.front().format.get());
}

int CZorTextFormats::Remove(int index)
{
    // The default format's count may fall to zero like any other; this line is what keeps its
    // entry.
    if (index == 0) return 1;
    auto it = FindByIndex(index);
    if (it == m_entries.end()) return 0;
    // Erasing keeps the order of the remaining entries, which FindByIndex needs for its binary
    // search.
    m_entries.erase(it);
    return 1;
}

// CZorTextFormatRef

CZorTextFormatRef::CZorTextFormatRef(CZorTextFormats::CZorTextFormat* format) : m_format(format)
{
    // The format must not be null here, unlike in the copy constructor, which accepts a moved-from
    // source.
    ++m_format->count;
}

CZorTextFormatRef::CZorTextFormatRef() : CZorTextFormatRef(CZorTextFormats::Instance()->DefaultRef()) {}

CZorTextFormatRef::CZorTextFormatRef(const CZorTextFormatRef& other) : m_format(other.m_format)
{
    if (m_format) ++m_format->count;
}

CZorTextFormatRef& CZorTextFormatRef::operator=(const CZorTextFormatRef& other)
{
    if (this == &other || m_format == other.m_format) return *this;
    // Take the new count first: the old format may be the other's only holder.
    if (other.m_format) ++other.m_format->count;
    CZorTextFormats::CZorTextFormat* taken = other.m_format;
    Release();
    m_format = taken;
    return *this;
}

CZorTextFormatRef::~CZorTextFormatRef()
{
    Release();
}

void CZorTextFormatRef::Release()
{
    if (!m_format) return;
    // The handle is emptied before the format can be destroyed. Remove takes the index by value,
    // so it doesn't depend on the format it erases.
    CZorTextFormats::CZorTextFormat* format = m_format;
    m_format = nullptr;
    if (--format->count <= 0) CZorTextFormats::Instance()->Remove(format->index);
}

int CZorTextFormatRef::Save(CQelParameterSet& holder)
{
    if (!PrepareTextSet(holder, ZorTextClass::FormatRef)) return 0;
    ParamSetInt(holder, ZorTextFormatRefKey::Index, GetIndex(), PARAM_ULONG);
    if (m_format) SaveTextMember(holder, ZorTextFormatRefKey::Format, ZorTextClass::Format, *m_format);
    return 1;
}

int CZorTextFormatRef::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    // The saved index is not taken: an index always names the format the
    // reference holds, or releasing the reference would remove another one.
    if (!holder->HasItem(ZorTextFormatRefKey::Format)) return 1;
    // Loading goes into a separate value: the held entry may be shared, and filling it in place
    // would change the other characters that refer to it. Starting from the current font and brush
    // keeps whatever the load doesn't touch.
    CZorTextFormats::CZorTextFormat loaded;
    if (m_format) {
        loaded.font = m_format->font;
        loaded.brush = m_format->brush;
    }
    const int result = LoadTextMember(holder, ZorTextFormatRefKey::Format, loaded);
    *this = CZorTextFormats::Instance()->FindOrAdd(loaded.font, loaded.brush);
    // The reference has moved to the loaded pair's entry even when this result is 0.
    return result;
}
