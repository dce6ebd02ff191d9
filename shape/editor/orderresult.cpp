/*
 * Changes the order of forms and the outlines of shapes, with what undo needs for both. Order
 * changes are lists of positions and offsets applied to a page's forms or a group's children; Undo
 * builds the opposite lists and runs them through the same move code. Outline edits go through
 * EditOutline, which turns the geometry into literal paths, lets a callback change them through
 * PointKnobs, then rebuilds the connection sites and moves connectors that were glued to sites now
 * gone. The result object for such an edit is made before the form is touched.
 */
#include "shape/editor/orderresult.h"

#include "shape/editor/pointknobs.h"
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/connectionsiteguides.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"
#include "shape/style/scene3d.h"

#include <cmath>

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;

namespace {

// The move rule over any list of handles.
void OrderMoveHandles(std::vector<Memory::SharePtr<Form>>& list, const std::vector<int32_t>& positions,
                      const std::vector<int32_t>& offsets, bool reverse)
{
    // Moves run one after another, each position being read against the list as the earlier moves
    // left it. With A B C D, positions {1, 2} and offsets {1, 1}, the reverse order moves C and
    // then B and gives A D B C; the forward order would move B twice and give A C D B.
    if (positions.size() != offsets.size()) return;
    const size_t n = positions.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = reverse ? n - 1 - k : k;
        const int32_t from = positions[i];
        if (from < 0 || size_t(from) >= list.size()) continue;
        // The handle is copied before the erase so that the form stays held while it is out of the
        // list.
        Memory::SharePtr<Form> form = list[size_t(from)];
        list.erase(list.begin() + from);
        // The offset counts in final positions, as the form is already out. In A B C D, position 1
        // with offset 2 gives target 3 in the shortened list A C D, so B is appended. Targets
        // below 0 are set to 0.
        const int32_t target = std::max(0, from + offsets[i]);
        if (size_t(target) < list.size())
            list.insert(list.begin() + target, form);
        else
            list.push_back(form);
    }
}

// Only ever widens the invalid area, so a caller can add bounds from before and after a change to
// the same rectangle.
void OrderUniteBounds(Form* form, OptRectF& invalid, const Theme* theme)
{
    if (!form) return;
    OptRectF bounds;
    form->GetDrawnBounds(bounds, theme, Qel::Type::Flag());
    OptRectF::Unite(invalid, bounds);
}

void OrderSetMarker(PropertyBag& bag, LONG key)
{
    bag.SetValue<bool>(key, true, Property::PropertyStateAttached);
}

} // namespace

void MoveForms(Forms& forms, const std::vector<int32_t>& positions, const std::vector<int32_t>& offsets,
               bool reverse)
{
    OrderMoveHandles(forms.GetForms(), positions, offsets, reverse);
}

void ReorderGroupChildren(Form& group, const std::vector<int32_t>& positions,
                          const std::vector<int32_t>& offsets, bool reverse)
{
    // Tested before the children are taken out, so lists of unequal length leave the group
    // untouched.
    if (positions.size() != offsets.size()) return;
    std::vector<Memory::SharePtr<Form>> children;
    // Index 0 is removed until none is left, which keeps the children in order; the vector holds
    // them while the group is empty.
    while (group.GetChildCount() > 0) {
        Memory::SharePtr<Form> child;
        group.RemoveChild(child, 0);
        children.push_back(child);
    }
    OrderMoveHandles(children, positions, offsets, reverse);
    for (const Memory::SharePtr<Form>& child : children)
        group.AppendChild(child);
}

// A form's id comes before those of its children, at every depth: a group 5 holding 6 and 7 adds
// 5, 6, 7. Ids are appended to what the vector already holds.
void CollectFormIds(std::vector<uint32_t>& ids, Form& form)
{
    ids.push_back(form.GetId());
    for (int i = 0; i < form.GetChildCount(); ++i) {
        Memory::SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) CollectFormIds(ids, *child);
    }
}

bool Is3DDefault(LONG key, const PropertyBagPtr& bag)
{
    if ((key != FormBagKey::Scene3D && key != FormBagKey::Sp3D) || bag.IsEmpty() || !bag->HasValue(key))
        return false;
    // The reference is the property bag of a freshly created object, so the test follows whatever
    // Create sets. A bag without the key has returned false above: a missing value does not count
    // as a default one.
    PropertyBagPtr reference = PropertyBag::CreateShared(true);
    if (key == FormBagKey::Scene3D) {
        const Memory::UniquePtr<Scene3D> scene = Memory::UniquePtr<Scene3D>::Adopt(Scene3D::Create());
        if (scene.IsEmpty()) return false;
        reference->MergeFrom(*scene->GetProperties());
    } else {
        const Memory::UniquePtr<Sp3D> shape = Memory::UniquePtr<Sp3D>::Adopt(Sp3D::Create(0, 0, 0));
        if (shape.IsEmpty()) return false;
        reference->MergeFrom(*shape->GetProperties());
    }
    return Property::PropertyBagPtrEquals(bag->GetValue<PropertyBagPtr>(key), reference);
}

