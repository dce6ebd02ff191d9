// The frame's show host: a show starts on the chosen monitor, keeps its
// documents alive until it ends, ends once whichever way it ends, and reads
// the documents' timelines without changing them.
#include "commands/actionmanager.h"
#include "commands/ruzuuiproperty.h"
#include "document/pages/animationrecords.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "ruzu/view/frameruzumanager.h"
#include "ruzu/view/ruzutoolbar.h"
#include "ruzu/view/ruzuview.h"
#include "tests/print/codedeck.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace RuzuShowHostTest {

using PrintTest::DocDeck;

struct FakeFrame final : IZorRuzuHostFrame
{
    IZorMarker* GetActiveMarker() override { return marker; }
    int GetRuzuMonitorIndex() override { return monitor; }
    void OnRuzuEnded() override { ++ended; }

    IZorMarker* marker = nullptr;
    int monitor = 0;
    int ended = 0;
};

ULONG References(CZorDocument* document)
{
    document->AddRef();
    return document->Release();
}

struct MonitorScope
{
    MonitorScope() { QelUiSetHeadlessMonitors({RECT{0, 0, 800, 600}, RECT{800, 0, 2400, 900}}); }
    ~MonitorScope() { QelUiSetHeadlessMonitors({}); }
};

TEST(RuzuHost, MonitorIndexPastTheLastMonitorUsesTheFirst)
{
    const MonitorScope monitors;
    RECT rect{};
    ASSERT_TRUE(FindRuzuMonitor(1, &rect));
    EXPECT_EQ(rect.left, 800);
    ASSERT_TRUE(FindRuzuMonitor(3, &rect));
    EXPECT_EQ(rect.right, 800);
    EXPECT_FALSE(FindRuzuMonitor(0, nullptr));
}

TEST(RuzuHost, ShowKeepsItsDocumentsUntilItEndsOnceWhicheverWayItEnds)
{
    const MonitorScope monitors;
    DocDeck deck(2);
    CZorDocument* document = deck.document.get();
    const ULONG before = References(document);
    FakeFrame frame;
    frame.monitor = 3;
    {
        CZorFrameRuzuManager host(&frame);
        ASSERT_EQ(host.RunShows(1, {document}, {document}), 1);
        ASSERT_EQ(host.GetDocuments().size(), 1u);
        EXPECT_EQ(host.GetDocuments()[0], document);
        ASSERT_NE(host.GetActiveView(), nullptr);
        RECT client{};
        EXPECT_TRUE(GetClientRect(host.GetActiveViewWindow(), &client));
        EXPECT_EQ(client.right, 800); // on the first monitor
        EXPECT_EQ(References(document), before + 2);
        // A second show does not start while one runs from the frame's key.
        EXPECT_EQ(host.RunKeptShows(), 0);

        // Closing the window ends the show and lets go of what it kept.
        SendMessageW(host.GetActiveViewWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(host.GetActiveView(), nullptr);
        EXPECT_EQ(frame.ended, 1);
        EXPECT_EQ(References(document), before + 1);

        // Ended by the host: the window's own close reports nothing again.
        ASSERT_EQ(host.RunKeptShows(), 1);
        const HWND window = host.GetActiveViewWindow();
        host.EndRuzu(1);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(frame.ended, 2);
        EXPECT_EQ(References(document), before + 1);
        host.EndRuzu(1);
        EXPECT_EQ(frame.ended, 3);

        // A show still running when the host goes is ended with it.
        ASSERT_EQ(host.RunKeptShows(), 1);
    }
    EXPECT_EQ(References(document), before);
}

// The documents given together are written as a list of shows into the
// host's list set, and a show of them runs from the list read back, in its
// order; a list that names no document the host keeps starts nothing.
TEST(RuzuHost, TheListOfShowsIsKeptInItsSetAndTheShowRunsFromIt)
{
    const MonitorScope monitors;
    DocDeck a(2), b(3);
    a.document->SetPath(u"/decks/first.pptx");
    b.document->SetPath(u"/decks/second.pptx");
    FakeFrame frame;
    CZorFrameRuzuManager host(&frame);
    ASSERT_EQ(host.OpenShows({a.document.get(), b.document.get()}), 1);
    ASSERT_TRUE(host.GetShowsListSet());
    EXPECT_EQ(host.GetShowsListSet()->GetSetId(), 12469u);
    Stsa::CZorRuzuUIShowsConfig list;
    ASSERT_TRUE(list.LoadFrom(host.GetShowsListSet()));
    ASSERT_EQ(list.GetEntries().size(), 2u);
    EXPECT_EQ(list.GetEntries()[0].GetName(), CQelStringW(u"first.pptx"));
    EXPECT_EQ(list.GetEntries()[1].GetName(), CQelStringW(u"second.pptx"));
    EXPECT_EQ(list.GetEntries()[1].GetDocument(), 2u);

    // The list read back decides the order: second deck first.
    Stsa::CZorRuzuUIShowsConfig reordered;
    reordered.AddEntry(Stsa::CZorRuzuUIShowsItem(u"second.pptx", 2));
    reordered.AddEntry(Stsa::CZorRuzuUIShowsItem(u"first.pptx", 1));
    ASSERT_TRUE(reordered.SaveTo(host.GetShowsListSet()));
    ASSERT_EQ(host.RunKeptShows(), 1);
    ASSERT_EQ(host.GetDocuments().size(), 2u);
    EXPECT_EQ(host.GetDocuments()[0], b.document.get());
    auto* marker = static_cast<Stsa::CZorRuzuMarker*>(host.GetRuzuMarker());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetRuzuPage()->GetSlidePage(), b.Slide(0).Get());
    host.EndRuzu(1);

    Stsa::CZorRuzuUIShowsConfig stale;
    stale.AddEntry(Stsa::CZorRuzuUIShowsItem(u"gone.pptx", 7));
    ASSERT_TRUE(stale.SaveTo(host.GetShowsListSet()));
    EXPECT_EQ(host.RunKeptShows(), 0);
}

