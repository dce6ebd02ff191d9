// The marker's side of finding and replacing text: a search start that walks
// the texts of the view's pages shape by shape (table cells one by one, a
// group by its first member that holds text), the text at a cursor, the
// found range in the edited text, and replacement at a found place.
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "editing/services/pageviews.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "shape/core/optrect.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/table/table.h"
#include "text/edit/texteditor.h"
#include "text/edit/textfind.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

namespace ZorMarkerText {

Qel::Shape::Table::Table* TableOf(Form* form)
{
    return Qel::Shape::Table::TableFromGraphicFrame(form);
}

// Contents that are not a text object fail the cast and give null, so callers see them as a site
// without text.
CZorTextObject* TextOfSite(Qel::Shape::ContentsSite* site)
{
    if (!site) return nullptr;
    SharePtr<Qel::Shape::Contents> contents;
    site->GetContents(contents);
    // The site keeps its contents alive as long as it holds them.
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

namespace Detail {

// Cells are numbered row by row: with 3 columns, index 7 is row 2, column 1. The test for zero
// columns must come before the division, and only the row needs a range check because the
// remainder is always below the column count.
Qel::Shape::Table::Cell* CellAtIndex(Qel::Shape::Table::Table& table, int cellIndex)
{
    const uint32_t columns = table.GetColumnCount();
    if (cellIndex < 0 || columns == 0) return nullptr;
    const uint32_t row = uint32_t(cellIndex) / columns;
    if (row >= table.GetRowCount()) return nullptr;
    return table.GetCell(row, uint32_t(cellIndex) % columns).Get();
}

} // namespace Detail

// The cell index counts only for a table; for any other form it is ignored, and callers pass 0.
CZorTextObject* TextAt(Form* form, int cellIndex)
{
    if (!form) return nullptr;
    if (Qel::Shape::Table::Table* table = TableOf(form))
        return TextOfSite(Detail::CellAtIndex(*table, cellIndex));
    return TextOfSite(dynamic_cast<Qel::Shape::ContentsSite*>(form));
}

// Finds the one place in a shape where an edit can begin. A table without a valid cell selection
// offers its first cell, while a selection over several cells gives null, as it names no single
// target.
Qel::Shape::ContentsSite* TextTargetOfShape(Form* form)
{
    if (!form) return nullptr;
    if (Qel::Shape::Table::Table* table = TableOf(form)) {
        if (table->GetRowCount() == 0 || table->GetColumnCount() == 0) return nullptr;
        const Qel::Shape::Table::CellSelection& range = table->GetCellSelection();
        if (!range.valid) return table->GetCell(0, 0).Get();
        if (range.FirstRow() != range.LastRow() || range.FirstColumn() != range.LastColumn()) return nullptr;
        // The selection is checked against the table's present size before it is used as an index.
        if (range.FirstRow() >= table->GetRowCount() || range.FirstColumn() >= table->GetColumnCount())
            return nullptr;
        return table->GetCell(range.FirstRow(), range.FirstColumn()).Get();
    }
    return dynamic_cast<Qel::Shape::ContentsSite*>(form);
}

namespace Detail {

// Searches depth first by address and returns the tree's own share, which turns a raw pointer into
// one that keeps the form alive.
SharePtr<Form> FindShare(const SharePtr<Form>& candidate, const Form* form)
{
    if (!candidate.Get()) return {};
    if (candidate.Get() == form) return candidate;
    for (int i = 0; i < candidate->GetChildCount(); ++i) {
        SharePtr<Form> child;
        candidate->GetChild(child, i);
        if (SharePtr<Form> found = FindShare(child, form); found.Get()) return found;
    }
    return {};
}

} // namespace Detail

// The result is empty when the form is not on this page, neither at the top level nor inside a
// group.
SharePtr<Form> ShareOnPage(CZorBaseSlide& page, const Form* form)
{
    if (!form) return {};
    const Qel::Shape::Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i)
        if (SharePtr<Form> found = Detail::FindShare(forms.GetAt(i), form); found.Get()) return found;
    return {};
}

} // namespace ZorMarkerText

