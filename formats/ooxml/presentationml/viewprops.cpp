/*
 * Converts the view settings element of a presentation to the document's ViewProperties and back.
 * On import a fresh ViewProperties is filled child by child and then handed to the document; on
 * export the same object, or a default one, is written out again. The slide, notes, outline, notes
 * text and sorter views share one helper pair for the common scale and origin. Outline entries are
 * tied to slides through package relationships, so writing them needs the map of slide parts
 * already exported. Extension lists are kept whole and written after everything else.
 */
#include "formats/ooxml/presentationml/viewprops.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/pages/viewproperties.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/presentationml/comments.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "shape/core/emu.h"
#include "shape/form/shapeengine.h"

#include <cmath>
#include <limits>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

namespace {

// Yields exactly 1 or 0 whatever nonzero value GetBool returns, because the model's flags are
// filled with ints.
int Flag(const OOXMLElement* e, DWORD attribute)
{
    return e->GetBool(attribute) ? 1 : 0;
}

// A negative result from GetEnum counts as no usable value and gives the fallback; zero is a valid
// value and passes through.
int Enum(const OOXMLElement* e, DWORD attribute, int fallback)
{
    const int value = e->GetEnum(attribute);
    return value < 0 ? fallback : value;
}

// Read from the shape engine at each call, so the grid only survives an import and export
// unchanged if unitsPerInch is the same at both times.
float ViewPropsResolution()
{
    return Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

// Rounds to the nearest integer and saturates at the ends of the int32_t range; NaN becomes 0. The
// range tests must come before llround, whose result is unspecified for values that do not fit,
// and the narrowing cast relies on them too.
int32_t ClampToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::llround(value));
}

// Grid spacing: EMU in the file, document units in the model.
int32_t GridFromEmu(LONGLONG emu)
{
    // The product is formed in double, so a large EMU value does not overflow before the division.
    // At 96 units per inch, for example, 76200 EMU gives 76200 * 96 / 914400 = 8 units.
    return ClampToInt(static_cast<double>(emu) * ViewPropsResolution() / Qel::Shape::kEmuPerInch);
}

// Inverse of GridFromEmu up to its rounding: at 96 units per inch 8 units give 76200 EMU, but
// 76201 EMU was also read as 8 and so comes back as 76200. The resolution must not be zero.
LONGLONG GridToEmu(int32_t units)
{
    return std::llround(static_cast<double>(units) * Qel::Shape::kEmuPerInch / ViewPropsResolution());
}

// Fills a view the caller owns. A missing p:scale or p:origin leaves that part of the view as it
// was, and if one is repeated the last is passed on last. WriteCommonView supplies defaults for a
// scale or origin that is not there.
void ReadCommonView(OOXMLElement* e, CZorCommonViewProperties& view, CPartBase& part)
{
    view.varScale = Flag(e, At::varScale);
    for (OOXMLElement* child : e->GetChildList()) {
        if (child->GetType() == El::p_scale) {
            auto scale = std::make_unique<CZorCommonViewProperties::Scale>();
            // Each axis is read by itself, so a scale with only one of a:sx and a:sy keeps the
            // initial ratio of the other.
            if (OOXMLElement* sx = child->GetFirstChild(El::a_sx))
                scale->sx = CZorRatio(static_cast<int32_t>(sx->GetLong(At::n)),
                                      static_cast<int32_t>(sx->GetLong(At::d)));
            if (OOXMLElement* sy = child->GetFirstChild(El::a_sy))
                scale->sy = CZorRatio(static_cast<int32_t>(sy->GetLong(At::n)),
                                      static_cast<int32_t>(sy->GetLong(At::d)));
            view.SetScale(std::move(scale));
        } else if (child->GetType() == El::p_origin) {
            view.SetOrigin(std::make_unique<CZorCommonViewProperties::CZorOrigin>(
                static_cast<int32_t>(child->GetLong(At::x)), static_cast<int32_t>(child->GetLong(At::y))));
        }
    }
    (void)part;
}