// Each mode from 1 to 3 fills its own slot and marks the other effects for removal or reset, so
// that one mode replaces another instead of adding to it. Mode 0 only marks, and an unknown mode
// gives an empty bag. A new mode needs its marker in all the other cases.
PropertyBagPtr PictureColorModeBag(int mode)
{
    namespace Key = EffectKey;
    PropertyBagPtr bag = PropertyBag::CreateShared(true);
    switch (mode) {
    case 0:
        for (LONG key : {Key::RemoveBiLevel, Key::RemoveGrayscale, Key::ResetLuminance, Key::RemoveDuotone})
            OrderSetMarker(*bag, key);
        break;
    case 1:
        bag->SetValue<PropertyBagPtr>(Key::GrayscaleSlot, PropertyBag::CreateShared(true),
                                      Property::PropertyStateExplicit);
        for (LONG key : {Key::RemoveBiLevel, Key::ResetLuminance, Key::RemoveDuotone})
            OrderSetMarker(*bag, key);
        break;
    case 2: {
        PropertyBagPtr washout = PropertyBag::CreateShared(true);
        washout->SetValue<float>(Key::Brightness, 0.7f, Property::PropertyStateExplicit);
        washout->SetValue<float>(Key::Contrast, -0.7f, Property::PropertyStateExplicit);
        // ResetLuminance is left out of the markers below because this mode sets the luminance
        // slot itself.
        bag->SetValue<PropertyBagPtr>(Key::LuminanceSlot, washout, Property::PropertyStateExplicit);
        for (LONG key : {Key::RemoveBiLevel, Key::RemoveGrayscale, Key::RemoveDuotone})
            OrderSetMarker(*bag, key);
        break;
    }
    case 3: {
        PropertyBagPtr threshold = PropertyBag::CreateShared(true);
        threshold->SetValue<float>(Key::Threshold, 0.5f, Property::PropertyStateExplicit);
        bag->SetValue<PropertyBagPtr>(Key::BiLevelSlot, threshold, Property::PropertyStateExplicit);
        for (LONG key : {Key::RemoveGrayscale, Key::ResetLuminance, Key::RemoveDuotone})
            OrderSetMarker(*bag, key);
        break;
    }
    default:
        break;
    }
    return bag;
}

void PrepareEditableGeometry(Form& form)
{
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return;
    ShapeGeometry& geometry = shape->GetEffectiveGeometry();
    if (geometry.pathList.IsEmpty()) return;
    // Paths that still depend on guides are worked out for the current size, on a clone, while the
    // guide values are at hand. The size is taken without sign because a frame may have a negative
    // width or height.
    if (!geometry.pathList->IsLiteral()) {
        std::unique_ptr<PathList> laid = geometry.pathList->Clone();
        const Transformation t = shape->GetTransform();
        laid->LayoutInFrame(geometry.guideValues.Get(),
                            OptRectF{1, 0, 0, std::fabs(t.frame.width), std::fabs(t.frame.height)}, 0);
        shape->SetPathList(std::move(laid));
    }
    // The shape is no preset any more.
    ShapeGeometry own = shape->GetEffectiveGeometry();
    // The copy is taken after SetPathList so that it carries the literal paths; an earlier copy
    // would put the old list back in SetGeometry.
    own.presetType = 0;
    own.textRect = Memory::SharePtr<GuideRect>::Adopt(GuideRect::Create());
    own.adjustHandles = Memory::SharePtr<AdjustList>();
    shape->SetGeometry(own);
    shape->SetSp3D(Memory::UniquePtr<Sp3D>());
    shape->SetScene3D(Memory::UniquePtr<Scene3D>());
}

// Copies just the paths of the list, for an edit to change and hand back through SetPathList. Null
// when the form is no shape or has no path list.
std::unique_ptr<PathList> CopyEffectivePathList(Form& form)
{
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return nullptr;
    const ShapeGeometry& geometry = shape->GetEffectiveGeometry();
    if (geometry.pathList.IsEmpty()) return nullptr;
    auto copy = std::make_unique<PathList>();
    copy->paths = geometry.pathList->paths;
    return copy;
}

