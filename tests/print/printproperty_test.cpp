/*
 * Checks where print settings are kept and how they travel. Settings over a document read and
 * write a record in its presentation properties, while PDF settings hold their values themselves
 * and keep the quality in the registry. FillPrintParameters and ApplyPrintParameters carry
 * settings through nested parameter sets into the settings of another document. The shared print
 * flag and the registry value outlast a deck, so the tests that change them put the flag back to 1
 * and delete the value.
 */
#include "platform/registry/registry.h"
#include "print/core/printproperty.h"
#include "tests/print/printtestsupport.h"

using namespace PrintTest;

TEST(PrintSettings, RecordValuesLiveInTheDocumentAndMarkItModifiedOnlyOnChange)
{
    DocDeck deck;
    CZorPrintProperty settings(deck.document.get(), deck.marker->GetPagesContainer());
    // The record has to be absent at the start, so that the read on the next line is what makes
    // it.
    ASSERT_EQ(deck.document->GetPresentationProperties()->GetPrintSettings(), nullptr);
    EXPECT_EQ(settings.GetColorMode(), kPrintColor);
    EXPECT_FALSE(deck.document->IsModified()); // reading makes the record, but changes nothing

    settings.SetFrameSlides(1);
    // The pointer is kept through the setters below, which works because they change this record
    // in place and do not replace it.
    const PrintSettings* record = deck.document->GetPresentationProperties()->GetPrintSettings();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->prnWhat, 0);
    EXPECT_EQ(record->clrMode, 2);
    EXPECT_EQ(record->hiddenSlides, 0);
    EXPECT_EQ(record->scaleToFitPaper, 0);
    EXPECT_EQ(record->frameSlides, 1);
    EXPECT_TRUE(deck.document->IsModified());
    // The modified mark is cleared first, so that writing the same value again can show it does
    // not set the mark.
    deck.document->SetModified(0);
    settings.SetFrameSlides(1);
    EXPECT_FALSE(deck.document->IsModified());

    // Each record value reaches its own field.
    settings.SetPrintWhat(kPrintNotes);
    settings.SetColorMode(kPrintGray);
    settings.SetPrintHiddenSlides(1);
    settings.SetScaleToFitPaper(1);
    EXPECT_EQ(record->prnWhat, 7);
    EXPECT_EQ(record->clrMode, 1);
    EXPECT_EQ(record->hiddenSlides, 1);
    EXPECT_EQ(record->scaleToFitPaper, 1);
    EXPECT_EQ(settings.GetPrintWhat(), kPrintNotes);

    // Without presentation properties there is no record.
    deck.document->SetPresentationProperties(nullptr);
    settings.SetPrintWhat(kPrintOutline);
    EXPECT_EQ(settings.GetPrintWhat(), 0);
    EXPECT_EQ(settings.GetColorMode(), kPrintColor);
    // With neither document nor pages the getters still answer: the first slide number is 1, while
    // the count and the current index are 0.
    CZorPrintProperty none(nullptr, nullptr);
    none.SetFrameSlides(1);
    EXPECT_EQ(none.GetFrameSlides(), 0);
    EXPECT_EQ(none.GetFirstSlideNumber(), 1);
    EXPECT_EQ(none.GetSlideCount(), 0);
    EXPECT_EQ(none.GetCurrentSlideIndex(), 0);
    EXPECT_EQ(none.GetDocumentSite(), nullptr);
}

TEST(PrintSettings, LandscapeTestsFollowThePresentationSizes)
{
    struct Case
    {
        int32_t cx, cy;
        int landscape;
    };
    // Equal sides count as landscape: 6858000 by 6858000 gives 1, and only a height above the
    // width gives 0.
    for (const Case& c : {Case{9144000, 6858000, 1}, Case{6858000, 6858000, 1}, Case{6858000, 9144000, 0}}) {
        DocDeck deck(1);
        deck.presentation->SetSlideSize({c.cx, c.cy, 0});
        deck.presentation->SetNotesSize({c.cx, c.cy, 0});
        CZorPdfProperty settings(deck.document.get(), nullptr);
        EXPECT_EQ(settings.IsSlideLandscape(), c.landscape) << c.cx << " x " << c.cy;
        EXPECT_EQ(settings.IsNotesPageLandscape(), c.landscape) << c.cx << " x " << c.cy;
    }
    // Landscape is also the answer when there is no document to take a size from.
    CZorPrintProperty none(nullptr, nullptr);
    EXPECT_EQ(none.IsSlideLandscape(), 1);
    EXPECT_EQ(none.IsNotesPageLandscape(), 1);
}

