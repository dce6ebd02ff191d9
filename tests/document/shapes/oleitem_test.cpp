// The client item of embedded objects: its storage over the stored bytes,
// and what it answers without an object server or with a service.
#include "document/model/docengine.h"
#include "document/shapes/oleclientitem.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/pagetextcontext.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace OleItemTest {

// Gives the items a non-null site made from the address of a static int. No IUnknown lives there,
// so nothing may be called through it.
IUnknown* Site()
{
    static int site;
    return reinterpret_cast<IUnknown*>(&site);
}

// The bytes of a small compound file holding one stream.
std::vector<BYTE> CompoundFileBytes()
{
    // The storage is written to a temporary path, read back whole and unlinked, so callers get
    // plain bytes and no file stays behind.
    const std::string path = QelCreateTempFile("oleitemtest", "bin");
    EXPECT_FALSE(path.empty());
    IStorage* storage = nullptr;
    EXPECT_EQ(StgCreateDocfile(QelUtf8ToUtf16(path).c_str(),
                               STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &storage),
              S_OK);
    IStream* stream = nullptr;
    EXPECT_EQ(storage->CreateStream(u"Contents", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0,
                                    &stream),
              S_OK);
    ULONG written = 0;
    EXPECT_EQ(stream->Write("object", 6, &written), S_OK);
    // The stream is released and the storage committed and released before the file is read: the
    // storage is opened for exclusive use, and an earlier read could miss data not yet written.
    stream->Release();
    EXPECT_EQ(storage->Commit(0), S_OK);
    storage->Release();
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ::unlink(path.c_str());
    return bytes;
}

// A service with a loaded object that records what it is asked.
class Service final : public IZorOleService
{
public:
    int CreateFromData(void*, int, int, int) override { return 1; }
    int CreateFromClassOrFile(int, const GUID&, const CQelStringW&, int, int) override { return 1; }
    int CreateLink(int, const GUID&, const CQelStringW&, int, int) override { return 1; }
    void SetDrawAspect(int aspect) override { aspects.push_back(aspect); }
    GUID GetClassId() override { return {}; }
    // The service returns its own address merely as a non-null answer. Clearing loaded makes it
    // act as a service that has no object.
    void* GetOleObject() override { return loaded ? this : nullptr; }
    int DoVerb(int verb) override
    {
        verbs.push_back(verb);
        return 1;
    }
    int SaveObject() override { return 1; }
    std::vector<int> aspects, verbs;
    bool loaded = true;
};

// Borrowed pointer to the service Provide made last. The receiver of the unique_ptr owns it, so
// this is valid only as long as that owner keeps the service.
Service* g_service = nullptr;

std::unique_ptr<IZorOleService> Provide(IUnknown*, IZorOleClientItem*)
{
    auto made = std::make_unique<Service>();
    g_service = made.get();
    return made;
}

class OleItem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DocEngine::Initialize(*DocEngineObject());
        StartPageTextServices();
        QelUiSetHeadless(true);
        SetOleServiceProvider(nullptr);
    }
    void TearDown() override
    {
        // The provider and the factory are set for the whole process and outlast a test, so both
        // are cleared here; otherwise a later test would get its services or items from them.
        SetOleServiceProvider(nullptr);
        SetOleClientItemFactory(nullptr);
        g_service = nullptr;
    }
};

TEST_F(OleItem, StorageOpensOnlyOverACompoundFileCopy)
{
    CZorOleItem item(Site());
    const std::vector<BYTE> file = CompoundFileBytes();
    ASSERT_FALSE(file.empty());
    // Three refusals come first: a null pointer with a size, a valid pointer with size 0, and
    // eight bytes that are no compound file. HasStorage must still be false afterwards, so a
    // failed open leaves nothing behind that would block the good one.
    EXPECT_FALSE(item.OpenStorage(nullptr, 10));
    EXPECT_FALSE(item.OpenStorage(file.data(), 0));
    const BYTE junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(item.OpenStorage(junk, sizeof junk));
    EXPECT_FALSE(item.HasStorage());
    EXPECT_TRUE(item.OpenStorage(file.data(), file.size()));
    // One storage at a time.
    EXPECT_FALSE(item.OpenStorage(file.data(), file.size()));
    IStream* stream = nullptr;
    ASSERT_EQ(
        item.GetStorage()->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream),
        S_OK);
    char read[8] = {};
    ULONG got = 0;
    // The buffer has 8 bytes but the stream holds 6, so the read is short and only the first got
    // bytes are compared. SUCCEEDED also accepts S_FALSE, which a short read may return.
    EXPECT_TRUE(SUCCEEDED(stream->Read(read, sizeof read, &got)));
    stream->Release();
    EXPECT_EQ(std::string(read, got), "object");
    item.ReleaseStorage();
    // HasStorage has to be asked before GetStorage, because GetStorage makes a storage where there
    // is none.
    EXPECT_FALSE(item.HasStorage());
    EXPECT_NE(item.GetStorage(), nullptr); // a new, empty one
}

