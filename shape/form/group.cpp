/*
 * Keeps a container of forms whose whole state sits in one GroupRecord, so copying and comparing
 * work on that record. Setters that alter the picture report through Changed, which empties the
 * cached bounds and effect layers, carries the group's own changes down to the children and tells
 * the owner. Hit tests and property exchange walk the children through GetChild and skip empty
 * entries. Export lets the children write before the group adds its own values. Import serves the
 * group first and then hands the bag to the children, with PropertyKeyShield holding back keys
 * that are the group's own.
 */
#include "shape/form/group.h"

#include "platform/base/qelassert.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/effect.h"
#include "shape/style/propertykeyshield.h"

#include <typeinfo>

namespace Qel::Shape {

using Memory::SharePtr;
using Memory::UniquePtr;
using Property::PropertyBag;
using Property::PropertyBagPtr;
using Property::PropertyStateAttached;

namespace {

constexpr unsigned kGroupNameString = 24766;

// Locks a group always reports and never stores.
bool IsFixedGroupLock(unsigned index)
{
    switch (index) {
    case LockNoAdjustHandles:
    case LockNoChangeArrowheads:
    case LockNoChangeShapeType:
    case LockNoEditPoints:
    case LockNoTextEdit:
    case LockNoCrop:
    case LockNoDrilldown:
        return true;
    default:
        return false;
    }
}

// Looks only at the descendants, not at the form itself; the caller has to test the form's own
// lock. An empty child entry is skipped.
bool TreeHasNoRot(const Form& form)
{
    const int count = form.GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get() && (child->IsLocked(LockNoRot) || TreeHasNoRot(*child))) return true;
    }
    return false;
}

// Gives an empty pointer when the key holds no value, so callers test Get() before using the
// nested bag.
PropertyBagPtr NestedWithValue(const PropertyBag& bag, LONG key)
{
    if (!bag.HasValue(key)) return {};
    return bag.GetValue<PropertyBagPtr>(key);
}

} // namespace

// ---- GroupRecord ----

GroupRecord::GroupRecord()
{
    // The size of a new group comes from the engine, so ShapeEngine::Instance() must have an
    // engine to return before a group is made.
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    transformation = Transformation(0, OptRectF{1, 0, 0, inch, inch}, 0);
    // With both frames equal, children's coordinates are neither scaled nor shifted until one of
    // the frames is changed.
    childFrame = transformation.frame;
}

bool GroupRecord::operator==(const GroupRecord& o) const
{
    // The children are compared last, so a differing simple value ends the test before the subtree
    // is walked.
    return locks == o.locks && id == o.id && hidden == o.hidden && name == o.name &&
           description == o.description && !(transformation != o.transformation) &&
           childFrame == o.childFrame && blackWhiteMode == o.blackWhiteMode &&
           UniquePtr<Brush>::Equals(fill, o.fill.Get()) &&
           UniquePtr<Effects>::Equals(effects, o.effects.Get()) && FormListsEqual(children, o.children);
}

