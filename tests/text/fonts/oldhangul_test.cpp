#include "text/fonts/oldhangul.h"

#include "platform/gdiplus/gdi.h"
#include "text/fonts/textfont.h"
#include "text/model/jamoblock.h"
#include "text/model/textbrush.h"
#include "text/model/textdocument.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Old-Hangul handling on or off for the scope.
class ScopedOldHangul
{
public:
    explicit ScopedOldHangul(bool off) : m_was(IsOldHangulOff()) { SetOldHangulOff(off); }
    ~ScopedOldHangul() { SetOldHangulOff(m_was); }
    ScopedOldHangul(const ScopedOldHangul&) = delete;
    ScopedOldHangul& operator=(const ScopedOldHangul&) = delete;

private:
    bool m_was;
};

std::vector<std::u16string> Runs(const std::u16string& text, bool units = false)
{
    CZorTextOldHangulChecker checker;
    checker.SetText(text.data(), int(text.size()));
    std::vector<std::u16string> out;
    CQelStringW segment;
    while ((units ? checker.NextUnit(segment) : checker.NextRun(segment)) > 0)
        out.emplace_back(segment.GetString(), size_t(segment.GetLength()));
    return out;
}

// A composition table: two leading jamo, one vowel, a trailing list of
// "none" and one consonant; two leading groups.
std::vector<BYTE> Table()
{
    std::vector<BYTE> t = {0, 1, 0, 0, // version
                           2, 1, 2,    // nL nV nT
                           2, 1, 1};   // gL gV gT
    auto word = [&t](WORD w) {
        t.push_back(BYTE(w >> 8));
        t.push_back(BYTE(w));
    };
    word(0x1100); // leading codes
    word(0x1112);
    word(0x119E); // vowel codes
    word(0x0000); // trailing codes: none, then nieun
    word(0x11AB);
    word(100); // leading base glyphs
    word(200);
    word(300); // vowel base glyph
    word(400); // trailing base glyphs
    word(500);
    t.push_back(0); // leading groups
    t.push_back(1);
    t.push_back(0); // vowel group
    t.push_back(0); // trailing groups
    t.push_back(0);
    t.insert(t.end(), {1, 2}); // leading offsets per group triple
    t.insert(t.end(), {3, 4}); // vowel offsets
    t.insert(t.end(), {5, 6}); // trailing offsets
    return t;
}

} // namespace

TEST(OldHangul, JamoRanges)
{
    for (WCHAR u : {0x1100, 0x11FF, 0xA960, 0xA97C, 0xD7B0, 0xD7C6, 0xD7CB, 0xD7FB})
        EXPECT_TRUE(IsHangulJamo(u)) << int(u);
    for (WCHAR u : {0x10FF, 0x1200, 0xA97D, 0xD7C7, 0xD7CA, 0xD7FC, 0xAC00, 0x41})
        EXPECT_FALSE(IsHangulJamo(u)) << int(u);
}

TEST(OldHangul, ScanningYieldsBlocksAndOrdinaryRuns)
{
    const ScopedOldHangul on(false);
    EXPECT_EQ(Runs(u"A\u1100\u1161B"), (std::vector<std::u16string>{u"A", u"\u1100\u1161", u"B"}));
    // A block of three, then ordinary text up to the next jamo.
    EXPECT_EQ(Runs(u"xy\u1112\u119E\u11ABz\u1100"),
              (std::vector<std::u16string>{u"xy", u"\u1112\u119E\u11AB", u"z", u"\u1100"}));
    // A backslash is delivered as it is, never as a yen sign.
    EXPECT_EQ(Runs(u"C:\\x"), (std::vector<std::u16string>{u"C:\\x"}));
    EXPECT_EQ(Runs(u"ab\u1100\u1161", true), (std::vector<std::u16string>{u"a", u"b", u"\u1100\u1161"}));
    EXPECT_TRUE(Runs(u"").empty());
    {
        const ScopedOldHangul off(true);
        EXPECT_EQ(Runs(u"\u1100\u1161", true), (std::vector<std::u16string>{u"\u1100", u"\u1161"}));
        EXPECT_EQ(Runs(u"A\u1100\u1161"), (std::vector<std::u16string>{u"A\u1100\u1161"}));
    }
    CZorTextOldHangulChecker checker;
    const std::u16string text = u"a\u1112\u119E\u11AB";
    checker.SetText(text.data(), int(text.size()));
    EXPECT_EQ(checker.UnitAt(1), 1);
    EXPECT_EQ(checker.GetUnitLength(), 3);
    EXPECT_EQ(checker.UnitAt(0), 0);
    EXPECT_EQ(checker.GetUnitLength(), 1);
    EXPECT_EQ(checker.UnitAt(9), 4);
}

