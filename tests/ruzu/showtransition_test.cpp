// Slide transitions in the show: the transition manager hands a transition
// to the extension-transition library and finishes it when the library no
// longer draws (a stand-in library records the calls), and the program's
// own library draws a fade whose middle frame is neither page.
#include "document/pages/slidetransition.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/window.h"
#include "ruzu/animation/transitionmanager.h"
#include "ruzu/render/extruzulibrary.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzubitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace RuzuShowTransitionTest {

using namespace Stsa;

// The stand-in library: what it answers and what it was asked.
struct FakeLibrary
{
    int enable = 1;
    int supported = 1;
    int rendering = 0;
    int startResult = 0;
    int starts = 0;
    int stops = 0;
    int lastId = 0;
    int lastDuration = 0;
    Qel::Gdiplus::Bitmap* first = nullptr;
    std::string log;
};
FakeLibrary g_fake;

ExtRuzuLibrary FakeTable()
{
    ExtRuzuLibrary t;
    t.StartTransition = [](HWND, Qel::Gdiplus::Bitmap* first, Qel::Gdiplus::Bitmap*, int, int, int id, int,
                           int duration, DWORD, int, int) {
        ++g_fake.starts;
        g_fake.lastId = id;
        g_fake.lastDuration = duration;
        g_fake.first = first;
        if (g_fake.startResult >= 0) g_fake.rendering = 1;
        g_fake.log += "start;";
        return g_fake.startResult;
    };
    t.IsExtTransitionEnable = [](int, char16_t* buffer, int size) {
        if (!g_fake.enable && buffer && size > 3) {
            buffer[0] = u'n', buffer[1] = u'o', buffer[2] = 0;
        }
        return g_fake.enable;
    };
    t.IsExtTransitionTypeSupported = [](int) { return g_fake.supported; };
    t.IsExtTransitionRendering = []() { return g_fake.rendering; };
    t.StopTransition = []() {
        ++g_fake.stops;
        g_fake.rendering = 0;
        g_fake.log += "stop;";
    };
    t.ConvertSlideDirectionToExtRuzuAttribute = [](int, int direction) { return direction; };
    t.IsAdditionalExtTransition = [](int) { return 0; };
    return t;
}

class FakeView final : public IZorRuzuTransitionManagerSite
{
public:
    void OnTransitionFinished() override
    {
        ++finished;
        state = 1;
    }
    HWND GetTransitionWindow() const override { return nullptr; }
    int GetRuzuState() const override { return state; }
    void SetRuzuState(int s) override { state = s; }
    int finished = 0;
    int state = 1;
};

struct RuzuTransitionManager : ::testing::Test
{
    RuzuTransitionManager()
    {
        g_fake = FakeLibrary();
        QelSetExtRuzuLibrary(&table);
        buffers.CreateFrameBitmaps(64, 48);
        settings.transitionId = 11;
        settings.durationMs = 2000;
    }
    ~RuzuTransitionManager() override { QelResetExtRuzuLibrary(); }

    ExtRuzuLibrary table = FakeTable();
    RuzuFrameBuffers buffers;
    FakeView view;
    CZorHWTransitionManager manager{buffers, &view};
    CNextTransitionInfo settings;
};

TEST_F(RuzuTransitionManager, PlaysUntilTheLibraryStopsDrawing)
{
    manager.Start(settings, 0);
    EXPECT_EQ(g_fake.starts, 1);
    EXPECT_EQ(g_fake.lastId, 11);
    EXPECT_EQ(g_fake.lastDuration, 2000);
    EXPECT_EQ(g_fake.first, buffers.GetBeforeImage());
    EXPECT_EQ(view.state, 2);
    EXPECT_EQ(manager.IsRendering(), 1);
    // Looks while the library draws change nothing; the first look after
    // it ended finishes the transition, once.
    manager.OnTimer(CZorHWTransitionManager::kPollId);
    EXPECT_EQ(view.finished, 0);
    g_fake.rendering = 0;
    manager.OnTimer(CZorHWTransitionManager::kPollId);
    manager.OnTimer(CZorHWTransitionManager::kPollId);
    EXPECT_EQ(view.finished, 1);
    EXPECT_EQ(view.state, 1);
    EXPECT_FALSE(manager.IsPolling());
}

TEST_F(RuzuTransitionManager, BackwardsSwapsThePictures)
{
    manager.Start(settings, 1);
    EXPECT_EQ(g_fake.first, buffers.GetAfterImage());
}

// The frames around a slide change are kept opaque: what the frame leaves
// transparent is white in them, and pictures of another size are refused.
TEST_F(RuzuTransitionManager, TheFramesAroundAChangeAreOpaqueCopies)
{
    Qel::Gdiplus::Bitmap* frame = buffers.GetFrameBitmap();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->SetPixel(3, 4, 0x00000000u), Qel::Gdiplus::Status::Ok);
    ASSERT_EQ(frame->SetPixel(5, 6, 0xFF204080u), Qel::Gdiplus::Status::Ok);
    ASSERT_TRUE(buffers.CaptureBeforeImage());
    ASSERT_TRUE(buffers.CaptureAfterImage());
    for (Qel::Gdiplus::Bitmap* kept : {buffers.GetBeforeImage(), buffers.GetAfterImage()}) {
        Qel::Gdiplus::ARGB clear = 0, solid = 0, black = 0;
        kept->GetPixel(3, 4, &clear);
        kept->GetPixel(5, 6, &solid);
        kept->GetPixel(0, 0, &black);
        EXPECT_EQ(clear, 0xFFFFFFFFu);
        EXPECT_EQ(solid, 0xFF204080u);
        EXPECT_EQ(black, 0xFF000000u);
    }
    Qel::Gdiplus::Bitmap other(64, 47);
    EXPECT_FALSE(CopyBitmapOpaque(other, *frame));
}

