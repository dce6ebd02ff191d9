/*
 * Exercises CZorChart against a fake plug-in module living in this process, so creation, cloning,
 * drawing, storage, window messages and release can be observed. The fixture registers an export
 * that hands out a static factory; a chart built afterwards gets its plug-in there, and the fake
 * objects note what they are told in one global record, reset before each fixture test. Window
 * tests also install a host through SetChartWindowHost, which must stay installed until the chart
 * is gone. Pixel expectations follow from one placement, 4 by 2 inches, at 96 pixels an inch times
 * the drawing scale.
 */
#include "document/shapes/chart.h"
#include "document/shapes/charteditor.h"
#include "platform/ui/gesture.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/module.h"
#include "shape/editor/editorengine.h"
#include "shape/form/picture.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"
#include "tests/document/formdrawing.h"
#include "tests/document/shapes/recordingchartplugin.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

// Shape coordinates count 914400 units to the inch; at 96 pixels to the inch one pixel is 9525
// units.
constexpr float kChartInch = 914400.0f;

// A stand-in chart plug-in module: every object is tracked, so that a
// double release or a leak shows.
struct PluginWorld
{
    bool available = true; // the factory makes objects
    bool ready = true;
    bool clones = true;
    // Objects made and not yet released: a release erases its entry, and whatever remains at
    // TearDown is a leak.
    std::set<IQelChartPlugin*> alive;
    int released = 0;
    int draws = 0;
    // Mode of the last Draw request: 1 for an ordinary drawing, 2 when the drawing flag 0x200 is
    // passed.
    int lastMode = 0;
    float lastZoom = 0;
    int messages = 0;
    RECT lastRect{};
};
// Global because the chart creates its plug-in through the factory, so a test has no other way to
// steer an object before it exists.
PluginWorld g_world;

class FakePlugin final : public IQelChartPlugin
{
public:
    void SetOwner(IQelPluginOwner* o) override { owner = o; }
    HWND GetWindow() override { return window; }
    int IsReady() override { return g_world.ready ? 1 : 0; }
    void SetParentWindow(HWND w) override { parent = w; }
    // Zero means success: SaveData and LoadData are expected to turn it into true. Empty storage
    // is refused with 1.
    int Load(const std::vector<BYTE>& storage) override { return storage.empty() ? 1 : 0; }
    int Save(std::vector<BYTE>& storage) override
    {
        storage = {1, 2, 3};
        return 0;
    }
    void SetDefaultWindowProc() override {}
    int Draw(const ChartDrawRequest& request) override
    {
        ++g_world.draws;
        g_world.lastMode = request.mode;
        g_world.lastRect = request.rect;
        return 0;
    }
    void AfterCreate(int) override {}
    int Command(int) override { return 0; }
    int Query(int, int) override { return 0; }
    CQelStringW QueryText(int, int) override { return u"Sales"; }
    CQelStringW QueryShortText(int, int, int) override { return shortText; }
    void Configure(int, int, int, int) override {}
    void SetColorMode(int) override {}
    void SetZoom(float zoom) override { g_world.lastZoom = zoom; }
    void SetClip(const RECT&) override {}
    void SetTransform(const float[3][3]) override {}
    int Import(const std::vector<BYTE>&) override { return 0; }
    void AfterAttach() override {}
    // 7 is a marker that tells the plug-in's answer from one the chart gives itself.
    LRESULT OnWindowMessage(HWND, UINT, WPARAM, LPARAM) override
    {
        ++g_world.messages;
        return 7;
    }
    IQelChartPlugin* Clone() override;
    void AttachWindow(HWND w) override { window = w; }

    IQelPluginOwner* owner = nullptr;
    HWND window = nullptr;
    HWND parent = nullptr;
    CQelStringW shortText;
};

// The one place where fake objects are made, for the factory and for Clone alike, so none escapes
// the alive set.
IQelChartPlugin* NewPlugin()
{
    auto* plugin = new FakePlugin();
    g_world.alive.insert(plugin);
    return plugin;
}

// Defined outside the class because it needs NewPlugin, which in turn needs FakePlugin to be
// complete. The new object has no owner or window yet; the owner has to be set by the chart that
// receives it.
IQelChartPlugin* FakePlugin::Clone()
{
    return g_world.clones ? NewPlugin() : nullptr;
}

