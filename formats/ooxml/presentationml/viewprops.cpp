#include "formats/ooxml/presentationml/viewprops.h"

#include "document/document.h"
#include "document/viewproperties.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "shape/form/shapeengine.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

namespace {

// Guide positions: the file's unit per centimetre and centimetres per inch
// of the format's conversion.
constexpr double kGuideUnitsPerCm = 226.697052001953125;
constexpr double kCmPerInch = 2.539682388305664;
constexpr double kEmuPerInch = 914400.0;

int64_t Round64(double value)
{
    if (!(value == value)) return 0;
    return static_cast<int64_t>(std::llround(std::clamp(value, -9.0e18, 9.0e18)));
}

int32_t Round32(double value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(Round64(value), INT32_MIN, INT32_MAX));
}

double UnitsPerInch()
{
    Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0 ? engine->unitsPerInch : kEmuPerInch;
}

std::pair<int64_t, int64_t> ClampGrid(int64_t cx, int64_t cy)
{
    if (cx < kMinGridSpacingEmu || cy < kMinGridSpacingEmu) return {kMinGridSpacingEmu, kMinGridSpacingEmu};
    if (cx > kMaxGridSpacingEmu || cy > kMaxGridSpacingEmu) return {kMaxGridSpacingEmu, kMaxGridSpacingEmu};
    return {cx, cy};
}

} // namespace

int32_t GuidePositionFromFile(int64_t pos, double unitsPerInch)
{
    return Round32(static_cast<double>(pos) / kGuideUnitsPerCm * unitsPerInch / kCmPerInch);
}

int64_t GuidePositionToFile(int32_t position, double unitsPerInch)
{
    return Round64(static_cast<double>(position) * kGuideUnitsPerCm * kCmPerInch / unitsPerInch);
}

std::pair<int32_t, int32_t> GridSpacingFromFile(int64_t cx, int64_t cy, double unitsPerInch)
{
    const auto [x, y] = ClampGrid(cx, cy);
    return {Round32(static_cast<double>(x) * unitsPerInch / kEmuPerInch),
            Round32(static_cast<double>(y) * unitsPerInch / kEmuPerInch)};
}

std::pair<int64_t, int64_t> GridSpacingToFile(int32_t x, int32_t y, double unitsPerInch)
{
    return ClampGrid(Round64(static_cast<double>(x) * kEmuPerInch / unitsPerInch),
                     Round64(static_cast<double>(y) * kEmuPerInch / unitsPerInch));
}

// ---- import

namespace {

// p:cViewPr into common view properties.
void ReadCommonView(const OOXMLElement* element, CZorCommonViewProperties& target)
{
    target.varScale = element->GetBool(At::varScale) ? 1 : 0;
    if (const OOXMLElement* scale = element->GetFirstChild(El::p_scale)) {
        auto pair = std::make_unique<CZorCommonViewProperties::Scale>();
        if (const OOXMLElement* sx = scale->GetFirstChild(El::a_sx))
            pair->sx = CZorRatio(sx->GetInt(At::n), sx->GetInt(At::d));
        if (const OOXMLElement* sy = scale->GetFirstChild(El::a_sy))
            pair->sy = CZorRatio(sy->GetInt(At::n), sy->GetInt(At::d));
        target.SetScale(std::move(pair));
    }
    if (const OOXMLElement* origin = element->GetFirstChild(El::p_origin))
        target.SetOrigin(std::make_unique<CZorCommonViewProperties::CZorOrigin>(
            static_cast<int32_t>(origin->GetLong(At::x)), static_cast<int32_t>(origin->GetLong(At::y))));
}

// A view holding only p:cViewPr: new common view properties, or null.
std::unique_ptr<CZorCommonViewProperties> ReadCommonViewChild(const OOXMLElement* view)
{
    const OOXMLElement* common = view->GetFirstChild(El::p_cViewPr);
    if (!common) return nullptr;
    auto properties = std::make_unique<CZorCommonViewProperties>();
    ReadCommonView(common, *properties);
    return properties;
}

std::unique_ptr<SlideViewProperties> ReadCommonSlideView(const OOXMLElement* view)
{
    auto target = std::make_unique<SlideViewProperties>();
    const OOXMLElement* element = view->GetFirstChild(El::p_cSldViewPr);
    if (!element) return target;
    target->snapToGrid = element->GetBool(At::snapToGrid) ? 1 : 0;
    target->snapToObjects = element->GetBool(At::snapToObjects) ? 1 : 0;
    target->ruzuGuides = element->GetBool(At::showGuides) ? 1 : 0;
    if (const OOXMLElement* common = element->GetFirstChild(El::p_cViewPr))
        ReadCommonView(common, target->common);
    if (const OOXMLElement* list = element->GetFirstChild(El::p_guideLst)) {
        const double unitsPerInch = UnitsPerInch();
        OOXML::CSDObjectList guides;
        list->GetChildren(El::p_guide, guides);
        for (const OOXMLElement* guide : guides) {
            auto entry = std::make_unique<ViewGuide>();
            entry->orient = guide->GetEnum(At::orient);
            entry->pos = GuidePositionFromFile(guide->GetLong(At::pos), unitsPerInch);
            target->AddGuide(SharePtr<ViewGuide>::Adopt(std::move(entry)));
        }
    }
    return target;
}

} // namespace

