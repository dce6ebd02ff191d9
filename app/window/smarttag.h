// The paste options button: after a paste a small button stands next to the
// pasted content, with which the user pastes the same data again keeping
// the source formatting, taking the destination's formatting or (for text)
// as text only. The manager holds the pasted data, lays the button out,
// draws it, hit-tests the mouse, shows tooltips and runs the re-paste
// command the user picks. The engine owns it.
#pragma once

#include "editing/clipboard/clipboarddata.h"
#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"
#include "shape/render/renderimpl.h"

#include <array>
#include <functional>

class CZorClipboardData;
class IZorMarker;

namespace Qel::Shape {
class Form;
namespace Render {
class Image;
class Surface;
} // namespace Render
} // namespace Qel::Shape

// A rectangle that may be unset.
struct ZorSmartTagRect
{
    BYTE valid = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // Inside: left <= x < left + width and top <= y < top + height.
    bool Contains(int px, int py) const;
};

struct ZorSmartTagAreaF
{
    BYTE valid = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

// Where the button's tooltips show.
class IZorSmartTagTooltip
{
public:
    virtual ~IZorSmartTagTooltip() = default;
    // The tooltip for the rectangle of the window (left, top, right, bottom)
    // with the text, when the point is in it.
    virtual void Track(HWND window, int x, int y, const RECT& rect, const WCHAR* text) = 0;
};

// The manager's own tooltip control: the window's item tooltip over the
// button the pointer is on (the window system shows it while the pointer
// rests there).
class CZorSmartTagWindowTooltip final : public IZorSmartTagTooltip
{
public:
    void Track(HWND window, int x, int y, const RECT& rect, const WCHAR* text) override;
};

class CZorSmartTagManager final : public IZorPasteOptions
{
public:
    // Hit results.
    static constexpr int kHitNone = 0;
    static constexpr int kHitTarget = 1;
    static constexpr int kHitSource = 2;
    static constexpr int kHitTextOnly = 3;
    static constexpr int kHitArea = 4;
    // Re-paste commands.
    static constexpr UINT kCommandSource = 32948;
    static constexpr UINT kCommandTarget = 32949;
    static constexpr UINT kCommandTextOnly = 32950;

    CZorSmartTagManager();
    ~CZorSmartTagManager();
    CZorSmartTagManager(const CZorSmartTagManager&) = delete;
    CZorSmartTagManager& operator=(const CZorSmartTagManager&) = delete;

    int GetPasteMode() const;
    // Ignored while busy. Text data (kind 10) that offers a text-only paste
    // gets the third button.
    void SetTarget(CZorClipboardData* data, int owns, int enabled) override;
    // Ignored while busy and while the target pastes itself again: the
    // target goes (deleted when owned), the button area is repainted away
    // and forgotten.
    void Reset() override;
    // The target takes the mode and pastes itself into the marker; 0 without
    // target. While the paste it made is still the document's newest undo
    // step, that paste is taken back first, so that the new form replaces
    // it and the whole change is one undo step.
    int RepasteAs(IZorMarker* marker, int mode) override;
    // Notes the undo step a paste of the target made.
    void OnPasted(IZorMarker* marker) override;
    void SetBusy(int busy) { m_busy = busy; }
    int HasTarget() const { return m_target ? 1 : 0; }
    int IsEnabled() const { return m_enabled; }
    int IsSlidePaste() const;
    int IsShapePaste() const;
    int GetIndex() const;
    void SetIndex(int index) override;
    const Qel::Memory::SharePtr<Qel::Shape::Form>& GetPastedShapeHolder() const { return m_pastedShape; }
    void SetPastedShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& shape) override;
    // In document units; a valid rectangle of zeros before the first Draw.
    void GetButtonArea(ZorSmartTagAreaF& out) const;
    void GetButtonSize(int& width, int& height);
    // 1 on a hit (with perform: the command runs unless the mode is already
    // the button's), 0 without target or hit.
    // Over the button the pointer is the arrow (in the window the button was
    // last drawn in; OnMouseMove's own window).
    int OnClick(int x, int y, int perform);
    int OnSetCursor(int x, int y);
    int OnMouseMove(HWND window, int x, int y);
    // Lays the button out at (x, y) pixels and draws it.
    void Draw(Qel::Shape::Render::Surface& surface, int x, int y, HWND window);
    // The engine's shut-down.
    void ReleaseImages();

    int HitTest(int x, int y) const;
    int GetHover() const { return m_hover; }
    int IsThreeButtonMode() const { return m_threeButtons; }
    const ZorSmartTagRect& GetSourceButton() const { return m_source; }
    const ZorSmartTagRect& GetTargetButton() const { return m_targetButton; }
    const ZorSmartTagRect& GetTextOnlyButton() const { return m_textOnly; }

    // Where commands go (the action manager with the main frame's marker
    // unless replaced), the tooltips, and which image files there are.
    using CommandRunner = std::function<void(UINT command)>;
    void SetCommandRunner(CommandRunner runner) { m_runner = std::move(runner); }
    // The manager's own control (the window's item tooltip) until another
    // is set; null: no tooltips.
    void SetTooltip(IZorSmartTagTooltip* tooltip) { m_tooltip = tooltip; }
    // The image files by UI language ("Kor", "Jpn", anything else).
    static std::array<CQelStringW, 11> ImageNames(const CQelStringW& language);

private:
    enum Picture
    {
        kSourceHover,
        kSourceImage,
        kSourceSelected,
        kTargetHover,
        kTargetImage,
        kTargetSelected,
        kTextOnlyHover,
        kTextOnlyImage,
        kTextOnlySelected,
        kBackground2,
        kBackground3,
        kPictureCount
    };
    void LoadImages();
    Qel::Shape::Render::SizeI PictureSize(int picture) const;
    void Layout(int x, int y);
    void DrawPicture(Qel::Shape::Render::Surface& surface, int picture, const ZorSmartTagRect& at);
    void RunCommand(UINT command);
    void DropTarget();

    // The newest undo step after the target's last paste: its first item
    // and the number of steps then.
    struct PasteStep
    {
        IZorMarker* marker = nullptr;
        const void* item = nullptr;
        int steps = -1;
    };
    static PasteStep NewestStep(IZorMarker* marker);

    CZorClipboardData* m_target = nullptr;
    PasteStep m_pasteStep;
    std::array<Qel::Memory::SharePtr<Qel::Shape::Render::Image>, kPictureCount> m_images;
    bool m_imagesLoaded = false;
    int m_hover = 0;
    ZorSmartTagRect m_area, m_source, m_targetButton, m_textOnly;
    int m_busy = 0;
    // While the target pastes itself again (RepasteAs).
    int m_repasting = 0;
    int m_index = -1;
    Qel::Memory::SharePtr<Qel::Shape::Form> m_pastedShape;
    HWND m_window = nullptr;
    int m_owns = 0;
    int m_threeButtons = 0;
    int m_enabled = 0;
    CommandRunner m_runner;
    CZorSmartTagWindowTooltip m_windowTooltip;
    IZorSmartTagTooltip* m_tooltip = &m_windowTooltip;
};
