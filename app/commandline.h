// The viewer's command line. On Linux the arguments are first sorted into
// switches and paths (PrepareZorCommandLine): an argument starting with '-'
// is a switch, and one starting with '/' is a switch only when it holds no
// other '/' and names nothing that exists, so that absolute paths stay
// paths; after "--" every argument is a path. "--help" (or "-h") asks for
// the usage and "--print" stands for "/p". CZorViewerCommandParser then
// reads one mode, one path and the print settings from them.
#pragma once

#include "frame/core/framecmdline.h"

#include <string>
#include <vector>

struct ZorCommandLine
{
    enum class Result
    {
        Run,   // start the program
        Help,  // print the usage and end
        Usage, // a long option the program does not know: print the usage and fail
    };
    Result result = Result::Run;
    // Index 0 is the program.
    std::vector<QelArgument> arguments;
    std::string unknownSwitch;
};

ZorCommandLine PrepareZorCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline.
std::string ZorCommandLineUsage(const char* program);

class CZorViewerCommandParser
{
public:
    // Modes.
    static constexpr int kOpen = 0;
    static constexpr int kPrint = 1;
    static constexpr int kOpenDialog = 2;
    static constexpr int kAutoPlay = 3;
    // The result of Parse when a quoted argument is not closed.
    static constexpr int kUnclosedQuote = 4;
    static constexpr int kExportImages = 5;

    virtual ~CZorViewerCommandParser() = default;
    // 0 on success, kUnclosedQuote for a path argument that opens a double
    // quote and never closes it. Arguments from index 1 on.
    virtual int Parse(const std::vector<QelArgument>& arguments);
    virtual const std::u16string& GetPath() const { return m_path; }
    virtual int GetMode() const { return m_mode; }
    // 1 slides, 2 handouts, 3 handouts with the handout flag, 4 notes pages,
    // 5 outline.
    virtual int GetPrintKind() const { return m_printKind; }
    // 1 to 6 for 1, 2, 3, 4, 6 and 9 slides per page.
    virtual int GetHandoutCode() const { return m_handoutCode; }
    virtual int GetPrintModeCode() const { return m_printModeCode; }
    // Of "/images FILE TARGET": the target, and the pixel size code of the
    // "-iWIDTH" switch (0 to 5 for 640, 800, 1024, 1152, 1280 and 1600
    // pixels; 1 by default, -1 for a width that is none of them).
    const std::u16string& GetOutput() const { return m_output; }
    int GetImageSizeCode() const { return m_imageSizeCode; }
    int autoPlay = 0;

private:
    std::u16string m_path;
    std::u16string m_output;
    int m_imageSizeCode = 1;
    int m_mode = kOpen;
    int m_printKind = 1;
    int m_handoutCode = 1;
    int m_printModeCode = 1;
};

// Whether a switch (the text after '-' or '/') is one of the viewer's own
// print and show options (-AutoPlay, -s, -p+N, -pn+N, -n, -m, -cN) or the
// picture size of an export (-iWIDTH), which the
// application takes before the frame library's generic parse sees them, so
// that they leave its mode alone ("/pdf -p+6 FILE OUT.pdf" stays a PDF
// print).
bool IsViewerOptionSwitch(const std::u16string& text);

// "1" 1, "2" 2, "3" 3, "4" 4, "6" 5, "9" 6; anything else 1.
int HandoutCodeFromText(const std::u16string& text);
// "1", "2", "3" as they are; anything else 1.
int ColorModeCodeFromText(const std::u16string& text);
// "640" 0, "800" 1, "1024" 2, "1152" 3, "1280" 4, "1600" 5; anything else -1.
int ImageSizeCodeFromText(const std::u16string& text);
