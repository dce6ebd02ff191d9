/*
 * Maps VML shape types to the program's preset numbers and carries their adjust values both ways:
 * inbound, values become handle moves on a shape; outbound, handle positions are read back into
 * values. Both directions try one shared table of plain handle coordinates first and then formulas
 * written for single types, so a changed formula must be matched on the other side. The values are
 * mostly 21600ths of the shape's width or height. The remaining functions stand alone: they
 * convert drawn bounds to line coordinates, rename files, supply connection sites, inspect forms
 * and anchor text. Nothing here keeps state between calls.
 */
#include "formats/xhtml/vmlshapetypes.h"

#include "foundation/string/qelstring.h"
#include "shape/core/flag.h"
#include "shape/form/connection.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/guide.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/imagebrush.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <stdexcept>

namespace VmlShapeTypesImpl {

// One row of the lookup below. The ascending order of the rows is a precondition of the binary
// search in VmlShapeTypeToPreset: a row out of place could make its own or other types fall back
// to 200.
struct TypePreset
{
    int type;
    int preset;
};

// Ascending by type.
constexpr TypePreset kTypePresets[] = {
    {2, 201},   {3, 300},   {4, 305},   {5, 301},   {6, 302},   {7, 303},   {8, 304},   {9, 307},
    {10, 309},  {11, 320},  {12, 703},  {13, 400},  {15, 418},  {16, 323},  {19, 341},  {21, 321},
    {22, 322},  {23, 325},  {41, 810},  {42, 811},  {43, 812},  {44, 807},  {45, 808},  {46, 809},
    {47, 804},  {48, 805},  {49, 806},  {50, 813},  {51, 814},  {52, 815},  {53, 713},  {54, 712},
    {55, 419},  {56, 306},  {57, 326},  {58, 706},  {59, 709},  {60, 711},  {61, 800},  {62, 801},
    {63, 802},  {64, 718},  {65, 328},  {66, 401},  {67, 403},  {68, 402},  {69, 404},  {70, 405},
    {71, 700},  {72, 701},  {73, 334},  {74, 330},  {76, 406},  {77, 422},  {78, 420},  {79, 423},
    {80, 421},  {81, 424},  {82, 425},  {83, 426},  {84, 324},  {85, 344},  {86, 345},  {87, 346},
    {88, 347},  {89, 410},  {90, 411},  {91, 408},  {92, 710},  {93, 416},  {94, 417},  {95, 327},
    {96, 329},  {97, 716},  {98, 717},  {99, 427},  {101, 409}, {102, 412}, {103, 413}, {104, 414},
    {105, 415}, {106, 803}, {107, 715}, {108, 714}, {109, 600}, {110, 602}, {111, 603}, {112, 604},
    {113, 605}, {114, 606}, {115, 607}, {116, 608}, {117, 609}, {118, 610}, {119, 611}, {120, 612},
    {121, 614}, {122, 615}, {123, 616}, {124, 617}, {125, 618}, {126, 619}, {127, 620}, {128, 621},
    {130, 622}, {131, 624}, {132, 625}, {133, 626}, {134, 627}, {135, 623}, {176, 601}, {177, 613},
    {178, 810}, {179, 810}, {180, 804}, {181, 804}, {182, 407}, {183, 335}, {184, 336}, {185, 342},
    {186, 343}, {187, 702}, {188, 719}, {350, 910}, {351, 905}, {352, 901}, {353, 900}, {354, 902},
    {355, 903}, {356, 906}, {357, 908}, {358, 909}, {359, 907}, {360, 911}, {361, 904},
};

} // namespace VmlShapeTypesImpl

// This set is not the key set of kTypePresets. Types 25, 32 and 363 are accepted here but have no
// row, so they map to 200, while 3 and 350 to 361 have a row and are refused here. A new type may
// need an entry in both places.
bool IsSupportedVmlShapeType(int type)
{
    if (type == 2 || (type >= 4 && type <= 13) || type == 15 || type == 16 || type == 19) return true;
    if ((type >= 21 && type <= 23) || type == 25 || type == 32 || (type >= 41 && type <= 74)) return true;
    if ((type >= 76 && type <= 99) || (type >= 101 && type <= 128) || (type >= 130 && type <= 135))
        return true;
    return (type >= 176 && type <= 188) || type == 363;
}

