/*
 * Builds the page objects of masters, layouts, slides and notes slides from their package parts
 * and writes them back through the registered element readers and writers. A master is read in one
 * go; the other three first get a page with a pending loader, and their content follows when
 * LoadContent runs. LoadContent first reads what the page depends on, the layout for a slide and
 * the slide for its notes. A failed content read or page write is noted in the part's load status.
 * Saving goes through one shared template that also merges this status into the filter.
 */
#include "formats/ooxml/package/slideparts.h"

#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "shape/style/theme.h"

using Qel::Memory::SharePtr;

// The count is taken from the shapes present at the time of the call, so it has to be repeated
// once a pending page has received its content.
void RenewShapeIds(CZorBaseSlide& page)
{
    page.GetContent().GetForms().RecountIds();
}

int CopyPendingPagePart(CZorBaseSlide& page, OOXML::COOXMLPart* target)
{
    // A page without a loader, or with a loader of another type, gives a null source; the answer
    // is then 0 and the target is left untouched.
    const auto* loader = dynamic_cast<const CPartDelayLoader*>(page.GetPartLoader());
    OOXML::COOXMLPart* source = loader ? loader->GetPendingPart() : nullptr;
    if (!source || !target) return 0;
    return target->AdoptContent(source) ? 1 : 0;
}

// ---- slide master

CSlideMasterPart::CSlideMasterPart() : CCommonSlidePartBase(PartKindSlideMaster) {}
CSlideMasterPart::~CSlideMasterPart() = default;

SharePtr<CZorSlideMaster> CSlideMasterPart::GetPageRef() const
{
    return m_page;
}

CZorBaseSlide* CSlideMasterPart::GetPage()
{
    return m_page.Get();
}

// Empties the page but keeps the object, so whoever shares the reference still holds the same
// page.
void CSlideMasterPart::ResetPage()
{
    if (m_page.Get()) m_page->ClearContent();
}

void CSlideMasterPart::SetPageRef(const SharePtr<CZorSlideMaster>& page)
{
    if (m_page.Get() != page.Get()) m_page = page;
}

void CSlideMasterPart::CreatePage(const SharePtr<Qel::Shape::Theme>& masterTheme)
{
    m_page = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(masterTheme));
}

int CSlideMasterPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                           const SharePtr<Qel::Shape::Theme>& masterTheme)
{
    if (!element) return 0;
    SetDocument(document);
    SetFilter(&filter);
    root = element;
    theme = masterTheme;
    TakeNameFrom(element);
    // The page must exist before the reader runs, because the reader is given only the element and
    // this part and has to reach the page through the part.
    CreatePage(masterTheme);
    // The master keeps what could be read; its status is its elements'.
    if (const auto& reader = RegisteredReader(GetPartElementReaders().slideMaster, "slideMaster"))
        reader(element, *this);
    if (m_page.Get()) {
        // The presentation is looked up only after reading, so an answer of 0 here leaves a filled
        // page that the part holds but no presentation lists.
        PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
        if (!presentation) return 0;
        RenewShapeIds(*m_page);
        presentation->AddMaster(m_page);
    }
    filter.MergePartStatus(*this);
    return 1;
}

// ---- slide layout

CSlideLayoutPart::CSlideLayoutPart() : CCommonSlidePartBase(PartKindSlideLayout) {}
CSlideLayoutPart::~CSlideLayoutPart() = default;

SharePtr<CZorSlideLayout> CSlideLayoutPart::GetPageRef() const
{
    return m_page;
}

CZorBaseSlide* CSlideLayoutPart::GetPage()
{
    return m_page.Get();
}

void CSlideLayoutPart::ResetPage()
{
    if (m_page.Get()) m_page->ClearContent();
}

void CSlideLayoutPart::SetPageRef(const SharePtr<CZorSlideLayout>& page)
{
    if (m_page.Get() != page.Get()) m_page = page;
}

void CSlideLayoutPart::CreatePage(CZorSlideMaster* owner)
{
    m_page = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(owner));
}

// Does nothing without a page, so CreatePage has to come first. The loader is handed plain
// pointers to the filter and to this part, so both must still exist when it fires.
void CSlideLayoutPart::InstallLoader(COOXMLFilterBase& filter)
{
    if (m_page.Get()) m_page->SetPendingLoader(1, std::make_unique<CPartDelayLoader>(&filter, this));
}

// No element is read here, and the answer is always 1. A null owner is accepted: the page is still
// created and made pending, but no master lists it.
int CSlideLayoutPart::Load(COOXMLFilterBase& filter, CZorDocument* document, CZorSlideMaster* owner,
                           OOXML::COOXMLPart* packagePart)
{
    SetDocument(document);
    SetFilter(&filter);
    master = owner;
    pendingPart = packagePart;
    CreatePage(owner);
    InstallLoader(filter);
    SetPackagePart(packagePart);
    RenewShapeIds(*m_page);
    if (owner) owner->AddLayout(m_page);
    return 1;
}

