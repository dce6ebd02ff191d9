// Faces, shaped glyphs and GDI fonts of the drawing layer, checked with the
// faces the font rules map (Arial to Liberation Sans, Symbol to DejaVu Sans)
// and the installed East Asian faces.
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/fontsetup.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/glyphrun.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/text.h"
#include "platform/win/dc.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

constexpr ARGB kFontTextWhite = 0xFFFFFFFF, kFontTextBlack = 0xFF000000;

struct FontTextCanvas
{
    Bitmap bitmap;
    std::unique_ptr<Graphics> g;
    FontTextCanvas(int w, int h) : bitmap(w, h), g(Graphics::FromImage(&bitmap)) { g->Clear(kFontTextWhite); }
    bool Dark(int x, int y)
    {
        g->Flush();
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return RedOf(c) < 128;
    }
    // Inked box: x0, y0, x1, y1 (inclusive); x0 > x1 when nothing is inked.
    Rect Ink()
    {
        int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
        for (UINT y = 0; y < bitmap.GetHeight(); ++y)
            for (UINT x = 0; x < bitmap.GetWidth(); ++x)
                if (Dark(int(x), int(y))) {
                    x0 = std::min(x0, int(x));
                    y0 = std::min(y0, int(y));
                    x1 = std::max(x1, int(x));
                    y1 = std::max(y1, int(y));
                }
        return Rect{x0, y0, x1, y1};
    }
};

// A device context over a cairo image of its own.
struct ImageDc
{
    cairo_surface_t* surface;
    cairo_t* cr;
    HDC dc;
    ImageDc(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)),
          dc(QelCreateDeviceContext(cr, w, h))
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~ImageDc()
    {
        QelDeleteDeviceContext(dc);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    uint32_t At(int x, int y)
    {
        cairo_surface_flush(surface);
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
};

std::vector<Detail::PlacedGlyph> Place(const char16_t* family, const std::u16string& text, int flags,
                                       const std::vector<PointF>& positions)
{
    const Detail::FacePtr face = Detail::MatchFace(family, false, false);
    EXPECT_TRUE(face);
    std::vector<Detail::PlacedGlyph> out;
    if (face) {
        EXPECT_TRUE(Detail::PlaceGlyphs(*face, 20, reinterpret_cast<const WORD*>(text.data()),
                                        int(text.size()), positions.data(), flags, out));
    }
    return out;
}

} // namespace

TEST(Faces, RulesGiveWindowsFacesTheirMetricCompatibleStandIns)
{
    // The design metrics that line heights of documents were made with.
    struct Case
    {
        const char16_t* family;
        WORD em, ascent, descent, spacing;
    } cases[] = {
        {u"Arial", 2048, 1854, 434, 2355},
        {u"Times New Roman", 2048, 1825, 443, 2355},
        {u"Calibri", 2048, 1950, 550, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family, c.family + std::char_traits<char16_t>::length(c.family)));
        const FontFamily family(c.family);
        ASSERT_TRUE(family.IsAvailable());
        EXPECT_EQ(family.GetEmHeight(FontStyleRegular), c.em);
        EXPECT_EQ(family.GetCellAscent(FontStyleRegular), c.ascent);
        EXPECT_EQ(family.GetCellDescent(FontStyleRegular), c.descent);
        EXPECT_EQ(family.GetLineSpacing(FontStyleRegular), c.spacing);
    }
    EXPECT_EQ(FontFamily(u"No Such Family 1234").GetEmHeight(FontStyleRegular), 0);
}

TEST(Faces, MeasureStringIsTheAdvanceAndTheLineSpacing)
{
    const FontFamily arial(u"Arial");
    const Font font(&arial, 20, FontStyleRegular, Unit::Pixel);
    FontTextCanvas c(10, 10);
    StringFormat typographic = StringFormat::GenericTypographic();
    RectF box;
    // "A" advances 1366 units of 2048; the line is 2355 units high.
    ASSERT_EQ(c.g->MeasureString(u"A", 1, &font, RectF{}, &typographic, &box), Status::Ok);
    EXPECT_NEAR(box.Width, 1366 * 20.0 / 2048, 0.01);
    EXPECT_NEAR(box.Height, 2355 * 20.0 / 2048, 0.01);
    // Trailing spaces count only when asked.
    RectF trimmed, spaced;
    ASSERT_EQ(c.g->MeasureString(u"A  ", 3, &font, RectF{}, &typographic, &trimmed), Status::Ok);
    typographic.SetFormatFlags(typographic.GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces);
    ASSERT_EQ(c.g->MeasureString(u"A  ", 3, &font, RectF{}, &typographic, &spaced), Status::Ok);
    EXPECT_NEAR(trimmed.Width, box.Width, 0.01);
    EXPECT_NEAR(spaced.Width, box.Width + 2 * 569 * 20.0 / 2048, 0.01);
    // A vertical format turns the box.
    typographic.SetFormatFlags(StringFormatFlagsDirectionVertical);
    RectF turned;
    ASSERT_EQ(c.g->MeasureString(u"A", 1, &font, RectF{}, &typographic, &turned), Status::Ok);
    EXPECT_NEAR(turned.Width, box.Height, 0.01);
    EXPECT_NEAR(turned.Height, box.Width, 0.01);
}