TEST(RuzuHost, DocumentsTimelinesAreOnlyRead)
{
    const MonitorScope monitors;
    DocDeck a(2), b(2);
    // Each first slide animates its rectangle with an animation the engine
    // does not know, and has an empty group: a show that tidied the
    // timelines it plays would change both.
    for (DocDeck* deck : {&a, &b}) {
        const Qel::Memory::SharePtr<CZorSlidePage> slide = deck->Slide(0);
        const int shapeId = int(slide->GetContent().GetForms().GetAt(0)->GetId());
        auto timeline = std::make_unique<Stsa::AnimationTimeline>();
        timeline->AddGroup()->AddEvent(shapeId, 99999, 0, 500);
        timeline->AddGroup();
        slide->SetTimeline(std::move(timeline));
    }
    FakeFrame frame;
    CZorFrameRuzuManager host(&frame);
    ASSERT_EQ(host.RunShows(1, {a.document.get(), b.document.get()}, {}), 1);
    auto* view = static_cast<Stsa::CZorRuzuRunRuzuView*>(host.GetActiveView());
    Stsa::CZorRuzuMarker* marker = view->GetMarker();
    // The animated rectangle is drawn per frame.
    const Stsa::CZorRuzuShapeContainer* shapes = marker->GetRuzuPage()->GetRuzuShapes();
    ASSERT_NE(shapes, nullptr);
    int animated = 0;
    for (const auto& shape : shapes->GetShapes())
        animated += shape->IsAnimated();
    EXPECT_EQ(animated, 1);
    // Through both documents' first slides.
    marker->GoToPosition(2);
    view->Notify(3, nullptr);
    host.EndRuzu(1);
    for (DocDeck* deck : {&a, &b}) {
        const auto* timeline = dynamic_cast<const Stsa::AnimationTimeline*>(deck->Slide(0)->GetTimeline());
        ASSERT_NE(timeline, nullptr);
        EXPECT_EQ(timeline->GroupCount(), 2);
        EXPECT_NE(timeline->FindEventOfShape(timeline->GroupAt(0)->EventAt(0)->shapeId), nullptr);
    }
}

