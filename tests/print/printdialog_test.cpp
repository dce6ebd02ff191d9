// The print dialog's behaviour without its window: the controls it shows
// for the print settings and what it writes back, the range text it accepts,
// its layout pictures, the tabbed sheet it sits on (page changes, keys, OK
// and Cancel), the dialog run on a marker's settings, and the command
// tooltips read from the help settings file.
#include "formats/marker/izorprintproperty.h"
#include "frame/core/dialogtemplates.h"
#include "platform/base/convert.h"
#include "platform/print/printer.h"
#include "print/core/printproperty.h"
#include "print/dialog/layoutpicture.h"
#include "print/dialog/printsheet.h"
#include "print/dialog/propertysheet.h"
#include "print/dialog/tooltipcontent.h"
#include "tests/print/printtestsupport.h"

using namespace PrintTest;

namespace {

CQelParameterSet PrintDialogSettings(int printWhat, int order, int colorMode)
{
    CQelParameterSet sub;
    sub.Attach(CreateParameterSet(kPrintSettingsSetId));
    ParamSetInt(sub, kPrintParamPrintWhat, printWhat, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamHandoutOrder, order, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamColorMode, colorMode, PARAM_UINT8);
    return sub;
}

// A page that records what the sheet asks of it.
struct RecordingPage final : CZorPropertyPage
{
    explicit RecordingPage(const char16_t* title) : CZorPropertyPage(CQelStringW(title)) {}
    bool Create(CQelParameterSet&) override { return ++creates, true; }
    void Load(CQelParameterSet&) override { ++loads; }
    bool Apply(CQelParameterSet&) override { return ++applies, accepts; }
    int creates = 0, loads = 0, applies = 0;
    bool accepts = true;
};

} // namespace

TEST(PrintDialog, ControlsShowThePrintSettingsAndWriteThemBack)
{
    struct Case
    {
        int printWhat, order, colorMode;
        int radio, perPageEntry;
        bool orderAcross;
        int colorEntry;
        bool perPage, orderEnabled;
    } cases[] = {
        {kPrintSlides, 0, kPrintColor, 0, 1, true, 0, false, false},
        {kPrintHandout6, 0, kPrintGray, 1, 4, true, 1, true, true},
        {kPrintHandout3, 1, kPrintBlackWhite, 1, 2, false, 2, true, false},
        {kPrintNotes, 0, kPrintColor, 2, 0, true, 0, false, false},
        {kPrintOutline, 1, kPrintColor, 3, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printWhat);
        const CQelParameterSet in = PrintDialogSettings(c.printWhat, c.order, c.colorMode);
        const PrintPageControls controls = PrintControlsFromParameters(in);
        EXPECT_EQ(controls.printWhat, c.radio);
        EXPECT_EQ(controls.perPageEntry, c.perPageEntry);
        EXPECT_EQ(controls.orderAcross, c.orderAcross);
        EXPECT_EQ(controls.colorEntry, c.colorEntry);
        const PrintWhatControlStates states = PrintWhatStates(controls);
        EXPECT_EQ(states.perPage, c.perPage);
        EXPECT_EQ(states.noteLines, c.perPage);
        EXPECT_EQ(states.order, c.orderEnabled);
        // What the dialog writes back is what it was given.
        const CQelParameterSet out = PrintDialogSettings(0, 0, 0);
        PrintControlsToParameters(controls, out);
        EXPECT_EQ(ParamGetInt(out, kPrintParamPrintWhat), c.printWhat);
        EXPECT_EQ(ParamGetInt(out, kPrintParamHandoutOrder), c.order);
        EXPECT_EQ(ParamGetInt(out, kPrintParamColorMode), c.colorMode);
    }
}

