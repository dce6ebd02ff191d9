#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/slideimagesource.h"
#include "document/render/sliderender.h"
#include "platform/base/error.h"
#include "platform/base/missingservice.h"
#include "shape/render/imagesource.h"
#include "shape/render/surface.h"
#include "shape/style/colorscheme.h"
#include "shape/style/imagebrush.h"
#include "shape/style/theme.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace DocTest;
using Qel::Shape::Color;
using Qel::Shape::OptRectF;
using Qel::Shape::SizeF;

namespace {

constexpr DWORD kRenderRgbMask = 0x00FFFFFF;

// A theme whose light background colour (lt1) is a pale blue.
SharePtr<Qel::Shape::Theme> PaleTheme()
{
    std::unique_ptr<Qel::Shape::Theme> theme = Qel::Shape::Theme::CreateDefault(true);
    std::unique_ptr<Qel::Shape::ColorScheme> colours =
        Qel::Shape::ColorScheme::Clone(theme->GetColorScheme(false));
    colours->Set(Color::kLt1, Color::FromRgb(0xDC, 0xEB, 0xFA));
    theme->SetColorScheme(std::move(colours));
    return SharePtr<Qel::Shape::Theme>::Adopt(std::move(theme));
}

UniquePtr<Qel::Shape::Brush> PictureFill()
{
    const Qel::Shape::Render::ImageSourcePtr source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"document-test-picture.png"),
        ShapeTest::Bytes(ShapeTest::EncodedPicture(8, 8, 0xFFFF8000)), true);
    return UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::ImageBrush::Create(
        source, Qel::Shape::Render::TileStyle(1), 0, 0, 1, 1, nullptr, Qel::Shape::Render::OffsetRect{}));
}

DWORD Pixel(const SlidePicture& picture, int x, int y)
{
    return picture.Get() ? ShapeTest::PixelOf(picture->GetImpl(), x, y) & kRenderRgbMask : 0xDEAD;
}

// Writes the picture where QEL_DOCUMENT_PNG_DIR says, to look at it.
void RenderKeep(const SlidePicture& picture, const char* name)
{
    const char* folder = std::getenv("QEL_DOCUMENT_PNG_DIR");
    if (!folder || !picture.Get()) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    std::u16string wide(path.begin(), path.end());
    picture->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), Qel::Shape::kImagePng, 96.0f);
}

// Pixel positions at scale 0.5 of a point given in inches.
int Px(float inches)
{
    return static_cast<int>(inches * 48.0f);
}

// The sample deck: a master on a pale theme with a red logo, a layout with
// a title, a slide with a green shape, an orange picture and an inherited
// title, and a second slide that hides the master's shapes.
struct SampleDeck : Deck
{
    SampleDeck()
    {
        master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(PaleTheme()));
        presentation = SharePtr<PresentationModel>::Adopt(std::make_unique<PresentationModel>());
        presentation->AddMaster(master);
        layout = NewLayout();
        const OptRectF titleFrame{1, kInch, kInch / 2, 8 * kInch, kInch};
        Add(*master, Placeholder(kPhTitle, 0, &titleFrame, Solid(0xFF, 0xF0, 0x80)));
        Add(*master, ZorRect({1, 9 * kInch, 6.5f * kInch, kInch / 2, kInch / 2}, Solid(0xE0, 0x20, 0x20)));
        Add(*layout, Placeholder(kPhTitle, 0));

        first = AddSlide();
        Add(*first, Placeholder(kPhTitle, 0));
        Add(*first, ZorRect({1, kInch, 2 * kInch, 3 * kInch, 2 * kInch}, Solid(0x20, 0xA0, 0x40)));
        Add(*first, ZorRect({1, 5 * kInch, 2 * kInch, 3 * kInch, 2 * kInch}, PictureFill()));

        second = AddSlide();
        second->ruzuMasterShapes = 0;
        Add(*second, ZorRect({1, 2 * kInch, 3 * kInch, 6 * kInch, 3 * kInch}, Solid(0x20, 0x40, 0xC0)));
    }

    SizeF Size() const
    {
        return SizeF{float(presentation->SlideSize().cx), float(presentation->SlideSize().cy)};
    }

    SharePtr<CZorSlidePage> first;
    SharePtr<CZorSlidePage> second;
};

} // namespace

