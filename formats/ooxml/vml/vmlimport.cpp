/*
 * Reads a page's legacy VML drawing. ImportLegacyDrawingRoot runs CZORV_VmlDrawing over the root
 * element: shapes, polylines and groups that can be read as pen paths become ink on the slide,
 * while shapes and groups that cannot are kept as elements. What is remembered of the drawing
 * gathers in the page's VmlDrawingInfo, which is not changed in place: each step copies the
 * record, alters the copy and sets it again. The later functions serve single shapes instead,
 * finding one by its spid to get a picture for an OLE object or for a shape kept only as VML.
 */
#include "formats/ooxml/vml/vmlimport.h"

#include "document/shapes/ink.h"

#include "document/pages/slidepage.h"
#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/vml/vmlvalues.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "shape/form/group.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/style/brush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/solidbrush.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace El = OOXML::El;
namespace At = OOXML::At;
using OOXML::CSDObject;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Shape::OOXml::KeptElements;
using namespace Qel::Shape;

// ---- the page's record ----

VmlShapeLayoutInfo::VmlShapeLayoutInfo(const VmlShapeLayoutInfo& other)
    : idmap(other.idmap ? std::make_unique<VmlIdMapInfo>(*other.idmap) : nullptr), ext(other.ext)
{}

// The record owns its idmap through a unique_ptr, so a copy needs a VmlIdMapInfo of its own.
// CopyOfInfo relies on this: the copy it prepares for a change must not share parts with the
// record still on the page.
VmlShapeLayoutInfo& VmlShapeLayoutInfo::operator=(const VmlShapeLayoutInfo& other)
{
    if (this != &other) {
        idmap = other.idmap ? std::make_unique<VmlIdMapInfo>(*other.idmap) : nullptr;
        ext = other.ext;
    }
    return *this;
}

VmlDrawingInfo::VmlDrawingInfo(const VmlDrawingInfo& other)
    : LegacyDrawingLayout(other),
      shapeLayout(other.shapeLayout ? std::make_unique<VmlShapeLayoutInfo>(*other.shapeLayout) : nullptr),
      hasShapeType(other.hasShapeType), pictureForms(other.pictureForms), readDrawing(other.readDrawing),
      readShapes(other.readShapes)
{}

// Null when the page has no layout record or one of another kind, since the cast fails for both.
// The pointer is borrowed from the page; fetch it again after SetVmlDrawingInfo, which puts
// another record in its place.
const VmlDrawingInfo* GetVmlDrawingInfo(const CZorBaseSlide& page)
{
    return dynamic_cast<const VmlDrawingInfo*>(page.GetLegacyDrawingLayout().Get());
}

void SetVmlDrawingInfo(CZorBaseSlide& page, std::unique_ptr<VmlDrawingInfo> info)
{
    page.SetLegacyDrawingLayout(SharePtr<LegacyDrawingLayout>::Adopt(std::move(info)));
}

// ---- values ----

