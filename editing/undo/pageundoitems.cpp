/*
 * Carries out undo and redo of page edits: masters, layouts and slides put in or taken out, a
 * slide swapped for another, and a page's name or flags changed. A Create call only notes the page
 * and the state to go back to, OnRecorded finishes loading the pages involved, and Apply brings up
 * the item's view mode before it changes the document, returning 1 when done and 0 when it lacks
 * something it needs. Insert and remove items run the same helpers in opposite directions and so
 * read the undo argument. Swap, name and flag items exchange the kept value with the live one, so
 * one step serves both directions. The selection noted in an item is exchanged in the same way,
 * which makes it meaningful only against the page list it was noted in.
 */
#include "editing/undo/pageundoitems.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "editing/services/pageviews.h"
#include "editing/undo/textundoitems.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markerrecords.h"
#include "formats/marker/markersite.h"
#include "platform/win/resource.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/layout/viewmode.h"
#include "text/model/textobject.h"

using Qel::Memory::SharePtr;

namespace {

// Makes the index current when it is below the last index (compared
// without sign, so -1 gives the last page), else the last page.
void PageItemSelectIndexOrLast(IZorDocPages& pages, int index)
{
    const int count = pages.GetCount();
    // Needed before the unsigned comparison: with no pages, count - 1 is -1, which turns into the
    // largest unsigned value, and nearly any index would pass as valid.
    if (count <= 0) return;
    // After the last of 5 pages is removed, index 4 meets a count of 4; 4 is not below 3, so page
    // 3 is selected. Index 1 is below 3 and selects the page that moved into the gap.
    if (unsigned(index) < unsigned(count - 1))
        pages.Select(index, TRUE);
    else
        pages.Select(count - 1, TRUE);
}

// Adds the noted pages to whatever is selected, so callers clear the selection first. The current
// page goes last because it is the one to end up current. A null collection is accepted, since a
// view may have no pages.
void PageItemReselect(IZorDocPages* pages, const std::vector<int32_t>& selection, int current)
{
    if (!pages) return;
    for (int32_t index : selection)
        pages->Select(index, FALSE);
    pages->Select(current, TRUE);
}

// Null when the marker has no page container; callers check the result before they use it.
IZorDocPages* PageItemCollection(IZorMarker& marker, int kind)
{
    CZorDocPagesContainer* container = marker.GetPagesContainer();
    return container ? container->GetPages(kind) : nullptr;
}

// What an item's Apply works on: the pages of the kind and the
// presentation, after the item's view mode is shown; false when either is
// missing.
bool PageItemTargets(IZorMarker& marker, int viewMode, int kind, IZorDocPages*& pages,
                     PresentationModel*& presentation)
{
    // The view is switched before the collection is fetched, so the pages are looked up with the
    // item's view already showing. The switch has taken place even when the result is false.
    CZorUndoItem::EnsureViewMode(&marker, viewMode);
    pages = PageItemCollection(marker, kind);
    presentation = marker.GetPresentation();
    return pages && presentation;
}

// The insert and remove items of a page kind undo one another: one puts the
// page at its index and selects it, the other takes it out and selects the
// page now at its place (or the last). Masters:
void PageItemPutMaster(IZorDocPages& pages, PresentationModel& presentation,
                       const SharePtr<CZorSlideMaster>& master, int index)
{
    // Insertion comes first, as a page can be selected only once the collection holds it.
    presentation.InsertMaster(master, UINT(index));
    pages.SelectPage(master.Get(), TRUE);
}

void PageItemTakeMaster(IZorDocPages& pages, PresentationModel& presentation,
                        const SharePtr<CZorSlideMaster>& master)
{
    // Read before the removal, after which the master can no longer be found. This is the position
    // in the view's collection, where the layout items look up their layouts too, so it need not
    // equal the master's index in the presentation.
    const int index = pages.IndexOf(master.Get());
    presentation.RemoveMaster(master);
    PageItemSelectIndexOrLast(pages, index);
}

// Layouts, in their master:
void PageItemPutLayout(IZorDocPages& pages, CZorSlideMaster& master, const SharePtr<CZorSlideLayout>& layout,
                       int index)
{
    // The index counts within the master's own layouts, not within the page collection, so the
    // selection goes by page pointer instead.
    master.InsertLayout(layout, UINT(index));
    pages.SelectPage(layout.Get(), TRUE);
}

// Slides, with the page list of their layout:
void PageItemPutSlide(PresentationModel& presentation, const SharePtr<CZorSlidePage>& slide, int index)
{
    // Two lists have to agree: the presentation's slides and the layout's list of pages using it.
    // The removing branches undo both. Nothing is selected here, because the insert item brings
    // back a noted selection while the remove item selects the slide itself.
    presentation.InsertSlide(slide, UINT(index));
    if (CZorSlideLayout* layout = slide->GetLayout()) layout->AddPage(slide.Get());
}

// Leaves both outputs as they were when there is no collection, so callers give them a starting
// value.
void PageItemNoteSelection(IZorDocPages* pages, std::vector<int32_t>& selection, int& current)
{
    if (!pages) return;
    selection = pages->GetSelection();
    current = pages->GetCurrentIndex();
}

// Puts the outline editor's caret at the start of the page's first entry;
// nothing when no entry shows the page.
void PageItemCaretToPage(IZorTextEditController& controller, int page)
{
    // The editor and its text object are used unchecked; ZorOutlineEditing has tested both before
    // it hands out a controller.
    CZorTextEditor& editor = *controller.GetEditor();
    const CZorTextObject& outline = *editor.GetTextObject();
    for (int body = 0; body < outline.GetDocumentCount(); ++body) {
        const IZorOutlineEntry* entry = outline.GetOutlineEntry(body);
        // Several entries can belong to one page and the first one wins. With entry groups 0, 0,
        // 1, 1 and page 1, the caret lands at the start of body 2.
        if (!entry || entry->GetEntryGroup() != page) continue;
        if (!editor.CaretHolder()) editor.CaretHolder() = std::make_unique<CZorTextCaret>();
        RestoreCaret(editor, TextPosition(WORD(body), 0));
        controller.Refresh(3);
        return;
    }
}

// Gives the outline editor back the selection of a caret record.
void PageItemRestoreSelection(IZorTextEditController& controller, const ZorCaretRecord& record)
{
    CZorTextEditor& editor = *controller.GetEditor();
    // The first two words are the anchor's position and the last two the caret's, so a selection
    // made backwards keeps its direction.
    const TextPosition anchor(record.words[0], record.words[1]);
    const TextPosition caret(record.words[2], record.words[3]);
    const int bodies = editor.GetTextObject()->GetDocumentCount();
    // The record dates from an earlier state of the text, so both ends are checked against the
    // bodies there are now. With 5 bodies, a caret in body 5 is out of range and the whole record
    // is dropped, rather than half a selection restored.
    if (anchor.body >= bodies || caret.body >= bodies) return;
    if (!editor.CaretHolder()) editor.CaretHolder() = std::make_unique<CZorTextCaret>();
    // The old text selection is dropped before the caret moves; the start and end set below then
    // describe the recorded range alone.
    editor.Selection().Remove(ZorSelectionKind::Text);
    editor.PlaceCaret(editor.CaretHolder(), caret);
    editor.Selection().SetStart(ZorSelectionKind::Text, anchor);
    editor.Selection().SetEnd(ZorSelectionKind::Text, caret);
    controller.Refresh(3);
}

// Gives the address of the flag, so that Create can read it and Apply can exchange it in place.
// Slides, layouts and notes slides each declare their own field, hence the cast by page type.
// Other page types have no such switch and give null, which the callers take as nothing to do.
int32_t* RuzuMasterShapesOf(CZorBaseSlide* page)
{
    switch (page ? page->GetPageType() : 0) {
    case kPageSlide:
        return &static_cast<CZorSlidePage*>(page)->ruzuMasterShapes;
    case kPageLayout:
        return &static_cast<CZorSlideLayout*>(page)->ruzuMasterShapes;
    case kPageNotesSlide:
        return &static_cast<CZorNotesSlide*>(page)->ruzuMasterShapes;
    default:
        return nullptr;
    }
}

} // namespace

