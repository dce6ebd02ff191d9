#include "text/fonts/glyphcoverage.h"

#include "text/fonts/fontmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Segment
{
    WORD start, end, delta;
    std::vector<WORD> glyphs; // empty: no glyph array (range offset 0)
};

void Put(std::vector<BYTE>& b, WORD w)
{
    b.push_back(BYTE(w >> 8));
    b.push_back(BYTE(w));
}

void PutAt(std::vector<BYTE>& b, size_t at, DWORD v)
{
    b[at] = BYTE(v >> 24);
    b[at + 1] = BYTE(v >> 16);
    b[at + 2] = BYTE(v >> 8);
    b[at + 3] = BYTE(v);
}

// A format-4 subtable of the segments (the closing 0xFFFF segment added).
std::vector<BYTE> Format4(std::vector<Segment> segments)
{
    segments.push_back(Segment{0xFFFF, 0xFFFF, 1, {}});
    const WORD n = WORD(segments.size());
    std::vector<BYTE> b;
    Put(b, 4);
    Put(b, 0); // length, unread
    Put(b, 0);
    Put(b, WORD(2 * n));
    Put(b, 0);
    Put(b, 0);
    Put(b, 0);
    for (const Segment& s : segments)
        Put(b, s.end);
    Put(b, 0);
    for (const Segment& s : segments)
        Put(b, s.start);
    for (const Segment& s : segments)
        Put(b, s.delta);
    WORD arrayIndex = 0;
    for (WORD i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        Put(b, s.glyphs.empty() ? WORD(0) : WORD(2 * (n - i) + 2 * arrayIndex));
        arrayIndex = WORD(arrayIndex + s.glyphs.size());
    }
    for (const Segment& s : segments)
        for (WORD g : s.glyphs)
            Put(b, g);
    return b;
}

struct Subtable
{
    WORD platform, encoding;
    std::vector<BYTE> bytes;
};

std::vector<BYTE> Cmap(const std::vector<Subtable>& subtables)
{
    std::vector<BYTE> b;
    Put(b, 0);
    Put(b, WORD(subtables.size()));
    for (const Subtable& s : subtables) {
        Put(b, s.platform);
        Put(b, s.encoding);
        Put(b, 0);
        Put(b, 0);
    }
    for (size_t i = 0; i < subtables.size(); ++i) {
        PutAt(b, 4 + 8 * i + 4, DWORD(b.size()));
        b.insert(b.end(), subtables[i].bytes.begin(), subtables[i].bytes.end());
    }
    return b;
}

struct Bitmap
{
    std::vector<BYTE> bits = std::vector<BYTE>(ZorCoverageBytes, 0);
    bool Has(unsigned u) const { return (bits[u / 8] & (0x80u >> (u % 8))) != 0; }
};

Bitmap Parse(const std::vector<BYTE>& cmap, const std::set<WORD>* blank = nullptr)
{
    Bitmap b;
    ParseCmapTable(cmap.data(), cmap.size(), blank, b.bits.data());
    return b;
}

} // namespace

TEST(GlyphCoverage, CharacterMapsGiveTheirCodes)
{
    // A symbol map covers the codes 0x20-0xFF and nothing beyond.
    const Bitmap symbol = Parse(Cmap({{3, 0, Format4({{0xF020, 0xF0FF, 0, {}}})}}));
    EXPECT_TRUE(symbol.Has(0x41));
    EXPECT_TRUE(symbol.Has(0xFF));
    EXPECT_FALSE(symbol.Has(0x1F));
    EXPECT_FALSE(symbol.Has(0x100));
    EXPECT_FALSE(symbol.Has(0x200));
    EXPECT_FALSE(symbol.Has(0x4E00));

    // A Unicode map: a segment without glyph array (glyph = code + delta),
    // one with an array whose 0 entries are missing; other platforms and
    // encodings do not count.
    const std::vector<BYTE> unicode =
        Cmap({{1, 0, Format4({{0x30, 0x39, 0, {}}})},
              {3, 1, Format4({{0x41, 0x43, 10, {}}, {0x61, 0x63, 0, {5, 0, 7}}})},
              {3, 10, Format4({{0x4E00, 0x4E01, 0, {}}})}});
    const Bitmap plain = Parse(unicode);
    for (unsigned u : {0x41u, 0x42u, 0x43u, 0x61u, 0x63u})
        EXPECT_TRUE(plain.Has(u)) << u;
    for (unsigned u : {0x62u, 0x30u, 0x4E00u, 0x44u})
        EXPECT_FALSE(plain.Has(u)) << u;
    // With a blank set: 'B' maps to glyph 0x4C, whose outline is empty.
    const std::set<WORD> blank = {0x42 + 10};
    const Bitmap withBlank = Parse(unicode, &blank);
    EXPECT_TRUE(withBlank.Has(0x41));
    EXPECT_FALSE(withBlank.Has(0x42));
    EXPECT_TRUE(withBlank.Has(0x43));
}