namespace {

std::string_view VmlImportText(const CSDObject* e, DWORD attribute)
{
    const char* text = e ? e->GetAttributeText(attribute) : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

bool Has(const CSDObject* e, DWORD attribute)
{
    return e && e->GetAttributeText(attribute) != nullptr;
}

// ST_TrueFalse: "t" and "true" (positions 0 and 2) are true.
bool IsTrue(const CSDObject* e, DWORD attribute)
{
    int value = -1;
    return e->GetEnum(attribute, &value) && (value == 0 || value == 2);
}

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The line of ink and of legacy pictures.
UniquePtr<Pen> MakePen(const Color& color, float width, Render::LineCapStyle cap)
{
    return UniquePtr<Pen>::Adopt(Pen::Create(color, width, Render::CompoundSingle, Render::DashSolid, cap,
                                             Render::JoinRound, Render::ArrowNone,
                                             Render::ArrowSizeMediumMedium, Render::ArrowNone,
                                             Render::ArrowSizeMediumMedium, Render::PenAlignCenter));
}

// The stroke of an ink element: strokecolor (black), strokeweight and the
// opacity of its v:stroke.
struct InkStroke
{
    Color color;
    float weight = 0.0f;
};

InkStroke ReadStroke(const CSDObject* element)
{
    InkStroke stroke;
    // Without a weight VML strokes are 0.75 pt wide.
    stroke.weight = Vml::ParseVmlLength("0.75pt");
    stroke.color = Has(element, At::strokecolor) ? Vml::ParseVmlColor(VmlImportText(element, At::strokecolor))
                                                 : Color::FromRgb(0, 0, 0);
    if (Has(element, At::strokeweight))
        stroke.weight = Vml::ParseVmlLength(VmlImportText(element, At::strokeweight));
    // An ink stroke with an opacity is a highlighter's: it is drawn 70 per
    // cent opaque, as the program writes such strokes (one opacity for any
    // translucent ink) and draws them, whatever the value says.
    if (const CSDObject* child = element->GetFirstChild(El::v_stroke); child && Has(child, At::opacity))
        stroke.color.SetAlpha(0.69999f);
    return stroke;
}

// coordorigin and coordsize; false when either is missing or unreadable.
bool ReadCoordinates(const CSDObject* element, PointF& origin, PointF& size)
{
    // origin and size are written only once both attributes were read, so when false is returned
    // the caller's values are as they were.
    const std::optional<PointF> o = Vml::ParseVmlPair(VmlImportText(element, At::coordorigin));
    const std::optional<PointF> s = Vml::ParseVmlPair(VmlImportText(element, At::coordsize));
    if (!Has(element, At::coordorigin) || !Has(element, At::coordsize) || !o || !s) return false;
    origin = *o;
    size = *s;
    return true;
}

// Without a scale the frame is taken as the style gives it, as for direct children of the drawing
// root. With one it is mapped out of the group's coordinate space into the space that holds the
// group's own frame.
OptRectF ReadFrame(const CSDObject* element, const VmlGroupScale* scale)
{
    OptRectF frame{1, 0.0f, 0.0f, 0.0f, 0.0f};
    Vml::ParseVmlStyle(VmlImportText(element, At::style), frame);
    return scale ? scale->Map(frame) : frame;
}

} // namespace

// ---- group mapping ----

VmlGroupScale VmlGroupScale::ForGroup(const OptRectF& frame, PointF origin, PointF size)
{
    VmlGroupScale s;
    // The offsets build on the scales, so they come after them, and are chosen so that the origin
    // lands on the frame's corner. With frame x 100, width 200, origin x 1000 and size 400, the
    // scale is 0.5 and the offset 100 - 500 = -400: x 1000 maps to 100 and x 1400 to 300. A size
    // of 0 cannot be divided by and takes the scale 1.
    s.scaleX = size.x != 0.0f ? Finite(frame.width / size.x) : 1.0f;
    s.scaleY = size.y != 0.0f ? Finite(frame.height / size.y) : 1.0f;
    s.offsetX = Finite(frame.x - origin.x * s.scaleX);
    s.offsetY = Finite(frame.y - origin.y * s.scaleY);
    return s;
}

PointF VmlGroupScale::Map(PointF p) const
{
    return {Finite(offsetX + p.x * scaleX), Finite(offsetY + p.y * scaleY)};
}

OptRectF VmlGroupScale::Map(const OptRectF& r) const
{
    // The corner maps like any point, but width and height are lengths, so they are scaled without
    // the offset. The valid flag passes through unchanged.
    const PointF origin = Map(PointF{r.x, r.y});
    return {r.valid, origin.x, origin.y, Finite(r.width * scaleX), Finite(r.height * scaleY)};
}

// ---- ink forms ----

namespace {

// Ink is the presentation's ink shape (a shape that cannot be turned).
std::unique_ptr<Shape> NewInkShape()
{
    return NewInk();
}

} // namespace

// Common end of shapes and polylines: wraps a path and its stroke as an ink shape placed at the
// frame. It takes over the path, and returns an empty pointer without one. The path is stroked but
// not filled, with round caps and joins.
VmlFormPtr MakeInkForm(const OptRectF& frame, std::unique_ptr<PathCommandList> path, const Color& color,
                       float weight)
{
    std::unique_ptr<Shape> ink = NewInkShape();
    if (!ink || !path) return VmlFormPtr();
    path->fillMode = kPathFillNone;
    path->stroke = true;
    path->extrusionOk = true;
    // A coordinate space without extent takes the frame's; a frame without
    // extent one unit (nothing to scale).
    if (path->width == 0.0f) path->width = frame.width != 0.0f ? std::fabs(frame.width) : 1.0f;
    if (path->height == 0.0f) path->height = frame.height != 0.0f ? std::fabs(frame.height) : 1.0f;
    const FormShapeProperties properties(Transformation(0, frame, Qel::Util::Degree()),
                                         PathList::CreateWith(PathCommandListPtr::Adopt(std::move(path))),
                                         UniquePtr<Brush>::Adopt(EmptyBrush::Create()),
                                         MakePen(color, weight, Render::CapRound), UniquePtr<Effects>(),
                                         UniquePtr<Scene3D>(), UniquePtr<Sp3D>());
    ink->SetShapeProperties(properties);
    return VmlFormPtr::Adopt(std::move(ink));
}

// Reads a v:shape as ink, which needs a path, a style, a coordorigin and a coordsize. An empty
// pointer means the shape is not ink; at the top level PlaceOrKeep then keeps the element instead.
VmlFormPtr ImportVmlShape(const CSDObject* element, const VmlGroupScale* scale)
{
    if (!element || !Has(element, At::path) || !Has(element, At::style)) return VmlFormPtr();
    PointF origin, size;
    if (!ReadCoordinates(element, origin, size)) return VmlFormPtr();
    const OptRectF frame = ReadFrame(element, scale);
    const InkStroke stroke = ReadStroke(element);
    auto path =
        PathCommandList::CreateFromString(element->GetString(At::path), 0, kPathFillNone, size.x, size.y);
    if (!path) return VmlFormPtr();
    // The path's numbers count from coordorigin, while the form's coordinate space starts at 0,0.
    // With the origin 100,50 the point 100,50 moves to 0,0.
    path->Translate(-origin.x, -origin.y);
    return MakeInkForm(frame, std::move(path), stroke.color, stroke.weight);
}

// A v:polyline is placed by its points alone: they are mapped first, and the box around the mapped
// points becomes the frame. Points 10,20 then 30,20 then 30,50 give a frame at 10,20 of 20 by 30,
// and the relative points 0,0 then 20,0 then 20,30. A level line has a frame of height 0, for
// which MakeInkForm sets the path's height to 1.
VmlFormPtr ImportVmlPolyline(const CSDObject* element, const VmlGroupScale* scale)
{
    if (!element || !Has(element, At::points)) return VmlFormPtr();
    std::vector<PointF> points = Vml::ParseVmlPoints(VmlImportText(element, At::points));
    if (points.empty()) return VmlFormPtr();
    for (PointF& p : points)
        p = scale ? scale->Map(p) : p;
    float left = points[0].x, top = points[0].y, right = left, bottom = top;
    for (const PointF& p : points) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    const OptRectF frame{1, left, top, Finite(right - left), Finite(bottom - top)};
    // Every point, relative to the frame, in a coordinate space of the
    // frame's own size.
    auto path = PathCommandList::Create({frame.width, frame.height}, kPathFillNone, true, true);
    for (size_t i = 0; i < points.size(); ++i) {
        const GuidePoint p = GuidePoint::FromDocumentUnitsXY(points[i].x - left, points[i].y - top);
        if (i == 0)
            path->MoveTo(p);
        else
            path->LineTo(p);
    }
    const InkStroke stroke = ReadStroke(element);
    return MakeInkForm(frame, std::move(path), stroke.color, stroke.weight);
}

// Builds the form of a v:group and lets CZORV_VmlGroup fill it. A nested group is given its
// parent's scale, so its frame is already mapped when its own scale is worked out from it. The
// scales of all levels combine this way, without being multiplied together anywhere.
VmlFormPtr ImportVmlGroup(CSDObject* element, const VmlGroupScale* scale, CPartBase* part)
{
    if (!element || !Has(element, At::style)) return VmlFormPtr();
    PointF origin, size;
    if (!ReadCoordinates(element, origin, size)) return VmlFormPtr();
    const OptRectF frame = ReadFrame(element, scale);
    std::unique_ptr<Group> group = Group::CreateGroup();
    if (!group) return VmlFormPtr();
    group->SetTransform(Transformation(0, frame, Qel::Util::Degree()));
    // Frame and child frame are equal because the importer adds children that are already mapped.
    // A different child frame would scale them a second time.
    group->SetChildFrame(frame);
    CZORV_VmlGroup importer(element, part, *group, VmlGroupScale::ForGroup(frame, origin, size));
    importer.Import();
    return VmlFormPtr::Adopt(std::move(group));
}

// ---- the group importer ----

CZORV_VmlGroup::CZORV_VmlGroup(CSDObject* source, CPartBase* part, Form& group, const VmlGroupScale& scale)
    : CSDImportHelper(source, part), m_group(group), m_scale(scale)
{}

void CZORV_VmlGroup::RegisterHandlers()
{
    AddChildHandler(El::v_shape, &CZORV_VmlGroup::ReadShape);
    AddChildHandler(El::v_polyline, &CZORV_VmlGroup::ReadPolyline);
    AddChildHandler(El::v_group, &CZORV_VmlGroup::ReadGroup);
}

int CZORV_VmlGroup::Append(const VmlFormPtr& form)
{
    if (form.Get()) m_group.AppendChild(form);
    return 1;
}

int CZORV_VmlGroup::ReadShape(CSDObject* element)
{
    return Append(ImportVmlShape(element, &m_scale));
}

int CZORV_VmlGroup::ReadPolyline(CSDObject* element)
{
    return Append(ImportVmlPolyline(element, &m_scale));
}

int CZORV_VmlGroup::ReadGroup(CSDObject* element)
{
    return Append(ImportVmlGroup(element, &m_scale, GetPart()));
}

// ---- the drawing root ----

OOXML::CSDObject* FindLegacyDrawingRoot(OOXML::COOXMLPart* part)
{
    // Follows the part's relationship of the VML drawing type and accepts only an xml root
    // element. A null part, a missing relationship and any other root all give null.
    const WCHAR* type = OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_VMLDRAWING);
    CSDObject* root = part && type ? part->GetObjClassByRelationType(type) : nullptr;
    return root && root->GetType() == El::xml ? root : nullptr;
}

