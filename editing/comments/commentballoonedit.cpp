/*
 * Keeps a comment's text in a text object that a text editor lays out and edits, and draws it on
 * an off-screen surface the size of the area. An input handler notes the caret's place, lets the
 * editor move the caret or change the text, and ends in CaretMoved or Edited, which measure the
 * caret, scroll to it, restart the blink and mark the surface dirty. The next Paint renders a
 * dirty surface and copies it to the window. Edits call Record before they touch the text, because
 * a history step is a copy of the whole text as it stood. The text object is null when the comment
 * was too long, so methods that work on the text test it first.
 */
#include "editing/comments/commentballoonedit.h"

#include "editing/comments/commentdrawing.h"
#include "platform/ui/window.h"
#include "platform/win/clipboard.h"
#include "platform/win/dc.h"
#include "platform/win/oleclipboard.h"
#include "shape/core/units.h"
#include "shape/form/shape.h"
#include "shape/style/theme.h"
#include "text/edit/textchanger.h"
#include "text/edit/textdrawer.h"
#include "text/edit/texteditcommands.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textsite.h"
#include "text/model/textstring.h"
#include "text/paint/textgdipluspainter.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace {

// At least 1, also for an empty or reversed rectangle, so the surface, the host shape and the text
// frame are not made with a zero or negative size.
LONG Width(const RECT& r)
{
    return std::max<LONG>(1, r.right - r.left);
}

LONG Height(const RECT& r)
{
    return std::max<LONG>(1, r.bottom - r.top);
}

FaceNameTable* Faces()
{
    // Without a font manager there is no table, and CommentFont then leaves the face index of the
    // font as it was constructed.
    CZorTextFontManager* fonts = TextFontManagerObject();
    return fonts ? &fonts->GetFaceNameTable() : nullptr;
}

// The comment font: the balloon's face at its pixel height, in black.
CZorTextFont CommentFont()
{
    CZorTextFont font;
    // The height constant is negated to a positive pixel height and turned into points at 96
    // pixels to the inch: a constant of -16 would give 16 * 72 / 96 = 12 points.
    font.SetSize(float(-ZorComments::kFontHeight) * 72.0f / 96.0f);
    if (FaceNameTable* table = Faces())
        font.SetFaceIndex(WORD(InternFaceName(CQelStringW(ZorComments::kFontFace), *table, FaceTableKey())));
    return font;
}

// The characters of [start, end) of body 0 as a comment keeps them.
std::u16string PlainText(const CZorTextObject& text, int start, int end)
{
    // An empty or reversed range gives an empty string, and the loop also stops at the string's
    // end, so a range that reaches too far is cut rather than read past.
    const CZorTextString* string = text.GetString(0);
    if (!string || end <= start) return {};
    std::u16string out;
    for (int i = start; i < end && i < string->Length(); ++i) {
        const WCHAR c = string->At(i).GetCode();
        // Paragraph marks and line breaks both become a newline, so the difference between them
        // does not survive in the comment.
        out += c == ZorParagraphMark || c == ZorLineBreak ? u'\n' : char16_t(c);
    }
    return out;
}

} // namespace

