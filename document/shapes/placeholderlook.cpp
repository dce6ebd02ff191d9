// The look a placeholder inherits: fill, line, effects, 3-D scene and shape,
// style and geometry, from its own form first, then up the chain of parent
// placeholders.
#include "document/shapes/placeholder.h"

#include <cmath>

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/slideimage.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "shape/form/formdata.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/pathmodel.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"

#include <stdexcept>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// Null both for a missing owner and for an owner whose library form is not a library shape, so
// callers need one test for the two cases.
Shape* OwnerShape(CZorPlaceholder* owner)
{
    return owner ? AsLibraryShape(owner->GetLibraryForm()) : nullptr;
}

// The parent placeholder's library shape with the parent's render reference.
struct ParentLook
{
    CZorPlaceholder* placeholder = nullptr;
    // May be null even where placeholder is set, because the parent's form need not be a library
    // shape; the queries below therefore test this field, which also covers having no parent. Both
    // pointers are borrowed and looked up again for each query.
    Shape* shape = nullptr;
};

ParentLook ParentOf(CZorPlaceholder* owner)
{
    ParentLook look;
    look.placeholder = owner ? owner->GetParentPlaceholder() : nullptr;
    look.shape = look.placeholder ? AsLibraryShape(look.placeholder->GetLibraryForm()) : nullptr;
    return look;
}

} // namespace

// The walk stops at the first mode that is not BlackWhiteUnset. An explicit BlackWhiteAuto counts
// as set and hides whatever the parent holds, while a chain with no answer also ends in
// BlackWhiteAuto, so the caller never has to handle BlackWhiteUnset.
BlackWhiteMode CZorRenderRef::GetBlackWhiteMode()
{
    Shape* shape = OwnerShape(m_owner);
    if (!shape) return BlackWhiteAuto;
    const BlackWhiteMode own = shape->GetShapeProperties().blackWhiteMode;
    if (own != BlackWhiteUnset) return own;
    const ParentLook parent = ParentOf(m_owner);
    if (parent.shape && parent.shape->GetRecord().renderSource)
        return parent.shape->GetRecord().renderSource->GetBlackWhiteMode();
    return BlackWhiteAuto;
}

void CZorRenderRef::GetFill(Qel::Memory::UniquePtr<Brush>& out, const Qel::Memory::UniquePtr<Brush>& own,
                            const Qel::Memory::UniquePtr<Style>& style)
{
    // Assigned before any test, so each early return below leaves the caller with the own fill,
    // which may be empty.
    out = own;
    // A fill reference in the style outranks the parent placeholder: the own value goes back as it
    // is and the chain is not asked.
    if (!m_owner || (style.Get() && style->GetFillRef())) return;
    const ParentLook parent = ParentOf(m_owner);
    if (!parent.shape) return;
    // Starts from the parent's own fill so that a parent without a render source still contributes
    // one. With a source, the call below replaces it by the parent's resolved fill. Example: slide
    // and layout set no fill and the master does; the slide asks the layout's source, that asks
    // the master's, which has no parent and returns its own, and the value passes back down
    // unchanged.
    Qel::Memory::UniquePtr<Brush> inherited = parent.shape->GetShapeProperties().fill;
    if (RenderRef* ref = parent.shape->GetRecord().renderSource)
        ref->GetFill(inherited, parent.shape->GetShapeProperties().fill, parent.shape->GetStyle());
    if (!inherited.Get()) return;
    if (!own.Get()) {
        out = inherited;
        return;
    }
    // Both sides have a fill, so they are combined. The merge works on a clone because the own
    // fill still belongs to the shape and must not take on inherited values; if cloning yields
    // nothing, the own fill already in out stands.
    std::unique_ptr<Brush> merged = own->Clone();
    if (!merged) return;
    merged->InheritFrom(*inherited);
    out = Qel::Memory::UniquePtr<Brush>::Adopt(std::move(merged));
}

void CZorRenderRef::GetLine(Qel::Memory::UniquePtr<Pen>& out, const Qel::Memory::UniquePtr<Pen>& own,
                            const Qel::Memory::UniquePtr<Style>& style)
{
    // Same course as GetFill, with the style's line reference as the one that cuts off the parent.
    out = own;
    if (!m_owner || (style.Get() && style->GetLineRef())) return;
    const ParentLook parent = ParentOf(m_owner);
    if (!parent.shape) return;
    Qel::Memory::UniquePtr<Pen> inherited = parent.shape->GetShapeProperties().line;
    if (RenderRef* ref = parent.shape->GetRecord().renderSource)
        ref->GetLine(inherited, parent.shape->GetShapeProperties().line, parent.shape->GetStyle());
    if (!inherited.Get()) return;
    if (!own.Get()) {
        out = inherited;
        return;
    }
    std::unique_ptr<Pen> merged = Pen::Clone(own.Get());
    if (!merged) return;
    // The call runs from parent to child here, the reverse of the fill's InheritFrom: the
    // inherited pen is the source and the clone is what changes.
    inherited->ApplyAsParentTo(*merged);
    out = Qel::Memory::UniquePtr<Pen>::Adopt(std::move(merged));
}

