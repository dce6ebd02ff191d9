// Qel::Shape::Group: the form that holds other forms. It places its children
// through its own transformation and a child frame (the rectangle of the
// children's coordinate space its frame shows), carries the fill that
// children with a group fill paint with, and its own effects, 3-D values,
// locks and name. It answers for its whole subtree: its drawn bounds are its
// children's, a hit on a child is a hit on the group, a change travels down
// to the children and up to the owner.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/core/colormap.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/style/brush.h"
#include "shape/style/effectgroups.h"
#include "shape/style/effectlist.h"
#include "shape/style/scene3d.h"
#include "shape/style/transformation.h"

#include <memory>

namespace Qel::Shape {

// The state of a group; copied and swapped by undo snapshots.
struct GroupRecord
{
    GroupRecord();
    // A copy shares the values and clones the children (see Forms).
    GroupRecord(const GroupRecord& other) = default;
    GroupRecord& operator=(const GroupRecord& other) = default;

    // Locks, id, hidden flag, name, description, transformation, child
    // frame, black-and-white mode, fill, effects and children (form by form)
    // equal; the owner and the 3-D values take no part.
    bool operator==(const GroupRecord& other) const;
    bool operator!=(const GroupRecord& other) const { return !(*this == other); }

    Qel::Type::Flag locks;
    uint32_t id = 0;
    bool hidden = false;
    CQelStringW name;
    CQelStringW description;
    Form* owner = nullptr; // not owned
    Transformation transformation;
    OptRectF childFrame;
    BlackWhiteMode blackWhiteMode = BlackWhiteUnset;
    Memory::UniquePtr<Brush> fill;
    Memory::UniquePtr<Effects> effects;
    Memory::UniquePtr<Scene3D> scene3D;
    Memory::UniquePtr<Sp3D> sp3D;
    Forms children{false};
};

// Both empty, the same record or equal records.
bool GroupRecordsEqual(const GroupRecord* a, const GroupRecord* b);

// What the group's effect layers were made from (document units), and the
// layers themselves. GetDrawnBounds keeps the rectangles until the group
// changes; a drawing uses a fresh record and keeps nothing.
struct GroupEffectCache
{
    // Effects released, rectangles invalid, images released.
    void Reset();
    void Clear() { Reset(); }

    Memory::UniquePtr<Effects> effects;
    OptRectF contentBounds;
    OptRectF glowBaseBounds;
    OptRectF glowExtents;
    OptRectF shadowExtents; // of the outer shadow and the reflection
    Render::CachedRenderImagePtr sourceImage;
    Render::CachedRenderImagePtr glowLayer;
    Render::CachedRenderImagePtr shadowLayer;
};

class Group : public Form
{
public:
    // One inch square at the origin, the child frame the same, no values,
    // no children.
    Group();
    // A copy: the values shared, the children cloned (connectors attached to
    // the cloned forms) and owned by the copy.
    Group(const Group& other);
    Group& operator=(const Group&) = delete;
    ~Group() override;

    [[nodiscard]] static std::unique_ptr<Group> CreateGroup();

