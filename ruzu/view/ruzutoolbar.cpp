/*
 * Draws a strip of buttons inside the show view's window and turns presses on it into show
 * commands. The host picks the place and the layout, then Setup builds the buttons hidden and
 * Ruzu(1) shows them. Pointer moves choose the hot button; a press sends its code through the site
 * interface back to the host, which runs a show action or swaps the layout. The press stays held
 * until the view reports the release, so one click cannot send two commands.
 */
#include "ruzu/view/ruzutoolbar.h"

#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "foundation/string/qelstring.h"
#include "platform/ui/skin.h"
#include "platform/ui/window.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/view/ruzucommandshortcuts.h"
#include "ruzu/view/ruzuviewsite.h"

#include <iterator>

namespace Stsa {

const int kRuzuToolbarCollapsed[6] = {0, 1, 2, 3, 4, 21};
// Setup leaves out 18 and 19, so these 25 codes give 23 cells, 782 pixels at 34 each.
const int kRuzuToolbarExpanded[25] = {0,  1,  2,  3,  4,  -1, 5,  6,  7,  -1, 8,  9, 10,
                                      11, 12, 13, 14, 15, 16, 17, -1, 18, 19, 20, 22};

namespace RuzuToolbarImpl {

// Also the size of a picture cell in the image file, since Paint copies source cells of the
// button's size.
constexpr LONG kButtonSize = 34;
// The strip's distance from the page's left and bottom edges.
constexpr LONG kPageInset = 3;

bool IsDisabledOnEndPage(int code)
{
    return (code >= 5 && code <= 7) || (code >= 18 && code <= 20);
}

} // namespace RuzuToolbarImpl

// A button's picture number is its place in the expanded list, where every separator passed moves
// the later codes on by one: code 8 comes after two separators and has picture 10. Separators
// share picture 5, which is also the place of code 21 in the collapsed list.
int RuzuToolbarImageIndex(int code)
{
    if (code >= 0 && code <= 4) return code;
    if (code >= 5 && code <= 7) return code + 1;
    if (code >= 8 && code <= 17) return code + 2;
    if (code >= 18 && code <= 20) return code + 3;
    if (code == 22) return 24;
    // 21 and separators.
    return 5;
}

const char16_t* RuzuToolbarTooltip(int code)
{
    // Indexed by code: the two nulls for 18 and 19 keep the texts of 20 to 22 in their places.
    static const char16_t* const kTips[] = {
        u"Previous",
        u"Pointer Options",
        u"Slides",
        u"More Options",
        u"Next",
        u"Pen",
        u"Thick Pen",
        u"Highlighter",
        u"Arrow",
        u"Finger Pointer",
        u"Light Bulb Pointer",
        u"Large Arrow Pointer",
        u"Circle Pointer",
        u"Cross Pointer",
        u"Cat Pointer",
        u"Mouse Pointer",
        u"Star Pointer",
        u"Baton Pointer",
        nullptr,
        nullptr,
        u"Spotlight",
        u"More Tools",
        u"Fewer Tools",
    };
    return code >= 0 && code < int(std::size(kTips)) ? kTips[code] : nullptr;
}

// ---- the strip ----

CZorSlideRuzuToolbar::~CZorSlideRuzuToolbar()
{
    if (m_images) QelDeleteBitmap(m_images);
}

// The held press is left as it is, because expanding and collapsing call this from within a press
// whose release is still to come.
void CZorSlideRuzuToolbar::Setup(HWND window, const WCHAR* imagePath, const int* codes, int count,
                                 const POINT& origin, const SIZE& buttonSize, IZorRuzuViewToolBarSite* site)
{
    m_window = window;
    m_site = site;
    m_size = buttonSize;
    m_origin = origin;
    m_shown = 0;
    m_hot = -1;
    m_lastPoint = POINT{};
    if (m_images) QelDeleteBitmap(m_images);
    m_images = nullptr;
    m_buttons.clear();
    if (!window) return;
    // If this gives null, the buttons are still built but IsActive stays false, so the strip
    // neither paints nor takes presses.
    m_images = imagePath ? HLoadBitmapFromFile(imagePath) : nullptr;
    for (int i = 0; codes && i < count; ++i) {
        const int code = codes[i];
        if (code == 18 || code == 19) continue;
        Button button;
        button.separator = code == -1 ? 1 : 0;
        button.code = code;
        button.image = RuzuToolbarImageIndex(code);
        m_buttons.push_back(button);
    }
}

void CZorSlideRuzuToolbar::Ruzu(int flag)
{
    if (!m_window) return;
    if (m_hideOnly) {
        if (!m_shown) return;
        m_shown = 0;
    } else {
        // Highlights and m_hot are cleared together, so the next move over a button counts as a
        // change and highlights it again.
        for (Button& button : m_buttons)
            button.state = 0;
        m_shown = flag;
        m_hot = -1;
    }
    RECT rect;
    GetRect(&rect);
    InvalidateRect(m_window, &rect, TRUE);
}

void CZorSlideRuzuToolbar::GetRect(RECT* rect)
{
    if (!rect) return;
    *rect =
        RECT{m_origin.x, m_origin.y, m_origin.x + LONG(m_buttons.size()) * m_size.cx, m_origin.y + m_size.cy};
}

RECT CZorSlideRuzuToolbar::CellOf(int index) const
{
    const LONG left = m_origin.x + index * m_size.cx;
    return RECT{left, m_origin.y, left + m_size.cx, m_origin.y + m_size.cy};
}

// Finds separators and disabled buttons too, and does not look at whether the strip is shown.
// Right and bottom edges lie outside a cell, so a point on a shared edge belongs to the next
// button only.
int CZorSlideRuzuToolbar::HitTest(const POINT& point)
{
    if (!m_window || !m_images) return -1;
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        const RECT cell = CellOf(i);
        if (point.x >= cell.left && point.x < cell.right && point.y >= cell.top && point.y < cell.bottom)
            return i;
    }
    return -1;
}

