/*
 * Checks hyperlink hit testing, caret rectangles, the move of face numbers to another key, the
 * reset of the shrink scale, and what a draw attribute saves and copies. LaidOutText writes
 * character boxes, lines and extents into the document site by hand, so expected coordinates can
 * be worked out from its numbers. The face test works on the font manager's own table, so it uses
 * keys of its own to number its sets afresh.
 */
#include "text/model/textgeometry.h"

#include "shape/style/color.h"
#include "tests/text/model/fakehost.h"
#include "tests/text/textenv.h"
#include "text/fonts/fontmanager.h"
#include "text/model/texteffective.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

namespace {

// A text of one paragraph "abcdefghij" laid out by hand on two lines of 20
// pixels (characters 10 pixels wide), in a frame at (100, 50).
std::unique_ptr<CZorTextObject> LaidOutText()
{
    auto text = CZorTextObject::Create(nullptr, nullptr, nullptr, 0, FaceTableKey());
    const std::u16string s = u"abcdefghij";
    text->GetString()->InsertText(0, s.data(), 10, CZorTextFont(), CZorTextBrush(), 0);
    // InsertText fills only the string; the paragraph's length must be raised separately to cover
    // the ten characters.
    text->GetDocument()->AdjustLength(0, 10);
    CZorTextParagraphSite site;
    // Eleven boxes: the ten characters and the position after them. Index 7 stands at x (7 % 5) *
    // 10 = 20 to 30. The last field is true at 0, 5 and 10, the multiples of the line length.
    for (int i = 0; i <= 10; ++i) {
        const float x = float((i % 5) * 10);
        site.SetCharBox(i, CZorTextCharBox{x, x + 10, 0, i % 5 == 0});
    }
    // Line tops are 0 and 20, without the space before. The 10 pixels set in spaceBefore come on
    // top, so the second line is met 30 pixels below the frame's top.
    for (int line = 0; line < 2; ++line) {
        CZorTextParagraphLine l;
        l.firstChar = DWORD(line * 5);
        l.charCount = 5;
        l.top = float(line * 20);
        l.height = 20;
        site.AddLine(l);
    }
    site.box = {0, 0, 50, 40};
    site.spaceBefore = 10;
    text->GetDocumentSite()->SetParagraphSite(0, site);
    text->GetDocumentSite()->extentRight = 50;
    text->GetDocumentSite()->extentBottom = 40;
    text->GetDrawAttribute()->pixelFrame = {100, 50, 300, 150};
    return text;
}

Qel::Shape::PointF Units(float x, float y)
{
    // 9525 units make a pixel at 96 pixels to the inch (96 * 9525 = 914400), so 135 pixels become
    // 1285875 units.
    return {x * 9525.0f, y * 9525.0f};
}

TEST(TextGeometry, HyperlinksAreHitWhereTheirCharactersStand)
{
    const auto text = LaidOutText();
    // The end is exclusive: indexes 3 to 6, two characters on each line, so a hit depends on the
    // line as well as on the column.
    text->GetDocument()->RangeDatas().Append(std::make_unique<CZorTextHyperLink>(3, 7)); // d to g
    // The second line starts at y 50 + 10 (space before) + 20.
    EXPECT_NE(HyperlinkAtPoint(*text, Units(135, 65), 0), nullptr); // 'd' on the first line
    EXPECT_EQ(HyperlinkAtPoint(*text, Units(115, 65), 0), nullptr); // 'b'
    // y 85 - 50 - 10 = 25 is on the second line and x 115 - 100 = 15 in the second column: index 5
    // + 1 = 6, the link's last.
    EXPECT_NE(HyperlinkAtPoint(*text, Units(115, 85), 0), nullptr); // 'g' on the second line
    EXPECT_EQ(HyperlinkAtPoint(*text, Units(135, 85), 0), nullptr); // 'h'
    // Turned by 180 degrees about the frame's centre (200, 100).
    EXPECT_NE(HyperlinkAtPoint(*text, Units(264, 134), 180), nullptr);
    // Turned back about the centre, (264, 134) above becomes (136, 66), on the 'd'. This point
    // becomes (265, 135), 165 pixels into the frame and far beyond the 50 pixels of text.
    EXPECT_EQ(HyperlinkAtPoint(*text, Units(135, 65), 180), nullptr);

    TextRegion region;
    EXPECT_TRUE(region.IsEmpty());
    // A turn by 90 degrees about the origin takes (x, y) to (-y, x), so the square comes to cover
    // x from -10 to 0 and y from 0 to 10.
    region.AddRectangle(RECT{0, 0, 10, 10}, 90, Qel::Shape::PointF{0, 0});
    EXPECT_TRUE(region.Contains(POINT{-5, 5}));
    EXPECT_FALSE(region.Contains(POINT{5, 5}));
}

TEST(TextGeometry, CaretRectangles)
{
    const auto text = LaidOutText();
    POINT a{}, b{};
    // A character of the first line: the space before is above its line.
    ASSERT_EQ(CharacterCornersOf(*text, 0, 2, a, b), 1);
    // The corners are relative to the text: the frame's left edge at 100 and top at 50 are not
    // added.
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(b.y, 30);
    // A character of the second line.
    ASSERT_EQ(CharacterCornersOf(*text, 0, 7, a, b), 1);
    // Line top 20 plus space before 10; the height is the line's own 20.
    EXPECT_EQ(a.y, 30);
    EXPECT_EQ(b.y, 50);

    // An empty paragraph's caret is at least 55 high.
    const auto empty = CZorTextObject::Create(nullptr, nullptr, nullptr, 0, FaceTableKey());
    CZorTextParagraphSite site;
    site.box = {0, 0, 40, 20};
    CZorTextParagraphLine line;
    line.height = 20;
    site.AddLine(line);
    empty->GetDocumentSite()->SetParagraphSite(0, site);
    ASSERT_EQ(CharacterCornersOf(*empty, 0, 0, a, b), 1);
    EXPECT_EQ(b.y - a.y, 55);

    const CharacterPlace place = CharacterPlaceOf(*text, 0, 4);
    EXPECT_EQ(place.paragraph, text->GetDocument()->ParagraphAt(0));
    EXPECT_EQ(place.site, text->GetDocumentSite()->ParagraphSiteAt(0));
}

TEST(TextGeometry, FaceSetsMoveToAnotherMaster)
{
    const auto locale = UsEnglish();
    const auto text = LaidOutText();
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    FaceTableKey oldKey, newKey;
    oldKey.values[0] = 0x1111;
    newKey.values[0] = 0x2222;
    // Takes the first number under the old key, so the set used below has a different number there
    // from the 0 it gets under the new key.
    table.AddEntry({{1, CQelStringW(u"X")}}, oldKey);
    const WORD old = table.AddEntry({{1, CQelStringW(u"DejaVu Serif")}}, oldKey);
    CZorTextFont font;
    font.SetFaceIndex(old);
    text->GetString()->At(2).SetRunFormat(font, CZorTextBrush());
    CZorTextParaData data;
    data.SetBulletFont(old);
    text->GetDocument()->ParagraphAt(0)->SetParaData(data);
    ASSERT_EQ(RemapFaceIndexes(text.get(), oldKey, newKey), 1);
    FaceMap faces;
    ASSERT_TRUE(
        table.GetEntry(text->GetString()->At(2).GetRunFormat().GetFont().GetFaceIndex(), faces, newKey));
    EXPECT_TRUE(faces[1].IsEqual(u"DejaVu Serif"));
    WORD bullet = 99;
    ASSERT_EQ(text->GetDocument()->ParagraphAt(0)->GetParaData().GetBulletFont(bullet), 1);
    EXPECT_EQ(bullet, 0); // the first set under the new key

    // A run whose faces have the same number under both keys is set again
    // all the same (marked as formatted), and a bullet with such a face
    // keeps its own face instead of following the text's.
    FaceTableKey sameFrom, sameTo;
    sameFrom.values[0] = 0x3331;
    sameTo.values[0] = 0x3332;
    // Numbers count per key, so the first sets added under both keys share a number, and so do the
    // second ones. The asserts hold this down, as the checks below depend on it.
    const WORD kept = table.AddEntry({{1, CQelStringW(u"DejaVu Sans")}}, sameFrom);
    ASSERT_EQ(table.AddEntry({{1, CQelStringW(u"DejaVu Sans")}}, sameTo), kept);
    const WORD other = table.AddEntry({{1, CQelStringW(u"DejaVu Serif")}}, sameFrom);
    ASSERT_EQ(table.AddEntry({{1, CQelStringW(u"Y")}}, sameTo), other); // that number is another set there
    CZorTextFont keptFont, otherFont;
    keptFont.SetFaceIndex(kept);
    otherFont.SetFaceIndex(other);
    text->GetString()->At(0).SetRunFormat(keptFont, CZorTextBrush());
    text->GetString()->At(1).SetRunFormat(otherFont, CZorTextBrush());
    // With the masks cleared, a nonzero mask afterwards proves that the run was set again, even
    // where its face number is unchanged.
    text->GetString()->At(0).SetMask(0);
    text->GetString()->At(1).SetMask(0);
    CZorTextParaData keptBullet;
    keptBullet.SetBulletFont(kept);
    keptBullet.SetBulletFontFollowsText(true);
    text->GetDocument()->ParagraphAt(0)->SetParaData(keptBullet);
    ASSERT_EQ(RemapFaceIndexes(text.get(), sameFrom, sameTo), 1);
    EXPECT_EQ(text->GetString()->At(0).GetRunFormat().GetFont().GetFaceIndex(), kept);
    EXPECT_EQ(text->GetString()->At(0).GetMask(), 0xFFFF);
    WORD keptFace = 0;
    ASSERT_EQ(text->GetDocument()->ParagraphAt(0)->GetParaData().GetBulletFont(keptFace), 1);
    EXPECT_EQ(keptFace, kept);
    EXPECT_FALSE(text->GetDocument()->ParagraphAt(0)->GetParaData().GetBulletFontFollowsText());
    faces.clear();
    ASSERT_TRUE(
        table.GetEntry(text->GetString()->At(1).GetRunFormat().GetFont().GetFaceIndex(), faces, sameTo));
    EXPECT_TRUE(faces[1].IsEqual(u"DejaVu Serif"));
    EXPECT_NE(text->GetString()->At(1).GetMask(), 0);
}

TEST(TextGeometry, ResettingTheShrinkScaleKeepsTheRunSizes)
{
    const auto locale = UsEnglish();
    FakeHost host;
    auto owned = CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    CZorTextObject* text = owned.get();
    // A host that hands out the text as its contents, which is how ResetFontScale gets from the
    // host to the text. Being declared after host, it is destroyed first, while the host the text
    // was created with still exists.
    struct Holder final : FakeHost
    {
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        void GetContents(Qel::Memory::SharePtr<Qel::Shape::Contents>& out) const override { out = contents; }
    } holder;
    holder.contents = Qel::Memory::SharePtr<Qel::Shape::Contents>::Adopt(std::move(owned));
    text->GetString()->InsertText(0, u"ab", 2, CZorTextFont(), CZorTextBrush(), 0);
    CZorTextFont explicitSize;
    explicitSize.SetSize(20);
    explicitSize.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
    CZorTextFont impliedSize;
    impliedSize.SetSize(30);
    text->GetString()->At(0).SetRunFormat(explicitSize, CZorTextBrush());
    text->GetString()->At(1).SetRunFormat(impliedSize, CZorTextBrush());
    // The scale is in parts of 10000: 5000 draws a size of 20 at 10.
    ParamSetInt(text->GetDocument()->BaseSet(), ZorBodyKey::FontScale, 5000, PARAM_LONG);
    ParamSetInt(text->GetDocument()->BaseSet(), ZorBodyKey::AutofitKind, ZorAutofitShrink, PARAM_ULONG);
    TextStyleContext context(text);
    ResolveCharFormat(0, text->GetString()->Begin(), context, 0);
    EXPECT_EQ(text->GetString()->At(0).GetEffectiveFormat().GetFont().GetSize(), 10.0f); // drawn at half size
    ResetFontScale(&holder);
    EXPECT_EQ(text->GetDocument()->GetFontScale(), 10000);
    EXPECT_FALSE(text->GetString()->At(0).IsFontValid()); // resolved again at the next layout
    ResolveCharFormat(0, text->GetString()->Begin(), context, 0);
    EXPECT_EQ(text->GetString()->At(0).GetEffectiveFormat().GetFont().GetSize(), 20.0f);
    // The runs keep the sizes they were given.
    EXPECT_EQ(text->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 20.0f);
    EXPECT_EQ(text->GetString()->At(1).GetRunFormat().GetFont().GetSize(), 30.0f);
}

TEST(TextGeometry, DrawAttributeSavesItsFramesAndSwapsItsDrawingState)
{
    CZorTextDrawAttribute a;
    a.pixelFrame = {1, 2, 3, 4};
    a.layoutRect = {5, 6, 7, 8};
    a.unitFrame = {10.7f, 20.2f, 100.0f, 50.5f};
    // Differs from the default of 100, so the checks below can tell that Save leaves it out while
    // Assign takes it.
    a.zoomX = 150;
    a.offsetX = 3;
    a.SetColor(std::make_unique<Qel::Shape::Color>(Qel::Shape::Color::FromRgb(1, 2, 3)));
    CQelParameterSet set;
    ASSERT_EQ(a.Save(set), 1);
    CZorTextDrawAttribute b;
    ASSERT_EQ(b.Load(set), 1);
    EXPECT_EQ(b.pixelFrame.right, 3);
    EXPECT_EQ(b.layoutRect.top, 6);
    EXPECT_EQ(b.unitFrame.x, 10.0f);
    EXPECT_EQ(b.unitFrame.width, 100.0f); // trunc(110.7) - trunc(10.7)
    EXPECT_EQ(b.zoomX, 100);              // not saved

    CZorTextDrawAttribute c;
    c.Assign(a);
    EXPECT_EQ(c.zoomX, 150);
    EXPECT_EQ(c.offsetX, 0.0f); // only the exchanged fields are taken
    ASSERT_NE(c.GetColor(), nullptr);
    c.forcedBrush = 1;
    c.SetForcedColor(std::make_unique<Qel::Shape::Color>(Qel::Shape::Color::FromRgb(9, 9, 9)));
    CZorTextBrush out;
    c.GetForcedBrush(out, CZorTextBrush());
    EXPECT_TRUE(out.IsSet());
}

} // namespace
