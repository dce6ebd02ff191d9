/*
 * Reads and writes the data that the kinds of pages share: p:cSld with name, background and shape
 * tree, the header and footer switches, and the colour maps. ImportCommonSlideData walks p:cSld
 * with CZOR_CommonSlideData, which passes the background to a registered reader and the shapes to
 * the shape tree importer, and then reads the markup to keep and the legacy drawing.
 * ExportCommonSlideData goes the other way through the registered writers. Reading problems are
 * mostly reported through the part's load status, so a return of 1 does not mean that all was
 * read.
 */
#include "formats/ooxml/presentationml/commonslidedata.h"

#include "document/pages/baseslide.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/presentationml/keptpagemarkup.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "shape/core/colormap.h"
#include "shape/form/connection.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"

namespace El = OOXML::El;
namespace At = OOXML::At;

// ---- p:cSld

CZOR_CommonSlideData::CZOR_CommonSlideData(OOXMLElement* source, CCommonSlidePartBase* part,
                                           CZorBaseSlide& page)
    : CSDImportHelper(source, part), m_slidePart(part), m_page(page)
{}

void CZOR_CommonSlideData::RegisterHandlers()
{
    AddChildHandler(El::p_bg, &CZOR_CommonSlideData::ReadBackground);
    AddChildHandler(El::p_spTree, &CZOR_CommonSlideData::ReadShapeTree);
    AddChildHandler(El::p_custDataLst, &CZOR_CommonSlideData::IgnoreChild);
    AddChildHandler(El::p_controls, &CZOR_CommonSlideData::ReadControls);
    AddChildHandler(El::p_extLst, &CZOR_CommonSlideData::IgnoreChild);
}

int CZOR_CommonSlideData::ReadBackground(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().background, "background");
    // Without a background reader the page keeps the background it inherits.
    if (!reader || !m_slidePart) return 1;
    if (reader(element, *m_slidePart, m_page)) return 1;
    RaiseStatus(PartLoadPartFailed);
    return 0;
}

int CZOR_CommonSlideData::ReadShapeTree(OOXMLElement* element)
{
    // ImportShapeTree is given the part and not the page, so the part's page must be m_page.
    // Otherwise the shapes would go to one page while the connectors of another are bound below.
    if (!m_slidePart || m_slidePart->GetPage() != &m_page) {
        RaiseStatus(PartLoadPartFailed);
        return 0;
    }
    const int result = ImportShapeTree(element, *m_slidePart);
    if (!result) RaiseStatus(PartLoadPartFailed);
    // Connectors are bound after the whole tree is read, because a connector can stand before the
    // shape it names. This is done after a failed import too, for the shapes that did arrive.
    BindConnectorEnds(m_page.GetContent().GetForms());
    return result;
}

int CZOR_CommonSlideData::ReadControls(OOXMLElement* element)
{
    // Controls that have no matching page are passed over with success, unlike a shape tree in the
    // same position, which is a failure.
    return m_slidePart && m_slidePart->GetPage() == &m_page ? ImportControls(element, *m_slidePart) : 1;
}

namespace {

// Binds the ends of one form and then those of its children. The search range stays the page's
// top-level list through the recursion: a connector inside a group that names form 7 outside the
// group would not find it among the group's own children.
void BindEnds(Qel::Shape::Form* form, const Qel::Shape::Forms& top)
{
    if (!form) return;
    if (Qel::Shape::Connection* connection = Qel::Shape::ConnectionHolder(form).Get()) {
        for (Qel::Shape::ConnectionEnd* end : {&connection->GetStart(), &connection->GetEnd()}) {
            // Left alone are ends that are not attached, ends without a positive form id, and ends
            // that already have their form. Running the binding again therefore does not replace
            // links already made.
            if (!end->IsAttached() || end->GetFormId() <= 0 || end->GetForm().Get()) continue;
            end->SetForm(Qel::Shape::FindFormByIdInRange(top.begin(), top.end(),
                                                         static_cast<uint32_t>(end->GetFormId())));
        }
    }
    for (int i = 0; i < form->GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form->GetChild(child, i);
        BindEnds(child.Get(), top);
    }
}

} // namespace

