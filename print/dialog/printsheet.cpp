/*
 * Carries the print settings through a modal dialog and back. RunPrintDialog fills a parameter set
 * from the settings and begins a sheet, whose page turns the set into control values; the view
 * copies these into plain fields, and its accept hook checks them and writes them back to the
 * page. The settings object receives the set only after OK. Copies and collation take another
 * path, through the printer's DEVMODE in the shared printer cache, which Apply saves and a
 * cancelled dialog releases.
 */
#include "print/dialog/printsheet.h"

#include "formats/marker/izormarker.h"
#include "formats/marker/izorprintproperty.h"
#include "foundation/print/printerinfo.h"
#include "foundation/ui/messagebox.h"
#include "frame/core/dialogtemplates.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/print/printdc.h"
#include "platform/print/printer.h"
#include "platform/ui/printsheetdialog.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "print/core/printercache.h"
#include "print/core/printproperty.h"
#include "print/dialog/layoutpicture.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr UINT kPrintSheetRangeMessage = 9817;
constexpr UINT kPrintSheetCopiesMessage = 9836;
constexpr UINT kPrintSheetPageTitle = 9847;
// In characters; the filter and the validity check both cut at this length, so they judge the same
// text.
constexpr int kPrintSheetRangeLimit = 256;
constexpr DWORD kPrintSheetCommandSetId = 12417;

CQelStringW PrintSheetString(UINT id)
{
    QelLoadProgramStringTable();
    CQelStringW text;
    text.LoadShortString(QelGetProgramInstance(), id);
    return text;
}

bool PrintSheetBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::u16string_view PrintSheetTrim(std::u16string_view text)
{
    while (!text.empty() && PrintSheetBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && PrintSheetBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Digits only, at least one; the value held below 2^31.
bool PrintSheetNumber(std::u16string_view text, long long& value)
{
    if (text.empty()) return false;
    value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        // Saturates at 2147483648, so that even 256 digits in a row cannot overflow the 64-bit
        // value.
        value = std::min(value * 10 + (c - u'0'), 1LL << 31);
    }
    return true;
}

// Answers an empty handle when there is no set or it has no settings subset. Otherwise the handle
// is to the subset inside the set, which is how Apply's writes reach the caller.
CQelParameterSet PrintSheetSettings(CQelParameterSet& set)
{
    if (!set || !set->HasItem(kPrintParamSettings)) return CQelParameterSet();
    return CQelParameterSet(set->GetSubSet(kPrintParamSettings));
}

} // namespace

// The printer and the output file are not among the items read, so they come back empty and Load
// has to put them back. Unknown colour modes show as colour, and an order other than 1 shows as
// across.
PrintPageControls PrintControlsFromParameters(const CQelParameterSet& sub)
{
    PrintPageControls c;
    const int what = int(ParamGetInt(sub, kPrintParamPrintWhat));
    c.printWhat = what == kPrintSlides ? 0 : what <= kPrintHandout9 ? 1 : what == kPrintNotes ? 2 : 3;
    // Handout codes run on from one another, so code minus 1 is the list entry: code 4 gives entry
    // 3, four slides a page. Slides preselect entry 1 (two a page), notes pages and the outline
    // entry 0.
    c.perPageEntry = what >= kPrintHandout1 && what <= kPrintHandout9 ? what - 1
                     : what == kPrintSlides                           ? 1
                                                                      : 0;
    c.orderAcross = ParamGetInt(sub, kPrintParamHandoutOrder) != 1;
    const int color = int(ParamGetInt(sub, kPrintParamColorMode));
    c.colorEntry = color == kPrintBlackWhite ? 2 : color == kPrintGray ? 1 : 0;
    c.rangeKind = int(ParamGetInt(sub, kPrintParamRangeKind));
    const WCHAR* text = ParamGetString(sub, kPrintParamRangeText);
    c.rangeText = text ? text : u"";
    c.printToFile = ParamGetInt(sub, kPrintParamPrintToFile) != 0;
    c.noteLines = ParamGetInt(sub, kPrintParamNoteLines) != 0;
    c.frameSlides = ParamGetInt(sub, kPrintParamFrameSlides) != 0;
    c.hiddenSlides = ParamGetInt(sub, kPrintParamHiddenSlides) != 0;
    c.scaleToFit = ParamGetInt(sub, kPrintParamScaleToFit) != 0;
    c.sharedFlag = ParamGetInt(sub, kPrintParamSharedFlag) != 0;
    c.preset348 = ParamGetInt(sub, kPrintParamPreset348) != 0;
    return c;
}

