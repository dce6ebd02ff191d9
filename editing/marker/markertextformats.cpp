// The marker's text format commands on the selected shapes (the selection
// road, taken while no text is edited) and on a given shape: the selection's
// merged format and font face, a shape's own format and its whole-format
// copy to another shape, the hyperlink of a shape's text, and the editor's
// small actions. On the edit road the same commands work on the edited
// text's selection.
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/pagetextfill.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/pagetextcontext.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/texthyperlinkrecord.h"
#include "editing/autosave/autosavemanager.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "editing/services/textformatops.h"
#include "formats/marker/izorautosavemanager.h"
#include "formats/marker/markersite.h"
#include "platform/base/error.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/contents.h"
#include "shape/form/editresults.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/style/theme.h"
#include "shape/table/cellrange.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatcommands.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/fonts/themefontscheme.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

namespace ZorMarkerTextFormats {

// The set id of one shape's body settings.
constexpr DWORD kShapeTextSet = 0x30D5;
// The set id of a hyperlink's element set.
constexpr DWORD kHyperlinkSet = 0x30DB;

// Makes an empty set of the given id. A failure raises error 2 and gives a holder without a set,
// so callers test Get() before they use it.
CQelParameterSet NewSet(DWORD classId)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(classId));
    if (!set.Get()) QelSetError(2);
    return set;
}

// Folds the format of a further shape into the result: conflicting items are
// marked where the result holds more than one item; a single item stays
// only while the shapes agree on it.
void FoldFormat(CQelParameterSet& result, const CQelParameterSet& next)
{
    // A missing set on either side leaves the result as it is.
    if (!result.Get() || !next.Get()) return;
    // A merge that cannot be made leaves nothing the shapes agree on.
    const bool kept = result->GetCount() > 1 ? result->MergeMarkConflicts(next.Get(), nullptr) != FALSE
                                             : result->IsEqual(next.Get(), nullptr) != FALSE;
    // Resetting with its own id empties the set but keeps its kind. Once empty it stays empty:
    // with one item and shapes that say A, A, B, A, the third empties the result, and the fourth
    // isn't equal to an empty set, so its value doesn't come back.
    if (!kept) result->Reset(result->GetSetId());
}

bool IsNavigationKind(LONG kind)
{
    switch (kind) {
    case kHyperlinkActionRuzuJump:
    case kHyperlinkActionSlideJump:
    case kHyperlinkActionCustomRuzu:
    case kHyperlinkActionPresentation:
    case kHyperlinkActionFile:
    case kHyperlinkActionTarget:
        return true;
    default:
        return false;
    }
}

// The text a shape's hyperlink commands work on: a table's single selected
// cell, another shape's own text.
CZorTextObject* HyperlinkText(Form* shape)
{
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(shape)) {
        const Qel::Shape::Table::CellSelection& range = table->GetCellSelection();
        // A selection of several cells has no single text to carry the link. The null makes the
        // hyperlink commands do nothing for the table, where guessing a cell would change the
        // wrong one.
        if (!range.valid || range.FirstRow() != range.LastRow() || range.FirstColumn() != range.LastColumn())
            return nullptr;
        return ZorMarkerText::TextOfSite(table->GetCell(range.FirstRow(), range.FirstColumn()).Get());
    }
    return ZorMarkerText::TextAt(shape, 0);
}

} // namespace ZorMarkerTextFormats

// Runs the action on the text of each selected cell, or of all cells when the table has no valid
// cell selection. The format commands on tables share it. The table's layout is not updated here,
// so callers that change texts do that afterwards.
void ZorMarkerText::ForEachTargetCellText(Qel::Shape::Table::Table& table,
                                          const std::function<void(CZorTextObject&)>& action)
{
    Qel::Shape::Table::CellSelection range = table.GetCellSelection();
    if (!range.valid) {
        // The empty table must leave first, because the last row and column are the counts less
        // one. A table of 3 rows and 2 columns gives the range from 0, 0 to 2, 1.
        if (table.GetRowCount() == 0 || table.GetColumnCount() == 0) return;
        range = Qel::Shape::Table::CellSelection::Between(0, 0, table.GetRowCount() - 1,
                                                          table.GetColumnCount() - 1);
    }
    for (auto it = Qel::Shape::Table::CellRangeIterator::Begin(table, range),
              end = Qel::Shape::Table::CellRangeIterator::End(table, range);
         it != end; it.Next())
        if (CZorTextObject* text = ZorMarkerText::TextOfSite(it.GetCell().Get())) action(*text);
}

// Fills the shared page text context from the page in view, so that shape formats read afterwards
// are resolved for that page. Without a context or a page the earlier contents stay.
void CZorMarker::UpdatePageTextContext()
{
    IZorDocPages* pages = PagesOfView();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    PageTextContext* context = GetPageTextContext();
    if (context && page) FillPageTextContext(*context, page);
}