void BindConnectorEnds(Qel::Shape::Forms& forms)
{
    for (int i = 0; i < forms.GetCount(); ++i)
        BindEnds(forms.GetAt(i).Get(), forms);
}

int ImportCommonSlideData(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)
{
    if (!element) {
        // The caller gets 1 even here and after a failed walk; the failure shows in the load
        // status alone.
        part.RaiseLoadStatus(PartLoadPartFailed);
        return 1;
    }
    // A master's name is its theme's: the file's name is not taken.
    if (part.GetKind() != PartKindSlideMaster) page.SetName(element->GetString(At::name));
    auto* slidePart = dynamic_cast<CCommonSlidePartBase*>(&part);
    CZOR_CommonSlideData importer(element, slidePart, page);
    // A failed walk ends the import here: the page's markup is not kept and the legacy drawing is
    // not read. The name set above and the parts of the page already read stay.
    if (!importer.Import()) {
        part.RaiseLoadStatus(PartLoadPartFailed);
        return 1;
    }
    KeepPageMarkup(element, page);
    // The legacy drawing (ink, pictures of objects) is read after the tree.
    const auto& reader = RegisteredReader(GetPartElementReaders().legacyDrawing, "legacyDrawing");
    // The drawing is not a child of p:cSld. It is found through the package part that holds the
    // element, by the relationship type of VML drawings.
    OOXML::COOXMLPart* packagePart = element->GetPart();
    OOXMLElement* drawing = packagePart
                                ? packagePart->GetObjClassByRelationType(
                                      OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_VMLDRAWING))
                                : nullptr;
    if (drawing && reader && slidePart && !reader(drawing, *slidePart))
        part.RaiseLoadStatus(PartLoadPartFailed);
    return 1;
}

// ---- p:hf

int ImportHeaderFooter(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)
{
    if (!element) {
        part.RaiseLoadStatus(PartLoadPartFailed);
        return 0;
    }
    // Absent switches read as the schema's default (on).
    page.SetRuzuSlideNumber(element->GetBool(At::sldNum) ? 1 : 0);
    page.SetRuzuHeader(element->GetBool(At::hdr) ? 1 : 0);
    page.SetRuzuFooter(element->GetBool(At::ftr) ? 1 : 0);
    page.SetRuzuDate(element->GetBool(At::dt) ? 1 : 0);
    return 1;
}

int ExportHeaderFooter(OOXMLElement* root, CPartBase&, CZorBaseSlide& page)
{
    std::unique_ptr<HeaderFooterSettings> settings = page.GetHeaderFooter();
    OOXMLElement* element = root ? root->SetChild(El::p_hf) : nullptr;
    if (!element) return 0;
    // A page without settings is written with the values of a default-made HeaderFooterSettings.
    const HeaderFooterSettings values = settings ? *settings : HeaderFooterSettings{};
    // All four switches are written, on or off. A switch left out would be read back as on, so an
    // off must be stated.
    element->SetBool(At::sldNum, values.slideNumber ? TRUE : FALSE);
    element->SetBool(At::hdr, values.header ? TRUE : FALSE);
    element->SetBool(At::ftr, values.footer ? TRUE : FALSE);
    element->SetBool(At::dt, values.date ? TRUE : FALSE);
    return 1;
}

// ---- colour maps

int ImportColorMap(OOXMLElement* element, CZorBaseSlide& page)
{
    if (!element) return 0;
    std::unique_ptr<Qel::Shape::ColorMap> map = Qel::Shape::OOXml::DrawingColorMapImport(element);
    // The page's map is set only after a successful import; on failure the page keeps the one it
    // had.
    if (!map) return 0;
    page.SetColorMap(*map);
    return 1;
}

CZOR_ColorMappingOverride::CZOR_ColorMappingOverride(OOXMLElement* source, CPartBase* part,
                                                     CZorBaseSlide& page)
    : CSDImportHelper(source, part), m_page(page)
{}

void CZOR_ColorMappingOverride::RegisterHandlers()
{
    // Using the master's mapping needs no data: the page gets no map of its own, and
    // ExportColorMapOverride writes a:masterClrMapping again for such a page.
    AddChildHandler(El::a_masterClrMapping, &CZOR_ColorMappingOverride::IgnoreChild);
    AddChildHandler(El::a_overrideClrMapping, &CZOR_ColorMappingOverride::ReadOverride);
}

