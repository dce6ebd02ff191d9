// Animated text in the show: the operations through which the engine moves,
// turns, scales, shows, fades and colours one paragraph, word or letter; the
// piece painter with its colours, effects, lines, sizes and the outline road;
// the frame painter's level rule and highlight mode; and by-word and
// by-letter builds of a sample slide played on the show's frames.
#include "animation/core/clipgeometry.h"
#include "animation/core/ruzupath.h"
#include "animation/core/ruzutext.h"
#include "animation/engine/animationservices.h"
#include "animation/engine/shapeanimationengine.h"
#include "animation/shapes/clipanimations.h"
#include "animation/text/animatedtextdrawer.h"
#include "animation/text/animatedtextpainter.h"
#include "animation/text/textunitops.h"
#include "app/startup/engines.h"
#include "document/pages/animationrecords.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/text.h"
#include "ruzu/animation/animatedtextlayout.h"
#include "ruzu/animation/ruzustartanimation.h"
#include "ruzu/animation/ruzutimeline.h"
#include "ruzu/animation/shapeanimationmanager.h"
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/formtree.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/transformation.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "text/edit/textchanger.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/oldhangul.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace RuzuAnimatedTextTest {

using namespace Stsa;
using Qel::Gdiplus::ARGB;

// A piece of one letter with its box.
std::unique_ptr<CZorTextAnimationPiece> Letter(char16_t c, int x, int y, int w = 10, int h = 20)
{
    auto piece = std::make_unique<CZorTextAnimationPiece>(1, CQelStringW(&c, 1), 0);
    piece->x = x, piece->y = y, piece->width = w, piece->height = h;
    piece->originX = float(x), piece->originY = float(y + h - 4);
    piece->runColour = piece->colour = 0xFF102030;
    return piece;
}

// Paragraphs of words of letters: one string per paragraph, words cut at
// spaces; letters 10 wide and 20 high from (100, 100), paragraphs 40 apart.
std::unique_ptr<CZorTextAnimationContainer> Body(const std::vector<std::u16string>& paragraphs,
                                                 const std::vector<int>& keys = {})
{
    auto container =
        std::make_unique<CZorTextAnimationContainer>(7, 0, 100, RECT{100, 100, 400, 300}, 0.0f, 0);
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        CZorTextAnimationParagraph* paragraph = container->AddParagraph(0, keys.empty() ? int(p) : keys[p]);
        CZorTextAnimationWord* word = paragraph->AddWord();
        int x = 100;
        for (char16_t c : paragraphs[p]) {
            if (c == u' ') {
                word = paragraph->AddWord();
            } else {
                word->AppendPiece(Letter(c, x, 100 + 40 * int(p)));
            }
            x += 10;
        }
    }
    return container;
}

std::vector<float> Elements(int key, int level, int index, CZorTextAnimationContainer& c)
{
    std::vector<float> e(6);
    for (int i = 0; i < 6; ++i)
        GetUnitTransformElement(key, level, index, &c, i, &e[size_t(i)]);
    return e;
}

void ExpectMatrix(const std::vector<float>& e, const Qel::Gdiplus::Matrix& m)
{
    float want[6];
    m.GetElements(want);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(e[size_t(i)], want[i], 1e-3) << i;
}

TEST(AnimatedTextUnits, AddressingAndCounting)
{
    auto five = Body({u"a", u"b", u"c", u"d", u"e"});
    int count = -1;
    EXPECT_EQ(CountUnits(-1, five.get(), &count, 0), 1);
    EXPECT_EQ(count, 1); // one unit for the whole body

    auto body = Body({u"ab cd", u"ef gh ij"}, {0, 2});
    EXPECT_EQ(CountUnits(-1, body.get(), &count, 1), 1);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(CountUnits(2, body.get(), &count, 2), 1);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(CountUnits(1, body.get(), &count, 1), 0); // no paragraph keyed 1
    EXPECT_EQ(CountUnits(-1, body.get(), &count, 3), 0);

    // Word 3 over all paragraphs is the second group of the paragraph keyed
    // 2; word 3 of that paragraph runs past its end.
    EXPECT_EQ(WordAt(-1, body.get(), 3), body->paragraphs[1]->words[1].get());
    EXPECT_EQ(WordAt(2, body.get(), 2), body->paragraphs[1]->words[2].get());
    EXPECT_EQ(WordAt(2, body.get(), 3), nullptr);
    EXPECT_EQ(PieceAt(body.get(), 4, -1), body->paragraphs[1]->words[0]->pieces[0].get());
    EXPECT_EQ(FindParagraph(2, body.get()), body->paragraphs[1].get());

    // A missing paragraph changes nothing; an empty body has no paragraph.
    EXPECT_EQ(MoveUnitBy(5, body.get(), 0, 0, 3, 4), 0);
    CZorTextAnimationContainer empty(1, 0, 100, RECT{}, 0, 0);
    EXPECT_EQ(CountUnits(-1, &empty, &count, 0), 0);
    EXPECT_EQ(GetUnitLevel(-1, &empty), 0);
}

TEST(AnimatedTextUnits, BoundsAndTransforms)
{
    auto body = Body({u"ab cd"});
    RECT box{};
    ASSERT_EQ(GetUnitBounds(0, body.get(), 1, &box, 1, 1), 1);
    EXPECT_EQ(box.left, 130);
    EXPECT_EQ(box.right, 150);
    ASSERT_EQ(GetUnitBounds(0, body.get(), 1, &box, 0, 0), 1);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.right, 150);

    // Moving a word moves its box and leaves the same values on the
    // paragraph; the paragraph's level says it moves by words.
    ASSERT_EQ(MoveUnitTo(0, body.get(), 1, 1, 200, 150), 1);
    EXPECT_EQ(body->paragraphs[0]->unitLevel, 1);
    ASSERT_EQ(GetUnitBounds(0, body.get(), 0, &box, 1, 1), 1);
    EXPECT_EQ(box.left, 200);
    EXPECT_EQ(box.top, 150);
    EXPECT_EQ(Elements(0, 0, 0, *body), Elements(0, 1, 1, *body));
    ASSERT_EQ(MoveUnitBy(0, body.get(), 1, 1, 5, -5), 1);
    ASSERT_EQ(GetUnitBounds(0, body.get(), 0, &box, 1, 1), 1);
    EXPECT_EQ(box.left, 205);
    EXPECT_EQ(box.top, 145);

    // A transform of seven elements is not applied to the box.
    CZorTextAnimationPiece& piece = *body->paragraphs[0]->words[0]->pieces[0];
    piece.transform.Elements() = {1, 0, 0, 1, 50, 50, 0};
    ASSERT_EQ(GetUnitBounds(0, body.get(), 0, &box, 0, 2), 1);
    EXPECT_EQ(box.left, 100);
    float value = -1;
    EXPECT_EQ(GetUnitTransformElement(0, 2, 0, body.get(), 6, &value), 1);
    EXPECT_EQ(value, 0.0f);
}