class FakeFactory : public IQelChartPluginFactory
{
public:
    IQelChartPlugin* CreatePlugin() override { return g_world.available ? NewPlugin() : nullptr; }
    void ReleasePlugin(IQelChartPlugin* plugin) override
    {
        // erase returns 1 for a live object and 0 for an unknown one. A failing ASSERT_EQ returns
        // from this void function, so an object already released does not reach the delete below.
        ASSERT_EQ(g_world.alive.erase(plugin), 1u) << "released twice or never made";
        ++g_world.released;
        delete static_cast<FakePlugin*>(plugin);
    }
};

// Stands for the function a plug-in module exports. The factory is a function-local static, so the
// pointer stays valid from one test to the next.
IQelChartPluginFactory* GetProxy()
{
    static FakeFactory factory;
    return &factory;
}

class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration has to precede the first chart, because a chart asks for its plug-in while
        // it is constructed.
        HMODULE module = QelRegisterModule(u"QelChartPlugin.vplg");
        // The cast to FARPROC drops the signature, so the compiler cannot check that GetProxy
        // matches what the caller of the export expects.
        QelRegisterModuleProc(module, kChartPluginProxyExport, reinterpret_cast<FARPROC>(&GetProxy));
        g_world = PluginWorld();
    }
    // Runs after the locals of the test body are destroyed, so charts and their clones have
    // already given their objects back.
    void TearDown() override { EXPECT_TRUE(g_world.alive.empty()) << "plug-in objects left"; }
};

// The canvas is 6 by 4 inches: a scale of 0.5 gives 288 by 192 pixels.
Render::ImagePtr ChartDrawToImage(Form& form, float scale, unsigned flags = 0)
{
    return DocDraw::DrawForm(form, int(6 * 96 * scale), int(4 * 96 * scale), scale, flags);
}

using DocDraw::Keep;
using DocDraw::PixelRgb;

// Drawn at scale 0.5 this frame covers pixels 48 to 240 across and 48 to 144 down; the pixel
// positions and rectangles in the tests below come from that.
void ChartPlace(CZorChart& chart)
{
    chart.SetTransform(Transformation(OptRectF{1, kChartInch, kChartInch, 4 * kChartInch, 2 * kChartInch},
                                      Qel::Util::Degree(0)));
}

} // namespace

TEST_F(ChartTest, PluginLifetimeAcrossClonesAndRefusals)
{
    {
        CZorChart chart;
        ASSERT_NE(chart.GetPlugin(), nullptr);
        // The owner is a pointer back to the chart, so a cloned plug-in must be pointed at the
        // clone; otherwise it would go on referring to the source.
        EXPECT_EQ(static_cast<FakePlugin*>(chart.GetPlugin())->owner, &chart);
        std::unique_ptr<Form> copy = chart.Clone();
        auto& clone = static_cast<CZorChart&>(*copy);
        ASSERT_NE(clone.GetPlugin(), nullptr);
        EXPECT_NE(clone.GetPlugin(), chart.GetPlugin()); // its own object
        EXPECT_EQ(static_cast<FakePlugin*>(clone.GetPlugin())->owner, &clone);

        // A plug-in that cannot clone leaves the copy without one (never the
        // source's object, which both would release).
        g_world.clones = false;
        std::unique_ptr<Form> bare = chart.Clone();
        EXPECT_EQ(static_cast<CZorChart&>(*bare).GetPlugin(), nullptr);
    }
    // One object from chart and one from clone; bare never had one. The count is read after the
    // block because the release happens when the charts are destroyed.
    EXPECT_EQ(g_world.released, 2);

    g_world.ready = false; // an object that is not ready is released at once
    {
        CZorChart chart;
        EXPECT_EQ(chart.GetPlugin(), nullptr);
    }
    // The refused object is the third: it was created, found not ready and released, though
    // GetPlugin never showed it.
    EXPECT_EQ(g_world.released, 3);
}

