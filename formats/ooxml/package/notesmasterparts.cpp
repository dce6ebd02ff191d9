/*
 * Moves notes and handout masters between their XML root elements and page objects. On load, a new
 * page is made for the theme, a root importer hands the root's children to handlers that fill it,
 * and the page, with its shape ids renewed, joins the presentation. On save, registered writers
 * put the page's content back under the root. The default builders run the same importers over
 * elements from the basic catalog, but return the page to the caller. Read and write failures are
 * recorded as the part's load status, so a true result alone doesn't mean that everything was read
 * or written.
 */
#include "formats/ooxml/package/notesmasterparts.h"

#include "document/model/textservices.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/package/basiccatalog.h"
#include "formats/ooxml/package/slideparts.h"
#include "ooxml/sdobject.h"
#include "shape/core/colormap.h"
#include "shape/style/theme.h"

using Qel::Memory::SharePtr;

SharePtr<CZorNotesMaster> MakeNotesMasterPage(const SharePtr<Qel::Shape::Theme>& theme)
{
    return SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme));
}

SharePtr<CZorHandoutMaster> MakeHandoutMasterPage(const SharePtr<Qel::Shape::Theme>& theme)
{
    return SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(theme));
}

// ---- importers

template <class T>
void CZOR_MasterPageImporter<T>::RegisterCommonHandlers()
{
    // The handlers are registered as members of the concrete importer T, so a root with further
    // children, such as the notes master, adds its own after this call.
    T::AddChildHandler(OOXML::El::p_cSld, &T::ReadCommonSlideData);
    T::AddChildHandler(OOXML::El::p_clrMap, &T::ReadColorMap);
    T::AddChildHandler(OOXML::El::p_hf, &T::ReadHeaderFooter);
    T::AddChildHandler(OOXML::El::p_extLst, &T::IgnoreChild);
}

template <class T>
int CZOR_MasterPageImporter<T>::ReadCommonSlideData(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().commonSlideData, "commonSlideData");
    // Without a registered reader or a part the result is 0, the same as for a child that could
    // not be read; otherwise the reader's own result is passed on.
    return reader && this->GetPart() ? reader(element, *this->GetPart(), m_page) : 0;
}

template <class T>
int CZOR_MasterPageImporter<T>::ReadColorMap(OOXMLElement* element)
{
    std::unique_ptr<Qel::Shape::ColorMap> map = Qel::Shape::OOXml::DrawingColorMapImport(element);
    // An unreadable colour map leaves the map the page already has untouched.
    if (!map) return 0;
    m_page.SetColorMap(*map);
    return 1;
}

template <class T>
int CZOR_MasterPageImporter<T>::ReadHeaderFooter(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().headerFooter, "headerFooter");
    return reader && this->GetPart() ? reader(element, *this->GetPart(), m_page) : 0;
}

// The base class sees the page only as a CZorBaseSlide. m_notesMaster refers to the same page
// under its own type, which the notes style needs.
CZOR_NotesMaster::CZOR_NotesMaster(OOXMLElement* source, CPartBase* part, CZorNotesMaster& page)
    : CZOR_MasterPageImporter(source, part, page), m_notesMaster(page)
{}

void CZOR_NotesMaster::RegisterHandlers()
{
    RegisterCommonHandlers();
    AddChildHandler(OOXML::El::p_notesStyle, &CZOR_NotesMaster::ReadNotesStyle);
}

// The reader returns a style that this method owns until it is moved into the page. A missing
// reader, a missing part and a failed read all end as a null style, and the page then keeps what
// it had.
int CZOR_NotesMaster::ReadNotesStyle(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().textListStyle, "textListStyle");
    std::unique_ptr<IZorTextStyles> style = reader && GetPart() ? reader(element, *GetPart()) : nullptr;
    if (!style) return 0;
    m_notesMaster.SetNotesStyle(std::move(style));
    return 1;
}

CZOR_HandoutMaster::CZOR_HandoutMaster(OOXMLElement* source, CPartBase* part, CZorHandoutMaster& page)
    : CZOR_MasterPageImporter(source, part, page)
{}

void CZOR_HandoutMaster::RegisterHandlers()
{
    RegisterCommonHandlers();
}

// The member templates are defined in this source file, so each root type that uses them has to be
// instantiated here.
template class CZOR_MasterPageImporter<CZOR_NotesMaster>;
template class CZOR_MasterPageImporter<CZOR_HandoutMaster>;

// ---- parts

template <class Page>
CMasterPagePart<Page>::CMasterPagePart(PartKind kind) : CCommonSlidePartBase(kind)
{}

template <class Page>
CMasterPagePart<Page>::~CMasterPagePart() = default;

template <class Page>
SharePtr<Page> CMasterPagePart<Page>::GetPageRef() const
{
    return m_page;
}

template <class Page>
CZorBaseSlide* CMasterPagePart<Page>::GetPage()
{
    return m_page.Get();
}

template <class Page>
void CMasterPagePart<Page>::ResetPage()
{
    // The page object stays and only its content goes, so other holders of the reference see an
    // emptied page.
    if (m_page.Get()) m_page->ClearContent();
}

template <class Page>
void CMasterPagePart<Page>::SetPageRef(const SharePtr<Page>& page)
{
    if (m_page.Get() != page.Get()) m_page = page;
}

template <class Page>
void CMasterPagePart<Page>::BeginMasterPart(OOXMLElement* element, COOXMLFilterBase& filter,
                                            CZorDocument* document)
{
    // Comes before any reading or writing, because the element readers and writers are given this
    // part and may ask it for its document or filter.
    SetDocument(document);
    SetFilter(&filter);
    root = element;
    TakeNameFrom(element);
}

