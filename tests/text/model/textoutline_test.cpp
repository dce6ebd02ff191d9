// The outline view's queries over its entries and slide ranges.
#include "text/model/textoutline.h"

#include "tests/text/nullpainter.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

namespace {

// Slides 0, 1, 2 with entries {0, 1}, {2}, {3, 4}.
struct Outline
{
    // Attached entries are given the addresses of the strings and sources below, so the whole
    // fixture has to stay in place while the outline is used.
    CZorTextOutline outline;
    CZorTextString strings[5];
    OutlineSource sources[5];
    // Only the addresses of these integers matter: the lookups by shape and by source compare
    // pointers, and the values are not read here.
    int objects[5] = {};
    int shapes[5] = {};

    Outline()
    {
        const WORD groups[5] = {0, 0, 1, 2, 2};
        for (int i = 0; i < 5; ++i) {
            CZorTextOutline::Entry entry;
            entry.group = groups[i];
            // An entry starts out with a pending object. AttachEntry leaves this pointer null once
            // it succeeds, and a second call for the same entry returns 0.
            entry.pending = std::make_unique<CZorOutlinePendingObject>();
            outline.Entries().push_back(std::move(entry));
            sources[i] = OutlineSource{&shapes[i], &objects[i]};
            const char16_t text[] = u"abc";
            // The count is i, so string 0 stays empty and string 3 holds "abc". String 4 also
            // takes the array's terminating zero as its fourth character, which is why offset 4 is
            // its end.
            strings[i].InsertText(0, text, i, CZorTextFont(), CZorTextBrush(), 0);
        }
        // Each range is the slide, its first entry and its last entry, both inclusive. They must
        // agree with the groups above: entries 3 and 4 have group 2, hence {2, 3, 4}.
        outline.SlideRanges() = {{0, 0, 1}, {1, 2, 2}, {2, 3, 4}};
    }
};

struct DigitPainter : NullTextPainter
{
    float digit = 7.3f;
    int MeasureString(const CQelStringW& text, float size[2]) override
    {
        // Refusing all but a single character means a column width can only come from one digit's
        // width multiplied by the number of digits.
        if (digit <= 0 || text.GetLength() != 1) return 0;
        size[0] = digit;
        size[1] = 12;
        return 1;
    }
};

struct Offset : IZorSlideNumberOffset
{
    int value = 0;
    int GetSlideNumberOffset() const override { return value; }
};

TEST(TextOutline, EntriesGroupsAndSources)
{
    Outline o;
    CZorTextOutline& outline = o.outline;
    EXPECT_EQ(outline.EntryGroup(2), 1);
    EXPECT_EQ(outline.EntryGroup(5), 0xFFFF); // index equal to the count
    // The old contents show that the call replaces the vector rather than appending to it, and
    // empties it when no entry has the group.
    std::vector<WORD> entries = {9, 9, 9};
    EXPECT_EQ(outline.EntriesOfGroup(2, entries), 2);
    EXPECT_EQ(entries, (std::vector<WORD>{3, 4}));
    EXPECT_EQ(outline.EntriesOfGroup(7, entries), 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(outline.LastGroup(), 2);

    WORD found = 0;
    EXPECT_EQ(outline.EntryOfShape(&o.shapes[3], found), 0); // nothing attached yet
    ASSERT_EQ(outline.AttachEntry(3, nullptr, &o.strings[3], &o.sources[3]), 1);
    EXPECT_EQ(outline.Entries()[3].pending, nullptr);
    // The arguments belong to entry 0, so the next check would notice if the refused call had
    // overwritten the string.
    EXPECT_EQ(outline.AttachEntry(3, nullptr, &o.strings[0], &o.sources[0]), 0); // attached before
    EXPECT_EQ(outline.Entries()[3].string, &o.strings[3]);
    EXPECT_EQ(outline.AttachEntry(5, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(outline.EntryOfShape(&o.shapes[3], found), 1);
    EXPECT_EQ(found, 3);
    ASSERT_EQ(outline.EntryOfSource(&o.objects[3], found), 1);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(outline.EntryOfSource(&o.objects[1], found), 0);
    // Entries 0, 1, 2 and 4 have no source yet, and a null object must not match them.
    EXPECT_EQ(outline.EntryOfSource(nullptr, found), 0);
}

TEST(TextOutline, RangesCoveringWholeSlides)
{
    Outline o;
    for (WORD i = 0; i < 5; ++i)
        o.outline.AttachEntry(i, nullptr, &o.strings[i], &o.sources[i]);
    using P = CZorTextOutline::Position;
    const struct
    {
        P start, end;
        int expected;
    } cases[] = {
        {{0, 0}, {1, 1}, 1},                      // slide 0 whole (entry 1 holds one character)
        {{0, 0}, {4, 4}, 1},                      // slides 0 to 2
        {{2, 0}, {2, 2}, 1}, {{0, 1}, {1, 1}, 0}, // starts inside the first entry
        {{0, 0}, {1, 0}, 0},                      // ends before the end of the last entry
        {{1, 0}, {1, 1}, 0},                      // entry 1 starts no slide
        {{0, 0}, {3, 3}, 0},                      // entry 3 ends no slide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start.entry << "." << c.start.offset << "-" << c.end.entry << "." << c.end.offset);
        EXPECT_EQ(CZorTextOutline::CoversWholeSlides(o.outline, c.start, c.end), c.expected);
    }
}

TEST(TextOutline, NumberColumnFitsTheHighestSlideNumber)
{
    DigitPainter painter;
    Offset offset;
    // The number is the last group plus the offset, with at least two digits, and the width is
    // rounded to the nearest integer: 2 * 7.3 = 14.6 gives 15, 3 * 7.3 = 21.9 gives 22, and 4 *
    // 7.3 = 29.2 gives 29.
    const struct
    {
        WORD lastGroup;
        int offset;
        int expected;
    } cases[] = {
        {8, 0, 15},    // "8": two digits reserved
        {119, 0, 22},  // three digits
        {95, 10, 22},  // the offset makes it 105
        {5, 1000, 29}, // 1005
    };
    for (const auto& c : cases) {
        CZorTextOutline outline;
        CZorTextOutline::Entry entry;
        entry.group = c.lastGroup;
        outline.Entries().push_back(std::move(entry));
        offset.value = c.offset;
        EXPECT_EQ(CZorTextOutline::NumberColumnWidth(&outline, painter, &offset), c.expected) << c.lastGroup;
    }
    CZorTextOutline empty;
    EXPECT_EQ(CZorTextOutline::NumberColumnWidth(&empty, painter, nullptr), 0);
    EXPECT_EQ(CZorTextOutline::NumberColumnWidth(nullptr, painter, nullptr), 0);
    CZorTextOutline one;
    // With one entry the outline is not empty, so the zero below comes from the failed
    // measurement.
    one.Entries().emplace_back();
    painter.digit = 0; // cannot measure
    EXPECT_EQ(CZorTextOutline::NumberColumnWidth(&one, painter, nullptr), 0);
}

} // namespace