TEST_F(ChartTest, WithoutPluginKeepsPartBytesAndDrawsFallbackOrTitledFrame)
{
    // Set before the chart is constructed, as that is when the factory is asked.
    g_world.available = false;
    CZorChart chart;
    ASSERT_EQ(chart.GetPlugin(), nullptr);
    ChartPlace(chart);
    auto part = std::make_shared<ChartPartData>();
    part->contentType = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
    part->bytes = {'<', 'c', ':', 'c', 'h', 'a', 'r', 't', 'S', 'p', 'a', 'c', 'e', '/', '>'};
    part->related.push_back({u"rId1",
                             u"package",
                             u"../embeddings/Book1.xlsx",
                             u"application/x",
                             {'P', 'K', 3, 4},
                             u"/ppt/embeddings/Book1.xlsx"});
    chart.SetPartData(part);
    chart.SetTitle(u"Quarterly sales");
    // With no plug-in there is nothing to save from, and SaveData says so with false. The
    // dereferenced unique_ptr only supplies a writable vector for the call.
    EXPECT_FALSE(chart.SaveData(*std::make_unique<std::vector<BYTE>>()));

    std::unique_ptr<Form> copy = chart.Clone();
    auto& clone = static_cast<CZorChart&>(*copy);
    ASSERT_TRUE(clone.GetPartData());
    EXPECT_EQ(*clone.GetPartData(), *part); // the bytes go with every copy, unchanged
    EXPECT_TRUE(clone.Equals(chart));

    const Render::ImagePtr framed = ChartDrawToImage(chart, 0.5f);
    Keep(framed, "chart-title-frame");
    // Inside the frame nothing is drawn: the slide behind shows through.
    EXPECT_EQ(ShapeTest::PixelOf(framed->GetImpl(), 120, 70) >> 24, 0u);
    EXPECT_EQ(ShapeTest::PixelOf(framed->GetImpl(), 230, 130) >> 24, 0u);
    EXPECT_LT(PixelRgb(framed, 48, 70), 0xE0E0E0u); // its grey left edge
    bool titled = false;                            // dark title text near the top centre
    for (int x = 100; x < 190 && !titled; ++x)
        for (int y = 50; y < 70 && !titled; ++y)
            titled = PixelRgb(framed, x, y) < 0x404040u;
    EXPECT_TRUE(titled);

    const Render::ImageSourcePtr source = Render::ImageSourceRegistry::Acquire(
        CQelStringW(u"chart-fallback.png"), ShapeTest::Bytes(ShapeTest::EncodedPicture(8, 8, 0xFF20A040)),
        true);
    chart.SetFallbackPicture(SharePtr<Picture>::Adopt(std::make_unique<Picture>(
        ImageBrush::Create(source, Render::TileNone, 0, 0, 1, 1, nullptr, Render::OffsetRect{}), false)));
    const Render::ImagePtr fallback = ChartDrawToImage(chart, 0.5f);
    Keep(fallback, "chart-fallback");
    // (120, 70) lies inside the frame, where the transparent middle of the titled frame was
    // before; now the picture's colour 0xFF20A040 shows there.
    EXPECT_EQ(PixelRgb(fallback, 120, 70), 0x20A040u);
    // (20, 20) is above and left of the chart's corner at (48, 48), so the picture must not reach
    // it.
    EXPECT_EQ(PixelRgb(fallback, 20, 20) & 0xFFFFFF, 0u);
}

TEST_F(ChartTest, DrawingThroughThePlugin)
{
    CZorChart chart;
    ChartPlace(chart);
    ChartDrawToImage(chart, 0.5f);
    EXPECT_EQ(g_world.draws, 1);
    EXPECT_EQ(g_world.lastMode, 1);
    EXPECT_FLOAT_EQ(g_world.lastZoom, 0.5f);
    // The plug-in receives device pixels: 1 inch x 96 x 0.5 = 48 for the left edge, 192 pixels for
    // 4 inches and 96 for 2.
    EXPECT_EQ(g_world.lastRect.left, 48);
    EXPECT_EQ(g_world.lastRect.right, 48 + 192);
    EXPECT_EQ(g_world.lastRect.bottom, 48 + 96);
    ChartDrawToImage(chart, 0.5f, 0x200); // a forced drawing is a printer drawing
    EXPECT_EQ(g_world.lastMode, 2);
    chart.SetHidden(true);
    ChartDrawToImage(chart, 0.5f);
    // Still 2, one for each visible drawing: a hidden chart does not reach the plug-in.
    EXPECT_EQ(g_world.draws, 2);
}

