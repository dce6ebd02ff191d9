/*
 * An embedded or linked object is shown through a preview Picture, which also holds its placement,
 * id, name, owner and locks; most accessors pass straight on to it and answer a neutral value when
 * it is missing. The client item that talks to the server is made on first need by GetClientItem
 * and is reached through a plain pointer in the data, while the graphic itself owns it. The
 * object's bytes live in the binary cache under cacheId. A change of size or content blanks the
 * preview's image, and the next Draw asks the item for a new one.
 */
#include "document/shapes/oleobject.h"
#include "document/shapes/oleobjecteditor.h"

#include "document/model/docengine.h"
#include "document/model/strings.h"
#include "document/shapes/oleclientitem.h"
#include "foundation/property/propertybag.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/ui.h"
#include "shape/form/formbag.h"
#include "shape/form/formtree.h"
#include "shape/form/picture.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effect.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"

#include "platform/base/convert.h"
#include "platform/base/log.h"

#include <sys/stat.h>

#include <cmath>
#include <typeinfo>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;

const WCHAR kOleObjectGraphicDataUri[] = u"http://schemas.openxmlformats.org/presentationml/2006/ole";

namespace {

// While this is null GetClientItem answers null, and objects are drawn with the picture they
// already have.
OleClientItemFactory g_clientItemFactory = nullptr;

// The class of equation objects, whose preview is never rendered again after
// an edit (the server keeps it current itself).
constexpr GUID kEquationClassId = {
    0xD3E34B21, 0x9D75, 0x101A, {0x8C, 0x3D, 0x00, 0xAA, 0x00, 0x1A, 0x16, 0x52}};

constexpr int kScreenDpi = 96;

float OleObjectUnitsPerInch()
{
    return ShapeEngine::Instance()->unitsPerInch;
}

std::unique_ptr<ImageBrush> StretchedBrush(const Render::ImageSourcePtr& source)
{
    return ImageBrush::Create(source, Render::TileNone, 0.0f, 0.0f, 1.0f, 1.0f, nullptr,
                              Render::OffsetRect{});
}

// Answers an empty handle when no brush can be made, so users of the preview check it before use.
SharePtr<Picture> NewEmptyPreview()
{
    std::unique_ptr<ImageBrush> brush = ImageBrush::Create();
    if (!brush) return {};
    return SharePtr<Picture>::Adopt(std::make_unique<Picture>(std::move(brush), false));
}

// A brush without an image source counts as no image; EnsurePreview takes that as the sign to
// render.
bool HasImage(const Picture& picture)
{
    const ImageBrush* brush = picture.GetImageBrush();
    return brush && brush->GetImageSource().Get();
}

// Identity is tested first, so two empty handles are equal, while an empty one differs from a
// filled one. Forms are compared through Equals, other values through operator==.
template <class T>
bool SameOrEqual(const SharePtr<T>& a, const SharePtr<T>& b)
{
    if (a.Get() == b.Get()) return true;
    if (!a.Get() || !b.Get()) return false;
    if constexpr (std::is_base_of_v<Form, T>)
        return a->Equals(*b);
    else
        return *a == *b;
}

} // namespace

// Objects that already have an item keep it; a new factory counts for items made from now on.
void SetOleClientItemFactory(OleClientItemFactory factory)
{
    g_clientItemFactory = factory;
}

OleClientItemFactory GetOleClientItemFactory()
{
    return g_clientItemFactory;
}

// ---- Shared by the object graphics ----

