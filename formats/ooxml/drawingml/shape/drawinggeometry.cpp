/*
 * Moves shape geometry between DrawingML and ShapeGeometry. ReadPresetGeometry starts from the
 * catalog's form and lays the file's adjust values over it; ReadCustomGeometry builds handles,
 * guides, connection sites, paths and the text rectangle from the element's lists. WriteGeometry
 * goes the other way and picks prstGeom or custGeom by the preset id. Coordinates and angles
 * travel as a Variable, a number or a reference to a guide by name, so the guide table is what
 * handles, sites and paths depend on. That table may be shared with the catalog and must be copied
 * before it is changed.
 */
#include "formats/ooxml/drawingml/shape/drawinggeometry.h"

#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/presettypes.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "ooxml/ooxmlids.h"
#include "platform/base/missingservice.h"
#include "shape/form/form.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/shapeproperties.h"
#include "shape/render/shapegeometry.h"

namespace Qel::Shape::OOXml {

// Written as the uri of the ext element in WritePresetExtension.
const char16_t* const kPresetExtensionUri = u"36F3E880-8CC0-4c8e-B270-7056DCC08B6F";

namespace {

using namespace OOXML;

// The one nonzero preset id that WriteGeometry writes as a custGeom; the preset itself then goes
// into an extension beside it.
constexpr int kExtraPresetId = 348;

// Used in both directions. A fill mode missing here becomes kPathFillNone on reading and none on
// writing.
constexpr ValuePair kFillModes[] = {
    {ST_PathFillMode::norm, kPathFillNormal},
    {ST_PathFillMode::darken, kPathFillDarken},
    {ST_PathFillMode::darkenLess, kPathFillDarkenLess},
    {ST_PathFillMode::lighten, kPathFillLighten},
    {ST_PathFillMode::lightenLess, kPathFillLightenLess},
    {ST_PathFillMode::none, kPathFillNone},
};

// The result of GetString is dropped, so a missing attribute is no error to the callers: a gd
// without fmla still makes a guide.
CQelStringW GeometryText(const CSDObject* e, DWORD attribute)
{
    CQelStringW text;
    (void)e->GetString(attribute, &text);
    return text;
}

// The guide of a gd element; null without a name.
GuidePtr ReadGuide(const CSDObject* gd, int kind)
{
    // Other values refer to a guide by its name, so one without a name is of no use and is skipped
    // by ReadGuideList.
    CQelStringW name;
    if (!gd->GetString(At::name, &name)) return GuidePtr();
    return GuidePtr::Adopt(Guide::Create(kind, name, GeometryText(gd, At::fmla)));
}

// Reads the leading run of gd elements and stops at the first other child. Adjust values replace a
// guide that is already in the table, which is how a file overrides a preset's defaults. Formulas
// are appended in file order, because a formula may build on guides that come before it.
void ReadGuideList(const CSDObject* list, GuideValueTable& guides, int kind)
{
    for (const CSDObject* gd : list->GetChildList()) {
        if (gd->GetType() != El::a_gd) break;
        const GuidePtr guide = ReadGuide(gd, kind);
        if (guide.IsEmpty()) continue;
        if (kind == GuideKindAdjust)
            guides.AddOrReplace(guide);
        else
            guides.Append(guide);
    }
}

// Whether merging the adjust values of an avLst would leave the guides as
// they are: each names an adjust value the table has, with the same formula
// (an empty list, too).
bool AdjustValuesChangeNothing(const CSDObject* avLst, const GuideValueTable& guides)
{
    // This loop must skip and stop exactly as ReadGuideList does, or it would judge a different
    // set of values from the one that would be merged. Example: if the table has an adjust value
    // adj with the formula "val 16667", a gd with the same name and text changes nothing, but "val
    // 25000" gives false.
    for (const CSDObject* gd : avLst->GetChildList()) {
        if (gd->GetType() != El::a_gd) break;
        CQelStringW name;
        if (!gd->GetString(At::name, &name)) continue;
        const int32_t found = guides.FindIndex(0, name);
        if (found < 0) return false;
        const Guide& guide = guides.GetGuide(static_cast<size_t>(found));
        // The formulas are compared as text, so a different spelling of the same value counts as a
        // change. That costs a copy of the table but gives the same shape.
        if (guide.kind != GuideKindAdjust || !(guide.formula.text == GeometryText(gd, At::fmla)))
            return false;
    }
    return true;
}

// Makes an XY or a polar handle from an ahXY or ahPolar element. Both kinds use the same keys: in
// a polar handle the X keys hold the angle and the Y keys the radius. A handle without a readable
// position is dropped.
Memory::SharePtr<Adjust> ReadHandle(const CSDObject* e)
{
    GuidePoint pos;
    if (!PointFromAdj(e->GetFirstChild(El::a_pos), pos)) return Memory::SharePtr<Adjust>();
    const bool polar = e->GetType() == El::a_ahPolar;
    std::unique_ptr<Adjust> handle;
    if (polar)
        handle = PolarAdjust::Create(pos);
    else
        handle = XYAdjust::Create(pos);
    if (!handle) return Memory::SharePtr<Adjust>();
    // The index is added to AdjustKeyRefX below, so AdjustKeyRefY has to be the key right after
    // it.
    const DWORD refs[2] = {polar ? At::gdRefAng : At::gdRefX, polar ? At::gdRefR : At::gdRefY};
    for (int i = 0; i < 2; ++i) {
        CQelStringW name;
        if (e->GetString(refs[i], &name)) handle->SetGuideRef(AdjustKeyRefX + i, name);
    }
    struct Bound
    {
        DWORD attribute;
        LONG key;
        bool angle;
    };
    // The last member picks the reader: the first two bounds of a polar handle are angles, while
    // its radius bounds are coordinates like those of an XY handle.
    const Bound bounds[4] = {
        {polar ? At::minAng : At::minX, AdjustKeyMinX, polar},
        {polar ? At::maxAng : At::maxX, AdjustKeyMaxX, polar},
        {polar ? At::minR : At::minY, AdjustKeyMinY, false},
        {polar ? At::maxR : At::maxY, AdjustKeyMaxY, false},
    };
    for (const Bound& b : bounds) {
        Variable v;
        // A bound that is missing or unreadable isn't set, and WriteHandle leaves it out through
        // HasValue.
        if (b.angle ? CoordinateFromAdjAngle(e, b.attribute, v) : CoordinateFromAdj(e, b.attribute, v))
            handle->SetBound(b.key, v);
    }
    return Memory::SharePtr<Adjust>::Adopt(std::move(handle));
}

// The reverse of ReadHandle, with the same mapping of angle to the X keys and radius to the Y
// keys. References and bounds are written if the handle has them; the position is written
// regardless, since ReadHandle rejects a handle without it.
void WriteHandle(const Adjust& handle, CSDObject* list)
{
    const bool polar = handle.GetKind() == AdjustKindPolar;
    CSDObject* e = list->AddChild(polar ? El::a_ahPolar : El::a_ahXY);
    if (!e) return;
    const auto ref = [&](LONG key, DWORD attribute) {
        if (!handle.HasValue(key)) return;
        const GuideHolder name = handle.GetGuideRef(key);
        // A reference that is set but has an empty name names no guide, so the attribute is left
        // out.
        if (!name.name.IsEmpty()) e->SetString(attribute, name.name.GetString());
    };
    const auto bound = [&](LONG key, DWORD attribute, bool angle) {
        if (!handle.HasValue(key)) return;
        const Variable v = handle.GetBound(key);
        angle ? AdjAngleFromCoordinate(v, e, attribute) : AdjFromCoordinate(v, e, attribute);
    };
    if (polar) {
        ref(AdjustKeyRefX, At::gdRefAng);
        ref(AdjustKeyRefY, At::gdRefR);
        bound(AdjustKeyMaxX, At::maxAng, true);
        bound(AdjustKeyMinX, At::minAng, true);
        bound(AdjustKeyMaxY, At::maxR, false);
        bound(AdjustKeyMinY, At::minR, false);
    } else {
        ref(AdjustKeyRefX, At::gdRefX);
        bound(AdjustKeyMinX, At::minX, false);
        bound(AdjustKeyMaxX, At::maxX, false);
        ref(AdjustKeyRefY, At::gdRefY);
        bound(AdjustKeyMinY, At::minY, false);
        bound(AdjustKeyMaxY, At::maxY, false);
    }
    WriteAdjPoint(handle.CopyPosition(), e->SetChild(El::a_pos));
}

// The points of a command element's pt children; false unless there are
// exactly count of them and all read.
bool ReadPoints(const CSDObject* e, GuidePoint* points, size_t count)
{
    CSDObjectList pts;
    e->GetChildren(El::a_pt, pts);
    // The count must match exactly: a cubicBezTo with two points fails here, and ReadPath then
    // skips that command but keeps the rest of the path.
    if (pts.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!PointFromAdj(pts[i], points[i])) return false;
    return true;
}

// Adds the preset as a prstGeom inside an extension of the shape properties. It gives up quietly
// as soon as an element can't be made, which leaves the custGeom already written by WriteGeometry
// in place.
void WritePresetExtension(CSDObject* shapeProperties, const ShapeGeometry& geometry)
{
    CSDObject* list = shapeProperties->SetChild(El::a_extLst);
    CSDObject* ext = list ? list->AddChild(El::a_ext) : nullptr;
    if (!ext) return;
    ext->SetString(At::uri, kPresetExtensionUri);
    CSDObject* props = ext->SetChild(El::zp_qelspPr);
    CSDObject* preset = props ? props->SetChild(El::a_prstGeom) : nullptr;
    if (!preset) return;
    preset->SetEnum(At::prst, ShapeTypeFromPresetId(geometry.presetType));
    if (CSDObject* avLst = preset->SetChild(El::a_avLst))
        if (geometry.guideValues.Get()) WriteGuides(*geometry.guideValues, GuideKindAdjust, avLst);
}

} // namespace

namespace {

// A literal (through the length conversion) or a guide reference of an
// ST_AdjCoordinate or ST_AdjAngle value.
template <class Value, class Getter>
bool ReadAdjValue(const CSDObject* e, DWORD attribute, Variable& out, Getter get)
{
    // Shared by coordinates and angles, which differ in value type and getter. On failure out
    // keeps its old value, and callers such as ReadCustomGeometry rely on that for optional
    // attributes. A guide reference with an empty name counts as a failure.
    Value value;
    if (!e || !(e->*get)(attribute, &value)) return false;
    if (value.IsGuide()) {
        if (value.GetGuide().IsEmpty()) return false;
        out = Variable::FromName(value.GetGuide());
    } else {
        // Angles go through the length conversion as well. AdjAngleFromCoordinate undoes it with
        // UnitsToEmu, so the two must change together or angles will not survive reading and
        // writing.
        out = Variable(EmuToUnits(value.GetLiteral()));
    }
    return true;
}

} // namespace

bool CoordinateFromAdj(const CSDObject* e, DWORD attribute, Variable& out)
{
    return ReadAdjValue<CST_AdjCoordinate>(e, attribute, out, &CSDObject::GetAdjCoordinate);
}

bool CoordinateFromAdjAngle(const CSDObject* e, DWORD attribute, Variable& out)
{
    return ReadAdjValue<CST_AdjAngle>(e, attribute, out, &CSDObject::GetAdjAngle);
}

bool PointFromAdj(const CSDObject* point, GuidePoint& out)
{
    // Reads into a local point first, so that a point with a good x but no y leaves out untouched.
    // A null point gives false, which lets callers pass the result of GetFirstChild directly.
    GuidePoint p;
    if (!point || !CoordinateFromAdj(point, At::x, p.x) || !CoordinateFromAdj(point, At::y, p.y))
        return false;
    out = p;
    return true;
}

void AdjFromCoordinate(const Variable& value, CSDObject* e, DWORD attribute)
{
    // Null is accepted so that callers can pass on what AddChild or SetChild returned without a
    // check; WriteAdjPoint depends on this.
    if (!e) return;
    CST_AdjCoordinate c;
    // The guide's name has priority over the number, so that the value keeps following the guide
    // after it is read again.
    if (value.HasGuide())
        c.SetGuide(value.guide->name.GetString());
    else
        c.SetLiteral(UnitsToEmu(value.value));
    e->SetAdjCoordinate(attribute, c);
}

void AdjAngleFromCoordinate(const Variable& value, CSDObject* e, DWORD attribute)
{
    if (!e) return;
    CST_AdjAngle c;
    if (value.HasGuide())
        c.SetGuide(value.guide->name.GetString());
    else
        c.SetLiteral(static_cast<LONG>(UnitsToEmu(value.value)));
    // The conversion must match the one in ReadAdjValue. The cast is there because an angle
    // literal is a LONG.
    e->SetAdjAngle(attribute, c);
}

void WriteAdjPoint(const GuidePoint& point, CSDObject* e)
{
    AdjFromCoordinate(point.x, e, At::x);
    AdjFromCoordinate(point.y, e, At::y);
}

void ReadGuides(const CSDObject* list, GuideValueTable& guides)
{
    if (!list) return;
    // The list's own type decides the kind: gdLst gives formulas, and other lists are read as
    // adjust values.
    ReadGuideList(list, guides, list->GetType() == El::a_gdLst ? GuideKindFormula : GuideKindAdjust);
}

void WriteGuides(const GuideValueTable& guides, int kind, CSDObject* list)
{
    if (!list) return;
    for (const GuidePtr& guide : guides.guides) {
        // One table holds both kinds, so a custom geometry needs two calls, one for avLst and one
        // for gdLst. Table order is kept within a kind.
        if (!guide.Get() || guide->kind != kind) continue;
        if (CSDObject* gd = list->AddChild(El::a_gd)) {
            gd->SetString(At::name, guide->name.GetString());
            gd->SetString(At::fmla, guide->formula.text.GetString());
        }
    }
}

// Null is returned for an element that is no path, which lets ReadCustomGeometry pass the children
// of pathLst without sorting them. A command with missing or unreadable values is skipped and the
// commands after it are still read.
std::unique_ptr<PathCommandList> ReadPath(const CSDObject* e)
{
    if (!e || e->GetType() != El::a_path) return nullptr;
    const SizeF size{EmuToUnits(e->GetLong(At::w)), EmuToUnits(e->GetLong(At::h))};
    const int fill = ModelFromFile(kFillModes, e->GetEnum(At::fill), kPathFillNone);
    std::unique_ptr<PathCommandList> path = PathCommandList::Create(
        size, fill, e->GetBool(At::stroke) != FALSE, e->GetBool(At::extrusionOk) != FALSE);
    if (!path) return nullptr;
    for (const CSDObject* c : e->GetChildList()) {
        GuidePoint p[3];
        switch (c->GetType()) {
        case El::a_moveTo:
            if (ReadPoints(c, p, 1)) path->MoveTo(p[0]);
            break;
        case El::a_lnTo:
            if (ReadPoints(c, p, 1)) path->LineTo(p[0]);
            break;
        case El::a_quadBezTo:
            if (ReadPoints(c, p, 2)) {
                // A quadratic curve is stored as a cubic one with its single control point used
                // twice. The flag, set on the command just appended, lets WritePath turn it back
                // into a quadBezTo.
                path->CubicBezTo(p[0], p[0], p[1]);
                path->commands.back()->quadratic = true;
            }
            break;
        case El::a_cubicBezTo:
            if (ReadPoints(c, p, 3)) path->CubicBezTo(p[0], p[1], p[2]);
            break;
        case El::a_arcTo: {
            Variable wR, hR, stAng, swAng;
            // An arc needs both radii and both angles; if one is missing the command is dropped,
            // as a default could bend the path in a wrong way.
            if (CoordinateFromAdj(c, At::wR, wR) && CoordinateFromAdj(c, At::hR, hR) &&
                CoordinateFromAdjAngle(c, At::stAng, stAng) && CoordinateFromAdjAngle(c, At::swAng, swAng))
                path->ArcTo(wR, hR, stAng, swAng);
            break;
        }
        case El::a_close:
            path->Close();
            break;
        default:
            break;
        }
    }
    return path;
}

void WritePath(const PathCommandList& path, CSDObject* e)
{
    if (!e) return;
    // A zero size is written as a plain 0 without the conversion.
    e->SetLong(At::w, path.width == 0.0f ? 0 : UnitsToEmu(path.width));
    e->SetLong(At::h, path.height == 0.0f ? 0 : UnitsToEmu(path.height));
    e->SetEnum(At::fill, FileFromModel(kFillModes, path.fillMode, ST_PathFillMode::none));
    e->SetBool(At::stroke, path.stroke);
    // By the schema a path without this attribute may be extruded, so just the false case needs
    // writing.
    if (!path.extrusionOk) e->SetBool(At::extrusionOk, FALSE);
    for (const PathCommandPtr& command : path.commands) {
        if (!command.Get()) continue;
        const PathCommand& c = *command;
        CSDObject* x = nullptr;
        switch (c.type) {
        case PathCommandType::MoveTo:
            if ((x = e->AddChild(El::a_moveTo))) WriteAdjPoint(c.p1, x->AddChild(El::a_pt));
            break;
        case PathCommandType::LineTo:
            if ((x = e->AddChild(El::a_lnTo))) WriteAdjPoint(c.p1, x->AddChild(El::a_pt));
            break;
        case PathCommandType::CubicBezTo:
            // A curve that began as quadratic is written as one while its two control points still
            // agree. Once one of them has moved, quadBezTo could no longer hold the shape, so it
            // is written as cubic.
            if (!c.quadratic || c.p2.Differs(c.p3)) {
                if ((x = e->AddChild(El::a_cubicBezTo))) {
                    // p1 is the end point and p2 and p3 are the control points, while the file
                    // wants the end point last: hence p2, p3, p1.
                    WriteAdjPoint(c.p2, x->AddChild(El::a_pt));
                    WriteAdjPoint(c.p3, x->AddChild(El::a_pt));
                    WriteAdjPoint(c.p1, x->AddChild(El::a_pt));
                }
            } else if ((x = e->AddChild(El::a_quadBezTo))) {
                WriteAdjPoint(c.p2, x->AddChild(El::a_pt));
                WriteAdjPoint(c.p1, x->AddChild(El::a_pt));
            }
            break;
        case PathCommandType::ArcTo:
            if ((x = e->AddChild(El::a_arcTo))) {
                // An arc packs its values into points: p1 holds the two radii, p2 the start and
                // swing angles.
                AdjFromCoordinate(c.p1.x, x, At::wR);
                AdjFromCoordinate(c.p1.y, x, At::hR);
                AdjAngleFromCoordinate(c.p2.x, x, At::stAng);
                AdjAngleFromCoordinate(c.p2.y, x, At::swAng);
            }
            break;
        }
        // A figure closed right after its start is written so too.
        if (c.closesFigure) e->AddChild(El::a_close);
    }
}

// Fills the properties from the catalog's form of the preset, then merges the file's adjust
// values. The geometry is replaced as a whole, and so is the transformation when the form has a
// shape, so values put there before this call are lost.
void ReadPresetGeometry(const CSDObject* prstGeom, FormShapeProperties& properties)
{
    if (!prstGeom) return;
    const int presetId = PresetIdFromShapeType(prstGeom->GetEnum(At::prst));
    ShapeGeometry geometry;
    if (PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get()) {
        std::unique_ptr<Form> form = catalog->CreateForm(presetId, nullptr);
        if (Shape* shape = ShapeHolder(form.get()).Get()) {
            properties.transformation = shape->GetTransform();
            geometry = shape->GetEffectiveGeometry();
        }
    } else {
        QelReportMissingService("shape engine");
    }
    // Has to come after the geometry was taken from the shape, which would overwrite it. It is
    // also set without a catalog, so the preset can still be written back although its guides are
    // missing.
    geometry.presetType = presetId;
    // The guides stay shared with the catalog's form while the file gives
    // the preset's own adjust values (most files write an empty list): a
    // copy per shape would hold every formula of the preset again.
    const CSDObject* avLst = prstGeom->GetFirstChild(El::a_avLst);
    if (avLst && geometry.guideValues.Get() && AdjustValuesChangeNothing(avLst, *geometry.guideValues))
        avLst = nullptr;
    if (avLst) {
        // The table is copied because it may be shared with the catalog's form; merging in place
        // would change the preset for other shapes. Without a table to copy, the file's values go
        // into a new one.
        std::unique_ptr<GuideValueTable> guides =
            geometry.guideValues.Get() ? std::make_unique<GuideValueTable>(*geometry.guideValues)
                                       : GuideValueTable::Create();
        if (guides) {
            // The merge touches just the guides the file names. A preset with two adjust values
            // and a file that gives one keeps its own value for the other.
            ReadGuideList(avLst, *guides, GuideKindAdjust);
            geometry.guideValues = Memory::SharePtr<GuideValueTable>::Adopt(std::move(guides));
        }
    }
    properties.geometry = geometry;
}

// Sets the parts the element has. Handles, sites, paths and text rectangle keep what the geometry
// held before if their element is missing, but the guide table is replaced even when avLst and
// gdLst are both absent.
void ReadCustomGeometry(const CSDObject* custGeom, ShapeGeometry& geometry)
{
    if (!custGeom) return;
    if (const CSDObject* ahLst = custGeom->GetFirstChild(El::a_ahLst); ahLst && ahLst->GetChildCount() > 0) {
        std::unique_ptr<AdjustList> handles = AdjustList::Create();
        if (handles) {
            for (const CSDObject* e : ahLst->GetChildList()) {
                if (e->GetType() != El::a_ahXY && e->GetType() != El::a_ahPolar) continue;
                const Memory::SharePtr<Adjust> handle = ReadHandle(e);
                if (!handle.IsEmpty()) handles->handles.push_back(handle);
            }
            geometry.adjustHandles = Memory::SharePtr<AdjustList>::Adopt(std::move(handles));
        }
    }
    // Adjust values go in before the formulas, since the formulas may use them by name.
    if (std::unique_ptr<GuideValueTable> guides = GuideValueTable::Create()) {
        if (const CSDObject* avLst = custGeom->GetFirstChild(El::a_avLst))
            ReadGuideList(avLst, *guides, GuideKindAdjust);
        if (const CSDObject* gdLst = custGeom->GetFirstChild(El::a_gdLst))
            ReadGuideList(gdLst, *guides, GuideKindFormula);
        geometry.guideValues = Memory::SharePtr<GuideValueTable>::Adopt(std::move(guides));
    }
    if (const CSDObject* cxnLst = custGeom->GetFirstChild(El::a_cxnLst)) {
        std::unique_ptr<ConnectionSiteList> sites = ConnectionSiteList::Create();
        bool valid = sites != nullptr;
        for (const CSDObject* cxn : cxnLst->GetChildList()) {
            if (!valid) break;
            if (cxn->GetType() != El::a_cxn) {
                // A foreign child makes the whole connection list invalid, so even the sites
                // already read are dropped. A cxn without a usable position is treated more mildly
                // below: it alone is skipped.
                valid = false;
                break;
            }
            GuidePoint pos;
            if (!PointFromAdj(cxn->GetFirstChild(El::a_pos), pos)) continue;
            Variable angle;
            // The angle is optional here: if it can't be read, the site gets a default Variable.
            CoordinateFromAdjAngle(cxn, At::ang, angle);
            sites->sites.push_back(ConnectionSitePtr::Adopt(ConnectionSite::Create(pos, angle)));
        }
        // An empty result isn't stored, so the geometry then keeps the connection sites it had.
        if (valid && !sites->sites.empty())
            geometry.connectionSites = Memory::SharePtr<ConnectionSiteList>::Adopt(std::move(sites));
    }
    if (const CSDObject* pathLst = custGeom->GetFirstChild(El::a_pathLst)) {
        if (std::unique_ptr<PathList> paths = PathList::CreateEmpty()) {
            for (const CSDObject* e : pathLst->GetChildList())
                if (std::unique_ptr<PathCommandList> path = ReadPath(e))
                    paths->paths.push_back(PathCommandListPtr::Adopt(std::move(path)));
            geometry.pathList = Memory::SharePtr<PathList>::Adopt(std::move(paths));
        }
    }
    if (const CSDObject* rect = custGeom->GetFirstChild(El::a_rect)) {
        // A side that can't be read stays a default Variable; the rectangle is made even so.
        Variable l, t, r, b;
        CoordinateFromAdj(rect, At::l, l);
        CoordinateFromAdj(rect, At::t, t);
        CoordinateFromAdj(rect, At::r, r);
        CoordinateFromAdj(rect, At::b, b);
        geometry.textRect = Memory::SharePtr<GuideRect>::Adopt(std::make_unique<GuideRect>(l, t, r, b));
    }
}

// Writes a prstGeom with its adjust values for an ordinary preset, and for preset id 0 or
// kExtraPresetId a full custGeom. The children of custGeom are made in the order of the schema:
// avLst, gdLst, ahLst, cxnLst, rect, pathLst.
void WriteGeometry(CSDObject* shapeProperties, const ShapeGeometry& geometry)
{
    if (!shapeProperties) return;
    const GuideValueTable* guides = geometry.guideValues.Get();
    if (geometry.presetType != 0 && geometry.presetType != kExtraPresetId) {
        CSDObject* preset = shapeProperties->SetChild(El::a_prstGeom);
        if (!preset) return;
        preset->SetEnum(At::prst, ShapeTypeFromPresetId(geometry.presetType));
        CSDObject* avLst = preset->SetChild(El::a_avLst);
        if (guides) WriteGuides(*guides, GuideKindAdjust, avLst);
        // A preset stops here: its formulas, handles, sites and paths belong to the preset's
        // definition, so the id and the adjust values are enough.
        return;
    }
    CSDObject* custom = shapeProperties->SetChild(El::a_custGeom);
    if (!custom) return;
    CSDObject* avLst = custom->SetChild(El::a_avLst);
    CSDObject* gdLst = custom->SetChild(El::a_gdLst);
    if (guides) {
        WriteGuides(*guides, GuideKindAdjust, avLst);
        WriteGuides(*guides, GuideKindFormula, gdLst);
    }
    // The handle and connection lists are written even when empty, as other
    // programs write (and read) a custom geometry.
    CSDObject* ahLst = custom->SetChild(El::a_ahLst);
    if (const AdjustList* handles = geometry.adjustHandles.Get(); handles && handles->GetCount() > 0) {
        if (ahLst)
            for (const Memory::SharePtr<Adjust>& h : handles->handles)
                if (h.Get()) WriteHandle(*h, ahLst);
    }
    CSDObject* cxnLst = custom->SetChild(El::a_cxnLst);
    if (const ConnectionSiteList* sites = geometry.connectionSites.Get(); sites && sites->GetCount() > 0) {
        if (cxnLst) {
            for (const ConnectionSitePtr& site : sites->sites) {
                CSDObject* cxn = site.Get() ? cxnLst->AddChild(El::a_cxn) : nullptr;
                if (!cxn) continue;
                AdjAngleFromCoordinate(site->angle, cxn, At::ang);
                WriteAdjPoint(site->position, cxn->SetChild(El::a_pos));
            }
        }
    }
    // Without a text rectangle the element is left out altogether, unlike the handle and
    // connection lists above.
    if (const GuideRect* rect = geometry.textRect.Get()) {
        if (CSDObject* r = custom->SetChild(El::a_rect)) {
            AdjFromCoordinate(rect->left, r, At::l);
            AdjFromCoordinate(rect->top, r, At::t);
            AdjFromCoordinate(rect->right, r, At::r);
            AdjFromCoordinate(rect->bottom, r, At::b);
        }
    }
    if (const PathList* paths = geometry.pathList.Get(); paths && paths->GetCount() > 0) {
        if (CSDObject* pathLst = custom->SetChild(El::a_pathLst))
            for (const PathCommandListPtr& path : paths->paths)
                if (path.Get()) WritePath(*path, pathLst->AddChild(El::a_path));
    }
    // Comes last, beside the finished custGeom: a program that doesn't know the extension can
    // still draw the shape from its paths.
    if (geometry.presetType == kExtraPresetId) WritePresetExtension(shapeProperties, geometry);
}

} // namespace Qel::Shape::OOXml
