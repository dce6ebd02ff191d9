/*
 * Tests printer records, the window that owns a dialog, message boxes answered in advance and the
 * monitor list, all without real printers or screens. A fake print system and a fake window system
 * stand in for the platform; both answer from plain members that a test changes between calls to
 * play a new driver, a removed printer or another window style. They are installed as raw pointers
 * for the whole process, so they have to be taken out again before they are destroyed. Headless
 * mode makes boxes and dialogs return at once instead of waiting for a user.
 */
#include "foundation/print/printerinfo.h"
#include "foundation/ui/messagebox.h"
#include "foundation/ui/monitorlist.h"

#include "platform/print/printdc.h"
#include "platform/print/printer.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A print system of two printers, "Office" (the default) and "Lab".
class FakePrintSystem final : public IQelPrintSystem
{
public:
    std::vector<QelPrinterEntry> printers;
    std::u16string defaultName = u"Office";
    // Counts the calls to Printers, so a test can prove that an answer was found without asking
    // the print system.
    int listed = 0;

    FakePrintSystem()
    {
        for (const char16_t* name : {u"Office", u"Lab"}) {
            QelPrinterEntry e;
            e.name = name;
            e.driver = u"Generic PDF";
            e.port = u"ipp://localhost/printers/x";
            e.comment = u"second floor";
            QelInitDevMode(e.settings, e.name);
            // Set after QelInitDevMode has filled the settings. Two copies differ from the one
            // copy of the PDF file printer, so a test can tell where its settings came from.
            e.settings.dmCopies = 2;
            printers.push_back(e);
        }
    }
    // Returns a copy: a later change to the member reaches a record only when the print system is
    // asked again.
    std::vector<QelPrinterEntry> Printers() override
    {
        ++listed;
        return printers;
    }
    std::u16string DefaultPrinter() override { return defaultName; }
};

class Printers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelSetPrintSystem(&system);
        QelUiSetHeadless(true);
    }
    // gtest calls this before the fixture and its system member are destroyed, so no dangling
    // pointer stays installed.
    void TearDown() override { QelSetPrintSystem(nullptr); }
    FakePrintSystem system;
};

} // namespace

// A record has working settings in devMode and a saved copy in savedDevMode; with neither, it
// starts from the print system's entry. The copy count shows which one is in use: 2 comes from the
// print system, 5 was saved, and 7 is only in the working settings.
TEST_F(Printers, RecordsKeepSettingsUntilTheDriverChanges)
{
    auto list = CreatePrinterList();
    PrinterInfo* office = GetPrinterInfo(*list, nullptr); // the default printer
    ASSERT_NE(office, nullptr);
    EXPECT_TRUE(office->name.IsEqual(u"Office"));
    EXPECT_TRUE(office->driver.IsEqual(u"Generic PDF"));
    EXPECT_EQ(GetPrinterInfo(*list, nullptr), office); // the same record, refreshed
    EXPECT_EQ(list->printers.size(), 1u);

    ASSERT_NE(office->GetDevMode(), nullptr);
    EXPECT_EQ(office->GetCopies(), 2);
    EXPECT_TRUE(office->IsCollated());
    // Resetting devMode after the save forces the next GetCopies to build it again, so the 5 can
    // only come from the saved copy.
    office->GetDevMode()->dmCopies = 5;
    office->SaveDevMode();
    office->devMode.reset();
    EXPECT_EQ(office->GetCopies(), 5); // from the saved settings, not the defaults

    office->GetDevMode()->dmCopies = 7;
    // Drops the working settings without saving them, so the 7 is lost and the saved 5 returns.
    ReleasePrinterDevModes(*list);
    EXPECT_EQ(office->GetCopies(), 5);

    // A new driver version drops what was cached.
    office->cache->texts[u"key"] = u"value";
    system.printers[0].settings.dmDriverVersion++;
    // Refresh notices the changed driver version and clears the working settings, the saved ones
    // and the cached texts together. The copies fall back to 2.
    office->Refresh();
    EXPECT_EQ(office->devMode, nullptr);
    EXPECT_EQ(office->savedDevMode, nullptr);
    EXPECT_TRUE(office->cache->texts.empty());
    EXPECT_EQ(office->GetCopies(), 2);
    // A printer that is gone too.
    system.printers.erase(system.printers.begin());
    // The record outlives its printer: it stays in the list with an empty driver and gives no
    // settings.
    office->Refresh();
    EXPECT_EQ(office->savedDevMode, nullptr);
    EXPECT_TRUE(office->driver.IsEmpty());
    EXPECT_EQ(office->GetDevMode(), nullptr);

    // Lab was not in the list until now, so selecting it adds its record and makes it current. A
    // null name selects and finds nothing, while GetPrinterInfo takes null as the default printer.
    EXPECT_TRUE(SelectPrinter(*list, u"Lab"));
    ASSERT_NE(list->current, nullptr);
    EXPECT_TRUE(list->current->name.IsEqual(u"Lab"));
    EXPECT_FALSE(SelectPrinter(*list, nullptr));
    EXPECT_EQ(FindPrinter(*list, nullptr), nullptr);
    DeletePrinterList(std::move(list));

    system.defaultName.clear();
    auto empty = CreatePrinterList();
    EXPECT_EQ(GetPrinterInfo(*empty, nullptr), nullptr); // no default printer: nothing added
    EXPECT_TRUE(empty->printers.empty());
}

