/*
 * Reads DrawingML text bodies into text records, writes the records back, and joins them to the
 * live text of shapes. On reading, a parent's handler makes a fresh record, lets an importer fill
 * it from the child element and then hands it to the parent's record: body, paragraph, run. The
 * exporters walk the same tree downwards. Many nested failures are raised as a load status while
 * the record is still kept, so one bad run does not cost the paragraph. Installing text in a shape
 * needs a slide part with a page, because the text object is made for that page.
 */
#include "formats/ooxml/drawingml/textbody.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/model/textservices.h"
#include "document/operations/pageoperations.h"
#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/textattributes.h"
#include "formats/ooxml/drawingml/textwarp.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/form.h"
#include "shape/form/shapeengine.h"
#include "shape/style/color.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "text/fonts/fontmanager.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

#include <cmath>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using namespace DrawingTextAttributes;

namespace {

// The bodyPr attributes kept as read (rot, numCol and upright have rules of
// their own).
constexpr AttrRule kBodyAttributes[] = {
    {DocBodyKey::SpcFirstLastPara, At::spcFirstLastPara, AttrKind::Bool},
    {DocBodyKey::VertOverflow, At::vertOverflow, AttrKind::Code},
    {DocBodyKey::HorzOverflow, At::horzOverflow, AttrKind::Code},
    {DocBodyKey::Vert, At::vert, AttrKind::Code},
    {DocBodyKey::Wrap, At::wrap, AttrKind::Code},
    {DocBodyKey::LIns, At::lIns, AttrKind::Signed},
    {DocBodyKey::TIns, At::tIns, AttrKind::Signed},
    {DocBodyKey::RIns, At::rIns, AttrKind::Signed},
    {DocBodyKey::BIns, At::bIns, AttrKind::Signed},
    {DocBodyKey::SpcCol, At::spcCol, AttrKind::Unsigned},
    {DocBodyKey::RtlCol, At::rtlCol, AttrKind::Bool},
    {DocBodyKey::FromWordArt, At::fromWordArt, AttrKind::Bool},
    {DocBodyKey::Anchor, At::anchor, AttrKind::Code},
    {DocBodyKey::AnchorCtr, At::anchorCtr, AttrKind::Bool},
    {DocBodyKey::ForceAA, At::forceAA, AttrKind::Bool},
    {DocBodyKey::CompatLnSpc, At::compatLnSpc, AttrKind::Bool},
};

// DrawingML angles count 60000ths of a degree: 5400000 is 90 degrees.
constexpr LONG kAngleUnitsPerDegree = 60000;
constexpr ULONG kMaxColumns = 16;

} // namespace

// ---- CZORD_TextBodyProperties ----

void CZORD_TextBodyProperties::RegisterHandlers()
{
    AddChildHandler(El::a_prstTxWarp, &CZORD_TextBodyProperties::ReadWarp);
    for (const DWORD type : {El::a_noAutofit, El::a_normAutofit, El::a_spAutoFit})
        AddChildHandler(type, &CZORD_TextBodyProperties::ReadAutofit);
    AddChildHandler(El::a_flatTx, &CZORD_TextBodyProperties::ReadFlatText);
    // These children get a handler that does nothing with them; ImportProperties keeps their
    // markup after the walk, and the export puts it back.
    for (const DWORD type : {El::a_scene3d, El::a_sp3d, El::a_extLst})
        AddChildHandler(type, &CZORD_TextBodyProperties::IgnoreChild);
}