// A missing element gives 0 and leaves the status alone. A missing reader or a failed read raises
// the status but still answers 1, so the result alone does not tell whether the content was read
// completely.
int CSlideLayoutPart::LoadContent(OOXMLElement* element)
{
    root = element;
    if (!element) return 0;
    TakeNameFrom(element);
    const auto& reader = RegisteredReader(GetPartElementReaders().slideLayout, "slideLayout");
    if (!reader || !reader(element, *this)) RaiseLoadStatus(PartLoadPartFailed);
    // The count in Load ran before the shapes were read, so the ids are counted again now, even
    // after a failed read that may have left some shapes behind.
    if (m_page.Get()) RenewShapeIds(*m_page);
    return 1;
}

int CSlideLayoutPart::CopyPendingPart(OOXML::COOXMLPart* target)
{
    return m_page.Get() ? CopyPendingPagePart(*m_page, target) : 0;
}

// The page object stays the same and only its source changes, so references to the page remain
// good across the save. The new package part is set before the loader that will need it.
void CSlideLayoutPart::RearmPending(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart)
{
    SetFilter(&filter);
    pendingPart = packagePart;
    SetPackagePart(packagePart);
    root = nullptr; // read when the page is first used
    InstallLoader(filter);
}

// ---- slide

CSlidePart::CSlidePart() : CCommonSlidePartBase(PartKindSlide) {}
CSlidePart::~CSlidePart() = default;

SharePtr<CZorSlidePage> CSlidePart::GetPageRef() const
{
    return m_page;
}

CZorBaseSlide* CSlidePart::GetPage()
{
    return m_page.Get();
}

void CSlidePart::ResetPage()
{
    if (m_page.Get()) m_page->ClearContent();
}

void CSlidePart::SetPageRef(const SharePtr<CZorSlidePage>& page)
{
    if (m_page.Get() != page.Get()) m_page = page;
}

// Also sets the document, which Load takes from the part and not from a parameter; this therefore
// has to run before Load.
void CSlidePart::CreatePage(CZorDocument* document)
{
    SetDocument(document);
    m_page = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(nullptr));
}

void CSlidePart::InstallLoader(COOXMLFilterBase& filter)
{
    if (m_page.Get())
        CZorSlidePage::SetPendingLoader(1, *m_page, std::make_unique<CPartDelayLoader>(&filter, this));
}

// The presentation receives the slides in the order of these calls. The layout is only remembered
// here, for LoadContent. Without a presentation the answer is 0, although the loader is already
// installed by then.
int CSlidePart::Load(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart,
                     const SharePtr<CZorSlideLayout>& layoutPage)
{
    SetFilter(&filter);
    pendingPart = packagePart;
    layout = layoutPage;
    InstallLoader(filter);
    SetPackagePart(packagePart);
    PresentationModel* presentation = GetDocument() ? GetDocument()->GetPresentation() : nullptr;
    if (!presentation) return 0;
    presentation->AddSlide(m_page);
    return 1;
}

int CSlidePart::LoadContent(OOXMLElement* element)
{
    root = element;
    if (!element) return 0;
    // The layout is read before the slide's reader starts, so the reader can count on its content
    // being there. A layout that is no longer pending is left as it is.
    if (layout.Get() && layout->IsPending()) layout->EnsureLoaded();
    TakeNameFrom(element);
    const auto& reader = RegisteredReader(GetPartElementReaders().slide, "slide");
    if (!reader || !reader(element, *this)) RaiseLoadStatus(PartLoadPartFailed);
    if (m_page.Get()) {
        // This test follows the reader, so 0 does not mean that the content is unread: the page
        // may be filled, but its ids have not been renewed.
        if (!GetDocument() || !GetDocument()->GetPresentation()) return 0;
        RenewShapeIds(*m_page);
    }
    return 1;
}

int CSlidePart::CopyPendingPart(OOXML::COOXMLPart* target)
{
    return m_page.Get() ? CopyPendingPagePart(*m_page, target) : 0;
}

void CSlidePart::RearmPending(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart)
{
    SetFilter(&filter);
    pendingPart = packagePart;
    SetPackagePart(packagePart);
    root = nullptr; // read when the page is first used
    InstallLoader(filter);
}

// ---- notes slide

CNotesSlidePart::CNotesSlidePart() : CCommonSlidePartBase(PartKindNotesSlide) {}
CNotesSlidePart::~CNotesSlidePart() = default;

// Answers the slide that carries the notes, not the notes page itself; that one comes from
// GetPage.
SharePtr<CZorSlidePage> CNotesSlidePart::GetPageRef() const
{
    return m_slide;
}

CZorBaseSlide* CNotesSlidePart::GetPage()
{
    return m_notes;
}

void CNotesSlidePart::ResetPage()
{
    if (m_notes) m_notes->ClearContent();
}

