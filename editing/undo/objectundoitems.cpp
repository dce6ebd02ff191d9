/*
 * Takes back and remakes comment text, inks on a slide, chart data and form data as undo steps.
 * Each Create keeps what the step needs, OnRecorded has the page concerned loaded, and Apply runs
 * the step in both directions. The comment, chart and form data items exchange kept state with
 * present state and never read the undo flag, so their Apply calls must alternate strictly between
 * undo and redo. The two ink items do read it: undo takes forms off the end of a list, redo
 * appends the kept ones again.
 */
#include "editing/undo/objectundoitems.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "editing/services/pageviews.h"
#include "editing/undo/formundoitem.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"

#include <algorithm>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;

namespace ZorObjectUndo {

// The view's collection with the page at the index made current.
IZorDocPages* SelectPageAt(IZorMarker& marker, int index)
{
    IZorDocPages* pages = ZorViewPages(marker);
    if (!pages) return nullptr;
    pages->ClearSelection();
    // An index outside the collection leaves the page selection cleared and still returns the
    // collection, so a caller that needs the page must test the range itself.
    if (index >= 0 && index < pages->GetCount()) pages->Select(index, TRUE);
    return pages;
}

void LoadPageAt(IZorMarker* marker, int index)
{
    if (marker) ZorLoadViewPageAt(*marker, index);
}

void ClearViewSelection(IZorMarker& marker)
{
    IZorMarkerSite* site = marker.GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
}

CZorChart* ChartOf(Form* form)
{
    // Null covers both a form without a graphic frame and a frame whose graphic is something other
    // than a chart; the chart item refuses to work in either case.
    Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(form).Get();
    return frame ? dynamic_cast<CZorChart*>(frame->GetGraphic().Get()) : nullptr;
}

// Takes the last n forms off the list, from the end.
void RemoveLast(Qel::Shape::Forms& forms, size_t n)
{
    // Removal goes by count, not by identity, so the forms meant must still be the last ones. With
    // 5 forms and n = 2, indexes 4 and 3 go and 0 to 2 stay; a list shorter than n is simply
    // emptied.
    for (size_t i = 0; i < n && forms.GetCount() > 0; ++i)
        forms.RemoveAt(forms.GetCount() - 1);
}

// Works on the selection as it stands, so callers restore the selection they want shown first.
// Without valid bounds nothing is repainted.
void RepaintSelection(IZorMarker& marker)
{
    Qel::Shape::OptRectF area;
    marker.GetSelectionBounds(area);
    if (area.valid) InvalidateViewsArea(marker, area);
}

} // namespace ZorObjectUndo

QelRefHolder<CZorUndoItemEditComment> CZorUndoItemEditComment::Create(const SharePtr<Comment>& comment,
                                                                      CZorBaseSlide* page, int code,
                                                                      const CQelStringW& description)
{
    if (comment.IsEmpty() || !page) return nullptr;
    QelRefHolder<CZorUndoItemEditComment> item(new CZorUndoItemEditComment);
    item->SetLabel(0, code, description);
    item->m_comment = comment;
    item->m_page = page;
    item->m_text = comment->GetText();
    return item;
}

void CZorUndoItemEditComment::OnRecorded(IZorMarker*)
{
    ZorEnsurePageLoaded(m_page);
}

int CZorUndoItemEditComment::Apply(IZorMarker* marker, int)
{
    // The comment alone decides success: without a marker or site the text is still exchanged,
    // just with no editor to close.
    if (m_comment.IsEmpty()) return 0;
    IZorMarkerSite* site = marker ? marker->GetSite() : nullptr;
    IZorCommentEditor* editor = site ? site->GetCommentEditor() : nullptr;
    Comment* edited = editor ? editor->GetEditedComment() : nullptr;
    // An open editor is closed around the exchange and reopened on the comment it was editing, so
    // the text never changes during an editing session.
    if (edited) editor->EndEditing();
    // After the swap the item holds the text just replaced, which the next call puts back.
    std::swap(m_comment->text, m_text);
    if (edited) editor->BeginEditing(edited);
    return 1;
}

QelRefHolder<CZorUndoItemSaveInks> CZorUndoItemSaveInks::Create(PresentationModel* presentation,
                                                                const SharePtr<CZorSlidePage>& slide,
                                                                const FormHandles& inks, int code,
                                                                const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemSaveInks> item(new CZorUndoItemSaveInks);
    item->SetLabel(0, code, description);
    item->m_presentation = presentation;
    item->m_slide = slide;
    item->m_inks = inks;
    return item;
}

void CZorUndoItemSaveInks::OnRecorded(IZorMarker*)
{
    ZorEnsurePageLoaded(m_slide.Get());
}