void CZOR_ViewProperties::RegisterHandlers()
{
    AddChildHandler(El::p_normalViewPr, &CZOR_ViewProperties::ReadNormalView);
    AddChildHandler(El::p_slideViewPr, &CZOR_ViewProperties::ReadSlideView);
    AddChildHandler(El::p_outlineViewPr, &CZOR_ViewProperties::ReadOutlineView);
    AddChildHandler(El::p_notesTextViewPr, &CZOR_ViewProperties::ReadNotesTextView);
    AddChildHandler(El::p_sorterViewPr, &CZOR_ViewProperties::ReadSorterView);
    AddChildHandler(El::p_notesViewPr, &CZOR_ViewProperties::ReadSlideView);
    AddChildHandler(El::p_gridSpacing, &CZOR_ViewProperties::ReadGridSpacing);
    AddChildHandler(El::p_extLst, &CZOR_ViewProperties::IgnoreChild);
}

int CZOR_ViewProperties::ImportWithAttributes()
{
    if (!m_source) return 0;
    m_target.lastView = m_source->GetEnum(At::lastView);
    m_target.ruzuComments = m_source->GetBool(At::showComments) ? 1 : 0;
    return Import();
}

int CZOR_ViewProperties::ReadNormalView(OOXMLElement* element)
{
    if (!element) return 0;
    auto view = std::make_unique<NormalViewProperties>();
    view->ruzuOutlineIcons = element->GetBool(At::showOutlineIcons) ? 1 : 0;
    view->snapVertSplitter = element->GetBool(At::snapVertSplitter) ? 1 : 0;
    view->vertBarState = element->GetEnum(At::vertBarState);
    view->horzBarState = element->GetEnum(At::horzBarState);
    view->preferSingleView = element->GetBool(At::preferSingleView) ? 1 : 0;
    for (const DWORD type : {El::p_restoredLeft, El::p_restoredTop}) {
        const OOXMLElement* child = element->GetFirstChild(type);
        if (!child) continue;
        auto portion = std::make_unique<ViewPortion>();
        portion->autoAdjust = child->GetBool(At::autoAdjust) ? 1 : 0;
        portion->sz = child->GetInt(At::sz);
        if (type == El::p_restoredLeft)
            view->SetRestoredLeft(std::move(portion));
        else
            view->SetRestoredTop(std::move(portion));
    }
    m_target.SetNormalView(std::move(view));
    return 1;
}

int CZOR_ViewProperties::ReadSlideView(OOXMLElement* element)
{
    if (!element) return 0;
    if (element->GetType() == El::p_notesViewPr)
        m_target.SetNotesView(ReadCommonSlideView(element));
    else
        m_target.SetSlideView(ReadCommonSlideView(element));
    return 1;
}