bool CZorSlideRuzuToolbar::IsEnabled(const Button& button) const
{
    return !m_site || !m_site->IsEndPage() || !RuzuToolbarImpl::IsDisabledOnEndPage(button.code);
}

void CZorSlideRuzuToolbar::InvalidateCell(int index)
{
    if (index < 0 || index >= int(m_buttons.size()) || !m_window) return;
    const RECT cell = CellOf(index);
    InvalidateRect(m_window, &cell, FALSE);
}

// The index must be -1 or a valid one, as HitTest gives. m_hot follows the pointer onto a disabled
// button as well, but that button's state stays 0, so it is not drawn highlighted.
void CZorSlideRuzuToolbar::SetHot(int index)
{
    if (index == m_hot) return;
    if (m_hot >= 0 && m_hot < int(m_buttons.size())) {
        m_buttons[size_t(m_hot)].state = 0;
        InvalidateCell(m_hot);
    }
    m_hot = index;
    if (index >= 0 && IsEnabled(m_buttons[size_t(index)])) {
        m_buttons[size_t(index)].state = 1;
        InvalidateCell(index);
    }
}

bool CZorSlideRuzuToolbar::TrackHover(const POINT& point)
{
    if (!IsActive()) return false;
    const int hit = HitTest(point);
    SetHot(hit);
    return hit >= 0;
}

bool CZorSlideRuzuToolbar::Press(const POINT& point)
{
    // While a press is held, further presses are swallowed wherever they land.
    if (m_pressed) return true;
    if (!IsActive()) return false;
    // Brings m_hot up to date for a press that no move came before.
    TrackHover(point);
    m_lastPoint = point;
    if (m_hot < 0 || !m_site) return false;
    // A copy, since the command may rebuild m_buttons through Setup.
    const Button button = m_buttons[size_t(m_hot)];
    // A disabled button holds the press too, which keeps the click from reaching the slide
    // beneath.
    m_pressed = 1;
    // The command may end the show and the toolbar with it: nothing of the
    // toolbar is touched after it.
    if (IsEnabled(button)) m_site->OnToolbarCommand(point, button.code);
    return true;
}

void CZorSlideRuzuToolbar::Paint(HDC dc, const RECT& paint)
{
    if (!IsActive() || !dc) return;
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        const RECT cell = CellOf(i);
        // Skips cells that start below or to the right of the paint rectangle; those above or to
        // its left are still drawn.
        if (paint.bottom < m_origin.y || paint.right < cell.left) continue;
        const Button& button = m_buttons[size_t(i)];
        // Each picture has two cells, the highlighted one first.
        const int column = 2 * button.image + (button.state == 1 ? 0 : 1);
        // Code 8 has picture 10: its highlighted cell is column 20, at x 680 in the image, and its
        // plain one column 21, at x 714.
        HAlphaBlend(dc, cell.left, cell.top, m_size.cx, m_size.cy, m_images, column * m_size.cx, 0, m_size.cx,
                    m_size.cy, 255, 1, 0);
    }
}

// ---- the view's toolbar ----

void CZorRuzuToolbarHost::Layout(HWND window, const RECT& pageRect)
{
    using namespace RuzuToolbarImpl;
    if (!window || pageRect.right <= pageRect.left || pageRect.bottom <= pageRect.top) return;
    // A page with left edge 0 and bottom 600 puts the strip's origin at 3, 563.
    const POINT origin{pageRect.left + kPageInset, pageRect.bottom - kButtonSize - kPageInset};
    // Setting up again in the same place would reload the pictures, drop the highlight and show a
    // strip that a transition has hidden.
    if (m_laidOut && window == m_window && origin.x == m_origin.x && origin.y == m_origin.y) return;
    m_window = window;
    m_origin = origin;
    m_laidOut = true;
    // Passes the present layout on, so an expanded strip stays expanded when the page moves.
    SetupStrip(m_expanded);
}

