/*
 * Turns an edit about to be kept in the history into one undo item and hands it to the manager the
 * marker currently uses. The recording methods first check what the item needs, such as a page, a
 * selection or a presentation, and answer 0 without touching the history when it is missing. They
 * then gather the shares, page index, view mode and selection snapshot the item works with, build
 * it and pass it through AddItem. Text edits take a longer path, because outline editing, running
 * previews and ordinary shape text are kept by different items.
 */
#include "editing/undo/undorecorder.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/undo/backgroundundoitems.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/objectundoitems.h"
#include "editing/undo/pageundoitems.h"
#include "editing/undo/settingundoitems.h"
#include "editing/undo/tableundoitems.h"
#include "editing/undo/textundoitems.h"
#include "editing/undo/undomanager.h"
#include "formats/marker/markersite.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "text/edit/texteditor.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <algorithm>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

namespace ZorUndoRecording {

// The scan's forms as handles on the page (forms the page does not hold,
// or holds only inside a group, are taken from their owner's list).
template <class List, class Item>
bool HoldsShare(const List& list, const Item& item)
{
    // Compares the pointers the handles hold, so an equal but separate object does not count. The
    // removal and comment records use this to refuse an object its owner does not hold.
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& entry) { return entry.Get() == item.Get(); });
}

// Keeps the scan's order but skips a form for which the page yields no share, so the range can be
// shorter than the scan: three selected forms of which one has no share give two handles. A null
// scan or page gives an empty range, which callers must be ready for.
FormHandles ScanRange(IZorShapeScan* scan, CZorBaseSlide* page)
{
    FormHandles range;
    if (!scan || !page) return range;
    for (int i = 0; i < scan->GetCount(); ++i)
        if (SharePtr<Form> share = ZorMarkerText::ShareOnPage(*page, scan->GetFormAt(i)); share.Get())
            range.push_back(share);
    return range;
}

// A text that may resize its shape moves the connectors attached to it.
bool TextMovesConnectors(Form* form)
{
    // A null form is answered here, so callers may pass the first form of an empty selection or an
    // optional text form unchecked.
    if (!form) return false;
    // A table counts without a look at its texts.
    if (ClassifyShape(form) == kShapeKindTable) return true;
    // Only text 0 of the form is examined. A document found below also proves that text is not
    // null, since it is reached through it.
    CZorTextObject* text = ZorMarkerText::TextAt(form, 0);
    const CZorTextDocument* document = text ? text->GetDocument(0) : nullptr;
    if (!document) return false;
    // Three cases let the text change its surroundings: it sits in a table cell, the shape is
    // fitted to the text, or word wrap is off. A wrapped text outside a cell with another autofit
    // kind answers false, and its connectors are then not collected.
    return text->IsInTableCell() || document->GetAutofitKind() == ZorAutofitShape ||
           document->GetWordWrap() == 0;
}

} // namespace ZorUndoRecording

// Offers no interface at all, not even the base one, and clears the out pointer so a caller never
// reads a stale value.
HRESULT CZorUndoRecorder::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// Asked anew for each record and never kept, because the marker decides which of its histories is
// current. Null without a marker, so a manager in hand also proves that the marker exists.
CZorUndoManager* CZorUndoRecorder::ChooseManager()
{
    return m_marker ? m_marker->CurrentUndoManager() : nullptr;
}

// Items store this number beside the page index. Without a site it is 0, which does not stop the
// recording.
int CZorUndoRecorder::ViewMode()
{
    IZorMarkerSite* site = m_marker ? m_marker->GetSite() : nullptr;
    return site ? site->GetViewMode() : 0;
}

// Turns a plain form pointer into a share on the edited page. The result is empty when there is no
// marker, page or form, or when the page yields no share, so it has to be tested before it is
// relied on.
SharePtr<Form> CZorUndoRecorder::EditedShare(Form* form)
{
    CZorBaseSlide* page = m_marker ? m_marker->EditedPage() : nullptr;
    return page && form ? ZorMarkerText::ShareOnPage(*page, form) : SharePtr<Form>();
}

