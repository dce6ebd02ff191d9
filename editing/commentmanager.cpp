/*
 * Paints the markers of a view's comments, tracks the one under the mouse and opens a comment for
 * editing on a double click. The site supplies the list, zoom and origin, while the state editor
 * holds the hot index, the selected index and the balloon's copy of a comment. A mouse move sets
 * the hot index, a double click selects that entry and opens a copy, and closing the balloon sends
 * the copy's text back to the selected entry. The selection must therefore stay in place until the
 * balloon is closed.
 */
#include "editing/commentmanager.h"

#include "document/presentation.h"
#include "document/shapes/comment.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/systemtime.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/text.h"
#include "shape/form/units.h"
#include "shape/render/shapesurface.h"

#include <stdexcept>

using Qel::Memory::SharePtr;

namespace ZorComments {

namespace {

// COLORREF keeps red in its lowest byte, so 0x0000FF in the fourth pair is red. ColorsOfAuthor
// masks with 7 and needs exactly eight entries here.
constexpr AuthorColors kAuthorColors[8] = {
    {0x00A0A4, 0xD7FFFF}, {0x808300, 0xFFFFD7}, {0x800083, 0xFFD7FF}, {0x0000FF, 0xD7D7FF},
    {0x008000, 0xD7FFD7}, {0xFF0000, 0xFFD7D7}, {0x0051C8, 0xD7E7FF}, {0x808080, 0xEBEBEB},
};
constexpr COLORREF kHotColor = 0x993333;
constexpr COLORREF kSelectedColor = 0x99CCFF;
constexpr COLORREF kCornerColor = 0x00A0A4;
// The desktop's menu font: nine points of the system's sans-serif face.
constexpr int kFontHeight = -12;
// PaintMarker negates the height to give GDI+ the same 12 pixels. Face and height must match on
// both sides, since GDI measures the label and GDI+ draws it.
const WCHAR* const kFontFace = u"DejaVu Sans";

struct CommentFonts
{
    HFONT regular = nullptr;
    HFONT bold = nullptr;
};

// Made together on first use and kept for the life of the process.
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

// Without a brush of its own, Rectangle fills the inside with the brush the device context already
// holds, so nested outlines go from the outermost inward. The old objects are selected back first
// because GDI does not delete a selected pen or brush.
void Outline(HDC dc, COLORREF colour, const RECT& r, bool filled)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HBRUSH brush = filled ? CreateSolidBrush(colour) : nullptr;
    HGDIOBJ oldBrush = brush ? SelectObject(dc, brush) : nullptr;
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    if (oldBrush) SelectObject(dc, oldBrush);
    if (brush) DeleteObject(brush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// One pixel toward the centre on every side, also for a negative size.
RECT Inset(RECT r)
{
    // Each right or bottom edge is compared with the edge already moved: 10 to 30 becomes 11 to
    // 29, and the reversed 30 to 10 becomes 29 to 11.
    r.left += r.left <= r.right ? 1 : -1;
    r.right += r.left <= r.right ? -1 : 1;
    r.top += r.top <= r.bottom ? 1 : -1;
    r.bottom += r.top <= r.bottom ? -1 : 1;
    return r;
}

} // namespace

AuthorColors ColorsOfAuthor(int authorId)
{
    // The mask wraps ids round the table: id 9 takes entry 1, and even -1 lands inside it, on
    // entry 7.
    return kAuthorColors[authorId & 7];
}

CQelStringW MarkerLabel(const Comment& comment)
{
    return comment.GetLabel();
}

// A label of 20 by 15 pixels gives a marker of 33 by 22. Without a screen device context the
// extent stays zero and the marker is 13 by 7.
SIZE MarkerPixelSize(const Comment& comment)
{
    const CQelStringW label = MarkerLabel(comment);
    SIZE extent{0, 0};
    if (HDC dc = QelGetScreenDC()) {
        HGDIOBJ old = SelectObject(dc, Fonts().regular);
        GetTextExtentPoint32W(dc, label.GetString(), label.GetLength(), &extent);
        if (old) SelectObject(dc, old);
        QelReleaseScreenDC(dc);
    }
    return SIZE{extent.cx + 13, extent.cy + 7};
}

// The position is already in units, but the size is in pixels and is divided by the zoom so that
// the marker keeps its size on screen: 33 pixels at zoom 2 convert as 16.5. A zoom of 0 counts as
// 1, which avoids dividing by zero.
Qel::Shape::OptRectF MarkerRect(const Comment& comment, float zoom)
{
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

// Works inward, one pixel per Inset: hover ring, frame, a second frame ring when selected, then
// the fill. Each rectangle paints over the inside of the one before, so the order matters.
void PaintMarker(Qel::Shape::Surface& surface, const Comment& comment, const Qel::Shape::PointF& origin,
                 float zoom, bool hot, bool selected)
{
    HDC dc = surface.GetDC();
    if (!dc) return;
    const Qel::Shape::Point at = Qel::Shape::UnitsToDevicePoint({comment.x, comment.y}, origin, zoom);
    const SIZE size = MarkerPixelSize(comment);
    RECT r{at.x, at.y, at.x + size.cx, at.y + size.cy};
    const AuthorColors colors = ColorsOfAuthor(AuthorIdOf(comment));
    // The outermost ring is left free even when the marker is not hot, so hovering does not shift
    // the frame or the label.
    if (hot) Outline(dc, kHotColor, r, false);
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
    if (index < 0 || size_t(index) >= list.size()) throw std::out_of_range("SetAt");
    list[size_t(index)] = comment;
}

} // namespace ZorComments

// ---- The state editor

CZorCommentStateEditor::CZorCommentStateEditor(CZorCommentManager* owner) : m_owner(owner) {}

CZorCommentStateEditor::~CZorCommentStateEditor() = default;

// The point is in units, like the marker rectangles. The search runs from last to first because
// Draw paints in list order, so the topmost of overlapping markers wins. The hot index is cleared
// first, so a miss or a null list leaves -1.
bool CZorCommentStateEditor::HitTest(const ZorCommentList* list, const Qel::Shape::PointF& point)
{
    m_hot = -1;
    if (!list) return false;
    const float zoom = m_owner && m_owner->GetSite() ? m_owner->GetSite()->GetZoom() : 1.0f;
    for (int i = int(list->size()) - 1; i >= 0; --i) {
        const Comment* comment = (*list)[size_t(i)].Get();
        if (!comment) continue;
        const Qel::Shape::OptRectF r = ZorComments::MarkerRect(*comment, zoom);
        if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height) {
            m_hot = i;
            return true;
        }
    }
    return false;
}

// Takes over the copy. A balloon already open is replaced without its text being written back,
// which only CloseBalloons does. A null comment gives mode 0.
void CZorCommentStateEditor::OpenBalloon(std::unique_ptr<Comment> comment, int mode)
{
    m_balloon = std::move(comment);
    m_mode = m_balloon ? mode : 0;
}

void CZorCommentStateEditor::SetBalloonText(const CQelStringW& text)
{
    if (m_balloon && m_mode == kBalloonEdit) m_balloon->text = text;
}

void CZorCommentStateEditor::CloseBalloons()
{
    if (!m_balloon) return;
    // Copy and mode leave the members before the owner is called, so a nested call finds no open
    // balloon and returns at once.
    std::unique_ptr<Comment> balloon = std::move(m_balloon);
    const int mode = m_mode;
    m_mode = 0;
    if (mode == kBalloonEdit && m_owner) m_owner->SetSelectedText(balloon->text);
}

void CZorCommentStateEditor::Reset()
{
    // Closing comes first because the edited text goes to the selected index; with -1 already set
    // it would be lost.
    CloseBalloons();
    m_hot = -1;
    m_selected = -1;
}

// ---- The manager

namespace ZorCommentManagerDetail {

IZorMarker* ActiveMarker()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->GetActiveMarker() : nullptr;
}

} // namespace ZorCommentManagerDetail