// What to print and the slides per page share one item: entry 3 under handouts is stored as 4. For
// slides, notes pages or the outline the entry is not stored, so a later load shows the preset
// one. The clamp keeps an entry outside the list from becoming a code that is no handout.
void PrintControlsToParameters(const PrintPageControls& c, const CQelParameterSet& sub)
{
    const int what = c.printWhat == 0   ? kPrintSlides
                     : c.printWhat == 1 ? std::clamp(c.perPageEntry, 0, 5) + 1
                     : c.printWhat == 2 ? kPrintNotes
                                        : kPrintOutline;
    ParamSetInt(sub, kPrintParamPrintWhat, what, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamHandoutOrder, c.orderAcross ? 0 : 1, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamColorMode,
                c.colorEntry == 2   ? kPrintBlackWhite
                : c.colorEntry == 1 ? kPrintGray
                                    : kPrintColor,
                PARAM_UINT8);
    ParamSetInt(sub, kPrintParamRangeKind, c.rangeKind, PARAM_UINT8);
    ParamSetString(sub, kPrintParamRangeText, c.rangeText.GetString());
    ParamSetInt(sub, kPrintParamPrintToFile, c.printToFile, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamNoteLines, c.noteLines, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamFrameSlides, c.frameSlides, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamHiddenSlides, c.hiddenSlides, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamScaleToFit, c.scaleToFit, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamSharedFlag, c.sharedFlag, PARAM_UINT8);
    ParamSetInt(sub, kPrintParamPreset348, c.preset348, PARAM_UINT8);
}

// One character outside the set refuses the whole new text, not just that character: typing x
// after "1,2" gives back the text before. Text that passes but is too long keeps its first 256
// characters.
CQelStringW FilterPrintRangeText(const CQelStringW& typed, const CQelStringW& before)
{
    const std::u16string_view text(typed.GetString(), size_t(typed.GetLength()));
    if (text.find_first_not_of(u"0123456789,- ") != std::u16string_view::npos) return before;
    return typed.GetLength() > kPrintSheetRangeLimit ? typed.Left(kPrintSheetRangeLimit) : typed;
}

bool IsPrintRangeTextValid(const CQelStringW& value, int first, int count)
{
    // The views below point into this string, so it must outlive the loop.
    const CQelStringW limited =
        value.GetLength() > kPrintSheetRangeLimit ? value.Left(kPrintSheetRangeLimit) : value;
    std::u16string_view rest(limited.GetString(), size_t(limited.GetLength()));
    if (rest.empty()) return false;
    // One past the last slide number, in 64 bits so that the sum cannot overflow. With first 1 and
    // count 10 it is 11, so 10 passes and 11 is refused.
    const long long f = first, end = (long long)first + count;
    while (!rest.empty()) {
        const size_t comma = rest.find(u',');
        const std::u16string_view token = PrintSheetTrim(rest.substr(0, comma));
        rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
        // Empty pieces are passed over, so "1,,3" and a trailing comma are accepted.
        if (token.empty()) continue;
        const size_t dash = token.find(u'-');
        // A leading hyphen is no span: "-3" goes to the number check as it stands and fails there.
        // Blanks are trimmed only round a whole token, so "2 - 4" fails as well, on the blank
        // after the 2.
        if (dash == std::u16string_view::npos || dash == 0) {
            long long n = 0;
            if (!PrintSheetNumber(token, n) || n < f || n >= end) return false;
            continue;
        }
        long long a = 0, b = 0;
        if (!PrintSheetNumber(token.substr(0, dash), a)) return false;
        const std::u16string_view tail = token.substr(dash + 1);
        if (tail.empty()) continue; // "a-" runs to the last slide
        // Both ends must name slides, but they are not compared with each other, so "5-2" passes
        // like "2-5". A second hyphen, as in "1-2-3", is left in the tail and fails the number
        // check.
        if (!PrintSheetNumber(tail, b) || a < f || a >= end || b < f || b >= end) return false;
    }
    return true;
}

// Entries 0 to 2 have one picture each; entries 3 to 5 have two, down then across, which gives 3
// to 8. From 12 up the two are stored the other way round, hence the swap. Six a page (entry 4),
// across, landscape: 2 * 4 + 1 - 3 = 6, plus 9 is 15, swapped to 14. DecodePrintLayoutImageIndex
// must stay the inverse of this.
int PrintLayoutImageIndex(int perPageEntry, bool orderAcross, bool notesLandscape)
{
    int k = std::clamp(perPageEntry, 0, 5);
    if (k > 2) k = 2 * k + (orderAcross ? 1 : 0) - 3;
    if (notesLandscape) k += 9;
    return k < 12 ? k : k % 2 ? k - 1 : k + 1;
}