// A chart part of the file goes to the plug-in: an OOXML chart part through
// its import, any other part (a compound file) through its load; without a
// plug-in nothing takes it.
TEST(ChartParts, TheFilesChartPartGoesToThePlugIn)
{
    ChartPartData ooxml;
    ooxml.contentType = kOoxmlChartContentType;
    ooxml.bytes = {'<', 'c', '/', '>'};
    ChartPartData stored;
    stored.contentType = u"application/vnd.ms-office.chart";
    stored.bytes = {0xD0, 0xCF};
    {
        {
            // The fixture's TearDown leaves its module registered, so an earlier test in the same
            // process could otherwise supply a plug-in here.
            const ChartPluginTest::RecordingChartModule gone;
        } // and with it, any chart module
        CZorChart none;
        EXPECT_EQ(none.GetPlugin(), nullptr);
        EXPECT_FALSE(none.LoadPart(ooxml));
    }
    // Declared outside the block below, so that the chart can still release its object through
    // this module.
    const ChartPluginTest::RecordingChartModule plugins;
    {
        CZorChart chart;
        ASSERT_NE(chart.GetPlugin(), nullptr);
        EXPECT_TRUE(chart.LoadPart(ooxml));
        EXPECT_TRUE(chart.LoadPart(stored));
        // One entry in each list shows that a part takes one route only: had the OOXML part been
        // loaded as well, loaded would hold two.
        ASSERT_EQ(ChartPluginTest::RecordedCalls().imported.size(), 1u);
        EXPECT_EQ(ChartPluginTest::RecordedCalls().imported[0], ooxml.bytes);
        ASSERT_EQ(ChartPluginTest::RecordedCalls().loaded.size(), 1u);
        EXPECT_EQ(ChartPluginTest::RecordedCalls().loaded[0], stored.bytes);
    }
    EXPECT_EQ(ChartPluginTest::RecordedCalls().alive, 0);
}

TEST_F(ChartTest, LocksTextsAndWindowMessages)
{
    CZorChart chart;
    // These four locks are fixed: asking to clear them has no effect.
    for (unsigned lock : {0u, 1u, 5u, 12u}) {
        chart.SetLocked(lock, false);
        EXPECT_TRUE(chart.IsLocked(lock));
    }
    chart.SetLocked(LockNoMove, true);
    EXPECT_TRUE(chart.IsLocked(LockNoMove));
    chart.SetLocked(62, true);
    EXPECT_TRUE(chart.IsLocked(62));
    // Index 62 can be set, but 63 still reads as unlocked after the same call, and no error is
    // raised.
    chart.SetLocked(63, true);
    EXPECT_FALSE(chart.IsLocked(63));
    EXPECT_FALSE(chart.IsLocked(14));

    auto* plugin = static_cast<FakePlugin*>(chart.GetPlugin());
    // The text is cut before a dot, but not before one in first place: .Bar.Pie loses .Pie and
    // keeps its leading dot. Text without a dot, or empty, passes unchanged.
    struct Case
    {
        const char16_t* text;
        const char16_t* shortText;
    } cases[] = {{u"Chart.Bar", u"Chart"}, {u".Bar.Pie", u".Bar"}, {u"Pie", u"Pie"}, {u"", u""}};
    for (const Case& c : cases) {
        plugin->shortText = c.text;
        EXPECT_EQ(chart.QueryShortText(0, 0, 0), CQelStringW(c.shortText));
    }
    std::vector<BYTE> storage;
    EXPECT_TRUE(chart.SaveData(storage));
    EXPECT_TRUE(chart.LoadData(storage));
    EXPECT_FALSE(chart.LoadData({}));

    bool handled = false;
    chart.WindowProc(0x0205, 0, 0, handled); // right button up: taken after the plug-in
    EXPECT_TRUE(handled);
    EXPECT_EQ(g_world.messages, 1);
    // The plug-in answers 7, yet the chart returns 1, which tells Windows that the background
    // needs no further erasing.
    EXPECT_EQ(chart.WindowProc(0x0014, 0, 0, handled), 1); // erase background: forwarded, then taken
    EXPECT_TRUE(handled);
    EXPECT_EQ(g_world.messages, 2);
    // handled is still true from the call before, so false here shows that the chart itself clears
    // the flag for a message it does not take, a mouse move.
    chart.WindowProc(0x0200, 0, 0, handled);
    EXPECT_FALSE(handled);
}