CZorCommentTextEdit::CZorCommentTextEdit(HWND window, const RECT& area, COLORREF background,
                                         const std::u16string& text, std::function<void()> changed)
    : m_window(window), m_area(area), m_background(background), m_changed(std::move(changed))
{
    // The cairo context draws on the surface and the device context draws through the cairo
    // context, so the three are made in this order and freed in the reverse one.
    const LONG width = Width(area), height = Height(area);
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width), int(height));
    m_cr = cairo_create(m_surface);
    m_dc = QelCreateDeviceContext(m_cr, int(width), int(height));

    // The host shape is measured in shape units while the area is in pixels; both sides are scaled
    // by the units of one pixel so that the shape covers exactly the area.
    const float unitsPerPixel = Qel::Shape::PixelsToUnits(1.0f);
    m_host = Qel::Shape::Shape::CreateInFrame(
        Qel::Shape::OptRectF{1, 0, 0, float(width) * unitsPerPixel, float(height) * unitsPerPixel}, 0);
    m_text = CZorTextObject::Create(Faces(), m_host.get(), nullptr, 0, FaceTableKey());
    if (m_text) {
        // The final mark carries the font the typed text takes.
        const CZorTextBrush black(Qel::Shape::Color::FromRgb(0, 0, 0));
        m_text->GetString()->At(0).SetRunFormat(CommentFont(), black);
        // Lines end at spaces, as Latin text in documents does.
        m_text->GetDocument()->ParagraphAt(0)->ParaData().SetLatinLineBreak(false);
        m_text->GetDrawAttribute()->pixelFrame = RECT{0, 0, width, height};
        // A comment longer than a text holds is not edited here: the
        // balloon leaves it as it stands rather than cut it short.
        if (text.size() >= size_t(ZorMaxBodyLength) ||
            !SetWholeText(*m_text, CQelStringW(text.c_str(), int(text.size()))))
            m_text.reset();
        else
            m_editor.SetTextObject(m_text.get());
    }
    // The editor gets this object as its window and listener, so its questions about size,
    // painter, focus and timer are answered by the methods below. That must stand before the first
    // layout.
    m_editor.SetWindow(this);
    m_editor.SetListener(this);
    Relayout();
    // The caret starts behind the text.
    if (m_text) {
        // The string ends in a final mark that belongs to no comment character, so the last caret
        // place is the length less one: "abc" has length 4 and the caret goes to 3.
        const int last = std::max(0, m_text->GetString()->Length() - 1);
        m_editor.SetCaretPosition(TextPosition(0, WORD(last)), m_editor.CaretHolder(), true);
    }
    // CaretMoved and not Edited: filling in the text at the start is no edit, so the change
    // callback is not told.
    CaretMoved();
}

CZorCommentTextEdit::~CZorCommentTextEdit()
{
    // The timer's callback carries a pointer to this object, so it is stopped before anything is
    // taken down. The editor then lets go of its window and listener, and the drawing objects go
    // from the outermost to the surface they stand on.
    m_blink.Stop();
    m_editor.SetWindow(nullptr);
    m_editor.SetListener(nullptr);
    if (m_dc) QelDeleteDeviceContext(m_dc);
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
}

std::u16string CZorCommentTextEdit::GetText() const
{
    if (!m_text) return {};
    const CZorTextString* string = m_text->GetString(0);
    // The final mark is left out; without the "- 1" the text would come back with a newline more
    // than it was given.
    return PlainText(*m_text, 0, string ? string->Length() - 1 : 0);
}

bool CZorCommentTextEdit::IsCaretShown() const
{
    // The cast only gets at the caret holder from a const method; the caret is read and not
    // changed.
    const CZorTextCaret* caret = const_cast<CZorTextEditor&>(m_editor).CaretHolder().get();
    return caret && caret->visible != 0;
}

// ---- The window of the text

RECT CZorCommentTextEdit::GetClientRect() const
{
    // The area's own coordinates start at 0, 0. Its place in the window is added in Paint and
    // ShowCaretNow and taken off again in ToArea.
    return RECT{0, 0, Width(m_area), Height(m_area)};
}

bool CZorCommentTextEdit::IsVisible() const
{
    return m_window && IsWindowVisible(m_window);
}

void CZorCommentTextEdit::Invalidate(const RECT&)
{
    // The whole area is drawn again at the next paint.
    m_dirty = true;
    // The rectangle asked for is ignored: Render draws the surface as a whole, so the window must
    // repaint the whole area too.
    if (m_window) InvalidateRect(m_window, &m_area, FALSE);
}

void CZorCommentTextEdit::Redraw(int)
{
    Invalidate(GetClientRect());
}

std::unique_ptr<IZorTextPainter> CZorCommentTextEdit::CreatePainter()
{
    return m_dc ? CreateDcTextPainter(m_dc, Faces()) : nullptr;
}

_cairo* CZorCommentTextEdit::CaretSurface()
{
    return m_cr;
}

bool CZorCommentTextEdit::HasFocus() const
{
    return m_focused;
}

UINT_PTR CZorCommentTextEdit::StartTimer(UINT_PTR id, UINT period)
{
    // One timer serves whatever id the editor asks for, so starting it under a second id would not
    // give a second timer. 0 tells the editor that it did not start.
    return m_blink.Start(id, period, &BlinkTick, this) ? id : 0;
}

