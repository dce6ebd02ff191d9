// A list built paragraph by paragraph (the sample deck's second slide: three
// paragraphs, each wiping in on a click of its own) keeps one event per
// paragraph while its text is typed: a new paragraph gets its event, a
// deleted one loses it, a demoted paragraph follows its parent's click, and
// each text command is one undo step that gives the events back exactly.
#include "animation/timeline/paragraphbuilds.h"
#include "document/pages/animationrecords.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "editing/services/markertext.h"
#include "editing/services/textformatops.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "text/edit/texteditor.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <tuple>
#include <unistd.h>

namespace ParagraphBuildsTest {

using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using ZorParagraphBuilds::kStartAfterPrevious;
using ZorParagraphBuilds::kStartOnClick;
using ZorParagraphBuilds::kStartWithPrevious;

constexpr int kListId = 3;

// The slide view with its shape editor (replace-all records the editor's
// selection) and in-place text editing.
class View final : public EditingTest::EditingView, public IZorShapeEditorInterface
{
public:
    IZorShapeEditorInterface* GetEditorInterface() override { return this; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<Qel::Property::PropertyBag>&) override {}
    void* GetObject() override { return nullptr; }
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }
    IZorTextEditController* GetTextEditController() override { return &controller; }
    EditingTest::InPlaceTextEditing controller;
};

// One event of the list's build: its paragraph, start and click group.
using Step = std::tuple<int, int, int>;

std::vector<Step> StepsOf(const CZorSlidePage& slide)
{
    std::vector<Step> out;
    const auto* timeline = dynamic_cast<const Stsa::AnimationTimeline*>(slide.GetTimeline());
    for (int g = 0; timeline && g < timeline->GroupCount(); ++g)
        for (int i = 0; i < timeline->GroupAt(g)->EventCount(); ++i)
            if (const Stsa::AnimationEvent* event = timeline->GroupAt(g)->EventAt(i);
                event->shapeId == kListId)
                out.emplace_back(event->property.paragraphIndex, event->startType, g);
    return out;
}

class ParagraphBuildsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        marker->GetUndoManager()->ApplyLimitFromOptions();
        marker->SetSite(&view);
        folder = std::filesystem::temp_directory_path() /
                 ("paragraphbuilds-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/animations.pptx", format));
        slide = document->GetPresentation()->GetSlides().GetAt(1).Get();
        slide->EnsureLoaded();
        marker->SetCurrentPagesKind(kZorPagesSlides);
        marker->GetPages(kZorPagesSlides)->Select(1, TRUE);
        list = slide->GetContent().GetForms().GetAt(1);
        ASSERT_EQ(int(list->GetId()), kListId);
        view.Select(list, 1);
        ASSERT_EQ(marker->BeginTextEdit(), 0);
    }
    void TearDown() override
    {
        marker->GetUndoManager()->Clear(-1);
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
    }

    CZorTextEditor& Editor() { return view.controller.editor; }
    CZorTextDocument& Text() { return *ZorMarkerText::TextAt(list.Get(), 0)->GetDocument(); }
    int ParagraphStart(int paragraph) { return int(Text().ParagraphAt(paragraph)->GetStart()); }
    void PutCaret(int offset)
    {
        Editor().Selection().Clear();
        Editor().SetCaretPosition(TextPosition(0, WORD(offset)), Editor().CaretHolder(), false);
    }
    void SelectText(int from, int to)
    {
        Editor().Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, WORD(from)));
        Editor().Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, WORD(to)));
    }
    std::string Save(const std::string& name)
    {
        return EditingTest::SaveDeckParts(*marker, (folder / name).string(), format)
            .at("/ppt/slides/slide2.xml");
    }
    // The build as the saved file gives it back.
    std::vector<Step> Reopened(const std::string& name)
    {
        CZorDocumentPtr reread = CreateDocument();
        MarkerPtr second{CZorMarker::Create(reread.get())};
        std::u16string readFormat;
        if (!EditingTest::OpenDeck(*second, (folder / name).string(), readFormat)) return {};
        CZorSlidePage* page = reread->GetPresentation()->GetSlides().GetAt(1).Get();
        page->EnsureLoaded();
        return StepsOf(*page);
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    View view;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
    SharePtr<Form> list;
};

