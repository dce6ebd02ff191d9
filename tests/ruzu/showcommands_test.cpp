// The show's commands run through the action manager against a show running
// in a frame's host, the way the show's input reaches them: the pages move, the
// document's slide selection follows, pausing and automatic advance switch,
// and the show ends past its end page or on the end command.
#include "commands/actionmanager.h"
#include "commands/actionmodule.h"
#include "commands/ruzuhost.h"
#include "commands/ruzutools.h"
#include "document/pages/slidetransition.h"
#include "platform/ui/ui.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/view/frameruzumanager.h"
#include "ruzu/view/ruzuview.h"
#include "tests/print/codedeck.h"

#include <gtest/gtest.h>

#include <string>

namespace RuzuShowCommandsTest {

using PrintTest::DocDeck;

// A frame that names its document, and the command engine whose action
// manager the host runs the show's actions through.
struct ShowFrame final : IZorRuzuHostFrame, IZorCommandEngine
{
    IZorMarker* GetActiveMarker() override { return marker; }
    int GetRuzuMonitorIndex() override { return 0; }
    void OnRuzuEnded() override { ++ended; }

    int CheckCommandConditions(void*, const DWORD*) override { return 1; }
    IQelActionManager* GetActionManager() override { return &manager; }
    int GetPagePreviewViewState() override { return 0; }

    IZorMarker* marker = nullptr;
    CQelActionManager manager;
    int ended = 0;
};

CZorFrameRuzuManager* g_host = nullptr;
IZorMarker* g_document = nullptr;

IZorFrameRuzuManager* HostOfDocument(IZorMarker* marker)
{
    return marker && marker == g_document ? g_host : nullptr;
}

struct MonitorScope
{
    MonitorScope() { QelUiSetHeadlessMonitors({RECT{0, 0, 800, 600}}); }
    ~MonitorScope() { QelUiSetHeadlessMonitors({}); }
};

// A show of a code-built deck, its host registered for the deck's marker.
struct RunningShow
{
    explicit RunningShow(int slides) : deck(slides)
    {
        frame.marker = deck.marker;
        IQelActionModule* module = CreateActionRuzuModule().release();
        frame.manager.AddModule(module);
        module->Release();
        g_host = &host;
        g_document = deck.marker;
        SetRuzuHostLookup(&HostOfDocument);
        SetCommandEngine(&frame);
    }
    ~RunningShow()
    {
        host.EndRuzu(1);
        SetCommandEngine(nullptr);
        SetRuzuHostLookup(nullptr);
        g_host = nullptr;
        g_document = nullptr;
    }

    bool Start() { return host.RunShows(1, {deck.document.get()}, {deck.document.get()}) == 1; }
    // The way the show's clicks and its toolbar run a command.
    int Run(UINT id) { return host.RunAction(ZorRuzuAction(id), nullptr); }
    Stsa::CZorRuzuMarker* Marker() { return static_cast<Stsa::CZorRuzuMarker*>(host.GetRuzuMarker()); }
    // "2" for the second slide, "E" for the end page, "-" for no show.
    std::string Page()
    {
        const Stsa::CZorRuzuMarker* marker = Marker();
        const Stsa::CZorRuzuPage* page = marker ? marker->GetRuzuPage() : nullptr;
        if (!page) return "-";
        if (!page->GetSlidePage()) return "E";
        for (int i = 0; i < 16; ++i)
            if (deck.Slide(i).Get() == page->GetSlidePage()) return std::to_string(i + 1);
        return "?";
    }
    // The document's selected slides, 1-based.
    std::string Selection() const
    {
        std::string out;
        for (int32_t index : deck.marker->GetPages(1)->GetSelection())
            out += std::to_string(index + 1);
        return out;
    }