void CZorCommentTextEdit::StopTimer(UINT_PTR)
{
    m_blink.Stop();
}

void CZorCommentTextEdit::BlinkTick(void* context, UINT_PTR)
{
    auto* self = static_cast<CZorCommentTextEdit*>(context);
    // The phase is turned over before the dirty test, so a render that comes in between draws the
    // caret in the new phase.
    self->m_blinkOn = !self->m_blinkOn;
    // A dirty surface is about to be drawn again from scratch, caret included, so here the window
    // is only asked to paint.
    if (self->m_dirty) {
        if (self->m_window) InvalidateRect(self->m_window, &self->m_area, FALSE);
        return;
    }
    self->ShowCaretNow(self->m_blinkOn);
}

void CZorCommentTextEdit::ShowCaretNow(bool show)
{
    CZorTextCaret* caret = m_editor.CaretHolder().get();
    if (!caret) return;
    // The caret is drawn straight on the surface, without rendering the text again. Without the
    // focus it is taken as hidden whatever the phase says.
    m_editor.RuzuCaret(show && m_focused);
    if (!m_window) return;
    // Where the caret stands (a pixel wider on each side).
    RECT r = caret->DeviceRect(POINT{0, 0}, Width(m_area));
    // Moved from area to window coordinates. A caret from 10 to 11 across, in an area whose left
    // is 5, repaints 14 to 18.
    r = RECT{r.left - 1 + m_area.left, r.top - 1 + m_area.top, r.right + 2 + m_area.left,
             r.bottom + 2 + m_area.top};
    InvalidateRect(m_window, &r, FALSE);
}

