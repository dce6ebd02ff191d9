// A stand-in for a show view that the interaction modes talk to: one slide
// of rectangles (1 x 1 inch each, 96 x 96 page pixels, at zoom 1 with the
// page at the window's corner), the show's navigator, and a record of what
// the modes asked of the view (commands, toolbar, pointer, repaints,
// timers). Views made with the same show mirror to each other.
#pragma once

#include "commands/ruzuactionids.h"
#include "document/pages/slidepage.h"
#include "document/shapes/izorshape.h"
#include "ruzu/modes/stateeditor.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/framebuffers.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/ruzu/ruzutestsupport.h"

#include <memory>
#include <string>
#include <vector>

namespace RuzuModeTest {

using Qel::Memory::SharePtr;
using namespace Stsa;

constexpr float kInch = 914400.0f;

// A slide page with rectangles at the x positions (inches), y 1 inch.
struct ModeSlide
{
    explicit ModeSlide(const std::vector<float>& xs = {1.0f, 3.0f})
    {
        slide = deck.NewSlide();
        for (float x : xs) {
            SharePtr<Qel::Shape::Form> rect =
                DocTest::ZorRect({1, x * kInch, kInch, kInch, kInch}, DocTest::Solid(0x20, 0x40, 0x80));
            DocTest::Add(*slide, rect);
            ids.push_back(int(rect->GetId()));
        }
        page = std::make_unique<CZorRuzuPage>(slide, 9144000.0f, 6858000.0f);
        page->SetRuzuShapes(BuildRuzuShapeContainer(page.get()));
        buffers.SetZoom(1.0f);
        buffers.CreateFrameBitmaps(960, 720);
        buffers.RenderPage(page.get(), 0);
    }
    CZorRuzuShape* Shape(int index) const
    {
        return static_cast<CZorRuzuShape*>(page->GetRuzuShapes()->FindShape(ids[size_t(index)], 0));
    }
    IZorShape* Form(int index) const
    {
        const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
        for (int i = 0; i < forms.GetCount(); ++i)
            if (int(forms.GetAt(i)->GetId()) == ids[size_t(index)])
                return dynamic_cast<IZorShape*>(forms.GetAt(i).Get());
        return nullptr;
    }

    DocTest::Deck deck;
    SharePtr<CZorSlidePage> slide;
    std::vector<int> ids;
    std::unique_ptr<CZorRuzuPage> page;
    RuzuFrameBuffers buffers;
};

class FakeView final : public IZorRuzuStateEditorView
{
public:
    explicit FakeView(RuzuFrameBuffers* buffers = nullptr, std::shared_ptr<CZorRuzuMarker> marker = nullptr)
        : m_buffers(buffers), m_marker(std::move(marker)), holder(this)
    {}

    void RequestNotification(int code) override { notifications.push_back(code); }
    void MirrorPointer(int kind, POINT point, int extra) override
    {
        mirrored.push_back(kind);
        for (FakeView* other : others)
            other->holder.OnMirroredPointer(kind, point, extra);
    }
    void MirrorKey(int kind, int key, int repeat, int flags) override
    {
        for (FakeView* other : others)
            other->holder.OnMirroredKey(kind, key, repeat, flags);
    }
    HWND GetEditorWindow() override { return window; }
    CZorRuzuMarker* GetEditorMarker() override { return m_marker.get(); }
    RuzuFrameBuffers* GetEditorFrameBuffers() override { return m_buffers; }
    CZorRuzuStateEditorHolder* GetEditorHolder() override { return &holder; }
    float GetEditorZoom() override { return zoom; }
    void ExecuteRuzuCommand(ZorRuzuAction action, IQelParameterSet* set) override
    {
        commands.push_back(action);
        const CQelParameterSet held(set);
        sets.push_back(set ? int(ParamGetInt(held, ZorRuzuCommandKey::Page)) : -1);
    }
    void ShowRuzuToolbar(bool shown) override { toolbar = shown ? 1 : 0; }
    void SetEditorCursor(HCURSOR shown) override { cursor = shown; }
    bool GetPointerClientPos(POINT* point) override
    {
        if (!pointerKnown) return false;
        *point = pointer;
        return true;
    }
    void SetEditorCapture(bool captured) override { capture = captured; }
    bool HasEditorCapture() override { return capture; }
    bool HasEditorFocus() override { return focused; }
    void TakeEditorFocus() override { focused = true; }
    void RedrawPage(const RECT* rect) override { redrawn.push_back(rect ? *rect : RECT{}); }
    void InvalidateClient(const RECT* rect) override { invalidated.push_back(rect ? *rect : RECT{}); }
    void ShowPointerTip(const RECT& area, const CQelStringW& text) override
    {
        tipArea = area;
        tip = text.GetString();
    }
    void StartEditorTimer(UINT id, UINT ms) override { timer = int(id), timerMs = int(ms); }
    void StopEditorTimer(UINT id) override
    {
        if (timer == int(id)) timer = 0;
    }

    RuzuFrameBuffers* m_buffers;
    std::shared_ptr<CZorRuzuMarker> m_marker;
    std::vector<FakeView*> others;
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1000));
    float zoom = 1.0f;
    std::vector<int> notifications, mirrored, commands, sets;
    std::vector<RECT> redrawn, invalidated;
    int toolbar = -1;
    HCURSOR cursor = reinterpret_cast<HCURSOR>(uintptr_t(1));
    POINT pointer{};
    bool pointerKnown = false;
    bool capture = false;
    bool focused = true;
    std::u16string tip;
    RECT tipArea{};
    int timer = 0, timerMs = 0;
    // Last: its editors may still tell the view things as they go.
    CZorRuzuStateEditorHolder holder;
};

// A show of slides of code (the end page after them) for the views' marker.
inline std::shared_ptr<CZorRuzuMarker> MakeShow(const RuzuTest::SlideSet& slides)
{
    auto marker = std::make_shared<CZorRuzuMarker>(nullptr);
    marker->StartDocument(slides.Document(), RuzuRunOptions{});
    return marker;
}

} // namespace RuzuModeTest
