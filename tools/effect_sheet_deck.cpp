// effect_sheet --deck: a contact sheet of one slide of a deck as the show
// plays it. The slide is prepared as a show page (its shapes and its texts
// laid out letter by letter), its click groups are played one after the
// other on the animation engine with a clock the tool moves, and the frame
// the show composes is taken at fixed times after each click: one row per
// click group.
//
//   effect_sheet --deck DECK.pptx SLIDE OUTPUT.png   (SLIDE counted from 1)
#include "animation/engine/shapeanimationengine.h"
#include "app/startup/engines.h"
#include "app/startup/headlessengine.h"
#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/filtermanager.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/text.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "ruzu/animation/animatedtextlayout.h"
#include "ruzu/animation/ruzustartanimation.h"
#include "ruzu/animation/ruzutimeline.h"
#include "ruzu/animation/shapeanimationmanager.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace DeckSheet {

using namespace Qel::Gdiplus;

// The zoom sets both the frame buffers' scale and the frame size worked out in Run, and the site
// reports the same value, so all three must stay in step.
constexpr float kZoom = 0.4f;
// Milliseconds after the click, in rising order: Run advances the clock by the difference between
// neighbours. The clock moves in steps of 10 ms, so a time that is no multiple of 10 would be
// overshot.
constexpr int kTimes[] = {0, 100, 250, 400, 600, 800, 1100, 1500, 2200};
constexpr int kColumns = int(sizeof kTimes / sizeof kTimes[0]);
constexpr int kLabelHeight = 16;
constexpr int kGap = 6;

// The view as the tool stands in for it: redraws go straight into the
// frame picture.
class Site final : public Stsa::IZorRuzuAnimationManagerSite
{
public:
    explicit Site(Stsa::RuzuFrameBuffers& buffers) : m_buffers(buffers) {}
    void OnAllGroupsDone() override { state = 1; }
    void RedrawPageRect(const RECT& rect) override
    {
        // An empty or inverted rectangle, such as {0, 0, 0, 0}, asks for the whole frame, which
        // RenderFrame is told by a null pointer.
        const bool whole = rect.right <= rect.left || rect.bottom <= rect.top;
        m_buffers.RenderFrame(whole ? nullptr : &rect);
    }
    float GetViewZoom() const override { return kZoom; }
    RECT GetViewPageRect() const override
    {
        // The page fills the frame picture from its top left corner, so the page rectangle and the
        // client size agree.
        const SIZE size = m_buffers.GetFrameBitmapSize();
        return RECT{0, 0, size.cx, size.cy};
    }
    SIZE GetViewClientSize() const override { return m_buffers.GetFrameBitmapSize(); }
    void InvalidateDeviceRect(const RECT&) override {}
    int GetRuzuState() const override { return state; }
    void SetRuzuState(int s) override { state = s; }
    // No system timer is started. The flag is polled by the run lambda in Run, which then calls
    // the manager's timer handler itself.
    int StartViewTimer(UINT, UINT) override { return timer = 1; }
    int StopViewTimer(UINT) override
    {
        timer = 0;
        return 1;
    }
    int state = 1;
    int timer = 0;

private:
    // Held by reference, so the buffers must outlive the site; Run declares them first.
    Stsa::RuzuFrameBuffers& m_buffers;
};

// Time source for the engine's counter. The context is the address of Run's own `now`, which has
// to exist as long as the engine can ask for the time.
DWORD Now(void* context)
{
    return *static_cast<DWORD*>(context);
}

void Label(Graphics& g, const std::string& text, float x, float y)
{
    static const FontFamily family = FontFamily::GenericSansSerif();
    const Font font(&family, 11, FontStyleRegular, Unit::Pixel);
    const SolidBrush ink(0xFF000000);
    const std::u16string wide = QelUtf8ToUtf16(text);
    // The length is passed in UTF-16 units. The text box is 400 pixels wide whatever the width of
    // the cell.
    g.DrawString(reinterpret_cast<const WCHAR*>(wide.c_str()), int(wide.size()), &font,
                 RectF{x, y, 400, float(kLabelHeight)}, nullptr, &ink);
}

