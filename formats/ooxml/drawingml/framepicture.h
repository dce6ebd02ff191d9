// Graphic frames written as pictures of themselves: in an export for the
// screen or the clipboard charts and embedded objects go out as pictures
// (a reader there needs no chart or object program), and a document may ask
// for its charts to go out so in every save.
#pragma once

#include "foundation/memory/shareptr.h"

class CPartBase;
namespace Qel::Shape {
class ColorMap;
class Form;
class Theme;
} // namespace Qel::Shape

// Whether a chart or embedded object is written as a picture: at the top of
// a tree when the export was asked for the screen (its picture context's
// screen flag), inside a group when the export's picture resolution is 96
// dots an inch (which a screen export sets).
bool IsFramePictureMode(const CPartBase& part, bool inGroup);

// A copy of the frame drawn at 96 pixels an inch into a bitmap one pixel
// larger than its drawn bounds on each side, made a slide picture with the
// frame's id, placement and hyperlink; the picture's image is an embedded
// PNG named "<number>.png", the number new for each picture. Empty when
// nothing could be drawn (no bounds, no bitmap).
Qel::Memory::SharePtr<Qel::Shape::Form> MakeFramePicture(Qel::Shape::Form& frame,
                                                         const Qel::Shape::Theme* theme,
                                                         const Qel::Shape::ColorMap* colorMap);
