// The tools of a view that work on one selected form: cropping a picture
// (with the dimmed whole image shown under it while it is cropped), cropping
// it along its outline, and editing the points of a shape's outline. Each
// follows its form while the form stays the selection's first; once it no
// longer is, its Refresh answers false and the view goes back to the select
// editor (EditorHolder::RestorePrevious).
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/pointknobs.h"
#include "shape/editor/stateeditor.h"
#include "shape/form/form.h"
#include "shape/render/surface.h"

#include <memory>

namespace Qel::Shape {

class Picture;

namespace Editor {

// What a picture being cropped shows beside itself: a copy of it showing its
// whole uncropped image, that copy dimmed (brightness -0.1, greyscale, 35 %
// opacity), which is drawn under the cropped picture, and the cropped
// picture's outline.
class CropPreview
{
public:
    // Made anew for the picture.
    void Build(Picture& picture);
    void Clear();
    bool IsEmpty() const { return !m_whole; }

    const Picture* GetWholeImage() const { return m_whole.get(); }
    const Picture* GetDimmedImage() const { return m_dimmed.get(); }
    // In 96-dpi pixels; null when the picture's outline gives none.
    const Render::Path* GetOutline() const { return m_outline.get(); }
    // Where the dimmed image is drawn (document units); empty without one.
    OptRectF GetBounds() const;
    // Draws the dimmed image (nothing without one).
    void DrawDimmed(Surface& surface) const;

private:
    std::unique_ptr<Picture> m_whole;
    std::unique_ptr<Picture> m_dimmed;
    std::unique_ptr<Render::Path> m_outline;
};

// The crop tool: a select editor that keeps the preview of the selection's
// crop target.
class CropEditor final : public SelectStateEditor
{
public:
    // The selection's crop target is the cropped picture; without one the
    // preview stays empty.
    explicit CropEditor(EditorSelection& selection);

    // Follows the selection: the preview is made again while a picture is
    // the crop target (it may have changed); false, with the preview
    // dropped, once there is none.
    bool Refresh();
    const CropPreview& GetPreview() const { return m_preview; }
    // The picture cropped; empty when none.
    const Memory::SharePtr<Form>& GetTarget() const { return m_target; }

private:
    EditorSelection& m_selection;
    Memory::SharePtr<Form> m_target;
    CropPreview m_preview;
};

// Cropping a picture along its outline: the tool keeps the outline of the
// selection's first form, a picture.
class PathCropEditor final : public StateEditor
{
public:
    explicit PathCropEditor(EditorSelection& selection);

    // The outline is taken again while the picture stays the selection's
    // first form; false once it is not.
    bool Refresh();
    const Memory::SharePtr<Form>& GetTarget() const { return m_target; }
    // In 96-dpi pixels; null without one.
    const Render::Path* GetOutline() const { return m_outline.get(); }

private:
    EditorSelection& m_selection;
    Memory::SharePtr<Form> m_target;
    std::unique_ptr<Render::Path> m_outline;
};

// Editing the points of the outline of the selection's first form, a shape
// drawn from literal paths: the tool owns the point-editing state the
// selection shows while it lasts (it lives no longer than the selection).
class SegmentEditor final : public StateEditor
{
public:
    explicit SegmentEditor(EditorSelection& selection);
    ~SegmentEditor() override;
    SegmentEditor(const SegmentEditor&) = delete;
    SegmentEditor& operator=(const SegmentEditor&) = delete;

    // The point knobs follow the shape's outline (the selected point kept
    // while it exists) while the shape stays the selection's first form;
    // false once it is not (the selection then shows no point editing).
    bool Refresh();
    PointEditState& GetState() { return m_state; }
    const Memory::SharePtr<Form>& GetTarget() const { return m_target; }

private:
    void Detach();

    EditorSelection& m_selection;
    Memory::SharePtr<Form> m_target;
    PointEditState m_state;
};

} // namespace Editor
} // namespace Qel::Shape
