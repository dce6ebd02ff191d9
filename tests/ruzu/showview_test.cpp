// The show's frames, its view and its commands: the page picture and the
// moving shapes composed over it, the end page, the presenter's typed slide
// numbers, the go-to-page command's bounds, the container of views, and a
// view in a window record that shows its page and runs its commands.
#include "animation/engine/shapeanimationengine.h"
#include "commands/action.h"
#include "commands/ruzuactionids.h"
#include "commands/viewercommands.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidetransition.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "foundation/params/qelparameterset.h"
#include "platform/gdiplus/image.h"
#include "platform/win/dc.h"
#include "platform/win/window.h"
#include "ruzu/animation/ruzustartanimation.h"
#include "ruzu/animation/shapeanimationmanager.h"
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/render/extruzulibrary.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "ruzu/view/ruzuview.h"
#include "ruzu/view/ruzuviewcontainer.h"
#include "ruzu/view/ruzuviewsite.h"
#include "tests/print/codedeck.h"
#include "tests/ruzu/ruzutestsupport.h"

#include <cairo.h>
#include <cstring>

#include <gtest/gtest.h>

#include <memory>

namespace RuzuShowViewTest {

using PrintTest::DocDeck;
using Stsa::CZorRuzuMarker;
using Stsa::CZorRuzuPage;

DWORD PixelAt(Qel::Gdiplus::Bitmap* bitmap, int x, int y)
{
    Qel::Gdiplus::ARGB color = 0;
    if (!bitmap || bitmap->GetPixel(x, y, &color) != Qel::Gdiplus::Status::Ok) return 0;
    return color & 0xFFFFFF;
}

constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kGreen = 0x20A040; // the first code-built slide's rectangle

// The first slide of a code deck as a show page with its shapes.
struct ShowPage
{
    ShowPage() : page(deck.Slide(0), 9144000.0f, 6858000.0f)
    {
        page.SetRuzuShapes(Stsa::BuildRuzuShapeContainer(&page));
    }
    // The slide's own rectangle (the master's mark comes first).
    Stsa::CZorRuzuShape* Rectangle() const
    {
        for (const auto& shape : page.GetRuzuShapes()->GetShapes())
            if (!shape->IsMasterShape()) return shape.get();
        return nullptr;
    }
    // Makes the rectangle move per frame.
    void Animate()
    {
        Rectangle()->SetAnimated(1);
        page.GetRuzuShapes()->SetFirstDynamicNumber(Rectangle()->GetSequenceNumber());
    }
    DocDeck deck{1};
    CZorRuzuPage page;
};

TEST(RuzuFrames, MovingShapeIsComposedAtItsZoomedOffset)
{
    ShowPage show;
    ASSERT_NE(show.Rectangle(), nullptr);
    show.Animate();
    Stsa::RuzuFrameBuffers buffers;
    buffers.SetZoom(1.5f);
    ASSERT_TRUE(buffers.CreateFrameBitmaps(1440, 1080));
    buffers.RenderPage(&show.page, 0);
    // The rectangle's left edge is at 1 inch: 144 device pixels at 150 %.
    // The page picture holds the background only; the frame holds the shape.
    EXPECT_EQ(PixelAt(buffers.GetPageBitmap(), 150, 400), kWhite);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 150, 400), kGreen);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 138, 400), kWhite);

    // Ten page pixels to the right are fifteen device pixels.
    const RECT start = show.Rectangle()->GetBounds();
    show.Rectangle()->MoveTo(int(start.left) + 10, int(start.top));
    buffers.RenderFrame(nullptr);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 150, 400), kWhite);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 144 + 15 + 4, 400), kGreen);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 144 + 15 - 4, 400), kWhite);

    // A dirty rectangle that misses the shape leaves its old pixels alone;
    // one that meets it redraws it whole.
    show.Rectangle()->MoveTo(int(start.left), int(start.top));
    const RECT away{600, 0, 700, 50};
    buffers.RenderFrame(&away);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 150, 400), kWhite);
    const RECT edge{90, 250, 100, 260};
    buffers.RenderFrame(&edge);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 150, 400), kGreen);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 500, 400), kGreen);

    // Hidden, it leaves the background; half opaque, it blends with it.
    show.Rectangle()->SetVisible(0);
    buffers.RenderFrame(nullptr);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 150, 400), kWhite);
    show.Rectangle()->SetVisible(1);
    show.Rectangle()->SetOpacity(0.5f);
    buffers.RenderFrame(nullptr);
    const DWORD half = PixelAt(buffers.GetFrameBitmap(), 150, 400);
    EXPECT_NEAR(int(half >> 16 & 0xFF), (0x20 + 0xFF) / 2, 3);
    EXPECT_NEAR(int(half >> 8 & 0xFF), (0xA0 + 0xFF) / 2, 3);
}

