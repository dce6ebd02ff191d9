/*
 * Shows a view's comments as small labelled markers and lets the user select, drag, read and edit
 * them. The manager takes the view's mouse events, turns pixels into units and passes them to the
 * state editor, which keeps the hot and selected markers as indexes into the site's comment list.
 * A mouse move has to come first, because presses, releases, double clicks and context menus rely
 * on the hit result it left. Drags and balloons work on clones: a drag writes its position back
 * through Apply, and an edit balloon writes its text back through SetSelectedText when it closes.
 */
#include "editing/comments/commentmanager.h"

#include "editing/comments/commentdrawing.h"

#include "document/pages/presentation.h"
#include "document/shapes/comment.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/optionkeys.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/xhtmlfilteritem.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/izormarker.h"
#include "formats/strings.h"
#include "foundation/file/filenames.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/systemtime.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/text.h"
#include "platform/ui/window.h"
#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"
#include "platform/win/window.h"
#include "shape/core/units.h"
#include "shape/editor/editorengine.h"
#include "shape/style/shapesurface.h"

#include <cstdio>
#include <stdexcept>

using Qel::Memory::SharePtr;

namespace ZorComments {

namespace {

// COLORREF keeps red in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue. The table
// must keep eight entries, because ColorsOfAuthor masks the id with 7 and does no other range
// check.
constexpr AuthorColors kAuthorColors[8] = {
    {0x00A0A4, 0xD7FFFF}, {0x808300, 0xFFFFD7}, {0x800083, 0xFFD7FF}, {0x0000FF, 0xD7D7FF},
    {0x008000, 0xD7FFD7}, {0xFF0000, 0xFFD7D7}, {0x0051C8, 0xD7E7FF}, {0x808080, 0xEBEBEB},
};
// Read from the high byte down as blue, green, red: the hot ring 0x993333 is a dark blue, and the
// selected frame 0x99CCFF a light orange.
constexpr COLORREF kHotColor = 0x993333;
constexpr COLORREF kSelectedColor = 0x99CCFF;
constexpr COLORREF kCornerColor = 0x00A0A4;

} // namespace

// The fonts are built by the initialiser of a local static, so they are created on the first call
// and the same handles are returned afterwards. Callers must not delete them; MarkerPixelSize
// selects the regular one for measuring and puts the previous font back.
const CommentFonts& Fonts()
{
    static const CommentFonts fonts = [] {
        CommentFonts made;
        made.regular = CreateFontW(kFontHeight, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, kFontFace);
        made.bold = CreateFontW(kFontHeight, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, kFontFace);
        return made;
    }();
    return fonts;
}

int AuthorIdOf(const Comment& comment)
{
    return comment.author ? comment.author->id : comment.authorId;
}

// Rectangle draws its border with the pen and fills the inside with whatever brush the device
// context holds, so without the filled flag the inside gets the context's current brush. It leaves
// out the right and bottom edges: a rectangle from 10 to 20 touches pixels 10 to 19.
void Outline(HDC dc, COLORREF colour, const RECT& r, bool filled)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HBRUSH brush = filled ? CreateSolidBrush(colour) : nullptr;
    HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : nullptr;
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back in before the deletes, because GDI objects must not be deleted while
    // they are selected into a device context.
    if (oldBrush) SelectObject(dc, oldBrush);
    if (brush) DeleteObject(brush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Each far edge is compared with the near edge that has already moved. 10 to 20 becomes 11 to 19,
// the reversed 20 to 10 becomes 19 to 11, and an empty 5 to 5 moves to 6 to 6 and stays empty.
RECT Inset(RECT r)
{
    r.left += r.left <= r.right ? 1 : -1;
    r.right += r.left <= r.right ? -1 : 1;
    r.top += r.top <= r.bottom ? 1 : -1;
    r.bottom += r.top <= r.bottom ? -1 : 1;
    return r;
}

AuthorColors ColorsOfAuthor(int authorId)
{
    // The mask wraps ids round the eight entries: id 9 gets entry 1, and -1 gets entry 7, so a
    // negative id still lands inside the table.
    return kAuthorColors[authorId & 7];
}

CQelStringW MarkerLabel(const Comment& comment)
{
    return comment.GetLabel();
}

// Measures the label in the regular comment font and adds room for the three nested one-pixel
// rings and the label's margin. A label of 20 by 15 pixels gives a marker of 33 by 22; without a
// screen context the result is the bare padding of 13 by 7.
SIZE MarkerPixelSize(const Comment& comment)
{
    const CQelStringW label = MarkerLabel(comment);
    SIZE extent{0, 0};
    if (HDC dc = QelGetScreenDC()) {
        HGDIOBJ old = SelectObject(dc, Fonts().regular);
        (void)GetTextExtentPoint32W(dc, label.GetString(), label.GetLength(), &extent);
        if (old) SelectObject(dc, old);
        QelReleaseScreenDC(dc);
    }
    return SIZE{extent.cx + 13, extent.cy + 7};
}

// The position is in units and moves with the zoom, but the size is divided by the zoom so that
// the marker keeps its pixel size on screen. A 40 pixel wide marker at zoom 2 covers the units of
// 20 pixels, which the zoom enlarges to 40 again. Hit testing and repainting both use this
// rectangle.
Qel::Shape::OptRectF MarkerRect(const Comment& comment, float zoom)
{
    // A zoom of zero counts as 1, which keeps the divisions below from dividing by zero.
    const float z = zoom == 0.0f ? 1.0f : zoom;
    const SIZE size = MarkerPixelSize(comment);
    Qel::Shape::OptRectF rect;
    rect.valid = 1;
    rect.x = comment.x;
    rect.y = comment.y;
    rect.width = Qel::Shape::PixelsToUnits(float(size.cx) / z);
    rect.height = Qel::Shape::PixelsToUnits(float(size.cy) / z);
    return rect;
}

// Paints from the outside in, each ring one pixel inside the last: the hot ring, the frame, a
// second frame ring when selected, then the fill. A 33 by 22 marker at (100, 50) ends with its
// fill rectangle at 103, 53, 130, 69. The order matters, since Outline also paints the inside of
// its rectangle and would cover rings drawn earlier within it.
void PaintMarker(Qel::Shape::Surface& surface, const Comment& comment, const Qel::Shape::PointF& origin,
                 float zoom, bool hot, bool selected)
{
    HDC dc = surface.GetDC();
    if (!dc) return;
    const Qel::Shape::Point at = Qel::Shape::UnitsToDevicePoint({comment.x, comment.y}, origin, zoom);
    const SIZE size = MarkerPixelSize(comment);
    RECT r{at.x, at.y, at.x + size.cx, at.y + size.cy};
    const AuthorColors colors = ColorsOfAuthor(AuthorIdOf(comment));
    if (hot) Outline(dc, kHotColor, r, false);
    // The inset happens whether or not the hot ring was drawn, so the frame doesn't shift when the
    // pointer enters or leaves the marker.
    r = Inset(r);
    const COLORREF frame = selected ? kSelectedColor : colors.frame;
    Outline(dc, frame, r, false);
    r = Inset(r);
    if (selected) Outline(dc, frame, r, false);
    r = Inset(r);
    Outline(dc, colors.fill, r, true);

    // The folded corner.
    HPEN pen = CreatePen(PS_SOLID, 1, kCornerColor);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Traces a triangle with four-pixel legs in the lower right corner. With the fill at 103, 53,
    // 130, 69 it runs from (130, 65) to (126, 65), down to (126, 69) and back to the start.
    MoveToEx(dc, r.right, r.bottom - 4, nullptr);
    LineTo(dc, r.right - 4, r.bottom - 4);
    LineTo(dc, r.right - 4, r.bottom);
    LineTo(dc, r.right, r.bottom - 4);
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    // The label in black over the fill.
    const CQelStringW label = MarkerLabel(comment);
    std::unique_ptr<Qel::Gdiplus::Graphics> graphics(Qel::Gdiplus::Graphics::FromHDC(dc));
    if (graphics) {
        const Qel::Gdiplus::FontFamily family(kFontFace);
        // A negative GDI font height asks for the character height, so its positive value in
        // pixels matches the font MarkerPixelSize measured with.
        const Qel::Gdiplus::Font font(&family, float(-kFontHeight), Qel::Gdiplus::FontStyleRegular,
                                      Qel::Gdiplus::Unit::Pixel);
        const Qel::Gdiplus::SolidBrush black(0xFF000000);
        Qel::Gdiplus::RectF layout;
        layout.X = float(r.left + 3);
        layout.Y = float(r.top);
        layout.Width = float(size.cx);
        layout.Height = float(size.cy);
        graphics->DrawString(label.GetString(), label.GetLength(), &font, layout, nullptr, &black);
    }
    surface.ReleaseDC(dc);
}

void SetAt(ZorCommentList& list, int index, const SharePtr<Comment>& comment)
{
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number. An index equal to the size is refused as well: this replaces an entry and
    // does not append.
    if (index < 0 || size_t(index) >= list.size()) throw std::out_of_range("SetAt");
    list[size_t(index)] = comment;
}

} // namespace ZorComments

// ---- The drag tracker

namespace ZorComments {
// The "no entry" pointer shape of the window layer.
constexpr UINT kNoEntryCursor = 32648;
} // namespace ZorComments

CZorCommentTracker::CZorCommentTracker(Qel::Shape::PointF start, Comment* comment, CZorCommentManager* owner)
    : m_start(start), m_current(start), m_comment(comment), m_owner(owner)
{}

CZorCommentTracker::~CZorCommentTracker() = default;

Qel::Memory::SharedCursor CZorCommentTracker::GetCursor()
{
    return Qel::Shape::EditorEngine::Instance()->GetCursor(0);
}

// Takes a fresh clone and remembers where it started. The drag moves this clone while the comment
// in the list keeps its place until Apply. Clearing the inside flag means that Apply does nothing
// unless a later move has been seen inside the window.
void CZorCommentTracker::Begin()
{
    if (!m_comment) return;
    m_copy = m_comment->Clone();
    m_copyStart = {m_copy->x, m_copy->y};
    m_inside = false;
}

// Runs a whole drag and returns after TrackingLoop has ended, with its result. It does not change
// the comment itself; PointerMoved calls Apply when the result is true.
bool CZorCommentTracker::Track(Qel::Shape::Render::Surface& surface, Qel::Shape::PointF start)
{
    Begin();
    IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr;
    if (!site || !m_copy) return false;
    site->InvalidateRect(nullptr, FALSE);
    site->InvalidateUnitsRect(GetInvalidRect(), 2);
    HWND window = site->GetWindow();
    // With the mouse captured, moves outside the window still arrive, which MoveTo needs in order
    // to notice that the pointer has left.
    if (window) SetCapture(window);
    // The drag starts some way from the press, beyond the threshold, so the clone is brought to
    // the pointer before the loop waits for the next move.
    OnMouseMove(surface, start);
    const bool committed = Qel::Shape::TrackingLoop(*this, surface);
    if (window) ReleaseCapture();
    return committed;
}

// Paints the clone as both hot and selected. Between the press and the start of a drag the tracker
// exists but has no clone, so the manager's drawing can call this at that stage and nothing is
// painted.
bool CZorCommentTracker::DrawFeedback(Qel::Shape::Render::Surface& surface)
{
    IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr;
    auto* shapeSurface = dynamic_cast<Qel::Shape::Surface*>(&surface);
    if (!m_copy || !site || !shapeSurface) return false;
    Qel::Shape::PointF origin;
    site->GetOrigin(origin);
    ZorComments::PaintMarker(*shapeSurface, *m_copy, origin, site->GetZoom(), true, true);
    return true;
}

Qel::Shape::OptRectF CZorCommentTracker::GetInvalidRect()
{
    if (!m_copy) return {};
    IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr;
    return ZorComments::MarkerRect(*m_copy, site ? site->GetZoom() : 1.0f);
}

bool CZorCommentTracker::OnMouseMove(Qel::Shape::Render::Surface&, Qel::Shape::PointF point)
{
    MoveTo(point);
    return false;
}

// Decides whether the pointer is over the view, sets the pointer shape to match and moves the
// clone. Without a window the point counts as outside, and Apply then leaves the comment where it
// was.
void CZorCommentTracker::MoveTo(Qel::Shape::PointF point)
{
    m_current = point;
    IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr;
    HWND window = site ? site->GetWindow() : nullptr;
    RECT client{};
    bool inside = false;
    if (window && GetClientRect(window, &client)) {
        Qel::Shape::PointF origin;
        site->GetOrigin(origin);
        const Qel::Shape::Point pixel = Qel::Shape::UnitsToDevicePoint(point, origin, site->GetZoom());
        // The right and bottom edges are exclusive, as in a client rectangle: in a client area 800
        // pixels wide, pixel 799 is inside and 800 is outside.
        inside = pixel.x >= client.left && pixel.x < client.right && pixel.y >= client.top &&
                 pixel.y < client.bottom;
    }
    m_inside = inside;
    if (window) {
        // Inside the window the engine's pointer (the arrow when the engine
        // has none), outside it "no entry".
        const Qel::Memory::SharedCursor own = GetCursor();
        QelSetWindowCursor(window, inside ? (own.IsEmpty() ? QelStandardCursor(QEL_IDC_ARROW) : own.Get())
                                          : QelStandardCursor(ZorComments::kNoEntryCursor));
    }
    UpdatePosition();
}

bool CZorCommentTracker::OnKeyDown()
{
    UpdatePosition();
    return false;
}

bool CZorCommentTracker::OnKeyUp()
{
    UpdatePosition();
    return false;
}

// Places the clone at its start plus the pointer's whole offset, not step by step, so rounding
// doesn't add up over a long drag. With a press at (10, 10), the pointer at (25, 12) and a start
// at (100, 50), the clone goes to (115, 52).
void CZorCommentTracker::UpdatePosition()
{
    if (!m_copy) return;
    const Qel::Shape::PointF offset{m_current.x - m_start.x, m_current.y - m_start.y};
    // An unchanged offset, as on a key press without a move, needs no repaint.
    if (offset.x == m_lastOffset.x && offset.y == m_lastOffset.y) return;
    m_lastOffset = offset;
    // The old rectangle must be taken before the clone moves; joined with the new one, it erases
    // the marker at the place it leaves.
    const Qel::Shape::OptRectF before = GetInvalidRect();
    m_copy->x = m_copyStart.x + offset.x;
    m_copy->y = m_copyStart.y + offset.y;
    Qel::Shape::OptRectF area = before;
    Qel::Shape::OptRectF::Unite(area, GetInvalidRect());
    if (IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr)
        site->InvalidateUnitsRect(area, 2);
}

void CZorCommentTracker::Apply()
{
    // A drag that ends outside the view window leaves the comment in place.
    if (!m_inside || !m_copy || !m_comment) return;
    m_comment->x = m_copy->x;
    m_comment->y = m_copy->y;
}

// ---- The state editor

CZorCommentStateEditor::CZorCommentStateEditor(CZorCommentManager* owner) : m_owner(owner) {}

// The windows were opened on the clones this object owns, so they are closed here, before the
// members holding those clones are destroyed. The edited text is not collected on this path;
// CloseBalloons does that.
CZorCommentStateEditor::~CZorCommentStateEditor()
{
    if (m_balloonWnd) m_balloonWnd->Close();
    if (m_hoverWnd) m_hoverWnd->Close();
}

void CZorCommentStateEditor::InvalidateMarker(int index)
{
    if (m_owner && m_owner->GetSite() && m_owner->IsValidIndex(index))
        m_owner->GetSite()->InvalidateUnitsRect(m_owner->GetMarkerRect(index), 1);
}

// Finds the marker under the point, updates the hot and previous hot indexes and repaints both
// places. On entering marker 2 from empty space the previous index is -1 and the hot one 2; on the
// next move over it both are 2. PointerMoved uses that difference to tell an arrival from a move
// within the same marker.
bool CZorCommentStateEditor::HitTest(const ZorCommentList* list, const Qel::Shape::PointF& point)
{
    const int count = list ? int(list->size()) : 0;
    // The list may have become shorter since the last move, so a hot index past its end is dropped
    // before it is used.
    if (count == 0 || m_hot >= count) m_hot = -1;
    Qel::Shape::OptRectF area;
    if (m_hot >= 0 && m_owner)
        area = m_owner->GetMarkerRect(m_hot);
    else
        m_hot = -1;
    const float zoom = m_owner && m_owner->GetSite() ? m_owner->GetSite()->GetZoom() : 1.0f;
    int found = -1;
    // Searches from the end because Draw paints from the front: where markers overlap, the one
    // painted last lies on top and should be hit. Empty entries are skipped.
    for (int i = count - 1; i >= 0 && found < 0; --i) {
        const Comment* comment = (*list)[size_t(i)].Get();
        if (!comment) continue;
        const Qel::Shape::OptRectF r = ZorComments::MarkerRect(*comment, zoom);
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height)
            found = i;
    }
    // The previous index is updated on a hit and left alone on a miss. PointerMoved returns early
    // on a miss and does not read it then.
    if (found >= 0) {
        m_previousHot = m_hot;
        m_hot = found;
    } else {
        m_hot = -1;
    }
    if (m_hot >= 0 && m_owner) Qel::Shape::OptRectF::Unite(area, m_owner->GetMarkerRect(m_hot));
    if (area.valid && m_owner && m_owner->GetSite()) m_owner->GetSite()->InvalidateUnitsRect(area, 1);
    m_hit = found >= 0;
    return m_hit;
}