namespace ZorMarkerSearch {

using ZorMarkerText::TableOf;
using ZorMarkerText::TextAt;

bool HasSearchText(const CZorTextObject* text)
{
    // A placeholder's prompt is no text to find.
    return text && !text->IsPlaceholderTextShown() && !text->GetPlainText().IsEmpty();
}

// The form itself when it holds text, else the first member of a group that
// does (depth first); null when none does.
SharePtr<Form> FirstTextHolder(const SharePtr<Form>& form)
{
    if (!form.Get()) return {};
    // Only cell 0 of a table is looked at here, so callers holding a table at the top level of a
    // page handle it before they come to this function.
    if (HasSearchText(TextAt(form.Get(), 0))) return form;
    for (int i = 0; i < form->GetChildCount(); ++i) {
        SharePtr<Form> child;
        form->GetChild(child, i);
        if (SharePtr<Form> holder = FirstTextHolder(child); holder.Get()) return holder;
    }
    return {};
}

// Compares addresses, not contents, and a null on either side is no match.
bool IsDescendantOrSelf(const Form* top, const Form* form)
{
    if (!top || !form) return false;
    if (top == form) return true;
    for (int i = 0; i < top->GetChildCount(); ++i) {
        SharePtr<Form> child;
        top->GetChild(child, i);
        if (IsDescendantOrSelf(child.Get(), form)) return true;
    }
    return false;
}

// Counts the leaves of a form's tree that can hold text, even when they are empty. A table with at
// least one cell counts once, whatever its size, so a group of two text boxes and one table gives
// 3.
int CountTextForms(const SharePtr<Form>& form)
{
    if (!form.Get()) return 0;
    if (form->GetChildCount() == 0) {
        if (Qel::Shape::Table::Table* table = TableOf(form.Get()))
            return table->GetRowCount() && table->GetColumnCount() ? 1 : 0;
        return TextAt(form.Get(), 0) ? 1 : 0;
    }
    int count = 0;
    for (int i = 0; i < form->GetChildCount(); ++i) {
        SharePtr<Form> child;
        form->GetChild(child, i);
        count += CountTextForms(child);
    }
    return count;
}

} // namespace ZorMarkerSearch

using ZorMarkerSearch::CountTextForms;
using ZorMarkerSearch::FirstTextHolder;
using ZorMarkerSearch::HasSearchText;
using ZorMarkerSearch::IsDescendantOrSelf;
using ZorMarkerText::TableOf;
using ZorMarkerText::TextAt;

// A stop in the walk over pages, top-level forms and table cells. AdvanceSearchStart moves it to
// the next stop with text, and ReadAtSearchStart turns it into text and a cursor.
struct CZorMarker::SearchStart
{
    // Set to -1 by AdvanceSearchStart when no further text is found.
    int pageIndex = -1;
    SharePtr<Form> shape;
    // Index among the page's top-level forms, never a position inside a group. The value -1 stands
    // before the first form, so an advance from there tests form 0 as well.
    int formIndex = -1;
    // Counted row by row in a table, and 0 for other forms.
    int cellIndex = 0;
};

IZorTextEditController* CZorMarker::TextEditController()
{
    return m_site ? m_site->GetTextEditController() : nullptr;
}

// Null unless an edit is running and its editor has a text object, so callers may use
// GetTextObject() without testing it again.
CZorTextEditor* CZorMarker::EditingEditor()
{
    IZorTextEditController* controller = TextEditController();
    if (!controller || !controller->IsEditing()) return nullptr;
    CZorTextEditor* editor = controller->GetEditor();
    return editor && editor->GetTextObject() ? editor : nullptr;
}

// Modes outside these four have no pages to search; the null makes the page lookups below report
// no page.
IZorDocPages* CZorMarker::PagesOfView()
{
    if (!m_site) return nullptr;
    switch (m_site->GetViewMode()) {
    case ZorViewSlide:
        return GetPages(kZorPagesSlides);
    case ZorViewHandoutMaster:
        return GetPages(kZorPagesHandoutMaster);
    case ZorViewMaster:
        return GetPages(kZorPagesSlideMasters);
    case ZorViewNotesMaster:
        return GetPages(kZorPagesNotesMaster);
    default:
        return nullptr;
    }
}

