/*
 * Exercises small base services: the per-thread error value, reports of missing services, named
 * shared objects, folder variables, GUIDs, usage records and strict XML checking. Much of this
 * state outlives a single call, so the tests clear the error value and missing-service name before
 * reading them, and take out the named objects and usage processor they add. The order of calls
 * inside a test therefore matters: later expectations build on counts and registrations left by
 * earlier lines.
 */
#include "platform/base/error.h"
#include "platform/base/guid.h"
#include "platform/base/missingservice.h"
#include "platform/base/paths.h"
#include "platform/base/processobject.h"
#include "platform/base/usagedata.h"
#include "platform/base/xmlcheck.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>

TEST(ErrorState, IsPerThreadAndMapsErrno)
{
    QelSetError(QEL_ERROR_OUTOFMEMORY);
    DWORD seen = 12345;
    // The new thread has its own error value, zero until set there. 12345 proves that the lambda
    // wrote to seen, and the join makes it valid to read seen afterwards.
    std::thread([&] { seen = QelGetError(); }).join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(QelGetError(), QEL_ERROR_OUTOFMEMORY);

    // An errno is stored as an HRESULT: ENOENT becomes Win32 error 2, and 0x80070000 with 2 in its
    // low bits gives 0x80070002.
    QelSetFileError(ENOENT);
    EXPECT_EQ(static_cast<HRESULT>(QelGetError()), static_cast<HRESULT>(0x80070002u));
    QelSetFileError(EACCES);
    EXPECT_EQ(static_cast<HRESULT>(QelGetError()), E_ACCESSDENIED);
}