TEST(DriverStrings, EachCharacterIsDrawnAtItsOwnPosition)
{
    const FontFamily arial(u"Arial");
    const Font font(&arial, 20, FontStyleRegular, Unit::Pixel);
    SolidBrush black(kFontTextBlack);
    FontTextCanvas c(80, 30);
    const WORD text[] = {'I', 'I'};
    const PointF at[] = {{10, 22}, {50, 22}};
    ASSERT_EQ(c.g->DrawDriverString(text, 2, &font, &black, at, DriverStringOptionsCmapLookup), Status::Ok);
    bool first = false, second = false, between = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            first |= x >= 10 && x < 16 && c.Dark(x, y);
            second |= x >= 50 && x < 56 && c.Dark(x, y);
            between |= x >= 20 && x < 46 && c.Dark(x, y);
        }
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(between);

    // The cells: from the first position to the last advance, ascent over
    // descent around the baseline.
    RectF cells;
    ASSERT_EQ(c.g->MeasureDriverString(text, 2, &font, at, DriverStringOptionsCmapLookup, nullptr, &cells),
              Status::Ok);
    EXPECT_NEAR(cells.X, 10, 0.01);
    EXPECT_NEAR(cells.X + cells.Width, 50 + 569 * 20.0 / 2048, 0.01);
    EXPECT_NEAR(cells.Y, 22 - 1854 * 20.0 / 2048, 0.01);
    EXPECT_NEAR(cells.Height, (1854 + 434) * 20.0 / 2048, 0.01);
    // Realized advances place the second glyph after the first.
    ASSERT_EQ(c.g->MeasureDriverString(text, 2, &font, at,
                                       DriverStringOptionsCmapLookup | DriverStringOptionsRealizedAdvance,
                                       nullptr, &cells),
              Status::Ok);
    EXPECT_NEAR(cells.Width, 2 * 569 * 20.0 / 2048, 0.01);
}

// The face's kerning of a pair: how far it moves the second character from
// where the advances put it, in proportion to the size; nothing for pairs
// the face does not kern, halves of surrogate pairs or right-to-left text.
TEST(DriverStrings, KerningPairsMoveTheSecondCharacter)
{
    const FontFamily dejaVu(u"DejaVu Sans");
    ASSERT_TRUE(dejaVu.IsAvailable());
    const Font large(&dejaVu, 100, FontStyleRegular, Unit::Pixel);
    const Font small(&dejaVu, 50, FontStyleRegular, Unit::Pixel);
    FontTextCanvas c(10, 10);
    float av = 0, half = 0;
    ASSERT_EQ(c.g->MeasureKerning(u'A', u'V', &large, &av), Status::Ok);
    EXPECT_LT(av, -2.0f);
    ASSERT_EQ(c.g->MeasureKerning(u'A', u'V', &small, &half), Status::Ok);
    EXPECT_NEAR(half, av / 2, 0.01);
    const std::pair<WCHAR, WCHAR> unkerned[] = {
        {u'H', u'H'}, {0xD83D, 0xDE00}, {0x05D0, 0x05D1}, {u'A', 0x05D0}};
    for (const auto& [first, second] : unkerned) {
        float kerning = 1;
        ASSERT_EQ(c.g->MeasureKerning(first, second, &large, &kerning), Status::Ok);
        EXPECT_EQ(kerning, 0.0f) << int(first) << " " << int(second);
    }
    float unused = 0;
    EXPECT_EQ(c.g->MeasureKerning(u'A', u'V', nullptr, &unused), Status::InvalidArgument);
}

TEST(DriverStrings, ComplexTextIsShapedInsideTheGivenPositions)
{
    const int cmap = Detail::kDriverCmapLookup;
    // Arabic beh beh: joined forms, laid out leftwards from the leftmost
    // position (the second character's glyph comes first).
    const Detail::FacePtr dejavu = Detail::MatchFace(u"DejaVu Sans", false, false);
    ASSERT_TRUE(dejavu);
    const auto arabic = Place(u"DejaVu Sans", u"\x0628\x0628", cmap, {{100, 50}, {110, 50}});
    ASSERT_EQ(arabic.size(), 2u);
    EXPECT_EQ(arabic[0].unit, 1);
    EXPECT_NEAR(arabic[0].x, 100, 0.01);
    EXPECT_NE(arabic[0].index, dejavu->Glyph(0x0628)); // a final form, not the isolated one
    EXPECT_NE(arabic[1].index, dejavu->Glyph(0x0628));

    // A combining mark sits on its base, at the base's position (q with an
    // acute has no precomposed character).
    const auto marked = Place(u"DejaVu Sans", u"q\x0301x", cmap, {{10, 50}, {99, 50}, {30, 50}});
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[1].unit, 0);
    EXPECT_LT(marked[1].x, 30);
    EXPECT_NEAR(marked[2].x, 30, 0.01);

    // Old Hangul: a leading consonant, the vowel arae-a and a trailing
    // consonant form one cluster at the block's position.
    const auto block = Place(u"Noto Sans CJK KR", u"\x1100\x119E\x11A8", cmap, {{5, 50}, {60, 50}, {90, 50}});
    ASSERT_FALSE(block.empty());
    for (const auto& g : block) {
        EXPECT_EQ(g.unit, 0);
        EXPECT_LT(g.x, 40);
    }
}