// Attributes are taken straight from the element, child elements by the registered handlers during
// Import, and the children kept as markup last.
int CZORD_TextBodyProperties::ImportProperties()
{
    const OOXMLElement* source = GetSource();
    const CQelParameterSet& attributes = m_target.GetAttributes();
    if (source && attributes.Get()) {
        LONG rotation = 0;
        if (source->GetInt(At::rot, &rotation)) {
            // The division drops the fraction of a degree, so the raw value is stored beside it. A
            // rot of 5430000 gives Rot 90 and RotAsRead 5430000, from which the export can restore
            // the half degree.
            ParamSetInt(attributes, DocBodyKey::Rot, rotation / kAngleUnitsPerDegree, PARAM_LONG);
            ParamSetInt(attributes, DocBodyKey::RotAsRead, rotation, PARAM_LONG);
        }
        ReadAttributes(source, attributes, kBodyAttributes);
        ULONG columns = 0;
        // A count outside 1 to 16 is treated as not given: 0 or 17 leaves the key unset, and no
        // numCol is written back.
        if (source->GetUInt(At::numCol, &columns) && columns >= 1 && columns <= kMaxColumns)
            ParamSetInt(attributes, DocBodyKey::NumCol, LONG(columns), PARAM_UINT16);
        // Written back only when the file gave it.
        BOOL upright = FALSE;
        if (source->GetBool(At::upright, &upright))
            ParamSetInt(attributes, DocBodyKey::Upright, upright ? 1 : 0, PARAM_UINT8);
    }
    const int result = Import();
    // A failed walk is raised as a status, but the markup is still kept and the properties hold
    // whatever was read so far.
    if (!result) RaiseStatus(PartLoadPartFailed);
    // The text's 3-D settings and the extensions go out as they came.
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(source, {El::a_scene3d, El::a_sp3d, El::a_extLst});
    m_target.SetKeptMarkup(Qel::Shape::OOXml::KeptElements::Share(std::move(kept)));
    return result;
}

int CZORD_TextBodyProperties::ReadWarp(OOXMLElement* child)
{
    std::unique_ptr<TextWarp> warp = ImportPresetTextWarp(child);
    // Without a warp the target is left untouched, and the 0 tells the walk that the child was not
    // taken.
    if (!warp) return 0;
    m_target.SetTextWarp(std::move(warp));
    return 1;
}

int CZORD_TextBodyProperties::ReadAutofit(OOXMLElement* child)
{
    auto autofit = std::make_unique<TextAutofit>();
    switch (child->GetType()) {
    case El::a_normAutofit: {
        autofit->kind = ZorAutofitShrink;
        // An attribute that is missing keeps the default of the new values record, so a bare
        // a:normAutofit still gets a complete record.
        auto values = std::make_unique<TextAutofitValues>();
        LONG value = 0;
        if (child->GetInt(At::fontScale, &value)) values->fontScale = value;
        if (child->GetInt(At::lnSpcReduction, &value)) values->lnSpcReduction = value;
        autofit->values = SharePtr<TextAutofitValues>::Adopt(std::move(values));
        break;
    }
    case El::a_spAutoFit:
        autofit->kind = ZorAutofitShape;
        break;
    // Of the three element types registered for this handler, a:noAutofit is the one that ends up
    // here.
    default:
        autofit->kind = ZorAutofitNone;
        break;
    }
    m_target.SetAutofit(std::move(autofit));
    return 1;
}

int CZORD_TextBodyProperties::ReadFlatText(OOXMLElement* child)
{
    // Without a z attribute the depth stays 0 and is still stored, because the stored value also
    // records that an a:flatTx was there.
    LONGLONG depth = 0;
    (void)child->GetLong(At::z, &depth);
    // Only the low 32 bits are kept.
    m_target.SetFlatTextDepth(std::make_unique<int32_t>(int32_t(uint32_t(uint64_t(depth)))));
    return 1;
}

