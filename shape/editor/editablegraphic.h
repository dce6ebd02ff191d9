// What the graphic of a graphic frame (a table) offers the shape editor's
// selection while the frame is its first selected form: its own selection
// shown as active (a table then draws its cell guides) or let go, and an
// editor of the graphic for the view that selected it.
#pragma once

#include "shape/editor/stateeditor.h"

#include <memory>

namespace Qel::Shape {

class EditorViewSite;

namespace Editor {

class EditableGraphic
{
public:
    virtual ~EditableGraphic() = default;
    // Inactive also drops what the graphic's own selection held.
    virtual void SetSelectionActive(bool active) = 0;
    // A new editor of the graphic in the view the host stands for.
    [[nodiscard]] virtual std::unique_ptr<StateEditor> CreateGraphicEditor(EditorViewSite& host) = 0;
};

} // namespace Editor
} // namespace Qel::Shape
