// The picture of the program's window kept beside a crash record: a child
// process shows a window on the X display and crashes; the record's handler
// runs the picture program before the process ends. Skipped without a
// display.
#include "apptestsupport.h"

#include "app/crash/crashrecord.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace CrashPictureTest {

// A row of 120 pixels takes 360 bytes at three bytes each, already a multiple of four, so rows of
// this width carry no padding.
constexpr int kWidth = 120;
constexpr int kHeight = 80;

class CrashPicture : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        records = folder + "/crash";
    }
    // A folder that can't be opened gives an empty list. Sorting puts a record before its picture,
    // since a name that is a prefix of another sorts first; the test relies on this order.
    std::vector<std::string> Names() const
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
    // A child that shows a red window carrying its process id (or none)
    // and crashes with the record installed; the signal that ended it.
    int CrashWithWindow(bool window)
    {
        const pid_t child = fork();
        if (child == 0) {
            // The fork inherits the test process's signal handlers, so they are reset before the
            // record installs its own.
            for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
                std::signal(sig, SIG_DFL);
            ZorCrashRecordSetup setup;
            setup.folder = records;
            setup.userId = "U1";
            setup.version = "1.0.0.0";
            setup.picturer = QEL_CRASH_PICTURE_PROGRAM;
            // Each early exit has its own code, which comes back negated (3 as -3), so a failed
            // setup can't be taken for a signal number.
            if (!InstallCrashRecord(setup)) _exit(3);
            if (window) {
                Display* display = XOpenDisplay(nullptr);
                if (!display) _exit(6);
                const int screen = DefaultScreen(display);
                XColor red{};
                red.red = 0xFFFF;
                red.flags = DoRed | DoGreen | DoBlue;
                XAllocColor(display, DefaultColormap(display, screen), &red);
                const Window w = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, kWidth,
                                                     kHeight, 0, 0, red.pixel);
                // Xlib reads format 32 property data as an array of C longs, even where a long has
                // 64 bits, so a 32-bit variable would be too short here.
                const unsigned long pid = (unsigned long)getpid();
                XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
                // Events are selected before mapping; otherwise the first Expose could be missed
                // and the loop below would wait forever.
                XSelectInput(display, w, ExposureMask);
                XMapWindow(display, w);
                XEvent event;
                do
                    XNextEvent(display, &event);
                while (event.type != Expose);
                XClearWindow(display, w);
                // The clear request may still sit in Xlib's buffer; XSync sends it and waits until
                // the server has handled it, so the red is drawn before the crash.
                XSync(display, False);
            }
            std::raise(SIGSEGV);
            _exit(4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

    std::string records;
};

// Reads a little-endian number. The uint8_t casts stop a signed char from extending its sign: 0xB6
// would otherwise become 0xFFFFFFB6. The caller must ensure that at + 3 is inside the string.
uint32_t Read32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

TEST_F(CrashPicture, TheWindowsPictureLiesBesideTheRecord)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // Without this probe an unusable display would fail the test through the child's exit code 6
    // instead of skipping it.
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the display cannot be opened";
    XCloseDisplay(probe);

    ASSERT_EQ(CrashWithWindow(true), SIGSEGV);
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], names[0] + ".bmp");
    std::ifstream in(records + "/" + names[1], std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 14-byte file header and 40-byte info header must be present before the fixed offsets
    // below are read.
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(Read32(bmp, 2), bmp.size());
    EXPECT_EQ(Read32(bmp, 10), 54u);
    EXPECT_EQ(Read32(bmp, 18), uint32_t(kWidth));
    EXPECT_EQ(Read32(bmp, 22), uint32_t(kHeight));
    EXPECT_EQ(bmp[28], 24);
    // The middle pixel is the window's red (blue, green, red in the file).
    const size_t row = (kWidth * 3 + 3) & ~3u;
    // With 360-byte rows this is 54 + 360 * 40 + 3 * 60 = 14634.
    const size_t at = 54 + row * (kHeight / 2) + 3 * (kWidth / 2);
    ASSERT_LT(at + 2, bmp.size());
    EXPECT_EQ(uint8_t(bmp[at]), 0);
    EXPECT_EQ(uint8_t(bmp[at + 1]), 0);
    EXPECT_EQ(uint8_t(bmp[at + 2]), 255);

    // A process without a window leaves the record alone.
    for (const std::string& name : names)
        std::remove((records + "/" + name).c_str());
    // Both earlier files were removed, so the count below covers this crash alone.
    ASSERT_EQ(CrashWithWindow(false), SIGSEGV);
    names = Names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(names[0].find(".crash"), std::string::npos);
}

} // namespace CrashPictureTest
