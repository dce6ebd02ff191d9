/*
 * Writes a page's ink and OLE objects into its legacy VML drawing and puts back what was kept of
 * the drawing the page was read with. The exporters get the drawing's root from LegacyDrawing,
 * which finds an existing one before it makes a new one, so ink and objects share a single
 * drawing. Objects number their shapes from the block in the drawing's idmap, so the shape layout
 * has to be written before an object's shape. ExportReadLegacyDrawing belongs after the ink, the
 * objects and the page's own markup: it checks whether a drawing is already there and collects the
 * spids that the written page names.
 */
#include "formats/ooxml/vml/vmlexport.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/core/emu.h"
#include "shape/core/units.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/guide.h"
#include "shape/render/guideerror.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;
using Qel::Memory::SharePtr;
using namespace Qel::Shape;

namespace {

// Shared by the whole process and atomic, so exports running at once draw different numbers. It
// serves ink written without a presentation counter.
std::atomic<int> g_inkShapeId{1026};

// The result is above zero even without an engine or with an unset scale, so the length
// conversions can divide by it unchecked.
double UnitsPerInch()
{
    const ShapeEngine* engine = ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0.0f ? engine->unitsPerInch : kEmuPerInch;
}

// Points of a length in document units.
double Points(float value)
{
    // 72 points make an inch, so a length of half an inch gives 36.
    return value * 72.0 / UnitsPerInch();
}

// Whole hundredths of a millimetre, toward zero.
int Hundredths(float value)
{
    // One inch gives 2540. The cast below drops the fraction, so 12.9 becomes 12 and -12.9 becomes
    // -12.
    const double v = value * Qel::Shape::kMillimetresPerInch / UnitsPerInch() * 100.0;
    // Infinity and NaN must be caught before the clamp, because NaN passes through std::clamp and
    // converting it to int is undefined.
    if (!std::isfinite(v)) return 0;
    // Values beyond the int range stop at its ends, since casting them directly would be undefined
    // too.
    return static_cast<int>(
        std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// snprintf answers the length the full text would have had, so the length is capped at the 255
// characters that fit in the buffer; longer text is cut. A formatting error gives an empty string.
template <class... Args>
std::string Format(const char* format, Args... args)
{
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n > 0 ? std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1)) : std::string();
}

// Points to three decimals without the zeros after them ("72pt", "72.5pt").
std::string VmlExportPointsText(double points)
{
    std::string text = Format("%.3f", points);
    // Zeros are stripped only after a decimal point, so a whole number's own zeros cannot be lost.
    // "72.500" becomes "72.5", while "100.000" becomes "100." and then loses its point.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    // A tiny negative length such as -0.0001 prints as "-0.000" and is stripped to "-0".
    if (text == "-0") text = "0";
    return text + "pt";
}

// The element is dereferenced unchecked, so callers must pass one that exists.
void Set(CSDObject* e, DWORD attribute, const std::string& value)
{
    e->SetAttributeText(attribute, value);
}

// "#rrggbb" of the colour resolved through the context.
std::string ColorText(const Color& color, const ColorContext* colors)
{
    // The colour is resolved on a copy, which leaves the caller's colour with its scheme reference
    // and modifiers.
    Color rgb(color);
    rgb.ResolveToRgb(colors);
    const Rgb c = rgb.GetRgb();
    std::string text = "#";
    CQelStringW pair;
    for (const BYTE part : {c.red, c.green, c.blue}) {
        ByteToHex(pair, part);
        text += QelUtf16ToUtf8(std::u16string_view(pair.GetString(), size_t(pair.GetLength())));
    }
    return text;
}

// The colour of a line whose fill is solid (any other fill gives none).
const Color* LineColor(const Pen* line)
{
    // The pointer returned leads into the pen's brush, so it is good only while the pen keeps that
    // brush. A null pen is accepted and gives null.
    const Brush* fill = line ? line->GetBrush().Get() : nullptr;
    if (!fill || fill->GetType() != Brush::kSolid) return nullptr;
    return &static_cast<const SolidBrush*>(fill)->GetColor();
}

// id, style, coordorigin and coordsize of an ink shape or group.
void WritePlacement(Form& form, CSDObject* e, int inGroup, int32_t* nextId)
{
    // The caller's counter is used up by one for each shape or group, nested ones included, so ids
    // stay distinct across the whole tree.
    Set(e, At::id, Format("_x0000_s%d", nextId ? (*nextId)++ : NextVmlInkShapeId()));
    const OptRectF box = GetRotatedBounds(form.GetTransform());
    // Three cases: top-level forms are placed in points, forms in a group that have an owner in
    // hundredths of a millimetre, and forms in a group without an owner get an empty style.
    if (!inGroup)
        Set(e, At::style,
            Format("position:absolute;left:%fpt;top:%fpt;width:%fpt;height:%fpt", Points(box.x),
                   Points(box.y), Points(box.width), Points(box.height)));
    else if (form.GetOwner())
        Set(e, At::style,
            Format("position:absolute;left:%d;top:%d;width:%d;height:%d", Hundredths(box.x),
                   Hundredths(box.y), Hundredths(box.width), Hundredths(box.height)));
    else
        Set(e, At::style, "");
    // The coordinate space starts at the box's own corner and not at zero, so children and path
    // points can be written with their unshifted positions. A box one inch from the left and two
    // inches wide has origin 2540 and size 5080 across.
    Set(e, At::coordorigin, Format("%d,%d", Hundredths(box.x), Hundredths(box.y)));
    Set(e, At::coordsize, Format("%d,%d", Hundredths(box.width), Hundredths(box.height)));
}

// The path of a shape whose geometry holds exactly one path, laid onto the
// box, in hundredths of a millimetre; empty when there is none.
std::string PathText(Shape& shape, const OptRectF& box)
{
    const ShapeGeometry& geometry = shape.GetShapeProperties().geometry;
    if (!geometry.pathList.Get() || geometry.pathList->GetCount() != 1) return std::string();
    // The layout runs on copies of the path list and of the guide values, so exporting does not
    // alter the shape's geometry.
    PathList copy(*geometry.pathList);
    std::unique_ptr<GuideValueTable> guides =
        geometry.guideValues.Get() ? std::make_unique<GuideValueTable>(*geometry.guideValues) : nullptr;
    // A guide that cannot be evaluated costs the shape its path attribute only; the caller still
    // writes the rest of it.
    try {
        copy.LayoutInFrame(guides.get(), box, 0.0f);
    } catch (const GuideError&) {
        return std::string();
    }
    std::string text;
    auto point = [&](const GuidePoint& p) {
        const PointF v = p.Evaluate(guides.get());
        return Format("%d,%d", Hundredths(v.x), Hundredths(v.y));
    };
    const PathCommandList& path = copy.GetAt(0);
    for (const PathCommandPtr& command : path.commands) {
        if (!command.Get()) continue;
        switch (command->type) {
        case PathCommandType::MoveTo:
            text += "m" + point(command->p1);
            break;
        case PathCommandType::LineTo:
            text += "l" + point(command->p1);
            break;
        // The end point is held in p1 and the two control points in p2 and p3, whereas VML's "c"
        // wants both controls first and the end point last.
        case PathCommandType::CubicBezTo:
            text += "c" + point(command->p2) + "," + point(command->p3) + "," + point(command->p1);
            break;
        case PathCommandType::ArcTo:
            break;
        }
    }
    // The "e" ends the path: a one-inch horizontal line from the origin gives "m0,0l2540,0e". A
    // single path without commands therefore gives "e", not an empty text.
    return text + "e";
}

// A null parent gives a null child, which the ink exporters accept as nothing to write.
CSDObject* AddChild(CSDObject* parent, DWORD type)
{
    return parent ? parent->AddChild(type) : nullptr;
}

} // namespace

