// The marker's text commands: beginning and ending in-place editing,
// typing and deleting at the caret of the edited text, reading the text of
// the selection or of a shape, emptying selected table cells, and the format
// commands on master-like pages, where a format changes the master's or the
// placeholder's text style so that the pages that inherit it follow.
#include "document/model/doctextbody.h"
#include "document/operations/pageoperations.h"
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/autosave/autosavemanager.h"
#include "editing/marker/marker.h"
#include "editing/marker/outlineentries.h"
#include "editing/services/markertext.h"
#include "editing/services/textformatops.h"
#include "editing/undo/textundoitems.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/optionkeys.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/markersite.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatcommands.h"
#include "text/edit/textprompt.h"
#include "text/fonts/textfont.h"
#include "text/model/docbodyprops.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

namespace ZorMarkerTextCommands {

// The page types of the master-like pages: layout, slide master, notes
// master, handout master.
bool IsMasterLikePage(int type)
{
    // ApplyTextFormatSet sends a format given on one of these four page types to
    // ApplyFormatOnMasterPage; on any other type the format goes to the text or the shapes
    // themselves.
    return type == 2 || type == 3 || type == 5 || type == 6;
}

// The caret's offset, behind the character when the caret trails it.
int CaretOffset(const CZorTextEditor& editor)
{
    // The cast only gives access to the caret, which is read and not changed. A caret at offset 4
    // that trails its character yields 5, so deleting backward from there removes the character at
    // 4. Without a caret the offset is 0.
    const CZorTextCaret* caret = const_cast<CZorTextEditor&>(editor).CaretHolder().get();
    return caret ? caret->position.offset + (caret->trailing ? 1 : 0) : 0;
}

// The format-whole-word option: a format given at a caret inside a word
// formats the word.
int FormatsWholeWord()
{
    // A missing engine, a missing global object and an option that can't be read all count as
    // switched off. Any nonzero option value comes back as 1.
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    LONG value = 0;
    if (!global || !global->GetOption(kOptionGroupOther, ZorOtherOption::RuzuLivePreview, &value)) return 0;
    return value ? 1 : 0;
}

} // namespace ZorMarkerTextCommands

int CZorMarker::IsTextEditing()
{
    IZorTextEditController* controller = TextEditController();
    return controller ? controller->IsEditing() : 0;
}

// Gives a shape that has no text yet its text object, body defaults and inherited levels, and
// returns 1 when that worked. BeginTextEdit and ApplyTextSetToShape call it on demand. A shape
// that isn't a slide shape, is locked against text editing or has no page gets nothing and the
// result is 0.
int CZorMarker::AttachTextObject(Form* shape, int relayoutFlag, int withBodyDefaults)
{
    IZorShape* slideShape = AsZorShape(shape);
    if (!slideShape || shape->IsLocked(Qel::Shape::LockNoTextEdit)) return 0;
    // The page of the marker's current collection, else the one its view
    // edits.
    IZorDocPages* pages = m_site ? GetCurrentPages() : nullptr;
    // EditedPage is asked only when there is no current collection. A collection that has no
    // current page ends in 0 and does not fall back to the edited page.
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : m_site ? EditedPage() : nullptr;
    if (!page) return 0;
    // The text is made in the page's text context (its kind, its master's
    // faces, the presentation's line-breaking rules), with the page's
    // background as the colour automatic text colours are chosen against.
    Qel::Shape::Theme* theme = GetCurrentTheme();
    // The text is made before the theme's defaults and the text site are applied, so a failure
    // here leaves both of those steps undone.
    CZorTextObject* text = CreatePageText(*slideShape, *page, GetSlideBackgroundColor(*page, theme));
    if (!text) return 0;
    // The first character names no face set of its own: it takes the face
    // its styles give (face set 0 is whichever set was made first under the
    // master's key, not a default face).
    if (CZorTextString* string = text->GetString(); string && string->Begin() != string->End()) {
        // The font is changed on a copy and written back to the character, because removing the
        // key from the copy alone would leave the character's own format as it was.
        CZorTextFont font = string->Begin()->GetRunFormat().GetFont();
        font.Remove(ZorFontKey::FaceIndex);
        string->Begin()->SetFontWithMask(font, 0xFFFF);
    }
    // The theme's text defaults give the shape its text body.
    if (const Qel::Shape::ObjectDefaults* defaults = theme ? theme->GetObjectDefaults(true) : nullptr)
        defaults->ApplyTo(*shape, true);
    // The direction is stored twice, in the slide shape's body properties and in the text
    // document's base set. Keep the two in step when changing either. Each is skipped on its own
    // when its object is absent.
    if (withBodyDefaults) {
        // Vertical text: the body runs East Asian vertical.
        DocTextBody* body = slideShape->GetTextBody(false);
        if (auto* properties =
                body ? dynamic_cast<CZorDocTextBodyProperties*>(body->GetBodyProperties()) : nullptr)
            properties->SetVert(4);
        if (CZorTextDocument* document = text->GetDocument())
            ParamSetInt(document->BaseSet(), ZorBodyKey::Vertical, 1, PARAM_LONG);
    }
    // A plain shape's text inherits its levels from the presentation's
    // default text style; a placeholder's from its master.
    PresentationModel* presentation = GetPresentation();
    // This comes after the theme's defaults because the test needs the text body they give the
    // shape.
    if (slideShape->GetTextBody(false) && !IsPlaceholder(shape) && presentation)
        AttachTextSite(*shape, presentation->GetDefaultTextStyle(), nullptr);
    // Only a relayoutFlag of 0 lays the new text out here. With any other value the text is left
    // without a layout from this method.
    if (relayoutFlag == 0) text->Relayout(0);
    return 1;
}

