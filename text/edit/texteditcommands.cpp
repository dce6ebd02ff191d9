/*
 * Runs editing commands on a text: inserting, deleting, selecting, replacing a find match, and
 * reading, setting or removing hyperlinks. The editor commands turn the caret or the text
 * selection into body positions, then hand the change to a changer that works on the editor's
 * selection, so selection and caret must be set before the changer runs. Afterwards they place the
 * caret again, as offsets have moved. The commands that take a text object instead of an editor
 * work without caret or redraw, and their hyperlink variants touch body 0 only.
 */
#include "text/edit/texteditcommands.h"

#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/edit/textfind.h"
#include "text/fonts/textparameterset.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <memory>

namespace {

// A trailing caret stands behind the character its position names, so one is added: position 4
// with trailing set gives insertion offset 5.
TextPosition TecCaretPosition(const CZorTextCaret& caret)
{
    TextPosition at = caret.position;
    if (caret.trailing) at.offset = WORD(at.offset + 1);
    return at;
}

// Only the space and the paragraph mark part words here; tabs and punctuation belong to the word,
// so "a,b" is one word.
bool TecSeparator(WCHAR c)
{
    return c == L' ' || c == ZorParagraphMark;
}

// The paragraph of a position; null when there is none.
CZorTextParagraph* TecParagraphAt(CZorTextObject& text, TextPosition at, int* index = nullptr)
{
    CZorTextDocument* document = text.GetDocument(at.body);
    int i = 0;
    if (!document || !document->ParagraphOfChar(at.offset, i)) return nullptr;
    if (index) *index = i;
    return document->ParagraphAt(i);
}

// Replaces the text selection without moving the caret or redrawing. The trailing flag is reset
// because an earlier selection may have left it set, and InsertTextAtCaret takes even equal ends
// with that flag as something to delete.
void TecSelect(CZorTextEditor& editor, TextPosition start, TextPosition end)
{
    editor.Selection().Remove(ZorSelectionKind::Text);
    editor.Selection().SetStart(ZorSelectionKind::Text, start);
    editor.Selection().SetEnd(ZorSelectionKind::Text, end);
    editor.Selection().SetTrailing(0);
}

// The text of [start, end) of a body.
CQelStringW TecRangeText(const CZorTextObject& text, TextPosition start, TextPosition end)
{
    CQelStringW out;
    const CZorTextString* string = text.GetString(start.body);
    // Only offsets are compared and only the start's body is read, so callers must make sure that
    // both ends lie in one body.
    if (string && end.offset > start.offset) string->GetText(end.offset - start.offset, out, start.offset);
    return out;
}

// The range the hyperlink commands work on: the text selection, else the
// hyperlink under the caret, else the caret's paragraph (its mark left
// out). False without a caret.
bool TecLinkRange(CZorTextEditor& editor, TextRange& range, bool& selected)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret) return false;
    // Equal ends do not count as a selection; the range is then overwritten by the link or
    // paragraph found below, and selected stays false.
    selected = editor.Selection().Get(ZorSelectionKind::Text, range) && range.start != range.end;
    if (selected) return true;
    const TextPosition at = TecCaretPosition(*caret);
    CZorTextDocument* document = text->GetDocument(at.body);
    if (!document) return false;
    if (const IZorTextRangeData* link = document->RangeDatas().FindOfTypeAt(at.offset, ZorRangeHyperlink)) {
        range = TextRange{TextPosition(at.body, link->GetStart()), TextPosition(at.body, link->GetEnd()), 0};
        return true;
    }
    const CZorTextParagraph* paragraph = TecParagraphAt(*text, at);
    // An empty paragraph gives a range with equal ends, which still counts as success.
    if (!paragraph) return false;
    range = TextRange{TextPosition(at.body, WORD(paragraph->GetStart())),
                      TextPosition(at.body, WORD(paragraph->GetStart() + paragraph->GetLength())), 0};
    return true;
}

// A hyperlink element over [start, end) with the record set.
bool TecAddLink(CZorTextDocument& document, int start, int end, const CQelParameterSet& record)
{
    CQelParameterSet element;
    element.Attach(CreateParameterSet(ZorTextClass::RangeData));
    if (!element) return false;
    ParamSetInt(element, ZorRangeKey::Type, ZorRangeHyperlink, PARAM_LONG);
    ParamSetInt(element, ZorRangeKey::Start, start, PARAM_LONG);
    ParamSetInt(element, ZorRangeKey::End, end, PARAM_LONG);
    // The set gets a clone, so the caller's record stays its own and can be used again.
    if (record) (void)element->SetSubSet(ZorHyperlinkKey::Record, record->Clone());
    auto link = std::make_unique<CZorTextHyperLink>();
    // The link is loaded before it is added, so a failed load leaves the document's ranges as they
    // were. Existing links are not cleared here; callers do that first.
    if (!link->Load(element)) return false;
    document.RangeDatas().Add(std::move(link));
    return true;
}

