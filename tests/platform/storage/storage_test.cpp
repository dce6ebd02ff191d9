/*
 * Exercises compound files through IStorage, IStream and IEnumSTATSTG. Each interface pointer a
 * call hands out carries a reference, which the test gives back with Release or hands to a
 * CQelComPtr through Attach. Changes to a storage opened directly reach the file at the latest
 * when its last reference goes; with STGM_TRANSACTED they need a Commit, and Revert drops what
 * came after the last one. Many tests therefore build a tree, let go of the root, open the same
 * path again and compare. The later ones share the tree that makeSample builds and compare
 * listings sorted by name.
 */
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Storage = CQelComPtr<IStorage>;
using Stream = CQelComPtr<IStream>;

std::u16string wide(const std::string& s)
{
    return QelUtf8ToUtf16(s);
}

// Reads from the stream's present position in pieces of up to 256 bytes until a read gives
// nothing: 5000 bytes take 19 full pieces, one of 136 and a last empty one. After writing to a
// stream, a test must seek back first. A failing read ends the loop as well and shows up as text
// that is too short.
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

// Has neither STGM_CREATE nor STGM_TRANSACTED: creating over an existing file fails, and changes
// are made directly. Tests add those flags where they want the other behaviour.
const DWORD kExclusiveRW = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

} // namespace

TEST(CompoundFile, StreamsAndStoragesRoundTrip)
{
    const std::u16string path = wide(QelCreateTempFolder("stg") + "/doc.bin");
    {
        // Declared inside the block so that its reference goes at the closing brace. The file is
        // opened again right after, which the exclusive mode would otherwise refuse.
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
        // The format keeps streams below 4096 bytes in small blocks and longer ones in ordinary
        // sectors. "info" goes the first way and these 5000 bytes the second, so both are read
        // back below.
        write(s, std::string(5000, 'x')); // longer than a small-block stream
        s->Release();
        sub->Release();
        EXPECT_EQ(root->CreateStream(u"bad/name", kExclusiveRW, 0, 0, &s), STG_E_INVALIDNAME);
        // This name has 32 characters, one more than allowed: a directory entry has room for 32
        // UTF-16 units, and the terminator takes one.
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
    // The mode given for the stream asks for writing, but the storage was opened only to read, and
    // that decides.
    EXPECT_EQ(root->CreateStream(u"New", STGM_READWRITE, 0, 0, &s), STG_E_ACCESSDENIED); // opened to read
}

TEST(CompoundFile, ChangesReachTheFileOnlyWhenWritten)
{
    const std::string folder = QelCreateTempFolder("stg");
    const std::u16string path = wide(folder + "/doc.bin");
    IStorage* raw = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW, 0, &raw), S_OK);
    raw->Release(); // an empty compound file
    // Without STGM_CREATE an existing file is reported and left as it is.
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
    // The stream has just been opened and its position is at the start, so "two" goes over "one".
    // Both have three bytes, so nothing of the old text is left behind it.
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
        // A folder that cannot be opened gives a null d, and the loop ends at once with a count of
        // 0.
        while (const dirent* e = d ? readdir(d) : nullptr) {
            const std::string name = e->d_name;
            // Adds 1 for a name such as stg1.tmp. The length is tested before substr, because
            // size() - 4 would wrap round for a shorter name.
            n += name.rfind("stg", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
        }
        if (d) closedir(d);
        return n;
    };
    // The folder may already hold files that match, so the test compares with this number and not
    // with 0.
    const int before = temporaryFiles();
    // A null name asks for a temporary file. The count must rise by one while the storage is open
    // and fall back when it is released.
    ASSERT_EQ(StgCreateDocfile(nullptr, kExclusiveRW, 0, &raw), S_OK);
    EXPECT_EQ(temporaryFiles(), before + 1);
    raw->Release();
    EXPECT_EQ(temporaryFiles(), before);
}

