// Reading a page's legacy VML drawing (the part its VML drawing relationship
// leads to, parsed by the package's XML reader like every other part).
//
// Two things are taken from it: the ink of a slide (v:shape elements with a
// path, v:polyline and v:group) as ink forms appended to the slide's ink list,
// and the legacy twin of an OLE object (the v:shape whose o:spid or id is the
// p:oleObj's spid), whose picture becomes the object's preview. o:shapelayout
// and v:shapetype are kept in the page's VmlDrawingInfo for the export;
// everything else is ignored.
//
// Coordinates: a top-level element's style and points are in document units
// (lengths with a unit are converted); a group maps its children's coordinate
// space (coordorigin, coordsize) onto its own frame, so children's values are
// mapped through every group around them.
#pragma once

#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/vml/vmldrawing.h"
#include "shape/core/points.h"

#include <memory>

class CCommonSlidePartBase;
namespace OOXML {
class COOXMLPart;
}
namespace Qel::Shape {
class Color;
class Form;
class Group;
class PathCommandList;
} // namespace Qel::Shape

// How a group places its children: parent = offset + child x scale, per axis.
// A group whose coordsize has a zero side maps that axis one to one from its
// origin (the children keep their sizes).
struct VmlGroupScale
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    // The mapping of a group's frame (already in the parent's space) and its
    // coordinate space.
    static VmlGroupScale ForGroup(const Qel::Shape::OptRectF& frame, Qel::Shape::PointF origin,
                                  Qel::Shape::PointF size);
    Qel::Shape::PointF Map(Qel::Shape::PointF p) const;
    Qel::Shape::OptRectF Map(const Qel::Shape::OptRectF& r) const;
};

using VmlFormPtr = Qel::Memory::SharePtr<Qel::Shape::Form>;

// Each gives an empty share when the element lacks what it needs (v:shape:
// path, style, coordorigin, coordsize; v:polyline: points; v:group: style,
// coordorigin, coordsize). scale is the enclosing group's mapping, null at
// the top level.
VmlFormPtr ImportVmlShape(const OOXML::CSDObject* element, const VmlGroupScale* scale);
VmlFormPtr ImportVmlPolyline(const OOXML::CSDObject* element, const VmlGroupScale* scale);
VmlFormPtr ImportVmlGroup(OOXML::CSDObject* element, const VmlGroupScale* scale, CPartBase* part);

// A new ink form: the path (its own coordinate space mapped onto the frame),
// no fill, a round-capped line of the colour and width (document units).
VmlFormPtr MakeInkForm(const Qel::Shape::OptRectF& frame, std::unique_ptr<Qel::Shape::PathCommandList> path,
                       const Qel::Shape::Color& color, float weight);

// The element of a legacy drawing (at any depth) whose o:spid, else id,
// names the spid: the same text, or the same shape number ("2053" names
// "_x0000_s2053"); null when there is none.
const OOXML::CSDObject* FindLegacyShape(const OOXML::CSDObject* root, const CQelStringW& spid);

// The picture of the legacy drawing's shape the spid names (as
// FindLegacyShape finds it): its v:imagedata's picture, placed where a
// top-level shape's style puts it (a shape in a group is placed by the
// caller). Null when the part's drawing has no such shape or it has no
// picture.
std::unique_ptr<Qel::Shape::Form> ImportLegacyShapePreview(const CQelStringW& spid, CPartBase& part);

// The root of the legacy drawing of a package part (its VML drawing
// relationship); null when it has none or it cannot be read.
OOXML::CSDObject* FindLegacyDrawingRoot(OOXML::COOXMLPart* part);

// The legacy drawing root importer: ink to the slide's ink list, the shape
// layout and shapetype to the page's VmlDrawingInfo.
class CZORV_VmlDrawing : public CSDImportHelper<CZORV_VmlDrawing>
{
public:
    CZORV_VmlDrawing(OOXML::CSDObject* root, CCommonSlidePartBase* part);
    void RegisterHandlers() override;

private:
    int ReadShape(OOXML::CSDObject* element);
    int ReadPolyline(OOXML::CSDObject* element);
    int ReadGroup(OOXML::CSDObject* element);
    int ReadShapeLayout(OOXML::CSDObject* element);
    int ReadShapeType(OOXML::CSDObject* element);
    // Appends a top-level form to the slide's ink list; 0 on any other page.
    int Place(const VmlFormPtr& form);
    // Places the form, or keeps the element it came from when it was no ink.
    int PlaceOrKeep(const VmlFormPtr& form, const OOXML::CSDObject* element);

public:
    // The top-level elements that were not read as ink (null: none).
    std::unique_ptr<Qel::Shape::OOXml::KeptElements> TakeNotInk() { return std::move(m_notInk); }

private:
    CCommonSlidePartBase* m_slidePart;
    std::unique_ptr<Qel::Shape::OOXml::KeptElements> m_notInk;
};

// The children of a v:group, appended to the group form.
class CZORV_VmlGroup : public CSDImportHelper<CZORV_VmlGroup>
{
public:
    CZORV_VmlGroup(OOXML::CSDObject* source, CPartBase* part, Qel::Shape::Form& group,
                   const VmlGroupScale& scale);
    void RegisterHandlers() override;

private:
    int ReadShape(OOXML::CSDObject* element);
    int ReadPolyline(OOXML::CSDObject* element);
    int ReadGroup(OOXML::CSDObject* element);
    int Append(const VmlFormPtr& form);

    Qel::Shape::Form& m_group;
    VmlGroupScale m_scale;
};

// A legacy drawing's root read into the part's page: 1 when every element
// was read, 0 when one could not be (ink on a page that is not a slide, a
// shape layout without a page); what was read stays.
int ImportLegacyDrawingRoot(OOXML::CSDObject* root, CCommonSlidePartBase& part);

// The last step of reading a page's p:cSld: the legacy drawing of the part
// (of the element's part, else the part object's) is read into the page.
// A drawing that fails raises the part's status to 2 (ink already appended
// stays). Returns 1.
int ImportLegacyDrawing(const OOXML::CSDObject* cSld, CCommonSlidePartBase& part);

// Gives the OLE object the picture of its legacy twin in the drawing: every
// v:shape whose o:spid (or, without one, id) names the p:oleObj's spid is
// applied in order (the last wins). 1 when the walk ended normally; 0 when
// the root has no children or a matching shape has none. With form, the way
// the last applied picture was named is stored there.
int ImportOleLegacyShape(const OOXML::CSDObject* drawingRoot, const OOXML::CSDObject* oleObj,
                         VmlOleObject& ole, VmlPictureForm* form = nullptr);