TEST_F(ParagraphBuildsTest, EnterAndDeletingAParagraphKeepOneEventPerParagraphSavedAndUndoneExactly)
{
    const std::vector<Step> read{{0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}};
    ASSERT_EQ(StepsOf(*slide), read);
    const std::string original = Save("original.pptx");
    CZorUndoManager& undo = *marker->GetUndoManager();

    // Enter in "Each| paragraph wipes in": its tail is a paragraph of its
    // own with a click of its own; the events after it move on.
    PutCaret(ParagraphStart(1) + 4);
    ASSERT_EQ(marker->InsertText(u"\n"), 1);
    ASSERT_EQ(Text().ParagraphCount(), 4);
    const std::vector<Step> split{
        {0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}, {3, kStartOnClick, 3}};
    EXPECT_EQ(StepsOf(*slide), split);
    EXPECT_EQ(undo.CountUndoGroups(), 1);
    const std::string splitXml = Save("split.pptx");
    EXPECT_NE(splitXml.find("<p:pRg st=\"3\" end=\"3\"/>"), std::string::npos);
    EXPECT_EQ(Reopened("split.pptx"), split);

    // Enter at the end of the last paragraph makes an empty paragraph,
    // which has nothing to build; its first letter gives it its event.
    PutCaret(ParagraphStart(3) + int(Text().ParagraphAt(3)->GetLength()));
    ASSERT_EQ(marker->InsertText(u"\n"), 1);
    EXPECT_EQ(StepsOf(*slide), split);
    ASSERT_EQ(marker->InsertText(u"And one more"), 1);
    EXPECT_EQ(StepsOf(*slide).size(), 5u);
    EXPECT_EQ(StepsOf(*slide).back(), Step(4, kStartOnClick, 4));

    // Deleting the paragraph "On a click of its own" with its mark takes its
    // event away; a backspace that joins two paragraphs takes the second's.
    SelectText(ParagraphStart(3), ParagraphStart(4));
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    ASSERT_EQ(Text().ParagraphCount(), 4);
    PutCaret(ParagraphStart(2));
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    ASSERT_EQ(Text().ParagraphCount(), 3);
    const std::vector<Step> joined{{0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}};
    EXPECT_EQ(StepsOf(*slide), joined);
    EXPECT_EQ(std::u16string(ZorMarkerText::TextAt(list.Get(), 0)->GetPlainText().GetString()),
              u"Built paragraph by paragraph\nEach paragraph wipes in\nAnd one more");
    const std::string joinedXml = Save("joined.pptx");
    EXPECT_EQ(joinedXml.find("<p:pRg st=\"3\""), std::string::npos);
    EXPECT_EQ(Reopened("joined.pptx"), joined);

    // Every command was one step: undone, the slide is saved as it was read
    // and after the split; redone, as it was after the deletions.
    ASSERT_EQ(undo.CountUndoGroups(), 5);
    ASSERT_EQ(undo.Undo(marker.get(), 4), 1);
    EXPECT_EQ(StepsOf(*slide), split);
    EXPECT_EQ(Save("undone.pptx"), splitXml);
    ASSERT_EQ(undo.Undo(marker.get(), 1), 1);
    EXPECT_EQ(StepsOf(*slide), read);
    EXPECT_EQ(Save("original2.pptx"), original);
    ASSERT_EQ(undo.Redo(marker.get(), 5), 1);
    EXPECT_EQ(Save("redone.pptx"), joinedXml);
}