int CZOR_ViewProperties::ReadOutlineView(OOXMLElement* element)
{
    if (!element) return 0;
    auto view = std::make_unique<OutlineViewProperties>();
    view->SetCommonView(ReadCommonViewChild(element));
    int result = 1;
    if (const OOXMLElement* list = element->GetFirstChild(El::p_sldLst)) {
        OOXML::COOXMLPart* from = list->GetPart();
        for (const OOXMLElement* entry : list->GetChildList()) {
            if (entry->GetType() != El::p_sld) continue;
            // A slide is known by the name of its part; a reference that
            // leads to no part ends the list.
            CQelStringW id;
            OOXML::COOXMLPart* slide =
                from && entry->GetString(At::r_id, &id) ? from->GetPartByID(id.GetString()) : nullptr;
            if (!slide) {
                result = 0;
                break;
            }
            const CQelStringW name = slide->GetName();
            const bool listed =
                std::any_of(view->slides.begin(), view->slides.end(),
                            [&](const OutlineViewSlide& s) { return s.id.Compare(name) == 0; });
            if (!listed) view->slides.push_back({name, entry->GetBool(At::collapse) ? 1 : 0});
        }
    }
    if (!result) RaiseStatus(PartLoadChildFailed);
    m_target.SetOutlineView(std::move(view));
    return result;
}

int CZOR_ViewProperties::ReadNotesTextView(OOXMLElement* element)
{
    if (!element) return 0;
    auto view = ReadCommonViewChild(element);
    m_target.SetNotesTextView(view ? std::move(view) : std::make_unique<CZorCommonViewProperties>());
    return 1;
}

int CZOR_ViewProperties::ReadSorterView(OOXMLElement* element)
{
    if (!element) return 0;
    auto view = std::make_unique<SorterViewProperties>();
    view->SetCommonView(ReadCommonViewChild(element));
    m_target.SetSorterView(std::move(view));
    return 1;
}

int CZOR_ViewProperties::ReadGridSpacing(OOXMLElement* element)
{
    if (!element) return 0;
    const auto [x, y] =
        GridSpacingFromFile(element->GetLong(At::cx), element->GetLong(At::cy), UnitsPerInch());
    m_target.gridSpacingX = x;
    m_target.gridSpacingY = y;
    return 1;
}

int ImportViewProperties(OOXMLElement* root, CPartBase& part, CZorDocument& document)
{
    if (!root || root->GetType() != El::p_viewPr) return 0;
    auto properties = std::make_unique<ViewProperties>();
    CZOR_ViewProperties importer(root, &part, *properties);
    const int result = importer.ImportWithAttributes();
    if (!result) part.RaiseLoadStatus(PartLoadChildFailed);
    document.SetViewProperties(std::move(properties));
    return result;
}

// ---- export

namespace {

void WriteCommonView(OOXMLElement* parent, const CZorCommonViewProperties* common)
{
    OOXMLElement* element = parent->SetChild(El::p_cViewPr);
    if (!element) return;
    element->SetBool(At::varScale, common && common->varScale);
    const CZorCommonViewProperties::Scale* scale = common ? common->GetScale() : nullptr;
    if (OOXMLElement* s = element->SetChild(El::p_scale)) {
        const CZorRatio sx = scale ? scale->sx : CZorRatio(103, 100);
        const CZorRatio sy = scale ? scale->sy : CZorRatio(103, 100);
        if (OOXMLElement* e = s->SetChild(El::a_sx)) {
            e->SetInt(At::n, sx.n);
            e->SetInt(At::d, sx.d);
        }
        if (OOXMLElement* e = s->SetChild(El::a_sy)) {
            e->SetInt(At::n, sy.n);
            e->SetInt(At::d, sy.d);
        }
    }
    const CZorCommonViewProperties::CZorOrigin* origin = common ? common->GetOrigin() : nullptr;
    if (OOXMLElement* o = element->SetChild(El::p_origin)) {
        o->SetLong(At::x, origin ? origin->x : 0);
        o->SetLong(At::y, origin ? origin->y : 0);
    }
}

void WriteCommonSlideView(OOXMLElement* parent, const SlideViewProperties& view)
{
    OOXMLElement* element = parent->SetChild(El::p_cSldViewPr);
    if (!element) return;
    element->SetBool(At::snapToGrid, view.snapToGrid);
    element->SetBool(At::snapToObjects, view.snapToObjects);
    element->SetBool(At::showGuides, view.ruzuGuides);
    WriteCommonView(element, &view.common);
    if (view.GetGuides().empty()) return;
    OOXMLElement* list = element->SetChild(El::p_guideLst);
    if (!list) return;
    const double unitsPerInch = UnitsPerInch();
    for (const SharePtr<ViewGuide>& guide : view.GetGuides()) {
        if (guide.IsEmpty()) continue;
        OOXMLElement* g = list->AddChild(El::p_guide);
        if (!g) return;
        g->SetEnum(At::orient, guide->orient);
        g->SetLong(At::pos, GuidePositionToFile(guide->pos, unitsPerInch));
    }
}

} // namespace

