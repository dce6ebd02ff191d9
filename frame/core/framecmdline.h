// The frame application's generic command line (the switches every program
// of the frame library knows), its crash filter and crash-recovery prompt.
// The program's own options are read by the program
// (app/commandline/commandline.h); the application object parses the
// generic record once at start-up and keeps it.
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <string>
#include <vector>

struct CQelFrameCommandLineInfo
{
    // 0 before a parse; 1 default, 2 print, 3 print to, 5 register,
    // 6 unregister, 7 embedding, 8 automation, 10 PDF.
    int mode = 0;
    // The first argument that is not a switch.
    std::u16string file;
    // Print to (mode 3): the three arguments after the file.
    std::u16string printer;
    std::u16string driver;
    std::u16string port;
    // PDF (mode 10): the argument after the file.
    std::u16string output;
    // The switches' flag bits: "n" clears bits 0 and 1, "r" sets bit 2, the
    // print switches clear bit 1, the server and PDF switches clear bit 1 and
    // set bit 0.
    DWORD flags = 2;
};

// One argument of the command line: its text and whether it is a switch
// (a switch starts with '-' or '/'; the program decides which arguments that
// start so are paths, as an absolute path starts with '/').
struct QelArgument
{
    std::u16string text;
    bool isSwitch = false;
};

// Offered each switch (the text after '-' or '/') first; true when the
// application takes it.
using FrameSwitchFilter = std::function<bool(const std::u16string& text)>;

// Whether a switch (the text after '-' or '/') is one the generic parse
// knows ("p", "Embedding" ...; compared with case).
bool IsFrameCommandLineSwitch(const std::u16string& text);

// Parses the arguments from index 1 on (index 0 is the program) into info.
void ParseFrameCommandLine(const std::vector<QelArgument>& arguments, CQelFrameCommandLineInfo& info,
                           const FrameSwitchFilter& filter = nullptr);

// Exception-filter answers.
constexpr int kFrameExceptionExecuteHandler = 1;
constexpr int kFrameExceptionContinueSearch = 0;
constexpr int kFrameExceptionContinueExecution = -1;

// The recovery decision after a crash: asks the user unless recovery is off
// or the user chose to keep recovering; answers the default or one of the
// codes above, and leaves the recovery mode the answer chose.
int SafeModePrompt(int defaultAnswer);
// The process's crash filter: usage record, dump and screenshot when the
// execute options ask for them, then the prompt.
int CrashExceptionFilter();
// The writer of the crash dump and screenshot (none by default); the name
// of the dump written, empty when none.
using FrameCrashDumpWriter = std::function<std::u16string()>;
void SetFrameCrashDumpWriter(FrameCrashDumpWriter writer);
