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

class CNotesMasterPart : public CCommonSlidePartBase
{
public:
    CNotesMasterPart();
    ~CNotesMasterPart() override;
    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    Qel::Memory::SharePtr<CZorNotesMaster> GetPageRef() const;
    void SetPageRef(const Qel::Memory::SharePtr<CZorNotesMaster>& page);

    // Reads the notes master and adds its page to the presentation; false
    // without an element or without the document's presentation.
    bool Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
              const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // Writes the common slide data, the colour map, the header and footer and
    // the notes style (only when the page has one).
    bool Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document);

    OOXMLElement* root = nullptr;

private:
    Qel::Memory::SharePtr<CZorNotesMaster> m_page;
};

class CHandoutMasterPart : public CCommonSlidePartBase
{
public:
    CHandoutMasterPart();
    ~CHandoutMasterPart() override;
    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    Qel::Memory::SharePtr<CZorHandoutMaster> GetPageRef() const;
    void SetPageRef(const Qel::Memory::SharePtr<CZorHandoutMaster>& page);

    // Reads the handout master; a copy of its page joins the presentation.
    bool Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
              const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // Writes the common slide data, the colour map and the header and footer.
    bool Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document);

    OOXMLElement* root = nullptr;

private:
    Qel::Memory::SharePtr<CZorHandoutMaster> m_page;
};