void CZorCommentTextEdit::Render()
{
    // Cleared first, so a render that ends early, for lack of a text or a painter, is not tried
    // again until the next Invalidate.
    m_dirty = false;
    if (!m_cr) return;
    cairo_save(m_cr);
    cairo_set_source_rgb(m_cr, double(GetRValue(m_background)) / 255.0,
                         double(GetGValue(m_background)) / 255.0, double(GetBValue(m_background)) / 255.0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    CZorTextCaret* caret = m_editor.CaretHolder().get();
    // The drawing below covers the caret of the last one.
    if (caret) caret->visible = 0;
    // Without a text the area shows the plain background painted above.
    if (!m_text) return;
    std::unique_ptr<IZorTextPainter> painter = CreatePainter();
    if (!painter) return;
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = Qel::Shape::GetDefaultTheme();
    TextDrawColours colours;
    colours.theme = theme.Get();
    DrawTextObject(*m_text, *CZorTextDrawer::Instance(), *painter, &m_editor.Selection(), colours, 0, 0,
                   nullptr, TextSingleColour());
    // The painter is released and the surface flushed before the caret is drawn, so the text
    // drawing is finished and the caret lies on top of it.
    painter.reset();
    cairo_surface_flush(m_surface);
    if (m_focused && m_blinkOn) m_editor.RuzuCaret(true);
}

void CZorCommentTextEdit::Paint(HDC dc)
{
    // Rendering waits until here, so several changes between two paints cost one drawing.
    if (m_dirty) Render();
    cairo_t* target = dc ? QelGetDeviceContextCairo(dc) : nullptr;
    if (!target || !m_surface) return;
    cairo_surface_flush(m_surface);
    cairo_save(target);
    // cairo_paint fills the whole clip, so the clip is set to the area to keep the rest of the
    // balloon untouched. The source offset puts the surface's corner on the area's corner.
    cairo_rectangle(target, m_area.left, m_area.top, Width(m_area), Height(m_area));
    cairo_clip(target);
    cairo_set_source_surface(target, m_surface, m_area.left, m_area.top);
    cairo_paint(target);
    cairo_restore(target);
}

// ---- Layout, caret and history

void CZorCommentTextEdit::Relayout()
{
    if (!m_text) return;
    // The old paragraph layout and the caches are dropped before the editor lays out anew, so that
    // nothing measured for the former text is used again.
    m_text->ClearParagraphSites();
    m_text->ClearCaches(0);
    m_editor.Relayout(1, 1, 0, 0);
}

TextPosition CZorCommentTextEdit::CaretPlace() const
{
    // A trailing caret stands behind the character at its position, so its place is one further:
    // position 4 with trailing set is place 5. Offsets compared or stored elsewhere should come
    // from here, not from the caret's raw position.
    const CZorTextCaret* caret = const_cast<CZorTextEditor&>(m_editor).CaretHolder().get();
    if (!caret) return TextPosition();
    TextPosition at = caret->position;
    if (caret->trailing) at.offset = WORD(at.offset + 1);
    return at;
}

void CZorCommentTextEdit::ScrollCaretIntoView()
{
    // Needs a measured caret, whose y counts from the area's top with the scroll already in it. In
    // an area 60 high, a caret 14 high at y 70 ends at 84, so the scroll grows by 24. Going up, y
    // -10 at scroll 12 gives 2, which is less than the caret's height and becomes 0.
    CZorTextCaret* caret = m_editor.CaretHolder().get();
    if (!caret || !m_text) return;
    const LONG height = Height(m_area);
    LONG scroll = m_scroll;
    // Up to the caret's line; on the first line up to the text's top.
    if (caret->y < 0) scroll += caret->y;
    if (caret->y < 0 && scroll < LONG(caret->height)) scroll = 0;
    if (caret->y + LONG(caret->height) > height) scroll += caret->y + LONG(caret->height) - height;
    scroll = std::max<LONG>(0, scroll);
    if (scroll == m_scroll) return;
    m_scroll = scroll;
    // Scrolling moves the text's frame up by the scroll. The caret was measured against the old
    // frame and has to be measured once more.
    m_text->GetDrawAttribute()->pixelFrame = RECT{0, -m_scroll, Width(m_area), height - m_scroll};
    caret->Invalidate();
    m_editor.MeasureCaret(*caret);
}

void CZorCommentTextEdit::CaretMoved(bool keepGoal)
{
    CZorTextCaret* caret = m_editor.CaretHolder().get();
    if (!caret) return;
    // Kept before the caret is measured, so that Up and Down can put it back: moving through a
    // short line then returns to the old column on the next long one.
    const LONG goalX = caret->goalX;
    caret->Invalidate();
    m_editor.MeasureCaret(*caret);
    ScrollCaretIntoView();
    caret->goalX = keepGoal ? goalX : caret->x;
    caret->goalY = caret->y;
    // A moved caret shows at once, the blink starting over.
    m_blinkOn = true;
    if (m_focused)
        m_blink.Start(CZorTextEditor::kBlinkTimerId, CZorTextEditor::kBlinkPeriod, &BlinkTick, this);
    Invalidate(GetClientRect());
}

void CZorCommentTextEdit::Edited()
{
    // The callback comes last, when caret and scroll are settled, so it can read the text through
    // GetText.
    CaretMoved();
    if (m_changed) m_changed();
}

CZorCommentTextEdit::Step CZorCommentTextEdit::Snapshot() const
{
    // Each step holds a full copy of the text object, formats included. Without a text the step
    // stays empty and Restore passes over it.
    Step step;
    if (m_text) step.text = std::make_unique<CZorTextObject>(*m_text);
    step.caret = CaretPlace();
    return step;
}

void CZorCommentTextEdit::Restore(Step& step)
{
    if (!m_text || !step.text) return;
    // The contents are swapped and the object stays, because the editor holds a pointer to it. The
    // frame is then set for the current scroll, and the selection is cleared since its offsets
    // belong to the text that was replaced.
    CZorTextObject::SwapContents(*m_text, *step.text);
    m_text->GetDrawAttribute()->pixelFrame = RECT{0, -m_scroll, Width(m_area), Height(m_area) - m_scroll};
    m_editor.Selection().Clear();
    Relayout();
    m_editor.SetCaretPosition(step.caret, m_editor.CaretHolder(), true);
    // Ends the typed word, so a character typed after an undo opens a step of its own and thereby
    // clears the redo list.
    m_typing = false;
    Edited();
}

void CZorCommentTextEdit::Record(bool typing, WCHAR typed)
{
    // A typed word is one step: typing goes on in the step it began, and a
    // character after a space begins the next one.
    const bool goesOn = typing && m_typing && !(m_lastTyped == u' ' && typed != u' ');
    m_typing = typing;
    m_lastTyped = typed;
    if (goesOn) return;
    // The snapshot must be taken before the edit. A new step also drops the redo list, whose texts
    // no longer follow from this one.
    m_undo.push_back(Snapshot());
    m_redo.clear();
}

bool CZorCommentTextEdit::TakeStep(std::vector<Step>& from, std::vector<Step>& to)
{
    if (from.empty()) return false;
    // The present text is kept before Restore replaces it. The step is taken off its list before
    // Restore as well, because Restore runs the change callback and both lists should be settled
    // by then.
    to.push_back(Snapshot());
    Step step = std::move(from.back());
    from.pop_back();
    Restore(step);
    return true;
}

bool CZorCommentTextEdit::Undo()
{
    return TakeStep(m_undo, m_redo);
}

bool CZorCommentTextEdit::Redo()
{
    return TakeStep(m_redo, m_undo);
}

void CZorCommentTextEdit::BeginOutsideEdit()
{
    Record(false, 0);
}

void CZorCommentTextEdit::EndOutsideEdit()
{
    // Measures the caret and reports the change, but does not lay out the text; Refresh does that.
    Edited();
}

void CZorCommentTextEdit::Refresh()
{
    // Neither records a step nor calls the change callback.
    Relayout();
    CaretMoved();
}

// ---- Selection and clipboard

bool CZorCommentTextEdit::HasSelection() const
{
    // A selection whose start and end coincide counts as none.
    TextRange range;
    return const_cast<CZorTextEditor&>(m_editor).Selection().Get(ZorSelectionKind::Text, range) &&
           range.start != range.end;
}

std::u16string CZorCommentTextEdit::SelectedText() const
{
    TextRange range;
    if (!m_text || !const_cast<CZorTextEditor&>(m_editor).Selection().Get(ZorSelectionKind::Text, range))
        return {};
    return PlainText(*m_text, range.start.offset, range.end.offset);
}

std::unique_ptr<CZorTextObject> CZorCommentTextEdit::CopySelectedText() const
{
    TextRange range;
    if (!m_text || !HasSelection() ||
        !const_cast<CZorTextEditor&>(m_editor).Selection().Get(ZorSelectionKind::Text, range))
        return nullptr;
    // The part behind the selection goes first, so the start offset still holds for the second
    // deletion. With "cd" selected in "abcdef", removing 4 to 6 leaves "abcd" and removing 0 to 2
    // leaves "cd". The final mark stays in the copy.
    auto copy = std::make_unique<CZorTextObject>(*m_text);
    const int last = copy->GetString()->Length() - 1;
    DeleteInBody(*copy, 0, range.end.offset, last, true, nullptr);
    DeleteInBody(*copy, 0, 0, range.start.offset, true, nullptr);
    return copy;
}

void CZorCommentTextEdit::SelectAll()
{
    if (!m_text) return;
    // The final mark is not selected, and an empty text gets no selection at all.
    const int last = m_text->GetString()->Length() - 1;
    m_editor.Selection().Remove(ZorSelectionKind::Text);
    if (last > 0) {
        m_editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
        m_editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, WORD(last)));
    }
    m_editor.SetCaretPosition(TextPosition(0, WORD(last)), m_editor.CaretHolder(), true);
    m_typing = false;
    CaretMoved();
}

