#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "shape/core/colormap.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effectlist.h"
#include "shape/style/formatscheme.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "tests/document/documenttesthelpers.h"

#include <gtest/gtest.h>

using namespace DocTest;
using Qel::Shape::Brush;
using Qel::Shape::ColorMap;
using Qel::Shape::SolidBrush;

namespace {

const Qel::Shape::Color* SolidColorOf(const SlideBackground* background, const Qel::Shape::Theme* theme)
{
    if (!background) return nullptr;
    static UniquePtr<Brush> keep;
    keep = background->ResolveBrush(theme);
    const auto* solid = dynamic_cast<const SolidBrush*>(keep.Get());
    return solid ? &solid->GetColor() : nullptr;
}

SharePtr<Qel::Shape::Render::Image> ThumbnailPicture()
{
    return SharePtr<Qel::Shape::Render::Image>::Adopt(Qel::Shape::Render::Surface::DetachSurfaceImage(
        std::make_unique<Qel::Shape::Render::Surface>(Qel::Shape::Render::SizeI{2, 2})));
}

} // namespace

TEST(Pages, HeaderFooterSwitchesInheritOnlyOnLayouts)
{
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    EXPECT_FALSE(slide->HasHeaderFooter());
    EXPECT_EQ(slide->GetHeaderFooter(), nullptr);
    EXPECT_EQ(slide->GetRuzuFooter(), 0);
    slide->SetRuzuFooter(1);
    EXPECT_EQ(*slide->GetHeaderFooter(), (HeaderFooterSettings{0, 1, 0, 0}));

    deck.master->SetRuzuDate(1);
    EXPECT_EQ(deck.layout->GetRuzuDate(), 1); // from the master
    EXPECT_TRUE(deck.layout->HasHeaderFooter());
    deck.layout->SetRuzuFooter(1); // copies the master's switches first
    EXPECT_EQ(*deck.layout->GetHeaderFooter(), (HeaderFooterSettings{1, 1, 0, 0}));
    deck.master->SetRuzuDate(0);
    EXPECT_EQ(deck.layout->GetRuzuDate(), 1); // the layout owns its record now

    SharePtr<CZorSlidePage> other = deck.AddSlide();
    EXPECT_EQ(other->GetRuzuDate(), 0); // a slide never falls back
}

TEST(Pages, ThumbnailStoreKeepsContiguousKeys)
{
    Deck deck;
    SharePtr<CZorSlidePage> a = deck.AddSlide(), b = deck.AddSlide();
    ThumbnailStore& store = *deck.presentation->GetThumbnailStore();

    a->SetThumbnail({});
    EXPECT_EQ(a->GetThumbnailIndex(), -1); // nothing to store
    a->SetThumbnail(ThumbnailPicture());
    b->SetThumbnail(ThumbnailPicture());
    EXPECT_EQ(a->GetThumbnailIndex(), 0);
    EXPECT_EQ(b->GetThumbnailIndex(), 1);

    a->SetThumbnail({}); // empties the entry, keeps the key
    EXPECT_EQ(a->GetThumbnailIndex(), 0);
    EXPECT_TRUE(store.at(0).IsEmpty());
    deck.master->SetThumbnail(ThumbnailPicture());
    EXPECT_EQ(deck.master->GetThumbnailIndex(), 2);

    std::unique_ptr<CZorSlidePage> copy = CZorSlidePage::Clone(*b);
    EXPECT_EQ(copy->GetThumbnailIndex(), -1);

    // A page that reaches no store has no index.
    CZorSlidePage loose(nullptr);
    loose.SetThumbnail(ThumbnailPicture());
    EXPECT_EQ(loose.GetThumbnailIndex(), -1);
}