// Loads the page before handing it out, because callers go straight to its forms. A walk over the
// document therefore loads pages one by one as it reaches them.
CZorBaseSlide* CZorMarker::PageOfView(int index)
{
    IZorDocPages* pages = PagesOfView();
    if (!pages || index < 0 || index >= pages->GetCount()) return nullptr;
    CZorBaseSlide* page = pages->GetPageAt(index);
    if (page) page->EnsureLoaded();
    return page;
}

int CZorMarker::CurrentPageIndexOfView()
{
    IZorDocPages* pages = PagesOfView();
    return pages ? pages->GetCurrentIndex() : -1;
}

// Describes the first selected shape and, while a text is edited, the cell and the paragraphs its
// range touches. The result is 1 on every path, so a caller learns what was found from the fields
// of the place, which are reset first.
int CZorMarker::GetTextPosition(ZorTextPlace& out, int useFoundRange)
{
    out = ZorTextPlace();
    IZorShapeScan* selection = GetSelection();
    Form* first = selection && selection->GetCount() > 0 ? selection->GetFormAt(0) : nullptr;
    out.pageIndex = CurrentPageIndexOfView();
    if (CZorBaseSlide* page = PageOfView(out.pageIndex); page && first)
        out.shape = ZorMarkerText::ShareOnPage(*page, first);
    CZorTextEditor* editor = first ? EditingEditor() : nullptr;
    if (!editor) return 1;
    // Turns the selected cell into the numbering CellAtIndex reads back: row 2, column 1 of a
    // table with 3 columns becomes 7.
    if (Qel::Shape::Table::Table* table = TableOf(first)) {
        const Qel::Shape::Table::CellSelection& range = table->GetCellSelection();
        if (range.valid)
            out.cellIndex = int(range.FirstRow() * table->GetColumnCount() + range.FirstColumn());
    }
    TextRange range;
    const int kind = useFoundRange ? ZorSelectionKind::FindMatch : ZorSelectionKind::Text;
    const CZorTextDocument* document = editor->GetTextObject()->GetDocument();
    if (!editor->Selection().Get(kind, range) || !document) return 1;
    // The character offsets of the range are turned into paragraph indexes, and these are what the
    // place receives.
    int startParagraph = 0, endParagraph = 0;
    document->ParagraphOfChar(range.start.offset, startParagraph);
    document->ParagraphOfChar(range.end.offset, endParagraph);
    if (startParagraph == endParagraph) {
        // Within one paragraph the caret decides; without a caret the paragraph of the range
        // stands.
        int caretParagraph = startParagraph;
        if (const auto& caret = editor->CaretHolder())
            document->ParagraphOfChar(caret->position.offset, caretParagraph);
        out.rangeStart = out.rangeEnd = caretParagraph;
    } else {
        out.rangeStart = startParagraph;
        out.rangeEnd = endParagraph;
    }
    return 1;
}

void CZorMarker::ClearFoundRange()
{
    CZorTextEditor* editor = EditingEditor();
    // Without a mark there is nothing to take away, so the text is not redrawn.
    if (!editor || !editor->Selection().Has(ZorSelectionKind::FindMatch)) return;
    editor->Selection().Remove(ZorSelectionKind::FindMatch);
    editor->InvalidateAll();
}

// Marks the characters from start up to end in the edited text and puts the caret behind them. All
// checks come before the old mark is removed, so a range outside the text leaves that mark in
// place. An empty range, with start equal to end, passes the checks.
void CZorMarker::SetFoundRange(int start, int end)
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor || start < 0 || end < start) return;
    const int length = editor->GetTextObject()->GetPlainText().GetLength();
    if (end > length) return;
    editor->Selection().Remove(ZorSelectionKind::FindMatch);
    editor->Selection().SetStart(ZorSelectionKind::FindMatch, TextPosition(0, WORD(start)));
    editor->Selection().SetEnd(ZorSelectionKind::FindMatch, TextPosition(0, WORD(end)));
    editor->SetCaretPosition(TextPosition(0, WORD(end)), editor->CaretHolder(), true);
    editor->InvalidateAll();
}

