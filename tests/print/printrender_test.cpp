#include "document/model/doctextbody.h"
#include "document/render/sliderender.h"
#include "document/shapes/shapefactory.h"
#include "print/render/printwhatslide.h"
#include "shape/core/colormap.h"
#include "shape/form/group.h"
#include "shape/form/shape.h"
#include "shape/style/glow.h"
#include "shape/style/shapesurface.h"
#include "tests/print/printtestsupport.h"
#include "tests/shape/form/formtesthelpers.h"
#include "text/edit/textengineservices.h"
#include "text/fonts/fontmanager.h"
#include "text/model/docbodyprops.h"
#include "text/model/textobject.h"

#include <cmath>

using namespace PrintTest;
using Qel::Shape::SizeF;

namespace {

constexpr float kA4Width = 7560945.0f;
constexpr float kA4Height = 10693336.0f;

bool IsGrey(DWORD rgb)
{
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2 && r < 0xF0;
}

CZorTextObject* PrintTextOf(Qel::Shape::Form& form)
{
    SharePtr<Qel::Shape::Contents> contents;
    AsZorShape(&form)->GetContents(contents);
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

// A slide shape of the frame hosting a text of the words, with a text body
// of its own (whose body properties cache their settings).
SharePtr<Qel::Shape::Form> TextShape(const Qel::Shape::OptRectF& frame, const char16_t* words)
{
    SharePtr<Qel::Shape::Form> form = ZorRect(frame, Solid(0xF0, 0xF0, 0xF0));
    IZorShape* shape = AsZorShape(form.Get());
    shape->SetTextBody(std::make_unique<DocTextBody>(), nullptr, false);
    shape->SetContents(CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), shape, nullptr,
                                              kPageSlide, FaceTableKey{}));
    const std::u16string units(words);
    CZorTextObject* text = PrintTextOf(*form);
    text->GetString()->InsertText(0, units.c_str(), int(units.size()), CZorTextFont(), CZorTextBrush(), 0);
    text->GetDocument()->AdjustLength(0, int(units.size()));
    text->SetLayoutDirty(1); // as read: laid out when first drawn
    return form;
}

bool HoldsBodyCache(Qel::Shape::Form& form)
{
    DocTextBody* body = AsZorShape(&form)->GetTextBody(false);
    const auto* properties =
        dynamic_cast<CZorDocTextBodyProperties*>(body ? body->GetBodyProperties() : nullptr);
    return properties && properties->HoldsCache();
}

bool HoldsPaths(Qel::Shape::Form& form)
{
    const Qel::Shape::Shape* shape = AsLibraryShape(&form);
    return shape && shape->GetPathCache().Get();
}

bool HoldsLayout(Qel::Shape::Form& form)
{
    const CZorTextObject* text = PrintTextOf(form);
    return text && !text->IsLayoutDirty() && text->GetDocumentSite()->ParagraphSiteCount() > 0;
}

} // namespace

TEST(PrintGeometry, PaperMarginFitScaleAndOrigin)
{
    DocDeck deck(1);
    CZorPrintWhatSlideRender renderer(deck.marker->GetPrintProperty());

    // A display keeps A4 whatever its size; the slide renderer turns it for
    // a landscape slide.
    PictureDc display(20, 20, DT_RASDISPLAY);
    const SizeF a4 = GetPrintPaperSize(display.dc);
    EXPECT_NEAR(a4.width, kA4Width, 1.0f);
    EXPECT_NEAR(a4.height, kA4Height, 1.0f);
    const SizeF paper = renderer.PaperSize(display.dc);
    EXPECT_NEAR(paper.width, kA4Height, 1.0f);
    EXPECT_NEAR(paper.height, kA4Width, 1.0f);
    EXPECT_NEAR(GetPrintMargin().width, 504063.0f, 1.0f);
    EXPECT_EQ(GetDeviceFactor(display.dc), 1.0f);

    // Paper 1123 x 794 pixels less a margin of 53: the slide grows to fit.
    EXPECT_NEAR(ComputeFitToPaperScale(renderer, display.dc), 1.0292f, 0.0001f);
    const Qel::Shape::PointF centred = ComputePageOrigin(display.dc, renderer, 1.0f);
    EXPECT_NEAR(centred.x, (kA4Height - 9144000.0f) / 2.0f * 96.0f / 914400.0f, 0.01f);
    EXPECT_NEAR(centred.y, (kA4Width - 6858000.0f) / 2.0f * 96.0f / 914400.0f, 0.01f);

    // A printer gives its physical page; a portrait slide keeps portrait paper.
    PictureDc printer(248, 351, DT_RASPRINTER, 30);
    EXPECT_EQ(GetDeviceFactor(printer.dc), 30.0f / 96.0f);
    const SizeF physical = GetPrintPaperSize(printer.dc);
    EXPECT_NEAR(physical.width, 248.0f / (30.0f / 96.0f) * 9525.0f, 1.0f);
    EXPECT_NEAR(physical.height, 351.0f / (30.0f / 96.0f) * 9525.0f, 1.0f);
    deck.presentation->SetSlideSize({6858000, 9144000, 0});
    EXPECT_EQ(renderer.PaperSize(printer.dc).width, physical.width);

    // Nothing to fit without a slide size.
    deck.presentation->SetSlideSize({0, 0, 0});
    EXPECT_EQ(ComputeFitToPaperScale(renderer, display.dc), 0.0f);
}