bool GroupRecordsEqual(const GroupRecord* a, const GroupRecord* b)
{
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

// ---- Group ----

Group::Group() : m_record(std::make_unique<GroupRecord>()) {}

Group::Group(const Group& other)
    : Form(other), m_record(std::make_unique<GroupRecord>(*other.m_record)),
      m_drawnBounds(other.m_drawnBounds)
{
    // The record copy has cloned the children, and their owner has to become this group, or their
    // changes would not be reported here. The effect cache is not copied and starts empty. The
    // record's own owner pointer is copied, so a copy placed elsewhere needs SetOwner.
    AdoptChildren(*this);
}

Group::~Group()
{
    m_effectCache.Reset();
    m_record.reset();
}

std::unique_ptr<Group> Group::CreateGroup()
{
    return std::make_unique<Group>();
}

BlackWhiteMode Group::GetBlackWhiteMode(int context) const
{
    if (context == BlackWhiteContextColor) return BlackWhiteColor;
    BlackWhiteMode mode = m_record->blackWhiteMode;
    // An unset mode is inherited from the owner, and without an owner it counts as automatic.
    // Example: unset, no owner, gray context gives BlackWhiteBlackGray; any other context that
    // gets this far gives BlackWhiteBlackWhite.
    if (mode == BlackWhiteUnset)
        mode = m_record->owner ? m_record->owner->GetBlackWhiteMode(context) : BlackWhiteAuto;
    if (mode == BlackWhiteAuto)
        return context == BlackWhiteContextGray ? BlackWhiteBlackGray : BlackWhiteBlackWhite;
    return mode;
}

void Group::SetBlackWhiteMode(BlackWhiteMode mode)
{
    m_record->blackWhiteMode = mode;
    Changed(0, true);
}

void Group::SetChildFrame(const OptRectF& frame)
{
    m_record->childFrame = frame;
    Changed(0, true);
}

void Group::SetTransform(const Transformation& t)
{
    const Transformation& current = m_record->transformation;
    // Taken before the new value is stored, because current refers to the stored transformation.
    // Moving a frame from x 0 to x 100 with the same width, height and rotation gives false, which
    // tells the children that the group only moves.
    const bool resized = t.frame.width != current.frame.width || t.frame.height != current.frame.height ||
                         t.rotation.Value() != current.rotation.Value();
    Changed(0, resized);
    // Stored between two rounds of Changed: the first runs while the old placement is still in
    // force, the second tells the children once the new one holds. The text layout follows last,
    // so that it meets the new placement.
    ApplyTransformLocks(*this, m_record->transformation, t);
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        SharePtr<Form> child;
        GetChild(child, i);
        if (child.Get()) child->Changed(0, resized);
    }
    RelayoutTextInTree(*this);
}

bool Group::Equals(const Form& other) const
{
    // The exact type must match, which also makes the cast below valid.
    if (typeid(*this) != typeid(other)) return false;
    return GroupRecordsEqual(m_record.get(), static_cast<const Group&>(other).m_record.get());
}

std::unique_ptr<Form> Group::Clone() const
{
    return std::make_unique<Group>(*this);
}

bool Group::IsLocked(unsigned index) const
{
    if (IsFixedGroupLock(index)) return true;
    // These indices read as unlocked without the stored flags being asked.
    if (index == 14 || index >= LockIndexLimit) return false;
    // Any form of the tree that may not turn keeps the group from turning.
    if (index == LockNoRot && !m_record->locks.Get(index)) return TreeHasNoRot(*this);
    return m_record->locks.Get(index);
}

void Group::SetLocked(unsigned index, bool value)
{
    // Writing a fixed lock is ignored without notice, so clearing one has no effect on what
    // IsLocked answers.
    if (IsFixedGroupLock(index) || index >= LockIndexLimit) return;
    m_record->locks.Set(index, value);
}

const CQelStringW& Group::GetName()
{
    // The default name is made on the first request and then stored. A later SetId does not alter
    // it, so the id should be set first. As the name takes part in the record comparison, asking
    // for it can make two formerly equal groups differ.
    if (m_record->name.IsEmpty()) {
        CQelStringW base;
        if (PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get())
            base = catalog->GetString(kGroupNameString);
        m_record->name = MakeDefaultFormName(base, *this);
    }
    return m_record->name;
}

void Group::GetChild(SharePtr<Form>& out, int index) const
{
    out = m_record->children.GetAt(index);
}

namespace {

// Whether the form is the group or holds it: a child placed there would
// hold itself.
bool HoldsGroup(const Form& form, const Form* group)
{
    // The walk starts at the group itself, so a group given to itself is found too. A cycle would
    // send the recursive walks over the children round without end.
    for (const Form* at = group; at; at = at->GetOwner())
        if (at == &form) return true;
    return false;
}

} // namespace

void Group::AppendChild(const SharePtr<Form>& child)
{
    // A refused child is dropped silently; a caller that must know compares GetChildCount before
    // and after.
    if (!child.Get() || child->IsLocked(LockNoGrp)) return;
    QEL_ASSERT(!HoldsGroup(*child, this));
    m_record->children.Append(IdPolicy::Keep, child);
    child->SetOwner(this);
}