// The caller passes in a set whose id says which format is wanted, and gets it back filled. The
// result is 0 when there is no selection or set, or when a further set can't be made. Otherwise it
// is 1, and an empty set means that no common format was found.
int CZorMarker::GetSelectionTextFormat(CQelParameterSet& set)
{
    IZorShapeScan* selection = GetSelection();
    if (!selection || !set.Get()) return 0;
    if (CZorTextEditor* editor = EditingEditor()) {
        if (!GetSelectionFormat(*editor, set)) set->Reset(set->GetSetId());
        return 1;
    }
    // An empty selection counts as success and leaves the caller's set untouched, not emptied.
    if (selection->GetCount() <= 0) return 1;
    UpdatePageTextContext();
    bool first = true;
    for (int i = 0; i < selection->GetCount(); ++i) {
        IZorShape* shape = AsZorShape(selection->GetFormAt(i));
        // The first shape fills the caller's set directly, as there is nothing yet to compare it
        // with. Each later one is read into a set of its own and folded in.
        if (first) {
            if (!shape || !shape->GetTextParameters(set)) set->Reset(set->GetSetId());
            first = false;
            continue;
        }
        CQelParameterSet next = ZorMarkerTextFormats::NewSet(set->GetSetId());
        if (!next.Get()) return 0;
        // A form that gives no format still takes part with an empty set, so it counts as
        // disagreeing and is not skipped.
        if (!shape || !shape->GetTextParameters(next)) next->Reset(next->GetSetId());
        ZorMarkerTextFormats::FoldFormat(set, next);
    }
    return 1;
}

// The shapes are read one after another into the same set. They are not folded as in
// GetSelectionTextFormat, so nothing here marks where they differ. The result is 1 in every case.
int CZorMarker::GetFormsTextFormat(const std::vector<Form*>& forms, CQelParameterSet& set)
{
    for (Form* form : forms)
        if (HasTextObject(form))
            if (IZorShape* shape = AsZorShape(form)) shape->GetTextParameters(set);
    return 1;
}

void CZorMarker::ApplyShapeTextFormat(Form* shape, const CQelParameterSet& set)
{
    if (IZorShape* slideShape = AsZorShape(shape)) slideShape->SetTextParameters(set);
}

// Replaces the caller's holder with a fresh set. A result of 0 leaves either no set, when none
// could be made, or an empty one, when the shape gave no format.
int CZorMarker::GetShapeTextFormat(Form* shape, CQelParameterSet& holder)
{
    UpdatePageTextContext();
    holder = ZorMarkerTextFormats::NewSet(ZorMarkerTextFormats::kShapeTextSet);
    if (!holder.Get()) return 0;
    IZorShape* slideShape = AsZorShape(shape);
    if (slideShape && slideShape->GetTextParameters(holder)) return 1;
    holder->Reset(holder->GetSetId());
    return 0;
}

void CZorMarker::GetSelectionFontFace(CQelStringW& out)
{
    CQelParameterSet font = ZorMarkerTextFormats::NewSet(ZorFormatSet::Font);
    // On failure the output keeps the value the caller gave it.
    if (!font.Get() || !GetSelectionTextFormat(font)) return;
    const WCHAR* language = ParamGetString(font, ZorFontKey::Language);
    const WCHAR* altLanguage = ParamGetString(font, ZorFontKey::AltLanguage);
    // The face of the slot the selection's script writes in: East Asian,
    // complex or symbol scripts theirs, every other script the Latin one.
    DWORD faceKey = ZorFontKey::LatinFace;
    // Without a script item the key stays on the Latin face. A selection in Hangul, for example,
    // reads the East Asian face, and one in Hebrew the complex one.
    if (font->HasItem(ZorFontKey::ScriptClass)) {
        switch (ParamGetInt(font, ZorFontKey::ScriptClass)) {
        case TextScript::Kana:
        case TextScript::Hangul:
        case TextScript::Han:
            faceKey = ZorFontKey::EastAsianFace;
            break;
        case TextScript::Arabic:
        case TextScript::Hebrew:
        case TextScript::Thai:
            faceKey = ZorFontKey::ComplexFace;
            break;
        case TextScript::SymbolArea:
            faceKey = ZorFontKey::SymbolFace;
            break;
        default:
            break;
        }
    }
    const WCHAR* named = ParamGetString(font, faceKey);
    CQelStringW face = named ? CQelStringW(named) : CQelStringW();
    if (named && IsThemeFontRef(named)) {
        CQelStringW resolved;
        const Qel::Shape::Theme* theme = GetCurrentTheme();
        // Resolving needs both a language and a theme. If either is missing the name stays empty,
        // so the caller gets an empty string and not the raw theme reference.
        if (language && *language && theme) {
            const std::shared_ptr<ThemeFontScheme> scheme = ThemeFontScheme::FromTheme(*theme);
            if (scheme)
                ThemeFontScheme::ResolveFace(face, *scheme, CQelStringW(language),
                                             CQelStringW(altLanguage ? altLanguage : u""), 0, resolved);
        }
        face = resolved;
    }
    out = face;
}