CZORV_VmlDrawing::CZORV_VmlDrawing(CSDObject* root, CCommonSlidePartBase* part)
    : CSDImportHelper(root, part), m_slidePart(part)
{}

void CZORV_VmlDrawing::RegisterHandlers()
{
    AddChildHandler(El::v_shape, &CZORV_VmlDrawing::ReadShape);
    AddChildHandler(El::v_polyline, &CZORV_VmlDrawing::ReadPolyline);
    AddChildHandler(El::v_group, &CZORV_VmlDrawing::ReadGroup);
    AddChildHandler(El::v_shapetype, &CZORV_VmlDrawing::ReadShapeType);
    AddChildHandler(El::o_shapelayout, &CZORV_VmlDrawing::ReadShapeLayout);
}

// A form can only be placed on a CZorSlidePage; on another kind of page, or without one, the
// result is 0. An empty form returns 1 before that check, as there is nothing to place.
int CZORV_VmlDrawing::Place(const VmlFormPtr& form)
{
    if (!form.Get()) return 1;
    CZorBaseSlide* page = m_slidePart ? m_slidePart->GetPage() : nullptr;
    auto* slide = dynamic_cast<CZorSlidePage*>(page);
    if (!slide) return 0;
    slide->GetInk().Append(IdPolicy::AssignTree, form);
    return 1;
}

