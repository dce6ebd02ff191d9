/*
 * Looks up and measures over two tables: the entries and the entry ranges of the slides.
 * AttachEntry hands an entry the bare pointers, not owned here, that the shape, object and range
 * queries read; those queries pass over or refuse an entry still lacking them. The group queries
 * need only the entry's slide number, so they work before attachment.
 */
#include "text/model/textoutline.h"

#include "text/model/textstring.h"
#include "text/paint/textpainter.h"

#include <string>

int CZorTextOutline::AttachEntry(WORD index, CZorTextDocument* document, CZorTextString* string,
                                 const OutlineSource* source)
{
    if (index >= m_entries.size()) return 0;
    Entry& entry = m_entries[index];
    // The pending object doubles as the mark of an unattached entry, so a second call cannot
    // replace the pointers.
    if (!entry.pending) return 0;
    entry.document = document;
    entry.string = string;
    entry.source = source;
    entry.pending.reset();
    return 1;
}

WORD CZorTextOutline::EntryGroup(WORD index) const
{
    return index < m_entries.size() ? m_entries[index].group : WORD(0xFFFF);
}

int CZorTextOutline::EntriesOfGroup(WORD group, std::vector<WORD>& out) const
{
    out.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].group == group) out.push_back(WORD(i));
    return int(out.size());
}

int CZorTextOutline::EntryOfShape(const void* shape, WORD& out) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].source && m_entries[i].source->shape == shape) {
            out = WORD(i);
            return 1;
        }
    }
    return 0;
}

int CZorTextOutline::EntryOfSource(const void* object, WORD& out) const
{
    // An entry without a source shows no object.
    if (!object) return 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].source && m_entries[i].source->object == object) {
            out = WORD(i);
            return 1;
        }
    }
    return 0;
}

WORD CZorTextOutline::LastGroup() const
{
    return m_entries.empty() ? WORD(0xFFFF) : m_entries.back().group;
}

int CZorTextOutline::CoversWholeSlides(const CZorTextOutline& outline, const Position& start,
                                       const Position& end)
{
    bool startsSlide = false;
    bool endsSlide = false;
    // The two flags may come from different slides. With slides holding entries 0-2 and 3-4, a
    // range from 0 to 4 passes here, while one starting at 1 fails.
    for (const SlideRange& range : outline.m_slides) {
        if (range.firstEntry == SHORT(start.entry)) startsSlide = true;
        if (range.lastEntry == SHORT(end.entry)) endsSlide = true;
        if (startsSlide && endsSlide) break;
    }
    if (!startsSlide || !endsSlide || start.offset != 0) return 0;
    // The ranges are a separate table, so a match there does not prove the entry exists.
    if (end.entry >= outline.m_entries.size()) return 0;
    const CZorTextString* string = outline.m_entries[end.entry].string;
    return string && end.offset == string->Length(true) ? 1 : 0;
}

int CZorTextOutline::NumberColumnWidth(const CZorTextOutline* outline, IZorTextPainter& painter,
                                       const IZorSlideNumberOffset* provider)
{
    if (!outline || outline->GetLayoutKind() != kLayoutKind || outline->m_entries.empty()) return 0;
    int number = outline->LastGroup();
    if (provider) number += provider->GetSlideNumberOffset();
    const size_t digits = std::to_string(number).size();
    // The former font is not restored, so the painter keeps this one on return.
    painter.SetFont(outline->m_numberFont);
    float size[2] = {0, 0};
    if (!painter.MeasureString(CQelStringW(u"9"), size)) return 0;
    // A digit 6.4 wide and the number 7 give 2 * 6.4 = 12.8, returned as 13.
    const float width = size[0] * float(digits > 2 ? digits : 2);
    return int(width + 0.5f);
}