// Reads a combined format into a new set. While a text is edited its selection is read and the
// shape argument plays no part. The holder is replaced only once there is a text to read, so an
// earlier 0 leaves it alone.
int CZorMarker::GetShapeTextFormatSet(Form* shape, CQelParameterSet& holder, int type, int)
{
    if (CZorTextEditor* editor = EditingEditor()) {
        holder = ZorMarkerTextFormats::NewSet(ZorFormatSet::WholeText);
        return holder.Get() && GetCombinedSelectionFormat(*editor, type, false, holder) ? 1 : 0;
    }
    if (!shape) return 0;
    CZorTextObject* text = nullptr;
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(shape)) {
        // One cell, the last of the last row, stands for the whole table: with 3 rows and 2
        // columns it is cell 2, 1. The counts are tested first because the index is the count less
        // one.
        if (table->GetRowCount() == 0 || table->GetColumnCount() == 0) return 0;
        text = ZorMarkerText::TextOfSite(
            table->GetCell(table->GetRowCount() - 1, table->GetColumnCount() - 1).Get());
    } else if (!shape->IsLocked(Qel::Shape::LockNoTextEdit)) {
        text = ZorMarkerText::TextAt(shape, 0);
    }
    if (!text) return 0;
    holder = ZorMarkerTextFormats::NewSet(ZorFormatSet::WholeText);
    return holder.Get() && GetCombinedWholeFormat(*text, type, false, holder) ? 1 : 0;
}

// Copies a format onto a whole shape and its children, or onto the selection of the edited text.
// Only the edit road records an undo step here. The type is merely passed down to the children and
// doesn't filter the set.
void CZorMarker::ApplyShapeTextFormatSet(Form* shape, const CQelParameterSet& set, int type, int)
{
    if (!set.Get()) return;
    if (CZorTextEditor* editor = EditingEditor()) {
        RecordTextCommand(*editor);
        SetSelectionFormat(*editor, set, false);
        FinishTextCommand();
        return;
    }
    if (!shape) return;
    // The bounds are taken before the change as well as after it. A text that shrinks its shape
    // would otherwise leave the old, larger area without an update.
    Qel::Shape::OptRectF area;
    shape->GetDrawnBounds(area, GetCurrentTheme(), Qel::Type::Flag());
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(shape)) {
        ZorMarkerText::ForEachTargetCellText(*table,
                                             [&](CZorTextObject& text) { SetWholeFormat(text, set); });
        Qel::Shape::Table::UpdateTableLayout(*table);
    } else {
        // A locked shape ends the call here, before the change notice, the view update and the
        // visit to its children.
        if (shape->IsLocked(Qel::Shape::LockNoTextEdit)) return;
        if (CZorTextObject* text = ZorMarkerText::TextAt(shape, 0)) SetWholeFormat(*text, set);
    }
    shape->Changed(0, true);
    // Each child runs through the whole method, with its own lock test, its own bounds and its own
    // view update.
    for (int i = 0; i < shape->GetChildCount(); ++i) {
        SharePtr<Form> child;
        shape->GetChild(child, i);
        if (child.Get()) ApplyShapeTextFormatSet(child.Get(), set, type, 0);
    }
    Qel::Shape::OptRectF after;
    shape->GetDrawnBounds(after, GetCurrentTheme(), Qel::Type::Flag());
    Qel::Shape::OptRectF::Unite(area, after);
    SetModified(1);
    UpdateEditingViews(&area);
}

// During an edit the link at the caret is read and the shape argument is ignored. Otherwise the
// whole text of the shape, or of a table's one selected cell, is asked.
int CZorMarker::GetShapeHyperlink(Form* shape, CQelParameterSet& set)
{
    if (CZorTextEditor* editor = EditingEditor()) return GetHyperlinkAtCaret(*editor, set);
    CZorTextObject* text = ZorMarkerTextFormats::HyperlinkText(shape);
    return text ? GetWholeTextHyperlink(*text, set) : 0;
}