namespace GraphicObject {

// These locks hold for an object graphic whatever its picture says: IsLocked answers true for them
// and SetLocked ignores attempts to change them.
bool IsFixedLock(unsigned index)
{
    switch (index) {
    case LockNoAdjustHandles:
    case LockNoChangeArrowheads:
    case LockNoRot:
    case LockNoChangeShapeType:
    case LockNoEditPoints:
    case LockNoTextEdit:
    case LockNoUngrp:
    case LockNoCrop:
        return true;
    default:
        return false;
    }
}

// Turns a requested placement into one with a normalised frame and no rotation. A form without an
// owner is straightened directly. A group member is taken to world space, straightened there and
// converted back; the rotation is zeroed again after the conversion, so the stored value is 0
// whatever turn the group has.
Transformation Upright(const Form& form, const Transformation& requested)
{
    const Form* owner = form.GetOwner();
    if (!owner) {
        Transformation t(requested.flags, requested.frame.Normalized(), Qel::Util::Degree(0));
        return t;
    }
    const Transformation G = GetWorldTransform(*owner);
    OptRectF Gc;
    owner->GetChildFrame(Gc);
    // A child frame with no extent on an axis takes the group's own size there, which makes the
    // scale on that axis 1 and avoids a zero divisor: a group 400 wide with a child width of 0
    // counts as 400 to 400.
    if (Gc.width == 0) Gc.width = G.frame.width;
    if (Gc.height == 0) Gc.height = G.frame.height;
    OptRectF K = requested.frame;
    K.x = K.y = 0;
    Transformation world = ChildToWorldTransform(G, Gc, requested, K);
    world.frame = world.frame.Normalized();
    world.rotation = Qel::Util::Degree(0);
    Transformation child = WorldToChildTransform(G, requested, Gc, world);
    child.frame = child.frame.Normalized();
    child.rotation = Qel::Util::Degree(0);
    return child;
}

void ExportProperties(Form& form, PropertyBag& bag)
{
    bag.MergeValue(FormBagKey::Locks, ExportLocks(form), Qel::Property::PropertyStateAttached);
    bag.MergeValue(FormBagKey::Placement, ExportTransformProperties(form),
                   Qel::Property::PropertyStateAttached);
    bag.SetMerged(true);
}

// The world frame alone decides, so a point over a transparent part of the picture is a hit too.
bool HitTest(const Form& form, const PointF& point)
{
    return GetWorldTransform(form).frame.Contains(point.x, point.y);
}

} // namespace GraphicObject

// ---- OleObjectData ----

OleObjectData::OleObjectData()
    : graphicDataUri(kOleObjectGraphicDataUri), imgW(OleObjectUnitsPerInch()), imgH(OleObjectUnitsPerInch())
{}

// The preview and the transparent colour are cloned, so changes to one object's picture do not
// show in the other. clientItemFace, dataObject and cacheId are taken over unchanged here; the
// copy constructor of CZorOleObject then clears or replaces them, and other users of this copy
// must do likewise.
OleObjectData::OleObjectData(const OleObjectData& other)
    : graphicDataUri(other.graphicDataUri), spid(other.spid), readSpid(other.readSpid), name(other.name),
      imgW(other.imgW), imgH(other.imgH), progId(other.progId), ruzuAsIcon(other.ruzuAsIcon),
      embedded(other.embedded), linkPath(other.linkPath), autoUpdate(other.autoUpdate),
      clientItemFace(other.clientItemFace), created(other.created), pathOrName(other.pathOrName),
      kind(other.kind), classId(other.classId), drawAspect(other.drawAspect), iconImage(other.iconImage),
      dataObject(other.dataObject), cacheId(other.cacheId), kept(other.kept)
{
    if (other.preview.Get()) {
        std::unique_ptr<Form> copy = other.preview->Clone();
        // The cast relies on a Picture cloning itself as a Picture, since Clone answers a plain
        // Form.
        preview = SharePtr<Picture>::Adopt(std::unique_ptr<Picture>(static_cast<Picture*>(copy.release())));
    }
    if (other.transparentColor.Get())
        transparentColor = SharePtr<Color>::Adopt(other.transparentColor->Clone());
}

OleObjectData::~OleObjectData() = default;

// Leaves out what describes the making of the object, such as kind, classId, pathOrName and
// drawAspect. cacheId is compared as a number, not by the bytes behind it, and clientItemFace
// counts as well, so an object whose item has been made differs from one without.
bool OleObjectData::operator==(const OleObjectData& o) const
{
    return graphicDataUri == o.graphicDataUri && spid == o.spid && name == o.name && progId == o.progId &&
           linkPath == o.linkPath && imgW == o.imgW && imgH == o.imgH && ruzuAsIcon == o.ruzuAsIcon &&
           embedded == o.embedded && autoUpdate == o.autoUpdate && clientItemFace == o.clientItemFace &&
           created == o.created && cacheId == o.cacheId && SameOrEqual(preview, o.preview) &&
           SameOrEqual(transparentColor, o.transparentColor);
}

