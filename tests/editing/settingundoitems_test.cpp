// Settings of slides, layouts, the presentation and the show as undo
// steps: undo and redo give back the saved deck exactly, and the items that
// exchange apply in either direction any number of times.
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "editing/services/markertext.h"
#include "editing/undo/settingundoitems.h"
#include "tests/editing/textediting.h"
#include "tests/editing/undodeckfixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Qel::Memory::SharePtr;

class SettingUndoItemsTest : public EditingTest::UndoDeckFixture
{
protected:
    void SetUp() override
    {
        UndoDeckFixture::SetUp();
        Open("themes.pptx");
    }
    CZorSlidePage& Slide(UINT index) { return *presentation().GetSlides().GetAt(index); }
};

TEST_F(SettingUndoItemsTest, SlideAndLayoutSettingsUndoExactly)
{
    const SharePtr<CZorSlidePage> slide = presentation().GetSlides().GetAt(1);
    ExpectExactUndo(CZorUndoItemHideSlide::Create(slide, 1, 40, CQelStringW(u"Hide")),
                    [&] { slide->ruzu = 0; });

    // A layout that used its master's header and footer gets none back.
    CZorSlideLayout* layout = presentation().GetMasters().GetAt(0)->GetLayouts().GetAt(1).Get();
    layout->SetHeaderFooter(nullptr);
    // From here on only the checks change the deck: each starts from the
    // deck the one before saved.
    std::map<std::string, std::string> deck;
    ExpectExactUndo(
        CZorUndoItemHeaderFooter::Create(layout, 4, 41, CQelStringW(u"Header")),
        [&] {
            layout->EnsureHeaderFooter();
            layout->SetRuzuSlideNumber(1);
        },
        &deck);
    EXPECT_EQ(layout->GetOwnHeaderFooter(), nullptr);

    // A transition added to a slide without one goes again on undo.
    ASSERT_EQ(slide->GetTransition(), nullptr);
    ExpectExactUndo(
        CZorUndoItemTransition::Create(slide.Get(), 1, 42, CQelStringW(u"Transition")),
        [&] {
            auto transition = std::make_unique<Stsa::CNextTransitionInfo>();
            transition->transitionId = 18;
            transition->durationMs = 750;
            slide->SetTransition(std::move(transition));
        },
        &deck);
    EXPECT_EQ(slide->GetTransition(), nullptr);

    ExpectExactUndo(
        CZorUndoItemRuzuOnTitleSlide::Create(presentation(), 1),
        [&] { presentation().ruzuSpecialPlsOnTitleSld = 0; }, &deck);
    ExpectExactUndo(
        CZorUndoItemSetSlideLayoutType::Create(layout, 4), [&] { layout->layoutType = 7; }, &deck);
}

TEST_F(SettingUndoItemsTest, ExchangingItemsAlternateAndFailWithoutTheirObject)
{
    CZorSlideLayout* layout = presentation().GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get();
    const int32_t type = layout->layoutType;
    auto item = CZorUndoItemSetSlideLayoutType::Create(layout, 4);
    EXPECT_EQ(item->GetCode(), 164);
    layout->layoutType = 12;
    EXPECT_EQ(item->Apply(marker.get(), 1), 1);
    EXPECT_EQ(layout->layoutType, type);
    EXPECT_EQ(item->Apply(marker.get(), 1), 1);
    EXPECT_EQ(layout->layoutType, 12);

    std::vector<QelRefHolder<CZorUndoItem>> empties;
    empties.push_back(CZorUndoItemHideSlide::Create({}, 1, 40, CQelStringW()));
    empties.push_back(CZorUndoItemHeaderFooter::Create(nullptr, 1, 41, CQelStringW()));
    empties.push_back(CZorUndoItemTransition::Create(nullptr, 1, 42, CQelStringW()));
    empties.push_back(CZorUndoItemHyperlink::Create(*marker, 43, CQelStringW())); // nothing selected
    for (const QelRefHolder<CZorUndoItem>& empty : empties)
        EXPECT_EQ(empty->Apply(marker.get(), 1), 0);
}

