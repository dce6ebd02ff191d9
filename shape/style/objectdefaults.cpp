/*
 * Holds the value semantics of default property sets and of the trio that groups them, and builds
 * the trio used as built-in defaults. A single set copies shallowly, sharing its property handles,
 * while copying the trio clones each set it holds, so replacing a property in one trio's set
 * leaves the other's alone. Comparison runs from the trio through a null-aware helper to the sets'
 * virtual equality. The built-in trio is assembled from freshly made sets that are handed over
 * through the trio's setters.
 */
#include "shape/style/objectdefaults.h"

#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"

#include <typeinfo>

namespace Qel::Shape {

using Memory::SharePtr;
using Memory::UniquePtr;

namespace {

bool SetsEqual(const DefaultProperty* a, const DefaultProperty* b)
{
    // With either pointer null the result is true only if both are: an absent set differs from a
    // present one, even one whose handles are all empty.
    if (!a || !b) return !a && !b;
    // The identity test spares shared sets the member comparison; otherwise the virtual call lets
    // a derived set compare its own parts.
    return a == b || a->Equals(*b);
}

// A copy of a set under a new handle; an empty handle for none.
SharePtr<DefaultProperty> CloneSet(const SharePtr<DefaultProperty>& set)
{
    if (!set.Get()) return SharePtr<DefaultProperty>();
    SharePtr<DefaultProperty> copy = SharePtr<DefaultProperty>::Adopt(set->Clone());
    // Without this throw, a clone that yielded nothing would pass for a set that was absent in the
    // source.
    if (copy.IsEmpty()) throw std::bad_alloc();
    return copy;
}

} // namespace

// ---- DefaultProperty ----

DefaultProperty::DefaultProperty() = default;
DefaultProperty::DefaultProperty(const DefaultProperty& other) = default;
DefaultProperty::~DefaultProperty() = default;

std::unique_ptr<DefaultProperty> DefaultProperty::Create()
{
    return std::make_unique<DefaultProperty>();
}

bool DefaultProperty::Equals(const DefaultProperty& other) const
{
    // A derived record's own parts have no counterpart here: classes differ, not equal.
    if (typeid(*this) != typeid(other)) return false;
    // The kept markup is left out, so two sets can be equal and still write back different markup.
    return UniquePtr<Brush>::Equals(m_fill, other.m_fill.Get()) &&
           UniquePtr<Pen>::Equals(m_line, other.m_line.Get()) &&
           UniquePtr<Effects>::Equals(m_effects, other.m_effects.Get()) &&
           UniquePtr<Scene3D>::Equals(m_scene, other.m_scene.Get()) &&
           UniquePtr<Sp3D>::Equals(m_shape3D, other.m_shape3D.Get()) &&
           UniquePtr<Style>::Equals(m_style, other.m_style.Get());
}

void DefaultProperty::Swap(DefaultProperty& other)
{
    std::swap(m_fill, other.m_fill);
    std::swap(m_line, other.m_line);
    std::swap(m_effects, other.m_effects);
    std::swap(m_scene, other.m_scene);
    std::swap(m_shape3D, other.m_shape3D);
    std::swap(m_style, other.m_style);
    // The kept markup travels with the handles, so it stays with the properties it was read
    // beside.
    std::swap(m_kept, other.m_kept);
}

std::unique_ptr<DefaultProperty> DefaultProperty::Clone() const
{
    // This builds the base class whatever the object's dynamic type, so a derived set must
    // override it to keep its own parts.
    return std::make_unique<DefaultProperty>(*this);
}

// ---- ObjectDefaults ----

ObjectDefaults::ObjectDefaults() = default;

ObjectDefaults::ObjectDefaults(const ObjectDefaults& other)
    : m_lineDefaults(CloneSet(other.m_lineDefaults)), m_shapeDefaults(CloneSet(other.m_shapeDefaults)),
      m_textDefaults(CloneSet(other.m_textDefaults))
{}

ObjectDefaults::~ObjectDefaults() = default;

std::unique_ptr<ObjectDefaults> ObjectDefaults::Create()
{
    return std::make_unique<ObjectDefaults>();
}

std::unique_ptr<ObjectDefaults> ObjectDefaults::Clone(const ObjectDefaults* source)
{
    return source ? std::make_unique<ObjectDefaults>(*source) : nullptr;
}

void ObjectDefaults::SetLineDefaults(const SetPtr& set)
{
    // The set is shared with the caller: later changes made through either handle show in both.
    m_lineDefaults.Assign(set);
}

void ObjectDefaults::SetShapeDefaults(const SetPtr& set)
{
    m_shapeDefaults.Assign(set);
}

void ObjectDefaults::SetTextDefaults(const SetPtr& set)
{
    m_textDefaults.Assign(set);
}

bool ObjectDefaults::operator==(const ObjectDefaults& other) const
{
    return SetsEqual(m_lineDefaults.Get(), other.m_lineDefaults.Get()) &&
           SetsEqual(m_shapeDefaults.Get(), other.m_shapeDefaults.Get()) &&
           SetsEqual(m_textDefaults.Get(), other.m_textDefaults.Get());
}

// ---- Built-in object defaults ----

namespace {

// Makes a set with a style and no direct properties. The two numbers index the style's first two
// references; the third is fixed at index 0 with accent 1, and the last is the minor font in the
// given colour.
SharePtr<DefaultProperty> StyledSet(int32_t fill, int32_t line, const Color& lineColor,
                                    const Color& fontColor)
{
    const Color accent1 = Color::FromScheme(Color::kAccent1);
    std::unique_ptr<DefaultProperty> set = DefaultProperty::Create();
    set->SetStyle(UniquePtr<Style>::Adopt(
        Style::Create(StyleRef::Create(fill, accent1), StyleRef::Create(line, lineColor),
                      StyleRef::Create(0, accent1), StyleRef::Create(kFontRefMinor, fontColor))));
    return SharePtr<DefaultProperty>::Adopt(std::move(set));
}

} // namespace

std::unique_ptr<ObjectDefaults> CreateDefaultObjectDefaults()
{
    Color shaded = Color::FromScheme(Color::kAccent1);
    // The modifier list must be attached first, because the next statement dereferences it.
    shaded.SetModifiers(CreateModifierList());
    AddColorModifier(*shaded.GetModifiers(), ColorMod::Shade, 0.2f);

    std::unique_ptr<ObjectDefaults> defaults = ObjectDefaults::Create();
    defaults->SetLineDefaults(
        StyledSet(0, 1, Color::FromScheme(Color::kAccent1), Color::FromScheme(Color::kTx1)));
    defaults->SetShapeDefaults(StyledSet(1, 2, shaded, Color::FromScheme(Color::kLt1)));
    // This handle is present but its set is empty, so it compares unequal to a trio without text
    // defaults.
    defaults->SetTextDefaults(SharePtr<DefaultProperty>::Adopt(DefaultProperty::Create()));
    return defaults;
}

} // namespace Qel::Shape