TEST(SlideRendering, SlidesDrawBackgroundMasterShapesAndTheirOwn)
{
    SampleDeck deck;
    const SlidePicture one = RenderSlideToImage(deck.Size(), *deck.first, 0.5f, {});
    const SlidePicture two = RenderSlideToImage(deck.Size(), *deck.second, 0.5f, {});
    RenderKeep(one, "slide1");
    RenderKeep(two, "slide2");
    ASSERT_TRUE(one.Get());
    EXPECT_EQ(one->GetImpl()->GetWidth(), 481u);
    EXPECT_EQ(one->GetImpl()->GetHeight(), 361u);

    const DWORD pale = 0xDCEBFA;
    EXPECT_EQ(Pixel(one, 5, 5), pale);                      // background from the theme
    EXPECT_EQ(Pixel(one, Px(9.25f), Px(6.75f)), 0xE02020u); // the master's logo
    EXPECT_EQ(Pixel(one, Px(2.5f), Px(3)), 0x20A040u);      // the slide's own shape
    EXPECT_EQ(Pixel(one, Px(6.5f), Px(3)), 0xFF8000u);      // the picture
    EXPECT_EQ(Pixel(one, Px(5), Px(1)), 0xFFF080u);         // the title placed and filled by the master

    EXPECT_EQ(Pixel(two, 5, 5), pale);
    EXPECT_EQ(Pixel(two, Px(9.25f), Px(6.75f)), pale); // the logo is hidden here
    EXPECT_EQ(Pixel(two, Px(5), Px(4)), 0x2040C0u);
    EXPECT_EQ(Pixel(two, Px(5), Px(1)), pale); // the master's title placeholder is never inherited

    // A greyscale rendering turns a background without a black-and-white
    // mode white.
    const SlidePicture grey =
        RenderSlideToImage(deck.Size(), *deck.first, 0.25f, Qel::Type::Flag(kRenderGrayscale, 0));
    EXPECT_EQ(Pixel(grey, 2, 2), 0xFFFFFFu);
}

TEST(SlideRendering, BackgroundReferencesAndOptions)
{
    struct Case
    {
        int32_t index;
        uint32_t word1;
        DWORD expected; // at the page's top-left corner
    };
    const DWORD pale = 0xDCEBFA;
    const Case cases[] = {
        {1000, 0, 0xFFFFFF}, // no fill: the white underlay
        {1001, 0, pale},     // the first background fill style in bg1
        {1, 0, pale},        // the first fill style
        {1001, kRenderPlainWhiteBackground, 0xFFFFFF},
        {1001, kRenderSkipWhiteBackground, pale}, // not white: drawn
    };
    for (const Case& c : cases) {
        SampleDeck deck;
        deck.master->SetBackground(SlideBackground::FromStyleRef(c.index, Color::FromScheme(12)));
        const SlidePicture picture =
            RenderSlideToImage(deck.Size(), *deck.master, 0.25f, Qel::Type::Flag(0, c.word1));
        EXPECT_EQ(Pixel(picture, 3, 3), c.expected) << c.index << " " << c.word1;
    }

    // The third background style is a radial gradient: its centre and its
    // rim differ.
    SampleDeck deck;
    deck.master->SetBackground(SlideBackground::FromStyleRef(1003, Color::FromScheme(4)));
    const SlidePicture gradient = RenderSlideToImage(deck.Size(), *deck.master, 0.25f, {});
    RenderKeep(gradient, "gradient");
    EXPECT_NE(Pixel(gradient, 120, 90), Pixel(gradient, 2, 2));

    // A page without area still gives a picture of one pixel.
    const SlidePicture empty = RenderSlideToImage(SizeF{0, 0}, *deck.first, 1.0f, {});
    ASSERT_TRUE(empty.Get());
    EXPECT_EQ(empty->GetImpl()->GetWidth(), 1u);
}

