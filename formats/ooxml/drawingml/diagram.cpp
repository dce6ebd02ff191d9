#include "formats/ooxml/drawingml/diagram.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "document/pages/baseslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/keptparts.h"
#include "formats/ooxml/drawingml/nvdrawingprops.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/group.h"
#include "shape/form/shape.h"
#include "shape/render/guide.h"
#include "shape/render/shapegeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::Transformation;
using Qel::Shape::OOXml::LoadContext;

const char16_t kDiagramGraphicDataUri[] = u"http://schemas.openxmlformats.org/drawingml/2006/diagram";

namespace {

// The form moved by the frame's offset (a shape of the drawing is placed in
// the drawing's own space, whose origin is the frame's top left corner).
void PlaceInFrame(Form& form, const Transformation& frame)
{
    Transformation placed = form.GetTransform();
    placed.flags = 0;
    placed.frame.valid = 1;
    placed.frame.x += frame.frame.x;
    placed.frame.y += frame.frame.y;
    form.SetTransform(placed);
}

// The shapes of a diagram drawing as slide shapes. Given the frame, the
// loader places its shape in it before the shape takes its text (moving a
// shape that holds text lays the text's frame out again).
class CZorDiagramLoader final : public Qel::Shape::OOXml::ShapeLoader
{
public:
    explicit CZorDiagramLoader(CPartBase* part, const Transformation* frame = nullptr)
        : m_part(part), m_frame(frame)
    {}
    // True once the shape has been placed in the frame.
    bool Placed() const { return m_placed; }
    std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element) override
    {
        return Wrap(ShapeLoader::CreateForm(element), element, false);
    }
    bool ReadDrawingProps(const LoadContext& context) override
    {
        return ShapeLoader::ReadDrawingProps(context) && ReadSlideDrawingProps(context, m_form.Get(), m_part);
    }
    // A diagram's shapes carry no presentation data.
    bool ReadApplicationProps(const LoadContext&) override { return true; }
    // Their text, when it has runs, laid out in the drawing's text rectangle
    // of the shape where it gives one, turned by that rectangle's own
    // rotation on top of the shape's.
    bool ReadContents(const OOXML::CSDObject* element) override
    {
        IZorShape* shape = AsZorShape(m_form.Get());
        if (!shape) return false;
        // The text rectangle is taken against the shape's place in the
        // drawing, before the shape moves into the frame.
        const int turn = ApplyTextRectangle(element->GetFirstChild(El::dsp_txXfrm));
        if (m_frame) {
            PlaceInFrame(*m_form, *m_frame);
            m_placed = true;
        }
        return ReadDiagramShapeText(element, *shape, m_part, turn);
    }

private:
    // dsp:txXfrm is placed in the drawing's space like the shape itself, with
    // a rotation of its own that is relative to the shape's: the text turns
    // by the shape's rotation and then by its own (a shape turned a quarter
    // round with a text rectangle turned a quarter back has upright text).
    // Its centre is taken back into the shape's unturned, unmirrored space;
    // the text area is the rectangle around it, kept as fractions of the
    // shape's width and height (guides of the shape's geometry) so that it
    // follows when the shape is resized. The result is how far the text
    // turns within the shape (degrees).
    int ApplyTextRectangle(const OOXMLElement* txXfrm)
    {
        Qel::Shape::Shape* shape = AsLibraryShape(m_form.Get());
        const std::unique_ptr<Transformation> text =
            txXfrm ? Qel::Shape::OOXml::ReadTransform(txXfrm) : nullptr;
        if (!shape || !text) return 0;
        const Transformation placement = shape->GetTransform();
        const Qel::Shape::OptRectF frame = placement.frame;
        const float left0 = std::min(frame.x, frame.x + frame.width);
        const float top0 = std::min(frame.y, frame.y + frame.height);
        const float width = std::fabs(frame.width), height = std::fabs(frame.height);
        const float textWidth = std::fabs(text->frame.width), textHeight = std::fabs(text->frame.height);
        const double dx = double(std::min(text->frame.x, text->frame.x + text->frame.width)) +
                          textWidth / 2.0 - (left0 + width / 2.0);
        const double dy = double(std::min(text->frame.y, text->frame.y + text->frame.height)) +
                          textHeight / 2.0 - (top0 + height / 2.0);
        const double turn = double(float(placement.rotation)) * 3.14159265358979323846 / 180.0;
        double lx = dx * std::cos(turn) + dy * std::sin(turn);
        double ly = -dx * std::sin(turn) + dy * std::cos(turn);
        if (placement.IsFlippedH()) lx = -lx;
        if (placement.IsFlippedV()) ly = -ly;
        const float left = float(width / 2.0 + lx - textWidth / 2.0);
        const float top = float(height / 2.0 + ly - textHeight / 2.0);
        SetDiagramTextRectangle(*shape, left, top, left + textWidth, top + textHeight, width, height);
        // A vertically mirrored shape turns its text half round itself.
        int degrees = int(std::lround(float(text->rotation))) - (placement.IsFlippedV() ? 180 : 0);
        degrees %= 360;
        return degrees < 0 ? degrees + 360 : degrees;
    }

