/*
 * Bundles three interned values, a scene, 3-D shape properties and an effect list, and compares
 * bundles through them. Copying a style copies the handles, and both comparisons look at the
 * effects first, then the scene, then the shape properties.
 */
#include "shape/style/effectstyle.h"

#include "shape/style/effectlist.h"
#include "shape/style/scene3d.h"

namespace Qel::Shape {

using Memory::UniquePtr;

EffectStyle::EffectStyle(const UniquePtr<Scene3D>& scene, const UniquePtr<Sp3D>& shape3D,
                         const UniquePtr<Effects>& effects)
    : m_scene(scene), m_shape3D(shape3D), m_effects(effects)
{}

EffectStyle::EffectStyle(const EffectStyle& other) = default;
EffectStyle::~EffectStyle() = default;

std::unique_ptr<EffectStyle> EffectStyle::Create(const UniquePtr<Scene3D>& scene,
                                                 const UniquePtr<Sp3D>& shape3D,
                                                 const UniquePtr<Effects>& effects)
{
    // Running out of memory throws std::bad_alloc here, whereas Effects::Create returns null.
    return std::make_unique<EffectStyle>(scene, shape3D, effects);
}

void EffectStyle::SetEffects(const UniquePtr<Effects>& effects)
{
    m_effects = effects;
}

bool EffectStyle::operator==(const EffectStyle& other) const
{
    return UniquePtr<Effects>::Equals(m_effects, other.m_effects.Get()) &&
           UniquePtr<Scene3D>::Equals(m_scene, other.m_scene.Get()) &&
           UniquePtr<Sp3D>::Equals(m_shape3D, other.m_shape3D.Get());
}

bool EffectStyle::operator<(const EffectStyle& other) const
{
    // Each member is compared in both directions, so the next one decides only when neither side
    // is less. A new member must join both operators, or interning could merge differing styles.
    if (UniquePtr<Effects>::Less(m_effects, other.m_effects)) return true;
    if (UniquePtr<Effects>::Less(other.m_effects, m_effects)) return false;
    if (UniquePtr<Scene3D>::Less(m_scene, other.m_scene)) return true;
    if (UniquePtr<Scene3D>::Less(other.m_scene, m_scene)) return false;
    return UniquePtr<Sp3D>::Less(m_shape3D, other.m_shape3D);
}

} // namespace Qel::Shape