CZorCommentManager::CZorCommentManager(IZorViewCommentSite* site)
    : m_site(site), m_editor(std::make_unique<CZorCommentStateEditor>(this))
{}

CZorCommentManager::~CZorCommentManager() = default;

HRESULT CZorCommentManager::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// Requires a site, a list and a non-null entry as well as the range, so callers that pass it
// dereference m_site and the entry without further tests.
bool CZorCommentManager::IsValidIndex(int index)
{
    ZorCommentList* list = m_site ? m_site->GetCommentList() : nullptr;
    return list && index >= 0 && size_t(index) < list->size() && (*list)[size_t(index)].Get();
}

Qel::Shape::OptRectF CZorCommentManager::GetMarkerRect(int index)
{
    if (!IsValidIndex(index)) return {};
    return ZorComments::MarkerRect(*(*m_site->GetCommentList())[size_t(index)], m_site->GetZoom());
}

// Balloons work on this copy, so the comment in the list keeps its text until SetSelectedText
// replaces it.
std::unique_ptr<Comment> CZorCommentManager::CloneComment(int index)
{
    if (!IsValidIndex(index)) return nullptr;
    return (*m_site->GetCommentList())[size_t(index)]->Clone();
}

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

void CZorCommentManager::ClearSelection()
{
    m_editor->SetSelectedIndex(-1);
}