void CZorRuzuToolbarHost::SetupStrip(bool expanded)
{
    using namespace RuzuToolbarImpl;
    m_expanded = expanded;
    CQelStringW path;
    GetLocalizedIconPath(expanded ? GetRuzuToolbarOpenImageName() : GetRuzuToolbarCloseImageName(), path);
    if (expanded)
        m_toolbar.Setup(m_window, path.GetString(), kRuzuToolbarExpanded, 25, m_origin,
                        SIZE{kButtonSize, kButtonSize}, this);
    else
        m_toolbar.Setup(m_window, path.GetString(), kRuzuToolbarCollapsed, 6, m_origin,
                        SIZE{kButtonSize, kButtonSize}, this);
    m_toolbar.Ruzu(1);
}

bool CZorRuzuToolbarHost::OnMove(const POINT& point)
{
    const bool over = m_toolbar.TrackHover(point);
    // HitTest is asked only after TrackHover took the point; by itself it would also find buttons
    // of a hidden strip.
    const int index = over ? m_toolbar.HitTest(point) : -1;
    const std::vector<CZorSlideRuzuToolbar::Button>& buttons = m_toolbar.GetButtons();
    ShowTip(index >= 0 && index < int(buttons.size()) ? buttons[size_t(index)].code : -1);
    return over;
}

// A code without a text counts as -1. Comparing with m_tipCode sets the tooltip only on a change,
// and leaves alone a tip the show's mode put on the same window while the toolbar has none.
void CZorRuzuToolbarHost::ShowTip(int code)
{
    const char16_t* text = RuzuToolbarTooltip(code);
    if (!text) code = -1;
    if (code == m_tipCode || !m_window) return;
    m_tipCode = code;
    QelSetWindowTooltip(m_window, text);
}

bool CZorRuzuToolbarHost::OnRelease()
{
    const bool pressed = m_toolbar.IsPressed();
    m_toolbar.EndPress();
    return pressed;
}

void CZorRuzuToolbarHost::OnRuzuState(int state)
{
    if (state == 2) m_toolbar.Ruzu(0);
    if (state == 3) m_toolbar.Ruzu(1);
}

// Without a marker or a page this is false, so the buttons stay enabled.
bool CZorRuzuToolbarHost::IsEndPage()
{
    const CZorRuzuPage* page = m_marker ? m_marker->GetRuzuPage() : nullptr;
    return page && !page->GetSlidePage();
}

void CZorRuzuToolbarHost::OnToolbarCommand(const POINT& point, int code)
{
    switch (code) {
    case 1:
    case 2:
    case 3: {
        // The menu buttons: pointer, slides, and the rest; the menu opens at
        // the press and the show pauses while it is open.
        const bool sections = m_marker && m_marker->GetSectionCount() >= 2;
        const int kind = code == 1   ? ZorRuzuMenuKind::Pointer
                         : code == 2 ? ZorRuzuMenuKind::Slides
                         : sections  ? ZorRuzuMenuKind::MoreSections
                                     : ZorRuzuMenuKind::More;
        POINT screen = point;
        RECT origin{};
        // The menu wants screen coordinates: a press at 20, 580 in a window at 100, 50 opens it at
        // 120, 630.
        if (m_window && QelGetWindowScreenRect(m_window, &origin)) {
            screen.x += origin.left;
            screen.y += origin.top;
        }
        if (m_runner) m_runner->RuzuPopupMenu(0, kind, screen);
        RunRuzuAction(m_runner, kRuzuActionPause);
        break;
    }
    case 0:
        RunRuzuAction(m_runner, kRuzuActionPreviousStep);
        break;
    case 4:
        RunRuzuAction(m_runner, kRuzuActionNextStepPastTransition);
        break;
    case 5:
        RunRuzuAction(m_runner, kRuzuActionInkPen);
        break;
    case 6:
        RunRuzuAction(m_runner, kRuzuActionInkThickPen);
        break;
    case 7:
        RunRuzuAction(m_runner, kRuzuActionInkHighlighter);
        break;
    case 8:
        RunRuzuAction(m_runner, kRuzuActionCursorArrow);
        break;
    case 20:
        RunRuzuAction(m_runner, kRuzuActionSpotlighting);
        break;
    case 21:
        SetupStrip(true);
        break;
    case 22: {
        // Taken before the strip shrinks from 23 cells to 6; the new rectangle alone would leave
        // the other 17 standing on the page.
        RECT expanded;
        m_toolbar.GetRect(&expanded);
        SetupStrip(false);
        if (m_window) InvalidateRect(m_window, &expanded, TRUE);
        break;
    }
    // Code 9 gives cursor 1 and code 17 cursor 9.
    default:
        // The picture cursors; separators (-1) do nothing.
        if (code >= 9 && code <= 17) RunRuzuImageCursor(m_runner, code - 8);
        break;
    }
}

} // namespace Stsa
