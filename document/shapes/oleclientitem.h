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
#include <string>

struct IUnknown;
struct IStorage;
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
    // The running object (null while none is loaded or made).
    virtual void* GetOleObject() { return nullptr; }
    // Loads the object from the item's storage; non-zero on success.
    virtual int LoadFromStorage() { return 0; }
    // Runs the verb; its result.
    virtual int DoVerb(int verb)
    {
        (void)verb;
        return 0;
    }
    // Writes the object into the item's storage; non-zero on success.
    [[nodiscard]] virtual int SaveObject() { return 0; }
    // Whether the object changed while it was active.
    virtual int IsModified() { return 0; }
    // 1 update always, 3 on request.
    virtual int GetLinkUpdateOptions() { return 1; }
    virtual void SetLinkUpdateOptions(int option) { (void)option; }
    // The object's picture; empty when it gives none.
    virtual Qel::Shape::Render::ImageSourcePtr RenderPicture(int drawAspect)
    {
        (void)drawAspect;
        return {};
    }
    // Asks the server to take the extent (document units); 0 when the object
    // does not recompose on resize.
    virtual int SetExtent(const Qel::Shape::SizeF& size)
    {
        (void)size;
        return 0;
    }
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
    [[nodiscard]] virtual bool SaveToStorage() = 0;
    // The object's picture (content or icon, as the item is set up); an
    // empty handle when none can be rendered.
    virtual Qel::Shape::Render::ImageSourcePtr RenderPreview() = 0;
    virtual bool DoVerbWithOwner(int verb) = 0;
    virtual void SetExtent(const Qel::Shape::SizeF& size) = 0;
    // The running object, loaded or re-linked first when needed; null when
    // there is none.
    virtual void* GetOleObject() = 0;
};

// The container service of a document: made for an item over the
// document's site. No object server runs on this system, so unless a
// provider is registered there is none.
using OleServiceProvider = std::unique_ptr<IZorOleService> (*)(IUnknown* site, IZorOleClientItem* item);
void SetOleServiceProvider(OleServiceProvider provider);

// The client item of one object graphic: it keeps the object's storage (a
// compound file in a private temporary file) and hands the graphic's
// requests to the container service; every request that needs the service,
// the owner, the view or the object answers false, 0 or an empty picture
// when it is missing.
class CZorOleItem final : public IZorOleClientItem
{
public:
    explicit CZorOleItem(IUnknown* site) : m_site(site) {}
    ~CZorOleItem() override;
    CZorOleItem(const CZorOleItem&) = delete;
    CZorOleItem& operator=(const CZorOleItem&) = delete;

    void SetOwner(CZorOleObject* owner) override { m_owner = owner; }
    CZorOleObject* GetOwner() const { return m_owner; }
    void SetViewSite(void* view) { m_viewSite = view; }
    IZorOleService* GetService() override;
    int GetLinkUpdateOptions() override;
    void SetLinkUpdateOptions(int option) override;
    bool LoadFromBytes(const BYTE* bytes, size_t size) override;
    [[nodiscard]] bool SaveToStorage() override;
    Qel::Shape::Render::ImageSourcePtr RenderPreview() override;
    bool DoVerbWithOwner(int verb) override;
    void SetExtent(const Qel::Shape::SizeF& size) override;
    void* GetOleObject() override;

    int DoVerb(int verb);
    // The storage, made empty on first call; null when it cannot be made.
    IStorage* GetStorage();
    // Opens a storage over a copy of the bytes: refused while one is open,
    // for no bytes, and for bytes that are no compound file.
    bool OpenStorage(const BYTE* bytes, size_t length);
    void ReleaseStorage();
    bool HasStorage() const { return m_storage != nullptr; }
    // The owner's rectangle in the view's pixels: 10, 10, 200, 200 without
    // an owner or a view.
    RECT GetItemRect() const;
    // The service's notifications: 0 changed, 1 saved, 2 closed, 4 state
    // changed, 5 aspect changed; others (and any without a service or a
    // view) do nothing. Answers whether the code was acted on.
    bool OnChange(int code, int value);
    // After a save or close: the storage's bytes go to the owner's cache
    // entry; false when any of storage, service, owner or object is missing.
    bool StoreStorageBytes();

private:
    IUnknown* m_site;
    void* m_viewSite = nullptr;
    CZorOleObject* m_owner = nullptr;
    std::unique_ptr<IZorOleService> m_service;
    bool m_serviceAsked = false;
    IStorage* m_storage = nullptr;
    std::string m_storageFile; // the private file under the storage
};

// The factory the program registers: a CZorOleItem over the site.
[[nodiscard]] std::unique_ptr<IZorOleClientItem> CreateOleItem(IUnknown* site);

// Makes the client item of an object over the document's site; null when no
// item can be made.
using OleClientItemFactory = std::unique_ptr<IZorOleClientItem> (*)(IUnknown* site);
void SetOleClientItemFactory(OleClientItemFactory factory);
OleClientItemFactory GetOleClientItemFactory();