// Starts in-place editing on the one selected shape, making its text first if it has none. The
// result is 0 when editing began, 1 when the selection isn't exactly one shape or the shape is
// locked, and 10 when there is no selection, no text target, no text that could be attached or no
// controller.
int CZorMarker::BeginTextEdit()
{
    IZorShapeScan* selection = GetSelection();
    if (!selection) return 10;
    // An existing selection with no shapes in it also ends here with 1; 10 is for a missing
    // selection object.
    if (selection->GetCount() != 1) return 1;
    Form* shape = selection->GetFormAt(0);
    Qel::Shape::ContentsSite* target = ZorMarkerText::TextTargetOfShape(shape);
    if (!shape || !target) return 10;
    // The content menu of a placeholder shows none of its icons as hot any
    // more (plain shapes have no menu).
    if (IZorShape* slideShape = AsZorShape(shape))
        if (CZorPlaceholderMenu* menu = slideShape->GetMenu()) menu->SetHotItem(-1);
    // A table frame's lock is about the frame: its cells keep their text.
    if (!IsPlaceholder(shape) && !ZorMarkerText::TableOf(shape) &&
        shape->IsLocked(Qel::Shape::LockNoTextEdit))
        return 1;
    // A missing text is made only when the target is the shape itself, since AttachTextObject
    // works on a whole shape. A target that is some other object and has no text gives 10.
    if (!ZorMarkerText::TextOfSite(target) &&
        (target != dynamic_cast<Qel::Shape::ContentsSite*>(shape) || !AttachTextObject(shape)))
        return 10;
    // Editing starts on the text, not on the prompt an empty placeholder
    // shows: the prompt goes, and comes back when the edit ends on an empty
    // text.
    CZorTextObject* text = ZorMarkerText::TextOfSite(target);
    // The text is looked up again because the attach above may only just have made it. Dropping
    // the prompt comes before the emptiness test below, so that the test judges the shape's own
    // text and not the prompt.
    if (text) DropPromptText(*text);
    // An empty text starts its paragraph build afresh.
    if (text && text->IsEmpty()) RestartEmptyTextBuild(int(shape->GetId()));
    IZorTextEditController* controller = TextEditController();
    if (!controller) return 10;
    controller->BeginEdit(target, 0);
    return 0;
}

