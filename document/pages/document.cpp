/*
 * Carries out the life, identity and contents of one open document, plus the password store it
 * uses. A new document has only its property objects; the presentation, summary and part loader
 * arrive later through setters, and the page and size accessors give zero or an empty handle until
 * a presentation is there. Interface queries are answered by the document's own faces first and
 * then by the host, if one is set. Print-only and modified are linked states: a change ends the
 * first, and slides can be let go only while the document is print-only and unchanged.
 */
#include "document/pages/document.h"

#include "document/model/docsummary.h"
#include "document/model/soundlist.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/pages/viewproperties.h"

#include <cstring>
#include <strings.h>

using Qel::Memory::SharePtr;

// ---- SecretText ----

void SecretText::Wipe()
{
    // explicit_bzero is used because a plain memset on text that is about to be dropped may be
    // optimised away. The size is in bytes, so 8 characters clear 16 bytes. This must come before
    // clear(), after which size() is 0.
    if (!m_text.empty()) explicit_bzero(m_text.data(), m_text.size() * sizeof(char16_t));
    m_text.clear();
}

void SecretText::Set(const WCHAR* text)
{
    Wipe();
    // The old buffer is wiped before a larger one may replace it.
    std::u16string fresh;
    // A null text leaves the password empty, so Set(nullptr) removes it and HasOpenPassword then
    // answers 0.
    if (text) fresh.assign(text);
    m_text.swap(fresh);
    if (!fresh.empty()) explicit_bzero(fresh.data(), fresh.size() * sizeof(char16_t));
}

CQelStringW SecretText::Get() const
{
    return CQelStringW(m_text.c_str(), static_cast<int>(m_text.size()));
}

// ---- CZorDocument ----

CZorDocument::CZorDocument()
{
    m_viewProperties = SharePtr<ViewProperties>::Adopt(std::make_unique<ViewProperties>());
    m_properties = SharePtr<PresentationProperties>::Adopt(std::make_unique<PresentationProperties>());
}

CZorDocument::~CZorDocument()
{
    // The presentation is released last, after the objects that came with it. The cached host
    // interface holds a counted reference and is released here; m_container was never counted, so
    // it is left alone.
    m_partLoader.reset();
    m_soundList.reset();
    m_summary.reset();
    m_licence.reset();
    WipePasswords();
    if (m_cached) m_cached->Release();
    m_properties.Release();
    m_viewProperties.Release();
    m_presentation.Release();
}

void CZorDocument::Destroy(CZorDocument* document)
{
    // As the handle's deleter this gives up one reference instead of deleting, so a document that
    // others still hold outlives its handle.
    if (document) document->Release();
}

CZorDocumentPtr CZorDocument::Create()
{
    return CZorDocumentPtr(new CZorDocument(), &CZorDocument::Destroy);
}

CZorDocumentPtr CreateDocument()
{
    return CZorDocument::Create();
}