TEST(AnimatedTextUnits, RotationShearAndScale)
{
    auto body = Body({u"abcd"});
    const std::vector<float> identity{1, 0, 0, 1, 0, 0};
    EXPECT_EQ(RotateUnit(body.get(), 0, 2, 0, 0, 0, 1, 0.005), 1);
    EXPECT_EQ(Elements(0, 2, 0, *body), identity);

    // About the centre of the piece (100..110, 100..120): m = (105, 110).
    ASSERT_EQ(RotateUnit(body.get(), 0, 2, 0, 0, 0, 1, 90.0), 1);
    Qel::Gdiplus::Matrix want;
    want.Translate(-105, -110, Qel::Gdiplus::MatrixOrder::Append);
    want.Rotate(90, Qel::Gdiplus::MatrixOrder::Append);
    want.Translate(105, 110, Qel::Gdiplus::MatrixOrder::Append);
    ExpectMatrix(Elements(0, 2, 0, *body), want);

    // In a rotated body the pivot is taken where the unit is seen.
    auto turned = Body({u"abcd"});
    turned->rotate = 1;
    turned->rotation = 90;
    ASSERT_EQ(RotateUnit(turned.get(), 1, 2, 0, 0, 0, 1, 45.0), 1);
    Qel::Gdiplus::Matrix seen;
    GetContainerRotation(turned.get(), &seen);
    Qel::Gdiplus::PointF pivot{115, 110};
    seen.TransformPoints(&pivot, 1);
    Qel::Gdiplus::Matrix about;
    about.RotateAt(45, pivot, Qel::Gdiplus::MatrixOrder::Append);
    ExpectMatrix(Elements(0, 2, 1, *turned), about);

    // Shear about the centre keeps the centre where it is.
    ASSERT_EQ(ShearUnit(0, body.get(), 2, 2, 1, 0.5, 0), 1);
    RECT box{};
    GetUnitBounds(0, body.get(), 0, &box, 2, 2);
    EXPECT_EQ((box.left + box.right) / 2, 125);

    // A target within 1 % only moves the unit; a zero-width target squashes
    // it; a unit without width cannot be scaled.
    ASSERT_EQ(ScaleUnitToBox(body.get(), 3, 2, 0, 0, 300, 300, 310, 320), 1);
    const std::vector<float> moved = Elements(0, 2, 3, *body);
    EXPECT_EQ(moved[0], 1.0f);
    EXPECT_EQ(moved[4], 300.0f - 130.0f);
    ASSERT_EQ(ScaleUnitToBox(body.get(), 3, 2, 0, 0, 300, 300, 300, 340), 1);
    EXPECT_EQ(Elements(0, 2, 3, *body)[0], 0.0f);
    EXPECT_FLOAT_EQ(Elements(0, 2, 3, *body)[3], 2.0f);
    body->paragraphs[0]->words[0]->pieces[3]->width = 0;
    EXPECT_EQ(ScaleUnitToBox(body.get(), 3, 2, 0, 0, 300, 300, 320, 320), 0);
}

