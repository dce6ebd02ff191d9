// The on-screen show toolbar: a strip of buttons the show view paints into
// the lower-left corner of its page. It is no window of its own: the view
// paints it, gives it pointer presses, moves and releases before anything
// else, and carries out the commands of its buttons.
//
// The strip has two layouts: collapsed (back, three menus, forward and a
// button that expands it) and expanded (the pens, the pointer and picture
// cursors, the spotlight and a button that collapses it, with separators).
// Its pictures come from an image strip in which every image index has two
// cells of the button size, the highlighted picture first. Without a
// window, the image strip or a site the toolbar is inert: it paints
// nothing, hits nothing and sends no command.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

namespace Stsa {

class CZorRuzuMarker;
class IZorRuzuViewSite;

// What the toolbar needs of the view.
class IZorRuzuViewToolBarSite
{
public:
    // A button was pressed at the point (client pixels).
    virtual void OnToolbarCommand(const POINT& point, int code) = 0;
    // The show's current page is the end page (no slide): the pen, picture
    // cursor and spotlight buttons are disabled.
    virtual bool IsEndPage() = 0;

protected:
    ~IZorRuzuViewToolBarSite() = default;
};

class IZorRuzuViewToolBar
{
public:
    // Shows (1) or hides (0) the strip; see CZorSlideRuzuToolbar.
    virtual void Ruzu(int flag) = 0;
    virtual int IsShown() = 0;
    // The strip's rectangle in client pixels.
    virtual void GetRect(RECT* rect) = 0;
    // The index of the button under the point (client pixels), -1 for none.
    virtual int HitTest(const POINT& point) = 0;
    virtual int GetButtonCount() = 0;

protected:
    ~IZorRuzuViewToolBar() = default;
};

// Button codes: 0 back a step, 1-3 the show menus, 4 forward a step, 5-7
// the pens, 8 the pointer, 9-17 the picture cursors, 20 the spotlight, 21
// expand, 22 collapse; -1 is a separator. 18 and 19 are never shown.
extern const int kRuzuToolbarCollapsed[6];
extern const int kRuzuToolbarExpanded[25];
// The picture of a code in the image strip.
int RuzuToolbarImageIndex(int code);
// The tooltip of a code's button; null for a separator or an unknown code.
const char16_t* RuzuToolbarTooltip(int code);

class CZorSlideRuzuToolbar final : public IZorRuzuViewToolBar
{
public:
    struct Button
    {
        int state = 0; // 1 highlighted
        int separator = 0;
        int code = 0;
        int image = 0;
    };

    CZorSlideRuzuToolbar() = default;
    ~CZorSlideRuzuToolbar();
    CZorSlideRuzuToolbar(const CZorSlideRuzuToolbar&) = delete;
    CZorSlideRuzuToolbar& operator=(const CZorSlideRuzuToolbar&) = delete;

    // Lays the strip out anew, hidden: the buttons of the codes (18 and 19
    // left out) from the origin (client pixels), the pictures from the image
    // file. Without a window the strip stays empty.
    void Setup(HWND window, const WCHAR* imagePath, const int* codes, int count, const POINT& origin,
               const SIZE& buttonSize, IZorRuzuViewToolBarSite* site);
    // Draws the buttons the paint rectangle reaches (client pixels).
    void Paint(HDC dc, const RECT& paint);
    // Highlights the button under the point (enabled buttons only); whether
    // the point is over a button.
    bool TrackHover(const POINT& point);
    // A press: the button under the point sends its command (an enabled
    // button only) and the toolbar holds the press until the view's next
    // release. Whether the toolbar holds a press.
    bool Press(const POINT& point);
    // The view's left-button release ends a press.
    void EndPress() { m_pressed = 0; }
    bool IsPressed() const { return m_pressed != 0; }
    // Hide-only: showing does nothing, hiding hides.
    void SetHideOnly(int hideOnly) { m_hideOnly = hideOnly; }

    // IZorRuzuViewToolBar. Ruzu clears every highlight, sets the shown flag
    // and invalidates the strip with erase; without a window nothing
    // happens.
    void Ruzu(int flag) override;
    int IsShown() override { return m_shown; }
    void GetRect(RECT* rect) override;
    int HitTest(const POINT& point) override;
    int GetButtonCount() override { return int(m_buttons.size()); }

    const std::vector<Button>& GetButtons() const { return m_buttons; }
    // A button's cell (client pixels), and whether it can run now.
    RECT GetButtonRect(int index) const { return CellOf(index); }
    bool IsButtonEnabled(int index) const
    {
        return index >= 0 && index < int(m_buttons.size()) && IsEnabled(m_buttons[size_t(index)]);
    }
    // Whether the strip is shown with its pictures (it draws and takes
    // presses only then).
    bool IsInSight() const { return IsActive(); }
    int GetHotButton() const { return m_hot; }
    POINT GetLastPoint() const { return m_lastPoint; }

private:
    bool IsActive() const { return m_window && m_shown && m_images; }
    bool IsEnabled(const Button& button) const;
    RECT CellOf(int index) const;
    void InvalidateCell(int index);
    void SetHot(int index);

    HWND m_window = nullptr;
    IZorRuzuViewToolBarSite* m_site = nullptr;
    HBITMAP m_images = nullptr;
    SIZE m_size{34, 34};
    POINT m_origin{};
    std::vector<Button> m_buttons;
    int m_shown = 0;
    POINT m_lastPoint{};
    int m_hot = -1;
    int m_pressed = 0;
    int m_hideOnly = 0;
};

// The view's toolbar: the strip, its layout on the page and what its
// buttons do. The view makes it with its window, lays it out when the page
// rectangle is known or changes, and gives it paint and pointer events.
class CZorRuzuToolbarHost final : public IZorRuzuViewToolBarSite
{
public:
    // runner: the view's site, which runs the show's commands; marker: the
    // show's navigator (may be null).
    CZorRuzuToolbarHost(IZorRuzuViewSite* runner, CZorRuzuMarker* marker) : m_runner(runner), m_marker(marker)
    {}

    // Sets the strip up (collapsed at first) 3 pixels right of the page's
    // left edge and 3 above its bottom, and shows it; nothing when the
    // strip stands there already or the page rectangle is empty.
    void Layout(HWND window, const RECT& pageRect);
    void Paint(HDC dc, const RECT& paint) { m_toolbar.Paint(dc, paint); }
    // Pointer events, client pixels: whether the toolbar took them.
    bool OnPress(const POINT& point) { return m_toolbar.Press(point); }
    bool OnRelease();
    // A move also shows the tooltip of the button under the pointer, and
    // takes it away when the pointer leaves the buttons.
    bool OnMove(const POINT& point);
    // The show state: hidden while a transition plays (2), shown again when
    // the click groups start (3).
    void OnRuzuState(int state);

    // IZorRuzuViewToolBarSite. Nothing may touch the host after a command
    // ran: the command may end the show and the view with it.
    void OnToolbarCommand(const POINT& point, int code) override;
    bool IsEndPage() override;

    CZorSlideRuzuToolbar& GetToolbar() { return m_toolbar; }
    bool IsExpanded() const { return m_expanded; }

private:
    void SetupStrip(bool expanded);
    void ShowTip(int code);

    IZorRuzuViewSite* m_runner;
    CZorRuzuMarker* m_marker;
    CZorSlideRuzuToolbar m_toolbar;
    HWND m_window = nullptr;
    POINT m_origin{};
    bool m_laidOut = false;
    bool m_expanded = false;
    // The code whose tooltip the window shows; -1 for none of the toolbar's.
    int m_tipCode = -1;
};

} // namespace Stsa