int CZorUndoItemSaveInks::Apply(IZorMarker* marker, int undo)
{
    if (!marker || m_slide.IsEmpty()) return 0;
    EnsureViewMode(marker, 1);
    ZorObjectUndo::ClearViewSelection(*marker);
    Qel::Shape::Forms& ink = m_slide->GetInk();
    if (undo) {
        m_slide->EnsureLoaded();
        // Relies on the inks of this step being at the end of the slide's ink list, where redo
        // appends them in their kept order.
        ZorObjectUndo::RemoveLast(ink, m_inks.size());
    } else {
        for (const SharePtr<Form>& form : m_inks)
            ink.Append(Qel::Shape::IdPolicy::AssignTree, form);
    }
    if (!m_inks.empty() && m_presentation) {
        IZorDocPages* slides = marker->GetPages(kZorPagesSlides);
        const auto& list = m_presentation->GetSlides().GetItems();
        // A slide that is not in the presentation gives the list's size as index. With 4 slides
        // that is 4, which the range test below turns away when the view's collection also has 4
        // pages.
        const int index = int(std::find_if(list.begin(), list.end(),
                                           [&](const auto& entry) { return entry.Get() == m_slide.Get(); }) -
                              list.begin());
        if (slides && index >= 0 && index < slides->GetCount())
            if (CZorBaseSlide* page = slides->GetPageAt(index)) page->InvalidateTextLayout(0);
        RefreshSelectedPages(*marker);
    }
    UpdateAllViews(*marker, 0);
    return 1;
}

QelRefHolder<CZorUndoItemAddInks> CZorUndoItemAddInks::Create(const FormHandles& inks, int pageIndex,
                                                              int viewMode, int code,
                                                              const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemAddInks> item(new CZorUndoItemAddInks);
    item->SetLabel(viewMode, code, description);
    item->m_pageIndex = pageIndex;
    // Empty handles are dropped because undo removes as many forms as the item holds. Of three
    // handles with one empty, two are kept and two are later removed.
    for (const SharePtr<Form>& form : inks)
        if (form.Get()) item->m_inks.push_back(form);
    return item;
}

void CZorUndoItemAddInks::OnRecorded(IZorMarker* marker)
{
    ZorObjectUndo::LoadPageAt(marker, m_pageIndex);
}

int CZorUndoItemAddInks::Apply(IZorMarker* marker, int undo)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorObjectUndo::ClearViewSelection(*marker);
    IZorDocPages* pages = ZorObjectUndo::SelectPageAt(*marker, m_pageIndex);
    UpdateAllViews(*marker, 0);
    CZorBaseSlide* page = pages && m_pageIndex >= 0 && m_pageIndex < pages->GetCount()
                              ? pages->GetPageAt(m_pageIndex)
                              : nullptr;
    auto* slide = dynamic_cast<CZorSlidePage*>(page);
    // Pages other than slide pages are refused here, after the view and selection have changed but
    // before any form is touched.
    if (!slide) return 0;
    slide->EnsureLoaded();
    Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    if (undo) {
        ZorObjectUndo::RemoveLast(forms, m_inks.size());
    } else {
        // Each ink joins the slide's forms; the view is told where.
        for (const SharePtr<Form>& form : m_inks) {
            forms.Append(Qel::Shape::IdPolicy::Keep, form);
            slide->EnsureLoaded();
            // The new form is always last, so its index is the count less one: appending to 3
            // forms reports index 3.
            marker->NotifyFormAdded(forms.GetCount() - 1, form, 0);
        }
    }
    marker->AfterShapeEdit();
    ZorObjectUndo::RepaintSelection(*marker);
    return 1;
}

// Constructor and destructor are defined here because destroying the held selection snapshot needs
// the complete ShapeEditForms type.
CZorUndoItemChangeChartProperty::CZorUndoItemChangeChartProperty() = default;
CZorUndoItemChangeChartProperty::~CZorUndoItemChangeChartProperty() = default;

QelRefHolder<CZorUndoItemChangeChartProperty>
CZorUndoItemChangeChartProperty::Create(IZorMarker& marker, Form* chart, int pageIndex, int viewMode,
                                        int code, const CQelStringW& description)
{
    CZorChart* graphic = ZorObjectUndo::ChartOf(chart);
    std::vector<BYTE> state;
    // No item is made unless the chart's data could be saved, so Apply always has a saved state to
    // load.
    if (!graphic || !graphic->SaveData(state)) return nullptr;
    QelRefHolder<CZorUndoItemChangeChartProperty> item(new CZorUndoItemChangeChartProperty);
    item->SetLabel(viewMode, code, description);
    item->m_pageIndex = pageIndex;
    item->m_state = std::move(state);
    IZorMarkerSite* site = marker.GetSite();
    // Without an editor selection the snapshot is null, and Apply then answers 0 before changing
    // anything.
    item->m_selection = ShapeEditForms::Of(site ? site->GetEditorSelection() : nullptr);
    return item;
}

