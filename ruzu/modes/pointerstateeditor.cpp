/*
 * Handles the show's default pointer: a click either runs the action under it or moves the show
 * on, the wheel steps through it, and keys are turned into commands. The press decides which kind
 * of click it is by arming the shape tracker, and the release carries it out. Moves update the
 * emphasis, the mirrored views, the highlight and tip, and finally the cursor. The arrow variant
 * puts an auto-hide object in front of this, which decides whether cursor and toolbar are shown.
 * Both factories need a marker, since the tool settings come from it.
 */
#include "ruzu/modes/pointerstateeditor.h"

#include "commands/ruzuactionids.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "platform/win/message.h"
#include "ruzu/modes/emphasisaction.h"
#include "ruzu/modes/shapeactiontracker.h"
#include "ruzu/navigation/ruzumarker.h"

#include <algorithm>
#include <string>

namespace Stsa {

namespace RuzuPointerEditorImpl {

// Names the parameter set RunKey creates for a go-to-page command; the target page is stored in it
// under kPageItem.
constexpr DWORD kGoToPageSet = 12456;
constexpr DWORD kPageItem = ZorRuzuCommandKey::Page;

} // namespace RuzuPointerEditorImpl

CZorRuzuDefaultStateEditor::CZorRuzuDefaultStateEditor(IZorRuzuStateEditorView* view,
                                                       std::unique_ptr<CZorRuzuCursor> cursor,
                                                       const std::shared_ptr<RuzuToolSettings>& settings,
                                                       UINT command)
    : m_view(view), m_command(command)
{
    RuzuFrameBuffers* pages = view ? view->GetEditorFrameBuffers() : nullptr;
    m_tracker = std::make_unique<CZorRuzuShapeActionTracker>(view, pages);
    m_emphasis = MakeEmphasisAction(view, pages, settings);
    // The cursor object has to be in place before ObjectCursor is called, or the plain arrow would
    // be picked up instead.
    m_cursorObject = std::move(cursor);
    m_cursor = ObjectCursor();
    if (m_view) m_view->ShowRuzuToolbar(true);
}

CZorRuzuDefaultStateEditor::~CZorRuzuDefaultStateEditor() = default;

HCURSOR CZorRuzuDefaultStateEditor::ObjectCursor() const
{
    return m_cursorObject ? m_cursorObject->GetCursor() : RuzuArrowCursor();
}

// Pointer mode 2 turns the emphasis off, for moves, mirrored moves and painting alike; a missing
// marker does not.
bool CZorRuzuDefaultStateEditor::EmphasisFollows() const
{
    CZorRuzuMarker* marker = m_view ? m_view->GetEditorMarker() : nullptr;
    return m_emphasis && (!marker || marker->GetPointerMode() != 2);
}

int CZorRuzuDefaultStateEditor::OnLButtonDown(HDC, POINT point)
{
    if (!m_view) return 0;
    m_buttonDown = 1;
    // Arming happens only when there is something to act on here. OnLButtonUp looks at that state,
    // not at the shape under the release, to choose between the action and the next step.
    if (m_tracker->CanActAt(point)) {
        m_tracker->SetArmed(1);
        m_tracker->UpdatePressedHighlight(point);
        m_cursor = m_tracker->GetHandCursor();
    } else {
        m_cursor = ObjectCursor();
    }
    return 1;
}

int CZorRuzuDefaultStateEditor::OnLButtonUp(HDC, POINT point)
{
    // A release whose press went elsewhere must not move the show on.
    if (!m_view || !m_buttonDown) return 0;
    m_buttonDown = 0;
    // The click action may end the show: nothing of the view is touched
    // after it.
    if (m_tracker->IsArmed()) {
        // The cursor is set before ClickAt because the editor must not be used once the action has
        // run.
        m_cursor = m_tracker->GetHandCursor();
        m_tracker->ClickAt(point);
        return 1;
    }
    m_cursor = ObjectCursor();
    CZorRuzuMarker* marker = m_view->GetEditorMarker();
    if (!marker) return 0;
    // A paused show takes the focus and resumes with the same click, whereas a running show
    // without the focus spends the first click on getting it.
    if (marker->IsPaused()) {
        if (!m_view->HasEditorFocus()) m_view->TakeEditorFocus();
        m_view->ExecuteRuzuCommand(kRuzuActionResume, nullptr);
    } else if (!m_view->HasEditorFocus()) {
        // The first click into a window without the focus only focuses it.
        m_view->TakeEditorFocus();
    } else {
        m_view->ExecuteRuzuCommand(kRuzuActionNextStep, nullptr);
    }
    return 1;
}

int CZorRuzuDefaultStateEditor::OnMouseMove(HDC, POINT point)
{
    if (!m_view) return 0;
    if (EmphasisFollows()) m_emphasis->UpdateEmphasis(point);
    // Mirrored in page pixels, which each receiving view converts with its own zoom and origin.
    m_view->MirrorPointer(kRuzuMirrorMove, RuzuClientToPage(*m_view, point), 0);
    m_tracker->UpdatePressedHighlight(point);
    m_tracker->RuzuTipAt(point);
    // Chosen anew on each move, so the hand gives way to the cursor object as soon as the pointer
    // leaves an active shape.
    m_cursor = m_tracker->CanActAt(point) ? m_tracker->GetHandCursor() : ObjectCursor();
    return 1;
}

int CZorRuzuDefaultStateEditor::OnMouseWheel(HDC, POINT, int, int delta)
{
    if (!m_view) return 0;
    if (delta <= 0) {
        // The end page counts as a page: ten slides make a page count of 11, and at position 10 a
        // forward turn is swallowed. A delta of zero is treated as forward.
        CZorRuzuMarker* marker = m_view->GetEditorMarker();
        // Nothing moves on from the end page.
        if (marker && marker->GetPosition() >= marker->GetPageCount() - 1) return 1;
        m_view->ExecuteRuzuCommand(kRuzuActionNextStepPastTransition, nullptr);
    } else {
        m_view->ExecuteRuzuCommand(kRuzuActionPreviousStep, nullptr);
    }
    return 1;
}

int CZorRuzuDefaultStateEditor::OnKeyDown(int key, int, int)
{
    CZorRuzuMarker* marker = m_view ? m_view->GetEditorMarker() : nullptr;
    if (!marker) return 0;
    // Tested before RunKey, so this Escape never reaches m_keys.
    if (marker->IsPaused() && key == VK_ESCAPE) {
        // Escape resumes a paused show instead of ending it.
        m_view->ExecuteRuzuCommand(kRuzuActionResume, nullptr);
        return 1;
    }
    RunKey(key);
    return 1;
}

// Serves both keys pressed here and keys mirrored from another view. m_keys keeps its state
// between calls and reports either an action, with a target for go-to-page, or the number of a
// slide that does not exist.
void CZorRuzuDefaultStateEditor::RunKey(int key)
{
    CZorRuzuMarker* marker = m_view ? m_view->GetEditorMarker() : nullptr;
    if (!marker) return;
    int target = 0, missing = -1;
    const ZorRuzuAction action = m_keys.OnKey(key, marker->GetPageCount(), &target, &missing);
    if (missing >= 0) {
        // The show stays where it is, and says why nothing moved.
        const int slides = std::max(marker->GetPageCount() - 1, 0);
        // The end page is left out of the count: with a page count of 12, asking for slide 20
        // gives "There is no slide 20: this show has 11 slides."
        const std::string text = "There is no slide " + std::to_string(missing) + ": this show has " +
                                 std::to_string(slides) + (slides == 1 ? " slide." : " slides.");
        QelMessageBox(m_view->GetEditorWindow(), QelUtf8ToUtf16(text).c_str(), nullptr,
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Of the actions from the keys, only this one is sent with parameters; the set is a local that
    // lives until the command has returned.
    if (action == kRuzuActionGoToPage) {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(RuzuPointerEditorImpl::kGoToPageSet));
        ParamSetInt(set, RuzuPointerEditorImpl::kPageItem, target, PARAM_INT32);
        m_view->ExecuteRuzuCommand(action, set.Get());
    } else if (action != kRuzuActionNone) {
        m_view->ExecuteRuzuCommand(action, nullptr);
    }
}

void CZorRuzuDefaultStateEditor::SetCursorObject(std::unique_ptr<CZorRuzuCursor> cursor)
{
    // Being handed the object already held, the method gives up the second claim to it; otherwise
    // the parameter's destructor would delete the cursor still in use.
    if (cursor.get() == m_cursorObject.get()) {
        cursor.release();
        return;
    }
    m_cursorObject = std::move(cursor);
    // The cached handle came from the object just replaced, so it has to be fetched again.
    m_cursor = ObjectCursor();
}

void CZorRuzuDefaultStateEditor::OnZoomChanged()
{
    const auto* image = dynamic_cast<const CZorRuzuZoomImageCursor*>(m_cursorObject.get());
    // Only a zoom image cursor depends on the zoom. The new one is built from the old before
    // SetCursorObject destroys it, so image must not be used after this call.
    if (image && m_view) SetCursorObject(RemakeZoomImageCursor(*image, m_view->GetEditorZoom()));
}

void CZorRuzuDefaultStateEditor::OnMirroredPointer(int kind, POINT pagePoint, int)
{
    // The emphasis works in client pixels, so the page point is converted with this view's own
    // zoom and origin. Other kinds of mirrored pointer event are ignored.
    if (kind == kRuzuMirrorMove && m_view && EmphasisFollows())
        m_emphasis->UpdateEmphasis(RuzuPageToClient(*m_view, pagePoint));
}

void CZorRuzuDefaultStateEditor::OnMirroredKey(int kind, int key, int, int)
{
    if (kind == kRuzuMirrorPress) RunKey(key);
}

void CZorRuzuDefaultStateEditor::Draw(HDC dc, const RECT&)
{
    if (EmphasisFollows()) m_emphasis->DrawEmphasis(dc);
}

void CZorRuzuDefaultStateEditor::OnViewGone()
{
    m_view = nullptr;
}

void CZorRuzuDefaultStateEditor::Reset()
{
    if (m_view) m_view->ShowRuzuToolbar(true);
}

CZorRuzuArrowStateEditor::CZorRuzuArrowStateEditor(IZorRuzuStateEditorView* view,
                                                   std::unique_ptr<CZorRuzuCursor> cursor,
                                                   const std::shared_ptr<RuzuToolSettings>& settings,
                                                   int pointerMode, UINT command, bool visible)
    : CZorRuzuDefaultStateEditor(view, std::move(cursor), settings, command), m_visible(visible)
{
    m_autoHide = CreateArrowAutoHide(view, pointerMode, visible, this);
    // The auto-hide object is given this editor and could call RuzuPointer, which writes
    // m_visible. The flag is therefore set again after the creation and then taken from the object
    // itself, if there is one.
    m_visible = visible;
    if (m_autoHide) m_visible = m_autoHide->IsShown();
    // Runs the arrow's own Reset, which reads m_autoHide and m_visible, so both must be settled
    // first. It also corrects the toolbar that the base constructor has shown unconditionally.
    Reset();
}

int CZorRuzuArrowStateEditor::OnMouseMove(HDC dc, POINT point)
{
    // The auto-hide hears of the move first, so its state is up to date before the base class
    // handles the move.
    if (m_autoHide) m_autoHide->OnPointerMove(point);
    return CZorRuzuDefaultStateEditor::OnMouseMove(dc, point);
}

void CZorRuzuArrowStateEditor::OnTimer(UINT_PTR id)
{
    if (id == kRuzuAutoHideTimer && m_autoHide) m_autoHide->OnAutoHideTimer();
}

HCURSOR CZorRuzuArrowStateEditor::GetCursor()
{
    // A null cursor hides the pointer; m_cursor keeps its value for when it is shown again.
    if (m_autoHide && !m_autoHide->IsShown()) return nullptr;
    return m_cursor;
}

void CZorRuzuArrowStateEditor::Reset()
{
    if (!m_view) return;
    m_view->ShowRuzuToolbar(true);
    const int mode = m_autoHide ? m_autoHide->GetMode() : 1;
    // Mode 0 follows the current visibility, mode 2 hides the toolbar, and other modes show it.
    // Without an auto-hide object the mode counts as 1, so the toolbar stays.
    m_view->ShowRuzuToolbar(mode == 0 ? m_visible : mode != 2);
}

void CZorRuzuArrowStateEditor::RuzuPointer(bool shown)
{
    // Stored before the view is tested, so the state is remembered even when there is no view to
    // update.
    m_visible = shown;
    if (!m_view) return;
    m_view->SetEditorCursor(shown ? m_cursor : nullptr);
    m_view->ShowRuzuToolbar(shown);
}

std::shared_ptr<IZorRuzuModeEditor>
CreateDefaultStateEditor(IZorRuzuStateEditorView* view, std::unique_ptr<CZorRuzuCursor> cursor, UINT command)
{
    CZorRuzuMarker* marker = view ? view->GetEditorMarker() : nullptr;
    // The cursor was passed by value, so on this path it is destroyed with the parameter.
    if (!marker) return nullptr;
    return std::make_shared<CZorRuzuDefaultStateEditor>(view, std::move(cursor), marker->GetToolSettings(),
                                                        command);
}

std::shared_ptr<IZorRuzuModeEditor> CreateArrowStateEditor(IZorRuzuStateEditorView* view,
                                                           std::unique_ptr<CZorRuzuCursor> cursor,
                                                           int pointerMode, UINT command, bool visible)
{
    // A null view and a view without a marker end the same way, with no editor made.
    CZorRuzuMarker* marker = view ? view->GetEditorMarker() : nullptr;
    if (!marker) return nullptr;
    return std::make_shared<CZorRuzuArrowStateEditor>(view, std::move(cursor), marker->GetToolSettings(),
                                                      pointerMode, command, visible);
}

} // namespace Stsa