// The PDF file printer is known without the print system: a job printed
// into a file never asks it (nor loads its library); other names still do.
TEST_F(Printers, ThePdfFilePrinterNeedsNoPrintSystem)
{
    auto list = CreatePrinterList();
    PrinterInfo* pdf = GetPrinterInfo(*list, kQelPdfPrinterName);
    ASSERT_NE(pdf, nullptr);
    EXPECT_TRUE(pdf->driver.IsEqual(u"PDF"));
    EXPECT_TRUE(pdf->port.IsEqual(u"file:"));
    ASSERT_NE(pdf->GetDevMode(), nullptr);
    EXPECT_EQ(pdf->GetCopies(), 1);
    EXPECT_EQ(system.listed, 0);

    PrinterInfo* lab = GetPrinterInfo(*list, u"Lab");
    ASSERT_NE(lab, nullptr);
    EXPECT_TRUE(lab->driver.IsEqual(u"Generic PDF"));
    EXPECT_GT(system.listed, 0);
    // Listing the printers still ends with the PDF file printer.
    const std::vector<QelPrinterEntry> all = QelEnumPrinters();
    // The two fake printers and the PDF file printer, which the fake does not list itself.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back().name, std::u16string(kQelPdfPrinterName));
    DeletePrinterList(std::move(list));
}

TEST_F(Printers, UsableNamesAndTheSettingsDialog)
{
    const int before = system.listed;
    EXPECT_FALSE(IsUsablePrinterName(u""));
    EXPECT_EQ(system.listed, before); // the print system was not asked
    EXPECT_TRUE(IsUsablePrinterName(u"Lab"));
    EXPECT_FALSE(IsUsablePrinterName(u"lab")); // names are exact
    // String 101 is the text that stands for no printer. A printer with exactly this name is
    // refused even though the print system lists it. The string is removed again below so that it
    // does not affect other tests.
    QelRegisterStringResource(QelGetProgramInstance(), 101, u"(none)");
    system.printers[1].name = u"(none)";
    EXPECT_FALSE(IsUsablePrinterName(u"(none)"));
    QelRegisterStringResource(QelGetProgramInstance(), 101, nullptr);

    CQelStringW name;
    GetDefaultPrinterName(name);
    EXPECT_TRUE(name.IsEqual(u"Office"));

    PrinterInfo office(u"Office");
    office.paperSource = -1;
    EXPECT_EQ(office.RuzuProperties(nullptr), IDCANCEL); // headless: the dialog cancels
    office.paperSource = DMBIN_MANUAL;
    EXPECT_EQ(office.RuzuProperties(nullptr), IDCANCEL);
    EXPECT_EQ(office.previousPaperSource, DMBIN_AUTO);
    // The 2 is also the value of IDCANCEL, so to a caller an unknown printer looks like a
    // cancelled dialog.
    PrinterInfo missing(u"Nowhere");
    EXPECT_EQ(missing.RuzuProperties(nullptr), 2);
}

namespace {

// Windows: a frame (1) owning a tool window (2) owning a dialog (3); the
// frame's last active pop-up is the dialog.
class FakeWindows final : public IQelWindowSystem
{
public:
    std::map<intptr_t, intptr_t> owners{{2, 1}, {3, 2}};
    std::map<intptr_t, LONG> styles{{2, WS_POPUP}, {3, WS_POPUP}};
    std::map<intptr_t, LONG> exStyles{{2, WS_EX_TOOLWINDOW}};
    intptr_t lastPopup = 3;
    // The handles are small numbers in pointer form. They serve only as map keys and for
    // comparison and must not be dereferenced.
    static HWND h(intptr_t i) { return reinterpret_cast<HWND>(i); }
    static intptr_t i(HWND w) { return reinterpret_cast<intptr_t>(w); }

