// The print dialog's window: the desktop's print dialog (printers of the
// print system, copies, collation, the page range, printing to a file) with a
// page of the program's own fields (what to print, slides per handout page
// and their order, colour mode, the print options, and the ranges from or to
// the current slide, which the desktop's page range does not offer).
#pragma once

#include "platform/base/wintypes.h"

#include <functional>
#include <string>
#include <vector>

struct QelPrintSheetFields
{
    std::u16string printer;    // in: the current printer; out: the chosen one
    std::u16string outputFile; // out: the file when printing to a file was chosen
    int copies = 1;
    bool collate = false;
    // 0 all, 1 current, 2 the current slide to the last, 3 the first slide
    // to the current one, 4 the text.
    int rangeKind = 0;
    std::u16string rangeText;
    int firstSlide = 1;    // the number of the first slide, for the range text
    int currentSlide = -1; // from 0; -1 none
    int slideCount = 0;
    int printWhat = 0;    // 0 slides, 1 handouts, 2 notes pages, 3 outline
    int perPageEntry = 1; // "1", "2", "3", "4", "6", "9"
    bool orderAcross = true;
    int colorEntry = 0; // colour, grey, black and white
    bool hiddenSlides = false;
    bool frameSlides = false;
    bool scaleToFit = false;
    bool noteLines = false;
    bool preset348 = true;
    bool sharedFlag = true;
};

// Which of the page's controls are enabled: bit 0 slides per page, bit 1 the
// order, bit 2 the note lines.
using QelPrintSheetStates = std::function<unsigned(const QelPrintSheetFields& fields)>;
// Asked on Print with the fields as chosen; false keeps the dialog open
// (with the copies the fields then hold).
using QelPrintSheetAccept = std::function<bool(QelPrintSheetFields& fields)>;

// What the dialog asks of its owner while it is open.
struct QelPrintSheetHooks
{
    QelPrintSheetStates states;
    QelPrintSheetAccept accept;
    // The layout picture for the fields (kPictureSize square, ARGB words
    // row by row); empty: none is shown.
    static constexpr int kPictureSize = 57;
    std::function<std::vector<DWORD>(const QelPrintSheetFields& fields)> layoutPicture;
    // The most copies the printer of the name makes; 0 or less: no limit
    // known.
    std::function<int(const std::u16string& printer)> maxCopies;
    // More copies were typed than the printer makes: they are held at the
    // limit (the owner tells the user).
    std::function<void(int limit)> copiesLimited;
    // Shows the dialog's help; set only where there is help to show, and
    // then the dialog has a Help button that keeps it open.
    std::function<void()> help;
};

// Shows the dialog modally with the page titled pageTitle and the colour
// names; IDOK once accepted (the fields hold the choice) or IDCANCEL.
// Headless: IDCANCEL without showing anything.
int QelShowPrintSheetDialog(HWND owner, const std::u16string& pageTitle,
                            const std::u16string (&colorNames)[3], QelPrintSheetFields& fields,
                            const QelPrintSheetHooks& hooks);
