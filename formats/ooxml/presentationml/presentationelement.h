// The presentation element (p:presentation of the presentation part): its
// attributes, the id lists of slide masters, notes masters, handout masters
// and slides, the slide and notes sizes, the kinsoku settings (with their
// language), the default text style, the write-protection verifier and the
// content-licence marking of its extension list. The same id-list reader
// serves p:sldLayoutIdLst of a slide master.
//
// On import the id lists only collect relationship ids: the part layer then
// reads the listed parts in list order (an entry whose relationship is
// missing names no part). The custom show list is kept for the custom show
// reader, which runs after the slides were read.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/base/partbase.h"

#include <map>
#include <vector>

class PresentationModel;

// One id list (p:sldMasterIdLst, p:notesMasterIdLst, p:handoutMasterIdLst,
// p:sldIdLst, p:sldLayoutIdLst): each entry's relationship id (and id) is
// appended to the target when the importing part is of the kind the list
// belongs to; otherwise entries are passed over.
class CZOR_IdList : public CSDImportHelper<CZOR_IdList>
{
public:
    CZOR_IdList(OOXMLElement* source, CPartBase* part, int requiredKind,
                std::vector<PresentationListEntry>& target)
        : CSDImportHelper(source, part), m_requiredKind(requiredKind), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadEntry(OOXMLElement* entry);

    int m_requiredKind;
    std::vector<PresentationListEntry>& m_target;
};

// p:presentation's children into the part's presentation model and id lists.
class CZOR_Presentation : public CSDImportHelper<CZOR_Presentation>
{
public:
    CZOR_Presentation(OOXMLElement* source, CPresentationPart& part);
    void RegisterHandlers() override;

private:
    int ReadSlideMasterIds(OOXMLElement* list);
    int ReadNotesMasterIds(OOXMLElement* list);
    int ReadHandoutMasterIds(OOXMLElement* list);
    int ReadSlideIds(OOXMLElement* list);
    int ReadSlideSize(OOXMLElement* element);
    int ReadNotesSize(OOXMLElement* element);
    int KeepCustomShowList(OOXMLElement* list);
    int ReadKinsoku(OOXMLElement* element);
    int ReadDefaultTextStyle(OOXMLElement* element);
    int ReadModifyVerifier(OOXMLElement* element);
    int ReadExtensions(OOXMLElement* list);
    int ReadIdList(OOXMLElement* list, std::vector<PresentationListEntry>& target);

    CPresentationPart& m_presentationPart;
};

// The attributes of p:presentation into the model (rtl included).
void ReadPresentationAttributes(const OOXMLElement* root, PresentationModel& presentation);

// The registered reader: attributes, then the children. 0 when a child
// could not be read (an id list or a default text style) or without a
// presentation model.
int ImportPresentationElement(OOXMLElement* root, CPresentationPart& part);
// The registered writer, in the schema's order of p:presentation. The id
// lists name the parts the export wrote (the part's written lists); in the
// theme form only the attributes, the slide master list, the sizes and the
// default text style are written. 0 when the presentation cannot be written
// whole: no presentation, a failed default text style, or a modify password
// that cannot be hashed (the verifier is then left out rather than written
// without its hash).
int ExportPresentationElement(OOXMLElement* root, CPresentationPart& part, bool themeForm);

// The process-wide counter of slide master and slide layout ids written: the
// first call answers 2147483649, every call the next value; never reset.
ULONG NextMasterOrLayoutId();

// Writes an id list of the parts (in order) as children of the list
// element: each entry with the relationship from the list's part to the
// target (made when missing) and its id: ids[i] for the part i when ids are
// given, else for master and layout entries the next id of the counter above
// and for slide entries numbers from firstSlideId. Null parts are passed over.
void ExportIdList(OOXMLElement* list, DWORD entryType, int relationshipType,
                  const std::vector<OOXML::COOXMLPart*>& parts, ULONG firstSlideId = 257,
                  const std::vector<ULONG>* ids = nullptr);

// The ids slide masters and layouts are saved under: each page keeps the id
// it was read with (CZorBaseSlide::listId) while that is a master or layout
// id not taken by a page before it (masters in order, each followed by its
// layouts); the others get the ids above every id kept, in that order. The
// same presentation always gets the same ids.
std::map<const CZorBaseSlide*, ULONG> MasterAndLayoutIds(PresentationModel& presentation);
// The ids slides are saved under, in the order given, by the same rule for
// slide ids (256 and up).
std::vector<ULONG> SlideListIds(const std::vector<const CZorBaseSlide*>& slides);

// Registers the presentation element, page backgrounds and (writer) the
// shape tree export.
void RegisterPresentationElementReader(PartElementReaders& readers);
void RegisterPresentationElementWriter(PartElementWriters& writers);