TEST(RuzuFrames, StillPageFrameIsThePagePictureAndTheEndPageIsBlackWithItsLine)
{
    ShowPage show;
    Stsa::RuzuFrameBuffers buffers;
    buffers.SetZoom(0.5f);
    ASSERT_TRUE(buffers.CreateFrameBitmaps(480, 360));
    buffers.RenderPage(&show.page, 0);
    for (const POINT p : {POINT{10, 10}, POINT{75, 150}, POINT{470, 350}, POINT{240, 180}})
        EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), int(p.x), int(p.y)),
                  PixelAt(buffers.GetPageBitmap(), int(p.x), int(p.y)));
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 75, 150), kGreen);

    CZorRuzuPage end(Qel::Memory::SharePtr<CZorSlidePage>(), 9144000.0f, 6858000.0f);
    buffers.RenderPage(&end, 0xFF);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 2, 2), 0u);
    int light = 0;
    for (int x = 0; x < 480; ++x)
        for (int y = 170; y < 190; ++y)
            if ((PixelAt(buffers.GetFrameBitmap(), x, y) & 0xFF) > 0xC0) ++light;
    EXPECT_GT(light, 20) << "the end page's line is drawn in the middle";
    // A frame of another size is never copied over.
    EXPECT_FALSE(buffers.CreateFrameBitmaps(0, 10));
    EXPECT_FALSE(buffers.HasBitmaps());
    buffers.RenderFrame(nullptr);
}

// Whether two pictures of one size hold the same colours (every third
// pixel each way).
bool SamePictures(Qel::Gdiplus::Bitmap* a, Qel::Gdiplus::Bitmap* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
    for (int y = 0; y < int(a->GetHeight()); y += 3)
        for (int x = 0; x < int(a->GetWidth()); x += 3)
            if (PixelAt(a, x, y) != PixelAt(b, x, y)) return false;
    return true;
}

TEST(RuzuFrames, APageDrawnAheadIsThePagePictureItsChangeWouldDraw)
{
    ShowPage first, second;
    second.Animate();
    Stsa::RuzuFrameBuffers reference;
    reference.SetZoom(0.5f);
    ASSERT_TRUE(reference.CreateFrameBitmaps(480, 360));
    reference.RenderPage(&second.page, 0);

    Stsa::RuzuFrameBuffers buffers;
    buffers.SetZoom(0.5f);
    ASSERT_TRUE(buffers.CreateFrameBitmaps(480, 360));
    buffers.RenderPage(&first.page, 0);
    // The current page is never drawn ahead.
    EXPECT_FALSE(buffers.DrawPageAhead(&first.page, first.page.GetRuzuShapes(), 0));
    // The second page drawn ahead from shapes built alike: its change only
    // takes the picture, which is the one drawing it then would make (the
    // animated rectangle in the frame, not in the page picture).
    const auto shapes = Stsa::BuildRuzuShapeContainer(&second.page);
    shapes->SetFirstDynamicNumber(second.Rectangle()->GetSequenceNumber());
    ASSERT_TRUE(buffers.DrawPageAhead(&second.page, shapes.get(), 0));
    EXPECT_TRUE(buffers.HasPageAhead(&second.page));
    buffers.RenderPage(&second.page, 0);
    EXPECT_FALSE(buffers.HasPageAhead(&second.page));
    EXPECT_TRUE(SamePictures(buffers.GetPageBitmap(), reference.GetPageBitmap()));
    EXPECT_TRUE(SamePictures(buffers.GetFrameBitmap(), reference.GetFrameBitmap()));
    EXPECT_EQ(PixelAt(buffers.GetPageBitmap(), 75, 150), kWhite);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 75, 150), kGreen);

    // The picture the change took is drawn over by the next page ahead: the
    // first page drawn into it keeps nothing of the second (whose page
    // picture is white where the first's rectangle stands).
    Stsa::RuzuFrameBuffers firstReference;
    firstReference.SetZoom(0.5f);
    ASSERT_TRUE(firstReference.CreateFrameBitmaps(480, 360));
    firstReference.RenderPage(&first.page, 0);
    ASSERT_NE(PixelAt(firstReference.GetPageBitmap(), 75, 150), kWhite);
    ASSERT_TRUE(buffers.DrawPageAhead(&first.page, first.page.GetRuzuShapes(), 0));
    buffers.RenderPage(&first.page, 0);
    EXPECT_TRUE(SamePictures(buffers.GetPageBitmap(), firstReference.GetPageBitmap()));
    EXPECT_TRUE(SamePictures(buffers.GetFrameBitmap(), firstReference.GetFrameBitmap()));
    buffers.RenderPage(&second.page, 0);

    // Only the pages still wanted ahead are kept.
    ASSERT_TRUE(buffers.DrawPageAhead(&first.page, first.page.GetRuzuShapes(), 0));
    buffers.KeepPagesAhead({&first.page, nullptr});
    EXPECT_TRUE(buffers.HasPageAhead(&first.page));
    buffers.KeepPagesAhead({&second.page});
    EXPECT_FALSE(buffers.HasPageAhead(&first.page));

    // A new zoom or size drops what was drawn at the old one.
    ASSERT_TRUE(buffers.DrawPageAhead(&first.page, first.page.GetRuzuShapes(), 0));
    buffers.SetZoom(0.25f);
    EXPECT_FALSE(buffers.HasPageAhead(&first.page));
    buffers.SetZoom(0.5f);
    ASSERT_TRUE(buffers.DrawPageAhead(&first.page, first.page.GetRuzuShapes(), 0));
    ASSERT_TRUE(buffers.CreateFrameBitmaps(480, 360));
    EXPECT_FALSE(buffers.HasPageAhead(&first.page));
}