// ---- Construction ----

CZorOleObject::CZorOleObject(IUnknown* site) : m_data(std::make_unique<OleObjectData>()), m_site(site)
{
    // Placement, id and owner are kept in the preview picture, so it has to exist before any of
    // them is set.
    InitialisePreview();
}

CZorOleObject::CZorOleObject(IUnknown* site, int kind, const GUID& classId, const CQelStringW& path,
                             int drawAspect, const Render::ImageSourcePtr& icon, int iconWidth,
                             int iconHeight)
    : CZorOleObject(site)
{
    OleObjectData& d = *m_data;
    d.kind = kind;
    d.classId = classId;
    d.pathOrName = path;
    d.drawAspect = drawAspect;
    d.iconImage = icon;
    // Nothing is made yet: created 0 tells the first GetClientItem call to have the service make
    // the object from the values stored here.
    d.created = 0;
    // Kind 2 is a link, and Relink later finds its file through linkPath.
    if (kind == 2) d.linkPath = path;
    if (drawAspect == 4) SizeFromIcon(iconWidth, iconHeight);
}

// The data object is kept as a bare pointer and read when GetClientItem first runs, so it must
// stay valid until then.
CZorOleObject::CZorOleObject(IUnknown* site, int kind, void* dataObject, int drawAspect,
                             const Render::ImageSourcePtr& icon, int iconWidth, int iconHeight)
    : CZorOleObject(site)
{
    OleObjectData& d = *m_data;
    d.kind = kind;
    d.dataObject = dataObject;
    d.drawAspect = drawAspect;
    d.iconImage = icon;
    d.created = 0;
    if (drawAspect == 4) SizeFromIcon(iconWidth, iconHeight);
    LookUpProgId();
}

CZorOleObject::CZorOleObject(const CZorOleObject& other)
    : Graphic(other), m_data(std::make_unique<OleObjectData>(*other.m_data)), m_site(other.m_site),
      m_pendingPackageExtension(other.m_pendingPackageExtension)
{
    OleObjectData& d = *m_data;
    // An item serves one owner, so the copy makes its own on first need. With created at 1 that
    // item does not have the object made anew, and the content comes from the cache entry or the
    // link, unless a pending package extension sets created back to 0.
    d.clientItemFace = nullptr;
    d.created = 1;
    d.dataObject = nullptr;
    // A copy never shares the original's cache entry: deleting or changing
    // one object must leave the other's bytes as they are.
    d.cacheId = -1;
    CZorBinCacheManager* cache = GetBinaryCache();
    if (cache && other.m_data->cacheId != -1) {
        const int source = other.m_data->cacheId;
        const size_t size = cache->GetSize(source);
        if (const BYTE* bytes = cache->GetData(source); bytes && size) d.cacheId = cache->Add(bytes, size);
    }
    if (!d.preview.Get()) InitialisePreview();
}

CZorOleObject::~CZorOleObject()
{
    // Letting go of the item here, before the members are destroyed, means that an item ending
    // with this handle still finds its owner's data in place.
    m_clientItem = {};
}

std::unique_ptr<CZorOleObject> CZorOleObject::CreateOleObject(IUnknown* site)
{
    return std::make_unique<CZorOleObject>(site);
}

// The blank picture is placed at the origin, four inches by three, until a real placement arrives.
void CZorOleObject::InitialisePreview()
{
    m_data->preview = NewEmptyPreview();
    if (Picture* picture = m_data->preview.Get()) {
        const float inch = OleObjectUnitsPerInch();
        picture->SetTransform(Transformation(OptRectF{1, 0, 0, 4 * inch, 3 * inch}, Qel::Util::Degree(0)));
    }
}

