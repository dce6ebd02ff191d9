#include "print/render/printwhatslide.h"
#include "shape/core/colormap.h"
#include "tests/print/printtestsupport.h"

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
