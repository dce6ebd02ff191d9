// The path of a motion-path effect's p:animMotion: the path text (fractions
// of the slide) parsed and mapped onto the slide, relative to the shape
// (pathEditMode relative, the default) or placed on the slide from the
// shape's centre (fixed). A shape's first held path (fill hold) leaves its
// end point, and the shape's later paths start from there, fixed. The path
// goes into the effect's property bag with the program's motion path id.
#pragma once

namespace OOXML {
class CSDObject;
}
class CPartBase;

// Nothing without a current effect or a path attribute; always 1.
int ImportMotionPath(const OOXML::CSDObject& motion, CPartBase* part);