// Each placement is shaped on its own: what was placed before (right to
// left, symbol codes, vertical text) leaves nothing behind.
TEST(DriverStrings, EachPlacementIsShapedAfreshWhateverCameBefore)
{
    const int cmap = Detail::kDriverCmapLookup;
    struct Case
    {
        const char16_t* face;
        std::u16string text;
        int flags;
    } cases[] = {
        {u"DejaVu Sans", u"fix q\x0301", cmap},
        {u"DejaVu Sans", u"ab \x0628\x0628 \x0628", cmap},
        {u"Wingdings 3", u"\xF07D\xF084", cmap},
        {u"Noto Sans CJK JP", u"\x4E00l\x3042", cmap | Detail::kDriverVertical},
        {u"Noto Sans CJK KR", u"\x1100\x119E\x11A8\xAC00", cmap | Detail::kDriverRealizedAdvance},
    };
    auto placeCase = [](const Case& c) {
        std::vector<PointF> at;
        for (size_t i = 0; i < c.text.size(); ++i)
            at.push_back(PointF{float(10 + 17 * i), 40});
        return Place(c.face, c.text, c.flags, at);
    };
    std::vector<std::vector<Detail::PlacedGlyph>> first;
    for (const Case& c : cases)
        first.push_back(placeCase(c));
    // Again, in the other order.
    for (size_t n = std::size(cases); n-- > 0;) {
        const auto again = placeCase(cases[n]);
        ASSERT_EQ(again.size(), first[n].size()) << n;
        ASSERT_FALSE(again.empty()) << n;
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(again[i].index, first[n][i].index) << n << " " << i;
            EXPECT_EQ(again[i].unit, first[n][i].unit) << n << " " << i;
            EXPECT_EQ(again[i].turn, first[n][i].turn) << n << " " << i;
            EXPECT_DOUBLE_EQ(again[i].x, first[n][i].x) << n << " " << i;
            EXPECT_DOUBLE_EQ(again[i].y, first[n][i].y) << n << " " << i;
        }
    }
    // The right-to-left words came out leftwards, the vertical ideograph upright.
    ASSERT_EQ(first[1].size(), 7u);
    EXPECT_EQ(first[1][3].unit, 6);
    EXPECT_EQ(first[3][0].turn, Detail::GlyphTurn::Vertical);
}

// Shaped text is kept per face: the same text placed again elsewhere comes
// out moved and nothing else, and neither its direction nor a longer or
// shorter text shares what was kept.
TEST(DriverStrings, KeptShapingFollowsTheTextExactly)
{
    const int cmap = Detail::kDriverCmapLookup;
    auto at = [](size_t n, float x, float y) {
        std::vector<PointF> out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(PointF{x + float(15 * i), y});
        return out;
    };
    const std::u16string mixed = u"\x4E00l\x3042";
    for (int round = 0; round < 2; ++round) {
        const auto across = Place(u"Noto Sans CJK JP", mixed, cmap, at(3, 10, 40));
        const auto down = Place(u"Noto Sans CJK JP", mixed, cmap | Detail::kDriverVertical, at(3, 10, 40));
        const auto moved = Place(u"Noto Sans CJK JP", mixed, cmap, at(3, 110, 47));
        ASSERT_EQ(across.size(), 3u);
        ASSERT_EQ(down.size(), 3u);
        ASSERT_EQ(moved.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(across[i].turn, Detail::GlyphTurn::Upright) << i;
            EXPECT_EQ(moved[i].index, across[i].index) << i;
            EXPECT_DOUBLE_EQ(moved[i].x, across[i].x + 100) << i;
            EXPECT_DOUBLE_EQ(moved[i].y, across[i].y + 7) << i;
        }
        EXPECT_EQ(down[0].turn, Detail::GlyphTurn::Vertical);
        EXPECT_EQ(down[1].turn, Detail::GlyphTurn::Rotated);
    }
    // Arabic beh joins its neighbour: alone it is the isolated form, in a
    // pair and a triple the joined ones, whichever was shaped first.
    const Detail::FacePtr dejavu = Detail::MatchFace(u"DejaVu Sans", false, false);
    ASSERT_TRUE(dejavu);
    const unsigned isolated = dejavu->Glyph(0x0628);
    for (const std::u16string& text : {std::u16string(u"\x0628\x0628"), std::u16string(u"\x0628"),
                                       std::u16string(u"\x0628\x0628\x0628"), std::u16string(u"\x0628")}) {
        const auto glyphs = Place(u"DejaVu Sans", text, cmap, at(text.size(), 100, 50));
        ASSERT_EQ(glyphs.size(), text.size());
        for (const auto& g : glyphs)
            EXPECT_EQ(g.index == isolated, text.size() == 1) << text.size();
    }
}

