// The print settings a document's marker hands out: one object for printing
// to a printer and one for printing to PDF, each with its print range. The
// printing layer implements them and makes them for the marker (see
// editing/marker/printservice.h); they are declared here, beside the marker
// interface that returns them.
//
// None of them counts references: QueryInterface finds nothing, AddRef and
// Release answer 1, and the owner deletes the object.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/win/unknown.h"

struct IQelParameterSet;
struct IZorDocument;

// What a print run prints (GetPrintWhat).
enum ZorPrintWhat : int
{
    kPrintSlides = 0,
    kPrintHandout1 = 1,
    kPrintHandout2 = 2,
    kPrintHandout3 = 3,
    kPrintHandout4 = 4,
    kPrintHandout6 = 5,
    kPrintHandout9 = 6,
    kPrintNotes = 7,
    kPrintOutline = 8,
};

// Colour modes (GetColorMode).
enum ZorPrintColorMode : int
{
    kPrintBlackWhite = 0,
    kPrintGray = 1,
    kPrintColor = 2,
};

// Kinds of print range.
enum ZorPrintRangeKind : int
{
    kRangeAll = 0,
    kRangeCurrent = 1,
    kRangeFromCurrent = 2,
    kRangeToCurrent = 3,
    kRangeText = 4,
};

struct IZorPrintRange : IUnknown
{
    // Stores both; a null text is the empty text.
    virtual void Set(int kind, const WCHAR* text) = 0;
    virtual int GetKind() = 0;
    // Slide numbers as the user sees them: numbers and spans such as 3-5,
    // separated by commas.
    virtual CQelStringW GetText() = 0;
    virtual ~IZorPrintRange() = default;
};

struct IZorPrintProperty : IUnknown
{
    virtual int GetPrintWhat() = 0;
    virtual void SetPrintWhat(int value) = 0;
    virtual int GetHandoutOrder() = 0;
    virtual void SetHandoutOrder(int value) = 0;
    virtual int GetHandoutNoteLines() = 0;
    virtual void SetHandoutNoteLines(int value) = 0;
    virtual int GetColorMode() = 0;
    virtual void SetColorMode(int value) = 0;
    virtual int GetPrintHiddenSlides() = 0;
    virtual void SetPrintHiddenSlides(int value) = 0;
    virtual int GetFrameSlides() = 0;
    virtual void SetFrameSlides(int value) = 0;
    virtual int GetScaleToFitPaper() = 0;
    virtual void SetScaleToFitPaper(int value) = 0;
    virtual IZorPrintRange* GetRange() = 0;
    virtual int GetReserved1() = 0;
    virtual void SetReserved1(int value) = 0;
    virtual int GetReserved2() = 0;
    virtual void SetReserved2(int value) = 0;
    virtual int GetPrintToFile() = 0;
    virtual void SetPrintToFile(int value) = 0;
    // 1 when the notes page (the slide) is at least as wide as it is high or
    // there is no presentation, else 0.
    virtual int IsNotesPageLandscape() = 0;
    virtual int IsSlideLandscape() = 0;
    virtual int GetSharedPrintFlag() = 0;
    virtual void SetSharedPrintFlag(int value) = 0;
    // The held set, no reference added (may be null).
    virtual IQelParameterSet* GetAttachedSet() = 0;
    // Keeps a clone of the set; null changes nothing.
    virtual void SetAttachedSet(IQelParameterSet* set) = 0;
    // 0: forms of preset geometry 348 are left out of printed slides.
    virtual int GetPrintPreset348Shapes() = 0;
    virtual void SetPrintPreset348Shapes(int value) = 0;
    virtual int GetFirstSlideNumber() = 0;
    virtual int GetSlideCount() = 0;
    virtual int GetCurrentSlideIndex() = 0;
    // The document's own face (no reference added); null without a document.
    virtual IZorDocument* GetDocumentSite() = 0;
    virtual ~IZorPrintProperty() = default;
};

struct IZorPdfProperty : IZorPrintProperty
{
    // The PDF quality kept in the user's settings; 0 when none is stored.
    virtual int GetQuality() = 0;
    virtual void SetQuality(int quality) = 0;
};
