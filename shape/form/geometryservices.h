// Services around the drawing of forms: the effects and 3-D values a form
// takes from its theme's effect styles, and the drawing of an outline with
// the fallback pen of the black output mode.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "shape/core/coloroutputmode.h"

#include <memory>

namespace Qel::Shape {

class Brush;
class Effects;
class PathList;
class Pen;
class Scene3D;
class Sp3D;
class Surface;
class Theme;
class Transformation;
struct StyleRef;

// The effect style the reference names, with the reference's colour in place
// of the placeholder colour; empty for the indexes 0 and 1000 and when the
// theme has no such style.
[[nodiscard]] Memory::UniquePtr<Effects> GetStyleEffects(const Theme* theme, const StyleRef& ref);
// Copies of the effect style's 3-D scene and 3-D shape properties; null as above.
[[nodiscard]] std::unique_ptr<Scene3D> GetStyleScene3D(const Theme* theme, const StyleRef& ref);
std::unique_ptr<Sp3D> GetStyleSp3D(const Theme* theme, const StyleRef& ref);

// Strokes the outline of the paths with the pen. In the black output mode a
// filled form without a visible line is outlined one pixel wide in black.
void DrawOutline(Surface& surface, const Pen* pen, const Brush* fill, const PathList& paths,
                 ColorOutputMode outlineMode, const Transformation* transformation, bool outset);

} // namespace Qel::Shape
