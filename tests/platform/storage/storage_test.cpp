#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Storage = CQelComPtr<IStorage>;
using Stream = CQelComPtr<IStream>;

std::u16string wide(const std::string& s)
{
    return QelUtf8ToUtf16(s);
}

std::string readAll(IStream* s)
{
    std::string out;
    char buf[256];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got > 0)
        out.append(buf, got);
    return out;
}

void write(IStream* s, const std::string& text)
{
    ULONG done = 0;
    ASSERT_EQ(s->Write(text.data(), ULONG(text.size()), &done), S_OK);
}

const DWORD kExclusiveRW = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

} // namespace

TEST(CompoundFile, StreamsAndStoragesRoundTrip)
{
    const std::u16string path = wide(QelCreateTempFolder("stg") + "/doc.bin");
    {
        Storage root;
        IStorage* raw = nullptr;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW | STGM_CREATE, 0, &raw), S_OK);
        root.Attach(raw);
        IStream* s = nullptr;
        ASSERT_EQ(root->CreateStream(u"EncryptionInfo", kExclusiveRW, 0, 0, &s), S_OK);
        write(s, "info");
        s->Release();
        IStorage* sub = nullptr;
        ASSERT_EQ(root->CreateStorage(u"Inner", kExclusiveRW, 0, 0, &sub), S_OK);
        ASSERT_EQ(sub->CreateStream(u"Data", kExclusiveRW, 0, 0, &s), S_OK);
        write(s, std::string(5000, 'x')); // longer than a small-block stream
        s->Release();
        sub->Release();
        EXPECT_EQ(root->CreateStream(u"bad/name", kExclusiveRW, 0, 0, &s), STG_E_INVALIDNAME);
        EXPECT_EQ(root->CreateStream(u"0123456789012345678901234567890X", kExclusiveRW, 0, 0, &s),
                  STG_E_INVALIDNAME);
        EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    Storage root;
    IStorage* raw = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_SHARE_DENY_WRITE | STGM_READ, nullptr, 0, &raw),
              S_OK);
    root.Attach(raw);
    IStream* s = nullptr;
    ASSERT_EQ(root->OpenStream(u"encryptioninfo", nullptr, STGM_READ, 0, &s), S_OK); // any case
    EXPECT_EQ(readAll(s), "info");
    s->Release();
    IStorage* sub = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Inner", nullptr, STGM_READ, nullptr, 0, &sub), S_OK);
    ASSERT_EQ(sub->OpenStream(u"Data", nullptr, STGM_READ, 0, &s), S_OK);
    EXPECT_EQ(readAll(s), std::string(5000, 'x'));
    s->Release();
    sub->Release();
    EXPECT_EQ(root->OpenStream(u"Missing", nullptr, STGM_READ, 0, &s), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->CreateStream(u"New", STGM_READWRITE, 0, 0, &s), STG_E_ACCESSDENIED); // opened to read
}

TEST(CompoundFile, ChangesReachTheFileOnlyWhenWritten)
{
    const std::string folder = QelCreateTempFolder("stg");
    const std::u16string path = wide(folder + "/doc.bin");
    IStorage* raw = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW, 0, &raw), S_OK);
    raw->Release(); // an empty compound file
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW, 0, &raw), STG_E_FILEALREADYEXISTS);

    // Transacted: dropped without Commit.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW | STGM_TRANSACTED, nullptr, 0, &raw), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(raw->CreateStream(u"A", kExclusiveRW, 0, 0, &s), S_OK);
    s->Release();
    raw->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &raw), S_OK);
    EXPECT_EQ(raw->OpenStream(u"A", nullptr, STGM_READ, 0, &s), STG_E_FILENOTFOUND);
    // Direct: written when the last reference goes; a stream opened for
    // writing and changed is saved too.
    ASSERT_EQ(raw->CreateStream(u"B", kExclusiveRW, 0, 0, &s), S_OK);
    write(s, "one");
    s->Release();
    raw->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &raw), S_OK);
    ASSERT_EQ(raw->OpenStream(u"B", nullptr, STGM_READWRITE, 0, &s), S_OK);
    write(s, "two");
    s->Release();
    EXPECT_EQ(raw->DestroyElement(u"Missing"), STG_E_FILENOTFOUND);
    raw->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &raw), S_OK);
    ASSERT_EQ(raw->OpenStream(u"B", nullptr, STGM_READ, 0, &s), S_OK);
    EXPECT_EQ(readAll(s), "two");
    s->Release();
    raw->Release();

    // A temporary compound file lives in the private temporary folder and
    // goes with its storage.
    const auto temporaryFiles = [] {
        int n = 0;
        DIR* d = opendir(QelTempFolder().c_str());
        while (const dirent* e = d ? readdir(d) : nullptr) {
            const std::string name = e->d_name;
            n += name.rfind("stg", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
        }
        if (d) closedir(d);
        return n;
    };
    const int before = temporaryFiles();
    ASSERT_EQ(StgCreateDocfile(nullptr, kExclusiveRW, 0, &raw), S_OK);
    EXPECT_EQ(temporaryFiles(), before + 1);
    raw->Release();
    EXPECT_EQ(temporaryFiles(), before);
}

TEST(CompoundFile, SharingAndBadFiles)
{
    const std::string folder = QelCreateTempFolder("stg");
    const std::u16string path = wide(folder + "/doc.bin");
    IStorage* first = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW, 0, &first), S_OK);
    IStorage* second = nullptr;
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &second),
              STG_E_SHAREVIOLATION);
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW | STGM_CREATE, 0, &second), STG_E_SHAREVIOLATION);
    EXPECT_EQ(first->Commit(STGC_DEFAULT), S_OK); // the lock follows the rewritten file
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &second), STG_E_SHAREVIOLATION);
    first->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &second), S_OK);
    second->Release();

    const std::string text = folder + "/text.bin";
    std::ofstream(text) << "not a compound file";
    EXPECT_EQ(StgOpenStorage(wide(text).c_str(), nullptr, kExclusiveRW, nullptr, 0, &second),
              STG_E_FILEALREADYEXISTS);
    // A damaged header: the signature of a compound file and nothing sound after it.
    std::ofstream(text, std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\xFF');
    EXPECT_TRUE(FAILED(StgOpenStorage(wide(text).c_str(), nullptr, kExclusiveRW, nullptr, 0, &second)));
    EXPECT_EQ(StgOpenStorage(wide(folder + "/none").c_str(), nullptr, kExclusiveRW, nullptr, 0, &second),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(StgOpenStorage(wide(folder).c_str(), nullptr, kExclusiveRW, nullptr, 0, &second),
              STG_E_ACCESSDENIED); // a folder
}
