/*
 * Turns DrawingML fill elements into brushes and brushes back into fill elements. On reading,
 * DrawingFillImport picks a reader by element type; the reader creates a brush and sets the values
 * the element gives, and the writers later ask FillIsSet which of them to put back. On writing,
 * WriteCommonFill handles empty, solid, gradient and hatch brushes for both exporters, and
 * DrawingFillExport adds group and picture fills. Picture fills are passed on to the blip fill
 * functions. The two value tables serve both directions, and no state is kept between calls.
 */
#include "formats/ooxml/drawingml/shape/drawingfill.h"

#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/hatchstyle.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"

#include <cmath>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;

// File value first, model value second; ModelFromFile and FileFromModel search the same rows in
// opposite directions. A path kind missing here reads as kShape and writes as shape.
constexpr ValuePair kPathStyles[] = {
    {ST_PathShadeType::shape, GradientBrush::kShape},
    {ST_PathShadeType::circle, GradientBrush::kCircle},
    {ST_PathShadeType::rect, GradientBrush::kRectangle},
};

constexpr ValuePair kTileFlips[] = {
    {ST_TileFlipMode::none, Render::TileNoFlip},
    {ST_TileFlipMode::x, Render::TileFlipX},
    {ST_TileFlipMode::y, Render::TileFlipY},
    {ST_TileFlipMode::xy, Render::TileFlipXY},
};

// Asks whether the brush has a value of its own for the key. A writer that called a getter without
// this test could put a default into the file as if it had been chosen.
bool FillIsSet(const Brush& brush, LONG key)
{
    return brush.IsSet(Property::PropertyKey(key));
}

std::unique_ptr<Brush> ReadSolidFill(const CSDObject* e)
{
    if (e->GetChildCount() != 1) return nullptr;
    auto brush = SolidBrush::Create();
    if (!brush) return nullptr;
    // A child that gives no colour doesn't fail the fill; the brush then keeps the colour it was
    // created with.
    if (std::unique_ptr<Color> c = DrawingColorImport(e->GetChildAt(0))) brush->SetColor(*c);
    return brush;
}

std::unique_ptr<Brush> ReadGradientFill(const CSDObject* e)
{
    auto brush = GradientBrush::Create();
    if (!brush) return nullptr;
    // lin wins when both lin and path are present. With neither, the style stays as Create left
    // it.
    if (const CSDObject* lin = e->GetFirstChild(El::a_lin)) {
        LONG ang = 0;
        // The file counts angles in 60000ths of a degree: 5400000 is 90 degrees.
        if (lin->GetInt(At::ang, &ang)) brush->SetAngle(Util::Degree(AngleToDegrees(ang)));
        BOOL scaled = FALSE;
        if (lin->GetBool(At::scaled, &scaled)) brush->SetScaled(scaled != FALSE);
        brush->SetStyle(GradientBrush::kLinear);
    } else if (const CSDObject* path = e->GetFirstChild(El::a_path)) {
        int kind = 0;
        if (path->GetEnum(At::path, &kind))
            brush->SetStyle(
                static_cast<GradientBrush::Style>(ModelFromFile(kPathStyles, kind, GradientBrush::kShape)));
        if (const CSDObject* focus = path->GetFirstChild(El::a_fillToRect))
            brush->SetFillToRect(ReadRelativeRect(focus));
    }
    if (const CSDObject* tile = e->GetFirstChild(El::a_tileRect)) brush->SetTileRect(ReadRelativeRect(tile));
    if (const CSDObject* list = e->GetFirstChild(El::a_gsLst)) {
        // An empty list makes the whole fill invalid, while a missing list gives a gradient whose
        // stops were not set here.
        if (list->GetChildCount() == 0) return nullptr;
        GradientStops stops;
        for (const CSDObject* gs : list->GetChildList()) {
            if (gs->GetType() != El::a_gs) continue;
            const CSDObject* first = gs->GetChildAt(0);
            // A stop without a child ends the import with no brush at all. A child that is there
            // but gives no colour is milder: the stop is kept with a default Color.
            if (!first) return nullptr;
            std::unique_ptr<Color> c = DrawingColorImport(first);
            // pos counts in thousandths of a percent: 50000 becomes 0.5.
            const float position = static_cast<float>(gs->GetInt(At::pos)) / 100000.0f;
            stops.Add(GradientStop::Create(c ? *c : Color(), position));
        }
        brush->SetStops(stops);
    }
    int flip = 0;
    if (e->GetEnum(At::flip, &flip))
        brush->SetTileStyle(static_cast<Render::TileStyle>(TileStyleFromFlip(flip)));
    BOOL rotate = FALSE;
    if (e->GetBool(At::rotWithShape, &rotate)) brush->SetRotateWithShape(rotate != FALSE);
    return brush;
}