int PrintMaxCopies(const WCHAR* printer)
{
    return DeviceCapabilitiesW(printer, nullptr, DC_COPIES, nullptr, nullptr);
}

bool LimitPrintCopies(const WCHAR* printer, int& copies)
{
    // Without a printer name there is nobody to ask, and -1 then counts as no limit, like a
    // printer that does not say.
    const int most = printer && *printer ? PrintMaxCopies(printer) : -1;
    if (most <= 0 || copies <= most) return false;
    TellPrintCopiesLimit();
    // The second bound matches the 9999 that the accept hook allows in the DEVMODE: a printer that
    // makes 20000 still gets 9999 here.
    copies = std::min(most, 9999);
    return true;
}

void TellPrintCopiesLimit()
{
    const UINT type = MB_OK | MB_ICONINFORMATION;
    // A preset answer suppresses only the box; callers still act on the limit.
    if (GetPresetMessageBoxAnswer(type)) return;
    QelLoadProgramStringTable();
    RuzuResourceMessageBox(type, QelGetProgramInstance(), kPrintSheetCopiesMessage);
}

bool TellPrintFileProblem(const std::u16string& file)
{
    const std::string problem = QelFileWriteProblem(QelUtf16ToUtf8(file));
    // An empty problem text means the file can be written. The preset answer further down skips
    // the message, but the result stays false.
    if (problem.empty()) return true;
    const UINT type = MB_OK | MB_ICONEXCLAMATION;
    if (GetPresetMessageBoxAnswer(type)) return false;
    const std::u16string text =
        u"The PDF file " + file + u" cannot be written: " + QelUtf8ToUtf16(problem) + u".";
    RuzuMessageBox(type, text.c_str(), nullptr);
    return false;
}

PrintWhatControlStates PrintWhatStates(const PrintPageControls& controls)
{
    PrintWhatControlStates states;
    if (controls.printWhat != 1) return states;
    states.perPage = true;
    states.noteLines = true;
    // From four slides a page (entry 3) there are both rows and columns, so the order makes a
    // difference; two or three fill a single row or column.
    states.order = controls.perPageEntry >= 3;
    return states;
}

CZorDefaultPrintPage::CZorDefaultPrintPage()
    : CZorPropertyPage(PrintSheetString(kPrintSheetPageTitle), CQelStringW(u"/File/Print/print_general.htm"))
{}

bool CZorDefaultPrintPage::Create(CQelParameterSet& set)
{
    // Settings changed in an earlier dialog and never used are dropped.
    ReleasePrinterDevModes(ZorPrinterCache());
    // Must come before the range check below, which needs the slide numbers read here. When the
    // check empties the text, the range kind stays as it was, so Apply refuses until a valid range
    // is entered or another kind is chosen.
    Load(set);
    if (PrinterInfo* current = GetCurrentPrinter()) controls.printer = current->name;
    // A remembered range text that is no longer valid starts empty.
    if (controls.rangeKind == kRangeText &&
        !IsPrintRangeTextValid(controls.rangeText, firstSlide, slideCount))
        controls.rangeText = CQelStringW();
    return true;
}

void CZorDefaultPrintPage::Load(CQelParameterSet& set)
{
    const CQelParameterSet sub = PrintSheetSettings(set);
    // Kept across the reload, since the assignment below replaces the whole structure and the set
    // holds neither value.
    const CQelStringW printer = controls.printer, outputFile = controls.outputFile;
    controls = PrintControlsFromParameters(sub);
    controls.printer = printer;
    controls.outputFile = outputFile;
    firstSlide = int(ParamGetInt(sub, kPrintParamFirstSlide));
    slideCount = int(ParamGetInt(sub, kPrintParamSlideCount));
    notesLandscape = ParamGetInt(sub, kPrintParamNotesLandscape) == 1;
}