int CZOR_ColorMappingOverride::ReadOverride(OOXMLElement* element)
{
    return ImportColorMap(element, m_page);
}

int ImportColorMapOverride(OOXMLElement* element, CPartBase& part, CZorBaseSlide& page)
{
    CZOR_ColorMappingOverride importer(element, &part, page);
    // A missing element and a failed walk are treated alike: status raised and 0 returned.
    if (element && importer.Import()) return 1;
    part.RaiseLoadStatus(PartLoadPartFailed);
    return 0;
}

void ExportColorMap(OOXMLElement* root, CZorBaseSlide& page)
{
    const Qel::Shape::ColorMap* map = page.GetOwnColorMap();
    // A page without its own map gets no p:clrMap at all, whereas ExportColorMapOverride writes
    // its element in either case.
    if (!map || !root) return;
    if (OOXMLElement* element = root->SetChild(El::p_clrMap))
        Qel::Shape::OOXml::DrawingColorMapExport(*map, element);
}

void ExportColorMapOverride(OOXMLElement* root, CZorBaseSlide& page)
{
    OOXMLElement* element = root ? root->SetChild(El::p_clrMapOvr) : nullptr;
    if (!element) return;
    if (const Qel::Shape::ColorMap* map = page.GetOwnColorMap()) {
        if (OOXMLElement* own = element->SetChild(El::a_overrideClrMapping))
            Qel::Shape::OOXml::DrawingColorMapExport(*map, own);
    } else {
        element->SetChild(El::a_masterClrMapping);
    }
}

// ---- p:cSld export

int ExportCommonSlideData(OOXMLElement* root, CPartBase& part, CZorBaseSlide& page)
{
    OOXMLElement* element = root ? root->SetChild(El::p_cSld) : nullptr;
    if (!element) return 0;
    const CQelStringW name = page.GetName();
    if (!name.IsEmpty()) element->SetString(At::name, name.GetString());
    if (const auto& writer = RegisteredWriter(GetPartElementWriters().background, "background"))
        writer(element, part, page);
    // The page's content must be loaded before its shapes are written or counted below.
    page.EnsureLoaded();
    OOXMLElement* tree = element->SetChild(El::p_spTree);
    if (!tree) return 0;
    // The tree's own group properties, which every tree carries.
    if (OOXMLElement* nv = tree->SetChild(El::p_nvGrpSpPr)) {
        OOXMLElement* drawing = nv->SetChild(El::p_cNvPr);
        // An id that is already there is kept together with its name; the defaults are for a tree
        // element that has none.
        if (drawing && !drawing->HasAttribute(At::id)) {
            drawing->SetUInt(At::id, 1);
            drawing->SetString(At::name, u"");
        }
        nv->SetChild(El::p_cNvGrpSpPr);
        nv->SetChild(El::p_nvPr);
    }
    tree->SetChild(El::p_grpSpPr);
    const auto& writer = RegisteredWriter(GetPartElementWriters().shapeTree, "shapeTree");
    auto* slidePart = dynamic_cast<CCommonSlidePartBase*>(&part);
    // Written before the check for a shape writer, so the page's kept markup goes out even when no
    // shapes can be written.
    WritePageMarkup(element, page);
    // Without a writer or a slide part the export succeeds only if no shape would be lost: 1 for
    // an empty page, 0 for a page with three shapes.
    if (!writer || !slidePart) return page.GetContent().GetForms().GetCount() == 0 ? 1 : 0;
    const int written = writer(tree, *slidePart, page);
    // The tree's kept markup follows the shapes, and is written whatever the shape writer
    // returned; that result still goes to the caller.
    WriteShapeTreeMarkup(tree, page);
    return written;
}

void RegisterCommonSlideDataReaders(PartElementReaders& readers)
{
    readers.commonSlideData = &ImportCommonSlideData;
    readers.headerFooter = &ImportHeaderFooter;
}

void RegisterCommonSlideDataWriters(PartElementWriters& writers)
{
    writers.commonSlideData = &ExportCommonSlideData;
    writers.headerFooter = &ExportHeaderFooter;
}