// A page prepared for a jump is drawn and thrown away: nothing of it is
// kept as a page ahead, the jump to it draws what it would have drawn, and
// the picture it was drawn in holds nothing of it for the next page.
TEST(RuzuFrames, APreparedPageIsDrawnAndThrownAway)
{
    ShowPage first, second;
    const auto rendered = [](ShowPage& show) {
        auto made = std::make_unique<Stsa::RuzuFrameBuffers>();
        made->SetZoom(0.5f);
        EXPECT_TRUE(made->CreateFrameBitmaps(480, 360));
        made->RenderPage(&show.page, 0);
        return made;
    };
    const auto firstReference = rendered(first);
    second.Animate(); // its rectangle is in its frame, not in its page picture
    const auto secondReference = rendered(second);
    ASSERT_FALSE(SamePictures(firstReference->GetPageBitmap(), secondReference->GetPageBitmap()));

    Stsa::RuzuFrameBuffers buffers;
    buffers.SetZoom(0.5f);
    ASSERT_TRUE(buffers.CreateFrameBitmaps(480, 360));
    buffers.RenderPage(&first.page, 0);
    EXPECT_FALSE(buffers.IsPagePrepared(&second.page));
    ASSERT_TRUE(buffers.PreparePage(&second.page, second.page.GetRuzuShapes(), 0));
    EXPECT_TRUE(buffers.IsPagePrepared(&second.page));
    EXPECT_FALSE(buffers.HasPageAhead(&second.page));
    buffers.RenderPage(&second.page, 0);
    EXPECT_TRUE(SamePictures(buffers.GetPageBitmap(), secondReference->GetPageBitmap()));
    EXPECT_TRUE(SamePictures(buffers.GetFrameBitmap(), secondReference->GetFrameBitmap()));

    // The first page prepared, then drawn ahead into the same picture.
    ASSERT_TRUE(buffers.PreparePage(&first.page, first.page.GetRuzuShapes(), 0));
    ASSERT_TRUE(buffers.DrawPageAhead(&first.page, first.page.GetRuzuShapes(), 0));
    buffers.RenderPage(&first.page, 0);
    EXPECT_TRUE(SamePictures(buffers.GetPageBitmap(), firstReference->GetPageBitmap()));

    // A new zoom forgets what was prepared at the old one.
    buffers.SetZoom(0.25f);
    EXPECT_FALSE(buffers.IsPagePrepared(&second.page));
    EXPECT_FALSE(buffers.IsPagePrepared(&first.page));
}

TEST(RuzuKeys, TypedSlideNumbers)
{
    struct Case
    {
        std::vector<int> keys;
        int pages; // the show's entries, the end page included
        int command;
        int target;
        int missing; // the number of no slide, -1 when none
    } cases[] = {
        {{'1', '2', VK_RETURN}, 21, kRuzuActionGoToPage, 11, -1},
        {{VK_NUMPAD0 + 3, VK_RETURN}, 21, kRuzuActionGoToPage, 2, -1},
        {{'6', '0', '0', VK_RETURN}, 701, kRuzuActionGoToPage, 599, -1},
        {{VK_RETURN}, 21, kRuzuActionNextStepPastTransition, -1, -1},
        // 0 names no slide: nothing moves, and the number is told.
        {{'0', VK_RETURN}, 21, 0, -1, 0},
        // The first and the last slide by their numbers (the count holds the
        // end page, so the last slide's number is below it); the end page is
        // never reached by number, nor anything past it.
        {{'1', VK_RETURN}, 21, kRuzuActionGoToPage, 0, -1},
        {{'2', '0', VK_RETURN}, 21, kRuzuActionGoToPage, 19, -1},
        {{'2', '1', VK_RETURN}, 21, 0, -1, 21},
        {{'6', VK_RETURN}, 7, kRuzuActionGoToPage, 5, -1},
        {{'7', VK_RETURN}, 7, 0, -1, 7},
        {{'9', '9', VK_RETURN}, 7, 0, -1, 99},
        // Another key forgets the digits.
        {{'5', 'X', VK_RETURN}, 21, kRuzuActionNextStepPastTransition, -1, -1},
        {{'5', VK_ESCAPE}, 21, kRuzuActionEnd, -1, -1},
        // A number longer than any show moves nothing.
        {std::vector<int>(25, '9'), 21, 0, -1, -2},
    };
    for (const Case& c : cases) {
        Stsa::CZorRuzuKeyEntry entry;
        int command = 0, target = -1, missing = -1;
        for (int key : c.keys)
            command = entry.OnKey(key, c.pages, &target, &missing);
        if (c.keys.size() > 1 && c.keys.back() == '9')
            command = entry.OnKey(VK_RETURN, c.pages, &target, &missing);
        EXPECT_EQ(command, c.command) << c.keys.size() << " keys, first " << c.keys[0];
        EXPECT_EQ(target, c.target) << c.keys.size() << " keys, first " << c.keys[0];
        if (c.missing == -2)
            EXPECT_GT(missing, 1000000) << "a long number";
        else
            EXPECT_EQ(missing, c.missing) << c.keys.size() << " keys, first " << c.keys[0];
        EXPECT_EQ(entry.GetTypedNumber(), -1);
    }
}

// A frame host that hands out one show.
struct FakeHost final : IZorFrameRuzuManager
{
    IZorRuzuMarker* GetRuzuMarker() override { return marker; }
    IZorRuzuView* GetActiveView() override { return nullptr; }
    IZorRuzuViewContainer* GetViewContainer() override { return &views; }
    COLORREF GetPenColor(int, BYTE*) override { return 0; }
    void EndRuzu(int) override { ++ended; }

    IZorRuzuMarker* marker = nullptr;
    Stsa::CZorRuzuViewContainer views;
    int ended = 0;
};

