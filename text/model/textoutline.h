// CZorTextOutline: the text of the outline view, one entry per text body it
// shows (each with its own document and string), grouped by slide. Outline
// objects are built and edited outside the text model; the layout, the text
// views, the text undo data and the clipboard ask them the queries below,
// over the data the outline keeps. A caller that finds no outline skips its
// outline steps.
#pragma once

#include "platform/base/wintypes.h"
#include "text/fonts/textfont.h"
#include "text/model/layoutkind.h"

#include <memory>
#include <vector>

class CZorTextDocument;
class CZorTextString;
class IZorTextPainter;

// The slide-number offset (the number of the first slide less one) the
// outline's margin numbers start from.
class IZorSlideNumberOffset
{
public:
    virtual int GetSlideNumberOffset() const = 0;

protected:
    ~IZorSlideNumberOffset() = default;
};

// What an entry was made from: the source shape and the object the entry
// shows of it.
struct OutlineSource
{
    const void* shape = nullptr;
    const void* object = nullptr;
};

// An object an entry holds until it is attached.
class CZorOutlinePendingObject
{
public:
    virtual ~CZorOutlinePendingObject() = default;
};

class CZorTextOutline
{
public:
    struct Entry
    {
        CZorTextDocument* document = nullptr;
        CZorTextString* string = nullptr;
        std::unique_ptr<CZorOutlinePendingObject> pending;
        WORD group = 0; // the slide (0-based)
        const OutlineSource* source = nullptr;
    };
    // The first and the last entry of a slide.
    struct SlideRange
    {
        WORD value = 0;
        SHORT firstEntry = 0;
        SHORT lastEntry = 0;
    };
    // A position in the outline: an entry and an offset in its string.
    struct Position
    {
        WORD entry = 0;
        int offset = 0;
    };

    // The layout kind of an outline.
    static constexpr ZorLayoutKind kLayoutKind = ZorLayoutOutline;
    ZorLayoutKind GetLayoutKind() const { return kLayoutKind; }

    std::vector<Entry>& Entries() { return m_entries; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    std::vector<SlideRange>& SlideRanges() { return m_slides; }
    const std::vector<SlideRange>& SlideRanges() const { return m_slides; }
    CZorTextFont& NumberFont() { return m_numberFont; }
    const CZorTextFont& NumberFont() const { return m_numberFont; }

    // The entry takes the document, string and source and its pending
    // object is deleted; 0 (nothing changed) past the end or when the entry
    // was attached before.
    int AttachEntry(WORD index, CZorTextDocument* document, CZorTextString* string,
                    const OutlineSource* source);
    // The entry's slide; 0xFFFF past the end.
    WORD EntryGroup(WORD index) const;
    // The indexes of the slide's entries, in order (out emptied first); their
    // number.
    int EntriesOfGroup(WORD group, std::vector<WORD>& out) const;
    // The first entry made from the shape / showing the object; 0 when none.
    int EntryOfShape(const void* shape, WORD& out) const;
    int EntryOfSource(const void* object, WORD& out) const;
    // The slide of the last entry; 0xFFFF for an outline without entries.
    WORD LastGroup() const;

    // 1 when the range runs from the start of a slide's first entry to the
    // end of a slide's last entry.
    static int CoversWholeSlides(const CZorTextOutline& outline, const Position& start, const Position& end);
    // The width of the margin column of slide numbers: the number font's
    // digit width times the digits of the highest number (at least two),
    // rounded; 0 without an outline or when the digit cannot be measured.
    static int NumberColumnWidth(const CZorTextOutline* outline, IZorTextPainter& painter,
                                 const IZorSlideNumberOffset* provider);

private:
    std::vector<Entry> m_entries;
    std::vector<SlideRange> m_slides;
    CZorTextFont m_numberFont;
};