void CZorOleObject::SizeFromIcon(int iconWidth, int iconHeight)
{
    // The icon size in 0.01 mm, as screen pixels, each counting as one 96th
    // of an inch.
    const float pixel = OleObjectUnitsPerInch() / kScreenDpi;
    // One inch is 2540 hundredths of a millimetre, so 2540 gives 96 pixels, and 847 gives 32.01,
    // rounded to 32 pixels or a third of an inch.
    const auto toPixels = [](int hundredthsOfMm) {
        return static_cast<int>(std::lround(double(kScreenDpi) * hundredthsOfMm / 2540.0));
    };
    const int w = toPixels(iconWidth);
    const int h = toPixels(iconHeight);
    if (Picture* picture = m_data->preview.Get())
        picture->SetTransform(Transformation(OptRectF{1, 0, 0, w * pixel, h * pixel}, Qel::Util::Degree(0)));
    m_data->ruzuAsIcon = 1;
}

// ---- Drawable ----

BlackWhiteMode CZorOleObject::GetBlackWhiteMode(int context) const
{
    const Picture* picture = m_data->preview.Get();
    return picture ? picture->GetBlackWhiteMode(context) : BlackWhiteMode{};
}

void CZorOleObject::SetBlackWhiteMode(BlackWhiteMode mode)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetBlackWhiteMode(mode);
    Changed(0, true);
}

void CZorOleObject::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    // The image may have been blanked since the last drawing, so it is rendered again here, at the
    // moment it is needed.
    EnsurePreview();
    if (Picture* picture = m_data->preview.Get()) picture->Draw(surface, flags);
}

// The theme and the flags play no part: the bounds are the bare world frame, without any margin
// for effects on the picture.
void CZorOleObject::GetDrawnBounds(OptRectF& out, const Theme*, const Qel::Type::Flag&)
{
    out = GetWorldTransform(*this).frame;
}

// ---- Transformable ----

void CZorOleObject::GetChildFrame(OptRectF& out) const
{
    out = OptRectF{};
    if (const Picture* picture = m_data->preview.Get()) picture->GetChildFrame(out);
}

void CZorOleObject::SetChildFrame(const OptRectF& frame)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetChildFrame(frame);
}

const Transformation& CZorOleObject::GetTransform() const
{
    // A reference is returned, so the fallback has to outlive the call.
    static const Transformation none;
    const Picture* picture = m_data->preview.Get();
    return picture ? picture->GetTransform() : none;
}

// Stores the placement as given, without straightening it or telling the item. SetTransform and
// SetFrame pass it through Upright first, and new callers should do the same to keep the object
// free of rotation.
void CZorOleObject::PlaceAt(const Transformation& transformation)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetTransform(transformation);
}

void CZorOleObject::SetTransform(const Transformation& requested)
{
    PlaceAt(GraphicObject::Upright(*this, requested));
    // Must follow PlaceAt, because the extent sent to the item is read from the new placement.
    UpdateItemExtent();
}

// ---- Form ----

bool CZorOleObject::Equals(const Form& other) const
{
    // The exact types must match, which also makes the downcast on the next line valid.
    if (typeid(*this) != typeid(other)) return false;
    const OleObjectData& o = *static_cast<const CZorOleObject&>(other).m_data;
    return m_data.get() == &o || *m_data == o;
}

std::unique_ptr<Form> CZorOleObject::Clone() const
{
    return std::make_unique<CZorOleObject>(*this);
}

bool CZorOleObject::IsLocked(unsigned index) const
{
    if (GraphicObject::IsFixedLock(index)) return true;
    // These two read as unlocked even when the picture has them set, although SetLocked still
    // passes them on to it.
    if (index == LockNoDrilldown || index == 14) return false;
    const Picture* picture = m_data->preview.Get();
    return picture && picture->IsLocked(index);
}

void CZorOleObject::SetLocked(unsigned index, bool value)
{
    if (GraphicObject::IsFixedLock(index)) return;
    if (Picture* picture = m_data->preview.Get()) picture->SetLocked(index, value);
}

uint32_t& CZorOleObject::GetId()
{
    static uint32_t none = 0;
    Picture* picture = m_data->preview.Get();
    return picture ? picture->GetId() : none;
}

void CZorOleObject::SetId(uint32_t id)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetId(id);
}