// Ends the edit and brings back the placeholder's prompt where needed. The flag goes on to the
// controller unchanged, and the result is 0 on every path, so it tells a caller nothing about
// whether an edit was running.
int CZorMarker::EndTextEdit(int flag)
{
    IZorTextEditController* controller = TextEditController();
    if (!controller) return 0;
    // The placeholder whose text was edited shows its prompt again when the
    // edit leaves the text empty.
    CZorTextEditor* editor = controller->IsEditing() ? controller->GetEditor() : nullptr;
    // The way to the placeholder leads from the editor to its text object and on to that object's
    // host. A host of another kind gives null from the cast, and then no prompt is updated.
    CZorTextObject* edited = editor ? editor->GetTextObject() : nullptr;
    auto* placeholder = edited ? dynamic_cast<CZorPlaceholder*>(edited->GetHost()) : nullptr;
    // The placeholder has to be found before this call, while the controller still reports an edit
    // and hands out its editor. The prompt is updated after it, when the final text is settled.
    controller->EndEdit(0, flag);
    if (placeholder) placeholder->UpdatePromptText();
    return 0;
}

// Hands the running edit to the controller's Commit without calling EndEdit and without touching a
// placeholder's prompt, which is the work of EndTextEdit. The result is 0 when nothing is being
// edited.
int CZorMarker::CommitTextEdit()
{
    IZorTextEditController* controller = TextEditController();
    if (!controller || !controller->IsEditing()) return 0;
    controller->Commit();
    return 1;
}

int CZorMarker::RefreshTextEdit()
{
    IZorTextEditController* controller = TextEditController();
    if (!controller || !controller->IsEditing()) return 0;
    controller->Refresh(0);
    return 1;
}

// Passes the caller's flag on to the controller, where RefreshTextEdit uses the controller's
// narrower Refresh with a fixed 0. Both answer 0 when no edit is running.
int CZorMarker::RefreshAllTextEdit(int flag)
{
    IZorTextEditController* controller = TextEditController();
    if (!controller || !controller->IsEditing()) return 0;
    controller->RefreshAll(flag);
    return 1;
}

// Types a text at the caret of the running edit and returns 1 if something was inserted. Without a
// selection or an editor nothing happens, so selected shapes don't receive typed text through
// here.
int CZorMarker::InsertText(const CQelStringW& text)
{
    IZorShapeScan* selection = GetSelection();
    CZorTextEditor* editor = selection ? EditingEditor() : nullptr;
    if (!editor) return 0;
    // In the outline pane the outline takes the text; its entry list keeps
    // the slides' texts in step and records them.
    if (TextEditController()->IsOutlineEditing()) {
        auto* outline = dynamic_cast<CZorTextOutlineEditor*>(editor);
        if (!outline) return 0;
        auto* entries = dynamic_cast<CZorOutlineEntries*>(outline->GetEntryList());
        // An outline with an entry list of the known kind types through that list, which does its
        // own recording. With any other list the text goes straight in at the caret, and no undo
        // step is recorded here.
        const int typed = entries ? entries->TypeText(*outline, text) : InsertTextAtCaret(*outline, text);
        if (!typed) return 0;
        FinishTextCommand();
        return 1;
    }
    // Outside the outline, typing needs exactly one selected shape, because RecordTyping stores
    // the first selected shape with the undo step.
    if (selection->GetCount() != 1) return 0;
    // The build step and the undo record are both taken before the insertion, as they have to hold
    // the state the text had until now. The build step is closed even when nothing was inserted,
    // so each begin has its end.
    TextBuildStep builds = BeginTextBuildStep(*editor);
    RecordTyping(*editor, 148, 276);
    const int inserted = InsertTextAtCaret(*editor, text);
    EndTextBuildStep(builds);
    if (!inserted) return 0;
    FinishTextCommand();
    return 1;
}