int ExportViewProperties(OOXMLElement* root, CPartBase&, CZorDocument& document)
{
    const ViewProperties* properties = document.GetViewProperties();
    if (!root || !properties) return 0;
    root->SetEnum(At::lastView, properties->lastView);
    root->SetBool(At::showComments, properties->ruzuComments);
    if (const NormalViewProperties* normal = properties->GetNormalView()) {
        if (OOXMLElement* element = root->SetChild(El::p_normalViewPr)) {
            element->SetBool(At::showOutlineIcons, normal->ruzuOutlineIcons);
            element->SetBool(At::snapVertSplitter, normal->snapVertSplitter);
            element->SetEnum(At::vertBarState, normal->vertBarState);
            element->SetEnum(At::horzBarState, normal->horzBarState);
            element->SetBool(At::preferSingleView, normal->preferSingleView);
            const std::pair<DWORD, const ViewPortion*> portions[] = {
                {El::p_restoredLeft, normal->GetRestoredLeft()},
                {El::p_restoredTop, normal->GetRestoredTop()}};
            for (const auto& [type, portion] : portions) {
                if (!portion) continue;
                if (OOXMLElement* child = element->SetChild(type)) {
                    child->SetInt(At::sz, portion->sz);
                    child->SetBool(At::autoAdjust, portion->autoAdjust);
                }
            }
        }
    }
    if (const SlideViewProperties* slide = properties->GetSlideView())
        if (OOXMLElement* element = root->SetChild(El::p_slideViewPr)) WriteCommonSlideView(element, *slide);
    // The outline and sorter views are written with their common properties
    // (the defaults when they have none).
    if (const OutlineViewProperties* outline = properties->GetOutlineView())
        if (OOXMLElement* element = root->SetChild(El::p_outlineViewPr))
            WriteCommonView(element, outline->GetCommonView());
    if (const CZorCommonViewProperties* notesText = properties->GetNotesTextView())
        if (OOXMLElement* element = root->SetChild(El::p_notesTextViewPr))
            WriteCommonView(element, notesText);
    if (const SorterViewProperties* sorter = properties->GetSorterView())
        if (OOXMLElement* element = root->SetChild(El::p_sorterViewPr))
            WriteCommonView(element, sorter->GetCommonView());
    if (const SlideViewProperties* notes = properties->GetNotesView())
        if (OOXMLElement* element = root->SetChild(El::p_notesViewPr)) WriteCommonSlideView(element, *notes);
    OOXMLElement* grid = root->SetChild(El::p_gridSpacing);
    if (!grid) return 0;
    const auto [cx, cy] =
        GridSpacingToFile(properties->gridSpacingX, properties->gridSpacingY, UnitsPerInch());
    grid->SetLong(At::cx, cx);
    grid->SetLong(At::cy, cy);
    return 1;
}

void RegisterViewPropertyReaders()
{
    GetPartElementReaders().viewProperties = &ImportViewProperties;
}

void RegisterViewPropertyWriters()
{
    GetPartElementWriters().viewProperties = &ExportViewProperties;
}