TEST(AnimatedTextUnits, StatesColoursAndStyles)
{
    auto body = Body({u"ab cd", u"ef"});
    // Showing a word shows its paragraphs and sets the word's own state.
    ASSERT_EQ(SetUnitVisibleState(-1, body.get(), 1, 1, 1), 1);
    EXPECT_EQ(body->paragraphs[0]->visible, 1);
    EXPECT_EQ(body->paragraphs[1]->visible, 1);
    EXPECT_EQ(GetUnitVisibleState(-1, 1, 1, body.get()), 1);
    EXPECT_EQ(GetUnitVisibleState(-1, 1, 0, body.get()), 0);
    ASSERT_EQ(SetUnitVisibleState(0, body.get(), 0, 0, 0), 1);
    EXPECT_EQ(body->paragraphs[0]->visible, 0);
    EXPECT_EQ(SetUnitVisibleState(-1, body.get(), 1, 9, 2), 0);

    // A colour makes a faded piece opaque again.
    ASSERT_EQ(SetUnitAlpha(1, 0, body.get(), 0.5, 0), 1);
    float alpha = 0;
    ASSERT_EQ(GetUnitAlpha(0, 1, body.get(), &alpha, 0), 1);
    EXPECT_NEAR(alpha, 127.0f / 255.0f, 1e-6);
    ASSERT_EQ(SetUnitColour(RGB(0x11, 0x22, 0x33), body.get(), 0, 1, 0), 1);
    EXPECT_EQ(body->paragraphs[0]->words[0]->pieces[1]->colour, 0xFF112233u);
    EXPECT_EQ(body->paragraphs[0]->words[1]->pieces[0]->colour, 0xFF102030u); // another word

    // The run colour of a whole body comes from the paragraph keyed 0.
    body->paragraphs[1]->words[0]->pieces[0]->runColour = 0xFFAABBCC;
    COLORREF colour = 0;
    ASSERT_EQ(GetUnitRunColour(&colour, -1, 0, body.get(), 0), 1);
    EXPECT_EQ(colour, RGB(0x10, 0x20, 0x30));
    ASSERT_EQ(GetUnitRunColour(&colour, 1, 0, body.get(), 0), 1);
    EXPECT_EQ(colour, RGB(0xAA, 0xBB, 0xCC));
    body->paragraphs[1]->words[0]->ClearPieces();
    ASSERT_EQ(GetUnitRunColour(&colour, 1, 1, body.get(), 0), 1);
    EXPECT_EQ(colour, 0u);

    ASSERT_EQ(SetUnitBold(2, body.get(), 1, 2, -1), 1);
    const CZorTextAnimationPiece& c = *body->paragraphs[0]->words[1]->pieces[0];
    EXPECT_EQ(c.boldFlag, 1);
    EXPECT_EQ(c.boldValue, 1);
    EXPECT_EQ(body->paragraphs[0]->unitLevel, 2);
    ASSERT_EQ(SetUnitFaceOverride(0, 0, body.get(), CQelStringW(u"Serif"), 0), 1);
    ASSERT_EQ(ClearUnitFaceOverride(0, 0, body.get(), 0), 1);
    EXPECT_EQ(c.faceFlag, 0);
    EXPECT_EQ(std::u16string(c.overrideFace.GetString()), u"Serif");

    // A clip path is made on first request and kept.
    IClipPolyPolygon* clip = GetUnitClipPath(0, body.get(), 1, 1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(GetUnitClipPath(0, body.get(), 1, 1), clip);
    EXPECT_EQ(GetUnitClipPath(0, body.get(), 1, 7), nullptr);
}

TEST(AnimatedTextUnits, TheEngineSeesThePageTexts)
{
    CZorTextAnimationContainerList list;
    list.AppendContainer(Body({u"ab cd"}));
    CZorRuzuTextUnits units(&list);
    EXPECT_EQ(units.FindRuzuText(8), nullptr);
    IRuzuText* text = units.FindRuzuText(7);
    ASSERT_TRUE(text);
    EXPECT_EQ(units.FindRuzuText(7), text);
    // Showing a letter draws the paragraph letter by letter from now on.
    EXPECT_EQ(text->SetPartVisible(TextPart{0, 2, 3}, 1), 1);
    EXPECT_EQ(list.ContainerAt(0)->paragraphs[0]->unitLevel, 2);
    EXPECT_EQ(text->IsPartVisible(TextPart{0, 2, 3}), 1);
    EXPECT_EQ(text->IsPartVisible(TextPart{0, 2, 2}), 0);
    int count = 0;
    EXPECT_EQ(text->CountTextUnits(-1, 2, &count), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(text->GetPartColor(TextPart{0, 1, 0}), COLORREF(RGB(0x10, 0x20, 0x30)));
    EXPECT_EQ(text->GetPartColor(TextPart{0, 1, 5}), 0xFF000000u);
}

// ---- drawing

struct Canvas
{
    Canvas() : bitmap(500, 400), g(Qel::Gdiplus::Graphics::FromImage(&bitmap)) { g->Clear(0xFFFFFFFF); }
    ARGB At(int x, int y) const
    {
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return c;
    }
    // The box of the pixels that are not white (right and bottom exclusive).
    RECT Ink(const RECT& area = RECT{0, 0, 500, 400}) const
    {
        RECT box{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if ((At(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    bool HasInk(const RECT& area) const
    {
        const RECT box = Ink(area);
        return box.right > box.left;
    }
    // Whether some pixel of the area is close to the colour.
    bool Shows(const RECT& area, ARGB colour) const
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const ARGB c = At(x, y);
                int d = 0;
                for (int s = 0; s < 24; s += 8)
                    d = std::max(d, std::abs(int((c >> s) & 0xFF) - int((colour >> s) & 0xFF)));
                if (d < 40) return true;
            }
        return false;
    }
    Qel::Gdiplus::Bitmap bitmap;
    std::unique_ptr<Qel::Gdiplus::Graphics> g;
};

// A big letter of the default face at (50, 150) (the baseline).
std::unique_ptr<CZorTextAnimationPiece> BigLetter(char16_t c = u'M', float size = 60)
{
    auto piece = std::make_unique<CZorTextAnimationPiece>(1, CQelStringW(&c, 1), 0);
    piece->font.SetSize(size);
    piece->originX = 50, piece->originY = 150;
    piece->x = 50, piece->y = 80, piece->width = 60, piece->height = 80;
    piece->runColour = piece->colour = 0xFF0000C0;
    return piece;
}

TEST(AnimatedTextPainting, ColoursEffectsAndLines)
{
    const FaceTableKey key;
    {
        // Outlined text is white whatever its colour, unless a colour
        // overrides it.
        Canvas canvas;
        canvas.g->Clear(0xFF000000);
        auto piece = BigLetter();
        piece->effect.kind = 2;
        DrawTextPiece(canvas.g.get(), piece.get(), 0, 100, 0, 0, key, 0, 0);
        EXPECT_TRUE(canvas.Shows(RECT{50, 80, 130, 160}, 0xFFFFFFFF));
        EXPECT_FALSE(canvas.Shows(RECT{50, 80, 130, 160}, 0xFF0000C0));
        canvas.g->Clear(0xFF000000);
        DrawTextPiece(canvas.g.get(), piece.get(), 0, 100, RGB(0, 200, 0), 1, key, 0, 0);
        EXPECT_TRUE(canvas.Shows(RECT{50, 80, 130, 160}, 0xFF00C800));
        EXPECT_FALSE(canvas.Shows(RECT{50, 80, 130, 160}, 0xFFFFFFFF));
    }
    {
        // A shadow takes its colour from the effect and its alpha from the
        // piece's colour.
        Qel::Gdiplus::Bitmap clear(200, 200);
        std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(&clear));
        g->Clear(0);
        auto piece = BigLetter(u'I', 80);
        piece->colour = 0x800000C0;
        piece->effect = RuzuRunEffect{1, 40.0f, 0xFFFF0000};
        DrawTextPiece(g.get(), piece.get(), 0, 100, 0, 0, key, 0, 0);
        // Well right of the letter itself: only the shadow.
        ARGB seen = 0;
        for (int y = 100; y < 190 && !(seen >> 24); ++y)
            for (int x = 95; x < 140 && !(seen >> 24); ++x) {
                ARGB c = 0;
                clear.GetPixel(x, y, &c);
                if ((c >> 24) >= 0x7E) seen = c;
            }
        EXPECT_EQ(seen >> 24, 0x80u);
        EXPECT_GT((seen >> 16) & 0xFF, 0xF0u);
        EXPECT_LT(seen & 0xFFFF, 0x1010u);
    }
    {
        // The underline keeps the piece's colour under an override colour.
        Canvas canvas;
        auto piece = BigLetter();
        piece->runUnderline = 1;
        piece->lines[0] = RuzuTextLine{50, 170, 110, 170, 4};
        DrawTextPiece(canvas.g.get(), piece.get(), 0, 100, RGB(0, 200, 0), 1, key, 0, 0);
        EXPECT_TRUE(canvas.Shows(RECT{60, 166, 100, 174}, 0xFF0000C0));
        EXPECT_TRUE(canvas.Shows(RECT{50, 80, 130, 160}, 0xFF00C800));
        // A cleared underline value hides it.
        canvas.g->Clear(0xFFFFFFFF);
        piece->underlineFlag = 1;
        piece->underlineValue = 0;
        DrawTextPiece(canvas.g.get(), piece.get(), 0, 100, 0, 0, key, 0, 0);
        EXPECT_FALSE(canvas.HasInk(RECT{60, 166, 100, 174}));
    }
}

TEST(AnimatedTextPainting, PictureBulletsInTheirColoursOrGrey)
{
    // The gallery's "Red dot" (code 1) drawn into its box at the piece's
    // origin plus the offset, whole numbers each.
    CZorTextParaData paragraph;
    paragraph.SetBulletKind(ZorBulletPicture);
    paragraph.SetBulletCode(1);
    CZorTextAnimationPiece bullet(WCHAR(1), paragraph.Bullet());
    bullet.originX = 40.7f, bullet.originY = 30.2f;
    bullet.width = 40, bullet.height = 40;
    std::shared_ptr<Qel::Gdiplus::Image> picture;
    if (!GetBulletPicture(paragraph.Bullet(), picture)) GTEST_SKIP() << "no bullet gallery";
    const FaceTableKey key;
    Canvas kept, grey;
    DrawTextPiece(kept.g.get(), &bullet, 0, 100, 0, 0, key, 10.9f, 0);
    bullet.keepColours = 0;
    DrawTextPiece(grey.g.get(), &bullet, 0, 100, 0, 0, key, 10.9f, 0);
    const ARGB red = kept.At(70, 50), dull = grey.At(70, 50);
    EXPECT_GT((red >> 16) & 0xFF, 180u);
    EXPECT_LT(red & 0xFF, 100u);
    // Every channel becomes 0.59 red + 0.3 green + 0.11 blue.
    const double want =
        0.59 * double((red >> 16) & 0xFF) + 0.3 * double((red >> 8) & 0xFF) + 0.11 * double(red & 0xFF);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(double((dull >> shift) & 0xFF), want, 3.0) << shift;
    const RECT ink = kept.Ink();
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 90);
    EXPECT_GE(ink.top, 30);
}

TEST(AnimatedTextPainting, SizesAndTheOutlineRoad)
{
    const FaceTableKey key;
    // 24 points at 100 % and a superscript 24 points at 150 % are the same
    // size.
    Canvas plain, raised;
    auto piece = BigLetter(u'H', 24);
    DrawTextPiece(plain.g.get(), piece.get(), 0, 100, 0, 0, key, 0, 0);
    auto superscript = BigLetter(u'H', 24);
    superscript->font.SetSuperscript(true, 30);
    DrawTextPiece(raised.g.get(), superscript.get(), 0, 150, 0, 0, key, 0, 0);
    const RECT a = plain.Ink(), b = raised.Ink();
    ASSERT_GT(a.bottom - a.top, 10);
    EXPECT_NEAR(a.bottom - a.top, b.bottom - b.top, 1);
    EXPECT_NEAR(a.right - a.left, b.right - b.left, 1);

    // A face the font system does not know is filled from glyph outlines,
    // cached until pieces go.
    DrawOutlineText(0, nullptr, nullptr, nullptr, 0, nullptr, 0);
    RegisterTextPieceRelease();
    Canvas outlined;
    {
        auto unknown = BigLetter(u'H', 24);
        unknown->SetFaceOverride(CQelStringW(u"No Such Face Anywhere"));
        DrawTextPiece(outlined.g.get(), unknown.get(), 0, 100, 0, 0, key, 0, 0);
        DrawTextPiece(outlined.g.get(), unknown.get(), 0, 100, 0, 0, key, 0, 0);
        EXPECT_EQ(GlyphOutlineCacheSize(), 1);
    }
    EXPECT_EQ(GlyphOutlineCacheSize(), 0);
    const RECT c = outlined.Ink();
    EXPECT_NEAR(c.bottom - c.top, a.bottom - a.top, 3);
    EXPECT_NEAR(c.bottom, a.bottom, 2); // on the same baseline
    SetTextPieceReleaseHook(nullptr);

    // Stacked letters stand upright on both roads, centred on the piece's x
    // with their cell's top at its y, as tall and wide as in a line.
    Canvas inLine, stackedFont, stackedOutline;
    for (Canvas* canvas : {&inLine, &stackedFont, &stackedOutline}) {
        auto l = BigLetter(u'l', 24);
        if (canvas != &inLine) l->vertical = kPieceStacked, l->originY = 100;
        if (canvas == &stackedOutline) l->SetFaceOverride(CQelStringW(u"No Such Face Anywhere"));
        DrawTextPiece(canvas->g.get(), l.get(), 0, 100, 0, 0, key, 0, 0);
    }
    DrawOutlineText(0, nullptr, nullptr, nullptr, 0, nullptr, 0);
    const RECT line = inLine.Ink();
    ASSERT_GT(line.bottom - line.top, 2 * (line.right - line.left));
    for (const RECT& s : {stackedFont.Ink(), stackedOutline.Ink()}) {
        EXPECT_NEAR((s.left + s.right) / 2, 50, 2);
        EXPECT_GT(s.top, 100);
        EXPECT_LT(s.top, 100 + (line.bottom - line.top) / 2);
        EXPECT_NEAR(s.bottom - s.top, line.bottom - line.top, 3);
        EXPECT_NEAR(s.right - s.left, line.right - line.left, 2);
    }
    EXPECT_NEAR(stackedOutline.Ink().top, stackedFont.Ink().top, 3);

    // Conjoining jamo are drawn as characters when the old-Hangul face is
    // missing, and when the face drawing them has no composition table.
    const bool wasOff = IsOldHangulOff();
    for (const bool off : {true, false}) {
        SetOldHangulOff(off);
        Canvas jamo;
        auto block = BigLetter(u'\u1100', 40);
        block->text = CQelStringW(u"\u1100\u1161");
        DrawTextPiece(jamo.g.get(), block.get(), 0, 100, 0, 0, key, 0, 0);
        EXPECT_TRUE(jamo.HasInk(RECT{40, 60, 160, 170})) << off;
    }
    SetOldHangulOff(wasOff);
}

TEST(AnimatedTextDrawing, LevelsStatesAndHighlight)
{
    CZorTextAnimationContainerList list;
    CZorTextAnimationContainer* body = list.AppendContainer(Body({u"ab cd", u"ef"}));
    for (const auto& paragraph : body->paragraphs)
        for (const auto& word : paragraph->words)
            for (const auto& piece : word->pieces) {
                piece->font.SetSize(14);
                piece->visible = 1;
            }
    // Paragraph 0 animated by words with both words hidden.
    body->paragraphs[0]->visible = 1;
    body->paragraphs[0]->unitLevel = 1;
    body->paragraphs[1]->visible = 0;
    const RECT first{95, 85, 160, 125}, second{95, 125, 160, 165};
    {
        Canvas canvas;
        DrawAnimatedText(canvas.g.get(), 1.0f, &list, body, AnimatedTextDrawing{});
        EXPECT_FALSE(canvas.HasInk(first));
        EXPECT_FALSE(canvas.HasInk(second));
        // Nothing is drawn, and nothing counts as shown: a paragraph drawn
        // by words is shown only with one of its words.
        EXPECT_FALSE(IsParagraphShown(*body, *body->paragraphs[0]));
        EXPECT_FALSE(IsAnyTextUnitShown(*body));
        // One word shown, moved down by 200 pixels by its own transform.
        body->paragraphs[0]->words[1]->visible = 1;
        EXPECT_TRUE(IsParagraphShown(*body, *body->paragraphs[0]));
        EXPECT_FALSE(IsParagraphShown(*body, *body->paragraphs[1]));
        EXPECT_TRUE(IsAnyTextUnitShown(*body));
        body->paragraphs[0]->words[1]->transform.Set(1, 0, 0, 1, 0, 200);
        DrawAnimatedText(canvas.g.get(), 1.0f, &list, body, AnimatedTextDrawing{});
        EXPECT_FALSE(canvas.HasInk(first));
        EXPECT_TRUE(canvas.HasInk(RECT{125, 285, 160, 325}));
    }
    {
        // Highlight mode draws the shown units in the colour: the hidden
        // first word and the hidden second paragraph stay undrawn (the
        // emphasis never shows text that has not appeared). With the second
        // paragraph shown, only it when asked.
        Canvas canvas;
        AnimatedTextDrawing highlight;
        highlight.highlight = 1;
        highlight.colour = RGB(0, 160, 0);
        body->paragraphs[0]->words[1]->transform.Reset();
        DrawAnimatedText(canvas.g.get(), 1.0f, &list, body, highlight);
        EXPECT_TRUE(canvas.Shows(RECT{125, 85, 160, 125}, 0xFF00A000));
        EXPECT_FALSE(canvas.HasInk(RECT{95, 85, 119, 125}));
        EXPECT_FALSE(canvas.HasInk(second));
        canvas.g->Clear(0xFFFFFFFF);
        body->paragraphs[1]->visible = 1;
        highlight.paragraphIndex = 1;
        DrawAnimatedText(canvas.g.get(), 1.0f, &list, body, highlight);
        EXPECT_FALSE(canvas.HasInk(first));
        EXPECT_TRUE(canvas.Shows(second, 0xFF00A000));
        body->paragraphs[1]->visible = 0;
    }
    {
        // A body rotated by 90 degrees about its frame's centre (250, 200).
        Canvas canvas;
        body->rotate = 1;
        body->rotation = 90;
        body->paragraphs[0]->unitLevel = 0;
        DrawAnimatedText(canvas.g.get(), 1.0f, &list, body, AnimatedTextDrawing{});
        const RECT ink = canvas.Ink();
        EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
        EXPECT_GT(ink.left, 300);
    }
}

// ---- a sample slide on the show's frames

// Slide 4 of animations.pptx: "Every word fades in" (shape 3, by word) on
// the first click, "Letters fly in" (shape 4, by letter from below) on the
// second.
struct SampleShow
{
    // The letters' shape may be turned (degrees, clockwise) before the page
    // is built.
    // The letters' text may be edited too (before the page is built), or
    // that of the shape with another id.
    explicit SampleShow(float turnLetters = 0.0f, const std::function<void(AnimationTimeline&)>& edit = {},
                        const std::function<void(Qel::Shape::Form&, CZorTextObject&)>& editLetters = {},
                        int editedShape = 4)
    {
        StartShapeEngines();
        RegisterPresentationElementReaders();
        RegisterAnimationServices();
        CZorFilterManager filters;
        WCHAR format[32] = {};
        const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR) + "/animations.pptx");
        FormatsTest::TestMarker marker(document.get());
        opened = filters.DetectFormat(path.c_str(), format) &&
                 filters.ImportEx(&marker, path.c_str(), format, nullptr, 0) &&
                 document->GetSlideCount() >= 4;
        if (!opened) return;
        page = std::make_unique<CZorRuzuPage>(document->GetSlideAt(3), 9144000.0f, 6858000.0f);
        CZorSlidePage* slide = page->GetSlidePage();
        slide->EnsureLoaded();
        timeline = dynamic_cast<AnimationTimeline*>(slide->GetTimeline());
        if (timeline && edit) edit(*timeline);
        if (timeline) PrepareSlideTimeline(*slide, *timeline);
        if (turnLetters != 0.0f)
            for (const auto& form : slide->GetContent().GetForms())
                if (form.Get() && form->GetId() == 4) {
                    Qel::Shape::Transformation turned = form->GetTransform();
                    turned.rotation = Qel::Util::Degree(turnLetters);
                    form->SetTransform(turned);
                }
        if (editLetters)
            for (const auto& form : slide->GetContent().GetForms())
                if (form.Get() && int(form->GetId()) == editedShape)
                    if (CZorTextObject* text = GetTextObjectOfForm(form.Get())) {
                        editLetters(*form, *text);
                        text->SetLayoutDirty(1);
                    }
        page->SetRuzuShapes(BuildRuzuPageShapes(page.get()));
        LayOutPageAnimatedText(*page);
        buffers.SetZoom(1.0f);
        buffers.CreateFrameBitmaps(960, 720);
        buffers.RenderPage(page.get(), 0);
        engine.GetScheduler().GetCounter().SetSource(&Now, &now);
        manager = std::make_unique<CZorShapeAnimationManager>(buffers, &site, &engine);
        manager->StartPageAnimations();
    }
    ~SampleShow()
    {
        manager.reset();
        engine.SetNotifySite(nullptr);
        UnregisterAnimationServices();
    }
    static DWORD Now(void* context) { return *static_cast<DWORD*>(context); }
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            now += 10;
            if (site.timer) manager->OnEngineTimer(CShapeAnimationEngine::kTimerId);
        }
    }
    void Click() { manager->GetStartAnimation()->Next(); }
    RECT Ink(const RECT& area) const
    {
        RECT box{area.right, area.bottom, area.left, area.top};
        Qel::Gdiplus::Bitmap* frame = buffers.GetFrameBitmap();
        ARGB background = 0;
        frame->GetPixel(area.right - 1, area.top, &background);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                ARGB c = 0;
                frame->GetPixel(x, y, &c);
                int d = 0;
                for (int s = 0; s < 24; s += 8)
                    d = std::max(d, std::abs(int((c >> s) & 0xFF) - int((background >> s) & 0xFF)));
                if (d < 60) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        return box;
    }
    CZorTextAnimationContainer* Text(int id) { return page->GetTextContainers().FindContainer(id); }
    // How many sampled pixels of the frame change when it is composed whole
    // again.
    int DifferingFromWholeFrame()
    {
        std::vector<ARGB> played;
        Qel::Gdiplus::Bitmap* frame = buffers.GetFrameBitmap();
        for (int y = 0; y < 720; y += 2)
            for (int x = 0; x < 960; x += 2) {
                ARGB c = 0;
                frame->GetPixel(x, y, &c);
                played.push_back(c);
            }
        buffers.RenderFrame(nullptr);
        int differing = 0;
        size_t i = 0;
        for (int y = 0; y < 720; y += 2)
            for (int x = 0; x < 960; x += 2, ++i) {
                ARGB c = 0;
                frame->GetPixel(x, y, &c);
                if (c != played[i]) ++differing;
            }
        return differing;
    }

    struct Site final : IZorRuzuAnimationManagerSite
    {
        explicit Site(RuzuFrameBuffers& b) : buffers(b) {}
        void OnAllGroupsDone() override { state = 1; }
        void RedrawPageRect(const RECT& rect) override
        {
            buffers.RenderFrame(rect.right > rect.left && rect.bottom > rect.top ? &rect : nullptr);
        }
        float GetViewZoom() const override { return 1.0f; }
        RECT GetViewPageRect() const override { return RECT{0, 0, 960, 720}; }
        SIZE GetViewClientSize() const override { return SIZE{960, 720}; }
        void InvalidateDeviceRect(const RECT&) override {}
        int GetRuzuState() const override { return state; }
        void SetRuzuState(int s) override { state = s; }
        int StartViewTimer(UINT, UINT) override { return timer = 1; }
        int StopViewTimer(UINT) override { return timer = 0, 1; }
        RuzuFrameBuffers& buffers;
        int state = 1, timer = 0;
    };

    FormatsTest::TestEngine testEngine;
    CZorDocumentPtr document = CreateDocument();
    bool opened = false;
    std::unique_ptr<CZorRuzuPage> page;
    AnimationTimeline* timeline = nullptr;
    RuzuFrameBuffers buffers;
    CShapeAnimationEngine engine;
    DWORD now = 1000;
    Site site{buffers};
    std::unique_ptr<CZorShapeAnimationManager> manager;
};

