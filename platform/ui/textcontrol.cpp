/*
 * Keeps the text, selection, list and undo history of an edit, combo or multiline control, and
 * mirrors them into a toolkit widget while there is one. The control's own fields are changed
 * first and then pushed, so it also works without a widget. Changes by the program (SetText,
 * SetCurSel) are pushed without a call to the sink; the user's actions (Type, Key, ChooseEntry,
 * paste, undo) are reported to it. The committed text is what Escape brings back in the
 * single-line kinds; the program's text, a chosen entry and Return set it.
 */
#include "platform/ui/textcontrol.h"

#include "platform/base/convert.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/clipboard.h"
#include "platform/win/message.h"
#include "platform/win/oleclipboard.h"

#include <glib.h>
#include <langinfo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace QelTextControlImpl {

// Folds A to Z only; other letters keep their case, so list searches and font sorting tell
// accented capitals from small letters.
std::u16string Lower(const std::u16string& text)
{
    std::u16string out = text;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

// The user's changes kept for undo; the oldest go first.
constexpr size_t kUndoSteps = 100;

bool EndsTypingRun(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// Where the caret stands in to after the change from from: behind the part
// of to that differs.
int CaretAfterChange(const std::u16string& from, const std::u16string& to)
{
    // From "abd" to "abcd" the common head is 2 and the common tail 1, so the caret is 4 - 1 = 3,
    // behind the "c". The tail may not reach into the head: from "aa" to "aaa" the head is 2, the
    // tail 0 and the caret 3.
    size_t head = 0;
    while (head < from.size() && head < to.size() && from[head] == to[head])
        ++head;
    size_t tail = 0;
    while (tail < from.size() - head && tail < to.size() - head &&
           from[from.size() - 1 - tail] == to[to.size() - 1 - tail])
        ++tail;
    return int(to.size() - tail);
}

} // namespace QelTextControlImpl

CQelTextControl::CQelTextControl(QelTextControlKind kind, IQelTextControlSink* sink)
    : m_kind(kind), m_sink(sink)
{}

CQelTextControl::~CQelTextControl()
{
    DropWidget();
}

void CQelTextControl::MakeWidget()
{
    // Needs a host window and does nothing when a widget exists. Without a toolkit the control
    // stays widgetless and the later pushes return at once.
    if (m_widget || !m_host) return;
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->MakeTextControlWidget(*this);
}

void CQelTextControl::DropWidget()
{
    if (!m_widget) return;
    QelUiWidgetToolkit()->DropTextControlWidget(*this);
}

void CQelTextControl::PlaceWidget()
{
    if (!m_widget) return;
    QelUiWidgetToolkit()->PlaceTextControlWidget(*this);
}

void CQelTextControl::PushText()
{
    if (!m_textWidget) return;
    QelUiWidgetToolkit()->PushTextControlText(*this);
}

void CQelTextControl::PushList()
{
    if (m_kind != QelTextControlKind::Combo || !m_widget) return;
    QelUiWidgetToolkit()->PushTextControlList(*this);
}

void CQelTextControl::SetHost(HWND host)
{
    if (host == m_host) return;
    // The widget is dropped while m_host still names the old window, then the sink hears of the
    // lost focus, and only then is a widget made for the new host.
    DropWidget();
    if (m_focus) Focus(false);
    m_host = host;
    MakeWidget();
}

void CQelTextControl::SetRect(const RECT& rect)
{
    m_rect = rect;
    PlaceWidget();
}

void CQelTextControl::Show(bool show)
{
    if (m_shown == show) return;
    m_shown = show;
    // Focus is given up before the widget is hidden, so the keyboard goes back to the host window
    // and not to a hidden box.
    if (!show && m_focus) KillFocus();
    PlaceWidget();
}

void CQelTextControl::Enable(bool enable)
{
    m_enabled = enable;
    if (!enable && m_focus) KillFocus();
    if (m_widget) QelUiWidgetToolkit()->EnableTextControlWidget(*this);
}

void CQelTextControl::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_textWidget) QelUiWidgetToolkit()->SetTextControlReadOnly(*this);
}

void CQelTextControl::SetScrollBar(bool shown)
{
    m_scrollBar = shown;
    if (m_kind != QelTextControlKind::Multiline || !m_widget) return;
    QelUiWidgetToolkit()->SetTextControlScrollBar(*this);
}

void CQelTextControl::SetBackground(COLORREF color)
{
    m_background = color;
    if (m_kind != QelTextControlKind::Multiline || !m_textWidget) return;
    QelUiWidgetToolkit()->SetTextControlBackground(*this);
}