// Saves the hyperlink into the set and writes the display text into its
// record set.
void TecSaveLink(IZorTextRangeData& link, CQelParameterSet& out, const CQelStringW* display)
{
    CQelParameterSet record;
    // Held across Save, so that a record the caller passed in can be put back if the saved set
    // comes out without one.
    if (out) (void)ParamGetSubSet(out, ZorHyperlinkKey::Record, record);
    link.Save(out);
    if (!out) return;
    if (record && !out->GetSubSet(ZorHyperlinkKey::Record))
        (void)out->SetSubSet(ZorHyperlinkKey::Record, record.Detach());
    IQelParameterSet* target = out->GetSubSet(ZorHyperlinkKey::Record);
    if (!target) target = out->CreateSubSet(ZorHyperlinkKey::Record, ZorTextLinkRecordClass);
    if (!target) return;
    CQelParameterSet holder(target);
    ParamSetString(holder, ZorLinkDisplayKey::Text, display ? display->GetString() : u"");
    // The flag tells an absent display text from an empty one, as both store an empty string.
    // SetHyperlink reads the same flag before it replaces any characters.
    ParamSetInt(holder, ZorLinkDisplayKey::HasText, display ? 1 : 0, PARAM_LONG);
}

} // namespace

// Typing over a selection: the selected text is deleted, the caret falls to its start and the
// string goes in there. An empty string only deletes and still returns 1. If the insertion fails
// the result is 0, with the selection already gone.
int InsertTextAtCaret(CZorTextEditor& editor, const CQelStringW& string)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret) return 0;
    TextPosition at = TecCaretPosition(*caret);
    TextRange selection;
    if (editor.Selection().Get(ZorSelectionKind::Text, selection)) {
        if (selection.start != selection.end || selection.trailing) {
            CZorTextDeleteChanger remove;
            remove.ApplyToSelection(editor);
        }
        at = selection.start;
        editor.Selection().Remove(ZorSelectionKind::Text);
        // The insert changer is given the editor and no position, so the caret must stand at the
        // insertion point before it runs.
        editor.SetCaretPosition(at, editor.CaretHolder(), true);
    }
    if (!string.IsEmpty()) {
        CZorTextInsertChanger insert(string);
        if (!insert.ApplyToSelection(editor)) return 0;
        const int end = insert.GetEndOffset();
        // The changer's end offset is used when it lies past the start, else the end is counted
        // from the string: inserting 3 characters at 5, an end of 0 gives 8.
        at.offset = WORD(end > at.offset ? end : at.offset + string.GetLength());
    }
    editor.SetCaretPosition(at, editor.CaretHolder(), true);
    return 1;
}

// A selection is not deleted: it is dropped and the caret goes to its start, from where the word
// is taken. Returns 1 with nothing changed when the caret cannot move, as at an edge of the text.
int DeleteWord(CZorTextEditor& editor, bool forward)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder()) return 0;
    TextRange selection;
    if (editor.Selection().Get(ZorSelectionKind::Text, selection)) {
        editor.SetCaretPosition(selection.start, editor.CaretHolder(), false);
        editor.Selection().Remove(ZorSelectionKind::Text);
    }
    CZorTextCaret& caret = *editor.CaretHolder();
    const CZorTextDocument* document = text->GetDocument(caret.position.body);
    // A copy is stepped, so the real caret still marks the other end of the range to delete.
    CZorTextCaret moved(caret);
    if (!moved.Step(!forward, true, forward, document ? &document->RangeDatas() : nullptr) ||
        moved.position == caret.position)
        return 1;
    editor.Selection().SetStart(ZorSelectionKind::Text, caret.position);
    // Going backwards, the end set here lies before the start: the pair follows the direction of
    // travel, not the order of the text.
    editor.Selection().SetEnd(ZorSelectionKind::Text, moved.position);
    editor.Selection().SetTrailing(moved.trailing);
    // Moved before the deletion, because the old offset would point past the removed characters.
    // With the caret at 10 and the word starting at 6, it must end at 6. Going forward, the caret
    // already stands at the start.
    if (!forward) editor.SetCaretPosition(moved.position, editor.CaretHolder(), false);
    CZorTextDeleteChanger remove;
    const int result = remove.ApplyToSelection(editor);
    editor.Selection().Remove(ZorSelectionKind::Text);
    editor.SetCaretPosition(editor.CaretHolder()->position, editor.CaretHolder(), true);
    return result;
}