// Deletes the selected text, or else one character before or after the caret. The result is 0 when
// there is no suitable shape or no running edit, and 1 otherwise, even when there was nothing to
// delete.
int CZorMarker::DeleteAtCaret(int forward)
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
    CZorTextObject& edited = *editor->GetTextObject();
    // The final paragraph mark stays.
    const int last = edited.GetString() ? edited.GetString()->Length() - 1 : 0;
    TextRange range;
    int start = 0, end = 0;
    // A selection that isn't empty takes precedence over the caret, and the direction then plays
    // no part. It is removed from the editor because its offsets refer to the text as it was
    // before the deletion.
    if (editor->Selection().Get(ZorSelectionKind::Text, range) && range.start != range.end) {
        start = range.start.offset;
        end = range.end.offset;
        editor->Selection().Remove(ZorSelectionKind::Text);
    } else {
        const int caret = ZorMarkerTextCommands::CaretOffset(*editor);
        // With the caret at 3, forward takes the range from 3 to 4 and backward the range from 2
        // to 3; the end is exclusive.
        start = forward ? caret : caret - 1;
        end = start + 1;
    }
    // For a string of length 4 including its final mark, last is 3. Forward at 3 would end at 4
    // and backward at 0 would start at -1, so both stop here before an undo step or a build step
    // is begun.
    if (start < 0 || end > last || start >= end) return 1;
    TextBuildStep builds = BeginTextBuildStep(*editor);
    // The record must precede the deletion, or the undo step would keep the text without the
    // deleted characters.
    RecordTyping(*editor, 148, 13095);
    DeleteInBody(edited, 0, start, end, true, nullptr);
    RelayoutWholeText(edited, true);
    EndTextBuildStep(builds);
    // The caret is set after the relayout, so that it is placed in the new lines. It goes to the
    // start of the removed range: backspace at 3 leaves it at 2, while forward deletion at 3
    // leaves it at 3.
    editor->SetCaretPosition(TextPosition(0, WORD(start)), editor->CaretHolder(), true);
    SetModified(1);
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    UpdateEditingViews(&bounds);
    return 1;
}

int CZorMarker::HasTextSelection()
{
    CZorTextEditor* editor = EditingEditor();
    return editor && editor->Selection().Has(ZorSelectionKind::Text) ? 1 : 0;
}

// Reads the edited text between two offsets, or, when no text is edited, the whole text of the
// first selected shape that has one. The offsets count only for the edited text. The output is
// emptied first, so a caller gets an empty string when nothing is found.
void CZorMarker::GetSelectionText(CQelStringW& out, int first, int last)
{
    out = CQelStringW();
    if (CZorTextEditor* editor = EditingEditor()) {
        const CQelStringW text = editor->GetTextObject()->GetPlainText();
        const int length = text.GetLength();
        // Offsets are clamped and not refused. With a length of 5, first -2 and last 9 give the
        // range 0 to 5, first 8 gives 5, and first 4 with last 2 gives 4 to 4, an empty string.
        const int from = first < 0 ? 0 : first > length ? length : first;
        const int to = last < from ? from : last > length ? length : last;
        out = CQelStringW(std::u16string(text.GetString() + from, text.GetString() + to).c_str());
        return;
    }
    IZorShapeScan* selection = GetSelection();
    // The search stops at the first shape with text of its own, so texts of several shapes are not
    // joined. A shown prompt doesn't count as text.
    for (int i = 0; selection && i < selection->GetCount(); ++i) {
        const CZorTextObject* text = ZorMarkerText::TextAt(selection->GetFormAt(i), 0);
        if (text && !text->IsPlaceholderTextShown() && !text->GetPlainText().IsEmpty()) {
            out = text->GetPlainText();
            return;
        }
    }
}

// A shape without a text and a shape that shows only its prompt both read as an empty string, so a
// caller can't tell them apart by the result.
void CZorMarker::GetShapeText(CQelStringW& out, Form* form)
{
    const CZorTextObject* text = ZorMarkerText::TextAt(form, 0);
    out = text && !text->IsPlaceholderTextShown() ? text->GetPlainText() : CQelStringW();
}

// A table counts as having text without a look at its cells. Any other form must be a contents
// site that holds contents. ApplyTextSetToShape relies on this to decide whether a text has to be
// attached first.
int CZorMarker::HasTextObject(Form* form)
{
    if (!form) return 0;
    if (ZorMarkerText::TableOf(form)) return 1;
    auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(form);
    SharePtr<Qel::Shape::Contents> contents;
    if (site) site->GetContents(contents);
    return contents.Get() ? 1 : 0;
}

