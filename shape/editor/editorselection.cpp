/*
 * Keeps the selected forms as knob entries ordered by key, together with the entered group, the
 * active graphic's editor and the point being edited. Entries come in through Add and leave
 * through Clear; EnterGroup and LeaveGroup swap the group's own entry for a selection among its
 * leaves. InsertSorted also updates the graphic editor, so the first entry decides which graphic
 * is active. PointEditState reads the selection it belongs to, and the selection adds that state's
 * area to its own bounds.
 */
#include "shape/editor/editorselection.h"

#include "shape/editor/editablegraphic.h"
#include "shape/form/formtree.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/style/imagebrush.h"

#include <algorithm>

namespace Qel::Shape::Editor {

void PointEditState::Reselect(int pathIndex, int pointIndex)
{
    // Mode, selection and knobs are tested before the pair is touched, so a call that comes too
    // early leaves the current point as it was.
    if (!m_selection || m_selection->GetMode() != 1 || m_knobs.IsEmpty()) return;
    KnobEntryPtr first = m_selection->FirstEntry();
    // The shape itself or the one a slide shape wraps.
    if (Shape* shape = first.IsEmpty() ? nullptr : ShapeHolder(first->GetForm()).Get()) {
        Memory::SharePtr<PathList> paths;
        shape->GetGeometryPath(paths);
        // The knobs get a copy of the outline, so dragging them does not work on the list the
        // shape handed out. An outline that is not literal leaves the old knobs in place, and the
        // pair is then checked against those.
        if (!paths.IsEmpty() && paths->IsLiteral()) m_knobs->Rebuild(paths->Clone());
    }
    const bool exists = m_knobs->HasPoint(pathIndex, pointIndex);
    SetPoint(exists ? pathIndex : -1, exists ? pointIndex : -1);
}

PointKnobPtr PointEditState::GetCurrentKnob() const
{
    if (m_knobs.IsEmpty() || m_path == -1 || !m_knobs->HasPoint(m_path, m_point)) return {};
    return GetPointKnob(*m_knobs, m_path, m_point);
}

void PointEditState::ClearSelectedPoint()
{
    // The flag goes first because GetCurrentKnob finds the knob through the pair that the next
    // step resets.
    if (PointKnobPtr knob = GetCurrentKnob(); !knob.IsEmpty()) knob->selected = 0;
    SetPoint(-1, -1);
}

OptRectF PointEditState::GetBounds(const KnobViewContext& context, bool withSelection) const
{
    OptRectF bounds;
    if (withSelection && m_selection) bounds = m_selection->GetBounds(context);
    if (!m_knobs.IsEmpty()) OptRectF::Unite(bounds, m_knobs->GetBounds(context));
    if (PointKnobPtr knob = GetCurrentKnob(); !knob.IsEmpty())
        OptRectF::Unite(bounds, knob->GetBounds(context, true));
    return bounds;
}

bool PointEditState::CanDeletePoint(int pathIndex) const
{
    if (m_knobs.IsEmpty() || pathIndex < 0 || size_t(pathIndex) >= m_knobs->GetPaths().GetCount())
        return false;
    const PathCommandList& list = m_knobs->GetPaths().GetAt(size_t(pathIndex));
    // A closed path with 4 commands may lose one, with 3 it may not; an open path may go from 3 to
    // 2 but no lower.
    return list.GetCount() >= (list.IsClosed() ? 4u : 3u);
}

void EditorSelection::Add(const Memory::SharePtr<Form>& form, int key, bool clear, bool notify)
{
    // These tests come before any clearing, so a refused form leaves the existing selection alone.
    if (form.IsEmpty() || form->IsLocked(LockNoSelect) || Contains(form.Get())) return;
    auto entry = KnobEntryPtr::Adopt(std::make_unique<KnobEntry>(key, form, m_owner));
    // A form inside the entered group replaces the selected siblings and the group stays entered.
    // Without clear, a form outside brings the group back as an entry, and the new form joins it.
    // LeaveGroup notifies by itself, whatever notify says.
    if (clear)
        Clear(!IsInCurrentGroup(*form), false);
    else if (!m_currentGroup.IsEmpty() && !IsInCurrentGroup(*form))
        LeaveGroup();
    InsertSorted(entry);
    if (notify) Notify();
}

bool EditorSelection::Contains(const Form* form) const
{
    if (!form) return false;
    if (!m_currentGroup.IsEmpty() && m_currentGroup->GetForm() == form) return true;
    return !Find(form).IsEmpty();
}

KnobEntryPtr EditorSelection::Find(const Form* form) const
{
    for (const KnobEntryPtr& entry : m_entries)
        if (entry->GetForm() == form) return entry;
    return {};
}

EditorSelection::~EditorSelection()
{
    // The graphic is shared and can outlive the selection, so it must not be left marked active.
    ReleaseGraphicEditor();
}

void EditorSelection::InsertSorted(const KnobEntryPtr& entry)
{
    m_entries.push_back(entry);
    UpdateGraphicEditor();
    // Smaller keys come first; entries with equal keys have no fixed order among themselves, since
    // std::sort is not stable.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const KnobEntryPtr& a, const KnobEntryPtr& b) { return a->key < b->key; });
}

void EditorSelection::UpdateGraphicEditor()
{
    const int mode = GetMode();
    if ((mode != 1 && mode != 2) || m_entries.empty()) return;
    Form* form = m_entries.front()->GetForm();
    GraphicFrame* frame = form ? GraphicFrameHolder(form).Get() : nullptr;
    const Memory::SharePtr<Form> graphic = frame ? frame->GetGraphic() : Memory::SharePtr<Form>();
    auto* editable = dynamic_cast<EditableGraphic*>(graphic.Get());
    // One test covers a missing form, a form that is no graphic frame, and a graphic that cannot
    // be edited, because null runs through the steps above; form is therefore set when its lock is
    // asked.
    if (!editable || form->IsLocked(LockNoDrilldown)) return;
    if (mode == 1) {
        // Adding further forms comes through here again; the early return keeps the running editor
        // and its state.
        if (m_graphic.Get() == graphic.Get()) return;
        ReleaseGraphicEditor();
        editable->SetSelectionActive(true);
        m_graphic = graphic;
        // Without an owner the graphic is still active but has no editor.
        if (m_owner) m_graphicEditor = editable->CreateGraphicEditor(*m_owner);
    } else {
        editable->SetSelectionActive(false);
        if (m_graphic.Get() == graphic.Get()) {
            m_graphicEditor.reset();
            m_graphic.Release();
        }
    }
}

void EditorSelection::ReleaseGraphicEditor()
{
    if (m_graphic.IsEmpty()) return;
    // The editor goes before the graphic it edits.
    m_graphicEditor.reset();
    if (auto* editable = dynamic_cast<EditableGraphic*>(m_graphic.Get())) editable->SetSelectionActive(false);
    m_graphic.Release();
}

void EditorSelection::Clear(bool clearGroup, bool notify)
{
    if (!m_entries.empty()) ReleaseGraphicEditor();
    m_entries.clear();
    if (clearGroup && !m_currentGroup.IsEmpty()) {
        m_currentGroup.Release();
        m_groupLeaves.clear();
    }
    // The listener is called while the point edit state is still attached; the pointer is dropped
    // afterwards, and the state itself is not owned here.
    if (notify) Notify();
    m_pointEdit = nullptr;
}

bool EditorSelection::IsSingleGroup() const
{
    return m_entries.size() == 1 && m_entries.front()->GetForm()->GetChildCount() > 0;
}

// A nested group contributes its leaves and not itself, while a form without children counts as a
// leaf. The leaves are appended to what out already holds.
void EditorSelection::CollectGroupLeaves(Form& group, std::vector<Memory::SharePtr<Form>>& out)
{
    for (int i = 0; i < group.GetChildCount(); ++i) {
        Memory::SharePtr<Form> child;
        group.GetChild(child, i);
        if (child.IsEmpty()) continue;
        if (child->GetChildCount() > 0)
            CollectGroupLeaves(*child, out);
        else
            out.push_back(child);
    }
}

void EditorSelection::EnterGroup()
{
    if (!IsSingleGroup()) return;
    // This reference keeps the group's entry, with its key and knobs, alive when the entries are
    // cleared.
    m_currentGroup = m_entries.front();
    ReleaseGraphicEditor();
    m_entries.clear();
    CollectGroupLeaves(*m_currentGroup->GetForm(), m_groupLeaves);
    Notify();
}

void EditorSelection::LeaveGroup()
{
    if (m_currentGroup.IsEmpty()) return;
    ReleaseGraphicEditor();
    m_entries.clear();
    // The group returns with the key it had, so it takes its old place in the order. It is
    // inserted before the member lets go of it.
    InsertSorted(m_currentGroup);
    m_currentGroup.Release();
    m_groupLeaves.clear();
    Notify();
}

bool EditorSelection::IsInCurrentGroup(Form& form) const
{
    if (m_currentGroup.IsEmpty()) return false;
    Form* owner = form.GetOwner();
    // The root is compared, not the direct parent. A form without an owner is its own root, so an
    // entered group without an owner counts as inside itself.
    Form& root = owner ? FindRootForm(*owner) : form;
    return m_currentGroup->GetForm() == &root;
}

bool EditorSelection::IsCropTarget() const
{
    if (GetMode() != 1 || m_entries.empty()) return false;
    auto* picture = dynamic_cast<Picture*>(m_entries.front()->GetForm());
    if (!picture || picture->IsLocked(LockNoCrop)) return false;
    const ImageBrush* brush = picture->GetImageBrush();
    return brush && brush->GetTileStyle() == Render::TileNone;
}

OptRectF EditorSelection::GetBounds(const KnobViewContext& context) const
{
    OptRectF bounds;
    if (!m_currentGroup.IsEmpty()) OptRectF::Unite(bounds, m_currentGroup->knobs.GetBounds(context, false));
    // Crop flags 0 and 1 switch to the first entry's crop knobs; flag 2 alone keeps the normal
    // knobs and just adds the whole image below.
    if ((m_crop[0] || m_crop[1]) && IsCropTarget()) {
        OptRectF::Unite(bounds, m_entries.front()->knobs.GetBounds(context, true));
    } else {
        for (const KnobEntryPtr& entry : m_entries)
            OptRectF::Unite(bounds, entry->knobs.GetBounds(context, false));
    }
    // False is needed here: with true the point state would ask this selection for its bounds
    // again, without end.
    if (m_pointEdit) OptRectF::Unite(bounds, m_pointEdit->GetBounds(context, false));
    // A picture being cropped shows its whole image too.
    if ((m_crop[0] || m_crop[1] || m_crop[2]) && IsCropTarget()) {
        // The static cast rests on IsCropTarget, which has just found the first entry to be a
        // Picture.
        const auto* picture = static_cast<const Picture*>(m_entries.front()->GetForm());
        if (std::unique_ptr<Picture> whole = picture->MakeUncroppedCopy()) {
            OptRectF image;
            whole->GetDrawnBounds(image, nullptr, Qel::Type::Flag());
            OptRectF::Unite(bounds, image);
        }
    }
    return bounds;
}

} // namespace Qel::Shape::Editor