IZorDocPages* CZorUndoRecorder::CurrentPages()
{
    if (!m_marker) return nullptr;
    // The collection the view edits, else the marker's current one.
    if (IZorDocPages* pages = m_marker->PagesOfView()) return pages;
    // This may still be null. Several records test CurrentPages for that reason before they build
    // an item.
    return m_marker->GetCurrentPages();
}

int CZorUndoRecorder::CurrentPageIndex()
{
    if (!m_marker) return 0;
    IZorDocPages* pages = CurrentPages();
    // A negative index is raised to 0: with no current page reported as -1, the item gets page 0.
    // The caller therefore cannot tell "no page" from "first page" by this number and must test
    // CurrentPages instead.
    return pages ? std::max(pages->GetCurrentIndex(), 0) : 0;
}

CQelStringW CZorUndoRecorder::Description(UINT id)
{
    return ZorUndoDescription(id);
}

// The one door into the history. Add takes the reference over in every case, so the item must not
// be used after this call. Passing the marker along is what makes Add mark the document modified
// and tell the item it was recorded. A result of 1 does not prove that the item was stored: Add
// also answers 1 when an earlier item absorbed it, when recording is suspended or when the step
// limit is 0.
int CZorUndoRecorder::AddItem(CZorUndoManager* manager, QelRefHolder<IZorUndoItem> item)
{
    if (!manager || !item) return 0;
    return manager->Add(std::move(item), m_marker);
}

// The items that bring the view's text editing back after their Apply take
// it as the change is recorded.
template <class Item>
QelRefHolder<Item> CZorUndoRecorder::WithEditState(QelRefHolder<Item> item)
{
    // An empty holder passes through untouched and AddItem then answers 0, so a Create call can be
    // wrapped without a test of its own.
    if (item) item->CaptureEditState(m_marker);
    return item;
}

// Most operations make one item from what the marker has now.
#define ZOR_RECORD(expression)                                                                               \
    do {                                                                                                     \
        CZorUndoManager* manager = ChooseManager();                                                          \
        if (!manager) return 0;                                                                              \
        return AddItem(manager, (expression));                                                               \
    } while (0)

// Adds a null item that carries only a code and a description. The macro returns from the method,
// so nothing placed after it would run. Its expression is evaluated only once a manager was found;
// that order lets the records below dereference the marker inside the expression without testing
// it first.
int CZorUndoRecorder::RecordStepLabel(int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemNull::Create(code, Description(id)));
}

int CZorUndoRecorder::RecordHyperlink(int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemHyperlink::Create(*m_marker, code, Description(id)));
}

int CZorUndoRecorder::RecordDefaultProperty(int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemDefaultProperty::Create(*m_marker, ViewMode(), code, Description(id)));
}

// The owner is tested here because the item is made from it directly, not from the marker's
// current page.
int CZorUndoRecorder::RecordHeaderFooter(CZorBaseSlide* owner, int code, UINT id)
{
    if (!owner) return 0;
    ZOR_RECORD(CZorUndoItemHeaderFooter::Create(owner, ViewMode(), code, Description(id)));
}

// The page collection is only a precondition here: it is not passed on, but without one there is
// nothing the view could be editing and no item is made.
int CZorUndoRecorder::RecordRuzuMasterShapes(CZorBaseSlide* page, int code, UINT id)
{
    if (!m_marker || !CurrentPages()) return 0;
    ZOR_RECORD(CZorUndoItemRuzuMasterShapes::Create(*m_marker, page, ViewMode(), code, Description(id)));
}

// The item also captures the text editing state, so it has to be wrapped before it is handed over;
// after AddItem the holder is gone.
int CZorUndoRecorder::RecordOriginalBackground(CZorBaseSlide* page, int code, UINT id)
{
    if (!m_marker || !CurrentPages()) return 0;
    ZOR_RECORD(WithEditState(
        CZorUndoItemOriginalBackground::Create(*m_marker, page, ViewMode(), code, Description(id))));
}

int CZorUndoRecorder::RecordSlideName(CZorBaseSlide* page, int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemChangeSlideName::Create(page, ViewMode(), code, Description(id)));
}