TEST(GlyphCoverage, DamagedCharacterMapsCoverNoMoreThanTheyHold)
{
    std::vector<BYTE> table = Cmap({{3, 1, Format4({{0x41, 0x5A, 0, {}}, {0x61, 0x62, 0, {5, 6}}})}});
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        unsigned covered; // a code still covered, 0 for none
    };
    std::vector<Case> cases;
    {
        std::vector<BYTE> b = table;
        b[3] = 200; // 200 encoding records in a table holding one
        cases.push_back({"records past the end", b, 0x41});
    }
    {
        std::vector<BYTE> b = table;
        PutAt(b, 8, 0x00FFFFF0); // the subtable beyond the table
        cases.push_back({"a subtable beyond the table", b, 0});
    }
    {
        std::vector<BYTE> b = table;
        b[12 + 6] = 0x7F; // segment arrays far longer than the table
        cases.push_back({"segments beyond the table", b, 0});
    }
    {
        std::vector<BYTE> b(table.begin(), table.end() - 2); // the last glyph-array entry cut off
        cases.push_back({"a glyph array cut short", b, 0x61});
    }
    {
        std::vector<BYTE> b = table;
        b.resize(12 + 4); // the subtable's header cut off
        cases.push_back({"a cut subtable", b, 0});
    }
    cases.push_back({"an empty table", {}, 0});
    for (const Case& c : cases) {
        const Bitmap b = Parse(c.bytes);
        if (c.covered) {
            EXPECT_TRUE(b.Has(c.covered)) << c.what;
        }
        int set = 0;
        for (unsigned u = 0; u < 0x10000; ++u)
            set += b.Has(u);
        EXPECT_LE(set, 26 + 2 + 1) << c.what; // the letters, a and b, the closing U+FFFF
        if (!c.covered) {
            EXPECT_EQ(set, 0) << c.what;
        }
    }
    // The cut glyph array keeps the code whose entry is there.
    const Bitmap cut = Parse(cases[3].bytes);
    EXPECT_TRUE(cut.Has(0x61));
    EXPECT_FALSE(cut.Has(0x62));
}

TEST(GlyphCoverage, BlankGlyphsAreEmptyOutlinesThatDrawNothingOnPurpose)
{
    std::vector<BYTE> head(54, 0);
    // Short offsets: glyphs 1 and 3 are empty; glyph 3 is a space.
    std::vector<BYTE> loca;
    for (WORD w : {0, 10, 10, 20, 20})
        Put(loca, w);
    std::set<WORD> out;
    ASSERT_TRUE(BlankGlyphsFromTables(head.data(), head.size(), loca.data(), loca.size(), {3}, out));
    EXPECT_EQ(out, (std::set<WORD>{1}));
    // Long offsets.
    head[51] = 1;
    std::vector<BYTE> longLoca;
    for (WORD w : {0, 0, 0, 40, 0, 40})
        Put(longLoca, w);
    ASSERT_TRUE(BlankGlyphsFromTables(head.data(), head.size(), longLoca.data(), longLoca.size(), {}, out));
    EXPECT_EQ(out, (std::set<WORD>{1}));
    EXPECT_FALSE(BlankGlyphsFromTables(head.data(), 50, loca.data(), loca.size(), {}, out));
    EXPECT_EQ(BlankCharacters().size(), 59u);
}

TEST(GlyphCoverage, InstalledFacesFromTheirOwnMaps)
{
    std::vector<BYTE> arial, cjk, tooLong;
    ASSERT_TRUE(BuildCoverage(CQelStringW(u"Arial"), arial));
    ASSERT_TRUE(BuildCoverage(CQelStringW(u"Noto Sans CJK JP"), cjk));
    ASSERT_EQ(arial.size(), size_t(ZorCoverageBytes));
    auto has = [](const std::vector<BYTE>& b, unsigned u) { return (b[u / 8] & (0x80u >> (u % 8))) != 0; };
    EXPECT_TRUE(has(arial, u'A'));
    EXPECT_TRUE(has(arial, u' ')); // an empty outline that is meant to be
    EXPECT_FALSE(has(arial, 0x4E00));
    EXPECT_TRUE(has(cjk, 0x4E00));
    // A name that no GDI font can hold covers nothing.
    ASSERT_TRUE(BuildCoverage(CQelStringW(u"A face name of thirty-two units!"), tooLong));
    EXPECT_FALSE(has(tooLong, u'A'));

    // Through the registry: a symbol face is asked about its private-use
    // codes by their low byte.
    CZorTextFontManager& manager = *TextFontManagerObject();
    ASSERT_TRUE(manager.AddFace(u"Wingdings"));
    const int wingdings = manager.FindFace(u"Wingdings");
    EXPECT_TRUE(FaceCoversChar(wingdings, 0xF0FC));
    EXPECT_TRUE(FaceCoversChar(wingdings, 0xF041));
    EXPECT_FALSE(FaceCoversChar(wingdings, 0xF01F));
    // Codes whose low byte is no character of the stand-in's own map (0x97
    // is a control code) are covered by what they stand for: the round
    // bullet of Wingdings 2, the triangles of Wingdings 3.
    EXPECT_TRUE(FaceCoversChar(wingdings, 0xF09F));
    for (const char16_t* face : {u"Wingdings 2", u"Wingdings 3"}) {
        ASSERT_TRUE(manager.AddFace(face));
        const int index = manager.FindFace(face);
        EXPECT_TRUE(FaceCoversChar(index, 0xF097)) << index;
        EXPECT_TRUE(FaceCoversChar(index, 0xF07D)) << index;
    }
    // A face of text answers no symbol code it lacks.
    EXPECT_FALSE(has(arial, 0x97));
}