namespace QelTextControlImpl {

// The spin arrows' column and the unit button, in pixels.
constexpr int kSpinArrowsWidth = 16;
constexpr int kUnitButtonWidth = 30;

} // namespace QelTextControlImpl

void CQelTextControl::SetSpinButtons(bool shown)
{
    if (m_kind != QelTextControlKind::Combo || m_spin == shown) return;
    m_spin = shown;
    // The widgets are made again with or without the buttons.
    if (m_widget) {
        // Read before the drop, because losing the widget may clear m_focus; the new widget gets
        // the focus back afterwards.
        const bool focus = m_focus;
        DropWidget();
        MakeWidget();
        if (focus) SetFocus();
    }
}

void CQelTextControl::SetUnitLabel(const std::u16string& label)
{
    if (m_unitLabel == label) return;
    const bool hadButton = !m_unitLabel.empty();
    m_unitLabel = label;
    if (!m_spin || !m_widget) return;
    // Only a button that appears or goes needs new widgets; a label changing from one text to
    // another is pushed into the existing ones.
    if (hadButton != !label.empty()) {
        DropWidget();
        MakeWidget();
    } else {
        PushText();
    }
}

int CQelTextControl::GetSpinButtonsWidth() const
{
    using namespace QelTextControlImpl;
    if (!m_spin) return 0;
    const int width = kSpinArrowsWidth + (m_unitLabel.empty() ? 0 : kUnitButtonWidth);
    // A narrow control keeps at least half its width for the box.
    return std::min(width, int(m_rect.right - m_rect.left) / 2);
}

bool CQelTextControl::PressSpin(int delta)
{
    // Any delta becomes a single step by its sign, so 120 counts as 1. The answer is the sink's
    // own.
    if (!m_spin || !m_enabled || !m_sink || delta == 0) return false;
    return m_sink->OnTextStep(delta > 0 ? 1 : -1);
}

bool CQelTextControl::PressUnitButton()
{
    if (!m_spin || m_unitLabel.empty() || !m_enabled || !m_sink) return false;
    m_sink->OnUnitButton();
    return true;
}

void CQelTextControl::SetText(const std::u16string& text)
{
    m_committed = text;
    // The program's text starts the history afresh.
    m_undo.clear();
    m_redo.clear();
    m_typing = false;
    ReplaceText(text);
}

void CQelTextControl::ReplaceText(const std::u16string& text)
{
    m_text = text;
    m_selStart = m_selEnd = int(m_text.size());
    PushText();
}

void CQelTextControl::SetSel(int start, int end)
{
    const int length = int(m_text.size());
    // The end is settled first because the start is clamped against it. In a text of 10 units (0,
    // -1) selects everything, and (5, 2) becomes an empty selection at 2.
    if (end < 0 || end > length) end = length;
    start = std::clamp(start, 0, end);
    m_selStart = start;
    m_selEnd = end;
    if (!m_textWidget) return;
    QelUiWidgetToolkit()->SetTextControlSelection(*this);
}

void CQelTextControl::GetSel(int* start, int* end) const
{
    // The stored values are the answer without a text widget and for multiline controls; for the
    // other kinds the widget is asked and may overwrite them.
    if (start) *start = m_selStart;
    if (end) *end = m_selEnd;
    if (!m_textWidget || m_kind == QelTextControlKind::Multiline) return;
    QelUiWidgetToolkit()->GetTextControlSelection(*this, start, end);
}

void CQelTextControl::SetImageStrip(HBITMAP strip, int width)
{
    m_imageStrip = strip;
    m_imageWidth = strip ? std::max(width, 1) : 0;
    PushList();
}

bool CQelTextControl::SetEntryImage(int index, int image)
{
    if (index < 0 || index >= int(m_entryImages.size())) return false;
    m_entryImages[size_t(index)] = image;
    if (m_widget && m_kind == QelTextControlKind::Combo) QelUiWidgetToolkit()->PushTextControlList(*this);
    return true;
}

int CQelTextControl::GetEntryImage(int index) const
{
    return index >= 0 && index < int(m_entryImages.size()) ? m_entryImages[size_t(index)] : -1;
}

void CQelTextControl::SetEditImage(int image)
{
    if (image == m_editImage) return;
    m_editImage = image;
    PushList();
}

