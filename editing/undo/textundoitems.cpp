/*
 * Undo and redo of work on text: typing, formatting, replaced text or typefaces, tab stops, format
 * previews and outline edits. Items take snapshots of forms before the change, and Apply swaps
 * them with the live state, so that a second Apply reverses the first. CZorTextSnapshotItem holds
 * the common part: Init fills its lists, SwapSnapshots exchanges them, and the typing and
 * replace-all items put their own steps around that. Around the exchange, view mode, page and
 * selection are put back; afterwards layouts and views are refreshed and text editing may begin
 * again at a recorded caret.
 */
#include "editing/undo/textundoitems.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/operations/pageoperations.h"
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/services/pageviews.h"
#include "editing/services/textformatops.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/formdata.h"
#include "shape/form/holders.h"
#include "shape/table/table.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <functional>

using Qel::Memory::SharePtr;
using Qel::Shape::DataList;
using Qel::Shape::DataPtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

namespace ZorTextUndo {

constexpr uint32_t kTextParts = 0x44;      // the text and the placement
constexpr uint32_t kTouchedParts = 0xc;    // the geometry and the placement
constexpr uint32_t kOwnerGroupParts = 0x4; // the placement

// A form without data for the asked parts adds nothing, so the list can be shorter than the number
// of forms passed through here and its indexes don't match theirs.
void Snapshot(DataList& list, Form& form, uint32_t parts)
{
    DataPtr data;
    form.CreateData(data, Qel::Type::Flag(parts, 0));
    if (!data.IsEmpty()) list.push_back(data);
}

// The snapshots hold the replaced state afterwards, which is why the same call serves undo and
// redo. Calling it twice in one step would cancel the step.
void SwapAll(DataList& list)
{
    for (const DataPtr& data : list)
        if (!data.IsEmpty()) data->Swap();
}

// Clears the selection of the site's shape editor (its group too); with
// notify its listener is told.
void ClearSiteSelection(IZorMarker& marker, bool notify)
{
    IZorMarkerSite* site = marker.GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, notify);
}

// The placeholders among a snapshot's forms drop the own values of their
// inherited text parts.
void ResetPlaceholders(const ShapeEditForms& snapshot)
{
    for (const Qel::Shape::FormWithStatus& entry : snapshot.forms)
        if (CZorPlaceholder* placeholder = AsPlaceholder(entry.form.Get())) placeholder->ResetInherited(2);
}

// Repaints the area united with the selection's bounds after the step.
void CloseArea(IZorMarker& marker, Qel::Shape::OptRectF& area)
{
    Qel::Shape::OptRectF after;
    marker.GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(area, after);
    if (area.valid) InvalidateViewsArea(marker, area);
}

// The view's collection with the page at the index made current.
IZorDocPages* SelectPageAt(IZorMarker& marker, int index)
{
    IZorDocPages* pages = ZorViewPages(marker);
    if (!pages) return nullptr;
    pages->ClearSelection();
    if (index >= 0 && index < pages->GetCount()) pages->Select(index, TRUE);
    return pages;
}

// Words 0 and 1 are the anchor's body and offset, words 2 and 3 the caret's. ZorCaretOfEditor
// writes the same layout, so the two must change together.
TextPosition Anchor(const ZorCaretRecord& record)
{
    return TextPosition(record.words[0], record.words[1]);
}

TextPosition Caret(const ZorCaretRecord& record)
{
    return TextPosition(record.words[2], record.words[3]);
}

// The editor's caret at the record's caret, and with range the text from
// the record's anchor to it selected.
void PlaceCaret(CZorTextEditor& editor, const ZorCaretRecord& record, bool range)
{
    const TextPosition anchor = Anchor(record);
    const TextPosition caret = Caret(record);
    // The old text selection goes first, so that without range a bare caret is left and no earlier
    // range stays selected around it.
    editor.Selection().Remove(ZorSelectionKind::Text);
    editor.PlaceCaret(editor.CaretHolder(), caret);
    if (range) {
        editor.Selection().SetStart(ZorSelectionKind::Text, anchor);
        editor.Selection().SetEnd(ZorSelectionKind::Text, caret);
    }
}

} // namespace ZorTextUndo

// Copies the face maps of the font manager's table, grouped by key. A new group starts when the
// key differs from the one before, so the sets of a key are expected to be visited one after
// another. Without a font manager the copy stays empty and Exchange changes nothing.
void ZorFaceTableCopy::Capture()
{
    m_lists.clear();
    CZorTextFontManager* manager = TextFontManagerObject();
    if (!manager) return;
    manager->GetFaceNameTable().ForEachFaceSet([&](const FaceTableKey& key, FaceSet& set) {
        if (m_lists.empty() || m_lists.back().first != key) m_lists.emplace_back(key, std::vector<FaceMap>());
        m_lists.back().second.push_back(set.faces);
    });
}

// Swaps the kept maps with the table's, so a second call takes the first one back. A set is found
// by its key and its position within the key's group; a position that the table no longer has is
// passed over and its map stays here.
void ZorFaceTableCopy::Exchange()
{
    CZorTextFontManager* manager = TextFontManagerObject();
    if (!manager) return;
    FaceNameTable& table = manager->GetFaceNameTable();
    for (auto& [key, faces] : m_lists)
        for (size_t i = 0; i < faces.size(); ++i)
            if (FaceSet* set = table.EntryAt(int(i), key)) {
                std::swap(set->faces, faces[i]);
                // The merged faces were made from the maps just swapped out, so they are dropped
                // with them.
                set->mergedFaces.clear();
            }
}

