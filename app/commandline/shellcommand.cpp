#include "app/commandline/shellcommand.h"

#include "app/commandline/commandline.h"
#include "app/files/docload.h"
#include "app/files/slideimages.h"
#include "app/settings/viewerservices.h"
#include "app/window/viewerframe.h"
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/viewerhost.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "editing/marker/marker.h"
#include "formats/marker/izorprintproperty.h"
#include "foundation/file/filenames.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/qelassert.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "print/core/printercache.h"
#include "print/job/printjob.h"
#include "print/job/printservice.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorShellCommandImpl {

constexpr UINT kExpandFailedText = 4004;
constexpr UINT kPictureBaseNameText = 223;
constexpr UINT kEmptyFolderText = 364;
constexpr UINT kNoMatchText = 365;
constexpr UINT kEmptyListText = 366;
constexpr size_t kMaxLine = 259;

std::string Narrow(const std::u16string& text)
{
    return QelUtf16ToUtf8(text);
}

std::u16string Wide(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

// Whether the export writes pictures of this extension.
bool IsPictureExtension(const std::u16string& extension)
{
    std::u16string lower = extension;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    for (const char16_t* known : {u"bmp", u"jpg", u"jpeg", u"png", u"gif", u"tif", u"tiff"})
        if (lower == known) return true;
    return false;
}

// The folder part of a path: up to and including its last separator.
std::u16string FolderPart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// The path made absolute against the folder (which ends with '/'); an
// absolute path, or one without a folder to go by, stays as it is.
std::u16string AbsoluteIn(const std::u16string& path, const std::u16string& folder)
{
    if (path.empty() || path[0] == u'/' || folder.empty()) return path;
    return folder + path;
}

bool IsFolder(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPlainFile(const std::string& path)
{
    struct stat st
    {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Whether the name holds a pattern's characters ("*", "?" or "[").
bool IsPattern(const std::u16string& path)
{
    return path.find_first_of(u"*?[") != std::u16string::npos;
}

// The full form of a local path; other addresses stay as they are.
std::u16string FullPath(const std::u16string& path)
{
    const std::string narrow = Narrow(path);
    if (narrow.find("://") != std::string::npos) return path.substr(0, 260);
    if (char* real = realpath(narrow.c_str(), nullptr)) {
        std::u16string full = Wide(real);
        std::free(real);
        return full;
    }
    if (!narrow.empty() && narrow[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return Wide(std::string(cwd) + "/" + narrow);
}

IQelActionManager* Manager()
{
    return GetAppActionManager();
}

IZorMarker* MainMarker()
{
    CZorViewerFrame* frame = GetMainFrame();
    IZorDocTemplate* t = frame ? frame->GetFrameFace()->GetDocTemplate() : nullptr;
    return t ? t->GetMarker() : nullptr;
}

// Takes a command's action for the main frame's document and hands it back.
class ActionHold
{
public:
    explicit ActionHold(UINT id)
    {
        m_manager = Manager();
        IZorMarker* marker = MainMarker();
        if (!m_manager || !marker || !GetMainFrame()->GetCurrentDocument()) return;
        const QelCommandRecord record{id, marker};
        m_action = m_manager->GetAction(&record);
    }
    ~ActionHold()
    {
        if (m_action) m_manager->ReleaseAction(m_action);
    }
    ActionHold(const ActionHold&) = delete;
    ActionHold& operator=(const ActionHold&) = delete;
    IQelAction* Get() const { return m_action; }

private:
    IQelActionManager* m_manager = nullptr;
    IQelAction* m_action = nullptr;
};

} // namespace ZorShellCommandImpl

bool CZorViewerShellCommand::HasPresentationExtension(const std::u16string& name)
{
    const std::u16string ext = LowerPathExtension(std::u16string_view(name));
    for (const char16_t* known :
         {u"tolv", u"kxp", u"pptx", u"vqt", u"ppt", u"odp", u"slide", u"vmtp", u"potx", u"ppsx", u"pps"})
        if (ext == known) return true;
    return false;
}

bool CZorViewerShellCommand::ExpandArgument(const std::u16string& path)
{
    m_paths.clear();
    return AddArgument(path);
}

bool CZorViewerShellCommand::AddArgument(const std::u16string& path)
{
    const std::u16string full = ZorShellCommandImpl::FullPath(path);
    errno = 0;
    if (ExpandPath(full)) return true;
    // A list that cannot be read (or a folder that cannot be entered) is
    // named with the system's reason.
    const int error = errno ? errno : ENOENT;
    CQelStringW format, text;
    format.LoadShortString(QelGetProgramInstance(), ZorShellCommandImpl::kExpandFailedText);
    const std::u16string reason = QelUtf8ToUtf16(std::strerror(error));
    text.Format(format.GetString(), full.c_str(), reason.c_str());
    QelMessageBox(nullptr, text.GetString(), nullptr, MB_OK | MB_ICONERROR);
    return false;
}

bool CZorViewerShellCommand::ExpandPath(const std::u16string& path)
{
    using namespace ZorShellCommandImpl;
    const std::u16string ext = LowerPathExtension(std::u16string_view(path));
    const std::string narrow = Narrow(path);
    // A folder gives the presentations in it, whatever its name.
    if (IsFolder(narrow)) return ExpandFolder(path);
    if (ext == u"txt") return ReadListFile(path);
    // A file named as it stands is opened by what it holds, whatever its
    // extension (the open road tells a presentation from anything else);
    // so is a name without a pattern's characters, which the open road
    // names as missing when it is not there. Only a pattern is matched,
    // and only the presentations it matches are taken.
    if (!IsPattern(path) || IsPlainFile(narrow)) {
        m_paths.push_back(path);
        return true;
    }
    AddMatchingFiles(path);
    return true;
}

bool CZorViewerShellCommand::ExpandFolder(const std::u16string& folder)
{
    const std::string narrow = ZorShellCommandImpl::Narrow(folder);
    if (!ZorShellCommandImpl::IsFolder(narrow)) {
        if (!errno) errno = ENOTDIR;
        return false;
    }
    // A folder that cannot be entered or read (no right to) fails with the
    // system's reason in errno: its files cannot be listed, and it must not
    // seem to hold no presentation.
    if (faccessat(AT_FDCWD, narrow.c_str(), R_OK | X_OK, AT_EACCESS) != 0) return false;
    std::u16string pattern = folder;
    if (pattern.empty() || pattern.back() != u'/') pattern += u'/';
    AddMatchingFiles(pattern + u"*");
    return true;
}

void CZorViewerShellCommand::AddMatchingFiles(const std::u16string& pattern)
{
    using namespace ZorShellCommandImpl;
    glob_t found{};
    // Names are matched as the file system holds them; sorted.
    if (glob(Narrow(pattern).c_str(), 0, nullptr, &found) == 0) {
        const std::u16string folder = FolderPart(pattern);
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            const std::string match = found.gl_pathv[i];
            if (IsFolder(match)) continue;
            const size_t slash = match.find_last_of('/');
            const std::u16string name = Wide(slash == std::string::npos ? match : match.substr(slash + 1));
            if (name == u"." || name == u"..") continue;
            if (HasPresentationExtension(name)) m_paths.push_back(folder + name);
        }
    }
    globfree(&found);
}

bool CZorViewerShellCommand::ReadListFile(const std::u16string& path)
{
    using namespace ZorShellCommandImpl;
    FILE* f = std::fopen(Narrow(path).c_str(), "rb");
    if (!f) return false;
    // A relative entry names a file beside the list.
    const std::u16string listFolder = FolderPart(path);
    const int b0 = std::fgetc(f);
    const int b1 = std::fgetc(f);
    if (b0 == 0xFF && b1 == 0xFE) {
        // UTF-16 lines: up to a line feed, a carriage return before it
        // dropped; an empty line ends the list.
        std::u16string line;
        for (;;) {
            const int lo = std::fgetc(f);
            const int hi = lo == EOF ? EOF : std::fgetc(f);
            const bool end = lo == EOF || hi == EOF;
            const char16_t unit = end ? u'\n' : char16_t(lo | hi << 8);
            if (unit != u'\n') {
                line += unit;
                continue;
            }
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            if (line.empty()) break;
            m_paths.push_back(AbsoluteIn(line, listFolder));
            line.clear();
            if (end) break;
        }
        std::fclose(f);
        return true;
    }
    // Text in the system's code page: empty lines skipped; a line longer
    // than 259 characters ends the list.
    std::rewind(f);
    std::string line;
    int c = 0;
    bool tooLong = false;
    auto flush = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLine) {
            tooLong = true;
            return;
        }
        if (line.empty()) return;
        const int n = QelAnsiToUnicode(0, 0, line.data(), int(line.size()), nullptr, 0);
        if (n > 0) {
            std::u16string wide(size_t(n), u'\0');
            QelAnsiToUnicode(0, 0, line.data(), int(line.size()), wide.data(), n);
            m_paths.push_back(AbsoluteIn(wide, listFolder));
        }
        line.clear();
    };
    while (!tooLong && (c = std::fgetc(f)) != EOF) {
        if (c == '\n')
            flush();
        else
            line += char(c);
    }
    if (!tooLong) flush();
    std::fclose(f);
    return true;
}

int CZorViewerShellCommand::OpenPaths(const std::u16string& path, int autoPlay)
{
    return OpenPaths(std::vector<std::u16string>{path}, autoPlay);
}

int CZorViewerShellCommand::OpenPaths(const std::vector<std::u16string>& arguments, int autoPlay)
{
    using namespace ZorShellCommandImpl;
    // Every argument is expanded in turn (the shell hands a pattern it
    // expanded itself as one argument per file), and the lists follow one
    // another in the order given.
    std::vector<std::u16string> paths;
    for (const std::u16string& argument : arguments) {
        if (argument.empty()) continue;
        m_paths.clear();
        if (!AddArgument(argument)) continue;
        // An argument that names no presentation (a folder without one, a
        // pattern that matches none, an empty list) is named in a message:
        // nothing is passed over silently.
        if (m_paths.empty()) {
            const std::u16string full = FullPath(argument);
            const std::u16string ext = LowerPathExtension(std::u16string_view(full));
            CQelStringW format, text;
            format.LoadShortString(QelGetProgramInstance(), IsFolder(Narrow(full)) ? kEmptyFolderText
                                                            : ext == u"txt"        ? kEmptyListText
                                                                                   : kNoMatchText);
            text.Format(format.GetString(), full.c_str());
            QelMessageBox(nullptr, text.GetString(), nullptr, MB_OK | MB_ICONERROR);
            continue;
        }
        paths.insert(paths.end(), m_paths.begin(), m_paths.end());
    }
    m_paths = std::move(paths);
    if (m_paths.empty()) return 0;
    // The expansion made every entry absolute (each argument was resolved
    // first, and a list's entries against the list's folder): the documents
    // are opened by these paths, and the current folder is never changed.
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorViewerSetId::OpenDocuments));
    CQelParameterArrayPtr array;
    if (!set || !ParamCreateArray(set, ZorOpenDocumentsKey::Paths, int(m_paths.size()), array) || !array)
        return 0;
    for (size_t i = 0; i < m_paths.size(); ++i)
        if (!ParamArraySetString(array, int(i), m_paths[i].c_str())) return 0;
    return RunShows(set.Get(), autoPlay);
}

