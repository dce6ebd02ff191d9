/*
 * Turns a page's forms into PresentationML elements. ExportShapeTree writes the tree's own group
 * properties and then hands each form to ExportTreeChild, which picks a saver by the form's kind
 * and afterwards adds kept markup to the element that came out. Groups come back to
 * ExportTreeChild through CZorGroupSaver::SaveChild, so nested forms take the same path as
 * top-level ones. The saver classes add the slide's hyperlinks, p:nvPr data and extension list
 * through the three shared WriteSlide functions. Pictures go through the media context of the
 * part, and frames depend on graphic savers registered in a shared map just before each frame is
 * saved.
 */
#include "formats/ooxml/drawingml/shapetreeexport.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/shapes/chart.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/base/extensionlist.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/alternateblock.h"
#include "formats/ooxml/drawingml/diagram.h"
#include "formats/ooxml/drawingml/framepicture.h"
#include "formats/ooxml/drawingml/graphicframe.h"
#include "formats/ooxml/drawingml/graphicobjects.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/nvdrawingprops.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "formats/ooxml/drawingml/wordart.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using namespace Qel::Shape::OOXml;

namespace {

// The part owns the choice of picture context, so nested children and frames drawn as pictures use
// the same one as the page's top-level shapes.
Qel::Shape::OOXml::PictureExportContext* PicturesOf(CPartBase& part)
{
    return part.mediaContext;
}

} // namespace

// cNvPr: the library's attributes were written; the slide shape's hyperlinks follow.
bool WriteSlideDrawingProps(SaveContext& context, Form* form, CPartBase* part)
{
    // Needs the cNvPr element already in the context, which is why the savers run the library's
    // WriteDrawingProps first. A form that is no slide shape still succeeds, as it simply has no
    // hyperlinks to add.
    if (!context.drawingProps) return false;
    if (IZorShape* shape = AsZorShape(form)) ExportNonVisualDrawingProps(*shape, context.drawingProps, part);
    return true;
}

// Unlike the drawing properties, a form that is no slide shape counts as a failure here.
// ExportApplicationNonVisualDrawingProps reports through an integer, and zero becomes false.
bool WriteSlideApplicationProps(SaveContext& context, Form* form, CPartBase* part)
{
    IZorShape* shape = AsZorShape(form);
    if (!context.applicationProps || !shape) return false;
    return ExportApplicationNonVisualDrawingProps(*shape, context.applicationProps, part) != 0;
}

// Uses nothing of the context but its element, which lets CZorGraphicFrameSaver::Save pass a
// context with only that field filled. Having no list is not a failure.
bool WriteSlideExtensions(SaveContext& context, Form* form)
{
    if (IZorShape* shape = AsZorShape(form))
        if (const CZOR_UserExtensionLst* list = shape->GetExtensionList())
            ExportUserExtensions(list, context.element);
    return true;
}

