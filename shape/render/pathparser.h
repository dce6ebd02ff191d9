// Parsers of path strings into path commands: the motion paths of animations
// (M, L, C, Z and E; lower case is relative) and VML paths (m, l, c, v, x,
// e). Numbers are document units; the commands hold them as EMU. Text
// outside the grammar turns into numbers (usually 0) or is ignored; neither
// parser reports an error.
#pragma once

#include "shape/render/pathmodel.h"

#include <memory>

namespace Qel::Shape {

[[nodiscard]] std::unique_ptr<PathCommandVector> MotionPathParser(const CQelStringW& text);
std::unique_ptr<PathCommandVector> VmlPathParser(const CQelStringW& text);

} // namespace Qel::Shape