TEST(Pages, BackgroundAndColourMapComeFromTheNextPageUp)
{
    Deck deck;
    const Qel::Shape::Theme* theme = deck.master->GetTheme().Get();
    SharePtr<CZorSlidePage> slide = deck.AddSlide();

    // The master's first background fill style in bg1, resolved with the
    // master's theme; the layout and the slide have none of their own. The
    // copy holds the brush itself: a page whose theme (an override) has other
    // background styles draws the master's.
    std::unique_ptr<SlideBackground> fromMaster = slide->GetBackground();
    ASSERT_NE(fromMaster, nullptr);
    ASSERT_NE(fromMaster->fill.Get(), nullptr);
    EXPECT_EQ(fromMaster->fill->themeRef, nullptr);
    ASSERT_NE(fromMaster->fill->brush.Get(), nullptr);
    auto scheme = std::make_unique<Qel::Shape::FormatScheme>(*theme->GetFormatScheme(false));
    scheme->SetBackgroundFillStyle(1, Solid(200, 0, 0));
    Qel::Shape::Theme other(*theme);
    other.SetFormatScheme(std::move(scheme));
    const Qel::Memory::UniquePtr<Brush> drawn = fromMaster->ResolveBrush(&other);
    ASSERT_NE(drawn.Get(), nullptr);
    EXPECT_TRUE(drawn->Equals(*deck.master->CloneBackground()->ResolveBrush(theme)));
    EXPECT_FALSE(drawn->Equals(*Solid(200, 0, 0)));

    deck.layout->SetBackground(SlideBackground::FromBrush(Solid(10, 20, 30)));
    const Qel::Shape::Color* layoutColour = SolidColorOf(slide->GetBackground().get(), theme);
    ASSERT_NE(layoutColour, nullptr);
    EXPECT_EQ(*layoutColour, Qel::Shape::Color::FromRgb(10, 20, 30));

    // A background without a fill record counts as none.
    auto modeOnly = std::make_unique<SlideBackground>();
    modeOnly->bwMode = Qel::Shape::BlackWhiteGray;
    slide->SetBackground(std::move(modeOnly));
    EXPECT_EQ(*SolidColorOf(slide->GetBackground().get(), theme), Qel::Shape::Color::FromRgb(10, 20, 30));

    // A master whose background resolves to the empty brush shows white.
    deck.master->SetBackground(SlideBackground::FromStyleRef(1000, Qel::Shape::Color::FromScheme(12)));
    std::unique_ptr<SlideBackground> masterBackground = deck.master->GetBackground();
    EXPECT_EQ(*SolidColorOf(masterBackground.get(), theme), Qel::Shape::Color::FromRgb(255, 255, 255));

    // Colour maps: the slide's own, else the layout's, else the master's.
    ColorMap custom;
    custom.Set(12, 0);
    EXPECT_EQ(slide->GetColorMap(), deck.master->GetOwnColorMap());
    deck.layout->SetColorMap(custom);
    EXPECT_EQ(slide->GetColorMap()->Map(12), 0);
    slide->SetColorMap(ColorMap());
    EXPECT_EQ(slide->GetColorMap()->Map(12), 1);
}

TEST(Pages, NamesThemesAndStyles)
{
    Deck deck;
    deck.master->SetName(u"Office");
    EXPECT_TRUE(deck.master->GetTheme()->GetName() == CQelStringW(u"Office"));

    deck.layout->SetName(u"Title Slide");
    EXPECT_TRUE(deck.layout->GetContent().GetName() == CQelStringW(u"Title Slide"));
    deck.layout->matchingName = u"Match";
    deck.layout->SetName(u"Renamed");
    EXPECT_TRUE(deck.layout->GetName() == CQelStringW(u"Renamed"));
    EXPECT_TRUE(deck.layout->GetContent().GetName() == CQelStringW(u"Title Slide"));

    // Theme overrides stack: the second override's parent is the first.
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    EXPECT_EQ(slide->GetTheme().Get(), deck.master->GetTheme().Get());
    slide->ApplyThemeOverride(Qel::Shape::ThemeOverride::Create());
    const Qel::Shape::Theme* first = slide->GetTheme().Get();
    EXPECT_EQ(first->GetParent().Get(), deck.master->GetTheme().Get());
    slide->ApplyThemeOverride(Qel::Shape::ThemeOverride::Create());
    EXPECT_EQ(slide->GetTheme()->GetParent().Get(), first);
    slide->ApplyThemeOverride(nullptr);
    EXPECT_EQ(slide->GetTheme().Get(), deck.master->GetTheme().Get());

    // Without text styles a master answers none, and a copy of a layout has
    // no pages and no theme override.
    EXPECT_EQ(deck.master->GetTextStyle(kTextStyleTitle), nullptr);
    deck.layout->ApplyThemeOverride(Qel::Shape::ThemeOverride::Create());
    CZorSlideLayout copy(*deck.layout);
    EXPECT_TRUE(copy.GetPages().empty());
    EXPECT_EQ(copy.GetOwnThemeOverride().Get(), nullptr);
    deck.layout->ruzuMasterAnimations = 0;
    std::unique_ptr<CZorSlideLayout> like = CZorSlideLayout::CopyFrom(deck.master.Get(), *deck.layout);
    EXPECT_EQ(like->ruzuMasterAnimations, 1);
}

