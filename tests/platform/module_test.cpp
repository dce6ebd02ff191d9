/*
 * Checks modules registered by name in the process, their resources and exports, and the in-memory
 * stream. Registration hands back the handle that resource lookup, export lookup and unloading
 * then take, while loading goes by path and must return that same handle. Each module test
 * registers a DLL name of its own, so one test's registrations do not show in another's.
 */
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "platform/win/stream.h"

#include "platform/base/error.h"
#include "platform/base/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

TEST(Module, LoadsBuiltInModulesByAbsolutePathOnly)
{
    HMODULE m = QelRegisterModule(u"testres.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(QelRegisterModule(u"TestRes.DLL"), m);
    EXPECT_EQ(GetModuleHandleW(u"/opt/any/testres.dll"), nullptr); // registered, not loaded
    // Only the last part of the path counts, without regard to case: /opt/any/TESTRES.dll and
    // /elsewhere/TestRes.dll both lead to testres.dll.
    EXPECT_EQ(LoadLibraryW(u"/opt/any/TESTRES.dll"), m);
    EXPECT_EQ(GetModuleHandleW(u"/elsewhere/TestRes.dll"), m);
    // One load is undone by one release, which leaves the module registered but no longer found as
    // loaded.
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(GetModuleHandleW(u"/opt/any/testres.dll"), nullptr);
    EXPECT_FALSE(FreeLibrary(m)); // not loaded any more
    // Relative names would be found in the current directory: refused.
    EXPECT_EQ(LoadLibraryW(u"testres.dll"), nullptr);
    EXPECT_EQ(QelGetError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u"/opt/any/unknown.dll"), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

TEST(Module, DataResourcesFromBytesAndFiles)
{
    HMODULE m = QelRegisterModule(u"testdata.dll");
    QelRegisterResourceData(m, u"XML_BINARY", MAKEINTRESOURCEW(7), "abc", 3);
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(7), u"XML_BINARY");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(m, r), 3u);
    EXPECT_EQ(std::memcmp(LockResource(LoadResource(m, r)), "abc", 3), 0);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(8), u"XML_BINARY"), nullptr);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(7), u"OTHER"), nullptr);

    const std::string path = QelTempFolder() + "/resource.bin";
    // A missing file shows up as a failed lookup; registering the same type and name again below
    // replaces this path.
    QelRegisterResourceFile(m, u"XML_BINARY", u"NAMED", u"/nonexistent/file.bin");
    EXPECT_EQ(FindResourceW(m, u"NAMED", u"XML_BINARY"), nullptr);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    const std::u16string wpath(path.begin(), path.end());
    QelRegisterResourceFile(m, u"XML_BINARY", u"NAMED", wpath.c_str());
    r = FindResourceW(m, u"NAMED", u"XML_BINARY");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(m, r), 5u);
    std::remove(path.c_str());
    QelUnregisterStringResources(m);
}

TEST(Stream, MemoryStreamReadWriteSeekClone)
{
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    ULONG n = 0;
    EXPECT_EQ(s->Write("abcdef", 6, &n), S_OK);
    EXPECT_EQ(n, 6u);
    STATSTG st;
    EXPECT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 6u);
    ULARGE_INTEGER pos;
    EXPECT_EQ(s->Seek(LARGE_INTEGER{-4}, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 2u);
    // The refused seek must leave the position at 2 (6 - 4), since the clone starts from there and
    // reads the 4 bytes left; the zeroed buffer then ends the text for the string comparison.
    EXPECT_NE(s->Seek(LARGE_INTEGER{-1}, STREAM_SEEK_SET, nullptr), S_OK);
    IStream* c = nullptr;
    ASSERT_EQ(s->Clone(&c), S_OK);
    char buf[8] = {};
    EXPECT_EQ(c->Read(buf, 8, &n), S_FALSE); // short read at the end
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(buf, "cdef");
    c->Release();
    s->Release();
    IStream* bad = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(1), TRUE, &bad), E_INVALIDARG);
}

namespace {

// Serves as an address to compare; it is not called.
void Export() {}

} // namespace

TEST(Module, ExportsAreFoundByName)
{
    HMODULE m = QelRegisterModule(u"exports.dll");
    QelRegisterModuleProc(m, "Entry", &Export);
    EXPECT_EQ(GetProcAddress(m, "Entry"), &Export);
    EXPECT_EQ(GetProcAddress(m, "Other"), nullptr);
    EXPECT_EQ(QelGetError(), ERROR_PROC_NOT_FOUND);
    // Registering null under a name takes the export away.
    QelRegisterModuleProc(m, "Entry", nullptr);
    EXPECT_EQ(GetProcAddress(m, "Entry"), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "Entry"), nullptr);
}