int CZorViewerShellCommand::RunShows(IQelParameterSet* documents, int autoPlay)
{
    // The run-shows command, for the main frame's current document.
    CZorViewerFrame* frame = GetMainFrame();
    if (!frame || !frame->GetCurrentDocument()) return 0;
    return RunShowsCommand(ZorShellCommandImpl::Manager(), ZorShellCommandImpl::MainMarker(), documents,
                           autoPlay);
}

int CZorViewerShellCommand::OpenWithDialog()
{
    // The open command asks for the files; the run-shows command plays them.
    ZorShellCommandImpl::ActionHold hold(kCmdOpenDocumentViewer);
    IQelAction* action = hold.Get();
    if (!action) return 0;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorViewerSetId::OpenDocuments));
    if (!set) return 0;
    if (action->Confirm(set.Get()) != 1) return 0;
    return RunShows(set.Get(), 0);
}

int CZorViewerShellCommand::PrintPath(const std::u16string& path, int printKind, int handoutCode,
                                      int printModeCode)
{
    return PrintPathTo(path, printKind, handoutCode, printModeCode, u"").Printed() ? 1 : 0;
}

CZorViewerShellCommand::PrintResult CZorViewerShellCommand::PrintPathTo(const std::u16string& path,
                                                                        int printKind, int handoutCode,
                                                                        int printModeCode,
                                                                        const std::u16string& pdfOutput)
{
    using namespace ZorShellCommandImpl;
    PrintResult result;
    struct stat st
    {};
    const std::string narrow = Narrow(path);
    if (path.empty() || stat(narrow.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return result;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorViewerSetId::PrintCommand));
    if (!set) return result;
    ParamSetString(set, ZorPrintCommandKey::Path, path.c_str());
    if (!pdfOutput.empty()) ParamSetString(set, ZorPrintCommandKey::Output, pdfOutput.c_str());
    // The handout codes 1 to 6 are the print kinds of 1 to 9 slides a page.
    int what = kPrintSlides, noteLines = 0;
    switch (printKind) {
    case kCommandLinePrintHandouts:
        what = handoutCode;
        break;
    case kCommandLinePrintHandoutsWithNoteLines:
        what = handoutCode;
        noteLines = 1;
        break;
    case kCommandLinePrintNotes:
        what = kPrintNotes;
        break;
    case kCommandLinePrintOutline:
        what = kPrintOutline;
        break;
    default:
        break;
    }
    static_assert(kPrintHandout1 == 1 && kPrintHandout9 == 6);
    ParamSetInt(set, ZorPrintCommandKey::PrintWhat, what, PARAM_UINT8);
    ParamSetInt(set, ZorPrintCommandKey::HandoutNoteLines, noteLines, PARAM_UINT8);
    ParamSetInt(set, ZorPrintCommandKey::ColorMode,
                printModeCode == kCommandLinePrintInColor  ? kPrintColor
                : printModeCode == kCommandLinePrintInGray ? kPrintGray
                                                           : kPrintBlackWhite,
                PARAM_UINT8);
    ActionHold hold(kCmdPrintCommandViewer);
    IQelAction* action = hold.Get();
    if (!action) return result;
    // The command answers whether the document printed and leaves how its
    // job ended on the set; a command that did not get to a job leaves
    // nothing there (not started).
    const int printed = action->Execute(set.Get());
    result.ran = true;
    result.outcome = PrintJobOutcome(ParamGetInt(set, ZorPrintCommandKey::Outcome));
    QEL_ASSERT((printed != 0) == (result.outcome == kPrintDelivered));
    return result;
}