void CNotesSlidePart::InstallLoader(COOXMLFilterBase& filter)
{
    if (m_notes) m_notes->SetPendingLoader(1, std::make_unique<CPartDelayLoader>(&filter, this));
}

int CNotesSlidePart::Load(COOXMLFilterBase& filter, CZorDocument* document, OOXML::COOXMLPart* packagePart,
                          CZorNotesMaster* notesMaster, const SharePtr<CZorSlidePage>& slide)
{
    SetDocument(document);
    SetFilter(&filter);
    pendingPart = packagePart;
    m_slide = slide;
    // The slide is to own the notes page, so without a slide none is created and the answer is 0.
    if (!m_slide.Get()) return 0;
    m_slide->SetNotesSlide(std::make_unique<CZorNotesSlide>(notesMaster));
    // Ownership has passed to the slide, and m_notes is a plain pointer to its page. The reference
    // in m_slide keeps the slide alive, but replacing the slide's notes page would leave m_notes
    // pointing at the old one.
    m_notes = m_slide->GetNotesSlide();
    InstallLoader(filter);
    SetPackagePart(packagePart);
    return 1;
}

int CNotesSlidePart::LoadContent(OOXMLElement* element)
{
    root = element;
    if (!element) return 0;
    // The notes belong to the slide, so a slide still pending is read first; through its own
    // LoadContent this can in turn read the layout.
    if (m_slide.Get() && m_slide->IsPending()) m_slide->EnsureLoaded();
    TakeNameFrom(element);
    if (m_notes) {
        // The flags are attributes of the root element, so they are taken here before the reader
        // runs, and they are kept even if that read fails. They are stored as 1 or 0, and Save
        // turns them back into TRUE or FALSE.
        m_notes->ruzuMasterShapes = element->GetBool(OOXML::At::showMasterSp) ? 1 : 0;
        m_notes->ruzuMasterAnimations = element->GetBool(OOXML::At::showMasterPhAnim) ? 1 : 0;
    }
    const auto& reader = RegisteredReader(GetPartElementReaders().notesSlide, "notesSlide");
    if (!reader || !reader(element, *this)) RaiseLoadStatus(PartLoadPartFailed);
    if (m_notes) RenewShapeIds(*m_notes);
    return 1;
}

int CNotesSlidePart::CopyPendingPart(OOXML::COOXMLPart* target)
{
    return m_notes ? CopyPendingPagePart(*m_notes, target) : 0;
}

void CNotesSlidePart::RearmPending(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart)
{
    SetFilter(&filter);
    pendingPart = packagePart;
    SetPackagePart(packagePart);
    root = nullptr; // read when the page is first used
    InstallLoader(filter);
}

// ---- saving

namespace {

// The page's writer runs with the part knowing its document, filter and
// package part: writers reach the presentation through the part (the legacy
// drawing of an object numbers its drawings there) and relate what they
// write (the legacy drawing of a master or layout) from its package part.
template <class PartType, class Writer>
int SavePage(PartType& part, COOXMLFilterBase& filter, CZorDocument* document, OOXMLElement* root,
             const Writer& writer)
{
    part.SetDocument(document);
    part.SetFilter(&filter);
    part.TakeNameFrom(root);
    // A null element, an unregistered writer and a writer that answers 0 all end alike: written is
    // 0, the status is raised and the caller gets 0.
    const int written = root && writer ? writer(root, part) : 0;
    if (!written) part.RaiseLoadStatus(PartLoadPartFailed);
    // The merge comes last so that the filter also takes the failure raised just above.
    filter.MergePartStatus(part);
    return written;
}

} // namespace

int CSlideMasterPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    return SavePage(*this, filter, document, element,
                    RegisteredWriter(GetPartElementWriters().slideMaster, "slideMaster"));
}

int CSlideLayoutPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    return SavePage(*this, filter, document, element,
                    RegisteredWriter(GetPartElementWriters().slideLayout, "slideLayout"));
}

int CSlidePart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    // The writer works from the page in memory, so a slide still pending is read first; otherwise
    // its content would be missing from the written element.
    if (m_page.Get() && m_page->IsPending()) m_page->EnsureLoaded();
    return SavePage(*this, filter, document, element,
                    RegisteredWriter(GetPartElementWriters().slide, "slide"));
}

int CNotesSlidePart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    if (m_notes && element) {
        // The flags get their values from the file in LoadContent, so a pending page has to be
        // read before they are written. Without a notes page both attributes are left alone, and
        // the writer still runs.
        if (m_notes->IsPending()) m_notes->EnsureLoaded();
        element->SetBool(OOXML::At::showMasterSp, m_notes->ruzuMasterShapes ? TRUE : FALSE);
        element->SetBool(OOXML::At::showMasterPhAnim, m_notes->ruzuMasterAnimations ? TRUE : FALSE);
    }
    return SavePage(*this, filter, document, element,
                    RegisteredWriter(GetPartElementWriters().notesSlide, "notesSlide"));
}