    // The rectangle (document units from the shape's top left corner) as
    // guides "*/ w l W" ... of the shape's own geometry; fixed lengths when
    // the shape has no size or its guides may not change.
    static void SetDiagramTextRectangle(Qel::Shape::Shape& shape, float left, float top, float right,
                                        float bottom, float width, float height)
    {
        using Qel::Shape::DocumentUnitsToEmu;
        using Qel::Shape::Variable;
        const auto emu = [](float v) { return std::lround(DocumentUnitsToEmu(v)); };
        const long w = emu(width), h = emu(height);
        if (w <= 0 || h <= 0 || shape.IsLocked(Qel::Shape::LockNoAdjustHandles)) {
            shape.SetTextRectangle(std::make_unique<Qel::Shape::GuideRect>(
                float(emu(left)), float(emu(top)), float(emu(right)), float(emu(bottom))));
            return;
        }
        const Qel::Shape::ShapeGeometry* geometry = shape.GetGeometry();
        auto guides = geometry && geometry->guideValues.Get()
                          ? std::make_unique<Qel::Shape::GuideValueTable>(*geometry->guideValues)
                          : Qel::Shape::GuideValueTable::Create();
        // The guides' names and references to them, made once (copies of a
        // reference cost less than looking its name up again).
        static const CQelStringW names[4] = {u"qelDgmTxL", u"qelDgmTxT", u"qelDgmTxR", u"qelDgmTxB"};
        static const Variable references[4] = {Variable::FromName(names[0]), Variable::FromName(names[1]),
                                               Variable::FromName(names[2]), Variable::FromName(names[3])};
        const auto add = [&](const CQelStringW& name, char16_t side, long value, long whole) {
            // "*/ w value whole": ASCII, so written straight as UTF-16.
            char digits[48] = " ";
            char* end = std::to_chars(digits + 1, digits + 24, value).ptr;
            *end++ = ' ';
            end = std::to_chars(end, digits + sizeof digits, whole).ptr;
            char16_t formula[52] = {u'*', u'/', u' ', side};
            int length = 4;
            for (const char* c = digits; c < end; ++c)
                formula[length++] = char16_t(*c);
            guides->AddOrReplace(Qel::Shape::GuidePtr::Adopt(
                Qel::Shape::Guide::Create(Qel::Shape::GuideKindFormula, name, CQelStringW(formula, length))));
        };
        add(names[0], u'w', emu(left), w);
        add(names[1], u'h', emu(top), h);
        add(names[2], u'w', emu(right), w);
        add(names[3], u'h', emu(bottom), h);
        shape.SetGuideValues(std::move(guides));
        shape.SetTextRectangle(std::make_unique<Qel::Shape::GuideRect>(references[0], references[1],
                                                                       references[2], references[3]));
    }