    MonitorScope monitors;
    DocDeck deck;
    ShowFrame frame;
    CZorFrameRuzuManager host{&frame};
};

TEST(ShowCommands, PageAndJumpCommandsMoveTheRunningShowAndTheSelectionFollows)
{
    RunningShow show(4);
    ASSERT_TRUE(show.Start());
    ASSERT_EQ(show.Page(), "1");
    struct Step
    {
        UINT id;
        int result;
        const char* page;
        const char* selection;
    } steps[] = {
        {34505, 1, "2", "2"},       // next
        {34505, 1, "3", "3"},       //
        {34506, 1, "2", "2"},       // previous
        {34508, 1, "4", "4"},       // last
        {34507, 1, "1", "1"},       // first
        {35073 + 2, 1, "3", "3"},   // a page of the show's menu
        {34519, 1, "1", "1"},       // back to the page shown before ...
        {34519, 1, "3", "3"},       // ... and again returns
        {35585 + 1, 1, "2", "2"},   // a slide of the document (hyperlink)
        {35073 + 200, 1, "2", "2"}, // past the show: stays, still shown
        {35329 + 3, 1, "2", "2"},   // no such document in the list
        {34507, 1, "1", "1"},       //
        {34506, 0, "1", "1"},       // no page before the first
        {34508, 1, "4", "4"},       //
        {34505, 1, "E", "4"},       // onto the end page: the show goes on
    };
    for (const Step& step : steps) {
        EXPECT_EQ(show.Run(step.id), step.result) << step.id;
        EXPECT_EQ(show.Page(), step.page) << step.id;
        EXPECT_EQ(show.Selection(), step.selection) << step.id;
    }
    EXPECT_EQ(show.frame.ended, 0);
    // The synchronisation on the end page changes nothing.
    EXPECT_EQ(show.Run(34515), 0);
    EXPECT_EQ(show.Selection(), "4");
    // Past the end page the show ends.
    EXPECT_EQ(show.Run(34505), 1);
    EXPECT_EQ(show.host.GetActiveView(), nullptr);
    EXPECT_EQ(show.frame.ended, 1);
    // Without a show every command finds nothing to act on.
    for (UINT id : {34505u, 34501u, 34503u, 34498u, 34500u, 35073u, 34519u, 34515u})
        EXPECT_EQ(show.Run(id), 0) << id;
}

TEST(ShowCommands, AKeyRunsItsCommandOnlyWhileTheCommandIsEnabled)
{
    RunningShow show(3);
    ASSERT_TRUE(show.Start());
    // No page before the first: the key's command is disabled and runs not.
    EXPECT_EQ(show.host.RunKeyAction(kRuzuActionPreviousPage), kActionFailed);
    EXPECT_EQ(show.Page(), "1");
    EXPECT_EQ(show.host.RunKeyAction(kRuzuActionNextPage), 1);
    EXPECT_EQ(show.Page(), "2");
    EXPECT_EQ(show.Selection(), "2");
}

TEST(ShowCommands, TheSelectionStaysWhenTheShownSlideLeftTheDocument)
{
    RunningShow show(3);
    ASSERT_TRUE(show.Start());
    ASSERT_EQ(show.Run(34505), 1);
    ASSERT_EQ(show.Selection(), "2");
    // The show keeps its slide; the document no longer holds it.
    const auto removed = show.deck.presentation->RemoveSlideAt(1);
    ASSERT_NE(removed.Get(), nullptr);
    show.deck.Refill();
    show.deck.marker->GetPages(1)->Select(0, TRUE);
    EXPECT_EQ(show.Run(34515), 0);
    EXPECT_EQ(show.Selection(), "1");
}

TEST(ShowCommands, CommandsOfADocumentWithoutTheShowDoNothing)
{
    RunningShow show(3);
    ASSERT_TRUE(show.Start());
    DocDeck other(3);
    const QelCommandRecord record{34505, other.marker};
    IQelAction* action = show.frame.manager.GetAction(&record);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Execute(nullptr), 0);
    show.frame.manager.ReleaseAction(action);
    EXPECT_EQ(show.Page(), "1");
}

TEST(ShowCommands, APausedShowResumesBeforeAnyOtherCommand)
{
    RunningShow show(3);
    ASSERT_TRUE(show.Start());
    Stsa::CZorRuzuMarker* marker = show.Marker();
    EXPECT_EQ(show.Run(34503), 1);
    EXPECT_EQ(marker->IsPaused(), 1);
    EXPECT_EQ(show.Run(34504), 1);
    EXPECT_EQ(marker->IsPaused(), 0);
    EXPECT_EQ(show.Run(34503), 1);
    // The step command resumes the show, then steps.
    EXPECT_EQ(show.Run(34501), 1);
    EXPECT_EQ(marker->IsPaused(), 0);
    EXPECT_EQ(show.Page(), "2");
}