namespace {

// A slide shape: the text saver's steps with the slide's non-visual data.
class TreeShapeSaver final : public CZorShapeSaver
{
public:
    TreeShapeSaver(const SharePtr<Form>& form, CPartBase* part) : CZorShapeSaver(form, part), m_part(part) {}
    bool WriteDrawingProps(SaveContext& context) override
    {
        // The library's step is named explicitly and runs first; the slide's hyperlinks are added
        // only if it succeeded.
        return ShapeSaver::WriteDrawingProps(context) &&
               WriteSlideDrawingProps(context, m_form.Get(), m_part);
    }
    bool WriteApplicationProps(SaveContext& context) override
    {
        return WriteSlideApplicationProps(context, m_form.Get(), m_part);
    }
    bool Save(OOXML::CSDObject* element, PictureExportContext* pictures) override
    {
        // Stored before the library's Save starts, so that WriteContents can pass the same context
        // on to the text. The library's Save is called directly, past the one of CZorShapeSaver.
        m_pictures = pictures;
        return ShapeSaver::Save(element, pictures);
    }
    // The shape's text as p:txBody.
    bool WriteContents(SaveContext& context) override
    {
        IZorShape* shape = AsZorShape(m_form.Get());
        // A form that is no slide shape has no text to write and fails this step.
        return shape && WriteShapeText(*shape, context.element, DrawingTextExportContext{m_part, m_pictures});
    }
    bool Finish(SaveContext& context) override { return WriteSlideExtensions(context, m_form.Get()); }

private:
    // The base class keeps its part and picture context private, so this class holds its own pair
    // for the steps it overrides.
    CPartBase* m_part;
    PictureExportContext* m_pictures = nullptr;
};

// What a frame holds, as far as the picture modes care.
enum class FrameGraphic
{
    kNone,
    kChart,
    kObject,
    kOther,
};

// Classifies a frame by the URI of its graphic, and by the class of the graphic only when the URI
// is empty or the graphic is of a kind that carries none. A chart object without a URI is thus
// still kChart, while a table, whose URI matches neither constant, ends as kOther.
FrameGraphic GraphicOfFrame(Form* form)
{
    const Qel::Shape::GraphicFrame* frame = Qel::Shape::GraphicFrameHolder(form).Get();
    Form* graphic = frame ? frame->GetGraphic().Get() : nullptr;
    if (!graphic) return FrameGraphic::kNone;
    CQelStringW uri;
    if (auto* g = dynamic_cast<Qel::Shape::Graphic*>(graphic)) uri = g->GetGraphicDataUri();
    if (uri.IsEmpty()) {
        if (dynamic_cast<CZorChart*>(graphic)) return FrameGraphic::kChart;
        if (dynamic_cast<CZorOleObject*>(graphic)) return FrameGraphic::kObject;
    }
    if (uri.Compare(kChartGraphicDataUri) == 0) return FrameGraphic::kChart;
    if (uri.Compare(kOleObjectGraphicDataUri) == 0) return FrameGraphic::kObject;
    return FrameGraphic::kOther;
}

// The frame drawn and written as a p:pic; false when it could not be drawn.
bool ExportFrameAsPicture(OOXML::CSDObject* parent, Form& frame, CPartBase& part)
{
    CZorBaseSlide* page = PageOfPart(&part);
    // The theme and colour map come from the page, so that theme colours can be resolved while
    // drawing; without a page the frame is drawn with neither.
    const SharePtr<Qel::Shape::Theme> theme = page ? page->GetTheme() : SharePtr<Qel::Shape::Theme>();
    const SharePtr<Form> picture = MakeFramePicture(frame, theme.Get(), page ? page->GetColorMap() : nullptr);
    if (!picture.Get()) return false;
    // The p:pic is added only once the picture exists, so a frame that cannot be drawn leaves no
    // empty element under the parent.
    CZorPictureSaver(picture, &part).Save(parent->AddChild(El::p_pic), PicturesOf(part));
    return true;
}

// The frame element written and added under the parent; in picture mode
// charts and objects (and charts wherever the document asks for them so) as
// pictures of themselves, a frame without graphic not at all.
bool ExportGraphicFrame(OOXML::CSDObject* parent, const SharePtr<Form>& form, CPartBase& part, bool inGroup)
{
    const FrameGraphic graphic = GraphicOfFrame(form.Get());
    const bool pictureMode = IsFramePictureMode(part, inGroup);
    const CZorDocument* document = part.GetDocument();
    // The document's setting covers charts only. With picture mode off and GetPictureCharts
    // returning 1, a chart becomes a p:pic, an embedded object still goes out as a p:graphicFrame,
    // and a frame without graphic is dropped. A chart that cannot be drawn is dropped too; it does
    // not fall back to a p:graphicFrame.
    if (pictureMode || (document && document->GetPictureCharts() != 0)) {
        if (graphic == FrameGraphic::kNone) return false;
        if (graphic == FrameGraphic::kChart || (pictureMode && graphic == FrameGraphic::kObject))
            return ExportFrameAsPicture(parent, *form, part);
    }
    OOXML::CSDObject* element = parent->AddChild(El::p_graphicFrame);
    if (!element) return false;
    // Must come before the save, because the graphic savers are looked up in a map shared by all
    // parts and two of them hold the address of one part.
    RegisterPresentationGraphicSavers(part);
    CZorGraphicFrameSaver(form, &part).Save(element, PicturesOf(part));
    return true;
}

} // namespace