void CZORD_TextBodyProperties_Export::Export()
{
    if (!m_target) return;
    const CQelParameterSet& attributes = m_source.GetAttributes();
    if (HasAttributeKey(attributes, DocBodyKey::Rot)) {
        // The file's own value while the rotation is still the one it gave.
        const LONG degrees = ParamGetInt(attributes, DocBodyKey::Rot);
        const LONG read = ParamGetInt(attributes, DocBodyKey::RotAsRead);
        // The raw angle counts while it still truncates to the current degrees. With 5430000 read
        // and Rot still 90, 5430000 is written; once Rot is changed to 45, the result is 2700000.
        const bool asRead =
            HasAttributeKey(attributes, DocBodyKey::RotAsRead) && read / kAngleUnitsPerDegree == degrees;
        m_target->SetInt(At::rot, asRead ? read : degrees * kAngleUnitsPerDegree);
    }
    WriteAttributes(attributes, m_target, kBodyAttributes);
    // The column count and upright stand outside the rule table because their reading has its own
    // checks, so they are written by hand here as well.
    if (HasAttributeKey(attributes, DocBodyKey::NumCol))
        m_target->SetUInt(At::numCol, ULONG(ParamGetInt(attributes, DocBodyKey::NumCol)));
    if (HasAttributeKey(attributes, DocBodyKey::Upright))
        m_target->SetBool(At::upright, ParamGetInt(attributes, DocBodyKey::Upright) != 0);
    if (const TextWarp* warp = m_source.GetTextWarp().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_prstTxWarp))
            ExportPresetTextWarp(*warp, element);
    // No autofit record means that no autofit element was read or set, which is different from an
    // explicit a:noAutofit; in that case nothing is written.
    if (const TextAutofit* autofit = m_source.GetAutofit().Get()) {
        switch (autofit->kind) {
        case ZorAutofitNone:
            m_target->SetChild(El::a_noAutofit);
            break;
        case ZorAutofitShrink:
            if (OOXMLElement* element = m_target->SetChild(El::a_normAutofit))
                if (const TextAutofitValues* values = autofit->values.Get()) {
                    // Both values are written whenever the record exists, even if the file gave
                    // just one of them.
                    element->SetInt(At::fontScale, values->fontScale);
                    element->SetInt(At::lnSpcReduction, values->lnSpcReduction);
                }
            break;
        case ZorAutofitShape:
            m_target->SetChild(El::a_spAutoFit);
            break;
        default:
            break;
        }
    }
    // The pointer tells whether there is an a:flatTx at all, so a depth of 0 is written too.
    if (const int32_t* depth = m_source.GetFlatTextDepth().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_flatTx))
            element->SetLong(At::z, LONGLONG(*depth));
    Qel::Shape::OOXml::WriteKeptElements(m_source.GetKeptMarkup(), m_target);
}

// ---- CZORD_TextParagraph ----

void CZORD_TextParagraph::RegisterHandlers()
{
    AddChildHandler(El::a_pPr, &CZORD_TextParagraph::ReadProperties);
    AddChildHandler(El::a_r, &CZORD_TextParagraph::ReadRun);
    AddChildHandler(El::a_br, &CZORD_TextParagraph::ReadLineBreak);
    AddChildHandler(El::a_fld, &CZORD_TextParagraph::ReadField);
    AddChildHandler(El::a_endParaRPr, &CZORD_TextParagraph::ReadEndProperties);
}

// Gives the paragraph a properties record at level 0 unless it already has one. An a:pPr precedes
// the runs in a paragraph, so properties read from the file are in place by then and are not
// replaced.
void CZORD_TextParagraph::EnsureProperties()
{
    if (m_target.GetProperties().Get()) return;
    auto properties = std::make_unique<DocTextParagraphProperties>();
    ParamSetInt(properties->GetAttributes(), DocParaKey::Lvl, 0, PARAM_UINT16);
    m_target.SetProperties(std::move(properties));
}

int CZORD_TextParagraph::ReadProperties(OOXMLElement* child)
{
    auto properties = std::make_unique<DocTextParagraphProperties>();
    CZORD_TextParagraphProperties importer(child, GetPart(), *properties);
    // The properties' own handlers raise what they must; the walk's answer
    // does not fail the paragraph.
    importer.ImportProperties();
    // The record is set whatever the import answered, so attributes read before a failure are
    // kept.
    m_target.SetProperties(std::move(properties));
    return 1;
}