TEST(ShowCommands, AutomaticAdvanceSwitchesOnlyOnASlideWithAnAdvanceTime)
{
    RunningShow show(2);
    auto transition = std::make_unique<Stsa::CNextTransitionInfo>();
    transition->hasAdvanceTime = 1;
    transition->advanceTimeMs = 60000;
    show.deck.Slide(1)->SetTransition(std::move(transition));
    ASSERT_TRUE(show.Start());
    Stsa::CZorRuzuMarker* marker = show.Marker();
    EXPECT_EQ(show.Run(34498), 0);
    EXPECT_EQ(marker->IsAutoAdvanceEnabled(), 1);
    EXPECT_EQ(show.Run(34505), 1);
    EXPECT_EQ(show.Run(34498), 1);
    EXPECT_EQ(marker->IsAutoAdvanceEnabled(), 0);
    EXPECT_EQ(show.Run(34498), 1);
    EXPECT_EQ(marker->IsAutoAdvanceEnabled(), 1);
}

TEST(ShowCommands, EndingTheShowLeavesTheDocumentOnTheLastSlideShown)
{
    RunningShow show(4);
    ASSERT_TRUE(show.Start());
    show.deck.marker->GetPages(1)->Select(0, TRUE);
    ASSERT_EQ(show.Run(35073 + 2), 1);
    // The slide selection is synchronised by the end command itself.
    show.deck.marker->GetPages(1)->ClearSelection();
    EXPECT_EQ(show.Run(34499), 1); // the quit request asks nothing of the viewer's host
    EXPECT_NE(show.host.GetActiveView(), nullptr);
    EXPECT_EQ(show.Run(34500), 1);
    EXPECT_EQ(show.host.GetActiveView(), nullptr);
    EXPECT_EQ(show.frame.ended, 1);
    EXPECT_EQ(show.Selection(), "3");
}

TEST(ShowCommands, PointerAndPenToolsChangeTheRunningShowsTool)
{
    RunningShow show(3);
    ASSERT_TRUE(show.Start());
    IZorRuzuStateEditorHolder* holder = show.host.GetActiveView()->GetStateEditorHolder();
    if (!dynamic_cast<IZorRuzuToolHolder*>(holder)) GTEST_SKIP() << "the show's views have no tool holder";
    auto tool = [&] {
        IZorRuzuStateEditor* editor = holder->GetCurrentEditor();
        return editor ? std::to_string(editor->GetMode()) + " " + std::to_string(editor->GetCommandId())
                      : "-";
    };
    Stsa::CZorRuzuMarker* marker = show.Marker();
    EXPECT_EQ(show.Run(34472), 1);
    EXPECT_EQ(tool(), "3 34472");
    EXPECT_EQ(GetCurrentInkPenIndex(), 2);
    // A page step ends the pen.
    EXPECT_EQ(show.Run(34505), 1);
    EXPECT_NE(tool().substr(0, 1), "3");
    EXPECT_EQ(show.Run(34486), 1);
    EXPECT_EQ(tool(), "5 34486");
    // The break screen pauses the show; the same command resumes it.
    EXPECT_EQ(show.Run(34465), 1);
    EXPECT_EQ(tool(), "4 34465");
    EXPECT_EQ(marker->IsPaused(), 1);
    EXPECT_EQ(show.Run(34465), 1);
    EXPECT_EQ(marker->IsPaused(), 0);
    EXPECT_NE(tool().substr(0, 1), "4");
    // Pointers stay as the default tool; the pointer mode keeps the arrow.
    EXPECT_EQ(show.Run(34479), 1);
    EXPECT_EQ(tool(), "2 34479");
    EXPECT_EQ(show.Run(34491), 1);
    EXPECT_EQ(marker->GetArrowMode(), 2);
    EXPECT_EQ(tool(), "2 34479");
    EXPECT_EQ(show.Run(34505), 1);
    EXPECT_EQ(tool(), "2 34479");
    EXPECT_EQ(show.Run(34474), 1);
    SetCurrentInkPenIndex(0);
}

} // namespace RuzuShowCommandsTest