// Records the caret and the other end of the text selection. With 3 to 8 selected and the caret at
// 3, the anchor is 8 and the caret 3, so the direction of the selection survives. Without a
// selection, or with an empty one, both are the caret; without a caret holder the caret is a
// default TextPosition.
ZorCaretRecord ZorCaretOfEditor(CZorTextEditor& editor)
{
    ZorCaretRecord record;
    const TextPosition caret = editor.CaretHolder() ? editor.CaretHolder()->position : TextPosition();
    TextPosition anchor = caret;
    TextRange range;
    if (editor.Selection().Get(ZorSelectionKind::Text, range) && range.start != range.end)
        anchor = range.start == caret ? range.end : range.start;
    record.words[0] = anchor.body;
    record.words[1] = anchor.offset;
    record.words[2] = caret.body;
    record.words[3] = caret.offset;
    return record;
}

// The edit state every undo item may carry (undoitem.h) is the in-place text
// editing's: it is taken and given back here, with the text commands.
void CZorUndoItem::CaptureEditState(IZorMarker* marker)
{
    // Both fields are reset before the first early return, so a second capture without a running
    // edit can't leave the caret of the first one behind.
    m_editFlag = 0;
    m_caret = ZorCaretRecord();
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    if (!controller) return;
    m_editFlag = controller->IsEditing();
    if (CZorTextEditor* editor = m_editFlag ? controller->GetEditor() : nullptr)
        m_caret = ZorCaretOfEditor(*editor);
}

void CZorUndoItem::RestoreEditState(IZorMarker* marker) const
{
    if (!marker || !m_editFlag) return;
    IZorMarkerSite* site = marker->GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    if (!controller) return;
    CZorTextEditor* editor = controller->IsEditing() ? controller->GetEditor() : nullptr;
    if (!editor || !editor->GetTextObject()) {
        // The editing went with the change: it begins again on the text of
        // the shape the step selected.
        IZorShapeScan* selection = marker->GetSelection();
        Qel::Shape::ContentsSite* target = selection && selection->GetCount() == 1
                                               ? ZorMarkerText::TextTargetOfShape(selection->GetFormAt(0))
                                               : nullptr;
        if (target) controller->BeginEdit(target, 1);
        // The controller is asked again, because BeginEdit may just have supplied the editor.
        // Without a single selected shape that has a text, no edit was begun and the caret has
        // nowhere to go.
        editor = controller->IsEditing() ? controller->GetEditor() : nullptr;
        if (!editor || !editor->GetTextObject()) return;
    }
    // An editor with a visible window is only refreshed; the recorded caret is not placed in it.
    if (EditorHasVisibleWindow(*editor)) {
        controller->Refresh(0);
        return;
    }
    ZorTextUndo::PlaceCaret(*editor, m_caret, m_caret.HoldsRange());
}

CZorTextSnapshotItem::CZorTextSnapshotItem() = default;
CZorTextSnapshotItem::~CZorTextSnapshotItem() = default;

// Takes the snapshots, so it must run before the text is changed, and after m_plainForms is set,
// since that flag chooses the kind of snapshot. The forms are those whose text changes; the
// touched ones are kept with geometry and placement only.
void CZorTextSnapshotItem::Init(CZorBaseSlide* page, const FormHandles& forms, const FormHandles& touched,
                                std::unique_ptr<ShapeEditForms> selection, const ZorCaretRecord& caret,
                                int reopen, int pageIndex, int viewMode)
{
    m_page = page;
    m_caret = caret;
    m_reopen = reopen;
    m_pageIndex = pageIndex;
    m_viewMode = viewMode;
    // Both groups of forms go into one list, so that ShowPromptsOfEmptyTexts later reaches the
    // touched placeholders as well.
    m_forms = forms;
    m_forms.insert(m_forms.end(), touched.begin(), touched.end());

    if (reopen && !forms.empty() && forms.front().Get()) {
        m_textForm = forms.front();
        if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(forms.front().Get())) {
            m_table = table;
            if (const auto& cells = table->GetCellSelection(); cells.valid) {
                // A merged cell is recorded by its first row and column. With the current cell at
                // row 2, column 3 in a span that begins at row 1, column 3, the item keeps 1 and
                // 3.
                const Qel::Shape::Table::CellArea span =
                    table->GetCellSpan(cells.currentRow, cells.currentColumn);
                m_row = int(span.firstRow);
                m_column = int(span.firstColumn);
            }
        }
    }
    // A text operation keeps each slide shape's text snapshot, which also
    // holds a placeholder's text body and, on a slide master, the master's
    // style the placeholder shows; typing keeps the forms' own snapshots.
    const auto snapshot = [&](Form& form) {
        // When the shape route gives no data, the form falls through to its own snapshot below
        // instead of being left out.
        if (IZorShape* shape = m_plainForms ? nullptr : AsZorShape(&form)) {
            DataPtr data = MakeTextUndoData(page, shape, Qel::Type::Flag(ZorTextUndo::kTextParts, 0));
            if (data.Get()) {
                m_text.push_back(data);
                return;
            }
        }
        ZorTextUndo::Snapshot(m_text, form, ZorTextUndo::kTextParts);
    };
    for (const SharePtr<Form>& form : forms) {
        if (form.IsEmpty()) continue;
        // For a group the snapshots are taken of its direct children, one each. This also adds
        // several entries to m_text, and Reopen begins an edit only when there is exactly one.
        if (!m_plainForms && Qel::Shape::GroupHolder(form.Get()).Get()) {
            for (int i = 0; i < form->GetChildCount(); ++i) {
                SharePtr<Form> child;
                form->GetChild(child, i);
                if (child.Get()) snapshot(*child);
            }
        } else {
            snapshot(*form);
        }
    }
    for (const SharePtr<Form>& form : touched)
        if (form.Get()) ZorTextUndo::Snapshot(m_touched, *form, ZorTextUndo::kTouchedParts);
    // The groups around the forms are kept by placement alone; their texts are not theirs to
    // restore here.
    for (Form* group : Qel::Shape::Api::CollectOwnerGroups(forms))
        ZorTextUndo::Snapshot(m_ownerGroups, *group, ZorTextUndo::kOwnerGroupParts);
    m_selection = std::move(selection);
    m_faces.Capture();
}

