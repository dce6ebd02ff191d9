// deck-render: opens a presentation the way the viewer does (the filter
// manager detects the format and its importer reads the file) and prints
// every slide to a PDF, or draws each slide into a PNG file.
//
//   deck-render FILE --pdf OUT.pdf [--print WHAT] [--password-stdin]
//   deck-render FILE --png DIR [--scale S] [--password-stdin]
//
// The PDF is printed through the printing layer as the viewer prints to a
// PDF file, hidden slides included, without frames. WHAT is what each page
// shows: "slides" (the default: one slide per page, on pages the size of
// the slides), "notes" (one notes page per slide), "outline" (the text of
// the slides) or "handoutsN" (handouts of N = 1, 2, 3, 4, 6 or 9 slides per
// page, across the rows, without note lines); notes pages, the outline and
// handouts print on pages the size of the presentation's notes pages. PNG files are DIR/slide-001.png and on,
// 96 pixels per inch times the scale (0.1 to 8, default 1). An encrypted
// file's password is read from the first line of standard input with
// --password-stdin (never from the command line, where other users could see
// it).
//
// Progress goes to standard error, one line per slide on decks of more than
// a few slides. Exit status: 0 done, 1 wrong usage, 2 the file cannot be
// read, 3 not a presentation format this program reads, 4 a password is
// needed or is wrong, 5 the file could not be opened (it is damaged, too
// large, or its parts cannot be read), 6 the output could not be written,
// 7 the presentation has no slides (nothing is written), 8 the engines could
// not start (a service they need is missing; the message names it). Program
// data comes from $QEL_DATA_DIR, else the program's data folder.
#include "app/startup/engines.h"
#include "app/startup/headlessengine.h"
#include "document/operations/leaveprinteddocument.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/izorshape.h"
#include "editing/marker/marker.h"
#include "formats/engine/zorengine.h"
#include "formats/filter/builtinitems.h"
#include "formats/filter/filtermanager.h"
#include "formats/marker/izorprintproperty.h"
#include "foundation/print/printerinfo.h"
#include "foundation/string/qelstring.h"
#include "ooxml/filesource.h"
#include "ooxml/sdinfo.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/missingservice.h"
#include "platform/base/readfile.h"
#include "platform/print/printdc.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "print/core/printercache.h"
#include "print/job/printservice.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "tools/toolsupport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum ExitStatus : int
{
    kDone = 0,
    kUsage = 1,
    kUnreadable = 2,
    kUnsupported = 3,
    kPassword = 4,
    kOpenFailed = 5,
    kOutputFailed = 6,
    kNoSlides = 7,
    kNoEngines = 8,
};

// Decks with more slides than this report each one.
constexpr int kQuietSlides = 5;

const char* g_program = "deck-render";

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", g_program, message.c_str());
    return status;
}

int Usage(FILE* to = stderr)
{
    std::fprintf(to,
                 "usage: %s FILE --pdf OUT.pdf [--print slides|notes|outline|handoutsN] [--password-stdin]\n"
                 "       %s FILE --png DIR [--scale S] [--password-stdin]\n",
                 g_program, g_program);
    return kUsage;
}

struct Options
{
    std::string file;
    std::string pdf;
    std::string pngFolder;
    float scale = 1.0f;
    int printWhat = kPrintSlides;
    bool passwordFromStdin = false;
};

bool ParsePrintWhat(const std::string& text, int& printWhat)
{
    static const struct
    {
        const char* name;
        int value;
    } kKinds[] = {
        {"slides", kPrintSlides},      {"notes", kPrintNotes},        {"outline", kPrintOutline},
        {"handouts1", kPrintHandout1}, {"handouts2", kPrintHandout2}, {"handouts3", kPrintHandout3},
        {"handouts4", kPrintHandout4}, {"handouts6", kPrintHandout6}, {"handouts9", kPrintHandout9}};
    for (const auto& kind : kKinds)
        if (text == kind.name) {
            printWhat = kind.value;
            return true;
        }
    return false;
}

bool ParseScale(const char* text, float& scale)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !(value >= 0.1 && value <= 8.0)) return false;
    scale = float(value);
    return true;
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return !out.empty();
        };
        if (arg == "--pdf") {
            if (!value(options.pdf)) return false;
        } else if (arg == "--png") {
            if (!value(options.pngFolder)) return false;
        } else if (arg == "--scale") {
            if (i + 1 >= argc || !ParseScale(argv[++i], options.scale)) return false;
        } else if (arg == "--print") {
            std::string what;
            if (!value(what) || !ParsePrintWhat(what, options.printWhat)) return false;
        } else if (arg == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            return false;
        }
    }
    // Relative paths are taken from the current folder.
    options.file = QelTool::FromCurrentFolder(options.file);
    options.pdf = QelTool::FromCurrentFolder(options.pdf);
    options.pngFolder = QelTool::FromCurrentFolder(options.pngFolder);
    // Exactly one output.
    return !options.file.empty() && options.pdf.empty() != options.pngFolder.empty();
}