// The sample's shape gets a yellow fill of its own.
void FillYellow(Qel::Shape::Form& form, CZorTextObject&)
{
    Qel::Shape::SetFormFill(Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(
                                Qel::Shape::SolidBrush::Create(Qel::Shape::Color::FromRgb(0xF0, 0xC0, 0x20))),
                            form);
}

// The letters' build animates their shape's background too.
void AnimateLettersBackground(AnimationTimeline& timeline)
{
    if (ShapeBuildEntry* entry = timeline.FindShapeEntry(4, 0)) entry->animBg = 1;
}

TEST(AnimatedTextShow, WordsAndLettersBuildOnTheSampleSlide)
{
    SampleShow show;
    ASSERT_TRUE(show.opened);
    CZorTextAnimationContainer* words = show.Text(3);
    CZorTextAnimationContainer* letters = show.Text(4);
    ASSERT_TRUE(words && letters);
    ASSERT_EQ(words->paragraphs.size(), 1u);
    EXPECT_EQ(words->paragraphs[0]->words.size(), 4u); // Every / word / fades / in
    int count = 0;
    CountUnits(-1, letters, &count, 2);
    EXPECT_EQ(count, 12); // "Letters fly in" without its blanks

    // Where each text will stand: its laid-out pieces.
    RECT wordsBox{}, lettersBox{};
    GetUnitBounds(-1, words, 1, &wordsBox, 0, 0);
    GetUnitBounds(-1, letters, 1, &lettersBox, 0, 0);
    RECT firstWord{}, lastWord{};
    GetUnitBounds(-1, words, 1, &firstWord, 0, 1);
    GetUnitBounds(-1, words, 1, &lastWord, 3, 1);
    const auto grown = [](RECT r, int by) {
        return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by};
    };

    // Before the first click both texts wait hidden.
    show.Run(200);
    EXPECT_GE(show.Ink(grown(wordsBox, 4)).left, show.Ink(grown(wordsBox, 4)).right);
    EXPECT_GE(show.Ink(grown(lettersBox, 4)).left, show.Ink(grown(lettersBox, 4)).right);

    // A little into the fade the first word shows and the last does not.
    show.Click();
    show.Run(400);
    EXPECT_LT(show.Ink(grown(firstWord, 2)).left, show.Ink(grown(firstWord, 2)).right);
    EXPECT_GE(show.Ink(grown(lastWord, 2)).left, show.Ink(grown(lastWord, 2)).right);
    show.Run(3000);
    const RECT allWords = show.Ink(grown(wordsBox, 6));
    EXPECT_NEAR(allWords.left, wordsBox.left, 6);
    EXPECT_NEAR(allWords.right, wordsBox.right, 6);

    // Letters fly in one after the other: midway the first has arrived
    // while the last is still below its place.
    show.Click();
    show.Run(600);
    RECT firstLetter{}, lastLetter{};
    GetUnitBounds(-1, letters, 1, &firstLetter, 0, 2);
    GetUnitBounds(-1, letters, 1, &lastLetter, 11, 2);
    EXPECT_LT(show.Ink(grown(firstLetter, 2)).left, show.Ink(grown(firstLetter, 2)).right);
    RECT below{};
    GetUnitBounds(-1, letters, 0, &below, 11, 2);
    EXPECT_GT(below.top, lastLetter.top + 20);
    show.Run(4000);
    RECT arrived{};
    GetUnitBounds(-1, letters, 0, &arrived, 11, 2);
    // (The engine's move from the bottom edge ends a pixel high.)
    EXPECT_NEAR(arrived.top, lastLetter.top, 1);
    const RECT allLetters = show.Ink(grown(lettersBox, 6));
    EXPECT_NEAR(allLetters.left, lettersBox.left, 6);
    EXPECT_NEAR(allLetters.right, lettersBox.right, 6);
    EXPECT_EQ(show.site.state, 1);
    EXPECT_LT(show.DifferingFromWholeFrame(), 20);
}