// m_notInk is made for the first element kept and not before, so ImportLegacyDrawingRoot can tell
// from a null TakeNotInk that there is nothing to store in the page's record.
int CZORV_VmlDrawing::PlaceOrKeep(const VmlFormPtr& form, const CSDObject* element)
{
    if (form.Get()) return Place(form);
    // Not ink: kept as read for a save that makes a drawing of its own.
    if (!m_notInk) m_notInk = std::make_unique<KeptElements>();
    m_notInk->KeepChild(element);
    return 1;
}

int CZORV_VmlDrawing::ReadShape(CSDObject* element)
{
    return PlaceOrKeep(ImportVmlShape(element, nullptr), element);
}

int CZORV_VmlDrawing::ReadPolyline(CSDObject* element)
{
    return Place(ImportVmlPolyline(element, nullptr));
}

int CZORV_VmlDrawing::ReadGroup(CSDObject* element)
{
    return PlaceOrKeep(ImportVmlGroup(element, nullptr, GetPart()), element);
}

namespace {

// The page's record, copied for a change (a new one when it has none).
std::unique_ptr<VmlDrawingInfo> CopyOfInfo(const CZorBaseSlide& page)
{
    // The copy carries over what earlier steps stored. Without it, setting the shape layout, for
    // instance, would lose a hasShapeType already recorded.
    const VmlDrawingInfo* info = GetVmlDrawingInfo(page);
    return info ? std::make_unique<VmlDrawingInfo>(*info) : std::make_unique<VmlDrawingInfo>();
}

int ReadExt(const CSDObject* e)
{
    int ext = 1;
    return e->GetEnum(At::v_ext, &ext) && ext >= 0 ? ext : 1;
}

} // namespace

