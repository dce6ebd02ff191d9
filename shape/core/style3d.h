// The enumerations of 3-D scenes and 3-D shape properties: camera presets,
// light rigs and their directions, bevel presets and surface materials. Each
// is a 32-bit value whose number is its index in the DrawingML preset list; the
// name tables give the preset names in that order.
#pragma once

#include "shape/core/presetnames.h"

#include <cstdint>

namespace Qel::Shape::Render {

enum CameraStyle : int32_t
{
    CameraIsometricBottomDown = 0,
    CameraIsometricLeftDown = 2,
    CameraIsometricLeftUp = 3,
    CameraIsometricRightUp = 17,
    CameraObliqueTopLeft = 44,
    CameraOrthographicFront = 46,
    CameraPerspectiveFront = 53,
    CameraStyleCount = 62,
};

enum LightRigStyle : int32_t
{
    LightRigBalanced = 0,
    LightRigThreePt = 25,
    LightRigTwoPt = 26,
    LightRigStyleCount = 27,
};

enum LightRigDirectionStyle : int32_t
{
    LightRigDirectionB = 0,
    LightRigDirectionBl = 1,
    LightRigDirectionBr = 2,
    LightRigDirectionL = 3,
    LightRigDirectionR = 4,
    LightRigDirectionT = 5,
    LightRigDirectionTl = 6,
    LightRigDirectionTr = 7,
    LightRigDirectionCount = 8,
};

enum BevelStyle : int32_t
{
    BevelAngle = 0,
    BevelArtDeco = 1,
    BevelCircle = 2,
    BevelConvex = 3,
    BevelCoolSlant = 4,
    BevelCross = 5,
    BevelDivot = 6,
    BevelHardEdge = 7,
    BevelRelaxedInset = 8,
    BevelRiblet = 9,
    BevelSlope = 10,
    BevelSoftRound = 11,
    BevelStyleCount = 12,
};

enum MaterialStyle : int32_t
{
    MaterialMatte = 0,
    MaterialWarmMatte = 1,
    MaterialPlastic = 2,
    MaterialMetal = 3,
    MaterialSoftMetal = 14,
    MaterialStyleCount = 15,
};

extern const PresetNameTable kCameraStyleNames;
extern const PresetNameTable kLightRigStyleNames;
extern const PresetNameTable kLightRigDirectionNames;
extern const PresetNameTable kBevelStyleNames;
extern const PresetNameTable kMaterialStyleNames;

} // namespace Qel::Shape::Render
