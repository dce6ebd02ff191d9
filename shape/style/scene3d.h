// The 3-D values of a form: the scene (camera, light rig, backdrop), the
// bevels and the 3-D shape properties (bevels, extrusion, contour, material,
// z position). Plain values that keep their settings in a property bag; they
// are interned as UniquePtr handles and never changed once shared.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "foundation/property/propertybag.h"
#include "shape/core/degree.h"
#include "shape/core/style3d.h"

#include <memory>

namespace Qel::Shape {

class Color;

// Keys of the 3-D values.
namespace Key3D {
constexpr LONG CameraStyle = 1100;
constexpr LONG CameraFov = 1101;
constexpr LONG CameraZoom = 1102;
constexpr LONG CameraLatitude = 1103;
constexpr LONG CameraLongitude = 1104;
constexpr LONG CameraRevolution = 1105;
constexpr LONG LightRigStyle = 1106;
constexpr LONG LightRigDirection = 1107;
constexpr LONG LightRigLatitude = 1108;
constexpr LONG LightRigLongitude = 1109;
constexpr LONG LightRigRevolution = 1110;
constexpr LONG BackdropAnchorX = 1111;
constexpr LONG BackdropAnchorY = 1112;
constexpr LONG BackdropAnchorZ = 1113;
constexpr LONG BackdropNormalX = 1114;
constexpr LONG BackdropNormalY = 1115;
constexpr LONG BackdropNormalZ = 1116;
constexpr LONG BackdropUpX = 1117;
constexpr LONG BackdropUpY = 1118;
constexpr LONG BackdropUpZ = 1119;
constexpr LONG BevelStyle = 1120;
constexpr LONG BevelWidth = 1121;
constexpr LONG BevelHeight = 1122;
constexpr LONG Material = 1123;
constexpr LONG ExtrusionHeight = 1124;
constexpr LONG ContourWidth = 1125;
constexpr LONG Z = 1126;
constexpr LONG ExtrusionColor = 1127;
constexpr LONG ContourColor = 1128;
constexpr LONG BevelBottom = 1129;
constexpr LONG BevelTop = 1130;
} // namespace Key3D

// The camera rotation and field of view of a camera preset.
struct CameraRotation
{
    Util::Degree latitude;
    Util::Degree longitude;
    Util::Degree revolution;
    Util::Degree fieldOfView;
};

// The rotation of a camera preset; four zero angles for a preset the table
// does not list.
CameraRotation CameraPresetRotation(int32_t cameraStyle);

// Common part of the three values: the bag, value comparison and merging.
class Value3D
{
public:
    const Property::PropertyBagPtr& GetProperties() const { return m_bag; }
    // True when the key is present with state 1 or 5.
    bool IsSet(LONG key) const { return Property::PropertyBagPtrIsSet(m_bag, key); }
    // Collects the common settings of a multi-selection.
    void MergeFrom(const Value3D& other) { m_bag->MergeFrom(*other.m_bag); }

protected:
    Value3D();
    Value3D(const Value3D& other);
    Value3D& operator=(const Value3D&) = delete;
    ~Value3D();

    bool BagEquals(const Value3D& o) const { return Property::PropertyBagPtrEquals(m_bag, o.m_bag); }
    bool BagLess(const Value3D& o) const { return Property::PropertyBagPtrLess(m_bag, o.m_bag); }
    float GetFloat(LONG key) const { return m_bag->GetValue<float>(key); }
    Util::Degree GetDegree(LONG key) const { return m_bag->GetValue<Util::Degree>(key); }
    // The angle, or 0 degrees when the key has no value.
    Util::Degree GetDegreeOrZero(LONG key) const;

    Property::PropertyBagPtr m_bag;
};

class Bevel : public Value3D
{
public:
    Bevel() = default;
    Bevel(const Bevel& other) = default;

    // A bevel of the preset and size, all set explicitly; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<Bevel> Create(float width, float height, Render::BevelStyle style);

    Render::BevelStyle GetStyle() const { return m_bag->GetValue<Render::BevelStyle>(Key3D::BevelStyle); }
    float GetWidth() const { return GetFloat(Key3D::BevelWidth); }
    float GetHeight() const { return GetFloat(Key3D::BevelHeight); }
    void SetStyle(Render::BevelStyle style);
    void SetWidth(float width);
    void SetHeight(float height);

    // The default width and height of a preset (76200 x 76200 for a value outside the table).
    static void GetDefaultSize(int32_t style, float& width, float& height);

    // Gives the target the preset of the source bag's 1120. A target whose
    // size is its old preset's default size takes the new preset's default
    // size; a size of its own stays. Nothing unless the target has a style, a
    // width and a height and the source has a style.
    static void SetStyleKeepingSize(const Property::PropertyBag& source, Bevel& target);

    bool operator==(const Bevel& o) const { return BagEquals(o); }
    bool operator<(const Bevel& o) const { return BagLess(o); }
};

class Scene3D : public Value3D
{
public:
    Scene3D() = default;
    Scene3D(const Scene3D& other) = default;