// Copies the editor's input state as it is now; a later call replaces the copy. The two arrays
// must agree in length, because the words are copied here by the length of the one and in Apply by
// that of the other.
void CZorTextSnapshotItem::KeepInputState(const CZorTextEditor& editor)
{
    auto state = std::make_shared<ZorEditorInputState>();
    std::copy(std::begin(editor.editingState), std::end(editor.editingState), state->words);
    m_inputState = std::move(state);
}

void CZorTextSnapshotItem::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorLoadViewPageAt(*marker, m_pageIndex);
}

void CZorTextSnapshotItem::SwapSnapshots()
{
    ZorTextUndo::SwapAll(m_text);
    ZorTextUndo::SwapAll(m_touched);
    ZorTextUndo::SwapAll(m_ownerGroups);
}

// The views are updated while the old content is still in place, and the snapshots are swapped
// last. Callers restore the selection and place the caret after it, on the exchanged forms.
void CZorTextSnapshotItem::ExchangeAfterTellingViews(IZorMarker& marker, bool notify, int update)
{
    EnsureViewMode(&marker, m_viewMode);
    ZorTextUndo::ClearSiteSelection(marker, notify);
    ZorTextUndo::SelectPageAt(marker, m_pageIndex);
    UpdateAllViews(marker, update);
    SwapSnapshots();
}

// The general step: faces and snapshots are exchanged first, then layout, editor and prompts are
// brought in line, and only then are the views refreshed and the area repainted. An item without a
// page does nothing and returns 0.
int CZorTextSnapshotItem::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    Qel::Shape::OptRectF area;
    marker->GetSelectionBounds(area);
    EnsureViewMode(marker, m_viewMode);
    ZorTextUndo::ClearSiteSelection(*marker, true);
    ZorTextUndo::SelectPageAt(*marker, m_pageIndex);

    m_faces.Exchange();
    if (m_selection) m_selection->Restore();
    SwapSnapshots();

    // Pages of types 2 and 3 are laid out at once; on the others the placeholders of the restored
    // selection drop what they hold for inherited text.
    if (m_page->GetPageType() == 2 || m_page->GetPageType() == 3) {
        // The reopened editor and the repaint area below use the new layout.
        TextLayoutHold::RelayoutNow(*m_page, 0);
    } else if (m_selection) {
        ZorTextUndo::ResetPlaceholders(*m_selection);
    }
    Reopen(*marker);
    ShowPromptsOfEmptyTexts(*marker);

    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    ZorTextUndo::CloseArea(*marker, area);
    return 1;
}

void CZorTextSnapshotItem::ShowPromptsOfEmptyTexts(IZorMarker& marker)
{
    // The text an edit was opened on again waits for the edit's end.
    IZorMarkerSite* site = marker.GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    // Without a running edit the edited text is null, and the comparison below holds back no
    // placeholder that has a text.
    CZorTextEditor* editor = controller && controller->IsEditing() ? controller->GetEditor() : nullptr;
    const CZorTextObject* edited = editor ? editor->GetTextObject() : nullptr;
    for (const SharePtr<Form>& form : m_forms)
        if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
            placeholder && ZorMarkerText::TextAt(form.Get(), 0) != edited)
            placeholder->UpdatePromptText();
}

// Gives the text that Init recorded for editing, or null when it recorded none. For a table it
// also changes the cell selection to that one cell, with the same row and column as both corners,
// before the target is looked up.
Qel::Shape::ContentsSite* CZorTextSnapshotItem::EditedText()
{
    if (!m_textForm.Get()) return nullptr;
    if (m_table)
        m_table->SetCellSelection(Qel::Shape::Table::CellSelection::Between(
            uint32_t(m_row), uint32_t(m_column), uint32_t(m_row), uint32_t(m_column)));
    return ZorMarkerText::TextTargetOfShape(m_textForm.Get());
}