void CZorMarker::ClearCellText()
{
    IZorShapeScan* selection = GetSelection();
    if (!selection || selection->GetCount() != 1) return;
    Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(selection->GetFormAt(0));
    if (!table) return;
    // The range is taken by value, so the loops, the undo step and the later start of editing all
    // work with the same cells whatever happens to the table's own selection meanwhile.
    const Qel::Shape::Table::CellSelection range = table->GetCellSelection();
    // A selection that reaches past the table is refused as a whole and not clipped. In a table of
    // 3 rows the last valid row is 2, so a LastRow of 3 returns before anything is recorded.
    if (!range.valid || range.LastRow() >= table->GetRowCount() ||
        range.LastColumn() >= table->GetColumnCount())
        return;
    // One undo step gives the cells their texts back.
    if (m_recorder) m_recorder->RecordTextChange(selection, EditedPage(), nullptr, ZorCaretRecord(), 0);
    ShapeEditArea area;
    BeginShapeEdit(area, this, 0);
    for (uint32_t row = range.FirstRow(); row <= range.LastRow(); ++row)
        for (uint32_t column = range.FirstColumn(); column <= range.LastColumn(); ++column) {
            CZorTextObject* text = ZorMarkerText::TextOfSite(table->GetCell(row, column).Get());
            // The last character is the closing paragraph mark, which stays. A cell with two
            // letters has length 3 and loses the range 0 to 2; a cell with length 1 is already
            // empty and is passed over.
            const int last = text && text->GetString() ? text->GetString()->Length() - 1 : 0;
            if (text && last > 0) {
                DeleteInBody(*text, 0, 0, last, true, nullptr);
                RelayoutWholeText(*text, true);
            }
        }
    // The table is laid out once after all the cells are emptied, since its layout depends on the
    // texts of the cells together.
    Qel::Shape::Table::UpdateTableLayout(*table);
    SetModified(1);
    if (IZorTextEditController* controller = TextEditController())
        controller->BeginEdit(table->GetCell(range.FirstRow(), range.FirstColumn()).Get(), 0);
    EndShapeEdit(area);
}

// Applies a format on a master-like page and then tells the inheriting placeholders what kind of
// change it was. An edited text goes before the selected shapes. No undo step is recorded here:
// ApplyTextFormatSet does that beforehand, and another caller would have to do the same.
void CZorMarker::ApplyFormatOnMasterPage(const CQelParameterSet& set, int kind)
{
    IZorDocPages* pages = PagesOfView();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    if (!page) return;
    const int pageType = page->GetPageType();
    ShapeEditArea area;
    BeginShapeEdit(area, this, 0);
    // Set only when a selected placeholder was formatted. An edited text and free shapes leave it
    // false, so flag 0x400 below stays out for them.
    bool noted = false;
    if (CZorTextEditor* editor = EditingEditor()) {
        ApplyFormatOnMasterText(page, *editor, set);
    } else if (IZorShapeScan* selection = GetSelection()) {
        for (int i = 0; i < selection->GetCount(); ++i) {
            Form* shape = selection->GetFormAt(i);
            if (!shape) continue;
            const int type = IsPlaceholder(shape) ? GetPlaceholderType(shape) : -1;
            if (type < 0) {
                // A free shape takes the set as on a slide.
                if (ApplyTextSetToShape(shape, set, false)) SetModified(1);
                continue;
            }
            // Placeholder types 0 and 1 on page type 3, and type 1 on page type 5, change the
            // page's master style. Every other placeholder, including all of those on page types 2
            // and 6, changes the style of its own shape.
            if ((pageType == 3 && (type == 0 || type == 1)) || (pageType == 5 && type == 1))
                ApplyFormatToMasterStyle(type, page, set);
            else
                ApplyFormatToPlaceholderStyle(shape, set);
            noted = true;
        }
    }
    // The table is indexed by kind. Kind 3 combines the bits of kinds 4 and 5. A font format, kind
    // 4, on a selected placeholder gives 2, 0x100 and 0x400, together 0x502.
    static constexpr uint32_t kKindFlags[] = {0x20, 0x40, 0x80, 0x300, 0x100, 0x200};
    uint32_t flags = 2;
    // A kind outside 0 to 5 adds no bit and must not index the table; the update then runs with
    // the base flag 2.
    if (kind >= 0 && kind < 6) flags |= kKindFlags[kind];
    if (noted) flags |= 0x400;
    // The placeholders are updated after the styles have changed and before the running edit is
    // refreshed, so that the edit is redrawn with the formats it now inherits.
    UpdatePlaceholders(*page, flags);
    if (IZorTextEditController* controller = TextEditController(); controller && controller->IsEditing())
        controller->RefreshAll(0);
    SetModified(1);
    EndShapeEdit(area);
}

