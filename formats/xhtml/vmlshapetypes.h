// VML shape types (the legacy drawing's "o:spt" numbers) and the catalog
// presets they become, with the small conversions the XHTML import and
// export share for VML shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qel::Shape {
struct PointF;
class ConnectionSiteList;
class Drawable;
class Form;
class Shape;
class Theme;
} // namespace Qel::Shape
class CZorTextObject;

// The shape types the import turns into presets.
bool IsSupportedVmlShapeType(int type);
// The catalog preset of a shape type (taken as a signed 16-bit value); 200
// (rectangle) for a type without one.
int VmlShapeTypeToPreset(int type);

// The path with its file name replaced by name and its extension kept; a
// path without an extension (its last "." in a folder name or at the start)
// is unchanged. Folders are separated by backslashes.
void RenameFileKeepExtension(std::u16string& path, const std::u16string& name);

// A document length (914400 units per inch) in the line coordinates of the
// legacy drawing format: its millimetres in single precision, 16384 line
// units to 25.408 of them, rounded to the nearest (an inch is 16377).
int32_t UnitsToLineCoordinate(double units);
// A drawable's bounds (as it draws them with the context) as the left, top,
// right and bottom line coordinates; all 0 without a drawable or a context.
struct VmlLineBounds
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
VmlLineBounds DrawableBoundsToLineCoordinates(Qel::Shape::Drawable* drawable,
                                              const Qel::Shape::Theme* context);

// Sets a shape's adjust values from VML adjust values (fractions of 21600) by
// moving the preset's adjust handles as the shape type places them. Nothing
// happens without a shape, values or adjust handles; a handle the geometry
// lacks, or a move its guides cannot solve, is left where it was.
void SetVmlAdjustValues(const std::vector<int32_t>& values, int type, Qel::Shape::Shape* shape);

// The position of a shape's adjust handle of an index (document units in
// its frame); false when the handle cannot be placed.
using VmlHandlePosition = std::function<bool(size_t handle, Qel::Shape::PointF& out)>;
// The VML adjust values of a shape type from its handles (lastHandle: the
// index of the last one, -1 without handles): the inverse of the moves
// SetVmlAdjustValues makes (a value is a handle coordinate over the frame's
// size in 21600ths, or the import's formula inverted for the types that
// combine values), for callouts the x and y of one handle; values keeps its
// size and what cannot be placed. False for a type whose values no handle
// gives.
bool VmlAdjustValuesFromHandles(int type, float width, float height, const VmlHandlePosition& position,
                                int lastHandle, std::vector<int32_t>& values);

// The four connection sites of a rectangle: top, left, bottom and right
// centre, leaving up, left, down and right.
std::unique_ptr<Qel::Shape::ConnectionSiteList> MakeRectangleConnectionSites();

// Whether a text object, or the text of a form's contents, holds any text.
bool TextObjectHasText(const CZorTextObject* text);
bool FormHasText(Qel::Shape::Form* form);
// 1 for groups and forms that are not pictures; for a picture 1 only when it
// is not cropped and has the rectangle geometry.
int IsPlainPicture(Qel::Shape::Form* form);
// 1 for a connector of one path that is a single straight segment.
int IsStraightConnector(Qel::Shape::Form* form);

class CZorTextDocument;
// The text body's vertical anchor from a VML anchor type: 0 top, 2 bottom,
// every other type middle; type 3 also centres the first paragraph.
void SetTextAnchor(int anchorType, CZorTextDocument* document);