TEST(DriverStrings, KeptShapingIsBounded)
{
    Detail::ShapedTextCache kept;
    auto shaped = [](unsigned glyph) {
        return std::make_shared<const Detail::ShapedText>(
            Detail::ShapedText{{Detail::ShapedGlyph{glyph, 0, 10, 0, 0, 0}}});
    };
    kept.Keep(u"ab", false, shaped(7));
    ASSERT_TRUE(kept.Find(u"ab", false));
    EXPECT_EQ((*kept.Find(u"ab", false))[0][0].index, 7u);
    EXPECT_FALSE(kept.Find(u"ab", true));
    EXPECT_FALSE(kept.Find(u"a", false));
    EXPECT_FALSE(kept.Find(u"abc", false));
    // Texts of a thousand units each, far more than a face keeps: the
    // first is forgotten, the last is there.
    const std::u16string block(1000, u'x');
    for (int n = 0; n < 400; ++n)
        kept.Keep(block + char16_t(0x4E00 + n), n % 2 == 1, shaped(unsigned(n)));
    EXPECT_FALSE(kept.Find(u"ab", false));
    EXPECT_FALSE(kept.Find(block + char16_t(0x4E00), false));
    const auto last = kept.Find(block + char16_t(0x4E00 + 399), true);
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)[0][0].index, 399u);
}

TEST(DriverStrings, VerticalLinesStandEastAsianUprightAndTurnTheRest)
{
    const auto glyphs = Place(u"Noto Sans CJK JP", u"\x4E00l",
                              Detail::kDriverCmapLookup | Detail::kDriverVertical, {{50, 10}, {50, 40}});
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].turn, Detail::GlyphTurn::Vertical);
    EXPECT_EQ(glyphs[1].turn, Detail::GlyphTurn::Rotated);

    // Drawn: the ideograph's stroke lies across the line, the turned "l" too.
    const FontFamily jp(u"Noto Sans CJK JP");
    const Font font(&jp, 20, FontStyleRegular, Unit::Pixel);
    SolidBrush black(kFontTextBlack);
    for (const WORD ch : {WORD(0x4E00), WORD('l')}) {
        FontTextCanvas c(60, 60);
        const PointF at{30, 10};
        ASSERT_EQ(c.g->DrawDriverString(&ch, 1, &font, &black, &at,
                                        DriverStringOptionsCmapLookup | DriverStringOptionsVertical),
                  Status::Ok);
        const Rect ink = c.Ink();
        ASSERT_LE(ink.X, ink.Width) << ch;
        EXPECT_GT(ink.Width - ink.X, 3 * (ink.Height - ink.Y)) << ch; // wider than high
        EXPECT_NEAR((ink.X + ink.Width) / 2.0, 30, 4) << ch;          // centred on the line
        EXPECT_GE(ink.Y, 10) << ch;                                   // below the top of the cell
    }
}

// Stacked letters: every character upright, Latin as East Asian, centred on
// its position's x with its cell's top at the position; one after another,
// each a cell of the face's height below the one before.
TEST(DriverStrings, StackedLettersStandEveryCharacterUpright)
{
    const int stacked = Detail::kDriverCmapLookup | Detail::kDriverVertical | Detail::kDriverUpright;
    const auto placed = Place(u"DejaVu Sans", u"lW", stacked, {{50, 10}, {50, 40}});
    ASSERT_EQ(placed.size(), 2u);
    for (const auto& g : placed) {
        EXPECT_EQ(g.turn, Detail::GlyphTurn::Vertical);
        EXPECT_LT(g.x, 50);
        EXPECT_GT(g.x, 50 - 12);
    }
    EXPECT_LT(placed[1].x, placed[0].x); // the wider letter starts further left
    // East Asian and Latin characters of one line stand alike.
    for (const auto& g : Place(u"Noto Sans CJK JP", u"\x4E00l", stacked, {{50, 10}, {50, 40}}))
        EXPECT_EQ(g.turn, Detail::GlyphTurn::Vertical);
    // Each in the cell below its position (the face has no vertical
    // metrics: the glyph stands in the middle of a cell of its height).
    EXPECT_GT(placed[0].y, 10 + 10);
    EXPECT_LT(placed[0].y, 10 + 23.3);
    EXPECT_GT(placed[1].y, 40 + 10);
    EXPECT_LT(placed[1].y, 40 + 23.3);
    // One position, the advances place the rest: the face's height (its
    // ascent and descent, 1.16 em) apart.
    const auto advanced = Place(u"DejaVu Sans", u"lll", stacked | Detail::kDriverRealizedAdvance, {{50, 10}});
    ASSERT_EQ(advanced.size(), 3u);
    EXPECT_NEAR(advanced[0].advance, 20 * 1.164, 0.3);
    EXPECT_NEAR(advanced[1].y - advanced[0].y, advanced[0].advance, 0.01);
    EXPECT_NEAR(advanced[2].y - advanced[1].y, advanced[0].advance, 0.01);
    EXPECT_DOUBLE_EQ(advanced[2].x, advanced[0].x);

    // Drawn: the "l" stands upright below the top of its cell, centred on
    // the line, where a vertical line of the East Asian kind turns it.
    const FontFamily sans(u"DejaVu Sans");
    const Font font(&sans, 20, FontStyleRegular, Unit::Pixel);
    SolidBrush black(kFontTextBlack);
    FontTextCanvas c(60, 60);
    const WORD ch = 'l';
    const PointF at{30, 10};
    ASSERT_EQ(c.g->DrawDriverString(&ch, 1, &font, &black, &at,
                                    DriverStringOptionsCmapLookup | DriverStringOptionsVertical |
                                        DriverStringOptionsUpright),
              Status::Ok);
    const Rect ink = c.Ink();
    ASSERT_LE(ink.X, ink.Width);
    EXPECT_GT(ink.Height - ink.Y, 3 * (ink.Width - ink.X)); // higher than wide
    EXPECT_NEAR((ink.X + ink.Width) / 2.0, 30, 2);
    EXPECT_GE(ink.Y, 10);
    EXPECT_LE(ink.Height, 10 + 24);
    // Measured as drawn: the advance down the line and the glyph's width.
    RectF box;
    const PointF origin{0, 0};
    ASSERT_EQ(c.g->MeasureDriverString(&ch, 1, &font, &origin,
                                       DriverStringOptionsCmapLookup | DriverStringOptionsVertical |
                                           DriverStringOptionsUpright | DriverStringOptionsRealizedAdvance,
                                       nullptr, &box),
              Status::Ok);
    EXPECT_NEAR(box.Height, 20 * 1.164, 0.3);
    EXPECT_LT(box.Width, 10);
}