// Picks the collection by the view now showing, so an item that wants its own view's pages must
// call EnsureViewMode first. A kind of 0 means the view has no page collection, and the result is
// null.
IZorDocPages* ZorViewPages(IZorMarker& marker)
{
    IZorMarkerSite* site = marker.GetSite();
    const int kind = CZorFacadeDocPages::KindOfView(site ? site->GetViewMode() : 0);
    return kind ? PageItemCollection(marker, kind) : nullptr;
}

// Only raises a flag and redraws nothing itself; Apply calls it ahead of the refresh and view
// update.
void ZorMarkPageStateChanged(IZorMarker& marker)
{
    if (ZorMarkerThemeList* state = marker.GetThemeList()) state->refresh = 1;
}

CQelStringW ZorUndoDescription(UINT id)
{
    // The string table has to be loaded before the text is read from the program instance.
    QelLoadProgramStringTable();
    CQelStringW text;
    text.LoadString(QelGetProgramInstance(), id);
    return text;
}

// Answers with a controller only while the outline view is showing and its text is being edited. A
// non-null result also promises an editor with a text object, which the caret helpers above rely
// on.
IZorTextEditController* ZorOutlineEditing(IZorMarker& marker)
{
    IZorMarkerSite* site = marker.GetSite();
    if (!site || site->GetViewMode() != ZorViewOutline) return nullptr;
    IZorTextEditController* controller = site->GetTextEditController();
    if (!controller || !controller->IsOutlineEditing()) return nullptr;
    CZorTextEditor* editor = controller->GetEditor();
    return editor && editor->GetTextObject() ? controller : nullptr;
}

