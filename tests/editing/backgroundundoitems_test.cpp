// Backgrounds, theme schemes, theme overrides and the page setup as undo
// steps: undo and redo give back the saved deck exactly.
#include "document/model/textservices.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/pages/slidebackground.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/undo/backgroundundoitems.h"
#include "shape/core/colormap.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/forms.h"
#include "shape/style/color.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "tests/editing/undodeckfixture.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/themefontscheme.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Gives each test a freshly opened themes.pptx, whose masters 0 and 1 carry different themes, so
// that one can lend its schemes to the other.
class BackgroundUndoItemsTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }
    CZorSlidePage& Slide(UINT index) { return *presentation().GetSlides().GetAt(index); }
    Qel::Shape::Theme& ThemeOf(UINT master)
    {
        // The reference stays good only while the master keeps this theme; the shared pointer
        // itself is dropped here.
        return *presentation().GetMasters().GetAt(master)->GetTheme().Get();
    }
};

TEST_F(BackgroundUndoItemsTest, BackgroundsComeBackExactly)
{
    CZorSlidePage& slide = Slide(1);
    // The slide must start without a background of its own, so that the undo has to remove one and
    // not merely swap two.
    ASSERT_EQ(slide.GetContent().GetBackground(), nullptr);
    // The item is built as an argument and so sees the slide before ExpectExactUndo runs the
    // change in the lambda. Built afterwards, it would hold the new state as the old one.
    ExpectExactUndo(
        CZorUndoItemSetBackgroundStyle::Create(*marker, &slide, 1, 120, CQelStringW(u"Background")), [&] {
            slide.SetBackground(SlideBackground::FromStyleRef(
                1002, Qel::Shape::Color::FromScheme(Qel::Shape::Color::kAccent2)));
        });
    EXPECT_EQ(slide.GetContent().GetBackground(), nullptr);

    // A master's own background reset to none, and back.
    CZorSlideMaster& master = *presentation().GetMasters().GetAt(1);
    // The opposite case to the slide above: here the undo has to bring a background back.
    ASSERT_NE(master.GetContent().GetBackground(), nullptr);
    ExpectExactUndo(CZorUndoItemOriginalBackground::Create(*marker, &master, 4, 121, CQelStringW(u"Reset")),
                    [&] {
                        // Resetting drops the colour map along with the background, so the step
                        // must restore both for the saved decks to match.
                        master.GetContent().ClearBackground();
                        master.ClearColorMap();
                    });
    ASSERT_NE(master.GetContent().GetBackground(), nullptr);

    // A page without a background of its own stays without one both ways.
    auto none = CZorUndoItemOriginalBackground::Create(*marker, &slide, 1, 121, CQelStringW(u"Reset"));
    // Undo, redo and undo again with no change in between: an absent background is exchanged for
    // an absent one, and each call still reports success.
    for (int undo : {1, 0, 1}) {
        EXPECT_EQ(none->Apply(marker.get(), undo), 1);
        EXPECT_EQ(slide.GetContent().GetBackground(), nullptr);
    }
}

// A master's background step drops the cached pictures of its layouts and
// their slides both ways, so that they show the change; a slide's step
// leaves its layout's picture alone.
TEST_F(BackgroundUndoItemsTest, AMastersBackgroundStepDropsItsLayoutsPictures)
{
    using EditingTest::HoldsCachedPicture;
    using EditingTest::TestPicture;
    CZorSlidePage& slide = Slide(1);
    ASSERT_NE(slide.GetLayout(), nullptr);
    CZorSlideLayout& layout = *slide.GetLayout();
    CZorSlideMaster* master = layout.GetMaster();
    ASSERT_NE(master, nullptr);

    auto forSlide =
        CZorUndoItemSetBackgroundStyle::Create(*marker, &slide, 1, 120, CQelStringW(u"Background"));
    layout.SetThumbnail(TestPicture());
    // Shows that the helper sees the picture just set, which gives the later checks their meaning.
    ASSERT_TRUE(HoldsCachedPicture(layout));
    EXPECT_EQ(forSlide->Apply(marker.get(), 1), 1);
    EXPECT_TRUE(HoldsCachedPicture(layout));

    auto forMaster =
        CZorUndoItemSetBackgroundStyle::Create(*marker, master, 4, 120, CQelStringW(u"Background"));
    // Both pictures are set again in each pass, because the pass before has dropped them. Without
    // that the redo would be checked on pages that had none left.
    for (int undo : {1, 0}) {
        SCOPED_TRACE(undo);
        layout.SetThumbnail(TestPicture());
        slide.SetThumbnail(TestPicture());
        EXPECT_EQ(forMaster->Apply(marker.get(), undo), 1);
        EXPECT_FALSE(HoldsCachedPicture(layout));
        EXPECT_FALSE(HoldsCachedPicture(slide));
    }
}