int CQelTextControl::InsertString(int index, const std::u16string& text, int image)
{
    // An index out of range appends, and the index really used is returned. Entries and their
    // images are inserted together, so both lists keep the same length and one index serves both.
    if (index < 0 || index > int(m_entries.size())) index = int(m_entries.size());
    m_entries.insert(m_entries.begin() + index, text);
    m_entryImages.insert(m_entryImages.begin() + index, image);
    // Keeps the same entry selected: with entry 2 selected, an insertion at 2 makes it 3. No
    // selection (-1) is never moved, since index is at least 0 here.
    if (m_curSel >= index) ++m_curSel;
    if (m_widget && m_kind == QelTextControlKind::Combo) {
        ++m_pushing;
        QelUiWidgetToolkit()->InsertTextControlEntry(*this, index);
        --m_pushing;
    }
    return index;
}

bool CQelTextControl::DeleteString(int index)
{
    if (index < 0 || index >= int(m_entries.size())) return false;
    m_entries.erase(m_entries.begin() + index);
    m_entryImages.erase(m_entryImages.begin() + index);
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    if (m_widget && m_kind == QelTextControlKind::Combo) {
        ++m_pushing;
        QelUiWidgetToolkit()->RemoveTextControlEntry(*this, index);
        --m_pushing;
        // Deleting an entry leaves m_text alone, even when it was the selected one, so the box is
        // given that text again.
        PushText();
    }
    return true;
}

void CQelTextControl::ResetContent()
{
    m_entries.clear();
    m_entryImages.clear();
    m_curSel = -1;
    PushList();
}

std::u16string CQelTextControl::GetString(int index) const
{
    if (index < 0 || index >= int(m_entries.size())) return {};
    return m_entries[size_t(index)];
}

int CQelTextControl::FindStringExact(int start, const std::u16string& text) const
{
    const std::u16string wanted = QelTextControlImpl::Lower(text);
    const int count = int(m_entries.size());
    // The search begins behind start, so -1 covers the whole list and 2 looks at entry 3 first. It
    // does not wrap round to the beginning.
    for (int i = std::max(start + 1, 0); i < count; ++i)
        if (QelTextControlImpl::Lower(m_entries[size_t(i)]) == wanted) return i;
    return -1;
}

bool CQelTextControl::SetCurSel(int index)
{
    // -1 is allowed and clears the selection while the text stays. A real entry also becomes the
    // committed text; unlike in ChooseEntry the sink is not told.
    if (index < -1 || index >= int(m_entries.size())) return false;
    m_curSel = index;
    if (index >= 0) {
        m_committed = m_entries[size_t(index)];
        m_text = m_committed;
    }
    if (m_widget && m_kind == QelTextControlKind::Combo) {
        ++m_pushing;
        QelUiWidgetToolkit()->SetTextControlActive(*this);
        --m_pushing;
    }
    PushText();
    return true;
}

bool CQelTextControl::IsDroppedDown() const
{
    if (!m_widget || m_kind != QelTextControlKind::Combo) return false;
    return QelUiWidgetToolkit()->IsTextControlDroppedDown(*this);
}

void CQelTextControl::SetFocus()
{
    if (!m_enabled) return;
    if (m_textWidget && m_shown) {
        QelUiWidgetToolkit()->FocusTextControl(*this);
        // A window that is not the active one reports no focus-in: the
        // control counts as focused anyway.
        if (!m_focus) Focus(true);
        return;
    }
    Focus(true);
}

void CQelTextControl::KillFocus()
{
    // Moving the focus to the host may already report the loss through Focus; the check after it
    // covers the cases where it did not, so the sink hears of it once.
    if (m_host && m_textWidget) (void)QelFocusWindowArea(m_host);
    if (m_focus) Focus(false);
}

// Stores the text before a change as an undo step, unless the change carries on a typing run.
// Typing "to be" makes two steps: "t" opens the first, "o" and the space join it, the space closes
// it, and "b" opens the second. Deletions and changes of several units each make their own step.
void CQelTextControl::NoteUserChange(const std::u16string& before, const std::u16string& after)
{
    using namespace QelTextControlImpl;
    // One character typed next to the run before it continues its step.
    bool continues = false;
    bool breaks = true;
    if (after.size() == before.size() + 1) {
        size_t at = 0;
        while (at < before.size() && before[at] == after[at])
            ++at;
        // True only for one unit inserted at one place: the rest of the old text must equal the
        // new text behind that unit. "ac" to "abc" passes with at = 1; "ac" to "xyz" fails.
        if (before.compare(at, std::u16string::npos, after, at + 1, std::u16string::npos) == 0) {
            continues = m_typing && !m_undo.empty() && int(at) == m_typingEnd;
            breaks = EndsTypingRun(after[at]);
            m_typingEnd = int(at) + 1;
        }
    }
    if (!continues) {
        // The caret is the one for the old text, where undo will put it: going from "abcd" back to
        // "abd" gives 2.
        m_undo.push_back(TextState{before, CaretAfterChange(after, before), CaretAfterChange(after, before)});
        if (m_undo.size() > kUndoSteps) m_undo.erase(m_undo.begin());
    }
    m_typing = !breaks;
    // A new change makes the undone ones unreachable. Undo and Redo do not pass through here, so
    // stepping back and forth keeps both lists.
    m_redo.clear();
}