// With repaint 0 the earlier page selection is not cleared and no view is told. An index outside
// the current pages changes nothing.
void CZorMarker::SelectPage(int index, int repaint)
{
    IZorDocPages* pages = GetCurrentPages();
    if (!pages || index < 0 || index >= pages->GetCount()) return;
    if (repaint) pages->ClearSelection();
    pages->Select(index, TRUE);
    // Every view of the document (the list and outline views too) learns of
    // the new page.
    if (repaint) UpdateAllViews(*this, 0);
}

// Gives the index of the top-level form that is or contains the shape, so a member deep inside a
// group yields the group's index. This is how a cursor on a member finds its way back into the
// walk.
int CZorMarker::IndexOfShapeOnPage(int pageIndex, const Form* shape)
{
    CZorBaseSlide* page = shape ? PageOfView(pageIndex) : nullptr;
    if (!page) return -1;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i)
        if (IsDescendantOrSelf(forms.GetAt(i).Get(), shape)) return i;
    return -1;
}

// On failure the result is 0 and out keeps what it held.
int CZorMarker::GetShapeOnPage(int pageIndex, int shapeIndex, SharePtr<Form>& out)
{
    CZorBaseSlide* page = PageOfView(pageIndex);
    if (!page) return 0;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    if (shapeIndex < 0 || shapeIndex >= forms.GetCount()) return 0;
    out = forms.GetAt(shapeIndex);
    return 1;
}

// Members of groups are counted singly, so the count is no bound for shape indexes: a page with
// one group of three text boxes gives 3, though GetShapeOnPage knows only index 0.
int CZorMarker::CountShapesOnPage(int pageIndex)
{
    CZorBaseSlide* page = PageOfView(pageIndex);
    if (!page) return 0;
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    int count = 0;
    for (int i = 0; i < forms.GetCount(); ++i)
        count += CountTextForms(forms.GetAt(i));
    return count;
}

// Returns 1 only for real, non-empty text; out is emptied first, so a 0 never leaves an earlier
// text behind.
int CZorMarker::GetPositionText(CQelStringW& out, Form* shape, int cellIndex)
{
    out = CQelStringW();
    const CZorTextObject* text = TextAt(shape, cellIndex);
    if (!text || text->IsPlaceholderTextShown()) return 0;
    out = text->GetPlainText();
    return out.IsEmpty() ? 0 : 1;
}

int CZorMarker::GetShapeTextOnPage(int pageIndex, int shapeIndex, CQelStringW& out)
{
    out = CQelStringW();
    SharePtr<Form> form;
    if (!GetShapeOnPage(pageIndex, shapeIndex, form)) return 0;
    // A table is read at its first cell only, while a group is read at its first member with text.
    if (TableOf(form.Get())) return GetPositionText(out, form.Get(), 0);
    const SharePtr<Form> holder = FirstTextHolder(form);
    return holder.Get() ? GetPositionText(out, holder.Get(), 0) : 0;
}

// Returns 1 with text and cursor filled, or -1 with both untouched. The cursor receives the form
// that really holds the text, perhaps a group member, whereas the start keeps only the index of
// the top-level form.
int CZorMarker::ReadAtSearchStart(const SearchStart& start, CQelStringW& out, ZorSearchCursor& cursor)
{
    SharePtr<Form> form;
    if (!GetShapeOnPage(start.pageIndex, start.formIndex, form)) return -1;
    SharePtr<Form> holder = TableOf(form.Get()) ? form : FirstTextHolder(form);
    const CZorTextObject* text = TextAt(holder.Get(), start.cellIndex);
    if (!HasSearchText(text)) return -1;
    out = text->GetPlainText();
    cursor.pageIndex = start.pageIndex;
    cursor.shape = holder;
    cursor.cellIndex = start.cellIndex;
    return 1;
}