TEST(AnimatedTextShow, AWipeByWordsClipsEachWord)
{
    // The words of shape 3 come in by a wipe in place of the fade.
    SampleShow show(0.0f, [](AnimationTimeline& timeline) {
        if (AnimationEvent* event = timeline.FindEventOfShape(3)) {
            event->animationId = CWipeAnimation::kId;
            event->property.SetDirection(kDirLeft);
        }
    });
    ASSERT_TRUE(show.opened);
    CZorTextAnimationContainer* words = show.Text(3);
    ASSERT_TRUE(words);
    RECT firstWord{};
    GetUnitBounds(-1, words, 1, &firstWord, 0, 1);
    const RECT around{firstWord.left - 4, firstWord.top - 4, firstWord.right + 4, firstWord.bottom + 4};
    show.Run(200);
    show.Click();
    // Part way through its wipe from the left, the first word shows only
    // its left part: the clip cuts it.
    show.Run(250);
    const RECT part = show.Ink(around);
    show.Run(3000);
    const RECT whole = show.Ink(around);
    ASSERT_LT(whole.left, whole.right);
    ASSERT_LT(part.left, part.right) << "the first word does not show part way through its wipe";
    EXPECT_NEAR(part.left, whole.left, 2);
    EXPECT_LT(part.right, whole.right - 3) << "the first word shows whole part way through its wipe";
}