// Replaces the characters but keeps the look of the first one: its font and brush are applied to
// the whole new string, so mixed formatting is lost. An empty string just clears the text and
// returns 1.
int SetWholeText(CZorTextObject& text, const CQelStringW& string)
{
    const CZorTextString* chars = text.GetString(0);
    if (!chars) return 0;
    const CZorTextFormatRef first = chars->At(0).GetRunFormat();
    // Copied before the deletion, which may drop the run they are read from.
    const CZorTextFont font = first.GetFont();
    const CZorTextBrush brush = first.GetBrush();
    if (!text.IsEmpty()) {
        CZorTextDeleteChanger remove;
        remove.ApplyToAll(&text);
    }
    if (string.IsEmpty()) return 1;
    CZorTextInsertChanger insert(string);
    insert.SetFont(&font);
    insert.SetBrush(&brush);
    return insert.ApplyToAll(&text);
}

int ClearText(CZorTextObject& text)
{
    CZorTextDeleteChanger remove;
    return remove.ApplyToAll(&text);
}

// Fills only a text that is still empty, so characters entered in the meantime are never
// overwritten. Returns 0 when there is nothing to do.
int RestoreText(CZorTextObject& text, const CQelStringW& saved)
{
    if (!text.IsEmpty() || saved.IsEmpty()) return 0;
    return SetWholeText(text, saved);
}

// Kind 0 drops the selections of all kinds, another value only its own. Nothing is redrawn here.
void DropSelection(CZorTextEditor& editor, int kind)
{
    if (kind)
        editor.Selection().Remove(kind);
    else
        editor.Selection().Clear();
}

void RestoreCaret(CZorTextEditor& editor, TextPosition position)
{
    if (!editor.CaretHolder()) return;
    // Ended first, before the selection and caret it may depend on are changed.
    editor.CancelComposition();
    editor.Selection().Clear();
    editor.SetCaretPosition(position, editor.CaretHolder(), true);
    CZorTextCaret& caret = *editor.CaretHolder();
    caret.Invalidate();
    editor.MeasureCaret(caret);
    // The goals are copied only after measuring, so that they match the new place and no goal from
    // the former one survives.
    caret.goalX = caret.x;
    caret.goalY = caret.y;
}

int SelectParagraph(CZorTextEditor& editor)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder()) return 0;
    const TextPosition at = TecCaretPosition(*editor.CaretHolder());
    const CZorTextParagraph* paragraph = TecParagraphAt(*text, at);
    if (!paragraph) return 0;
    // Drops all kinds, a find match included, whereas TecSelect alone would replace only the text
    // selection.
    editor.Selection().Clear();
    const TextPosition start(at.body, WORD(paragraph->GetStart()));
    editor.SetCaretPosition(start, editor.CaretHolder(), true);
    TecSelect(editor, start, TextPosition(at.body, WORD(paragraph->GetStart() + paragraph->GetLength())));
    editor.InvalidateAll();
    return 1;
}

// Selects the word around the caret without moving it. In "one two", offset 5 gives 4 to 7, and
// offset 3, just behind "one", gives 0 to 3. Between two separators the selection is empty and the
// result is still 1.
int SelectWord(CZorTextEditor& editor, bool backIfEmpty)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder()) return 0;
    const TextPosition at = TecCaretPosition(*editor.CaretHolder());
    const CZorTextString* string = text->GetString(at.body);
    if (!string) return 0;
    const int length = string->Length() - 1; // the final mark left out
    auto bounds = [&](int offset, int& start, int& end) {
        start = offset;
        while (start > 0 && !TecSeparator(string->At(start - 1).GetCode()))
            --start;
        end = offset;
        while (end < length && !TecSeparator(string->At(end).GetCode()))
            ++end;
    };
    // A trailing caret can give an offset beyond the last character, so it is held to the length.
    int offset = at.offset < length ? at.offset : length;
    int start = 0, end = 0;
    bounds(offset, start, end);
    // Applies only at the end of the body. In "one two" followed by two spaces, offset 9 finds
    // nothing, steps back to 7 and selects 4 to 7. Paragraph marks are skipped too, so the word
    // may come from an earlier paragraph.
    if (backIfEmpty && start == end && end == length) {
        while (offset > 0 && TecSeparator(string->At(offset - 1).GetCode()))
            --offset;
        bounds(offset, start, end);
    }
    TecSelect(editor, TextPosition(at.body, WORD(start)), TextPosition(at.body, WORD(end)));
    editor.InvalidateAll();
    editor.Redraw(0);
    return 1;
}

