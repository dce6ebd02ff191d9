// The custom shows of a presentation (p:custShowLst of p:presentation):
// named, ordered selections of its slides. A show is known by the number the
// file gives it (its id attribute): hyperlinks and the show settings name it
// so, and a save writes the number back.
//
// The list is read after the slides, against the slide parts read from the
// package; a reference to a slide that was not read is left out (the part's
// status becomes 1) and the show keeps its other slides. A show without any
// slide stays in the list, with its extensions.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/importhelper.h"
#include "foundation/memory/shareptr.h"

#include <vector>

struct CustomRuzu;
class CPresentationPart;

// One p:custShow into a show.
class CZOR_CustomRuzu : public CSDImportHelper<CZOR_CustomRuzu>
{
public:
    CZOR_CustomRuzu(OOXMLElement* source, CPartBase* part, CustomRuzu& target,
                    const SlidePartRegistry& slideParts)
        : CSDImportHelper(source, part), m_target(target), m_slideParts(slideParts)
    {}
    void RegisterHandlers() override;

private:
    // p:sldLst: every p:sld whose slide was read, in order; 0 when one was not.
    int ReadSlideList(OOXMLElement* list);

    CustomRuzu& m_target;
    const SlidePartRegistry& m_slideParts;
};

// p:custShowLst into the shows of the presentation (appended).
class CZOR_CustomRuzuList : public CSDImportHelper<CZOR_CustomRuzuList>
{
public:
    CZOR_CustomRuzuList(OOXMLElement* source, CPartBase* part,
                        std::vector<Qel::Memory::SharePtr<CustomRuzu>>& target,
                        const SlidePartRegistry& slideParts)
        : CSDImportHelper(source, part), m_target(target), m_slideParts(slideParts)
    {}
    void RegisterHandlers() override;

private:
    int ReadCustomRuzu(OOXMLElement* element);

    std::vector<Qel::Memory::SharePtr<CustomRuzu>>& m_target;
    const SlidePartRegistry& m_slideParts;
};

// The registered custom show reader: the list into the presentation the
// part read (or the document's); 0 when a reference could not be resolved
// or there is no presentation.
int ImportCustomShows(OOXMLElement* list, CPresentationPart& part, const SlidePartRegistry& slideParts);

// Writes p:custShowLst into p:presentation when there are shows: each show
// with its position as id and a p:sld for every slide that was written
// (exportedSlides), related from the presentation's package part. A slide
// that was not written is left out of its show.
void ExportCustomShows(OOXMLElement* presentation,
                       const std::vector<Qel::Memory::SharePtr<CustomRuzu>>& shows,
                       const SlideExportParts& exportedSlides);
