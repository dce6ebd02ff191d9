/*
 * Walks trees of forms upward through GetOwner and downward through GetChildCount and GetChild,
 * and builds on these walks the searches, the text relayout and the look-ups of fills and colours.
 * The recursive searches test a form before its children and stop at the first match. Group fill
 * queries first climb to one source owner and then read its fill, frame or transformation. The
 * placement functions read and write through the world transformation helpers, so bag values are
 * page values, not values in the owner's child frame. Nothing is cached, so every call sees the
 * tree as it is.
 */
#include "shape/form/formtree.h"

#include "shape/core/degree.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"

#include <algorithm>

namespace Qel::Shape {

using Memory::SharePtr;
using Memory::UniquePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;

// The loop moves on only to an owner that exists, so the returned reference is valid even for a
// form without owner. The owner chain must not contain a cycle, or the loop would not end.
Form& FindRootForm(Form& form)
{
    Form* top = &form;
    while (Form* owner = top->GetOwner())
        top = owner;
    return *top;
}

Form& GetRootForm(Form& form)
{
    return FindRootForm(form);
}

SharePtr<Form> FindFormById(const SharePtr<Form>& form, uint32_t id)
{
    Form* f = form.Get();
    // This test also covers empty child handles, because the recursion below passes them on
    // unchecked.
    if (!f) return {};
    if (f->GetId() == id) return form;
    const int count = f->GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        f->GetChild(child, i);
        SharePtr<Form> found = FindFormById(child, id);
        // Returning at the first hit means that, with duplicate ids, the form met first in
        // depth-first order wins.
        if (found.Get()) return found;
    }
    return {};
}

namespace {

// The match takes a reference, so empty child handles are skipped before the recursion. The form
// passed in is tested too, which is why a form contains itself.
template <class Match>
bool TreeContains(Form& form, const Match& match)
{
    if (match(form)) return true;
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get() && TreeContains(*child, match)) return true;
    }
    return false;
}

} // namespace

bool FormTreeContainsId(Form& form, uint32_t id)
{
    return TreeContains(form, [id](Form& f) { return f.GetId() == id; });
}

bool FormTreeContains(Form& form, const Form& other)
{
    // Addresses are compared, so a clone with equal values does not count as the same form.
    return TreeContains(form, [&other](Form& f) { return &f == &other; });
}

int IndexOfChild(Form& form, const Form& child)
{
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> c;
        form.GetChild(c, i);
        if (c.Get() == &child) return i;
    }
    return -1;
}

// Only direct children are changed; forms further down keep the owner they have.
void AdoptChildren(Form& form)
{
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) child->SetOwner(&form);
    }
}

void CollectOwners(std::vector<Form*>& list, Form& form)
{
    for (Form* owner = form.GetOwner(); owner; owner = owner->GetOwner()) {
        // When earlier calls filled the list, everything above a known owner is in it already. For
        // two forms in group g inside group h, the first call adds g and h and the second stops at
        // g, so no owner appears twice.
        if (std::find(list.begin(), list.end(), owner) != list.end()) return;
        list.push_back(owner);
    }
}

CQelStringW MakeDefaultFormName(const CQelStringW& base, Form& form)
{
    CQelStringW number;
    // Id 5 gives the number 4. The subtraction is unsigned, so id 0 would wrap round to
    // 4294967295.
    number.Format(u"%u", static_cast<unsigned>(form.GetId() - 1));
    CQelStringW name = base;
    name += u" ";
    name += number;
    return name;
}

void RelayoutTextInTree(Form& form)
{
    if (Shape* shape = ShapeHolder(form).Get()) {
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        // A shape without contents has nothing to lay out, but its children are still visited
        // below.
        if (contents.Get()) contents->Relayout(0);
    }
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) RelayoutTextInTree(*child);
    }
}

// Reads the fill the form itself carries and consults no theme; GetFormFillColor is the one that
// resolves a shape's effective fill.
UniquePtr<Brush> GetFormFill(Form& form)
{
    if (Group* group = GroupHolder(form).Get()) return group->GetFill();
    if (Shape* shape = ShapeHolder(form).Get()) return shape->GetRecord().shapeProperties.fill;
    return {};
}

void SetFormFill(const UniquePtr<Brush>& fill, Form& form)
{
    if (Group* group = GroupHolder(form).Get()) {
        group->SetFill(fill);
        return;
    }
    if (Shape* shape = ShapeHolder(form).Get()) shape->SetFill(fill);
}

Form* FindGroupFillSource(Form& form)
{
    Form* owner = form.GetOwner();
    while (owner) {
        const UniquePtr<Brush> fill = GetFormFill(*owner);
        // An owner without any fill also ends the climb. If the form lies in g1 with a group fill
        // and g1 in g2 without a fill, the result is g2, and GetGroupFillSourceFill then returns
        // an empty fill. Null comes back only when there is no owner or all of them have group
        // fills.
        if (!fill.Get() || fill->GetType() != Brush::kGroup) return owner;
        owner = owner->GetOwner();
    }
    return nullptr;
}

UniquePtr<Brush> GetGroupFillSourceFill(Form& form)
{
    Form* source = FindGroupFillSource(form);
    return source ? GetFormFill(*source) : UniquePtr<Brush>();
}

GroupFillPlacement GetGroupFillPlacement(Form& form)
{
    GroupFillPlacement placement;
    if (Form* source = FindGroupFillSource(form)) {
        source->GetChildFrame(placement.childFrame);
        placement.worldTransform = GetWorldTransform(*source);
    } else {
        // Without a source childFrame keeps its default value, and the square's side follows the
        // engine's units per inch.
        const float r = ShapeEngine::Instance()->unitsPerInch;
        placement.worldTransform = Transformation(0, OptRectF{1, 0, 0, r, r}, 0);
    }
    return placement;
}

