/*
 * Reads argv into a typed request, and separately into the tagged argument list for the frame
 * library's parse. Both passes take "--" and the long options first, then sort what is left into
 * switches and paths. Dash switches go to ReadOptionSwitch() and slash switches to
 * ReadModeSwitch(), so the same letter can mean different things: "-p+6" sets a handout layout,
 * "/p" sets the print mode. A later switch overwrites the setting of an earlier one. Slash words
 * are looked up on disk, so the same command line can be sorted differently on another system.
 */
#include "app/commandline/commandline.h"

#include "platform/base/convert.h"

#include <cstring>
#include <sys/stat.h>

namespace ZorCommandLineImpl {

bool Exists(const char* path)
{
    struct stat st
    {};
    // Any failure of stat() counts as absent, including a link whose target is gone.
    return stat(path, &st) == 0;
}

// A slash argument is a switch when it is one word ("/print", "/l") that
// names nothing on disk.
bool IsSlashSwitch(const char* arg)
{
    // The disk is asked last, only for a single word. "/home/me/deck.pptx" is ruled out by its
    // second slash, while "/tmp" is a path only because it exists. A lone "/" is a path.
    return arg[0] == '/' && arg[1] != 0 && std::strchr(arg + 1, '/') == nullptr && !Exists(arg);
}

bool StartsWith(const std::u16string& text, const char16_t* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned. Case matters, which is why callers test both cases where they accept both.
    return text.rfind(prefix, 0) == 0;
}

} // namespace ZorCommandLineImpl

namespace ZorCommandLineImpl {

// A mode switch ("/o", "/l", "/pt", "/images", "/p...", "/pdf"); the last one
// given wins. False for another switch, which changes nothing.
bool ReadModeSwitch(const std::u16string& s, ZorViewRequest& request)
{
    // Only the beginning is compared for "o", "l" and "p", so "/open" works like "/o". "pt" has to
    // be tested before the "p" prefix, which would otherwise turn it into a print.
    if (StartsWith(s, u"o") || StartsWith(s, u"O"))
        request.mode = ZorRequestMode::Open;
    else if (StartsWith(s, u"l") || StartsWith(s, u"L"))
        request.mode = ZorRequestMode::AutoPlay;
    else if (s == u"pt")
        request.mode = ZorRequestMode::OpenDialog;
    else if (s == u"images")
        request.mode = ZorRequestMode::ExportImages;
    else if (StartsWith(s, u"p"))
        request.mode = ZorRequestMode::Print;
    else
        return false;
    // Set anew by every recognised mode switch, so "/pdf" followed by "/print" goes back to the
    // printer. An unknown switch has already returned and leaves it alone.
    request.toPdf = s == u"pdf";
    return true;
}

// An option switch: the print settings, the picture width and -AutoPlay.
// False for another switch, which changes nothing.
bool ReadOptionSwitch(const std::u16string& s, ZorViewRequest& request)
{
    // The order of the tests matters: "pn" must come before "p", which would match it too. Most
    // tests look at the first letters only, so longer words with the same beginning are accepted
    // as well.
    if (s == u"AutoPlay") {
        request.autoPlay = true;
    } else if (StartsWith(s, u"s") || StartsWith(s, u"S")) {
        request.printKind = kCommandLinePrintSlides;
    } else if (StartsWith(s, u"pn") || StartsWith(s, u"PN")) {
        // For "-pn+6" the text after the plus is "6", which gives handout code 5. Without the plus
        // nothing is set, yet the switch still counts as known and is not reported as ignored.
        if (s.size() > 2 && s[2] == u'+') {
            request.printKind = kCommandLinePrintHandoutsWithNoteLines;
            request.handoutCode = HandoutCodeFromText(s.substr(3));
        }
    } else if (StartsWith(s, u"p") || StartsWith(s, u"P")) {
        if (s.size() > 1 && s[1] == u'+') {
            request.printKind = kCommandLinePrintHandouts;
            request.handoutCode = HandoutCodeFromText(s.substr(2));
        }
    } else if (StartsWith(s, u"n") || StartsWith(s, u"N")) {
        request.printKind = kCommandLinePrintNotes;
    } else if (StartsWith(s, u"m") || StartsWith(s, u"M")) {
        request.printKind = kCommandLinePrintOutline;
    } else if (StartsWith(s, u"c") || StartsWith(s, u"C")) {
        // A bare "-c" passes an empty text, which gives colour mode 1.
        request.printModeCode = ColorModeCodeFromText(s.substr(1));
    } else if (s.size() > 1 && s[0] == u'i' && s[1] >= u'0' && s[1] <= u'9') {
        // "-i1024" passes "1024" and gives code 2. The digit is required, so "-images" is not
        // taken for a width.
        request.imageSizeCode = ImageSizeCodeFromText(s.substr(1));
    } else {
        return false;
    }
    return true;
}

// A path argument: the first is the path, the second the output, and every
// one is listed (a quoted one loses its quotes). False for a quote that is
// not closed.
bool ReadPath(const std::u16string& arg, ZorViewRequest& request)
{
    std::u16string path = arg;
    // Only the text between the first two quotes is kept. For "a b.pptx" in quotes the marks are
    // at 0 and 9, so 8 characters are taken from position 1.
    if (const size_t open = arg.find(u'"'); open != std::u16string::npos) {
        const size_t close = arg.find(u'"', open + 1);
        // Leaves before anything is stored, so a broken argument does not take the place of the
        // first or second path.
        if (close == std::u16string::npos) return false;
        path = arg.substr(open + 1, close - open - 1);
    }
    // The size of the list decides the place, not only the empty text: after an empty first
    // argument the path stays empty and the next one becomes the output.
    if (request.path.empty() && request.paths.empty())
        request.path = path;
    else if (request.output.empty() && request.paths.size() == 1)
        request.output = arg;
    request.paths.push_back(path);
    return true;
}

} // namespace ZorCommandLineImpl