bool CZorOleObject::IsHidden() const
{
    const Picture* picture = m_data->preview.Get();
    return picture && picture->IsHidden();
}

void CZorOleObject::SetHidden(bool hidden)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetHidden(hidden);
}

const CQelStringW& CZorOleObject::GetName()
{
    static const CQelStringW none;
    Picture* picture = m_data->preview.Get();
    return picture ? picture->GetName() : none;
}

void CZorOleObject::SetName(const CQelStringW& name)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetName(name);
}

const CQelStringW& CZorOleObject::GetDescription() const
{
    static const CQelStringW none;
    const Picture* picture = m_data->preview.Get();
    return picture ? picture->GetDescription() : none;
}

void CZorOleObject::SetDescription(const CQelStringW& description)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetDescription(description);
}

Form* CZorOleObject::GetOwner()
{
    Picture* picture = m_data->preview.Get();
    return picture ? picture->GetOwner() : nullptr;
}

const Form* CZorOleObject::GetOwner() const
{
    const Picture* picture = m_data->preview.Get();
    return picture ? picture->GetOwner() : nullptr;
}

void CZorOleObject::SetOwner(Form* owner)
{
    if (Picture* picture = m_data->preview.Get()) picture->SetOwner(owner);
}

void CZorOleObject::ExportProperties(PropertyBag& bag, const Theme*)
{
    GraphicObject::ExportProperties(*this, bag);
}

// Locks and the picture's own values are taken in first. A bag without a placement ends the work
// there, so neither the item's extent nor Changed is touched.
void CZorOleObject::ImportProperties(PropertyBag& bag, const Theme* theme)
{
    ImportLocks(bag, *this);
    if (Picture* picture = m_data->preview.Get()) picture->ImportProperties(bag, theme);
    if (!bag.HasValue(FormBagKey::Placement)) return;
    const PropertyBagPtr placement = bag.GetValue<PropertyBagPtr>(FormBagKey::Placement);
    if (!placement.Get()) return;
    ImportTransformProperties(*placement, *this);
    UpdateItemExtent();
    Changed(0, true);
    // Scaling works on the current placement, so it has to come after the placement from the bag
    // has been applied.
    ApplyScaleProperties(*placement, *this);
}

bool CZorOleObject::HitTest(Surface&, const PointF& point, bool)
{
    return GraphicObject::HitTest(*this, point);
}

// Until the object has been activated, just the picture is told. After that, dropAll also blanks
// the preview when an object is running, so that the next Draw fetches a fresh image, and the
// owner is told in both cases.
void CZorOleObject::Changed(int fromChild, bool dropAll)
{
    if (Picture* picture = m_data->preview.Get()) picture->Changed(fromChild, dropAll);
    if (!m_activated) return;
    if (dropAll) {
        IZorOleClientItem* item = GetClientItem();
        if (item && item->GetOleObject()) {
            if (IZorOleService* service = item->GetService()) {
                if (!IsEqualGUID(service->GetClassId(), kEquationClassId)) InvalidatePreview();
            }
        }
    }
    // The 1 marks the change as coming from a child, so a group can tell it from one of its own.
    if (Form* owner = GetOwner()) owner->Changed(1, true);
}

void CZorOleObject::SwapData(Graphic& other)
{
    if (typeid(other) != typeid(*this)) return;
    CZorOleObject& o = static_cast<CZorOleObject&>(other);
    // Each pointer leads to an item owned by its own graphic, and the items stay behind when the
    // data is exchanged. Cleared pointers make the next GetClientItem call build an item with the
    // right owner; left in place, the data would address the other graphic's item.
    m_data->clientItemFace = nullptr;
    o.m_data->clientItemFace = nullptr;
    std::swap(m_data, o.m_data);
}

// ---- The object ----