    CPartBase* m_part;
    const Transformation* m_frame;
    bool m_placed = false;
};

class CZorDiagramGroupLoader final : public Qel::Shape::OOXml::GroupLoader
{
public:
    explicit CZorDiagramGroupLoader(CPartBase* part) : m_part(part) {}
    std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element) override
    {
        return Wrap(GroupLoader::CreateForm(element), element, false);
    }
    bool ReadApplicationProps(const LoadContext&) override { return true; }
    SharePtr<Form> LoadChild(const OOXML::CSDObject* child) override
    {
        if (child->GetType() == El::dsp_sp) return CZorDiagramLoader(m_part).Load(child);
        if (child->GetType() == El::dsp_grpSp) return CZorDiagramGroupLoader(m_part).Load(child);
        return GroupLoader::LoadChild(child);
    }

private:
    CPartBase* m_part;
};

// Every occurrence of "data" replaced by "drawing", left to right.
std::u16string DrawingPattern(std::u16string name)
{
    const std::u16string from = u"data", to = u"drawing";
    for (size_t at = name.find(from); at != std::u16string::npos; at = name.find(from, at + to.size()))
        name.replace(at, from.size(), to);
    return name;
}

std::u16string DiagramText(const CQelStringW& text)
{
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

const OOXMLElement* FrameTransformElement(const OOXMLElement* frame)
{
    const OOXMLElement* xfrm = frame->GetFirstChild(El::p_xfrm);
    return xfrm ? xfrm : frame->GetFirstChild(El::a_xfrm);
}

OOXML::COOXMLPart* FindDiagramDrawingPart(const OOXMLElement* frame);
std::shared_ptr<const ZorKeptSource> KeepDiagram(const OOXMLElement* frame, const OOXMLElement* drawing,
                                                 std::string* drawingBytes);

// The diagram's group over the frame, or empty.
SharePtr<Form> BuildDiagram(const OOXMLElement* frame, CPartBase& part)
{
    // The drawing's bytes are kept for the save: read once, for that and for
    // its elements.
    OOXML::COOXMLPart* drawingPart = FindDiagramDrawingPart(frame);
    std::string drawingBytes;
    const bool drawingRead = drawingPart && drawingPart->ReadDataAndParse(drawingBytes) == S_OK;
    OOXMLElement* drawing = drawingPart ? drawingPart->GetRootElement() : nullptr;
    OOXMLElement* tree = drawing ? drawing->GetFirstChild(El::dsp_spTree) : nullptr;
    const OOXMLElement* xfrm = frame ? FrameTransformElement(frame) : nullptr;
    if (!tree || !xfrm) return {};
    std::unique_ptr<Transformation> placement = Qel::Shape::OOXml::ReadTransform(xfrm);
    if (!placement) return {};
    CZOR_DiagramGroupShape importer(tree, &part, *placement);
    importer.ImportDiagram();
    // The diagram's parts go back into the file unchanged when it is saved.
    if (auto* group = dynamic_cast<CZorShape*>(importer.GetGroup().Get())) {
        group->SetKeptSource(KeepDiagram(frame, drawing, drawingRead ? &drawingBytes : nullptr));
        // The frame's own id, name and non-visual markup stay the diagram's
        // (its drawing's shapes took ids above every id the page read).
        const OOXMLElement* nv = frame->GetFirstChild(El::p_nvGraphicFramePr);
        if (OOXMLElement* cNvPr = nv ? nv->GetFirstChild(El::p_cNvPr) : nullptr) {
            if (IZorShape* shape = AsZorShape(group)) {
                CZORD_NonVisualDrawingProps props(cNvPr, &part, *shape);
                props.ImportProperties();
            }
        }
    }
    return importer.GetGroup();
}

} // namespace

