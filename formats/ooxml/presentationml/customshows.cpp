/*
 * Reads the custom show list of a presentation into its model and writes it back. On import the
 * list helper makes one show per p:custShow and lets the show helper resolve its slide references:
 * relationship id to package part, part name to entry in the slide part registry, entry to page.
 * Export goes the other way, from page pointer to written slide part to relationship. Slides
 * therefore have to be imported, or exported, before this code runs, since both directions only
 * look them up.
 */
#include "formats/ooxml/presentationml/customshows.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

void CZOR_CustomRuzu::RegisterHandlers()
{
    // The extension list is accepted but not read here, because ReadCustomRuzu keeps it whole for
    // the next save.
    AddChildHandler(El::p_sldLst, &CZOR_CustomRuzu::ReadSlideList);
    AddChildHandler(El::p_extLst, &CZOR_CustomRuzu::IgnoreChild);
}

int CZOR_CustomRuzu::ReadSlideList(OOXMLElement* list)
{
    OOXML::COOXMLPart* package = list->GetPart();
    OOXML::CSDObjectList entries;
    list->GetChildren(El::p_sld, entries);
    int result = 1;
    for (OOXMLElement* entry : entries) {
        // A relationship id only has meaning inside the package part that holds it, so it is
        // resolved through the list's own part; the part name is what the registry knows.
        OOXML::COOXMLPart* slidePart =
            package ? package->GetPartByID(entry->GetString(At::r_id).GetString()) : nullptr;
        std::shared_ptr<CSlidePart> found;
        if (!slidePart || !m_slideParts.Find(slidePart->GetName(), found) || !found ||
            found->GetPageRef().IsEmpty()) {
            // Only this reference is lost; the show keeps its other slides.
            result = 0;
            continue;
        }
        m_target.slides.push_back(found->GetPageRef().Get());
    }
    return result;
}

void CZOR_CustomRuzuList::RegisterHandlers()
{
    AddChildHandler(El::p_custShow, &CZOR_CustomRuzuList::ReadCustomRuzu);
}

int CZOR_CustomRuzuList::ReadCustomRuzu(OOXMLElement* element)
{
    if (!element) return 0;
    auto show = std::make_unique<CustomRuzu>();
    show->name = element->GetString(At::name);
    // The number links and the show settings know the show by.
    ULONG id = 0;
    // A number above 2147483647 would turn negative in the signed id, and ExportCustomShows takes
    // a negative id for none, so such a number is not stored.
    if (element->GetUInt(At::id, &id) && id <= ULONG(INT32_MAX)) show->id = int32_t(id);
    CZOR_CustomRuzu importer(element, GetPart(), *show, m_slideParts);
    ImportChildElement(importer);
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(element, {El::p_extLst});
    show->kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), element->GetPart());
    // A show without slides is kept too: links name the later ones by
    // their numbers, and a save writes what was read.
    m_target.push_back(SharePtr<CustomRuzu>::Adopt(std::move(show)));
    return 1;
}

// Answers 0 before anything is read when the list or the presentation is missing. Shows are
// appended, so importing the same list twice would double them.
int ImportCustomShows(OOXMLElement* list, CPresentationPart& part, const SlidePartRegistry& slideParts)
{
    PresentationModel* presentation = part.GetPresentation();
    if (!presentation && part.GetDocument()) presentation = part.GetDocument()->GetPresentation();
    if (!list || !presentation) return 0;
    if (!part.GetPackagePart() && list->GetPart()) part.SetPackagePart(list->GetPart());
    CZOR_CustomRuzuList importer(list, &part, presentation->GetCustomShows(), slideParts);
    return importer.Import();
}

void ExportCustomShows(OOXMLElement* presentation, const std::vector<SharePtr<CustomRuzu>>& shows,
                       const SlideExportParts& exportedSlides)
{
    if (!presentation || shows.empty()) return;
    OOXMLElement* list = presentation->SetChild(El::p_custShowLst);
    if (!list) return;
    OOXML::COOXMLPart* from = presentation->GetPart();
    // Each show keeps its number (links name it so); a show without one, or
    // with one an earlier show took, gets the next number after the highest.
    std::set<ULONG> taken;
    // Starting above the highest number of the whole list keeps a new number from meeting a later
    // show's own. With ids 3, 3 and none, next starts at 4 and the shows are written as 3, 4 and
    // 5.
    ULONG next = 0;
    for (const SharePtr<CustomRuzu>& show : shows)
        if (show.Get() && show->id >= 0) next = std::max(next, ULONG(show->id) + 1);
    for (const SharePtr<CustomRuzu>& show : shows) {
        OOXMLElement* element = list->AddChild(El::p_custShow);
        if (!element) return;
        element->SetString(At::name, show.IsEmpty() ? u"" : show->name.GetString());
        ULONG id = show.Get() && show->id >= 0 ? ULONG(show->id) : next;
        if (!taken.insert(id).second) taken.insert(id = next);
        if (id == next) ++next;
        element->SetUInt(At::id, id);
        // The schema wants p:sldLst before p:extLst, so the list is made before the kept
        // extensions are written, even for a show with no slides.
        OOXMLElement* slides = element->SetChild(El::p_sldLst);
        if (show.Get()) Qel::Shape::OOXml::WriteKeptElements(show->kept, element);
        if (!slides || show.IsEmpty()) continue;
        for (const CZorSlidePage* slide : show->slides) {
            const auto found = exportedSlides.find(slide);
            if (found == exportedSlides.end() || !found->second) continue;
            // This id is the relationship's and hides the show number of the same name.
            const CQelStringW id = OOXML::AddPart(from, OOXML::OOX_RELATIONSHIP_SLIDE, found->second);
            if (id.IsEmpty()) continue;
            if (OOXMLElement* entry = slides->AddChild(El::p_sld)) entry->SetString(At::r_id, id.GetString());
        }
    }
}