void CZorCommentManager::SetSelectedText(const CQelStringW& text)
{
    const int index = m_editor->GetSelectedIndex();
    if (!IsValidIndex(index)) return;
    Comment& comment = *(*m_site->GetCommentList())[size_t(index)];
    // Equal text ends here, so closing an unchanged edit neither sets the modified mark nor
    // repaints.
    if (comment.text == text) return;
    comment.text = text;
    if (IZorMarker* marker = ZorCommentManagerDetail::ActiveMarker()) marker->SetModified(1);
    m_site->InvalidateUnitsRect(GetMarkerRect(index), 1);
}

void CZorCommentManager::CloseBalloons()
{
    m_editor->CloseBalloons();
}

void CZorCommentManager::Draw(Qel::Shape::Surface& surface)
{
    ZorCommentList* list = m_visible && m_site ? m_site->GetCommentList() : nullptr;
    if (!list || list->empty()) return;
    Qel::Shape::PointF origin;
    m_site->GetOrigin(origin);
    const float zoom = m_site->GetZoom();
    for (size_t i = 0; i < list->size(); ++i)
        if (const Comment* comment = (*list)[i].Get())
            ZorComments::PaintMarker(surface, *comment, origin, zoom, int(i) == m_editor->GetHotIndex(),
                                     int(i) == m_editor->GetSelectedIndex());
}

void CZorCommentManager::DrawTracking(Qel::Shape::Surface&)
{
    // Nothing is dragged: there is no feedback to draw.
}

bool CZorCommentManager::OnSetCursor()
{
    return m_visible && m_editor->GetHotIndex() != -1;
}

bool CZorCommentManager::OnLButtonDown(int, int)
{
    CloseBalloons();
    return false;
}

bool CZorCommentManager::OnLButtonUp()
{
    return false;
}

bool CZorCommentManager::OnMouseMove(int x, int y)
{
    if (!m_visible || !m_site) return false;
    const int before = m_editor->GetHotIndex();
    // HitTest overwrites the hot index, so the old one is read before it. A move within one marker
    // repaints nothing.
    m_editor->HitTest(m_site->GetCommentList(), ToUnits(x, y));
    const int after = m_editor->GetHotIndex();
    if (before == after) return false;
    // The hover ring moves from one marker to the other.
    if (before != -1) m_site->InvalidateUnitsRect(GetMarkerRect(before), 1);
    if (after != -1) m_site->InvalidateUnitsRect(GetMarkerRect(after), 1);
    return true;
}

// Stamps the hot comment for the current user, then opens it for editing. Without an actor, a list
// or a hot entry it returns false before the list is touched.
bool CZorCommentManager::OnLButtonDblClk()
{
    if (!m_visible || !m_editor->PrepareDoubleClick()) return false;
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    CQelParameterSet user;
    user.Attach(CreateParameterSet(12435));
    if (global && user.Get()) global->GetParameters(user.Get());
    const WCHAR* name = user.Get() ? ParamGetString(user, 0x7000) : nullptr;
    const WCHAR* initials = user.Get() ? ParamGetString(user, 0x7004) : nullptr;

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
    // The user's own comment is cloned and only gets a new time. Another author's gives way to a
    // new comment of the user's, with the old position and text.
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
    }
    // The new comment takes the old one's slot, so the index stays valid. The reference to the old
    // one may dangle from here and is not used again.
    ZorComments::SetAt(*list, hot, SharePtr<Comment>::Adopt(std::move(stamped)));
    marker->SetModified(1);
    m_editor->SetSelectedIndex(hot);
    m_editor->OpenBalloon(CloneComment(hot), CZorCommentStateEditor::kBalloonEdit);
    return true;
}

bool CZorCommentManager::OnContextMenu(int, int, int)
{
    CloseBalloons();
    return false;
}

bool CZorCommentManager::OnTimer(UINT_PTR)
{
    // The hover balloon is not shown: no timer of the manager's runs.
    return false;
}
