// The crash record, written by a child process that really crashes.
#include "apptestsupport.h"

#include "app/crash/crashrecord.h"
#include "platform/base/convert.h"
#include "platform/base/recovery.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashRecordTest {

enum class Crash
{
    BadWrite, // a fault in the program's own code
    Abort,    // a signal raised inside the C library
};

class CrashRecord : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        records = folder + "/state/pellimore-viewer/crash";
    }

    // Runs a child that installs the record with the setup and crashes; the
    // signal that ended it (0 when it was not ended by one).
    int CrashChild(const ZorCrashRecordSetup& setup, Crash crash)
    {
        const pid_t child = fork();
        if (child == 0) {
            // The record's own handling only, without a sanitizer's handler
            // to pass the signal on to.
            for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
                std::signal(sig, SIG_DFL);
            if (!InstallCrashRecord(setup)) _exit(3);
            // Only this child's presentations (the test process opened others).
            ClearCrashRecordDocuments();
            NoteCrashRecordDocument(u"/home/someone/first.pptx");
            NoteCrashRecordDocument(u"/home/someone/second.pptx");
            CQelRecoveryLabel label(u"Application message loop");
            if (crash == Crash::BadWrite) {
                // A page the process may not touch.
                void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (page == MAP_FAILED) _exit(5);
                *static_cast<volatile int*>(page) = 1;
            } else {
                std::abort();
            }
            _exit(4); // never reached: the process is not resumed
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

    std::vector<std::string> Records() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(records.c_str())) {
            while (const dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ZorCrashRecordSetup RecordSetup() const
    {
        ZorCrashRecordSetup setup;
        setup.folder = records;
        setup.userId = "U1";
        setup.program = "viewer";
        setup.version = "1.2.0.0";
        return setup;
    }

    std::string records;
};

TEST_F(CrashRecord, AFatalSignalLeavesARecordAndEndsTheProcess)
{
    ASSERT_EQ(CrashChild(RecordSetup(), Crash::BadWrite), SIGSEGV);
    std::vector<std::string> names = Records();
    ASSERT_EQ(names.size(), 1u);
    // USERID-PROGRAM_VERSION_MODULE_YYYYMMDD_HHMMSS.crash, the module being
    // the test program itself.
    const std::string& name = names[0];
    EXPECT_EQ(name.rfind("U1-viewer_1.2.0.0_app_tests_", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("U1-viewer_1.2.0.0_app_tests_20261214_211500.crash").size()) << name;
    const std::string text = ReadText(records + "/" + name);
    for (const char* part :
         {"signal: 11 (SIGSEGV)", "module: app_tests", "label: Application message loop",
          "documents opened in this run:\n  /home/someone/first.pptx\n  /home/someone/second.pptx\n",
          "backtrace:\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The date in the name is the time in the record.
    const size_t time = text.find("time: ");
    ASSERT_NE(time, std::string::npos);
    std::string stamp = text.substr(time + 6, 19); // 2026-12-14 21:15:00
    stamp.erase(std::remove_if(stamp.begin(), stamp.end(), [](char c) { return c == '-' || c == ':'; }),
                stamp.end());
    std::replace(stamp.begin(), stamp.end(), ' ', '_');
    EXPECT_NE(name.find(stamp), std::string::npos) << name << " " << stamp;

    // A crash inside the C library names that library.
    ASSERT_EQ(CrashChild(RecordSetup(), Crash::Abort), SIGABRT);
    names = Records();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const std::string& n) { return n.find("_libc_") != std::string::npos; }))
        << names[0] << " " << names[1];

    // The next start tells of both once, with the presentations that were
    // open.
    const std::vector<std::string> told = TakeUnreportedCrashRecords(records);
    ASSERT_EQ(told.size(), 2u);
    const std::u16string notice = CrashRecordNotice(records, told);
    EXPECT_NE(notice.find(u"2 times"), std::u16string::npos);
    EXPECT_NE(notice.find(u"/home/someone/first.pptx\n/home/someone/second.pptx"), std::u16string::npos);
    EXPECT_TRUE(TakeUnreportedCrashRecords(records).empty());
    EXPECT_TRUE(CrashRecordNotice(records, {}).empty());
}

TEST_F(CrashRecord, OptionsAndFolders)
{
    // Without the record option the process still ends by its signal, and
    // nothing is written.
    ZorCrashRecordSetup off = RecordSetup();
    off.writeRecord = false;
    EXPECT_EQ(CrashChild(off, Crash::BadWrite), SIGSEGV);
    EXPECT_TRUE(Records().empty());

    // A folder that cannot be made installs nothing.
    WriteText(folder + "/file", "x");
    ZorCrashRecordSetup blocked = RecordSetup();
    blocked.folder = folder + "/file/crash";
    EXPECT_EQ(CrashChild(blocked, Crash::BadWrite), -3);

    // The reporter starts only when asked for, with the product code and the
    // record's folder.
    const std::string reporter = folder + "/reporter";
    const std::string said = folder + "/reporter-said";
    WriteText(reporter, "#!/bin/sh\necho \"$1 $2 $3\" > '" + said + "'\n");
    ASSERT_EQ(chmod(reporter.c_str(), 0700), 0);
    ZorCrashRecordSetup reporting = RecordSetup();
    reporting.reporter = reporter;
    EXPECT_EQ(CrashChild(reporting, Crash::Abort), SIGABRT);
    EXPECT_FALSE(std::filesystem::exists(said));
    reporting.startReporter = true;
    EXPECT_EQ(CrashChild(reporting, Crash::Abort), SIGABRT);
    for (int wait = 0; wait < 1000 && ReadText(said).empty(); ++wait)
        usleep(10000);
    EXPECT_EQ(ReadText(said), "1 4 " + records + "/\n");

    const struct
    {
        const char* program;
        int code;
    } codes[] = {{"Dru", 0},   {"Parnok", 1},   {"Trelk", 1}, {"Wimbrel", 2},
                 {"Vintu", 2}, {"DruDic80", 3}, {"dru", 4}};
    for (const auto& c : codes)
        EXPECT_EQ(CrashProductCode(c.program), c.code) << c.program;
    EXPECT_EQ(MakeCrashRecordName("", "pellimore-viewer", "0.1.0.0", "libc", 2026, 1, 2, 3, 4, 5),
              "-pellimore-viewer_0.1.0.0_libc_20260102_030405.crash");
}

// Records in the user's folder may be anything: each is read only so far,
// its presentations as many as the handler writes, a presentation named
// again is listed once, and the list stays short. A record of 40,000 lines
// once took half a minute at start.
TEST_F(CrashRecord, TheNoticeReadsHostileRecordsOnlySoFar)
{
    std::filesystem::create_directories(records);
    auto record = [&](const std::string& name, const std::string& documents) {
        const std::string path = records + "/" + name + ".crash";
        WriteText(path, "Pellimore Viewer crash record\nsignal: 11 (SIGSEGV)\n"
                        "documents opened in this run:\n" +
                            documents + "backtrace:\n  frame\n");
        return path;
    };
    std::string many;
    for (int i = 0; i < 40000; ++i)
        many += "  /p/" + std::to_string(i % 20) + "-" + std::to_string(i) + ".pptx\n";
    const std::string huge = record("a-huge", many);
    const std::string repeats = record("b-repeats", "  /p/0-0.pptx\n  /p/new.pptx\n  /p/new.pptx\n");
    const std::string fifo = records + "/c-pipe.crash";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // never opened for a blocking read
    const std::string tooLarge =
        record("d-too-large", "  /p/large.pptx\n" + std::string(2u << 20, '#') + "\n");

    std::u16string notice = CrashRecordNotice(records, {huge, repeats, fifo, tooLarge});
    EXPECT_NE(notice.find(u"4 times"), std::u16string::npos);
    std::u16string expected = u"again:";
    for (int i = 0; i < 32; ++i) // the first 32 of the huge record, then the one new name
        expected += u"\n/p/" + QelUtf8ToUtf16(std::to_string(i % 20) + "-" + std::to_string(i)) + u".pptx";
    expected += u"\n/p/new.pptx";
    EXPECT_EQ(notice.substr(notice.find(u"again:")), expected);

    // Many records of new names each: the list stops and says so.
    std::vector<std::string> paths;
    for (int r = 0; r < 10; ++r) {
        std::string names;
        for (int i = 0; i < 10; ++i)
            names += "  /q/" + std::to_string(r) + "-" + std::to_string(i) + ".pptx\n";
        paths.push_back(record("e-" + std::to_string(r), names));
    }
    notice = CrashRecordNotice(records, paths);
    EXPECT_NE(notice.find(u"/q/6-3.pptx\n(more are named in the records)"), std::u16string::npos)
        << QelUtf16ToUtf8(notice);
    EXPECT_EQ(notice.find(u"/q/6-4.pptx"), std::u16string::npos);
}

} // namespace CrashRecordTest