// Moves to the next place with text strictly behind the given one: the remaining cells of the
// current table, then the later forms, then the later pages. From cell 3 of a 2 by 3 table in form
// 2 it tests cells 4 and 5, then form 3. A group is one stop, whatever the number of its members
// with text. At the end the page index becomes -1 and the result is false.
bool CZorMarker::AdvanceSearchStart(SearchStart& start)
{
    IZorDocPages* pages = PagesOfView();
    const int pageCount = pages ? pages->GetCount() : 0;
    int formIndex = start.formIndex;
    int cellIndex = start.cellIndex;
    for (int pageIndex = start.pageIndex; pageIndex >= 0 && pageIndex < pageCount; ++pageIndex) {
        CZorBaseSlide* page = PageOfView(pageIndex);
        const int formCount = page ? page->GetContent().GetForms().GetCount() : 0;
        for (int i = formIndex < 0 ? 0 : formIndex; i < formCount; ++i) {
            const SharePtr<Form> form = page->GetContent().GetForms().GetAt(i);
            // The form the walk stands on was already visited; only a table there may have cells
            // left, and any other form is passed over.
            const bool current = i == formIndex;
            int cell = -1;
            if (Qel::Shape::Table::Table* table = TableOf(form.Get())) {
                const int count = int(table->GetRowCount() * table->GetColumnCount());
                // Goes on behind the visited cell in the current table and begins at cell 0 in a
                // later one; the loop ends at the first cell with text.
                for (int c = current ? cellIndex + 1 : 0; c < count && cell < 0; ++c)
                    if (HasSearchText(TextAt(form.Get(), c))) cell = c;
            } else if (!current && FirstTextHolder(form).Get()) {
                cell = 0;
            }
            if (cell >= 0) {
                start = SearchStart{pageIndex, form, i, cell};
                return true;
            }
        }
        // The old form and cell belong to the page just left, so the next page is walked from its
        // first form.
        formIndex = -1;
        cellIndex = 0;
    }
    start.pageIndex = -1;
    return false;
}

// A cursor with a shape continues the search behind it; a cursor without one begins a new search.
// Returns 1 with the text and the new cursor, or -1 when nothing more is found.
int CZorMarker::FindNext(CQelStringW& out, ZorSearchCursor& cursor, bool wholeDocument, int fromFirstPage)
{
    SearchStart start;
    if (cursor.shape.Get()) {
        start.pageIndex = cursor.pageIndex;
        start.shape = cursor.shape;
        // The cursor may name a group member, so its top-level form is looked up again each time.
        // A shape no longer on that page gives -1 and ends the search.
        start.formIndex = IndexOfShapeOnPage(cursor.pageIndex, cursor.shape.Get());
        start.cellIndex = cursor.cellIndex;
        if (start.formIndex < 0 || !AdvanceSearchStart(start)) return -1;
        // The advance may have crossed to a later page. A continued search within one page ends
        // there, and the cursor stays as it was because nothing is read.
        if (!wholeDocument && start.pageIndex != cursor.pageIndex) return -1;
        return ReadAtSearchStart(start, out, cursor);
    }
    IZorShapeScan* selection = GetSelection();
    Form* first = selection && selection->GetCount() > 0 ? selection->GetFormAt(0) : nullptr;
    if (wholeDocument && fromFirstPage) {
        // The form index is still -1, so the advance below begins with the first form of the first
        // page.
        start.pageIndex = 0;
    } else if (first) {
        start.pageIndex = CurrentPageIndexOfView();
        start.formIndex = IndexOfShapeOnPage(start.pageIndex, first);
        if (Qel::Shape::Table::Table* table = TableOf(first)) {
            const Qel::Shape::Table::CellSelection& range = table->GetCellSelection();
            if (range.valid)
                start.cellIndex = int(range.FirstRow() * table->GetColumnCount() + range.FirstColumn());
        }
        // A new search tries the selected shape itself first and moves on only when it holds no
        // text.
        if (start.formIndex >= 0 && ReadAtSearchStart(start, out, cursor) == 1) return 1;
    } else {
        start.pageIndex = CurrentPageIndexOfView();
    }
    if (!AdvanceSearchStart(start)) return -1;
    return ReadAtSearchStart(start, out, cursor);
}

int CZorMarker::FindNextOnPage(CQelStringW& out, ZorSearchCursor& cursor)
{
    return FindNext(out, cursor, false, 0);
}

