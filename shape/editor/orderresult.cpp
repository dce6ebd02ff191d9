#include "shape/editor/orderresult.h"

#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"
#include "shape/style/scene3d.h"

namespace Qel::Shape {

using Property::PropertyBag;
using Property::PropertyBagPtr;

namespace {

// The move rule over any list of handles.
void OrderMoveHandles(std::vector<Memory::SharePtr<Form>>& list, const std::vector<int32_t>& positions,
                      const std::vector<int32_t>& offsets, bool reverse)
{
    if (positions.size() != offsets.size()) return;
    const size_t n = positions.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = reverse ? n - 1 - k : k;
        const int32_t from = positions[i];
        if (from < 0 || size_t(from) >= list.size()) continue;
        Memory::SharePtr<Form> form = list[size_t(from)];
        list.erase(list.begin() + from);
        const int32_t target = std::max(0, from + offsets[i]);
        if (size_t(target) < list.size())
            list.insert(list.begin() + target, form);
        else
            list.push_back(form);
    }
}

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
    if (positions.size() != offsets.size()) return;
    std::vector<Memory::SharePtr<Form>> children;
    while (group.GetChildCount() > 0) {
        Memory::SharePtr<Form> child;
        group.RemoveChild(child, 0);
        children.push_back(child);
    }
    OrderMoveHandles(children, positions, offsets, reverse);
    for (const Memory::SharePtr<Form>& child : children)
        group.AppendChild(child);
}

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

namespace Api {

void OrderResult::Redo(OptRectF& invalid, const Theme* theme)
{
    for (const Memory::SharePtr<OrderEntry>& entry : entries) {
        if (entry.IsEmpty()) continue;
        if (entry->group) {
            ReorderGroupChildren(*entry->group, entry->positions, entry->offsets, entry->reverse);
            OrderUniteBounds(entry->group, invalid, theme);
        } else if (forms) {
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
            MoveForms(*forms, moved, back, !entry->reverse);
        }
    }
}

} // namespace Api
} // namespace Qel::Shape