TEST_F(BackgroundUndoItemsTest, ThemeSchemesAndOverridesComeBackExactly)
{
    // The font scheme alone is exchanged.
    Qel::Shape::Theme& theme = ThemeOf(0);
    // The item is made with 113, the code used for the fonts in this test, and the change puts a
    // clone of the other master's font scheme into the theme.
    ExpectExactUndo(CZorUndoItemThemeScheme::Create(&Slide(0), 1, 113, CQelStringW(u"Fonts")), [&] {
        theme.SetFontScheme(Qel::Shape::FontScheme::Clone(ThemeOf(1).GetFontScheme(false)));
    });
    auto fonts = CZorUndoItemThemeScheme::Create(&Slide(0), 1, 113, CQelStringW(u"Fonts"));
    // Only the colours change after the item was made. Applying it must leave them as they are,
    // which shows that a font step does not carry the rest of the theme with it.
    theme.SetColorScheme(Qel::Shape::ColorScheme::Clone(ThemeOf(1).GetColorScheme(false)));
    EXPECT_EQ(fonts->Apply(marker.get(), 1), 1);
    EXPECT_TRUE(*theme.GetColorScheme(false) == *ThemeOf(1).GetColorScheme(false));

    // The text font manager resolves the master's theme fonts by the fonts
    // each step leaves in the theme.
    const FaceTableKey key = MasterFaceKey(Slide(0).GetMasterId());
    // Looks the master's entry up afresh on each call and returns a copy. With no entry it returns
    // a default scheme, so the comparisons need no null check.
    auto registered = [&] {
        const ThemeFontScheme* cached = TextFontManagerObject()->GetFaceNameTable().ThemeSchemes().Find(key);
        return cached ? *cached : ThemeFontScheme();
    };
    const ThemeFontScheme before = *ThemeFontScheme::FromTheme(theme);
    const ThemeFontScheme after = *ThemeFontScheme::FromTheme(ThemeOf(1));
    // If both themes had the same fonts, the checks of the table would pass without any exchange.
    ASSERT_FALSE(before == after);
    ASSERT_TRUE(registered() == before);
    auto faces = CZorUndoItemThemeScheme::Create(&Slide(0), 1, 113, CQelStringW(u"Fonts"));
    theme.SetFontScheme(Qel::Shape::FontScheme::Clone(ThemeOf(1).GetFontScheme(false)));
    // The test registers the new fonts itself. The table then holds the state after the change,
    // and the undo has to move it back to the one before.
    GetTextServices()->RegisterThemeFonts(&theme, Slide(0).GetMasterId());
    ASSERT_TRUE(registered() == after);
    ASSERT_EQ(faces->Apply(marker.get(), 1), 1);
    EXPECT_TRUE(registered() == before);
    ASSERT_EQ(faces->Apply(marker.get(), 0), 1);
    EXPECT_TRUE(registered() == after);
    ASSERT_EQ(faces->Apply(marker.get(), 1), 1);

    // A code this item does not exchange: Apply returns 0 instead of 1.
    auto other = CZorUndoItemThemeScheme::Create(&Slide(0), 1, 114, CQelStringW(u"?"));
    EXPECT_EQ(other->Apply(marker.get(), 1), 0);

    CZorSlidePage& slide = Slide(2);
    // The slide starts without an override, so the undo must take the record away again; the check
    // below looks for null.
    ExpectExactUndo(CZorUndoItemThemeOverride::Create(&slide, 1, 117, CQelStringW(u"Override")), [&] {
        auto record = Qel::Shape::ThemeOverride::Create();
        record->SetColorScheme(Qel::Shape::ColorScheme::Clone(ThemeOf(0).GetColorScheme(false)));
        slide.ApplyThemeOverride(std::move(record));
    });
    EXPECT_EQ(slide.GetOwnThemeOverride().Get(), nullptr);
}