int NextVmlInkShapeId()
{
    return g_inkShapeId++;
}

// A null element counts as success. The placement is written before the form is known to hold a
// shape, so a form without one still gets its id, position, stroke and locks.
int ExportVmlInkShape(Form& form, CSDObject* e, int inGroup, const ColorContext* colors, int32_t* nextId)
{
    if (!e) return 1;
    WritePlacement(form, e, inGroup, nextId);
    Shape* shape = ShapeHolder(form).Get();
    const Color* lineColor = nullptr;
    if (shape) {
        // The path is laid onto the same rotated bounds that WritePlacement turned into
        // coordorigin and coordsize. The two must stay in step, or the path would be scaled or
        // shifted within its box.
        const std::string path = PathText(*shape, GetRotatedBounds(form.GetTransform()));
        if (!path.empty()) Set(e, At::path, path);
        const Pen* line = shape->GetShapeProperties().line.Get();
        if (line) {
            Set(e, At::strokeweight, Format("%f pt", Points(line->GetWidth())));
            lineColor = LineColor(line);
            if (lineColor) Set(e, At::strokecolor, ColorText(*lineColor, colors));
        }
    }
    CSDObject* stroke = e->SetChild(El::v_stroke);
    // A translucent ink is a highlighter's: its stroke carries the one
    // opacity the program writes for every such ink (a third, in 65536ths),
    // which readers of these drawings take as the highlighter's mark.
    const float alpha = lineColor ? GetModifierListAlpha(lineColor->GetModifiers()) : 1.0f;
    // The actual alpha is not written: inks at 0.5 and at 0.2 both get 21845/65536. Without a
    // solid line colour alpha counts as 1 and no opacity is set.
    if (alpha < 1.0f) Set(stroke, At::opacity, "21845f");
    Set(stroke, At::endcap, "round");
    CSDObject* path = e->SetChild(El::v_path);
    for (const DWORD flag : {At::shadowok, At::o_extrusionok, At::fillok, At::insetpenok})
        Set(path, flag, "f");
    CSDObject* lock = e->SetChild(El::o_lock);
    Set(lock, At::v_ext, "edit");
    // The spelling "verticies" is that of the VML attribute itself, so it must not be corrected in
    // the output.
    for (const DWORD flag : {At::rotation, At::aspectratio, At::verticies, At::text, At::shapetype})
        Set(lock, flag, "t");
    return 1;
}

