/*
 * Turns graphic frames into slide forms, either added to the part's page or returned to a caller
 * that builds a group. A frame is sorted by the uri of its a:graphicData: diagrams go to the
 * diagram reader, compatibility frames that name a legacy shape are drawn from the legacy drawing,
 * and the rest go through loaders registered for their uri. Those loaders sit in a shared map and
 * hold the part being read, so they are registered again before each load. Two import helpers at
 * the end walk a clipboard drawing from a:graphic to its content and bring in a locked canvas or a
 * table.
 */
#include "formats/ooxml/drawingml/graphicframe.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/shapes/chart.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/extensionlist.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/alternateblock.h"
#include "formats/ooxml/drawingml/diagram.h"
#include "formats/ooxml/drawingml/graphicobjects.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/form/form.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"

namespace El = OOXML::El;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using namespace Qel::Shape::OOXml;
namespace Table = Qel::Shape::Table;

namespace {

// A table loader that also notes the built-in style a table uses among the
// document's own styles, so that a save writes it with the document.
class PresentationTableLoader final : public GraphicLoader
{
public:
    // The document may be null; tables then load without its styles and Noted adds nothing to it.
    explicit PresentationTableLoader(CPartBase& part) : m_document(part.GetDocument())
    {
        if (m_document) m_tables.SetDocumentStyles(m_document->GetTableStyles());
        m_tables.SetPart(&part);
    }
    std::unique_ptr<Form> LoadGraphicData(const OOXML::CSDObject* graphicData) override
    {
        return Noted(m_tables.LoadGraphicData(graphicData));
    }
    std::unique_ptr<Form> LoadFrame(const OOXML::CSDObject* frame) override
    {
        return Noted(m_tables.LoadFrame(frame));
    }

private:
    // Passes the form through when it holds a table and drops it otherwise, so the loader answers
    // null for anything else. The style is copied only if the document lacks its id: the first
    // table using a built-in style inserts it, and a second table with the same id finds it there
    // and leaves the list alone.
    std::unique_ptr<Form> Noted(std::unique_ptr<Form> form) const
    {
        Table::Table* table = Table::TableFromForm(form.get());
        if (!table) return nullptr;
        const GUID* id = table->GetStyleSettings().GetStyleId();
        Table::TableEngine* engine = Table::TableEngine::Instance();
        const Table::TableStyleListPtr engineStyles =
            engine ? engine->GetStyleList() : Table::TableStyleListPtr();
        if (id && m_document && engineStyles.Get()) {
            const Table::TableStyleListPtr& own = m_document->GetTableStyles();
            // The engine's list is filled on first need; a search before this would run on a list
            // not yet loaded.
            if (!engineStyles->loaded) engineStyles->Load();
            if (own.Get() && own->FindOwnStyle(*id).IsEmpty())
                if (const Table::TableStylePtr style = engineStyles->FindOwnStyle(*id); !style.IsEmpty())
                    own->Insert(*id, style);
        }
        return form;
    }