FakeHost* g_host = nullptr;

IZorFrameRuzuManager* FakeHostLookup(IZorMarker*)
{
    return g_host;
}

struct HostScope
{
    explicit HostScope(FakeHost& host)
    {
        g_host = &host;
        SetRuzuHostLookup(&FakeHostLookup);
    }
    ~HostScope()
    {
        SetRuzuHostLookup(nullptr);
        g_host = nullptr;
    }
};

int RunAction(QelRefHolder<IQelAction> (*create)(), UINT id, IQelParameterSet* set)
{
    static int anchor = 0;
    const QelRefHolder<IQelAction> action = create();
    const QelCommandRecord record{id, reinterpret_cast<IZorMarker*>(&anchor)};
    action->Init(nullptr, &record);
    return action->Execute(set);
}

TEST(RuzuCommands, GoToPageTakesItsIndexFromTheSetWithinTheShow)
{
    RuzuTest::SlideSet slides(700);
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(slides.Document(), Stsa::RuzuRunOptions{});
    FakeHost host;
    host.marker = &marker;
    HostScope scope(host);

    auto goTo = [&](long index) {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(12456));
        ParamSetInt(set, ZorRuzuCommandKey::Page, index, PARAM_INT32);
        return RunAction(&CreateRuzuGoToNavigatorPage, 35073, set.Get());
    };
    // Slide 600 of 700 is slide 600, not a command of another range.
    EXPECT_EQ(goTo(599), 1);
    EXPECT_EQ(slides.Label(marker.GetRuzuPage()), "600");
    // An index outside the show leaves the page; the page is shown again.
    EXPECT_EQ(goTo(701), 1);
    EXPECT_EQ(goTo(-1), 1);
    EXPECT_EQ(goTo(100000), 1);
    EXPECT_EQ(slides.Label(marker.GetRuzuPage()), "600");
    // A page-list item names its page by its id.
    EXPECT_EQ(RunAction(&CreateRuzuGoToNavigatorPage, 35073 + 4, nullptr), 1);
    EXPECT_EQ(slides.Label(marker.GetRuzuPage()), "5");
}

TEST(RuzuCommands, PageCommandsMoveTheShowAndNextEndsItAfterTheEndPage)
{
    RuzuTest::SlideSet slides(3, {2});
    CZorRuzuMarker marker(nullptr);
    marker.StartDocument(slides.Document(), Stsa::RuzuRunOptions{});
    FakeHost host;
    host.marker = &marker;
    HostScope scope(host);
    struct Step
    {
        UINT id;
        const char* page;
        int ended;
    } steps[] = {
        {34505, "3", 0}, {34506, "1", 0}, {34508, "3", 0}, {34507, "1", 0},
        {34509, "2", 0}, {34505, "3", 0}, {34505, "E", 0}, {34505, "E", 1},
    };
    for (const Step& step : steps) {
        RunAction(&CreateRuzuPage, step.id, nullptr);
        EXPECT_EQ(slides.Label(marker.GetRuzuPage()), step.page) << step.id;
        EXPECT_EQ(host.ended, step.ended) << step.id;
    }
    RunAction(&CreateRuzuPauseResume, 34503, nullptr);
    EXPECT_EQ(marker.IsPaused(), 1);
    RunAction(&CreateRuzuPauseResume, 34504, nullptr);
    EXPECT_EQ(marker.IsPaused(), 0);
    EXPECT_EQ(RunAction(&CreateRuzuQuitRunRuzu, 34500, nullptr), 1);
    EXPECT_EQ(host.ended, 2);
}

// A view site that keeps the actions the view ran.
struct RecordingSite final : Stsa::IZorRuzuViewSite
{
    int RunAction(ZorRuzuAction actionId, IQelParameterSet* set) override
    {
        actions.push_back(actionId);
        const CQelParameterSet held(set);
        pages.push_back(set ? int(ParamGetInt(held, ZorRuzuCommandKey::Page)) : -1);
        return 1;
    }
    int RunKeyAction(ZorRuzuAction actionId) override
    {
        keys.push_back(actionId);
        return 1;
    }
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView*) override { ++closing; }
    std::vector<UINT> actions;
    std::vector<UINT> keys;
    std::vector<int> pages;
    int closing = 0;
};