    HWND FindTopLevel(const WCHAR* cls, const WCHAR*) override
    {
        return std::u16string(cls) == u"TrelkViewerApp : 8.0" ? h(1) : nullptr;
    }
    HWND Owner(HWND w) override { return owners.count(i(w)) ? h(owners[i(w)]) : nullptr; }
    HWND LastActivePopup(HWND w) override { return i(w) == 1 ? h(lastPopup) : nullptr; }
    // A window without an entry gets style 0, which is neither a pop-up nor a tool window; the
    // lookup adds that entry to the map.
    LONG Style(HWND w) override { return styles[i(w)]; }
    LONG ExStyle(HWND w) override { return exStyles[i(w)]; }
};

// At namespace scope so that the lambda given to SetPresetAnswerWordSource can read it without a
// capture; tests change it between calls.
DWORD g_word = 0;

} // namespace

TEST(MessageBoxes, OwnerWindow)
{
    EXPECT_EQ(GetDialogOwnerWindow(), nullptr); // no windows at all
    FakeWindows windows;
    QelSetWindowSystem(&windows);
    EXPECT_EQ(GetDialogOwnerWindow(), FakeWindows::h(3)); // the dialog
    windows.exStyles[3] = WS_EX_TOOLWINDOW;               // tool windows are passed over
    EXPECT_EQ(GetDialogOwnerWindow(), FakeWindows::h(1));
    windows.exStyles[3] = 0;
    windows.styles[3] = 0; // not a pop-up: its owner is looked at, a tool window, then the frame
    EXPECT_EQ(GetDialogOwnerWindow(), FakeWindows::h(1));
    // Window 2 is owned by 1, so the way up the owners ends at the frame, whose last active pop-up
    // is 3 again.
    SetMainFrameWindowSource([] { return FakeWindows::h(2); }); // the frame's top-level owner counts
    windows.styles[3] = WS_POPUP;
    EXPECT_EQ(GetDialogOwnerWindow(), FakeWindows::h(3));
    SetMainFrameWindowSource(nullptr);
    QelSetWindowSystem(nullptr);
}

TEST(MessageBoxes, PresetAnswersSkipTheBox)
{
    QelUiSetHeadless(true);
    SetPresetAnswerWordSource([] { return g_word; });
    // The word holds one bit per button for each kind of box, and a preset of 0 means the box is
    // really shown. So 0x20 answers Cancel to an OK/Cancel box but says nothing about a Yes/No
    // box. With 0x2000 alone the answer is No, while 0x3000 sets two bits for the same box and
    // gives no answer. Icon flags in the type do not matter.
    struct Case
    {
        DWORD word;
        UINT type;
        int preset;
    } cases[] = {
        {0x20, MB_OKCANCEL, IDCANCEL},
        {0x20, MB_YESNO, 0},
        {0x3000, MB_YESNOCANCEL, 0},
        {0x2000, MB_YESNOCANCEL, IDNO},
        {0x1000000, MB_OK, 0},
        {0x1, MB_OK | MB_ICONERROR, IDOK},
        {0x200000, MB_RETRYCANCEL, IDCANCEL},
        {0x400, MB_ABORTRETRYIGNORE, IDIGNORE},
        {0x10, 6, 0},
    };
    for (const Case& c : cases) {
        g_word = c.word;
        EXPECT_EQ(GetPresetMessageBoxAnswer(c.type), c.preset) << std::hex << c.word << " " << c.type;
    }
    // Shown headless, a box answers its default button.
    g_word = 0x20;
    // The word has no answer for a Yes/No box, so the box is shown and gives its second button,
    // No.
    EXPECT_EQ(RuzuMessageBox(MB_YESNO | MB_DEFBUTTON2, u"Save?", u"Test"), IDNO);
    EXPECT_EQ(RuzuMessageBox(MB_OKCANCEL, u"Go?", nullptr), IDCANCEL); // the preset
    EXPECT_EQ(RuzuResourceMessageBox(MB_YESNOCANCEL, QelGetProgramInstance(), 9999), IDYES);
    SetPresetAnswerWordSource(nullptr);
    // With the source gone, the box that just gave Cancel returns its default button.
    EXPECT_EQ(RuzuMessageBox(MB_OKCANCEL, u"Go?", nullptr), IDOK);
}

TEST(Monitors, ListAndInfo)
{
    QelUiSetHeadless(true);
    QelUiSetHeadlessMonitors({{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}});
    MonitorList list;
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 2);
    auto second = list.GetInfoAt(1);
    ASSERT_NE(second, nullptr);
    // The size of MONITORINFOEXW: 40 bytes for the sizes, rectangles and flags, and 64 for a
    // device name of 32 units.
    EXPECT_EQ(second->cbSize, 104u);
    EXPECT_EQ(second->rcMonitor.left, 1920);
    EXPECT_EQ(second->dwFlags, 0u);
    EXPECT_EQ(list.GetInfoAt(0)->dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(list.GetInfoAt(2), nullptr); // one past the end
    EXPECT_EQ(list.GetInfoAt(-1), nullptr);
    QelUiSetHeadlessMonitors({});
    list.Refresh();
    EXPECT_EQ(list.GetCount(), 0);
}
