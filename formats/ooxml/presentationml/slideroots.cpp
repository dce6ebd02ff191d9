/*
 * Reads and writes the root elements of slide masters, layouts, slides and notes pages. The
 * registration functions at the end put an entry per kind into the reader and writer tables; an
 * entry takes the page from its part and runs the importer class or export function for it.
 * Attributes are handled here, while shapes, colour maps, transitions, timing and text styles are
 * passed to shared functions or to other entries of the same tables, looked up at the time of use.
 * Failures are reported through return values and, on import, the load status, and one failed
 * export step does not stop the next.
 */
#include "formats/ooxml/presentationml/slideroots.h"

#include "document/model/textservices.h"
#include "document/pages/document.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/userextension.h"
#include "formats/ooxml/base/extensionlist.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/presentationml/commonslidedata.h"
#include "formats/ooxml/presentationml/presentationelement.h"
#include "formats/ooxml/presentationml/transition.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"

#include <vector>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

namespace {

// Valid positions run from 0 to 35.
constexpr int kLayoutTypeCount = 36;

// A reader registered for the element, or success when none is: the page then
// keeps what it has and the rest of the root is read.
int ReadThrough(const std::function<int(OOXMLElement*, CPartBase&, CZorBaseSlide&)>& reader,
                OOXMLElement* element, CPartBase* part, CZorBaseSlide& page)
{
    // A missing part counts as success too, for the reader needs one to work with.
    return reader && part ? reader(element, *part, page) : 1;
}

// p:timing of a slide root: the timing reader raises the status itself (to
// 4) and gives the page a timeline or keeps the markup; the root goes on
// either way.
int ReadRootTiming(OOXMLElement* element, CPartBase* part, CZorBaseSlide& page)
{
    ReadThrough(RegisteredReader(GetPartElementReaders().timing, "timing"), element, part, page);
    return 1;
}

// p:transition of a slide, a layout or a master: the page keeps it.
int ReadRootTransition(OOXMLElement* element, CPartBase* part, CZorBaseSlide& page)
{
    // The result is passed on, unlike that of the timing, and the three ReadTransition handlers
    // turn a 0 into a failed part status.
    return ReadThrough(RegisteredReader(GetPartElementReaders().transition, "transition"), element, part,
                       page);
}

// p:extLst of a slide root: the extensions are kept on the page as read.
int KeepRootExtensions(OOXMLElement* element, CZorActiveSlide& page)
{
    // ImportUserExtensions is given the root element, not the list, hence the step up to the
    // parent. The export side likewise passes the root.
    page.SetExtensionList(ImportUserExtensions(element ? element->GetParent() : nullptr));
    return 1;
}

} // namespace

// Guards both directions, import and export. Position 35 stays 35, while 36 and -1 both become 0,
// so a layout type outside the table reaches neither the page nor the file through this function.
int LayoutTypeOfPosition(int position)
{
    return position >= 0 && position < kLayoutTypeCount ? position : 0;
}

// ---- p:sldMaster

CZOR_SlideMaster::CZOR_SlideMaster(OOXMLElement* source, CSlideMasterPart& part, CZorSlideMaster& page)
    : CSDImportHelper(source, &part), m_master(part), m_page(page)
{}

// The colour map and the text styles use AddBeforeHandler, unlike the other children, although in
// the file both come after p:cSld. Keep them in that group when adding handlers. Masters have no
// colour map override, as they define the map itself.
void CZOR_SlideMaster::RegisterHandlers()
{
    AddBeforeHandler(El::p_clrMap, &CZOR_SlideMaster::ReadColorMap);
    AddBeforeHandler(El::p_txStyles, &CZOR_SlideMaster::ReadTextStyles);
    AddChildHandler(El::p_cSld, &CZOR_SlideMaster::ReadCommonSlideData);
    AddChildHandler(El::p_sldLayoutIdLst, &CZOR_SlideMaster::ReadLayoutIds);
    AddChildHandler(El::p_transition, &CZOR_SlideMaster::ReadTransition);
    AddChildHandler(El::p_timing, &CZOR_SlideMaster::ReadTiming);
    AddChildHandler(El::p_hf, &CZOR_SlideMaster::ReadHeaderFooter);
    AddChildHandler(El::p_extLst, &CZOR_SlideMaster::ReadExtensions);
}