TEST(SlideRendering, SizesInkBackdropsAndThumbnails)
{
    SampleDeck deck;
    const SlidePicture quarter = RenderSlideToImage(deck.Size(), *deck.first, 0.25f, {});
    ASSERT_TRUE(quarter.Get());
    EXPECT_EQ(quarter->GetImpl()->GetWidth(), 241u);
    EXPECT_EQ(quarter->GetImpl()->GetHeight(), 181u);

    // Ink is drawn on slide pictures, never on layouts.
    deck.first->GetInk().Append(Qel::Shape::IdPolicy::AssignTop,
                                ZorRect({1, 0, 6 * kInch, kInch, kInch}, Solid(0x10, 0x10, 0x10)));
    const SlidePicture inked = RenderSlideToImage(deck.Size(), *deck.first, 0.5f, {});
    EXPECT_EQ(Pixel(inked, Px(0.5f), Px(6.5f)), 0x101010u);

    // The backdrop shows what the slide inherits, not its own shapes.
    const SlidePicture backdrop = RenderSlideBackdrop(deck.Size(), *deck.first, 0.5f, {});
    RenderKeep(backdrop, "backdrop");
    EXPECT_EQ(Pixel(backdrop, Px(9.25f), Px(6.75f)), 0xE02020u);
    EXPECT_EQ(Pixel(backdrop, Px(2.5f), Px(3)), 0xDCEBFAu);

    const SlidePicture theme = RenderThemeThumbnail(deck.master.Get(), {});
    ASSERT_TRUE(theme.Get());
    EXPECT_EQ(theme->GetImpl()->GetWidth(), 64u);
    EXPECT_EQ(theme->GetImpl()->GetHeight(), 48u);

    EXPECT_EQ(ThumbnailScale(*deck.layout), 0.2f);
    EXPECT_EQ(ThumbnailScale(*deck.first), 0.25f);
    EXPECT_EQ(ThumbnailOptions(*deck.first).Word(1), 0x20u);
    EXPECT_EQ(ThumbnailOptions(*deck.master).Word(1), 0x0Au);

    // Refreshing a master empties its own, its layouts' and their slides'
    // thumbnails (keeping the keys).
    for (CZorBaseSlide* page :
         {static_cast<CZorBaseSlide*>(deck.master.Get()), static_cast<CZorBaseSlide*>(deck.layout.Get()),
          static_cast<CZorBaseSlide*>(deck.first.Get())})
        page->SetThumbnail(quarter);
    RefreshPage(*deck.master);
    for (const auto& entry : *deck.presentation->GetThumbnailStore())
        EXPECT_TRUE(entry.second.IsEmpty()) << entry.first;
    EXPECT_EQ(deck.first->GetThumbnailIndex(), 2);
}

TEST(SlideRendering, NotesPagesShowTheirSlide)
{
    // The engines' start registers the renderer the notes pages draw
    // through; these pages live without the engines.
    RegisterSlideImageRenderer();
    SampleDeck deck;
    auto notesMaster = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(PaleTheme()));
    deck.presentation->AddNotesMaster(notesMaster);
    deck.first->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
    CZorNotesSlide* notes = deck.first->GetNotesSlide();

    const float width = float(deck.presentation->SlideSize().cx) / 2;
    const SlidePicture picture = notes->RenderSlideImage(width, 0, 0);
    ASSERT_TRUE(picture.Get());
    EXPECT_EQ(picture->GetImpl()->GetWidth(), 481u);
    EXPECT_EQ(Pixel(picture, Px(2.5f), Px(3)), 0x20A040u);
    const SlidePicture blackWhite = notes->RenderSlideImage(width, 0, 2);
    RenderKeep(blackWhite, "notes-bw");
    EXPECT_NE(Pixel(blackWhite, Px(2.5f), Px(3)), 0x20A040u);

    // The notes master shows the first slide master; without masters nothing.
    const SlidePicture ofMaster =
        notesMaster->RenderSlideImage(float(deck.presentation->SlideSize().cx), 0, 0);
    ASSERT_TRUE(ofMaster.Get());
    EXPECT_EQ(ofMaster->GetImpl()->GetWidth(), 961u);
    PresentationModel bare;
    CZorNotesMaster lonely(PaleTheme());
    lonely.SetPresentation(&bare);
    EXPECT_FALSE(lonely.RenderSlideImage(1000, 0, 0).Get());

    // A notes slide without its slide page renders nothing.
    CZorNotesSlide detached(notesMaster.Get());
    EXPECT_FALSE(detached.RenderSlideImage(width, 0, 0).Get());

    // Without the renderer the slide image is empty and says what it missed.
    SetSlideImageRenderer(nullptr);
    QelClearMissingService();
    EXPECT_FALSE(notes->RenderSlideImage(width, 0, 0).Get());
    EXPECT_EQ(QelLastMissingService(), "slide image renderer");
    QelClearMissingService();
    QelSetError(0);
    RegisterSlideImageRenderer();
}