// A text built by paragraph whose filled background comes in by an effect
// of its own (a wipe of the shape from the left): part way through the
// wipe the body shows only its left part, clipped as any animated shape
// is, while its text keeps its own build; at the end it shows whole.
TEST(AnimatedTextShow, AWipedBackgroundOfAParagraphBuildIsClippedWithItsShape)
{
    SampleShow show(
        0.0f,
        [](AnimationTimeline& timeline) {
            timeline.ClearGroups();
            AnimationEvent* wipe = timeline.AddGroup()->AddEvent(4, CWipeAnimation::kId, 0, 1000);
            wipe->startType = 0;
            wipe->property.effectClass = {1, 1};
            wipe->property.SetDirection(kDirLeft);
            wipe->property.animateShape = 1;
            if (ShapeBuildEntry* entry = timeline.FindShapeEntry(4, 0)) {
                entry->build = 1;
                entry->animBg = 1;
            }
        },
        FillYellow);
    ASSERT_TRUE(show.opened);
    // The columns of the frame where the body's fill shows.
    const auto fillSpan = [&show] {
        int left = 960, right = -1;
        Qel::Gdiplus::Bitmap* frame = show.buffers.GetFrameBitmap();
        for (int y = 0; y < 720; y += 3)
            for (int x = 0; x < 960; ++x) {
                ARGB c = 0;
                frame->GetPixel(x, y, &c);
                const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                if (std::abs(r - 0xF0) < 12 && std::abs(g - 0xC0) < 12 && std::abs(b - 0x20) < 12) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
            }
        return std::pair{left, right};
    };
    const auto keep = [](SampleShow& shown, const char* name) {
        if (const char* dir = std::getenv("QEL_TEXT_PNG_DIR")) {
            CLSID png{};
            Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png);
            shown.buffers.GetFrameBitmap()->Save((std::string(dir) + "/" + name).c_str(), &png);
        }
    };
    show.Run(200);
    show.Click();
    show.Run(400);
    const auto part = fillSpan();
    keep(show, "wiped_body_midway.png");
    show.Run(3000);
    const auto whole = fillSpan();
    keep(show, "wiped_body_end.png");
    ASSERT_LT(whole.first, whole.second);
    ASSERT_LT(part.first, part.second) << "the body does not show part way through its wipe";
    EXPECT_NEAR(part.first, whole.first, 12);
    EXPECT_LT(part.second, whole.second - 40) << "the body shows whole part way through its wipe";
}

TEST(AnimatedTextShow, ATurnedTextIsRecordedUprightAndDrawnTurned)
{
    SampleShow show(30.0f);
    ASSERT_TRUE(show.opened);
    CZorTextAnimationContainer* letters = show.Text(4);
    ASSERT_TRUE(letters);
    // The text engine names the frame unmoved; the show turns the text.
    EXPECT_EQ(letters->rotate, 1);
    EXPECT_FLOAT_EQ(letters->rotation, 30.0f);
    EXPECT_TRUE(PageHasTurnedText(*show.page));
    RECT first{}, last{};
    GetUnitBounds(-1, letters, 1, &first, 0, 2);
    GetUnitBounds(-1, letters, 1, &last, 11, 2);
    EXPECT_NEAR(first.bottom, last.bottom, 2); // one upright line

    // Played to the end, the line is drawn turned about the frame's centre:
    // its right end lower than its left.
    show.Click();
    show.Run(3000);
    show.Click();
    show.Run(4000);
    const RECT& f = letters->frame;
    const RECT around{f.left - 40, f.top - 200, f.right + 40, f.bottom + 200};
    const RECT ink = show.Ink(RECT{std::max<LONG>(around.left, 0), std::max<LONG>(around.top, 0),
                                   std::min<LONG>(around.right, 960), std::min<LONG>(around.bottom, 720)});
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GT(ink.bottom - ink.top, (last.right - first.left) / 3);
    // The frames composed along the way end as the whole frame composed
    // again: no letter lost, no trail left.
    EXPECT_LT(show.DifferingFromWholeFrame(), 20);
}