TEST(PrintGeometry, ColourLevelsAndBackgroundModes)
{
    using namespace Qel::Shape;
    EXPECT_EQ(PrintColorLevelOf(kPrintBlackWhite), kPrintLevelBlackWhite);
    EXPECT_EQ(PrintColorLevelOf(kPrintGray), kPrintLevelGray);
    EXPECT_EQ(PrintColorLevelOf(kPrintColor), kPrintLevelColor);
    EXPECT_EQ(PrintColorLevelOf(3), kPrintLevelColor);

    struct Case
    {
        int mode, level;
        ColorOutputMode expected;
    };
    const Case cases[] = {
        {BlackWhiteAuto, kPrintLevelGray, BlackWhiteModeToColorMode(BlackWhiteGray)},
        {BlackWhiteAuto, kPrintLevelBlackWhite, BlackWhiteModeToColorMode(BlackWhiteWhite)},
        {BlackWhiteUnset, kPrintLevelGray, BlackWhiteModeToColorMode(BlackWhiteWhite)},
        {BlackWhiteHidden, kPrintLevelBlackWhite, BlackWhiteModeToColorMode(BlackWhiteWhite)},
        {BlackWhiteBlack, kPrintLevelGray, BlackWhiteModeToColorMode(BlackWhiteBlack)},
        {BlackWhiteBlack, kPrintLevelBlackWhite, BlackWhiteModeToColorMode(BlackWhiteBlack)},
        {BlackWhiteBlack, kPrintLevelColor, kColorOutputAsIs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintBackgroundMode(c.mode, c.level), c.expected) << c.mode << " at level " << c.level;
}

TEST(SlideRenderer, PagesFollowTheSlideList)
{
    DocDeck deck(3);
    CZorPrintWhatSlideRender renderer(deck.marker->GetPrintProperty());
    PictureDc picture(10, 10);
    renderer.Paginate(picture.dc, {2, 0, 2});
    EXPECT_EQ(renderer.PageCount(), 3u);
    EXPECT_EQ(renderer.GetPageSlide(0), 2);
    EXPECT_EQ(renderer.GetPageSlide(1), 0);
    EXPECT_EQ(renderer.GetPageSlide(2), 2);
    EXPECT_EQ(renderer.GetPageSlide(3), 0); // past the end: 0, not -1
    EXPECT_EQ(renderer.SlideSize().width, 9144000.0f);

    // A page past the end and a slide that is not there draw nothing.
    renderer.PrintPage(picture.dc, 3);
    renderer.Paginate(picture.dc, {7});
    renderer.PrintPage(picture.dc, 0);
    EXPECT_EQ(picture.Pixel(5, 5), 0xFFFFFFu);
}

TEST(SlideRenderer, DrawsTheSlideInColourGreyAndWithAFrame)
{
    DocDeck deck(2);
    // A preset-348 form on the slide, and one on the master.
    SharePtr<Qel::Shape::Form> marked =
        ZorRect({1, 6 * kInch, 2 * kInch, 2 * kInch, 2 * kInch}, Solid(0, 0, 0xFF));
    AsLibraryShape(marked.Get())->GetShapeProperties().geometry.presetType = 348;
    Add(*deck.Slide(0), marked);
    CZorPrintWhatSlideRender renderer(deck.marker->GetPrintProperty());

    // Half size on a 96-dpi printer: the slide is 480 x 360 pixels.
    PictureDc colour(480, 360);
    renderer.Paginate(colour.dc, {0});
    renderer.DrawSlidePage(colour.dc, {0, 0}, 0.5f, 0, kPrintLevelColor, false, true);
    colour.Keep("slide-colour");
    EXPECT_EQ(colour.Pixel(100, 140), 0x20A040u); // the slide's rectangle
    EXPECT_EQ(colour.Pixel(460, 340), 0xE02020u); // the master's mark
    EXPECT_EQ(colour.Pixel(340, 140), 0x0000FFu); // the preset-348 form
    EXPECT_EQ(colour.Pixel(5, 5), 0xFFFFFFu);

    PictureDc grey(480, 360);
    renderer.DrawSlidePage(grey.dc, {0, 0}, 0.5f, 0, kPrintLevelGray, true, false);
    grey.Keep("slide-grey");
    EXPECT_TRUE(IsGrey(grey.Pixel(100, 140))) << std::hex << grey.Pixel(100, 140);
    EXPECT_TRUE(IsGrey(grey.Pixel(460, 340))) << std::hex << grey.Pixel(460, 340);
    EXPECT_EQ(grey.Pixel(340, 140), 0xFFFFFFu); // left out
    EXPECT_EQ(grey.Pixel(0, 180), 0u);          // the frame, one pixel wide
    EXPECT_EQ(grey.Pixel(1, 180), 0xFFFFFFu);
    EXPECT_EQ(grey.Pixel(240, 0), 0u);

    // At an origin: the page moves by the origin times the zoom.
    PictureDc moved(480, 360);
    renderer.DrawSlidePage(moved.dc, {100, 0}, 0.5f, 1, kPrintLevelColor, false, true);
    EXPECT_EQ(moved.Pixel(90, 140), 0xFFFFFFu); // (96 + 100) x 0.5 = 98: the rectangle starts there
    EXPECT_EQ(moved.Pixel(150, 140), 0x2040C0u);

    // The whole page: scale to fit on, centred on the paper, framed.
    IZorPrintProperty* settings = deck.marker->GetPrintProperty();
    settings->SetScaleToFitPaper(1);
    settings->SetFrameSlides(1);
    PictureDc page(1123, 794, DT_RASDISPLAY);
    renderer.PrintPage(page.dc, 0);
    page.Keep("slide-page");
    const float scale = ComputeFitToPaperScale(renderer, page.dc);
    const int left = int(std::lround(1123 / 2.0 - 480.0 * scale));
    EXPECT_EQ(page.Pixel(left - 3, 397), 0xFFFFFFu);
    EXPECT_EQ(page.Pixel(left + 150, 397), 0x20A040u);
}

TEST(SlideRenderer, FitsTheSlideCentredIntoARectangleOfAPageSurface)
{
    DocDeck deck(1); // 10 x 7.5 inches
    CZorPrintWhatSlideRender renderer(deck.marker->GetPrintProperty());

    // A page surface at half size, its logical origin moved by (10, 20)
    // pixels; a square of 4 inches at (2, 1) inches is (101, 58) to (293, 250)
    // in device pixels. The slide fits its width: 192 x 144 pixels, 24 below
    // the square's top.
    struct Case
    {
        int technology, dpi;
    };
    for (const Case c : {Case{DT_RASPRINTER, 96}, Case{DT_RASPRINTER, 192}, Case{DT_RASDISPLAY, 96}}) {
        SCOPED_TRACE(c.dpi);
        const int f = c.technology == DT_RASDISPLAY ? 1 : c.dpi / 96; // device pixels per 96-dpi pixel
        PictureDc page(480 * f, 360 * f, c.technology, c.dpi);
        {
            Qel::Shape::Surface surface(page.dc, {10, 20}, 0.5f * float(f), nullptr, nullptr);
            renderer.DrawSlideInRect(surface, 0, kPrintLevelColor, true, true,
                                     {1, 2 * kInch, kInch, 4 * kInch, 4 * kInch});
        }
        if (f == 1 && c.technology == DT_RASPRINTER) page.Keep("slide-in-rect");
        // The slide's rectangle (1, 2) to (4, 4) inches at zoom 0.2, from (101, 82).
        EXPECT_EQ(page.Pixel(150 * f, 140 * f), 0x20A040u);
        EXPECT_EQ(page.Pixel(115 * f, 140 * f), 0xFFFFFFu);
        // The master's mark near the slide's bottom right corner (293, 226).
        EXPECT_EQ(page.Pixel(283 * f, 216 * f), 0xE02020u);
        // The frame runs round the slide (101, 82) to (293, 226), within a
        // device pixel or two of its edges, not round the square.
        const auto blackNear = [&](int x, int y, int dx, int dy) {
            for (int i = -2 * f; i <= f; ++i)
                if (page.Pixel(x * f + i * dx, y * f + i * dy) == 0u) return true;
            return false;
        };
        EXPECT_TRUE(blackNear(101, 150, 1, 0));
        EXPECT_TRUE(blackNear(293, 150, 1, 0));
        EXPECT_TRUE(blackNear(150, 82, 0, 1));
        EXPECT_TRUE(blackNear(150, 226, 0, 1));
        EXPECT_EQ(page.Pixel(150 * f, 70 * f), 0xFFFFFFu);
        EXPECT_EQ(page.Pixel(150 * f, 240 * f), 0xFFFFFFu);
    }
    // A rectangle of no size draws nothing.
    PictureDc empty(100, 100);
    {
        Qel::Shape::Surface surface(empty.dc, {0, 0}, 1.0f, nullptr, nullptr);
        renderer.DrawSlideInRect(surface, 0, kPrintLevelColor, true, true, {1, 0, 0, 0, kInch});
    }
    EXPECT_EQ(empty.Pixel(0, 0), 0xFFFFFFu);
}

// Forms are left out of a page only when nothing they draw reaches it: a
// rectangle off the slide whose glow reaches in shows its glow, one that
// sticks in shows its part, and one wholly beside the slide shows nothing.
TEST(SlideRenderer, FormsBesideTheSlideShowWhatReachesIn)
{
    DocDeck deck(1);
    auto glowing = std::make_unique<Qel::Shape::Shape>(
        Qel::Shape::OptRectF{1, -3 * kInch, 4 * kInch, 2.9f * kInch, kInch}, Solid(0x20, 0x20, 0x20),
        UniquePtr<Qel::Shape::Pen>(),
        FormTest::EffectList({FormTest::ShareEffect(
            Qel::Shape::Glow::Create(Qel::Shape::Color::FromRgb(0xF0, 0x00, 0xF0), kInch / 2))}),
        UniquePtr<Qel::Shape::Scene3D>(), UniquePtr<Qel::Shape::Sp3D>());
    GiveRectangle(*glowing);
    Add(*deck.Slide(0), SharePtr<Qel::Shape::Form>::Adopt(
                            NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::move(glowing)))));
    Add(*deck.Slide(0), ZorRect({1, 9 * kInch, 6 * kInch, 2 * kInch, kInch}, Solid(0x00, 0x00, 0xFF)));
    Add(*deck.Slide(0), ZorRect({1, 12 * kInch, kInch, 2 * kInch, kInch}, Solid(0x00, 0xFF, 0x00)));
    CZorPrintWhatSlideRender renderer(deck.marker->GetPrintProperty());

    // Half size on a 96-dpi printer: an inch is 48 pixels.
    PictureDc page(480, 360);
    renderer.Paginate(page.dc, {0});
    renderer.DrawSlidePage(page.dc, {0, 0}, 0.5f, 0, kPrintLevelColor, false, true);
    page.Keep("slide-beside");
    const DWORD glow = page.Pixel(2, 216);
    EXPECT_NE(glow, 0xFFFFFFu); // the glow, about a fifth of an inch in
    EXPECT_GT(glow >> 16 & 0xFF, glow >> 8 & 0xFF) << std::hex << glow;
    EXPECT_EQ(page.Pixel(40, 216), 0xFFFFFFu);  // beyond its reach
    EXPECT_EQ(page.Pixel(470, 310), 0x0000FFu); // the part that sticks in
    int green = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x)
            green += page.Pixel(x, y) == 0x00FF00u;
    EXPECT_EQ(green, 0);
}