bool CZorConnectionSaver::WriteDrawingProps(SaveContext& context)
{
    return ConnectionSaver::WriteDrawingProps(context) &&
           WriteSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorConnectionSaver::WriteApplicationProps(SaveContext& context)
{
    // Replaces the library's step rather than extending it: p:nvPr is filled wholly from the slide
    // shape.
    return WriteSlideApplicationProps(context, m_form.Get(), m_part);
}

bool CZorConnectionSaver::Finish(SaveContext& context)
{
    return WriteSlideExtensions(context, m_form.Get());
}

bool CZorPictureSaver::WriteDrawingProps(SaveContext& context)
{
    return PictureSaver::WriteDrawingProps(context) && WriteSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorPictureSaver::WriteApplicationProps(SaveContext& context)
{
    return WriteSlideApplicationProps(context, m_form.Get(), m_part);
}

bool CZorPictureSaver::Finish(SaveContext& context)
{
    return WriteSlideExtensions(context, m_form.Get());
}

bool CZorGroupSaver::WriteDrawingProps(SaveContext& context)
{
    return GroupSaver::WriteDrawingProps(context) && WriteSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorGroupSaver::WriteApplicationProps(SaveContext& context)
{
    return WriteSlideApplicationProps(context, m_form.Get(), m_part);
}

bool CZorGroupSaver::SaveChild(OOXML::CSDObject* group, const SharePtr<Form>& child, PictureExportContext*)
{
    // The picture context handed in is ignored; ExportTreeChild takes the part's own. Passing true
    // for inGroup matters to frames, whose picture mode may differ inside a group. Success is
    // reported even if the child wrote nothing, so one child does not stop its siblings.
    if (group && child.Get() && m_part) ExportTreeChild(group, child, *m_part, true);
    return true;
}

bool CZorGroupSaver::Finish(SaveContext& context)
{
    return WriteSlideExtensions(context, m_form.Get());
}

bool CZorGraphicFrameSaver::Save(OOXML::CSDObject* element, PictureExportContext* context)
{
    if (!GraphicFrameSaver::Save(element, context)) return false;
    // The extension list is added after the whole frame has been written, with a context made just
    // for it, and not at all if the frame failed.
    SaveContext frame;
    frame.element = element;
    return WriteSlideExtensions(frame, m_form.Get());
}

bool CZorGraphicFrameSaver::WriteDrawingProps(SaveContext& context)
{
    return GraphicFrameSaver::WriteDrawingProps(context) &&
           WriteSlideDrawingProps(context, m_form.Get(), m_part);
}

bool CZorGraphicFrameSaver::WriteApplicationProps(SaveContext& context)
{
    return WriteSlideApplicationProps(context, m_form.Get(), m_part);
}

// The table and object savers keep a pointer to the part, so those left by another part must be
// replaced before a frame of this one is saved. The chart saver takes no part.
void RegisterPresentationGraphicSavers(CPartBase& part)
{
    GraphicSaverMap* savers = GraphicSaverMap::Instance();
    if (!savers) return;
    savers->Register(Qel::Shape::Table::kTableGraphicDataUri,
                     SharePtr<GraphicSaver>::Adopt(std::make_unique<CZorTableGraphicSaver>(&part)));
    savers->Register(kOleObjectGraphicDataUri,
                     SharePtr<GraphicSaver>::Adopt(std::make_unique<CZorOleGraphicSaver>(&part)));
    savers->Register(kChartGraphicDataUri,
                     SharePtr<GraphicSaver>::Adopt(std::make_unique<CZorChartGraphicSaver>()));
}

namespace {

void ExportTreeChildElement(OOXML::CSDObject* parent, const SharePtr<Form>& form, CPartBase& part,
                            bool inGroup);

} // namespace

void ExportTreeChild(OOXML::CSDObject* parent, const SharePtr<Form>& form, CPartBase& part, bool inGroup)
{
    if (!parent || !form.Get()) return;
    // The count taken before the export shows whether an element was really added.
    const size_t before = parent->GetChildList().size();
    ExportTreeChildElement(parent, form, part, inGroup);
    // A shape read from an alternate content block goes back inside the
    // block when it is written as it was read.
    const auto& children = parent->GetChildList();
    // With 4 children before, only a count of 5 goes on. If nothing was written, children.back()
    // would be an earlier sibling, and this form's kept markup would end up on it.
    if (children.size() != before + 1) return;
    // The placement and effect defaults go out only where the file had them.
    if (IZorShape* shape = AsZorShape(form.Get())) {
        LeaveOutPlacementAndEffectDefaults(shape->GetKeptMarkup(), children.back());
        Qel::Shape::OOXml::WriteKeptLocks(shape->GetKeptMarkup(), children.back());
        // The extensions of its properties, as read.
        for (const DWORD kind : {El::p_spPr, El::p_grpSpPr})
            if (OOXML::CSDObject* properties = children.back()->GetFirstChild(kind))
                Qel::Shape::OOXml::WriteKeptElements(shape->GetKeptMarkup(), properties);
    }
    // Comes last, so that the element is complete with its kept markup before the block is dealt
    // with.
    Qel::Shape::OOXml::WriteAlternateBlockOf(form.Get(), children.back());
}

namespace {

// Kept sources are tried before the form's kind, since the shape on the page only stands in for
// them. After that the first matching test wins, so the order of the tests decides for a form that
// would answer to more than one.
void ExportTreeChildElement(OOXML::CSDObject* parent, const SharePtr<Form>& form, CPartBase& part,
                            bool inGroup)
{
    Form* f = form.Get();
    PictureExportContext* pictures = PicturesOf(part);
    // A shape drawn from what the file kept elsewhere goes back as it came.
    if (const auto* shape = dynamic_cast<const CZorShape*>(f)) {
        if (const auto* kept = dynamic_cast<const KeptFrameElement*>(shape->GetKeptSource().get())) {
            kept->WriteInto(parent);
            return;
        }
        if (const auto* kept = dynamic_cast<const KeptTreeElement*>(shape->GetKeptSource().get())) {
            kept->WriteInto(parent);
            return;
        }
    }
    if (AsGlyphora(f)) {
        ExportWordArt(parent, form, part);
    } else if (Qel::Shape::ConnectionHolder(f).Get()) {
        CZorConnectionSaver(form, &part).Save(parent->AddChild(El::p_cxnSp), pictures);
    } else if (Qel::Shape::PictureHolder(f).Get()) {
        CZorPictureSaver(form, &part).Save(parent->AddChild(El::p_pic), pictures);
    } else if (Qel::Shape::ShapeHolder(f).Get()) {
        TreeShapeSaver(form, &part).Save(parent->AddChild(El::p_sp), pictures);
    } else if (Qel::Shape::GroupHolder(f).Get()) {
        // A diagram read from its drawing goes back as the diagram it was.
        if (ExportDiagramFrame(parent, *f, part)) return;
        CZorGroupSaver(form, &part).Save(parent->AddChild(El::p_grpSp), pictures);
    } else if (Qel::Shape::GraphicFrameHolder(f).Get()) {
        ExportGraphicFrame(parent, form, part, inGroup);
    }
}

} // namespace

// A node that cannot be created only skips its own branch; the forms are written regardless. List
// order becomes document order, which in PresentationML is also the stacking order, the last form
// on top.
int ExportShapeTree(OOXML::CSDObject* tree, const Qel::Shape::Forms& forms, CPartBase& part)
{
    if (!tree) return 1;
    if (OOXML::CSDObject* nv = tree->SetChild(El::p_nvGrpSpPr)) {
        if (OOXML::CSDObject* cNvPr = nv->SetChild(El::p_cNvPr)) {
            cNvPr->SetUInt(At::id, 1);
            cNvPr->SetString(At::name, u"");
        }
        nv->SetChild(El::p_cNvGrpSpPr);
        nv->SetChild(El::p_nvPr);
    }
    if (OOXML::CSDObject* props = tree->SetChild(El::p_grpSpPr)) {
        if (OOXML::CSDObject* xfrm = props->SetChild(El::a_xfrm)) {
            for (const DWORD point : {El::a_off, El::a_chOff}) {
                if (OOXML::CSDObject* p = xfrm->SetChild(point)) {
                    p->SetLong(At::x, 0);
                    p->SetLong(At::y, 0);
                }
            }
            for (const DWORD extent : {El::a_ext, El::a_chExt}) {
                if (OOXML::CSDObject* e = xfrm->SetChild(extent)) {
                    e->SetLong(At::cx, 0);
                    e->SetLong(At::cy, 0);
                }
            }
        }
    }
    for (int i = 0; i < forms.GetCount(); ++i)
        ExportTreeChild(tree, forms.GetAt(i), part);
    return 1;
}