bool CZorDefaultPrintPage::Apply(CQelParameterSet& set)
{
    // Checked before anything is written, so a refusal leaves the printer, its saved settings and
    // the parameter set as they were. Other range kinds ignore the text, however wrong it is.
    if (controls.rangeKind == kRangeText &&
        !IsPrintRangeTextValid(controls.rangeText, firstSlide, slideCount)) {
        const UINT type = MB_OK | MB_ICONINFORMATION;
        if (!GetPresetMessageBoxAnswer(type)) {
            QelLoadProgramStringTable();
            RuzuResourceMessageBox(type, QelGetProgramInstance(), kPrintSheetRangeMessage);
        }
        return false;
    }
    if (!controls.printer.IsEmpty()) {
        // A name the cache cannot resolve leaves the current printer unchanged, while the controls
        // are still written below. Settings are saved only where the printer holds a working
        // DEVMODE.
        if (PrinterInfo* printer = GetPrinterInfo(ZorPrinterCache(), controls.printer.GetString())) {
            if (printer->devMode) printer->SaveDevMode();
            SetCurrentPrinterByName(controls.printer.GetString());
        }
    }
    PrintControlsToParameters(controls, PrintSheetSettings(set));
    return true;
}

CZorPrintSheet::CZorPrintSheet()
{
    AddPage(&m_general);
}

// Answers 2 not only on cancel but also when there is no marker, no print settings of the expected
// type, no view or no parameter set, so callers cannot tell these apart.
int RunPrintDialog(IZorMarker* marker, const PrintSheetView& view)
{
    auto* settings = marker ? dynamic_cast<CZorPrintProperty*>(marker->GetPrintProperty()) : nullptr;
    if (!settings || !view) return 2;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kPrintSheetCommandSetId));
    if (!set) return 2;
    // The subset has to exist before the sheet begins, because the page reads and writes its
    // controls there and finds nothing without it.
    if (!set->SetSubSet(kPrintParamSettings, CreateParameterSet(kPrintSettingsSetId))) return 2;
    FillPrintParameters(*settings, set.Get());

    CZorPrintSheet sheet;
    sheet.Begin(set);
    const int current = settings->GetCurrentSlideIndex();
    // Counted from 0: with ten slides 9 is kept, while 10 or a negative index becomes -1. Load
    // does not touch this field, so the value stays.
    sheet.GetGeneralPage().currentSlide = current >= 0 && current < settings->GetSlideCount() ? current : -1;
    if (view(sheet) != kSheetOk) {
        ReleasePrinterDevModes(ZorPrinterCache());
        return 2;
    }
    ApplyPrintParameters(*settings, set.Get());
    // The file chosen for the PDF file printer goes with the settings to
    // the job.
    settings->SetOutputFile(sheet.GetGeneralPage().controls.outputFile);
    return 1;
}

std::function<void()> PrintSheetHelp(const CZorPrintSheet& sheet)
{
    const CQelStringW path = sheet.GetHelpPath();
    std::u16string topic(path.GetString(), size_t(path.GetLength()));
    if (topic.empty() || !QelHasHelpTopic(topic)) return {};
    // The topic is captured by value, so the handler does not depend on the local string.
    return [topic] { QelShowHelpTopic(topic); };
}

