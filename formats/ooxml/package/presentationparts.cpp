/*
 * Loads and saves the parts that accompany the slides: the presentation root, comment authors,
 * table styles, presentation and view properties, comments and document properties. A load or save
 * first ties the part to its document and filter, then passes the root element to a registered
 * reader or writer (table styles go to their own import and export functions), and usually ends by
 * merging the part's status into the filter. The return value and the status are separate signals:
 * several loads return 1 although they raised the status. Custom shows are read in a second step
 * after the presentation's Load, because they need the slide parts.
 */
#include "formats/ooxml/package/presentationparts.h"

#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

namespace {

// Stores the document and the root, takes the part's name.
void Begin(CPartBase& part, COOXMLFilterBase& filter, CZorDocument* document, OOXMLElement* root)
{
    part.SetDocument(document);
    // The filter stays with the part after Load returns; LoadCustomShows relies on that.
    part.SetFilter(&filter);
    part.TakeNameFrom(root);
}

} // namespace

CPresentationPart::CPresentationPart()
    : CPartBase(PartKindPresentation), m_presentation(std::make_unique<PresentationModel>())
{}

CPresentationPart::~CPresentationPart() = default;

// Relationship ids are unique only within the part that declares them, so the entry is looked up
// among this part's relationships: rId2 here and rId2 of a slide can name different parts.
OOXML::COOXMLPart* CPresentationPart::PartOfEntry(const PresentationListEntry& entry) const
{
    OOXML::COOXMLPart* part = GetPackagePart();
    return part ? part->GetPartByID(entry.relationshipId.GetString()) : nullptr;
}

int CPresentationPart::Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document)
{
    Begin(*this, filter, document, root);
    const auto& reader = RegisteredReader(GetPartElementReaders().presentation, "presentation");
    const int result = root && reader ? reader(root, *this) : 0;
    // A null root, an unregistered reader and a failed read all give 0 and raise the status to 1,
    // not to the 2 that most other parts here use.
    if (!result) RaiseLoadStatus(PartLoadChildFailed);
    filter.MergePartStatus(*this);
    return result;
}

// Returns 1 in every case; a failure shows only in the status. It takes the registry of slide
// parts, so it can run only once that has been filled.
int CPresentationPart::LoadCustomShows(const SlidePartRegistry& slideParts)
{
    if (!customShowList) return 1;
    const auto& reader = RegisteredReader(GetPartElementReaders().customShows, "customShows");
    if (!reader || !reader(customShowList, *this, slideParts)) RaiseLoadStatus(PartLoadChildFailed);
    // Load has already merged the status once, so a failure raised here has to be merged again.
    // Without a stored filter it stays with the part.
    if (COOXMLFilterBase* filter = GetFilter()) filter->MergePartStatus(*this);
    return 1;
}

int CCommentAuthorPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    // The authors are collected in a list of their own and handed over only after a successful
    // read, so a failed one leaves the presentation's present authors alone.
    auto authors = std::make_unique<CommentAuthorList>();
    const auto& reader = RegisteredReader(GetPartElementReaders().commentAuthors, "commentAuthors");
    if (reader && reader(element, *this, *authors)) {
        PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
        if (!presentation) return 0;
        presentation->SetCommentAuthors(std::move(authors));
    } else {
        RaiseLoadStatus(PartLoadPartFailed);
    }
    filter.MergePartStatus(*this);
    return 1;
}

int CTableStyleListPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    // An element that belongs to no package part is refused before anything is stored in this
    // part.
    if (!element || !element->GetPart()) return 0;
    root = element;
    Begin(*this, filter, document, element);
    // The table styles are entered into the table engine's style registry;
    // without a table engine there is none.
    if (!document) return 0;
    // The styles go straight into the document's registry. A result of 0 reaches the caller, but
    // this method raises no status for it.
    const int result = Qel::Shape::OOXml::ImportTableStyles(element, *document->GetTableStyles());
    filter.MergePartStatus(*this);
    return result;
}

int CPresentationPropertiesPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    auto properties = std::make_unique<PresentationProperties>();
    const auto& reader =
        RegisteredReader(GetPartElementReaders().presentationProperties, "presentationProperties");
    // A failed read raises the status only to 1, and the properties object is still given to the
    // document with whatever was read into it. Comment authors, by contrast, are dropped on
    // failure.
    if (!reader || !reader(element, *this, *properties)) RaiseLoadStatus(PartLoadChildFailed);
    if (document) document->SetPresentationProperties(std::move(properties));
    filter.MergePartStatus(*this);
    return 1;
}

int CViewPropertiesPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    const auto& reader = RegisteredReader(GetPartElementReaders().viewProperties, "viewProperties");
    // The reader's result is not used: view settings that can't be read raise no status here, and
    // Load still returns 1.
    if (reader && document) reader(element, *this, *document);
    filter.MergePartStatus(*this);
    return 1;
}

int CCommentPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                       const Qel::Memory::SharePtr<CZorSlidePage>& slide)
{
    if (!element) return 0;
    root = element;
    // Stored before the reader runs, since the reader is given the part and not the slide.
    page = slide;
    Begin(*this, filter, document, element);
    std::vector<Qel::Memory::SharePtr<Comment>> comments;
    const auto& reader = RegisteredReader(GetPartElementReaders().comments, "comments");
    if (reader && reader(element, *this, comments)) {
        // The comments read replace the slide's whole list and are not appended to it. Without a
        // slide they are dropped, and no status is raised for that.
        if (page.Get()) page->GetComments() = std::move(comments);
    } else {
        RaiseLoadStatus(PartLoadPartFailed);
    }
    filter.MergePartStatus(*this);
    return 1;
}

int CPropertiesPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                          DocumentSummary& summary)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    const auto& reader = RegisteredReader(GetPartElementReaders().extendedProperties, "extendedProperties");
    // The reader fills the caller's summary directly, so values it set before failing remain
    // there. The result is passed on: a failure returns 0 and raises the status to 2.
    const int result = reader ? reader(element, *this, summary) : 0;
    if (!result) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return result;
}

int CCorePropertiesPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                              DocumentSummary& summary)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    const auto& reader = RegisteredReader(GetPartElementReaders().coreProperties, "coreProperties");
    // Unlike the extended properties, a failed read still returns 1 here, so the caller learns of
    // it only from the status.
    if (!reader || !reader(element, *this, summary)) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return 1;
}

// ---- saving

namespace {

// Stores the document and the target part; a failed write is the part's failure.
int Saved(CPartBase& part, COOXMLFilterBase& filter, CZorDocument*, OOXMLElement*, int written)
{
    // The writer has already run by now, as its result is an argument of this call, so a status it
    // raised is merged too. A result of 0 lifts a status of 0 or 1 to 2, while a 4 stays 4.
    if (!written) part.RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(part);
    return written;
}

void BeginSave(CPartBase& part, COOXMLFilterBase& filter, CZorDocument* document, OOXMLElement* root)
{
    part.SetDocument(document);
    part.SetFilter(&filter);
    part.TakeNameFrom(root);
}

} // namespace

int CPresentationPart::Save(int word, OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                            bool themeForm)
{
    // Set before the writer runs, because the writer gets only the element, this part and
    // themeForm.
    saveWord = word;
    BeginSave(*this, filter, document, element);
    const auto& writer = RegisteredWriter(GetPartElementWriters().presentation, "presentation");
    return Saved(*this, filter, document, element, element && writer ? writer(element, *this, themeForm) : 0);
}

int CCommentAuthorPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    BeginSave(*this, filter, document, element);
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    const auto& writer = RegisteredWriter(GetPartElementWriters().commentAuthors, "commentAuthors");
    // A presentation without an author list counts as a failed write, with result 0 and status 2,
    // so this part should be saved only when there are authors.
    const int written = element && writer && presentation && presentation->GetCommentAuthors()
                            ? writer(element, *this, *presentation->GetCommentAuthors())
                            : 0;
    return Saved(*this, filter, document, element, written);
}

int CTableStyleListPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    BeginSave(*this, filter, document, element);
    if (!element || !document) return Saved(*this, filter, document, element, 0);
    // The export gives no result to check, so reaching this point counts as written and returns 1.
    Qel::Shape::OOXml::ExportTableStyles(element, *document->GetTableStyles(), mediaContext);
    filter.MergePartStatus(*this);
    return 1;
}

int CPresentationPropertiesPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    BeginSave(*this, filter, document, element);
    PresentationProperties* properties = document ? document->GetPresentationProperties() : nullptr;
    // A document without properties returns 0 with no status raised or merged. A null element or a
    // missing writer, further down, does count as a failure with status 2.
    if (!properties) return 0;
    const auto& writer =
        RegisteredWriter(GetPartElementWriters().presentationProperties, "presentationProperties");
    return Saved(*this, filter, document, element,
                 element && writer ? writer(element, *this, *properties) : 0);
}

int CViewPropertiesPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    root = element;
    BeginSave(*this, filter, document, element);
    const auto& writer = RegisteredWriter(GetPartElementWriters().viewProperties, "viewProperties");
    const int written = element && writer && document ? writer(element, *this, *document) : 0;
    // The status is merged directly and not through Saved, so a failed write returns 0 without
    // raising the status.
    filter.MergePartStatus(*this);
    return written;
}

int CCommentPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                       const Qel::Memory::SharePtr<CZorSlidePage>& slide)
{
    root = element;
    page = slide;
    BeginSave(*this, filter, document, element);
    const auto& writer = RegisteredWriter(GetPartElementWriters().comments, "comments");
    // A slide with no comments still goes to the writer, with an empty list; a missing slide is a
    // failed write.
    const int written = element && writer && page.Get() ? writer(element, *this, page->GetComments()) : 0;
    return Saved(*this, filter, document, element, written);
}

int CPropertiesPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                          const DocumentSummary& summary)
{
    root = element;
    BeginSave(*this, filter, document, element);
    const auto& writer = RegisteredWriter(GetPartElementWriters().extendedProperties, "extendedProperties");
    // A null element or an unregistered writer yields 0, which Saved turns into status 2.
    return Saved(*this, filter, document, element, element && writer ? writer(element, *this, summary) : 0);
}

int CCorePropertiesPart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                              const DocumentSummary& summary)
{
    root = element;
    BeginSave(*this, filter, document, element);
    const auto& writer = RegisteredWriter(GetPartElementWriters().coreProperties, "coreProperties");
    // Returns the writer's result, whereas Load of this part returns 1 even when its reader fails.
    return Saved(*this, filter, document, element, element && writer ? writer(element, *this, summary) : 0);
}