// Keeps shares of both the layout and its master, so the two outlive their removal from the
// presentation for as long as the item holds them.
int CZorUndoRecorder::RecordRemoveSlideLayout(const SharePtr<CZorSlideLayout>& layout, int code, UINT id)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation || layout.IsEmpty()) return 0;
    // The layout is loaded before it is asked for its master and before the item is made from it.
    ZorEnsurePageLoaded(layout.Get());
    SharePtr<CZorSlideMaster> master;
    // The layout knows its master only as a plain pointer, so the owning share is looked up in the
    // presentation's list. If no entry matches, the master handed to the item stays empty and the
    // recording still goes ahead.
    for (const auto& candidate : presentation->GetMasters().GetItems())
        if (candidate.Get() == layout->GetMaster()) master = candidate;
    ZOR_RECORD(CZorUndoItemRemoveSlideLayout::Create(layout, master, ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordSetLayoutSlidePage(const SharePtr<CZorSlidePage>& page, int code, UINT id)
{
    if (!m_marker || !CurrentPages()) return 0;
    ZOR_RECORD(CZorUndoItemSetLayoutSlidePage::Create(*m_marker, page, ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordSlideMasterPreserve(const SharePtr<CZorSlideMaster>& master, int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemSlideMasterPreserve::Create(master, ViewMode(), code, Description(id)));
}

// The two masks are passed to the item as they come; the only bit read here is kKeepSelection. The
// record is refused when no share of the placeholder can be found, since the item holds it by
// share.
int CZorUndoRecorder::RecordPlaceholderProperty(CZorPlaceholder* placeholder, int stateMask, int captureMask,
                                                int code, UINT id)
{
    if (!m_marker || !placeholder) return 0;
    // The placeholder's own page wins over the edited one, so a placeholder on another page is
    // looked up where it lives. The edited page serves only a placeholder that has no page.
    CZorBaseSlide* page =
        placeholder->GetPage() ? placeholder->GetPage()->GetSlide() : m_marker->EditedPage();
    const SharePtr<Form> holder = page ? ZorMarkerText::ShareOnPage(*page, placeholder) : SharePtr<Form>();
    if (holder.IsEmpty()) return 0;
    std::unique_ptr<ShapeEditForms> selection;
    // The snapshot is taken unless kKeepSelection is set; with the bit set the item receives a
    // null selection.
    if (!(captureMask & CZorUndoItemPlaceholderProperty::kKeepSelection))
        selection = m_marker->SnapshotEditorSelection();
    ZOR_RECORD(WithEditState(CZorUndoItemPlaceholderProperty::Create(holder, stateMask, captureMask,
                                                                     std::move(selection), CurrentPageIndex(),
                                                                     ViewMode(), code, Description(id))));
}

int CZorUndoRecorder::RecordBackgroundStyle(CZorBaseSlide* page, int code, UINT id)
{
    if (!m_marker || !CurrentPages()) return 0;
    ZOR_RECORD(WithEditState(
        CZorUndoItemSetBackgroundStyle::Create(*m_marker, page, ViewMode(), code, Description(id))));
}

int CZorUndoRecorder::RecordThemeScheme(CZorBaseSlide* page, int code, UINT id)
{
    ZOR_RECORD(WithEditState(CZorUndoItemThemeScheme::Create(page, ViewMode(), code, Description(id))));
}

int CZorUndoRecorder::RecordThemeOverride(CZorBaseSlide* page, int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemThemeOverride::Create(page, ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordHideSlide(const SharePtr<CZorSlidePage>& slide, int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemHideSlide::Create(slide, ViewMode(), code, Description(id)));
}

// The item gets both the plain target and its share on the edited page. Only a null target is
// refused: a target without a share there is still recorded, with an empty share.
int CZorUndoRecorder::RecordTextProperty(Form* target, int code, UINT id)
{
    if (!target) return 0;
    ZOR_RECORD(CZorUndoItemTextProperty::Create(target, EditedShare(target), CurrentPageIndex(), ViewMode(),
                                                code, Description(id)));
}

int CZorUndoRecorder::RecordTransition(CZorActiveSlide* target, int code, UINT id)
{
    if (!target) return 0;
    ZOR_RECORD(CZorUndoItemTransition::Create(target, ViewMode(), code, Description(id)));
}

// The settings hang below the document's presentation properties, so a missing link anywhere on
// that chain ends in 0 before an item is made.
int CZorUndoRecorder::RecordSetupRuzu(int code, UINT id)
{
    CZorDocument* document = m_marker ? m_marker->GetDocument() : nullptr;
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    if (!properties || !properties->GetRuzuSettings()) return 0;
    ZOR_RECORD(
        CZorUndoItemSetupRuzu::Create(properties->GetRuzuSettings(), ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordCustomRuzu(int code, UINT id)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation) return 0;
    ZOR_RECORD(CZorUndoItemCustomRuzu::Create(*presentation, ViewMode(), code, Description(id)));
}

// The marker is used without a test inside the expression, which is sound because the manager
// found just before came from it.
int CZorUndoRecorder::RecordTimeline(CZorActiveSlide* owner, int code, UINT id)
{
    if (!owner) return 0;
    ZOR_RECORD(CZorUndoItemTimeline::Create(owner, ViewMode(), code, Description(id),
                                            m_marker->SnapshotEditorSelection()));
}

// Sorts a text edit to the item that fits it. An edit that is neither made in an open editor nor
// forced leaves no item, so a caller without an editor has to set force. A missing editor
// selection refuses the record even when force is set, and even in the outline view.
int CZorUndoRecorder::RecordTextEdit(const ZorTextEditRecord& record)
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    if (!scan) return 0;
    if (!record.editing && !record.force) return 0;
    // Typing in the outline view keeps the texts of the slides it touches.
    IZorMarkerSite* site = m_marker->GetSite();
    if (IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
        controller && controller->IsOutlineEditing())
        return RecordOutline(record.code, record.descriptionId);
    // The form of the record does not set the range, which comes from the selection; it only helps
    // decide whether connectors are kept too.
    return RecordSelectionText(scan, record.form, record.caret, record.editing, record.code,
                               record.descriptionId);
}

// Wraps a single shape into a text edit record. A form that is not a shape of this program's own
// kind is refused.
int CZorUndoRecorder::RecordShapeText(Form* form, int code, UINT id)
{
    if (!form || !AsZorShape(form)) return 0;
    ZorTextEditRecord record;
    record.form = form;
    // Lets the record through when no editor is open, where editing stays unset and RecordTextEdit
    // would otherwise answer 0.
    record.force = 1;
    record.code = code;
    record.descriptionId = id;
    // With an open editor the caret goes into the record as well, taken before the item is made.
    // Without one the record keeps its default caret.
    if (CZorTextEditor* editor = m_marker->EditingEditor()) {
        record.editing = 1;
        record.caret = ZorCaretOfEditor(*editor);
    }
    return RecordTextEdit(record);
}

int CZorUndoRecorder::RecordTable(int code, UINT id)
{
    if (!m_marker) return 0;
    ZOR_RECORD(WithEditState(
        CZorUndoItemTable::Create(*m_marker, code, Description(id), m_marker->SnapshotEditorSelection())));
}

int CZorUndoRecorder::RecordComments(int slideIndex, const std::vector<SharePtr<Comment>>& comments, int code,
                                     UINT id)
{
    ZOR_RECORD(CZorUndoItemComments::Create(slideIndex, comments, ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordCommentsVisible(int visible, int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemVisibleComments::Create(visible, code, Description(id)));
}

// Works on the current page only, and only if it is a slide: a master or layout fails the cast and
// gives 0. The comment must still be in that slide's list, so it has to be recorded before it is
// taken out.
int CZorUndoRecorder::RecordEditComment(const SharePtr<Comment>& comment, int code, UINT id)
{
    IZorDocPages* pages = m_marker ? CurrentPages() : nullptr;
    auto* slide = dynamic_cast<CZorSlidePage*>(pages ? pages->GetCurrentPage() : nullptr);
    if (!slide || comment.IsEmpty()) return 0;
    const auto& comments = slide->GetComments();
    if (!ZorUndoRecording::HoldsShare(comments, comment)) return 0;
    ZOR_RECORD(CZorUndoItemEditComment::Create(comment, slide, code, Description(id)));
}

// Keeps the outline data of a run of slides, from first to last. The controller is tested again
// here, although RecordTextEdit has done so, because the method can also be called on its own.
int CZorUndoRecorder::RecordOutline(int code, UINT id)
{
    IZorMarkerSite* site = m_marker ? m_marker->GetSite() : nullptr;
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!controller || !controller->IsOutlineEditing() || !presentation) return 0;
    IZorDocPages* pages = CurrentPages();
    const int current = CurrentPageIndex();
    // Both ends are handed to the editor to be filled in and start at the current slide, so they
    // have a value even when there is no editor.
    int first = current, last = current;
    IZorSiteTextEditor* editor = site->GetTextEditor();
    const bool selected = editor && editor->GetSelectedEntries(first, last);
    // Drops whatever a failed query may have left in the two ends. With slide 4 current and no
    // selection, the item gets first 4, last 4 and selected false; a selection over slides 2 to 5
    // gives 2, 5 and true.
    if (!selected) first = last = current;
    ZOR_RECORD(CZorUndoItemOutlineData::Create(*presentation, first, last, selected,
                                               pages ? pages->GetSelection() : std::vector<int32_t>(),
                                               current, ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordChartProperty(int code, UINT id)
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    // Exactly one form must be selected and it must be a chart. The count is tested first, so form
    // 0 is not asked of an empty selection.
    if (!scan || scan->GetCount() != 1 || ClassifyShape(scan->GetFormAt(0)) != kShapeKindChart) return 0;
    ZOR_RECORD(CZorUndoItemChangeChartProperty::Create(*m_marker, scan->GetFormAt(0), CurrentPageIndex(),
                                                       ViewMode(), code, Description(id)));
}

// Needs exactly one selected form, because the item holds a single form next to the selection
// snapshot.
int CZorUndoRecorder::RecordTabStop(int code, UINT id)
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    CZorBaseSlide* page = m_marker ? m_marker->EditedPage() : nullptr;
    if (!scan || !page || scan->GetCount() != 1) return 0;
    const SharePtr<Form> form = ZorMarkerText::ShareOnPage(*page, scan->GetFormAt(0));
    ZOR_RECORD(CZorUndoItemTabStop::Create(form, m_marker->SnapshotEditorSelection(), CurrentPageIndex(),
                                           ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordAddInks(const std::vector<SharePtr<Form>>& inks, int code, UINT id)
{
    ZOR_RECORD(CZorUndoItemAddInks::Create(inks, CurrentPageIndex(), ViewMode(), code, Description(id)));
}

// The caller has only a plain slide pointer, while the item needs a share that keeps the slide
// alive. The presentation's slide list supplies it; a slide that is not in that list, or an empty
// set of inks, gives 0.
int CZorUndoRecorder::RecordSlideInks(CZorSlidePage* slide, const std::vector<SharePtr<Form>>& inks, int code,
                                      UINT id)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation || !slide || inks.empty()) return 0;
    SharePtr<CZorSlidePage> share;
    for (const SharePtr<CZorSlidePage>& candidate : presentation->GetSlides().GetItems())
        if (candidate.Get() == slide) share = candidate;
    if (share.IsEmpty()) return 0;
    ZOR_RECORD(CZorUndoItemSaveInks::Create(presentation, share, inks, code, Description(id)));
}

int CZorUndoRecorder::RecordInsertSlideMaster(const SharePtr<CZorSlideMaster>& master, int index)
{
    ZOR_RECORD(CZorUndoItemInsertSlideMaster::Create(master, index, ViewMode()));
}

int CZorUndoRecorder::RecordInsertSlideLayout(const SharePtr<CZorSlideLayout>& layout,
                                              const SharePtr<CZorSlideMaster>& master, int index)
{
    ZOR_RECORD(CZorUndoItemInsertSlideLayout::Create(layout, master, index, ViewMode()));
}

// Tests the slide collection itself and not CurrentPages, since a slide can be inserted while the
// view edits another kind of page.
int CZorUndoRecorder::RecordInsertSlidePage(const SharePtr<CZorSlidePage>& page, int index)
{
    if (!m_marker || !m_marker->GetPages(kZorPagesSlides)) return 0;
    ZOR_RECORD(CZorUndoItemInsertSlidePage::Create(*m_marker, page, index, ViewMode()));
}

// Must run while the presentation still holds the master. Once it has left the list the test below
// fails, the method answers 0 and the removal could not be undone.
int CZorUndoRecorder::RecordRemoveSlideMaster(const SharePtr<CZorSlideMaster>& master)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation || master.IsEmpty()) return 0;
    const auto& masters = presentation->GetMasters().GetItems();
    if (!ZorUndoRecording::HoldsShare(masters, master)) return 0;
    ZOR_RECORD(CZorUndoItemRemoveSlideMaster::Create(*m_marker, master, ViewMode()));
}

// Follows the same order as the removal of a master: record first, then take the slide out, or the
// lookup fails.
int CZorUndoRecorder::RecordRemoveSlidePage(const SharePtr<CZorSlidePage>& page)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation || page.IsEmpty()) return 0;
    const auto& slides = presentation->GetSlides().GetItems();
    if (!ZorUndoRecording::HoldsShare(slides, page)) return 0;
    ZOR_RECORD(CZorUndoItemRemoveSlidePage::Create(*m_marker, page, ViewMode()));
}

int CZorUndoRecorder::RecordSwapSlidePage(int index)
{
    if (!m_marker || !CurrentPages()) return 0;
    ZOR_RECORD(CZorUndoItemSwapSlidePage::Create(*m_marker, index, ViewMode()));
}

int CZorUndoRecorder::RecordSetSlideLayoutType(CZorSlideLayout* target)
{
    if (!target) return 0;
    ZOR_RECORD(CZorUndoItemSetSlideLayoutType::Create(target, ViewMode()));
}

int CZorUndoRecorder::RecordSetupPage(int mask, int code, UINT id)
{
    if (!m_marker) return 0;
    ZOR_RECORD(CZorUndoItemSetupPage::Create(*m_marker, mask, ViewMode(), code, Description(id)));
}

int CZorUndoRecorder::RecordRuzuOnTitleSlide()
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation) return 0;
    ZOR_RECORD(CZorUndoItemRuzuOnTitleSlide::Create(*presentation, ViewMode()));
}

// The request covers the document's fonts, so a missing form is no reason to refuse. The form is
// added only to describe the text being edited.
int CZorUndoRecorder::RecordReplaceFontTypeface(const CQelParameterSet& request, const ZorCaretRecord& caret,
                                                int editing)
{
    if (!m_marker) return 0;
    // The edited text's form: the one selected form while a text is edited.
    IZorShapeScan* scan = m_marker->GetSelection();
    // Three conditions have to meet: editing is set, there is a selection, and it holds one form.
    // With two forms selected, or editing 0, this is null; the page is then not looked up and the
    // item gets an empty share.
    Form* edited = editing && scan && scan->GetCount() == 1 ? scan->GetFormAt(0) : nullptr;
    CZorBaseSlide* page = edited ? m_marker->EditedPage() : nullptr;
    const SharePtr<Form> form = page ? ZorMarkerText::ShareOnPage(*page, edited) : SharePtr<Form>();
    ZOR_RECORD(CZorUndoItemReplaceFontTypeface::Create(m_marker->GetPresentation(), request,
                                                       m_marker->SnapshotEditorSelection(),
                                                       CurrentPageIndex(), ViewMode(), form, caret, editing));
}

int CZorUndoRecorder::RecordReplaceAll(Form* form, int code, UINT id)
{
    IZorShapeScan* scan = m_marker ? m_marker->GetEditorSelection() : nullptr;
    if (!scan) return 0;
    // A null form means the first selected one. With three forms selected only the first is
    // recorded; with none the form stays null and the call below answers 0.
    if (!form && scan->GetCount() > 0) form = scan->GetFormAt(0);
    return RecordReplaceAllInRange(form, m_marker->CurrentPageIndexOfView(), code, id);
}

// Records one form on a page given by index, which need not be the edited page. The item gets a
// default caret and editing 0, as no open editor is described by it.
int CZorUndoRecorder::RecordReplaceAllInRange(Form* form, int pageIndex, int code, UINT id)
{
    if (!m_marker || !m_marker->GetEditorSelection() || !form) return 0;
    CZorBaseSlide* page = m_marker->PageOfView(pageIndex);
    if (!page) return 0;
    const SharePtr<Form> share = ZorMarkerText::ShareOnPage(*page, form);
    if (share.IsEmpty()) return 0;
    // The manager is asked for before the connectors are collected, so the walk over the page's
    // forms is spared when nothing can be recorded.
    CZorUndoManager* manager = ChooseManager();
    if (!manager) return 0;
    FormHandles connectors;
    if (ZorUndoRecording::TextMovesConnectors(form)) {
        // The page's forms are copied into a handle list because the collector takes handles. Only
        // connectors attached to this one form are wanted, hence the single-entry range.
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()),
                                                   {share});
    }
    auto item = CZorUndoItemTextReplaceAll::Create(code, Description(id));
    item->Init(page, {share}, connectors, m_marker->SnapshotEditorSelection(), ZorCaretRecord(), 0, pageIndex,
               ViewMode());
    return AddItem(manager, std::move(item));
}