TEST(PrintSettings, SlidesNumbersAndTheCurrentSlideComeFromThePresentationAndThePages)
{
    DocDeck deck(4);
    deck.presentation->firstSlideNum = 0;
    // The reference form of the cast throws std::bad_cast if the deck hands out another type, so a
    // wrong type cannot go on as a null pointer.
    CZorPrintProperty& settings = *dynamic_cast<CZorPrintProperty*>(deck.marker->GetPrintProperty());
    EXPECT_EQ(settings.GetSlideCount(), 4);
    EXPECT_EQ(settings.GetFirstSlideNumber(), 0);
    // The selection is made after the settings were fetched, so the index expected next has to be
    // read from the pages at the time of the call.
    deck.marker->GetPages(1)->Select(2, TRUE);
    EXPECT_EQ(settings.GetCurrentSlideIndex(), 2);
    ASSERT_NE(settings.GetDocumentSite(), nullptr);
    EXPECT_EQ(settings.GetDocumentSite()->GetDocument(), deck.document.get());
}

TEST(PrintSettings, TheSharedPrintFlagIsOneForAllPrintSettingsButThePdfSettingsKeepTheirOwn)
{
    DocDeck one(1), two(1);
    IZorPrintProperty* first = one.marker->GetPrintProperty();
    IZorPrintProperty* second = two.marker->GetPrintProperty();
    ASSERT_TRUE(first && second);
    // Written through one deck and read through the other; the PDF settings of the first deck
    // still hold 1.
    first->SetSharedPrintFlag(0);
    EXPECT_EQ(second->GetSharedPrintFlag(), 0);
    EXPECT_EQ(one.marker->GetPdfProperty()->GetSharedPrintFlag(), 1);
    first->SetSharedPrintFlag(1);
}

TEST(PrintSettings, PdfSettingsKeepEverythingInTheirOwnObject)
{
    DocDeck deck(1);
    IZorPdfProperty* pdf = deck.marker->GetPdfProperty();
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->GetPrintWhat(), kPrintSlides);
    EXPECT_EQ(pdf->GetColorMode(), kPrintColor);
    // Hidden slides and frames start switched on here, whereas a new document record starts both
    // at 0.
    EXPECT_EQ(pdf->GetPrintHiddenSlides(), 1);
    EXPECT_EQ(pdf->GetFrameSlides(), 1);
    EXPECT_EQ(pdf->GetScaleToFitPaper(), 0);
    pdf->SetFrameSlides(0);
    pdf->SetColorMode(kPrintGray);
    EXPECT_EQ(pdf->GetFrameSlides(), 0);
    // The two setters above made no record in the document, unlike the same calls on document
    // settings.
    EXPECT_EQ(deck.document->GetPresentationProperties()->GetPrintSettings(), nullptr);
    EXPECT_FALSE(deck.document->IsModified());

    // The quality lives in the user's settings.
    EXPECT_EQ(pdf->GetQuality(), 0);
    pdf->SetQuality(2);
    EXPECT_EQ(pdf->GetQuality(), 2);
    // A separate registry object reads the value back, which shows that it was really stored and
    // not just remembered by the PDF settings.
    CQelRegistry registry;
    DWORD stored = 0;
    ASSERT_TRUE(
        registry.SetRegistryKey(u"Software\\Brimvale\\PellimoreViewer\\PdfSaveOption", HKEY_CURRENT_USER));
    EXPECT_TRUE(registry.GetDwordValue(nullptr, u"Quality", &stored));
    EXPECT_EQ(stored, 2u);
    registry.DeleteValue(nullptr, u"Quality");
}