ZorViewRequest ParseViewRequest(int argc, const char* const* argv)
{
    using namespace ZorCommandLineImpl;
    ZorViewRequest request;
    bool switches = true;
    // A null argv gives the default request: open, with no path.
    for (int i = 1; i < argc && argv; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        if (switches && std::strcmp(arg, "--") == 0) {
            // The marker itself is dropped. A second "--" is then an ordinary path.
            switches = false;
            continue;
        }
        // Must come before the option test, which would treat "-h" as an unknown switch. Returning
        // here also replaces a Usage or UnclosedQuote result from an earlier argument.
        if (switches && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            request.result = ZorViewRequest::Result::Help;
            return request;
        }
        if (switches && std::strcmp(arg, "--print") == 0) {
            ReadModeSwitch(u"p", request);
            continue;
        }
        if (switches && arg[0] == '-' && arg[1] == '-') {
            if (request.unknownSwitch.empty()) request.unknownSwitch = arg;
            request.result = ZorViewRequest::Result::Usage;
            // Reading goes on, so that a later "--help" can still turn the result into Help.
            continue;
        }
        const std::u16string text = QelUtf8ToUtf16(arg);
        const bool option = switches && arg[0] == '-' && arg[1] != 0;
        if (option || (switches && IsSlashSwitch(arg))) {
            const bool known =
                option ? ReadOptionSwitch(text.substr(1), request) : ReadModeSwitch(text.substr(1), request);
            // A switch is noted as ignored only when the frame library does not know it either,
            // and only the first such switch is kept.
            if (!known && !IsFrameCommandLineSwitch(text.substr(1)) && request.ignoredSwitch.empty())
                request.ignoredSwitch = arg;
        } else if (!ReadPath(text, request) && request.result == ZorViewRequest::Result::Run) {
            // Set only while the result is still Run, so an unknown long option found earlier
            // keeps its Usage result. The path is read in either case, because ReadPath() is
            // called first in the condition.
            request.result = ZorViewRequest::Result::UnclosedQuote;
        }
    }
    return request;
}

std::vector<QelArgument> ViewerArguments(int argc, const char* const* argv)
{
    using namespace ZorCommandLineImpl;
    std::vector<QelArgument> arguments;
    // Index 0 is filled even without a program name, because the real arguments are expected from
    // index 1 on.
    arguments.push_back({QelUtf8ToUtf16(argc > 0 && argv && argv[0] ? argv[0] : ""), false});
    bool switches = true;
    for (int i = 1; i < argc && argv; ++i) {
        const char* arg = argv[i];
        if (!arg) continue;
        if (switches && std::strcmp(arg, "--") == 0) {
            switches = false;
            continue;
        }
        if (switches && std::strcmp(arg, "--print") == 0) {
            arguments.push_back({u"/p", true});
            continue;
        }
        // Other long options, "--help" among them, are dropped here; ParseViewRequest() handles
        // them.
        if (switches && arg[0] == '-' && arg[1] == '-') continue;
        // The same test as in ParseViewRequest(). Change both together, or the two passes will
        // disagree about what is a path.
        const bool isSwitch = switches && ((arg[0] == '-' && arg[1] != 0) || IsSlashSwitch(arg));
        arguments.push_back({QelUtf8ToUtf16(arg), isSwitch});
    }
    return arguments;
}

