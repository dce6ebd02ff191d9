// CZorInk: pen strokes drawn on a slide and kept with the document. A library
// shape in every respect, except that it cannot be turned (noRot is set), it
// answers the presentation's visitors as ink, and its undo snapshots are of
// its own data class.
#pragma once

#include "shape/form/formdata.h"
#include "shape/form/shape.h"

#include <memory>

class CZorInk : public Qel::Shape::Shape
{
public:
    // No fill, line, effects, 3-D or style; lock 5 (noRot) set.
    CZorInk();
    CZorInk(const CZorInk& other) = default;
    ~CZorInk() override;

    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag& parts) override;
    // An IZorVisitor visits ink; any other visitor sees a shape.
    void Accept(Qel::Shape::Visitor& visitor) override;
};

[[nodiscard]] std::unique_ptr<CZorInk> NewInk();

// The snapshot of ink: the shape's own snapshot (with the geometry, bit 3).
class CZorInkData : public Qel::Shape::Data
{
public:
    CZorInkData(CZorInk& ink, const Qel::Type::Flag& flags);
    ~CZorInkData() override;
    int Swap() override { return m_shape.Swap(); }
    void GetBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme) override
    {
        m_shape.GetBounds(out, theme);
    }

private:
    Qel::Type::Flag m_flags;
    Qel::Shape::ShapeData m_shape;
};