void CZorUndoItemChangeChartProperty::OnRecorded(IZorMarker* marker)
{
    ZorObjectUndo::LoadPageAt(marker, m_pageIndex);
}

int CZorUndoItemChangeChartProperty::Apply(IZorMarker* marker, int)
{
    if (!marker || !m_selection) return 0;
    EnsureViewMode(marker, m_viewMode);
    ZorObjectUndo::ClearViewSelection(*marker);
    ZorObjectUndo::SelectPageAt(*marker, m_pageIndex);
    UpdateAllViews(*marker, 0);
    m_selection->Restore();
    // The item keeps no pointer to the chart. It finds it as the first form of the selection just
    // restored, so clearing, page selection and Restore must all come before this.
    IZorShapeScan* scan = marker->GetEditorSelection();
    CZorChart* chart = scan && scan->GetCount() > 0 ? ZorObjectUndo::ChartOf(scan->GetFormAt(0)) : nullptr;
    if (!chart) return 0;
    // The chart's state is exchanged only as a whole: when its current data
    // cannot be saved or the kept data not loaded, both stay as they were.
    std::vector<BYTE> current;
    if (!chart->SaveData(current)) return 0;
    if (!chart->LoadData(m_state)) {
        // The data saved a moment ago is loaded again, and m_state is left untouched for a later
        // attempt.
        chart->LoadData(current);
        return 0;
    }
    // If the item kept A and the chart had B, the chart now has A and the item B, ready for the
    // opposite step.
    m_state.swap(current);
    ZorObjectUndo::RepaintSelection(*marker);
    return 1;
}

CZorUndoItemGlyphora::CZorUndoItemGlyphora() = default;
CZorUndoItemGlyphora::~CZorUndoItemGlyphora() = default;

// Chooses which form data is captured for an edit kind: 108 and 109 give 0xc (bits 4 and 8), 110
// gives 0x10, and other kinds leave the low part 0. The second argument is 1 in all cases.
Qel::Type::Flag CZorUndoItemGlyphora::MaskOfKind(int kind)
{
    uint32_t low = 0;
    if (kind == 108 || kind == 109)
        low = 0xc;
    else if (kind == 110)
        low = 0x10;
    return Qel::Type::Flag(low, 1);
}

QelRefHolder<CZorUndoItemGlyphora> CZorUndoItemGlyphora::Create(const FormHandles& forms,
                                                                std::unique_ptr<ShapeEditForms> selection,
                                                                int pageIndex, int viewMode, int code)
{
    QelRefHolder<CZorUndoItemGlyphora> item(new CZorUndoItemGlyphora);
    item->SetLabel(viewMode, code, ZorUndoDescription(13103));
    item->m_pageIndex = pageIndex;
    item->m_forms = forms;
    const Qel::Type::Flag mask = MaskOfKind(code);
    for (const SharePtr<Form>& form : forms) {
        if (form.IsEmpty()) continue;
        Qel::Shape::DataPtr data;
        form->CreateData(data, mask);
        if (!data.IsEmpty()) item->m_data.push_back(data);
    }
    // The groups owning the forms are captured too, with a fixed flag that does not depend on the
    // kind, and kept in a list of their own.
    for (Form* group : Qel::Shape::Api::CollectOwnerGroups(forms)) {
        Qel::Shape::DataPtr data;
        group->CreateData(data, Qel::Type::Flag(4, 0));
        if (!data.IsEmpty()) item->m_ownerGroups.push_back(data);
    }
    item->m_selection = std::move(selection);
    return item;
}

void CZorUndoItemGlyphora::OnRecorded(IZorMarker* marker)
{
    ZorObjectUndo::LoadPageAt(marker, m_pageIndex);
}

int CZorUndoItemGlyphora::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    EnsureViewMode(marker, m_viewMode);
    Qel::Shape::OptRectF area;
    // The bounds are read before the selection is cleared, since they come from it and the old
    // area must be repainted as well.
    marker->GetSelectionBounds(area);
    ZorObjectUndo::ClearViewSelection(*marker);
    ZorObjectUndo::SelectPageAt(*marker, m_pageIndex);
    for (const Qel::Shape::DataPtr& data : m_data)
        data->Swap();
    for (const Qel::Shape::DataPtr& data : m_ownerGroups)
        data->Swap();
    // The selection returns after the data exchange, so the bounds read below belong to the forms
    // in their new state.
    if (m_selection) m_selection->Restore();
    marker->SiteRefresh();
    Qel::Shape::OptRectF after;
    marker->GetSelectionBounds(after);
    // Old and new bounds are joined, so a form that moved or changed size is repainted both where
    // it was and where it is now.
    Qel::Shape::OptRectF::Unite(area, after);
    if (area.valid) InvalidateViewsArea(*marker, area);
    return 1;
}