// Reads the colour of fgClr or bgClr: false when the element has no child.
bool ReadPatternColor(const CSDObject* e, std::unique_ptr<Color>& out)
{
    // True with a null out means that the child was there but gave no colour: ReadPatternFill then
    // leaves the brush's colour alone, whereas false makes it drop the fill.
    if (e->GetChildCount() == 0) return false;
    out = DrawingColorImport(e->GetChildAt(0));
    return true;
}

std::unique_ptr<Brush> ReadPatternFill(const CSDObject* e)
{
    auto brush = HatchBrush::Create();
    if (!brush) return nullptr;
    // Every preset has its own pattern, the six simple line patterns
    // included.
    if (const char* prst = e->GetAttributeText(At::prst)) {
        // A name that isn't found gives a negative index, which must not reach the cast. pct5
        // takes its place, the same fallback WritePatternFill uses for a style without a name.
        const int style = Render::kHatchStyleNames.Find(prst);
        brush->SetStyle(static_cast<Render::HatchStyle>(style < 0 ? Render::HatchPct5 : style));
    }
    // Children are required even when prst was good; the style set above is then lost with the
    // brush.
    if (e->GetChildCount() == 0) return nullptr;
    // One variable serves both colours. ReadPatternColor overwrites it whenever it returns true,
    // so a bgClr without a usable colour leaves null here and not the foreground again.
    std::unique_ptr<Color> c;
    if (const CSDObject* fg = e->GetFirstChild(El::a_fgClr)) {
        if (!ReadPatternColor(fg, c)) return nullptr;
        if (c) brush->SetForeground(*c);
    }
    if (const CSDObject* bg = e->GetFirstChild(El::a_bgClr)) {
        if (!ReadPatternColor(bg, c)) return nullptr;
        if (c) brush->SetBackground(*c);
    }
    return brush;
}

// Attributes go first, then the children in the order of the schema: gsLst, then lin or path, then
// tileRect. Keep the blocks in this order.
void WriteGradientFill(const GradientBrush& brush, CSDObject* e)
{
    if (FillIsSet(brush, BrushKey::GradientTileStyle)) {
        const int flip = FlipFromTileStyle(brush.GetTileStyle());
        // A negative flip marks a tile style without a file value; the attribute is then left out.
        if (flip >= 0) e->SetEnum(At::flip, flip);
    }
    if (FillIsSet(brush, BrushKey::GradientRotateWithShape))
        e->SetBool(At::rotWithShape, brush.GetRotateWithShape());
    if (FillIsSet(brush, BrushKey::GradientStops)) {
        // A gradient needs two stops; with fewer nothing else is written.
        const GradientStops& stops = brush.GetStops();
        if (stops.GetCount() < 2) return;
        CSDObject* list = e->SetChild(El::a_gsLst);
        if (!list) return;
        for (size_t i = 0; i < stops.GetCount(); ++i) {
            const GradientStop* stop = stops.GetStop(i);
            CSDObject* gs = list->AddChild(El::a_gs);
            if (!gs || !stop) return;
            gs->SetInt(At::pos, FractionToPercent(stop->position));
            DrawingColorExport(stop->color, gs);
        }
    }
    if (FillIsSet(brush, BrushKey::GradientStyle)) {
        // The style key alone decides: angle, scaled and the focus rectangle go out with it,
        // without a test of their own. Reading a lin sets the style even if it has no attributes,
        // so such an element is written again.
        if (brush.GetStyle() == GradientBrush::kLinear) {
            if (CSDObject* lin = e->SetChild(El::a_lin)) {
                lin->SetInt(At::ang, DegreesToAngle(brush.GetAngle().Value()));
                lin->SetBool(At::scaled, brush.IsScaled());
            }
        } else if (CSDObject* path = e->SetChild(El::a_path)) {
            path->SetEnum(At::path, FileFromModel(kPathStyles, brush.GetStyle(), ST_PathShadeType::shape));
            if (CSDObject* focus = path->SetChild(El::a_fillToRect))
                WriteRelativeRect(brush.GetFillToRect(), focus, true);
        }
    }
    if (FillIsSet(brush, BrushKey::GradientTile))
        if (CSDObject* tile = e->SetChild(El::a_tileRect)) WriteRelativeRect(brush.GetTileRect(), tile, true);
}

