#include "foundation/print/printerinfo.h"
#include "platform/print/printdc.h"
#include "platform/ui/waitcursor.h"
#include "print/core/printercache.h"
#include "print/core/printproperty.h"
#include "print/job/printingdlg.h"
#include "print/job/printjob.h"
#include "print/job/printservice.h"
#include "tests/print/printtestsupport.h"

using namespace PrintTest;

namespace {

struct Update
{
    int first, last, current;
    bool operator==(const Update&) const = default;
};

// A panel that records what it is told; it cancels the job while the page
// cancelAt is printed.
class RecordingPanel final : public IZorPrintingPanel
{
public:
    void Ruzu() override { ++shown; }
    void Update(int first, int last, int current) override
    {
        updates.push_back({first, last, current});
        if (current == cancelAt) SetPrintAbort(true);
    }
    void Hide() override { ++hidden; }

    std::vector<::Update> updates;
    int shown = 0, hidden = 0, cancelAt = -1;
};

// Runs a job over the deck's PDF settings on the PDF file printer, writing
// to path.
bool RunPdfJob(DocDeck& deck, const std::string& path, IZorPrintingPanel* panel, PrintJob& job)
{
    SetCurrentPrinterByName(kQelPdfPrinterName);
    const std::u16string output = Wide(path);
    CZorPrint print(deck.marker->GetPdfProperty(), PrintTarget{nullptr, output.c_str()});
    job.print = &print;
    job.panel = panel;
    job.version = u"8.0";
    return RunPrintJob(job);
}

} // namespace

TEST(PrintJob, ProgressTextAndPosition)
{
    EXPECT_EQ(PrintProgressPosition(0, 0, 0), 100);
    const int positions[] = {0, 33, 66, 100};
    for (int page = 0; page <= 3; ++page)
        EXPECT_EQ(PrintProgressPosition(0, 3, page), positions[page]);
    EXPECT_EQ(PrintProgressPosition(2, 4, 3), 50);
    EXPECT_TRUE(PrintProgressText(0, 4, 1).IsEqual(u"Pages 1 to 5: printing page 2..."));
}

TEST(PrintJob, EveryPagePrintsWithThePanelUpToDate)
{
    DocDeck deck(3);
    const std::string path = TempFolder() + "/job.pdf";
    RecordingPanel panel;
    PrintJob job;
    EXPECT_TRUE(RunPdfJob(deck, path, &panel, job));
    EXPECT_EQ(job.outcome, PrintJobOutcome::Delivered);
    EXPECT_EQ(panel.updates, (std::vector<Update>{{0, 2, 0}, {0, 2, 1}, {0, 2, 2}}));
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(panel.hidden, 1);
    EXPECT_EQ(PdfPages(path), 3);
    EXPECT_EQ(PdfInfo(path, "Title"), "Code deck");
    EXPECT_EQ(PdfInfo(path, "Creator"), "Pellimore Viewer 8.0"); // the job's comment record
    double width = 0, height = 0;
    PdfPageSize(path, 1, width, height);
    EXPECT_NEAR(width, 841.89, 0.1); // A4 turned for the landscape slide
    EXPECT_NEAR(height, 595.28, 0.1);
}

TEST(PrintJob, CancelStopsAfterThePageAndAbortsTheDocument)
{
    DocDeck deck(5);
    const std::string path = TempFolder() + "/cancelled.pdf";
    RecordingPanel panel;
    panel.cancelAt = 1;
    PrintJob job;
    EXPECT_TRUE(RunPdfJob(deck, path, &panel, job)); // the document was started
    EXPECT_EQ(job.outcome, PrintJobOutcome::Aborted);
    EXPECT_EQ(panel.updates.size(), 2u);
    EXPECT_EQ(panel.hidden, 1);
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(IsPrintAborted());
    EXPECT_FALSE(PrintAbortProc(nullptr, 0));

    // The next run starts with the flag cleared; a range without slides
    // prints nothing and aborts the document too.
    deck.marker->GetPdfProperty()->GetRange()->Set(kRangeText, u"9");
    PrintJob empty;
    EXPECT_TRUE(RunPdfJob(deck, path, nullptr, empty));
    EXPECT_FALSE(IsPrintAborted());
    EXPECT_EQ(empty.outcome, PrintJobOutcome::Aborted);
    EXPECT_FALSE(FileExists(path));
}