IZorOleClientItem* CZorOleObject::GetClientItem()
{
    OleObjectData& d = *m_data;
    if (d.clientItemFace) return d.clientItemFace;
    if (!m_site || !g_clientItemFactory) return nullptr;
    std::unique_ptr<IZorOleClientItem> made = g_clientItemFactory(m_site);
    if (!made) return nullptr;
    m_clientItem = SharePtr<IZorOleClientItem>::Adopt(std::move(made));
    IZorOleClientItem* item = m_clientItem.Get();
    // Set before the calls below, because they can lead back here through the owner (the item's
    // GetOleObject calls LoadFromCache or Relink); such a call then gets this item instead of
    // making a second one.
    d.clientItemFace = item;
    item->SetOwner(this);
    if (d.drawAspect == 4) d.ruzuAsIcon = 1;

    // A pending extension means that the cached bytes are a package file: the object is to be made
    // from that file (kind 1). Clearing the extension afterwards lets this happen once.
    if (!m_pendingPackageExtension.IsEmpty()) {
        d.created = 0;
        d.kind = 1;
        // The package is handed to the server as a private temporary file of
        // the binary cache, removed with the cache.
        if (CZorBinCacheManager* cache = GetBinaryCache())
            d.pathOrName = cache->GetFilePath(d.cacheId, m_pendingPackageExtension.GetString());
        m_pendingPackageExtension = CQelStringW();
    }
    if (d.created == 0) {
        // Kind 2 gives a link, every other kind an embedded object.
        d.embedded = d.kind == 2 ? 0 : 1;
        // Without a service created stays 0, but the pointer set above makes later calls return
        // early, so making the object is not tried again until that pointer is cleared, as SetSite
        // does.
        if (IZorOleService* service = item->GetService()) {
            d.created = d.dataObject ? service->CreateFromData(d.dataObject, d.kind, d.drawAspect, 0)
                                     : service->CreateFromClassOrFile(d.kind, d.classId, d.pathOrName,
                                                                      d.drawAspect, 0);
            // While the object is stored its aspect is either 4 (icon) or 1 (content); the
            // requested one is put back afterwards. A drawAspect of 2, for example, is stored as 1
            // and then set to 2.
            service->SetDrawAspect(d.drawAspect == 4 ? 4 : 1);
            // An object made from a file keeps the file's data in its
            // storage; without it a save would write the object empty.
            if (d.kind == 1 && !item->SaveToStorage())
                QelLogWarning("OLE object: the object made from a file could not be stored");
            service->SetDrawAspect(d.drawAspect);
        }
    }
    return d.clientItemFace;
}

bool CZorOleObject::Activate()
{
    const OleObjectData& d = *m_data;
    // An embedded object shown by its content gets the OLE show verb (-1); links and icons get the
    // open verb (-2).
    const int verb = (d.embedded && !d.ruzuAsIcon) ? -1 : -2;
    IZorOleClientItem* item = GetClientItem();
    if (item && item->DoVerbWithOwner(verb)) {
        // From now on Changed also refreshes the preview and tells the owner.
        m_activated = 1;
        return true;
    }
    RuzuResourceMessageBoxWithOwner(MB_ICONEXCLAMATION, GetDialogOwnerWindow(), DocumentResourceModule(),
                                    177);
    return false;
}

std::unique_ptr<CZorOleObjectEditor> CZorOleObject::CreateEditor(int value)
{
    return std::make_unique<CZorOleObjectEditor>(*this, value);
}

// The old item was made over the old site, so it goes together with the pointer to it and the data
// object. With created at 1 a later item takes the content from the cache entry or the link
// instead of having the object made anew.
void CZorOleObject::SetSite(IUnknown* site)
{
    m_clientItem = {};
    m_data->clientItemFace = nullptr;
    m_data->dataObject = nullptr;
    m_data->created = 1;
    m_site = site;
}

void CZorOleObject::LookUpProgId()
{
    // This system keeps no registry of object classes: there is no program
    // id or user type name to find, and both stay as they are.
}

void CZorOleObject::SetDrawAspect(int aspect)
{
    m_data->drawAspect = aspect;
    // Aspect 1 shows the content and 4 an icon; any other value leaves the icon flag as it was.
    if (aspect == 1) m_data->ruzuAsIcon = 0;
    if (aspect == 4) m_data->ruzuAsIcon = 1;
}