TEST(Faces, SymbolFacesDrawTheCharactersTheirCodesStandFor)
{
    // The symbol face itself is not installed: its stand-in draws alpha for
    // the code 0x61, in either of the ranges documents use.
    const Detail::FacePtr symbol = Detail::MatchFace(u"Symbol", false, false);
    const Detail::FacePtr dejavu = Detail::MatchFace(u"DejaVu Sans", false, false);
    ASSERT_TRUE(symbol && dejavu);
    ASSERT_TRUE(symbol->IsSymbolMapped());
    EXPECT_EQ(symbol->Glyph(0xF061), dejavu->Glyph(0x03B1));
    EXPECT_EQ(symbol->Glyph(0x61), dejavu->Glyph(0x03B1));
    const Detail::FacePtr wingdings = Detail::MatchFace(u"Wingdings", false, false);
    ASSERT_TRUE(wingdings);
    EXPECT_EQ(wingdings->Glyph(0xF0FC), dejavu->Glyph(0x2714)); // the check mark
    EXPECT_NE(wingdings->Glyph(0xF0A7), 0u);                    // the small square bullet
    // Other faces keep their codes.
    EXPECT_FALSE(dejavu->IsSymbolMapped());
    EXPECT_EQ(dejavu->Glyph(0x61), dejavu->Glyph(u'a'));

    // The other symbol faces: their codes become the characters Unicode has
    // for them (most beyond the Basic Multilingual Plane), drawn by a face
    // that carries them.
    const Detail::FacePtr symbola = Detail::MatchFace(u"Symbola", false, false);
    ASSERT_TRUE(symbola);
    struct Case
    {
        const char16_t* face;
        char32_t code;
        char32_t character;
    } cases[] = {
        {u"Wingdings 2", 0xF097, 0x2981},   // the round bullet
        {u"Wingdings 2", 0x97, 0x2981},     // the same code below U+F000
        {u"Wingdings 2", 0xF050, 0x1F5F8},  // the light check mark
        {u"Wingdings 3", 0xF07D, 0x1F782},  // the triangle bullet
        {u"Wingdings 3", 0xF084, 0x2BC8},   // the centred triangle
        {u"Webdings", 0xF021, 0x1F577},     // the spider
        {u"Marlett", 0x72, 0x1F5D9},        // close
        {u"wingdings  3", 0xF07D, 0x1F782}, // names compare without case and blanks
    };
    for (const Case& c : cases) {
        const Detail::FacePtr face = Detail::MatchFace(c.face, false, false);
        ASSERT_TRUE(face);
        EXPECT_TRUE(face->IsSymbolMapped()) << int(c.code);
        EXPECT_EQ(face->MapCode(c.code), c.character) << int(c.code);
        EXPECT_EQ(face->Glyph(c.code), symbola->Glyph(c.character)) << int(c.code);
        EXPECT_NE(face->Glyph(c.code), 0u) << int(c.code);
    }

    // Drawn through the text path, a code beyond the plane is one glyph
    // with ink at its position.
    FontFamily wingdings3(u"Wingdings 3");
    const Font font(&wingdings3, 40, FontStyleRegular, Unit::Pixel);
    SolidBrush black(kFontTextBlack);
    FontTextCanvas c(80, 80);
    const WORD triangle = 0xF07D;
    const PointF at{20, 60};
    ASSERT_EQ(c.g->DrawDriverString(&triangle, 1, &font, &black, &at, DriverStringOptionsCmapLookup),
              Status::Ok);
    const Rect ink = c.Ink();
    EXPECT_LT(ink.X, ink.Width);
    EXPECT_GT(ink.Width - ink.X, 10);
}