namespace ZorShellCommandImpl {

// Why the presentation of a command-line print cannot be printed, or empty
// when it is a file that can be tried.
std::string PrintInputProblem(const std::u16string& path)
{
    if (path.empty()) return "the presentation to print is missing from the command line";
    const std::string narrow = Narrow(path);
    struct stat st
    {};
    if (stat(narrow.c_str(), &st) != 0) {
        const int error = errno;
        return narrow + " cannot be printed: " +
               (error == ENOENT ? std::string("there is no such file") : std::strerror(error));
    }
    if (S_ISDIR(st.st_mode)) return narrow + " is a folder, not a presentation: nothing was printed";
    if (!S_ISREG(st.st_mode)) return narrow + " is not a file: nothing was printed";
    return {};
}

// Why the PDF file of "/pdf" cannot be written, or empty when it can be
// tried.
std::string PdfOutputProblem(const std::u16string& output)
{
    const std::string full = Narrow(FullPath(output));
    const std::string problem = QelFileWriteProblem(full);
    return problem.empty() ? problem : "the PDF file " + full + " cannot be written: " + problem;
}

// Progress of the picture export on standard error, one line per slide.
class ConsoleExportProgress final : public ProgressSink
{
public:
    explicit ConsoleExportProgress(int slides) : m_slides(slides) {}
    void SetProgress(int position, int range, const WCHAR* text) override
    {
        // The export reports 10 at its start and 90 * k / n + 10 after slide
        // k, each with its text; the end and a failure come without text.
        if (!text || range != 100 || position <= 10 || m_slides <= 0 || m_done >= m_slides) return;
        ++m_done;
        std::fprintf(stderr, "slide %d of %d\n", m_done, m_slides);
    }

private:
    int m_slides;
    int m_done = 0;
};

// Why the pictures cannot go into the folder (made when it is missing), or
// empty when they can be tried.
std::string PictureFolderProblem(const std::string& folder)
{
    struct stat st
    {};
    if (stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return "the folder " + folder + " cannot be made: a file of that name is there";
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            return "no pictures can be written into " + folder + ": " + std::strerror(errno);
        return {};
    }
    const size_t slash = folder.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : folder.substr(0, slash);
    if (stat(parent.c_str(), &st) != 0)
        return "the folder " + folder + " cannot be made: " + QelMissingFolderReason(parent, errno);
    if (!S_ISDIR(st.st_mode))
        return "the folder " + folder + " cannot be made: " + parent + " is not a folder";
    if (mkdir(folder.c_str(), 0777) != 0)
        return "the folder " + folder + " cannot be made: " + std::strerror(errno);
    return {};
}

} // namespace ZorShellCommandImpl