// The dialog works on a copy of the controls, so the page changes only when the accept hook runs.
// The hooks hold references to the page and the sheet, which is sound because both outlive this
// call and the hooks serve the modal dialog within it.
PropertySheetResult RunPrintSheetWindow(CZorPrintSheet& sheet)
{
    CZorDefaultPrintPage& page = sheet.GetGeneralPage();
    const PrintPageControls& c = page.controls;
    QelPrintSheetFields fields;
    fields.printer = std::u16string(c.printer.GetString());
    // The PDF file printer is the desktop dialog's file printer, which it
    // chooses for an empty name.
    if (fields.printer == kQelPdfPrinterName) fields.printer.clear();
    if (PrinterInfo* printer =
            c.printer.IsEmpty() ? nullptr : GetPrinterInfo(ZorPrinterCache(), c.printer.GetString())) {
        fields.copies = printer->GetCopies();
        fields.collate = printer->IsCollated();
    }
    fields.rangeKind = c.rangeKind;
    fields.rangeText = std::u16string(c.rangeText.GetString());
    fields.firstSlide = page.firstSlide;
    fields.slideCount = page.slideCount;
    fields.currentSlide = page.currentSlide;
    fields.printWhat = c.printWhat;
    fields.perPageEntry = c.perPageEntry;
    fields.orderAcross = c.orderAcross;
    fields.colorEntry = c.colorEntry;
    fields.hiddenSlides = c.hiddenSlides;
    fields.frameSlides = c.frameSlides;
    fields.scaleToFit = c.scaleToFit;
    fields.noteLines = c.noteLines;
    fields.preset348 = c.preset348;
    fields.sharedFlag = c.sharedFlag;

    // The position in this array is the colour entry, so the order must stay that of colorEntry:
    // 0, 1, 2.
    const std::u16string colors[3] = {std::u16string(PrintSheetString(9838).GetString()),
                                      std::u16string(PrintSheetString(9839).GetString()),
                                      std::u16string(PrintSheetString(9840).GetString())};
    // Packs the enabled controls into bits: 1 for slides per page, 2 for the order, 4 for note
    // lines. Handouts with four a page give 7, with two a page 5, and slides 0. Going through
    // PrintWhatStates keeps the rule in one place.
    const QelPrintSheetStates states = [](const QelPrintSheetFields& f) {
        PrintPageControls probe;
        probe.printWhat = f.printWhat;
        probe.perPageEntry = f.perPageEntry;
        const PrintWhatControlStates s = PrintWhatStates(probe);
        return unsigned(s.perPage) | unsigned(s.order) << 1 | unsigned(s.noteLines) << 2;
    };
    QelPrintSheetHooks hooks;
    hooks.states = states;
    // The orientation comes from the page, as the dialog has no field for it; the rest follows the
    // fields as they stand, so the picture can change before anything is accepted.
    hooks.layoutPicture = [&page](const QelPrintSheetFields& f) {
        return DrawPrintLayoutPicture(
            PrintLayoutImageIndex(f.perPageEntry, f.orderAcross, page.notesLandscape), f.noteLines);
    };
    hooks.maxCopies = [](const std::u16string& printer) { return PrintMaxCopies(printer.c_str()); };
    hooks.copiesLimited = [](int) { TellPrintCopiesLimit(); };
    hooks.help = PrintSheetHelp(sheet);
    hooks.accept = [&](QelPrintSheetFields& f) {
        // More copies than the printer makes: held at its limit, and the
        // dialog stays open to show them.
        if (LimitPrintCopies(f.printer.c_str(), f.copies)) return false;
        // A file that cannot be written is said with the system's reason,
        // and the dialog stays open to choose another.
        if (!f.outputFile.empty() && !TellPrintFileProblem(f.outputFile)) return false;
        // Written before the sheet has agreed. If Ok then refuses, the page keeps these values,
        // and the next attempt overwrites them.
        PrintPageControls& out = page.controls;
        // A file chosen in the dialog is printed by the PDF file printer.
        out.printer = f.printer.empty() && !f.outputFile.empty() ? CQelStringW(kQelPdfPrinterName)
                                                                 : CQelStringW(f.printer.c_str());
        // A file is kept only for the PDF file printer; with another printer chosen, a path left
        // in the field is dropped.
        out.outputFile =
            out.printer.Compare(kQelPdfPrinterName) == 0 ? CQelStringW(f.outputFile.c_str()) : CQelStringW();
        // Copies and collation are not part of the parameter set. They go into the cached DEVMODE
        // here, before Ok, so that Apply can save them with the printer.
        if (PrinterInfo* printer = out.printer.IsEmpty()
                                       ? nullptr
                                       : GetPrinterInfo(ZorPrinterCache(), out.printer.GetString())) {
            if (DEVMODEW* mode = printer->GetDevMode()) {
                // The clamp keeps the number within a SHORT and at one copy or more.
                mode->dmCopies = SHORT(std::clamp(f.copies, 1, 9999));
                mode->dmCollate = f.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
                // A driver heeds only the members flagged in dmFields, so without these bits both
                // values could be ignored.
                mode->dmFields |= DM_COPIES | DM_COLLATE;
            }
        }
        // printToFile has no counterpart among the fields, so it goes back as it was loaded.
        out.rangeKind = f.rangeKind;
        // With an empty fallback, a text holding any other character becomes empty, which the page
        // then refuses if the range kind is the text.
        out.rangeText = FilterPrintRangeText(CQelStringW(f.rangeText.c_str()), CQelStringW());
        out.printWhat = f.printWhat;
        out.perPageEntry = f.perPageEntry;
        out.orderAcross = f.orderAcross;
        out.colorEntry = f.colorEntry;
        out.hiddenSlides = f.hiddenSlides;
        out.frameSlides = f.frameSlides;
        out.scaleToFit = f.scaleToFit;
        out.noteLines = f.noteLines;
        out.preset348 = f.preset348;
        out.sharedFlag = f.sharedFlag;
        return sheet.Ok() == kSheetOk;
    };
    const int answer =
        QelShowPrintSheetDialog(nullptr, std::u16string(page.GetTitle().GetString()), colors, fields, hooks);
    // The accept hook has already run the sheet's Ok by now, so it is not called again; any other
    // answer cancels the sheet.
    if (answer == IDOK) return kSheetOk;
    sheet.Cancel();
    return kSheetCancel;
}