namespace {

// Records what the chart asks of the windows it opens.
class RecordingWindowHost final : public IChartWindowHost
{
public:
    HWND CreateChartWindow(HWND parentWindow, CZorChart*) override
    {
        parent = parentWindow;
        ++created;
        // The address of a member serves as a non-null handle unique to this host. It is no real
        // window, so it must not be passed to system functions.
        return reinterpret_cast<HWND>(&made);
    }
    void MoveWindow(HWND, int x, int y, int width, int height, bool) override
    {
        placed = RECT{x, y, x + width, y + height};
    }
    void ShowWindow(HWND) override { ++shown; }
    bool IsWindow(HWND window) override { return window == reinterpret_cast<HWND>(&made); }
    // The window counts as visible as soon as it exists, and a visible window is what keeps the
    // chart out of the slide drawing.
    bool IsWindowVisible(HWND window) override { return IsWindow(window); }
    void DestroyWindow(HWND) override { ++destroyed; }
    LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }

    int made = 0;
    HWND parent = nullptr;
    RECT placed{};
    int created = 0, shown = 0, destroyed = 0;
};

class NoMessages final : public IQelWindowProc
{
public:
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

} // namespace

// A double click inside the chart opens its window over the chart's device
// rectangle in the view whose device context the surface draws; outside it
// nothing happens, and without a plug-in the user is told.
TEST_F(ChartTest, TheEditorOpensTheChartWindowOverTheChartInTheView)
{
    // Headless mode keeps the texts of message boxes in a list, which the last part of this test
    // reads.
    QelUiSetHeadless(true);
    Qel::Shape::EditorEngine& engine = *Qel::Shape::EditorEngine::Instance();
    // The engine is one shared instance, so the test terminates it only if it was the one to
    // initialize it.
    const bool started = !engine.IsInitialized();
    if (started) engine.Initialize();
    NoMessages proc;
    QelWindowCreate create;
    create.rect = RECT{0, 0, 640, 480};
    create.proc = &proc;
    HWND view = QelCreateWindow(create);
    ASSERT_NE(view, nullptr);
    RecordingWindowHost host;
    // The chart in the block below is destroyed while this host is installed and asks it to
    // destroy the window. The host is a local and has to be taken out before it goes out of scope.
    SetChartWindowHost(&host);
    {
        CZorChart chart;
        ChartPlace(chart); // 1 inch in, 4 x 2 inches
        std::unique_ptr<CZorChartEditor> editor = chart.CreateEditor(5);
        EXPECT_EQ(&editor->GetGraphic(), &chart);
        EXPECT_EQ(editor->GetValue(), 5);
        EXPECT_EQ(editor->GetCursor().Get(), engine.GetCursor(6).Get());
        // The view shows the slide at half size, 10 pixels in.
        Render::Surface surface(view);
        surface.SetScale(0.5f, 0.5f);
        surface.SetOffset(20.0f, 20.0f);

        // Half an inch is outside the frame, which begins at 1 inch. The click returns true all
        // the same, so host.created is what tells whether a window opened.
        EXPECT_TRUE(editor->OnLButtonDblClk(surface, PointF{kChartInch / 2, kChartInch / 2}));
        EXPECT_EQ(host.created, 0);
        EXPECT_TRUE(editor->OnLButtonDblClk(surface, PointF{2 * kChartInch, 2 * kChartInch}));
        ASSERT_EQ(host.created, 1);
        EXPECT_EQ(host.parent, view);
        EXPECT_EQ(static_cast<FakePlugin*>(chart.GetPlugin())->parent, view);
        EXPECT_EQ(chart.GetRecord().parentWindow, view);
        // The handle made by the host has reached the plug-in through AttachWindow and is the one
        // the chart keeps.
        EXPECT_EQ(static_cast<FakePlugin*>(chart.GetPlugin())->window, chart.GetWindow());
        // (96 + 20) x 0.5 from the left, 4 inches of 96 pixels at half size.
        EXPECT_EQ(host.placed.left, 58);
        EXPECT_EQ(host.placed.top, 58);
        EXPECT_EQ(host.placed.right, 58 + 192);
        EXPECT_EQ(host.placed.bottom, 58 + 96);
        // Again: the same window moves and shows.
        EXPECT_TRUE(editor->OnLButtonDblClk(surface, PointF{2 * kChartInch, 2 * kChartInch}));
        EXPECT_EQ(host.created, 1);
        EXPECT_EQ(host.shown, 1);
        // While the window shows the chart, the slide leaves it out.
        ChartDrawToImage(chart, 0.5f);
        EXPECT_EQ(g_world.draws, 0);
    }
    EXPECT_EQ(host.destroyed, 1);

    // A chart built from here on has no plug-in; host.created staying at 1 means that no second
    // window was opened for it.
    g_world.available = false;
    {
        CZorChart chart;
        ChartPlace(chart);
        Render::Surface surface(view);
        EXPECT_TRUE(chart.CreateEditor(0)->OnLButtonDblClk(surface, PointF{2 * kChartInch, 2 * kChartInch}));
        EXPECT_EQ(host.created, 1);
        bool told = false;
        for (const std::string& text : QelHeadlessMessageBoxTexts())
            told = told || text.find("chart") != std::string::npos;
        EXPECT_TRUE(told);
    }
    SetChartWindowHost(nullptr);
    DestroyWindow(view);
    if (started) engine.Terminate();
}

