// The notes master and handout master parts. Each has a theme of its own
// and is read completely when the package is opened: the root importer
// (CZOR_NotesMaster, CZOR_HandoutMaster) reads the common slide data, the
// colour map, the header and footer and, for a notes master, the notes text
// style into the page, which then joins the presentation.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/base/partbase.h"
#include "foundation/memory/shareptr.h"

class CZorHandoutMaster;
class CZorNotesMaster;

namespace Qel::Shape {
class Theme;
}

// A new notes (handout) master page bound to the theme.
Qel::Memory::SharePtr<CZorNotesMaster>
MakeNotesMasterPage(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
Qel::Memory::SharePtr<CZorHandoutMaster>
MakeHandoutMasterPage(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);

// The children a notes or handout master root shares: common slide data,
// colour map, header and footer; extension lists are accepted and skipped.
template <class T>
class CZOR_MasterPageImporter : public CSDImportHelper<T>
{
public:
    CZOR_MasterPageImporter(OOXMLElement* source, CPartBase* part, CZorBaseSlide& page)
        : CSDImportHelper<T>(source, part), m_page(page)
    {}

protected:
    void RegisterCommonHandlers();
    int ReadCommonSlideData(OOXMLElement* element);
    int ReadColorMap(OOXMLElement* element);
    int ReadHeaderFooter(OOXMLElement* element);

    CZorBaseSlide& m_page;
};

class CZOR_NotesMaster : public CZOR_MasterPageImporter<CZOR_NotesMaster>
{
public:
    CZOR_NotesMaster(OOXMLElement* source, CPartBase* part, CZorNotesMaster& page);
    void RegisterHandlers() override;

private:
    int ReadNotesStyle(OOXMLElement* element);
    CZorNotesMaster& m_notesMaster;
};

class CZOR_HandoutMaster : public CZOR_MasterPageImporter<CZOR_HandoutMaster>
{
public:
    CZOR_HandoutMaster(OOXMLElement* source, CPartBase* part, CZorHandoutMaster& page);
    void RegisterHandlers() override;
};

class PresentationModel;

// What the notes and handout master parts share: the page they fill and the
// steps of reading and writing it. Page is CZorNotesMaster or
// CZorHandoutMaster (instantiated in notesmasterparts.cpp).
template <class Page>
class CMasterPagePart : public CCommonSlidePartBase
{
public:
    ~CMasterPagePart() override;
    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    Qel::Memory::SharePtr<Page> GetPageRef() const;
    void SetPageRef(const Qel::Memory::SharePtr<Page>& page);

    OOXMLElement* root = nullptr;

protected:
    explicit CMasterPagePart(PartKind kind);
    // The part takes the document, the filter, the root and its name.
    void BeginMasterPart(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document);
    // The page, made anew on the theme, read by the root importer (a failed
    // walk fails the part); the document's presentation, null without one.
    template <class Importer>
    PresentationModel* ReadPage(OOXMLElement* element, CZorDocument* document,
                                const Qel::Memory::SharePtr<Page>& page);
    // The children both masters write, in order: common slide data, colour
    // map, header and footer; false when one failed.
    bool WritePage(OOXMLElement* element);

    Qel::Memory::SharePtr<Page> m_page;
};

extern template class CMasterPagePart<CZorNotesMaster>;
extern template class CMasterPagePart<CZorHandoutMaster>;

class CNotesMasterPart : public CMasterPagePart<CZorNotesMaster>
{
public:
    CNotesMasterPart();
    ~CNotesMasterPart() override;

    // Reads the notes master and adds its page to the presentation; false
    // without an element or without the document's presentation.
    bool Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
              const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // The built-in default notes master on the theme, read from the
    // catalogue's element: the part's own page (a copy would share its
    // shapes' texts with a page that goes with the part); empty when the
    // catalogue cannot be read. A failed read gives status 2.
    Qel::Memory::SharePtr<CZorNotesMaster>
    CreateDefaultNotesMaster(CZorDocument* document, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // Writes the common slide data, the colour map, the header and footer and
    // the notes style (only when the page has one).
    bool Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document);
};

class CHandoutMasterPart : public CMasterPagePart<CZorHandoutMaster>
{
public:
    CHandoutMasterPart();
    ~CHandoutMasterPart() override;

    // Reads the handout master; its page joins the presentation.
    bool Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
              const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // The built-in default handout master, as CreateDefaultNotesMaster.
    Qel::Memory::SharePtr<CZorHandoutMaster>
    CreateDefaultHandoutMaster(CZorDocument* document, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // Writes the common slide data, the colour map and the header and footer.
    bool Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document);
};