int Run(const std::string& deck, int slideNumber, const char* output)
{
    CZorFilterManager filters;
    const std::u16string path = QelUtf8ToUtf16(deck);
    WCHAR format[32] = {};
    CZorDocumentPtr document = CreateDocument();
    CZorMarker* marker = CZorMarker::Create(document.get()).release();
    // The marker was taken out of its smart pointer, so this guard releases it on each way out of
    // Run. It is declared after the document and therefore runs before the document is let go.
    struct Release
    {
        CZorMarker* marker;
        ~Release()
        {
            if (marker) marker->Release();
        }
    } release{marker};
    CZorFileSource source(path.c_str());
    // The order of the tests matters: detection fills `format` before the import reads it, and the
    // slide count is asked for after the import has filled the document. A slide argument that is
    // no number arrives as 0 and is refused here.
    if (!filters.DetectFormatEx(source, format, 32) || !filters.ImportEx(marker, source, format, u"", 260) ||
        slideNumber < 1 || UINT(slideNumber) > document->GetSlideCount()) {
        std::fprintf(stderr, "effect_sheet: %s has no slide %d\n", deck.c_str(), slideNumber);
        return 1;
    }
    float width = 0, height = 0;
    document->GetSlideSizeF(width, height);
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(UINT(slideNumber - 1));
    Stsa::CZorRuzuPage page(slide, width, height);
    slide->EnsureLoaded();
    // The cast gives null when the slide has no timeline of this kind. The slide is then still
    // rendered, but it counts as having no click groups.
    auto* timeline = dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline());
    if (timeline) Stsa::PrepareSlideTimeline(*slide, *timeline);
    // The text layout receives only the page, so the shapes must be set on it first.
    page.SetRuzuShapes(Stsa::BuildRuzuPageShapes(&page));
    Stsa::LayOutPageAnimatedText(page);

    // 9525 EMU make one pixel at 96 dpi. A slide of 12192000 by 6858000 EMU is 1280 by 720 pixels
    // and gives a frame of 512 by 288.
    const int frameWidth = int(width / 9525.0f * kZoom), frameHeight = int(height / 9525.0f * kZoom);
    Stsa::RuzuFrameBuffers buffers;
    buffers.SetZoom(kZoom);
    if (!buffers.CreateFrameBitmaps(frameWidth, frameHeight)) return 1;
    buffers.RenderPage(&page, 0);

    DWORD now = 1000;
    Stsa::CShapeAnimationEngine engine;
    // The engine reads `now` instead of the real time, so the frames do not depend on how long
    // drawing takes.
    engine.GetScheduler().GetCounter().SetSource(&Now, &now);
    Site site(buffers);
    auto manager = std::make_unique<Stsa::CZorShapeAnimationManager>(buffers, &site, &engine);
    const int groups = timeline ? timeline->GroupCount() : 0;
    manager->StartPageAnimations();

    const int cellWidth = frameWidth + kGap, cellHeight = frameHeight + kLabelHeight + kGap;
    // A slide without groups still gets one blank row, because a bitmap of height 0 could not be
    // made.
    Bitmap sheet(kColumns * cellWidth, std::max(1, groups) * cellHeight);
    std::unique_ptr<Graphics> g(Graphics::FromImage(&sheet));
    if (!g) return 1;
    g->Clear(0xFFFFFFFF);
    int clock = 0;
    // Advances the clock by `ms` in 10 ms steps. The timer flag is tested at each step because a
    // tick can stop or start the timer; time goes on even while it is off.
    const auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 10) {
            now += 10;
            if (site.timer) manager->OnEngineTimer(Stsa::CShapeAnimationEngine::kTimerId);
        }
    };
    // With no timeline `groups` is 0, so the loop body can use the pointer without a test.
    for (int row = 0; row < groups; ++row) {
        // A group that starts by itself is already running; the others wait
        // for the click.
        if (manager->GetStartAnimation() && !engine.IsScheduled(timeline->GroupAt(row)))
            manager->GetStartAnimation()->Next();
        clock = 0;
        for (int c = 0; c < kColumns; ++c) {
            // Only the time since the last column is played: for the 400 ms column the clock
            // stands at 250, so 150 ms pass in 15 steps. The first column plays nothing and shows
            // the frame right after the click.
            run(kTimes[c] - clock);
            clock = kTimes[c];
            const float x = float(c * cellWidth), y = float(row * cellHeight);
            Label(*g, "click " + std::to_string(row + 1) + ", " + std::to_string(kTimes[c]) + " ms", x, y);
            g->DrawImage(buffers.GetFrameBitmap(),
                         RectF{x, y + kLabelHeight, float(frameWidth), float(frameHeight)},
                         RectF{0, 0, float(frameWidth), float(frameHeight)}, Unit::Pixel);
            const Pen frame(0xFFB0B0B0, 1.0f);
            g->DrawRectangle(&frame, RectF{x, y + kLabelHeight, float(frameWidth), float(frameHeight)});
        }
        // The last frame is taken at 2200 ms, so each group has 5200 ms in all before the next
        // click.
        run(3000);
    }
    // The manager goes first, while the buffers, site and engine it was given still exist. The
    // site is declared after the engine and is destroyed before it, so the engine's notify site is
    // cleared here.
    manager.reset();
    engine.SetNotifySite(nullptr);
    g.reset();
    CLSID png{};
    if (!FindEncoderByMimeType(u"image/png", &png) || sheet.Save(output, &png) != Status::Ok) {
        std::fprintf(stderr, "effect_sheet: could not write %s\n", output);
        return 1;
    }
    return 0;
}

} // namespace DeckSheet

// Returns 2 for missing arguments, otherwise the result of Run. argv[1] is the --deck switch,
// which is why five arguments are needed.
int RunDeckSheet(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s --deck DECK.pptx SLIDE OUTPUT.png\n", argv[0]);
        return 2;
    }
    QelUiSetHeadless(true);
    QelLoadProgramStringTable();
    StartEngines();
    CZorHeadlessEngine engine;
    SetZorEngine(&engine);
    // Run's locals, the document and animation engine among them, are gone when it returns, so
    // nothing of the deck is left when the engines stop.
    const int result = DeckSheet::Run(argv[2], std::atoi(argv[3]), argv[4]);
    // The registered engine is a local of this function, so the pointer is cleared before it goes
    // out of scope.
    SetZorEngine(nullptr);
    StopEngines();
    return result;
}