// Takes null, so callers can pass the pointer of an empty handle without a test of their own.
void ZorEnsurePageLoaded(CZorBaseSlide* page)
{
    if (page) CZorBaseSlide::FinishLoading(*page);
}

void ZorLoadViewPageAt(IZorMarker& marker, int index)
{
    IZorDocPages* pages = ZorViewPages(marker);
    // The index counts in the current view's collection; one outside 0 to count - 1 is ignored.
    if (pages && index >= 0 && index < pages->GetCount()) ZorEnsurePageLoaded(pages->GetPageAt(index));
}

// Opens an exchange of selections around a page change: the present selection is noted and cleared
// here, and Restore closes it. Build the frame after EnsureViewMode, since the collection is
// chosen once, here, from the view showing at that moment.
ZorPageSelectionFrame::ZorPageSelectionFrame(IZorMarker& marker) : m_pages(ZorViewPages(marker))
{
    PageItemNoteSelection(m_pages, m_selection, m_current);
    if (m_pages) m_pages->ClearSelection();
}

void ZorPageSelectionFrame::Restore(std::vector<int32_t>& selection, int& current)
{
    // The kept selection is applied before it is overwritten with the noted one. If the item holds
    // page 1 and pages 3 and 4 were selected, page 1 becomes selected and the item now holds 3 and
    // 4 for the opposite step. The noted list is moved out, so call this once per frame.
    PageItemReselect(m_pages, selection, current);
    selection = std::move(m_selection);
    current = m_current;
}

int CZorPageUndoItem::GetDescription(WCHAR* buffer, int capacity)
{
    CopyDescription(m_description, buffer, capacity);
    return 1;
}

// Inserted master.

QelRefHolder<CZorUndoItemInsertSlideMaster>
CZorUndoItemInsertSlideMaster::Create(const SharePtr<CZorSlideMaster>& master, int index, int viewMode)
{
    // Nothing is inserted here. The shared handle keeps the master alive while an undo has it out
    // of the presentation, and the index is where redo puts it back.
    QelRefHolder<CZorUndoItemInsertSlideMaster> item(new CZorUndoItemInsertSlideMaster);
    item->SetLabel(viewMode, 76, ZorUndoDescription(244));
    item->m_master = master;
    item->m_index = index;
    return item;
}

void CZorUndoItemInsertSlideMaster::OnRecorded(IZorMarker* marker)
{
    if (!marker || m_master.IsEmpty()) return;
    // The layouts leave and return along with their master, so they are loaded too.
    for (const SharePtr<CZorSlideLayout>& layout : m_master->GetLayouts().GetItems())
        ZorEnsurePageLoaded(layout.Get());
    ZorEnsurePageLoaded(m_master.Get());
}