TEST(PrintSettings, ParametersCarryTheSettingsThereAndBack)
{
    DocDeck deck(5);
    CZorPrintProperty settings(deck.document.get(), deck.marker->GetPagesContainer());

    // Without subset 512 nothing is written but the attached set itself.
    CQelParameterSet outer;
    outer.Attach(CreateParameterSet(1));
    FillPrintParameters(settings, outer);
    EXPECT_EQ(outer->GetCount(), 1);
    // Filling puts in the very set the settings hold, not a copy, so a change made through the
    // outer set also reaches the settings.
    EXPECT_EQ(outer->GetSubSet(kPrintParamAttached), settings.GetAttachedSet());

    settings.SetPrintWhat(kPrintHandout4);
    settings.SetHandoutOrder(0x101);
    settings.SetHandoutNoteLines(1);
    settings.SetColorMode(kPrintBlackWhite);
    settings.SetFrameSlides(1);
    settings.GetRange()->Set(kRangeText, u"2-4");
    settings.SetPrintPreset348Shapes(0);
    // The caller has to create this subset before filling, because its presence decides whether
    // the settings are written at all.
    outer->CreateSubSet(kPrintParamSettings, kPrintSettingsSetId);
    FillPrintParameters(settings, outer);
    const CQelParameterSet sub(outer->GetSubSet(kPrintParamSettings));
    EXPECT_EQ(ParamGetInt(sub, kPrintParamPrintWhat), 4);
    EXPECT_EQ(ParamGetInt(sub, kPrintParamHandoutOrder), 1); // the low byte only
    EXPECT_EQ(ParamGetInt(sub, kPrintParamNoteLines), 1);
    EXPECT_EQ(ParamGetInt(sub, kPrintParamColorMode), 0);
    EXPECT_EQ(ParamGetInt(sub, kPrintParamFrameSlides), 1);
    EXPECT_EQ(ParamGetInt(sub, kPrintParamRangeKind), kRangeText);
    EXPECT_EQ(std::u16string(ParamGetString(sub, kPrintParamRangeText)), u"2-4");
    EXPECT_EQ(ParamGetInt(sub, kPrintParamSlideCount), 5);
    EXPECT_EQ(ParamGetInt(sub, kPrintParamFirstSlide), 1);
    EXPECT_EQ(ParamGetInt(sub, kPrintParamNotesLandscape), 0); // the default notes page is portrait
    EXPECT_EQ(ParamGetInt(sub, kPrintParamPreset348), 0);

    // Back into other settings; the attached set arrives as a copy.
    ParamSetInt(sub, kPrintParamScaleToFit, 1, PARAM_UINT8);
    ParamSetInt(CQelParameterSet(outer->GetSubSet(kPrintParamAttached)), 7, 42, PARAM_UINT32);
    // This deck has just two slides, yet the range text "2-4" arrives unchanged: applying
    // parameters does not fit the text to the slides there are.
    DocDeck other(2);
    CZorPrintProperty target(other.document.get(), nullptr);
    ApplyPrintParameters(target, outer);
    EXPECT_EQ(target.GetPrintWhat(), kPrintHandout4);
    EXPECT_EQ(target.GetHandoutOrder(), 1);
    EXPECT_EQ(target.GetColorMode(), kPrintBlackWhite);
    EXPECT_EQ(target.GetScaleToFitPaper(), 1);
    EXPECT_EQ(target.GetRange()->GetKind(), kRangeText);
    EXPECT_TRUE(target.GetRange()->GetText().IsEqual(u"2-4"));
    EXPECT_EQ(target.GetPrintPreset348Shapes(), 0);
    ASSERT_NE(target.GetAttachedSet(), nullptr);
    EXPECT_NE(target.GetAttachedSet(), settings.GetAttachedSet());
    EXPECT_EQ(ParamGetInt(CQelParameterSet(target.GetAttachedSet()), 7), 42);

    // A range text that is not there reads as empty.
    sub->RemoveItem(kPrintParamRangeText);
    target.SetAttachedSet(nullptr); // changes nothing
    ApplyPrintParameters(target, outer);
    EXPECT_EQ(target.GetRange()->GetKind(), kRangeText);
    EXPECT_TRUE(target.GetRange()->GetText().IsEmpty());
    EXPECT_NE(target.GetAttachedSet(), nullptr);
}