HRESULT CZorDocument::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IZorDocument)) {
        *out = static_cast<IZorDocument*>(&m_zorFace);
    } else if (IsEqualIID(iid, IID_IQelBaseDocument)) {
        *out = static_cast<IUnknown*>(&m_baseFace);
    } else if (m_container) {
        // The host is asked before the IUnknown test, so a contained document gives the host's
        // identity for IUnknown. The return skips the AddRef below, because the host counts the
        // reference it hands out.
        return m_container->QueryInterface(iid, out);
    } else if (IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IUnknown*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

void CZorDocument::SetContainer(IUnknown* container)
{
    m_container = container;
    // The cached interface came from the former host, so it is dropped and the next request asks
    // the new one.
    if (m_cached) m_cached->Release();
    m_cached = nullptr;
}

IUnknown* CZorDocument::GetContainerSite()
{
    if (!m_container) return nullptr;
    void* site = nullptr;
    if (FAILED(m_container->QueryInterface(IID_IZorContainerSite, &site)) || !site) return nullptr;
    // The host keeps its site alive; the document does not hold it.
    auto* unknown = static_cast<IUnknown*>(site);
    // QueryInterface added a reference; giving it back at once makes the result borrowed, and
    // callers must not release it.
    unknown->Release();
    return unknown;
}

IUnknown* CZorDocument::GetCachedContainerInterface()
{
    if (m_cached) return m_cached;
    IUnknown* site = GetContainerSite();
    void* cached = nullptr;
    // Here the reference from QueryInterface is kept, until SetContainer or the destructor
    // releases it. Callers get a borrowed pointer.
    if (site && SUCCEEDED(site->QueryInterface(IID_IZorContainerCached, &cached)))
        m_cached = static_cast<IUnknown*>(cached);
    return m_cached;
}

int CZorDocument::SetModified(int modified)
{
    m_modified = modified != 0;
    if (m_modified) m_printOnly = false;
    return m_modified ? 1 : 0;
}

void CZorDocument::WipePasswords()
{
    // The modify verifier read from the file is not touched, so it can still be written back
    // afterwards.
    m_openPassword.Wipe();
    m_modifyPassword.Wipe();
}

void CZorDocument::SetLicenceMarking(const LicenceMarking* marking)
{
    // The record is copied before the old one goes, so the document's own marking may be passed
    // in. Null removes the marking.
    m_licence = marking ? std::make_unique<LicenceMarking>(*marking) : nullptr;
}

void CZorDocument::SetPresentation(std::unique_ptr<PresentationModel> presentation)
{
    AdoptUnlessHeld(m_presentation, std::move(presentation));
}

void CZorDocument::SetPresentationProperties(std::unique_ptr<PresentationProperties> properties)
{
    AdoptUnlessHeld(m_properties, std::move(properties));
}

void CZorDocument::SetViewProperties(std::unique_ptr<ViewProperties> properties)
{
    AdoptUnlessHeld(m_viewProperties, std::move(properties));
}

void CZorDocument::SetSummary(std::unique_ptr<DocumentSummary> summary)
{
    m_summary = std::move(summary);
}

void CZorDocument::StampSummaryForSave()
{
    if (!m_summary) return;
    // Without a presentation nothing asks for removal, so the user's name is kept.
    const bool removePersonalInfo = m_presentation.Get() && m_presentation->removePersonalInfoOnSave != 0;
    m_summary->StampSave(removePersonalInfo);
}

DocumentSoundList* CZorDocument::GetSoundList()
{
    if (!m_soundList) m_soundList = std::make_unique<DocumentSoundList>();
    return m_soundList.get();
}

void CZorDocument::LoadAllSlides()
{
    if (!m_presentation.Get()) return;
    for (const auto& slide : m_presentation->GetSlides().GetItems())
        if (slide.Get()) CZorBaseSlide::FinishLoading(*slide);
}

bool CZorDocument::ReleasePrintedSlide(UINT index)
{
    // The index is tested here because GetSlideAt throws past the end of a non-empty list.
    if (!m_printOnly || m_modified || index >= GetSlideCount()) return false;
    const SharePtr<CZorSlidePage> slide = GetSlideAt(index);
    if (!slide.Get()) return false;
    bool released = false;
    if (CZorNotesSlide* notes = slide->GetNotesSlide()) released = notes->ReleaseToPending();
    // The slide's call stands first so that it runs even when the notes slide was let go; with
    // released first, a true value would skip it and leave the slide loaded.
    return slide->ReleaseToPending() || released;
}

bool CZorDocument::HasSlideReloadFailed(UINT index) const
{
    if (index >= GetSlideCount()) return false;
    const SharePtr<CZorSlidePage> slide = GetSlideAt(index);
    if (!slide.Get()) return false;
    const CZorNotesSlide* notes = slide->GetNotesSlide();
    return slide->HasReloadFailed() || (notes && notes->HasReloadFailed());
}

void CZorDocument::SetPartLoader(std::unique_ptr<CZorSerializeHandler> loader)
{
    m_partLoader = std::move(loader);
}

const SharePtr<KinsokuHolder>* CZorDocument::GetKinsokuSettings() const
{
    return m_presentation.Get() ? &m_presentation->GetKinsokuHolder() : nullptr;
}

void CZorDocument::SetKinsokuSettings(const SharePtr<KinsokuHolder>& holder)
{
    if (m_presentation.Get()) m_presentation->SetKinsokuSettings(holder);
}

UINT CZorDocument::GetSlideCount() const
{
    return m_presentation.Get() ? m_presentation->GetSlides().GetCount() : 0;
}

SharePtr<CZorSlidePage> CZorDocument::GetSlideAt(UINT index) const
{
    // The count test makes an empty list answer an empty handle for whatever index: index 3 of no
    // slides gives an empty handle, while index 3 of three slides throws.
    if (!m_presentation.Get() || m_presentation->GetSlides().GetCount() == 0) return {};
    return m_presentation->GetSlides().GetAt(index);
}

SharePtr<CZorSlideMaster> CZorDocument::GetMasterAt(UINT index) const
{
    if (!m_presentation.Get()) return {};
    // Unlike GetSlideAt there is no empty-list test, so callers must check the master count before
    // asking.
    return m_presentation->GetMasters().GetAt(index);
}

SharePtr<CZorSlideLayout> CZorDocument::GetLayoutOf(const SharePtr<CZorSlideMaster>& master, UINT index)
{
    if (!master.Get()) return {};
    return master->GetLayouts().GetAt(index);
}

SharePtr<CZorNotesMaster> CZorDocument::GetNotesMasterAt(UINT index) const
{
    if (!m_presentation.Get() || m_presentation->GetNotesMasters().GetCount() == 0) return {};
    return m_presentation->GetNotesMasters().GetAt(index);
}

SharePtr<CZorHandoutMaster> CZorDocument::GetHandoutMasterAt(UINT index) const
{
    if (!m_presentation.Get() || m_presentation->GetHandoutMasters().GetCount() == 0) return {};
    return m_presentation->GetHandoutMasters().GetAt(index);
}

void CZorDocument::GetSlideSizeF(float& cx, float& cy) const
{
    cx = cy = 0.0f;
    if (!m_presentation.Get()) return;
    // A float holds whole numbers exactly up to 16,777,216, so a width of 12,192,000 EMU passes
    // unchanged, while larger sizes may be rounded.
    cx = static_cast<float>(m_presentation->SlideSize().cx);
    cy = static_cast<float>(m_presentation->SlideSize().cy);
}

void CZorDocument::GetNotesSizeF(float& cx, float& cy) const
{
    cx = cy = 0.0f;
    if (!m_presentation.Get()) return;
    SlideSizeRecord notes;
    m_presentation->GetNotesSize(notes);
    cx = static_cast<float>(notes.cx);
    cy = static_cast<float>(notes.cy);
}

const Qel::Memory::SharePtr<Qel::Shape::Table::TableStyleList>& CZorDocument::GetTableStyles()
{
    if (!m_tableStyles.Get())
        m_tableStyles = Qel::Shape::Table::TableStyleList::Create(
            Qel::Memory::SharePtr<Qel::Shape::Table::TableStylesLoader>(), CQelStringW());
    return m_tableStyles;
}

CQelStringW CZorDocument::GetAppVersion() const
{
    return m_summary ? m_summary->GetApplication().appVersion : CQelStringW();
}
