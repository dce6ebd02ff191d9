// CZorOleObject: an embedded or linked object on a slide, the graphic a
// graphic frame holds for a PresentationML oleObj. The object itself is never
// drawn here: a preview picture (the picture its server rendered, or its
// icon) stands for it, and the graphic keeps what re-creating, reloading,
// saving and activating the object need: class, program id, embedded or
// linked, the link path and the bytes of its storage in the binary cache,
// which are saved back unchanged.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/keptmarkup.h"
#include "shape/form/graphicframe.h"
#include "shape/render/imagesource.h"

#include <memory>

struct IUnknown;
class IZorOleClientItem;
class CZorOleObjectEditor;

namespace Qel::Shape {
class Color;
class Picture;
} // namespace Qel::Shape

// The graphic-data uri of PresentationML objects.
extern const WCHAR kOleObjectGraphicDataUri[];

struct OleObjectData
{
    OleObjectData();
    // Every field copied, strings and icon shared, the preview picture and
    // transparent colour cloned.
    OleObjectData(const OleObjectData& other);
    OleObjectData& operator=(const OleObjectData&) = delete;
    ~OleObjectData();
    bool operator==(const OleObjectData& other) const;

    CQelStringW graphicDataUri;
    CQelStringW spid;
    // The spid the object was read with, once a save gave it another one:
    // what is kept of its legacy twin is found under it.
    CQelStringW readSpid;
    CQelStringW name;
    float imgW;
    float imgH;
    CQelStringW progId;
    BYTE ruzuAsIcon = 0;
    int embedded = 0;
    CQelStringW linkPath;
    int autoUpdate = 0;
    IZorOleClientItem* clientItemFace = nullptr; // not owned
    int created = 1;                             // 0: still to be made by a creation call
    CQelStringW pathOrName;
    int kind = 0; // 0 new object of a class, 1 from a file, 2 linked to a file
    GUID classId{};
    int drawAspect = 1; // 1 content, 4 icon
    Qel::Shape::Render::ImageSourcePtr iconImage;
    void* dataObject = nullptr; // not owned
    int cacheId = -1;
    Qel::Memory::SharePtr<Qel::Shape::Picture> preview;
    Qel::Memory::SharePtr<Qel::Shape::Color> transparentColor;
    // What the file gave inside the object's own element that the object
    // does not hold (the preview as a picture, which programs that read no
    // legacy drawing show): written back as read. Copies share it.
    Qel::Shape::KeptMarkupPtr kept;
};

class CZorOleObject : public Qel::Shape::Graphic
{
public:
    // Default object over the document's site (the file import).
    explicit CZorOleObject(IUnknown* site);
    // An inserted object: kind 0 new of a class, 1 from a file, 2 linked to
    // the path; the icon size is in 0.01 mm.
    CZorOleObject(IUnknown* site, int kind, const GUID& classId, const CQelStringW& path, int drawAspect,
                  const Qel::Shape::Render::ImageSourcePtr& icon, int iconWidth, int iconHeight);
    // A pasted object, made from the data object.
    CZorOleObject(IUnknown* site, int kind, void* dataObject, int drawAspect,
                  const Qel::Shape::Render::ImageSourcePtr& icon, int iconWidth, int iconHeight);
    // Copies the data; an embedded object's copy gets its own cache entry.
    CZorOleObject(const CZorOleObject& other);
    CZorOleObject& operator=(const CZorOleObject&) = delete;
    ~CZorOleObject() override;

    [[nodiscard]] static std::unique_ptr<CZorOleObject> CreateOleObject(IUnknown* site);

    OleObjectData& GetData() { return *m_data; }
    const OleObjectData& GetData() const { return *m_data; }

    // Drawable
    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(Qel::Shape::BlackWhiteMode mode) override;
    void Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme,
                        const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(Qel::Shape::OptRectF& out) const override;
    void SetChildFrame(const Qel::Shape::OptRectF& frame) override;
    const Qel::Shape::Transformation& GetTransform() const override;
    // Rotation and flips are dropped: rotation 0 and a positive size.
    void SetTransform(const Qel::Shape::Transformation& transformation) override;
    void SetTransformationSource(Qel::Shape::TransformationRef*) override {}