// The horizontal zoom with any fraction cut off, or 100 when the editor has no text.
int EditorZoom(const CZorTextEditor& editor)
{
    const CZorTextObject* text = editor.GetTextObject();
    return text ? int(text->GetDrawAttribute()->zoomX) : 100;
}

bool EditorHasVisibleWindow(const CZorTextEditor& editor)
{
    return editor.GetTextObject() && editor.GetWindow() && editor.GetWindow()->IsVisible();
}

void RedrawEditorWindow(CZorTextEditor& editor, bool erase)
{
    editor.InvalidateAll();
    if (erase) editor.Redraw(1);
}

// Replaces the current find match and puts the caret behind the replacement; returns 0 when there
// is no match.
int ReplaceFoundOnce(CZorTextEditor& editor, const CQelStringW& replacement)
{
    CZorTextObject* text = editor.GetTextObject();
    TextRange found;
    if (!text || !editor.CaretHolder() || !editor.Selection().Get(ZorSelectionKind::FindMatch, found))
        return 0;
    int end = 0;
    if (!ReplaceFound(*text, editor.Selection(), replacement, end)) return 0;
    // Removed only now, since ReplaceFound receives the selection and no range and so needs the
    // match still in it.
    editor.Selection().Remove(ZorSelectionKind::FindMatch);
    editor.SetCaretPosition(TextPosition(found.start.body, WORD(end)), editor.CaretHolder(), true);
    editor.Relayout(0, 1, 1, 1);
    editor.InvalidateAll();
    return 1;
}

// Looks for the link at the selection's start, or at the caret without a selection. Returns 0 and
// leaves the set alone when no link is there.
int GetHyperlinkAtCaret(CZorTextEditor& editor, CQelParameterSet& out)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret) return 0;
    TextRange selection;
    const bool selected =
        editor.Selection().Get(ZorSelectionKind::Text, selection) && selection.start != selection.end;
    const TextPosition at = selected ? selection.start : TecCaretPosition(*caret);
    CZorTextDocument* document = text->GetDocument(at.body);
    IZorTextRangeData* link =
        document ? document->RangeDatas().FindOfTypeAt(at.offset, ZorRangeHyperlink) : nullptr;
    // The display text: a selection inside one paragraph, or (without one)
    // the hyperlink or paragraph at the caret in a text of one paragraph.
    bool shown = false;
    CQelStringW display;
    TextRange range;
    if (selected) {
        int first = 0, last = 0;
        // The end's own offset is looked up, so a selection reaching the first character of the
        // next paragraph counts as two paragraphs and yields no display text.
        shown = selection.start.body == selection.end.body && document &&
                document->ParagraphOfChar(selection.start.offset, first) &&
                document->ParagraphOfChar(selection.end.offset, last) && first == last;
        range = selection;
    } else {
        bool dummy = false;
        shown = TecLinkRange(editor, range, dummy) && document && document->ParagraphCount() == 1;
    }
    if (shown) display = TecRangeText(*text, range.start, range.end);
    if (!link) return 0;
    TecSaveLink(*link, out, shown ? &display : nullptr);
    return 1;
}