void CZorTextSnapshotItem::Reopen(IZorMarker& marker)
{
    IZorMarkerSite* site = marker.GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    if (!controller) return;
    // An edit begins again only when the step kept a single text, so a step over several shapes or
    // over a group of several children leaves the editor as it is.
    if (m_reopen && m_text.size() == 1 && m_textForm.Get()) {
        if (Qel::Shape::ContentsSite* target = EditedText()) controller->BeginEdit(target, 1);
        if (CZorTextEditor* editor = controller->GetEditor(); editor && editor->GetTextObject()) {
            ZorTextUndo::PlaceCaret(*editor, m_caret, m_caret.HoldsRange());
            controller->Refresh(3);
        }
    }
    // While an edit is running these views are not told here; the test comes after BeginEdit, so
    // it sees whether the reopening worked.
    if (!controller->IsEditing()) NotifyKind9Views(marker);
}

QelRefHolder<CZorTextUndoItem> CZorTextUndoItem::Create()
{
    return QelRefHolder<CZorTextUndoItem>(new CZorTextUndoItem);
}

CZorTextUndoItem::CZorTextUndoItem()
{
    SetLabel(0, 134, ZorUndoDescription(13025));
}

QelRefHolder<CZorUndoItemInputText> CZorUndoItemInputText::Create(int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemInputText> item(new CZorUndoItemInputText);
    item->SetLabel(0, code, description);
    // Must be set before Init runs: it makes typing keep the forms' own snapshots and treats a
    // group as one form instead of going through its children.
    item->m_plainForms = true;
    return item;
}

// Carries an exchanged placeholder text into the outline view. A text form that is no placeholder
// ends it at once; without an outline editor or a document for the recorded body, only the
// inherited parts are reset.
void CZorUndoItemInputText::RebuildOutlineEntry(IZorMarker& marker)
{
    CZorPlaceholder* placeholder = AsPlaceholder(m_textForm.Get());
    if (!placeholder) return;
    placeholder->ResetInherited(2);
    // The outline view's editor shows the placeholder's text in the entry
    // the caret's body stands for: that entry takes the text again.
    IZorTextEditController* outline = ZorOutlineEditing(marker);
    auto* editor = outline ? dynamic_cast<CZorTextOutlineEditor*>(outline->GetEditor()) : nullptr;
    CZorTextObject* slideText = ZorMarkerText::TextAt(placeholder, 0);
    const int body = ZorTextUndo::Anchor(m_caret).body;
    CZorTextDocument* entry = editor ? editor->GetTextObject()->GetDocument(body) : nullptr;
    if (!entry || !slideText) return;
    // The entry is marked stale before it is rebuilt from the slide's text, which by now holds the
    // exchanged content.
    entry->SetStale(1);
    editor->RebuildEntry(slideText, body);
}

// Undo or redo of typing. The snapshots are swapped first; then either the outline entry is
// rebuilt or the selection is restored and the editor taken to the edited text. Unlike in the
// other snapshot steps, the undo argument matters here: it decides whether a range is selected
// again.
int CZorUndoItemInputText::Apply(IZorMarker* marker, int undo)
{
    if (!marker || !m_page) return 0;
    Qel::Shape::OptRectF area;
    marker->GetSelectionBounds(area);
    ExchangeAfterTellingViews(*marker, false, 0);

    IZorMarkerSite* site = marker->GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    if (m_textObjectRoute) {
        RebuildOutlineEntry(*marker);
    } else {
        if (m_selection) {
            m_selection->Restore();
            ZorTextUndo::ResetPlaceholders(*m_selection);
        }
        if (controller && m_reopen) {
            // The editor goes to the edited text unless it edits it already.
            Qel::Shape::ContentsSite* target = EditedText();
            // An editor that already works on this text is kept, so undoing several typing steps
            // in the same shape doesn't begin the edit anew each time.
            CZorTextEditor* editor = controller->IsEditing() ? controller->GetEditor() : nullptr;
            if (target && (!editor || editor->GetTextObject() != ZorMarkerText::TextOfSite(target)))
                controller->BeginEdit(target, 1);
        }
        // The input state goes in after BeginEdit, so that a newly opened editor gets it too. It
        // is copied, not exchanged: undo and redo both set the same words.
        if (CZorTextEditor* editor = controller ? controller->GetEditor() : nullptr; editor && m_inputState)
            std::copy(std::begin(m_inputState->words), std::end(m_inputState->words), editor->editingState);
    }
    if (controller) {
        // Undo selects the recorded range again, redo leaves just the caret. With anchor 3 and
        // caret 8, undo shows 3 to 8 selected and redo puts a bare caret at 8.
        if (CZorTextEditor* editor = controller->GetEditor(); editor && editor->GetTextObject())
            ZorTextUndo::PlaceCaret(*editor, m_caret,
                                    undo && ZorTextUndo::Anchor(m_caret).offset !=
                                                ZorTextUndo::Caret(m_caret).offset);
        if (controller->IsEditing())
            controller->Refresh(3);
        else
            NotifyKind9Views(*marker);
    } else {
        NotifyKind9Views(*marker);
    }
    ShowPromptsOfEmptyTexts(*marker);
    ZorTextUndo::CloseArea(*marker, area);
    return 1;
}

// Replaced text can lie on many pages, so all pages are refreshed, not just the selected ones, and
// no editor is opened again.
int CZorUndoItemTextReplaceAll::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    Qel::Shape::OptRectF area;
    marker->GetSelectionBounds(area);
    ExchangeAfterTellingViews(*marker, true, 1);
    if (m_selection) m_selection->Restore();
    NotifyKind9Views(*marker);
    RefreshAllPages(*marker, false);
    ZorTextUndo::CloseArea(*marker, area);
    return 1;
}