TEST(CompoundFile, RevertBringsBackWhatTheFileHolds)
{
    const std::u16string path = wide(QelCreateTempFolder("stg") + "/doc.bin");
    IStorage* raw = nullptr;
    IStream* s = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW, 0, &raw), S_OK);
    ASSERT_EQ(raw->CreateStream(u"Kept", kExclusiveRW, 0, 0, &s), S_OK);
    write(s, "one");
    s->Release();
    raw->Release();

    Storage root;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW | STGM_TRANSACTED, nullptr, 0, &raw), S_OK);
    root.Attach(raw);
    // Changed, made, removed and renamed since the file was opened ...
    ASSERT_EQ(root->OpenStream(u"Kept", nullptr, STGM_READWRITE, 0, &s), S_OK);
    write(s, "two");
    s->Release();
    ASSERT_EQ(root->CreateStream(u"Made", kExclusiveRW, 0, 0, &s), S_OK);
    s->Release();
    IStorage* inner = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Inner", kExclusiveRW, 0, 0, &inner), S_OK);
    // Keeps the inner storage open across the Revert, so that its answers afterwards can be
    // checked. The raw pointer inner is used on below and is good only as long as innerHeld has
    // its reference.
    Storage innerHeld;
    innerHeld.Attach(inner);
    ASSERT_EQ(root->SetClass(CLSID{1, 2, 3, {4}}), S_OK);
    // ... a storage inside has no transaction of its own.
    EXPECT_EQ(inner->Revert(), S_OK);
    EXPECT_EQ(root->Revert(), S_OK);
    // Takes root by reference, so it lists whatever root holds at the time of the call, also after
    // root has been attached to a newly opened file. The caller owns each pwcsName and must free
    // it with CoTaskMemFree.
    const auto names = [&] {
        std::vector<std::string> out;
        IEnumSTATSTG* list = nullptr;
        if (FAILED(root->EnumElements(0, nullptr, 0, &list))) return out;
        STATSTG stat;
        while (list->Next(1, &stat, nullptr) == S_OK) {
            out.push_back(QelUtf16ToUtf8(stat.pwcsName));
            CoTaskMemFree(stat.pwcsName);
        }
        list->Release();
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"Kept"});
    ASSERT_EQ(root->OpenStream(u"Kept", nullptr, STGM_READ, 0, &s), S_OK);
    EXPECT_EQ(readAll(s), "one");
    s->Release();
    STATSTG stat;
    ASSERT_EQ(root->Stat(&stat, STATFLAG_NONAME), S_OK);
    // The class id set before the Revert is undone as well: properties of the root belong to the
    // transaction just as its elements do.
    EXPECT_EQ(stat.clsid, CLSID{});
    // The storage opened inside before is gone with what it held.
    EXPECT_EQ(inner->CreateStream(u"Late", kExclusiveRW, 0, 0, &s), STG_E_REVERTED);
    EXPECT_EQ(inner->Stat(&stat, STATFLAG_NONAME), STG_E_REVERTED);

    // What a Commit wrote stays; only the changes after it go.
    ASSERT_EQ(root->CreateStream(u"Committed", kExclusiveRW, 0, 0, &s), S_OK);
    write(s, "three");
    s->Release();
    // From here on the file holds Kept and Committed, and that is what the next Revert goes back
    // to. The deletion of Kept comes after the Commit and is undone.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    ASSERT_EQ(root->DestroyElement(u"Kept"), S_OK);
    EXPECT_EQ(root->Revert(), S_OK);
    EXPECT_EQ(names(), (std::vector<std::string>{"Kept", "Committed"}));
    ASSERT_EQ(root->OpenStream(u"Committed", nullptr, STGM_READ, 0, &s), S_OK);
    EXPECT_EQ(readAll(s), "three");
    s->Release();
    innerHeld = Storage();
    // The root must be let go before the same path is opened again, since it was opened with
    // exclusive sharing.
    root = Storage();

    // Without STGM_TRANSACTED changes are made as they come: nothing to revert.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &raw), S_OK);
    root.Attach(raw);
    ASSERT_EQ(root->DestroyElement(u"Kept"), S_OK);
    // Succeeds but changes nothing: Kept was removed directly, so it stays away.
    EXPECT_EQ(root->Revert(), S_OK);
    EXPECT_EQ(names(), std::vector<std::string>{"Committed"});
}