void Group::InsertChild(int index, const SharePtr<Form>& child)
{
    if (!child.Get() || child->IsLocked(LockNoGrp)) return;
    QEL_ASSERT(!HoldsGroup(*child, this));
    m_record->children.Insert(IdPolicy::Keep, index, child);
    child->SetOwner(this);
}

void Group::RemoveChild(SharePtr<Form>& out, int index)
{
    out = m_record->children.RemoveAt(index);
    // Without an owner, the removed form's later changes no longer reach this group. An empty
    // result is passed on as it is.
    if (out.Get()) out->SetOwner(nullptr);
}

void Group::Accept(Visitor& visitor)
{
    visitor.VisitGroup(this);
}

bool Group::HitTestOutline(Surface& surface, const PointF& point, float tolerance)
{
    // Children are drawn first to last, so the search runs backwards and the topmost one answers
    // first.
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        SharePtr<Form> child;
        GetChild(child, i);
        if (child.Get() && child->HitTestOutline(surface, point, tolerance)) return true;
    }
    return false;
}

bool Group::HitTest(Surface& surface, const PointF& point, bool withFill)
{
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        SharePtr<Form> child;
        GetChild(child, i);
        if (child.Get() && child->HitTest(surface, point, withFill)) return true;
    }
    return false;
}

void Group::Changed(int fromChild, bool dropAll)
{
    m_drawnBounds = OptRectF{};
    m_effectCache.Reset();
    // A report from a child must not be sent down again: the child would report back and the two
    // would call each other endlessly. Example: Changed(0, true) on a group holding three empty
    // groups gets three calls with fromChild 1 back, and its owner hears four reports, three
    // passed on and one of its own.
    if (!fromChild) {
        const int count = GetChildCount();
        for (int i = 0; i < count; ++i) {
            SharePtr<Form> child;
            GetChild(child, i);
            if (child.Get()) child->Changed(0, dropAll);
        }
    }
    if (m_record->owner) m_record->owner->Changed(1, true);
}

void Group::SetFill(const UniquePtr<Brush>& fill)
{
    m_record->fill = fill;
    Changed(0, true);
}

void Group::SetEffects(const UniquePtr<Effects>& effects)
{
    m_record->effects = effects;
    Changed(0, true);
}

// ---- Property exchange ----

void Group::ExportProperties(PropertyBag& bag, const Theme* theme)
{
    {
        // What the children write under the group's own keys does not stay.
        PropertyKeyShield shield(bag);
        for (LONG key : {FormBagKey::Locks, FormBagKey::Placement, FormBagKey::Fill, FormBagKey::Effects,
                         FormBagKey::GroupKey115, FormBagKey::GroupKey116, FormBagKey::GroupKey117,
                         FormBagKey::ThreeDApplies, FormBagKey::CanExtrude})
            shield.Add(key);
        const int count = GetChildCount();
        for (int i = 0; i < count; ++i) {
            SharePtr<Form> child;
            GetChild(child, i);
            if (child.Get()) child->ExportProperties(bag, theme);
        }
    }
    // The shield has ended with the block above, so what the group writes from here on stays in
    // the bag.
    bag.MergeValue(FormBagKey::Locks, ExportLocks(*this), PropertyStateAttached);
    bag.MergeValue(FormBagKey::Placement, ExportTransformProperties(*this), PropertyStateAttached);
    const Brush* fill = m_record->fill.Get();
    ExportFillBag(bag, fill);
    if (fill && fill->GetType() == Brush::kImage) MergeBool(FormBagKey::ImageFill, bag, true);
    if (const Effects* effects = m_record->effects.Get()) {
        ExportEffectsBag(effects, bag);
    } else {
        const std::unique_ptr<Effects> none = Effects::Create();
        ExportEffectsBag(none.get(), bag);
    }
    // Key114 is not among the shielded keys, so this merge meets whatever the children left under
    // it.
    for (LONG key :
         {FormBagKey::Key114, FormBagKey::GroupKey115, FormBagKey::GroupKey116, FormBagKey::GroupKey117})
        MergeBool(key, bag, true);
    bag.SetMerged(true);
}