// Forms without a share on the edited page drop out of the range. Without an edited page the range
// is empty and the item is still made.
int CZorUndoRecorder::RecordGlyphora(IZorShapeScan* scan, int code)
{
    if (!m_marker || !scan) return 0;
    CZorBaseSlide* page = m_marker->EditedPage();
    ZOR_RECORD(CZorUndoItemGlyphora::Create(ZorUndoRecording::ScanRange(scan, page),
                                            m_marker->SnapshotEditorSelection(), CurrentPageIndex(),
                                            ViewMode(), code));
}

// Records a text change whose further affected forms the caller already knows. They take the place
// where the other text records pass collected connectors, so no search is made here; a null
// pointer stands for none.
int CZorUndoRecorder::RecordTextChange(IZorShapeScan* scan, CZorBaseSlide* page, const FormHandles* touched,
                                       const ZorCaretRecord& caret, int reopen)
{
    if (!m_marker || !page) return 0;
    CZorUndoManager* manager = ChooseManager();
    if (!manager) return 0;
    // While a preview runs, a change that reopens the editor keeps a copy of
    // the one text it changes.
    if (reopen && m_marker->IsPreviewRunning()) {
        // The preview item holds one form, so two or more are refused. An empty scan is accepted
        // and gives an item with an empty share.
        if (!scan || scan->GetCount() > 1) return 0;
        const SharePtr<Form> form =
            scan->GetCount() == 1 ? ZorMarkerText::ShareOnPage(*page, scan->GetFormAt(0)) : SharePtr<Form>();
        return AddItem(manager, CZorUndoItemTextPreview::Create(page, form));
    }
    auto item = CZorTextUndoItem::Create();
    // The list of touched forms is copied into the call, so the caller's list need not outlive it.
    item->Init(page, ZorUndoRecording::ScanRange(scan, page), touched ? *touched : FormHandles(),
               m_marker->SnapshotEditorSelection(), caret, reopen, CurrentPageIndex(), ViewMode());
    return AddItem(manager, std::move(item));
}