// Links the range found by TecLinkRange, replacing its text when the record carries a different
// display text. The range must lie in one body.
int SetHyperlink(CZorTextEditor& editor, const CQelParameterSet& record)
{
    CZorTextObject* text = editor.GetTextObject();
    TextRange range;
    bool selected = false;
    if (!text || !record || !TecLinkRange(editor, range, selected)) return 0;
    CZorTextDocument* document = text->GetDocument(range.start.body);
    if (!document || range.start.body != range.end.body) return 0;
    const TextPosition caret = editor.CaretHolder()->position;
    // Old links go first, so that the new one does not overlap them.
    document->RangeDatas().ClearRange(range.start.offset, range.end.offset, ZorRangeHyperlink);
    ParameterItem item;
    if (ParamGetInt(record, ZorLinkDisplayKey::HasText) && record->GetItem(ZorLinkDisplayKey::Text, &item)) {
        const WCHAR* display = ParamGetString(record, ZorLinkDisplayKey::Text);
        const CQelStringW wanted(display ? display : u"");
        // Equal text is left in place, which spares the characters and their formats a needless
        // replacement.
        if (!wanted.IsEmpty() && wanted != TecRangeText(*text, range.start, range.end)) {
            // InsertTextAtCaret replaces what is selected. For an empty range it deletes nothing
            // and merely inserts at the start.
            TecSelect(editor, range.start, range.end);
            InsertTextAtCaret(editor, wanted);
            // The link must span the new text: 10 to 14 replaced by 8 characters becomes 10 to 18.
            range.end = TextPosition(range.start.body, WORD(range.start.offset + wanted.GetLength()));
            // Fetched again after the text has changed, rather than relying on the earlier
            // pointer.
            document = text->GetDocument(range.start.body);
        }
    }
    if (!TecAddLink(*document, range.start.offset, range.end.offset, record)) return 0;
    if (selected)
        TecSelect(editor, range.start, range.end);
    else
        editor.Selection().Remove(ZorSelectionKind::Text);
    // With a selection the caret returns to its earlier position; otherwise it goes to the end of
    // the link.
    editor.SetCaretPosition(selected ? caret : range.end, editor.CaretHolder(), true);
    editor.InvalidateAll();
    return 1;
}

// Puts one link over body 0 in place of its old ones. The characters stay as they are, even if the
// record holds a display text.
int SetHyperlinkOnWholeText(CZorTextObject& text, const CQelParameterSet& record)
{
    CZorTextDocument* document = text.GetDocument(0);
    if (!document || !record) return 0;
    const int length = text.GetPlainText().GetLength();
    document->RangeDatas().ClearRange(0, length, ZorRangeHyperlink);
    return TecAddLink(*document, 0, length, record) ? 1 : 0;
}

// Removes links but keeps their characters. Without a selection the whole link under the caret
// goes, and the result is 0 if there is none.
int RemoveHyperlinks(CZorTextEditor& editor)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret) return 0;
    TextRange range;
    if (!editor.Selection().Get(ZorSelectionKind::Text, range) || range.start == range.end) {
        const TextPosition at = TecCaretPosition(*caret);
        CZorTextDocument* document = text->GetDocument(at.body);
        const IZorTextRangeData* link =
            document ? document->RangeDatas().FindOfTypeAt(at.offset, ZorRangeHyperlink) : nullptr;
        if (!link) return 0;
        range = TextRange{TextPosition(at.body, link->GetStart()), TextPosition(at.body, link->GetEnd()), 0};
    }
    // A selection may span bodies: from offset 5 of body 1 to offset 2 of body 3, this clears body
    // 1 from 5 on, all of body 2 and 0 to 2 in body 3.
    for (WORD body = range.start.body; body <= range.end.body; ++body) {
        CZorTextDocument* document = text->GetDocument(body);
        if (!document) break;
        const int start = body == range.start.body ? range.start.offset : 0;
        const int end = body == range.end.body ? range.end.offset : text->GetString(body)->Length();
        document->RangeDatas().ClearRange(start, end, ZorRangeHyperlink);
    }
    editor.InvalidateAll();
    return 1;
}

int RemoveHyperlinksFromWholeText(CZorTextObject& text)
{
    CZorTextDocument* document = text.GetDocument(0);
    if (!document) return 0;
    // This length includes the final mark, so a link that reaches over it is covered as well.
    document->RangeDatas().ClearRange(0, text.GetString(0)->Length(), ZorRangeHyperlink);
    return 1;
}

// Saves the first hyperlink in list order. Finding none also returns 1 and leaves the set
// untouched, so callers must look at the set to tell, unlike with GetHyperlinkAtCaret.
int GetWholeTextHyperlink(const CZorTextObject& text, CQelParameterSet& out)
{
    const CZorTextDocument* document = text.GetDocument(0);
    if (!document || document->RangeDatas().GetCount() == 0) return 1;
    for (int i = 0; i < document->RangeDatas().GetCount(); ++i)
        if (IZorTextRangeData* link = document->RangeDatas().GetAt(i);
            link && link->GetType() == ZorRangeHyperlink)
            return link->Save(out);
    return 1;
}
