// Qel::Shape::EffectStyle: one effect style of a theme's style matrix, an
// effect list with optional 3-D scene and shape properties. Interned through
// UniquePtr<EffectStyle>.
#pragma once

#include "foundation/memory/uniqueptr.h"

#include <memory>

namespace Qel::Shape {

class Effects;
class Scene3D;
class Sp3D;

class EffectStyle
{
public:
    // Any of the three may be empty.
    EffectStyle(const Memory::UniquePtr<Scene3D>& scene, const Memory::UniquePtr<Sp3D>& shape3D,
                const Memory::UniquePtr<Effects>& effects);
    // Shares the three values.
    EffectStyle(const EffectStyle& other);
    EffectStyle& operator=(const EffectStyle&) = delete;
    ~EffectStyle();

    [[nodiscard]] static std::unique_ptr<EffectStyle> Create(const Memory::UniquePtr<Scene3D>& scene,
                                                             const Memory::UniquePtr<Sp3D>& shape3D,
                                                             const Memory::UniquePtr<Effects>& effects);

    const Memory::UniquePtr<Effects>& GetEffects() const { return m_effects; }
    const Memory::UniquePtr<Scene3D>& GetScene3D() const { return m_scene; }
    const Memory::UniquePtr<Sp3D>& GetSp3D() const { return m_shape3D; }
    // Only before the style is interned.
    void SetEffects(const Memory::UniquePtr<Effects>& effects);

    // Effects, scenes and 3-D shape properties by value (two empty equal).
    bool operator==(const EffectStyle& other) const;
    bool operator!=(const EffectStyle& other) const { return !(*this == other); }
    // Effects first, then scenes, then 3-D shape properties (empty first).
    bool operator<(const EffectStyle& other) const;

private:
    Memory::UniquePtr<Scene3D> m_scene;
    Memory::UniquePtr<Sp3D> m_shape3D;
    Memory::UniquePtr<Effects> m_effects;
};

} // namespace Qel::Shape