void CQelTextControl::RestoreState(const std::u16string& text, int selStart, int selEnd)
{
    // Ends the typing run, so the next character typed opens a step of its own. The text is set
    // before the selection, because SetSel clamps to the current length.
    m_typing = false;
    m_text = text;
    PushText();
    SetSel(selStart, selEnd);
    if (m_sink) m_sink->OnTextEdited();
}

bool CQelTextControl::Undo()
{
    if (!CanUndo()) return false;
    const TextState state = std::move(m_undo.back());
    m_undo.pop_back();
    // The current text goes to the other list with the caret behind the part that differs, so a
    // redo shows where the change was.
    const int caret = QelTextControlImpl::CaretAfterChange(state.text, m_text);
    m_redo.push_back(TextState{m_text, caret, caret});
    RestoreState(state.text, state.selStart, state.selEnd);
    return true;
}

bool CQelTextControl::Redo()
{
    if (!CanRedo()) return false;
    const TextState state = std::move(m_redo.back());
    m_redo.pop_back();
    const int caret = QelTextControlImpl::CaretAfterChange(state.text, m_text);
    m_undo.push_back(TextState{m_text, caret, caret});
    RestoreState(state.text, state.selStart, state.selEnd);
    return true;
}

void CQelTextControl::CopySelection()
{
    const int start = std::clamp(m_selStart, 0, int(m_text.size()));
    const int end = std::clamp(m_selEnd, start, int(m_text.size()));
    // An empty selection returns before the clipboard is opened, so its content survives.
    if (start == end || !OpenClipboard(nullptr)) return;
    const std::u16string selected = m_text.substr(size_t(start), size_t(end - start));
    if (EmptyClipboard()) {
        // Two bytes for each unit and two for the closing zero, which c_str() supplies.
        const size_t bytes = 2 * selected.size() + 2;
        if (HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, bytes)) {
            if (void* at = GlobalLock(block)) {
                std::memcpy(at, selected.c_str(), bytes);
                GlobalUnlock(block);
            }
            // The clipboard takes the block only when it takes the text.
            if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        }
    }
    CloseClipboard();
}

void CQelTextControl::PasteText(const std::u16string& text)
{
    const int start = std::clamp(m_selStart, 0, int(m_text.size()));
    const int end = std::clamp(m_selEnd, start, int(m_text.size()));
    const std::u16string before = m_text;
    std::u16string after = m_text;
    after.replace(size_t(start), size_t(end - start), text);
    if (after == before) return;
    // Cleared on both sides of the note: before, so that one pasted character does not join the
    // typing run in front of it; after, so that the next typed one does not join the paste.
    m_typing = false;
    NoteUserChange(before, after);
    m_typing = false;
    m_text = after;
    PushText();
    m_selStart = m_selEnd = start + int(text.size());
    if (m_curSel >= 0) m_curSel = -1;
    if (m_sink) m_sink->OnTextEdited();
}

void CQelTextControl::Cut()
{
    if (m_readOnly) return;
    m_typing = false;
    if (m_textWidget) {
        // The last argument picks the action: 0 cuts, 1 copies and 2 pastes.
        QelUiWidgetToolkit()->TextControlClipboard(*this, 0);
        return;
    }
    CopySelection();
    if (m_selStart != m_selEnd) PasteText(std::u16string());
}

void CQelTextControl::Copy()
{
    if (m_textWidget) {
        QelUiWidgetToolkit()->TextControlClipboard(*this, 1);
        return;
    }
    CopySelection();
}