// Finds the first row whose type is not below the key, then checks that it really matches, since
// lower_bound also stops at the next larger type. Type 14, for instance, lands on the row of 15
// and therefore gives the fallback 200.
int VmlShapeTypeToPreset(int type)
{
    // The type is narrowed to 16 bits before the search, so only its low half counts: 65538 is
    // looked up as 2 and gives 201.
    const auto key = static_cast<int16_t>(type);
    const auto* begin = std::begin(VmlShapeTypesImpl::kTypePresets);
    const auto* end = std::end(VmlShapeTypesImpl::kTypePresets);
    const auto* it = std::lower_bound(
        begin, end, key, [](const VmlShapeTypesImpl::TypePreset& r, int k) { return r.type < k; });
    return it != end && it->type == key ? it->preset : 200;
}

// Replaces the file name between the last separator and the last dot, in place: "pics/a.tar.gz"
// with the name "b" becomes "pics/b.gz". The new name is inserted as given, so it should carry
// neither folder nor extension.
void RenameFileKeepExtension(std::u16string& path, const std::u16string& name)
{
    if (path.empty()) return;
    const size_t dot = path.rfind(u'.');
    // Either separator ends the folder: the paths here are the program's
    // own, written with '/', and paths read from documents may use '\\'.
    const size_t slash = path.find_last_of(u"/\\");
    // Without an extension there is nothing to keep, and the path stays unchanged. The same holds
    // for a path that is just an extension, such as ".png"; "pics/.png", however, does get the
    // name inserted.
    if (dot == std::u16string::npos || dot == 0) return;
    // A dot before the last separator belongs to a folder name, as in "v1.2/file", and is no
    // extension.
    if (slash != std::u16string::npos && dot < slash) return;
    const std::u16string folder =
        slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
    path = folder + name + path.substr(dot);
}