int CZORV_VmlDrawing::ReadShapeLayout(CSDObject* element)
{
    CZorBaseSlide* page = m_slidePart ? m_slidePart->GetPage() : nullptr;
    if (!page) return 0;
    auto layout = std::make_unique<VmlShapeLayoutInfo>();
    layout->ext = ReadExt(element);
    // Made even when the element has no o:idmap, so that a layout read from a drawing has an
    // idmap, with its default values in that case.
    layout->idmap = std::make_unique<VmlIdMapInfo>();
    if (const CSDObject* idmap = element->GetFirstChild(El::o_idmap)) {
        (void)idmap->GetString(At::data, &layout->idmap->data);
        layout->idmap->ext = ReadExt(idmap);
    }
    std::unique_ptr<VmlDrawingInfo> info = CopyOfInfo(*page);
    info->shapeLayout = std::move(layout);
    SetVmlDrawingInfo(*page, std::move(info));
    return 1;
}

int CZORV_VmlDrawing::ReadShapeType(CSDObject*)
{
    CZorBaseSlide* page = m_slidePart ? m_slidePart->GetPage() : nullptr;
    if (!page) return 0;
    std::unique_ptr<VmlDrawingInfo> info = CopyOfInfo(*page);
    info->hasShapeType = true;
    SetVmlDrawingInfo(*page, std::move(info));
    return 1;
}