namespace {

// A real window standing for the chart's: it hears the wheel steps and hands
// everything else to the chart, as the program's chart window does.
class ChartWheelWindow final : public IQelWindowProc, public IChartWindowHost
{
public:
    // The window may send messages to this object while it is still being created. hwnd and
    // notches are initialized before the constructor body runs, so WindowProc can already use
    // them.
    ChartWheelWindow()
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.rect = RECT{0, 0, 300, 200};
        create.proc = this;
        hwnd = QelCreateWindow(create);
    }
    ~ChartWheelWindow()
    {
        // Detaching comes first, since destroying a window sends it messages and these must not
        // reach an object under destruction. The :: below is needed because the member
        // DestroyWindow hides the system function.
        QelSetWindowProc(hwnd, nullptr);
        ::DestroyWindow(hwnd);
    }
    // A copy would share the handle and destroy the window a second time.
    ChartWheelWindow(const ChartWheelWindow&) = delete;
    ChartWheelWindow& operator=(const ChartWheelWindow&) = delete;

    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM) override
    {
        // The wheel distance is the signed high word of wParam: 120 is one notch up, and the cast
        // to SHORT keeps downward steps negative.
        if (message == WM_MOUSEWHEEL) notches.push_back(SHORT(HIWORD(wParam)));
        return 0;
    }
    HWND CreateChartWindow(HWND, CZorChart*) override { return hwnd; }
    void MoveWindow(HWND, int, int, int, int, bool) override {}
    void ShowWindow(HWND) override {}
    bool IsWindow(HWND window) override { return window == hwnd; }
    bool IsWindowVisible(HWND window) override { return IsWindow(window); }
    // Does nothing, so the chart may ask to close the window while the handle stays with this
    // object, whose destructor destroys it.
    void DestroyWindow(HWND) override {}
    LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }

    HWND hwnd = nullptr;
    std::vector<SHORT> notches;
};

} // namespace

// A pan over the chart's window scrolls it as the wheel does, through the
// program's gesture engine; the window's end ends its gesture.
TEST_F(ChartTest, APanOverTheChartWindowScrollsItAsTheWheel)
{
    ChartWheelWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    SetChartWindowHost(&window);
    {
        CZorChart chart;
        ChartPlace(chart);
        chart.RuzuWindowAt(0, 0, 300, 200);
        ASSERT_EQ(chart.GetWindow(), window.hwnd);
        const auto deliver = [&chart](DWORD flags, LONG dy) {
            QelGestureInfo info;
            info.id = QEL_GID_PAN;
            info.flags = flags;
            info.location = POINT{100, 80};
            info.offset = POINT{0, dy};
            // The lambda captures nothing and so converts to a plain function pointer; the chart
            // travels as the context pointer and is cast back inside.
            return QelDeliverGestureTo(
                [](void* context, UINT message, WPARAM wParam, LPARAM lParam) {
                    bool handled = false;
                    static_cast<CZorChart*>(context)->WindowProc(message, wParam, lParam, handled);
                    return handled;
                },
                &chart, info);
        };
        EXPECT_TRUE(deliver(QEL_GF_BEGIN, 0));
        EXPECT_TRUE(GetGestureEngine().IsTracking(window.hwnd));
        // 90 / 40 gives two whole notches; the 10 pixels left over make no third entry.
        EXPECT_TRUE(deliver(0, 90));
        // Two notches up for 90 pixels down (40 pixels a notch).
        EXPECT_EQ(window.notches, (std::vector<SHORT>{120, 120}));
        bool handled = false;
        // WM_DESTROY is passed by hand, because the real window lives on until the end of the
        // test.
        chart.WindowProc(0x0002, 0, 0, handled); // the window goes
        EXPECT_FALSE(GetGestureEngine().IsTracking(window.hwnd));
    }
    SetChartWindowHost(nullptr);
}