// The common end of ordinary text edits. The range comes from the scan, while textForm is
// consulted only for the connector test. Everything is gathered before the item goes to the
// manager, since Add may merge it into an earlier item at once.
int CZorUndoRecorder::RecordSelectionText(IZorShapeScan* scan, Form* textForm, const ZorCaretRecord& caret,
                                          int editing, int code, UINT id)
{
    if (!m_marker || !scan || !CurrentPages()) return 0;
    CZorBaseSlide* page = m_marker->EditedPage();
    if (!page) return 0;
    CZorUndoManager* manager = ChooseManager();
    if (!manager) return 0;
    const FormHandles range = ZorUndoRecording::ScanRange(scan, page);
    // Only the first selected form and the text form decide whether connectors are collected. Once
    // either says yes, those attached to the whole range are kept, not just those of that form.
    Form* current = scan->GetCount() > 0 ? scan->GetFormAt(0) : nullptr;
    FormHandles connectors;
    if (ZorUndoRecording::TextMovesConnectors(current) || ZorUndoRecording::TextMovesConnectors(textForm)) {
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()),
                                                   range);
    }
    auto item = CZorUndoItemInputText::Create(code, Description(id));
    item->Init(page, range, connectors, m_marker->SnapshotEditorSelection(), caret, editing,
               CurrentPageIndex(), ViewMode());
    IZorMarkerSite* site = m_marker->GetSite();
    IZorTextEditController* controller = site ? site->GetTextEditController() : nullptr;
    // The input state is kept only while an editor is open, and after Init, so the item already
    // knows its page and range. It must happen before AddItem, which gives the item away.
    if (CZorTextEditor* editor = controller ? controller->GetEditor() : nullptr)
        item->KeepInputState(*editor);
    return AddItem(manager, std::move(item));
}