// A failed import raises the status to 2 but keeps the page with what was read. The result says
// only whether there is a presentation to add it to: null means no document or no presentation.
template <class Page>
template <class Importer>
PresentationModel* CMasterPagePart<Page>::ReadPage(OOXMLElement* element, CZorDocument* document,
                                                   const SharePtr<Page>& page)
{
    // The page has to be stored first, since the importer binds a reference to *m_page.
    SetPageRef(page);
    Importer importer(element, this, *m_page);
    if (!importer.Import()) RaiseLoadStatus(PartLoadPartFailed);
    return document ? document->GetPresentation() : nullptr;
}

// The calls follow the schema's order for the root's children: p:cSld, p:clrMap, p:hf. A notes
// master's Save then adds p:notesStyle.
template <class Page>
bool CMasterPagePart<Page>::WritePage(OOXMLElement* element)
{
    if (!element || !m_page.Get()) return false;
    const PartElementWriters& writers = GetPartElementWriters();
    bool ok = RegisteredWriter(writers.commonSlideData, "commonSlideData") &&
              writers.commonSlideData(element, *this, *m_page);
    if (const Qel::Shape::ColorMap* map = m_page->GetOwnColorMap())
        Qel::Shape::OOXml::DrawingColorMapExport(*map, element->SetChild(OOXML::El::p_clrMap));
    // The earlier result stands last in the condition, so the header and footer are written even
    // if the slide data failed. With ok false and a successful write, true && true && false still
    // reports the failure.
    if (m_page->GetOwnHeaderFooter())
        ok = RegisteredWriter(writers.headerFooter, "headerFooter") &&
             writers.headerFooter(element, *this, *m_page) && ok;
    return ok;
}

template class CMasterPagePart<CZorNotesMaster>;
template class CMasterPagePart<CZorHandoutMaster>;

CNotesMasterPart::CNotesMasterPart() : CMasterPagePart(PartKindNotesMaster) {}
CNotesMasterPart::~CNotesMasterPart() = default;

// A root that fails to import still gives true: the page is added as far as it was read, and the
// filter learns of the failure through the merged status.
bool CNotesMasterPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                            const SharePtr<Qel::Shape::Theme>& theme)
{
    if (!element) return false;
    BeginMasterPart(element, filter, document);
    PresentationModel* presentation =
        ReadPage<CZOR_NotesMaster>(element, document, MakeNotesMasterPage(theme));
    if (!presentation) return false;
    // The shapes exist only after the import, and their ids are renewed before the presentation
    // gets the page.
    RenewShapeIds(*m_page);
    presentation->AddNotesMaster(m_page);
    filter.MergePartStatus(*this);
    return true;
}

// ---- the built-in defaults

SharePtr<CZorNotesMaster> CNotesMasterPart::CreateDefaultNotesMaster(CZorDocument* document,
                                                                     const SharePtr<Qel::Shape::Theme>& theme)
{
    SetDocument(document);
    OOXML::CSDObjectPtr element = CZOR_BasicCatalogManager::CreateNotesMaster();
    // An empty result means the catalog gave no element; m_page is then left as it was.
    if (!element) return {};
    SetPageRef(MakeNotesMasterPage(theme));
    CZOR_NotesMaster importer(element.get(), this, *m_page);
    // No filter is involved here, so a failure shows only in this part's own status, and the page
    // is returned all the same.
    if (!importer.Import()) RaiseLoadStatus(PartLoadPartFailed);
    // The catalog's element is let go once the page is filled; the importer still has it as its
    // source and must not be used after this.
    element.reset();
    RenewShapeIds(*m_page);
    return m_page;
}

SharePtr<CZorHandoutMaster>
CHandoutMasterPart::CreateDefaultHandoutMaster(CZorDocument* document,
                                               const SharePtr<Qel::Shape::Theme>& theme)
{
    SetDocument(document);
    OOXML::CSDObjectPtr element = CZOR_BasicCatalogManager::CreateHandoutMaster();
    if (!element) return {};
    SetPageRef(MakeHandoutMasterPage(theme));
    CZOR_HandoutMaster importer(element.get(), this, *m_page);
    if (!importer.Import()) RaiseLoadStatus(PartLoadPartFailed);
    element.reset();
    RenewShapeIds(*m_page);
    return m_page;
}

bool CNotesMasterPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    BeginMasterPart(element, filter, document);
    bool ok = WritePage(element);
    // WritePage gives false for a null page, so ok also guards the access to m_page here.
    if (ok && m_page->GetNotesStyle()) {
        const auto& writer = RegisteredWriter(GetPartElementWriters().textListStyle, "textListStyle");
        ok = writer && writer(element, *this, *m_page->GetNotesStyle());
    }
    // A failed write is reported through the merged status and not through the return value, which
    // is true in either case.
    if (!ok) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return true;
}

CHandoutMasterPart::CHandoutMasterPart() : CMasterPagePart(PartKindHandoutMaster) {}
CHandoutMasterPart::~CHandoutMasterPart() = default;

bool CHandoutMasterPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                              const SharePtr<Qel::Shape::Theme>& theme)
{
    if (!element) return false;
    BeginMasterPart(element, filter, document);
    PresentationModel* presentation =
        ReadPage<CZOR_HandoutMaster>(element, document, MakeHandoutMasterPage(theme));
    if (!presentation) return false;
    RenewShapeIds(*m_page);
    // The page read joins the presentation itself: a copy would share its
    // shapes' texts with this page, which goes with the part.
    presentation->AddHandoutMaster(m_page);
    filter.MergePartStatus(*this);
    return true;
}

bool CHandoutMasterPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    BeginMasterPart(element, filter, document);
    if (!WritePage(element)) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return true;
}