// Walks the children depth first, giving each a v:group or v:shape under this element and passing
// the same id counter down. The group takes its id before its children do.
int ExportVmlInkGroup(Form& form, CSDObject* e, int inGroup, const ColorContext* colors, int32_t* nextId)
{
    if (!e) return 1;
    WritePlacement(form, e, inGroup, nextId);
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        // An empty slot ends the walk, so the children after it are not written and the ids
        // already drawn stay used.
        if (!child.Get()) return 0;
        if (GroupHolder(*child).Get())
            ExportVmlInkGroup(*child, AddChild(e, El::v_group), 1, colors, nextId);
        else
            ExportVmlInkShape(*child, AddChild(e, El::v_shape), 1, colors, nextId);
    }
    return 1;
}

namespace {

// The legacy drawing of the part, made when it has none and make is set.
CSDObject* LegacyDrawing(CPartBase& part, bool make, bool* made = nullptr)
{
    // The result is null when the part has no package part, when there is no drawing and make is
    // false, or when creation fails. The made flag is cleared before the early returns, so it is
    // true only if this call created the drawing.
    OOXML::COOXMLPart* packagePart = part.GetPackagePart();
    if (made) *made = false;
    if (CSDObject* root = FindLegacyDrawingRoot(packagePart)) return root;
    if (!make || !packagePart) return nullptr;
    OOXML::COOXMLPart* drawing = OOXML::CreateOLEDrawingPart(packagePart);
    CSDObject* root = drawing ? drawing->GetRootElement() : nullptr;
    // A new part may come without a root or with one of another type; the callers need an "xml"
    // root to add shapes to.
    if (drawing && (!root || root->GetType() != El::xml)) root = drawing->CreateRootElement(El::xml);
    if (root && made) *made = true;
    return root;
}

} // namespace

int ExportSlideInk(CPartBase& part, CZorBaseSlide& basePage)
{
    auto* slide = dynamic_cast<CZorSlidePage*>(&basePage);
    if (!slide) return 1;
    CZorSlidePage& page = *slide;
    Forms& ink = page.GetInk();
    // Tested before the drawing is requested, so a page without ink does not gain an empty drawing
    // part.
    if (ink.GetCount() == 0) return 1;
    CSDObject* root = LegacyDrawing(part, true);
    if (!root) return 0;
    const Theme* theme = page.GetTheme().Get();
    // Ink colours that refer to the scheme resolve through the page's theme and colour map;
    // without a theme the context has no scheme.
    const SchemeColorContext colors(theme ? theme->GetColorScheme(true) : nullptr, page.GetColorMap());
    PresentationModel* presentation = part.GetDocument() ? part.GetDocument()->GetPresentation() : nullptr;
    // Counting in the presentation carries the numbers on from page to page; a null pointer makes
    // the shapes fall back on the process-wide counter.
    int32_t* nextId = presentation ? &presentation->legacyInkShapeId : nullptr;
    int result = 1;
    for (const SharePtr<Form>& form : ink) {
        if (!form.Get()) continue;
        if (GroupHolder(*form).Get()) {
            // A failed group is remembered in the result, but the loop goes on, so the remaining
            // ink is still written.
            if (!ExportVmlInkGroup(*form, root->AddChild(El::v_group), 0, &colors, nextId)) result = 0;
        } else {
            ExportVmlInkShape(*form, root->AddChild(El::v_shape), 0, &colors, nextId);
        }
    }
    if (root->GetPart()) root->GetPart()->MarkModified();
    return result;
}