int CZORD_TextParagraph::ReadRun(OOXMLElement* child)
{
    // Done before the run is appended, so a paragraph with a regular run has a level even if the
    // file gave no a:pPr.
    EnsureProperties();
    auto run = std::make_unique<CZorDocRegularTextRun>();
    CZORD_RegularTextRun importer(child, GetPart(), *run);
    // A failed run raises the status but is still appended, which keeps the order and number of
    // runs as in the file.
    if (!importer.Import()) RaiseStatus(PartLoadPartFailed);
    m_target.AppendRun(std::move(run));
    return 1;
}

int CZORD_TextParagraph::ReadLineBreak(OOXMLElement* child)
{
    auto run = std::make_unique<CZorDocTextLineBreak>();
    CZORD_TextLineBreak importer(child, GetPart(), *run);
    if (!importer.Import()) RaiseStatus(PartLoadPartFailed);
    m_target.AppendRun(std::move(run));
    return 1;
}

int CZORD_TextParagraph::ReadField(OOXMLElement* child)
{
    auto run = std::make_unique<CZorDocTextField>();
    CZORD_TextField importer(child, GetPart(), *run);
    // The answer of the import is not looked at here; the field joins the runs with what could be
    // read.
    importer.ImportField();
    m_target.AppendRun(std::move(run));
    return 1;
}

int CZORD_TextParagraph::ReadEndProperties(OOXMLElement* child)
{
    EnsureProperties();
    auto properties = std::make_unique<DocTextRunProperties>();
    CZORD_TextCharacterProperties importer(child, GetPart(), *properties);
    // Unlike the answer for the paragraph properties, this one is passed on to the walk, after the
    // record has been set.
    const int result = importer.ImportProperties();
    m_target.SetEndProperties(std::move(properties));
    return result;
}

// The exporter holds a paragraph record of its own, copied from the source, so the reference
// passed in need not outlive the constructor.
CZORD_TextParagraph_Export::CZORD_TextParagraph_Export(const DocTextParagraph& source, OOXMLElement* target,
                                                       const DrawingTextExportContext& context)
    : m_source(SharePtr<DocTextParagraph>::Adopt(std::make_unique<DocTextParagraph>(source))),
      m_target(target), m_context(context)
{}

CZORD_TextParagraph_Export::~CZORD_TextParagraph_Export() = default;

// Writes the children in the order the format asks for: a:pPr, then the runs, breaks and fields as
// they follow each other, then a:endParaRPr. The runs use AddChild because their elements repeat;
// SetChild serves the elements that occur once.
void CZORD_TextParagraph_Export::Export()
{
    const DocTextParagraph* paragraph = m_source.Get();
    if (!m_target || !paragraph) return;
    if (const DocTextParagraphProperties* properties = paragraph->GetProperties().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_pPr))
            CZORD_TextParagraphProperties_Export(*properties, m_context, element).Export();
    for (const SharePtr<IZorDocTextRun>& handle : paragraph->GetRuns()) {
        const IZorDocTextRun* run = handle.Get();
        if (!run) continue;
        // The casts below rely on the kind alone, so a run class must report the kind that matches
        // its type. A run of another kind is left out.
        switch (run->GetKind()) {
        case IZorDocTextRun::kRegular:
            if (OOXMLElement* element = m_target->AddChild(El::a_r))
                CZORD_RegularTextRun_Export(static_cast<const CZorDocRegularTextRun&>(*run), element,
                                            m_context)
                    .Export();
            break;
        case IZorDocTextRun::kLineBreak:
            if (OOXMLElement* element = m_target->AddChild(El::a_br))
                CZORD_TextLineBreak_Export(static_cast<const CZorDocTextLineBreak&>(*run), element, m_context)
                    .Export();
            break;
        case IZorDocTextRun::kField:
            if (OOXMLElement* element = m_target->AddChild(El::a_fld))
                CZORD_TextField_Export(static_cast<const CZorDocTextField&>(*run), element, m_context)
                    .Export();
            break;
        default:
            break;
        }
    }
    if (const DocTextRunProperties* end = paragraph->GetEndProperties().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_endParaRPr))
            CZORD_TextCharacterProperties_Export(*end, m_context, element).Export();
}