// The common road of the format commands, which differ in the kind they pass and in textBody. The
// set goes to the master's styles, to the selected shapes, to the outline or to the edited text's
// selection, tested in that order. Without a selection, a site or a set the result is 0.
int CZorMarker::ApplyTextFormatSet(const CQelParameterSet& set, int kind, bool recordUndo, bool textBody)
{
    if (!GetSelection() || !m_site || !set.Get()) return 0;
    IZorDocPages* pages = PagesOfView();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    CZorTextEditor* editor = EditingEditor();
    // This test precedes the one for the editor, so on a master-like page even a format given to
    // edited text takes the master road and reaches the inheriting pages.
    if (page && ZorMarkerTextCommands::IsMasterLikePage(page->GetPageType())) {
        // The step keeps the edited or selected texts with the master's
        // style they change.
        if (recordUndo && m_recorder) {
            if (editor)
                RecordTextCommand(*editor);
            else
                m_recorder->RecordTextChange(GetSelection(), page, nullptr, ZorCaretRecord(), 0);
        }
        // The editor's cached set with this id is dropped because the format reaches the text
        // through the styles, and the cached values would no longer match them.
        if (editor) editor->DropCachedSet(set->GetSetId());
        // When no undo is recorded the kind is replaced by 0, so the update flags carry 0x20 in
        // place of the bit that belongs to the kind.
        ApplyFormatOnMasterPage(set, recordUndo ? kind : 0);
        return 1;
    }
    if (!editor) return ApplySelectionTextFormat(set, recordUndo, textBody);
    if (TextEditController()->IsOutlineEditing()) return ApplyOutlineTextFormat(*editor, set, recordUndo);
    // A paragraph's level may change: a paragraph build follows it.
    TextBuildStep builds = recordUndo ? BeginTextBuildStep(*editor) : TextBuildStep();
    // Without recordUndo the build step above is an empty one, which EndTextBuildStep still
    // receives, so the calls below are the same for both cases.
    if (recordUndo) RecordTextCommand(*editor);
    const int result = SetSelectionFormat(*editor, set, ZorMarkerTextCommands::FormatsWholeWord() != 0);
    EndTextBuildStep(builds);
    FinishTextCommand();
    return result;
}

int CZorMarker::ApplyOutlineTextFormat(CZorTextEditor& editor, const CQelParameterSet& set, bool recordUndo)
{
    auto* outline = dynamic_cast<CZorTextOutlineEditor*>(&editor);
    if (!outline) return 0;
    // The outline's entry list records the slides of the entries the format
    // touches (its level commands record the slides they make and join);
    // another list is recorded as an outline edit here.
    auto* entries = dynamic_cast<CZorOutlineEntries*>(outline->GetEntryList());
    int result = 0;
    // The list's own ApplyFormat is used only with recordUndo, because it records. An unrecorded
    // format goes to the selection directly, whichever list the outline has.
    if (entries && recordUndo) {
        result = entries->ApplyFormat(*outline, set);
    } else {
        if (recordUndo && m_recorder) m_recorder->RecordOutline(134, 13025);
        // The last argument is false, so a format at a caret in the outline isn't widened to the
        // word, whatever the option says.
        result = SetSelectionFormat(*outline, set, false);
    }
    FinishTextCommand();
    return result;
}

// Passes kind 1 and sets textBody, which makes ApplyTextSetToShape load the set into a table's
// target cells one by one and not hand it to the shape.
int CZorMarker::ApplyTextBodySettings(const CQelParameterSet& set, int recordUndo)
{
    return ApplyTextFormatSet(set, 1, recordUndo != 0, true);
}

int CZorMarker::ApplyTextBodyFormat(const CQelParameterSet& set, int recordUndo)
{
    return ApplyTextBodySettings(set, recordUndo);
}

// Without a running edit the holder is left as it was and the result is 0; GetSelectionTextFormat
// is the call that also reads selected shapes.
int CZorMarker::GetTextFormat(CQelParameterSet& holder)
{
    CZorTextEditor* editor = EditingEditor();
    return editor ? GetSelectionFormat(*editor, holder) : 0;
}