    // Form
    bool Equals(const Qel::Shape::Form& other) const override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override;
    void SetId(uint32_t id) override;
    bool IsHidden() const override;
    void SetHidden(bool hidden) override;
    const CQelStringW& GetName() override;
    void SetName(const CQelStringW& name) override;
    const CQelStringW& GetDescription() const override;
    void SetDescription(const CQelStringW& description) override;
    int GetChildCount() const override { return 0; }
    void GetChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int) const override { out = {}; }
    void AppendChild(const Qel::Memory::SharePtr<Qel::Shape::Form>&) override {}
    void InsertChild(int, const Qel::Memory::SharePtr<Qel::Shape::Form>&) override {}
    void RemoveChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int) override { out = {}; }
    Qel::Shape::Form* GetOwner() override;
    const Qel::Shape::Form* GetOwner() const override;
    void SetOwner(Qel::Shape::Form* owner) override;
    void ExportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void ImportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag&) override
    {
        out = {};
    }
    void Accept(Qel::Shape::Visitor&) override {}
    bool HitTestOutline(Qel::Shape::Surface&, const Qel::Shape::PointF&, float) override { return false; }
    bool HitTest(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point, bool withFill) override;
    void* GetExtension() override { return nullptr; }
    void Changed(int fromChild, bool dropAll) override;

    // Graphic
    void SwapData(Qel::Shape::Graphic& other) override;
    CQelStringW GetGraphicDataUri() const override { return m_data->graphicDataUri; }
    void SetGraphicDataUri(const CQelStringW& uri) { m_data->graphicDataUri = uri; }

    // The client item, made on first need; null without a site or when no
    // item can be made (no object server on this system).
    IZorOleClientItem* GetClientItem();
    // Opens the object in its server; without one, or when that fails, tells
    // the user that the object cannot be opened and answers false.
    bool Activate();
    // The editor the editing layer gets when the object is selected.
    [[nodiscard]] std::unique_ptr<CZorOleObjectEditor> CreateEditor(int value);
    void SetSite(IUnknown* site);
    IUnknown* GetSite() const { return m_site; }
    // The extension of an embedded package part (the object is made from it
    // on first need); empty for a compound file.
    void SetPendingPackageExtension(const CQelStringW& extension) { m_pendingPackageExtension = extension; }
    const CQelStringW& GetPendingPackageExtension() const { return m_pendingPackageExtension; }
    void LookUpProgId();
    void SetDrawAspect(int aspect);

    const Qel::Memory::SharePtr<Qel::Shape::Picture>& GetPreviewPicture() const { return m_data->preview; }
    // A new picture replaces the preview; an empty one gives an empty preview.
    void SetPreviewPicture(const Qel::Memory::SharePtr<Qel::Shape::Picture>& picture);
    const Qel::Memory::SharePtr<Qel::Shape::Color>& GetTransparentColor() const
    {
        return m_data->transparentColor;
    }
    void SetTransparentColor(const Qel::Memory::SharePtr<Qel::Shape::Color>& color);
    // The preview's image seen with the transparent colour made clear.
    void ApplyTransparentColor();

    CQelStringW GetLinkPath() const { return m_data->linkPath; }
    int IsAutoUpdate(bool cachedOnly);
    // Keeps the object's storage bytes in the binary cache.
    void StoreBytes(const BYTE* bytes, size_t length);
    // The stored bytes (null and 0 without an entry).
    const BYTE* GetStoredBytes(size_t* length) const;
    bool LoadFromCache();
    bool Relink();
    // The next Draw renders the preview again.
    void InvalidatePreview();
    void UpdateItemExtent();
    // Position and extent callbacks of the client item.
    void SetSize(float width, float height);
    void SetFrame(const Qel::Shape::OptRectF& frame);
    // Makes sure the preview has a picture before drawing (renders it
    // through the client item when it has none).
    void EnsurePreview();

private:
    void InitialisePreview();
    void SizeFromIcon(int iconWidth, int iconHeight);
    void PlaceAt(const Qel::Shape::Transformation& transformation);

    std::unique_ptr<OleObjectData> m_data;
    IUnknown* m_site = nullptr; // not reference-counted here
    CQelStringW m_pendingPackageExtension;
    Qel::Memory::SharePtr<IZorOleClientItem> m_clientItem;
    int m_activated = 0;
};

// Shared by the object graphics (embedded objects, charts).
namespace GraphicObject {
// Locks 0, 1, 5, 6, 7, 10, 11 and 12 are always set for these graphics.
bool IsFixedLock(unsigned index);
// The requested transformation (in the owner's child space) with its frame
// normalised and no rotation, kept in the owner's child space.
Qel::Shape::Transformation Upright(const Qel::Shape::Form& form, const Qel::Shape::Transformation& requested);
// Locks under key 100 and the page placement under key 101, both attached;
// then the bag counts as merged.
void ExportProperties(Qel::Shape::Form& form, Qel::Property::PropertyBag& bag);
// The point in the frame of the form's world transformation (half-open).
bool HitTest(const Qel::Shape::Form& form, const Qel::Shape::PointF& point);
} // namespace GraphicObject
