// A theme's object defaults: the default property sets new forms receive for
// whatever they lack, one for line-like forms, one for other shapes and one
// for text boxes.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "shape/core/keptmarkup.h"

#include <memory>
#include <utility>

namespace Qel::Shape {

class Brush;
class Effects;
class Form;
class Pen;
class Scene3D;
class Sp3D;
class Style;

// A default property set: fill, line, effects, 3-D scene and shape
// properties and a style, each an interned handle that may be empty. The
// document model derives its own default properties from it.
class DefaultProperty
{
public:
    DefaultProperty();
    // Shares the six handles.
    DefaultProperty(const DefaultProperty& other);
    DefaultProperty& operator=(const DefaultProperty&) = delete;
    virtual ~DefaultProperty();

    // All six handles empty.
    [[nodiscard]] static std::unique_ptr<DefaultProperty> Create();

    // The six handles pairwise equal by value (two empty equal); records of
    // different classes are not equal.
    virtual bool Equals(const DefaultProperty& other) const;
    bool NotEquals(const DefaultProperty& other) const { return !Equals(other); }
    // Exchanges the six handles.
    virtual void Swap(DefaultProperty& other);
    // A new set sharing the six handles.
    [[nodiscard]] virtual std::unique_ptr<DefaultProperty> Clone() const;
    // Gives a shape each of fill, line, effects, 3-D scene and 3-D shape
    // properties it lacks, then the style when it has none. Nothing happens
    // when skip is set or the form is no shape. (Defined with the forms it
    // reads, in shape/form/objectdefaultsapply.cpp.)
    virtual void ApplyTo(Form& form, bool skip) const;

    [[nodiscard]] Memory::UniquePtr<Brush> GetFill() const { return m_fill; }
    Memory::UniquePtr<Pen> GetLine() const { return m_line; }
    [[nodiscard]] Memory::UniquePtr<Effects> GetEffects() const { return m_effects; }
    Memory::UniquePtr<Scene3D> GetScene3D() const { return m_scene; }
    [[nodiscard]] Memory::UniquePtr<Sp3D> GetSp3D() const { return m_shape3D; }
    Memory::UniquePtr<Style> GetStyle() const { return m_style; }
    void SetFill(const Memory::UniquePtr<Brush>& fill) { m_fill = fill; }
    void SetLine(const Memory::UniquePtr<Pen>& line) { m_line = line; }
    void SetEffects(const Memory::UniquePtr<Effects>& effects) { m_effects = effects; }
    void SetScene3D(const Memory::UniquePtr<Scene3D>& scene) { m_scene = scene; }
    void SetSp3D(const Memory::UniquePtr<Sp3D>& shape3D) { m_shape3D = shape3D; }
    void SetStyle(const Memory::UniquePtr<Style>& style) { m_style = style; }
    // What the file gave the set that it does not hold (the geometry and
    // placement of its shape properties), written back with it; copies
    // share it. Not compared.
    const KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(KeptMarkupPtr kept) { m_kept = std::move(kept); }

private:
    KeptMarkupPtr m_kept;
    Memory::UniquePtr<Brush> m_fill;
    Memory::UniquePtr<Pen> m_line;
    Memory::UniquePtr<Effects> m_effects;
    Memory::UniquePtr<Scene3D> m_scene;
    Memory::UniquePtr<Sp3D> m_shape3D;
    Memory::UniquePtr<Style> m_style;
};

class ObjectDefaults
{
public:
    using SetPtr = Memory::SharePtr<DefaultProperty>;

    ObjectDefaults();
    // Each present set cloned under a new handle: a copy shares no set.
    ObjectDefaults(const ObjectDefaults& other);
    ObjectDefaults& operator=(const ObjectDefaults&) = delete;
    ~ObjectDefaults();

    // All three sets empty.
    [[nodiscard]] static std::unique_ptr<ObjectDefaults> Create();
    // A heap copy; null for null.
    [[nodiscard]] static std::unique_ptr<ObjectDefaults> Clone(const ObjectDefaults* source);

    const SetPtr& GetLineDefaults() const { return m_lineDefaults; }
    const SetPtr& GetShapeDefaults() const { return m_shapeDefaults; }
    const SetPtr& GetTextDefaults() const { return m_textDefaults; }
    // Share the given set (nothing when it is already the one held).
    void SetLineDefaults(const SetPtr& set);
    void SetShapeDefaults(const SetPtr& set);
    void SetTextDefaults(const SetPtr& set);

    // Applies the set that fits the form: text boxes take the text defaults,
    // line-like shapes (connector presets, arcs and lines, custom geometries
    // with an open path) the line defaults, other shapes the shape defaults.
    // Forms that are no shape and absent sets change nothing. (Defined in
    // shape/form/objectdefaultsapply.cpp.)
    void ApplyTo(Form& form, bool skip) const;

    // Pairwise: both empty, the same set, or equal sets.
    bool operator==(const ObjectDefaults& other) const;
    bool operator!=(const ObjectDefaults& other) const { return !(*this == other); }

private:
    SetPtr m_lineDefaults;
    SetPtr m_shapeDefaults;
    SetPtr m_textDefaults;
};

// The built-in object defaults: line and shape sets of styles only, and a
// text set without anything.
[[nodiscard]] std::unique_ptr<ObjectDefaults> CreateDefaultObjectDefaults();

} // namespace Qel::Shape