int ImportLegacyDrawingRoot(CSDObject* root, CCommonSlidePartBase& part)
{
    CZorBaseSlide* page = part.GetPage();
    auto* slide = dynamic_cast<CZorSlidePage*>(page);
    // Taken before the import, since Import appends to the slide's ink. A different count
    // afterwards is how ink in this drawing is noticed.
    const int inkBefore = slide ? slide->GetInk().GetCount() : 0;
    CZORV_VmlDrawing importer(root, &part);
    const int result = importer.Import();
    if (page && root) {
        if (std::unique_ptr<KeptElements> notInk = importer.TakeNotInk()) {
            std::unique_ptr<VmlDrawingInfo> info = CopyOfInfo(*page);
            info->readShapes = KeptElements::Share(std::move(notInk), root->GetPart());
            SetVmlDrawingInfo(*page, std::move(info));
        }
    }
    // The drawing's bytes and pictures are kept with the page as read, when
    // the page's part is the one that relates this drawing. A drawing that
    // held ink is not kept: the ink is written from the page (erased ink
    // must not come back).
    if (slide && slide->GetInk().GetCount() != inkBefore) return result;
    OOXML::COOXMLPart* from = part.GetPackagePart();
    OOXML::COOXMLPart* drawing = root ? root->GetPart() : nullptr;
    const WCHAR* type = OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_VMLDRAWING);
    if (page && from && drawing && type) {
        // Picks the relationship that leads from the page's part to this very drawing: of the VML
        // drawing type, with an internal target, and with an id that resolves to the part holding
        // the root. Unless exactly one matches, readDrawing is left as it was.
        std::vector<KeptRelation> kept = KeepRelations(from, [&](const OOXML::COOXMLRelationship& rel) {
            return rel.type.Compare(type) == 0 && rel.targetMode == OOXML::OOXML_TARGETMODE_INTERNAL &&
                   from->GetPartByID(rel.id.GetString()) == drawing;
        });
        if (kept.size() == 1) {
            std::unique_ptr<VmlDrawingInfo> info = CopyOfInfo(*page);
            info->readDrawing = std::move(kept);
            SetVmlDrawingInfo(*page, std::move(info));
        }
    }
    return result;
}

int ImportLegacyDrawing(const CSDObject* cSld, CCommonSlidePartBase& part)
{
    // The part cSld was read from comes first, and the slide part's package part is the fallback.
    // A drawing that fails to import raises a load status, but the result stays 1, as it does for
    // a page without a drawing.
    OOXML::COOXMLPart* packagePart = cSld && cSld->GetPart() ? cSld->GetPart() : part.GetPackagePart();
    if (CSDObject* root = FindLegacyDrawingRoot(packagePart))
        if (!ImportLegacyDrawingRoot(root, part)) part.RaiseLoadStatus(PartLoadPartFailed);
    return 1;
}

// ---- the legacy twin of an OLE object ----