bool CZorCommentTextEdit::CopyToClipboard()
{
    const std::u16string text = SelectedText();
    // Tested before the clipboard is opened and emptied, so copying without a selection leaves its
    // contents alone.
    if (text.empty() || !OpenClipboard(nullptr)) return false;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return false;
    }
    // Two bytes for each UTF-16 unit and two for the closing null: "abc" takes 8. SetClipboardData
    // requires movable memory.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * text.size() + 2);
    if (!block) {
        CloseClipboard();
        return false;
    }
    std::memcpy(GlobalLock(block), text.c_str(), 2 * text.size() + 2);
    GlobalUnlock(block);
    // The clipboard takes the block only when it takes the text.
    const bool copied = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!copied) GlobalFree(block);
    CloseClipboard();
    return copied;
}

void CZorCommentTextEdit::Copy()
{
    CopyToClipboard();
}

void CZorCommentTextEdit::Cut()
{
    // Inserting an empty string over the selection deletes it. When the copy fails the text stays,
    // so nothing is lost.
    if (CopyToClipboard()) InsertString(u"");
}

bool CZorCommentTextEdit::InsertString(const std::u16string& text)
{
    // An empty string is an edit only when there is a selection to take out; otherwise no step is
    // recorded.
    if (!m_text || (text.empty() && !HasSelection())) return false;
    Record(false, 0);
    if (!InsertTextAtCaret(m_editor, CQelStringW(text.c_str(), int(text.size())))) return false;
    m_editor.Selection().Remove(ZorSelectionKind::Text);
    Edited();
    return true;
}

