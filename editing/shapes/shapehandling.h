// What the shape handler's files share (shapehandler.cpp, shapeinsert.cpp,
// shapeplaceholders.cpp, shapearrange.cpp): the timeline's command and undo
// entry, the edit scaffolding of one undo step, and small helpers over the
// page's forms.
#pragma once

#include "editing/shapes/shapehandler.h"
#include "editing/undo/undomanager.h"
#include "foundation/memory/shareptr.h"
#include "shape/form/form.h"

class IZorMarkerEdits;

namespace ZorShapeHandling {

// Command of the main frame that refreshes what shows a slide's animations.
constexpr int kTimelineChanged = 53258;
// The undo entry of a timeline change.
constexpr int kTimelineUndoCode = 146;
constexpr UINT kTimelineUndoText = 251;

using ActionPtr = Qel::Memory::SharePtr<Qel::Shape::Api::ActionResult>;

// The form's index in the page's forms; -1 when it is not there.
int IndexOfForm(const Qel::Shape::Forms& forms, const Qel::Shape::Form* form);
// The page's connectors with an end on a form of the range (or inside one).
Qel::Shape::FormHandles AttachedConnectors(const Qel::Shape::Forms& forms,
                                           const Qel::Shape::FormHandles& range);
// A shape that takes text and has none gets its empty text.
void GiveDefaultContents(IZorMarkerEdits& marker, Qel::Shape::Form* form);
// A new table takes the engine's default style (its option flags stay) and
// the document learns that style; nothing without an engine style.
void ApplyDefaultTableStyle(Qel::Shape::Table::Table& table, CZorShapeHandler& handler);

// The edits made while it lives go into one undo step (the undo manager's
// nested scope); without a manager it does nothing.
class OneUndoStep
{
public:
    explicit OneUndoStep(CZorUndoManager* manager) : m_manager(manager)
    {
        if (m_manager) m_manager->EnterNested();
    }
    ~OneUndoStep()
    {
        if (m_manager) m_manager->LeaveNested();
    }
    OneUndoStep(const OneUndoStep&) = delete;
    OneUndoStep& operator=(const OneUndoStep&) = delete;

private:
    CZorUndoManager* m_manager;
};

} // namespace ZorShapeHandling