int CZorUndoItemInsertSlideMaster::Apply(IZorMarker* marker, int undo)
{
    IZorDocPages* pages = nullptr;
    PresentationModel* presentation = nullptr;
    if (!marker || m_master.IsEmpty() ||
        !PageItemTargets(*marker, m_viewMode, kZorPagesSlideMasters, pages, presentation))
        return 0;
    // Cleared first, so that only the page chosen by the helper below ends up selected.
    pages->ClearSelection();
    if (undo)
        PageItemTakeMaster(*pages, *presentation, m_master);
    else
        PageItemPutMaster(*pages, *presentation, m_master, m_index);
    ZorMarkPageStateChanged(*marker);
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

// Inserted layout.

QelRefHolder<CZorUndoItemInsertSlideLayout>
CZorUndoItemInsertSlideLayout::Create(const SharePtr<CZorSlideLayout>& layout,
                                      const SharePtr<CZorSlideMaster>& master, int index, int viewMode)
{
    // Keeps the master as well as the layout, because the layout is taken out of and put back into
    // that master directly, without going through the presentation.
    QelRefHolder<CZorUndoItemInsertSlideLayout> item(new CZorUndoItemInsertSlideLayout);
    item->SetLabel(viewMode, 75, ZorUndoDescription(243));
    item->m_layout = layout;
    item->m_master = master;
    item->m_index = index;
    return item;
}

void CZorUndoItemInsertSlideLayout::OnRecorded(IZorMarker* marker)
{
    if (!marker) return;
    ZorEnsurePageLoaded(m_master.Get());
    ZorEnsurePageLoaded(m_layout.Get());
}

int CZorUndoItemInsertSlideLayout::Apply(IZorMarker* marker, int undo)
{
    if (!marker || m_layout.IsEmpty() || m_master.IsEmpty()) return 0;
    EnsureViewMode(marker, m_viewMode);
    IZorDocPages* pages = PageItemCollection(*marker, kZorPagesSlideMasters);
    if (!pages) return 0;
    pages->ClearSelection();
    if (undo) {
        // Noted while the layout is still listed. If it stood at 3 of 6 pages, 5 remain, and index
        // 3 selects the page that followed it.
        const int index = pages->IndexOf(m_layout.Get());
        m_master->RemoveLayout(m_layout.Get());
        PageItemSelectIndexOrLast(*pages, index);
    } else {
        PageItemPutLayout(*pages, *m_master, m_layout, m_index);
    }
    RefreshAllPages(*marker, false);
    UpdateAllViews(*marker, 1);
    return 1;
}

// Inserted slide.

QelRefHolder<CZorUndoItemInsertSlidePage>
CZorUndoItemInsertSlidePage::Create(IZorMarker& marker, const SharePtr<CZorSlidePage>& slide, int index,
                                    int viewMode)
{
    QelRefHolder<CZorUndoItemInsertSlidePage> item(new CZorUndoItemInsertSlidePage);
    item->SetLabel(viewMode, 74, ZorUndoDescription(245));
    item->m_slide = slide;
    item->m_index = index;
    // Notes the selection as it is at this call, which is what the first undo brings back; from
    // then on Apply exchanges it.
    PageItemNoteSelection(PageItemCollection(marker, kZorPagesSlides), item->m_selection, item->m_current);
    return item;
}

void CZorUndoItemInsertSlidePage::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide.Get());
}