void CQelTextControl::Paste()
{
    if (m_readOnly) return;
    m_typing = false;
    if (m_textWidget) {
        QelUiWidgetToolkit()->TextControlClipboard(*this, 2);
        return;
    }
    if (!OpenClipboard(nullptr)) return;
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        const SIZE_T bytes = GlobalSize(block);
        if (const auto* at = static_cast<const char16_t*>(GlobalLock(block))) {
            // The block's text ends at its first zero or at its end.
            const size_t units = size_t(bytes / 2);
            size_t length = 0;
            while (length < units && at[length])
                ++length;
            text.assign(at, length);
            GlobalUnlock(block);
        }
    }
    // Closed before PasteText runs, so the sink is not called while the clipboard is still open.
    CloseClipboard();
    if (!text.empty()) PasteText(text);
}

// Takes the whole new text, not just the characters added. The history is noted while m_text still
// holds the old one.
void CQelTextControl::Type(const std::u16string& text)
{
    if (m_readOnly) return;
    if (text != m_text) NoteUserChange(m_text, text);
    m_text = text;
    m_selStart = m_selEnd = int(m_text.size());
    // Text typed by a caller (not by the widget) shows in the widget too.
    if (!m_fromWidget) PushText();
    // Typing leaves the list's selection.
    if (m_curSel >= 0 && (m_curSel >= int(m_entries.size()) || m_entries[size_t(m_curSel)] != m_text))
        m_curSel = -1;
    if (m_sink) m_sink->OnTextEdited();
}

// True means the key was used. The stepping keys pass on the sink's answer and are unused without
// a sink; Up and Page Up step upwards, the page keys by ten.
bool CQelTextControl::Key(int virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN:
        if (m_kind == QelTextControlKind::Multiline) return false;
        // The text is committed before the focus goes, so a sink told of the lost focus already
        // finds the new committed text; OnTextCommit follows last.
        m_committed = m_text;
        KillFocus();
        if (m_sink) m_sink->OnTextCommit();
        return true;
    case VK_ESCAPE:
        if (m_kind == QelTextControlKind::Multiline) {
            // The sink may destroy the control: nothing of it is touched
            // after.
            if (m_sink) m_sink->OnTextEscape();
            return true;
        }
        // Puts back the committed text before the focus goes, so the sink sees the restored text
        // in both of its calls.
        ReplaceText(m_committed);
        KillFocus();
        if (m_sink) m_sink->OnTextRevert();
        return true;
    case VK_UP:
        if (m_kind == QelTextControlKind::Multiline) return false;
        return m_sink && m_sink->OnTextStep(1);
    case VK_DOWN:
        return m_sink && m_sink->OnTextStep(-1);
    case VK_PRIOR:
        return m_sink && m_sink->OnTextStep(10);
    case VK_NEXT:
        return m_sink && m_sink->OnTextStep(-10);
    default:
        return false;
    }
}

// The user's pick from the list: it commits at once and tells the sink, without waiting for
// Return.
void CQelTextControl::ChooseEntry(int index)
{
    if (index < 0 || index >= int(m_entries.size())) return;
    m_curSel = index;
    m_committed = m_entries[size_t(index)];
    m_text = m_committed;
    PushText();
    if (m_sink) m_sink->OnTextCommit();
}

void CQelTextControl::DropDown(bool shown)
{
    if (m_sink) m_sink->OnTextDropDown(shown);
}

void CQelTextControl::Focus(bool focus)
{
    // Repeated reports of the same state end here, so the widget, SetFocus and KillFocus may all
    // report one change.
    if (m_focus == focus) return;
    m_focus = focus;
    if (m_sink) m_sink->OnTextFocus(focus);
}

std::vector<std::u16string> QelListFontFamilies()
{
    std::vector<std::u16string> names;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (!map) return names;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    for (int i = 0; i < count; ++i)
        if (const char* name = pango_font_family_get_name(families[i])) names.push_back(QelUtf8ToUtf16(name));
    // Frees only the array; the families belong to the font map.
    g_free(families);
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return QelTextControlImpl::Lower(a) < QelTextControlImpl::Lower(b);
    });
    // unique drops only neighbours, so it relies on the sort using the same folded names: "Arial"
    // and "ARIAL" stand side by side and one of them stays.
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::u16string& a, const std::u16string& b) {
                                return QelTextControlImpl::Lower(a) == QelTextControlImpl::Lower(b);
                            }),
                names.end());
    return names;
}

double QelGetScreenDpi()
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    const double dpi = toolkit ? toolkit->GetScreenDpi() : -1.0;
    // 96 stands in when there is no toolkit or it reports no positive value, so callers can divide
    // by the result.
    return dpi > 0.0 ? dpi : 96.0;
}

bool QelLocaleMeasuresInInches()
{
    // glibc's measurement item: its first byte is 1 for metric, 2 for US.
    const char* measurement = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
    return measurement && measurement[0] == 2;
}