// Scales a drawing length to line units. One inch of 914400 units becomes 25.396826 mm, then about
// 16376.8 line units, and is returned as 17 thousand less 623, that is 16377. The two inch
// constants differ slightly, which is why the result is not 16384.
int32_t UnitsToLineCoordinate(double units)
{
    // Millimetres of the document's inch (kMillimetresPerInch, in single
    // precision), then 16384 line units to 25.408 of them.
    const float millimetres = float(float(units * 25.396826) / 914400.0f);
    const double v = std::trunc(double(millimetres) * 16384.0 / 25.408 + 0.5);
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined behaviour.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Gives the drawn bounds as left, top, right and bottom edges, not as a position and size. A
// missing argument or invalid bounds give a value-initialised result. Right and bottom are summed
// in double and then converted, so the edges are rounded independently.
VmlLineBounds DrawableBoundsToLineCoordinates(Qel::Shape::Drawable* drawable,
                                              const Qel::Shape::Theme* context)
{
    if (!drawable || !context) return {};
    Qel::Shape::OptRectF bounds;
    drawable->GetDrawnBounds(bounds, context, Qel::Type::Flag(0x200, 0));
    if (!bounds.valid) return {};
    return {UnitsToLineCoordinate(bounds.x), UnitsToLineCoordinate(bounds.y),
            UnitsToLineCoordinate(double(bounds.x) + bounds.width),
            UnitsToLineCoordinate(double(bounds.y) + bounds.height)};
}

namespace VmlShapeTypesImpl {

// The handle moves of the shape types whose VML values are plain handle
// coordinates: {type, handle, axis, size the value is a fraction of (of
// 21600), value}. A type's rows are in the order its handles are moved.
// scripts/make-vml-shapetypes.py reads this table for the shape-type
// templates, which take their adjust values the same way.
struct LinearMove
{
    int type;
    int handle;
    char axis;
    // The size is stored apart from the axis because they can disagree: handle 0 of types 87 and
    // 88 moves along y, yet its value is a fraction of the width.
    char size;
    // An index into the VML value list, not a value itself.
    int value;
};
// Both directions read these rows, and a type found here never reaches the formulas for single
// types. Adding a row for such a type, 89 for instance, would therefore switch its formula off
// both ways.
constexpr LinearMove kLinearMoves[] = {
    {2, 0, 'x', 'W', 0},   {5, 0, 'x', 'W', 0},   {7, 0, 'x', 'W', 0},   {9, 0, 'x', 'W', 0},
    {10, 0, 'x', 'W', 0},  {11, 0, 'x', 'W', 0},  {15, 0, 'x', 'W', 0},  {21, 0, 'x', 'W', 0},
    {23, 0, 'x', 'W', 0},  {55, 0, 'x', 'W', 0},  {57, 0, 'x', 'W', 0},  {65, 0, 'x', 'W', 0},
    {84, 0, 'x', 'W', 0},  {98, 0, 'x', 'W', 0},  {183, 0, 'x', 'W', 0}, {184, 0, 'x', 'W', 0},
    {13, 1, 'x', 'W', 0},  {13, 0, 'y', 'H', 1},  {66, 1, 'x', 'W', 0},  {66, 0, 'y', 'H', 1},
    {69, 1, 'x', 'W', 0},  {69, 0, 'y', 'H', 1},  {93, 1, 'x', 'W', 0},  {93, 0, 'y', 'H', 1},
    {94, 1, 'x', 'W', 0},  {94, 0, 'y', 'H', 1},  {70, 0, 'x', 'W', 0},  {70, 1, 'y', 'H', 1},
    {67, 0, 'x', 'W', 1},  {67, 1, 'y', 'H', 0},  {68, 0, 'x', 'W', 1},  {68, 1, 'y', 'H', 0},
    {16, 0, 'y', 'H', 0},  {22, 0, 'y', 'H', 0},  {58, 0, 'y', 'H', 0},  {59, 0, 'y', 'H', 0},
    {60, 0, 'y', 'H', 0},  {85, 0, 'y', 'H', 0},  {86, 0, 'y', 'H', 0},  {92, 0, 'y', 'H', 0},
    {97, 0, 'y', 'H', 0},  {185, 0, 'y', 'H', 0}, {186, 0, 'y', 'H', 0}, {187, 0, 'y', 'H', 0},
    {53, 1, 'x', 'W', 0},  {53, 0, 'y', 'H', 1},  {54, 1, 'x', 'W', 0},  {54, 0, 'y', 'H', 1},
    {64, 1, 'x', 'W', 1},  {64, 0, 'y', 'H', 0},  {188, 1, 'x', 'W', 1}, {188, 0, 'y', 'H', 0},
    {87, 0, 'y', 'W', 0},  {87, 1, 'y', 'H', 1},  {88, 0, 'y', 'W', 0},  {88, 1, 'y', 'H', 1},
    {76, 1, 'x', 'W', 0},  {76, 0, 'x', 'W', 1},  {76, 2, 'y', 'H', 2},  {182, 1, 'x', 'W', 0},
    {182, 0, 'x', 'W', 1}, {182, 2, 'y', 'H', 2}, {104, 1, 'x', 'W', 0}, {104, 0, 'x', 'W', 1},
    {104, 2, 'y', 'H', 2}, {105, 1, 'x', 'W', 0}, {105, 0, 'x', 'W', 1}, {105, 2, 'y', 'H', 2},
    {77, 3, 'x', 'W', 0},  {77, 2, 'x', 'W', 2},  {77, 1, 'y', 'H', 1},  {77, 0, 'y', 'H', 3},
    {78, 3, 'x', 'W', 0},  {78, 2, 'x', 'W', 2},  {78, 1, 'y', 'H', 1},  {78, 0, 'y', 'H', 3},
    {81, 3, 'x', 'W', 0},  {81, 2, 'x', 'W', 2},  {81, 1, 'y', 'H', 1},  {81, 0, 'y', 'H', 3},
    {79, 1, 'x', 'W', 1},  {79, 0, 'x', 'W', 3},  {79, 3, 'y', 'H', 0},  {79, 2, 'y', 'H', 2},
    {80, 1, 'x', 'W', 1},  {80, 0, 'x', 'W', 3},  {80, 3, 'y', 'H', 0},  {80, 2, 'y', 'H', 2},
    {82, 1, 'x', 'W', 1},  {82, 0, 'x', 'W', 3},  {82, 3, 'y', 'H', 0},  {82, 2, 'y', 'H', 2},
    {83, 1, 'x', 'W', 1},  {83, 0, 'x', 'W', 3},  {83, 3, 'y', 'H', 0},  {83, 2, 'y', 'H', 2},
    {107, 2, 'y', 'H', 2}, {107, 0, 'y', 'H', 1}, {107, 1, 'x', 'W', 0}, {108, 2, 'y', 'H', 2},
    {108, 0, 'y', 'H', 1}, {108, 1, 'x', 'W', 0},
};

// The shape types whose first two VML values are the x and the y of one
// handle (-1: the last): {first type, last type, handle}. The copy writes
// them so (the paste moves no handle for them), and the shape-type
// templates read them so.
struct HandlePointTypes
{
    int first;
    int last;
    int handle;
};
// Ranges include both ends. MovesFor knows nothing of this table and returns no moves for these
// types.
constexpr HandlePointTypes kHandlePointTypes[] = {
    {41, 52, -1},
    {178, 181, -1},
    {61, 63, 0},
    {106, 106, 0},
};

// A target point inside the shape's box, measured from its origin. Moves made from the linear
// table set one axis and leave the other at 0.
struct HandleMove
{
    int handle;
    float x;
    float y;
};

// The handle moves of a shape type for a box of w x h and the VML values
// (v[i] raw, f(i) as a fraction of 21600; missing values count as 0).
std::vector<HandleMove> MovesFor(int type, float w, float h, const std::vector<int32_t>& values)
{
    auto v = [&](size_t i) { return i < values.size() ? static_cast<double>(values[i]) : 0.0; };
    auto f = [&](size_t i) { return static_cast<float>(v(i) / 21600.0); };
    std::vector<HandleMove> moves;
    for (const LinearMove& move : kLinearMoves) {
        if (move.type != type) continue;
        // For type 13 in a 200 x 100 box with the values 16200 and 5400, handle 1 goes to x = 200
        // x 0.75 = 150 and handle 0 to y = 100 x 0.25 = 25.
        const float coordinate = (move.size == 'W' ? w : h) * f(size_t(move.value));
        moves.push_back({move.handle, move.axis == 'x' ? coordinate : 0, move.axis == 'y' ? coordinate : 0});
    }
    if (!moves.empty()) return moves;
    // The distance of the value from 16555 is shrunk to 0.6 of itself: 17520 lies 965 above, so
    // the handle goes to 16555 + 579 = 17134 of 21600 of the height.
    if (type == 96) return {{0, 0, static_cast<float>(h * (16555 + (v(0) - 16555) * 0.6) / 21600)}};
    // The y of handle 0 is measured up from the bottom edge, but in fractions of the width. In a
    // 200 x 100 box with v0 = 5400 and v1 = 10800 it is 100 - 200 x 5400 / 21600 = 50.
    if (type == 89)
        return {
            {2, 0, h * f(2)}, {1, w * f(0), 0}, {0, 0, static_cast<float>(h - w * (v(1) - v(0)) / 21600)}};
    if (type == 90)
        return {{2, 0, h * f(2)},
                {1, w * f(0), 0},
                {0, 0, static_cast<float>(h - w * (2 * v(1) - v(0) - 21600) / 21600)}};
    // Handle 1 goes to a fixed fraction of the height whatever the values are. The x of handle 0
    // depends on the height, not the width: with h = 216 and v1 = 1079 it is 216 x 10000 / 21600 =
    // 100.
    if (type == 91)
        return {{1, 0, h * 0.5628704f},
                {0, static_cast<float>(h * (12158 - 2 * v(1)) / 21600), 0},
                {2, w * f(0), 0}};
    // The three targets are fixed fractions of the box; the VML values have no influence. There is
    // no way back for this type either: VmlAdjustValuesFromHandles answers false for it.
    if (type == 101) return {{4, 0, h * 0.6666667f}, {2, 0, h * 0.41666666f}, {0, w * 0.28125f, 0}};
    if (type == 102 || type == 103) {
        // Halving, truncating and doubling brings an odd sum down to the even number below. With
        // v0 = 12960 and v1 = 19440, half is 34560, and at h = 100 handle 0 goes to y = 100 x
        // 15120 / 21600 = 70.
        const double half = std::trunc((v(0) + 21600) / 2) * 2;
        return {{1, 0, h * f(0)}, {0, 0, static_cast<float>(h * (half - v(1)) / 21600)}, {2, w * f(2), 0}};
    }
    return {};
}

} // namespace VmlShapeTypesImpl

// The reverse of MovesFor. The caller sizes the value list beforehand, and entries that are not
// computed keep what they held. True means the type is known here, not that its handles could be
// read; false leaves the list untouched.
bool VmlAdjustValuesFromHandles(int type, float w, float h, const VmlHandlePosition& position, int lastHandle,
                                std::vector<int32_t>& values)
{
    using Qel::Shape::PointF;
    // A coordinate over the size it is a fraction of, in 21600ths.
    const auto value = [](double coordinate, float size) {
        // Truncates toward zero, and a size of zero or less gives 0 instead of dividing by it.
        return size > 0.0f ? int32_t(std::trunc(coordinate / size * 21600.0)) : 0;
    };
    // A handle of -1 is the last one (position answers false past the end).
    const auto at = [&](int handle, PointF& out) {
        return handle >= 0 ? position(size_t(handle), out)
                           : lastHandle >= 0 && position(size_t(lastHandle), out);
    };
    const auto set = [&](size_t index, int32_t v) {
        // The list is never extended; a value with no slot is dropped.
        if (index < values.size()) values[index] = v;
    };
    PointF p;
    bool linear = false;
    for (const VmlShapeTypesImpl::LinearMove& move : VmlShapeTypesImpl::kLinearMoves) {
        if (move.type != type) continue;
        linear = true;
        // Uses the same axis and size as the inbound move: for type 13 in a 200 x 100 box, x = 150
        // gives back 16200 and y = 25 gives back 5400. An unreadable handle skips just its own
        // value.
        if (at(move.handle, p))
            set(size_t(move.value), value(move.axis == 'x' ? p.x : p.y, move.size == 'W' ? w : h));
    }
    if (linear) return true;
    for (const VmlShapeTypesImpl::HandlePointTypes& types : VmlShapeTypesImpl::kHandlePointTypes) {
        if (type < types.first || type > types.last) continue;
        if (at(types.handle, p)) {
            set(0, value(p.x, w));
            set(1, value(p.y, h));
        }
        return true;
    }
    // The types whose values the import combines: their formulas inverted.
    PointF p0, p1, p2;
    switch (type) {
    case 89:
    case 90: {
        // The second value is derived from two handles together, so nothing is written unless all
        // three can be read. Tracing the 200 x 100 example for type 89 back, y0 = 50 gives a rise
        // of 50 x 21600 / 200 = 5400, and v1 = 5400 + 5400 = 10800.
        if (!at(0, p0) || !at(1, p1) || !at(2, p2)) return true;
        const int32_t v0 = value(p1.x, w);
        set(0, v0);
        set(2, value(p2.y, h));
        // 89: y0 = H - W (v1 - v0) / 21600; 90: y0 = H - W (2 v1 - v0 - 21600) / 21600.
        const double rise = w > 0.0f ? (double(h) - p0.y) * 21600.0 / w : 0.0;
        set(1, int32_t(std::trunc(type == 89 ? v0 + rise : (v0 + 21600.0 + rise) / 2.0)));
        return true;
    }
    case 91:
        // x0 = H (12158 - 2 v1) / 21600, x2 = W v0 / 21600.
        if (at(2, p2)) set(0, value(p2.x, w));
        // With h = 216 and x0 = 100 this is (12158 - 10000) / 2 = 1079. A height of zero leaves
        // the old entry in place, unlike the helper above, which would write 0. Handle 1 is not
        // read because its inbound position is fixed.
        if (at(0, p0) && h > 0.0f) set(1, int32_t(std::trunc((12158.0 - double(p0.x) * 21600.0 / h) / 2.0)));
        return true;
    case 96:
        // The plain y of the first handle (the import's formula for the
        // smile is not inverted).
        if (at(0, p)) set(0, value(p.y, h));
        return true;
    case 102:
    case 103: {
        // y1 = H v0 / 21600, y0 = H (trunc((v0 + 21600) / 2) x 2 - v1) / 21600,
        // x2 = W v2 / 21600.
        if (!at(0, p0) || !at(1, p1) || !at(2, p2)) return true;
        const int32_t v0 = value(p1.y, h);
        set(0, v0);
        // Must repeat the even rounding of MovesFor, or odd values would come back off by one.
        const double half = std::trunc((double(v0) + 21600.0) / 2.0) * 2.0;
        set(1, int32_t(std::trunc(half - (h > 0.0f ? double(p0.y) * 21600.0 / h : 0.0))));
        set(2, value(p2.x, w));
        return true;
    }
    default:
        return false;
    }
}

// Applies imported values by moving handles on copies of the effective geometry's handle and guide
// lists, then gives the copies to the shape. The geometry that was read is not edited. A null
// shape, an empty value list or a geometry without a handle list leaves the shape as it was.
void SetVmlAdjustValues(const std::vector<int32_t>& values, int type, Qel::Shape::Shape* shape)
{
    using namespace Qel::Shape;
    if (!shape || values.empty()) return;
    const ShapeGeometry& geometry = shape->GetEffectiveGeometry();
    if (!geometry.adjustHandles.Get()) return;
    auto handles = AdjustList::Create();
    // Null entries are left out, so the handle numbers used below count the copied handles.
    for (const AdjustPtr& h : geometry.adjustHandles->handles)
        if (h.Get()) handles->handles.push_back(AdjustPtr::Adopt(h->Clone()));
    auto guides = geometry.guideValues.Get() ? std::make_unique<GuideValueTable>(*geometry.guideValues)
                                             : std::make_unique<GuideValueTable>();
    const Transformation world = GetWorldTransform(*shape);
    // A negative extent is taken as its absolute value. The same w and h must go to the guide
    // table and to MovesFor, since the targets are points in that box.
    const float w = std::fabs(world.frame.width);
    const float h = std::fabs(world.frame.height);
    guides->SetSize(SizeF{w, h});
    // The moves share one guide table and run in the order MovesFor returns them, which for table
    // types is the row order.
    for (const VmlShapeTypesImpl::HandleMove& move : VmlShapeTypesImpl::MovesFor(type, w, h, values)) {
        // A geometry may have fewer handles than the VML type expects; moves for the absent ones
        // are skipped and the others still apply.
        if (move.handle < 0 || static_cast<size_t>(move.handle) >= handles->GetCount()) continue;
        if (!std::isfinite(move.x) || !std::isfinite(move.y)) continue;
        try {
            handles->GetAt(static_cast<size_t>(move.handle)).MoveHandle(*guides, PointF{move.x, move.y});
        } catch (const std::invalid_argument&) {
            // A handle its guides cannot place keeps its value (a guide
            // error is an invalid argument).
        } catch (const std::out_of_range&) {}
    }
    // Reached even when no move applied, so a type without moves still ends up with its own copies
    // of both lists. Ownership passes to the shape here.
    shape->SetAdjustHandles(std::move(handles));
    shape->SetGuideValues(std::move(guides));
}

// Builds the middles of the top, left, bottom and right edges, in that order. The angles are
// DrawingML guide names for 270, 180 and 90 degrees, then a plain 0. Keep the order, since
// DrawingML connectors refer to a site by its index.
std::unique_ptr<Qel::Shape::ConnectionSiteList> MakeRectangleConnectionSites()
{
    using namespace Qel::Shape;
    auto sites = ConnectionSiteList::Create();
    auto add = [&](const WCHAR* x, const WCHAR* y, const Variable& angle) {
        sites->sites.push_back(ConnectionSitePtr::Adopt(
            ConnectionSite::Create(GuidePoint::FromNames(CQelStringW(x), CQelStringW(y)), angle)));
    };
    add(u"hc", u"t", Variable::FromName(CQelStringW(u"3cd4")));
    add(u"l", u"vc", Variable::FromName(CQelStringW(u"cd2")));
    add(u"hc", u"b", Variable::FromName(CQelStringW(u"cd4")));
    add(u"r", u"vc", Variable(0.0f));
    return sites;
}

bool TextObjectHasText(const CZorTextObject* text)
{
    return text && !text->GetPlainText().IsEmpty();
}

// False for a form that is not a shape, and for contents of another kind than a text object,
// because the cast then gives null and TextObjectHasText takes null as no text.
bool FormHasText(Qel::Shape::Form* form)
{
    Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(form).Get();
    if (!shape) return false;
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    return TextObjectHasText(dynamic_cast<const CZorTextObject*>(contents.Get()));
}

// Answers 1 for a form that is not a picture at all, so callers cannot use it to detect pictures.
// A picture fails when any side is cropped, even by the smallest amount, or when its geometry is
// not preset 200, the fallback of VmlShapeTypeToPreset.
int IsPlainPicture(Qel::Shape::Form* form)
{
    using namespace Qel::Shape;
    Picture* picture = PictureHolder(form).Get();
    if (!picture) return 1;
    const ImageBrush* brush = picture->GetImageBrush();
    if (brush) {
        const Render::OffsetRect& crop = brush->GetSourceRect();
        if (crop.left != 0.0f || crop.top != 0.0f || crop.right != 0.0f || crop.bottom != 0.0f) return 0;
    }
    return picture->GetEffectiveGeometry().presetType == 200 ? 1 : 0;
}

// Judges by the effective path, not by the connector's type: it must be a single path of one move
// followed by one line. The line's direction does not matter, and an additional command, even a
// closing one, makes the answer 0.
int IsStraightConnector(Qel::Shape::Form* form)
{
    using namespace Qel::Shape;
    Connection* connection = ConnectionHolder(form).Get();
    if (!connection) return 0;
    const PathList* paths = connection->GetEffectiveGeometry().pathList.Get();
    if (!paths || paths->GetCount() != 1) return 0;
    const PathCommandList& path = paths->GetAt(0);
    if (path.GetCount() != 2) return 0;
    return path.commands[0]->type == PathCommandType::MoveTo &&
                   path.commands[1]->type == PathCommandType::LineTo
               ? 1
               : 0;
}

// 0 anchors at the top, 2 at the bottom, and every other number, 3 included, in the middle. Type 3
// additionally changes the alignment of the first paragraph; later paragraphs keep theirs.
void SetTextAnchor(int anchorType, CZorTextDocument* document)
{
    if (!document) return;
    document->SetAnchor(anchorType == 0 ? ZorAnchorTop
                                        : (anchorType == 2 ? ZorAnchorBottom : ZorAnchorMiddle));
    if (anchorType != 3 || document->ParagraphCount() < 1) return;
    CZorTextParagraph* first = document->ParagraphAt(0);
    if (!first) return;
    // The paragraph data is edited as a local copy, so the change takes effect through
    // SetParaData, and the other settings are written back as read.
    CZorTextParaData data = first->GetParaData();
    data.SetAlignment(4);
    first->SetParaData(data);
}
