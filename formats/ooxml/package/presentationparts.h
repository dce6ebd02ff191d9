// The package parts of a presentation that fill presentation-wide records:
// the presentation itself, its comment authors, table styles, presentation
// and view properties, the comments of a slide and the two document
// properties parts. Each load stores the document and the root element,
// takes the part's name, runs the element reader of its root and closes the
// part: the filter takes the part's status and reports it.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/base/partbase.h"
#include "foundation/memory/shareptr.h"

#include <memory>
#include <vector>

class CSlidePart;
class CZorBaseSlide;
class CZorSlidePage;
class DocumentSummary;
class PresentationModel;
class ProgressSink;

class CPresentationPart : public CPartBase
{
public:
    CPresentationPart();
    ~CPresentationPart() override;

    // The lists the presentation reader fills, in document order.
    std::vector<PresentationListEntry>& SlideMasterIds() { return m_slideMasterIds; }
    std::vector<PresentationListEntry>& NotesMasterIds() { return m_notesMasterIds; }
    std::vector<PresentationListEntry>& HandoutMasterIds() { return m_handoutMasterIds; }
    std::vector<PresentationListEntry>& SlideIds() { return m_slideIds; }
    // The presentation model the reader fills (null once taken).
    PresentationModel* GetPresentation() const { return m_presentation.get(); }
    std::unique_ptr<PresentationModel> TakePresentation() { return std::move(m_presentation); }
    // The package part a list entry relates (null when there is none).
    OOXML::COOXMLPart* PartOfEntry(const PresentationListEntry& entry) const;

    // Reads the presentation element; answers the reader's result (a failed
    // read raises the status to 1).
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // Reads the custom show list the presentation reader kept, against the
    // slide parts; always 1.
    int LoadCustomShows(const SlidePartRegistry& slideParts);

    // Writes the presentation element (in the theme form, only what a theme
    // package carries); the word is kept with the part. Answers the writer's result.
    int Save(int word, OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document, bool themeForm);
    // The parts the export wrote, in order, which the presentation element lists.
    std::vector<OOXML::COOXMLPart*> writtenMasters;
    std::vector<OOXML::COOXMLPart*> writtenNotesMasters;
    std::vector<OOXML::COOXMLPart*> writtenHandoutMasters;
    std::vector<OOXML::COOXMLPart*> writtenSlides;
    // The pages of writtenMasters and writtenSlides, in the same order.
    std::vector<const CZorBaseSlide*> writtenMasterPages;
    std::vector<const CZorBaseSlide*> writtenSlidePages;

    // The custom show list the presentation reader found (null when none).
    OOXMLElement* customShowList = nullptr;
    ProgressSink* progress = nullptr;
    int saveWord = 0;

private:
    std::vector<PresentationListEntry> m_slideMasterIds;
    std::vector<PresentationListEntry> m_notesMasterIds;
    std::vector<PresentationListEntry> m_handoutMasterIds;
    std::vector<PresentationListEntry> m_slideIds;
    std::unique_ptr<PresentationModel> m_presentation;
};

class CCommentAuthorPart : public CPartBase
{
public:
    CCommentAuthorPart() : CPartBase(PartKindCommentAuthors) {}
    // 0 without a root or without the document's presentation; a failed
    // read gives status 2; else the authors go to the presentation.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    OOXMLElement* root = nullptr;
};

class CTableStyleListPart : public CPartBase
{
public:
    CTableStyleListPart() : CPartBase(PartKindTableStyles) {}
    // The table styles go to the table engine and the document's collection;
    // 0 without a root, without its package part or without the table
    // engine's style registry.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // Writes the document's own table styles (its collection, with the
    // list's default id); 0 without an element or a document.
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    OOXMLElement* root = nullptr;
};

class CPresentationPropertiesPart : public CPartBase
{
public:
    CPresentationPropertiesPart() : CPartBase(PartKindPresentationProperties) {}
    // The record goes to the document even when the read failed (status 1).
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // 0 when the document has no presentation properties.
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    OOXMLElement* root = nullptr;
};

class CViewPropertiesPart : public CPartBase
{
public:
    CViewPropertiesPart() : CPartBase(PartKindViewProperties) {}
    // The reader's result never raises the status.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // 0 when the writer finds no view properties in the document.
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    OOXMLElement* root = nullptr;
    // While importing: the slide pages of the package by part name (the
    // outline view's slide list names them).
    const SlidePageRegistry* slidePages = nullptr;
};

class CCommentPart : public CPartBase
{
public:
    CCommentPart() : CPartBase(PartKindComments) {}
    // On success the comments become the slide's; a failed read gives status 2.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const Qel::Memory::SharePtr<CZorSlidePage>& page);
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const Qel::Memory::SharePtr<CZorSlidePage>& page);
    OOXMLElement* root = nullptr;
    Qel::Memory::SharePtr<CZorSlidePage> page;
};

class CPropertiesPart : public CPartBase
{
public:
    CPropertiesPart() : CPartBase(PartKindExtendedProperties) {}
    // Answers the reader's result; a failed read gives status 2.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document, DocumentSummary& summary);
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const DocumentSummary& summary);
    OOXMLElement* root = nullptr;
};

class CCorePropertiesPart : public CPartBase
{
public:
    CCorePropertiesPart() : CPartBase(PartKindCoreProperties) {}
    // 1 whenever there is a root; a failed read gives status 2.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document, DocumentSummary& summary);
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const DocumentSummary& summary);
    OOXMLElement* root = nullptr;
};