namespace {

// The spids the written page names: those of its compatibility frames and of
// its controls.
void CollectNamedSpids(const CSDObject* e, std::set<std::u16string>& spids)
{
    if (!e) return;
    CQelStringW spid;
    // A control's spid is an attribute the object model knows. The legacyDrawing element is
    // matched by local name, whatever its prefix, and its spid is read from the unknown
    // attributes.
    if ((e->GetType() == El::p_control && e->GetString(At::spid, &spid)) ||
        (e->GetLocalName().Compare(u"legacyDrawing") == 0 && e->GetUnknownAttribute("", "spid", &spid)))
        spids.insert(std::u16string(spid.GetString()));
    for (const CSDObject* child : e->GetChildList())
        CollectNamedSpids(child, spids);
}

// The ids of the shapes a drawing holds.
void CollectShapeIds(const CSDObject* e, std::set<std::u16string>& ids)
{
    if (!e) return;
    CQelStringW id;
    // Both attributes are collected because a shape can carry a free name in id and its generated
    // "_x0000_s" number in o:spid; a reference may match either.
    if (e->GetString(At::id, &id)) ids.insert(std::u16string(id.GetString()));
    if (e->GetString(At::o_spid, &id)) ids.insert(std::u16string(id.GetString()));
    for (const CSDObject* child : e->GetChildList())
        CollectShapeIds(child, ids);
}

bool HasVmlDrawing(OOXML::COOXMLPart* part)
{
    // Without a relationship type to compare with, the loop does not run and the answer is false.
    const WCHAR* type = OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_VMLDRAWING);
    for (int i = 0; type && i < part->GetRelationshipCount(); ++i) {
        OOXML::COOXMLRelationship rel;
        if (part->GetRelationshipAt(i, &rel) && rel.type.Compare(type) == 0) return true;
    }
    return false;
}

} // namespace

// Has two ways to bring the shapes back: the kept part whole when the page has no drawing yet, or
// single shapes merged into a drawing. A page with nothing kept is a success.
int ExportReadLegacyDrawing(CPartBase& part, CZorBaseSlide& page)
{
    const VmlDrawingInfo* info = GetVmlDrawingInfo(page);
    if (!info || (info->readDrawing.empty() && !info->readShapes)) return 1;
    OOXML::COOXMLPart* packagePart = part.GetPackagePart();
    if (!packagePart) return 0;
    const bool made = HasVmlDrawing(packagePart);
    if (!made && !info->readDrawing.empty()) {
        WriteRelations(packagePart, info->readDrawing);
        return 1;
    }
    // A drawing another writer made (the ink's, the objects') stays the
    // page's only one: the read shapes the page names (those behind its
    // compatibility frames and controls) go into it, with their pictures.
    const auto* shapes = dynamic_cast<const Qel::Shape::OOXml::KeptElements*>(info->readShapes.get());
    // The record holds its markup through a general pointer; only the KeptElements kind can write
    // its children into another tree.
    if (!shapes) return 1;
    std::set<std::u16string> named;
    CollectNamedSpids(packagePart->GetRootElement(), named);
    // Leaving here when the page names no shape keeps LegacyDrawing from making a drawing that
    // nothing would go into.
    if (named.empty()) return 1;
    CSDObject* root = LegacyDrawing(part, true);
    if (!root) return 0;
    std::set<std::u16string> present;
    // Taken before any kept shape is written, so the set holds what the ink and object exports put
    // there.
    CollectShapeIds(root, present);
    // A shape is wanted when the page names one of its ids and the drawing holds none of them.
    // With id "Object 1" and o:spid "_x0000_s1026", a page naming "_x0000_s1026" brings it in,
    // unless either id is already present, which would make a duplicate.
    auto wanted = [&](const CSDObject* shape) {
        std::set<std::u16string> ids;
        CQelStringW id;
        if (shape->GetString(At::id, &id)) ids.insert(std::u16string(id.GetString()));
        if (shape->GetString(At::o_spid, &id)) ids.insert(std::u16string(id.GetString()));
        bool isNamed = false;
        for (const std::u16string& one : ids) {
            if (present.count(one)) return false;
            isNamed |= named.count(one) != 0;
        }
        return isNamed;
    };
    shapes->WriteChildrenInto(root, wanted);
    if (root->GetPart()) root->GetPart()->MarkModified();
    return 1;
}