// Serves both the slide view and the notes view, which have the same content. The result is never
// null: without p:cSldViewPr it is a view with its initial values.
std::unique_ptr<SlideViewProperties> ReadSlideView(OOXMLElement* e, CPartBase& part)
{
    auto view = std::make_unique<SlideViewProperties>();
    OOXMLElement* common = e->GetFirstChild(El::p_cSldViewPr);
    if (!common) return view;
    view->snapToGrid = Flag(common, At::snapToGrid);
    view->snapToObjects = Flag(common, At::snapToObjects);
    view->ruzuGuides = Flag(common, At::showGuides);
    if (OOXMLElement* c = common->GetFirstChild(El::p_cViewPr)) ReadCommonView(c, view->common, part);
    if (OOXMLElement* list = common->GetFirstChild(El::p_guideLst)) {
        OOXML::CSDObjectList guides;
        list->GetChildren(El::p_guide, guides);
        for (OOXMLElement* g : guides) {
            auto guide = std::make_unique<ViewGuide>();
            // Orientation falls back to 1 when the attribute gives no usable value.
            guide->orient = Enum(g, At::orient, 1);
            // Guide positions are cut toward zero, unlike the grid, which is rounded: 10.9 becomes
            // 10 and -10.9 becomes -10.
            guide->pos = static_cast<int32_t>(std::trunc(PositionToUnits(g->GetLong(At::pos))));
            view->AddGuide(SharePtr<ViewGuide>::Adopt(std::move(guide)));
        }
    }
    return view;
}

// Never returns null, so a view element without p:cViewPr still gets a common view with initial
// values.
std::unique_ptr<CZorCommonViewProperties> ReadCommonChild(OOXMLElement* e, CPartBase& part)
{
    auto common = std::make_unique<CZorCommonViewProperties>();
    if (OOXMLElement* c = e->GetFirstChild(El::p_cViewPr)) ReadCommonView(c, *common, part);
    return common;
}

// The outline view's slide list: part names, each once; with the package's
// slide pages (an import), each entry gets its slide. False when an entry
// names no part of the package, or no slide of it (the list ends there).
bool ReadOutlineSlides(OOXMLElement* list, CPartBase& part, OutlineViewProperties& view)
{
    // Only a CViewPropertiesPart can carry the slide registry. With any other part, or with no
    // registry set, the entries are still listed by part name but their slide pointer stays empty.
    const auto* viewPart = dynamic_cast<const CViewPropertiesPart*>(&part);
    const SlidePageRegistry* pages = viewPart ? viewPart->slidePages : nullptr;
    OOXML::COOXMLPart* package = list->GetPart();
    OOXML::CSDObjectList entries;
    list->GetChildren(El::p_sld, entries);
    for (OOXMLElement* entry : entries) {
        // The relationship id is resolved against the part that holds the list, so an id is only
        // meaningful within that part.
        OOXML::COOXMLPart* slide =
            package ? package->GetPartByID(entry->GetString(At::r_id).GetString()) : nullptr;
        if (!slide) return false;
        const CQelStringW name = slide->GetName();
        Qel::Memory::SharePtr<CZorSlidePage> page;
        // Entries accepted before a failure stay in the view; the caller keeps them and only
        // reports the failure.
        if (pages && !pages->Find(name, page)) return false;
        // A slide listed twice keeps its first entry, including that entry's collapse flag.
        bool listed = false;
        for (const OutlineViewSlide& s : view.slides)
            if (s.id.Compare(name) == 0) listed = true;
        if (!listed) view.slides.push_back(OutlineViewSlide{name, Flag(entry, At::collapse), page});
    }
    return true;
}

} // namespace