QelRefHolder<CZorUndoItemTextReplaceAll> CZorUndoItemTextReplaceAll::Create(int code,
                                                                            const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemTextReplaceAll> item(new CZorUndoItemTextReplaceAll);
    item->SetLabel(0, code, description);
    // As with typing, this has to be set before Init, which reads it to choose the snapshots.
    item->m_plainForms = true;
    return item;
}

// The snapshot is taken from the form pointer, while the handle is what the item holds on to; both
// should name the same form. Null is returned only for a null form: one without text data still
// gives an item, whose Apply then just refreshes.
QelRefHolder<CZorUndoItemTextProperty> CZorUndoItemTextProperty::Create(Form* form,
                                                                        const SharePtr<Form>& handle,
                                                                        int pageIndex, int viewMode, int code,
                                                                        const CQelStringW& description)
{
    if (!form) return nullptr;
    QelRefHolder<CZorUndoItemTextProperty> item(new CZorUndoItemTextProperty);
    item->m_form = handle;
    item->SetLabel(viewMode, code, description);
    item->m_pageIndex = pageIndex;
    ZorTextUndo::Snapshot(item->m_data, *form, ZorTextUndo::kTextParts);
    return item;
}

int CZorUndoItemTextProperty::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorTextUndo::SwapAll(m_data);
    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    return 1;
}

CZorUndoItemReplaceFontTypeface::CZorUndoItemReplaceFontTypeface() = default;
CZorUndoItemReplaceFontTypeface::~CZorUndoItemReplaceFontTypeface() = default;

// Keeps the texts of all forms on masters, layouts and slides, as a typeface can occur on any of
// them. It must run before the faces are replaced. A missing face name in the request becomes an
// empty string, and without a presentation the item holds no texts.
QelRefHolder<CZorUndoItemReplaceFontTypeface>
CZorUndoItemReplaceFontTypeface::Create(PresentationModel* presentation, const CQelParameterSet& request,
                                        std::unique_ptr<ShapeEditForms> selection, int pageIndex,
                                        int viewMode, const SharePtr<Form>& edited,
                                        const ZorCaretRecord& caret, int editing)
{
    QelRefHolder<CZorUndoItemReplaceFontTypeface> item(new CZorUndoItemReplaceFontTypeface);
    item->SetLabel(viewMode, 150, ZorUndoDescription(13030));
    const WCHAR* oldFace = ParamGetString(request, ZorReplaceFontKey::OldFace);
    const WCHAR* newFace = ParamGetString(request, ZorReplaceFontKey::NewFace);
    item->m_oldFace = CQelStringW(oldFace ? oldFace : u"");
    item->m_newFace = CQelStringW(newFace ? newFace : u"");
    item->m_faces.Capture();
    if (presentation) {
        // Goes through a form and all its descendants, parents first. It is a std::function
        // because it calls itself by name. The part 0x40 is kTextParts without the placement bit
        // 0x4, so undo doesn't move any shape.
        std::function<void(const SharePtr<Form>&)> keep = [&](const SharePtr<Form>& form) {
            if (form.IsEmpty()) return;
            item->m_forms.push_back(form);
            ZorTextUndo::Snapshot(item->m_texts, *form, 0x40);
            for (int i = 0; i < form->GetChildCount(); ++i) {
                SharePtr<Form> child;
                form->GetChild(child, i);
                keep(child);
            }
        };
        auto keepPage = [&](CZorBaseSlide& page) {
            for (const SharePtr<Form>& form : page.GetContent().GetForms())
                keep(form);
        };
        for (const auto& master : presentation->GetMasters().GetItems()) {
            if (master.IsEmpty()) continue;
            keepPage(*master);
            for (const auto& layout : master->GetLayouts().GetItems())
                if (layout.Get()) keepPage(*layout);
        }
        for (const auto& slide : presentation->GetSlides().GetItems())
            if (slide.Get()) keepPage(*slide);
    }
    item->m_selection = std::move(selection);
    item->m_pageIndex = pageIndex;
    item->m_edited = edited;
    item->m_caret = caret;
    item->m_editing = editing;
    return item;
}

// Opens the text again that was edited when the item was made. Nothing happens if no edit was
// running then or the form is no longer a shape with a text. It comes last in Apply, after the
// texts and layouts have settled.
void CZorUndoItemReplaceFontTypeface::ReopenEdit(IZorMarker& marker)
{
    IZorMarkerSite* site = marker.GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    Qel::Shape::ContentsSite* target =
        m_editing && AsZorShape(m_edited.Get()) ? ZorMarkerText::TextTargetOfShape(m_edited.Get()) : nullptr;
    if (!controller || !target) return;
    controller->BeginEdit(target, 1);
    CZorTextEditor* editor = controller->GetEditor();
    if (!editor || !editor->GetTextObject()) return;
    const TextPosition anchor = ZorTextUndo::Anchor(m_caret);
    const TextPosition caret = ZorTextUndo::Caret(m_caret);
    editor->Selection().Remove(ZorSelectionKind::Text);
    if (m_caret.HoldsRange()) {
        editor->Selection().SetStart(ZorSelectionKind::Text, anchor);
        editor->Selection().SetEnd(ZorSelectionKind::Text, caret);
    }
    editor->PlaceCaret(editor->CaretHolder(), caret);
}

