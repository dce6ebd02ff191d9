/*
 * Holds the saved half of an undo step for shapes and groups and exchanges it with the live form
 * record. A constructor copies the record parts its flags choose, and Swap later exchanges those
 * same parts, so the two must test the same bits and name the same fields. A group adds its child
 * list and one snapshot per child, made through the child's own CreateData, so nested groups are
 * covered in turn. The form factory at the end is a plain base that passes forms through.
 */
#include "shape/form/formdata.h"

#include "shape/form/contents.h"

#include <utility>

namespace Qel::Shape {

namespace {

// Looks at the first flag word only. With flags 0x24, Placement (0x4) and ThreeD (0x20) are
// present and Geometry (0x8) is not.
bool Has(const Qel::Type::Flag& flags, uint32_t part)
{
    return (flags.Word(0) & part) != 0;
}

// The transformation member by member.
void SwapTransformation(Transformation& a, Transformation& b)
{
    std::swap(a.flags, b.flags);
    std::swap(a.frame, b.frame);
    std::swap(a.rotation, b.rotation);
}

// Measures the live form, not the saved record, so a call before Swap and one after it give the
// areas of the two states.
void DrawnBounds(Form& form, OptRectF& out, const Theme* theme)
{
    form.GetDrawnBounds(out, theme, Qel::Type::Flag(0, 0));
}

// The fields shape and group records share: identity (bit 0) and owner
// (bit 1). Swapping exchanges them as they are.
template <class Record>
void CopyCommon(const Qel::Type::Flag& flags, const Record& from, Record& to)
{
    if (Has(flags, SnapshotPart::Identity)) {
        to.locks = from.locks;
        to.id = from.id;
        to.hidden = from.hidden;
        to.name = from.name;
        to.description = from.description;
    }
    if (Has(flags, SnapshotPart::Owner)) to.owner = from.owner;
}

// Must list the same fields as CopyCommon: a field exchanged here but not copied there would put a
// record default into the live form.
template <class Record>
void SwapCommon(const Qel::Type::Flag& flags, Record& a, Record& b)
{
    if (Has(flags, SnapshotPart::Identity)) {
        std::swap(a.locks, b.locks);
        std::swap(a.id, b.id);
        std::swap(a.hidden, b.hidden);
        std::swap(a.name, b.name);
        std::swap(a.description, b.description);
    }
    if (Has(flags, SnapshotPart::Owner)) std::swap(a.owner, b.owner);
}

} // namespace

// ---- ShapeData ----

ShapeData::ShapeData(Shape& shape, const Qel::Type::Flag& flags) : m_flags(flags), m_form(&shape)
{
    const ShapeRecord& live = shape.GetRecord();
    CopyCommon(flags, live, m_saved);
    const FormShapeProperties& p = live.shapeProperties;
    FormShapeProperties& s = m_saved.shapeProperties;
    if (Has(flags, SnapshotPart::Placement)) s.transformation = p.transformation;
    if (Has(flags, SnapshotPart::Geometry)) s.geometry = p.geometry;
    if (Has(flags, SnapshotPart::Values)) {
        s.blackWhiteMode = p.blackWhiteMode;
        s.fill = p.fill;
        s.line = p.line;
        s.effects = p.effects;
        m_saved.style = live.style;
    }
    if (Has(flags, SnapshotPart::ThreeD)) {
        s.scene3D = p.scene3D;
        s.sp3D = p.sp3D;
    }
    // The contents are cloned because later text edits may change the live object in place, which
    // a shared handle would follow. A shape without contents leaves the saved handle null, so Swap
    // takes away text that was added after the snapshot.
    if (Has(flags, SnapshotPart::Contents) && live.contents.Get())
        m_saved.contents = Memory::SharePtr<Contents>::Adopt(live.contents->Clone());
}

ShapeData::~ShapeData() = default;

// The exchange is its own inverse. With hidden saved as false and live as true, the first call
// makes the form visible and keeps true in m_saved, and the second call puts true back. Contents
// change places by handle, so after the first call the clone is the live text and the edited text
// waits in the snapshot.
int ShapeData::Swap()
{
    ShapeRecord& live = m_form->GetRecord();
    SwapCommon(m_flags, m_saved, live);
    FormShapeProperties& p = live.shapeProperties;
    FormShapeProperties& s = m_saved.shapeProperties;
    if (Has(m_flags, SnapshotPart::Placement)) SwapTransformation(s.transformation, p.transformation);
    if (Has(m_flags, SnapshotPart::Geometry)) s.geometry.Swap(p.geometry);
    if (Has(m_flags, SnapshotPart::Values)) {
        std::swap(s.blackWhiteMode, p.blackWhiteMode);
        std::swap(s.fill, p.fill);
        std::swap(s.line, p.line);
        std::swap(s.effects, p.effects);
        std::swap(m_saved.style, live.style);
    }
    if (Has(m_flags, SnapshotPart::ThreeD)) {
        std::swap(s.scene3D, p.scene3D);
        std::swap(s.sp3D, p.sp3D);
    }
    if (Has(m_flags, SnapshotPart::Contents)) std::swap(m_saved.contents, live.contents);
    // Dropped before the change is reported, so that whatever reacts to the report finds no render
    // data of the state just exchanged out.
    m_form->SetRenderData(Render::RenderDataPtr());
    m_form->Changed(0, true);
    return 0;
}

void ShapeData::GetBounds(OptRectF& out, const Theme* theme)
{
    DrawnBounds(*m_form, out, theme);
}

void Shape::CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = Memory::SharePtr<Data>::Adopt(std::make_unique<ShapeData>(*this, parts));
}

