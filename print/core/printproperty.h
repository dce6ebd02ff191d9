// The print settings of a document: CZorPrintProperty for printing to a
// printer and CZorPdfProperty for printing to PDF, each with its print range
// (CZorPrintRange). The marker owns one of each for its whole life.
//
// The print settings keep the five values a presentation stores with itself
// (what to print, colour mode, hidden slides, scale to fit paper, frame
// slides) in the document's print record, so they travel with the file; a
// document that has none gets {slides, colour, 0, 0, 0} the first time a
// settings slot needs it. Without a document or presentation properties
// there is no record: getters answer the defaults and setters do nothing.
// The other values live in the settings object. The PDF settings keep
// everything in their own object; their quality lives in the user's
// settings.
#pragma once

#include "formats/marker/izorprintproperty.h"
#include "foundation/params/qelparameterset.h"
#include "platform/win/refcounted.h"

#include <memory>

class CZorDocPagesContainer;
class CZorDocument;
struct PrintSettings;

class CZorPrintRange final : public CQelNotCounted<IZorPrintRange>
{
public:
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    void Set(int kind, const WCHAR* text) override;
    int GetKind() override { return m_kind; }
    CQelStringW GetText() override { return m_text; }

private:
    int m_kind = kRangeAll;
    CQelStringW m_text;
};

// What both settings classes share: the document, the page container, the
// range, the attached set and the values neither keeps in the document.
class CZorPrintPropertyBase
{
public:
    CZorPrintPropertyBase(CZorDocument* document, CZorDocPagesContainer* pages);
    void SetDocument(CZorDocument* document) { m_document = document; }
    // The PDF file the print dialog chose for the PDF file printer; empty
    // when it chose a printer. A job on the PDF file printer that names no
    // file of its own prints into it.
    const CQelStringW& GetOutputFile() const { return m_outputFile; }
    void SetOutputFile(const CQelStringW& path) { m_outputFile = path; }

protected:
    int NotesPageLandscape();
    int SlideLandscape();
    int FirstSlideNumber();
    int SlideCount();
    int CurrentSlideIndex();
    IZorDocument* DocumentSite();
    void StoreAttachedSet(IQelParameterSet* set);

    CZorDocument* m_document;
    CZorDocPagesContainer* m_pages;
    int m_handoutOrder = 0;
    int m_handoutNoteLines = 0;
    CZorPrintRange m_range;
    int m_reserved1 = 1;
    int m_reserved2 = 0;
    int m_printToFile = 0;
    CQelParameterSet m_attached; // set id 517
    int m_printPreset348 = 1;
    CQelStringW m_outputFile;
};

class CZorPrintProperty final : public CQelNotCounted<IZorPrintProperty>, public CZorPrintPropertyBase
{
public:
    CZorPrintProperty(CZorDocument* document, CZorDocPagesContainer* pages);

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    int GetPrintWhat() override;
    void SetPrintWhat(int value) override;
    int GetHandoutOrder() override { return m_handoutOrder; }
    void SetHandoutOrder(int value) override { m_handoutOrder = value; }
    int GetHandoutNoteLines() override { return m_handoutNoteLines; }
    void SetHandoutNoteLines(int value) override { m_handoutNoteLines = value; }
    int GetColorMode() override;
    void SetColorMode(int value) override;
    int GetPrintHiddenSlides() override;
    void SetPrintHiddenSlides(int value) override;
    int GetFrameSlides() override;
    void SetFrameSlides(int value) override;
    int GetScaleToFitPaper() override;
    void SetScaleToFitPaper(int value) override;
    IZorPrintRange* GetRange() override { return &m_range; }
    int GetReserved1() override { return m_reserved1; }
    void SetReserved1(int value) override { m_reserved1 = value; }
    int GetReserved2() override { return m_reserved2; }
    void SetReserved2(int value) override { m_reserved2 = value; }
    int GetPrintToFile() override { return m_printToFile; }
    void SetPrintToFile(int value) override { m_printToFile = value; }
    int IsNotesPageLandscape() override { return NotesPageLandscape(); }
    int IsSlideLandscape() override { return SlideLandscape(); }
    // One flag for every print settings object of the process.
    int GetSharedPrintFlag() override;
    void SetSharedPrintFlag(int value) override;
    IQelParameterSet* GetAttachedSet() override { return m_attached.Get(); }
    void SetAttachedSet(IQelParameterSet* set) override { StoreAttachedSet(set); }
    int GetPrintPreset348Shapes() override { return m_printPreset348; }
    void SetPrintPreset348Shapes(int value) override { m_printPreset348 = value; }
    int GetFirstSlideNumber() override { return FirstSlideNumber(); }
    int GetSlideCount() override { return SlideCount(); }
    int GetCurrentSlideIndex() override { return CurrentSlideIndex(); }
    IZorDocument* GetDocumentSite() override { return DocumentSite(); }

private:
    // The document's record, made and stored on first need; null without a
    // document or presentation properties.
    PrintSettings* Record();
    // Stores the value in the record field and marks the document modified
    // when it changes.
    void SetRecordValue(int32_t PrintSettings::*field, int value);
};