TEST_F(ParagraphBuildsTest, ALevelChangeMovesTheEventIntoItsParentsClickAndBack)
{
    // By first-level paragraphs: a demoted paragraph builds after its parent
    // in the parent's click; promoted again, it has a click of its own.
    CQelParameterSet demote;
    demote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(demote, ZorParaKey::Command, 33824, PARAM_LONG);
    PutCaret(ParagraphStart(1) + 2);
    ASSERT_EQ(marker->ApplyParagraphFormat(demote, 1), 1);
    ASSERT_EQ(Text().ParagraphAt(1)->GetLevel(), 1);
    const std::vector<Step> demoted{
        {0, kStartOnClick, 0}, {1, kStartAfterPrevious, 0}, {2, kStartOnClick, 1}};
    EXPECT_EQ(StepsOf(*slide), demoted);
    Save("demoted.pptx");
    EXPECT_EQ(Reopened("demoted.pptx"), demoted);

    CQelParameterSet promote;
    promote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(promote, ZorParaKey::Command, 33823, PARAM_LONG);
    ASSERT_EQ(marker->ApplyParagraphFormat(promote, 1), 1);
    ASSERT_EQ(Text().ParagraphAt(1)->GetLevel(), 0);
    const std::vector<Step> promoted{{0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}};
    EXPECT_EQ(StepsOf(*slide), promoted);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(StepsOf(*slide), demoted);
}