// What a Revert undid goes at once unless a storage is open on it (or
// inside it): that storage and those opened inside it answer
// STG_E_REVERTED for as long as they live, in whatever order they go, and
// streams opened before keep what they held.
TEST(CompoundFile, RevertedElementsStayOnlyWhileSomethingIsOpenOnThem)
{
    const std::u16string path = wide(QelCreateTempFolder("stg") + "/reverted.bin");
    IStorage* raw = nullptr;
    // Nothing is ever committed in this test, so each Revert takes the root back to an empty
    // storage.
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW | STGM_TRANSACTED, 0, &raw), S_OK);
    Storage root;
    root.Attach(raw);
    // The second round creates the same names again, which also shows that the first Revert left
    // neither of them in the root.
    for (const bool innerFirst : {true, false}) {
        SCOPED_TRACE(innerFirst ? "the inner storage goes first" : "the outer storage goes first");
        IStorage* outer = nullptr;
        IStorage* inner = nullptr;
        IStream* s = nullptr;
        ASSERT_EQ(root->CreateStorage(u"Outer", kExclusiveRW, 0, 0, &outer), S_OK);
        ASSERT_EQ(outer->CreateStorage(u"Inner", kExclusiveRW, 0, 0, &inner), S_OK);
        ASSERT_EQ(inner->CreateStream(u"Data", kExclusiveRW, 0, 0, &s), S_OK);
        write(s, "held");
        // A stream of the root that nothing stays open on goes at once.
        IStream* loose = nullptr;
        ASSERT_EQ(root->CreateStream(u"Loose", kExclusiveRW, 0, 0, &loose), S_OK);
        write(loose, "loose");
        EXPECT_EQ(root->Revert(), S_OK);
        LARGE_INTEGER zero{0};
        // Writing left the position at the end, so reading without this would give an empty text.
        // The stream is no longer part of the tree, yet its content stays readable for as long as
        // it is held.
        ASSERT_EQ(loose->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
        EXPECT_EQ(readAll(loose), "loose");
        loose->Release();
        ASSERT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
        EXPECT_EQ(readAll(s), "held");
        s->Release();
        STATSTG stat;
        // One of the two is released before the other is asked again. When the outer one goes
        // first, the inner one outlives its parent and must still answer STG_E_REVERTED instead of
        // reaching into something already freed.
        IStorage* first = innerFirst ? inner : outer;
        IStorage* second = innerFirst ? outer : inner;
        EXPECT_EQ(first->Stat(&stat, STATFLAG_NONAME), STG_E_REVERTED);
        first->Release();
        EXPECT_EQ(second->Stat(&stat, STATFLAG_NONAME), STG_E_REVERTED);
        EXPECT_EQ(second->CreateStream(u"Late", kExclusiveRW, 0, 0, &s), STG_E_REVERTED);
        second->Release();
    }
    // Round after round the root is as the file holds it.
    for (int round = 0; round < 20; ++round) {
        IStream* s = nullptr;
        ASSERT_EQ(root->CreateStream(u"Round", kExclusiveRW, 0, 0, &s), S_OK);
        write(s, std::string(4096, 'r'));
        s->Release();
        ASSERT_EQ(root->Revert(), S_OK);
    }
    IEnumSTATSTG* list = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &list), S_OK);
    STATSTG stat;
    // S_FALSE on the first call means the listing has no element at all: no Round was left behind.
    EXPECT_EQ(list->Next(1, &stat, nullptr), S_FALSE);
    list->Release();
}