TEST(RuzuView, ShowsItsPageFittedAndTurnsInputIntoShowActions)
{
    DocDeck deck(3);
    auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
    std::vector<std::unique_ptr<Stsa::CZorRuzuDocument>> shows =
        Stsa::BuildRuzuDocuments({deck.document.get()});
    marker->StartRuzuList(std::move(shows), 1);
    RecordingSite site;
    Stsa::CZorRuzuViewContainer container;
    // A 1000 x 1000 monitor: the 4:3 page fits its width.
    auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 1000, 1000}, marker, &site, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(container.AddView(view), nullptr);
    view->Notify(3, nullptr);
    EXPECT_NEAR(view->GetZoom(), 1000.0f / 960.0f, 1e-4);
    const RECT page = view->GetPageRect();
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.right, 1000);
    EXPECT_EQ(page.top, (1000 - page.bottom + page.top) / 2);
    EXPECT_EQ(PixelAt(view->GetFrameBuffers().GetFrameBitmap(), 150, 300), kGreen);

    const HWND window = view->GetWindow();
    view->Activate();
    SendMessageW(window, WM_KEYDOWN, '2', 0);
    SendMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(window, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(window, WM_LBUTTONUP, 0, 0);
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(120))), 0);
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(site.actions, (std::vector<UINT>{35073, 34501, 34502, 34500}));
    EXPECT_EQ(site.pages, (std::vector<int>{1, -1, -1, -1}));
    // Swipes turn the wheel: to the left and upwards on, to the right and
    // downwards back; another kind is no swipe of the show's.
    site.actions.clear();
    using Swipe = QelSwipeKind;
    for (Swipe kind : {Swipe::Left, Swipe::Up, Swipe::Right, Swipe::Down, Swipe(7)})
        EXPECT_EQ(SendMessageW(window, WM_QEL_SWIPE, WPARAM(kind), 0), kind == Swipe(7) ? 0 : 1);
    EXPECT_EQ(site.actions, (std::vector<UINT>{34520, 34520, 34502, 34502}));
    // The browser-back and media keys: second pen, next and previous step,
    // black screen.
    site.actions.clear();
    for (int key : {VK_BROWSER_BACK, VK_MEDIA_NEXT_TRACK, VK_MEDIA_PREV_TRACK, VK_MEDIA_PLAY_PAUSE})
        SendMessageW(window, WM_KEYDOWN, WPARAM(key), 0);
    EXPECT_EQ(site.actions, (std::vector<UINT>{34471, 34501, 34502, 34465}));
    // The keys of the show's key table run as the menus' commands run: the
    // black screen, the next step past a transition, the help; a digit
    // still goes to the typed slide number.
    site.actions.clear();
    for (int key : {int('B'), int(VK_RIGHT), int(VK_F1), int('3')})
        SendMessageW(window, WM_KEYDOWN, WPARAM(key), 0);
    EXPECT_EQ(site.keys, (std::vector<UINT>{34465, 34520, 34497}));
    EXPECT_TRUE(site.actions.empty());

    // The views of a show go together; another show's view stays.
    auto otherMarker = std::make_shared<CZorRuzuMarker>(nullptr);
    auto* other = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 200, 100}, otherMarker, &site, 0, 0);
    ASSERT_NE(other, nullptr);
    container.RemoveViewsOfRuzu(marker.get(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(container.GetCount(), 1);
    EXPECT_EQ(container.GetAt(0), other);
    // The walk by position: the one view, then no more.
    int position = container.GetFirstPosition();
    EXPECT_EQ(position, 1);
    EXPECT_EQ(container.GetNext(position), other);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(container.GetNext(position), nullptr);
    position = 5;
    EXPECT_EQ(container.GetNext(position), nullptr);
    EXPECT_EQ(position, 0);
    // Closing the window tells the site and takes the view out.
    SendMessageW(other->GetWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(site.closing, 1);
    EXPECT_EQ(container.GetCount(), 0);
}

TEST(RuzuView, EachDeckOfAListIsFittedAndCentredForItsOwnSize)
{
    // A 16:9 deck, then a 4:3 one: on a 16:9 screen both fit at the same
    // zoom (the same height), the second one narrower and centred.
    DocDeck wide(1, 12192000, 6858000), narrow(1);
    auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
    marker->StartRuzuList(Stsa::BuildRuzuDocuments({wide.document.get(), narrow.document.get()}), 1);
    RecordingSite site;
    Stsa::CZorRuzuViewContainer container;
    auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 1280, 720}, marker, &site, 0, 0);
    ASSERT_NE(view, nullptr);
    view->Notify(3, nullptr);
    struct Expected
    {
        RECT page;
        int markX; // the master's corner mark, 0.75 inch in from the right
    } expected[] = {{RECT{0, 0, 1280, 720}, 1280 - 72 + 10}, {RECT{160, 0, 1120, 720}, 960 - 72 + 10}};
    for (const Expected& e : expected) {
        const RECT page = view->GetPageRect();
        EXPECT_EQ(page.left, e.page.left);
        EXPECT_EQ(page.right, e.page.right);
        EXPECT_EQ(page.top, e.page.top);
        EXPECT_EQ(page.bottom, e.page.bottom);
        const SIZE frame = view->GetFrameBuffers().GetFrameBitmapSize();
        EXPECT_EQ(frame.cx, e.page.right - e.page.left);
        // The page is drawn at its own size: its corner mark is there.
        EXPECT_EQ(PixelAt(view->GetFrameBuffers().GetFrameBitmap(), e.markX, 720 - 72 + 10), 0xE02020u);
        ASSERT_TRUE(marker->GoNext());
        view->Notify(kRuzuNotifyShowPage, nullptr);
    }
    // The end page after the last deck takes its size.
    EXPECT_EQ(view->GetPageRect().left, 160);
    container.RemoveViewsOfRuzu(marker.get(), nullptr);
}