// On the edit road SetTextHyperlink records the undo step and closes the command. On the shape
// road the document is marked as modified only if the link was really set. The autosave timer
// restarts in either case.
void CZorMarker::SetShapeHyperlink(Form* shape, const CQelParameterSet& record)
{
    if (EditingEditor()) {
        SetTextHyperlink(record);
    } else if (CZorTextObject* text = ZorMarkerTextFormats::HyperlinkText(shape)) {
        if (SetHyperlinkOnWholeText(*text, record)) SetModified(1);
    }
    if (m_autoSave) m_autoSave->RestartIdleTimer();
}

void CZorMarker::RemoveShapeHyperlink(Form* shape)
{
    if (EditingEditor()) {
        RemoveTextHyperlinks();
    } else if (CZorTextObject* text = ZorMarkerTextFormats::HyperlinkText(shape)) {
        // The views are updated only when a link was removed. Without a shape the area stays
        // unset.
        if (RemoveHyperlinksFromWholeText(*text)) {
            SetModified(1);
            Qel::Shape::OptRectF area;
            if (shape) shape->GetDrawnBounds(area, GetCurrentTheme(), Qel::Type::Flag());
            UpdateEditingViews(&area);
        }
    }
    if (m_autoSave) m_autoSave->RestartIdleTimer();
}

// Answers 1 only for a link that does nothing but go somewhere. A link without a record, or of a
// kind that IsNavigationKind doesn't list, gives 0.
int CZorMarker::HasNavigationHyperlink(Form* shape)
{
    CQelParameterSet link = ZorMarkerTextFormats::NewSet(ZorMarkerTextFormats::kHyperlinkSet);
    if (!link.Get() || !GetShapeHyperlink(shape, link)) return 0;
    CQelParameterSet record;
    if (!ParamGetSubSet(link, ZorHyperlinkKey::Record, record) || !record.Get()) return 0;
    // A link that plays a sound or highlights the click does more than go
    // somewhere.
    if (record->HasItem(TextLinkKey(TextLinkRecordKey::SoundSet))) return 0;
    // The sound above counts by its mere presence, while the highlight counts by its value: an
    // item set to 0 is the same as none.
    if (ParamGetInt(record, TextLinkKey(TextLinkRecordKey::HighlightClick)) != 0) return 0;
    return ZorMarkerTextFormats::IsNavigationKind(ParamGetInt(record, ZorTextLinkRecordKey::ActionKind)) ? 1
                                                                                                         : 0;
}

int CZorMarker::QueryTextEditState()
{
    CZorTextEditor* editor = EditingEditor();
    return editor && editor->IsCompositionActive() ? 1 : 0;
}

void CZorMarker::ReportInputMethod()
{
    // The desktop's input method composes in the focused control itself;
    // the edited text only has to let go of the composition it shows.
    if (CZorTextEditor* editor = EditingEditor()) editor->CancelComposition();
}

// The common frame of the small editor actions: it checks for one selected shape with a text
// target and a running edit, then runs the action between the undo bookkeeping. An id of 0 stands
// for an action that changes no text, and then no undo step, build step or modified mark is made.
int CZorMarker::EditActionFrame(int code, UINT id, const std::function<int(CZorTextEditor&)>& action)
{
    IZorShapeScan* selection = GetSelection();
    if (!selection || selection->GetCount() != 1 ||
        !ZorMarkerText::TextTargetOfShape(selection->GetFormAt(0)))
        return 0;
    CZorTextEditor* editor = EditingEditor();
    if (!editor) {
        if (m_autoSave) m_autoSave->RestartIdleTimer();
        return 0;
    }
    TextBuildStep builds = id ? BeginTextBuildStep(*editor) : TextBuildStep();
    if (id) RecordTyping(*editor, code, id);
    // The action's own result is dropped. The 1 returned below says that the action was run, not
    // that it changed something.
    action(*editor);
    EndTextBuildStep(builds);
    if (id) FinishTextCommand();
    return 1;
}

// Deletes the word before the caret, since the second argument of DeleteWord is the forward flag.
int CZorMarker::TextEditActionA()
{
    return EditActionFrame(148, 13095, [](CZorTextEditor& editor) { return DeleteWord(editor, false); });
}

int CZorMarker::TextEditActionB(int value)
{
    // The value is one UTF-16 unit, so 0x41 types the letter A. A value of 0 or less, or above
    // 0xFFFF, inserts nothing, and the range test keeps it from being cut down to another
    // character.
    return EditActionFrame(148, 13094, [value](CZorTextEditor& editor) {
        const WCHAR typed[2] = {WCHAR(value), 0};
        return value > 0 && value <= 0xFFFF ? InsertTextAtCaret(editor, CQelStringW(typed)) : 0;
    });
}

int CZorMarker::TextEditActionC()
{
    // Selecting a word leaves the text as it is, hence the id of 0, which keeps the selection out
    // of the undo steps.
    return EditActionFrame(0, 0, [](CZorTextEditor& editor) { return SelectWord(editor, true); });
}