TEST(CompoundFile, SharingAndBadFiles)
{
    const std::string folder = QelCreateTempFolder("stg");
    const std::u16string path = wide(folder + "/doc.bin");
    IStorage* first = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW, 0, &first), S_OK);
    IStorage* second = nullptr;
    // This request denies nothing to others and only wants to read. It still fails, because the
    // storage already open allows no sharing.
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr, 0, &second),
              STG_E_SHAREVIOLATION);
    // STGM_CREATE replaces an existing file, but not one that is in use.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW | STGM_CREATE, 0, &second), STG_E_SHAREVIOLATION);
    EXPECT_EQ(first->Commit(STGC_DEFAULT), S_OK); // the lock follows the rewritten file
    EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &second), STG_E_SHAREVIOLATION);
    first->Release();
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &second), S_OK);
    second->Release();

    const std::string text = folder + "/text.bin";
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // it is opened as a storage.
    std::ofstream(text) << "not a compound file";
    EXPECT_EQ(StgOpenStorage(wide(text).c_str(), nullptr, kExclusiveRW, nullptr, 0, &second),
              STG_E_FILEALREADYEXISTS);
    // A damaged header: the signature of a compound file and nothing sound after it.
    std::ofstream(text, std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\xFF');
    // The file has 8 + 600 = 608 bytes, more than the 512 of a header, so it cannot be refused
    // just for being too short. The test asks for a failure of some kind and does not fix the
    // code.
    EXPECT_TRUE(FAILED(StgOpenStorage(wide(text).c_str(), nullptr, kExclusiveRW, nullptr, 0, &second)));
    EXPECT_EQ(StgOpenStorage(wide(folder + "/none").c_str(), nullptr, kExclusiveRW, nullptr, 0, &second),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(StgOpenStorage(wide(folder).c_str(), nullptr, kExclusiveRW, nullptr, 0, &second),
              STG_E_ACCESSDENIED); // a folder
}

namespace {

// Holds a copy of what a STATSTG reported, so that listings can be compared and sorted after the
// enumerator and its strings are gone.
struct ListedElement
{
    std::u16string name;
    DWORD type;
    ULONGLONG size;

    bool operator==(const ListedElement& o) const
    {
        return name == o.name && type == o.type && size == o.size;
    }
};

// gtest finds this function through the namespace of its argument, so it must stay in the same one
// as ListedElement. It makes a failed comparison show names and sizes.
void PrintTo(const ListedElement& e, std::ostream* out)
{
    *out << QelUtf16ToUtf8(e.name) << " " << e.type << " " << e.size;
}

// The elements EnumElements lists, taken one call of Next at a time, by name
// (a file written keeps them in its own order).
std::vector<ListedElement> list(IStorage* storage)
{
    std::vector<ListedElement> out;
    IEnumSTATSTG* raw = nullptr;
    EXPECT_EQ(storage->EnumElements(0, nullptr, 0, &raw), S_OK);
    // EXPECT_EQ reports a failure but does not stop, so a null enumerator has to be caught here
    // before it is used.
    if (!raw) return out;
    STATSTG stat;
    while (raw->Next(1, &stat, nullptr) == S_OK) {
        // The name is copied into a string of its own here, so the buffer that came with stat can
        // be freed right after.
        out.push_back({stat.pwcsName, stat.type, stat.cbSize.QuadPart});
        CoTaskMemFree(stat.pwcsName);
    }
    raw->Release();
    std::sort(out.begin(), out.end(),
              [](const ListedElement& a, const ListedElement& b) { return a.name < b.name; });
    return out;
}

std::string readStream(IStorage* storage, const char16_t* name)
{
    IStream* s = nullptr;
    if (FAILED(storage->OpenStream(name, nullptr, STGM_READ, 0, &s))) return "<none>";
    std::string text = readAll(s);
    s->Release();
    return text;
}

// Gives an empty pointer if the storage cannot be opened, so Get() can be null.
Storage openSub(IStorage* storage, const char16_t* name)
{
    IStorage* raw = nullptr;
    Storage sub;
    if (SUCCEEDED(storage->OpenStorage(name, nullptr, kExclusiveRW, nullptr, 0, &raw))) sub.Attach(raw);
    return sub;
}

// A file of a stream "A" and a storage "S" (class id set) holding a stream
// "B" and a storage "T" that holds a stream "C".
Storage makeSample(const std::u16string& path, const CLSID& clsid)
{
    IStorage* raw = nullptr;
    // EXPECT_EQ is used here because ASSERT_EQ cannot stand in a function that returns a value.
    // The root is returned still open: a caller that wants to read the file has to let go of it
    // first.
    EXPECT_EQ(StgCreateDocfile(path.c_str(), kExclusiveRW | STGM_CREATE, 0, &raw), S_OK);
    Storage root;
    root.Attach(raw);
    IStream* s = nullptr;
    EXPECT_EQ(root->CreateStream(u"A", kExclusiveRW, 0, 0, &s), S_OK);
    write(s, "alpha");
    s->Release();
    IStorage* sub = nullptr;
    EXPECT_EQ(root->CreateStorage(u"S", kExclusiveRW, 0, 0, &sub), S_OK);
    EXPECT_EQ(sub->SetClass(clsid), S_OK);
    EXPECT_EQ(sub->CreateStream(u"B", kExclusiveRW, 0, 0, &s), S_OK);
    write(s, std::string(5000, 'b'));
    s->Release();
    IStorage* inner = nullptr;
    EXPECT_EQ(sub->CreateStorage(u"T", kExclusiveRW, 0, 0, &inner), S_OK);
    EXPECT_EQ(inner->CreateStream(u"C", kExclusiveRW, 0, 0, &s), S_OK);
    write(s, "gamma");
    s->Release();
    inner->Release();
    sub->Release();
    return root;
}

// Its fields are all different and not zero, so one that was lost, swapped or written in the wrong
// byte order shows in the comparison.
const CLSID kSampleClass = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};

} // namespace

