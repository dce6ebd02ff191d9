// The shell command: what the command line asks for. Each path argument is
// expanded into a list of presentation files, each resolved once to an
// absolute path (a folder gives the presentations in it, a .txt file is read
// as a list of paths, a pattern the presentations it matches, a file itself),
// which the run-shows command opens and plays full screen, or which are
// printed; without one the open-file dialog asks.
#pragma once

#include "foundation/print/printoutcome.h"
#include "platform/base/wintypes.h"

#include <string>
#include <vector>

struct IQelParameterSet;
struct ZorViewRequest;

class CZorViewerShellCommand
{
public:
    CZorViewerShellCommand() = default;
    virtual ~CZorViewerShellCommand() = default;

    // The run-shows command's result for the expanded arguments (their lists
    // one after the other); 0 on any earlier failure. An argument that cannot
    // be expanded or names no presentation is named in a message, and the
    // others go on.
    int OpenPaths(const std::u16string& path, int autoPlay);
    int OpenPaths(const std::vector<std::u16string>& arguments, int autoPlay);
    // The run-shows command's result for the open-documents set (12393) and
    // the automatic play; 0 without a main frame document or command.
    int RunShows(IQelParameterSet* documents, int autoPlay);
    // The run-shows command's result after a confirmed open dialog, else 0.
    int OpenWithDialog();
    // The print command's result (1 when the document was printed); 0 for an
    // empty path, a folder or a file that cannot be read.
    int PrintPath(const std::u16string& path, int printKind, int handoutCode, int printModeCode);
    // How a print from the command line went: whether the print command ran
    // (the document opened and a job was tried) and how its job ended.
    struct PrintResult
    {
        bool ran = false;
        PrintJobOutcome outcome = PrintJobOutcome::NotStarted;
        bool Printed() const { return ran && outcome == PrintJobOutcome::Delivered; }
    };
    // Prints as PrintPath; a non-empty pdfOutput is the PDF file written
    // through the PDF file printer instead of printing to the current
    // printer (which stays current).
    PrintResult PrintPathTo(const std::u16string& path, int printKind, int handoutCode, int printModeCode,
                            const std::u16string& pdfOutput);
    // Writes every slide of the presentation as a picture through the
    // engine's export (TARGET as the export's target, the pixel size code);
    // 1 when every slide was written, else 0 after a message on standard
    // error.
    int ExportImages(const std::u16string& path, const std::u16string& target, int sizeCode);
    // Fills the path list; false (after the message) when the argument cannot
    // be expanded at all. An expansion that finds nothing succeeds.
    bool ExpandArgument(const std::u16string& path);
    // The same, adding to the path list.
    bool AddArgument(const std::u16string& path);
    const std::vector<std::u16string>& GetPaths() const { return m_paths; }

    // Whether the name has a presentation extension (theme files are not
    // taken).
    static bool HasPresentationExtension(const std::u16string& name);

private:
    bool ExpandPath(const std::u16string& path);
    bool ExpandFolder(const std::u16string& folder);
    void AddMatchingFiles(const std::u16string& pattern);
    bool ReadListFile(const std::u16string& path);

    std::vector<std::u16string> m_paths;
};

// Acts on the command line's request; non-zero when the message loop must
// run.
int DispatchViewRequest(const ZorViewRequest& request);