TEST(OldHangul, CompositionTableGivesThreeGlyphsPerBlock)
{
    CZorTextOldHangulChecker checker;
    const std::vector<BYTE> table = Table();
    ASSERT_TRUE(checker.ReadCompositionTable(table.data(), table.size()));
    EXPECT_TRUE(checker.IsLoaded());
    EXPECT_EQ(checker.GetVersion(), 0x00010000u);
    WORD glyphs[3];
    // Group triple (1, 0, 1): leading offset 2 + base 200, vowel 4 + 300,
    // trailing 6 + 500.
    ASSERT_TRUE(checker.ComposeGlyphs(0x1112, 0x119E, 0x11AB, glyphs));
    EXPECT_EQ(glyphs[0], 202);
    EXPECT_EQ(glyphs[1], 304);
    EXPECT_EQ(glyphs[2], 506);
    ASSERT_TRUE(checker.ComposeGlyphs(0x1100, 0x119E, 0, glyphs)); // no trailing consonant
    EXPECT_EQ(glyphs[0], 101);
    EXPECT_EQ(glyphs[2], 405);
    EXPECT_FALSE(checker.ComposeGlyphs(0x115F, 0x1160, 0, glyphs)); // fillers only
    EXPECT_FALSE(checker.ComposeGlyphs(0x1103, 0x119E, 0, glyphs)); // not in the table
}

TEST(OldHangul, DamagedTablesAreRejectedAndLeaveNothing)
{
    const std::vector<BYTE> good = Table();
    std::vector<BYTE> longer = good, shorter = good, badGroup = good,
                      noOffsets(good.begin(), good.begin() + 10);
    longer.push_back(0);
    shorter.pop_back();
    badGroup[good.size() - 6 - 5 + 1] = 2; // the second leading group beyond the two groups
    struct Case
    {
        const char* what;
        const std::vector<BYTE>* bytes;
    } cases[] = {{"a byte too many", &longer},
                 {"a byte short", &shorter},
                 {"a group beyond its count", &badGroup},
                 {"the header alone", &noOffsets}};
    for (const Case& c : cases) {
        CZorTextOldHangulChecker checker;
        ASSERT_TRUE(checker.ReadCompositionTable(good.data(), good.size()));
        EXPECT_FALSE(checker.ReadCompositionTable(c.bytes->data(), c.bytes->size())) << c.what;
        EXPECT_FALSE(checker.IsLoaded()) << c.what;
        WORD glyphs[3];
        EXPECT_FALSE(checker.ComposeGlyphs(0x1112, 0x119E, 0x11AB, glyphs)) << c.what;
    }
}

TEST(OldHangul, ATableIsLoadedOncePerFace)
{
    // The installed faces carry no composition table: the first load fails,
    // the same face again is answered from what is held.
    CZorTextOldHangulChecker checker;
    LOGFONTW font{};
    font.lfHeight = -20;
    std::u16string face = u"Noto Sans CJK KR";
    face.copy(font.lfFaceName, face.size());
    EXPECT_EQ(checker.LoadCompositionTable(font), E_FAIL);
    EXPECT_FALSE(checker.IsLoaded());
    EXPECT_EQ(checker.LoadCompositionTable(font), S_FALSE);
    std::u16string other = u"NanumGothic";
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), 0);
    other.copy(font.lfFaceName, other.size());
    EXPECT_EQ(checker.LoadCompositionTable(font), E_FAIL);
    EXPECT_TRUE(checker.GetFaceName().IsEqual(u"NanumGothic"));
}

TEST(OldHangul, CaretRangesCoverWholeBlocks)
{
    const ScopedOldHangul on(false);
    CZorTextString string;
    CZorTextDocument document(&string);
    const std::u16string text = u"a\u1112\u119E\u11ABb";
    string.InsertText(string.Length() - 1, text.data(), int(text.size()), CZorTextFont(), CZorTextBrush(), 0);
    document.AdjustLength(0, int(text.size()));
    JamoRange range;
    JamoBlockRange(&document, range, &string, 1, true);
    EXPECT_EQ(range.start.offset, 1);
    EXPECT_EQ(range.end.offset, 4);
    // Inside the block: the paragraph is walked to the block around it.
    JamoBlockRange(&document, range, &string, 2, false);
    EXPECT_EQ(range.start.offset, 1);
    EXPECT_EQ(range.end.offset, 4);
    // Not a jamo, or no document: the empty range at the position.
    JamoBlockRange(&document, range, &string, 0, false);
    EXPECT_EQ(range.start.offset, 0);
    EXPECT_EQ(range.end.offset, 0);
    JamoBlockRange(nullptr, range, &string, 2, true);
    EXPECT_EQ(range.end.offset, 2);
}