// The scheme galleries read the theme material again after a document is
// bound to a marker and after a theme override is undone.
TEST_F(BackgroundUndoItemsTest, ThemeMaterialChangesMarkTheColourGalleryForReload)
{
    // The gallery belongs to the one shared engine and outlives the test, so it may arrive in
    // either state. Loading it first clears the mark.
    Qel::Shape::UI::ColorSchemeGallery* colors =
        Qel::Shape::ShapeUIEngine::Instance()->GetColorSchemeGallery();
    ASSERT_NE(colors, nullptr); // made at start-up
    colors->Load();
    ASSERT_FALSE(colors->NeedsReload());
    CZorSlidePage& slide = Slide(2);
    auto item = CZorUndoItemThemeOverride::Create(&slide, 1, 117, CQelStringW(u"Override"));
    ASSERT_EQ(item->Apply(marker.get(), 1), 1);
    EXPECT_TRUE(colors->NeedsReload());

    colors->Load();
    // A scheme step with code 116 leaves the gallery unmarked, in contrast to the override step
    // above. The gallery was loaded again before it, so a mark could only come from this step.
    auto scheme = CZorUndoItemThemeScheme::Create(&Slide(0), 1, 116, CQelStringW(u"Colours"));
    ASSERT_EQ(scheme->Apply(marker.get(), 1), 1);
    EXPECT_FALSE(colors->NeedsReload());
    // Binding the document the marker already has is enough to set the mark.
    marker->AttachDocument(document.get());
    EXPECT_TRUE(colors->NeedsReload());
}

TEST_F(BackgroundUndoItemsTest, PageSetupExchangesWhatTheMaskNames)
{
    // The mask names the first number alone. The change also renumbers the slides, so the step has
    // to restore their numbers too for the saved decks to match.
    ExpectExactUndo(CZorUndoItemSetupPage::Create(*marker, CZorUndoItemSetupPage::kFirstNumber, 1, 130,
                                                  CQelStringW(u"Setup")),
                    [&] {
                        presentation().firstSlideNum = 5;
                        presentation().RenumberSlidesFrom(0);
                    });

    // A new slide size scales the pages; undo puts the size back.
    SlideSizeRecord before;
    presentation().GetSlideSize(before);
    auto item = CZorUndoItemSetupPage::Create(*marker, CZorUndoItemSetupPage::kSlideSize, 1, 130,
                                              CQelStringW(u"Setup"));
    // The item goes into the history before the size changes, as it has to hold the old size. The
    // undo exchanges the two, which is what the redo then puts back.
    ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
    SlideSizeRecord wide = before;
    wide.cx = before.cx * 2;
    presentation().SetSlideSize(wide);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    SlideSizeRecord now;
    presentation().GetSlideSize(now);
    EXPECT_EQ(now, before);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    presentation().GetSlideSize(now);
    EXPECT_EQ(now, wide);
}

namespace {

// Kept outside the test so that the runner, a lambda without captures, can write to it. The test
// clears it before each use.
std::vector<int> g_viewCommands;

} // namespace