// FreeType reads a TrueType face through its file (HarfBuzz keeps the
// mapping): every byte and every glyph outline it reads is the one the file
// holds, and the face keeps its file open.
TEST(Faces, TrueTypeFacesReadTheirFileAsAMappingWouldGiveIt)
{
    const Detail::FacePtr face = Detail::MatchFace(u"DejaVu Sans Mono", false, false);
    ASSERT_TRUE(face);
    std::ifstream in(face->file, std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::vector<BYTE> whole;
    ASSERT_TRUE(face->Table(0, whole));
    ASSERT_EQ(whole.size(), bytes.size());
    EXPECT_EQ(std::memcmp(whole.data(), bytes.data(), bytes.size()), 0);
    BYTE tail[8];
    const size_t glyf = face->TableSize(FT_MAKE_TAG('g', 'l', 'y', 'f'));
    ASSERT_GT(glyf, sizeof tail);
    EXPECT_TRUE(face->ReadTable(FT_MAKE_TAG('g', 'l', 'y', 'f'), glyf - sizeof tail, tail, sizeof tail));
    EXPECT_FALSE(face->ReadTable(FT_MAKE_TAG('g', 'l', 'y', 'f'), glyf - 4, tail, sizeof tail));

    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face mapped = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 FT_Long(bytes.size()), face->index, &mapped),
              0);
    ASSERT_EQ(face->ft->num_glyphs, mapped->num_glyphs);
    int differing = 0;
    for (FT_Long glyph = 0; glyph < mapped->num_glyphs; ++glyph) {
        const FT_Int32 flags =
            FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
        const bool loaded = FT_Load_Glyph(face->ft, FT_UInt(glyph), flags) == 0;
        if (loaded != (FT_Load_Glyph(mapped, FT_UInt(glyph), flags) == 0)) ++differing;
        if (!loaded) continue;
        const FT_Outline& a = face->ft->glyph->outline;
        const FT_Outline& b = mapped->glyph->outline;
        const bool same = a.n_points == b.n_points && a.n_contours == b.n_contours &&
                          std::memcmp(a.points, b.points, sizeof(FT_Vector) * size_t(a.n_points)) == 0 &&
                          face->ft->glyph->advance.x == mapped->glyph->advance.x;
        differing += same ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    FT_Done_Face(mapped);
    FT_Done_FreeType(library);

    // The face holds its file open, and matching it again opens nothing.
    auto descriptors = [&face] {
        int open = 0;
        for (int fd = 0; fd < 1024; ++fd) {
            char link[64], target[4096];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
            const ssize_t n = readlink(link, target, sizeof target - 1);
            open += n > 0 && std::string(target, size_t(n)) == face->file ? 1 : 0;
        }
        return open;
    };
    const int open = descriptors();
    EXPECT_GE(open, 1);
    EXPECT_EQ(Detail::MatchFace(u"DejaVu Sans Mono", false, false), face);
    EXPECT_EQ(descriptors(), open);
}

TEST(Faces, MissingFacesKeepTheWeightAndWidthTheirNamesGive)
{
    struct Case
    {
        const char* family;
        int weight, width; // fontconfig's values (black 210, demibold 180, light 50, condensed 75)
    } names[] = {
        {"Arial Black", 210, -1},
        {"Arial Narrow", -1, 75},
        {"Segoe UI Semibold", 180, -1},
        {"Segoe UI Semi Bold", 180, -1},
        {"Calibri Light", 50, -1},
        {"Franklin Gothic Demi Cond", 180, 75},
        {"Helvetica Neue Ultra Light", 40, -1},
        {"Black Chancery", -1, -1}, // the first word is the family's own
        {"Arial", -1, -1},
    };
    for (const Case& n : names) {
        const Detail::FaceStyleNames::NamedStyle style = Detail::FaceStyleNames::StyleOfFamily(n.family);
        EXPECT_EQ(style.weight, n.weight) << n.family;
        EXPECT_EQ(style.width, n.width) << n.family;
    }

    // "Arial Black" is not installed: its stand-in is a bold face drawn
    // heavier still (black), and so is a bold run of it.
    const Detail::FacePtr black = Detail::MatchFace(u"Arial Black", false, false);
    ASSERT_TRUE(black);
    EXPECT_GE(black->metrics.weight, 700);
    EXPECT_TRUE(black->boldSynthetic); // black is beyond the heaviest face at hand
    EXPECT_TRUE(Detail::MatchFace(u"Arial Black", true, false)->boldSynthetic);
    // "Arial Narrow" is drawn by a condensed face.
    const Detail::FacePtr narrow = Detail::MatchFace(u"Arial Narrow", false, false);
    const Detail::FacePtr wide = Detail::MatchFace(u"Arial Unknownface", false, false);
    ASSERT_TRUE(narrow && wide);
    EXPECT_LT(narrow->Advance(narrow->Glyph(u'm')) / narrow->metrics.unitsPerEm,
              0.95 * wide->Advance(wide->Glyph(u'm')) / wide->metrics.unitsPerEm);
    // An installed face is what it is, whatever its name says.
    const Detail::FacePtr light = Detail::MatchFace(u"DejaVu Sans Light", false, false);
    ASSERT_TRUE(light);
    EXPECT_LT(light->metrics.weight, 400);
    EXPECT_FALSE(light->boldSynthetic);
}