// Records typing into a given text object. Page index and view mode come from the caller and not
// from the view, so they describe the place of the text even if the view has moved on.
int CZorUndoRecorder::RecordTextInput(const ZorCaretRecord& caret, CZorTextObject* text, int pageIndex,
                                      int viewMode, int code, UINT id)
{
    IZorDocPages* pages = m_marker ? CurrentPages() : nullptr;
    if (!text || !pages) return 0;
    CZorUndoManager* manager = ChooseManager();
    if (!manager) return 0;
    if (text->IsOutlineText()) {
        PresentationModel* presentation = m_marker->GetPresentation();
        if (!presentation) return 0;
        // The run of slides starts from the caller's page index. With pageIndex 3 and no selected
        // entries, both ends return to 3 and only that slide is kept.
        int first = pageIndex, last = pageIndex;
        IZorMarkerSite* site = m_marker->GetSite();
        IZorSiteTextEditor* editor = site ? site->GetTextEditor() : nullptr;
        const bool selected = editor && editor->GetSelectedEntries(first, last);
        if (!selected) first = last = pageIndex;
        return AddItem(manager, CZorUndoItemOutlineData::Create(*presentation, first, last, selected,
                                                                pages->GetSelection(), pageIndex, viewMode,
                                                                code, Description(id)));
    }
    CZorBaseSlide* page = m_marker->EditedPage();
    if (!page) return 0;
    // The form whose text it is; a cell's text belongs to the selected table.
    FormHandles range;
    if (auto* form = dynamic_cast<Form*>(text->GetHost()))
        if (SharePtr<Form> share = ZorMarkerText::ShareOnPage(*page, form); share.Get())
            range.push_back(share);
    // The selection is asked only when the host gave no form on the page. If it gives none either,
    // there is nothing to restore and the record is refused.
    if (range.empty()) range = ZorUndoRecording::ScanRange(m_marker->GetEditorSelection(), page);
    if (range.empty()) return 0;
    auto item = CZorUndoItemInputText::Create(code, Description(id));
    item->Init(page, range, FormHandles(), m_marker->SnapshotEditorSelection(), caret, 1, pageIndex,
               viewMode);
    // This marks the item as recorded through a text object rather than through the selection,
    // which is why it is set here and not in RecordSelectionText.
    item->UseTextObjectRoute();
    return AddItem(manager, std::move(item));
}