// Returns 0 for a null root, leaving the view untouched, and also when the outline's slide list
// fails. In the second case reading goes on, so the remaining views, grid and extension lists are
// still filled in and the part's load status is raised at the end.
int ReadViewProperties(OOXMLElement* root, CPartBase& part, ViewProperties& view)
{
    if (!root) return 0;
    int result = 1;
    view.lastView = Enum(root, At::lastView, 0);
    view.ruzuComments = Flag(root, At::showComments);
    for (OOXMLElement* child : root->GetChildList()) {
        const DWORD type = child->GetType();
        if (type == El::p_normalViewPr) {
            auto normal = std::make_unique<NormalViewProperties>();
            normal->ruzuOutlineIcons = Flag(child, At::showOutlineIcons);
            normal->snapVertSplitter = Flag(child, At::snapVertSplitter);
            normal->vertBarState = Enum(child, At::vertBarState, 1);
            normal->horzBarState = Enum(child, At::horzBarState, 1);
            normal->preferSingleView = Flag(child, At::preferSingleView);
            // The two portions are stored separately, and one that is absent stays unset, so the
            // export leaves its element out as well.
            for (const DWORD side : {El::p_restoredLeft, El::p_restoredTop}) {
                OOXMLElement* e = child->GetFirstChild(side);
                if (!e) continue;
                auto portion = std::make_unique<ViewPortion>();
                portion->autoAdjust = Flag(e, At::autoAdjust);
                portion->sz = e->GetInt(At::sz);
                if (side == El::p_restoredLeft)
                    normal->SetRestoredLeft(std::move(portion));
                else
                    normal->SetRestoredTop(std::move(portion));
            }
            view.SetNormalView(std::move(normal));
        } else if (type == El::p_slideViewPr) {
            view.SetSlideView(ReadSlideView(child, part));
        } else if (type == El::p_notesViewPr) {
            view.SetNotesView(ReadSlideView(child, part));
        } else if (type == El::p_outlineViewPr) {
            auto outline = std::make_unique<OutlineViewProperties>();
            outline->SetCommonView(ReadCommonChild(child, part));
            // A failed list does not discard the outline view: it is set below with the slides
            // gathered so far.
            if (OOXMLElement* list = child->GetFirstChild(El::p_sldLst))
                if (!ReadOutlineSlides(list, part, *outline)) result = 0;
            view.SetOutlineView(std::move(outline));
        } else if (type == El::p_notesTextViewPr) {
            view.SetNotesTextView(ReadCommonChild(child, part));
        } else if (type == El::p_sorterViewPr) {
            auto sorter = std::make_unique<SorterViewProperties>();
            sorter->SetCommonView(ReadCommonChild(child, part));
            view.SetSorterView(std::move(sorter));
        } else if (type == El::p_gridSpacing) {
            view.gridSpacingX = GridFromEmu(child->GetLong(At::cx));
            view.gridSpacingY = GridFromEmu(child->GetLong(At::cy));
        }
    }
    // The extension lists of the settings and of each view go out as they
    // came.
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    // Gathers the root's own lists first, then those one level down. The loop passes over p:extLst
    // itself, so that nothing inside an already kept list is collected a second time.
    kept->KeepChildren(root, {El::p_extLst});
    for (OOXMLElement* child : root->GetChildList())
        if (child->GetType() != El::p_extLst) kept->KeepChildren(child, {El::p_extLst});
    // Ownership moves into the shared object here, so all gathering has to be finished before this
    // line.
    view.kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), root->GetPart());
    if (!result) part.RaiseLoadStatus(PartLoadChildFailed);
    return result;
}

// Reads into a new object first, so the document's current settings are replaced in one step. They
// are replaced even if the result is 0 because of the outline list; only a null root leaves them
// alone.
int ImportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document)
{
    auto view = std::make_unique<ViewProperties>();
    const int result = ReadViewProperties(root, part, *view);
    if (root) document.SetViewProperties(std::move(view));
    return result;
}

// ---- export