TEST(GdiFonts, TextMetricsWidthsAndExtents)
{
    ImageDc d(8, 8);
    // An em of 16 pixels (negative height), then a cell of 16 pixels.
    HFONT em16 = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HFONT cell16 = CreateFontW(16, 0, 0, 0, FW_DONTCARE, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    ASSERT_TRUE(em16 && cell16);
    HGDIOBJ old = SelectObject(d.dc, em16);
    ASSERT_NE(old, nullptr);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(d.dc, &tm));
    EXPECT_EQ(tm.tmAscent, 14); // 1854 * 16 / 2048 = 14.48
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmInternalLeading, 1);
    EXPECT_EQ(tm.tmExternalLeading, 1); // 67 units
    INT widths[2];
    ASSERT_TRUE(GetCharWidthW(d.dc, 'A', 'B', widths));
    EXPECT_EQ(widths[0], 11); // 1366 * 16 / 2048 = 10.67
    SIZE extent;
    ASSERT_TRUE(GetTextExtentPoint32W(d.dc, u"AA", 2, &extent));
    EXPECT_EQ(extent.cx, 21);
    EXPECT_EQ(extent.cy, 17);
    SelectObject(d.dc, cell16);
    ASSERT_TRUE(GetTextMetricsW(d.dc, &tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
    EXPECT_EQ(tm.tmInternalLeading, 2); // the em is 14 pixels
    LOGFONTW lf;
    ASSERT_EQ(GetObjectW(cell16, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
    // A selected font cannot be deleted; once deselected it can, once.
    EXPECT_FALSE(DeleteObject(cell16));
    SelectObject(d.dc, old);
    EXPECT_TRUE(DeleteObject(cell16));
    EXPECT_TRUE(DeleteObject(em16));
    EXPECT_FALSE(DeleteObject(em16));
    EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
}

TEST(GdiFonts, FontTablesGlyphIndicesAndOutlines)
{
    ImageDc d(8, 8);
    HFONT font = CreateFontW(-100, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    ASSERT_TRUE(font);
    HGDIOBJ old = SelectObject(d.dc, font);
    const DWORD head = QelFontTableTag('h', 'e', 'a', 'd');
    EXPECT_EQ(GetFontData(d.dc, head, 0, nullptr, 0), 54u);
    BYTE bytes[4];
    ASSERT_EQ(GetFontData(d.dc, head, 0, bytes, 4), 4u);
    EXPECT_EQ(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3], 0x00010000);
    EXPECT_EQ(GetFontData(d.dc, head, 50, bytes, 4), 4u);
    EXPECT_EQ(GetFontData(d.dc, head, 55, bytes, 4), GDI_ERROR);
    EXPECT_EQ(GetFontData(d.dc, QelFontTableTag('H', 'J', 'C', 'T'), 0, nullptr, 0), GDI_ERROR);

    WORD indices[2];
    ASSERT_EQ(GetGlyphIndicesW(d.dc, u"A\x4E00", 2, indices, GGI_MARK_NONEXISTING_GLYPHS), 2u);
    EXPECT_NE(indices[0], 0xFFFF);
    EXPECT_EQ(indices[1], 0xFFFF);

    // "I" is a bar of lines; "O" is made of curves. y grows downwards with
    // the mirroring matrix.
    const MAT2 flip{{0, 1}, {0, 0}, {0, 0}, {0, -1}};
    GLYPHMETRICS gm;
    const DWORD size = GetGlyphOutlineW(d.dc, 'I', GGO_BEZIER | GGO_UNHINTED, &gm, 0, nullptr, &flip);
    ASSERT_NE(size, GDI_ERROR);
    std::vector<BYTE> buffer(size);
    ASSERT_EQ(GetGlyphOutlineW(d.dc, 'I', GGO_BEZIER | GGO_UNHINTED, &gm, size, buffer.data(), &flip), size);
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer.data(), sizeof header);
    EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
    EXPECT_EQ(header.cb, size);
    EXPECT_GT(gm.gmptGlyphOrigin.y, 60); // the cap height, above the baseline
    WORD type;
    std::memcpy(&type, buffer.data() + sizeof header, sizeof type);
    EXPECT_EQ(type, TT_PRIM_LINE);
    EXPECT_EQ(gm.gmCellIncX, 28); // 569 * 100 / 2048 = 27.8
    const DWORD curved = GetGlyphOutlineW(d.dc, 'O', GGO_BEZIER, &gm, 0, nullptr, &flip);
    ASSERT_NE(curved, GDI_ERROR);
    buffer.assign(curved, 0);
    GetGlyphOutlineW(d.dc, 'O', GGO_BEZIER, &gm, curved, buffer.data(), &flip);
    bool cubic = false;
    for (size_t at = sizeof header; at + 4 <= buffer.size();) {
        WORD t, n;
        std::memcpy(&t, buffer.data() + at, 2);
        std::memcpy(&n, buffer.data() + at + 2, 2);
        cubic |= t == TT_PRIM_CSPLINE;
        if (t != TT_PRIM_LINE && t != TT_PRIM_CSPLINE) break; // the next polygon's header
        at += 4 + n * sizeof(POINTFX);
    }
    EXPECT_TRUE(cubic);
    EXPECT_EQ(GetGlyphOutlineW(d.dc, 'O', GGO_NATIVE, &gm, 0, nullptr, &flip), GDI_ERROR);
    SelectObject(d.dc, GetStockObject(WHITE_PEN)); // pens do not replace the font
    EXPECT_FALSE(DeleteObject(font));
    SelectObject(d.dc, old);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiRasterOps, ExclusiveOrMarksInvertExactlyOnceAndUndoThemselves)
{
    ImageDc d(12, 12);
    SelectObject(d.dc, GetStockObject(WHITE_PEN));
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SetROP2(d.dc, R2_XORPEN), R2_COPYPEN);
    ASSERT_TRUE(Rectangle(d.dc, 2, 2, 8, 6));
    // Border and inside inverted once; right and bottom exclusive.
    EXPECT_EQ(d.At(2, 2), 0u);
    EXPECT_EQ(d.At(4, 4), 0u);
    EXPECT_EQ(d.At(7, 5), 0u);
    EXPECT_EQ(d.At(8, 4), 0xFFFFFFu);
    EXPECT_EQ(d.At(4, 6), 0xFFFFFFu);
    ASSERT_TRUE(Rectangle(d.dc, 2, 2, 8, 6));
    EXPECT_EQ(d.At(4, 4), 0xFFFFFFu);
    EXPECT_EQ(d.At(2, 2), 0xFFFFFFu);
    // Without a pen, a pixel less on the right and bottom.
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(d.dc, 2, 2, 8, 6));
    EXPECT_EQ(d.At(2, 2), 0u);
    EXPECT_EQ(d.At(7, 4), 0xFFFFFFu);
    // Lines leave their last pixel out; a dotted not-xor pen in grey.
    SelectObject(d.dc, GetStockObject(WHITE_PEN));
    MoveToEx(d.dc, 0, 10, nullptr);
    ASSERT_TRUE(LineTo(d.dc, 4, 10));
    EXPECT_EQ(d.At(0, 10), 0u);
    EXPECT_EQ(d.At(3, 10), 0u);
    EXPECT_EQ(d.At(4, 10), 0xFFFFFFu);
    HPEN dots = CreatePen(PS_DOT, 1, 0x5A5A5A);
    SelectObject(d.dc, dots);
    SetROP2(d.dc, R2_NOTXORPEN);
    MoveToEx(d.dc, 0, 11, nullptr);
    LineTo(d.dc, 4, 11);
    EXPECT_EQ(d.At(0, 11), 0x5A5A5Au); // white xor not(grey)
    EXPECT_EQ(d.At(1, 11), 0xFFFFFFu);
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(dots));
}