void WritePatternFill(const HatchBrush& brush, CSDObject* e)
{
    if (FillIsSet(brush, BrushKey::HatchStyle)) {
        const char* name = Render::kHatchStyleNames.Name(brush.GetStyle());
        e->SetAttributeText(At::prst, name ? name : "pct5");
    }
    if (FillIsSet(brush, BrushKey::HatchForeground))
        if (CSDObject* fg = e->SetChild(El::a_fgClr)) DrawingColorExport(brush.GetForeground(), fg);
    if (FillIsSet(brush, BrushKey::HatchBackground))
        if (CSDObject* bg = e->SetChild(El::a_bgClr)) DrawingColorExport(brush.GetBackground(), bg);
}

// The fills every writer shares; picture and group fills are left to the caller.
bool WriteCommonFill(const Brush& brush, CSDObject* parent)
{
    // The result tells whether the kind is handled here, not whether an element was made: a failed
    // SetChild still gives true, so DrawingFillExport doesn't go on to the other kinds.
    switch (brush.GetType()) {
    case Brush::kEmpty:
        parent->SetChild(El::a_noFill);
        return true;
    case Brush::kSolid:
        if (CSDObject* e = parent->SetChild(El::a_solidFill)) {
            const auto& solid = static_cast<const SolidBrush&>(brush);
            if (FillIsSet(solid, BrushKey::SolidColor)) DrawingColorExport(solid.GetColor(), e);
        }
        return true;
    case Brush::kGradient:
        if (CSDObject* e = parent->SetChild(El::a_gradFill))
            WriteGradientFill(static_cast<const GradientBrush&>(brush), e);
        return true;
    case Brush::kHatch:
        if (CSDObject* e = parent->SetChild(El::a_pattFill))
            WritePatternFill(static_cast<const HatchBrush&>(brush), e);
        return true;
    default:
        return false;
    }
}

} // namespace

int TileStyleFromFlip(int flip)
{
    return ModelFromFile(kTileFlips, flip, Render::TileNoFlip);
}

int FlipFromTileStyle(int tileStyle)
{
    // The fallback lies outside the file values so that WriteGradientFill can tell it from a real
    // flip.
    return FileFromModel(kTileFlips, tileStyle, -1);
}

bool IsFillElement(const CSDObject* e)
{
    if (!e) return false;
    switch (e->GetType()) {
    case El::a_noFill:
    case El::a_solidFill:
    case El::a_gradFill:
    case El::a_pattFill:
    case El::a_grpFill:
    case El::a_blipFill:
        return true;
    default:
        return IsPictureFillElement(e);
    }
}

const CSDObject* FindFillChild(const CSDObject* parent)
{
    if (!parent) return nullptr;
    for (const CSDObject* child : parent->GetChildList())
        if (IsFillElement(child)) return child;
    return nullptr;
}

std::unique_ptr<Brush> DrawingFillImport(const CSDObject* e)
{
    // No element means an empty brush, not null. Null is left for a fill that is there but can't
    // be used, such as a solidFill with two children, so callers can tell the two cases apart.
    if (!e) return EmptyBrush::Create();
    switch (e->GetType()) {
    case El::a_noFill:
        return EmptyBrush::Create();
    case El::a_grpFill:
        return std::make_unique<GroupBrush>();
    case El::a_solidFill:
        return ReadSolidFill(e);
    case El::a_gradFill:
        return ReadGradientFill(e);
    case El::a_pattFill:
        return ReadPatternFill(e);
    default:
        if (IsPictureFillElement(e) || e->GetType() == El::a_blip) return DrawingBlipFillImport(e);
        return EmptyBrush::Create();
    }
}

void DrawingFillExport(const Brush& brush, CSDObject* parent, PictureExportContext* context)
{
    // The shared kinds are tried first; a false result leaves the group and image kinds to the
    // code below. A brush of yet another kind leaves the parent as it was.
    if (!parent || WriteCommonFill(brush, parent)) return;
    if (brush.GetType() == Brush::kGroup) {
        parent->SetChild(El::a_grpFill);
    } else if (brush.GetType() == Brush::kImage) {
        if (CSDObject* e = parent->SetChild(El::a_blipFill))
            DrawingBlipFillExport(static_cast<const ImageBrush&>(brush), e, context);
    }
}

void DrawingLineFillExport(const Brush& brush, CSDObject* line)
{
    // The result can be ignored: where it is false, WriteCommonFill hasn't touched the line.
    if (line) WriteCommonFill(brush, line);
}

} // namespace Qel::Shape::OOXml
