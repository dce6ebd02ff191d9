/*
 * Keeps a document's print settings and carries them to and from the print command's parameter
 * set. The printer settings look up their five stored values in the document's record on each
 * call, so a document put in place by SetDocument counts from the next call. Orientation, slide
 * count and slide numbers are likewise worked out from the presentation when asked for.
 * FillPrintParameters and ApplyPrintParameters go through the getters and setters, so applying a
 * set can mark the document modified.
 */
#include "print/core/printproperty.h"

#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "platform/base/log.h"
#include "platform/registry/registry.h"

#include <atomic>

namespace {

// The shared print flag of every print settings object of the process.
std::atomic<int> g_sharedPrintFlag{1};

const WCHAR* const kPdfOptionKey = u"Software\\Brimvale\\PellimoreViewer\\PdfSaveOption";
const WCHAR* const kQualityValue = u"Quality";

// Refuses every interface id, and clears the out pointer so that a caller who ignores the result
// finds null and not a stale value.
HRESULT NoInterface(void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// A square page counts as landscape: 720 by 540 and 540 by 540 give 1, 540 by 720 gives 0.
int Landscape(const SlideSizeRecord& size)
{
    return size.cx >= size.cy ? 1 : 0;
}

} // namespace

HRESULT CZorPrintRange::QueryInterface(REFIID, void** out)
{
    return NoInterface(out);
}

// A null text is stored as an empty one, so GetText has a string to return whatever the caller
// passed.
void CZorPrintRange::Set(int kind, const WCHAR* text)
{
    m_kind = kind;
    m_text = text ? text : u"";
}

CZorPrintPropertyBase::CZorPrintPropertyBase(CZorDocument* document, CZorDocPagesContainer* pages)
    : m_document(document), m_pages(pages)
{
    // Allocation failure leaves the set empty (error 2 is recorded).
    m_attached.Attach(CreateParameterSet(kPrintAttachedSetId));
}

// Without a document or presentation the answer is 1, landscape, the same fallback as
// SlideLandscape.
int CZorPrintPropertyBase::NotesPageLandscape()
{
    PresentationModel* presentation = m_document ? m_document->GetPresentation() : nullptr;
    if (!presentation) return 1;
    SlideSizeRecord notes;
    presentation->GetNotesSize(notes);
    return Landscape(notes);
}

int CZorPrintPropertyBase::SlideLandscape()
{
    PresentationModel* presentation = m_document ? m_document->GetPresentation() : nullptr;
    return presentation ? Landscape(presentation->SlideSize()) : 1;
}

int CZorPrintPropertyBase::FirstSlideNumber()
{
    PresentationModel* presentation = m_document ? m_document->GetPresentation() : nullptr;
    return presentation ? presentation->firstSlideNum : 1;
}

// Falls back to 0 slides without a presentation, while FirstSlideNumber falls back to 1.
int CZorPrintPropertyBase::SlideCount()
{
    PresentationModel* presentation = m_document ? m_document->GetPresentation() : nullptr;
    return presentation ? int(presentation->GetSlides().GetItems().size()) : 0;
}

int CZorPrintPropertyBase::CurrentSlideIndex()
{
    IZorDocPages* slides = m_pages ? m_pages->GetPages(1) : nullptr;
    return slides ? slides->GetCurrentIndex() : 0;
}

// The result is borrowed: the caller must not release it, and may use it only as long as the
// document lives.
IZorDocument* CZorPrintPropertyBase::DocumentSite()
{
    if (!m_document) return nullptr;
    IZorDocument* site = nullptr;
    if (FAILED(m_document->QueryInterface(IID_IZorDocument, reinterpret_cast<void**>(&site))) || !site)
        return nullptr;
    site->Release(); // the document keeps its own face alive
    return site;
}

// Keeps a clone, so later changes to the caller's set don't reach the settings. A null set is
// ignored and leaves the present one in place. The clone is made before Attach runs, so the set
// that is already attached may be passed in.
void CZorPrintPropertyBase::StoreAttachedSet(IQelParameterSet* set)
{
    if (!set) return;
    m_attached.Attach(set->Clone());
}

CZorPrintProperty::CZorPrintProperty(CZorDocument* document, CZorDocPagesContainer* pages)
    : CZorPrintPropertyBase(document, pages)
{}

HRESULT CZorPrintProperty::QueryInterface(REFIID, void** out)
{
    return NoInterface(out);
}

// Getters come through here too, so merely reading a setting can give the document a record. The
// properties object owns the record; the pointer is fetched anew on each call and not kept,
// because the document can change.
PrintSettings* CZorPrintProperty::Record()
{
    PresentationProperties* properties = m_document ? m_document->GetPresentationProperties() : nullptr;
    if (!properties) return nullptr;
    if (!properties->GetPrintSettings()) properties->SetPrintSettings(std::make_unique<PrintSettings>());
    return properties->GetPrintSettings();
}

// The field is passed as a pointer to member so that the five setters share one compare, store and
// mark step. Writing an equal value leaves the modified state alone, even when Record has just
// made the record: setting hidden slides to 0 on a new record marks nothing. A record that isn't
// null implies a document, so m_document needs no check of its own.
void CZorPrintProperty::SetRecordValue(int32_t PrintSettings::*field, int value)
{
    PrintSettings* record = Record();
    if (!record || record->*field == value) return;
    record->*field = value;
    m_document->SetModified(1);
}

int CZorPrintProperty::GetPrintWhat()
{
    PrintSettings* record = Record();
    return record ? record->prnWhat : kPrintSlides;
}

void CZorPrintProperty::SetPrintWhat(int value)
{
    SetRecordValue(&PrintSettings::prnWhat, value);
}

int CZorPrintProperty::GetColorMode()
{
    PrintSettings* record = Record();
    return record ? record->clrMode : kPrintColor;
}

void CZorPrintProperty::SetColorMode(int value)
{
    SetRecordValue(&PrintSettings::clrMode, value);
}

int CZorPrintProperty::GetPrintHiddenSlides()
{
    PrintSettings* record = Record();
    return record ? record->hiddenSlides : 0;
}

void CZorPrintProperty::SetPrintHiddenSlides(int value)
{
    SetRecordValue(&PrintSettings::hiddenSlides, value);
}

int CZorPrintProperty::GetFrameSlides()
{
    PrintSettings* record = Record();
    return record ? record->frameSlides : 0;
}

void CZorPrintProperty::SetFrameSlides(int value)
{
    SetRecordValue(&PrintSettings::frameSlides, value);
}

int CZorPrintProperty::GetScaleToFitPaper()
{
    PrintSettings* record = Record();
    return record ? record->scaleToFitPaper : 0;
}

void CZorPrintProperty::SetScaleToFitPaper(int value)
{
    SetRecordValue(&PrintSettings::scaleToFitPaper, value);
}

int CZorPrintProperty::GetSharedPrintFlag()
{
    return g_sharedPrintFlag.load();
}

void CZorPrintProperty::SetSharedPrintFlag(int value)
{
    g_sharedPrintFlag.store(value);
}

CZorPdfProperty::CZorPdfProperty(CZorDocument* document, CZorDocPagesContainer* pages)
    : CZorPrintPropertyBase(document, pages)
{}

HRESULT CZorPdfProperty::QueryInterface(REFIID, void** out)
{
    return NoInterface(out);
}

// Read from the registry on each call and not cached, so all PDF settings objects of the user see
// the same value. A missing key or value gives 0, which can't be told from a stored 0.
int CZorPdfProperty::GetQuality()
{
    CQelRegistry registry;
    DWORD value = 0;
    if (!registry.SetRegistryKey(kPdfOptionKey, HKEY_CURRENT_USER) ||
        !registry.GetDwordValue(nullptr, kQualityValue, &value))
        return 0;
    return int(value);
}

// A failed write is only logged; the caller isn't told, and the next GetQuality won't show the new
// value.
void CZorPdfProperty::SetQuality(int quality)
{
    CQelRegistry registry;
    if (!registry.SetRegistryKey(kPdfOptionKey, HKEY_CURRENT_USER) ||
        !registry.WriteDwordValue(nullptr, kQualityValue, DWORD(quality)))
        QelLogWarning("the PDF quality could not be saved in the settings");
}

void FillPrintParameters(CZorPrintProperty& settings, IQelParameterSet* set)
{
    if (!set) return;
    if (set->HasItem(kPrintParamSettings)) {
        const CQelParameterSet sub(set->GetSubSet(kPrintParamSettings));
        if (sub) {
            ParamSetInt(sub, kPrintParamPrintWhat, settings.GetPrintWhat(), PARAM_UINT8);
            // Only the low byte fits the 8-bit item: an order of 0x102 is written as 2.
            ParamSetInt(sub, kPrintParamHandoutOrder, settings.GetHandoutOrder() & 0xFF, PARAM_UINT8);
            ParamSetInt(sub, kPrintParamNoteLines, settings.GetHandoutNoteLines(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamColorMode, settings.GetColorMode(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamHiddenSlides, settings.GetPrintHiddenSlides(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamFrameSlides, settings.GetFrameSlides(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamScaleToFit, settings.GetScaleToFitPaper(), PARAM_UINT8);
            IZorPrintRange* range = settings.GetRange();
            ParamSetInt(sub, kPrintParamRangeKind, range->GetKind(), PARAM_UINT8);
            ParamSetString(sub, kPrintParamRangeText, range->GetText());
            ParamSetInt(sub, kPrintParamNotesLandscape, settings.IsNotesPageLandscape(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamPrintToFile, settings.GetPrintToFile(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamSharedFlag, settings.GetSharedPrintFlag(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamPreset348, settings.GetPrintPreset348Shapes(), PARAM_UINT8);
            ParamSetInt(sub, kPrintParamFirstSlide, settings.GetFirstSlideNumber(), PARAM_UINT32);
            ParamSetInt(sub, kPrintParamSlideCount, settings.GetSlideCount(), PARAM_UINT32);
        }
    }
    // The outer set holds the settings' own attached set.
    if (IQelParameterSet* attached = settings.GetAttachedSet()) {
        // This reference is for the outer set; the settings keep their own in m_attached. Both
        // then point to the same object, so a change made through one is seen through the other.
        attached->AddRef();
        (void)set->SetSubSet(kPrintParamAttached, attached);
    }
}

void ApplyPrintParameters(CZorPrintProperty& settings, IQelParameterSet* set)
{
    if (!set) return;
    // An absent subset leaves the settings as they are, but a partial one does not: if it holds
    // only the colour mode, print what, hidden slides and the others are set to 0. The notes
    // orientation, first slide number and slide count that FillPrintParameters writes are not read
    // back, since they come from the presentation.
    if (set->HasItem(kPrintParamSettings)) {
        const CQelParameterSet sub(set->GetSubSet(kPrintParamSettings));
        settings.SetPrintWhat(ParamGetInt(sub, kPrintParamPrintWhat));
        settings.SetHandoutOrder(ParamGetInt(sub, kPrintParamHandoutOrder));
        settings.SetHandoutNoteLines(ParamGetInt(sub, kPrintParamNoteLines));
        settings.SetColorMode(ParamGetInt(sub, kPrintParamColorMode));
        settings.SetPrintHiddenSlides(ParamGetInt(sub, kPrintParamHiddenSlides));
        settings.SetFrameSlides(ParamGetInt(sub, kPrintParamFrameSlides));
        settings.SetScaleToFitPaper(ParamGetInt(sub, kPrintParamScaleToFit));
        settings.GetRange()->Set(ParamGetInt(sub, kPrintParamRangeKind),
                                 ParamGetString(sub, kPrintParamRangeText));
        settings.SetPrintToFile(ParamGetInt(sub, kPrintParamPrintToFile));
        settings.SetSharedPrintFlag(ParamGetInt(sub, kPrintParamSharedFlag));
        settings.SetPrintPreset348Shapes(ParamGetInt(sub, kPrintParamPreset348));
    }
    // SetAttachedSet clones, so after this the settings no longer share the object in the caller's
    // set, unlike after FillPrintParameters.
    if (set->HasItem(kPrintParamAttached)) settings.SetAttachedSet(set->GetSubSet(kPrintParamAttached));
}