// Deletes from the caret to a word boundary in the given direction. The outline is excluded
// because its entry list has to keep the slides' texts in step. As with typing, the build step and
// the undo record come before the change.
int CZorMarker::DeleteWordAtCaret(int forward)
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor || TextEditController()->IsOutlineEditing()) return 0;
    TextBuildStep builds = BeginTextBuildStep(*editor);
    RecordTyping(*editor, 148, 276);
    const int result = DeleteWord(*editor, forward != 0);
    EndTextBuildStep(builds);
    FinishTextCommand();
    return result;
}

// The undo step is a text change with the caret and not a typing record, and it is taken before
// the link is set so that it keeps the text without it. A text edited in the outline is refused
// with 0.
int CZorMarker::SetTextHyperlink(const CQelParameterSet& record)
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor || TextEditController()->IsOutlineEditing()) return 0;
    RecordTextCommand(*editor);
    const int result = SetHyperlink(*editor, record);
    FinishTextCommand();
    return result;
}

int CZorMarker::RemoveTextHyperlinks()
{
    CZorTextEditor* editor = EditingEditor();
    if (!editor || TextEditController()->IsOutlineEditing()) return 0;
    RecordTextCommand(*editor);
    const int result = RemoveHyperlinks(*editor);
    FinishTextCommand();
    return result;
}

// Reading a link changes nothing, so the outline is not excluded here as it is when links are set
// or removed.
int CZorMarker::GetTextHyperlink(CQelParameterSet& out)
{
    CZorTextEditor* editor = EditingEditor();
    return editor ? GetHyperlinkAtCaret(*editor, out) : 0;
}

// Gives the brush to the whole text of each form and returns the number of texts changed, not of
// forms: a table of 2 rows and 3 columns can add 6. Forms without a text are passed over and get
// none attached. No undo step is recorded here.
int CZorMarker::ApplyTextBrushToShapes(const std::vector<Form*>& forms, const CQelParameterSet& brush)
{
    if (!brush.Get()) return 0;
    int changed = 0;
    auto apply = [&](CZorTextObject* text) {
        if (text && SetWholeFormat(*text, brush)) ++changed;
    };
    for (Form* form : forms) {
        if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(form)) {
            // All cells are visited here, whatever cells are selected, unlike in
            // ForEachTargetCellText.
            for (uint32_t row = 0; row < table->GetRowCount(); ++row)
                for (uint32_t column = 0; column < table->GetColumnCount(); ++column)
                    apply(ZorMarkerText::TextOfSite(table->GetCell(row, column).Get()));
        } else {
            apply(ZorMarkerText::TextAt(form, 0));
        }
    }
    if (changed) SetModified(1);
    return changed;
}

int CZorMarker::GetShapeTextBrush(Form* form, CQelParameterSet& out)
{
    CZorTextObject* text = ZorMarkerText::TextAt(form, 0);
    if (!text) return 0;
    // A holder that already has a set is reused, emptied and turned into a text fill set, so no
    // earlier items mix with the shape's brush.
    if (out.Get())
        out->Reset(ZorFormatSet::TextFill);
    else
        out.Attach(CreateParameterSet(ZorFormatSet::TextFill));
    return GetWholeFormat(*text, out, true);
}

// Must be called before the text changes. It does nothing without a recorder or a selected shape,
// and the command goes on all the same. The code and id are passed through to the recorder,
// together with the first selected shape and the caret.
void CZorMarker::RecordTyping(CZorTextEditor& editor, int code, UINT id)
{
    IZorShapeScan* selection = GetSelection();
    if (!m_recorder || !selection || selection->GetCount() < 1) return;
    m_recorder->RecordSelectionText(selection, selection->GetFormAt(0), ZorCaretOfEditor(editor), 1, code,
                                    id);
}

// The counterpart for commands that aren't typing. It too has to run before the change, and it
// passes no connectors, unlike ApplySelectionTextFormat.
void CZorMarker::RecordTextCommand(CZorTextEditor& editor)
{
    if (m_recorder)
        m_recorder->RecordTextChange(GetSelection(), EditedPage(), nullptr, ZorCaretOfEditor(editor), 1);
}

// Closes a command on edited text. The bounds are asked for after the change, so that the views
// are updated for the size the shape has now.
void CZorMarker::FinishTextCommand()
{
    SetModified(1);
    Qel::Shape::OptRectF bounds;
    GetSelectionBounds(bounds);
    UpdateEditingViews(&bounds);
}