void CZorOleObject::SetPreviewPicture(const SharePtr<Picture>& picture)
{
    // Handing back the current picture changes nothing. Two empty handles do not stop here, so an
    // object without a preview gets a blank one below.
    if (picture.Get() == m_data->preview.Get() && picture.Get()) return;
    if (!picture.Get()) {
        // Placement and owner live in the picture about to be replaced, so both are read first.
        // The transform is copied, since a reference into the old picture could dangle after the
        // assignment.
        const Transformation placement = GetTransform();
        Form* owner = GetOwner();
        m_data->preview = NewEmptyPreview();
        if (m_data->preview.Get()) {
            m_data->preview->SetTransform(placement);
            m_data->preview->SetOwner(owner);
        }
        return;
    }
    m_data->preview = picture;
}

void CZorOleObject::SetTransparentColor(const SharePtr<Color>& color)
{
    if (!SameOrEqual(color, m_data->transparentColor)) m_data->transparentColor = color;
    // Applied even when the colour is unchanged, because the preview may have been replaced since
    // and may not carry the effect yet.
    ApplyTransparentColor();
}

// Maps the colour to itself with alpha 0, so that white, for example, turns into fully transparent
// white. The work is done on a clone of the picture's effects, which keeps the others, and an
// earlier colour change is removed first so that the new one replaces it.
void CZorOleObject::ApplyTransparentColor()
{
    Picture* picture = m_data->preview.Get();
    const Color* color = m_data->transparentColor.Get();
    if (!picture || !color) return;
    const Effects* current = picture->GetImageEffects();
    std::unique_ptr<Effects> effects = current ? current->Clone() : Effects::Create();
    if (!effects) return;
    if (effects->Find(EffectType::ColorChange).Get()) effects->Remove(EffectType::ColorChange);
    Color clear(*color);
    clear.SetAlpha(0.0f);
    std::unique_ptr<ColorChange> change = ColorChange::Create(*color, clear);
    if (!change) return;
    effects->Insert(EffectType::ColorChange,
                    SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(change.release())));
    picture->SetImageEffects(std::move(effects));
}

// The item's answer refreshes the stored flag: option 1 sets it, 3 clears it, and other values
// leave it alone. An item that has not been made yet is not made for this; the stored flag is then
// the answer.
int CZorOleObject::IsAutoUpdate(bool cachedOnly)
{
    if (!cachedOnly && m_data->clientItemFace) {
        const int option = m_data->clientItemFace->GetLinkUpdateOptions();
        if (option == 1) m_data->autoUpdate = 1;
        if (option == 3) m_data->autoUpdate = 0;
    }
    return m_data->autoUpdate;
}

void CZorOleObject::StoreBytes(const BYTE* bytes, size_t length)
{
    CZorBinCacheManager* cache = GetBinaryCache();
    if (!cache) return;
    // The first store adds an entry and later ones overwrite it. A failed Add leaves -1, so the
    // next store tries to add again.
    if (m_data->cacheId < 0) {
        const int id = cache->Add(bytes, length);
        m_data->cacheId = id >= 0 ? id : -1;
    } else {
        cache->SetData(m_data->cacheId, bytes, length);
    }
}

const BYTE* CZorOleObject::GetStoredBytes(size_t* length) const
{
    CZorBinCacheManager* cache = GetBinaryCache();
    const BYTE* bytes = cache ? cache->GetData(m_data->cacheId) : nullptr;
    // The length is written on failure too, as 0, so a caller need not set it beforehand.
    if (length) *length = bytes ? cache->GetSize(m_data->cacheId) : 0;
    return bytes;
}

// Reached from the item's GetOleObject when an embedded object is not running yet; the bytes go
// back to that item, which opens a storage over them. The cache id is tested first, so an object
// without stored bytes does not cause an item to be made.
bool CZorOleObject::LoadFromCache()
{
    if (m_data->cacheId == -1) return false;
    IZorOleClientItem* item = GetClientItem();
    if (!item || !item->GetService()) return false;
    size_t size = 0;
    const BYTE* bytes = GetStoredBytes(&size);
    return bytes && item->LoadFromBytes(bytes, size);
}