    CZorDocument* m_document;
    CZorTableLoader m_tables;
};

// The spid of the com:legacyDrawing of a compatibility frame (an old
// diagram or drawing the file keeps only as a shape of its legacy VML
// drawing); empty for other frames.
CQelStringW CompatibilitySpid(const OOXMLElement* frame)
{
    const OOXMLElement* graphic = frame ? frame->GetFirstChild(El::a_graphic) : nullptr;
    const OOXMLElement* data = graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
    CQelStringW uri, spid;
    if (!data || !data->GetString(OOXML::At::uri, &uri) || uri.Compare(kCompatibilityGraphicDataUri) != 0)
        return spid;
    // The child is matched by local name, whatever its prefix, and the spid is fetched as an
    // unknown attribute. A legacyDrawing without a spid does not end the search; a later one may
    // still supply it.
    for (const OOXMLElement* child : data->GetChildList())
        if (child->GetLocalName().Compare(u"legacyDrawing") == 0 &&
            child->GetUnknownAttribute("", "spid", &spid))
            break;
    return spid;
}

// The legacy drawing's group the spid names (a group without a picture of
// its own, such as an old organisation chart), loaded as a slide group whose
// children are placed through its coordinate space; empty without one.
SharePtr<Form> LoadLegacyGroup(const CQelStringW& spid, CPartBase& part)
{
    // The legacy readers are looked up in a table of registered functions, and an empty entry is
    // treated like a drawing without the shape.
    const auto& reader = RegisteredReader(GetPartElementReaders().legacyShapeDrawing, "legacyShapeDrawing");
    const std::unique_ptr<OOXMLElement> group = reader ? reader(spid, part) : nullptr;
    return group ? LoadSlideGroup(group.get(), &part) : SharePtr<Form>();
}

// A compatibility frame drawn as the picture of the legacy drawing's shape
// it names, else as that shape's group drawn from the legacy drawing, in the
// frame's place, with the frame's id and name. The frame itself is kept to
// be written back as it came. Empty when the drawing has neither.
SharePtr<Form> LoadCompatibilityFrame(const OOXMLElement* frame, const CQelStringW& spid, CPartBase& part)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().legacyShapePreview, "legacyShapePreview");
    std::unique_ptr<Form> picture = reader ? reader(spid, part) : nullptr;
    const OOXMLElement* xfrm = frame->GetFirstChild(El::p_xfrm);
    // The transform may be in either namespace, since both p:graphicFrame and a:graphicFrame come
    // through here.
    if (!xfrm) xfrm = frame->GetFirstChild(El::a_xfrm);
    const std::unique_ptr<Qel::Shape::Transformation> placement =
        xfrm ? Qel::Shape::OOXml::ReadTransform(xfrm) : nullptr;
    // The placement comes from the frame, not from the legacy shape, so a frame without a readable
    // transform yields nothing even if a picture was found.
    if (!placement) return {};
    if (!picture) {
        SharePtr<Form> group = LoadLegacyGroup(spid, part);
        // This pointer only looks into the group, which keeps ownership; a group that is not a
        // slide shape could not carry the kept source and is given up.
        auto* drawn = dynamic_cast<CZorShape*>(group.Get());
        if (!drawn) return {};
        group->SetTransform(*placement);
        // The element kind tells which child holds the non-visual properties. For a frame of
        // unknown kind, or one without that child, the id and name are left unread and the frame
        // is still drawn.
        const Qel::Shape::OOXml::ShapeElementKind* kind = Qel::Shape::OOXml::FindShapeElementKind(frame);
        if (const OOXMLElement* nv = kind ? frame->GetFirstChild(kind->nonVisual) : nullptr)
            Qel::Shape::OOXml::ReadDrawingPropsOf({frame, nv}, drawn, false);
        drawn->SetKeptSource(KeepFrameElement(frame));
        return group;
    }
    // Placed before the wrapping, because the picture is moved into the slide shape on the next
    // line.
    picture->SetTransform(*placement);
    std::unique_ptr<CZorShape> shape = NewZorShape(SharePtr<Form>::Adopt(std::move(picture)));
    if (!shape) return {};
    const Qel::Shape::OOXml::ShapeElementKind* kind = Qel::Shape::OOXml::FindShapeElementKind(frame);
    if (const OOXMLElement* nv = kind ? frame->GetFirstChild(kind->nonVisual) : nullptr)
        Qel::Shape::OOXml::ReadDrawingPropsOf({frame, nv}, shape.get(), false);
    shape->SetKeptSource(KeepFrameElement(frame));
    return SharePtr<Form>::Adopt(std::move(shape));
}

// A missing a:graphic, a:graphicData or uri answers false, so a malformed or null frame falls
// through to the other kinds.
bool IsDiagramFrame(const OOXMLElement* frame)
{
    const OOXMLElement* graphic = frame ? frame->GetFirstChild(El::a_graphic) : nullptr;
    const OOXMLElement* data = graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
    CQelStringW uri;
    return data && data->GetString(OOXML::At::uri, &uri) && uri.Compare(kDiagramGraphicDataUri) == 0;
}

} // namespace

