// A print job: one run from the printer's device context to the end of the
// spooled document. The printing object (CZorPrint) prepares the device
// context for the job's printer (the current one unless the job names
// another) and paginates through its page set-up; the job starts the
// document, writes the program's comment record, prints the pages with the
// progress panel up to date, and ends or aborts the document. Cancel on the panel sets the process-wide abort
// flag, which the page loop and the abort procedure read.
//
// Copies and collation are not repeated here: they travel in the printer's
// settings and the printer makes them.
#pragma once

struct IZorDocument;

#include "foundation/print/printoutcome.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "platform/print/printdc.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZorPrintPageSetup;
struct IQelParameterSet;
struct IZorPrintProperty;

// The progress panel of a print job.
struct IZorPrintingPanel
{
    // Shows the panel and paints it at once.
    virtual void Ruzu() = 0;
    // Pages first..last (from 0), now printing current.
    virtual void Update(int first, int last, int current) = 0;
    virtual void Hide() = 0;
    virtual ~IZorPrintingPanel() = default;
};

// The record of one run.
struct PrintInfo
{
    PrintInfo() = default;
    PrintInfo(const PrintInfo&) = delete;
    PrintInfo& operator=(const PrintInfo&) = delete;
    // Deletes the device context.
    ~PrintInfo();
    // Replaces (and deletes) the device context.
    void SetDC(HDC dc);

    HDC dc = nullptr;
    bool printToFile = false;
    int firstPage = 0;
    int lastPage = -1;
    CQelStringW documentName;
    CQelStringW outputFile;
    // The printer the device context prints on.
    CQelStringW printerName;
    // The document's title, author, subject and keywords for the printed
    // document's metadata.
    QelPrintDocumentProperties properties;
};

struct IZorPrint
{
    // Makes the device context and paginates; false when nothing can print.
    [[nodiscard]] virtual BOOL Prepare(PrintInfo& info) = 0;
    // MM_TEXT and viewport origin (0, 0).
    virtual void ResetDC(HDC dc) = 0;
    virtual void PrintPage(HDC dc, HDC second, int page, const SIZE* physicalSize, double scale,
                           int flag) = 0;
    virtual int GetStatus() = 0;
    // The slide shown alone on the page; -1 without a renderer.
    virtual int GetPageSlide(int page) = 0;
    // The page was shown: what no later page needs may go. False when the
    // page did not print what it should have (a slide that was let go could
    // not be read again); the job then fails.
    virtual bool PagePrinted(int /*page*/) { return true; }
    virtual ~IZorPrint() = default;
};

class CZorPrint final : public IZorPrint
{
public:
    // The target's printer and output file (see PrintTarget) are copied.
    explicit CZorPrint(IZorPrintProperty* settings, const PrintTarget& target = {});
    ~CZorPrint() override;

    [[nodiscard]] BOOL Prepare(PrintInfo& info) override;
    void ResetDC(HDC dc) override;
    void PrintPage(HDC dc, HDC second, int page, const SIZE* physicalSize, double scale, int flag) override;
    int GetStatus() override { return m_status; }
    int GetPageSlide(int page) override;
    // A document opened only to be printed lets each slide (and its notes
    // slide) go back to its unread state after the last page that draws it.
    bool PagePrinted(int page) override;

    CZorPrintPageSetup& GetPageSetup() { return *m_pageSetup; }

private:
    // Which slides go after which page; nothing unless the document is
    // print-only and the renderer tells the slides of every page.
    void PlanSlideRelease(int pages);

    IZorPrintProperty* m_settings;
    // The printer of the job (empty: the current printer) and the file it
    // prints into (empty: the printer, or the file the settings ask for).
    CQelStringW m_printer;
    CQelStringW m_output;
    // The job's own reference on the document it prints, so that the document
    // outlives the job whatever its holders do meanwhile.
    IZorDocument* m_document = nullptr;
    std::unique_ptr<CZorPrintPageSetup> m_pageSetup;
    int m_status = 0;
    // Per page, the slides no later page draws.
    std::vector<std::vector<uint32_t>> m_releaseAfter;
};

// What a run needs: the printing object, the owner window (disabled while
// pages are spooled), the progress panel (may be null) and the version text
// of the comment record. The run leaves its outcome.
struct PrintJob
{
    IZorPrint* print = nullptr;
    HWND owner = nullptr;
    IZorPrintingPanel* panel = nullptr;
    CQelStringW version;
    PrintJobOutcome outcome = PrintJobOutcome::NotStarted;
    // Where the document went or was to go: the file it was printed into
    // (printing to a file, or the PDF file printer's file), else empty.
    CQelStringW outputFile;
};

// Runs the job: true once the document was started, also when the page loop
// then failed or was cancelled (the document is aborted); the job's outcome
// tells whether the document was delivered.
bool RunPrintJob(PrintJob& job);
// Prints pages first..last; false at once when last is below first, when a
// page fails or after a page during which the job was cancelled.
bool PrintPages(PrintJob& job, HDC dc, int first, int last);

// The process-wide abort flag of printing.
void SetPrintAbort(bool abort);
bool IsPrintAborted();
// Dispatches the waiting events while the job is not cancelled; FALSE once
// it is.
[[nodiscard]] BOOL PrintAbortProc(HDC dc, int error);
// The program's comment record (2056 bytes) written right after the
// document starts: "QELC", 16, then string 102 and the version as UTF-16.
void WriteDocumentComment(HDC dc, const CQelStringW& version);

// The print-to-file dialog the application registers: it asks for a file on
// a parameter set of set id kPrintToFileSetId and leaves the path in its text
// item ZorPrintToFileKey::Path; false when the user cancels. Without one,
// printing to a file is cancelled.
constexpr DWORD kPrintToFileSetId = 12394;
namespace ZorPrintToFileKey {
constexpr DWORD Path = 0x7000;
} // namespace ZorPrintToFileKey
using PrintToFileDialogFn = bool (*)(IQelParameterSet* set);
void SetPrintToFileDialog(PrintToFileDialogFn dialog);