namespace {

// The leading number of a text of digits (0 when there is none, or past a
// million).
long LeadingNumber(const char16_t* text)
{
    long value = 0;
    // Stops at the first character that is not a digit, so "2,5" gives 2. The limit is tested
    // after each digit, which also keeps the value from overflowing; 1000000 itself still passes.
    for (const char16_t* c = text; c && *c >= u'0' && *c <= u'9'; ++c) {
        value = value * 10 + (*c - u'0');
        if (value > 1000000) return 0;
    }
    return value;
}

} // namespace

int32_t ReadLegacyDrawingNumber(const CZorBaseSlide& page)
{
    const VmlDrawingInfo* info = GetVmlDrawingInfo(page);
    // A drawing can be on record without a shape layout, and a layout without an idmap, so each
    // step is tested.
    if (!info || !info->shapeLayout || !info->shapeLayout->idmap) return 0;
    return int32_t(LeadingNumber(info->shapeLayout->idmap->data.GetString()));
}

int ExportVmlShapeLayout(CSDObject* drawingRoot, const CZorBaseSlide* page, int32_t& drawingCounter)
{
    if (!drawingRoot || !page) return 0;
    const VmlDrawingInfo* info = GetVmlDrawingInfo(*page);
    // The layout is changed below, so it is taken as a copy of the record's, or as a default one.
    VmlShapeLayoutInfo layout = info && info->shapeLayout ? *info->shapeLayout : VmlShapeLayoutInfo();
    if (!layout.idmap) layout.idmap = std::make_unique<VmlIdMapInfo>();
    // The block the drawing was read with stays its block (the save numbers
    // new drawings past every block read).
    int32_t number = ReadLegacyDrawingNumber(*page);
    // The counter moves only when no block was read: standing at 4 it becomes 5, and 5 is this
    // drawing's number.
    if (number <= 0) number = ++drawingCounter;
    // The data is replaced by the one number, so a drawing read with "2,5" is written with "2",
    // the block its object shapes are then numbered in.
    if (!IntToDecimalText(number, layout.idmap->data)) return 0;
    static const char* const kExt[] = {"view", "edit", "backwardCompatible"};
    // Values outside 0 to 2 are written as "edit", which keeps the table index in range.
    auto ext = [](int value) { return kExt[value >= 0 && value <= 2 ? value : 1]; };
    CSDObject* shapeLayout = drawingRoot->SetChild(El::o_shapelayout);
    Set(shapeLayout, At::v_ext, ext(layout.ext));
    CSDObject* idmap = shapeLayout->SetChild(El::o_idmap);
    Set(idmap, At::v_ext, ext(layout.idmap->ext));
    idmap->SetString(At::data, layout.idmap->data.GetString());
    return 1;
}

