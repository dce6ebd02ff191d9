// The undoable result of a z-order change and the small form helpers the
// shape operations share: moving forms within a list by positions and
// offsets, reordering a group's children, the ids of a form tree, the test
// for default 3-D settings and the picture colour-mode bags.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/property/propertybag.h"
#include "shape/form/editresults.h"
#include "shape/style/transformation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Qel::Shape {

class Form;
class Forms;

// Moves forms of the list: each move takes out the form at positions[i] and
// puts it at positions[i] + offsets[i] (0 for a target below 0; appended
// past the end). The moves run from the first to the last entry, or from
// the last to the first when reverse is set. Nothing unless both lists have
// the same length.
void MoveForms(Forms& forms, const std::vector<int32_t>& positions, const std::vector<int32_t>& offsets,
               bool reverse);
// The same moves over a group's children.
void ReorderGroupChildren(Form& group, const std::vector<int32_t>& positions,
                          const std::vector<int32_t>& offsets, bool reverse);

// Appends the form's id, then the ids of its descendants depth first.
void CollectFormIds(std::vector<uint32_t>& ids, Form& form);

// Whether the bag's 3-D scene (key 105) or 3-D shape properties (key 106)
// are those of a default-made value; false for other keys or a bag without
// the key.
bool Is3DDefault(LONG key, const Property::PropertyBagPtr& bag);

class PathList;
class Shape;

// Makes a shape's outline editable point by point: a path list that names
// guides is laid out for the shape's frame and becomes literal, and the
// shape stops being a preset (no adjust handles, a default text rectangle,
// no 3-D of its own). Other forms are left alone.
void PrepareEditableGeometry(Form& form);
// A copy of the shape's effective path list (sharing its paths); null for a
// form without one.
[[nodiscard]] std::unique_ptr<PathList> CopyEffectivePathList(Form& form);
// The shape's connection sites made anew from the path list (one per
// command) with the guides they need.
void RebuildConnectionSites(Shape& shape, const PathList& paths);

namespace Editor {
class PointKnobs;
}

// One edit of a shape's outline through its point knobs, as an undoable
// result: the shape (mask 0x2c, 0x22c for a picture when pictureMask) and
// the connectors (0xc) are snapshotted, the outline made editable, the knob
// operation run, the frame refitted when asked (a picture keeps its image
// where it was), the top-most group refitted when asked, the connection
// sites rebuilt and the connectors kept on existing sites and re-routed.
struct OutlineEdit
{
    int path = 0;
    int point = 0;
    FormHandles connectors;
    bool pictureMask = true;
    bool refitFrame = true;
    bool refitGroup = false;
    // The connectors are re-glued before the new paths are set.
    bool glueFirst = false;
    // The knob operation, with the shape's world transformation.
    std::function<void(Editor::PointKnobs&, const Transformation&)> operation;
};
Memory::SharePtr<Api::SegmentResult> EditOutline(Form& shape, const OutlineEdit& edit);

// The undoable edits of a point's type and of a segment's kind, at the
// (path, point) pair of the shape's outline. The straighten and curve edits
// refit the shape's frame to the outline (a picture keeps its image in
// place); the point-type edits keep it.
Memory::SharePtr<Api::SegmentResult> StraightenSegmentEdit(Form& shape, int path, int point);
Memory::SharePtr<Api::SegmentResult> CurveSegmentEdit(Form& shape, int path, int point);
Memory::SharePtr<Api::SegmentResult> SymmetricPointEdit(Form& shape, int path, int point);
Memory::SharePtr<Api::SegmentResult> SmoothPointEdit(Form& shape, int path, int point);
Memory::SharePtr<Api::SegmentResult> CornerPointEdit(Form& shape, int path, int point);

// The picture effect bag of a colour mode: 0 automatic, 1 greyscale, 2
// washout, 3 black and white; an empty bag for any other mode.
Property::PropertyBagPtr PictureColorModeBag(int mode);

namespace Api {

// One reordered sibling list: the moved forms' positions before the move
// and how far each moved.
struct OrderEntry
{
    bool reverse = false;
    Form* group = nullptr; // null for the page's top-level forms
    std::vector<int32_t> positions;
    std::vector<int32_t> offsets;
};

class OrderResult final : public ActionResult
{
public:
    explicit OrderResult(Forms* forms) : forms(forms) {}
    void Undo(OptRectF& invalid, const Theme* theme) override;
    void Redo(OptRectF& invalid, const Theme* theme) override;

    Forms* forms; // the page's list, not owned
    std::vector<Memory::SharePtr<OrderEntry>> entries;
};

} // namespace Api
} // namespace Qel::Shape