TEST(PrintDialog, RangeTextNamesSlidesOfThePresentation)
{
    struct Case
    {
        const char16_t* text;
        bool valid;
    } cases[] = {
        {u"1-10", true}, {u"3-", true},  {u"1, 3,5-7", true}, {u"10-1", true}, {u"1,,2", true},
        {u"0", false},   {u"11", false}, {u"2-11", false},    {u"-3", false},  {u"", false},
        {u"1 2", false}, {u"1a", false}, {u"1-2-3", false},   {u",", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPrintRangeTextValid(CQelStringW(c.text), 1, 10), c.valid) << QelUtf16ToUtf8(c.text);
    // Counted from the presentation's first slide number.
    EXPECT_TRUE(IsPrintRangeTextValid(CQelStringW(u"5-14"), 5, 10));
    EXPECT_FALSE(IsPrintRangeTextValid(CQelStringW(u"4"), 5, 10));

    // Typing keeps digits, commas, hyphens and blanks only.
    EXPECT_TRUE(FilterPrintRangeText(CQelStringW(u"1, 3-"), CQelStringW(u"1,")).IsEqual(u"1, 3-"));
    EXPECT_TRUE(FilterPrintRangeText(CQelStringW(u"1,x"), CQelStringW(u"1,")).IsEqual(u"1,"));
}

TEST(PrintDialog, LayoutPicturesFollowSlidesPerPageOrderAndOrientation)
{
    struct Case
    {
        int entry;
        bool across, landscape;
        int image;
    } cases[] = {
        {0, true, false, 0}, {2, false, false, 2}, {3, false, false, 3}, {3, true, false, 4},
        {5, true, false, 8}, {0, true, true, 9},   {4, true, true, 14},  {4, false, true, 15},
        {5, true, true, 16}, {5, false, true, 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintLayoutImageIndex(c.entry, c.across, c.landscape), c.image)
            << c.entry << " " << c.across << " " << c.landscape;

    // Each picture shows the layout its index was made for: the page the
    // right way up, the slides, their note lines when asked for (always for
    // three a page), nothing outside the page.
    for (int entry = 0; entry < 6; ++entry)
        for (bool across : {true, false})
            for (bool landscape : {false, true})
                for (bool lines : {false, true}) {
                    SCOPED_TRACE(std::to_string(entry) + " " + std::to_string(across) + " " +
                                 std::to_string(landscape) + " " + std::to_string(lines));
                    const int index = PrintLayoutImageIndex(entry, across, landscape);
                    PrintLayoutOfPicture layout;
                    ASSERT_TRUE(DecodePrintLayoutImageIndex(index, layout));
                    EXPECT_EQ(layout.perPage, kHandoutPerPage[entry]);
                    EXPECT_EQ(layout.landscape, landscape);
                    if (entry >= 3) {
                        EXPECT_EQ(layout.across, across);
                    }
                    const std::vector<DWORD> picture = DrawPrintLayoutPicture(index, lines);
                    ASSERT_EQ(picture.size(), size_t(kPrintLayoutPictureSize * kPrintLayoutPictureSize));
                    int paperLeft = kPrintLayoutPictureSize, paperRight = -1,
                        paperTop = kPrintLayoutPictureSize, paperBottom = -1, slide = 0, noted = 0;
                    for (int y = 0; y < kPrintLayoutPictureSize; ++y)
                        for (int x = 0; x < kPrintLayoutPictureSize; ++x) {
                            const DWORD c = picture[size_t(y * kPrintLayoutPictureSize + x)];
                            if (c >> 24) {
                                paperLeft = std::min(paperLeft, x), paperRight = std::max(paperRight, x);
                                paperTop = std::min(paperTop, y), paperBottom = std::max(paperBottom, y);
                            }
                            slide += c == 0xFF3465A4u;
                            noted += c == 0xFF9A9A9Au;
                        }
                    EXPECT_EQ(picture[0] >> 24, 0u);
                    EXPECT_EQ(paperRight - paperLeft > paperBottom - paperTop, landscape);
                    EXPECT_GT(slide, 20);
                    EXPECT_EQ(noted > 0, lines || kHandoutPerPage[entry] == 3);
                }
    EXPECT_TRUE(DrawPrintLayoutPicture(18, false).empty());
    EXPECT_TRUE(DrawPrintLayoutPicture(-1, true).empty());
}

// The copies asked for stay within what the printer makes of a job: above
// it they are lowered to it (and the user told); a printer that names no
// limit, and the PDF file printer, take any number.
TEST(PrintDialog, CopiesAreHeldAtThePrintersLimit)
{
    struct LimitedPrintSystem final : IQelPrintSystem
    {
        LimitedPrintSystem() { QelSetPrintSystem(this); }
        ~LimitedPrintSystem() override { QelSetPrintSystem(nullptr); }
        std::vector<QelPrinterEntry> Printers() override { return {}; }
        std::u16string DefaultPrinter() override { return u""; }
        int MaxCopies(const std::u16string& printer) override { return printer == u"Lab" ? 5 : -1; }
    } system;
    struct Case
    {
        const char16_t* printer;
        int copies, held;
        bool lowered;
    } cases[] = {{u"Lab", 9, 5, true},
                 {u"Lab", 5, 5, false},
                 {u"Office", 900, 900, false},
                 {kQelPdfPrinterName, 50, 50, false},
                 {u"", 7, 7, false}};
    for (const Case& c : cases) {
        int copies = c.copies;
        EXPECT_EQ(LimitPrintCopies(c.printer, copies), c.lowered) << QelUtf16ToUtf8(c.printer);
        EXPECT_EQ(copies, c.held) << QelUtf16ToUtf8(c.printer);
    }
    EXPECT_EQ(DeviceCapabilitiesW(u"Lab", nullptr, DC_COPIES, nullptr, nullptr), 5);
    EXPECT_EQ(DeviceCapabilitiesW(u"Lab", nullptr, 1, nullptr, nullptr), -1);
}

TEST(PropertySheet, PagesAreMadeOnceAndKeysCycleThem)
{
    RecordingPage a(u"A"), b(u"B"), c(u"C");
    CZorPropertySheet sheet;
    for (RecordingPage* page : {&a, &b, &c})
        sheet.AddPage(page);
    CQelParameterSet set;
    set.Attach(CreateParameterSet(1));
    ParamSetInt(set, 2, 2, PARAM_UINT8); // start on the third page
    sheet.Begin(set);
    EXPECT_EQ(sheet.GetCurrentIndex(), 2);

    EXPECT_TRUE(sheet.HandleKey(kSheetKeyTab, true, false)); // wraps to the first
    EXPECT_EQ(sheet.GetCurrentIndex(), 0);
    EXPECT_TRUE(sheet.HandleKey(kSheetKeyTab, true, true)); // and back to the last
    EXPECT_EQ(sheet.GetCurrentIndex(), 2);
    EXPECT_TRUE(sheet.HandleKey(kSheetKeyDigit1 + 1, true, false));
    EXPECT_EQ(sheet.GetCurrentIndex(), 1);
    EXPECT_TRUE(sheet.HandleKey(kSheetKeyDigit1 + 3, true, false)); // Ctrl+4: no fourth page
    EXPECT_EQ(sheet.GetCurrentIndex(), 1);
    EXPECT_FALSE(sheet.HandleKey(kSheetKeyTab, false, false));
    // Each page was made once; only a page shown again reloads its controls.
    EXPECT_EQ(a.creates + b.creates + c.creates, 3);
    EXPECT_EQ(c.loads, 1);
    EXPECT_EQ(a.loads, 0);

    // A page whose values are not acceptable keeps its tab and holds OK.
    b.accepts = false;
    EXPECT_FALSE(sheet.SelectPage(0));
    EXPECT_EQ(sheet.GetCurrentIndex(), 1);
    EXPECT_EQ(sheet.Ok(), kSheetRunning);
    EXPECT_FALSE(sheet.SelectPage(3));
    b.accepts = true;
    EXPECT_EQ(sheet.Ok(), kSheetOk);
}

TEST(PropertySheet, HelpButtonNeedsAHelpPathAndTheHelpFolder)
{
    CZorDefaultPrintPage page;
    CZorPropertySheet sheet;
    sheet.AddPage(&page);
    const CQelStringW folder(Wide(TempFolder()).c_str());
    EXPECT_TRUE(sheet.GetHelpPath().IsEqual(u"/File/Print/print_general.htm"));
    EXPECT_TRUE(sheet.HasHelpButton(folder));
    EXPECT_FALSE(sheet.HasHelpButton(CQelStringW(u"/no/such/help")));
    RecordingPage plain(u"Plain");
    CZorPropertySheet without;
    without.AddPage(&plain);
    EXPECT_FALSE(without.HasHelpButton(folder));
}

// The print dialog offers Help only where its topic can be shown (the
// program installs no help pages), and its Help shows the general page's
// topic.
TEST(PrintDialog, HelpIsOfferedOnlyWhereItsTopicCanBeShown)
{
    CZorPrintSheet sheet;
    EXPECT_FALSE(PrintSheetHelp(sheet));
    std::vector<std::u16string> shown;
    QelSetHelpTopicHandler([&shown](const std::u16string& topic) { shown.push_back(topic); });
    const std::function<void()> help = PrintSheetHelp(sheet);
    ASSERT_TRUE(help);
    help();
    EXPECT_EQ(shown, std::vector<std::u16string>{u"/File/Print/print_general.htm"});
    QelSetHelpTopicHandler(nullptr);
}

TEST(PrintDialog, OkAppliesTheChoiceToThePrintSettingsAndCancelLeavesThem)
{
    DocDeck deck(5);
    IZorPrintProperty* settings = deck.marker->GetPrintProperty();
    ASSERT_NE(settings, nullptr);
    settings->SetPrintWhat(kPrintSlides);

    // The user picks the outline in grey for slides 2 to 4.
    const int printed = RunPrintDialog(deck.marker, [](CZorPrintSheet& sheet) {
        PrintPageControls& c = sheet.GetGeneralPage().controls;
        EXPECT_EQ(sheet.GetGeneralPage().slideCount, 5);
        c.printWhat = 3;
        c.colorEntry = 1;
        c.rangeKind = kRangeText;
        c.rangeText = u"2-4";
        return sheet.Ok();
    });
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(settings->GetPrintWhat(), kPrintOutline);
    EXPECT_EQ(settings->GetColorMode(), kPrintGray);
    EXPECT_EQ(settings->GetRange()->GetKind(), kRangeText);
    EXPECT_TRUE(settings->GetRange()->GetText().IsEqual(u"2-4"));

    // A range past the last slide is refused; the user then cancels.
    const int cancelled = RunPrintDialog(deck.marker, [](CZorPrintSheet& sheet) {
        PrintPageControls& c = sheet.GetGeneralPage().controls;
        c.printWhat = 2;
        c.rangeText = u"9";
        EXPECT_EQ(sheet.Ok(), kSheetRunning);
        return sheet.Cancel();
    });
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(settings->GetPrintWhat(), kPrintOutline);
    EXPECT_EQ(RunPrintDialog(nullptr), 2);
}

namespace {

struct FakeTooltipCommands final : IZorTooltipCommands
{
    explicit FakeTooltipCommands(int* asked) : asked(asked) {}
    std::string GetCommandName(UINT command) override
    {
        ++*asked;
        if (command == 1) return "FilePrint";
        if (command == 2) return "NoStyle";
        if (command == 3) return "Plain";
        return command >= 100 ? "Many" : "";
    }
    CQelStringW GetShortcut(UINT command) override
    {
        return command == 1 ? CQelStringW(u"Ctrl+P") : CQelStringW();
    }
    int* asked;
};

} // namespace

TEST(CommandTooltips, RecordsComeFromTheCommandsSectionAndItsStyle)
{
    const std::string file = TempFolder() + "/help.ini";
    std::ofstream(file) << "[__TOOLTIP_STYLE_Rich__]\nVisibleTitle=0\nVisibleHelp=1\nBoldTitle=1\n"
                           "VisibleHelpSeparator=1\nBodyAlign=TopCenter\n"
                           "[FilePrint]\nStyle=Rich\nTitleText=Print\nBodyText=Prints the slides.\\nPick a "
                           "printer.\\nDone\nHelpText=More\nHelpPath=/File/Print.htm\n"
                           "[NoStyle]\nBodyText=Nothing\n"
                           "[Plain]\nStyle=Missing\nBodyText=Body\nHelpText=Hidden\nHelpPath=/p.htm\n"
                           "[Many]\nStyle=Missing\n";
    int asked = 0;
    CZorTooltipContent content(std::make_unique<FakeTooltipCommands>(&asked), file,
                               CQelStringW(u"/no/pictures"));

    const CommandTooltip* print = content.Find(1);
    ASSERT_NE(print, nullptr);
    // The title is hidden by the style, but the shortcut still shows.
    EXPECT_TRUE(print->title.IsEqual(u" <Ctrl+P>"));
    EXPECT_EQ(print->boldTitle, 1);
    EXPECT_EQ(print->bodyAlign, kTooltipAlignTopCenter);
    const std::u16string body(print->body.GetString());
    EXPECT_EQ(body, u"Prints the slides. \nPick a printer. \nDone");
    EXPECT_TRUE(print->help.IsEqual(u"More"));
    EXPECT_TRUE(print->helpPath.IsEqual(u"/File/Print.htm"));
    EXPECT_EQ(print->bodyPicture.Get(), nullptr);

    EXPECT_EQ(content.Find(2), nullptr);           // no style
    EXPECT_EQ(content.Find(7), nullptr);           // no section
    const CommandTooltip* plain = content.Find(3); // its style section is missing
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->visibleTitle + plain->visibleHelp + plain->boldTitle + plain->bodyAlign, 0);
    EXPECT_TRUE(plain->help.IsEmpty());
    EXPECT_TRUE(plain->body.IsEqual(u"Body"));
    EXPECT_TRUE(plain->helpPath.IsEqual(u"/p.htm"));

    // The first record is pushed out by 100 newer ones and built again.
    asked = 0;
    for (UINT command = 100; command < 200; ++command)
        content.Find(command);
    EXPECT_EQ(content.CachedCount(), CZorTooltipContent::kCacheSize);
    const int before = asked;
    content.Find(150); // cached: not asked again
    EXPECT_EQ(asked, before);
    content.Find(1);
    EXPECT_EQ(asked, before + 1);
}
