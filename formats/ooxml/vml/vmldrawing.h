// What a page keeps of its legacy (VML) drawing so that a save can write it
// back (the drawing's shape layout and whether it declared a shapetype), and
// the OLE object side of the legacy twin of an OLE object: the v:shape of the
// drawing that carries the object's preview picture.
#pragma once

#include "document/pages/baseslide.h"
#include "formats/ooxml/drawingml/keptparts.h"
#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/core/keptmarkup.h"
#include "shape/core/optrect.h"

#include <map>
#include <memory>
#include <string>

namespace Qel::Shape {
class Color;
class Picture;
namespace Render {
class ImageSource;
}
} // namespace Qel::Shape

// o:idmap: the drawing's block of shape ids. ext is the v:ext value (0 view,
// 1 edit, 2 backwardCompatible).
struct VmlIdMapInfo
{
    CQelStringW data;
    int ext = 1;
};

// o:shapelayout.
struct VmlShapeLayoutInfo
{
    VmlShapeLayoutInfo() = default;
    VmlShapeLayoutInfo(const VmlShapeLayoutInfo& other);
    VmlShapeLayoutInfo& operator=(const VmlShapeLayoutInfo& other);

    std::unique_ptr<VmlIdMapInfo> idmap;
    int ext = 1;
};

// How the v:imagedata of an object's legacy twin named its picture: by
// o:relid (as older writers do) rather than r:id, and its o:title when it
// had one. A save names the picture the same way.
struct VmlPictureForm
{
    bool byRelid = false;
    bool hasTitle = false;
    CQelStringW title;
};

// The record a page shares (copies of the page share it; a change replaces
// it with an updated copy).
class VmlDrawingInfo final : public LegacyDrawingLayout
{
public:
    VmlDrawingInfo() = default;
    VmlDrawingInfo(const VmlDrawingInfo& other);

    std::unique_ptr<VmlShapeLayoutInfo> shapeLayout;
    // The drawing declared a v:shapetype (its content is not kept).
    bool hasShapeType = false;
    // The picture forms of the objects' twins, by the spid read.
    std::map<std::u16string, VmlPictureForm> pictureForms;
    // The drawing part as read, with its relationship and the parts it
    // relates (its pictures): written back when the save makes no drawing of
    // its own for the page, so that shapes the save does not build (those a
    // compatibility frame names) keep their drawing. Not kept for a drawing
    // that held ink.
    std::vector<KeptRelation> readDrawing;
    // The drawing's top-level shapes and groups that were not read as ink,
    // with the pictures they name: the shapes a compatibility frame or a
    // control names go into a drawing the save makes for other reasons (the
    // page's objects or ink), where the read drawing cannot go whole.
    Qel::Shape::KeptMarkupPtr readShapes;
};

// The page's record, or null.
const VmlDrawingInfo* GetVmlDrawingInfo(const CZorBaseSlide& page);
// Replaces the page's record by a shared copy of the given one.
void SetVmlDrawingInfo(CZorBaseSlide& page, std::unique_ptr<VmlDrawingInfo> info);

// An OLE object as the legacy drawing sees it (vmloleobject.h adapts the
// slide's OLE object to it); the legacy shape import and export use nothing
// else of the object.
class VmlOleObject
{
public:
    virtual ~VmlOleObject() = default;

    // Import: the object shows its icon (the preview picture is then also
    // its icon image).
    virtual bool IsShownAsIcon() const = 0;
    virtual void SetIconImage(const Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>& image) = 0;
    virtual void SetPreviewPicture(const Qel::Memory::SharePtr<Qel::Shape::Picture>& picture) = 0;
    virtual void SetChromaKey(const Qel::Shape::Color& color) = 0;

    // Export: the preview picture (empty without one), the chroma-key
    // colour (null without one), the object's own frame (not rotated) and
    // the spid the saver writes on p:oleObj.
    virtual Qel::Memory::SharePtr<Qel::Shape::Picture> GetPreviewPicture() const = 0;
    virtual const Qel::Shape::Color* GetChromaKey() const = 0;
    virtual Qel::Shape::OptRectF GetFrame() const = 0;
    virtual void SetSpid(const CQelStringW& spid) = 0;
    // The spid the object was read with (empty when it had none).
    virtual CQelStringW GetSpid() const { return CQelStringW(); }
};

// Keeps the picture form of the twin read with the spid on the page.
void KeepVmlPictureForm(CZorBaseSlide& page, const CQelStringW& spid, const VmlPictureForm& form);
