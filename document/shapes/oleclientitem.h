// The client side of an embedded or linked object: what an object graphic
// (CZorOleObject) asks of the item that talks to the object's server, and of
// the container service behind it. No object server runs on this system, so
// no item is made unless a factory is registered (SetOleClientItemFactory);
// an object then stands on its slide with its cached preview picture.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "shape/core/matrix3.h"
#include "shape/render/imagesource.h"

#include <memory>

struct IUnknown;
class CZorOleObject;

// The container service that runs an object.
class IZorOleService
{
public:
    virtual ~IZorOleService() = default;
    // Each answers non-zero when the object was made.
    virtual int CreateFromData(void* dataObject, int kind, int drawAspect, int flags) = 0;
    virtual int CreateFromClassOrFile(int kind, const GUID& classId, const CQelStringW& path, int drawAspect,
                                      int flags) = 0;
    virtual int CreateLink(int kind, const GUID& classId, const CQelStringW& path, int drawAspect,
                           int flags) = 0;
    virtual void SetDrawAspect(int drawAspect) = 0;
    virtual GUID GetClassId() = 0;
};

// The client item of one object graphic.
class IZorOleClientItem
{
public:
    virtual ~IZorOleClientItem() = default;
    virtual void SetOwner(CZorOleObject* owner) = 0;
    // Null when there is no service.
    virtual IZorOleService* GetService() = 0;
    // 1 automatic, 3 manual.
    virtual int GetLinkUpdateOptions() = 0;
    virtual void SetLinkUpdateOptions(int option) = 0;
    // Loads the object's storage from the bytes of its cache entry.
    virtual bool LoadFromBytes(const BYTE* bytes, size_t size) = 0;
    // Saves the object into its storage (and so into the binary cache).
    virtual bool SaveToStorage() = 0;
    // The object's picture (content or icon, as the item is set up); an
    // empty handle when none can be rendered.
    virtual Qel::Shape::Render::ImageSourcePtr RenderPreview() = 0;
    virtual bool DoVerbWithOwner(int verb) = 0;
    virtual void SetExtent(const Qel::Shape::SizeF& size) = 0;
    // The running object, loaded or re-linked first when needed; null when
    // there is none.
    virtual void* GetOleObject() = 0;
};

// Makes the client item of an object over the document's site; null when no
// item can be made.
using OleClientItemFactory = std::unique_ptr<IZorOleClientItem> (*)(IUnknown* site);
void SetOleClientItemFactory(OleClientItemFactory factory);
OleClientItemFactory GetOleClientItemFactory();