int CZorViewerShellCommand::ExportImages(const std::u16string& path, const std::u16string& target,
                                         int sizeCode)
{
    using namespace ZorShellCommandImpl;
    if (path.empty() || target.empty()) {
        std::fprintf(stderr, "/images needs the presentation and the target: /images FILE OUT/deck.png\n");
        return 0;
    }
    if (sizeCode < 0) {
        std::fprintf(stderr, "-i takes a picture width of 640, 800, 1024, 1152, 1280 or 1600\n");
        return 0;
    }
    IZorViewerEngine* engine = GetViewerEngine();
    if (!engine) return 0;
    const std::u16string full = FullPath(path);
    struct stat st
    {};
    if (stat(Narrow(full).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "%s cannot be read\n", Narrow(path).c_str());
        return 0;
    }
    IZorDocument* document = OpenNativeDocument(full.c_str(), u"");
    if (!document) return 0;
    const UINT slides = document->GetDocument()->GetSlideCount();
    if (slides == 0) {
        std::fprintf(stderr, "no pictures were written from %s: the presentation has no slides\n",
                     Narrow(path).c_str());
        document->Release();
        return 0;
    }
    int done = 0;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(0));
    CQelParameterArrayPtr indexes;
    if (set && ParamCreateArray(set, ZorSlideImageKey::Slides, int(slides), indexes) && indexes) {
        for (UINT i = 0; i < slides; ++i)
            (void)ParamArraySetInt(indexes, int(i), LONG(i), PARAM_INT32);
        // A relative target is taken from the current folder.
        const std::string narrowTarget = Narrow(target);
        std::u16string where = target;
        char cwd[PATH_MAX];
        if (narrowTarget[0] != '/' && getcwd(cwd, sizeof cwd))
            where = Wide(std::string(cwd) + "/" + narrowTarget);
        // The pictures go into the folder the target names without its
        // extension (out/deck.png: out/deck/Slide1.png ...), a deck of one
        // slide too, which the export would write as the target file itself.
        const std::u16string extension = PathExtension(std::u16string_view(where));
        const std::string folder = extension.empty()
                                       ? narrowTarget
                                       : narrowTarget.substr(0, narrowTarget.size() - extension.size() - 1);
        // The folder is made here, so that what stands in the way is said
        // with its reason (a missing parent, a read-only file system).
        if (IsPictureExtension(extension)) {
            const std::u16string whereFolder = where.substr(0, where.size() - extension.size() - 1);
            const std::string problem = PictureFolderProblem(Narrow(whereFolder));
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                document->Release();
                return 0;
            }
        }
        if (slides == 1 && IsPictureExtension(extension)) {
            const std::u16string whereFolder = where.substr(0, where.size() - extension.size() - 1);
            CQelStringW base;
            base.LoadShortString(QelGetProgramInstance(), kPictureBaseNameText);
            where = whereFolder + u"/" + std::u16string(base.GetString(), size_t(base.GetLength())) + u"1." +
                    extension;
        }
        ParamSetString(set, ZorSlideImageKey::Target, where.c_str());
        ParamSetInt(set, ZorSlideImageKey::PixelSize, sizeCode, PARAM_INT32);
        ParamSetInt(set, ZorSlideImageKey::ClosingMessage, 0, PARAM_INT32);
        ConsoleExportProgress progress(slides > 5 ? int(slides) : 0);
        IZorViewerSite* site = GetViewerSite();
        if (site) site->SetProgress(&progress);
        SlideImageExport report;
        const int ran = engine->ExportSlideImages(document, set.Get(), &report);
        if (site) site->SetProgress(nullptr);
        done = ran && report.skipped == 0 && !report.written.empty();
        if (!ran)
            std::fprintf(stderr,
                         "no pictures were written to %s (a target extension of .png, .jpg, .bmp, .gif "
                         "or .tif is needed, and a folder that can be made)\n",
                         narrowTarget.c_str());
        else if (!done)
            std::fprintf(stderr, "%d of %u slide%s could not be written to %s\n", report.skipped, slides,
                         slides == 1 ? "" : "s", folder.c_str());
        else
            std::fprintf(stderr, "%zu slide%s written to %s\n", report.written.size(),
                         report.written.size() == 1 ? "" : "s", folder.c_str());
    }
    document->Release();
    return done;
}