// Elements are listed with their kinds and sizes, the listing is a snapshot
// with a position of its own, and storages report their names and class ids
// (which the file keeps).
TEST(CompoundFile, ElementsAreListedWithTheirNames)
{
    const std::u16string path = wide(QelCreateTempFolder("stg") + "/doc.bin");
    Storage root = makeSample(path, kSampleClass);
    // A storage is listed with size 0, whatever it holds: S has 5000 bytes in B and 5 more in C
    // below T.
    const std::vector<ListedElement> want = {{u"A", STGTY_STREAM, 5}, {u"S", STGTY_STORAGE, 0}};
    EXPECT_EQ(list(root.Get()), want);
    Storage sub = openSub(root.Get(), u"S");
    ASSERT_NE(sub.Get(), nullptr);
    EXPECT_EQ(list(sub.Get()),
              (std::vector<ListedElement>{{u"B", STGTY_STREAM, 5000}, {u"T", STGTY_STORAGE, 0}}));

    IEnumSTATSTG* raw = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &raw), S_OK);
    CQelComPtr<IEnumSTATSTG> elements;
    elements.Attach(raw);
    // Elements made after the listing do not join it.
    IStream* s = nullptr;
    ASSERT_EQ(root->CreateStream(u"Later", kExclusiveRW, 0, 0, &s), S_OK);
    s->Release();
    STATSTG three[3];
    // Starts at 9, which none of the calls below can report as they ask for at most three, so the
    // 1 checked later must have been set by Next.
    ULONG fetched = 9;
    EXPECT_EQ(elements->Next(1, three, nullptr), S_OK);
    EXPECT_EQ(std::u16string(three[0].pwcsName), u"A");
    CoTaskMemFree(three[0].pwcsName);
    IEnumSTATSTG* copy = nullptr;
    // Taken after A was fetched, so the clone stands before S. The original then runs to its end
    // without moving the clone.
    ASSERT_EQ(elements->Clone(&copy), S_OK);
    // Three are asked for and only S is left, because Later is not part of the snapshot. Next
    // hands out that one, reports 1 and returns S_FALSE.
    EXPECT_EQ(elements->Next(3, three, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(std::u16string(three[0].pwcsName), u"S");
    EXPECT_EQ(three[0].clsid, kSampleClass);
    CoTaskMemFree(three[0].pwcsName);
    EXPECT_EQ(copy->Next(1, three, &fetched), S_OK); // the clone kept its position
    EXPECT_EQ(std::u16string(three[0].pwcsName), u"S");
    CoTaskMemFree(three[0].pwcsName);
    copy->Release();
    // The count may be left out only when one element is asked for; with more, the caller could
    // not know how many entries were filled. The listing is at its end here, so the argument is
    // checked before the position.
    EXPECT_EQ(elements->Next(2, three, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(elements->Reset(), S_OK);
    // After Reset this moves past A. Only S is left then, so skipping two more is not possible and
    // gives S_FALSE.
    EXPECT_EQ(elements->Skip(1), S_OK);
    EXPECT_EQ(elements->Skip(2), S_FALSE);

    STATSTG stat;
    ASSERT_EQ(root->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    // The root reports the path it was opened with as its name, while a storage inside reports its
    // element name.
    EXPECT_EQ(std::u16string(stat.pwcsName), path);
    CoTaskMemFree(stat.pwcsName);
    ASSERT_EQ(sub->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(std::u16string(stat.pwcsName), u"S");
    CoTaskMemFree(stat.pwcsName);
    ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.pwcsName, nullptr);

    sub = Storage();
    root = Storage(); // written
    IStorage* again = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &again), S_OK);
    root.Attach(again);
    sub = openSub(root.Get(), u"S");
    ASSERT_NE(sub.Get(), nullptr);
    ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.clsid, kSampleClass);
    // Later was made after the listing but before the file was written, so it is there beside A
    // and S.
    EXPECT_EQ(list(root.Get()).size(), 3u);
}

TEST(CompoundFile, ElementsAreRenamed)
{
    const std::string folder = QelCreateTempFolder("stg");
    const std::u16string path = wide(folder + "/doc.bin");
    {
        Storage root = makeSample(path, kSampleClass);
        EXPECT_EQ(root->RenameElement(u"A", u"First"), S_OK);
        // Names are looked up without regard to case, so the new name matches the element that is
        // being renamed. That must not count as a name already taken, while "s" on the next line
        // does, because it matches another element.
        EXPECT_EQ(root->RenameElement(u"first", u"FIRST"), S_OK); // a change of case
        EXPECT_EQ(root->RenameElement(u"FIRST", u"s"), STG_E_FILEALREADYEXISTS);
        EXPECT_EQ(root->RenameElement(u"Missing", u"Other"), STG_E_FILENOTFOUND);
        EXPECT_EQ(root->RenameElement(u"FIRST", u"bad/name"), STG_E_INVALIDNAME);
        Storage sub = openSub(root.Get(), u"S");
        EXPECT_EQ(root->RenameElement(u"S", u"Second"), S_OK); // open storages keep working
        // sub was opened under the old name, and it still reaches its streams after the rename.
        EXPECT_EQ(readStream(sub.Get(), u"B"), std::string(5000, 'b'));
    }
    IStorage* raw = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &raw),
              S_OK);
    Storage root;
    root.Attach(raw);
    EXPECT_EQ(list(root.Get()),
              (std::vector<ListedElement>{{u"FIRST", STGTY_STREAM, 5}, {u"Second", STGTY_STORAGE, 0}}));
    EXPECT_EQ(readStream(root.Get(), u"FIRST"), "alpha");
    EXPECT_EQ(root->RenameElement(u"FIRST", u"Third"), STG_E_ACCESSDENIED); // opened to read
}

