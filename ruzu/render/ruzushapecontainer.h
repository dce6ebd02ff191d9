// Stsa::CZorRuzuShapeContainer: the show shapes of a page in drawing order
// (the layout's and master's forms under the slide's own) and the sequence
// number from which every shape is drawn per frame: shapes below it go into
// the page picture once, shapes from it up are composed on every frame, so
// nothing static is ever drawn over a moving shape. Also the conversions
// between the show's units: document units, page pixels (96 per inch, the
// page at zoom 1) and device pixels (zoom x (page pixels + origin)).
#pragma once

#include "animation/core/animationsite.h"
#include "ruzu/render/ruzushape.h"
#include "shape/core/flag.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZorSlidePage;
namespace Qel::Shape {
struct OptRectF;
}

namespace Stsa {

class CZorRuzuPage;

// The draw flags of show shapes.
Qel::Type::Flag RuzuShapeDrawFlags();

class CZorRuzuShapeContainer final : public IShapeContainer
{
public:
    CZorRuzuShapeContainer();
    ~CZorRuzuShapeContainer() override;
    CZorRuzuShapeContainer(const CZorRuzuShapeContainer&) = delete;
    CZorRuzuShapeContainer& operator=(const CZorRuzuShapeContainer&) = delete;

    // Takes the shape; null in gives null out.
    CZorRuzuShape* AddShape(std::unique_ptr<CZorRuzuShape> shape);
    int GetCount() const { return int(m_shapes.size()); }
    CZorRuzuShape* GetAt(int index) const;
    const std::vector<std::unique_ptr<CZorRuzuShape>>& GetShapes() const { return m_shapes; }
    int GetFirstDynamicNumber() const { return m_firstDynamic; }
    void SetFirstDynamicNumber(int number) { m_firstDynamic = number; }
    // Whether the shape is composed per frame.
    bool IsInDynamicLayer(const CZorRuzuShape& shape) const;
    bool ContainsShape(const CZorRuzuShape* shape) const;
    // The shape of the container that is the shape or holds it as a member
    // (at any depth); null when none does.
    CZorRuzuShape* TopLevelOf(const CZorRuzuShape* shape) const;
    // The shapes with text that can be animated.
    int CountTextShapes() const;
    // A number no other container of this process has had. A page's shapes
    // are made anew on each visit, and a new shape may lie at the address of
    // one that went with the old container: what holds on to a shape across
    // events keeps this number with it and finds the shape again only in
    // the container of that number (HoldsShape).
    uint64_t GetSerial() const { return m_serial; }
    // Whether the shape, remembered with the serial, is one of these.
    bool HoldsShape(const CZorRuzuShape* shape, uint64_t serial) const;

    // IShapeContainer: the first shape in drawing order with the id (or a
    // member of it with the id) that is not a layout or master shape; with
    // animatedOnly set, only shapes the slide's timeline animates.
    IAnimationShape* FindShape(int shapeId, int animatedOnly) override;

private:
    std::vector<std::unique_ptr<CZorRuzuShape>> m_shapes;
    int m_firstDynamic = 0;
    const uint64_t m_serial;
};

class AnimationEvent;
// The event's shape waits hidden for it: an entrance effect, by the event's
// effect class or by what the catalog's record of its animation says.
bool EventStartsHidden(const AnimationEvent& event);

// The shapes of the page's slide (null for the end page). The timeline is
// only read: a shape it animates is dynamic, and so is every shape above it;
// a shape whose first effect is an entrance starts hidden.
[[nodiscard]] std::unique_ptr<CZorRuzuShapeContainer> BuildRuzuShapeContainer(CZorRuzuPage* page);

// Unit conversions.
float PixelsToRuzuUnits(float pixels, float zoom);
int UnitsToDevicePixels(float units, float zoom);
// round(value x factor), half away from zero.
int ScaleAndRound(int value, float factor);
// left and top rounded, right and bottom the ceilings of the unrounded
// sums; empty for an invalid rectangle.
RECT UnitsRectToPageRect(const Qel::Shape::OptRectF& rect);
RECT PageRectToDeviceRect(const RECT& rect, float originX, float originY, float zoom);
POINT DevicePointToPagePoint(const POINT& point, float originX, float originY, float zoom);

} // namespace Stsa