// Selects the hot marker and prepares a tracker, but starts no drag yet: PointerMoved does that
// once the pointer is beyond the threshold. The tracker keeps a plain pointer to the comment in
// the list, which therefore has to stay alive until the tracker is dropped.
bool CZorCommentStateEditor::BeginPress(Comment* comment, const Qel::Shape::PointF& point)
{
    m_dragged = false;
    CloseHoverBalloon();
    if (!m_hit || !comment || !m_owner) return false;
    // Taken before the selection changes, so that the marker losing its selected frame is
    // repainted too.
    Qel::Shape::OptRectF area = m_owner->GetMarkerRect(m_selected);
    m_selected = m_hot;
    m_tracker = std::make_unique<CZorCommentTracker>(point, comment, m_owner);
    IZorViewCommentSite* site = m_owner->GetSite();
    // Remembers where the marker stood at the press. After a drag PointerMoved repaints this
    // place, which the comment may have left.
    m_selectedRect = ZorComments::MarkerRect(*comment, site ? site->GetZoom() : 1.0f);
    Qel::Shape::OptRectF::Unite(area, m_selectedRect);
    if (site) site->InvalidateUnitsRect(area, 1);
    return true;
}

// Either runs a pending drag to its end or looks after the hover balloon. It relies on the hit
// result and hot indexes of the HitTest that the manager calls just before it.
bool CZorCommentStateEditor::PointerMoved(const Qel::Shape::PointF& point)
{
    IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr;
    // The high bit of GetKeyState tells that the key is down; the low bit is a toggle state and
    // must not count.
    const bool buttonDown = (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
    if (m_tracker && buttonDown && site &&
        Qel::Shape::IsBeyondDragThreshold(m_tracker->GetStartPoint(), point, site->GetZoom())) {
        std::unique_ptr<Qel::Shape::Surface> surface = site->GetSurface();
        bool committed = false;
        if (surface) committed = m_tracker->Track(*surface, point);
        // The clone's rectangle is read before the tracker goes, since the tracker owns the clone.
        // Joined with the rectangle from the press, it covers both ends of the drag, also when the
        // drag was not committed.
        Qel::Shape::OptRectF area = m_tracker->GetInvalidRect();
        if (committed) m_tracker->Apply();
        m_tracker.reset();
        // Tells ButtonUp that the press became a drag, so that the release doesn't open the
        // balloon. The next BeginPress clears it.
        m_dragged = true;
        Qel::Shape::OptRectF::Unite(area, m_selectedRect);
        site->InvalidateUnitsRect(area, 1);
        return true;
    }
    if (!m_hit) {
        CloseHoverBalloon();
        return false;
    }
    // Runs on arrival at another marker. The old hover balloon and its timer are stopped first, so
    // the delay starts afresh for the new marker.
    if (m_hot != m_previousHot) {
        CloseHoverBalloon();
        const ZorCommentList* list = site ? site->GetCommentList() : nullptr;
        const Comment* hot = m_owner->IsValidIndex(m_hot) ? (*list)[size_t(m_hot)].Get() : nullptr;
        const Comment* selected =
            m_owner->IsValidIndex(m_selected) ? (*list)[size_t(m_selected)].Get() : nullptr;
        // No hover balloon is prepared for a comment equal to the selected one while a balloon is
        // open, since that text is already on show.
        if (hot && (!selected || !Comment::Equals(*hot, *selected) || !m_balloon)) StartHoverTimer();
    }
    Qel::Shape::OptRectF area = m_owner->GetMarkerRect(m_previousHot);
    Qel::Shape::OptRectF::Unite(area, m_owner->GetMarkerRect(m_hot));
    if (site && area.valid) site->InvalidateUnitsRect(area, 1);
    return true;
}

// Opens the read-only balloon after a plain click. In a double click the first release opens it,
// PrepareDoubleClick closes it and sets the flag, and the second release finds the flag and leaves
// the new edit balloon alone.
bool CZorCommentStateEditor::ButtonUp()
{
    CloseHoverBalloon();
    if (!m_hit) return false;
    if (!m_dragged) {
        m_tracker.reset();
        if (!m_doubleClicked && m_owner) {
            if (std::unique_ptr<Comment> copy = m_owner->CloneComment(m_selected))
                OpenBalloon(std::move(copy), kBalloonView);
        }
        m_doubleClicked = false;
    }
    return true;
}

// Closes the balloon that the first click opened and marks the coming release as part of a double
// click. The flag is set only on a hit and stays until ButtonUp or Reset clears it.
bool CZorCommentStateEditor::PrepareDoubleClick()
{
    CloseBalloons();
    CloseHoverBalloon();
    if (!m_hit) return false;
    m_doubleClicked = true;
    return true;
}

// Selects the hot marker as a press does, but makes no tracker. Without a site the selection still
// changes and the call reports success, though no menu is shown.
bool CZorCommentStateEditor::ContextMenu(const Comment* comment, int menuKind, POINT screenPoint)
{
    CloseHoverBalloon();
    if (!m_hit || !m_owner) return false;
    IZorViewCommentSite* site = m_owner->GetSite();
    Qel::Shape::OptRectF area = m_owner->GetMarkerRect(m_selected);
    m_selected = m_hot;
    if (comment) m_selectedRect = ZorComments::MarkerRect(*comment, site ? site->GetZoom() : 1.0f);
    Qel::Shape::OptRectF::Unite(area, m_selectedRect);
    if (!site) return true;
    site->InvalidateUnitsRect(area, 1);
    // The host fills and shows the menu itself.
    site->RuzuContextMenu(0, menuKind, screenPoint, nullptr);
    return true;
}

// Stops the timer before opening the balloon, so one wait gives one balloon. The hot index is
// checked again because the list may have changed during the wait.
bool CZorCommentStateEditor::RuzuHoverBalloon()
{
    StopHoverTimer();
    if (m_owner && m_owner->IsValidIndex(m_hot)) OpenHoverBalloon(m_owner->CloneComment(m_hot));
    return true;
}

// The timer's callback has no object of its own, so the context carries the state editor. The tick
// goes through the manager's OnTimer, which checks the id and comes back to RuzuHoverBalloon.
void CZorCommentStateEditor::HoverTick(void* context, UINT_PTR id)
{
    auto* self = static_cast<CZorCommentStateEditor*>(context);
    if (self->m_owner) self->m_owner->OnTimer(id);
}

void CZorCommentStateEditor::StartHoverTimer()
{
    // A running timer is left as it is, so a second call does not put off the balloon.
    if (!m_hoverTimer.IsRunning()) m_hoverTimer.Start(kHoverTimer, kHoverDelay, &HoverTick, this);
}

void CZorCommentStateEditor::StopHoverTimer()
{
    m_hoverTimer.Stop();
}

// The marker is in client pixels and the window in screen pixels, so the window's corner is added.
// With a window from 100 to 900 and a marker from 600 to 640, the marker ends at 740 and 160
// pixels remain: a balloon that fits starts at 740, a wider one ends at 700, the marker's left
// edge.
RECT CZorCommentStateEditor::PlaceBalloon(const RECT& marker, const RECT& window, bool& extendsRight,
                                          bool& extendsDown)
{
    RECT r{};
    const int markerRight = window.left + marker.right;
    extendsRight = window.right - markerRight >= kBalloonWidth;
    if (extendsRight) {
        r.left = markerRight;
        r.right = r.left + kBalloonWidth;
    } else {
        r.right = window.left + marker.left;
        r.left = r.right - kBalloonWidth;
    }
    // The room below is counted from the marker's top, since the balloon lines up with that edge;
    // when it opens upward it lines up with the marker's bottom instead. The flipped place is not
    // checked against the window again.
    extendsDown = window.bottom - (window.top + marker.top) >= kBalloonHeight;
    if (extendsDown) {
        r.top = window.top + marker.top;
        r.bottom = r.top + kBalloonHeight;
    } else {
        r.bottom = window.top + marker.bottom;
        r.top = r.bottom - kBalloonHeight;
    }
    return r;
}

// Leaves its result in the balloon rectangle and the two direction flags, which the open balloon
// and the hover balloon share. Each opening therefore computes them anew before it creates its
// window. Without a site the former values stay.
void CZorCommentStateEditor::ComputeBalloonRect(const Comment& comment)
{
    IZorViewCommentSite* site = m_owner ? m_owner->GetSite() : nullptr;
    if (!site) return;
    Qel::Shape::PointF origin;
    site->GetOrigin(origin);
    const float zoom = site->GetZoom();
    const Qel::Shape::OptRect pixels =
        Qel::Shape::UnitsToDeviceRect(ZorComments::MarkerRect(comment, zoom), origin, zoom);
    const RECT marker{pixels.x, pixels.y, pixels.x + pixels.width, pixels.y + pixels.height};
    // The view window's place on screen; a window without one counts from
    // the screen's corner.
    RECT window{};
    if (HWND hwnd = site->GetWindow()) window = QelGetClientRect(hwnd);
    m_balloonRect = PlaceBalloon(marker, window, m_extendsRight, m_extendsDown);
}

// Takes ownership of the clone and shows it. If the view has no window the clone and the mode are
// still kept, but there is no balloon window, so code that uses the window has to allow for null.
void CZorCommentStateEditor::OpenBalloon(std::unique_ptr<Comment> comment, int mode)
{
    if (!comment) return;
    ComputeBalloonRect(*comment);
    if (m_balloon) CloseBalloons();
    m_balloon = std::move(comment);
    // Set after CloseBalloons, which reads the old mode to decide about the text and then clears
    // it.
    m_mode = mode;
    if (m_owner && m_owner->GetSite() && m_owner->GetSite()->GetWindow()) {
        m_balloonWnd = CZorCommentWnd::Open(m_owner, m_balloon.get(), mode, m_extendsDown, m_balloonRect);
    }
    // Comes last, because the editing can be registered only once the balloon window and its edit
    // control can be found.
    if (m_owner) m_owner->UpdateTextEditing();
}

void CZorCommentStateEditor::OpenHoverBalloon(std::unique_ptr<Comment> comment)
{
    if (!comment) return;
    ComputeBalloonRect(*comment);
    // The former hover window was opened on the former clone, so it has to be closed before that
    // clone is replaced.
    CloseHoverBalloon();
    m_hoverBalloon = std::move(comment);
    if (m_owner && m_owner->GetSite() && m_owner->GetSite()->GetWindow()) {
        m_hoverWnd =
            CZorCommentWnd::Open(m_owner, m_hoverBalloon.get(), kBalloonHover, m_extendsDown, m_balloonRect);
    }
}

void CZorCommentStateEditor::SetBalloonText(const CQelStringW& text)
{
    if (m_balloon && m_mode == kBalloonEdit) m_balloon->text = text;
}

// Ends the open balloon and, in edit mode, hands its text to SetSelectedText, which writes to the
// comment selected at that moment. In view mode no text is written.
void CZorCommentStateEditor::CloseBalloons()
{
    if (!m_balloon) return;
    // The window goes first: it shows the copy, which takes the edited text.
    if (CZorCommentWnd* window = m_balloonWnd) {
        if (window->GetTextEdit() && window->GetTextEdit()->HasText() && m_mode == kBalloonEdit)
            m_balloon->text = window->GetTextEdit()->GetText().c_str();
        // The member is cleared before the window closes, so code that runs during the close, and
        // UpdateTextEditing after it, no longer finds this window.
        m_balloonWnd = nullptr;
        window->Close();
    }
    if (m_owner) m_owner->UpdateTextEditing();
    // Moving the clone out first makes a nested call return at the top, because the member is
    // already empty while the text is being written back.
    std::unique_ptr<Comment> balloon = std::move(m_balloon);
    const int mode = m_mode;
    m_mode = 0;
    const Qel::Shape::OptRectF kept = m_owner ? m_owner->GetMarkerRect(m_selected) : Qel::Shape::OptRectF();
    if (mode == kBalloonEdit && m_owner) m_owner->SetSelectedText(balloon->text);
    if (kept.valid && m_owner && m_owner->GetSite()) m_owner->GetSite()->InvalidateUnitsRect(kept, 1);
}

// Also stops a waiting timer, so a balloon that hasn't opened yet is cancelled too. The window
// closes before its clone is released.
void CZorCommentStateEditor::CloseHoverBalloon()
{
    StopHoverTimer();
    if (CZorCommentWnd* window = m_hoverWnd) {
        m_hoverWnd = nullptr;
        window->Close();
    }
    m_hoverBalloon.reset();
}

HCURSOR CZorCommentStateEditor::CurrentCursor() const
{
    const bool buttonDown = (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
    Qel::Memory::SharedCursor cursor;
    if (m_tracker && buttonDown)
        cursor = m_tracker->GetCursor();
    else if (Qel::Shape::EditorEngine* engine = Qel::Shape::EditorEngine::Instance())
        cursor = engine->GetCursor(0);
    // The arrow stands in when there is no engine or the engine's cursor is empty, so the view
    // does not get an empty handle from that case.
    return cursor.IsEmpty() ? QelStandardCursor(QEL_IDC_ARROW) : cursor.Get();
}

// The balloons are closed before the selection is cleared. In the other order SetSelectedText
// would meet index -1 and the edited text would be dropped.
void CZorCommentStateEditor::Reset()
{
    CloseBalloons();
    CloseHoverBalloon();
    m_hit = false;
    m_tracker.reset();
    m_hot = -1;
    m_selected = -1;
    m_previousHot = -1;
    m_selectedRect = {};
    m_dragged = false;
    m_doubleClicked = false;
    m_extendsRight = false;
    m_extendsDown = false;
}

// ---- The manager

namespace ZorCommentManagerDetail {

// The marker is looked up anew on each call, since the active document can change. It is null when
// the engine, its site or the marker is absent, and the callers test for that.
IZorMarker* ActiveMarker()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->GetActiveMarker() : nullptr;
}

// Comment changes are undo steps of the active document: a comment's text
// (only where the slide editor view hosts the comments), a replaced
// comment.
constexpr int kCommentUndoCode = 151;
constexpr UINT kCommentUndoText = 13271;

CZorUndoRecorder* ActiveRecorder()
{
    IZorMarker* marker = ActiveMarker();
    return marker ? marker->GetUndoRecorder() : nullptr;
}

// Whether the view's window is the slide editor's.
bool InSlideEditor(IZorViewCommentSite& site)
{
    // The class name is compared in full; GetClassNameW cuts off and terminates a longer name to
    // fit the buffer.
    WCHAR name[1024];
    GetClassNameW(site.GetWindow(), name, 1024);
    return std::u16string(name) == u"CZorSlidePageEditorView";
}

} // namespace ZorCommentManagerDetail

CZorCommentManager::CZorCommentManager(IZorViewCommentSite* site)
    : m_site(site), m_editor(std::make_unique<CZorCommentStateEditor>(this))
{}

// The editing is registered through a pointer to a member of this object, so it is withdrawn
// before the member goes. A registration made by another object is left alone.
CZorCommentManager::~CZorCommentManager()
{
    if (GetZorOpenTextEditController() == &m_textEditing) SetZorOpenTextEditing(nullptr, nullptr);
}

// Brings the registration into line with the balloon: an open edit control registers this editing,
// and without one it is cleared, but only if it is ours. OpenBalloon and CloseBalloons both call
// it after changing the window.
void CZorCommentManager::UpdateTextEditing()
{
    const bool ours = GetZorOpenTextEditController() == &m_textEditing;
    if (m_textEditing.Edit())
        SetZorOpenTextEditing(&m_textEditing, &m_textEditing);
    else if (ours)
        SetZorOpenTextEditing(nullptr, nullptr);
}

// ---- The text editing of the edit balloon

CZorCommentTextEdit* CZorCommentTextEditing::Edit() const
{
    // Gives the edit control of an open edit balloon and null in other cases. The methods below,
    // apart from EndEdit, go through it, so they do nothing or return a false or null result when
    // no comment is being edited.
    if (!m_owner.IsEditing()) return nullptr;
    CZorCommentWnd* balloon = m_owner.GetStateEditor().GetBalloonWindow();
    return balloon ? balloon->GetTextEdit() : nullptr;
}

void CZorCommentTextEditing::EndEdit(int, int)
{
    m_owner.CloseBalloons();
}

// Copies the current text into the balloon's clone and leaves the balloon open. The comment in the
// list, the undo step and the modified mark wait until CloseBalloons.
void CZorCommentTextEditing::Commit()
{
    CZorCommentTextEdit* edit = Edit();
    if (edit && edit->HasText()) {
        const std::u16string text = edit->GetText();
        m_owner.GetStateEditor().SetBalloonText(CQelStringW(text.c_str(), int(text.size())));
    }
}

CZorTextEditor* CZorCommentTextEditing::GetEditor()
{
    CZorCommentTextEdit* edit = Edit();
    return edit ? &edit->GetEditor() : nullptr;
}

void CZorCommentTextEditing::Refresh(int)
{
    if (CZorCommentTextEdit* edit = Edit()) edit->Redraw(1);
}

void CZorCommentTextEditing::RefreshAll(int)
{
    if (CZorCommentTextEdit* edit = Edit()) edit->Refresh();
}

void CZorCommentTextEditing::PrepareEdit(int, UINT)
{
    if (CZorCommentTextEdit* edit = Edit()) edit->BeginOutsideEdit();
}

void CZorCommentTextEditing::EditDone()
{
    if (CZorCommentTextEdit* edit = Edit()) edit->EndOutsideEdit();
}

bool CZorCommentTextEditing::HasSelection()
{
    CZorCommentTextEdit* edit = Edit();
    return edit && edit->HasSelection();
}

std::unique_ptr<CZorTextObject> CZorCommentTextEditing::CopySelectedText()
{
    CZorCommentTextEdit* edit = Edit();
    return edit ? edit->CopySelectedText() : nullptr;
}

bool CZorCommentTextEditing::InsertText(const CZorTextObject& text)
{
    CZorCommentTextEdit* edit = Edit();
    return edit && edit->InsertText(text);
}

bool CZorCommentTextEditing::InsertString(const CQelStringW& text)
{
    CZorCommentTextEdit* edit = Edit();
    return edit && edit->InsertString(std::u16string(text.GetString(), size_t(text.GetLength())));
}

HRESULT CZorCommentManager::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// Also refuses an index whose entry is empty, so callers may dereference the comment after a true
// result without testing the site, the list or the entry again.
bool CZorCommentManager::IsValidIndex(int index)
{
    ZorCommentList* list = m_site ? m_site->GetCommentList() : nullptr;
    return list && index >= 0 && size_t(index) < list->size() && (*list)[size_t(index)].Get();
}

// An index out of range, such as the -1 of no selection, gives a default rectangle, so callers can
// join the old and new markers without testing either index first.
Qel::Shape::OptRectF CZorCommentManager::GetMarkerRect(int index)
{
    if (!IsValidIndex(index)) return {};
    return ZorComments::MarkerRect(*(*m_site->GetCommentList())[size_t(index)], m_site->GetZoom());
}

std::unique_ptr<Comment> CZorCommentManager::CloneComment(int index)
{
    if (!IsValidIndex(index)) return nullptr;
    return (*m_site->GetCommentList())[size_t(index)]->Clone();
}

// Turns client pixels into the units in which comments store their position. Without a site it
// uses a default origin and zoom 1.
Qel::Shape::PointF CZorCommentManager::ToUnits(int x, int y)
{
    Qel::Shape::PointF origin;
    if (m_site) m_site->GetOrigin(origin);
    return Qel::Shape::DeviceToUnits({x, y}, origin, m_site ? m_site->GetZoom() : 1.0f);
}

void CZorCommentManager::OpenComment(int index, bool edit)
{
    if (!IsValidIndex(index)) return;
    std::unique_ptr<Comment> copy = CloneComment(index);
    if (!copy) return;
    m_editor->SetSelectedIndex(index);
    m_editor->OpenBalloon(std::move(copy),
                          edit ? CZorCommentStateEditor::kBalloonEdit : CZorCommentStateEditor::kBalloonView);
}

void CZorCommentManager::ReopenSelected(bool edit)
{
    OpenComment(m_editor->GetSelectedIndex(), edit);
}

// With the selection at -1, SetSelectedText has no comment to write to, so a balloon closed after
// this leaves the list unchanged.
void CZorCommentManager::ClearSelection()
{
    m_editor->SetSelectedIndex(-1);
}

void CZorCommentManager::SetSelectedText(const CQelStringW& text)
{
    const int index = m_editor->GetSelectedIndex();
    if (!IsValidIndex(index)) return;
    const SharePtr<Comment>& share = (*m_site->GetCommentList())[size_t(index)];
    Comment& comment = *share;
    // Closing an edit balloon without a change ends here, with no undo step and no modified mark.
    if (comment.text == text) return;
    // The recorder is called while the comment still holds its old text, so the assignment has to
    // stay below it. Views of another window class change the text without a step.
    if (ZorCommentManagerDetail::InSlideEditor(*m_site))
        if (CZorUndoRecorder* recorder = ZorCommentManagerDetail::ActiveRecorder())
            recorder->RecordEditComment(share, ZorCommentManagerDetail::kCommentUndoCode,
                                        ZorCommentManagerDetail::kCommentUndoText);
    comment.text = text;
    if (IZorMarker* marker = ZorCommentManagerDetail::ActiveMarker()) marker->SetModified(1);
    m_site->InvalidateUnitsRect(GetMarkerRect(index), 1);
}

void CZorCommentManager::CloseBalloons()
{
    m_editor->CloseBalloons();
    m_editor->CloseHoverBalloon();
    // Hidden comments leave the pointer to the view.
    if (m_visible) ApplyCursor();
}

CQelTextControl* CZorCommentManager::BalloonText() const
{
    CZorCommentWnd* balloon = m_editor->GetBalloonWindow();
    return balloon ? balloon->GetEditControl() : nullptr;
}

// The balloon's rich text edit comes first; the plain text control is tried when no comment is
// being edited. The result is 1 when something was undone, and 0 when nothing was or no balloon is
// open. Redo follows the same order.
int CZorCommentManager::Undo()
{
    if (CZorCommentTextEdit* edit = m_textEditing.Edit()) return edit->Undo() ? 1 : 0;
    CQelTextControl* text = BalloonText();
    return text && text->Undo() ? 1 : 0;
}

int CZorCommentManager::Redo()
{
    if (CZorCommentTextEdit* edit = m_textEditing.Edit()) return edit->Redo() ? 1 : 0;
    CQelTextControl* text = BalloonText();
    return text && text->Redo() ? 1 : 0;
}

void CZorCommentManager::Cut()
{
    if (CZorCommentTextEdit* edit = m_textEditing.Edit()) {
        edit->Cut();
        return;
    }
    if (CQelTextControl* text = BalloonText()) text->Cut();
}

void CZorCommentManager::Copy()
{
    if (CZorCommentTextEdit* edit = m_textEditing.Edit()) {
        edit->Copy();
        return;
    }
    if (CQelTextControl* text = BalloonText()) text->Copy();
}

void CZorCommentManager::Paste()
{
    if (CZorCommentTextEdit* edit = m_textEditing.Edit()) {
        PasteIntoEdit(*edit);
        return;
    }
    if (CQelTextControl* text = BalloonText()) text->Paste();
}

// Tries HTML first and falls back to plain text when there is no HTML, no active marker, or the
// import placed nothing. The HTML goes through a temporary file, because the import reads from a
// file source.
void CZorCommentManager::PasteIntoEdit(CZorCommentTextEdit& edit)
{
    // HTML that the HTML import reads goes in with its formats, through the
    // import's route into the edited text of the active document's marker
    // (whose site hands out this balloon's editing).
    IZorMarker* marker = ZorCommentManagerDetail::ActiveMarker();
    const UINT html = RegisterClipboardFormatW(u"HTML Format");
    if (marker && IsClipboardFormatAvailable(html)) {
        std::string bytes;
        if (OpenClipboard(nullptr)) {
            if (HANDLE data = GetClipboardData(html)) {
                const auto* start = static_cast<const char*>(GlobalLock(data));
                // The clipboard owns the data handle, so the bytes are copied while it is locked
                // and the clipboard is open. The import then runs after the clipboard has been
                // closed.
                if (start) bytes.assign(start, GlobalSize(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
        }
        CQelStringW path;
        int pasted = 0;
        if (!bytes.empty() && MakeTempFilePath(CQelStringW(u"~X"), path)) {
            const std::string file = QelUtf16ToUtf8(path.GetString());
            if (FILE* out = std::fopen(file.c_str(), "wb")) {
                const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
                // A write error may show only when the buffer is flushed at the close, so the
                // import needs both results to be good; a file cut short is not read.
                if (std::fclose(out) == 0 && written) {
                    CZorFileSource source(path.GetString());
                    pasted = CreateXhtmlFilterItem()->ImportEx(marker, source, nullptr, 0);
                }
            }
            // Removed after a failed write or import as well as after a good one, so that no copy
            // of the clipboard stays on disk.
            std::remove(file.c_str());
        }
        // What the paste left out is told when it placed the rest; a paste
        // that placed nothing gives way to the plain text.
        const std::u16string notice = TakeXhtmlPasteNotice();
        if (pasted > 0) {
            if (!notice.empty()) RuzuMessageBox(MB_ICONINFORMATION, notice.c_str(), nullptr);
            return;
        }
    }
    // The plain text, its line ends as the comment keeps them.
    std::u16string text;
    if (!OpenClipboard(nullptr)) return;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* units = static_cast<const char16_t*>(GlobalLock(data));
        // The memory block can be larger than the text in it, so its size is just an upper limit
        // and the loop stops at the terminating zero.
        const size_t count = units ? GlobalSize(data) / sizeof(char16_t) : 0;
        // Dropping each carriage return turns the four units of "a", CR, LF, "b" into "a", LF,
        // "b".
        for (size_t i = 0; i < count && units[i]; ++i)
            if (units[i] != u'\r') text += units[i];
        GlobalUnlock(data);
    }
    CloseClipboard();
    // A text the comment cannot take (longer than a text holds) is told.
    if (!text.empty() && !edit.InsertString(text))
        RuzuResourceMessageBox(MB_OK | MB_ICONEXCLAMATION, FormatsResourceModule(), kStringPasteFailed);
}

// SendMessageW returns after the balloon window has handled the command, and its result is passed
// on. Without a balloon window the result is 0.
LRESULT CZorCommentManager::SendEditCommand()
{
    CZorCommentWnd* balloon = m_editor->GetBalloonWindow();
    if (!balloon || !balloon->GetHwnd()) return 0;
    return SendMessageW(balloon->GetHwnd(), WM_COMMAND, WPARAM(ZorComments::kEditCommand), 0);
}

void CZorCommentManager::Draw(Qel::Shape::Surface& surface)
{
    ZorCommentList* list = m_visible && m_site ? m_site->GetCommentList() : nullptr;
    if (!list || list->empty()) return;
    Qel::Shape::PointF origin;
    m_site->GetOrigin(origin);
    const float zoom = m_site->GetZoom();
    // Later entries are painted over earlier ones, and HitTest searches in the opposite direction
    // to match. The two orders must change together.
    for (size_t i = 0; i < list->size(); ++i)
        if (const Comment* comment = (*list)[i].Get())
            ZorComments::PaintMarker(surface, *comment, origin, zoom, int(i) == m_editor->GetHotIndex(),
                                     int(i) == m_editor->GetSelectedIndex());
    // A marker being dragged shows where it would go.
    if (CZorCommentTracker* tracker = m_editor->GetTracker()) tracker->DrawFeedback(surface);
}

// Paints just the dragged clone, without the markers in the list. As in Draw, hidden comments or
// an empty list paint nothing.
void CZorCommentManager::DrawTracking(Qel::Shape::Surface& surface)
{
    ZorCommentList* list = m_visible && m_site ? m_site->GetCommentList() : nullptr;
    if (!list || list->empty()) return;
    if (CZorCommentTracker* tracker = m_editor->GetTracker()) tracker->DrawFeedback(surface);
}

void CZorCommentManager::ApplyCursor()
{
    if (HWND window = m_site ? m_site->GetWindow() : nullptr)
        QelSetWindowCursor(window, m_editor->CurrentCursor());
}

// Returns false when no marker is hot, so that the view can choose its own pointer.
bool CZorCommentManager::OnSetCursor()
{
    if (!m_visible || m_editor->GetHotIndex() == -1) return false;
    ApplyCursor();
    return true;
}

// The balloons close before the other tests, so a click beside the markers also ends an edit and
// stores its text. The marker pressed is the hot one from the last mouse move; the coordinates
// here only give the drag its start.
bool CZorCommentManager::OnLButtonDown(int x, int y)
{
    CloseBalloons();
    if (!m_visible || !m_site) return false;
    const int hot = m_editor->GetHotIndex();
    Comment* comment = IsValidIndex(hot) ? (*m_site->GetCommentList())[size_t(hot)].Get() : nullptr;
    if (!m_editor->BeginPress(comment, ToUnits(x, y))) return false;
    ApplyCursor();
    return true;
}

bool CZorCommentManager::OnLButtonUp()
{
    if (!m_visible || !m_editor->ButtonUp()) return false;
    ApplyCursor();
    return true;
}

// HitTest has to run before PointerMoved, which reads the hot indexes it sets. The pointer is set
// again afterwards, because PointerMoved may have run a whole drag that changed it.
bool CZorCommentManager::OnMouseMove(int x, int y)
{
    if (!m_visible || !m_site) return false;
    const Qel::Shape::PointF point = ToUnits(x, y);
    if (m_editor->HitTest(m_site->GetCommentList(), point)) ApplyCursor();
    if (!m_editor->PointerMoved(point)) return false;
    ApplyCursor();
    return true;
}

// Opens the hot comment for editing under the current user's name. A comment by that user is
// cloned with a new date; one by another author is replaced by a new comment of the user's, with
// the same place and text.
bool CZorCommentManager::OnLButtonDblClk()
{
    if (!m_visible || !m_editor->PrepareDoubleClick()) return false;
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    CQelParameterSet user;
    user.Attach(CreateParameterSet(12435));
    // A set the options could not fill gives no name, as below.
    if (global && user.Get()) (void)global->GetParameters(user.Get());
    // A missing name or set of initials stays null here and is passed on as an empty string, so
    // the author lookup still runs.
    const WCHAR* name = user.Get() ? ParamGetString(user, ZorUserOption::UserName) : nullptr;
    const WCHAR* initials = user.Get() ? ParamGetString(user, ZorUserOption::UserInitial) : nullptr;

    IZorMarker* marker = ZorCommentManagerDetail::ActiveMarker();
    IZorPresentation* actor = marker ? marker->GetPresentationActor() : nullptr;
    ZorCommentList* list = m_site ? m_site->GetCommentList() : nullptr;
    const int hot = m_editor->GetHotIndex();
    if (!actor || !list || hot < 0 || size_t(hot) >= list->size() || !(*list)[size_t(hot)].Get())
        return false;
    const int id =
        actor->GetCommentAuthorId(CQelStringW(name ? name : u""), CQelStringW(initials ? initials : u""));
    const Comment& old = *(*list)[size_t(hot)];
    std::unique_ptr<Comment> stamped;
    if (ZorComments::AuthorIdOf(old) == id) {
        stamped = old.Clone();
        GetLocalTime(&stamped->date);
    } else {
        CommentAuthor* author = actor->FindCommentAuthor(id);
        if (!author) return false;
        stamped = author->NewComment();
        stamped->x = old.x;
        stamped->y = old.y;
        stamped->text = old.text;
        // Recorded before SetAt, while the list still holds the other author's comment.
        if (CZorUndoRecorder* recorder = marker->GetUndoRecorder())
            recorder->RecordComments(m_site->GetCurrentPageIndex(), *list,
                                     ZorCommentManagerDetail::kCommentUndoCode,
                                     ZorCommentManagerDetail::kCommentUndoText);
    }
    // This may release the comment that "old" refers to, so what is needed from it has been copied
    // by now and it must not be used below.
    ZorComments::SetAt(*list, hot, SharePtr<Comment>::Adopt(std::move(stamped)));
    marker->SetModified(1);
    m_editor->SetSelectedIndex(hot);
    // The balloon gets a clone taken from the list after the replacement, so it shows the new
    // author or date.
    m_editor->OpenBalloon(CloneComment(hot), CZorCommentStateEditor::kBalloonEdit);
    return true;
}

// Closing the balloons first stores a pending edit while its comment is still the selected one;
// the state editor then moves the selection to the hot marker.
bool CZorCommentManager::OnContextMenu(int screenX, int screenY, int menuKind)
{
    CloseBalloons();
    if (!m_visible || !m_site) return false;
    const int hot = m_editor->GetHotIndex();
    const Comment* comment = IsValidIndex(hot) ? (*m_site->GetCommentList())[size_t(hot)].Get() : nullptr;
    if (!m_editor->ContextMenu(comment, menuKind, POINT{screenX, screenY})) return false;
    ApplyCursor();
    return true;
}

// Timer ids other than the hover timer's return false, so the caller can tell that the tick was
// not handled here.
bool CZorCommentManager::OnTimer(UINT_PTR id)
{
    if (id != CZorCommentStateEditor::kHoverTimer) return false;
    return m_editor->RuzuHoverBalloon();
}