// Letters built one by one stand where the still slide draws them, as the
// still slide draws them: in a line, or upright one below the other in
// stacked text (word art's vertical kind).
TEST(AnimatedTextShow, LettersBuiltOneByOneStandAsTheStillSlideDrawsThem)
{
    struct Case
    {
        const char* name;
        int stacked; // ZorStacked...
    };
    for (const Case& c : {Case{"horizontal", ZorStackedNone}, Case{"stacked", ZorStackedRightward}}) {
        SCOPED_TRACE(c.name);
        const auto stack = [&c](Qel::Shape::Form& form, CZorTextObject& text) {
            if (c.stacked == ZorStackedNone) return;
            CQelParameterSet& set = text.GetDocument()->BaseSet();
            ParamSetInt(set, ZorBodyKey::Vertical, 1, PARAM_LONG);
            ParamSetInt(set, ZorBodyKey::StackedLetters, c.stacked, PARAM_LONG);
            // A frame tall enough for a word's letters one below the other
            // (from 270 to 710 pixels down the page, below the words).
            Qel::Shape::Transformation tall = form.GetTransform();
            tall.frame.y = 2571750.0f;
            tall.frame.height = 4191000.0f;
            form.SetTransform(tall);
        };
        // The still slide: the letters' shape has no animation.
        SampleShow still(
            0.0f, [](AnimationTimeline& timeline) { timeline.RemoveShape(4); }, stack);
        SampleShow show(0.0f, {}, stack);
        ASSERT_TRUE(still.opened && show.opened);
        CZorTextAnimationContainer* letters = show.Text(4);
        ASSERT_TRUE(letters);
        int count = 0;
        CountUnits(-1, letters, &count, 2);
        ASSERT_EQ(count, 12); // "Letters fly in" without its blanks
        still.Run(200);
        show.Click();
        show.Run(3000);
        show.Click();
        show.Run(600);
        // QEL_TEXT_PNG_DIR keeps the frame midway for a look.
        if (const char* dir = std::getenv("QEL_TEXT_PNG_DIR")) {
            CLSID png{};
            Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png);
            const std::string name = std::string(dir) + "/letters_" + c.name + "_midway.png";
            show.buffers.GetFrameBitmap()->Save(name.c_str(), &png);
        }
        show.Run(4000);

        std::vector<RECT> boxes;
        for (int i = 0; i < count; ++i) {
            RECT box{};
            GetUnitBounds(-1, letters, 1, &box, i, 2);
            boxes.push_back(RECT{box.left - 3, box.top - 3, box.right + 3, box.bottom + 3});
        }
        for (int i = 0; i < count; ++i) {
            const RECT drawn = show.Ink(boxes[size_t(i)]);
            const RECT expected = still.Ink(boxes[size_t(i)]);
            ASSERT_LT(expected.left, expected.right) << "letter " << i;
            EXPECT_NEAR(drawn.left, expected.left, 1) << "letter " << i;
            EXPECT_NEAR(drawn.top, expected.top, 1) << "letter " << i;
            EXPECT_NEAR(drawn.right, expected.right, 1) << "letter " << i;
            EXPECT_NEAR(drawn.bottom, expected.bottom, 1) << "letter " << i;
        }
        // "L" then "e": side by side in a line, one below the other when
        // stacked; the "l" of "fly" stands upright (taller than wide).
        const RECT first = boxes[0], second = boxes[1];
        if (c.stacked != ZorStackedNone) {
            EXPECT_GE(second.top, first.bottom - 8);
            EXPECT_NEAR((first.left + first.right) / 2, (second.left + second.right) / 2, 4);
        } else {
            EXPECT_GE(second.left, first.right - 8);
        }
        const RECT l = show.Ink(boxes[8]);
        EXPECT_GT(l.bottom - l.top, 3 * (l.right - l.left) / 2);
    }
}

// The show lays out no animated text for an empty placeholder's prompt: the
// title of the sample slide has its own while it holds text, and none once
// it shows its prompt.
TEST(AnimatedTextShow, APlaceholderShowingItsPromptHasNoAnimatedText)
{
    SampleShow show;
    ASSERT_TRUE(show.opened);
    CZorRuzuShape* title = nullptr;
    for (const std::unique_ptr<CZorRuzuShape>& shape : show.page->GetRuzuShapes()->GetShapes()) {
        int id = 0;
        if (shape && shape->GetId(&id) && id == 2) title = shape.get();
    }
    ASSERT_NE(title, nullptr);
    CZorPlaceholder* placeholder = AsPlaceholder(title->GetForm());
    CZorTextObject* text = GetTextObjectOfForm(title->GetForm());
    ASSERT_TRUE(placeholder && text);
    CZorSlidePage* slide = show.page->GetSlidePage();
    Qel::Shape::Surface surface(Qel::Shape::Render::SizeI{32, 32}, Qel::Shape::PointF{0, 0},
                                slide->GetColorMap(), nullptr);
    CZorTextAnimationContainerList list;
    EXPECT_TRUE(PrepareRuzuShapeText(*title, surface, list));
    const int before = list.Count();
    EXPECT_GT(before, 0);

    ASSERT_TRUE(DeleteInBody(*text, 0, 0, text->GetString()->Length() - 1, true, nullptr));
    placeholder->UpdatePromptText();
    ASSERT_TRUE(text->IsPlaceholderTextShown());
    ASSERT_GT(text->GetString()->Length(), 1); // the prompt's characters
    EXPECT_FALSE(PrepareRuzuShapeText(*title, surface, list));
    EXPECT_EQ(list.Count(), before);
    // The engine finds no text to animate there either.
    EXPECT_EQ(title->HasText(), 0);
}