TEST_F(ParagraphBuildsTest, TheUpkeepOnTheCurrentSlideAndItsLimits)
{
    // Without a change nothing is touched; regenerating makes the events
    // after the first again from it: in the clicks after the first's they
    // start at once and last a second.
    EXPECT_EQ(marker->UpdateTextBuildAnimation(kListId, 1), 0);
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    timeline->GroupAt(2)->FirstEvent()->duration = 4000;
    EXPECT_EQ(marker->UpdateTextBuildAnimation(kListId, 0), 1);
    EXPECT_EQ(timeline->GroupAt(0)->FirstEvent()->duration, 500);
    EXPECT_EQ(timeline->GroupAt(1)->FirstEvent()->duration, 1000);
    EXPECT_EQ(timeline->GroupAt(2)->FirstEvent()->duration, 1000);
    EXPECT_EQ(timeline->GroupAt(2)->FirstEvent()->begin, 0);
    EXPECT_EQ(StepsOf(*slide),
              (std::vector<Step>{{0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}}));
    // A shape without a text, an unknown shape: nothing.
    EXPECT_EQ(marker->UpdateTextBuildAnimation(99, 1), 0);

    // Typing in the title (no build) is one text step and leaves the
    // timeline alone; emptying the list keeps its first event.
    marker->EndTextEdit(1);
    view.selection.Clear(false, false);
    view.Select(slide->GetContent().GetForms().GetAt(0), 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    ASSERT_EQ(marker->InsertText(u"x"), 1);
    CZorUndoManager& undo = *marker->GetUndoManager();
    EXPECT_EQ(undo.GetElementCount(), 1);
    marker->EndTextEdit(1);
    view.selection.Clear(false, false);
    view.Select(list, 1);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    SelectText(0, ParagraphStart(2) + int(Text().ParagraphAt(2)->GetLength()));
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    EXPECT_EQ(StepsOf(*slide), (std::vector<Step>{{0, kStartOnClick, 0}}));
    ASSERT_EQ(marker->InsertText(u"One\nTwo"), 1);
    EXPECT_EQ(StepsOf(*slide), (std::vector<Step>{{0, kStartOnClick, 0}, {1, kStartOnClick, 1}}));
    // A paragraph typed before the first takes the build's start; the one
    // that was first keeps a click of its own.
    PutCaret(0);
    ASSERT_EQ(marker->InsertText(u"Zero\n"), 1);
    EXPECT_EQ(StepsOf(*slide),
              (std::vector<Step>{{0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}}));
}

TEST(ParagraphBuildsDiff, TheChangeBetweenTwoTexts)
{
    struct Case
    {
        std::u16string before, after;
        int offset, removed, inserted;
    };
    const Case cases[] = {
        {u"ab", u"ab", 2, 0, 0},     // nothing
        {u"abc", u"aXbc", 1, 0, 1},  // typed
        {u"abcd", u"ad", 1, 2, 0},   // deleted
        {u"abcd", u"aXYd", 1, 2, 2}, // replaced
        {u"aab", u"aaab", 2, 0, 1},  // in a run: as late as possible
        {u"", u"xy", 0, 0, 2},       // from nothing
        {u"abc", u"", 0, 3, 0},      // to nothing
    };
    for (const Case& c : cases) {
        const ZorParagraphBuilds::TextChange change = ZorParagraphBuilds::DiffTexts(c.before, c.after);
        EXPECT_EQ(std::make_tuple(change.offset, change.removed, change.inserted),
                  std::make_tuple(c.offset, c.removed, c.inserted));
    }
}

TEST_F(ParagraphBuildsTest, ReplaceAllThatMakesParagraphsGivesThemEventsInOneUndoStep)
{
    CZorUndoManager& undo = *marker->GetUndoManager();
    const std::string original = Save("original.pptx");
    // "wipes in" becomes two paragraphs: the new one gets its click.
    ASSERT_EQ(marker->ReplaceAllInEditedText(u"wipes ", u"wipes\n", 0), 1);
    ASSERT_EQ(Text().ParagraphCount(), 4);
    const std::vector<Step> split{
        {0, kStartOnClick, 0}, {1, kStartOnClick, 1}, {2, kStartOnClick, 2}, {3, kStartOnClick, 3}};
    EXPECT_EQ(StepsOf(*slide), split);
    ASSERT_EQ(undo.CountUndoGroups(), 1);
    ASSERT_EQ(undo.Undo(marker.get(), 1), 1);
    EXPECT_EQ(Save("undone.pptx"), original);
}

TEST_F(ParagraphBuildsTest, DelayStepsSpreadTheParagraphsAndFollowANewParagraph)
{
    // Base 2000 ms, a step of 50 percent of it per paragraph.
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        Stsa::AnimationEvent* event = timeline->GroupAt(g)->FirstEvent();
        event->delay = 2000;
        event->property.paragraphDelayMode = 1;
        event->property.paragraphDelayStep = 50.0;
    }
    auto delays = [&] {
        std::vector<int> out;
        for (int g = 0; g < timeline->GroupCount(); ++g)
            if (timeline->GroupAt(g)->FirstEvent()->shapeId == kListId)
                out.push_back(timeline->GroupAt(g)->FirstEvent()->delay);
        return out;
    };
    EXPECT_EQ(marker->UpdateTextBuildAnimation(kListId, 1), 1);
    EXPECT_EQ(delays(), (std::vector<int>{2000, 3000, 4000}));
    // A paragraph typed in the middle moves the later ones a step on.
    PutCaret(ParagraphStart(1) + 4);
    ASSERT_EQ(marker->InsertText(u"\n"), 1);
    EXPECT_EQ(delays(), (std::vector<int>{2000, 3000, 4000, 5000}));
    // Saved, the delays are the events' own.
    Save("steps.pptx");
    CZorDocumentPtr reread = CreateDocument();
    MarkerPtr second{CZorMarker::Create(reread.get())};
    std::u16string readFormat;
    ASSERT_TRUE(EditingTest::OpenDeck(*second, (folder / "steps.pptx").string(), readFormat));
    CZorSlidePage* page = reread->GetPresentation()->GetSlides().GetAt(1).Get();
    page->EnsureLoaded();
    const auto* read = dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline());
    ASSERT_NE(read, nullptr);
    std::vector<int> readDelays;
    for (int g = 0; g < read->GroupCount(); ++g)
        if (read->GroupAt(g)->FirstEvent()->shapeId == kListId)
            readDelays.push_back(read->GroupAt(g)->FirstEvent()->delay);
    EXPECT_EQ(readDelays, (std::vector<int>{2000, 3000, 4000, 5000}));
}