// Kind 5 selects flag 0x200 in the placeholder update on a master-like page; away from such pages
// the kind has no effect.
int CZorMarker::ApplyTextFill(const CQelParameterSet& fill, int recordUndo)
{
    return ApplyTextFormatSet(fill, 5, recordUndo != 0, false);
}

int CZorMarker::ApplyFontFormat(const CQelParameterSet& font, int recordUndo)
{
    return ApplyTextFormatSet(font, 4, recordUndo != 0, false);
}

int CZorMarker::ApplyParagraphFormat(const CQelParameterSet& paragraph, int recordUndo)
{
    return ApplyTextFormatSet(paragraph, 2, recordUndo != 0, false);
}

// Formats the texts of the selected shapes as one step. The result is 1 whenever there are a
// selection and a page, even if no shape took the set, so it can't serve as a sign of change.
int CZorMarker::ApplySelectionTextFormat(const CQelParameterSet& set, bool recordUndo, bool textBody)
{
    IZorShapeScan* selection = GetSelection();
    CZorBaseSlide* page = EditedPage();
    if (!selection || !page) return 0;
    // The connectors attached to the selection follow a text that resizes
    // its shape.
    Qel::Shape::FormHandles range;
    for (int i = 0; i < selection->GetCount(); ++i)
        if (SharePtr<Form> share = ZorMarkerText::ShareOnPage(*page, selection->GetFormAt(i)); share.Get())
            range.push_back(share);
    const Qel::Shape::Forms& pageForms = page->GetContent().GetForms();
    Qel::Shape::FormHandles connectors;
    // The connectors are collected before the undo step is recorded, because that step has to keep
    // them as well: they are rerouted further down.
    Qel::Shape::Api::CollectAttachedConnectors(
        connectors, Qel::Shape::FormHandles(pageForms.begin(), pageForms.end()), range);
    if (recordUndo && m_recorder)
        m_recorder->RecordTextChange(selection, page, &connectors, ZorCaretRecord(), 0);
    ShapeEditArea area;
    BeginShapeEdit(area, this, 0);
    int applied = 0;
    for (int i = 0; i < selection->GetCount(); ++i)
        applied += ApplyTextSetToShape(selection->GetFormAt(i), set, textBody);
    // Connectors are rerouted once, after the last shape has its format, since both ends of a
    // connector may sit on shapes that changed size.
    if (!connectors.empty()) Qel::Shape::UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
    if (applied) SetModified(1);
    if (m_autoSave) m_autoSave->RestartIdleTimer();
    EndShapeEdit(area);
    return 1;
}

// Applies the set to one form and returns how many texts or shapes took it. It calls itself for
// the children of a group: a group of two shapes that both accept the set returns 2.
int CZorMarker::ApplyTextSetToShape(Form* form, const CQelParameterSet& set, bool textBody)
{
    if (!form) return 0;
    int applied = 0;
    // A form that isn't a slide shape but has children is treated like a group. The container
    // itself takes no format.
    if (Qel::Shape::GroupHolder(form).Get() || (!AsZorShape(form) && form->GetChildCount() > 0)) {
        for (int i = 0; i < form->GetChildCount(); ++i) {
            SharePtr<Form> child;
            form->GetChild(child, i);
            applied += ApplyTextSetToShape(child.Get(), set, textBody);
        }
        return applied;
    }
    IZorShape* shape = AsZorShape(form);
    if (!shape) return 0;
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(form)) {
        if (textBody) {
            ZorMarkerText::ForEachTargetCellText(*table, [&](CZorTextObject& text) {
                if (text.Load(set)) ++applied;
            });
            // The cells are laid out together after the loop, since a body setting may change the
            // room that each text needs.
            Qel::Shape::Table::UpdateTableLayout(*table);
        } else if (shape->SetTextParameters(set)) {
            ++applied;
        }
        return applied;
    }
    // The tests run from left to right, so a text is attached only to a shape that is neither a
    // placeholder nor already has one. If the attach fails, as for a locked shape, the set is not
    // applied and the count stays as it was.
    if (IsPlaceholder(form) || HasTextObject(form) || AttachTextObject(form))
        if (shape->SetTextParameters(set)) ++applied;
    return applied;
}