// The colour effects start from the text's own colour: its run's colour,
// resolved on the page. A hue turn of the red letters makes them green; a
// turn that started from 0 left them black.
TEST(AnimatedTextShow, HueEffectsTurnTheTextFromItsOwnColour)
{
    constexpr int kHueTurn = 95;
    SampleShow show(0.0f, [](AnimationTimeline& timeline) {
        timeline.ClearGroups();
        AnimationEvent* turn = timeline.AddGroup()->AddEvent(4, kHueTurn, 0, 500);
        turn->startType = 0;
        turn->property.effectClass = {1, 4};
    });
    ASSERT_TRUE(show.opened);
    const auto* letters = static_cast<CZorRuzuShape*>(show.page->GetRuzuShapes()->FindShape(4, 0));
    const auto* words = static_cast<CZorRuzuShape*>(show.page->GetRuzuShapes()->FindShape(3, 0));
    ASSERT_TRUE(letters && words);
    EXPECT_EQ(letters->GetTextStyleColor(), RGB(0xC0, 0, 0));
    EXPECT_EQ(words->GetTextStyleColor(), RGB(0x1F, 0x4E, 0x79));
    // The title takes its colour from the master's title style.
    Qel::Shape::Color own;
    const auto* title = static_cast<CZorRuzuShape*>(show.page->GetRuzuShapes()->FindShape(2, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->GetTextColor(own));

    show.Click();
    show.Run(1000);
    CZorTextAnimationContainer* text = show.Text(4);
    ASSERT_TRUE(text && !text->paragraphs.empty() && !text->paragraphs[0]->words.empty());
    const DWORD drawn = text->paragraphs[0]->words[0]->pieces[0]->colour;
    const int red = int((drawn >> 16) & 0xFF), green = int((drawn >> 8) & 0xFF), blue = int(drawn & 0xFF);
    EXPECT_GT(green, 0x80);
    EXPECT_LT(red, 0x40);
    EXPECT_LT(blue, 0x40);
}

// A font colour effect on a whole text shape without a fill of its own
// recolours the shape's text: the frame shows the words green where they
// were blue.
TEST(AnimatedTextShow, AFontColourOnAWholeShapeWithoutFillRecoloursItsText)
{
    constexpr int kFontColour = 101;
    SampleShow show(0.0f, [](AnimationTimeline& timeline) {
        timeline.ClearGroups();
        AnimationEvent* colour = timeline.AddGroup()->AddEvent(3, kFontColour, 0, 500);
        colour->startType = 0;
        colour->property.effectClass = {1, 4};
        colour->property.color = {1, int(RGB(0, 0xC0, 0))};
        // The shape and its text animate as one.
        if (ShapeBuildEntry* entry = timeline.FindShapeEntry(3, 0)) entry->animBg = 1;
    });
    ASSERT_TRUE(show.opened);
    const auto count = [&show](auto near) {
        int n = 0;
        Qel::Gdiplus::Bitmap* frame = show.buffers.GetFrameBitmap();
        for (int y = 172; y < 288; ++y)
            for (int x = 96; x < 864; ++x) {
                ARGB c = 0;
                frame->GetPixel(x, y, &c);
                if (near(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF))) ++n;
            }
        return n;
    };
    const auto blue = [](int r, int g, int b) { return r < 0x40 && g > 0x30 && g < 0x70 && b > 0x60; };
    const auto green = [](int r, int g, int b) { return r < 0x40 && g > 0xA0 && b < 0x40; };
    show.Click();
    show.Run(1000);
    EXPECT_GT(count(green), 100);
    EXPECT_EQ(count(blue), 0);
}

// Letters built one by one together with a shape that draws a fill: the
// effect plays in two halves, the shape as a whole in the base duration,
// then its letters after it; the shape's body ends shown. Split once, it is
// not split again.
TEST(AnimatedTextShow, ALetterBuildWithAFilledShapePlaysTheShapeFirst)
{
    SampleShow show(0.0f, AnimateLettersBackground, FillYellow);
    ASSERT_TRUE(show.opened);
    ASSERT_EQ(show.timeline->GroupCount(), 2);
    ASSERT_TRUE(SplitTextBuildEvents(*show.page->GetRuzuShapes(), *show.timeline));
    const AnimationGroup* letters = show.timeline->GroupAt(1);
    ASSERT_EQ(letters->EventCount(), 2);
    const AnimationEvent* body = letters->EventAt(0);
    const AnimationEvent* text = letters->EventAt(1);
    EXPECT_EQ(body->property.animateShape, 1);
    EXPECT_EQ(body->duration, body->property.unitDuration);
    EXPECT_EQ(text->property.animateShape, 0);
    EXPECT_EQ(text->startType, 1);
    EXPECT_EQ(text->begin, body->begin + body->duration);
    EXPECT_FALSE(SplitTextBuildEvents(*show.page->GetRuzuShapes(), *show.timeline));
    EXPECT_EQ(letters->EventCount(), 2);
    // The words' shape draws no fill: it plays as before.
    EXPECT_EQ(show.timeline->GroupAt(0)->EventCount(), 1);

    show.manager->StartPageAnimations();
    show.Click();
    show.Run(3000);
    show.Click();
    show.Run(6000);
    const auto* shape = static_cast<CZorRuzuShape*>(show.page->GetRuzuShapes()->FindShape(4, 0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->IsVisible(), 1);
}

// Preparing a page whose letter build splits tells the frame that the
// slide's timeline changed; preparing it again splits nothing and tells
// nothing.
TEST(AnimatedTextShow, ASplitMadeForThePageIsToldToTheFrame)
{
    SampleShow show(0.0f, AnimateLettersBackground, FillYellow);
    ASSERT_TRUE(show.opened);
    PresentationModel* presentation = show.document->GetPresentation();
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(BuildRuzuDocument(presentation->GetSlides(), u"", u"", presentation, nullptr),
                         RuzuRunOptions{3, 0, 1});
    ASSERT_EQ(marker.GetRuzuPage()->GetSlidePage(), show.page->GetSlidePage());
    show.testEngine.commands.clear();
    BuildRuzuTimeline(marker);
    EXPECT_EQ(show.testEngine.commands, std::vector<int>{53258});
    EXPECT_EQ(show.timeline->GroupAt(1)->EventCount(), 2);
    show.testEngine.commands.clear();
    BuildRuzuTimeline(marker);
    EXPECT_TRUE(show.testEngine.commands.empty());
}

// The preparation sets each text effect's build up by what the effect does:
// a font effect plays on the text alone, a fill colour effect on the shape
// with its background; an instant effect that follows the previous one
// plays with it.
TEST(AnimatedTextShow, TextEffectsGetTheBuildTheirKindNeeds)
{
    constexpr int kFontColour = 101, kFillColour = 501, kAppear = 3;
    SampleShow show(0.0f, [](AnimationTimeline& timeline) {
        timeline.ClearGroups();
        AnimationGroup* group = timeline.AddGroup();
        AnimationEvent* font = group->AddEvent(3, kFontColour, 0, 500);
        font->startType = 0;
        AnimationEvent* fill = group->AddEvent(4, kFillColour, 0, 500);
        fill->startType = 2;
        AnimationEvent* appear = group->AddEvent(4, kAppear, 0, 500);
        appear->startType = 1;
        appear->property.durationMode = 1;
        if (ShapeBuildEntry* entry = timeline.FindShapeEntry(3, 0)) entry->animBg = 1;
        if (ShapeBuildEntry* entry = timeline.FindShapeEntry(4, 0)) entry->animBg = 0;
    });
    ASSERT_TRUE(show.opened);
    const ShapeBuildEntry* words = show.timeline->FindShapeEntry(3, 0);
    const ShapeBuildEntry* letters = show.timeline->FindShapeEntry(4, 0);
    ASSERT_TRUE(words && letters);
    EXPECT_EQ(words->animBg, 0);
    EXPECT_EQ(words->flag1, 0);
    EXPECT_EQ(letters->animBg, 1);
    EXPECT_EQ(letters->flag1, 1);
    EXPECT_EQ(show.timeline->GroupAt(0)->EventAt(2)->startType, 2);
}

} // namespace RuzuAnimatedTextTest