TEST(Pages, NotesPagesFollowTheirSlide)
{
    Deck deck;
    auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
    auto notesMaster = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme));
    deck.presentation->AddNotesMaster(notesMaster);
    EXPECT_EQ(notesMaster->GetRuzuSlideNumber(), 1);
    EXPECT_EQ(notesMaster->GetRuzuDate(), 0);

    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    slide->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster.Get()));
    CZorNotesSlide* notes = slide->GetNotesSlide();
    EXPECT_EQ(notes->GetPage(), slide.Get());
    EXPECT_EQ(notesMaster->GetNotesSlides().size(), 1u);
    EXPECT_EQ(notes->GetSlideNumber(), 1);

    // A copy of the slide has its own notes, linked back to the copy.
    std::unique_ptr<CZorSlidePage> copy = CZorSlidePage::Clone(*slide);
    ASSERT_NE(copy->GetNotesSlide(), nullptr);
    EXPECT_NE(copy->GetNotesSlide(), notes);
    EXPECT_EQ(copy->GetNotesSlide()->GetPage(), copy.get());
    EXPECT_EQ(notesMaster->GetNotesSlides().size(), 2u);

    // A notes slide copied for another notes master keeps that master's theme.
    auto otherMaster = std::make_unique<CZorNotesMaster>(theme);
    CZorNotesSlide moved(otherMaster.get(), *notes);
    EXPECT_EQ(moved.GetTheme().Get(), theme.Get());
    EXPECT_EQ(otherMaster->GetNotesSlides().size(), 1u);
}

// A copy of a background (a duplicated slide's, an undo step's) keeps all
// it shows: the black-and-white mode, the fill and the effects. The fill
// record is the copy's own, so a later change of one leaves the other alone.
TEST(Pages, ABackgroundCopyKeepsModeFillAndEffects)
{
    std::unique_ptr<SlideBackground> background = SlideBackground::FromBrush(Solid(10, 20, 30));
    background->bwMode = Qel::Shape::BlackWhiteGray;
    background->effects = UniquePtr<Qel::Shape::Effects>::Adopt(Qel::Shape::Effects::Create());
    ASSERT_FALSE(background->effects.IsEmpty());

    const SlideBackground copy(*background);
    EXPECT_TRUE(copy == *background);
    EXPECT_EQ(copy.bwMode, Qel::Shape::BlackWhiteGray);
    EXPECT_EQ(copy.effects.Get(), background->effects.Get());
    ASSERT_TRUE(copy.HasFill());
    EXPECT_NE(copy.fill.Get(), background->fill.Get());
    const Brush* brush = copy.fill->brush.Get();
    background->fill->brush = Solid(90, 90, 90);
    EXPECT_EQ(copy.fill->brush.Get(), brush);
    EXPECT_FALSE(copy == *background);
    background->fill->brush = Solid(10, 20, 30);

    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    slide->SetBackground(std::make_unique<SlideBackground>(*background));
    std::unique_ptr<CZorSlidePage> duplicate = CZorSlidePage::Clone(*slide);
    ASSERT_NE(duplicate->GetContent().GetBackground(), nullptr);
    EXPECT_EQ(duplicate->GetContent().GetBackground()->effects.Get(), background->effects.Get());
    EXPECT_EQ(duplicate->GetContent().GetBackground()->bwMode, Qel::Shape::BlackWhiteGray);
}

TEST(Pages, SlideCopiesAndEquality)
{
    Deck deck;
    SharePtr<CZorSlidePage> slide = deck.AddSlide();
    slide->GetContent().GetForms().Append(Qel::Shape::IdPolicy::AssignTop,
                                          ZorRect({1, 0, 0, kInch, kInch}, Solid(200, 0, 0)));
    std::unique_ptr<CZorSlidePage> copy = CZorSlidePage::Clone(*slide);
    EXPECT_TRUE(CZorSlidePage::Equals(*slide, *copy));
    EXPECT_NE(copy->GetContent().GetForms().GetAt(0).Get(), slide->GetContent().GetForms().GetAt(0).Get());

    class Timeline final : public IZorSlideTimeline
    {
        std::unique_ptr<IZorSlideTimeline> Clone() const override { return std::make_unique<Timeline>(); }
    };
    slide->SetTimeline(std::make_unique<Timeline>());
    std::unique_ptr<CZorSlidePage> animated = CZorSlidePage::Clone(*slide);
    ASSERT_NE(animated->GetTimeline(), nullptr);
    EXPECT_FALSE(CZorSlidePage::Equals(*slide, *animated)); // another timeline object

    // Removing a layout from its master leaves its slides without a layout
    // instead of pointing at a dead one.
    SharePtr<CZorSlideLayout> spare = deck.NewLayout();
    SharePtr<CZorSlidePage> onSpare = deck.AddSlide(spare.Get());
    deck.master->RemoveLayout(spare.Get());
    spare.Release();
    EXPECT_EQ(onSpare->GetLayout(), nullptr);
    EXPECT_EQ(onSpare->GetParent(), nullptr);
}
