// CZorShapeTools: the tools an editing view switches between as the shape
// state editor enters its states, kept in the view's editor holder over the
// view's shape editor selection. The holder starts with the select editor.
// Cropping (state 18) takes the crop tool on the selected picture, whose
// whole image the selection's area then takes in; cropping along the
// outline (19) the path crop tool; editing points (21) the segment editor;
// selecting (17) the select editor again. Every other state is a tool of
// the view's own (drawing a form, a line, the table pen), held as such so
// that the state editor keeps reporting its state. A view hands its site's
// tool operations, GetEditorHolder and RestoreCropState to these tools, and
// paints the crop preview under the picture being cropped.
// No site of this program is such a view: the document's marker site
// answers no editor holder and switches no tool, so nothing here is
// entered outside an editing view.
#pragma once

#include "shape/editor/stateeditor.h"

namespace Qel::Shape {
class Surface;
namespace Editor {
class CropEditor;
class EditorSelection;
} // namespace Editor
} // namespace Qel::Shape

// A tool of the view's own, entered with a state code.
class CZorViewTool final : public Qel::Shape::StateEditor
{
public:
    explicit CZorViewTool(int state) : m_state(state) {}
    int GetState() const { return m_state; }

private:
    int m_state;
};

class CZorShapeTools
{
public:
    explicit CZorShapeTools(Qel::Shape::Editor::EditorSelection& selection);
    CZorShapeTools(const CZorShapeTools&) = delete;
    CZorShapeTools& operator=(const CZorShapeTools&) = delete;
    ~CZorShapeTools();

    Qel::Shape::Editor::EditorHolder& GetHolder() { return m_holder; }
    // The tool of a state code of the shape state editor.
    void Enter(int state);
    // After an undo step restored a selection that was being cropped: the
    // crop tool follows the restored picture (the select editor when it is
    // no crop target).
    void RestoreCropState();
    // The crop tool in use; null when the view is not cropping.
    Qel::Shape::Editor::CropEditor* GetCropEditor() const;
    // Draws the dimmed whole image of the picture being cropped (nothing
    // while not cropping); the view draws it under the picture.
    void DrawCropPreview(Qel::Shape::Surface& surface) const;

private:
    void Crop();
    void SetCropping(bool on);

    Qel::Shape::Editor::EditorSelection& m_selection;
    Qel::Shape::Editor::EditorHolder m_holder;
};