namespace {

// Accepts a null view and still writes a complete element, since the standard requires both
// p:scale and p:origin inside p:cViewPr.
void WriteCommonView(OOXMLElement* parent, const CZorCommonViewProperties* view)
{
    OOXMLElement* e = parent->SetChild(El::p_cViewPr);
    e->SetBool(At::varScale, view && view->varScale ? TRUE : FALSE);
    const CZorCommonViewProperties::Scale* scale = view ? view->GetScale() : nullptr;
    OOXMLElement* s = e->SetChild(El::p_scale);
    OOXMLElement* sx = s->SetChild(El::a_sx);
    OOXMLElement* sy = s->SetChild(El::a_sy);
    // Without a stored scale both axes are written as 103/100, that is 103 percent, so a view read
    // without p:scale gains one on export.
    sx->SetLong(At::n, scale ? scale->sx.n : 103);
    sx->SetLong(At::d, scale ? scale->sx.d : 100);
    sy->SetLong(At::n, scale ? scale->sy.n : 103);
    sy->SetLong(At::d, scale ? scale->sy.d : 100);
    const CZorCommonViewProperties::CZorOrigin* origin = view ? view->GetOrigin() : nullptr;
    OOXMLElement* o = e->SetChild(El::p_origin);
    o->SetLong(At::x, origin ? origin->x : 0);
    o->SetLong(At::y, origin ? origin->y : 0);
}

void WriteSlideView(OOXMLElement* parent, const SlideViewProperties& view)
{
    OOXMLElement* e = parent->SetChild(El::p_cSldViewPr);
    e->SetBool(At::snapToGrid, view.snapToGrid ? TRUE : FALSE);
    e->SetBool(At::snapToObjects, view.snapToObjects ? TRUE : FALSE);
    e->SetBool(At::showGuides, view.ruzuGuides ? TRUE : FALSE);
    WriteCommonView(e, &view.common);
    // Leaves before p:guideLst is created, so a view without guides gets no empty list.
    if (view.GetGuides().empty()) return;
    OOXMLElement* list = e->SetChild(El::p_guideLst);
    for (const SharePtr<ViewGuide>& guide : view.GetGuides()) {
        if (!guide.Get()) continue;
        OOXMLElement* g = list->AddChild(El::p_guide);
        g->SetEnum(At::orient, guide->orient);
        // The position written is the whole number of units kept at import, so a fraction cut off
        // there is not restored.
        g->SetLong(At::pos, PositionFromUnits(static_cast<float>(guide->pos)));
    }
}

// The outline list's slides that were written, each through a relationship
// to its part; nothing when none of them was.
void WriteOutlineSlides(OOXMLElement* outline, const OutlineViewProperties& view,
                        const SlideExportParts* slides)
{
    // The relationships start from the outline's own part. Without that part or the map of
    // exported slides, no list is written at all.
    OOXML::COOXMLPart* from = outline->GetPart();
    if (!slides || !from) return;
    OOXMLElement* list = nullptr;
    for (const OutlineViewSlide& entry : view.slides) {
        // Matching goes by the slide pointer, not by the stored part name, so an entry read
        // without a registry is skipped here. The lookup only compares the pointer, which is why
        // the null test may follow it, but found must be tested against end() before it is
        // dereferenced.
        const auto found = slides->find(entry.slide.Get());
        if (!entry.slide.Get() || found == slides->end() || !found->second) continue;
        const CQelStringW id = OOXML::AddPart(from, OOXML::OOX_RELATIONSHIP_SLIDE, found->second);
        if (id.IsEmpty()) continue;
        // Created only once a relationship exists, which keeps an empty p:sldLst out of the file.
        if (!list) list = outline->SetChild(El::p_sldLst);
        OOXMLElement* e = list->AddChild(El::p_sld);
        e->SetString(At::r_id, id.GetString());
        // Written only when set, since the standard's default for the attribute is false.
        if (entry.collapse) e->SetBool(At::collapse, TRUE);
    }
}

} // namespace