namespace ZorShellCommandImpl {

// The path arguments past the ones the switch takes are named on standard
// error: nothing named is passed over in silence.
void SayUnusedPaths(const ZorViewRequest& request, size_t taken, const char* takes)
{
    for (size_t i = taken; i < request.paths.size(); ++i)
        std::fprintf(stderr, "%s was not used: %s\n", QelUtf16ToUtf8(request.paths[i]).c_str(), takes);
}

} // namespace ZorShellCommandImpl

int DispatchViewRequest(const ZorViewRequest& request)
{
    CZorViewerShellCommand shell;
    const std::u16string& path = request.path;
    // Every file named is opened: a pattern the shell expanded gives one
    // argument per file.
    const std::vector<std::u16string> paths =
        request.paths.empty() ? std::vector<std::u16string>{path} : request.paths;
    switch (request.mode) {
    case ZorRequestMode::Open:
        if (const int result = shell.OpenPaths(paths, 0)) return result;
        return shell.OpenWithDialog();
    case ZorRequestMode::Print: {
        if (request.toPdf)
            ZorShellCommandImpl::SayUnusedPaths(request, 2, "/pdf prints one presentation into one PDF file");
        else
            ZorShellCommandImpl::SayUnusedPaths(request, 1, "/print prints one presentation");
        // "/pdf" names the file to print into: the PDF file printer becomes
        // the current printer for the job.
        const bool toPdf = request.toPdf && !request.output.empty();
        if (request.toPdf && request.output.empty()) {
            // "/pdf FILE" without the PDF file: nothing goes to a printer.
            std::fprintf(stderr, "/pdf needs the PDF file to write: /pdf FILE OUT.pdf\n");
            if (IZorViewerProgram* app = GetViewerProgram()) app->SetExitStatus(1);
            return 0;
        }
        // What is plainly wrong is said before the job, with the reason.
        std::string problem = ZorShellCommandImpl::PrintInputProblem(path);
        if (problem.empty() && toPdf) problem = ZorShellCommandImpl::PdfOutputProblem(request.output);
        if (problem.empty() && !toPdf) {
            // "/print" goes to the system's default printer: without one
            // there is nothing to choose from here.
            if (!GetCurrentPrinter())
                problem = ZorShellCommandImpl::Narrow(path) +
                          " cannot be printed: no printer is set up on this system (/pdf FILE OUT.pdf prints "
                          "into a PDF file)";
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            if (IZorViewerProgram* app = GetViewerProgram()) app->SetExitStatus(1);
            return 0;
        }
        // The PDF file is named to the job itself: the current printer is not
        // changed, and none is looked up (a job printed into a file never asks
        // the print system). Only a job that delivered its pages counts as
        // printed: one that printed no page has failed.
        const CZorViewerShellCommand::PrintResult result =
            shell.PrintPathTo(path, request.printKind, request.handoutCode, request.printModeCode,
                              toPdf ? ZorShellCommandImpl::FullPath(request.output) : std::u16string());
        const bool ran = result.ran;
        const PrintJobOutcome outcome = result.outcome;
        const bool printed = result.Printed();
        // The print road always ends the program; its status tells how the
        // print went.
        if (!printed) {
            if (ran && toPdf && outcome == kPrintNotDelivered)
                std::fprintf(stderr,
                             "the pages of %s were printed, but the PDF file %s could not be written\n",
                             QelUtf16ToUtf8(path).c_str(),
                             QelUtf16ToUtf8(ZorShellCommandImpl::FullPath(request.output)).c_str());
            else if (outcome == kPrintNoSlides)
                std::fprintf(stderr, "%s cannot be printed: the presentation has no slides\n",
                             QelUtf16ToUtf8(path).c_str());
            else
                std::fprintf(stderr, "%s could not be printed\n", QelUtf16ToUtf8(path).c_str());
        }
        if (IZorViewerProgram* app = GetViewerProgram()) app->SetExitStatus(printed ? 0 : 1);
        return 0;
    }
    case ZorRequestMode::AutoPlay: {
        // Nothing shown ends the program: its status says it failed.
        if (path.empty()) std::fprintf(stderr, "/l needs the presentation to show: /l FILE\n");
        const int shown = shell.OpenPaths(paths, request.autoPlay ? 1 : 0);
        if (!shown)
            if (IZorViewerProgram* app = GetViewerProgram()) app->SetExitStatus(1);
        return shown;
    }
    case ZorRequestMode::ExportImages: {
        // Like printing, the export ends the program; its status tells
        // whether every slide was written.
        ZorShellCommandImpl::SayUnusedPaths(request, 2, "/images writes the slides of one presentation");
        const int done = shell.ExportImages(path, request.output, request.imageSizeCode);
        if (IZorViewerProgram* app = GetViewerProgram()) app->SetExitStatus(done ? 0 : 1);
        return 0;
    }
    case ZorRequestMode::OpenDialog:
        ZorShellCommandImpl::SayUnusedPaths(request, 0, "/pt asks for the files to open");
        break;
    }
    return shell.OpenWithDialog();
}