// Here a failed Import raises the part status as well as returning 0. The Read methods of layouts
// and slides return the result of Import and raise the status themselves only for a missing root.
int CZOR_SlideMaster::Read()
{
    if (!GetSource()) {
        RaiseStatus(PartLoadPartFailed);
        return 0;
    }
    m_page.preserve = GetSource()->GetBool(At::preserve) ? 1 : 0;
    if (Import()) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

int CZOR_SlideMaster::ReadColorMap(OOXMLElement* element)
{
    if (ImportColorMap(element, m_page)) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

// Starts from an empty set of styles, so a style that is absent or unreadable ends up as an empty
// slot instead of keeping an older value. The result is held back until the styles have been
// handed over.
int CZOR_SlideMaster::ReadTextStyles(OOXMLElement* element)
{
    auto styles = std::make_unique<MasterTextStyles>();
    CZOR_SlideMasterTextStyles importer(element, GetPart(), *styles);
    const int result = importer.Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    // What was read replaces the master's styles in every case.
    m_page.SetTextStyles(std::move(styles));
    return result;
}

int CZOR_SlideMaster::ReadCommonSlideData(OOXMLElement* element)
{
    return ImportCommonSlideData(element, m_master, m_page);
}

// Only collects the entries, in file order, with their numeric and relationship ids; no layout is
// opened here. Entries are appended to what the part's list already holds, and repeats are not
// filtered.
int CZOR_SlideMaster::ReadLayoutIds(OOXMLElement* element)
{
    OOXML::CSDObjectList entries;
    element->GetChildren(El::p_sldLayoutId, entries);
    for (OOXMLElement* entry : entries)
        m_master.layoutIds.push_back(
            PresentationListEntry{entry->GetUInt(At::id), entry->GetString(At::r_id)});
    return 1;
}

int CZOR_SlideMaster::ReadHeaderFooter(OOXMLElement* element)
{
    return ImportHeaderFooter(element, m_master, m_page);
}

// ---- p:txStyles

CZOR_SlideMasterTextStyles::CZOR_SlideMasterTextStyles(OOXMLElement* source, CPartBase* part,
                                                       MasterTextStyles& styles)
    : CSDImportHelper(source, part), m_styles(styles)
{}

// The three styles differ just in the slot they fill, so their handlers all lead to ReadStyle.
void CZOR_SlideMasterTextStyles::RegisterHandlers()
{
    AddChildHandler(El::p_titleStyle, &CZOR_SlideMasterTextStyles::ReadTitle);
    AddChildHandler(El::p_bodyStyle, &CZOR_SlideMasterTextStyles::ReadBody);
    AddChildHandler(El::p_otherStyle, &CZOR_SlideMasterTextStyles::ReadOther);
    AddChildHandler(El::p_extLst, &CZOR_SlideMasterTextStyles::IgnoreChild);
}

int CZOR_SlideMasterTextStyles::ReadTitle(OOXMLElement* element)
{
    return ReadStyle(element, m_styles.title);
}

int CZOR_SlideMasterTextStyles::ReadBody(OOXMLElement* element)
{
    return ReadStyle(element, m_styles.body);
}

int CZOR_SlideMasterTextStyles::ReadOther(OOXMLElement* element)
{
    return ReadStyle(element, m_styles.other);
}

// Reads one list style and replaces the slot only on success. A missing reader counts as a failure
// here, whereas ReadThrough treats it as success: a master without its text styles is reported,
// not passed over.
int CZOR_SlideMasterTextStyles::ReadStyle(OOXMLElement* element, SharePtr<IZorTextStyles>& slot)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().textListStyle, "textListStyle");
    std::unique_ptr<IZorTextStyles> style = reader && GetPart() ? reader(element, *GetPart()) : nullptr;
    if (!style) {
        RaiseStatus(PartLoadPartFailed);
        return 0;
    }
    // Ownership moves from the unique_ptr to the shared pointer; nothing is copied.
    slot = SharePtr<IZorTextStyles>::Adopt(std::move(style));
    return 1;
}

