// The comments of the current slide over a slide view: each comment shows as
// a small labelled marker (the author's initials and the comment's number)
// in the author's colours. The pointer hovers over, selects and opens them;
// a double-click stamps a comment with the current user and opens it for
// editing. The view hosts the manager through IZorViewCommentSite and feeds
// it its pointer and paint events; the pointer state lives in the state
// editor.
#pragma once

#include "editing/comments/commentballoon.h"
#include "formats/marker/markersite.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "platform/ui/textcontrol.h"
#include "platform/ui/window.h"
#include "platform/win/refcounted.h"
#include "platform/win/timer.h"
#include "platform/win/unknown.h"
#include "shape/core/matrix3.h"
#include "shape/core/optrect.h"
#include "shape/editor/tracker.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Comment;
class CZorCommentManager;
struct CommentAuthor;

namespace Qel::Shape {
class Surface;
}

using ZorCommentList = std::vector<Qel::Memory::SharePtr<Comment>>;

// What the host view gives the comment manager.
class IZorViewCommentSite : public IUnknown
{
public:
    // The index of the view's current slide in the document's slide list; -1
    // when there is none.
    virtual int GetCurrentPageIndex() = 0;
    virtual float GetZoom() = 0;
    // The view's origin in 96-dpi pixels.
    virtual void GetOrigin(Qel::Shape::PointF& out) = 0;
    // The current slide's comments; null when there is no current slide.
    virtual ZorCommentList* GetCommentList() = 0;
    // A new surface set to the view's zoom and origin; the caller owns it.
    [[nodiscard]] virtual std::unique_ptr<Qel::Shape::Surface> GetSurface() = 0;
    // A rectangle in slide units invalidated in window pixels, one pixel
    // larger; the background is erased for modes 0 and 1.
    virtual void InvalidateUnitsRect(const Qel::Shape::OptRectF& rect, int mode) = 0;
    virtual void InvalidateRect(const RECT* rect, BOOL erase) = 0;
    virtual HWND GetWindow() = 0;
    virtual void RuzuContextMenu(int value, int menuKind, POINT screenPoint, HMENU menu) = 0;

protected:
    ~IZorViewCommentSite() = default;
};

// The comment manager as its host view drives it. Indexes are those of the
// current comment list; "hot" is the comment under the pointer, "selected"
// the one whose balloon is or was last open; -1 for none.
class IZorViewComment : public IUnknown
{
public:
    virtual void OpenComment(int index, bool edit) = 0;
    virtual void ReopenSelected(bool edit) = 0;
    virtual void ClearSelection() = 0;
    // The selected comment takes the text (what an edit balloon commits).
    virtual void SetSelectedText(const CQelStringW& text) = 0;
    virtual void CloseBalloons() = 0;
    virtual int GetSelectedIndex() = 0;
    virtual void SetSelectedIndex(int index) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void Draw(Qel::Shape::Surface& surface) = 0;
    virtual void DrawTracking(Qel::Shape::Surface& surface) = 0;
    // The current slide changed.
    virtual void Reset() = 0;
    virtual bool OnSetCursor() = 0;
    // Pointer events in client pixels.
    virtual bool OnLButtonDown(int x, int y) = 0;
    virtual bool OnLButtonUp() = 0;
    virtual bool OnMouseMove(int x, int y) = 0;
    virtual bool OnLButtonDblClk() = 0;
    virtual bool OnContextMenu(int screenX, int screenY, int menuKind) = 0;
    virtual bool OnTimer(UINT_PTR id) = 0;
    virtual bool IsEditing() = 0;
    virtual bool IsViewing() = 0;
    virtual bool HasBalloon() = 0;
    virtual int Undo() = 0;
    virtual int Redo() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual LRESULT SendEditCommand() = 0;
    virtual ~IZorViewComment() = default;
};

class CZorCommentStateEditor;

// Moves one comment marker: a working copy follows the pointer and the
// comment takes its place when the drag ends inside the view window. A move
// records no undo.
class CZorCommentTracker final : public Qel::Shape::Tracker, public Qel::Shape::Editor::TrackerMessageListener
{
public:
    CZorCommentTracker(Qel::Shape::PointF start, Comment* comment, CZorCommentManager* owner);
    ~CZorCommentTracker() override;