const char16_t kCompatibilityGraphicDataUri[] =
    u"http://schemas.openxmlformats.org/drawingml/2006/compatibility";

// Holds its own clone, so the kept element does not depend on the tree being read staying alive.
KeptFrameElement::KeptFrameElement(const OOXMLElement* element) : m_copy(element ? element->Clone() : nullptr)
{}

KeptFrameElement::~KeptFrameElement() = default;

// Having no element counts as success with nothing written; false means a null parent or a failed
// append. A fresh clone is appended on each call, so the kept copy stays here and can be written
// again.
bool KeptFrameElement::WriteInto(OOXMLElement* parent) const
{
    if (!parent) return false;
    if (!m_copy) return true;
    return parent->AppendChild(m_copy->Clone()) != nullptr;
}

std::shared_ptr<const ZorKeptSource> KeepFrameElement(const OOXMLElement* element)
{
    return std::make_shared<const KeptFrameElement>(element);
}

// The element's part is handed over along with the markup, since the relationship ids inside the
// element have meaning only in that part. A null element leaves nothing kept.
KeptTreeElement::KeptTreeElement(const OOXMLElement* element)
{
    if (!element) return;
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepElementAnywhere(element);
    m_kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), element->GetPart());
}

KeptTreeElement::~KeptTreeElement() = default;

void KeptTreeElement::WriteInto(OOXMLElement* parent) const
{
    Qel::Shape::OOXml::WriteKeptElements(m_kept, parent);
}

// The base loader makes the plain frame form first, and Wrap then puts it into its slide
// counterpart.
std::unique_ptr<Form> CZorGraphicFrameLoader::CreateForm(const OOXML::CSDObject* element)
{
    return Wrap(GraphicFrameLoader::CreateForm(element), element, true);
}