// The children are written in the sequence the standard prescribes for this element, which is not
// the order of its reader's branches; keep it when adding a view. Views that are not set are left
// out. A null slides map is allowed and only drops the outline's slide list.
int WriteViewProperties(OOXMLElement* root, const ViewProperties& view, const SlideExportParts* slides)
{
    if (!root) return 0;
    root->SetEnum(At::lastView, view.lastView);
    root->SetBool(At::showComments, view.ruzuComments ? TRUE : FALSE);
    if (const NormalViewProperties* normal = view.GetNormalView()) {
        OOXMLElement* e = root->SetChild(El::p_normalViewPr);
        e->SetBool(At::showOutlineIcons, normal->ruzuOutlineIcons ? TRUE : FALSE);
        e->SetBool(At::snapVertSplitter, normal->snapVertSplitter ? TRUE : FALSE);
        e->SetEnum(At::vertBarState, normal->vertBarState);
        e->SetEnum(At::horzBarState, normal->horzBarState);
        e->SetBool(At::preferSingleView, normal->preferSingleView ? TRUE : FALSE);
        for (const auto& [type, portion] : {std::pair{El::p_restoredLeft, normal->GetRestoredLeft()},
                                            std::pair{El::p_restoredTop, normal->GetRestoredTop()}}) {
            if (!portion) continue;
            OOXMLElement* p = e->SetChild(type);
            p->SetInt(At::sz, portion->sz);
            p->SetBool(At::autoAdjust, portion->autoAdjust ? TRUE : FALSE);
        }
    }
    if (const SlideViewProperties* slide = view.GetSlideView())
        WriteSlideView(root->SetChild(El::p_slideViewPr), *slide);
    if (const OutlineViewProperties* outline = view.GetOutlineView()) {
        OOXMLElement* e = root->SetChild(El::p_outlineViewPr);
        WriteCommonView(e, outline->GetCommonView());
        WriteOutlineSlides(e, *outline, slides);
    }
    if (const CZorCommonViewProperties* notesText = view.GetNotesTextView())
        WriteCommonView(root->SetChild(El::p_notesTextViewPr), notesText);
    if (const SorterViewProperties* sorter = view.GetSorterView())
        WriteCommonView(root->SetChild(El::p_sorterViewPr), sorter->GetCommonView());
    if (const SlideViewProperties* notes = view.GetNotesView())
        WriteSlideView(root->SetChild(El::p_notesViewPr), *notes);
    // Written for every document, even when no view is set, from whatever spacing the model holds.
    OOXMLElement* grid = root->SetChild(El::p_gridSpacing);
    grid->SetLong(At::cx, GridToEmu(view.gridSpacingX));
    grid->SetLong(At::cy, GridToEmu(view.gridSpacingY));
    // Comes last because the kept lists go into children that must already exist, and the standard
    // places p:extLst at the end. The children are served before the root; otherwise the root's
    // own p:extLst would be among the children walked.
    if (view.kept) {
        for (OOXMLElement* child : root->GetChildList())
            Qel::Shape::OOXml::WriteKeptElements(view.kept, child);
        Qel::Shape::OOXml::WriteKeptElements(view.kept, root);
    }
    return 1;
}

// A document without settings still gets a filled element, written from a default ViewProperties.
// The exported slides are passed on only with real settings, and must be recorded in the part
// before this runs for the outline list to be written.
int ExportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document)
{
    const ViewProperties* view = document.GetViewProperties();
    if (view) return WriteViewProperties(root, *view, part.exportedSlides);
    const ViewProperties fresh;
    return WriteViewProperties(root, fresh);
}

// Fills a single slot, so a later registration of the same reader replaces this one.
void RegisterViewPropertiesReaders(PartElementReaders& readers)
{
    readers.viewProperties = &ImportViewProperties;
}

// Counterpart for export; the slot likewise holds one function.
void RegisterViewPropertiesWriters(PartElementWriters& writers)
{
    writers.viewProperties = &ExportViewProperties;
}
