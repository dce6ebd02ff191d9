#include "text/model/textsite.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

CZorTextParagraphLine Line(DWORD first, DWORD count, float top = 0)
{
    CZorTextParagraphLine line;
    line.firstChar = first;
    line.charCount = count;
    line.top = top;
    line.height = 20;
    line.overhang = 3;
    return line;
}

TEST(TextSite, CharacterBoxesAndLines)
{
    CZorTextParagraphSite site;
    EXPECT_EQ(site.CharBoxAt(0).right, 0.0f); // zeros without boxes
    for (int i = 0; i < 3; ++i)
        site.SetCharBox(i, CZorTextCharBox{float(i), float(i + 1), 0, i == 0});
    site.SetCharBox(9, CZorTextCharBox{50, 60, 0, 0}); // past the count: nothing
    EXPECT_EQ(site.CharBoxCount(), 3);
    EXPECT_EQ(site.CharBoxAt(7).left, 2.0f); // past the end: the last box
    site.SetCharBox(1, CZorTextCharBox{5, 6, 0, 0});
    EXPECT_EQ(site.CharBoxAt(1).left, 5.0f);

    EXPECT_EQ(site.LineOfChar(0), nullptr);
    site.AddLine(Line(0, 12));
    site.AddLine(Line(12, 18));
    site.AddLine(Line(30, 5));
    int index = -1;
    ASSERT_NE(site.LineOfChar(29, &index), nullptr);
    EXPECT_EQ(index, 1);
    site.LineOfChar(30, &index);
    EXPECT_EQ(index, 2);
    site.AddLine(Line(12, 7)); // the same first character replaces the line
    EXPECT_EQ(site.LineCount(), 3);
    EXPECT_EQ(site.LineAt(1)->charCount, 7u);

    site.box = {10.7f, 5.2f, 100.4f, 20.5f};
    RECT rect;
    site.GetBoxRect(rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 5);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 21);

    site.dirty = 0;
    site.Clear();
    EXPECT_EQ(site.dirty, 1);
    EXPECT_EQ(site.LineCount(), 0);
}

// Lines added in any order, with first characters met again: the site holds
// what a plain list does (a line with the same first character takes the new
// fields, any other is appended), whether the lines rise, fall or repeat,
// and after the lines went through a parameter set.
TEST(TextSite, LinesAddedInAnyOrderMatchAPlainList)
{
    const std::vector<std::vector<DWORD>> orders = {
        {0, 10, 20, 30, 10, 30, 0, 40}, // rising, then replacing
        {30, 20, 10, 20, 30, 5, 5, 50}, // falling from the start
        {0, 10, 5, 10, 5, 0, 60, 5},    // out of order in the middle
        {7, 7, 7},                      // one line over and over
    };
    for (const std::vector<DWORD>& order : orders) {
        for (bool throughSet : {false, true}) {
            CZorTextParagraphSite site;
            std::vector<CZorTextParagraphLine> plain;
            auto add = [&](DWORD first, DWORD count) {
                site.AddLine(Line(first, count));
                bool found = false;
                for (CZorTextParagraphLine& present : plain)
                    if (present.firstChar == first) {
                        present = Line(first, count);
                        found = true;
                    }
                if (!found) plain.push_back(Line(first, count));
            };
            DWORD count = 1;
            for (size_t i = 0; i < order.size(); ++i) {
                add(order[i], count++);
                if (throughSet && i == order.size() / 2) {
                    CQelParameterSet holder;
                    ASSERT_EQ(site.Save(holder), 1);
                    CZorTextParagraphSite loaded;
                    ASSERT_EQ(loaded.Load(holder), 1);
                    site = loaded;
                }
            }
            ASSERT_EQ(site.LineCount(), int(plain.size()))
                << "order starting " << order[0] << (throughSet ? ", through a set" : "");
            for (size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(site.LineAt(int(i))->firstChar, plain[i].firstChar) << i;
                EXPECT_EQ(site.LineAt(int(i))->charCount, plain[i].charCount) << i;
            }
        }
    }
}