TEST_F(RuzuTransitionManager, AStepDuringTheTransitionEndsItAtOnce)
{
    manager.Start(settings, 0);
    manager.Stop();
    EXPECT_EQ(g_fake.stops, 1);
    EXPECT_EQ(view.finished, 1);
    EXPECT_EQ(view.state, 1);
    // Stopping when nothing draws does nothing.
    manager.Stop();
    EXPECT_EQ(view.finished, 1);
}

TEST_F(RuzuTransitionManager, StartingWhileTheLibraryStillDrawsStopsThePreviousFirst)
{
    manager.Start(settings, 0);
    manager.Start(settings, 0);
    EXPECT_EQ(g_fake.log, "start;stop;start;");
}

TEST_F(RuzuTransitionManager, UnsupportedFinishesOnTheFirstLookRefusedStartsNothing)
{
    g_fake.supported = 0;
    manager.Start(settings, 0);
    EXPECT_EQ(g_fake.starts, 0);
    EXPECT_TRUE(manager.IsPolling());
    manager.OnTimer(CZorHWTransitionManager::kPollId);
    EXPECT_EQ(view.finished, 1);

    // Supported but refused: a message, no transition and no look.
    g_fake.supported = 1;
    g_fake.enable = 0;
    manager.Start(settings, 0);
    EXPECT_EQ(g_fake.starts, 0);
    EXPECT_FALSE(manager.IsPolling());
    EXPECT_EQ(manager.GetLastEnableResult(), 0);

    // A library that fails to start leaves the view as it was.
    g_fake.enable = 1;
    g_fake.startResult = -1;
    manager.Start(settings, 0);
    EXPECT_EQ(g_fake.starts, 1);
    EXPECT_EQ(view.state, 1);
    EXPECT_FALSE(manager.IsPolling());
}

TEST_F(RuzuTransitionManager, NoLibraryPlaysNothing)
{
    QelSetExtRuzuLibrary(nullptr);
    manager.Start(settings, 0);
    EXPECT_FALSE(manager.IsPolling());
    EXPECT_EQ(manager.IsRendering(), 0);
    manager.Stop();
    EXPECT_EQ(view.finished, 0);
}

void Fill(Qel::Gdiplus::Bitmap* bitmap, Qel::Gdiplus::ARGB color)
{
    std::unique_ptr<Qel::Gdiplus::Graphics> g(Qel::Gdiplus::Graphics::FromImage(bitmap));
    g->Clear(color);
}

TEST(RuzuExtTransitionLibrary, FadeMiddleFrameIsNeitherPage)
{
    QelResetExtRuzuLibrary();
    const ExtRuzuLibrary* lib = QelGetExtRuzuLibrary();
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->StartTransition, nullptr);
    RuzuFrameBuffers buffers;
    ASSERT_TRUE(buffers.CreateFrameBitmaps(40, 30));
    Fill(buffers.GetBeforeImage(), 0xFF000000u);
    Fill(buffers.GetAfterImage(), 0xFFFFFFFFu);
    constexpr int kFade = 13; // the catalogue's fade
    ASSERT_TRUE(lib->IsExtTransitionTypeSupported(kFade));
    ASSERT_GE(lib->StartTransition(nullptr, buffers.GetBeforeImage(), buffers.GetAfterImage(), 40, 30, kFade,
                                   0, 1000, 0, 0, 0),
              0);
    EXPECT_EQ(lib->IsExtTransitionRendering(), 1);
    QelExtRuzuDrawFrameAt(0.5);
    EXPECT_DOUBLE_EQ(QelExtRuzuProgress(), 0.5);
    // Half way from black to white.
    const DWORD middle = QelExtRuzuFramePixel(20, 15);
    const int red = int((middle >> 16) & 0xFF);
    EXPECT_GT(red, 64) << std::hex << middle;
    EXPECT_LT(red, 192) << std::hex << middle;
    // Stopping shows the new page at once.
    lib->StopTransition();
    EXPECT_EQ(lib->IsExtTransitionRendering(), 0);
    EXPECT_LT(QelExtRuzuProgress(), 0.0);
    // Pictures of another size than the transition's are refused.
    EXPECT_LT(lib->StartTransition(nullptr, buffers.GetBeforeImage(), buffers.GetAfterImage(), 41, 30, kFade,
                                   0, 1000, 0, 0, 0),
              0);
    EXPECT_EQ(lib->IsExtTransitionRendering(), 0);
}

} // namespace RuzuShowTransitionTest