TEST(RuzuHost, ThePagesBesideTheShownOneAreDrawnWhileTheShowIdles)
{
    const MonitorScope monitors;
    DocDeck deck(3);
    FakeFrame frame;
    CZorFrameRuzuManager host(&frame);
    ASSERT_EQ(host.RunShows(1, {deck.document.get()}, {}), 1);
    auto* view = static_cast<Stsa::CZorRuzuRunRuzuView*>(host.GetActiveView());
    ASSERT_NE(view, nullptr);
    Stsa::CZorRuzuMarker* marker = view->GetMarker();
    Stsa::RuzuFrameBuffers& buffers = view->GetFrameBuffers();
    const auto runIdle = [] {
        for (int turn = 0; turn < 1000; ++turn)
            if (!g_main_context_iteration(nullptr, FALSE)) break;
    };
    // On the second page, the first and third are drawn on idle turns.
    marker->GoToPosition(1);
    view->Notify(3, nullptr);
    Stsa::CZorRuzuPage* second = marker->GetRuzuPage();
    Stsa::CZorRuzuPage* first = marker->GetPageAt(0);
    Stsa::CZorRuzuPage* third = marker->GetPageAt(2);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(buffers.HasPageAhead(third));
    runIdle();
    EXPECT_TRUE(buffers.HasPageAhead(third));
    EXPECT_TRUE(buffers.HasPageAhead(first));
    // The change to the third page takes its picture: the frame is the one
    // a page drawn at its change has.
    marker->GoToPosition(2);
    view->Notify(3, nullptr);
    ASSERT_EQ(marker->GetRuzuPage(), third);
    EXPECT_FALSE(buffers.HasPageAhead(third));
    Stsa::RuzuFrameBuffers fresh;
    fresh.SetZoom(buffers.GetZoom());
    const SIZE size = buffers.GetFrameBitmapSize();
    ASSERT_TRUE(fresh.CreateFrameBitmaps(int(size.cx), int(size.cy)));
    fresh.RenderPage(third, 0);
    for (const POINT p : {POINT{5, 5}, POINT{size.cx / 4, size.cy / 3}, POINT{size.cx / 2, size.cy / 2},
                          POINT{size.cx - 3, size.cy - 3}}) {
        Qel::Gdiplus::ARGB a = 0, b = 0;
        ASSERT_EQ(buffers.GetFrameBitmap()->GetPixel(int(p.x), int(p.y), &a), Qel::Gdiplus::Status::Ok);
        ASSERT_EQ(fresh.GetFrameBitmap()->GetPixel(int(p.x), int(p.y), &b), Qel::Gdiplus::Status::Ok);
        EXPECT_EQ(a, b) << p.x << "," << p.y;
    }
    // The show ends with an idle source waiting: nothing runs after.
    marker->GoToPosition(1);
    view->Notify(3, nullptr);
    host.EndRuzu(1);
    runIdle();
}

// The settings a show starts with: the colour, the emphasis switch and the
// page-preview state the program keeps.
struct SettingsEngine final : IZorCommandEngine
{
    SettingsEngine() { SetCommandEngine(this); }
    ~SettingsEngine() { SetCommandEngine(nullptr); }
    int CheckCommandConditions(void*, const DWORD*) override { return 1; }
    IQelActionManager* GetActionManager() override { return nullptr; }
    int GetPagePreviewViewState() override { return 2; }
    int GetRuzuEmphasis() override { return 0; }
    COLORREF GetRuzuColor() override { return RGB(1, 2, 3); }
};

TEST(RuzuHost, AShowStartsWithTheKeptSettingsAndTakesThePagePreviewAtOnce)
{
    const MonitorScope monitors;
    DocDeck deck(3);
    FakeFrame frame;
    CZorFrameRuzuManager host(&frame);
    {
        const SettingsEngine engine;
        ASSERT_EQ(host.RunShows(1, {deck.document.get()}, {}), 1);
    }
    auto* view = static_cast<Stsa::CZorRuzuRunRuzuView*>(host.GetActiveView());
    ASSERT_NE(view, nullptr);
    const ZorRuzuRunSettings* settings = view->GetMarker()->GetRuzuSettings();
    EXPECT_EQ(settings->color, RGB(1, 2, 3));
    EXPECT_EQ(settings->emphasis, 0);
    EXPECT_EQ(settings->pagePreview, 2);
    // The coming page's corner: a fifth of the page at its lower right.
    const RECT page = view->GetPageRect();
    const RECT corner = view->GetPagePreviewRect();
    EXPECT_EQ(corner.right - corner.left, (page.right - page.left) / 5);
    EXPECT_EQ(corner.bottom - corner.top, (page.bottom - page.top) / 5);
    EXPECT_LT(corner.right, page.right);
    EXPECT_GT(corner.left, (page.left + page.right) / 2);
    EXPECT_LT(corner.bottom, page.bottom);
    EXPECT_GT(corner.top, (page.top + page.bottom) / 2);
    // Off while the show runs: the corner goes at once.
    host.SetPagePreviewViewState(0);
    EXPECT_EQ(view->GetMarker()->GetRuzuSettings()->pagePreview, 0);
    const RECT none = view->GetPagePreviewRect();
    EXPECT_EQ(none.right - none.left, 0);
    host.EndRuzu(1);
    for (int turn = 0; turn < 1000; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) break;
    // A state given while no show runs is the one the next show starts with.
    host.SetPagePreviewViewState(2);
    ASSERT_EQ(host.RunShows(1, {deck.document.get()}, {}), 1);
    auto* next = static_cast<Stsa::CZorRuzuRunRuzuView*>(host.GetActiveView());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetMarker()->GetRuzuSettings()->pagePreview, 2);
    host.EndRuzu(1);
    for (int turn = 0; turn < 1000; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) break;
}