// Each call adds another shapetype, so it should run once for a drawing, when the drawing is new.
int ExportVmlShapeType(CSDObject* drawingRoot)
{
    if (!drawingRoot) return 1;
    CSDObject* type = drawingRoot->AddChild(El::v_shapetype);
    // Object shapes refer to this id through their type "#_x0000_t75", so the two texts must
    // change together.
    Set(type, At::id, "_x0000_t75");
    Set(type, At::coordsize, "21600,21600");
    Set(type, At::o_spt, "75");
    Set(type, At::o_preferrelative, "t");
    Set(type, At::path, "m@4@5l@4@11@9@11@9@5xe");
    Set(type, At::filled, "f");
    Set(type, At::stroked, "f");
    Set(type->SetChild(El::v_stroke), At::joinstyle, "miter");
    // The order is fixed: @n means the result of formula n, counted from 0, and the path above
    // uses @4, @5, @9 and @11. For an unstroked picture 100 pixels wide, @0 is 0, @1 is 1, @2 is
    // -1, @3 is -0.5 and @4 is -0.5 x 21600 / 100 = -108; @9 comes to 21492.
    static const char* const kFormulas[] = {
        "if lineDrawn pixelLineWidth 0",
        "sum @0 1 0",
        "sum 0 0 @1",
        "prod @2 1 2",
        "prod @3 21600 pixelWidth",
        "prod @3 21600 pixelHeight",
        "sum @0 0 1",
        "prod @6 1 2",
        "prod @7 21600 pixelWidth",
        "sum @8 21600 0",
        "prod @7 21600 pixelHeight",
        "sum @10 21600 0",
    };
    CSDObject* formulas = type->SetChild(El::v_formulas);
    for (const char* eqn : kFormulas)
        Set(formulas->AddChild(El::v_f), At::eqn, eqn);
    CSDObject* path = type->SetChild(El::v_path);
    Set(path, At::o_extrusionok, "f");
    Set(path, At::gradientshapeok, "t");
    Set(path, At::o_connecttype, "rect");
    CSDObject* lock = type->SetChild(El::o_lock);
    Set(lock, At::v_ext, "edit");
    Set(lock, At::aspectratio, "t");
    return 1;
}