// Each page prints under a wait cursor that shows once the page has taken a
// second; before and after the pages none is held.
TEST(PrintJob, EachPageHoldsAWaitCursor)
{
    struct Watching final : IZorPrint
    {
        explicit Watching(IZorPrint& inner) : inner(inner) {}
        BOOL Prepare(PrintInfo& info) override { return inner.Prepare(info); }
        void ResetDC(HDC dc) override { inner.ResetDC(dc); }
        void PrintPage(HDC dc, HDC second, int page, const SIZE* size, double scale, int flag) override
        {
            const CQelWaitCursor* wait = CQelWaitCursor::Current();
            waits.push_back(wait ? int(wait->GetDelay()) : -1);
            ids.push_back(wait ? int(wait->GetCursorId()) : -1);
            inner.PrintPage(dc, second, page, size, scale, flag);
        }
        int GetStatus() override { return inner.GetStatus(); }
        int GetPageSlide(int page) override { return inner.GetPageSlide(page); }
        bool PagePrinted(int page) override { return inner.PagePrinted(page); }
        IZorPrint& inner;
        std::vector<int> waits, ids;
    };
    DocDeck deck(2);
    SetCurrentPrinterByName(kQelPdfPrinterName);
    const std::string path = TempFolder() + "/waiting.pdf";
    const std::u16string output = Wide(path);
    CZorPrint print(deck.marker->GetPdfProperty(), PrintTarget{nullptr, output.c_str()});
    Watching watching(print);
    PrintJob job;
    job.print = &watching;
    job.version = u"8.0";
    EXPECT_TRUE(RunPrintJob(job));
    EXPECT_EQ(watching.waits, (std::vector<int>{1000, 1000}));
    EXPECT_EQ(watching.ids, (std::vector<int>{32514, 32514}));
    EXPECT_EQ(CQelWaitCursor::Current(), nullptr);
}

TEST(PrintJob, NothingStartsWithoutAPrinterOrAFile)
{
    DocDeck deck(2);
    RecordingPrintSystem system;
    system.defaultName.clear();
    ZorPrinterCache().current = nullptr;
    CZorPrint print(deck.marker->GetPrintProperty());
    PrintJob job;
    job.print = &print;
    EXPECT_FALSE(RunPrintJob(job)); // no current printer: a message, nothing else
    EXPECT_EQ(job.outcome, PrintJobOutcome::NotStarted);

    // Printing to a file asks for the file; nobody to ask means cancel.
    SetCurrentPrinterByName(u"Lab");
    deck.marker->GetPrintProperty()->SetPrintToFile(1);
    EXPECT_FALSE(RunPrintJob(job));
    EXPECT_TRUE(system.submittedTo.empty());

    // With the file given the job goes there instead of to the printer.
    static std::string target;
    target = TempFolder() + "/to-file.pdf";
    SetPrintToFileDialog([](IQelParameterSet* set) {
        return ParamSetString(CQelParameterSet(set), ZorPrintToFileKey::Path, Wide(target).c_str()) != FALSE;
    });
    EXPECT_TRUE(RunPrintJob(job));
    EXPECT_EQ(job.outcome, PrintJobOutcome::Delivered);
    EXPECT_EQ(PdfPages(target), 2);
    EXPECT_TRUE(system.submittedTo.empty());
    target.clear(); // an empty file name stops the job
    EXPECT_FALSE(RunPrintJob(job));
    SetPrintToFileDialog(nullptr);
    ZorPrinterCache().current = nullptr;
}

TEST(PrintJob, ThePaperTurnsWithTheSlideOrTheNotesPage)
{
    DocDeck deck(1);
    RecordingPrintSystem system;
    SetCurrentPrinterByName(u"Office");
    IZorPrintProperty* settings = deck.marker->GetPrintProperty();
    struct Case
    {
        int printWhat;
        SHORT orientation;
    };
    // The slide is landscape, the notes page portrait.
    for (const Case& c : {Case{kPrintSlides, DMORIENT_LANDSCAPE}, Case{kPrintNotes, DMORIENT_PORTRAIT},
                          Case{kPrintHandout6, DMORIENT_PORTRAIT}}) {
        settings->SetPrintWhat(c.printWhat);
        CZorPrint print(settings);
        PrintInfo info;
        ASSERT_TRUE(print.Prepare(info));
        ASSERT_NE(info.dc, nullptr);
        EXPECT_EQ(GetCurrentPrinter()->savedDevMode->Get()->dmOrientation, c.orientation) << c.printWhat;
        EXPECT_EQ(GetDeviceCaps(info.dc, PHYSICALWIDTH) > GetDeviceCaps(info.dc, PHYSICALHEIGHT),
                  c.orientation == DMORIENT_LANDSCAPE);
        EXPECT_TRUE(info.documentName.IsEqual(u"Code deck"));
        // One page each here; a handout page shows no single slide.
        EXPECT_EQ(info.lastPage, 0) << c.printWhat;
        EXPECT_EQ(print.GetPageSlide(0), c.printWhat == kPrintHandout6 ? -1 : 0) << c.printWhat;
    }
    ZorPrinterCache().current = nullptr;
}