TEST(SlideRenderer, APrintedPageKeepsNoTextLayoutsOrBodySettingsOfItsSlide)
{
    // Texts lay out and draw through the text engine.
    struct Services
    {
        Services() { RegisterTextEngineServices(); }
        ~Services() { UnregisterTextEngineServices(); }
    } services;
    DocDeck deck(2);
    // A text shape of its own and one in a group, on each slide.
    std::vector<SharePtr<Qel::Shape::Form>> texts;
    for (int i = 0; i < 2; ++i) {
        texts.push_back(TextShape({1, 5 * kInch, kInch, 4 * kInch, kInch}, u"Printed once, drawn again"));
        texts.push_back(TextShape({1, 5 * kInch, 3 * kInch, 4 * kInch, kInch}, u"Grouped words"));
        auto group = SharePtr<Qel::Shape::Form>::Adopt(
            NewZorShape(SharePtr<Qel::Shape::Form>::Adopt(std::make_unique<Qel::Shape::Group>())));
        group->AppendChild(texts.back());
        Add(*deck.Slide(i), texts[texts.size() - 2]);
        Add(*deck.Slide(i), group);
    }
    const auto each = [&](int slide, bool (*holds)(Qel::Shape::Form&)) {
        return holds(*texts[size_t(2 * slide)]) && holds(*texts[size_t(2 * slide + 1)]);
    };
    const auto none = [&](int slide, bool (*holds)(Qel::Shape::Form&)) {
        return !holds(*texts[size_t(2 * slide)]) && !holds(*texts[size_t(2 * slide + 1)]);
    };

    // Drawing for the screen keeps what the texts made.
    float width = 0.0f, height = 0.0f;
    deck.document->GetSlideSizeF(width, height);
    const SlidePicture shown = RenderSlideToImage({width, height}, *deck.Slide(0), 0.5f, {});
    ASSERT_NE(shown.Get(), nullptr);
    EXPECT_TRUE(each(0, HoldsBodyCache));
    EXPECT_TRUE(each(0, HoldsLayout));
    EXPECT_TRUE(each(0, HoldsPaths));

    // A printed page lets them go; the other slide is untouched.
    CZorPrintWhatSlideRender renderer(deck.marker->GetPrintProperty());
    PictureDc first(480, 360);
    renderer.Paginate(first.dc, {0, 1});
    renderer.DrawSlidePage(first.dc, {0, 0}, 0.5f, 0, kPrintLevelColor, false, true);
    EXPECT_TRUE(none(0, HoldsBodyCache));
    EXPECT_TRUE(none(0, HoldsLayout));
    EXPECT_TRUE(none(0, HoldsPaths));
    EXPECT_TRUE(none(1, HoldsLayout));

    // Printed again, the page is the same: the texts were laid out anew.
    PictureDc again(480, 360);
    renderer.DrawSlidePage(again.dc, {0, 0}, 0.5f, 0, kPrintLevelColor, false, true);
    again.Keep("slide-text-again");
    int dark = 0, differing = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 240; x < 480; ++x) {
            dark += first.Pixel(x, y) < 0x808080u;
            differing += first.Pixel(x, y) != again.Pixel(x, y);
        }
    EXPECT_GT(dark, 20); // the words were drawn
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(none(0, HoldsLayout));

    // A text being edited keeps its layout.
    RenderSlideToImage({width, height}, *deck.Slide(1), 0.5f, {});
    PrintTextOf(*texts[2])->SetEditing(1);
    renderer.DrawSlidePage(again.dc, {0, 0}, 0.5f, 1, kPrintLevelColor, false, true);
    EXPECT_TRUE(HoldsLayout(*texts[2]));
    EXPECT_FALSE(HoldsLayout(*texts[3]));
    PrintTextOf(*texts[2])->SetEditing(0);
}