bool CZorOleObject::Relink()
{
    IZorOleClientItem* item = GetClientItem();
    IZorOleService* service = item ? item->GetService() : nullptr;
    if (!service) return false;
    struct stat info
    {};
    // The linked file must exist and must not be a folder; otherwise the service is not asked at
    // all.
    if (::stat(QelUtf16ToUtf8(m_data->linkPath.GetString()).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    const GUID none{};
    const bool made = service->CreateLink(2, none, m_data->linkPath, m_data->drawAspect, 0) != 0;
    // The stored choice is passed on after the link is made, as 1 for automatic or 3 for manual,
    // so that a link made again follows this object's setting.
    item->SetLinkUpdateOptions(m_data->autoUpdate ? 1 : 3);
    return made;
}

// Puts in a blank brush instead of rendering at once, so several changes in a row cost one
// rendering at the next Draw. The picture itself stays, and with it the placement, id and owner.
// If no brush can be made, the old image remains.
void CZorOleObject::InvalidatePreview()
{
    if (Picture* picture = m_data->preview.Get())
        if (std::unique_ptr<ImageBrush> brush = ImageBrush::Create())
            picture->SetImageBrush(std::move(brush));
}

void CZorOleObject::UpdateItemExtent()
{
    // Reads the pointer directly instead of calling GetClientItem, so moving or resizing an object
    // does not make its item. The size sent is the world size, which includes the scale of any
    // group around it.
    IZorOleClientItem* item = m_data->clientItemFace;
    if (!item) return;
    const Transformation world = GetWorldTransform(*this);
    item->SetExtent(SizeF{world.frame.width, world.frame.height});
}

// Keeps the position and goes through SetFrame, so the present image is dropped as well.
void CZorOleObject::SetSize(float width, float height)
{
    Transformation t = GetTransform();
    t.frame.width = width;
    t.frame.height = height;
    SetFrame(t.frame);
}

void CZorOleObject::SetFrame(const OptRectF& frame)
{
    // Built from the current flags and the new frame, with the rotation set to 0.
    const Transformation requested(GetTransform().flags, frame, Qel::Util::Degree(0));
    PlaceAt(GraphicObject::Upright(*this, requested));
    // Blanked before Changed, so that whoever redraws on the notice finds no image and has one
    // rendered for the new size.
    InvalidatePreview();
    Changed(0, true);
}

// Renders the preview when the picture has no image, or when the object is shown as an icon and no
// icon image is kept yet. Without an item the picture stays as it is.
void CZorOleObject::EnsurePreview()
{
    OleObjectData& d = *m_data;
    Picture* picture = d.preview.Get();
    if (!picture) return;
    const bool iconToMake = d.ruzuAsIcon && !d.iconImage.Get();
    if (!iconToMake && HasImage(*picture)) return;
    IZorOleClientItem* item = GetClientItem();
    if (!item) return;
    if (d.ruzuAsIcon) {
        // The icon is kept in the data, so it is asked for once and used again after the preview
        // has been blanked; content is rendered anew.
        if (!d.iconImage.Get()) d.iconImage = item->RenderPreview();
        if (std::unique_ptr<ImageBrush> brush = StretchedBrush(d.iconImage))
            picture->SetImageBrush(std::move(brush));
    } else {
        if (std::unique_ptr<ImageBrush> brush = StretchedBrush(item->RenderPreview()))
            picture->SetImageBrush(std::move(brush));
        ApplyTransparentColor();
    }
    // The size is read back from the brush the picture now has, so imgW and imgH describe the
    // image really shown, even if a new brush could not be made above.
    const ImageBrush* brush = picture->GetImageBrush();
    const Render::ImageSourcePtr source = brush ? brush->GetImageSource() : Render::ImageSourcePtr();
    const Render::ImagePtr image = source.Get() ? source->GetImage(SizeF{}) : Render::ImagePtr();
    if (image.Get() && image->GetImpl()) {
        // Pixels count as 96 to the inch: an image 192 pixels wide gives a width of two inches in
        // document units.
        d.imgW = float(image->GetImpl()->GetWidth()) / kScreenDpi * OleObjectUnitsPerInch();
        d.imgH = float(image->GetImpl()->GetHeight()) / kScreenDpi * OleObjectUnitsPerInch();
    }
}