bool CZorCommentTextEdit::InsertText(const CZorTextObject& text)
{
    if (!m_text || !text.GetString(0)) return false;
    Record(false, 0);
    if (HasSelection()) InsertTextAtCaret(m_editor, CQelStringW());
    m_editor.Selection().Remove(ZorSelectionKind::Text);
    // Read after the selection is deleted, since that deletion moves the caret.
    const TextPosition at = CaretPlace();
    const int length = text.GetString(0)->Length() - 1;
    if (!MoveTextIntoBody(text, *m_text, 0, at.offset)) return false;
    Relayout();
    // The caret goes behind what was inserted, the inserted text's final mark not counted: a text
    // of length 4 put in at 5 leaves the caret at 8.
    m_editor.SetCaretPosition(TextPosition(0, WORD(at.offset + std::max(length, 0))), m_editor.CaretHolder(),
                              true);
    Edited();
    return true;
}

// ---- Input

POINT CZorCommentTextEdit::ToArea(POINT point) const
{
    // The scroll is not added, because the text's frame is already shifted by it.
    return POINT{point.x - m_area.left, point.y - m_area.top};
}

void CZorCommentTextEdit::MoveCaret(TextPosition before, bool extend)
{
    // Called once the caret has moved: the argument is the place it left, and the new place is
    // read from the caret.
    const TextPosition now = CaretPlace();
    CZorTextSelection& selection = m_editor.Selection();
    if (extend) {
        // The anchor is set when a selection begins and kept while it grows. From place 3,
        // Shift+Right twice selects 3 to 4 and then 3 to 5; going back to 3 leaves no selection.
        if (!selection.Has(ZorSelectionKind::Text)) m_anchor = before;
        selection.Remove(ZorSelectionKind::Text);
        if (!(m_anchor == now)) {
            selection.SetStart(ZorSelectionKind::Text, m_anchor);
            selection.SetEnd(ZorSelectionKind::Text, now);
        }
    } else {
        selection.Remove(ZorSelectionKind::Text);
    }
    m_typing = false;
}

void CZorCommentTextEdit::OnChar(WCHAR c)
{
    // Backspace, Escape and the Ctrl+letter keys also arrive as characters below 0x20 and must not
    // end up in the text. Tab is dropped with them; Return passes.
    if (!m_text || (c < 0x20 && c != u'\r') || c == 0x7F) return;
    // Return is recorded as a space, so the first character of the new line opens a new step.
    Record(true, c == u'\r' ? u' ' : c);
    const char16_t typed = c == u'\r' ? u'\n' : char16_t(c);
    if (!InsertTextAtCaret(m_editor, CQelStringW(&typed, 1))) return;
    m_editor.Selection().Remove(ZorSelectionKind::Text);
    Edited();
}