    Qel::Memory::SharedCursor GetCursor() override;
    int* GetState() override { return &m_state; }
    bool Track(Qel::Shape::Render::Surface& surface, Qel::Shape::PointF start) override;
    bool DrawFeedback(Qel::Shape::Render::Surface& surface) override;
    Qel::Shape::OptRectF GetInvalidRect() override;
    void Apply() override;

    bool OnIdle() override { return true; }
    bool OnMouseMove(Qel::Shape::Render::Surface& surface, Qel::Shape::PointF point) override;
    bool OnKeyDown() override;
    bool OnKeyUp() override;

    // The working copy is made from the comment.
    void Begin();
    // The pointer stands at the point (slide units): the copy follows it,
    // and whether it lies in the view window's client area is noted.
    void MoveTo(Qel::Shape::PointF point);
    // The copy follows the pointer's offset from the start point.
    void UpdatePosition();
    const Comment* GetCopy() const { return m_copy.get(); }
    Qel::Shape::PointF GetStartPoint() const { return m_start; }
    bool IsInside() const { return m_inside; }

private:
    Qel::Shape::PointF m_start;
    Qel::Shape::PointF m_current;
    Comment* m_comment;
    CZorCommentManager* m_owner;
    std::unique_ptr<Comment> m_copy;
    Qel::Shape::PointF m_copyStart{};
    Qel::Shape::PointF m_lastOffset{};
    bool m_inside = false;
    int m_state = 0;
};

// The pointer state of the comments of a view: the hot and selected
// comments, the press and drag of a marker, the open balloon (a copy of its
// comment, viewed or edited) and the hover balloon with its timer.
class CZorCommentStateEditor
{
public:
    static constexpr int kBalloonHover = 0;
    static constexpr int kBalloonView = 1;
    static constexpr int kBalloonEdit = 2;
    static constexpr UINT_PTR kHoverTimer = 2040;
    static constexpr UINT kHoverDelay = 1000;
    static constexpr int kBalloonWidth = 200;
    static constexpr int kBalloonHeight = 150;

    explicit CZorCommentStateEditor(CZorCommentManager* owner);
    ~CZorCommentStateEditor();
    CZorCommentStateEditor(const CZorCommentStateEditor&) = delete;
    CZorCommentStateEditor& operator=(const CZorCommentStateEditor&) = delete;

    int GetSelectedIndex() const { return m_selected; }
    void SetSelectedIndex(int index) { m_selected = index; }
    int GetHotIndex() const { return m_hot; }
    int GetPreviousHotIndex() const { return m_previousHot; }
    // The hot comment becomes the last one of the list whose marker holds
    // the point (later markers lie on top); whether there is one. The
    // markers that change state are repainted.
    bool HitTest(const ZorCommentList* list, const Qel::Shape::PointF& point);
    // The left button went down over the comment: it is selected and a
    // drag may start.
    bool BeginPress(Comment* comment, const Qel::Shape::PointF& point);
    // After the hit test of a move: a drag past the threshold runs the
    // tracker; otherwise the hover timer follows the hot comment.
    bool PointerMoved(const Qel::Shape::PointF& point);
    // Without a drag, a click opens the view balloon (not after a
    // double-click).
    bool ButtonUp();
    // Closes the balloons; true when a comment is under the pointer.
    bool PrepareDoubleClick();
    bool ContextMenu(const Comment* comment, int menuKind, POINT screenPoint);
    // The hover timer fired: the hover balloon opens on the hot comment.
    bool RuzuHoverBalloon();

    // Opens the balloon of the comment copy in a mode (1 view, 2 edit).
    void OpenBalloon(std::unique_ptr<Comment> comment, int mode);
    void OpenHoverBalloon(std::unique_ptr<Comment> comment);
    // The text the edit balloon holds (what the user typed).
    void SetBalloonText(const CQelStringW& text);
    // Closes the open balloon; an edit balloon commits its text to the
    // selected comment first.
    void CloseBalloons();
    void CloseHoverBalloon();
    int GetBalloonMode() const { return m_balloon ? m_mode : 0; }
    const Comment* GetBalloonComment() const { return m_balloon.get(); }
    const Comment* GetHoverComment() const { return m_hoverBalloon.get(); }
    // The balloons' windows (null when the view has no window).
    CZorCommentWnd* GetBalloonWindow() const { return m_balloonWnd; }
    CZorCommentWnd* GetHoverWindow() const { return m_hoverWnd; }
    // The last balloon's place on screen and its side of the marker.
    const RECT& GetBalloonRect() const { return m_balloonRect; }
    bool ExtendsRight() const { return m_extendsRight; }
    bool ExtendsDown() const { return m_extendsDown; }
    // The balloon beside a marker (pixels in the view window) within the
    // view window's screen rectangle: right of the marker when 200 pixels
    // fit there, else left; from its top down when 150 fit, else up.
    static RECT PlaceBalloon(const RECT& marker, const RECT& window, bool& extendsRight, bool& extendsDown);