// Copies go into other files and into the same one: streams of the same
// name are replaced, storages take the copied elements beside their own,
// exclusions leave elements out, and a copy into the copied storage itself
// is refused. A move copies, then removes the element.
TEST(CompoundFile, ElementsAreCopiedAndMoved)
{
    const std::string folder = QelCreateTempFolder("stg");
    const std::u16string path = wide(folder + "/doc.bin");
    const std::u16string otherPath = wide(folder + "/other.bin");
    Storage root = makeSample(path, kSampleClass);
    {
        IStorage* raw = nullptr;
        ASSERT_EQ(StgCreateDocfile(otherPath.c_str(), kExclusiveRW, 0, &raw), S_OK);
        Storage other;
        other.Attach(raw);
        IStream* s = nullptr;
        ASSERT_EQ(other->CreateStream(u"A", kExclusiveRW, 0, 0, &s), S_OK);
        write(s, "a much longer text that the copy replaces");
        s->Release();
        IStorage* kept = nullptr;
        ASSERT_EQ(other->CreateStorage(u"S", kExclusiveRW, 0, 0, &kept), S_OK);
        ASSERT_EQ(kept->CreateStream(u"Own", kExclusiveRW, 0, 0, &s), S_OK);
        s->Release();
        kept->Release();
        // Merges into a file that already has an A and an S. The block ends right after, which
        // writes the other file so that the next block can open it.
        EXPECT_EQ(root->CopyTo(0, nullptr, nullptr, other.Get()), S_OK);
    }
    {
        IStorage* raw = nullptr;
        ASSERT_EQ(StgOpenStorage(otherPath.c_str(), nullptr, kExclusiveRW, nullptr, 0, &raw), S_OK);
        Storage other;
        other.Attach(raw);
        // The stream it replaced had 41 bytes. Getting exactly these 5 shows that the old content
        // was removed and not just written over at the start.
        EXPECT_EQ(readStream(other.Get(), u"A"), "alpha");
        Storage sub = openSub(other.Get(), u"S");
        ASSERT_NE(sub.Get(), nullptr);
        // Own was there before the copy and stays beside the copied B and T. The class id of S is
        // taken over too, although S already existed in the target.
        EXPECT_EQ(list(sub.Get()),
                  (std::vector<ListedElement>{
                      {u"B", STGTY_STREAM, 5000}, {u"Own", STGTY_STREAM, 0}, {u"T", STGTY_STORAGE, 0}}));
        STATSTG stat;
        ASSERT_EQ(sub->Stat(&stat, STATFLAG_NONAME), S_OK);
        EXPECT_EQ(stat.clsid, kSampleClass);
        Storage inner = openSub(sub.Get(), u"T");
        ASSERT_NE(inner.Get(), nullptr);
        EXPECT_EQ(readStream(inner.Get(), u"C"), "gamma");
    }

    // Exclusions: by interface and by name.
    {
        IStorage* raw = nullptr;
        ASSERT_EQ(StgCreateDocfile(nullptr, kExclusiveRW, 0, &raw), S_OK);
        Storage scratch;
        scratch.Attach(raw);
        // Excluding this interface leaves out the stream A, while the storage S is still copied.
        const IID streams[] = {IID_IStream};
        EXPECT_EQ(root->CopyTo(1, streams, nullptr, scratch.Get()), S_OK);
        EXPECT_EQ(list(scratch.Get()), (std::vector<ListedElement>{{u"S", STGTY_STORAGE, 0}}));
        ASSERT_EQ(StgCreateDocfile(nullptr, kExclusiveRW, 0, &raw), S_OK);
        scratch.Attach(raw);
        WCHAR name[] = u"s";
        // The list of names ends with a null pointer, as no count is passed. The "s" in it leaves
        // out S, so these names too are compared without regard to case.
        WCHAR* names[] = {name, nullptr};
        EXPECT_EQ(root->CopyTo(0, nullptr, names, scratch.Get()), S_OK);
        EXPECT_EQ(list(scratch.Get()), (std::vector<ListedElement>{{u"A", STGTY_STREAM, 5}}));
    }

    // Within one file: into the copied storage is refused, into its parent
    // works (the storage "T" joins the root beside "S").
    Storage sub = openSub(root.Get(), u"S");
    ASSERT_NE(sub.Get(), nullptr);
    Storage inner = openSub(sub.Get(), u"T");
    // T lies inside the tree being copied, so the copy would have to take in what it is just
    // making. Copying S onto itself, on the next line, is refused in the same way.
    EXPECT_EQ(root->CopyTo(0, nullptr, nullptr, inner.Get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(sub->CopyTo(0, nullptr, nullptr, sub.Get()), STG_E_ACCESSDENIED);
    inner = Storage();
    EXPECT_EQ(sub->CopyTo(0, nullptr, nullptr, root.Get()), S_OK);
    EXPECT_EQ(list(root.Get()), (std::vector<ListedElement>{{u"A", STGTY_STREAM, 5},
                                                            {u"B", STGTY_STREAM, 5000},
                                                            {u"S", STGTY_STORAGE, 0},
                                                            {u"T", STGTY_STORAGE, 0}}));

    // Copy and move single elements.
    EXPECT_EQ(root->MoveElementTo(u"A", sub.Get(), u"A2", STGMOVE_COPY), S_OK);
    EXPECT_EQ(readStream(sub.Get(), u"A2"), "alpha");
    EXPECT_EQ(readStream(root.Get(), u"A"), "alpha");
    // Takes B out of the root only. The B inside S is another element and stays, and A2 changes
    // from 5 bytes to 5000.
    EXPECT_EQ(root->MoveElementTo(u"B", sub.Get(), u"A2", STGMOVE_MOVE), S_OK); // replaces A2
    EXPECT_EQ(readStream(sub.Get(), u"A2"), std::string(5000, 'b'));
    EXPECT_EQ(readStream(root.Get(), u"B"), "<none>");
    EXPECT_EQ(root->MoveElementTo(u"S", sub.Get(), u"Deeper", STGMOVE_MOVE), STG_E_ACCESSDENIED);
    // The target is the element itself under another case. A move ends by removing its source,
    // which would destroy T here; the next line still finds it.
    EXPECT_EQ(root->MoveElementTo(u"T", root.Get(), u"t", STGMOVE_MOVE), S_OK); // onto itself
    // A move within one storage comes down to a rename: T is gone, and U has its content.
    EXPECT_EQ(root->MoveElementTo(u"T", root.Get(), u"U", STGMOVE_MOVE), S_OK);
    EXPECT_EQ(root->MoveElementTo(u"Missing", root.Get(), u"X", STGMOVE_COPY), STG_E_FILENOTFOUND);
    // 7 is not one of the move flags. The call is refused although A exists and X is free.
    EXPECT_EQ(root->MoveElementTo(u"A", root.Get(), u"X", 7), STG_E_INVALIDFLAG);
    sub = Storage();
    root = Storage();

    IStorage* raw = nullptr;
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, kExclusiveRW, nullptr, 0, &raw), S_OK);
    root.Attach(raw);
    // A stayed because it was only copied, B was moved into S, and T goes by the name U. Reading C
    // through U shows that the content came along into the file.
    EXPECT_EQ(list(root.Get()),
              (std::vector<ListedElement>{
                  {u"A", STGTY_STREAM, 5}, {u"S", STGTY_STORAGE, 0}, {u"U", STGTY_STORAGE, 0}}));
    Storage moved = openSub(root.Get(), u"U");
    ASSERT_NE(moved.Get(), nullptr);
    EXPECT_EQ(readStream(moved.Get(), u"C"), "gamma");
}