int CZorUndoItemInsertSlidePage::Apply(IZorMarker* marker, int undo)
{
    IZorDocPages* pages = nullptr;
    PresentationModel* presentation = nullptr;
    if (!marker || m_slide.IsEmpty() ||
        !PageItemTargets(*marker, m_viewMode, kZorPagesSlides, pages, presentation))
        return 0;
    std::vector<int32_t> noted;
    int current = 0;
    // Noted before the clearing below, for the opposite step to restore.
    PageItemNoteSelection(pages, noted, current);
    pages->ClearSelection();

    if (undo) {
        // Looked up afresh instead of trusting m_index. Taking slide 1 out of 4 moves slides 2 and
        // 3 down, so renumbering starts at 1. A slide that is not found gives -1 and no
        // renumbering.
        const int index = presentation->IndexOfSlide(m_slide.Get());
        presentation->RemoveSlide(m_slide);
        if (index >= 0) presentation->RenumberSlidesFrom(UINT(index));
        if (CZorSlideLayout* layout = m_slide->GetLayout()) layout->RemovePage(m_slide.Get());
    } else {
        PageItemPutSlide(*presentation, m_slide, m_index);
    }
    // Comes after the list has changed, since the kept indices count in the list as it is on this
    // side of the edit.
    PageItemReselect(pages, m_selection, m_current);
    if (!undo) RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    // Uses m_current while it still names the page just restored; the assignments below replace it
    // with the page to go back to.
    if (IZorTextEditController* outline = ZorOutlineEditing(*marker))
        PageItemCaretToPage(*outline, m_current);
    m_selection = std::move(noted);
    m_current = current;
    return 1;
}

// Removed master.

QelRefHolder<CZorUndoItemRemoveSlideMaster>
CZorUndoItemRemoveSlideMaster::Create(IZorMarker& marker, const SharePtr<CZorSlideMaster>& master,
                                      int viewMode)
{
    // Call this while the master is still in the presentation: its index is read here, and without
    // one there is no place to return it to, so the result is null.
    PresentationModel* presentation = marker.GetPresentation();
    const int index = presentation && master.Get()
                          ? SharePtrListOps::IndexOf(presentation->GetMasters(), master.Get())
                          : -1;
    if (index < 0) return nullptr;
    QelRefHolder<CZorUndoItemRemoveSlideMaster> item(new CZorUndoItemRemoveSlideMaster);
    item->SetLabel(viewMode, 88, ZorUndoDescription(13096));
    item->m_master = master;
    item->m_index = index;
    return item;
}

void CZorUndoItemRemoveSlideMaster::OnRecorded(IZorMarker* marker)
{
    if (!marker || m_master.IsEmpty()) return;
    ZorEnsurePageLoaded(m_master.Get());
    for (const SharePtr<CZorSlideLayout>& layout : m_master->GetLayouts().GetItems())
        ZorEnsurePageLoaded(layout.Get());
}

int CZorUndoItemRemoveSlideMaster::Apply(IZorMarker* marker, int undo)
{
    IZorDocPages* pages = nullptr;
    PresentationModel* presentation = nullptr;
    if (!marker || m_master.IsEmpty() ||
        !PageItemTargets(*marker, m_viewMode, kZorPagesSlideMasters, pages, presentation))
        return 0;
    pages->ClearSelection();
    // The mirror image of the insert item: undo puts the master back at its index, redo takes it
    // out.
    if (undo) {
        PageItemPutMaster(*pages, *presentation, m_master, m_index);
        RefreshSelectedPages(*marker);
    } else {
        PageItemTakeMaster(*pages, *presentation, m_master);
    }
    UpdateAllViews(*marker, 0);
    return 1;
}

// Removed layout.

QelRefHolder<CZorUndoItemRemoveSlideLayout>
CZorUndoItemRemoveSlideLayout::Create(const SharePtr<CZorSlideLayout>& layout,
                                      const SharePtr<CZorSlideMaster>& master, int viewMode, int code,
                                      const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemRemoveSlideLayout> item(new CZorUndoItemRemoveSlideLayout);
    item->SetLabel(viewMode, code, description);
    item->m_layout = layout;
    item->m_master = master;
    // For a layout that does not belong to the master no place is searched, and m_index keeps its
    // initial value. Apply refuses an index of -1.
    if (layout.IsEmpty() || master.IsEmpty() || layout->GetMaster() != master.Get()) return item;

    // Loaded before its name and type are read, as is each layout it is compared with.
    ZorEnsurePageLoaded(layout.Get());
    const CQelStringW name = layout->GetName();
    const auto& layouts = master->GetLayouts().GetItems();
    int sameType = -1;
    int place = -1;
    // Looks for the first layout equal in both type and name, and remembers the first of the same
    // type as a fallback. Take types 1, 2, 2 named A, B, C: for type 2 named C, the second layout
    // sets sameType to 1 and the third sets place to 2, so the index is 2. Without a match on the
    // name it would be 1, and without one on the type 0.
    for (size_t i = 0; i < layouts.size() && place < 0; ++i) {
        CZorSlideLayout* other = layouts[i].Get();
        if (!other) continue;
        ZorEnsurePageLoaded(other);
        if (other->layoutType != layout->layoutType) continue;
        if (sameType < 0) sameType = int(i);
        if (other->GetName() == name) place = int(i);
    }
    item->m_index = place >= 0 ? place : sameType >= 0 ? sameType : 0;
    return item;
}