    // Camera orthographicFront with its preset rotation, zoom 1.0, light rig
    // threePt from the top; null when memory runs out.
    [[nodiscard]] static std::unique_ptr<Scene3D> Create();

    Render::CameraStyle GetCameraStyle() const;
    Util::Degree GetCameraFov() const { return GetDegree(Key3D::CameraFov); }
    float GetCameraZoom() const { return GetFloat(Key3D::CameraZoom); }
    Util::Degree GetCameraLatitude() const { return GetDegree(Key3D::CameraLatitude); }
    Util::Degree GetCameraLongitude() const { return GetDegree(Key3D::CameraLongitude); }
    Util::Degree GetCameraRevolution() const { return GetDegree(Key3D::CameraRevolution); }
    Render::LightRigStyle GetLightRigStyle() const;
    Render::LightRigDirectionStyle GetLightRigDirection() const;
    // 0 degrees when not stored.
    Util::Degree GetLightRigLatitude() const { return GetDegreeOrZero(Key3D::LightRigLatitude); }
    Util::Degree GetLightRigLongitude() const { return GetDegreeOrZero(Key3D::LightRigLongitude); }
    Util::Degree GetLightRigRevolution() const { return GetDegreeOrZero(Key3D::LightRigRevolution); }
    float GetBackdropAnchorX() const { return GetFloat(Key3D::BackdropAnchorX); }
    float GetBackdropAnchorY() const { return GetFloat(Key3D::BackdropAnchorY); }
    float GetBackdropAnchorZ() const { return GetFloat(Key3D::BackdropAnchorZ); }
    float GetBackdropNormalX() const { return GetFloat(Key3D::BackdropNormalX); }
    float GetBackdropNormalY() const { return GetFloat(Key3D::BackdropNormalY); }
    float GetBackdropNormalZ() const { return GetFloat(Key3D::BackdropNormalZ); }
    float GetBackdropUpX() const { return GetFloat(Key3D::BackdropUpX); }
    float GetBackdropUpY() const { return GetFloat(Key3D::BackdropUpY); }
    float GetBackdropUpZ() const { return GetFloat(Key3D::BackdropUpZ); }

    // Setters store with state 1.
    void SetCameraStyle(Render::CameraStyle style);
    void SetCameraRotation(Util::Degree latitude, Util::Degree longitude, Util::Degree revolution);
    void SetCameraFov(Util::Degree fov);
    void SetCameraZoom(float zoom);
    void SetLightRigStyle(Render::LightRigStyle style);
    void SetLightRigDirection(Render::LightRigDirectionStyle direction);
    void SetLightRigRotation(Util::Degree latitude, Util::Degree longitude, Util::Degree revolution);
    void SetBackdrop(const float anchor[3], const float normal[3], const float up[3]);

    bool operator==(const Scene3D& o) const { return BagEquals(o); }
    bool operator<(const Scene3D& o) const { return BagLess(o); }
};

class Sp3D : public Value3D
{
public:
    Sp3D() = default;
    Sp3D(const Sp3D& other) = default;

    // Material warmMatte and the three lengths, all set explicitly; null when
    // memory runs out.
    [[nodiscard]] static std::unique_ptr<Sp3D> Create(float z, float extrusionHeight, float contourWidth);

    Render::MaterialStyle GetMaterial() const;
    float GetExtrusionHeight() const { return GetFloat(Key3D::ExtrusionHeight); }
    float GetContourWidth() const { return GetFloat(Key3D::ContourWidth); }
    float GetZ() const { return GetFloat(Key3D::Z); }
    const Color& GetExtrusionColor() const;
    const Color& GetContourColor() const;
    // The interned bevel, or an empty handle when there is none.
    [[nodiscard]] Memory::UniquePtr<Bevel> GetBevelBottom() const { return GetBevel(Key3D::BevelBottom); }
    Memory::UniquePtr<Bevel> GetBevelTop() const { return GetBevel(Key3D::BevelTop); }

    // Setters store with state 1.
    void SetMaterial(Render::MaterialStyle material);
    void SetExtrusionHeight(float height);
    void SetContourWidth(float width);
    void SetZ(float z);
    void SetExtrusionColor(const Color& color);
    void SetContourColor(const Color& color);
    void SetBevelBottom(const Memory::UniquePtr<Bevel>& bevel);
    void SetBevelTop(const Memory::UniquePtr<Bevel>& bevel);

    // Applies this value onto a privately owned target (a 3-D format applied
    // to a form): the bag's explicit and default entries replace the target's;
    // a top bevel that carries only a preset (state 5) changes the preset of
    // the target's top bevel keeping its own size, or becomes the target's
    // top bevel when it has none.
    void ApplyTo(Sp3D& target) const;
    // The same with the nested 3-D shape bag of a form's import bag as the
    // source.
    static void ApplyBagTo(const Property::PropertyBag& source, Sp3D& target);

    bool operator==(const Sp3D& o) const { return BagEquals(o); }
    bool operator<(const Sp3D& o) const { return BagLess(o); }

private:
    [[nodiscard]] Memory::UniquePtr<Bevel> GetBevel(LONG key) const;
};

} // namespace Qel::Shape