// The flag matters only for a new search; a cursor that already has a shape goes on from there.
int CZorMarker::FindNextInDocument(CQelStringW& out, ZorSearchCursor& cursor, int fromFirstPage)
{
    return FindNext(out, cursor, true, fromFirstPage);
}

// Reads again without moving. Returns 0 for a cursor without a valid page or shape, -1 when the
// shape has left the page or holds no searchable text, and 1 with the text otherwise.
int CZorMarker::GetTextAtCursor(CQelStringW& out, ZorSearchCursor& cursor)
{
    IZorDocPages* pages = PagesOfView();
    if (!pages || cursor.pageIndex < 0 || cursor.pageIndex >= pages->GetCount() || !cursor.shape.Get())
        return 0;
    SearchStart start{cursor.pageIndex, cursor.shape,
                      IndexOfShapeOnPage(cursor.pageIndex, cursor.shape.Get()), cursor.cellIndex};
    // A cursor on a group member reads that member, not the group's first.
    const CZorTextObject* text = TextAt(cursor.shape.Get(), cursor.cellIndex);
    if (start.formIndex < 0 || !HasSearchText(text)) return -1;
    out = text->GetPlainText();
    return 1;
}

// Brings the view to a place, opens its text for editing and marks the range there. A place
// without a shape, an edit target or a controller is turned down before a running edit is ended or
// the page is changed.
int CZorMarker::RuzuTextPosition(const ZorTextPlace& place)
{
    Form* shape = place.shape.Get();
    Qel::Shape::ContentsSite* target = ZorMarkerText::TextTargetOfShape(shape);
    IZorTextEditController* controller = TextEditController();
    if (!shape || !target || !controller) return 0;
    if (controller->IsEditing()) controller->EndEdit(0, 1);
    if (place.pageIndex != CurrentPageIndexOfView()) SelectPage(place.pageIndex, 1);
    Qel::Shape::OptRectF bounds;
    // The selection's bounds are taken before and after the site request and united, so the area
    // given to UpdateEditingViews at the end covers both the old and the new selection.
    GetSelectionBounds(bounds);
    m_site->SiteRequest(IndexOfShapeOnPage(place.pageIndex, shape), 0, nullptr);
    Qel::Shape::OptRectF after;
    GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(bounds, after);
    if (Qel::Shape::Table::Table* table = TableOf(shape)) {
        const uint32_t columns = table->GetColumnCount();
        // The cell must exist and have a text object before it is selected; otherwise the table's
        // selection and the first target stay.
        if (columns && place.cellIndex >= 0 && TextAt(shape, place.cellIndex)) {
            const uint32_t row = uint32_t(place.cellIndex) / columns;
            const uint32_t column = uint32_t(place.cellIndex) % columns;
            table->SetCellSelection(Qel::Shape::Table::CellSelection::Between(row, column, row, column));
            // The target depends on the table's cell selection, which has just changed, so it must
            // be asked for again or the edit would open in the earlier cell.
            target = ZorMarkerText::TextTargetOfShape(shape);
        }
    }
    if (!ZorMarkerText::TextOfSite(target)) return 0;
    controller->BeginEdit(target, 0);
    // The mark needs a running editor, so it can only be set after BeginEdit.
    SetFoundRange(place.rangeStart, place.rangeEnd);
    return UpdateEditingViews(&bounds);
}

// Replaces characters in the text of the place itself, without needing an open edit. The range
// must lie within the present text.
void CZorMarker::ReplaceAtPosition(const CQelStringW& replacement, const ZorTextPlace& place)
{
    CZorTextObject* text = TextAt(place.shape.Get(), place.cellIndex);
    if (!text) return;
    const int length = text->GetPlainText().GetLength();
    if (place.rangeStart < 0 || place.rangeEnd < place.rangeStart || place.rangeEnd > length) return;
    TextRange range;
    range.start = TextPosition(0, WORD(place.rangeStart));
    range.end = TextPosition(0, WORD(place.rangeEnd));
    // The recorder is called only after the range has passed its checks, so a rejected place
    // leaves no undo record.
    if (m_recorder) m_recorder->RecordReplaceAllInRange(place.shape.Get(), place.pageIndex, 167, 353);
    int end = 0;
    if (!::ReplaceRange(*text, range, replacement, end)) return;
    SetModified(1);
    UpdateEditingViews(nullptr);
}