namespace {

// The shape number a shape id names: "_x0000_s2053" (as the drawing names
// its shapes) and "2053" (as a page's control may name one) are both 2053;
// -1 for any other form.
long long ShapeNumber(const CQelStringW& id)
{
    // Once the prefix is removed, what is left must be digits only: "_x0000_s2053" gives 2053,
    // while "Picture 2" and the bare prefix give -1. The limit of 12 characters keeps the number
    // well inside the range of long long.
    std::u16string_view text(id.GetString(), static_cast<size_t>(id.GetLength()));
    constexpr std::u16string_view kPrefix = u"_x0000_s";
    if (text.substr(0, kPrefix.size()) == kPrefix) text.remove_prefix(kPrefix.size());
    if (text.empty() || text.size() > 12) return -1;
    long long number = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// The drawing's shape id (o:spid or id) names the shape a page asks for:
// the same text, or the same shape number.
bool SameShape(const CQelStringW& ofShape, const CQelStringW& asked)
{
    if (ofShape.Compare(asked.GetString()) == 0) return true;
    // The test for a number that is not negative matters because names without one all give -1:
    // without it "Logo" and "Chart" would count as the same shape.
    const long long number = ShapeNumber(asked);
    return number >= 0 && number == ShapeNumber(ofShape);
}

// The element's o:spid, else its id, names the shape asked for.
bool NamesShape(const CSDObject* e, const CQelStringW& asked)
{
    // The id is tried even when there is an o:spid that names another shape, so a match of either
    // is enough.
    CQelStringW spidOf, idOf;
    return (e->GetString(At::o_spid, &spidOf) && SameShape(spidOf, asked)) ||
           (e->GetString(At::id, &idOf) && SameShape(idOf, asked));
}

// The picture of one v:imagedata, with the shape's fill and stroke.
void ApplyImageData(const CSDObject* imageData, VmlOleObject& ole, const Color* fill, const Color* stroke)
{
    // The picture's relationship: r:id, or o:relid as older writers put it.
    CQelStringW id;
    if ((!imageData->GetString(At::r_id, &id) || id.IsEmpty()) && !imageData->GetString(At::o_relid, &id))
        return;
    const Render::ImageSourcePtr source = OOXml::EmbeddedImageSource(imageData->GetPart(), id);
    // The icon is set before the picture is built, so an object shown as an icon gets it even when
    // no picture can be made. In that case the function returns early, and the preview and the
    // chroma key are left alone.
    if (ole.IsShownAsIcon()) ole.SetIconImage(source);
    auto brush =
        ImageBrush::Create(source, Render::TileNone, 0.0f, 0.0f, 1.0f, 1.0f, nullptr, Render::OffsetRect{});
    std::unique_ptr<Picture> picture = brush ? Picture::CreatePicture(std::move(brush), false) : nullptr;
    if (!picture) return;
    if (fill) picture->SetFill(UniquePtr<Brush>::Adopt(SolidBrush::Create(*fill)));
    if (stroke) {
        const float width = ShapeEngine::Instance()->unitsPerInch / 36.0f;
        picture->SetLine(MakePen(*stroke, width, Render::CapFlat));
    }
    ole.SetPreviewPicture(SharePtr<Picture>::Adopt(std::move(picture)));
    if (Has(imageData, At::chromakey))
        ole.SetChromaKey(Vml::ParseVmlColor(VmlImportText(imageData, At::chromakey)));
}

} // namespace

void KeepVmlPictureForm(CZorBaseSlide& page, const CQelStringW& spid, const VmlPictureForm& form)
{
    // The form is stored under the exact text of the spid. A second call with the same text
    // replaces the first form, and an empty spid is ignored.
    if (spid.IsEmpty()) return;
    std::unique_ptr<VmlDrawingInfo> info = CopyOfInfo(page);
    info->pictureForms[std::u16string(spid.GetString(), static_cast<size_t>(spid.GetLength()))] = form;
    SetVmlDrawingInfo(page, std::move(info));
}

// Gives an OLE object the picture of the v:shape its spid names. The result is 0 without a
// drawing, its children or an object, and when the named shape has no children. An object without
// a spid, or whose shape is not found, returns 1 and is left unchanged. Only direct children of
// the root are looked at, unlike in FindVmlShape, which enters groups.
int ImportOleLegacyShape(const CSDObject* drawingRoot, const CSDObject* oleObj, VmlOleObject& ole,
                         VmlPictureForm* form)
{
    if (!drawingRoot || !oleObj || drawingRoot->GetChildCount() == 0) return 0;
    CQelStringW spid;
    if (!oleObj->GetString(At::spid, &spid)) return 1;
    for (const CSDObject* shape : drawingRoot->GetChildList()) {
        if (shape->GetType() != El::v_shape || !NamesShape(shape, spid)) continue;
        if (shape->GetChildCount() == 0) return 0;
        std::optional<Color> fill, stroke;
        // A colour is passed on only where filled or stroked reads as true; otherwise
        // ApplyImageData gets null and sets no fill or line of that kind. A true flag without a
        // colour means black.
        if (IsTrue(shape, At::filled))
            fill = Has(shape, At::fillcolor) ? Vml::ParseVmlColor(VmlImportText(shape, At::fillcolor))
                                             : Color::FromRgb(0, 0, 0);
        if (IsTrue(shape, At::stroked))
            stroke = Has(shape, At::strokecolor) ? Vml::ParseVmlColor(VmlImportText(shape, At::strokecolor))
                                                 : Color::FromRgb(0, 0, 0);
        for (const CSDObject* child : shape->GetChildList()) {
            if (child->GetType() != El::v_imagedata) continue;
            ApplyImageData(child, ole, fill ? &*fill : nullptr, stroke ? &*stroke : nullptr);
            if (form) {
                CQelStringW id;
                form->byRelid = (!child->GetString(At::r_id, &id) || id.IsEmpty()) && Has(child, At::o_relid);
                form->hasTitle = child->GetString(At::o_title, &form->title);
            }
        }
    }
    return 1;
}

// ---- the picture of a shape kept only as VML ----

namespace {

// The element of the drawing (at any depth) whose o:spid or id names the spid.
const CSDObject* FindVmlShape(const CSDObject* e, const CQelStringW& spid, int depth)
{
    // Searches depth first and tests an element before its contents, so a group that carries the
    // spid wins over the shapes inside it. A null element gives null, so the result of
    // FindLegacyDrawingRoot can be passed in untested. The depth limit bounds the recursion.
    if (!e || depth > 32) return nullptr;
    for (const CSDObject* child : e->GetChildList()) {
        if (NamesShape(child, spid)) return child;
        if (child->GetType() == El::v_group)
            if (const CSDObject* found = FindVmlShape(child, spid, depth + 1)) return found;
    }
    return nullptr;
}

// The first v:imagedata in the element's subtree.
const CSDObject* FindImageData(const CSDObject* e, int depth)
{
    // Unlike FindVmlShape this enters children of every type, so for a group it finds the picture
    // of the first shape inside that has one.
    if (!e || depth > 32) return nullptr;
    for (const CSDObject* child : e->GetChildList()) {
        if (child->GetType() == El::v_imagedata) return child;
        if (const CSDObject* found = FindImageData(child, depth + 1)) return found;
    }
    return nullptr;
}

} // namespace

const CSDObject* FindLegacyShape(const CSDObject* root, const CQelStringW& spid)
{
    // An empty spid is refused because SameShape would match it with an element whose id is empty
    // too. The element returned remains part of the drawing's tree.
    return spid.IsEmpty() ? nullptr : FindVmlShape(root, spid, 0);
}

// Looks up the drawing, the shape and its picture in turn. Each lookup takes null and passes it
// on, so the one test after the last covers all three. The caller owns the form returned.
std::unique_ptr<Form> ImportLegacyShapePreview(const CQelStringW& spid, CPartBase& part)
{
    if (spid.IsEmpty()) return nullptr;
    const CSDObject* root = FindLegacyDrawingRoot(part.GetPackagePart());
    const CSDObject* shape = FindVmlShape(root, spid, 0);
    const CSDObject* imageData = FindImageData(shape, 0);
    if (!imageData) return nullptr;
    // The picture's relationship: r:id, or o:relid as older writers put it.
    CQelStringW id;
    if ((!imageData->GetString(At::r_id, &id) || id.IsEmpty()) && !imageData->GetString(At::o_relid, &id))
        return nullptr;
    const Render::ImageSourcePtr source = OOXml::EmbeddedImageSource(imageData->GetPart(), id);
    if (source.IsEmpty()) return nullptr;
    auto brush =
        ImageBrush::Create(source, Render::TileNone, 0.0f, 0.0f, 1.0f, 1.0f, nullptr, Render::OffsetRect{});
    std::unique_ptr<Picture> picture = brush ? Picture::CreatePicture(std::move(brush), false) : nullptr;
    if (!picture) return nullptr;
    // A top-level shape's style places it on the page; a shape in a group
    // takes the place its caller gives it.
    if (shape->GetParent() == root) {
        const OptRectF frame = ReadFrame(shape, nullptr);
        // A frame without positive width and height is not used, and the picture keeps the
        // transform it was created with. Where it is used, only the frame is replaced in a copy,
        // so the rest of the transform stays.
        if (frame.valid && frame.width > 0 && frame.height > 0) {
            Transformation placement = picture->GetTransform();
            placement.frame = frame;
            picture->SetTransform(placement);
        }
    }
    return picture;
}