// Sites and guide values are filled together from the same paths, so both must be replaced
// together. The shape's former guide table goes, which is why the paths have to be literal by now.
void RebuildConnectionSites(Shape& shape, const PathList& paths)
{
    auto sites = std::make_unique<ConnectionSiteList>();
    auto guides = std::make_unique<GuideValueTable>();
    AddConnectionSitesFromPaths(*sites, *guides, paths);
    shape.SetGuideValues(std::move(guides));
    shape.SetConnectionSites(std::move(sites));
}

namespace {

// Connector ends on a site the rebuilt list no longer has move to its last
// site (-1 with none left).
void OrderResultGlue(Form& shape, const FormHandles& connectors)
{
    ConnectionSitesable* sitesable = AsConnectionSitesable(shape);
    ConnectionSiteList* sites = sitesable ? sitesable->GetConnectionSites() : nullptr;
    if (!sites) return;
    // With 4 sites left, an end on site 6 moves to site 3; an end on site 2 stays. With no sites
    // the index becomes 0 - 1 = -1.
    const int32_t count = int32_t(sites->GetCount());
    for (const Memory::SharePtr<Form>& form : connectors) {
        Connection* connection = ConnectionHolder(form.Get()).Get();
        if (!connection) continue;
        for (ConnectionEnd* end : {&connection->GetStart(), &connection->GetEnd()})
            if (end->GetFormId() == int32_t(shape.GetId()) && end->GetSiteIndex() >= count)
                end->Set(end->GetFormId(), count - 1, end->GetForm());
    }
    // Runs for all the connectors, not just those whose index changed, since a site that kept its
    // index may have moved.
    UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
}

} // namespace

// Gives an empty result only for a form that is no shape. A path or point that does not exist
// skips the operation, but the geometry has still been made literal, and the sites are rebuilt all
// the same.
Memory::SharePtr<Api::SegmentResult> EditOutline(Form& form, const OutlineEdit& edit)
{
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return {};
    Picture* picture = edit.pictureMask ? PictureHolder(form).Get() : nullptr;
    // The mask for a picture is the one for a shape with the bit 0x200 added.
    const uint32_t mask = picture ? 0x22c : 0x2c;
    const OptRectF uncropped = picture ? picture->GetUncroppedRect() : OptRectF();
    // Built before the first change, so that anything it reads from the form is the state before
    // the edit. The uncropped rectangle is read early for the same reason.
    auto result = Memory::SharePtr<Api::SegmentResult>::Adopt(std::make_unique<Api::SegmentResult>(
        form, Qel::Type::Flag(mask, 0), Qel::Type::Flag(0xc, 0), edit.connectors));
    LockGuard locks(form);
    ContentsGuard contents;
    contents.TakeOff(form);

    PrepareEditableGeometry(form);
    std::unique_ptr<PathList> paths = CopyEffectivePathList(form);
    if (paths && paths->IsLiteral()) {
        const Transformation world = GetWorldTransform(form);
        // The knobs take over the paths and get the address of the world transform, which is
        // therefore declared first and outlives them. It stays the placement from before the edit,
        // even after the frame is refitted.
        Editor::PointKnobs knobs(std::move(paths), &world);
        if (knobs.HasPoint(edit.path, edit.point) && edit.operation) {
            edit.operation(knobs, world);
            if (edit.refitFrame) {
                SetWorldTransform(knobs.ComputeFrame(), form);
                // The frame has just changed, so the picture is cropped again against the
                // rectangle its whole image had before the edit.
                if (picture && uncropped.valid) picture->CropToRect(uncropped);
            }
            // Comes after the form's own frame is set, because the groups are fitted to the
            // placement of their children.
            if (edit.refitGroup && form.GetOwner()) FitGroupToChildren(FindRootForm(form));
        }
        std::unique_ptr<PathList> edited = knobs.TakePaths();
        // Must come before SetPathList, which takes the edited paths away, and before either glue
        // call, which counts the new sites.
        RebuildConnectionSites(*shape, *edited);
        // The connectors are updated once, either while the shape still has its old path list or
        // after the edited one is set, as the edit asks.
        if (edit.glueFirst) OrderResultGlue(form, edit.connectors);
        shape->SetPathList(std::move(edited));
        if (!edit.glueFirst) OrderResultGlue(form, edit.connectors);
    }
    // Reported while the contents are still off, and also when no path was edited, since the
    // geometry may have been made literal.
    form.Changed(0, true);
    contents.PutBack();
    return result;
}

