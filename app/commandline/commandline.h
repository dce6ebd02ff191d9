// The viewer's command line, read once into one typed request
// (ParseViewRequest). Each argument is sorted into a switch or a path as it
// is read: an argument starting with '-' is a switch, and one starting with
// '/' is a switch only when it holds no other '/' and names nothing that
// exists, so that absolute paths stay paths; after "--" every argument is a
// path. "--help" (or "-h") asks for the usage and "--print" stands for "/p".
// The request holds one mode, every path argument (the first as the path,
// the second also as the PDF file of /pdf or the target of /images) and the
// print and picture settings.
#pragma once

#include "frame/core/framecmdline.h"

#include <string>
#include <vector>

// What the command line asks the program to do.
enum class ZorRequestMode
{
    Open,         // open and show the path (the default)
    Print,        // print the path and end
    OpenDialog,   // ask for the files to open
    AutoPlay,     // show the path; with autoPlay the show plays at once
    ExportImages, // write each slide as a picture and end
};

// What a print from the command line prints (ZorViewRequest::printKind).
enum ZorCommandLinePrintKind : int
{
    kCommandLinePrintSlides = 1,
    kCommandLinePrintHandouts = 2,
    // Handouts with lines for notes beside the slides.
    kCommandLinePrintHandoutsWithNoteLines = 3,
    kCommandLinePrintNotes = 4,
    kCommandLinePrintOutline = 5,
};

// The colour of a print from the command line (ZorViewRequest::printModeCode).
enum ZorCommandLinePrintColor : int
{
    kCommandLinePrintInColor = 1,
    kCommandLinePrintInGray = 2,
    kCommandLinePrintInBlackWhite = 3,
};

struct ZorViewRequest
{
    enum class Result
    {
        Run,           // start the program
        Help,          // print the usage and end
        Usage,         // a long option the program does not know: print the usage and fail
        UnclosedQuote, // a path argument opens a double quote and never closes it
    };
    Result result = Result::Run;
    std::string unknownSwitch;
    // The first switch that neither the program's options nor the frame
    // library's switches know (it is ignored), as given: "/x".
    std::string ignoredSwitch;
    ZorRequestMode mode = ZorRequestMode::Open;
    // The first path argument.
    std::u16string path;
    // Every path argument in the order given (the first is path): the files
    // to open and show, each of which the shell expands.
    std::vector<std::u16string> paths;
    // The second path: the PDF file of "/pdf", the target of "/images".
    std::u16string output;
    // "/pdf": the print goes into the PDF file output names.
    bool toPdf = false;
    bool autoPlay = false;
    // A ZorCommandLinePrintKind.
    int printKind = kCommandLinePrintSlides;
    // 1 to 6 for 1, 2, 3, 4, 6 and 9 slides per page.
    int handoutCode = 1;
    // A ZorCommandLinePrintColor.
    int printModeCode = kCommandLinePrintInColor;
    // The "-iWIDTH" picture width: 0 to 5 for 640, 800, 1024, 1152, 1280
    // and 1600 pixels; 1 by default, -1 for a width that is none of them.
    int imageSizeCode = 1;
};

// Reads argv (index 0 is the program) into the request.
ZorViewRequest ParseViewRequest(int argc, const char* const* argv);

// The arguments as the frame library's generic parse reads them, each
// sorted into a switch or a path by the rule above ("--print" is "/p"; "--"
// and the other long options are left out).
std::vector<QelArgument> ViewerArguments(int argc, const char* const* argv);
// Whether a switch (the text after '-' or '/') is one of the program's print
// and picture options, which the generic parse leaves to the program.
bool IsViewerOptionSwitch(const std::u16string& text);

// The usage text, ending in a newline.
std::string ZorCommandLineUsage(const char* program);

// "1" 1, "2" 2, "3" 3, "4" 4, "6" 5, "9" 6; anything else 1.
int HandoutCodeFromText(const std::u16string& text);
// "1", "2", "3" as they are; anything else 1.
int ColorModeCodeFromText(const std::u16string& text);
// "640" 0, "800" 1, "1024" 2, "1152" 3, "1280" 4, "1600" 5; anything else -1.
int ImageSizeCodeFromText(const std::u16string& text);