TEST(ParagraphBuildsDelay, TheDelayOfEachModeAndItsLimits)
{
    struct Case
    {
        int mode;
        double step;
        int delay, number, count;
        int result, expected;
    };
    const Case cases[] = {
        {0, 50.0, 2000, 3, 3, 1, 2000},    // no steps: the delay stays
        {1, 50.0, 2000, 1, 3, 1, 2000},    // the first waits its base
        {1, 50.0, 2000, 3, 3, 1, 4000},    // two steps of half the base
        {2, 50.0, 2000, 1, 3, 1, 4000},    // every one waits count - 1 steps
        {1, 33.3, 1000, 2, 2, 1, 1333},    // truncated toward zero
        {1, -200.0, 1000, 3, 3, 1, 0},     // never below nothing
        {1, 1e12, 1000, 3, 3, 1, INT_MAX}, // never past what a delay holds
        {1, 0.0, -1, 1, 1, 1, INT_MAX},    // the base is unsigned
        {3, 50.0, 2000, 1, 3, 0, 2000},    // unknown mode: nothing set
        {1, 50.0, 2000, 0, 3, 0, 2000},    // no build number
        {2, 50.0, 2000, 1, 0, 0, 2000},    // no paragraphs
    };
    for (const Case& c : cases) {
        Stsa::AnimationEvent event;
        event.delay = c.delay;
        event.property.paragraphDelayMode = c.mode;
        event.property.paragraphDelayStep = c.step;
        EXPECT_EQ(ZorParagraphBuilds::SetParagraphEventDelay(event, c.number, c.count), c.result)
            << c.mode << " " << c.step;
        EXPECT_EQ(event.delay, c.expected) << c.mode << " " << c.step;
    }
    // An effect with options counts its step in seconds.
    struct OptionsQuery final : Stsa::IAnimationIdQuery
    {
        bool IsKnownAnimation(int) const override { return true; }
        bool HasOptions(int animationId) const override { return animationId == 7; }
    } options;
    const Stsa::IAnimationIdQuery* previous = Stsa::GetAnimationIdQuery();
    Stsa::SetAnimationIdQuery(&options);
    for (const int animationId : {7, 8}) {
        Stsa::AnimationEvent timed;
        timed.animationId = animationId;
        timed.delay = 2000;
        timed.property.paragraphDelayMode = 1;
        timed.property.paragraphDelayStep = 0.5;
        EXPECT_EQ(ZorParagraphBuilds::SetParagraphEventDelay(timed, 3, 3), 1);
        EXPECT_EQ(timed.delay, animationId == 7 ? 3000 : 2020) << animationId;
    }
    Stsa::SetAnimationIdQuery(previous);

    // Set again, the steps count from the first base, not from the delay
    // they made.
    Stsa::AnimationEvent event;
    event.delay = 1000;
    event.property.paragraphDelayMode = 1;
    event.property.paragraphDelayStep = 100.0;
    ASSERT_EQ(ZorParagraphBuilds::SetParagraphEventDelay(event, 2, 2), 1);
    ASSERT_EQ(ZorParagraphBuilds::SetParagraphEventDelay(event, 2, 2), 1);
    EXPECT_EQ(event.delay, 2000);
}

} // namespace ParagraphBuildsTest