std::u16string Wide(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

// Progress lines of a print job on standard error.
class ConsolePanel final : public IZorPrintingPanel
{
public:
    void Ruzu() override {}
    void Update(int first, int last, int current) override
    {
        if (last - first + 1 > kQuietSlides)
            std::fprintf(stderr, "%s: printing page %d of %d\n", g_program, current - first + 1,
                         last - first + 1);
    }
    void Hide() override {}
};

// The names of the formats that hold presentations.
bool IsPresentationFormat(const WCHAR* name)
{
    for (int row : {kFilterVMTP, kFilterPPTX, kFilterPOTX, kFilterPPSX, kFilterODP}) {
        const BuiltInFilterRow& r = GetBuiltInFilterRow(row);
        CQelStringW text;
        if (r.nameId)
            text.LoadShortString(QelGetProgramInstance(), r.nameId);
        else
            text = r.name;
        if (!text.IsEmpty() && text.Compare(name) == 0) return true;
    }
    return false;
}

// The PDF file printer prints on paper the size of the slides, or of the
// notes pages for everything else.
void UsePageSizedPaper(CZorDocument& document, int printWhat)
{
    float width = 0.0f, height = 0.0f;
    if (printWhat == kPrintSlides)
        document.GetSlideSizeF(width, height);
    else
        document.GetNotesSizeF(width, height);
    PrinterInfo* printer = GetPrinterInfo(ZorPrinterCache(), kQelPdfPrinterName);
    DEVMODEW* settings = printer ? printer->GetDevMode() : nullptr;
    if (!settings || !(width > 0.0f) || !(height > 0.0f)) return;
    // Tenths of a millimetre, as the paper's portrait width and length.
    const auto tenths = [](float emu) { return SHORT(std::clamp(std::lround(emu / 3600.0), 1L, 32767L)); };
    settings->dmPaperSize = DMPAPER_USER;
    settings->dmPaperWidth = tenths(std::min(width, height));
    settings->dmPaperLength = tenths(std::max(width, height));
    settings->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    printer->SaveDevMode();
}

int WritePngs(CZorDocument& document, const Options& options)
{
    if (mkdir(options.pngFolder.c_str(), 0777) != 0 && errno != EEXIST)
        return Fail(kOutputFailed, "cannot make " + options.pngFolder + ": " + std::strerror(errno));
    // The drawing layer takes a relative file name as relative to the
    // program's folder: the pictures go where the command line means.
    std::string folder = options.pngFolder;
    if (folder[0] != '/') {
        char current[4096];
        if (!getcwd(current, sizeof current)) return Fail(kOutputFailed, "cannot tell the current folder");
        folder = std::string(current) + "/" + folder;
    }
    float width = 0.0f, height = 0.0f;
    document.GetSlideSizeF(width, height);
    const int count = int(document.GetSlideCount());
    for (int i = 0; i < count; ++i) {
        if (count > kQuietSlides)
            std::fprintf(stderr, "%s: drawing slide %d of %d\n", g_program, i + 1, count);
        const Qel::Memory::SharePtr<CZorSlidePage> slide = document.GetSlideAt(UINT(i));
        if (!slide.Get()) return Fail(kOpenFailed, "slide " + std::to_string(i + 1) + " is missing");
        slide->EnsureLoaded();
        // A picture of the slide, as the show and the program's /images draw
        // it: empty placeholders show no prompt.
        const SlidePicture picture =
            RenderSlideToImage(Qel::Shape::SizeF{width, height}, *slide, options.scale,
                               Qel::Type::Flag(0, kDrawRequestNoPrompt));
        char name[32];
        std::snprintf(name, sizeof name, "/slide-%03d.png", i + 1);
        const std::string path = folder + name;
        if (!picture.Get() ||
            !picture->GetImpl()->SaveToFile(CQelStringW(Wide(path).c_str()), Qel::Shape::kImagePng, 96.0f))
            return Fail(kOutputFailed, "cannot write " + path);
    }
    std::fprintf(stderr, "%s: %d slides drawn into %s\n", g_program, count, options.pngFolder.c_str());
    return kDone;
}

// What can be told before the engines start: the file can be read, holds a
// presentation format, and whether it is encrypted.
int Check(const Options& options, CZorFilterManager& filters, CZorFileSource& source, WCHAR (&format)[32],
          bool& encrypted)
{
    // The file is opened once: the detection, the probe and the import read
    // the same opened file.
    if (!source.Open()) {
        const int error = source.GetOpenError();
        return Fail(kUnreadable,
                    "cannot read " + options.file + ": " +
                        (error == EISDIR || error == EINVAL ? "not a file" : std::strerror(error)));
    }

    if (!filters.DetectFormatEx(source, format, 32) || !IsPresentationFormat(format)) {
        // The detection leaves the cause of a package it could not read.
        const DWORD cause = QelGetError();
        if (cause == sd::kSDDamagedPackage)
            return Fail(kOpenFailed, options.file + " is damaged and cannot be opened");
        if (cause == ERROR_FILE_TOO_LARGE)
            return Fail(kOpenFailed, options.file + " is too large to be opened");
        return Fail(kUnsupported, options.file + " is not a presentation this program reads");
    }

    sd::CSDInfo info;
    encrypted = GetSDDocInfo(source, &info) && info.encrypted;
    if (encrypted && !options.passwordFromStdin)
        return Fail(kPassword, options.file + " is protected with a password; give it on standard input "
                                              "with --password-stdin");
    return kDone;
}

int Run(const Options& options, CZorFilterManager& filters, CZorFileSource& source, const WCHAR* format,
        bool encrypted)
{
    const std::u16string path = Wide(options.file);
    if (encrypted) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::u16string password = Wide(line);
        filters.SetDocumentPassword(password.c_str());
        std::fill(line.begin(), line.end(), '\0');
    }

    CZorDocumentPtr document = CreateDocument();
    const size_t slash = options.file.find_last_of('/');
    document->SetName(
        Wide(slash == std::string::npos ? options.file : options.file.substr(slash + 1)).c_str());
    document->SetPath(path.c_str());
    // A PDF is printed from a document nothing else sees, changes or saves:
    // each slide can be let go once its pages are printed.
    document->SetPrintOnly(!options.pdf.empty());
    CZorMarker* marker = CZorMarker::Create(document.get()).release();
    const int imported = filters.ImportEx(marker, source, format, u"", 260);
    filters.SetDocumentPassword(nullptr);
    int status = kDone;
    if (!imported || !document->GetPresentation()) {
        status = encrypted ? Fail(kPassword,
                                  "the password is wrong, or " + options.file + " could not be decrypted")
                           : Fail(kOpenFailed, options.file + " could not be opened");
    } else if (document->GetSlideCount() == 0) {
        status = Fail(kNoSlides, options.file + " has no slides; nothing was written");
    } else {
        marker->AttachDocument(document.get());
        if (!options.pdf.empty()) {
            UsePageSizedPaper(*document, options.printWhat);
            if (IZorPdfProperty* pdf = marker->GetPdfProperty()) {
                pdf->SetFrameSlides(0);
                pdf->SetPrintWhat(options.printWhat);
                pdf->SetHandoutOrder(0);
                pdf->SetHandoutNoteLines(0);
            }
            SetPrintingPanelFactory([] { return std::make_unique<ConsolePanel>(); });
            if (!marker->PrintToPdfFile(Wide(options.pdf).c_str()))
                status = Fail(kOutputFailed, "cannot print " + options.file + " to " + options.pdf);
            else
                std::fprintf(stderr, "%s: %u slides printed to %s\n", g_program, document->GetSlideCount(),
                             options.pdf.c_str());
            SetPrintingPanelFactory(nullptr);
        } else {
            status = WritePngs(*document, options);
        }
    }
    marker->Release();
    if (status == kDone && !options.pdf.empty()) LeavePrintedDocumentToExit(std::move(document));
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (QelTool::AsksForHelp(argc, argv)) {
        Usage(stdout);
        return kDone;
    }
    Options options;
    if (!ParseArguments(argc, argv, options)) return Usage();

    QelUiSetHeadless(true);
    QelLoadProgramStringTable();
    CZorFilterManager filters;
    WCHAR format[32] = {};
    bool encrypted = false;
    const std::u16string path = Wide(options.file);
    CZorFileSource source(path.c_str());
    if (const int status = Check(options, filters, source, format, encrypted)) return status;

    // The engines start as the viewer starts them; without one of their
    // services every page would come out blank.
    if (!StartEngines()) {
        StopEngines();
        return Fail(kNoEngines, "cannot start: " + QelMissingServiceText(QelLastMissingService()));
    }
    CZorHeadlessEngine engine;
    SetZorEngine(&engine);
    const int status = Run(options, filters, source, format, encrypted);
    SetZorEngine(nullptr);
    // The engines and the caches of the drawing and font layers go before
    // exit, so that nothing is left behind.
    StopEngines();
    return status;
}
