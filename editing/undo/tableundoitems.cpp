/*
 * Takes table edits, a slide's comment list and the visibility of comments back and forth between
 * two states. A Create function copies the state as it stands at the call, so for the table and
 * the comments it has to run before the edit. For these two, OnRecorded then has the page at the
 * kept index loaded. Apply trades what the item keeps for what is live; as the replaced state
 * stays in the item, the next Apply goes the other way and the undo argument is not needed.
 */
#include "editing/undo/tableundoitems.h"

#include "document/pages/docpages.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "editing/services/pageviews.h"
#include "editing/services/selectionqueries.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/editor/editorselection.h"
#include "shape/form/form.h"
#include "shape/form/formtree.h"

using Qel::Memory::SharePtr;

CZorUndoItemTable::CZorUndoItemTable() = default;
CZorUndoItemTable::~CZorUndoItemTable() = default;

// On a null return the selection snapshot is destroyed with the parameter, so the caller no longer
// has it in either case.
QelRefHolder<CZorUndoItemTable> CZorUndoItemTable::Create(IZorMarker& marker, int code,
                                                          const CQelStringW& description,
                                                          std::unique_ptr<ShapeEditForms> selection)
{
    IZorShapeScan* scan = GetSelectionScan(&marker);
    if (!scan || !IsSingleTableSelected(&marker)) return nullptr;
    QelRefHolder<CZorUndoItemTable> item(new CZorUndoItemTable);
    IZorMarkerSite* site = marker.GetSite();
    item->SetLabel(site ? site->GetViewMode() : 0, code, description);
    IZorDocPages* pages = ZorViewPages(marker);
    item->m_pageIndex = pages ? pages->GetCurrentIndex() : 0;

    std::vector<Qel::Shape::Form*> owners;
    // A form that yields no data is left out of m_forms, but its owners are still collected. The
    // groups get their snapshots after the loop, from the one list gathered over all forms.
    for (int i = 0; i < scan->GetCount(); ++i) {
        Qel::Shape::Form* form = scan->GetFormAt(i);
        if (!form) continue;
        Qel::Shape::DataPtr data;
        form->CreateData(data, Qel::Type::Flag(0x400, 0));
        if (!data.IsEmpty()) item->m_forms.push_back(data);
        Qel::Shape::CollectOwners(owners, *form);
    }
    for (Qel::Shape::Form* group : owners) {
        Qel::Shape::DataPtr data;
        group->CreateData(data, Qel::Type::Flag(4, 0));
        if (!data.IsEmpty()) item->m_ownerGroups.push_back(data);
    }
    item->m_selection = std::move(selection);
    return item;
}

void CZorUndoItemTable::OnRecorded(IZorMarker* marker)
{
    if (!marker) return;
    IZorDocPages* pages = ZorViewPages(*marker);
    if (pages && m_pageIndex >= 0 && m_pageIndex < pages->GetCount())
        ZorEnsurePageLoaded(pages->GetPageAt(m_pageIndex));
}

int CZorUndoItemTable::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    Qel::Shape::OptRectF area;
    // The bounds are read before anything changes and again at the end, and their union is
    // repainted. A table that goes from 200 high back to 120 would otherwise leave its lower 80 on
    // the screen.
    marker->GetSelectionBounds(area);
    EnsureViewMode(marker, m_viewMode);
    IZorMarkerSite* site = marker->GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
    if (IZorDocPages* pages = ZorViewPages(*marker)) {
        pages->ClearSelection();
        pages->Select(m_pageIndex, TRUE);
    }
    UpdateAllViews(*marker, 0);

    for (const Qel::Shape::DataPtr& data : m_forms)
        if (!data.IsEmpty()) data->Swap();
    for (const Qel::Shape::DataPtr& data : m_ownerGroups)
        if (!data.IsEmpty()) data->Swap();
    if (m_selection) m_selection->Restore();

    marker->SiteRefresh();
    // This has to follow the restored selection: when the text editing is gone, RestoreEditState
    // begins it again on the single shape that is selected by then.
    RestoreEditState(marker);
    Qel::Shape::OptRectF after;
    marker->GetSelectionBounds(after);
    Qel::Shape::OptRectF::Unite(area, after);
    UpdateCurrentPageState(*marker, false);
    if (area.valid) InvalidateViewsArea(*marker, area);
    return 1;
}

QelRefHolder<CZorUndoItemComments>
CZorUndoItemComments::Create(int slideIndex, const std::vector<SharePtr<Comment>>& comments, int viewMode,
                             int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemComments> item(new CZorUndoItemComments);
    item->SetLabel(viewMode, code, description);
    item->m_slideIndex = slideIndex;
    // The comments are cloned, so later edits of the slide's own objects don't reach the kept
    // list. Null entries are dropped, which can make the list shorter than the slide's.
    for (const SharePtr<Comment>& comment : comments)
        if (comment.Get()) item->m_comments.push_back(SharePtr<Comment>::Adopt(comment->Clone()));
    return item;
}

void CZorUndoItemComments::OnRecorded(IZorMarker* marker)
{
    if (!marker) return;
    IZorDocPages* pages = ZorViewPages(*marker);
    if (pages && m_slideIndex >= 0 && m_slideIndex < pages->GetCount())
        ZorEnsurePageLoaded(pages->GetPageAt(m_slideIndex));
}

int CZorUndoItemComments::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    IZorMarkerSite* site = marker->GetSite();
    // A comment still being edited is finished first, while it belongs to the slide; after the
    // swap it would be in the item's list.
    if (IZorCommentEditor* editor = site ? site->GetCommentEditor() : nullptr) editor->EndEditing();
    EnsureViewMode(marker, m_viewMode);
    PresentationModel* presentation = marker->GetPresentation();
    if (!presentation || m_slideIndex < 0 || UINT(m_slideIndex) >= presentation->GetSlides().GetCount())
        return 0;
    CZorSlidePage* slide = presentation->GetSlides().GetAt(UINT(m_slideIndex)).Get();
    if (!slide) return 0;
    // The two lists change places. If the slide had two comments at Create and a third was added,
    // undo gives the slide the two clones and leaves the three live ones here for redo.
    slide->GetComments().swap(m_comments);
    InvalidateViewsArea(*marker, Qel::Shape::OptRectF());
    return 1;
}

QelRefHolder<CZorUndoItemVisibleComments> CZorUndoItemVisibleComments::Create(int visible, int code,
                                                                              const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemVisibleComments> item(new CZorUndoItemVisibleComments);
    item->SetLabel(0, code, description);
    item->m_visible = visible;
    return item;
}

int CZorUndoItemVisibleComments::Apply(IZorMarker* marker, int)
{
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    IZorCommentEditor* editor = site ? site->GetCommentEditor() : nullptr;
    if (!editor) return 0;
    editor->EndEditing();
    editor->SetCommentsVisible(m_visible ? 1 : 0);
    // The flag turns over after use, so the item alternates: created with 0, the first Apply hides
    // the comments, the second shows them, the third hides them again.
    m_visible = !m_visible;
    InvalidateViewsArea(*marker, Qel::Shape::OptRectF());
    return 1;
}