namespace ParagraphBuildsTest {

// Beginning to edit the emptied text of a built shape gives its events the
// base delay again and keeps its paragraph events in step; a text that holds
// characters is left as it is.
TEST_F(ParagraphBuildsTest, EditingAnEmptyTextStartsItsBuildAfresh)
{
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    ASSERT_NE(timeline, nullptr);
    const auto delays = [&] {
        std::vector<long long> out;
        for (int g = 0; g < timeline->GroupCount(); ++g)
            for (int i = 0; i < timeline->GroupAt(g)->EventCount(); ++i)
                if (const Stsa::AnimationEvent* event = timeline->GroupAt(g)->EventAt(i);
                    event->shapeId == kListId)
                    out.push_back(event->property.paragraphBaseDelay);
        return out;
    };
    const auto setDelays = [&](long long delay) {
        for (int g = 0; g < timeline->GroupCount(); ++g)
            for (int i = 0; i < timeline->GroupAt(g)->EventCount(); ++i)
                if (Stsa::AnimationEvent* event = timeline->GroupAt(g)->EventAt(i); event->shapeId == kListId)
                    event->property.paragraphBaseDelay = delay;
    };
    // With text: nothing changes.
    marker->EndTextEdit(1);
    setDelays(5000);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    EXPECT_EQ(delays(), std::vector<long long>(3, 5000));

    // Emptied, edited again: the base delay and one event for its one paragraph.
    SelectText(0, ParagraphStart(2) + int(Text().ParagraphAt(2)->GetLength()));
    ASSERT_EQ(marker->DeleteAtCaret(0), 1);
    marker->EndTextEdit(1);
    setDelays(5000);
    ASSERT_EQ(marker->BeginTextEdit(), 0);
    EXPECT_EQ(delays(), std::vector<long long>{1000});
    EXPECT_EQ(StepsOf(*slide), (std::vector<Step>{{0, kStartOnClick, 0}}));
}

} // namespace ParagraphBuildsTest

namespace ParagraphBuildsTest {

// Regenerated with the shape's background built: each click after the first
// opens with a background step (no paragraph, no time) its paragraph plays
// with; a deeper paragraph plays with the one above it. Without a level and
// background the first event starts on a click. A build that is not by
// paragraph loses its paragraph events and animates the whole text.
TEST_F(ParagraphBuildsTest, RegeneratingFollowsTheBuildsBackgroundLevelAndKind)
{
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    Stsa::ShapeBuildEntry* entry = timeline->FindFirstShapeEntry(kListId);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->build, ZorParagraphBuilds::kBuildByParagraph);
    CQelParameterSet demote;
    demote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(demote, ZorParaKey::Command, 33824, PARAM_LONG);
    PutCaret(ParagraphStart(2) + 2);
    ASSERT_EQ(marker->ApplyParagraphFormat(demote, 1), 1);
    entry->animBg = 1;
    ASSERT_EQ(marker->UpdateTextBuildAnimation(kListId, 0), 1);
    EXPECT_EQ(StepsOf(*slide), (std::vector<Step>{{0, kStartOnClick, 0},
                                                  {-1, kStartOnClick, 1},
                                                  {1, kStartWithPrevious, 1},
                                                  {2, kStartWithPrevious, 1}}));
    EXPECT_EQ(timeline->GroupAt(1)->FirstEvent()->duration, 0);
    // Made again, the same.
    const std::vector<Step> once = StepsOf(*slide);
    marker->UpdateTextBuildAnimation(kListId, 0);
    EXPECT_EQ(StepsOf(*slide), once);

    // No level, no background: the lead starts on a click.
    entry->animBg = 0;
    entry->bldLvl = 0;
    timeline->GroupAt(0)->FirstEvent()->startType = kStartAfterPrevious;
    ASSERT_EQ(marker->UpdateTextBuildAnimation(kListId, 0), 1);
    EXPECT_EQ(std::get<1>(StepsOf(*slide).front()), kStartOnClick);

    // As one object: one event over the whole text, its delay the base one.
    entry->build = 3;
    Stsa::AnimationEvent* lead = timeline->FindBuildEvent(kListId, entry->buildIndex);
    lead->property.paragraphDelayMode = 1;
    lead->property.paragraphDelayStep = 50.0;
    lead->property.paragraphBaseDelay = 700;
    lead->delay = 1400;
    ASSERT_EQ(marker->UpdateTextBuildAnimation(kListId, 0), 1);
    EXPECT_EQ(StepsOf(*slide), (std::vector<Step>{{-1, kStartOnClick, 0}}));
    EXPECT_EQ(lead->property.rangeStart, 0);
    EXPECT_EQ(lead->delay, 700);
}

