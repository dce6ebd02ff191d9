// CZorDefaultProperty: the presentation's default property set of new shapes
// (the shape, line and text defaults of a theme's object defaults). Beside
// the library's shape properties it carries the two document-side text
// parts, the body properties and the list style, from which a new slide
// shape receives its text.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/style/objectdefaults.h"

#include <memory>

class IZorTextBodyProperties;
class IZorTextStyles;

class CZorDefaultProperty : public Qel::Shape::DefaultProperty
{
public:
    CZorDefaultProperty();
    // The base handles and the two text parts shared.
    CZorDefaultProperty(const CZorDefaultProperty& other);
    // Releases the list style, then the body properties, then the base.
    ~CZorDefaultProperty() override;

    // Empty base handles, no text parts.
    [[nodiscard]] static std::unique_ptr<CZorDefaultProperty> Create();

    // Equal bases and equal text parts (both absent, the same or equal); a
    // default property of another class is not equal.
    bool Equals(const Qel::Shape::DefaultProperty& other) const override;
    // The bases, then the text parts exchanged (with another class's default
    // property the bases only).
    void Swap(Qel::Shape::DefaultProperty& other) override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::DefaultProperty> Clone() const override;
    // On a library shape: the base's properties (unless skip), then, on a
    // slide shape, a text body built from the text parts (with the shape's
    // text-box flag) whatever skip says. Other forms are left alone.
    void ApplyTo(Qel::Shape::Form& form, bool skip) const override;

    const Qel::Memory::SharePtr<IZorTextBodyProperties>& GetBodyProperties() const
    {
        return m_bodyProperties;
    }
    const Qel::Memory::SharePtr<IZorTextStyles>& GetListStyle() const { return m_listStyle; }
    // Each keeps the new part unless it is the one held (null drops it).
    void SetBodyProperties(std::unique_ptr<IZorTextBodyProperties> properties);
    void SetListStyle(std::unique_ptr<IZorTextStyles> style);

private:
    Qel::Memory::SharePtr<IZorTextBodyProperties> m_bodyProperties;
    Qel::Memory::SharePtr<IZorTextStyles> m_listStyle;
};