namespace {

// The first set value up the chain: the own value when there is no owner, the
// style has an effect reference or the value is set; else the parent's answer.
template <class T, class Getter>
void FirstSetUpTheChain(CZorPlaceholder* owner, Qel::Memory::UniquePtr<T>& out,
                        const Qel::Memory::UniquePtr<T>& own, const Qel::Memory::UniquePtr<Style>& style,
                        Getter ownOf,
                        void (RenderRef::*ask)(Qel::Memory::UniquePtr<T>&, const Qel::Memory::UniquePtr<T>&,
                                               const Qel::Memory::UniquePtr<Style>&))
{
    out = own;
    // The effect reference governs all three users of this template, so it also keeps the parent's
    // 3-D scene and shape values out. Unlike fill and line nothing is merged: a value that is set
    // is taken whole and ends the search.
    if (!owner || (style.Get() && style->GetEffectRef()) || own.Get()) return;
    const ParentLook parent = ParentOf(owner);
    if (!parent.shape) return;
    const Qel::Memory::UniquePtr<T>& parentOwn = ownOf(*parent.shape);
    if (RenderRef* ref = parent.shape->GetRecord().renderSource)
        (ref->*ask)(out, parentOwn, parent.shape->GetStyle());
    else
        out = parentOwn;
}

} // namespace

void CZorRenderRef::GetEffects(Qel::Memory::UniquePtr<Effects>& out,
                               const Qel::Memory::UniquePtr<Effects>& own,
                               const Qel::Memory::UniquePtr<Style>& style)
{
    // The member pointer names the base class method, but the call through it is still virtual, so
    // the parent's source runs its own override and carries the search one level further up.
    FirstSetUpTheChain<Effects>(
        m_owner, out, own, style,
        [](Shape& s) -> const Qel::Memory::UniquePtr<Effects>& { return s.GetShapeProperties().effects; },
        &RenderRef::GetEffects);
}

void CZorRenderRef::GetScene3D(Qel::Memory::UniquePtr<Scene3D>& out,
                               const Qel::Memory::UniquePtr<Scene3D>& own,
                               const Qel::Memory::UniquePtr<Style>& style)
{
    FirstSetUpTheChain<Scene3D>(
        m_owner, out, own, style,
        [](Shape& s) -> const Qel::Memory::UniquePtr<Scene3D>& { return s.GetShapeProperties().scene3D; },
        &RenderRef::GetScene3D);
}

void CZorRenderRef::GetSp3D(Qel::Memory::UniquePtr<Sp3D>& out, const Qel::Memory::UniquePtr<Sp3D>& own,
                            const Qel::Memory::UniquePtr<Style>& style)
{
    FirstSetUpTheChain<Sp3D>(
        m_owner, out, own, style,
        [](Shape& s) -> const Qel::Memory::UniquePtr<Sp3D>& { return s.GetShapeProperties().sp3D; },
        &RenderRef::GetSp3D);
}

void CZorRenderRef::GetStyle(Qel::Memory::UniquePtr<Style>& out, const Qel::Memory::UniquePtr<Style>& own)
{
    out = own;
    // A style is inherited whole or not at all; an own style, whatever references it holds, hides
    // the parent's.
    if (!m_owner || own.Get()) return;
    const ParentLook parent = ParentOf(m_owner);
    if (!parent.shape) return;
    if (RenderRef* ref = parent.shape->GetRecord().renderSource)
        ref->GetStyle(out, parent.shape->GetStyle());
    else
        out = parent.shape->GetStyle();
}

namespace {

const char kNoGeometry[] =
    "Geometry\xeb\xa5\xbc \xec\x82\xac\xec\x9a\xa9\xed\x95\x98\xec\xa7\x80 "
    "\xec\x95\x8a\xeb\x8a\x94 \xeb\x8f\x84\xed\x98\x95\xec\x97\x90\xec\x84\x9c "
    "\xed\x98\xb8\xec\xb6\x9c\xed\x95\x98\xec\xa7\x80 \xeb\xa7\x90\xec\x95\x84\xec\x95\xbc "
    "\xed\x95\x9c\xeb\x8b\xa4.";

} // namespace

ShapeGeometry* CZorRenderRef::GetGeometry()
{
    Shape* shape = OwnerShape(m_owner);
    if (!shape) throw std::invalid_argument(kNoGeometry);
    ShapeGeometry& own = shape->GetShapeProperties().geometry;
    // A path list is what marks geometry as the shape's own; without one, the other values in the
    // own geometry are passed over as well.
    if (own.pathList.Get()) return &own;
    const ParentLook parent = ParentOf(m_owner);
    if (!parent.shape) return nullptr;
    // Points at geometry the parent's shape hands out by reference, not at a copy: the caller must
    // not free it, and a write through it would reach the parent.
    return &parent.shape->GetEffectiveGeometry();
}

PathList* CZorRenderRef::GetPathList()
{
    ShapeGeometry* geometry = GetGeometry();
    // Null when neither the owner nor a parent supplies geometry, and also when the geometry found
    // has no path list.
    return geometry ? geometry->pathList.Get() : nullptr;
}