void Group::ImportProperties(PropertyBag& bag, const Theme* theme)
{
    // Locks go first, so that placing the group afterwards works under the new locks.
    ImportLocks(bag, *this);
    const PropertyBagPtr placement = NestedWithValue(bag, FormBagKey::Placement);
    if (placement.Get()) {
        ImportTransformProperties(*placement, *this);
        Changed(0, true);
    }

    bool tookFill = false;
    if (const PropertyBagPtr fillBag = NestedWithValue(bag, FormBagKey::Fill); fillBag.Get()) {
        const UniquePtr<Brush>& fill = m_record->fill;
        // A bag that names a brush type sets the group's fill, with a clone of the present one as
        // the starting point.
        if (fillBag->HasValue(BrushKey::Type)) {
            ImportFillBag(bag, FormBagKey::Fill, fill.Get() ? fill->Clone() : nullptr, m_record->fill);
            Changed(0, true);
            tookFill = true;
        } else if ((fillBag->HasValue(BrushKey::ImageEffects) ||
                    (fillBag->HasValue(BrushKey::ImageReset) &&
                     fillBag->GetValue<bool>(BrushKey::ImageReset))) &&
                   !(fill.Get() && fill->GetType() == Brush::kGroup)) {
            // Only image settings came, so they apply just to a fill that is an image already. The
            // brush may be shared with copies of this group, so a clone is changed and put in its
            // place. As tookFill stays false, the children receive the same image settings.
            if (fill.Get() && fill->GetType() == Brush::kImage) {
                if (std::unique_ptr<Brush> image = fill->Clone()) {
                    image->ImportProperties(fillBag);
                    m_record->fill = UniquePtr<Brush>::Adopt(std::move(image));
                    Changed(0, true);
                }
            }
        }
    }

    if (const PropertyBagPtr effectsBag = NestedWithValue(bag, FormBagKey::Effects); effectsBag.Get()) {
        {
            // A group takes neither a soft edge nor an inner shadow.
            PropertyKeyShield shield(*effectsBag);
            shield.Add(EffectKey::SoftEdgeSlot);
            const PropertyBagPtr shadow = NestedWithValue(*effectsBag, EffectKey::ShadowSlot);
            // An outer shadow is still taken; only one marked as inner is held back.
            if (shadow.Get() && shadow->HasValue(EffectKey::ShadowIsInner) &&
                shadow->GetValue<bool>(EffectKey::ShadowIsInner))
                shield.Add(EffectKey::ShadowSlot);
            const UniquePtr<Effects>& effects = m_record->effects;
            ImportEffectsBag(bag, effects.Get() ? effects->Clone() : nullptr, m_record->effects);
        }
        Changed(0, true);
    }

    {
        // Placement, locks and effects stay with the group; a fill it took
        // reaches the children as group fills.
        PropertyKeyShield shield(bag);
        for (LONG key : {FormBagKey::Locks, FormBagKey::Placement, FormBagKey::Effects, FormBagKey::Scene3D,
                         FormBagKey::Sp3D})
            shield.Add(key);
        if (tookFill) {
            // Shielded before it is overwritten, so the caller's fill returns when the shield
            // ends. Example: for a solid fill the group stores the solid brush, while each child
            // is given a group brush and so paints with the group's fill.
            shield.Add(FormBagKey::Fill);
            PropertyBagPtr groupFill = PropertyBag::CreateShared(true);
            GroupBrush().ExportProperties(groupFill);
            bag.SetValue<PropertyBagPtr>(FormBagKey::Fill, groupFill, PropertyStateAttached);
        }
        const int count = GetChildCount();
        for (int i = 0; i < count; ++i) {
            SharePtr<Form> child;
            GetChild(child, i);
            if (child.Get()) child->ImportProperties(bag, theme);
        }
    }
    // Scaling waits until the children have imported their values. The pointer fetched at the
    // start still holds the placement bag.
    if (placement.Get()) ApplyScaleProperties(*placement, *this);
}

} // namespace Qel::Shape