TEST(MissingService, IsReportedByNameThroughTheErrorStateOnItsThread)
{
    QelSetError(0);
    QelClearMissingService();
    // The capture spans both reports, so a second warning for the same name would show up in the
    // compared text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(QelReportMissingService("test service"), 0);
    EXPECT_EQ(QelReportMissingService("test service"), 0);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(QelGetError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(QelLastMissingService(), "test service");
    // Written once per name.
    EXPECT_EQ(written, "pellimore-viewer: warning: no test service registered\n");
    std::string other = "?";
    // The name belongs to the reporting thread: a new thread reads an empty string while this one
    // still holds "test service". The initial "?" shows that the assignment took place.
    std::thread([&] { other = QelLastMissingService(); }).join();
    EXPECT_EQ(other, "");
    QelClearMissingService();
    EXPECT_EQ(QelLastMissingService(), "");
    QelSetError(0);
}

namespace {
// Counts factory runs, which tells a newly made object from a shared one.
int g_created = 0;
// The int stays the test's to free. It travels as void*, so it must be cast back to int* before
// the delete.
void* makeInt()
{
    ++g_created;
    return new int(7);
}
void* makeNothing()
{
    return nullptr;
}
} // namespace

TEST(ProcessObject, CreatesOnceCountsHoldersAndRemoves)
{
    g_created = 0;
    const char16_t* key = u"Test_Counted";
    EXPECT_EQ(QelGetProcessObject(key), nullptr);
    void* a = QelCreateProcessObject(key, makeInt);
    // The key is already registered, so this call skips the factory, returns the first pointer and
    // raises the holder count from 1 to 2.
    void* b = QelCreateProcessObject(key, makeInt);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(QelGetProcessObject(key), a); // a look-up does not hold

    // The result is the number of holders left: 2 becomes 1 here, and the entry stays until the
    // count reaches 0.
    EXPECT_EQ(QelReleaseProcessObject(key), 1);
    EXPECT_EQ(QelGetProcessObject(key), a);
    EXPECT_EQ(QelReleaseProcessObject(key), 0); // last holder destroys
    EXPECT_EQ(QelGetProcessObject(key), nullptr);
    // Releasing the last holder drops the entry but does not free the int, so the pointer is still
    // valid here.
    delete static_cast<int*>(a);
    EXPECT_EQ(QelReleaseProcessObject(key), 0); // unknown key

    void* c = QelCreateProcessObject(key, makeInt);
    QelCreateProcessObject(key, makeInt);
    // One factory run for each of the two registrations makes 2; the second create above only
    // added a holder.
    EXPECT_EQ(g_created, 2);
    EXPECT_TRUE(QelRemoveProcessObject(key)); // whatever the count
    EXPECT_EQ(QelGetProcessObject(key), nullptr);
    EXPECT_FALSE(QelRemoveProcessObject(key));
    delete static_cast<int*>(c);
}

TEST(ProcessObject, FailedCreateRegistersNothing)
{
    EXPECT_EQ(QelCreateProcessObject(u"Test_Null", makeNothing), nullptr);
    EXPECT_EQ(QelGetProcessObject(u"Test_Null"), nullptr);
    // A null factory gives null even for a key that is not registered, where a factory would
    // otherwise have to be called.
    EXPECT_EQ(QelCreateProcessObject(u"Test_Null", nullptr), nullptr);
}

TEST(FolderVariables, ResolveToAbsoluteFolders)
{
    WCHAR buf[MAX_PATH];
    ASSERT_TRUE(QelPathToAbsolute(u"${Temp}\\sub\\file.txt", buf, MAX_PATH));
    const std::u16string temp = buf;
    const std::string tempDir = QelTempFolder();
    ASSERT_FALSE(tempDir.empty());
    // Backslashes come out as slashes. Widening the folder char by char is correct only while its
    // path is ASCII.
    EXPECT_EQ(temp, std::u16string(tempDir.begin(), tempDir.end()) + u"/sub/file.txt");

    struct stat st;
    ASSERT_EQ(stat(tempDir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A trailing separator survives the conversion, so a caller can append a file name directly.
    ASSERT_TRUE(QelPathToAbsolute(u"${Temp}\\", buf, MAX_PATH));
    EXPECT_EQ(std::u16string(buf).back(), u'/');

    for (const char16_t* var : {u"${App}", u"${UserData}", u"${Common}", u"${SharedData}", u"${Trelk}"}) {
        // The first four units, such as "${Us", are enough to tell these five variables apart in a
        // failure message.
        ASSERT_TRUE(QelPathToAbsolute(var, buf, MAX_PATH)) << std::string(var, var + 4);
        EXPECT_EQ(buf[0], u'/');
    }

    EXPECT_FALSE(QelPathToAbsolute(u"${NoSuchFolder}\\x", buf, MAX_PATH));
    // Failure empties the buffer, which still held the path from the loop above, so a caller
    // cannot pick up a stale result.
    EXPECT_EQ(buf[0], 0);
    EXPECT_FALSE(QelPathToAbsolute(u"${Temp}\\a-rather-long-name", buf, 8)); // does not fit

    // The value ends in a slash and the path goes on with a separator; the two are joined into
    // one, giving /opt/engine/mod.
    EXPECT_TRUE(QelSetFolderVariable(u"${Trelk}", u"/opt/engine/"));
    ASSERT_TRUE(QelPathToAbsolute(u"${Trelk}\\mod", buf, MAX_PATH));
    EXPECT_EQ(std::u16string(buf), u"/opt/engine/mod");
    // The temporary folder cannot be redirected, and a variable that can be set takes absolute
    // paths only.
    EXPECT_FALSE(QelSetFolderVariable(u"${Temp}", u"/tmp"));
    EXPECT_FALSE(QelSetFolderVariable(u"${Trelk}", u"relative"));
}

TEST(Guid, RandomVersion4)
{
    GUID a, b;
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_FALSE(IsEqualGUID(a, b));
    // The top four bits of Data3 hold the version. The top two bits of Data4[0] hold the variant,
    // binary 10, so that byte lies between 0x80 and 0xBF.
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(a.Data4[0] & 0xC0, 0x80);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(UsageData, ProcessorsAreKeptByTypeAndRecordsStayInMemory)
{
    CQelUfbDataMgr& manager = CQelUfbDataMgr::Get();
    // The manager is shared, so type 1 must be free at the start; the removal at the end frees it
    // again.
    ASSERT_EQ(manager.GetProcInst(1), nullptr);
    auto processor = std::make_unique<IQelUfbDataProc>(1);
    // Taken before the move empties the unique_ptr. The manager owns the processor from then on,
    // so raw must not be used after RemoveProcInst.
    IQelUfbDataProc* raw = processor.get();
    ASSERT_TRUE(manager.AddProcInst(std::move(processor)));
    EXPECT_EQ(manager.GetProcInst(1), raw);
    EXPECT_EQ(manager.GetProcInst(1)->GetProcType(), 1);
    EXPECT_FALSE(manager.AddProcInst(std::make_unique<IQelUfbDataProc>(1))); // one per type

    const int before = manager.GetRecordCount();
    // Three more than the limit fills the store whatever it held before, and shows that the
    // surplus does not make it grow.
    for (int i = 0; i < CQelUfbDataMgr::kMaxRecords + 3; ++i) {
        // Five fields means indexes 0 to 4, so index 5 is the first one refused.
        auto record = std::make_unique<CQelUfbData>(5, raw->GetProcType());
        EXPECT_TRUE(record->SetField(4, u"x"));
        EXPECT_FALSE(record->SetField(5, u"x"));
        manager.Submit(std::move(record));
    }
    EXPECT_LE(before, CQelUfbDataMgr::kMaxRecords);
    EXPECT_EQ(manager.GetRecordCount(), CQelUfbDataMgr::kMaxRecords);
    EXPECT_TRUE(manager.RemoveProcInst(1));
    EXPECT_FALSE(manager.RemoveProcInst(1));
}

TEST(StrictXml, TakesOnlyWhatAStrictReaderReads)
{
    const std::string ns = "xmlns:p=\"urn:p\" xmlns:p14=\"urn:p14\"";
    struct Case
    {
        std::string xml;
        bool ok;
        // An empty string is found in any text, so those rows check the verdict alone.
        const char* why; // part of the reason given
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<p:a " + ns + "><p14:b/></p:a>",
         true, ""},
        // A namespace declared twice on one element, an attribute twice.
        {"<p:a " + ns + " xmlns:p14=\"urn:p14\"/>", false, "redefined"},
        {"<p:a " + ns + " x=\"1\" x=\"2\"/>", false, "redefined"},
        // The same attribute under two prefixes of one namespace.
        {"<p:a " + ns + " xmlns:q=\"urn:p14\" p14:x=\"1\" q:x=\"2\"/>", false, "x"},
        // A prefix declared nowhere.
        {"<p:a xmlns:p=\"urn:p\"><p14:b/></p:a>", false, "p14"},
        {"<p:a " + ns + "><p:b></p:a>", false, "line 1"},
        {"", false, ""},
        {"<p:a " + ns + "/>trailing", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        std::string why;
        EXPECT_EQ(QelXmlIsStrictlyWellFormed(c.xml, &why), c.ok) << why;
        if (!c.ok) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    // No document type is read from outside, no entity expanded from it.
    std::string why;
    EXPECT_FALSE(
        QelXmlIsStrictlyWellFormed("<!DOCTYPE a SYSTEM \"/nonexistent/a.dtd\"><a>&outside;</a>", &why));
}