// ---- p:sldLayout

CZOR_SlideLayout::CZOR_SlideLayout(OOXMLElement* source, CSlideLayoutPart& part, CZorSlideLayout& page)
    : CSDImportHelper(source, &part), m_page(page)
{}

void CZOR_SlideLayout::RegisterHandlers()
{
    AddChildHandler(El::p_cSld, &CZOR_SlideLayout::ReadCommonSlideData);
    AddChildHandler(El::p_clrMapOvr, &CZOR_SlideLayout::ReadColorMapOverride);
    AddChildHandler(El::p_transition, &CZOR_SlideLayout::ReadTransition);
    AddChildHandler(El::p_timing, &CZOR_SlideLayout::ReadTiming);
    AddChildHandler(El::p_hf, &CZOR_SlideLayout::ReadHeaderFooter);
    AddChildHandler(El::p_extLst, &CZOR_SlideLayout::ReadExtensions);
}

// Puts the root's attributes on the page before the children are read, so the child readers find
// them already set. The flags are stored as 0 or 1.
int CZOR_SlideLayout::Read()
{
    OOXMLElement* root = GetSource();
    if (!root) {
        RaiseStatus(PartLoadPartFailed);
        return 0;
    }
    m_page.matchingName = root->GetString(At::matchingName);
    m_page.ruzuMasterShapes = root->GetBool(At::showMasterSp) ? 1 : 0;
    m_page.ruzuMasterAnimations = root->GetBool(At::showMasterPhAnim) ? 1 : 0;
    // Three cases follow. Without the attribute the page takes what the one-argument GetEnum
    // answers. A known value gives its position. A value that cannot be matched leaves -1, which
    // LayoutTypeOfPosition turns into 0.
    int position = -1;
    if (!root->HasAttribute(At::type))
        m_page.layoutType = root->GetEnum(At::type); // the schema's default (custom)
    else
        m_page.layoutType = LayoutTypeOfPosition(root->GetEnum(At::type, &position) ? position : -1);
    m_page.userDrawn = root->GetBool(At::userDrawn) ? 1 : 0;
    m_page.preserve = root->GetBool(At::preserve) ? 1 : 0;
    return Import();
}

// GetPart() can be dereferenced without a test because the constructor takes the part by reference
// and hands its address to the base class.
int CZOR_SlideLayout::ReadCommonSlideData(OOXMLElement* element)
{
    return ImportCommonSlideData(element, *GetPart(), m_page);
}

int CZOR_SlideLayout::ReadColorMapOverride(OOXMLElement* element)
{
    return ImportColorMapOverride(element, *GetPart(), m_page);
}

int CZOR_SlideLayout::ReadHeaderFooter(OOXMLElement* element)
{
    return ImportHeaderFooter(element, *GetPart(), m_page);
}

// ---- p:sld

CZOR_Slide::CZOR_Slide(OOXMLElement* source, CSlidePart& part, CZorSlidePage& page)
    : CSDImportHelper(source, &part), m_page(page)
{}

// Unlike masters and layouts, a slide has no handler for p:hf, which the schema does not allow in
// p:sld.
void CZOR_Slide::RegisterHandlers()
{
    AddChildHandler(El::p_cSld, &CZOR_Slide::ReadCommonSlideData);
    AddChildHandler(El::p_clrMapOvr, &CZOR_Slide::ReadColorMapOverride);
    AddChildHandler(El::p_transition, &CZOR_Slide::ReadTransition);
    AddChildHandler(El::p_timing, &CZOR_Slide::ReadTiming);
    AddChildHandler(El::p_extLst, &CZOR_Slide::ReadExtensions);
}