void GetFormFillColor(Form& form, OptionalColor& out, const Theme* theme)
{
    UniquePtr<Brush> fill;
    if (Shape* shape = ShapeHolder(form).Get())
        shape->GetEffectiveFill(fill, theme);
    else if (Group* group = GroupHolder(form).Get())
        fill = group->GetFill();
    // The result is assigned in both cases, so a colour the caller left in out does not survive
    // when there is no fill.
    out = fill.Get() ? fill->GetRepresentativeColor() : OptionalColor{};
}

void GetFormLineColor(Form& form, OptionalColor& out, const Theme* theme)
{
    // Cleared before the early return, so a group or any other form that is not a shape yields an
    // unset colour.
    out = OptionalColor{};
    Shape* shape = ShapeHolder(form).Get();
    if (!shape) return;
    UniquePtr<Pen> line;
    shape->GetEffectiveLine(line, theme);
    if (line.Get() && line->GetBrush().Get()) out = line->GetBrush()->GetRepresentativeColor();
}

PropertyBagPtr ExportTransformProperties(Form& form)
{
    const Transformation w = GetWorldTransform(form);
    // A flip is held as a negative width or height. A frame with x 100 and width -40 is exported
    // as left 60 and width 40, and FlipH must then be read from w, because the normalized frame
    // has lost the sign.
    const OptRectF frame = w.frame.Normalized();
    const float left = frame.x, top = frame.y, width = frame.width, height = frame.height;
    PropertyBagPtr bag = PropertyBag::CreateShared(false);
    const LONG state = Property::PropertyStateExplicit;
    bag->SetValue<float>(PlacementKey::Left, left, state);
    bag->SetValue<float>(PlacementKey::Top, top, state);
    bag->SetValue<float>(PlacementKey::Width, width, state);
    bag->SetValue<float>(PlacementKey::Height, height, state);
    bag->SetValue<Util::Degree>(PlacementKey::Rotation, w.rotation, state);
    bag->SetValue<bool>(PlacementKey::FlipH, w.frame.width < 0, state);
    bag->SetValue<bool>(PlacementKey::FlipV, w.frame.height < 0, state);
    return bag;
}

void ImportTransformProperties(const PropertyBag& bag, Form& form)
{
    // This snapshot is taken before any change; the signs that tell a flip and the base of the
    // move offsets come from it, not from the values set on the way.
    const Transformation w0 = GetWorldTransform(form);
    auto value = [&bag](LONG key) { return bag.GetValue<float>(key); };
    if (bag.HasValue(PlacementKey::Width)) {
        const float v = value(PlacementKey::Width);
        // The bag holds a positive size, so the sign is put back: width 50 on a frame of width -40
        // is set as -50 and the flip stays.
        SetWorldWidth(form, w0.frame.width < 0 ? -v : v);
    }
    if (bag.HasValue(PlacementKey::Height)) {
        const float v = value(PlacementKey::Height);
        SetWorldHeight(form, w0.frame.height < 0 ? -v : v);
    }
    if (bag.HasValue(PlacementKey::Rotation))
        SetWorldRotation(bag.GetValue<Util::Degree>(PlacementKey::Rotation).Value(), form);
    if (bag.HasValue(PlacementKey::Left)) {
        float x = value(PlacementKey::Left);
        if (w0.frame.width < 0) x -= w0.frame.width;
        SetWorldPosition({x, GetWorldTransform(form).frame.y}, form);
    }
    if (bag.HasValue(PlacementKey::Top)) {
        float y = value(PlacementKey::Top);
        if (w0.frame.height < 0) y -= w0.frame.height;
        // x is read again to keep what the Left step has just set; w0 still holds the old one.
        SetWorldPosition({GetWorldTransform(form).frame.x, y}, form);
    }
    // The offset counts from the x before the import. With x 100, Left 300 and MoveX 10 in one
    // bag, the form is placed at 110, not 310.
    if (bag.HasValue(PlacementKey::MoveX))
        SetWorldPosition({w0.frame.x + value(PlacementKey::MoveX), GetWorldTransform(form).frame.y}, form);
    if (bag.HasValue(PlacementKey::MoveY))
        SetWorldPosition({GetWorldTransform(form).frame.x, w0.frame.y + value(PlacementKey::MoveY)}, form);
}

void ApplyScaleProperties(const PropertyBag& bag, Form& form)
{
    const float a = bag.HasValue(PlacementKey::ScaleX) ? bag.GetValue<float>(PlacementKey::ScaleX) : 1.0f;
    const float b = bag.HasValue(PlacementKey::ScaleY) ? bag.GetValue<float>(PlacementKey::ScaleY) : 1.0f;
    // Leaves the form untouched when there is nothing to scale. If just one factor differs from 1,
    // both calls are still made.
    if (a == 1.0f && b == 1.0f) return;
    ScaleWorldWidth(form, a);
    ScaleWorldHeight(form, b);
}

void CollectPictures(std::vector<Picture*>& list, Form& form)
{
    // No check for duplicates is made: a second call for the same form appends its pictures again.
    if (Picture* picture = PictureHolder(form).Get()) {
        list.push_back(picture);
        return;
    }
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        Memory::SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) CollectPictures(list, *child);
    }
}

} // namespace Qel::Shape
