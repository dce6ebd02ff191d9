/*
 * Builds the list of show shapes for a page, answers searches in it, and converts between document
 * units, page pixels and device pixels. BuildRuzuShapeContainer numbers the forms in drawing
 * order, marks master and animated shapes, and from these marks finds where the dynamic layer
 * starts. The container owns its shapes; the searches return borrowed pointers, which HoldsShape
 * can check later against the container's serial number.
 */
#include "ruzu/render/ruzushapecontainer.h"

#include "animation/engine/shapeanimationcatalog.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkinfo.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzuhittest.h"
#include "shape/core/optrect.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"

#include <atomic>
#include <cmath>

namespace Stsa {

// Shared by the bounds measured here and the picture drawn in CZorRuzuShape, so that the two
// agree.
Qel::Type::Flag RuzuShapeDrawFlags()
{
    return Qel::Type::Flag(0x20E00, 0x20);
}

namespace RuzuShapeContainerImpl {

// Atomic: a container made on any thread gets a number of its own.
std::atomic<uint64_t> g_nextSerial{1};

} // namespace RuzuShapeContainerImpl

// fetch_add returns the value before the increment, so the first container gets 1.
CZorRuzuShapeContainer::CZorRuzuShapeContainer() : m_serial(RuzuShapeContainerImpl::g_nextSerial.fetch_add(1))
{}

CZorRuzuShapeContainer::~CZorRuzuShapeContainer() = default;

CZorRuzuShape* CZorRuzuShapeContainer::AddShape(std::unique_ptr<CZorRuzuShape> shape)
{
    if (!shape) return nullptr;
    // The vector holds pointers, so a shape keeps its address when the vector grows.
    m_shapes.push_back(std::move(shape));
    return m_shapes.back().get();
}

CZorRuzuShape* CZorRuzuShapeContainer::GetAt(int index) const
{
    return index >= 0 && size_t(index) < m_shapes.size() ? m_shapes[size_t(index)].get() : nullptr;
}

bool CZorRuzuShapeContainer::IsInDynamicLayer(const CZorRuzuShape& shape) const
{
    // Shapes above the first dynamic one join its layer to keep the stacking order: with the first
    // at 3, shapes 3, 4 and 5 are in and 1 and 2 are not. The second test catches a lower shape
    // that turned dynamic after the container was built.
    return shape.GetSequenceNumber() >= m_firstDynamic || shape.IsDynamicShape();
}

bool CZorRuzuShapeContainer::ContainsShape(const CZorRuzuShape* shape) const
{
    // Compares addresses only and never reads through the pointer, so it can be asked about a
    // shape that is already gone.
    for (const std::unique_ptr<CZorRuzuShape>& s : m_shapes)
        if (s.get() == shape) return true;
    return false;
}

namespace {

bool HoldsMember(const CZorRuzuShape& group, const CZorRuzuShape* shape)
{
    for (int i = 0; i < group.GetChildCount(); ++i) {
        const CZorRuzuShape* child = group.GetChild(i);
        if (child == shape || (child && HoldsMember(*child, shape))) return true;
    }
    return false;
}

} // namespace

CZorRuzuShape* CZorRuzuShapeContainer::TopLevelOf(const CZorRuzuShape* shape) const
{
    if (!shape) return nullptr;
    // Returns the shape itself when it is at top level, else the outermost group that holds it at
    // any depth.
    for (const std::unique_ptr<CZorRuzuShape>& s : m_shapes)
        if (s.get() == shape || HoldsMember(*s, shape)) return s.get();
    return nullptr;
}

bool CZorRuzuShapeContainer::HoldsShape(const CZorRuzuShape* shape, uint64_t serial) const
{
    // The serial is needed because a shape of a newer container may lie at the address of an old
    // one. Members of groups are not found here, only top-level shapes.
    return shape && serial == m_serial && ContainsShape(shape);
}

IAnimationShape* CZorRuzuShapeContainer::FindShape(int shapeId, int animatedOnly)
{
    // The first match in drawing order, a member of a group included; a
    // layout or master shape is passed over.
    for (const std::unique_ptr<CZorRuzuShape>& shape : m_shapes) {
        // The animated mark is read from the top-level shape, so a member of an animated group is
        // found although it has no mark itself.
        if (!shape || (animatedOnly && !shape->IsAnimated()) || !shape->GetForm()) continue;
        CZorRuzuShape* found = shape->FindById(shapeId);
        // A match on a master shape does not end the search; a later slide shape with the same id
        // can still be returned.
        if (found && !shape->IsMasterShape()) return found;
    }
    return nullptr;
}

int CZorRuzuShapeContainer::CountTextShapes() const
{
    int count = 0;
    // Text inside a group's members is not counted, since HasAnimatableText looks at the form's
    // own text.
    for (const std::unique_ptr<CZorRuzuShape>& shape : m_shapes)
        if (shape && shape->HasAnimatableText()) ++count;
    return count;
}

bool EventStartsHidden(const AnimationEvent& event)
{
    // The event's own class decides first. An effect the catalog does not know, or has no record
    // for, counts as starting visible.
    int effectClass = 0;
    if (event.property.GetEffectClass(&effectClass) && effectClass == 1) return true;
    // What the catalog's record of the effect says: an entrance starts with
    // its shape hidden.
    IShapeAnimation* animation = CShapeAnimationCatalog::Instance()->Find(event.animationId);
    ShapeAnimationInfo info;
    return animation && animation->GetInfo(&info) &&
           (info.options.words[AnimationOptionBlock::kClassMask] & 0x10) != 0;
}

std::unique_ptr<CZorRuzuShapeContainer> BuildRuzuShapeContainer(CZorRuzuPage* page)
{
    CZorSlidePage* slide = page ? page->GetSlide() : nullptr;
    if (!slide) return nullptr;
    slide->EnsureLoaded();
    auto container = std::make_unique<CZorRuzuShapeContainer>();
    // Null when there is no timeline or it is of another type; then no shape is marked animated.
    const auto* timeline = dynamic_cast<const AnimationTimeline*>(slide->GetTimeline());
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    std::unique_ptr<Qel::Shape::Forms> forms = slide->GetDrawForms();
    const Qel::Shape::Forms& own = slide->GetContent().GetForms();
    int next = 1;
    int firstDynamic = 0;
    for (const Qel::Shape::Forms::FormPtr& form : *forms) {
        // A missing form still uses up a number, so numbers follow the form list and not the
        // container: with the second of three forms missing, the shapes have numbers 1 and 3 at
        // indexes 0 and 1.
        const int number = next++;
        if (!form.Get()) continue;
        auto shape = std::make_unique<CZorRuzuShape>(form);
        Qel::Shape::OptRectF bounds;
        form->GetDrawnBounds(bounds, theme.Get(), RuzuShapeDrawFlags());
        shape->SetStartBounds(UnitsRectToPageRect(bounds));
        shape->SetVisible(1);
        // The drawn forms include ones that are not the slide's own; those count as master shapes
        // and are not looked up in the timeline.
        const bool master = !own.Contains(form);
        shape->SetMasterShape(master ? 1 : 0);
        if (const AnimationEvent* first =
                timeline && !master ? timeline->FindEventOfShape(int(form->GetId())) : nullptr) {
            shape->SetAnimated(1);
            // A shape that first enters waits hidden for its effect.
            if (EventStartsHidden(*first)) shape->SetVisible(0);
        }
        shape->SetSequenceNumber(number);
        // IsDynamicShape reads the master and animated marks, so both have to be set before this.
        if (!firstDynamic && shape->IsDynamicShape()) firstDynamic = number;
        shape->BuildChildren();
        container->AddShape(std::move(shape));
    }
    // Without a dynamic shape the limit is one past the last number, 6 for five forms, which no
    // shape reaches.
    container->SetFirstDynamicNumber(firstDynamic >= 1 ? firstDynamic : next);
    return container;
}

float PixelsToRuzuUnits(float pixels, float zoom)
{
    const float resolution = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    // If an inch had 1440 units, 30 pixels at zoom 2 would give 1440 * 15 / 96 = 225.
    // UnitsToDevicePixels goes the other way.
    return zoom != 0.0f ? resolution * (pixels / zoom) / 96.0f : 0.0f;
}

int UnitsToDevicePixels(float units, float zoom)
{
    const float resolution = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    return int(std::lround(double(units) * 96.0 / double(resolution) * double(zoom)));
}

int ScaleAndRound(int value, float factor)
{
    // Halves round away from zero: 5 * 0.5 gives 3, and -5 * 0.5 gives -3.
    return int(std::lround(float(value) * factor));
}

RECT UnitsRectToPageRect(const Qel::Shape::OptRectF& rect)
{
    if (!rect.valid) return RECT{};
    const double k = 96.0 / double(Qel::Shape::ShapeEngine::Instance()->unitsPerInch);
    const double x = double(rect.x) * k, y = double(rect.y) * k;
    const double w = double(rect.width) * k, h = double(rect.height) * k;
    // A single NaN or infinity makes the sum non-finite, so one test covers all four values. The
    // limit of 1e8 keeps the rounded results within a 32-bit LONG.
    if (!std::isfinite(x + y + w + h) || std::fabs(x) + std::fabs(w) > 1e8 ||
        std::fabs(y) + std::fabs(h) > 1e8)
        return RECT{};
    // The far edges round up so that the end of the form is not cut off: x 10.4 with width 20.2
    // gives left 10 and right 31.
    return RECT{LONG(std::lround(x)), LONG(std::lround(y)), LONG(std::ceil(x + w)), LONG(std::ceil(y + h))};
}

RECT PageRectToDeviceRect(const RECT& rect, float originX, float originY, float zoom)
{
    const LONG x = LONG(std::lround(zoom * (float(rect.left) + originX)));
    const LONG y = LONG(std::lround(zoom * (float(rect.top) + originY)));
    // The size is rounded apart from the position, so a moving shape does not change size by a
    // pixel. At zoom 1.5, left 1 and right 4 give x 2 and width 5 with origin 0, and the width
    // stays 5 at any position.
    const LONG w = LONG(std::lround(zoom * float(rect.right - rect.left)));
    const LONG h = LONG(std::lround(zoom * float(rect.bottom - rect.top)));
    return RECT{x, y, x + w, y + h};
}

POINT DevicePointToPagePoint(const POINT& point, float originX, float originY, float zoom)
{
    if (zoom == 0.0f) return POINT{};
    // Undoes PageRectToDeviceRect in reverse order, zoom first and then origin: 30 at zoom 2 with
    // origin 5 gives 10.
    return POINT{LONG(std::lround(float(point.x) / zoom - originX)),
                 LONG(std::lround(float(point.y) / zoom - originY))};
}

void RuzuShapeContainerDelete::operator()(CZorRuzuShapeContainer* shapes) const
{
    // Deleting needs the complete class, so code that only has its declaration can destroy a
    // container through this operator.
    std::default_delete<CZorRuzuShapeContainer>()(shapes);
}

} // namespace Stsa
