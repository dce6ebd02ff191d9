// The print dialog: one general page with the printer, the range, copies and
// collation, what to print (slides, handouts with their slides per page and
// order, notes pages, the outline), the colour mode and the print options.
// It edits the print command's parameter set (subset 512, filled from the
// print settings and applied back after OK) and the printers' settings in
// the application's printer cache; the settings objects are never touched.
//
// The window is the platform's print dialog view (GTK's print dialog with a
// page of the program's own fields); the behaviour is here, so the view only
// shows and reads controls.
#pragma once

#include "print/dialog/propertysheet.h"

#include <functional>
#include <string>

class IZorMarker;

// The values of the general page's controls.
struct PrintPageControls
{
    CQelStringW printer;     // the selected printer's name; empty: none
    CQelStringW outputFile;  // the PDF file chosen for the PDF file printer; empty: none
    int rangeKind = 0;       // 0 all, 1 current, 2 from current, 3 to current, 4 the text
    CQelStringW rangeText;   // the range-text edit
    int printWhat = 0;       // radios: 0 slides, 1 handouts, 2 notes pages, 3 outline
    int perPageEntry = 1;    // entry of "1", "2", "3", "4", "6", "9"
    bool orderAcross = true; // the first order radio (order 0, across then down)
    int colorEntry = 0;      // entry of colour, grey, black and white
    bool printToFile = false;
    bool hiddenSlides = false;
    bool frameSlides = false;
    bool scaleToFit = false;
    bool noteLines = false;
    bool sharedFlag = false;
    bool preset348 = true;
};

// Slides per handout page of each entry.
constexpr int kHandoutPerPage[6] = {1, 2, 3, 4, 6, 9};

// The controls for the items of subset 512 (what the dialog shows first).
PrintPageControls PrintControlsFromParameters(const CQelParameterSet& settings);
// Writes the controls back into subset 512.
void PrintControlsToParameters(const PrintPageControls& controls, const CQelParameterSet& settings);

// The range text after a keystroke: the typed text when it holds only digits,
// commas, hyphens and blanks, else the text before it.
CQelStringW FilterPrintRangeText(const CQelStringW& typed, const CQelStringW& before);
// Whether the range text names slides of the presentation (first slide number
// first, count slides): comma-separated numbers and spans of them, a span
// ending in "-" running to the last slide.
bool IsPrintRangeTextValid(const CQelStringW& text, int first, int count);
// The layout picture for the slides per page, the order and the notes page's
// orientation: 0 to 8 for portrait, 9 to 17 landscape, as the pictures are
// stored.
int PrintLayoutImageIndex(int perPageEntry, bool orderAcross, bool notesLandscape);

// The most copies the printer makes of a job (its print system says so);
// 0 or less when it does not say.
int PrintMaxCopies(const WCHAR* printer);
// The message that more copies were asked for than the printer makes (none
// while a preset answer stands in for message boxes).
void TellPrintCopiesLimit();
// Whether the PDF file chosen in the dialog can be written; when it cannot,
// the user is told which file and the system's reason (no message while a
// preset answer stands in for message boxes) and the answer is false.
bool TellPrintFileProblem(const std::u16string& file);
// Copies above the printer's most are lowered to it and the user is told;
// true when they were.
bool LimitPrintCopies(const WCHAR* printer, int& copies);

// Which controls the print-what choice enables.
struct PrintWhatControlStates
{
    bool perPage = false;   // slides per page and its label
    bool order = false;     // the order radios and label: 4, 6 or 9 per page
    bool noteLines = false; // handout note lines
};
PrintWhatControlStates PrintWhatStates(const PrintPageControls& controls);

// The general page.
class CZorDefaultPrintPage final : public CZorPropertyPage
{
public:
    CZorDefaultPrintPage();
    // Reads the controls from subset 512 and selects the current printer.
    bool Create(CQelParameterSet& set) override;
    void Load(CQelParameterSet& set) override;
    // Refuses an invalid range text (with a message); otherwise commits the
    // selected printer (its working settings saved, made current) and writes
    // the controls into subset 512.
    bool Apply(CQelParameterSet& set) override;

    PrintPageControls controls;
    int firstSlide = 1;
    int slideCount = 0;
    bool notesLandscape = false;
    // The slide the document's window shows (from 0), which the "current
    // page" range prints; -1 when there is none.
    int currentSlide = -1;
};

class CZorPrintSheet final : public CZorPropertySheet
{
public:
    CZorPrintSheet();
    CZorDefaultPrintPage& GetGeneralPage() { return m_general; }

private:
    CZorDefaultPrintPage m_general;
};

// What the print dialog's Help button shows: the sheet's help topic, when
// the program can show it (empty: the dialog has no Help button).
std::function<void()> PrintSheetHelp(const CZorPrintSheet& sheet);

// The view of a print sheet: shows it modally and drives it (Ok, Cancel)
// until it ends; answers the sheet's result.
using PrintSheetView = std::function<PropertySheetResult(CZorPrintSheet& sheet)>;
// The GTK view (platform print dialog); headless it cancels.
PropertySheetResult RunPrintSheetWindow(CZorPrintSheet& sheet);

// The print command's dialog: the marker's print settings into a parameter
// set, the sheet shown, and the set applied back after OK. 1 print, 2
// cancelled (the printers' unsaved settings are dropped).
int RunPrintDialog(IZorMarker* marker, const PrintSheetView& view = RunPrintSheetWindow);