// The base reads its share first, and a failure there stops before the slide's properties are read
// into the same form.
bool CZorGraphicFrameLoader::ReadDrawingProps(const LoadContext& context)
{
    if (!GraphicFrameLoader::ReadDrawingProps(context)) return false;
    return ReadSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorGraphicFrameLoader::ReadApplicationProps(const LoadContext& context)
{
    return ReadSlideApplicationProps(context, m_form.Get(), m_part);
}

// The loader map is a single shared instance and the loaders are bound to one part, taking their
// document from it when constructed. Loading a frame without calling this first could therefore
// use loaders of a part read earlier.
void RegisterPresentationGraphicLoaders(CPartBase& part)
{
    GraphicLoaderMap* loaders = GraphicLoaderMap::Instance();
    if (!loaders) return;
    loaders->Register(Table::kTableGraphicDataUri,
                      SharePtr<GraphicLoader>::Adopt(std::make_unique<PresentationTableLoader>(part)));
    loaders->Register(kChartGraphicDataUri,
                      SharePtr<GraphicLoader>::Adopt(std::make_unique<CZorChartLoader>(part)));
    loaders->Register(kOleObjectGraphicDataUri,
                      SharePtr<GraphicLoader>::Adopt(std::make_unique<CZorOleLoader>(part)));
}

// The order of the tests matters: diagrams and compatibility frames must be taken out before the
// registered loaders are tried, as none is registered here for their uris. A compatibility frame
// without a spid is not caught by the second test and goes on to the general loader.
int ImportGraphicFrame(OOXMLElement* frame, CCommonSlidePartBase& part)
{
    if (!frame) return 0;
    if (IsDiagramFrame(frame)) return ImportDiagramFrame(frame, part);
    if (const CQelStringW spid = CompatibilitySpid(frame); !spid.IsEmpty()) {
        const SharePtr<Form> form = LoadCompatibilityFrame(frame, spid, part);
        CZorBaseSlide* page = part.GetPage();
        if (!form.Get() || !page) return 0;
        Qel::Shape::OOXml::KeepAlternateBlockWith(frame, form.Get());
        AddFormToSlide(form, *page, Qel::Shape::IdPolicy::Keep);
        return 1;
    }
    RegisterPresentationGraphicLoaders(part);
    const SharePtr<Form> form = CZorGraphicFrameLoader(&part).Load(frame);
    CZorBaseSlide* page = part.GetPage();
    if (!form.Get() || !page) return 0;
    // The frame's extension list goes out with it, as a shape's does.
    if (IZorShape* shape = AsZorShape(form.Get())) shape->SetExtensionList(ImportUserExtensions(frame));
    Qel::Shape::OOXml::KeepAlternateBlockWith(frame, form.Get());
    AddFormToSlide(form, *page, Qel::Shape::IdPolicy::Keep);
    return 1;
}

// Makes the same choice between the three kinds as ImportGraphicFrame, but hands the form back
// instead of adding it to a page, so the caller decides where it goes.
SharePtr<Form> LoadGraphicFrameChild(const OOXMLElement* frame, CPartBase* part)
{
    if (!frame || !part) return {};
    if (IsDiagramFrame(frame)) return LoadDiagramFrame(frame, *part);
    if (const CQelStringW spid = CompatibilitySpid(frame); !spid.IsEmpty())
        return LoadCompatibilityFrame(frame, spid, *part);
    RegisterPresentationGraphicLoaders(*part);
    return CZorGraphicFrameLoader(part).Load(frame);
}

int ImportGraphicFrameFromGraphic(OOXMLElement* graphic, CCommonSlidePartBase& part)
{
    if (!graphic) return 0;
    const OOXMLElement* data = graphic->GetFirstChild(El::a_graphicData);
    if (!data) return 1;
    RegisterPresentationGraphicLoaders(part);
    // Loading starts at the a:graphicData because a clipboard graphic has no frame element around
    // it, hence no frame transform or non-visual properties to read.
    const SharePtr<Form> form = CZorGraphicFrameLoader(&part).LoadGraphicData(data);
    CZorBaseSlide* page = part.GetPage();
    if (!form.Get() || !page) return 0;
    AddFormToSlide(form, *page, Qel::Shape::IdPolicy::Keep);
    return 1;
}

CZORD_GraphicalObject::CZORD_GraphicalObject(OOXMLElement* source, CCommonSlidePartBase& part)
    : CSDImportHelper(source, &part), m_slidePart(part)
{}

void CZORD_GraphicalObject::RegisterHandlers()
{
    AddChildHandler(El::a_graphicData, &CZORD_GraphicalObject::ReadGraphicData);
}

int CZORD_GraphicalObject::ReadGraphicData(OOXMLElement* data)
{
    CZORD_GraphicalObjectData importer(data, m_slidePart);
    // Failure travels through the part's status; the handler itself answers 1 either way.
    if (!importer.Import()) RaiseStatus(PartLoadPartFailed);
    return 1;
}

CZORD_GraphicalObjectData::CZORD_GraphicalObjectData(OOXMLElement* source, CCommonSlidePartBase& part)
    : CSDImportHelper(source, &part), m_slidePart(part)
{}

void CZORD_GraphicalObjectData::RegisterHandlers()
{
    // These two element ids are the content a clipboard drawing is read for; no handler is added
    // for other children.
    AddChildHandler(El::lc_lockedCanvas, &CZORD_GraphicalObjectData::ReadLockedCanvas);
    AddChildHandler(El::a_tbl, &CZORD_GraphicalObjectData::ReadTable);
}

int CZORD_GraphicalObjectData::ReadLockedCanvas(OOXMLElement* canvas)
{
    // A locked canvas holds shapes as a shape tree does, so the ordinary tree importer reads it
    // into the same part.
    if (!ImportShapeTree(canvas, m_slidePart)) RaiseStatus(PartLoadPartFailed);
    return 1;
}

int CZORD_GraphicalObjectData::ReadTable(OOXMLElement*)
{
    // The table is loaded from its a:graphic, not from the a:tbl passed in: the source here is the
    // a:graphicData, its parent the a:graphic, and the import goes down again from there so that
    // the table loader gets the whole a:graphicData. A missing source or parent passes null, which
    // adds nothing.
    ImportGraphicFrameFromGraphic(GetSource() ? GetSource()->GetParent() : nullptr, m_slidePart);
    return 1;
}