// ---- CZORD_TextBody ----

void CZORD_TextBody::RegisterHandlers()
{
    AddChildHandler(El::a_bodyPr, &CZORD_TextBody::ReadBodyProperties);
    AddChildHandler(El::a_lstStyle, &CZORD_TextBody::ReadListStyle);
    AddChildHandler(El::a_p, &CZORD_TextBody::ReadParagraph);
}

// Fills the target body from the element. Callers in need of a result may use the body even after
// a failure, since it keeps what was read up to then.
int CZORD_TextBody::ImportBody()
{
    const int result = Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    return result;
}

int CZORD_TextBody::ReadBodyProperties(OOXMLElement* child)
{
    auto properties = std::make_unique<CZorDocTextBodyProperties>();
    CZORD_TextBodyProperties importer(child, GetPart(), *properties);
    const int result = importer.ImportProperties();
    // Set before the result is returned, so a body with faulty properties keeps the readable part
    // of them.
    m_target.SetBodyProperties(std::move(properties));
    return result;
}

int CZORD_TextBody::ReadListStyle(OOXMLElement* child)
{
    m_target.SetListStyle(ImportTextListStyle(child, GetPart()));
    return 1;
}

int CZORD_TextBody::ReadParagraph(OOXMLElement* child)
{
    auto paragraph = std::make_unique<DocTextParagraph>();
    CZORD_TextParagraph importer(child, GetPart(), *paragraph);
    if (!importer.Import()) RaiseStatus(PartLoadPartFailed);
    // The body takes the paragraph over as a shared handle; paragraphs are added in document
    // order, and their number later sets the word-art size.
    m_target.AddParagraph(SharePtr<DocTextParagraph>::Adopt(std::move(paragraph)));
    return 1;
}

void CZORD_TextBody_Export::Export()
{
    if (!m_target) return;
    // Properties of another class than the DrawingML record cannot be exported here, so no
    // a:bodyPr is made for them.
    if (const auto* properties = dynamic_cast<const CZorDocTextBodyProperties*>(m_source.GetBodyProperties()))
        if (OOXMLElement* element = m_target->SetChild(El::a_bodyPr))
            CZORD_TextBodyProperties_Export(*properties, element, m_context).Export();
    if (const IZorTextStyles* style = m_source.GetListStyle())
        if (OOXMLElement* element = m_target->SetChild(El::a_lstStyle))
            ExportTextListStyle(*style, element, m_context);
    for (const SharePtr<DocTextParagraph>& paragraph : m_source.GetParagraphs()) {
        // Empty handles are passed over and leave no blank a:p behind.
        if (!paragraph.Get()) continue;
        if (OOXMLElement* element = m_target->AddChild(El::a_p))
            CZORD_TextParagraph_Export(*paragraph, element, m_context).Export();
    }
}

// ---- List-style elements ----

OOXMLElement* ListStyleElementOf(OOXMLElement* parent)
{
    if (!parent) return nullptr;
    // Finds the element that holds the levels. A list style element is its own answer, a notes
    // master keeps them in its p:notesStyle, and any other parent gets an a:lstStyle child.
    switch (parent->GetType()) {
    case El::p_defaultTextStyle:
    case El::p_titleStyle:
    case El::p_bodyStyle:
    case El::p_otherStyle:
    case El::p_notesStyle:
    case El::a_lstStyle:
        return parent;
    case El::p_notesMaster:
        return parent->SetChild(El::p_notesStyle);
    default:
        return parent->SetChild(El::a_lstStyle);
    }
}

// Returns a new style owned by the caller, or null without an element. A failed read still returns
// the style as far as it was filled, and the failure is raised on the part if there is one.
std::unique_ptr<IZorTextStyles> ImportTextListStyle(OOXMLElement* element, CPartBase* part)
{
    if (!element) return nullptr;
    auto style = std::make_unique<CZorDocTextListStyle>();
    CZORD_TextListStyle importer(element, part, *style);
    if (!importer.ImportStyle() && part) part->RaiseLoadStatus(PartLoadPartFailed);
    return std::make_unique<CZorTextListStyles>(std::move(style));
}