TEST(RuzuView, ClicksPlayGroupsStartTriggersAndEndTransitions)
{
    DocDeck deck(2);
    // Slide 1: a click group and a sequence its rectangle triggers, both
    // emphasis effects on the rectangle; slide 2 fades in.
    const int rect = int(deck.Slide(0)->GetContent().GetForms().GetAt(0)->GetId());
    auto timeline = std::make_unique<Stsa::AnimationTimeline>();
    Stsa::AnimationGroup* clickGroup = timeline->AddGroup();
    Stsa::AnimationEvent* onClick = clickGroup->AddEvent(rect, 11, 0, 500);
    onClick->startType = 0;
    onClick->property.effectClass = {1, 4};
    Stsa::AnimationGroup* triggered = timeline->AddGroup();
    triggered->SetShapeTrigger(rect);
    triggered->AddEvent(rect, 11, 0, 500)->property.effectClass = {1, 4};
    deck.Slide(0)->SetTimeline(std::move(timeline));
    auto fade = std::make_unique<Stsa::CNextTransitionInfo>();
    fade->transitionId = 13;
    fade->durationMs = 60000;
    deck.Slide(1)->SetTransition(std::move(fade));

    auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
    marker->StartRuzuList(Stsa::BuildRuzuDocuments({deck.document.get()}), 1);
    RecordingSite site;
    Stsa::CZorRuzuViewContainer container;
    auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 960, 720}, marker, &site, 0, 0);
    ASSERT_NE(view, nullptr);
    view->Notify(3, nullptr);
    EXPECT_EQ(view->GetRuzuState(), 3);
    Stsa::CShapeAnimationEngine& engine = Stsa::CShapeAnimationEngine::Instance();
    EXPECT_FALSE(engine.IsScheduled(clickGroup));

    // A click on the rectangle (1 inch from the left, 2 from the top)
    // starts its sequence and takes no step.
    const RECT page = view->GetPageRect();
    view->Activate();
    const auto click = [&](LONG x, LONG y) {
        SendMessageW(view->GetWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        SendMessageW(view->GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    click(page.left + 150, page.top + 250);
    EXPECT_TRUE(engine.IsScheduled(triggered));
    EXPECT_TRUE(site.actions.empty());
    // A hyperlink's animation trigger starts the sequence again.
    engine.StopGroup(triggered);
    EXPECT_FALSE(engine.IsScheduled(triggered));
    CQelParameterSet trigger;
    trigger.Attach(CreateParameterSet(ZorRuzuCommandSetId::Trigger));
    ParamSetInt(trigger, ZorRuzuNotifyKey::TriggerShape, rect, PARAM_INT32);
    view->Notify(kRuzuNotifyStartAnimation, trigger.Get());
    EXPECT_TRUE(engine.IsScheduled(triggered));

    // A second view of the show draws what the engine leaves on the first.
    auto* second = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 960, 720}, marker, &site, 0, 0);
    ASSERT_NE(second, nullptr);
    second->Notify(3, nullptr);
    view->Notify(3, nullptr);
    EXPECT_EQ(PixelAt(second->GetFrameBuffers().GetFrameBitmap(), 150, 250), kGreen);
    marker->GetRuzuPage()->GetRuzuShapes()->FindShape(rect, 0)->SetVisible(0);
    view->RedrawPageRect(RECT{0, 0, 960, 720});
    EXPECT_NE(PixelAt(second->GetFrameBuffers().GetFrameBitmap(), 150, 250), kGreen);
    SendMessageW(second->GetWindow(), WM_CLOSE, 0, 0);
    view->Notify(3, nullptr);
    engine.StopGroup(triggered);
    // Elsewhere it is the next step, which plays the click group.
    click(page.left + 800, page.top + 600);
    EXPECT_EQ(site.actions, std::vector<UINT>{34501});
    view->Notify(9, nullptr);
    EXPECT_TRUE(engine.IsScheduled(clickGroup));

    // Slide 2 fades in from slide 1; the next step ends the fade at once.
    marker->GoToPosition(1);
    view->Notify(3, nullptr);
    EXPECT_EQ(view->GetRuzuState(), 2);
    EXPECT_FALSE(engine.IsScheduled(clickGroup));
    EXPECT_EQ(Stsa::QelGetExtRuzuLibrary()->IsExtTransitionRendering(), 1);
    view->Notify(9, nullptr);
    EXPECT_EQ(view->GetRuzuState(), 1);
    EXPECT_EQ(Stsa::QelGetExtRuzuLibrary()->IsExtTransitionRendering(), 0);
    // A click during the fade ends it too: the press hides the pointer, the
    // release ends the fade, and no mode takes them (no step is asked).
    view->Notify(3, nullptr);
    ASSERT_EQ(view->GetRuzuState(), 2);
    site.actions.clear();
    SendMessageW(view->GetWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(QelGetWindowCursor(view->GetWindow()), nullptr);
    EXPECT_EQ(view->GetRuzuState(), 2);
    SendMessageW(view->GetWindow(), WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(view->GetRuzuState(), 1);
    EXPECT_EQ(Stsa::QelGetExtRuzuLibrary()->IsExtTransitionRendering(), 0);
    EXPECT_TRUE(site.actions.empty());
    container.RemoveViewsOfRuzu(marker.get(), nullptr);
}

// A step back while the page's click group still plays starts the page over
// (the group stopped and waiting for its click again); it does not leave the
// page, however late the group's end would be seen.
TEST(RuzuView, AStepBackWhileAClickGroupPlaysStartsThePageOver)
{
    DocDeck deck(2);
    const int rect = int(deck.Slide(1)->GetContent().GetForms().GetAt(0)->GetId());
    auto timeline = std::make_unique<Stsa::AnimationTimeline>();
    Stsa::AnimationGroup* clickGroup = timeline->AddGroup();
    Stsa::AnimationEvent* onClick = clickGroup->AddEvent(rect, 11, 0, 60000);
    onClick->startType = 0;
    onClick->property.effectClass = {1, 4};
    deck.Slide(1)->SetTimeline(std::move(timeline));

    auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
    marker->StartRuzuList(Stsa::BuildRuzuDocuments({deck.document.get()}), 1);
    marker->GoToPosition(1);
    RecordingSite site;
    Stsa::CZorRuzuViewContainer container;
    auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 960, 720}, marker, &site, 0, 0);
    ASSERT_NE(view, nullptr);
    view->Notify(3, nullptr);
    ASSERT_EQ(view->GetRuzuState(), 3);
    Stsa::CShapeAnimationEngine& engine = Stsa::CShapeAnimationEngine::Instance();
    view->Notify(9, nullptr);
    ASSERT_TRUE(engine.IsScheduled(clickGroup));

    view->Notify(10, nullptr);
    EXPECT_EQ(marker->GetPosition(), 1);
    EXPECT_EQ(view->GetRuzuState(), 3);
    EXPECT_FALSE(engine.IsScheduled(clickGroup));
    Stsa::IZorRuzuStartAnimation* start = view->GetAnimationManager()->GetStartAnimation();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->CurrentGroup(), clickGroup);
    EXPECT_TRUE(site.actions.empty());
    // The next step plays the group again.
    view->Notify(9, nullptr);
    EXPECT_TRUE(engine.IsScheduled(clickGroup));
    container.RemoveViewsOfRuzu(marker.get(), nullptr);
}