TEST(GdiRasterOps, AMaskPenKeepsThePenColoursBitsOfWhatLiesBelow)
{
    ImageDc d(40, 20);
    // A grey-blue ground (0xC0, 0xA0, 0x60), a wide pen of (0x80, 0xC0, 0x40).
    cairo_set_source_rgb(d.cr, 0xC0 / 255.0, 0xA0 / 255.0, 0x60 / 255.0);
    cairo_paint(d.cr);
    HPEN pen = CreatePen(PS_SOLID, 6, RGB(0x80, 0xC0, 0x40));
    SelectObject(d.dc, pen);
    EXPECT_EQ(SetROP2(d.dc, R2_MASKPEN), R2_COPYPEN);
    MoveToEx(d.dc, 10, 10, nullptr);
    ASSERT_TRUE(LineTo(d.dc, 30, 10));
    // Bit by bit: 0xC0 & 0x80, 0xA0 & 0xC0, 0x60 & 0x40; twice is the same.
    EXPECT_EQ(d.At(20, 10), 0x808040u);
    MoveToEx(d.dc, 10, 10, nullptr);
    ASSERT_TRUE(LineTo(d.dc, 30, 10));
    EXPECT_EQ(d.At(20, 10), 0x808040u);
    // The wide pen's ends are round: the line reaches past its end point
    // on its axis and not at the corners of a square end.
    EXPECT_EQ(d.At(32, 10), 0x808040u);
    EXPECT_EQ(d.At(33, 13), 0xC0A060u);
    EXPECT_EQ(d.At(20, 2), 0xC0A060u);
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiScreen, TheLayerMakesAScreenToMeasureOnWithoutAWindowLayer)
{
    HDC screen = QelGetScreenDC();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    HFONT font = CreateFontW(-12, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(screen, font);
    SIZE extent;
    EXPECT_TRUE(GetTextExtentPoint32W(screen, u"x", 1, &extent));
    SelectObject(screen, old);
    DeleteObject(font);
    EXPECT_EQ(QelReleaseScreenDC(screen), 1);
    EXPECT_EQ(QelReleaseScreenDC(nullptr), 0);
}