void CZorUndoItemRemoveSlideLayout::OnRecorded(IZorMarker* marker)
{
    if (!marker) return;
    ZorEnsurePageLoaded(m_master.Get());
    ZorEnsurePageLoaded(m_layout.Get());
}

int CZorUndoItemRemoveSlideLayout::Apply(IZorMarker* marker, int undo)
{
    if (!marker || m_layout.IsEmpty() || m_master.IsEmpty() || m_index == -1) return 0;
    EnsureViewMode(marker, m_viewMode);
    IZorDocPages* pages = PageItemCollection(*marker, kZorPagesSlideMasters);
    if (!pages) return 0;
    pages->ClearSelection();
    PresentationModel* presentation = marker->GetPresentation();
    if (!presentation) return 0;
    // The master is found again through the layout, as the presentation
    // holds it now.
    CZorSlideMaster* owner = m_layout->GetMaster();
    const int masterIndex = owner ? SharePtrListOps::IndexOf(presentation->GetMasters(), owner) : -1;
    if (masterIndex < 0) return 0;
    // The item's handle is replaced by the one the presentation holds, so both branches below work
    // on a master that is really in the document.
    m_master = presentation->GetMasters().GetAt(UINT(masterIndex));

    if (undo) {
        PageItemPutLayout(*pages, *m_master, m_layout, m_index);
        RefreshSelectedPages(*marker);
    } else {
        // Two different indices are at work: this one counts in the view's page collection and
        // decides what is selected afterwards, while m_index counts in the master's layouts.
        const int index = pages->IndexOf(m_layout.Get());
        // The unsigned comparison rejects negative indices along with those past the end.
        if (UINT(m_index) < m_master->GetLayouts().GetCount()) m_master->RemoveLayoutAt(UINT(m_index));
        PageItemSelectIndexOrLast(*pages, index);
    }
    UpdateAllViews(*marker, 0);
    return 1;
}

// Removed slide.

QelRefHolder<CZorUndoItemRemoveSlidePage>
CZorUndoItemRemoveSlidePage::Create(IZorMarker& marker, const SharePtr<CZorSlidePage>& slide, int viewMode)
{
    // Must run before the slide is removed: the index is found by looking the slide up, and the
    // outline caret recorded below still refers to the text with the slide in it. A slide that is
    // not in the presentation gives null.
    PresentationModel* presentation = marker.GetPresentation();
    const int index = presentation && slide.Get() ? presentation->IndexOfSlide(slide.Get()) : -1;
    if (index < 0) return nullptr;
    QelRefHolder<CZorUndoItemRemoveSlidePage> item(new CZorUndoItemRemoveSlidePage);
    item->SetLabel(viewMode, 100, ZorUndoDescription(237));
    item->m_slide = slide;
    item->m_index = index;
    // In the outline view the editor's caret and selection go with it.
    if (IZorTextEditController* outline = ZorOutlineEditing(marker))
        item->SetEditState(outline->IsEditing(), ZorCaretOfEditor(*outline->GetEditor()));
    return item;
}

void CZorUndoItemRemoveSlidePage::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide.Get());
}