// The show of the frame's own document: its toolbar only hides, its arrow
// starts with the pointer hidden, its navigator keeps the document's theme
// show settings and holds nothing of the document for the show's end; the
// emphasis colour and switch come from the kept settings, the pens' colour
// from the document's show settings. A show of a list starts with the
// pointer shown and a toolbar that shows.
TEST(RuzuHost, TheShowOfTheFramesDocumentAndAShowOfAList)
{
    const MonitorScope monitors;
    DocDeck deck(2);
    PresentationProperties* properties = deck.document->GetPresentationProperties();
    properties->SetRuzuSettings(std::make_unique<RuzuSettings>());
    auto pen = std::make_unique<Qel::Shape::Color>(Qel::Shape::Color::FromRgb(0x10, 0x80, 0x20));
    pen->SetAlpha(0.5f);
    properties->GetRuzuSettings()->SetPenColor(std::move(pen));
    FakeFrame frame;
    CZorFrameRuzuManager host(&frame);
    // Without a document in the frame nothing starts.
    EXPECT_EQ(host.RunRuzu(), 0);
    EXPECT_EQ(host.GetActiveView(), nullptr);

    frame.marker = deck.marker;
    const ULONG before = References(deck.document.get());
    {
        const SettingsEngine engine;
        ASSERT_EQ(host.RunRuzu(), 1);
    }
    auto* view = static_cast<Stsa::CZorRuzuRunRuzuView*>(host.GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(References(deck.document.get()), before);
    EXPECT_EQ(view->GetMarker()->GetStartKind(), 1);
    EXPECT_NE(view->GetMarker()->GetThemeSettings(), nullptr);
    ASSERT_NE(properties->GetThemeRuzu(), nullptr);
    EXPECT_EQ(view->GetMarker()->GetToolSettings()->values[0], int(RGB(1, 2, 3)));
    EXPECT_EQ(view->GetMarker()->GetToolSettings()->values[2], 0);
    for (int preset : {0, 1}) {
        EXPECT_EQ(GetInkPenPreset(preset).color, RGB(0x10, 0x80, 0x20));
        EXPECT_FLOAT_EQ(GetInkPenPreset(preset).alpha, 0.5f);
    }
    EXPECT_EQ(GetInkPenPreset(2).color, RGB(255, 255, 0));
    EXPECT_EQ(view->GetHolder()->GetMode(), Stsa::kRuzuModeArrow);
    EXPECT_EQ(view->GetHolder()->GetCursor(), nullptr);
    Stsa::CZorSlideRuzuToolbar& toolbar = view->GetToolbar()->GetToolbar();
    toolbar.Ruzu(0);
    toolbar.Ruzu(1);
    EXPECT_EQ(toolbar.IsShown(), 0);
    host.EndRuzu(1);
    EXPECT_EQ(host.GetActiveView(), nullptr);

    ASSERT_EQ(host.RunShows(1, {deck.document.get()}, {}), 1);
    auto* listed = static_cast<Stsa::CZorRuzuRunRuzuView*>(host.GetActiveView());
    ASSERT_NE(listed, nullptr);
    EXPECT_NE(listed->GetHolder()->GetCursor(), nullptr);
    Stsa::CZorSlideRuzuToolbar& shown = listed->GetToolbar()->GetToolbar();
    shown.Ruzu(0);
    shown.Ruzu(1);
    EXPECT_EQ(shown.IsShown(), 1);
    host.EndRuzu(1);
    for (int preset : {0, 1})
        SetInkPenColorAndAlpha(preset, RGB(255, 0, 0), 1.0f);
    for (int turn = 0; turn < 1000; ++turn)
        if (!g_main_context_iteration(nullptr, FALSE)) break;
}

} // namespace RuzuShowHostTest