// On a screen of two pixels per window pixel the frame holds the screen's
// pixels: sizes and the zoom stay in window pixels, the page and its moving
// shapes are drawn at twice the zoom, and the frame copied into a window of
// that scale puts each of its pixels on one of the screen's.
TEST(RuzuFrames, AtAPixelScaleTheFrameHoldsTheScreensPixels)
{
    ShowPage show;
    ASSERT_NE(show.Rectangle(), nullptr);
    show.Animate();
    Stsa::RuzuFrameBuffers buffers;
    buffers.SetZoom(0.75f);
    ASSERT_TRUE(buffers.CreateFrameBitmaps(720, 540));
    buffers.RenderPage(&show.page, 0);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 75, 200), kGreen);
    // The new scale draws the current page again.
    ASSERT_TRUE(buffers.SetPixelScale(2));
    EXPECT_FALSE(buffers.SetPixelScale(2));
    EXPECT_EQ(buffers.GetFrameBitmapSize().cx, 720);
    EXPECT_EQ(buffers.GetFrameBitmapSize().cy, 540);
    EXPECT_EQ(buffers.GetFramePixelSize().cx, 1440);
    EXPECT_EQ(buffers.GetFramePixelSize().cy, 1080);
    EXPECT_FLOAT_EQ(buffers.GetZoom(), 0.75f);
    // The rectangle's left edge at 1 inch: 72 window pixels, 144 of the
    // screen's.
    EXPECT_EQ(PixelAt(buffers.GetPageBitmap(), 150, 400), kWhite);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 150, 400), kGreen);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 138, 400), kWhite);
    // Ten page pixels to the right are fifteen of the screen's, for the
    // whole frame and for a dirty rectangle (page pixels) that meets it.
    const RECT start = show.Rectangle()->GetBounds();
    show.Rectangle()->MoveTo(int(start.left) + 10, int(start.top));
    const RECT edge{90, 250, 110, 280};
    buffers.RenderFrame(&edge);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 144 + 15 + 4, 400), kGreen);
    EXPECT_EQ(PixelAt(buffers.GetFrameBitmap(), 144 + 15 - 4, 400), kWhite);

    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1440, 1080);
    cairo_surface_set_device_scale(screen, 2, 2);
    cairo_t* cr = cairo_create(screen);
    HDC dc = QelCreateDeviceContext(cr, 720, 540);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(QelSetDeviceContextScale(dc, 2));
    buffers.BlitFrame(dc, RECT{0, 0, 720, 540});
    QelDeleteDeviceContext(dc);
    cairo_destroy(cr);
    cairo_surface_flush(screen);
    const auto at = [screen](int x, int y) {
        DWORD value;
        std::memcpy(&value,
                    cairo_image_surface_get_data(screen) + y * cairo_image_surface_get_stride(screen) + 4 * x,
                    4);
        return value & 0xFFFFFF;
    };
    EXPECT_EQ(at(144 + 15 + 1, 400), kGreen);
    EXPECT_EQ(at(144 + 15 - 2, 400), kWhite);
    cairo_surface_destroy(screen);
}

// The window's pixel (client point) as the view paints it.
DWORD PaintedPixel(HWND window, POINT at)
{
    cairo_surface_t* picture = QelPaintWindowTo(window);
    if (!picture) return 0xFFFFFFFF;
    const unsigned char* row =
        cairo_image_surface_get_data(picture) + at.y * cairo_image_surface_get_stride(picture);
    DWORD value;
    std::memcpy(&value, row + 4 * at.x, 4);
    QelFreeWindowPicture(picture);
    return value & 0xFFFFFF;
}

