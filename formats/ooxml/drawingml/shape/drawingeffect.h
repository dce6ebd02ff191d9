// DrawingML effect lists (effectLst: outer and inner shadows, glow, soft
// edge, reflection, fill overlay) to and from the shape library's effects,
// and the 3-D elements scene3d and sp3d to and from the 3-D values.
#pragma once

#include "ooxml/sdobject.h"

#include <memory>

namespace Qel::Shape {
class Effect;
class Effects;
class Scene3D;
class Sp3D;
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

class PictureExportContext;

// The effects of an effectLst (an empty list when nothing is recognised; a
// later effect of a type replaces an earlier one).
std::unique_ptr<Effects> DrawingEffectListImport(const OOXML::CSDObject* effectList);
// Creates the effectLst of the parent (replacing its effect properties) and
// writes the effects' own values into it.
void DrawingEffectListExport(OOXML::CSDObject* parent, const Effects& effects, PictureExportContext* context);

// The fill overlay of a fillOverlay element (of an effect list or a blip):
// its blend and exactly one fill child, else none. The writer writes the
// blend when it is the effect's own and the overlay's fill.
std::unique_ptr<Effect> ReadFillOverlayEffect(const OOXML::CSDObject* fillOverlay);
void WriteFillOverlayEffect(const Effect& overlay, OOXML::CSDObject* fillOverlay,
                            PictureExportContext* context);

// The 3-D values of a scene3d and an sp3d element: what the element gives is
// set explicitly, what it leaves out stays unset (null without an element).
std::unique_ptr<Scene3D> DrawingScene3DImport(const OOXML::CSDObject* scene3d);
std::unique_ptr<Sp3D> DrawingSp3DImport(const OOXML::CSDObject* sp3d);

// Write the own values of the 3-D values into a scene3d and an sp3d element
// made by the caller.
void DrawingScene3DExport(const Scene3D& scene, OOXML::CSDObject* scene3d);
void DrawingSp3DExport(const Sp3D& shape3d, OOXML::CSDObject* sp3d);

} // namespace Qel::Shape::OOXml