// While the view shows slides, each exchange of the page setup has the view
// lay itself out again, and the view's area and guides follow the slide
// size: a vertical guide (an x) in proportion to the width, a horizontal one
// to the height.
TEST_F(BackgroundUndoItemsTest, PageSetupKeepsTheViewsAreaAndGuidesInStep)
{
    MarkerSiteRecord record;
    record.entries = {{1, 1000.0f}, {0, 600.0f}};
    // The view holds a plain pointer to this local record, so the test clears it again before it
    // ends.
    view.siteRecord = &record;
    g_viewCommands.clear();
    CZorUndoItem::SetViewCommandRunner([](int command, IZorMarker*) { g_viewCommands.push_back(command); });
    SlideSizeRecord before;
    presentation().GetSlideSize(before);
    ASSERT_EQ(history().Add(CZorUndoItemSetupPage::Create(*marker, CZorUndoItemSetupPage::kSlideSize, 1, 130,
                                                          CQelStringW(u"Setup")),
                            marker.get()),
              1);
    // Width and height change by different factors, so a guide scaled by the wrong one would be
    // noticed.
    const SlideSizeRecord wide{before.cx * 2, before.cy / 2, 0};
    presentation().SetSlideSize(wide);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(record.valid, 1);
    EXPECT_FLOAT_EQ(record.area[2], float(before.cx));
    EXPECT_FLOAT_EQ(record.area[3], float(before.cy));
    // The undo halves the width and doubles the height. The vertical guide goes from 1000 to 500
    // and the horizontal one from 600 to 1200; the redo reverses both.
    EXPECT_FLOAT_EQ(record.entries[0].position, 500.0f);
    EXPECT_FLOAT_EQ(record.entries[1].position, 1200.0f);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_FLOAT_EQ(record.entries[0].position, 1000.0f);
    EXPECT_FLOAT_EQ(record.entries[1].position, 600.0f);
    // One command for the undo and one for the redo. Setting the size directly on the presentation
    // sends none.
    EXPECT_EQ(g_viewCommands, (std::vector<int>{CZorUndoItemSetupPage::kPageSetupViewCommand,
                                                CZorUndoItemSetupPage::kPageSetupViewCommand}));

    // Another view mode lays nothing out.
    view.viewMode = 3;
    g_viewCommands.clear();
    auto other = CZorUndoItemSetupPage::Create(*marker, CZorUndoItemSetupPage::kFirstNumber, 3, 130,
                                               CQelStringW(u"Setup"));
    ASSERT_EQ(other->Apply(marker.get(), 1), 1);
    EXPECT_TRUE(g_viewCommands.empty());
    view.viewMode = 1;
    // The runner is shared by all undo items, so it is taken off before later tests run.
    CZorUndoItem::SetViewCommandRunner(nullptr);
    view.siteRecord = nullptr;
}

TEST_F(BackgroundUndoItemsTest, PageSetupRefitsTheNotesMastersSlideImageBothWays)
{
    // The notes master's slide image (5029200 x 4114800 in the sample) takes
    // the proportions of the slide size each undo and redo sets.
    ASSERT_GT(presentation().GetNotesMasters().GetCount(), 0u);
    CZorNotesMaster* master = presentation().GetNotesMasters().GetAt(0).Get();
    // Searches the master on each call, so no pointer is held across an undo or redo. It returns
    // null when there is no slide image, which is asserted once before ratio() depends on it.
    const auto slideImage = [&]() -> Qel::Shape::Form* {
        Qel::Shape::Forms& forms = master->GetContent().GetForms();
        for (int i = 0; i < forms.GetCount(); ++i)
            if (GetPlaceholderType(forms.GetAt(i).Get()) == kPhSlideImage) return forms.GetAt(i).Get();
        return nullptr;
    };
    ASSERT_NE(slideImage(), nullptr);
    const auto ratio = [&] {
        const Qel::Shape::Transformation frame = slideImage()->GetTransform();
        return double(frame.frame.width) / double(frame.frame.height);
    };
    SlideSizeRecord before;
    presentation().GetSlideSize(before);
    const double initial = ratio();
    // The sample's image has a ratio of 5029200 / 4114800, about 1.22. It must start clearly away
    // from the slide's, otherwise the first undo could pass without refitting anything.
    ASSERT_GT(std::abs(initial - double(before.cx) / double(before.cy)), 0.05);
    ASSERT_EQ(history().Add(CZorUndoItemSetupPage::Create(*marker, CZorUndoItemSetupPage::kSlideSize, 1, 130,
                                                          CQelStringW(u"Setup")),
                            marker.get()),
              1);
    const SlideSizeRecord wide{before.cx * 2, before.cy, 0};
    presentation().SetSlideSize(wide);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    // The undo fits the image to the old slide size; it does not bring back the 1.22 it had at
    // first.
    EXPECT_NEAR(ratio(), double(before.cx) / double(before.cy), 1e-3);
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_NEAR(ratio(), double(wide.cx) / double(wide.cy), 1e-3);
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_NEAR(ratio(), double(before.cx) / double(before.cy), 1e-3);
}

} // namespace