// An animation preview the document runs ends before the slide's timeline
// is exchanged: the editing ends, every animation stops and the preview is
// told to end. Without a running preview nothing of that happens.
TEST_F(SettingUndoItemsTest, ATimelineStepEndsARunningAnimationPreviewFirst)
{
    struct Preview final : IZorDocumentAnimationPreview
    {
        bool IsPreviewRunning(IZorMarker& asked) override
        {
            events.push_back(&asked == marker ? "asked" : "asked another");
            return running;
        }
        void StopAllAnimations() override { events.push_back("stop"); }
        void EndPreview(IZorMarker& asked) override
        {
            events.push_back(&asked == marker ? "end" : "end another");
            running = false;
        }
        IZorMarker* marker = nullptr;
        bool running = true;
        std::vector<std::string> events;
    } preview;
    preview.marker = marker.get();
    SetZorDocumentAnimationPreview(&preview);
    // A text of the slide is being edited.
    EditingTest::InPlaceTextEditing editing;
    view.textEdit = &editing;
    Qel::Shape::ContentsSite* text = nullptr;
    for (const SharePtr<Qel::Shape::Form>& form : Slide(0).GetContent().GetForms())
        if (!text) text = ZorMarkerText::TextTargetOfShape(form.Get());
    ASSERT_NE(text, nullptr);
    editing.BeginEdit(text, 1);
    ASSERT_EQ(editing.IsEditing(), 1);
    auto item = CZorUndoItemTimeline::Create(&Slide(0), 1, 146, CQelStringW(u"Timeline"), nullptr);
    item->Apply(marker.get(), 1);
    EXPECT_EQ(preview.events, (std::vector<std::string>{"asked", "stop", "end"}));
    EXPECT_EQ(editing.IsEditing(), 0);
    view.textEdit = nullptr;
    preview.events.clear();
    item->Apply(marker.get(), 0);
    EXPECT_EQ(preview.events, std::vector<std::string>{"asked"});
    SetZorDocumentAnimationPreview(nullptr);
}

TEST_F(SettingUndoItemsTest, CustomShowsComeBackAsIndependentCopies)
{
    auto& shows = presentation().GetCustomShows();
    auto show = std::make_unique<CustomRuzu>();
    show->name = CQelStringW(u"Short");
    show->slides = {&Slide(0), &Slide(2)};
    shows.push_back(SharePtr<CustomRuzu>::Adopt(std::move(show)));
    auto item = CZorUndoItemCustomRuzu::Create(presentation(), 1, 44, CQelStringW(u"Shows"));
    ASSERT_EQ(history().Add(std::move(item), marker.get()), 1);
    // The show that was live when the item was made stays alive here: a change
    // to it must not reach the item's copy, nor the other way round.
    const SharePtr<CustomRuzu> before = shows[0];
    shows.clear();
    before->name = CQelStringW(u"Edited after the step");
    before->slides.pop_back();

    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]->name, CQelStringW(u"Short"));
    EXPECT_EQ(shows[0]->slides, (std::vector<CZorSlidePage*>{&Slide(0), &Slide(2)}));
    shows[0]->slides.clear();
    EXPECT_EQ(before->name, CQelStringW(u"Edited after the step"));
    EXPECT_EQ(before->slides, (std::vector<CZorSlidePage*>{&Slide(0)}));
    // Changing the restored show leaves the item's copy alone.
    shows[0]->name = CQelStringW(u"Changed");
    ASSERT_EQ(history().Redo(marker.get(), 1), 1);
    EXPECT_TRUE(shows.empty());
    ASSERT_EQ(history().Undo(marker.get(), 1), 1);
    EXPECT_EQ(shows[0]->name, CQelStringW(u"Changed"));
    EXPECT_TRUE(shows[0]->slides.empty());
}

} // namespace

namespace {

// The program's show options as a provider keeps them.
struct KeptRuzuOptions final : IZorRuzuOptions
{
    int numbers[kNumbers] = {};
    CQelStringW texts[kTexts];
    int GetNumber(int index) override { return numbers[index]; }
    void SetNumber(int index, int value) override { numbers[index] = value; }
    CQelStringW GetText(int index) override { return texts[index]; }
    void SetText(int index, const CQelStringW& text) override { texts[index] = text; }
};

} // namespace

// The show setup's undo step exchanges the document's show settings and
// every one of the fifteen options of the registered provider: undo gives
// back the options before the change, redo the changed ones.
TEST_F(SettingUndoItemsTest, ShowSetupUndoAndRedoRestoreTheShowOptions)
{
    KeptRuzuOptions options;
    for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i)
        options.numbers[i] = i + 1;
    options.texts[0] = u"/before/a.png";
    IZorRuzuOptions* previous = GetZorRuzuOptions();
    SetZorRuzuOptions(&options);
    auto item = CZorUndoItemSetupRuzu::Create(nullptr, 1, 50, CQelStringW());
    // The change the step records.
    for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i)
        options.numbers[i] = 100 + i;
    options.texts[0] = u"/after/a.png";
    options.texts[1] = u"/after/b.png";

    EXPECT_EQ(item->Apply(marker.get(), 1), 1); // undo
    for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i)
        EXPECT_EQ(options.numbers[i], i + 1) << i;
    EXPECT_EQ(options.texts[0], CQelStringW(u"/before/a.png"));
    EXPECT_TRUE(options.texts[1].IsEmpty());
    EXPECT_EQ(item->Apply(marker.get(), 0), 1); // redo
    for (int i = 0; i < IZorRuzuOptions::kNumbers; ++i)
        EXPECT_EQ(options.numbers[i], 100 + i) << i;
    EXPECT_EQ(options.texts[1], CQelStringW(u"/after/b.png"));
    SetZorRuzuOptions(previous);
}