bool CZorCommentTextEdit::OnKeyDown(WPARAM key, bool shift, bool control)
{
    CZorTextCaret* caret = m_editor.CaretHolder().get();
    if (!m_text || !caret) return false;
    const TextPosition before = CaretPlace();
    const int last = m_text->GetString()->Length() - 1;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
        TextRange range;
        if (!shift && HasSelection() && m_editor.Selection().Get(ZorSelectionKind::Text, range)) {
            // The selection goes; the caret stands at its side.
            m_editor.SetCaretPosition(key == VK_LEFT ? range.start : range.end, m_editor.CaretHolder(), true);
        } else {
            // A trailing caret is first turned into the same place without the flag, so the step
            // starts from where the caret is seen.
            if (caret->trailing) {
                caret->position.offset = WORD(caret->position.offset + 1);
                caret->trailing = 0;
            }
            caret->Step(key == VK_LEFT, control, false, &m_text->GetDocument()->RangeDatas());
            caret->UpdateTypingFormat();
        }
        MoveCaret(before, shift);
        CaretMoved();
        return true;
    }
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END: {
        // A point on the line above or below at the goal column, or at the
        // line's start or end.
        caret->Invalidate();
        // The point below is worked out from the caret's y and height, so they must be up to date.
        m_editor.MeasureCaret(*caret);
        const bool vertical = key == VK_UP || key == VK_DOWN;
        // 32000 lies far to the right of the line, so End lands on the line's last place.
        const LONG x = vertical ? caret->goalX : key == VK_HOME ? 0 : 32000;
        // Two pixels beyond the caret's edge reach the next line. With y 28 and height 14, Up aims
        // at 26, Down at 44, and Home and End at the middle, 35.
        const LONG y = key == VK_UP     ? caret->y - 2
                       : key == VK_DOWN ? caret->y + LONG(caret->height) + 2
                                        : caret->y + LONG(caret->height) / 2;
        // The text's top stands at minus the scroll. On the first line, unscrolled, Up aims at -2
        // and stops; scrolled by 14 with the caret at 0, -2 is still inside the text and the caret
        // moves. The key counts as taken either way.
        if (vertical && (y < -m_scroll ||
                         (key == VK_DOWN && caret->y + LONG(caret->height) >=
                                                LONG(m_text->GetDocumentSite()->extentBottom) - m_scroll)))
            return true; // no line there
        m_editor.CaretFromPoint(POINT{x, y});
        MoveCaret(before, shift);
        CaretMoved(vertical);
        return true;
    }
    case VK_BACK:
    case VK_DELETE: {
        if (HasSelection()) {
            InsertString(u"");
            return true;
        }
        m_editor.Selection().Remove(ZorSelectionKind::Text);
        const int at = before.offset;
        const int start = key == VK_BACK ? at - 1 : at;
        // Backspace at the start gives -1. Delete at the end would reach the final mark, which
        // must stay: in "abc" at place 3, 4 is greater than 3.
        if (start < 0 || start + 1 > last) return true;
        // Not typing, so each Backspace or Delete is a step of its own and ends the typed word.
        Record(false, 0);
        DeleteInBody(*m_text, 0, start, start + 1, true, nullptr);
        Relayout();
        m_editor.SetCaretPosition(TextPosition(0, WORD(start)), m_editor.CaretHolder(), true);
        Edited();
        return true;
    }
    default:
        return false;
    }
}

void CZorCommentTextEdit::OnButtonDown(POINT point, bool extend)
{
    if (!m_text) return;
    const TextPosition before = CaretPlace();
    m_editor.CaretFromPoint(ToArea(point));
    MoveCaret(before, extend);
    // A plain click becomes the fixed end of a drag that may follow. With extend, MoveCaret has
    // set or kept the anchor, and the drag goes on from there.
    if (!extend) m_anchor = CaretPlace();
    m_dragging = true;
    CaretMoved();
}

void CZorCommentTextEdit::OnMouseMove(POINT point)
{
    if (!m_dragging || !m_text) return;
    m_editor.CaretFromPoint(ToArea(point));
    const TextPosition now = CaretPlace();
    CZorTextSelection& selection = m_editor.Selection();
    // The selection is built anew from the fixed anchor on each move, so dragging back over the
    // anchor turns it round and returning to the anchor empties it.
    selection.Remove(ZorSelectionKind::Text);
    if (!(m_anchor == now)) {
        selection.SetStart(ZorSelectionKind::Text, m_anchor);
        selection.SetEnd(ZorSelectionKind::Text, now);
    }
    CaretMoved();
}

void CZorCommentTextEdit::OnButtonUp()
{
    m_dragging = false;
}

void CZorCommentTextEdit::OnFocus(bool focused)
{
    // Set before the repaint is asked for, since Render draws the caret only with the focus;
    // losing the focus thus removes it. The selection stays.
    m_focused = focused;
    m_blinkOn = true;
    if (focused)
        m_blink.Start(CZorTextEditor::kBlinkTimerId, CZorTextEditor::kBlinkPeriod, &BlinkTick, this);
    else
        m_blink.Stop();
    Invalidate(GetClientRect());
}