namespace {

// One flag decides both whether the frame is refitted and whether a picture gets its own mask and
// crop. The callback is captured by reference, which works because EditOutline runs it before
// returning.
Memory::SharePtr<Api::SegmentResult> OrderResultSegmentEdit(Form& shape, int path, int point, bool refit,
                                                            std::function<void(Editor::PointKnobs&)> change)
{
    OutlineEdit edit;
    edit.path = path;
    edit.point = point;
    edit.pictureMask = refit;
    edit.refitFrame = refit;
    edit.operation = [&](Editor::PointKnobs& knobs, const Transformation&) { change(knobs); };
    return EditOutline(shape, edit);
}

} // namespace

// Asks for a refit, as CurveSegmentEdit does, since a segment of another form can reach further
// out, or less far, than the old one.
Memory::SharePtr<Api::SegmentResult> StraightenSegmentEdit(Form& shape, int path, int point)
{
    return OrderResultSegmentEdit(shape, path, point, true,
                                  [&](Editor::PointKnobs& knobs) { knobs.MakeSegmentStraight(path, point); });
}

Memory::SharePtr<Api::SegmentResult> CurveSegmentEdit(Form& shape, int path, int point)
{
    return OrderResultSegmentEdit(shape, path, point, true,
                                  [&](Editor::PointKnobs& knobs) { knobs.MakeSegmentCurved(path, point); });
}

// The three point edits differ only in the type they pass: 1 here, 2 for smooth and 0 for corner.
// They ask for no refit, so the form's frame is not set anew.
Memory::SharePtr<Api::SegmentResult> SymmetricPointEdit(Form& shape, int path, int point)
{
    return OrderResultSegmentEdit(shape, path, point, false,
                                  [&](Editor::PointKnobs& knobs) { knobs.SetPointType(path, point, 1); });
}

Memory::SharePtr<Api::SegmentResult> SmoothPointEdit(Form& shape, int path, int point)
{
    return OrderResultSegmentEdit(shape, path, point, false,
                                  [&](Editor::PointKnobs& knobs) { knobs.SetPointType(path, point, 2); });
}

Memory::SharePtr<Api::SegmentResult> CornerPointEdit(Form& shape, int path, int point)
{
    return OrderResultSegmentEdit(shape, path, point, false,
                                  [&](Editor::PointKnobs& knobs) { knobs.SetPointType(path, point, 0); });
}

namespace Api {

void OrderResult::Redo(OptRectF& invalid, const Theme* theme)
{
    for (const Memory::SharePtr<OrderEntry>& entry : entries) {
        if (entry.IsEmpty()) continue;
        if (entry->group) {
            ReorderGroupChildren(*entry->group, entry->positions, entry->offsets, entry->reverse);
            OrderUniteBounds(entry->group, invalid, theme);
        } else if (forms) {
            // The bounds of the forms are collected before the move because the positions refer to
            // the old order. A group is measured as a whole, so its bounds can be taken after its
            // children are reordered.
            for (int32_t position : entry->positions)
                if (position >= 0 && position < forms->GetCount())
                    OrderUniteBounds(forms->GetAt(position).Get(), invalid, theme);
            MoveForms(*forms, entry->positions, entry->offsets, entry->reverse);
        }
    }
}

void OrderResult::Undo(OptRectF& invalid, const Theme* theme)
{
    for (const Memory::SharePtr<OrderEntry>& entry : entries) {
        if (entry.IsEmpty()) continue;
        std::vector<int32_t> moved(entry->positions.size()), back(entry->offsets.size());
        if (moved.size() == back.size()) {
            for (size_t i = 0; i < moved.size(); ++i) {
                // The undo starts where the move ended: B moved from 1 by 2 in A B C D stands at 3
                // in A C D B, and position 3 with offset -2 brings it back to 1. This relies on
                // moves that ended inside the list without being clamped.
                moved[i] = entry->positions[i] + entry->offsets[i];
                back[i] = -entry->offsets[i];
            }
        }
        if (entry->group) {
            ReorderGroupChildren(*entry->group, moved, back, !entry->reverse);
            OrderUniteBounds(entry->group, invalid, theme);
        } else if (forms) {
            for (int32_t position : moved)
                if (position >= 0 && position < forms->GetCount())
                    OrderUniteBounds(forms->GetAt(position).Get(), invalid, theme);
            // The direction is turned round as well, so the move made last is taken back first;
            // each position then matches the list as it stood after that move.
            MoveForms(*forms, moved, back, !entry->reverse);
        }
    }
}

} // namespace Api
} // namespace Qel::Shape
