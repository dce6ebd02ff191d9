// The selection handles (knobs) of one selected form: eight sizing knobs on
// the corners and edge midpoints of its frame and a rotation knob above the
// top edge, the adjust knobs of its geometry's handles, and for lines and
// connectors only the two end knobs. Knob positions are worked out from the
// form's current placement each time they are asked for, so a knob set
// follows its form without being rebuilt.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/type/uncopyable.h"
#include "shape/core/optrect.h"
#include "shape/core/points.h"
#include "shape/form/form.h"

#include <memory>
#include <vector>

namespace Qel::Shape {

class Adjust;
class Surface;

// The view values knob geometry takes: the surface handed to drawn-bounds
// queries, the view origin in 96-dpi pixels and the zoom (0 counts as 1).
struct KnobViewContext
{
    Surface* surface = nullptr;
    PointF origin;
    float zoom = 1.0f;
};

// Screen pixels in document units at a zoom: pixels / zoom x resolution / 96.
float KnobPixelsToUnits(float pixels, float zoom);
// The editor's hit tolerance: 10 device pixels in document units.
float EditorHitTolerance(float zoom);

namespace Editor {

class Knobs;

struct SizeKnob
{
    int index = 0; // 0 top-left, then clockwise to 7 left-middle; 8 rotation
    Form* form = nullptr;
    int margin = 0; // pixels the knobs stand outside the frame
    bool active = true;
    Form* connection = nullptr;

    // In document units.
    PointF GetPosition(const KnobViewContext& context) const;
};

struct AdjustKnob
{
    Form* form = nullptr;
    Adjust* handle = nullptr;
    bool shapeKnob = true; // false for a connection's knobs

    // The handle's point for the geometry's current guide values on the
    // page; the centre of the form's frame when it cannot be evaluated.
    PointF GetPosition() const;
};

class Knobs final : public Visitor, Qel::Type::Uncopyable
{
public:
    // Collects the knobs of the form; std::invalid_argument for a null form.
    Knobs(const Memory::SharePtr<Form>& form, void* owner);
    ~Knobs() override;

    void VisitForm(Form* form) override;
    void VisitGroup(Group* group) override;
    void VisitShape(Shape* shape) override;
    void VisitConnection(Connection* connection) override;
    void VisitPicture(Picture* picture) override;
    void VisitGraphicFrame(GraphicFrame* frame) override;
    void VisitWidget(Form* widget) override;

    // The form's drawn bounds united with a handle image's square around
    // every knob (the square is empty without handle images).
    OptRectF GetBounds(const KnobViewContext& context, bool cropMode) const;

    const Memory::SharePtr<Form>& GetForm() const { return m_form; }
    void* GetOwner() const { return m_owner; }
    const std::vector<Memory::SharePtr<SizeKnob>>& GetSizeKnobs() const { return m_sizeKnobs; }
    const std::vector<Memory::SharePtr<AdjustKnob>>& GetAdjustKnobs() const { return m_adjustKnobs; }
    int GetMargin() const { return m_margin; }
    int GetLineMode() const { return m_lineMode; }

private:
    void MakeSizeKnobs(Form* form, bool rotation);
    void MakeLineKnobs(Form* form, Form* connection);
    void MakeAdjustKnobs(Shape* shape, bool shapeKnob);
    void VisitShapeLike(Shape* shape);

    Memory::SharePtr<Form> m_form;
    void* m_owner;
    std::vector<Memory::SharePtr<SizeKnob>> m_sizeKnobs;
    std::vector<Memory::SharePtr<AdjustKnob>> m_adjustKnobs;
    int m_margin = 0;
    int m_lineMode = 0;
    Form* m_visited = nullptr;
    Form* m_connection = nullptr;
    Form* m_picture = nullptr;
    Form* m_group = nullptr;
    Form* m_graphicFrame = nullptr;
};

} // namespace Editor
} // namespace Qel::Shape