OOXMLElement* FindDiagramDrawing(const OOXMLElement* frame)
{
    OOXML::COOXMLPart* chosen = FindDiagramDrawingPart(frame);
    return chosen ? chosen->GetRootElement() : nullptr;
}

namespace {

// The diagram drawing part of a frame, as FindDiagramDrawing chooses it.
OOXML::COOXMLPart* FindDiagramDrawingPart(const OOXMLElement* frame)
{
    OOXML::COOXMLPart* part = frame ? frame->GetPart() : nullptr;
    if (!part) return nullptr;
    std::u16string pattern;
    const OOXMLElement* graphic = frame->GetFirstChild(El::a_graphic);
    const OOXMLElement* data = graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
    const OOXMLElement* ids = data ? data->GetFirstChild(El::dgm_relIds) : nullptr;
    if (ids)
        if (OOXML::COOXMLPart* dataPart = part->GetPartByID(ids->GetString(At::r_dm).GetString()))
            pattern = DrawingPattern(DiagramText(dataPart->GetName()));
    const WCHAR* type = OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_DIAGRAMDRAWING);
    OOXML::COOXMLPart* chosen = nullptr;
    const int count = part->GetRelationshipCount();
    for (int i = 0; i < count; ++i) {
        OOXML::COOXMLRelationship rel;
        if (!part->GetRelationshipAt(i, &rel) || !type || rel.type.Compare(type) != 0) continue;
        OOXML::COOXMLPart* candidate = part->GetPartByID(rel.id.GetString());
        if (candidate && DiagramText(candidate->GetName()).find(pattern) != std::u16string::npos)
            chosen = candidate;
    }
    return chosen;
}

} // namespace

CZOR_DiagramGroupShape::CZOR_DiagramGroupShape(OOXMLElement* tree, CPartBase* part,
                                               const Transformation& frame)
    : CSDImportHelper(tree, part), m_frame(frame)
{}

void CZOR_DiagramGroupShape::RegisterHandlers()
{
    AddChildHandler(El::dsp_sp, &CZOR_DiagramGroupShape::ReadShape);
    AddChildHandler(El::dsp_grpSp, &CZOR_DiagramGroupShape::ReadGroup);
}

void CZOR_DiagramGroupShape::Append(const SharePtr<Form>& form, bool placeInFrame)
{
    if (placeInFrame) PlaceInFrame(*form, m_frame);
    // The counter holds the largest id in use: it moves on before it numbers.
    CPartBase* part = GetPart();
    if (part) form->SetId(++part->shapeIdCounter);
    m_group->AppendChild(form);
}

int CZOR_DiagramGroupShape::ReadShape(OOXMLElement* element)
{
    if (!element) return 0;
    CZorDiagramLoader loader(GetPart(), &m_frame);
    const SharePtr<Form> form = loader.Load(element);
    if (!form.Get()) return 0;
    Append(form, !loader.Placed());
    return 1;
}

int CZOR_DiagramGroupShape::ReadGroup(OOXMLElement* element)
{
    if (!element) return 0;
    const SharePtr<Form> form = CZorDiagramGroupLoader(GetPart()).Load(element);
    if (!form.Get()) return 0;
    Append(form, true);
    return 1;
}

int CZOR_DiagramGroupShape::ImportDiagram()
{
    std::unique_ptr<Qel::Shape::Group> group = Qel::Shape::Group::CreateGroup();
    if (!group) return 0;
    group->SetTransform(m_frame);
    group->SetChildFrame(m_frame.frame);
    m_group = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::move(group))));
    if (!m_group.Get()) return 0;
    const int result = Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    if (CPartBase* part = GetPart()) m_group->SetId(++part->shapeIdCounter);
    return result;
}

int ImportDiagramFrame(OOXMLElement* frame, CCommonSlidePartBase& part)
{
    const SharePtr<Form> group = BuildDiagram(frame, part);
    CZorBaseSlide* page = part.GetPage();
    if (group.Get() && page) AddFormToSlide(group, *page, Qel::Shape::IdPolicy::Keep);
    return 1;
}