    // Drawable
    BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(BlackWhiteMode mode) override;
    void Draw(Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(OptRectF& out) const override { out = m_record->childFrame; }
    void SetChildFrame(const OptRectF& frame) override;
    const Transformation& GetTransform() const override { return m_record->transformation; }
    // Drops the caches of the group and every child (the cached images too
    // unless the group only moves), stores the transformation under the
    // locks and lays the text of the tree out again.
    void SetTransform(const Transformation& transformation) override;
    void SetTransformationSource(TransformationRef*) override {}

    // Form
    bool Equals(const Form& other) const override;
    [[nodiscard]] std::unique_ptr<Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override { return m_record->id; }
    void SetId(uint32_t id) override { m_record->id = id; }
    bool IsHidden() const override { return m_record->hidden; }
    void SetHidden(bool hidden) override { m_record->hidden = hidden; }
    // Makes a default name when the group has none: the catalog's group
    // name, a space and the id minus one.
    const CQelStringW& GetName() override;
    void SetName(const CQelStringW& name) override { m_record->name = name; }
    const CQelStringW& GetDescription() const override { return m_record->description; }
    void SetDescription(const CQelStringW& description) override { m_record->description = description; }
    int GetChildCount() const override { return m_record->children.GetCount(); }
    void GetChild(Memory::SharePtr<Form>& out, int index) const override;
    // Refused for an empty child or one locked against grouping (lock 8).
    void AppendChild(const Memory::SharePtr<Form>& child) override;
    void InsertChild(int index, const Memory::SharePtr<Form>& child) override;
    void RemoveChild(Memory::SharePtr<Form>& out, int index) override;
    Form* GetOwner() override { return m_record->owner; }
    const Form* GetOwner() const override { return m_record->owner; }
    void SetOwner(Form* owner) override { m_record->owner = owner; }
    void ExportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void ImportProperties(Property::PropertyBag& bag, const Theme* theme) override;
    void CreateData(Memory::SharePtr<Data>& out, const Qel::Type::Flag& parts) override;
    void Accept(Visitor& visitor) override;
    bool HitTestOutline(Surface& surface, const PointF& point, float tolerance) override;
    bool HitTest(Surface& surface, const PointF& point, bool withFill) override;
    void* GetExtension() override { return nullptr; }
    void Changed(int fromChild, bool dropAll) override;

    // The fill children with a group fill paint with, and the group's own
    // effects and 3-D values. SetFill and SetEffects report the change.
    const Memory::UniquePtr<Brush>& GetFill() const { return m_record->fill; }
    void SetFill(const Memory::UniquePtr<Brush>& fill);
    const Memory::UniquePtr<Effects>& GetEffects() const { return m_record->effects; }
    void SetEffects(const Memory::UniquePtr<Effects>& effects);
    const Memory::UniquePtr<Scene3D>& GetScene3D() const { return m_record->scene3D; }
    const Memory::UniquePtr<Sp3D>& GetSp3D() const { return m_record->sp3D; }

    GroupRecord& GetRecord() { return *m_record; }
    const GroupRecord& GetRecord() const { return *m_record; }
    Forms& GetChildren() { return m_record->children; }
    GroupEffectCache& GetEffectCache() { return m_effectCache; }

    // The union of the children's drawn bounds under draw flags 0 (kept
    // until the group changes), 0xc (no glow, no shadow layers) and 0x8 (no
    // shadow layers); the last two are taken from the record when it holds
    // them.
    OptRectF GroupChildrenBounds(const Theme* theme);
    OptRectF GroupContentBounds(const Theme* theme, GroupEffectCache& record);
    OptRectF GroupGlowBaseBounds(const Theme* theme, GroupEffectCache& record);
    // Every child's Draw, first child first.
    void DrawGroupChildren(Surface& surface, const Qel::Type::Flag& flags);

private:
    std::unique_ptr<GroupRecord> m_record;
    OptRectF m_drawnBounds;
    GroupEffectCache m_effectCache;
};

// Union of the drawn bounds of every child of the form under the flags.
OptRectF UniteFormBounds(Form& form, const Theme* theme, const Qel::Type::Flag& flags);

// The steps of a group's drawing with effects (groupdraw.cpp).
// The children drawn into an offscreen image covering the glow-base bounds
// with a device pixel of margin; its offset is relative to the content
// bounds' device origin.
Render::CachedRenderImagePtr RenderGroupToImage(Group& group, Surface& surface, const OptRectF& content,
                                                const Qel::Type::Flag& flags);
// Draws the group's shadow and reflection layer and its glow layer made from
// the source image into the destination (device pixels; invalid: the
// content's own device rectangle).
void DrawGroupEffectLayers(const Memory::UniquePtr<Effects>& effects, GroupEffectCache& record,
                           Surface& surface, const OptRectF& content, const OptRectF& base,
                           const Render::CachedRenderImagePtr& source, const Qel::Type::Flag& flags,
                           ColorOutputMode colorMode, const OptRect& destination);
Render::CachedRenderImagePtr RenderGroupGlowLayer(GroupEffectCache& record, Surface& surface,
                                                  ColorOutputMode colorMode);
Render::CachedRenderImagePtr RenderGroupShadowLayer(GroupEffectCache& record, Surface& surface,
                                                    ColorOutputMode colorMode);
// What the group's drawing covers beyond the children under the flags.
OptRectF GetGroupEffectExtents(GroupEffectCache& record, const Memory::UniquePtr<Effects>& effects,
                               const OptRectF& base, const OptRectF& content, uint32_t flags);
OptRectF GroupGlowExtents(GroupEffectCache& record);
OptRectF GroupShadowExtents(GroupEffectCache& record);

} // namespace Qel::Shape