// Reads the three flags of the root and then the children. A missing root is the one case in which
// this method raises the status itself.
int CZOR_Slide::Read()
{
    OOXMLElement* root = GetSource();
    if (!root) {
        RaiseStatus(PartLoadPartFailed);
        return 0;
    }
    m_page.ruzuMasterAnimations = root->GetBool(At::showMasterPhAnim) ? 1 : 0;
    m_page.ruzuMasterShapes = root->GetBool(At::showMasterSp) ? 1 : 0;
    m_page.ruzu = root->GetBool(At::show) ? 1 : 0;
    return Import();
}

int CZOR_Slide::ReadCommonSlideData(OOXMLElement* element)
{
    return ImportCommonSlideData(element, *GetPart(), m_page);
}

int CZOR_Slide::ReadColorMapOverride(OOXMLElement* element)
{
    return ImportColorMapOverride(element, *GetPart(), m_page);
}

// A transition that cannot be read marks the part as failed. With no reader registered
// ReadRootTransition returns 1, so that case passes quietly.
int CZOR_Slide::ReadTransition(OOXMLElement* element)
{
    if (ReadRootTransition(element, GetPart(), m_page)) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

int CZOR_SlideMaster::ReadTransition(OOXMLElement* element)
{
    if (ReadRootTransition(element, GetPart(), m_page)) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

int CZOR_SlideLayout::ReadTransition(OOXMLElement* element)
{
    if (ReadRootTransition(element, GetPart(), m_page)) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

// Returns 1 in all cases, since ReadRootTiming drops the reader's result; timing problems show in
// the status alone.
int CZOR_Slide::ReadTiming(OOXMLElement* element)
{
    return ReadRootTiming(element, GetPart(), m_page);
}

int CZOR_Slide::ReadExtensions(OOXMLElement* element)
{
    return KeepRootExtensions(element, m_page);
}

int CZOR_SlideMaster::ReadTiming(OOXMLElement* element)
{
    return ReadRootTiming(element, GetPart(), m_page);
}

int CZOR_SlideMaster::ReadExtensions(OOXMLElement* element)
{
    return KeepRootExtensions(element, m_page);
}

int CZOR_SlideLayout::ReadTiming(OOXMLElement* element)
{
    return ReadRootTiming(element, GetPart(), m_page);
}

int CZOR_SlideLayout::ReadExtensions(OOXMLElement* element)
{
    return KeepRootExtensions(element, m_page);
}

// ---- p:notes

CZOR_NotesSlide::CZOR_NotesSlide(OOXMLElement* source, CPartBase& part, CZorBaseSlide& page)
    : CSDImportHelper(source, &part), m_page(page)
{}

// The schema gives p:notes neither transition nor timing, so there are just these three children
// to handle.
void CZOR_NotesSlide::RegisterHandlers()
{
    AddChildHandler(El::p_cSld, &CZOR_NotesSlide::ReadCommonSlideData);
    AddChildHandler(El::p_clrMapOvr, &CZOR_NotesSlide::ReadColorMapOverride);
    AddChildHandler(El::p_extLst, &CZOR_NotesSlide::ReadExtensions);
}

int CZOR_NotesSlide::ReadCommonSlideData(OOXMLElement* element)
{
    return ImportCommonSlideData(element, *GetPart(), m_page);
}

int CZOR_NotesSlide::ReadColorMapOverride(OOXMLElement* element)
{
    return ImportColorMapOverride(element, *GetPart(), m_page);
}

// The page is held as the base type, which need not be a notes slide. The cast finds out, and for
// another kind of page the extensions are passed over without an error.
int CZOR_NotesSlide::ReadExtensions(OOXMLElement* element)
{
    if (auto* notes = dynamic_cast<CZorNotesSlide*>(&m_page))
        notes->SetExtensionList(ImportUserExtensions(element ? element->GetParent() : nullptr));
    return 1;
}

// ---- export

namespace {

// Writes a text list style as the given child of the parent (the registered
// writer writes the levels of a title, body or other style into the element
// itself, with what the list kept from the file).
int ExportListStyle(OOXMLElement* parent, DWORD type, CPartBase& part, const IZorTextStyles& style)
{
    // A missing writer is a failure here, as a missing reader is in ReadStyle, because the style
    // would otherwise vanish from the file without notice.
    const auto& writer = RegisteredWriter(GetPartElementWriters().textListStyle, "textListStyle");
    OOXMLElement* target = parent ? parent->SetChild(type) : nullptr;
    if (!writer || !target) return 0;
    return writer(target, part, style);
}

// The export twin of ReadThrough: with no writer registered the step counts as done and the page
// is written without that element.
int WriteThrough(const std::function<int(OOXMLElement*, CPartBase&, CZorBaseSlide&)>& writer,
                 OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)
{
    return writer ? writer(root, part, page) : 1;
}

// An empty slot writes no element and is no failure. After a failed style the next ones are still
// written, and the 0 is remembered for the caller.
int ExportMasterTextStyles(OOXMLElement* root, CPartBase& part, const MasterTextStyles& styles)
{
    OOXMLElement* element = root->SetChild(El::p_txStyles);
    if (!element) return 0;
    int result = 1;
    if (styles.title.Get() && !ExportListStyle(element, El::p_titleStyle, part, *styles.title)) result = 0;
    if (styles.body.Get() && !ExportListStyle(element, El::p_bodyStyle, part, *styles.body)) result = 0;
    if (styles.other.Get() && !ExportListStyle(element, El::p_otherStyle, part, *styles.other)) result = 0;
    return result;
}

// p:sldLayoutIdLst: one entry per layout part of the master part, in order.
void ExportLayoutIds(OOXMLElement* root, CSlideMasterPart& part)
{
    OOXMLElement* list = root->SetChild(El::p_sldLayoutIdLst);
    OOXML::COOXMLPart* master = root->GetPart();
    if (!list || !master || part.GetKind() != PartKindSlideMaster) return;
    std::vector<OOXML::COOXMLPart*> layouts;
    // The parts are found through the master's own relationships, so the layout parts must already
    // be attached to it when the master's root is written.
    master->GetPartsByRelationType(OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_SLIDELAYOUT),
                                   layouts);
    // The layout parts are the master's layouts in order (the export writes
    // them so); each keeps the id it was read with where it can.
    CZorSlideMaster* page = part.GetPageRef().Get();
    if (!page) return;
    PresentationModel* presentation = page->GetPresentation();
    // A master that does not know its presentation falls back on the one of the document being
    // exported. If there is none either, the plan is empty and all ids come from the counter.
    if (!presentation && part.GetDocument()) presentation = part.GetDocument()->GetPresentation();
    // The plan covers all masters and layouts, not just this one, because their ids share one
    // number range. It is worked out anew for each master, which does no harm: the same
    // presentation gives the same ids.
    const std::map<const CZorBaseSlide*, ULONG> plan =
        presentation ? MasterAndLayoutIds(*presentation) : std::map<const CZorBaseSlide*, ULONG>();
    const auto& pages = page->GetLayouts().GetItems();
    // Parts and pages are matched by index. With three layout parts and two pages, the first two
    // look up their page's id in the plan and the third takes the next value of the counter.
    for (size_t i = 0; i < layouts.size(); ++i) {
        const CQelStringW id = master->GetRelationshipID(layouts[i]);
        // A layout part without a relationship id gets no entry, as nothing could refer to it. The
        // index still moves on, so the later parts stay matched to their pages.
        OOXMLElement* entry = id.IsEmpty() ? nullptr : list->AddChild(El::p_sldLayoutId);
        if (!entry) continue;
        const auto found = i < pages.size() ? plan.find(pages[i].Get()) : plan.end();
        entry->SetUInt(At::id, found != plan.end() ? found->second : NextMasterOrLayoutId());
        entry->SetString(At::r_id, id.GetString());
    }
}

// The calls follow the schema's order of p:sldMaster: common data, colour map, layout ids,
// transition, timing, header and footer, text styles, extensions. Keep a new step in its schema
// place. A 0 means that something is missing from the output, not that nothing was written.
int ExportSlideMaster(OOXMLElement* root, CSlideMasterPart& part)
{
    CZorSlideMaster* page = part.GetPageRef().Get();
    if (!root || !page) return 0;
    const PartElementWriters& writers = GetPartElementWriters();
    root->SetBool(At::preserve, page->preserve ? TRUE : FALSE);
    int result = ExportCommonSlideData(root, part, *page);
    ExportColorMap(root, *page);
    if (page->GetLayouts().GetCount() > 0) ExportLayoutIds(root, part);
    // The transition writer is called only for a page that has a transition. The timing writer
    // below is called regardless and gets the page to decide from.
    if (page->GetTransition() &&
        !WriteThrough(RegisteredWriter(writers.transition, "transition"), root, part, *page))
        result = 0;
    if (!WriteThrough(RegisteredWriter(writers.timing, "timing"), root, part, *page)) result = 0;
    // Tests the page's own header and footer settings, so a page without any writes no p:hf.
    if (page->GetOwnHeaderFooter() && !ExportHeaderFooter(root, part, *page)) result = 0;
    if (const MasterTextStyles* styles = page->GetTextStyles())
        if (!ExportMasterTextStyles(root, part, *styles)) result = 0;
    ExportUserExtensions(page->GetExtensionList(), root);
    // Takes the part and the page but not the root, and runs after the root's content has been
    // written. This entry may be unset, which is not a failure.
    if (writers.legacyDrawing && !writers.legacyDrawing(part, *page)) result = 0;
    return result;
}

int ExportSlideLayout(OOXMLElement* root, CSlideLayoutPart& part)
{
    CZorSlideLayout* page = part.GetPageRef().Get();
    if (!root || !page) return 0;
    // Comes before the first value is taken from the page, since the attributes below are read
    // straight from its fields.
    page->EnsureLoaded();
    const PartElementWriters& writers = GetPartElementWriters();
    root->SetBool(At::showMasterSp, page->ruzuMasterShapes ? TRUE : FALSE);
    root->SetBool(At::showMasterPhAnim, page->ruzuMasterAnimations ? TRUE : FALSE);
    // One effective name, in both places.
    const CQelStringW name = page->GetName();
    // An empty name leaves the attribute out instead of writing an empty one.
    if (!name.IsEmpty()) root->SetString(At::matchingName, name.GetString());
    // The type is limited again on the way out, because the page's field can hold a number that
    // did not pass through the import check; 40, for example, is written as 0.
    root->SetEnum(At::type, LayoutTypeOfPosition(page->layoutType));
    root->SetBool(At::preserve, page->preserve ? TRUE : FALSE);
    root->SetBool(At::userDrawn, page->userDrawn ? TRUE : FALSE);
    // From here on the order is that of p:sldLayout in the schema, which differs from a master: an
    // override in place of the colour map, and neither layout ids nor text styles.
    int result = ExportCommonSlideData(root, part, *page);
    ExportColorMapOverride(root, *page);
    if (page->GetTransition() &&
        !WriteThrough(RegisteredWriter(writers.transition, "transition"), root, part, *page))
        result = 0;
    if (!WriteThrough(RegisteredWriter(writers.timing, "timing"), root, part, *page)) result = 0;
    if (page->GetOwnHeaderFooter() && !ExportHeaderFooter(root, part, *page)) result = 0;
    ExportUserExtensions(page->GetExtensionList(), root);
    if (writers.legacyDrawing && !writers.legacyDrawing(part, *page)) result = 0;
    return result;
}

// Follows the same plan as the layout export, without the name, type and header and footer steps.
// The page is loaded before its flags are read.
int ExportSlide(OOXMLElement* root, CSlidePart& part)
{
    CZorSlidePage* page = part.GetPageRef().Get();
    if (!root || !page) return 0;
    page->EnsureLoaded();
    const PartElementWriters& writers = GetPartElementWriters();
    root->SetBool(At::showMasterSp, page->ruzuMasterShapes ? TRUE : FALSE);
    root->SetBool(At::showMasterPhAnim, page->ruzuMasterAnimations ? TRUE : FALSE);
    root->SetBool(At::show, page->ruzu ? TRUE : FALSE);
    int result = ExportCommonSlideData(root, part, *page);
    ExportColorMapOverride(root, *page);
    // Steps do not stop one another: each writes what it can.
    if (!WriteThrough(RegisteredWriter(writers.transition, "transition"), root, part, *page)) result = 0;
    if (!WriteThrough(RegisteredWriter(writers.timing, "timing"), root, part, *page)) result = 0;
    ExportUserExtensions(page->GetExtensionList(), root);
    if (writers.legacyDrawing && !writers.legacyDrawing(part, *page)) result = 0;
    return result;
}

// The result depends on the common slide data alone; the colour map override and the extensions
// report nothing back. No EnsureLoaded call is made, as the page is known only by its base type.
int ExportNotesSlide(OOXMLElement* root, CNotesSlidePart& part)
{
    CZorBaseSlide* page = part.GetPage();
    if (!root || !page) return 0;
    const int result = ExportCommonSlideData(root, part, *page);
    ExportColorMapOverride(root, *page);
    // Mirrors the import: the extension list belongs to CZorNotesSlide, so another kind of page in
    // this part is written without one.
    if (const auto* notes = dynamic_cast<const CZorNotesSlide*>(page))
        ExportUserExtensions(notes->GetExtensionList(), root);
    return result;
}

} // namespace

// Fills the reader table. Each entry returns 0 when the part has no page yet, so the page has to
// be created and attached to the part before its root is read.
void RegisterSlideRootReaders(PartElementReaders& readers)
{
    readers.slideMaster = [](OOXMLElement* root, CSlideMasterPart& part) {
        CZorSlideMaster* page = part.GetPageRef().Get();
        if (!page) return 0;
        return CZOR_SlideMaster(root, part, *page).Read();
    };
    readers.slideLayout = [](OOXMLElement* root, CSlideLayoutPart& part) {
        CZorSlideLayout* page = part.GetPageRef().Get();
        if (!page) return 0;
        return CZOR_SlideLayout(root, part, *page).Read();
    };
    readers.slide = [](OOXMLElement* root, CSlidePart& part) {
        CZorSlidePage* page = part.GetPageRef().Get();
        if (!page) return 0;
        return CZOR_Slide(root, part, *page).Read();
    };
    readers.notesSlide = [](OOXMLElement* root, CNotesSlidePart& part) {
        CZorBaseSlide* page = part.GetPage();
        // The root is tested here because CZOR_NotesSlide has no Read method to do it; Import is
        // called directly. The other three leave a null root to Read, which also raises the
        // status.
        if (!page || !root) return 0;
        return CZOR_NotesSlide(root, part, *page).Import();
    };
    // The handlers above look up transition and timing readers in the global table while reading,
    // so registration has to be finished before the first part is read.
    RegisterCommonSlideDataReaders(readers);
    RegisterTransitionReaders(readers);
}

// Sets the four root writers and lets the two helpers add theirs. The export functions fetch the
// table when they run, so entries registered after this call are still found.
void RegisterSlideRootWriters(PartElementWriters& writers)
{
    writers.slideMaster = &ExportSlideMaster;
    writers.slideLayout = &ExportSlideLayout;
    writers.slide = &ExportSlide;
    writers.notesSlide = &ExportNotesSlide;
    RegisterCommonSlideDataWriters(writers);
    RegisterTransitionWriters(writers);
}