bool IsViewerOptionSwitch(const std::u16string& text)
{
    using ZorCommandLineImpl::StartsWith;
    if (text.empty()) return false;
    if (text == u"AutoPlay") return true;
    // For these letters the first one decides. A "p" counts only with its plus, so a plain "p" or
    // "print" is left to the generic parse, although ReadOptionSwitch() accepts it without effect.
    switch (text[0]) {
    case u's':
    case u'S':
    case u'n':
    case u'N':
    case u'm':
    case u'M':
    case u'c':
    case u'C':
        return true;
    case u'i':
        return text.size() > 1 && text[1] >= u'0' && text[1] <= u'9';
    default:
        return StartsWith(text, u"p+") || StartsWith(text, u"P+") || StartsWith(text, u"pn+") ||
               StartsWith(text, u"PN+");
    }
}

std::string ZorCommandLineUsage(const char* program)
{
    // A null and an empty program name both fall back to the fixed one. The numbers listed in the
    // text repeat what the conversion functions below accept, so they have to change together.
    const std::string name = program && *program ? program : "pellimore-viewer";
    return "usage: " + name +
           " [SWITCHES] [FILE...]\n"
           "\n"
           "Pellimore Viewer, a presentation viewer.\n"
           "\n"
           "Each FILE is a presentation (.pptx, .pptm, .ppsx, .potx, .thmx, .odp ...), a folder\n"
           "(its .pptx, .ppsx, .potx, .ppt, .pps, .odp, .tolv, .kxp, .vqt, .slide and .vmtp\n"
           "files), a .txt file listing one presentation per line, or a pattern with wildcards\n"
           "(quoted or expanded by the shell; it takes the same files as a folder). The\n"
           "presentations of every FILE open in the order given and play full screen at once,\n"
           "one after the other; the window shows the first behind the show, and Escape leaves\n"
           "the show for it. A file that cannot be opened is named in a message with the\n"
           "reason, and the others go on. When none opens, and without FILE, the program asks\n"
           "for files to open.\n"
           "\n"
           "  /o            open and play FILE... (the default)\n"
           "  /l            the same, without asking for other files when none opens;\n"
           "                with -AutoPlay, a document that fails ends the run\n"
           "  -AutoPlay     (with /l) every presentation opens, or the show does not start\n"
           "  /pt           ask for the files to open\n"
           "  /print FILE   print FILE on the current printer and end, with no window; works\n"
           "                without a display (also --print)\n"
           "  /pdf FILE OUT.pdf\n"
           "                print FILE into the PDF file OUT.pdf and end\n"
           "  -s            print slides (the default)    -n   print notes pages\n"
           "  -p+N          print handouts with N (1, 2, 3, 4, 6, 9) slides per page\n"
           "  -pn+N         the same, with lines for notes\n"
           "  -m            print the outline\n"
           "  -cN           colour mode: 1 colour, 2 grey, 3 black and white\n"
           "  /images FILE TARGET\n"
           "                write each slide of FILE as a picture and end; works without a\n"
           "                display. TARGET's extension (.png, .jpg, .bmp, .gif, .tif) gives\n"
           "                the kind, and the pictures go into the folder TARGET names\n"
           "                without it (out/deck.png: out/deck/Slide1.png ...)\n"
           "  -iWIDTH       picture width of /images: 640, 800 (the default), 1024, 1152,\n"
           "                1280 or 1600 pixels, for slides of 4:3 (others keep their shape)\n"
           "  --            every later argument is a file, even one starting with - or /\n"
           "  --help, -h    print this help and end\n"
           "\n"
           "A switch may start with '/' or '-' as shown. An argument starting with '/' is a\n"
           "switch only when it holds no other '/' and names no existing file or folder, so\n"
           "absolute paths such as /home/me/deck.pptx are always files.\n";
}

// The codes count the layouts, not the slides, so they part from the number after 4: "6" gives 5
// and "9" gives 6. The whole text must match, so "5" or "06" gives 1.
int HandoutCodeFromText(const std::u16string& text)
{
    if (text == u"1") return 1;
    if (text == u"2") return 2;
    if (text == u"3") return 3;
    if (text == u"4") return 4;
    if (text == u"6") return 5;
    if (text == u"9") return 6;
    return 1;
}

int ImageSizeCodeFromText(const std::u16string& text)
{
    // The position in this list is the code, so the order is fixed, and the loop's limit of 6 must
    // follow its length.
    static const char16_t* const kWidths[] = {u"640", u"800", u"1024", u"1152", u"1280", u"1600"};
    for (int i = 0; i < 6; ++i)
        if (text == kWidths[i]) return i;
    // Unlike the other two conversions this one has no default, which lets the picture export
    // refuse a wrong width with a message.
    return -1;
}

int ColorModeCodeFromText(const std::u16string& text)
{
    if (text == u"1") return 1;
    if (text == u"2") return 2;
    if (text == u"3") return 3;
    return 1;
}