int ExportTextListStyle(const IZorTextStyles& style, OOXMLElement* element,
                        const DrawingTextExportContext& context)
{
    const auto* listStyle = dynamic_cast<const CZorTextListStyles*>(&style);
    // Returns 0 for a style of another class or a missing element, and writes nothing then; 1
    // means that the export was run.
    if (!listStyle || !element) return 0;
    CZORD_TextListStyle_Export(const_cast<CZorTextListStyles*>(listStyle)->GetStyle(), context, element)
        .Export();
    return 1;
}

void RegisterTextElementReaders()
{
    // Installed as a hook, so the code reading parts reaches the text readers through the table of
    // element readers.
    GetPartElementReaders().textListStyle = [](OOXMLElement* element, CPartBase& part) {
        return ImportTextListStyle(element, &part);
    };
}

void RegisterTextElementWriters()
{
    GetPartElementWriters().textListStyle = [](OOXMLElement* parent, CPartBase& part,
                                               const IZorTextStyles& style) {
        // The part is the one field filled in here; the rest of the context stays as constructed.
        DrawingTextExportContext context;
        context.part = &part;
        return ExportTextListStyle(style, ListStyleElementOf(parent), context);
    };
}

// ---- The text of shapes ----

namespace {

const OOXMLElement* FindTextBody(const OOXMLElement* element)
{
    const auto* kind = Qel::Shape::OOXml::FindShapeElementKind(element);
    // The shape element's kind names the child that holds its text; a kind without such a child,
    // or an unknown element, gives null.
    const OOXMLElement* body = kind && kind->textBody ? element->GetFirstChild(kind->textBody) : nullptr;
    // An a:txSp is a wrapper, so the real body is the a:txBody one level deeper; null if it has
    // none.
    if (body && body->GetType() == El::a_txSp) body = body->GetFirstChild(El::a_txBody);
    return body;
}

IZorTextStyles* DefaultTextStyleOf(CPartBase* part)
{
    // Each step may be missing, for a part without a document or a document without a
    // presentation; the result is then null.
    CZorDocument* document = part ? part->GetDocument() : nullptr;
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    return presentation ? presentation->GetDefaultTextStyle() : nullptr;
}

CZorTextObject* TextBodyTextOf(IZorShape& shape)
{
    SharePtr<Qel::Shape::Contents> contents;
    shape.GetContents(contents);
    // The result does not own the text: the local handle ends here, so the pointer is good only
    // while the shape keeps its contents. It is null for contents that are not text.
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

// Word-art text fills the shape's height: every run gets the size height /
// paragraphs (in points).
void SizeWordArtRuns(DocTextBody& body, const IZorShape& shape)
{
    const size_t count = body.GetParagraphs().size();
    if (count == 0) return;
    const float unitsPerInch = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    const float height = unitsPerInch > 0 ? shape.GetFrameHeight() * 72.0f / unitsPerInch : 0.0f;
    // The size is stored in hundredths of a point. A frame one inch high is 72 points, so two
    // paragraphs get 7200 / 2 = 3600 each, that is 36 points.
    const LONG size = LONG(std::trunc(height * 100.0f / float(count)));
    for (const SharePtr<DocTextParagraph>& paragraph : body.GetParagraphs()) {
        if (!paragraph.Get()) continue;
        for (const SharePtr<IZorDocTextRun>& run : paragraph->GetRuns()) {
            if (!run.Get()) continue;
            if (!run->GetRunProperties().Get())
                const_cast<IZorDocTextRun*>(run.Get())->SetRunProperties(
                    std::make_unique<DocTextRunProperties>());
            const CQelParameterSet& attributes = run->GetRunProperties()->GetAttributes();
            // The size from the file is noted before Sz is overwritten, with -1 where the run had
            // none. A ReadSz already present is left alone, so a second pass would not take the
            // computed size for the file's.
            if (!(attributes.Get() && attributes->HasItem(DocRunKey::ReadSz)))
                ParamSetInt(attributes, DocRunKey::ReadSz,
                            (attributes.Get() && attributes->HasItem(DocRunKey::Sz))
                                ? ParamGetInt(attributes, DocRunKey::Sz)
                                : -1,
                            PARAM_LONG);
            ParamSetInt(attributes, DocRunKey::Sz, size, PARAM_ULONG);
        }
    }
}

} // namespace

namespace {

CZorBaseSlide* PageOf(CPartBase* part)
{
    // Parts other than slide-like ones have no page, and the callers then install no text.
    auto* slidePart = dynamic_cast<CCommonSlidePartBase*>(part);
    return slidePart ? slidePart->GetPage() : nullptr;
}

// A text object for the shape on the page, against the page's background
// as the part keeps it while reading the page's shapes.
CZorTextObject* CreatePartPageText(IZorShape& shape, CZorBaseSlide& page, CPartBase* part)
{
    auto* slidePart = dynamic_cast<CCommonSlidePartBase*>(part);
    // The part's background belongs to its own page; for any other page, or without a slide part,
    // the text is made without it.
    if (!slidePart || slidePart->GetPage() != &page) return CreatePageText(shape, page);
    return CreatePageText(shape, page, slidePart->TextBackgroundOf(page));
}

std::unique_ptr<DocTextBody> ImportShapeTextBody(const OOXMLElement* source, IZorShape& shape,
                                                 CPartBase* part)
{
    auto body = std::make_unique<DocTextBody>();
    CZORD_TextBody(const_cast<OOXMLElement*>(source), part, *body).ImportBody();
    const auto* properties = dynamic_cast<const CZorDocTextBodyProperties*>(body->GetBodyProperties());
    if (properties && ParamGetInt(properties->GetAttributes(), DocBodyKey::FromWordArt) != 0) {
        // Word-art stays editable, so the lock is lifted. The sizing needs the shape's frame
        // height, which must therefore be set before its text is read.
        shape.SetLocked(Qel::Shape::LockNoTextEdit, false);
        SizeWordArtRuns(*body, shape);
    }
    return body;
}

// A text object made from the body becomes the shape's contents; the shape
// takes the body.
bool InstallShapeText(IZorShape& shape, CZorBaseSlide& page, std::unique_ptr<DocTextBody> body,
                      CPartBase* part)
{
    // The text object has to exist before SetTextBody, which rebuilds the text from the body. If
    // none can be made, the body is dropped and the shape's stored body is not replaced.
    CZorTextObject* text = CreatePartPageText(shape, page, part);
    if (!text) return false;
    // The shape rebuilds its new text from the body.
    shape.SetTextBody(std::move(body), DefaultTextStyleOf(part), true);
    text->SetLayoutDirty(1);
    return true;
}

} // namespace

// With a text body in the file, that body becomes the shape's text. Without one, a shape that may
// hold text still gets an empty text object with the theme's defaults, so it can be typed into.
// False means that there was no page or no text object could be made.
bool ReadShapeText(const OOXMLElement* element, IZorShape& shape, CPartBase* part)
{
    CZorBaseSlide* page = PageOf(part);
    if (!page) return false;
    if (const OOXMLElement* source = FindTextBody(element))
        return InstallShapeText(shape, *page, ImportShapeTextBody(source, shape, part), part);
    // A shape locked against text needs no text object, and having none counts as success.
    if (shape.IsLocked(Qel::Shape::LockNoTextEdit)) return true;
    CZorTextObject* text = CreatePartPageText(shape, *page, part);
    if (!text) return false;
    if (CZorTextString* string = text->GetString(); string && string->Begin() != string->End()) {
        // The template's face is not the shape's: the text names no face of
        // its own (face set 0 is the first set made under the key, whichever
        // that is, not "no face").
        CZorTextFont font = string->Begin()->GetRunFormat().GetFont();
        font.Remove(ZorFontKey::FaceIndex);
        // The changed font is put back with the full mask, so that the removal of the face takes
        // effect along with the properties that stay.
        string->Begin()->SetFontWithMask(font, 0xFFFF);
    }
    const Qel::Shape::Theme* theme = page->GetTheme().Get();
    // A page without a theme, or a theme without object defaults, leaves the shape as it was
    // created.
    if (const Qel::Shape::ObjectDefaults* defaults = theme ? theme->GetObjectDefaults(true) : nullptr)
        defaults->ApplyTo(shape, true);
    // Placeholders are left out of this step; other shapes with a body are attached with the
    // presentation's default text style.
    if (shape.GetTextBody(false) && !AsPlaceholder(&shape))
        AttachTextSite(shape, DefaultTextStyleOf(part), nullptr);
    return true;
}

// Reads the text of a diagram shape, turned by a further number of degrees. A shape without a text
// body, or whose paragraphs hold no run, counts as read and gets no text.
bool ReadDiagramShapeText(const OOXMLElement* element, IZorShape& shape, CPartBase* part, int turn)
{
    const OOXMLElement* source = FindTextBody(element);
    if (!source) return true;
    std::unique_ptr<DocTextBody> body = ImportShapeTextBody(source, shape, part);
    if (auto* properties = dynamic_cast<CZorDocTextBodyProperties*>(body->GetBodyProperties());
        properties && turn % 360 != 0) {
        const int own = int(ParamGetInt(properties->GetAttributes(), DocBodyKey::Rot));
        // Adding 360 before the second remainder brings negative sums into 0 to 359: an own
        // rotation of 90 with a turn of -180 gives -90, stored as 270.
        properties->SetRotation(((own + turn) % 360 + 360) % 360);
    }
    bool hasRun = false;
    for (const SharePtr<DocTextParagraph>& paragraph : body->GetParagraphs())
        if (paragraph.Get() && !paragraph->GetRuns().empty()) hasRun = true;
    // Left before the page is looked up, so a shape without runs succeeds even where there is no
    // page.
    if (!hasRun) return true;
    CZorBaseSlide* page = PageOf(part);
    return page && InstallShapeText(shape, *page, std::move(body), part);
}

bool WriteShapeText(IZorShape& shape, OOXMLElement* element, const DrawingTextExportContext& context)
{
    if (!element) return false;
    const DocTextBody* stored = shape.GetTextBody(true);
    CZorTextObject* text = TextBodyTextOf(shape);
    // A shape with neither a stored body nor live text is done, and no p:txBody is added to its
    // element.
    if (!stored && !text) return true;
    // The paragraphs come from the live text; the body properties and the
    // list style are the stored ones (the text keeps no warp, columns or
    // overflow settings), the text's own where nothing is stored.
    std::unique_ptr<DocTextBody> body;
    if (text) {
        SharePtr<CZorDocTextBodyProperties> converted;
        DocParagraphList paragraphs;
        ExportDocTextBody(text, converted, paragraphs);
        body = std::make_unique<DocTextBody>();
        // Clones are used because the shape keeps its stored body, while the one built here lives
        // just for this export.
        if (stored && stored->GetBodyProperties())
            body->SetBodyProperties(stored->GetBodyProperties()->Clone());
        else if (converted.Get())
            body->SetBodyProperties(converted->Clone());
        if (stored && stored->GetListStyle()) body->SetListStyle(stored->GetListStyle()->Clone());
        for (const SharePtr<DocTextParagraph>& paragraph : paragraphs)
            body->AddParagraph(paragraph);
    }
    OOXMLElement* target = element->SetChild(El::p_txBody);
    if (!target) return false;
    // With live text the merged body is written. Without it the stored one goes out whole, and it
    // cannot be null here, since the case of neither has already returned.
    CZORD_TextBody_Export(target, body ? *body : *stored, context).Export();
    return true;
}
