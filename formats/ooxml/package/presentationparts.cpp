#include "formats/ooxml/package/presentationparts.h"

#include "document/docsummary.h"
#include "document/document.h"
#include "document/presentation.h"
#include "document/shapes/comment.h"
#include "document/slidepage.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

namespace {

// Stores the document and the root, takes the part's name.
void Begin(CPartBase& part, COOXMLFilterBase& filter, CZorDocument* document, OOXMLElement* root)
{
    part.SetDocument(document);
    part.SetFilter(&filter);
    part.TakeNameFrom(root);
}

} // namespace

CPresentationPart::CPresentationPart()
    : CPartBase(PartKindPresentation), m_presentation(std::make_unique<PresentationModel>())
{}

CPresentationPart::~CPresentationPart() = default;

OOXML::COOXMLPart* CPresentationPart::PartOfEntry(const PresentationListEntry& entry) const
{
    OOXML::COOXMLPart* part = GetPackagePart();
    return part ? part->GetPartByID(entry.relationshipId.GetString()) : nullptr;
}

int CPresentationPart::Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document)
{
    Begin(*this, filter, document, root);
    const auto& reader = GetPartElementReaders().presentation;
    const int result = root && reader ? reader(root, *this) : 0;
    if (!result) RaiseLoadStatus(PartLoadChildFailed);
    filter.MergePartStatus(*this);
    return result;
}

int CPresentationPart::LoadCustomShows(const SlidePartRegistry& slideParts)
{
    if (!customShowList) return 1;
    const auto& reader = GetPartElementReaders().customShows;
    if (!reader || !reader(customShowList, *this, slideParts)) RaiseLoadStatus(PartLoadChildFailed);
    if (COOXMLFilterBase* filter = GetFilter()) filter->MergePartStatus(*this);
    return 1;
}

int CCommentAuthorPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    auto authors = std::make_unique<CommentAuthorList>();
    const auto& reader = GetPartElementReaders().commentAuthors;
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
    if (!element || !element->GetPart()) return 0;
    root = element;
    Begin(*this, filter, document, element);
    // The table styles are entered into the table engine's style registry;
    // without a table engine there is none.
    return 0;
}

int CPresentationPropertiesPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    if (!element) return 0;
    root = element;
    Begin(*this, filter, document, element);
    auto properties = std::make_unique<PresentationProperties>();
    const auto& reader = GetPartElementReaders().presentationProperties;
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
    const auto& reader = GetPartElementReaders().viewProperties;
    if (reader && document) reader(element, *this, *document);
    filter.MergePartStatus(*this);
    return 1;
}

int CCommentPart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                       const Qel::Memory::SharePtr<CZorSlidePage>& slide)
{
    if (!element) return 0;
    root = element;
    page = slide;
    Begin(*this, filter, document, element);
    std::vector<Qel::Memory::SharePtr<Comment>> comments;
    const auto& reader = GetPartElementReaders().comments;
    if (reader && reader(element, *this, comments)) {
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
    const auto& reader = GetPartElementReaders().extendedProperties;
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
    const auto& reader = GetPartElementReaders().coreProperties;
    if (!reader || !reader(element, *this, summary)) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return 1;
}