// ---- GroupData ----

GroupData::GroupData(Group& group, const Qel::Type::Flag& flags) : m_flags(flags), m_form(&group)
{
    const GroupRecord& live = group.GetRecord();
    CopyCommon(flags, live, m_saved);
    if (Has(flags, SnapshotPart::Placement)) {
        m_saved.transformation = live.transformation;
        m_saved.childFrame = live.childFrame;
    }
    // For a group this part is only fill and effects. Bits without a meaning for the group itself,
    // such as Geometry or Contents, still reach its children through childFlags.
    if (Has(flags, SnapshotPart::Values)) {
        m_saved.fill = live.fill;
        m_saved.effects = live.effects;
    }
    if (Has(flags, SnapshotPart::ThreeD)) {
        m_saved.scene3D = live.scene3D;
        m_saved.sp3D = live.sp3D;
    }
    if (Has(flags, SnapshotPart::Children)) {
        // The saved list shares the handles of the same child forms and does not copy them; what
        // changes inside a child is covered by its own snapshot below. Keep leaves the children's
        // ids as they are.
        m_saved.children.AppendRange(IdPolicy::Keep, live.children.begin(), live.children.end());
        // Child snapshots always hold the owner, so that a swapped-back
        // child finds its group again.
        const Qel::Type::Flag childFlags(flags.Word(0) | SnapshotPart::Owner, flags.Word(1));
        const int count = group.GetChildCount();
        for (int i = 0; i < count; ++i) {
            Memory::SharePtr<Form> child;
            group.GetChild(child, i);
            DataPtr snapshot;
            // A null child gets a null snapshot, which Swap passes over.
            if (child.Get()) child->CreateData(snapshot, childFlags);
            m_children.push_back(snapshot);
        }
    }
}

GroupData::~GroupData()
{
    // The child snapshots go first, while m_saved still holds its child handles, because they
    // refer to their forms by plain pointer.
    m_children.clear();
}

int GroupData::Swap()
{
    GroupRecord& live = m_form->GetRecord();
    SwapCommon(m_flags, m_saved, live);
    if (Has(m_flags, SnapshotPart::Placement)) {
        SwapTransformation(m_saved.transformation, live.transformation);
        std::swap(m_saved.childFrame, live.childFrame);
    }
    if (Has(m_flags, SnapshotPart::Values)) {
        std::swap(m_saved.fill, live.fill);
        std::swap(m_saved.effects, live.effects);
    }
    if (Has(m_flags, SnapshotPart::ThreeD)) {
        std::swap(m_saved.scene3D, live.scene3D);
        std::swap(m_saved.sp3D, live.sp3D);
    }
    if (Has(m_flags, SnapshotPart::Children)) {
        // The list is exchanged before the children, so their change reports come when the group
        // has its other list in place. Take a snapshot of children A and B, after which C is
        // added: the first Swap leaves A and B live and keeps C in the saved list, and A and B
        // exchange their own state. C has no snapshot here and returns unchanged with the next
        // Swap.
        m_saved.children.Swap(live.children);
        for (const DataPtr& child : m_children)
            if (child.Get()) child->Swap();
    }
    m_form->Changed(0, true);
    return 0;
}

void GroupData::GetBounds(OptRectF& out, const Theme* theme)
{
    DrawnBounds(*m_form, out, theme);
}

// Also reached through child->CreateData for a nested group, so with the Children bit one call
// takes in the whole subtree.
void Group::CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = Memory::SharePtr<Data>::Adopt(std::make_unique<GroupData>(*this, parts));
}

// ---- FormFactory ----

void FormFactory::Wrap(Memory::SharePtr<Form>& out, const Memory::SharePtr<Form>& form)
{
    out = form;
}

void FormFactory::CreateOfKind(Memory::SharePtr<Form>& out, int)
{
    // The kind is ignored and whatever out held is released, so a caller of the base gets a null
    // handle and must test for it.
    out = Memory::SharePtr<Form>();
}

std::unique_ptr<FormFactory> FormFactory::Create()
{
    return std::make_unique<FormFactory>();
}

} // namespace Qel::Shape