    void StartHoverTimer();
    void StopHoverTimer();
    bool IsHoverTimerRunning() const { return m_hoverTimer.IsRunning(); }
    CZorCommentTracker* GetTracker() const { return m_tracker.get(); }
    void ReleaseTracker() { m_tracker.reset(); }
    // The pointer the comments show: while a marker is pressed (a button
    // held) the tracker's, else the shape editor's default one (the arrow
    // when the editor has none).
    [[nodiscard]] HCURSOR CurrentCursor() const;
    bool WasDragged() const { return m_dragged; }
    // The hot comment is let go and the balloons closed (a new slide).
    void Reset();

private:
    static void HoverTick(void* context, UINT_PTR id);
    void ComputeBalloonRect(const Comment& comment);
    void InvalidateMarker(int index);

    CZorCommentManager* m_owner;
    std::unique_ptr<Comment> m_balloon;
    int m_mode = 0;
    std::unique_ptr<Comment> m_hoverBalloon;
    CZorCommentWnd* m_balloonWnd = nullptr;
    CZorCommentWnd* m_hoverWnd = nullptr;
    bool m_hit = false;
    std::unique_ptr<CZorCommentTracker> m_tracker;
    int m_hot = -1;
    int m_selected = -1;
    int m_previousHot = -1;
    bool m_dragged = false;
    Qel::Shape::OptRectF m_selectedRect;
    CQelTimer m_hoverTimer;
    bool m_doubleClicked = false;
    bool m_extendsRight = false;
    bool m_extendsDown = false;
    RECT m_balloonRect{};
};

// The in-place text editing of an open edit balloon, as the marker's site
// hands it to copy, paste and the HTML import (formats/marker/markersite.h):
// the balloon's text editor, its selection and insertions at its caret. It
// edits no shape's text.
class CZorCommentTextEditing final : public IZorTextEditController, public IZorSiteTextEditor
{
public:
    explicit CZorCommentTextEditing(CZorCommentManager& owner) : m_owner(owner) {}
    // The edited text of the open edit balloon; null when none is open.
    CZorCommentTextEdit* Edit() const;

    // IZorTextEditController
    int IsEditing() override { return Edit() ? 1 : 0; }
    int BeginEdit(Qel::Shape::ContentsSite*, int) override { return 0; }
    // Closes the balloons, the edit balloon committing its text.
    void EndEdit(int value, int flag) override;
    // The comment copy the balloon shows takes the edited text.
    void Commit() override;
    CZorTextEditor* GetEditor() override;
    int IsOutlineEditing() override { return 0; }
    void Refresh(int flag) override;
    void RefreshAll(int flag) override;
    // An edit through the editor is one step of the balloon's own history.
    void PrepareEdit(int code, UINT textId) override;
    void EditDone() override;

    // IZorSiteTextEditor
    bool HasActiveEdit() override { return Edit() != nullptr; }
    bool HasSelection() override;
    [[nodiscard]] std::unique_ptr<CZorTextObject> CopySelectedText() override;
    bool InsertText(const CZorTextObject& text) override;
    bool InsertString(const CQelStringW& text) override;
    bool BeginEdit(Qel::Shape::Form&) override { return false; }

private:
    CZorCommentManager& m_owner;
};

class CZorCommentManager final : public CQelNotCounted<IZorViewComment>
{
public:
    explicit CZorCommentManager(IZorViewCommentSite* site);
    ~CZorCommentManager() override;

    [[nodiscard]] HRESULT QueryInterface(REFIID, void** out) override;