TEST(RuzuView, ModesPaintOverThePageAndAStepLeavesTheBreakScreen)
{
    DocDeck deck(2);
    // Slide 1's rectangle links somewhere and highlights while pressed.
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(u"https://example.org/")));
    link->highlightClick = 1;
    dynamic_cast<IZorShape*>(deck.Slide(0)->GetContent().GetForms().GetAt(0).Get())
        ->SetHyperlink(std::move(link));
    auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
    marker->StartRuzuList(Stsa::BuildRuzuDocuments({deck.document.get()}), 1);
    RecordingSite site;
    Stsa::CZorRuzuViewContainer container;
    auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 960, 720}, marker, &site, 0, 0);
    ASSERT_NE(view, nullptr);
    view->Notify(3, nullptr);
    view->Activate();
    const HWND window = view->GetWindow();
    const RECT page = view->GetPageRect();
    ASSERT_EQ(page.left, 0);
    Stsa::CZorRuzuStateEditorHolder* holder = view->GetHolder();
    ASSERT_EQ(holder->SetArrowTool(34476, nullptr, 1, 1), 1);

    // The hover emphasis outlines the rectangle under the pointer (1 inch
    // from the left): the outline lies just outside its edge.
    const POINT outside{96 - 4, 250};
    EXPECT_EQ(PaintedPixel(window, outside), kWhite);
    marker->GetRuzuSettings()->emphasis = 1;
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(150, 250));
    EXPECT_EQ(PaintedPixel(window, outside), 0xFF0000u);
    marker->GetRuzuSettings()->emphasis = 0;
    EXPECT_EQ(PaintedPixel(window, outside), kWhite);

    // Pressed on the link, the rectangle shrinks to 90 % about its centre
    // (its left edge moves from 96 to about 110) until the button is up.
    EXPECT_EQ(PaintedPixel(window, POINT{100, 288}), kGreen);
    SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(240, 288));
    EXPECT_EQ(PaintedPixel(window, POINT{100, 288}), kWhite);
    EXPECT_EQ(PaintedPixel(window, POINT{240, 288}), kGreen);
    SendMessageW(window, WM_MOUSEMOVE, 1, MAKELPARAM(700, 600));
    EXPECT_EQ(PaintedPixel(window, POINT{100, 288}), kGreen);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(700, 600));
    EXPECT_TRUE(site.actions.empty());

    // The black screen covers everything; a step leaves it (in every view)
    // and then takes place.
    ASSERT_EQ(holder->SetBreakTool(34465, 1, 0), 1);
    EXPECT_EQ(PaintedPixel(window, POINT{150, 250}), 0u);
    EXPECT_EQ(PaintedPixel(window, POINT{900, 700}), 0u);
    view->Notify(9, nullptr);
    EXPECT_EQ(holder->GetMode(), Stsa::kRuzuModeArrow);
    EXPECT_EQ(site.actions, std::vector<UINT>{34505});

    // A pen stroke drawn across the page shows in the window and stays with
    // the page after the pen is put away.
    ASSERT_EQ(holder->SetInkTool(34471, 1), 1);
    SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(500, 600));
    SendMessageW(window, WM_MOUSEMOVE, 1, MAKELPARAM(600, 600));
    SendMessageW(window, WM_MOUSEMOVE, 1, MAKELPARAM(700, 600));
    EXPECT_EQ(PaintedPixel(window, POINT{550, 600}), 0xFF0000u);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(700, 600));
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(holder->GetMode(), Stsa::kRuzuModeArrow);
    EXPECT_EQ(PaintedPixel(window, POINT{650, 600}), 0xFF0000u);
    EXPECT_EQ(marker->GetRuzuPage()->CountDrawings(1), 1);
    container.RemoveViewsOfRuzu(marker.get(), nullptr);
}

// A site whose every action ends the show (as the last step does).
struct EndingSite final : Stsa::IZorRuzuViewSite
{
    int RunAction(ZorRuzuAction, IQelParameterSet*) override
    {
        if (container && marker) container->RemoveViewsOfRuzu(marker, nullptr);
        return 1;
    }
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView*) override {}
    Stsa::CZorRuzuViewContainer* container = nullptr;
    IZorRuzuMarker* marker = nullptr;
};

TEST(RuzuView, AModeOutlivesTheViewThatItsStepClosed)
{
    // A step taken in a temporary mode may end the show: its view goes
    // while the mode's call still runs, and the mode then leaves the view
    // alone (the sanitizer checks).
    const struct
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        int (*install)(Stsa::CZorRuzuStateEditorHolder&);
    } cases[] = {
        {"ink wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))),
         [](Stsa::CZorRuzuStateEditorHolder& h) { return h.SetInkTool(34470, 0); }},
        {"stamp wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))),
         [](Stsa::CZorRuzuStateEditorHolder& h) {
             return h.SetStampTool(34492, u"/nonexistent.png", SIZE{40, 40});
         }},
        {"pointer Escape", WM_KEYDOWN, WPARAM(VK_ESCAPE),
         [](Stsa::CZorRuzuStateEditorHolder& h) { return h.SetArrowTool(34476, nullptr, 0, 1); }},
    };
    for (const auto& c : cases) {
        DocDeck deck(2);
        auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
        marker->StartRuzuList(Stsa::BuildRuzuDocuments({deck.document.get()}), 1);
        Stsa::CZorRuzuViewContainer container;
        EndingSite site;
        site.container = &container;
        site.marker = marker.get();
        auto* view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 480, 360}, marker, &site, 0, 0);
        ASSERT_NE(view, nullptr) << c.name;
        view->Notify(3, nullptr);
        ASSERT_EQ(c.install(*view->GetHolder()), 1) << c.name;
        const HWND window = view->GetWindow();
        SendMessageW(window, c.message, c.wParam, MAKELPARAM(100, 100));
        EXPECT_FALSE(IsWindow(window)) << c.name;
        EXPECT_EQ(container.GetCount(), 0) << c.name;
    }
}

} // namespace RuzuShowViewTest