// Records a finished shape action from its result and the selections before and after it. The
// three unique pointers are owned by this call from the start, so a caller must not count on
// getting them back when the answer is 0.
int CZorUndoRecorder::RecordShapeAction(int kind, UINT id,
                                        const SharePtr<Qel::Shape::Api::ActionResult>& result,
                                        std::unique_ptr<ShapeEditForms> before,
                                        std::unique_ptr<ShapeEditForms> after,
                                        std::unique_ptr<PointEditRef> pointEdit, CZorBaseSlide* page)
{
    // Without a site or a manager the handed-over records go with this
    // call (the unique pointers free them).
    if (!m_marker || !m_marker->GetSite()) return 0;
    CZorUndoManager* manager = ChooseManager();
    if (!manager) return 0;
    // A page given by the caller wins; the edited page is only the default, and it may be null.
    if (!page) page = m_marker->EditedPage();
    auto item = CZorFormUndoItem::Create();
    // The pointers are moved into the item here, so before, after and pointEdit are empty from
    // this line on.
    item->Init(CurrentPageIndex(), ViewMode(), page, kind, Description(id), result, std::move(before),
               std::move(after), std::move(pointEdit));
    // The editing state is added after Init and before the hand-over, the last moment at which the
    // item still belongs to this method.
    item->CaptureEditState(m_marker);
    return AddItem(manager, std::move(item));
}

#undef ZOR_RECORD