int CZorUndoItemRemoveSlidePage::Apply(IZorMarker* marker, int undo)
{
    IZorDocPages* pages = nullptr;
    PresentationModel* presentation = nullptr;
    if (!marker || m_slide.IsEmpty() ||
        !PageItemTargets(*marker, m_viewMode, kZorPagesSlides, pages, presentation))
        return 0;
    pages->ClearSelection();
    CZorSlideLayout* layout = m_slide->GetLayout();
    if (undo) {
        PageItemPutSlide(*presentation, m_slide, m_index);
        // The same index serves as the slide's place in the presentation and as its index in the
        // slide collection.
        pages->Select(m_index, TRUE);
        RefreshSelectedPages(*marker);
    } else {
        // Removes the slide only if it still stands at the noted index, so another slide that has
        // come to that place is left alone. The slides after it have moved down by one and are
        // renumbered from there.
        if (UINT(m_index) < presentation->GetSlides().GetCount() &&
            presentation->GetSlides().GetAt(UINT(m_index)).Get() == m_slide.Get()) {
            presentation->RemoveSlideAt(UINT(m_index));
            presentation->RenumberSlidesFrom(UINT(m_index));
        }
        if (layout) layout->RemovePage(m_slide.Get());
        PageItemSelectIndexOrLast(*pages, m_index);
    }
    UpdateAllViews(*marker, 0);
    if (IZorTextEditController* outline = ZorOutlineEditing(*marker)) {
        const ZorCaretRecord& record = GetCaretRecord();
        // The recorded range fits only the text with the slide back in, so it is restored on undo
        // alone. Redo, or a record without a range, puts the caret at the current page's first
        // entry.
        if (undo && record.HoldsRange())
            PageItemRestoreSelection(*outline, record);
        else
            PageItemCaretToPage(*outline, pages->GetCurrentIndex());
    }
    return 1;
}

// Swapped slide.

QelRefHolder<CZorUndoItemSwapSlidePage> CZorUndoItemSwapSlidePage::Create(IZorMarker& marker, int index,
                                                                          int viewMode)
{
    QelRefHolder<CZorUndoItemSwapSlidePage> item(new CZorUndoItemSwapSlidePage);
    item->SetLabel(viewMode, 141, ZorUndoDescription(13097));
    item->m_index = index;
    PresentationModel* presentation = marker.GetPresentation();
    // Takes the slide standing at the index now, so call this before the replacement goes in. With
    // an index out of range the handle stays empty and Apply returns 0.
    if (presentation && index >= 0 && UINT(index) < presentation->GetSlides().GetCount())
        item->m_slide = presentation->GetSlides().GetAt(UINT(index));
    PageItemNoteSelection(ZorViewPages(marker), item->m_selection, item->m_current);
    return item;
}

void CZorUndoItemSwapSlidePage::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide.Get());
}

// Exchanges the kept slide with the one at the index, so the direction does not matter. If the
// item holds A and the presentation shows B, one call shows A and keeps B, and the next reverses
// that.
int CZorUndoItemSwapSlidePage::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    PresentationModel* presentation = marker->GetPresentation();
    if (!presentation || m_slide.IsEmpty()) return 0;
    if (m_index < 0 || UINT(m_index) >= presentation->GetSlides().GetCount()) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorPageSelectionFrame frame(*marker);
    // Holds a handle of its own on the outgoing slide, which keeps it alive once the presentation
    // lets go of it.
    SharePtr<CZorSlidePage> present = presentation->GetSlides().GetAt(UINT(m_index));
    presentation->ReplaceSlideAt(m_slide, UINT(m_index));
    presentation->RenumberSlidesFrom(UINT(m_index));
    m_slide = present;
    frame.Restore(m_selection, m_current);
    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    return 1;
}

// A slide hooked into its layout.

QelRefHolder<CZorUndoItemSetLayoutSlidePage>
CZorUndoItemSetLayoutSlidePage::Create(IZorMarker& marker, const SharePtr<CZorSlidePage>& slide, int viewMode,
                                       int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemSetLayoutSlidePage> item(new CZorUndoItemSetLayoutSlidePage);
    item->SetLabel(viewMode, code, description);
    item->m_slide = slide;
    // Notes the selection of whichever view is showing, unlike the insert item, which asks for the
    // slide collection by kind.
    PageItemNoteSelection(ZorViewPages(marker), item->m_selection, item->m_current);
    return item;
}

void CZorUndoItemSetLayoutSlidePage::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_slide.Get());
}