    void OpenComment(int index, bool edit) override;
    void ReopenSelected(bool edit) override;
    void ClearSelection() override;
    void SetSelectedText(const CQelStringW& text) override;
    void CloseBalloons() override;
    int GetSelectedIndex() override { return m_editor->GetSelectedIndex(); }
    void SetSelectedIndex(int index) override { m_editor->SetSelectedIndex(index); }
    bool IsVisible() override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    void Draw(Qel::Shape::Surface& surface) override;
    void DrawTracking(Qel::Shape::Surface& surface) override;
    void Reset() override { m_editor->Reset(); }
    bool OnSetCursor() override;
    bool OnLButtonDown(int x, int y) override;
    bool OnLButtonUp() override;
    bool OnMouseMove(int x, int y) override;
    bool OnLButtonDblClk() override;
    bool OnContextMenu(int screenX, int screenY, int menuKind) override;
    bool OnTimer(UINT_PTR id) override;
    bool IsEditing() override { return m_editor->GetBalloonMode() == CZorCommentStateEditor::kBalloonEdit; }
    bool IsViewing() override { return m_editor->GetBalloonMode() == CZorCommentStateEditor::kBalloonView; }
    bool HasBalloon() override { return m_editor->GetBalloonMode() != 0; }
    // The edit operations of the open balloon's text (what the user typed
    // is taken back, made again, cut, copied or pasted); nothing, and 0,
    // without a balloon.
    int Undo() override;
    int Redo() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    // The balloon's select-all command (ZorComments::kEditCommand) sent to
    // its text; 0 without a balloon.
    LRESULT SendEditCommand() override;
    // The in-place text editing of the edit balloon; while that balloon is
    // open it is the one the marker sites hand out.
    CZorCommentTextEditing& GetTextEditing() { return m_textEditing; }
    // Registers the text editing while an edit balloon is open, and takes
    // it back when none is.
    void UpdateTextEditing();

    IZorViewCommentSite* GetSite() const { return m_site; }
    CZorCommentStateEditor& GetStateEditor() { return *m_editor; }
    // The marker of a comment in slide units; empty for an index that is
    // not valid.
    Qel::Shape::OptRectF GetMarkerRect(int index);
    // A copy of the comment at the index; null when the index is not valid.
    [[nodiscard]] std::unique_ptr<Comment> CloneComment(int index);
    // A client pixel point in slide units.
    Qel::Shape::PointF ToUnits(int x, int y);
    // Whether the index names a comment of the current list.
    bool IsValidIndex(int index);
    // The view's pointer becomes the state editor's current one.
    void ApplyCursor();

private:
    // The open balloon's text control; null without one.
    CQelTextControl* BalloonText() const;
    // The clipboard's content at the caret of the edited text: HTML through
    // the HTML import's route into an edited text, else its plain text.
    void PasteIntoEdit(CZorCommentTextEdit& edit);

    IZorViewCommentSite* m_site;
    std::unique_ptr<CZorCommentStateEditor> m_editor;
    bool m_visible = false;
    CZorCommentTextEditing m_textEditing{*this};
};

namespace ZorComments {

struct AuthorColors
{
    COLORREF frame;
    COLORREF fill;
};
// The frame and fill colours of an author id (its low three bits).
AuthorColors ColorsOfAuthor(int authorId);
// The marker's label: the author's initials and the comment's index.
CQelStringW MarkerLabel(const Comment& comment);
// The marker's size in pixels: the label's extent in the comment font, 13
// pixels wider and 7 taller.
SIZE MarkerPixelSize(const Comment& comment);
// The marker in slide units at a zoom (0 counts as 1): its size in pixels
// stays the same at every zoom.
Qel::Shape::OptRectF MarkerRect(const Comment& comment, float zoom);
// Paints the marker on the surface's device context.
void PaintMarker(Qel::Shape::Surface& surface, const Comment& comment, const Qel::Shape::PointF& origin,
                 float zoom, bool hot, bool selected);
// The command the manager sends an open balloon's text: select all of it.
constexpr UINT kEditCommand = 20604;
// Replaces a list entry; an index past the list throws std::out_of_range
// "SetAt".
void SetAt(ZorCommentList& list, int index, const Qel::Memory::SharePtr<Comment>& comment);

} // namespace ZorComments