TEST_F(OleItem, WithoutAServerNothingIsLostAndTheObjectDoesNotOpen)
{
    // The factory must be in place before GetClientItem is called, as the object gets its item
    // through it.
    SetOleClientItemFactory(&CreateOleItem);
    CZorOleObject object(Site());
    object.GetData().embedded = 1;
    const std::vector<BYTE> file = CompoundFileBytes();
    object.StoreBytes(file.data(), file.size());
    auto* item = dynamic_cast<CZorOleItem*>(object.GetClientItem());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetService(), nullptr);
    EXPECT_EQ(item->GetLinkUpdateOptions(), 1);
    EXPECT_FALSE(item->LoadFromBytes(file.data(), file.size()));
    EXPECT_FALSE(item->SaveToStorage());
    EXPECT_EQ(item->GetOleObject(), nullptr);
    EXPECT_EQ(item->RenderPreview().Get(), nullptr);
    EXPECT_FALSE(item->OnChange(0, 0));
    const RECT rect = item->GetItemRect();
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right - rect.left, 200);
    // Opening tells the user (answered without a display) and fails.
    EXPECT_FALSE(object.Activate());
    // After the refused load, the refused save and the failed activation, the stored bytes must
    // still equal the file byte for byte.
    size_t size = 0;
    const BYTE* bytes = object.GetStoredBytes(&size);
    ASSERT_EQ(size, file.size());
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), file);
}

TEST_F(OleItem, AServiceRunsVerbsAndTakesTheSavedStorage)
{
    SetOleServiceProvider(&Provide);
    CZorOleObject object(Site());
    object.GetData().embedded = 1;
    CZorOleItem item(Site());
    // The recorded verbs below hold a single -1, so this refused call left no entry.
    EXPECT_FALSE(item.DoVerbWithOwner(-1)); // no owner
    item.SetOwner(&object);
    EXPECT_TRUE(item.DoVerbWithOwner(-1));
    ASSERT_NE(g_service, nullptr);
    EXPECT_EQ(g_service->verbs, std::vector<int>{-1});
    // Without a view the notifications are not taken; with one, a change of
    // aspect reaches the service and unknown codes do nothing.
    EXPECT_FALSE(item.OnChange(5, 4));
    int view = 0;
    item.SetViewSite(&view);
    // The same call was refused above without a view. Now the value 4 reaches SetDrawAspect, and
    // the list holds it once, so the refused call passed nothing on.
    EXPECT_TRUE(item.OnChange(5, 4));
    EXPECT_EQ(g_service->aspects, std::vector<int>{4});
    EXPECT_FALSE(item.OnChange(3, 0));
    EXPECT_FALSE(item.OnChange(6, 0));

    // A save writes the storage's bytes into the object's cache entry.
    ASSERT_NE(item.GetStorage(), nullptr);
    EXPECT_TRUE(item.SaveToStorage());
    size_t size = 0;
    const BYTE* bytes = object.GetStoredBytes(&size);
    // The object had no bytes of its own before the save. A compound file starts with a header of
    // 512 bytes whose signature begins with D0 CF, so these checks show that a real storage image
    // arrived.
    ASSERT_GE(size, 512u);
    EXPECT_EQ(bytes[0], 0xD0);
    EXPECT_EQ(bytes[1], 0xCF);
    // A service without a loaded object saves nothing.
    g_service->loaded = false;
    EXPECT_FALSE(item.StoreStorageBytes());
}

} // namespace OleItemTest