int CZorUndoItemSetLayoutSlidePage::Apply(IZorMarker* marker, int undo)
{
    if (!marker || m_slide.IsEmpty()) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorPageSelectionFrame frame(*marker);
    // Changes only the layout's list of pages; the layout itself is read from the slide in both
    // directions. A slide without a layout still has its selection exchanged, and the step counts
    // as done.
    if (CZorSlideLayout* layout = m_slide->GetLayout()) {
        if (undo)
            layout->RemovePage(m_slide.Get());
        else
            layout->AddPage(m_slide.Get());
    }
    ZorEnsurePageLoaded(m_slide.Get());
    frame.Restore(m_selection, m_current);
    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 0);
    return 1;
}

// A master's preserve flag.

QelRefHolder<CZorUndoItemSlideMasterPreserve>
CZorUndoItemSlideMasterPreserve::Create(const SharePtr<CZorSlideMaster>& master, int viewMode, int code,
                                        const CQelStringW& description)
{
    if (master.IsEmpty()) return nullptr;
    QelRefHolder<CZorUndoItemSlideMasterPreserve> item(new CZorUndoItemSlideMasterPreserve);
    item->SetLabel(viewMode, code, description);
    item->m_master = master;
    // The flag as it stands now is what undo returns to, so create the item before changing it.
    item->m_preserve = master->preserve;
    return item;
}

void CZorUndoItemSlideMasterPreserve::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_master.Get());
}

int CZorUndoItemSlideMasterPreserve::Apply(IZorMarker* marker, int)
{
    if (!marker || m_master.IsEmpty()) return 0;
    EnsureViewMode(marker, m_viewMode);
    // Exchanged before the loop, so the layouts take over the master's new value. With 1 kept and
    // 0 live, the master and its layouts become 1 and the item keeps 0.
    std::swap(m_preserve, m_master->preserve);
    for (const SharePtr<CZorSlideLayout>& layout : m_master->GetLayouts().GetItems())
        if (layout.Get()) layout->preserve = m_master->preserve;
    return 1;
}

// A page's name.

QelRefHolder<CZorUndoItemChangeSlideName> CZorUndoItemChangeSlideName::Create(CZorBaseSlide* page,
                                                                              int viewMode, int code,
                                                                              const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemChangeSlideName> item(new CZorUndoItemChangeSlideName);
    item->SetLabel(viewMode, code, description);
    item->m_page = page;
    // Read before the renaming, as this is the name undo gives back. Without a page the name stays
    // empty and Apply does nothing.
    if (page) item->m_name = page->GetName();
    return item;
}

void CZorUndoItemChangeSlideName::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_page);
}

int CZorUndoItemChangeSlideName::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_page) return 0;
    EnsureViewMode(marker, m_viewMode);
    // Copied before SetName, which would otherwise leave no trace of the old name for the opposite
    // step.
    const CQelStringW present = m_page->GetName();
    m_page->SetName(m_name);
    m_name = present;
    return 1;
}

// A page's switch for showing master shapes.

QelRefHolder<CZorUndoItemRuzuMasterShapes>
CZorUndoItemRuzuMasterShapes::Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code,
                                     const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemRuzuMasterShapes> item(new CZorUndoItemRuzuMasterShapes);
    item->SetLabel(viewMode, code, description);
    // The page is noted only if its type has the switch; for others the item is still returned,
    // but without a page or a selection.
    if (const int32_t* flag = RuzuMasterShapesOf(page)) {
        item->m_page = page;
        item->m_flag = *flag;
        PageItemNoteSelection(ZorViewPages(marker), item->m_selection, item->m_current);
    }
    return item;
}

void CZorUndoItemRuzuMasterShapes::OnRecorded(IZorMarker* marker)
{
    if (marker) ZorEnsurePageLoaded(m_page);
}

int CZorUndoItemRuzuMasterShapes::Apply(IZorMarker* marker, int)
{
    int32_t* flag = RuzuMasterShapesOf(m_page);
    if (!marker || !flag) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorPageSelectionFrame frame(*marker);
    // Swapped through the pointer, straight in the page. The state mark, refresh and view update
    // follow, so that they work with the new value.
    std::swap(m_flag, *flag);
    frame.Restore(m_selection, m_current);
    ZorMarkPageStateChanged(*marker);
    RefreshSelectedPages(*marker);
    UpdateAllViews(*marker, 1);
    return 1;
}
