// The shape editor's selection: one knob set per selected form, kept in the
// order of their keys, and the group the user entered to edit its children.
// Restoring an undo step's selection snapshot goes through Add and
// EnterGroup. A listener hears of every change.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/core/optrect.h"
#include "shape/editor/editorviewsite.h"
#include "shape/editor/knobs.h"
#include "shape/editor/pointknobs.h"
#include "shape/editor/stateeditor.h"

#include <functional>
#include <memory>
#include <vector>

namespace Qel::Shape::Editor {

class EditorSelection;

// A selected form's knobs with its order key.
struct KnobEntry
{
    KnobEntry(int key, const Memory::SharePtr<Form>& form, void* owner) : key(key), knobs(form, owner) {}
    Form* GetForm() const { return knobs.GetForm().Get(); }

    int key;
    Knobs knobs;
};
using KnobEntryPtr = Memory::SharePtr<KnobEntry>;

// The point being edited in a selected shape's outline: the outline's point
// knobs and a path index and a point index, (-1, -1) when none.
class PointEditState
{
public:
    explicit PointEditState(EditorSelection* selection) : m_selection(selection) {}

    // Follows a changed outline: the knobs are built again from the first
    // selected shape's outline and the pair kept when that path and point
    // still exist (else none). Only in mode 1 and with knobs.
    void Reselect(int pathIndex, int pointIndex);
    // The knob of the selected point; empty when none.
    PointKnobPtr GetCurrentKnob() const;
    // Unselects the point (its knob's flag too).
    void ClearSelectedPoint();
    // The knobs' area and the selected point's with its handles (and the
    // selection's when asked).
    OptRectF GetBounds(const KnobViewContext& context, bool withSelection) const;
    // The path keeps enough points after losing one (see PointKnobs).
    bool CanDeletePoint(int pathIndex) const;

    const Memory::SharePtr<PointKnobs>& GetKnobs() const { return m_knobs; }
    void SetKnobs(const Memory::SharePtr<PointKnobs>& knobs) { m_knobs = knobs; }
    int GetPathIndex() const { return m_path; }
    int GetPointIndex() const { return m_point; }
    void SetPoint(int pathIndex, int pointIndex)
    {
        m_path = pathIndex;
        m_point = pointIndex;
    }
    EditorSelection* GetSelection() const { return m_selection; }

private:
    EditorSelection* m_selection;
    Memory::SharePtr<PointKnobs> m_knobs;
    int m_path = -1;
    int m_point = -1;
};

class EditorSelection
{
public:
    using Listener = std::function<void(EditorSelection&)>;

    explicit EditorSelection(int mode = 1) : m_mode(mode) {}
    // A graphic still made active by the selection is let go.
    virtual ~EditorSelection();
    EditorSelection(const EditorSelection&) = delete;
    EditorSelection& operator=(const EditorSelection&) = delete;

    // 1 and 2 drive the selection's graphic editors (1 on, 2 off); point and
    // crop editing are followed in mode 1 only.
    virtual int GetMode() const { return m_mode; }

    // The view the selection belongs to: the selected forms' knobs and the
    // editor of a selected graphic are made for it.
    void SetOwner(EditorViewSite* owner) { m_owner = owner; }
    EditorViewSite* GetOwner() const { return m_owner; }
    void SetListener(Listener listener) { m_listener = std::move(listener); }

    // Selects the form with its key: nothing for an empty form, a form
    // locked against selection or one already selected. With clear the
    // selection is emptied first (leaving the entered group when the form is
    // outside it); without, a form outside the entered group leaves it.
    void Add(const Memory::SharePtr<Form>& form, int key, bool clear, bool notify);
    // The form is the entered group or the form of an entry.
    bool Contains(const Form* form) const;
    KnobEntryPtr Find(const Form* form) const;
    // Appends and sorts by key; the first entry's graphic follows.
    void InsertSorted(const KnobEntryPtr& entry);
    // The graphic of a graphic frame that is the first entry (one that may
    // be drilled into): in mode 1 its selection becomes active and, for a
    // selection with an owner, the graphic makes its editor; in mode 2 its
    // selection is let go with the editor. A graphic made active before is
    // let go first when another takes its place.
    void UpdateGraphicEditor();
    // The graphic made active is let go (its selection inactive) and its
    // editor released.
    void ReleaseGraphicEditor();
    // The editor of the selected graphic; null when there is none.
    StateEditor* GetGraphicEditor() const { return m_graphicEditor.get(); }
    // The graphic the selection made active; null when none.
    Form* GetActiveGraphic() const { return m_graphic.Get(); }
    void Clear(bool clearGroup, bool notify);
    // Enters the one selected group: its leaves become editable.
    void EnterGroup();
    void LeaveGroup();
    bool IsInCurrentGroup(Form& form) const;
    bool IsSingleGroup() const;
    // Every leaf of the group, depth first in child order.
    static void CollectGroupLeaves(Form& group, std::vector<Memory::SharePtr<Form>>& out);
    // The screen area the selection's knobs take, in document units (with
    // the whole image of a picture being cropped).
    OptRectF GetBounds(const KnobViewContext& context) const;
    // A single picture that may be cropped (mode 1, not locked against
    // cropping, a stretched image fill).
    bool IsCropTarget() const;
    KnobEntryPtr FirstEntry() const { return m_entries.empty() ? KnobEntryPtr() : m_entries.front(); }

    const std::vector<KnobEntryPtr>& GetEntries() const { return m_entries; }
    const KnobEntryPtr& GetCurrentGroup() const { return m_currentGroup; }
    const std::vector<Memory::SharePtr<Form>>& GetGroupLeaves() const { return m_groupLeaves; }
    bool GetCropFlag(int index) const { return index >= 0 && index < 3 && m_crop[index]; }
    void SetCropFlag(int index, bool value)
    {
        if (index >= 0 && index < 3) m_crop[index] = value;
    }
    PointEditState* GetPointEdit() const { return m_pointEdit; }
    void SetPointEdit(PointEditState* state) { m_pointEdit = state; }

private:
    void Notify()
    {
        if (m_listener) m_listener(*this);
    }

    int m_mode;
    EditorViewSite* m_owner = nullptr;
    std::vector<KnobEntryPtr> m_entries;
    KnobEntryPtr m_currentGroup;
    std::vector<Memory::SharePtr<Form>> m_groupLeaves;
    bool m_crop[3] = {false, false, false};
    Memory::SharePtr<Form> m_graphic;
    std::unique_ptr<StateEditor> m_graphicEditor;
    Listener m_listener;
    PointEditState* m_pointEdit = nullptr;
};

} // namespace Qel::Shape::Editor
