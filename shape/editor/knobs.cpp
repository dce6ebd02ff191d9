/*
 * Collects the knobs of one form and works out where they stand. The constructor sends the form
 * its visitor, and the Visit method that is called picks the margin and the kinds of knob for that
 * type of form. The knobs keep pointers to the form and its adjust handles, not coordinates, so
 * each GetPosition call reads the current world transform. Frame margins and image sizes are given
 * in pixels and divided by the zoom before they are added to document coordinates.
 */
#include "shape/editor/knobs.h"

#include "shape/core/units.h"
#include "shape/editor/editorengine.h"
#include "shape/form/connection.h"
#include "shape/form/formhelpers.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/guideerror.h"
#include "shape/render/shapegeometry.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace Qel::Shape {

float KnobPixelsToUnits(float pixels, float zoom)
{
    return PixelsToUnits(pixels / (zoom == 0.0f ? 1.0f : zoom));
}

// Ten device pixels cover less of the document as the zoom grows: at zoom 2 they count as 5 pixels
// at 96 dpi before the conversion to units.
float EditorHitTolerance(float zoom)
{
    return KnobPixelsToUnits(10.0f, zoom);
}

namespace Editor {

namespace {

// The local point of a sizing knob on the box (0, 0, w, h).
PointF knobsLocalPoint(int index, float w, float h)
{
    switch (index) {
    case 0:
        return {0, 0};
    case 1:
        return {w / 2, 0};
    case 2:
        return {w, 0};
    case 3:
        return {w, h / 2};
    case 4:
        return {w, h};
    case 5:
        return {w / 2, h};
    case 6:
        return {0, h};
    case 7:
        return {0, h / 2};
    default:
        return {0, 0};
    }
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
float knobsRoundHalfAway(float v)
{
    return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f);
}

// The line and connector presets: line, straight, bent and curved connectors.
bool knobsIsLinePreset(int32_t preset)
{
    return preset >= 100 && preset <= 109;
}

} // namespace

PointF SizeKnob::GetPosition(const KnobViewContext& context) const
{
    if (!form) return {};
    // The rotation knob starts from the top-middle knob; the copy keeps form and margin, so the
    // margin is already in the edge point.
    if (index == 8) {
        SizeKnob top = *this;
        top.index = 1;
        const PointF edge = top.GetPosition(context);
        // The outward angle of the top edge: up, or down when flipped.
        const float angle = SideHandleDirection(1, *form).angle;
        const float zoom = context.zoom == 0.0f ? 1.0f : context.zoom;
        const PointF pixels = UnitsToPixels(edge);
        const float rad = angle * float(M_PI) / 180.0f;
        // The 23 pixels are added after the zoom, so the gap looks the same at every zoom. With
        // zoom 2, origin 0, an edge at pixel (100, 50) and a direction straight up, the device
        // point is (200, 100 - 23 = 77), which goes back to pixel (100, 38.5).
        const float dx = (pixels.x - context.origin.x) * zoom + 23.0f * std::cos(rad);
        const float dy = (pixels.y - context.origin.y) * zoom + 23.0f * std::sin(rad);
        const PointF device{knobsRoundHalfAway(dx), knobsRoundHalfAway(dy)};
        return PixelsToUnitsPoint(
            PointF{device.x / zoom + context.origin.x, device.y / zoom + context.origin.y});
    }
    const Transformation world = GetWorldTransform(*form);
    const float d = KnobPixelsToUnits(float(margin), context.zoom);
    const float w = std::fabs(world.frame.width), h = std::fabs(world.frame.height);
    // The frame grown by d on every side, turned and mirrored as the form.
    Transformation grown = world;
    grown.frame.x -= d;
    grown.frame.y -= d;
    // A negative extent keeps its sign while it grows: width -100 with d = 5 becomes -110. The
    // local point is taken on the positive size, 110, and the transform does any mirroring.
    grown.frame.width = world.frame.width < 0 ? -(w + 2 * d) : w + 2 * d;
    grown.frame.height = world.frame.height < 0 ? -(h + 2 * d) : h + 2 * d;
    return LocalToWorldPoint(grown, knobsLocalPoint(index, w + 2 * d, h + 2 * d));
}

PointF AdjustKnob::GetPosition() const
{
    if (!form) return {};
    const Transformation world = GetWorldTransform(*form);
    // Worked out before the handle because it is the answer for a form that is no shape, for a
    // missing handle and for both caught exceptions.
    const PointF centre = OptRectF::Center(world.frame.Normalized());
    auto* shape = dynamic_cast<Shape*>(form);
    if (!shape || !handle) return centre;
    try {
        PointF at;
        AdjustHandleWorldPosition(at, *shape, *handle, world);
        return at;
    } catch (const GuideError&) {
        // A geometry whose formulas cannot be evaluated has its handle in the
        // middle.
        return centre;
    } catch (const std::bad_alloc&) {
        return centre;
    }
}

Knobs::Knobs(const Memory::SharePtr<Form>& form, void* owner) : m_form(form), m_owner(owner)
{
    if (form.IsEmpty())
        throw std::invalid_argument("form 이 Null 입니다. 정상적으로 Knob를 수집할 수 없습니다.");
    m_sizeKnobs.reserve(20);
    // Calls back into one of the Visit methods below, which fills the lists. The null test has to
    // come first, and the member defaults (margin 0, line mode 0) are already in place for visits
    // that do not set them.
    form->Accept(*this);
}

Knobs::~Knobs() = default;

// The margin is copied into each knob here, so a Visit method that wants another margin must set
// m_margin before this call.
void Knobs::MakeSizeKnobs(Form* form, bool rotation)
{
    m_sizeKnobs.clear();
    for (int i = 0; i < (rotation ? 9 : 8); ++i)
        m_sizeKnobs.push_back(Memory::SharePtr<SizeKnob>::Adopt(
            std::make_unique<SizeKnob>(SizeKnob{i, form, m_margin, true, nullptr})));
    m_lineMode = 0;
}

void Knobs::MakeLineKnobs(Form* form, Form* connection)
{
    m_sizeKnobs.clear();
    // All eight knobs are made, so an index means the same corner as on a box, but only 0 and 4,
    // the two opposite corners where a line ends, are active.
    for (int i = 0; i < 8; ++i)
        m_sizeKnobs.push_back(Memory::SharePtr<SizeKnob>::Adopt(
            std::make_unique<SizeKnob>(SizeKnob{i, form, m_margin, i == 0 || i == 4, connection})));
    m_lineMode = 1;
}

void Knobs::MakeAdjustKnobs(Shape* shape, bool shapeKnob)
{
    m_adjustKnobs.clear();
    ShapeGeometry& geometry = shape->GetEffectiveGeometry();
    if (geometry.adjustHandles.IsEmpty()) return;
    // Each knob points at an element inside the geometry's own handle list, so it is usable only
    // while that list stays in place and unchanged.
    for (size_t i = 0; i < geometry.adjustHandles->GetCount(); ++i)
        m_adjustKnobs.push_back(Memory::SharePtr<AdjustKnob>::Adopt(
            std::make_unique<AdjustKnob>(AdjustKnob{shape, &geometry.adjustHandles->GetAt(i), shapeKnob})));
}

void Knobs::VisitForm(Form* form)
{
    m_visited = form;
    MakeSizeKnobs(form, true);
}

void Knobs::VisitGroup(Group* group)
{
    m_margin = 8;
    m_visited = group;
    m_group = group;
    MakeSizeKnobs(group, true);
}

void Knobs::VisitShapeLike(Shape* shape)
{
    m_visited = shape;
    if (knobsIsLinePreset(shape->GetEffectiveGeometry().presetType))
        MakeLineKnobs(shape, nullptr);
    else
        MakeSizeKnobs(shape, true);
    // The lock holds back the adjust knobs only; the sizing or line knobs are made either way.
    if (!shape->IsLocked(LockNoAdjustHandles)) MakeAdjustKnobs(shape, true);
}

void Knobs::VisitShape(Shape* shape)
{
    VisitShapeLike(shape);
}

void Knobs::VisitConnection(Connection* connection)
{
    m_visited = connection;
    m_connection = connection;
    MakeLineKnobs(connection, connection);
    MakeAdjustKnobs(connection, false);
}

void Knobs::VisitPicture(Picture* picture)
{
    VisitShapeLike(picture);
    m_picture = picture;
}

void Knobs::VisitGraphicFrame(GraphicFrame* frame)
{
    EditorEngine::Instance();
    m_margin = 5;
    m_visited = frame;
    m_graphicFrame = frame;
    MakeSizeKnobs(frame, false);
}

void Knobs::VisitWidget(Form* widget)
{
    m_visited = widget;
    MakeSizeKnobs(widget, false);
}

OptRectF Knobs::GetBounds(const KnobViewContext& context, bool cropMode) const
{
    OptRectF bounds;
    if (m_form.IsEmpty()) return bounds;
    m_form->GetDrawnBounds(bounds, nullptr, Qel::Type::Flag());
    const float side = KnobPixelsToUnits(
        float(EditorEngine::Instance()->GetHandleImageWidth(cropMode ? 11 : 0)), context.zoom);
    auto addSquare = [&](PointF p) {
        // A square centred on the point: side 8 around (100, 50) runs from (96, 46) to (104, 54).
        // Inactive knobs are counted too.
        OptRectF::Unite(bounds, OptRectF{1, p.x - side / 2, p.y - side / 2, side, side});
    };
    for (const auto& knob : m_sizeKnobs)
        addSquare(knob->GetPosition(context));
    for (const auto& knob : m_adjustKnobs)
        addSquare(knob->GetPosition());
    return bounds;
}

} // namespace Editor
} // namespace Qel::Shape
