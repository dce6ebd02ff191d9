#include "editing/undo/formundoitem.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/pageplaceholders.h"
#include "document/shapes/placeholder.h"
#include "editing/services/pageviews.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/knobs.h"
#include "shape/style/theme.h"

std::unique_ptr<ShapeEditForms> ShapeEditForms::Of(Qel::Shape::Editor::EditorSelection* selection)
{
    if (!selection) return nullptr;
    auto snapshot = std::make_unique<ShapeEditForms>();
    snapshot->selection = selection;
    if (const auto& group = selection->GetCurrentGroup(); !group.IsEmpty())
        snapshot->container = Qel::Shape::FormWithStatus(group->key, group->knobs.GetForm());
    for (const auto& entry : selection->GetEntries())
        snapshot->forms.emplace_back(entry->key, entry->knobs.GetForm());
    return snapshot;
}

void ShapeEditForms::Restore() const
{
    if (!selection) return;
    if (!container.form.IsEmpty()) {
        selection->Add(container.form, container.status, false, true);
        selection->EnterGroup();
    }
    for (const Qel::Shape::FormWithStatus& entry : forms)
        selection->Add(entry.form, entry.status, false, true);
}

Qel::Shape::OptRectF ShapeEditForms::GetBounds(const Qel::Shape::KnobViewContext& context) const
{
    return selection ? selection->GetBounds(context) : Qel::Shape::OptRectF();
}

void PointEditRef::Restore() const
{
    if (!state || !state->GetSelection() || state->GetSelection()->GetMode() != 1) return;
    state->Reselect(state->GetPathIndex(), state->GetPointIndex());
}

namespace {

CZorFormUndoItem::EditPointsEntry g_editPointsEntry = nullptr;

} // namespace

void CZorFormUndoItem::SetEditPointsEntry(EditPointsEntry entry)
{
    g_editPointsEntry = entry;
}

QelRefHolder<CZorFormUndoItem> CZorFormUndoItem::Create()
{
    return QelRefHolder<CZorFormUndoItem>(new CZorFormUndoItem);
}

CZorFormUndoItem::~CZorFormUndoItem()
{
    m_pointEdit.reset();
    m_after.reset();
    m_before.reset();
}

void CZorFormUndoItem::Init(int pageIndex, int viewMode, CZorBaseSlide* page, int kind,
                            const CQelStringW& description,
                            const Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>& result,
                            std::unique_ptr<ShapeEditForms> before, std::unique_ptr<ShapeEditForms> after,
                            std::unique_ptr<PointEditRef> pointEdit)
{
    m_pageIndex = pageIndex;
    m_viewMode = viewMode;
    m_page = page;
    m_kind = kind;
    m_description = description;
    m_result = result;
    m_before = std::move(before);
    m_after = std::move(after);
    m_pointEdit = std::move(pointEdit);
}

int CZorFormUndoItem::GetDescription(WCHAR* buffer, int capacity)
{
    CopyDescription(m_description, buffer, capacity);
    return 1;
}

void CZorFormUndoItem::OnRecorded(IZorMarker* marker)
{
    if (!marker) return;
    IZorMarkerSite* site = marker->GetSite();
    const int kind = CZorFacadeDocPages::KindOfView(site ? site->GetViewMode() : 0);
    CZorDocPagesContainer* container = marker->GetPagesContainer();
    IZorDocPages* pages = kind && container ? container->GetPages(kind) : nullptr;
    if (!pages || m_pageIndex < 0 || m_pageIndex >= pages->GetCount()) return;
    if (CZorBaseSlide* page = pages->GetPageAt(m_pageIndex)) page->EnsureLoaded();
}

int CZorFormUndoItem::Apply(IZorMarker* marker, int undo)
{
    // Everything the exchange needs is checked before anything changes: once
    // the result has been exchanged the step has happened, and the item
    // answers success whatever view there is to tell (a failure would make
    // the manager drop the history, or take the redo out of step with it).
    if (!marker || !m_page) return 0;
    if (m_result.IsEmpty()) return 1;

    EnsureViewMode(marker, m_viewMode);
    Qel::Shape::OptRectF area;
    marker->GetSelectionBounds(area);

    IZorMarkerSite* site = marker->GetSite();
    Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr;
    if (selection) selection->Clear(true, true);

    const int kind = CZorFacadeDocPages::KindOfView(site ? site->GetViewMode() : 0);
    CZorDocPagesContainer* container = marker->GetPagesContainer();
    if (IZorDocPages* pages = kind && container ? container->GetPages(kind) : nullptr) {
        pages->ClearSelection();
        if (pages->IndexOf(m_page) >= 0) pages->SelectPage(m_page, 1);
    }

    const bool cropping = m_before && m_before->selection && m_before->selection->GetCropFlag(0);
    UpdateAllViews(*marker, 0);

    Qel::Shape::KnobViewContext context;
    if (site) site->GetKnobViewContext(context);
    const Qel::Shape::Theme* theme = m_page->GetTheme().Get();
    Qel::Shape::OptRectF repaint;
    if (undo) {
        m_result->Undo(repaint, theme);
        if (m_before) {
            Qel::Shape::OptRectF::Unite(repaint, m_before->GetBounds(context));
            m_before->Restore();
        }
    } else {
        m_result->Redo(repaint, theme);
        if (ShapeEditForms* chosen = m_after ? m_after.get() : m_before.get()) {
            Qel::Shape::OptRectF::Unite(repaint, chosen->GetBounds(context));
            chosen->Restore();
        }
    }

    if (cropping && site) site->RestoreCropState();
    // Point editing comes back on the restored selection when the point
    // belongs to it.
    if (m_pointEdit && selection && m_pointEdit->state && m_pointEdit->state->GetSelection() == selection &&
        (!g_editPointsEntry || g_editPointsEntry(marker) == 0)) {
        selection->SetPointEdit(m_pointEdit->state);
        m_pointEdit->Restore();
    }

    m_page->InvalidateTextLayout(0);
    // The page's placeholders show their content menus as their content now
    // asks, as the page does after a delayed load, unless the page holds its
    // placeholder updates back.
    if (m_page->GetPlaceholderSync()) UpdatePlaceholders(*m_page, kPhChangeMenuLayout);
    // The restored forms take the page's background colour again for their
    // automatic colours.
    if (auto* active = dynamic_cast<CZorActiveSlide*>(m_page)) active->UpdateForms();
    Qel::Shape::OptRectF::Unite(area, repaint);
    // The edited page's cached pictures go, so that its thumbnails show the
    // step; then the site and its edit extension follow the edit.
    RefreshSelectedPages(*marker);
    marker->SiteRefresh();
    marker->AfterShapeEdit();
    RestoreEditState(marker);
    if (m_kind == 106 && m_page->GetPageType() == 1) NotifyKind9Views(*marker);
    if (area.valid) InvalidateViewsArea(*marker, area);
    return 1;
}