// Regenerated with two different numbers, the second not 0, a paragraph
// above the build level still opens a group of its own, but starts it after
// the previous event, or with it for an effect with options that lasts
// until stopped; a background step still takes the click. Equal numbers, or
// a second 0, start that group on a click.
TEST_F(ParagraphBuildsTest, RegeneratingWithTwoNumbersChoosesHowAGroupStarts)
{
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    Stsa::ShapeBuildEntry* entry = timeline->FindFirstShapeEntry(kListId);
    ASSERT_NE(entry, nullptr);
    CQelParameterSet demote;
    demote.Attach(CreateParameterSet(ZorFormatSet::Paragraph));
    ParamSetInt(demote, ZorParaKey::Command, 33824, PARAM_LONG);
    PutCaret(ParagraphStart(2) + 2);
    ASSERT_EQ(marker->ApplyParagraphFormat(demote, 1), 1);
    Stsa::AnimationEvent* lead = timeline->FindBuildEvent(kListId, entry->buildIndex);
    ASSERT_NE(lead, nullptr);
    struct OptionsQuery final : Stsa::IAnimationIdQuery
    {
        bool IsKnownAnimation(int) const override { return true; }
        bool HasOptions(int animationId) const override { return options && animationId == lead; }
        bool options = false;
        int lead = 0;
    } query;
    query.lead = lead->animationId;
    const Stsa::IAnimationIdQuery* previous = Stsa::GetAnimationIdQuery();
    Stsa::SetAnimationIdQuery(&query);
    struct Case
    {
        ZorParagraphBuilds::StartNumbers numbers;
        bool options;
        int durationMode;
        int background;
        int start; // of the second paragraph, which opens the second group
    } cases[] = {
        {{0, 0}, true, 1, 0, kStartOnClick},       {{3, 3}, false, 0, 0, kStartOnClick},
        {{2, 0}, true, 2, 0, kStartOnClick},       {{1, 2}, false, 1, 0, kStartAfterPrevious},
        {{1, 2}, true, 0, 0, kStartAfterPrevious}, {{1, 2}, true, 1, 0, kStartWithPrevious},
        {{2, 1}, true, 2, 0, kStartWithPrevious},  {{1, 2}, false, 0, 1, kStartAfterPrevious},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.numbers.first << "," << c.numbers.second << " options " << c.options << " mode "
                     << c.durationMode << " background " << c.background);
        query.options = c.options;
        lead->property.durationMode = c.durationMode;
        entry->animBg = c.background;
        ASSERT_EQ(ZorParagraphBuilds::KeepInStep(*timeline, kListId, *ZorMarkerText::TextAt(list.Get(), 0),
                                                 nullptr, true, c.numbers),
                  1);
        std::vector<Step> expected{{0, kStartOnClick, 0}, {1, c.start, 1}, {2, kStartWithPrevious, 1}};
        if (c.background) expected.insert(expected.begin() + 1, Step{-1, kStartOnClick, 1});
        EXPECT_EQ(StepsOf(*slide), expected);
        const Stsa::AnimationGroup* second = timeline->GroupAt(1);
        EXPECT_EQ(second->triggerKind, c.start == kStartOnClick || c.background
                                           ? Stsa::AnimationGroup::kOnClick
                                           : Stsa::AnimationGroup::kAutomatic);
        const Stsa::AnimationEvent* opening = second->EventAt(c.background);
        EXPECT_EQ(opening->duration, 1000);
        EXPECT_EQ(opening->begin, 0);
    }
    Stsa::SetAnimationIdQuery(previous);
}

} // namespace ParagraphBuildsTest