int CZorUndoItemReplaceFontTypeface::Apply(IZorMarker* marker, int undo)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    IZorMarkerSite* site = marker->GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
    ZorTextUndo::SelectPageAt(*marker, m_pageIndex);
    m_faces.Exchange();
    ZorTextUndo::SwapAll(m_texts);
    if (m_selection) m_selection->Restore();
    // The direction counts here, since names are replaced and not swapped. For a request from A to
    // B, undo replaces B by A and redo replaces A by B.
    const CQelStringW& from = undo ? m_newFace : m_oldFace;
    const CQelStringW& to = undo ? m_oldFace : m_newFace;
    if (PresentationModel* presentation = marker->GetPresentation()) {
        for (const auto& master : presentation->GetMasters().GetItems()) {
            if (master.IsEmpty()) continue;
            // The snapshots come from forms alone, so the faces in the master itself are changed
            // by name. The new name is passed before the one it replaces.
            ReplaceFaceInMaster(master.Get(), to, from);
            master->InvalidateTextLayout(0);
        }
        for (const auto& slide : presentation->GetSlides().GetItems())
            if (slide.Get()) slide->InvalidateTextLayout(0);
    }
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    ReopenEdit(*marker);
    return 1;
}

CZorUndoItemTabStop::CZorUndoItemTabStop() = default;
CZorUndoItemTabStop::~CZorUndoItemTabStop() = default;

// The document is looked up afresh on each call, not kept as a pointer, so an exchange of the
// form's text in between doesn't leave the item with a stale one. It is the first document of the
// text, or null when the form or cell has none.
CZorTextDocument* CZorUndoItemTabStop::FindDocument()
{
    CZorTextObject* text = ZorMarkerText::TextAt(m_form.Get(), m_cellIndex);
    return text ? text->GetDocument(0) : nullptr;
}

// Null for an empty form and for a text without tab stops; the selection snapshot is then lost
// with the parameter.
QelRefHolder<CZorUndoItemTabStop> CZorUndoItemTabStop::Create(const SharePtr<Form>& form,
                                                              std::unique_ptr<ShapeEditForms> selection,
                                                              int pageIndex, int viewMode, int code,
                                                              const CQelStringW& description)
{
    if (form.IsEmpty()) return nullptr;
    QelRefHolder<CZorUndoItemTabStop> item(new CZorUndoItemTabStop);
    item->SetLabel(viewMode, code, description);
    item->m_form = form;
    item->m_pageIndex = pageIndex;
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(form.Get())) {
        item->m_table = true;
        const auto& cells = table->GetCellSelection();
        if (cells.valid) {
            const Qel::Shape::Table::CellArea span =
                table->GetCellSpan(cells.currentRow, cells.currentColumn);
            item->m_row = int(span.firstRow);
            item->m_column = int(span.firstColumn);
        }
        // Cells are numbered row by row: row 2, column 1 in a table of 4 columns is 2 * 4 + 1 = 9.
        item->m_cellIndex = item->m_row * int(table->GetColumnCount()) + item->m_column;
    }
    CZorTextDocument* document = item->FindDocument();
    if (!document || !document->TabStops()) return nullptr;
    // The whole array is kept, not just the stops in use, because Apply swaps it in full length.
    // The number in use is kept apart in m_count.
    item->m_stops.assign(document->TabStops(), document->TabStops() + ZorTabStopCount);
    item->m_count = document->GetTabCount();
    item->m_selection = std::move(selection);
    return item;
}

int CZorUndoItemTabStop::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    // The text's area before and after the exchange is repainted, also when
    // the text can no longer be found.
    Qel::Shape::OptRectF area;
    marker->GetSelectionBounds(area);
    const auto done = [&](int result) {
        ZorTextUndo::CloseArea(*marker, area);
        return result;
    };
    EnsureViewMode(marker, m_viewMode);
    ZorTextUndo::ClearSiteSelection(*marker, false);
    ZorTextUndo::SelectPageAt(*marker, m_pageIndex);
    UpdateAllViews(*marker, 0);
    // View mode, page and selection are put back before the text is looked for, so they have
    // changed even when the step then returns 0.
    if (m_selection) m_selection->Restore();
    // The tab stops are edited in the view's text editor: without one
    // nothing is exchanged.
    IZorMarkerSite* site = marker->GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    if (!controller) return done(0);
    if (m_table) {
        Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(m_form.Get());
        if (!table) return done(0);
        table->SetCellSelection(Qel::Shape::Table::CellSelection::Between(
            uint32_t(m_row), uint32_t(m_column), uint32_t(m_row), uint32_t(m_column)));
    }
    CZorTextDocument* document = FindDocument();
    if (!document || !document->TabStops()) return done(0);
    // The live count is read before it is overwritten and then kept for the next step. With 2 kept
    // and 5 live, the document gets 2 and the item 5, and the next Apply turns that round. A kept
    // count beyond the array's length is not handed to the document.
    const WORD count = document->GetTabCount();
    if (m_count <= ZorTabStopCount) document->SetTabCount(m_count);
    m_count = count;
    std::swap_ranges(m_stops.begin(), m_stops.end(), document->TabStops());
    // The stops were written straight into the document's array, so the text must drop what it had
    // worked out from the old ones before the edit begins again.
    if (CZorTextObject* text = ZorMarkerText::TextAt(m_form.Get(), m_cellIndex)) text->ClearCaches(1);
    if (Qel::Shape::ContentsSite* target = ZorMarkerText::TextTargetOfShape(m_form.Get()))
        controller->BeginEdit(target, 1);
    return done(1);
}