SharePtr<Form> LoadDiagramFrame(const OOXMLElement* frame, CPartBase& part)
{
    return BuildDiagram(frame, part);
}

// ---- Keeping the diagram's parts for the save ----

namespace {

// One part of the diagram as the file had it.
struct KeptDiagramPart
{
    std::string relationshipType;
    std::string contentType;
    std::string base; // the part's file name without its number and extension
    std::string bytes;
    std::string relationshipId;            // the id the slide related it by
    std::vector<ChartRelatedPart> related; // the pictures, links ... the part relates
};

struct DiagramSource final : ZorKeptSource
{
    // Data, layout, style and colours (r:dm, r:lo, r:qs, r:cs), then the drawing.
    KeptDiagramPart parts[5];
    bool present[5] = {};
};

constexpr DWORD kRelIdAttributes[4] = {At::r_dm, At::r_lo, At::r_qs, At::r_cs};

// The part related by the id, with its bytes (read unless given: those are
// taken).
bool KeepPart(OOXML::COOXMLPart* from, const CQelStringW& id, KeptDiagramPart& kept,
              std::string* bytes = nullptr)
{
    OOXML::COOXMLRelationship rel;
    OOXML::COOXMLPart* part = from->GetPartByID(id.GetString());
    if (!part || !from->GetRelationshipByID(id.GetString(), &rel)) return false;
    if (bytes)
        kept.bytes = std::move(*bytes);
    else if (FAILED(part->ReadData(kept.bytes)))
        return false;
    kept.relationshipType = QelUtf16ToUtf8(rel.type.GetString());
    kept.contentType = part->GetContentTypeUtf8();
    kept.relationshipId = QelUtf16ToUtf8(id.GetString());
    const CQelStringW name = part->GetName();
    kept.base = KeptPartBase(std::u16string(name.GetString(), static_cast<size_t>(name.GetLength())));
    kept.related = KeepRelatedParts(part);
    return true;
}

std::shared_ptr<const ZorKeptSource> KeepDiagram(const OOXMLElement* frame, const OOXMLElement* drawing,
                                                 std::string* drawingBytes)
{
    OOXML::COOXMLPart* from = frame->GetPart();
    const OOXMLElement* graphic = frame->GetFirstChild(El::a_graphic);
    const OOXMLElement* data = graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
    const OOXMLElement* ids = data ? data->GetFirstChild(El::dgm_relIds) : nullptr;
    if (!from || !ids || !drawing) return nullptr;
    auto source = std::make_shared<DiagramSource>();
    for (int i = 0; i < 4; ++i) {
        CQelStringW id;
        if (ids->GetString(kRelIdAttributes[i], &id))
            source->present[i] = KeepPart(from, id, source->parts[i]);
    }
    OOXML::COOXMLPart* drawingPart = drawing->GetPart();
    const CQelStringW drawingId = drawingPart ? from->GetRelationshipID(drawingPart) : CQelStringW();
    source->present[4] = !drawingId.IsEmpty() && KeepPart(from, drawingId, source->parts[4], drawingBytes);
    // The data part names its drawing: without either the diagram is not kept.
    if (!source->present[0] || !source->present[4]) return nullptr;
    return source;
}

// The base names of the parts written: a reader finds the drawing by the
// data part's name ("data3" selects "drawing3"), so those two are named so
// whatever the file called them.
std::string WrittenBase(const DiagramSource& source, int index)
{
    return index == 0 ? "data" : index == 4 ? "drawing" : source.parts[index].base;
}

// One number for all of the diagram's new parts, free for each of them.
int FreeDiagramNumber(OOXML::COOXMLPackage* package, const std::string& folder, const DiagramSource& source)
{
    for (int n = 1; n < 1000000; ++n) {
        bool free = true;
        for (int i = 0; i < 5 && free; ++i)
            if (source.present[i])
                free = !package->GetPartUtf8(folder + WrittenBase(source, i) + std::to_string(n) + ".xml");
        if (free) return n;
    }
    return 0;
}

// A new part holding the kept bytes with the parts it relates, related from
// the part; its id, or empty. The part's own relationship ids are renamed in
// its text where they changed (never the data part's reference to the
// drawing, relId, which names a relationship of the slide).
CQelStringW WriteKeptPart(OOXML::COOXMLPart* from, const std::string& name, const KeptDiagramPart& kept,
                          std::string bytes, WrittenKeptParts& written)
{
    OOXML::COOXMLPart* part = from->GetPackage()->CreatePartUtf8(name, kept.contentType);
    if (!part) return CQelStringW();
    RenameRelationshipIds(bytes, WriteRelatedParts(part, kept.related, &written));
    if (FAILED(part->SetData(std::move(bytes)))) return CQelStringW();
    return from->AddRelationship(CQelStringW(QelUtf8ToUtf16(kept.relationshipType).c_str()).GetString(),
                                 part);
}

} // namespace

