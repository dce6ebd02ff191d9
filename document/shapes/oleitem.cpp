// The client item of embedded and linked objects. The object's storage is a
// compound file kept in a private temporary file while the item holds it;
// its bytes move to and from the object's binary-cache entry. The container
// service that would run the object comes from a registered provider: on
// this system there is none, so the item keeps the stored bytes and the
// preview as they were read and every request that needs a server answers
// that it cannot be served.
#include "document/shapes/oleclientitem.h"

#include "document/shapes/oleobject.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/storage/storage.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace ZorOleItemImpl {

OleServiceProvider g_serviceProvider = nullptr;

// The largest storage the item copies (a compound file of the object).
constexpr size_t kMaxStorageBytes = size_t(1) << 31;

bool ReadWholeFile(const std::string& path, std::vector<BYTE>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace ZorOleItemImpl

void SetOleServiceProvider(OleServiceProvider provider)
{
    ZorOleItemImpl::g_serviceProvider = provider;
}

std::unique_ptr<IZorOleClientItem> CreateOleItem(IUnknown* site)
{
    return std::make_unique<CZorOleItem>(site);
}

CZorOleItem::~CZorOleItem()
{
    m_service.reset();
    ReleaseStorage();
}

IZorOleService* CZorOleItem::GetService()
{
    if (!m_serviceAsked) {
        m_serviceAsked = true;
        if (m_site && ZorOleItemImpl::g_serviceProvider)
            m_service = ZorOleItemImpl::g_serviceProvider(m_site, this);
    }
    return m_service.get();
}

int CZorOleItem::GetLinkUpdateOptions()
{
    IZorOleService* service = GetService();
    return service ? service->GetLinkUpdateOptions() : 1;
}

void CZorOleItem::SetLinkUpdateOptions(int option)
{
    if (IZorOleService* service = GetService()) service->SetLinkUpdateOptions(option);
}

IStorage* CZorOleItem::GetStorage()
{
    if (m_storage) return m_storage;
    IStorage* made = nullptr;
    // A null name: a private temporary file that goes with the storage.
    if (FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &made)))
        return nullptr;
    m_storage = made;
    return m_storage;
}

bool CZorOleItem::OpenStorage(const BYTE* bytes, size_t length)
{
    if (m_storage || !bytes || length == 0 || length > ZorOleItemImpl::kMaxStorageBytes) return false;
    int fd = -1;
    std::string path = QelCreateTempFile("oleitem", "bin", &fd);
    if (path.empty()) return false;
    size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, bytes + written, length - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    ::close(fd);
    IStorage* opened = nullptr;
    if (written != length ||
        FAILED(StgOpenStorage(QelUtf8ToUtf16(path).c_str(), nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                              nullptr, 0, &opened))) {
        // Not a compound file (or not written whole): nothing stays open.
        ::unlink(path.c_str());
        return false;
    }
    m_storage = opened;
    m_storageFile = std::move(path);
    return true;
}

void CZorOleItem::ReleaseStorage()
{
    if (m_storage) m_storage->Release();
    m_storage = nullptr;
    if (!m_storageFile.empty()) ::unlink(m_storageFile.c_str());
    m_storageFile.clear();
}

void* CZorOleItem::GetOleObject()
{
    IZorOleService* service = GetService();
    if (!service) return nullptr;
    if (!service->GetOleObject() && m_owner) {
        // Loaded on first need: a link is made again, an embedded object
        // comes from its cache entry.
        const bool loaded = m_owner->GetData().embedded ? m_owner->LoadFromCache() : m_owner->Relink();
        if (!loaded) return nullptr;
    }
    return service->GetOleObject();
}

bool CZorOleItem::LoadFromBytes(const BYTE* bytes, size_t size)
{
    IZorOleService* service = GetService();
    if (!m_owner || !bytes || !service) return false;
    m_owner->SetDrawAspect(m_owner->GetData().drawAspect);
    return OpenStorage(bytes, size) && service->LoadFromStorage() && service->GetOleObject();
}

bool CZorOleItem::StoreStorageBytes()
{
    if (!m_storage || !GetService() || !m_owner || !GetService()->GetOleObject()) return false;
    if (FAILED(m_storage->Commit(0))) return false;
    // The file under the storage: the one it was opened over, or the
    // private file an empty storage was made in.
    std::string path = m_storageFile;
    if (path.empty()) {
        STATSTG named{};
        if (FAILED(m_storage->Stat(&named, STATFLAG_DEFAULT)) || !named.pwcsName) return false;
        path = QelUtf16ToUtf8(named.pwcsName);
        CoTaskMemFree(named.pwcsName);
    }
    std::vector<BYTE> bytes;
    if (!ZorOleItemImpl::ReadWholeFile(path, bytes)) return false;
    if (bytes.empty()) return false;
    m_owner->StoreBytes(bytes.data(), bytes.size());
    return true;
}

bool CZorOleItem::SaveToStorage()
{
    IZorOleService* service = GetService();
    if (!m_owner || !service || !m_storage) return false;
    if (!service->SaveObject()) return false;
    return StoreStorageBytes();
}

int CZorOleItem::DoVerb(int verb)
{
    IZorOleService* service = GetService();
    if (!service || !GetOleObject()) return 0;
    return service->DoVerb(verb);
}

bool CZorOleItem::DoVerbWithOwner(int verb)
{
    return m_owner && DoVerb(verb) != 0;
}

Qel::Shape::Render::ImageSourcePtr CZorOleItem::RenderPreview()
{
    IZorOleService* service = GetService();
    if (!m_owner || !service || !GetOleObject()) return {};
    // The graphic's aspect wins over the service's.
    return service->RenderPicture(m_owner->GetData().drawAspect);
}

void CZorOleItem::SetExtent(const Qel::Shape::SizeF& size)
{
    if (IZorOleService* service = GetService(); service && GetOleObject()) service->SetExtent(size);
}

RECT CZorOleItem::GetItemRect() const
{
    // The view offers no zoom of its own to convert with: the fixed place.
    return RECT{10, 10, 210, 210};
}

bool CZorOleItem::OnChange(int code, int value)
{
    IZorOleService* service = GetService();
    if (!service || !m_viewSite) return false;
    switch (code) {
    case 0:
        if (m_owner) {
            m_owner->InvalidatePreview();
            m_owner->Changed(0, true);
            m_owner->UpdateItemExtent();
        }
        return true;
    case 1:
    case 2:
        StoreStorageBytes();
        return true;
    case 4:
        return true;
    case 5:
        service->SetDrawAspect(value);
        if (m_owner) m_owner->UpdateItemExtent();
        return true;
    default:
        return false;
    }
}