class CZorPdfProperty final : public CQelNotCounted<IZorPdfProperty>, public CZorPrintPropertyBase
{
public:
    CZorPdfProperty(CZorDocument* document, CZorDocPagesContainer* pages);

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    int GetPrintWhat() override { return m_printWhat; }
    void SetPrintWhat(int value) override { m_printWhat = value; }
    int GetHandoutOrder() override { return m_handoutOrder; }
    void SetHandoutOrder(int value) override { m_handoutOrder = value; }
    int GetHandoutNoteLines() override { return m_handoutNoteLines; }
    void SetHandoutNoteLines(int value) override { m_handoutNoteLines = value; }
    int GetColorMode() override { return m_colorMode; }
    void SetColorMode(int value) override { m_colorMode = value; }
    int GetPrintHiddenSlides() override { return m_printHidden; }
    void SetPrintHiddenSlides(int value) override { m_printHidden = value; }
    int GetFrameSlides() override { return m_frameSlides; }
    void SetFrameSlides(int value) override { m_frameSlides = value; }
    int GetScaleToFitPaper() override { return m_scaleToFit; }
    void SetScaleToFitPaper(int value) override { m_scaleToFit = value; }
    IZorPrintRange* GetRange() override { return &m_range; }
    int GetReserved1() override { return m_reserved1; }
    void SetReserved1(int value) override { m_reserved1 = value; }
    int GetReserved2() override { return m_reserved2; }
    void SetReserved2(int value) override { m_reserved2 = value; }
    int GetPrintToFile() override { return m_printToFile; }
    void SetPrintToFile(int value) override { m_printToFile = value; }
    int IsNotesPageLandscape() override { return NotesPageLandscape(); }
    int IsSlideLandscape() override { return SlideLandscape(); }
    int GetSharedPrintFlag() override { return m_sharedFlag; }
    void SetSharedPrintFlag(int value) override { m_sharedFlag = value; }
    IQelParameterSet* GetAttachedSet() override { return m_attached.Get(); }
    void SetAttachedSet(IQelParameterSet* set) override { StoreAttachedSet(set); }
    int GetPrintPreset348Shapes() override { return m_printPreset348; }
    void SetPrintPreset348Shapes(int value) override { m_printPreset348 = value; }
    int GetFirstSlideNumber() override { return FirstSlideNumber(); }
    int GetSlideCount() override { return SlideCount(); }
    int GetCurrentSlideIndex() override { return CurrentSlideIndex(); }
    IZorDocument* GetDocumentSite() override { return DocumentSite(); }
    int GetQuality() override;
    void SetQuality(int quality) override;

private:
    int m_printWhat = kPrintSlides;
    int m_colorMode = kPrintColor;
    int m_printHidden = 1;
    int m_frameSlides = 1;
    int m_scaleToFit = 0;
    int m_sharedFlag = 1;
};

// Items of the print command's parameter set: the settings travel as subset
// 512 (set id 514), the attached set as subset 513 (set id 517).
enum PrintParameterItem : DWORD
{
    kPrintParamSettings = 512, // the subset in the outer set; range kind inside it
    kPrintParamAttached = 513, // the subset in the outer set; range text inside it
    kPrintParamRangeKind = 512,
    kPrintParamRangeText = 513,
    kPrintParamPrintWhat = 516,
    kPrintParamPrintToFile = 518,
    kPrintParamNoteLines = 520,
    kPrintParamHandoutOrder = 521,
    kPrintParamColorMode = 522,
    kPrintParamHiddenSlides = 523,
    kPrintParamFrameSlides = 524,
    kPrintParamScaleToFit = 525,
    kPrintParamFirstSlide = 526,
    kPrintParamSlideCount = 527,
    kPrintParamNotesLandscape = 528,
    kPrintParamSharedFlag = 529,
    kPrintParamPreset348 = 531,
};
constexpr DWORD kPrintSettingsSetId = 514;
constexpr DWORD kPrintAttachedSetId = 517;

// Copies the settings into subset 512 of the set when the caller made it,
// then stores the attached set itself (not a copy) as subset 513.
void FillPrintParameters(CZorPrintProperty& settings, IQelParameterSet* set);
// Reads subset 512 back into the settings (missing items read as 0, a
// missing text as empty), then takes subset 513 as the attached set.
void ApplyPrintParameters(CZorPrintProperty& settings, IQelParameterSet* set);