CZorUndoItemTextPreview::CZorUndoItemTextPreview() = default;
CZorUndoItemTextPreview::~CZorUndoItemTextPreview() = default;

namespace ZorTextUndo {

// The list style a previewed format of the placeholder on the page goes
// into (as the master and layout format commands choose it).
CZorUndoItemTextPreview::KeptStyle PreviewStyleOf(CZorBaseSlide* page, Form* form)
{
    using Kept = CZorUndoItemTextPreview::KeptStyle;
    // The choice decides what Create copies. A title counts on a slide master only, a body also on
    // a notes master, and a layout placeholder only if it has a text body of its own. In all other
    // cases the text itself is copied.
    CZorPlaceholder* placeholder = AsPlaceholder(form);
    if (!page || !placeholder) return Kept::None;
    const int type = page->GetPageType();
    if (type == kPageSlideMaster && placeholder->GetType() == kPhTitle) return Kept::MasterTitle;
    if ((type == kPageSlideMaster || type == kPageNotesMaster) && placeholder->GetType() == kPhBody)
        return Kept::MasterBody;
    if (type == kPageLayout && placeholder->GetTextBody(false)) return Kept::PlaceholderOwn;
    return Kept::None;
}

// A copy of a list style, its converted levels dropped (they are made again
// from the records when the style is read).
std::unique_ptr<IZorTextStyles> StyleCopy(const IZorTextStyles* style)
{
    // A null style gives a null copy, and PutStyleBack later hands that null on, so a place
    // without a style ends up without one again.
    std::unique_ptr<IZorTextStyles> copy = style ? style->Clone() : nullptr;
    if (copy) copy->ClearLevels();
    return copy;
}

} // namespace ZorTextUndo

// Keeps either a list style or a copy of the text, never both, and so must run before the preview
// formats anything. A form without a text gives null.
QelRefHolder<CZorUndoItemTextPreview> CZorUndoItemTextPreview::Create(CZorBaseSlide* page,
                                                                      const SharePtr<Form>& form)
{
    if (form.IsEmpty()) return nullptr;
    // Stays 0 for a form that is no table and for a table without a valid cell selection, where it
    // means the first cell.
    int cellIndex = 0;
    if (Qel::Shape::Table::Table* table = ZorMarkerText::TableOf(form.Get())) {
        const auto& cells = table->GetCellSelection();
        if (cells.valid) {
            const Qel::Shape::Table::CellArea span =
                table->GetCellSpan(cells.currentRow, cells.currentColumn);
            cellIndex = int(span.firstRow * table->GetColumnCount() + span.firstColumn);
        }
    }
    CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), cellIndex);
    if (!text) return nullptr;
    QelRefHolder<CZorUndoItemTextPreview> item(new CZorUndoItemTextPreview);
    item->SetLabel(0, 134, ZorUndoDescription(13025));
    item->m_page = page;
    item->m_form = form;
    item->m_cellIndex = cellIndex;
    item->m_kept = ZorTextUndo::PreviewStyleOf(page, form.Get());
    switch (item->m_kept) {
    case KeptStyle::MasterTitle:
        item->m_style = ZorTextUndo::StyleCopy(page->GetTextStyle(kTextStyleTitle));
        break;
    case KeptStyle::MasterBody:
        item->m_style = ZorTextUndo::StyleCopy(page->GetTextStyle(kTextStyleBody));
        break;
    case KeptStyle::PlaceholderOwn:
        item->m_style = ZorTextUndo::StyleCopy(AsPlaceholder(form.Get())->GetTextBody(false)->GetListStyle());
        break;
    case KeptStyle::None:
        item->m_copy = text->CloneText();
        break;
    }
    return item;
}

// The style is moved out, not exchanged, so nothing is kept of the previewed one. A page that is
// neither kind of master gets nothing back, and the kept style is then dropped.
void CZorUndoItemTextPreview::PutStyleBack()
{
    switch (m_kept) {
    case KeptStyle::MasterTitle:
    case KeptStyle::MasterBody: {
        const int kind = m_kept == KeptStyle::MasterTitle ? kTextStyleTitle : kTextStyleBody;
        // On a notes master only the body style can be put back; PreviewStyleOf never chooses the
        // title there.
        if (auto* master = dynamic_cast<CZorSlideMaster*>(m_page))
            master->SetTextStyle(kind, std::move(m_style));
        else if (auto* notes = dynamic_cast<CZorNotesMaster*>(m_page); notes && kind == kTextStyleBody)
            notes->SetNotesStyle(std::move(m_style));
        break;
    }
    case KeptStyle::PlaceholderOwn:
        if (CZorPlaceholder* placeholder = AsPlaceholder(m_form.Get()))
            if (DocTextBody* body = placeholder->GetTextBody(false)) body->SetListStyle(std::move(m_style));
        break;
    case KeptStyle::None:
        break;
    }
    m_style.reset();
    // With the choice back at None and no text copy made for this case, Apply finds nothing left
    // to do and returns 0 the next time. Taking back a previewed style works once.
    m_kept = KeptStyle::None;
}