bool ExportDiagramFrame(OOXMLElement* parent, Form& form, CPartBase&)
{
    auto* shape = dynamic_cast<CZorShape*>(&form);
    const auto* source = shape ? dynamic_cast<const DiagramSource*>(shape->GetKeptSource().get()) : nullptr;
    OOXML::COOXMLPart* from = parent ? parent->GetPart() : nullptr;
    if (!source || !from || !from->GetPackage()) return false;
    OOXMLElement* frame = parent->AddChild(El::p_graphicFrame);
    if (!frame) return false;
    if (OOXMLElement* nv = frame->SetChild(El::p_nvGraphicFramePr)) {
        if (OOXMLElement* cNvPr = nv->SetChild(El::p_cNvPr)) {
            cNvPr->SetUInt(At::id, form.GetId());
            cNvPr->SetString(At::name, form.GetName().GetString());
            Qel::Shape::OOXml::WriteKeptElements(shape->GetKeptMarkup(), cNvPr);
        }
        nv->SetChild(El::p_cNvGraphicFramePr);
        Qel::Shape::OOXml::WriteKeptElements(shape->GetKeptMarkup(), nv->SetChild(El::p_nvPr));
    }
    if (OOXMLElement* xfrm = frame->SetChild(El::p_xfrm))
        Qel::Shape::OOXml::WriteTransform(form.GetTransform(), xfrm);
    OOXMLElement* graphic = frame->SetChild(El::a_graphic);
    OOXMLElement* data = graphic ? graphic->SetChild(El::a_graphicData) : nullptr;
    OOXMLElement* ids = data ? data->SetChild(El::dgm_relIds) : nullptr;
    if (!ids) return false;
    data->SetString(At::uri, kDiagramGraphicDataUri);
    // The drawing first: the data part names it by its relationship id.
    WrittenKeptParts written;
    const std::string folder = ContentFolderOf(from) + "diagrams/";
    const int number = FreeDiagramNumber(from->GetPackage(), folder, *source);
    const auto nameOf = [&](int i) {
        return folder + WrittenBase(*source, i) + std::to_string(number) + ".xml";
    };
    const KeptDiagramPart& drawing = source->parts[4];
    const CQelStringW drawingId = WriteKeptPart(from, nameOf(4), drawing, drawing.bytes, written);
    for (int i = 0; i < 4; ++i) {
        if (!source->present[i]) continue;
        std::string bytes = source->parts[i].bytes;
        if (i == 0 && !drawingId.IsEmpty())
            RenameRelationshipIdsIn(bytes, {{drawing.relationshipId, QelUtf16ToUtf8(drawingId.GetString())}},
                                    "relId");
        const CQelStringW id = WriteKeptPart(from, nameOf(i), source->parts[i], std::move(bytes), written);
        if (!id.IsEmpty()) ids->SetString(kRelIdAttributes[i], id.GetString());
    }
    return true;
}