// Replaces the user's text selection, not the found range. Returns 0 when no text is edited,
// nothing is selected or the replacement fails.
int CZorMarker::ReplaceEditedSelection(const CQelStringW& replacement)
{
    CZorTextEditor* editor = EditingEditor();
    TextRange range;
    if (!editor || !editor->Selection().Get(ZorSelectionKind::Text, range)) return 0;
    int end = 0;
    TextBuildStep builds = BeginTextBuildStep(*editor);
    const bool replaced = ::ReplaceRange(*editor->GetTextObject(), range, replacement, end);
    // The build step is closed before the result is tested, so a failed replacement does not leave
    // it open.
    EndTextBuildStep(builds);
    if (!replaced) return 0;
    // The selection's offsets belong to the text before the change, so it is removed and the caret
    // is set at the end position ReplaceRange reported.
    editor->Selection().Remove(ZorSelectionKind::Text);
    editor->SetCaretPosition(TextPosition(range.start.body, WORD(end)), editor->CaretHolder(), true);
    SetModified(1);
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    return UpdateEditingViews(&bounds);
}

// Replaces every match in the edited text and returns how many were replaced. It searches once
// without changing anything, then opens the build step, records the undo and runs the loop, and at
// the end lays out the text and updates the views once for all replacements.
int CZorMarker::ReplaceAllInEditedText(const CQelStringW& search, const CQelStringW& replacement, int flags)
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor || search.IsEmpty()) return 0;
    CZorTextObject& text = *editor->GetTextObject();
    const CZorTextFindReplaceChanger finder{DWORD(flags)};
    // Each search goes on behind the previous replacement, and there are
    // never more replacements than the text had characters, so a
    // replacement that holds the searched text cannot loop.
    const int limit = text.GetPlainText().GetLength();
    // One undo step, taken when there is something to replace.
    {
        CZorTextSelection found;
        int end = 0;
        // Without a match the method leaves here, before the recorder is called or a build step is
        // begun.
        if (!::FindNext(text, 0, finder, found, search, end)) return 0;
    }
    // A paragraph build of the shape follows the replacements (a
    // replacement may add or join paragraphs) in the same undo step.
    TextBuildStep builds = BeginTextBuildStep(*editor);
    if (m_recorder) m_recorder->RecordReplaceAll(nullptr, 167, 353);
    int from = 0, count = 0;
    // Replacing "a" by "aa" in "aaa" has a limit of 3: the searches start at 0, 2 and 4, and the
    // loop ends after three replacements with six characters.
    while (count < limit) {
        CZorTextSelection found;
        int end = 0;
        if (!::FindNext(text, from, finder, found, search, end)) break;
        if (!::ReplaceFound(text, found, replacement, end)) break;
        from = end;
        ++count;
    }
    // The caches are cleared once, after the loop and before the build step is closed, and only
    // when the text was changed.
    if (count > 0) text.ClearCaches(1);
    EndTextBuildStep(builds);
    if (count == 0) return 0;
    editor->Relayout(0, 0, 0, 0);
    SetModified(1);
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    UpdateEditingViews(&bounds);
    return count;
}

// Returns 0 and leaves out untouched when no text is edited or the editor has no caret.
int CZorMarker::GetEditPosition(TextPosition& out)
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor || !editor->CaretHolder()) return 0;
    out = editor->CaretHolder()->position;
    return 1;
}

int CZorMarker::RedrawEditedText()
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor) return 0;
    editor->InvalidateAll();
    return 1;
}

// Runs the edit between the beginning and the end of a build step, and closes the step whether or
// not the edit succeeds. Without an open editor the edit still runs, only without the step. The
// result is the edit's own in both cases.
bool CZorMarker::EditTextKeepingBuilds(const std::function<bool()>& edit)
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor) return edit();
    TextBuildStep builds = BeginTextBuildStep(*editor);
    const bool done = edit();
    EndTextBuildStep(builds);
    return done;
}