int CZorUndoItemTextPreview::Apply(IZorMarker* marker, int)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    // All checks that can fail come before the first change, so a 0 from here or from the text
    // lookup below leaves the document untouched.
    if (!site || !site->GetTextEditController() || (!m_copy && m_kept == KeptStyle::None)) return 0;
    CZorTextObject* text = ZorMarkerText::TextAt(m_form.Get(), m_cellIndex);
    if (!text) return 0;
    Qel::Shape::OptRectF area;
    marker->GetSelectionBounds(area);
    if (m_kept != KeptStyle::None) {
        // The style the preview formatted is the one it had; the texts that
        // draw with it follow.
        PutStyleBack();
        if (m_page) m_page->InvalidateTextLayout(0);
    } else {
        // The exchange moves the whole text, host included: the live text
        // keeps its host.
        Qel::Shape::ContentsSite* host = text->GetHost();
        // The text object itself stays and just its contents change, so an editor that points to
        // it is still on the same text. The previewed contents go into the copy, and a second
        // Apply brings them back.
        CZorTextObject::SwapContents(*text, *m_copy);
        text->SetHost(host);
    }
    text->ClearCaches(1);
    // An editor on this very text holds a layout of the old contents and has to make it anew;
    // editors on other texts are left alone.
    if (CZorTextEditor* editor = site->GetTextEditController()->GetEditor();
        editor && editor->GetTextObject() == text)
        editor->Relayout(0, 0, 0, 0);
    Qel::Shape::OptRectF after;
    marker->GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(area, after);
    if (area.valid) InvalidateViewsArea(*marker, area);
    return 1;
}

CZorUndoItemOutlineData::CZorUndoItemOutlineData() = default;
CZorUndoItemOutlineData::~CZorUndoItemOutlineData() = default;

// Keeps the texts of all forms on a run of slides, both ends included, together with the page
// selection and, if asked, the outline entries to select again. It must run before the outline
// edit.
QelRefHolder<CZorUndoItemOutlineData>
CZorUndoItemOutlineData::Create(PresentationModel& presentation, int firstSlide, int lastSlide, bool selected,
                                std::vector<int32_t> selectedPages, int pageIndex, int viewMode, int code,
                                const CQelStringW& description)
{
    const auto& slides = presentation.GetSlides().GetItems();
    // The last slide is an index, not a count: with 5 slides, 0 to 4 is the widest range accepted,
    // and 0 to 5 gives null.
    if (firstSlide < 0 || lastSlide < firstSlide || size_t(lastSlide) >= slides.size()) return nullptr;
    QelRefHolder<CZorUndoItemOutlineData> item(new CZorUndoItemOutlineData);
    item->SetLabel(viewMode, code, description);
    item->m_pageIndex = pageIndex;
    // The entries are set only for a selection; otherwise they keep their initial values, and
    // Apply leaves the outline editor's selection alone when the first one is negative.
    if (selected) {
        item->m_firstEntry = firstSlide;
        item->m_lastEntry = lastSlide;
    }
    item->m_selectedPages = std::move(selectedPages);
    std::function<void(const SharePtr<Form>&)> keep = [&](const SharePtr<Form>& form) {
        if (form.IsEmpty()) return;
        item->m_forms.push_back(form);
        ZorTextUndo::Snapshot(item->m_texts, *form, 0x40);
        for (int i = 0; i < form->GetChildCount(); ++i) {
            SharePtr<Form> child;
            form->GetChild(child, i);
            keep(child);
        }
    };
    for (int index = firstSlide; index <= lastSlide; ++index) {
        CZorSlidePage* slide = slides[size_t(index)].Get();
        if (!slide) continue;
        // The slide is loaded before its forms are read, so that the walk below finds them.
        slide->EnsureLoaded();
        item->m_slides.push_back(slide);
        for (const SharePtr<Form>& form : slide->GetContent().GetForms())
            keep(form);
    }
    item->m_faces.Capture();
    return item;
}

int CZorUndoItemOutlineData::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    IZorMarkerSite* site = marker->GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
    // Faces and texts are exchanged together, before the layouts are invalidated, so the slides
    // are laid out from the restored texts with the matching faces.
    m_faces.Exchange();
    ZorTextUndo::SwapAll(m_texts);
    for (CZorBaseSlide* slide : m_slides)
        slide->InvalidateTextLayout(0);
    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    // The view's page selection as it was, the current page last.
    if (IZorDocPages* pages = ZorViewPages(*marker)) {
        pages->ClearSelection();
        // The current page is left out of this loop because it is selected after it with TRUE.
        // With pages 1, 4 and 6 kept and 4 current, 1 and 6 are selected first and 4 last. Indexes
        // that the collection no longer has are skipped.
        for (int32_t page : m_selectedPages)
            if (page >= 0 && page < pages->GetCount() && page != m_pageIndex) pages->Select(page, FALSE);
        if (m_pageIndex >= 0 && m_pageIndex < pages->GetCount()) pages->Select(m_pageIndex, TRUE);
    }
    // The outline editor's selection as it was, while the editor is active.
    if (IZorSiteTextEditor* editor = site ? site->GetTextEditor() : nullptr;
        editor && m_firstEntry >= 0 && editor->HasActiveEdit())
        editor->SelectEntries(m_firstEntry, m_lastEntry);
    NotifyKind9Views(*marker);
    return 1;
}