// Boxes read back as they were set, whether offsets and first-on-line flags
// come before, after or between plain boxes, replaced or appended, and after
// the site went through a copy, a swap and a parameter set.
TEST(TextSite, CharacterBoxesKeepEveryField)
{
    const std::vector<std::vector<CZorTextCharBox>> cases = {
        {{0, 4, 0, 1}, {4, 9, 0, 0}, {9, 12, 0, 0}},          // no offsets
        {{0, 4, 2.5f, 1}, {4, 9, 2.5f, 0}, {9, 12, 2.5f, 0}}, // every box offset
        {{0, 4, 0, 1}, {4, 9, 0, 0}, {9, 12, 3.25f, 0}},      // an offset after plain boxes
        {{0, 4, 0, 0}, {4, 9, -1.5f, 1}, {9, 12, 0, 0}, {12, 15, 0, 1}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        const std::vector<CZorTextCharBox>& boxes = cases[c];
        CZorTextParagraphSite site;
        // Every box is first appended as a plain one, then replaced.
        for (size_t i = 0; i < boxes.size(); ++i)
            site.SetCharBox(int(i), CZorTextCharBox{});
        for (size_t i = boxes.size(); i-- > 0;)
            site.SetCharBox(int(i), boxes[i]);
        CZorTextParagraphSite swapped;
        swapped.Swap(site);
        const CZorTextParagraphSite copied(swapped);
        CQelParameterSet holder;
        ASSERT_EQ(swapped.Save(holder), 1);
        CZorTextParagraphSite loaded;
        ASSERT_EQ(loaded.Load(holder), 1);
        for (const CZorTextParagraphSite* back :
             std::initializer_list<const CZorTextParagraphSite*>{&copied, &loaded}) {
            ASSERT_EQ(back->CharBoxCount(), int(boxes.size())) << c;
            for (size_t i = 0; i < boxes.size(); ++i) {
                const CZorTextCharBox box = back->CharBoxAt(int(i));
                EXPECT_EQ(box.left, boxes[i].left) << c << " " << i;
                EXPECT_EQ(box.right, boxes[i].right) << c << " " << i;
                EXPECT_EQ(box.alignmentOffset, boxes[i].alignmentOffset) << c << " " << i;
                EXPECT_EQ(box.firstOnLine, boxes[i].firstOnLine) << c << " " << i;
            }
            EXPECT_EQ(back->CharBoxAt(99).alignmentOffset, boxes.back().alignmentOffset); // the last box
        }
    }
}

TEST(TextSite, SitesRoundTripThroughParameterSets)
{
    CZorTextDocumentSite document;
    CZorTextParagraphSite site;
    site.box = {1, 2, 3, 4};
    site.SetCharBox(0, CZorTextCharBox{1, 2, 0.5f, 1});
    site.bulletBoundaries = {1.5f, 7.25f};
    site.bulletAscent = 9;
    site.spaceBefore = 10;
    site.spaceAfter = 11;
    site.dirty = 0;
    site.AddLine(Line(0, 4, 2));
    document.SetParagraphSite(2, site); // grows to three copies
    EXPECT_EQ(document.ParagraphSiteCount(), 3);
    document.extentRight = 10.4f;
    document.extentBottom = 20.6f;

    CQelParameterSet set;
    ASSERT_EQ(document.Save(set), 1);
    CZorTextDocumentSite loaded;
    ASSERT_EQ(loaded.Load(set), 1);
    ASSERT_EQ(loaded.ParagraphSiteCount(), 3);
    const CZorTextParagraphSite& back = *loaded.ParagraphSiteAt(2);
    EXPECT_EQ(back.box.right, 3.0f);
    EXPECT_EQ(back.CharBoxAt(0).alignmentOffset, 0.5f);
    EXPECT_EQ(back.bulletBoundaries, site.bulletBoundaries);
    EXPECT_EQ(back.bulletAscent, 9);
    EXPECT_EQ(back.spaceAfter, 11);
    EXPECT_EQ(back.dirty, 0);
    ASSERT_EQ(back.LineCount(), 1);
    EXPECT_EQ(back.LineAt(0)->top, 2.0f);
    EXPECT_EQ(back.LineAt(0)->overhang, 0.0f); // not saved
    RECT extent;
    loaded.GetExtentRect(extent);
    EXPECT_EQ(extent.right, 10);
    EXPECT_EQ(extent.bottom, 21);
}

TEST(TextSite, FilledExtentNeedsALineWithCharacters)
{
    CZorTextDocumentSite document;
    RECT rect{};
    document.ParagraphSiteAt(0)->AddLine(Line(0, 0));
    EXPECT_EQ(document.GetFilledExtentRect(rect), 0);
    CZorTextParagraphSite site;
    site.box = {0, 0, 40.7f, 30.2f};
    site.AddLine(Line(0, 3));
    document.InsertParagraphSite(0, site);
    ASSERT_EQ(document.GetFilledExtentRect(rect), 1);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(rect.bottom, 30);
    document.EraseParagraphSite(5); // nothing
    document.EraseParagraphSite(0);
    EXPECT_EQ(document.ParagraphSiteCount(), 1);
}

} // namespace