int ExportVmlOleShape(CSDObject* drawingRoot, CZorBaseSlide& page, VmlOleObject& ole,
                      OOXml::PictureExportContext& pictures)
{
    const CSDObject* shapeLayout = drawingRoot ? drawingRoot->GetFirstChild(El::o_shapelayout) : nullptr;
    const CSDObject* idmap = shapeLayout ? shapeLayout->GetFirstChild(El::o_idmap) : nullptr;
    // Without an idmap there is no block to number in, so the function leaves before it touches
    // the drawing or the object.
    if (!idmap) return 0;
    // Block 1 stands in only when the data attribute is absent. Otherwise the leading digits
    // count, and text that does not start with a digit gives 0.
    long base = 1;
    if (const char* data = idmap->GetAttributeText(At::data)) {
        base = 0;
        for (const char* c = data; *c >= '0' && *c <= '9' && base < 1000000; ++c)
            base = base * 10 + (*c - '0');
    }
    // The picture is named as the twin read named it.
    VmlPictureForm form;
    const CQelStringW readSpid = ole.GetSpid();
    std::set<std::u16string> present;
    CollectShapeIds(drawingRoot, present);
    // The spid read stays while it lies in the drawing's block and is free.
    long number = 0;
    const std::u16string read(readSpid.GetString(), size_t(readSpid.GetLength()));
    const std::u16string kPrefix = u"_x0000_s";
    // Here rfind with position 0 tests whether the text starts with the prefix. An id already in
    // the drawing is given up, since two shapes must not share it.
    if (read.rfind(kPrefix, 0) == 0 && !present.count(read)) {
        const long n = LeadingNumber(read.c_str() + kPrefix.size());
        // Block 2 covers 2048 to 3071. The length comparison refuses ids with more than the plain
        // number after the prefix, such as "_x0000_s2049a" or "_x0000_s02049".
        if (n >= base * 1024 && n < base * 1024 + 1024 &&
            read.size() == kPrefix.size() + std::to_string(n).size())
            number = n;
    }
    // A new number leaves out the ones other objects of the page were read
    // with: each of them keeps its own (and with it the alternate content
    // block that names it) when its turn comes.
    const VmlDrawingInfo* readInfo = GetVmlDrawingInfo(page);
    while (number == 0) {
        // In block 1 the first try is 1024 + 0 + 2 = 1026. The page's counter advances on each
        // try, even a rejected one, so later objects of the page do not test the same number
        // again.
        const long next = base * 1024 + page.LegacyShapeCounter()++ + 2;
        const std::u16string spid = QelUtf8ToUtf16(Format("_x0000_s%ld", next));
        if (!present.count(spid) && !(readInfo && readInfo->pictureForms.count(spid))) number = next;
    }
    if (const VmlDrawingInfo* info = readInfo; info && !readSpid.IsEmpty()) {
        // Looked up by the spid read, not by the number chosen above, so an object that had to be
        // renumbered still gets its picture form.
        const auto found = info->pictureForms.find(
            std::u16string(readSpid.GetString(), static_cast<size_t>(readSpid.GetLength())));
        if (found != info->pictureForms.end()) form = found->second;
    }
    const std::string spid = Format("_x0000_s%ld", number);
    // The object gets its spid before the picture is looked at, so it has the new one even when a
    // later step returns 0.
    ole.SetSpid(CQelStringW(QelUtf8ToUtf16(spid).c_str()));
    CSDObject* e = drawingRoot->AddChild(El::v_shape);
    const SharePtr<Picture> preview = ole.GetPreviewPicture();
    Picture* picture = preview.Get();
    if (!picture) return 0;
    Set(e, At::id, spid);
    Set(e, At::type, "#_x0000_t75");
    const OptRectF frame = ole.GetFrame();
    // Width and height are the far edge minus the near edge, so they carry any float rounding of
    // the edge and can differ slightly from the frame's own size.
    Set(e, At::style,
        "position:absolute;left:" + VmlExportPointsText(Points(frame.x)) +
            ";top:" + VmlExportPointsText(Points(frame.y)) +
            ";width:" + VmlExportPointsText(Points((frame.x + frame.width) - frame.x)) +
            ";height:" + VmlExportPointsText(Points((frame.y + frame.height) - frame.y)));
    const Theme* theme = page.GetTheme().Get();
    const SchemeColorContext colors(theme ? theme->GetColorScheme(true) : nullptr, page.GetColorMap());
    const Brush* fill = picture->GetShapeProperties().fill.Get();
    if (fill && fill->GetType() == Brush::kSolid) {
        Set(e, At::filled, "t");
        Set(e, At::fillcolor, ColorText(static_cast<const SolidBrush*>(fill)->GetColor(), &colors));
    } else {
        Set(e, At::filled, "f");
    }
    // A line without a fill (the object's "no line") draws nothing: the
    // twin stays unstroked, as a reader takes a shape that does not say.
    const Pen* line = picture->GetShapeProperties().line.Get();
    const Brush* lineFill = line ? line->GetBrush().Get() : nullptr;
    if (lineFill && lineFill->GetType() != Brush::kEmpty) {
        Set(e, At::stroked, "t");
        // A line with a fill that is neither empty nor solid is marked as stroked but gets no
        // colour, since LineColor gives null for it.
        if (const Color* color = LineColor(line)) Set(e, At::strokecolor, ColorText(*color, &colors));
    }
    CSDObject* imageData = e->SetChild(El::v_imagedata);
    const ImageBrush* brush = picture->GetImageBrush();
    const Render::ImageSourcePtr source = brush ? brush->GetImageSource() : Render::ImageSourcePtr();
    if (!source.Get()) return 0;
    // The picture is first exported to a file through the context, and that file then becomes an
    // image part related to the drawing's part. The relationship id has to belong to that part
    // because the imagedata element lives there.
    const OOXml::PictureFile file = OOXml::ExportPictureFile(pictures, true, source.Get(), nullptr);
    OOXML::COOXMLPart* part = drawingRoot->GetPart();
    const CQelStringW id =
        file.done && part ? OOXML::CreateImagePart(part, file.path.GetString()) : CQelStringW();
    if (id.IsEmpty()) return 0;
    // The value is the same relationship id in both cases; only the attribute that carries it
    // differs.
    imageData->SetString(form.byRelid ? At::o_relid : At::r_id, id.GetString());
    if (form.hasTitle) imageData->SetString(At::o_title, form.title.GetString());
    if (const Color* key = ole.GetChromaKey()) Set(imageData, At::chromakey, ColorText(*key, &colors));
    if (part) part->MarkModified();
    return 1;
}

int ExportOleLegacyDrawing(CPartBase& part, CZorBaseSlide& page, VmlOleObject& ole)
{
    // Tested first, so that a save without a media context does not leave a new drawing with no
    // object in it.
    if (!part.mediaContext) return 0;
    bool made = false;
    CSDObject* root = LegacyDrawing(part, true, &made);
    if (!root) return 0;
    // The page's first object may make the drawing; later ones find it and add just their shape,
    // so the layout and shapetype are not repeated.
    if (made) {
        PresentationModel* presentation =
            part.GetDocument() ? part.GetDocument()->GetPresentation() : nullptr;
        // The layout goes in first because ExportVmlOleShape reads the block number back from its
        // idmap. The presentation is needed for the drawing counter.
        if (!presentation || !ExportVmlShapeLayout(root, &page, presentation->legacyDrawingCounter)) return 0;
        ExportVmlShapeType(root);
    }
    return ExportVmlOleShape(root, page, ole, *part.mediaContext);
}
