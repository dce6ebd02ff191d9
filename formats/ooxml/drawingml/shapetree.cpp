/*
 * Turns the shape tree of a slide part into forms on its page, and writes a shape with its text
 * back. ImportShapeTree first scans the tree for the largest shape id, then lets CZOR_GroupShape
 * hand the children to loaders by element type. The loaders wrap the library's form as a slide
 * shape or placeholder, read its non-visual properties, and Add puts it on the page. Groups
 * recurse through CZorGroupLoader, whose children stay inside the group. An element that gives no
 * form is logged and left out while the rest goes on. ImportControls numbers its previews from the
 * id counter which the scan leaves in the part.
 */
#include "formats/ooxml/drawingml/shapetree.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/base/extensionlist.h"
#include "formats/ooxml/drawingml/alternateblock.h"
#include "formats/ooxml/drawingml/graphicframe.h"
#include "formats/ooxml/drawingml/nvdrawingprops.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "formats/ooxml/drawingml/wordart.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "shape/form/forms.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/style/brush.h"
#include "shape/style/pen.h"
#include "shape/style/transformation.h"

#include <string_view>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::OOXml::KeptElements;
using Qel::Shape::OOXml::LoadContext;

// The presentation's form of a library form: a placeholder when the element
// is one, else a slide shape.
std::unique_ptr<Form> Wrap(std::unique_ptr<Form> form, const OOXMLElement* element, bool mayBePlaceholder)
{
    if (!form) return nullptr;
    // The form moves into a shared pointer because both wrappers are built over one; the unique
    // pointer is empty from here on.
    const SharePtr<Form> shared = SharePtr<Form>::Adopt(std::move(form));
    // Both conditions count: CZorGroupLoader passes false, so a group becomes a plain slide shape
    // without its element being asked.
    if (mayBePlaceholder && IsPlaceholderElement(element)) return NewPlaceholder(shared);
    return NewZorShape(shared);
}

// cNvPr into a slide shape (hyperlinks); a placeholder takes only its
// extensions (creation ids ...), which go out as they came.
bool ReadSlideDrawingProps(const LoadContext& context, Form* form, CPartBase* part)
{
    // The name of the drawing properties element depends on the kind of shape, so it is looked up
    // by the element. An unknown kind or a missing non-visual block leaves cNvPr null, which is
    // handled below.
    const auto* kind = Qel::Shape::OOXml::FindShapeElementKind(context.element);
    OOXMLElement* cNvPr =
        kind && context.nonVisual ? context.nonVisual->GetFirstChild(kind->drawingProps) : nullptr;
    // The extensions of the shape properties (hidden fills and lines ...)
    // go out as they came.
    auto keepPropertyExtensions = [&](KeptElements& kept) {
        // A shape has spPr and a group grpSpPr; the loop asks for both and passes over the one
        // that is absent.
        for (const DWORD kind : {El::p_spPr, El::p_grpSpPr})
            if (const OOXMLElement* properties =
                    context.element ? context.element->GetFirstChild(kind) : nullptr) {
                kept.KeepChildren(properties, {El::a_extLst});
                // bwMode="auto" reads as no mode of the form's own, which
                // writes none: the attribute goes out as it came.
                const char* mode = properties->GetAttributeText(At::bwMode);
                // The string_view makes this compare characters instead of pointers. The null test
                // has to come first, since a string_view must not be built from a null pointer.
                if (mode && std::string_view(mode) == "auto") kept.KeepAttributes(properties, {At::bwMode});
            }
        // A line, connector or freeform shape holds no 3-D in the model: its
        // scene and shape 3-D go out as they came.
        Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(form).Get();
        // Only a p:sp passes this test; a connector element with a line preset does not, whatever
        // its geometry says.
        if (shape && context.element && context.element->GetType() == El::p_sp &&
            Qel::Shape::OOXml::IsNo3DPreset(shape->GetShapeProperties().geometry.presetType))
            kept.KeepChildren(context.element->GetFirstChild(El::p_spPr), {El::a_scene3d, El::a_sp3d});
    };
    // The placement and effect defaults the file wrote out.
    auto keepDefaults = [&](IZorShape& target) {
        auto kept = std::make_unique<KeptElements>();
        Qel::Shape::OOXml::KeepPlacementAndEffectDefaults(context.element, *kept);
        Qel::Shape::OOXml::KeepLocks(context.element, *kept);
        keepPropertyExtensions(*kept);
        // Join starts from the markup the target holds at this moment, so earlier entries are
        // added to and not replaced. With nothing collected, the target's markup is left
        // untouched.
        if (!kept->IsEmpty())
            target.SetKeptMarkup(KeptElements::Join(target.GetKeptMarkup(), std::move(kept), nullptr));
    };
    // An element without cNvPr still keeps its written defaults, locks and property extensions,
    // and the step counts as done.
    if (!cNvPr) {
        if (IZorShape* shape = AsZorShape(form)) keepDefaults(*shape);
        return true;
    }
    if (CZorPlaceholder* placeholder = AsPlaceholder(form)) {
        auto kept = std::make_unique<KeptElements>();
        kept->KeepChildren(cNvPr, {El::a_extLst});
        kept->KeepDefaultAttributes(cNvPr, {At::descr, At::hidden});
        Qel::Shape::OOXml::KeepPlacementAndEffectDefaults(context.element, *kept);
        Qel::Shape::OOXml::KeepLocks(context.element, *kept);
        keepPropertyExtensions(*kept);
        // Unlike keepDefaults, this joins without asking whether anything was collected, and it
        // passes the part of cNvPr along with the kept elements.
        placeholder->SetKeptMarkup(
            KeptElements::Join(placeholder->GetKeptMarkup(), std::move(kept), cNvPr->GetPart()));
        // False although the markup was stored: SlideLoader::ReadDrawingProps returns this result
        // unchanged, so a change here reaches its caller.
        return false;
    }
    IZorShape* shape = AsZorShape(form);
    if (!shape) return false;
    CZORD_NonVisualDrawingProps importer(cNvPr, part, *shape);
    importer.ImportProperties();
    // Runs after the importer, so that the defaults are joined to the markup the shape holds once
    // its properties are in.
    keepDefaults(*shape);
    return true;
}

// p:nvPr into the placeholder or the slide shape.
bool ReadSlideApplicationProps(const LoadContext& context, Form* form, CPartBase* part)
{
    OOXMLElement* nvPr = context.nonVisual ? context.nonVisual->GetFirstChild(El::p_nvPr) : nullptr;
    if (!nvPr) return false;
    CZorPlaceholder* placeholder = AsPlaceholder(form);
    // The importer takes both pointers but gets just one that is set: the shape is looked for only
    // when the form is no placeholder. With neither, nothing is read and the result is false.
    IZorShape* shape = placeholder ? nullptr : AsZorShape(form);
    if (!placeholder && !shape) return false;
    CZOR_ApplicationNonVisualDrawingProps importer(nvPr, part, shape, placeholder);
    importer.ImportProperties();
    return true;
}

namespace {

// A content part (the ink of another program, for one) this program does
// not draw: a shape drawing nothing stands in its place, with the id and name
// its non-visual properties give and the place its transform gives where it
// has them, and writes the element back as it came with the part it names.
SharePtr<Form> LoadContentPart(const OOXMLElement* element)
{
    if (!element) return {};
    Qel::Shape::OptRectF frame{1, 0, 0, 0, 0};
    const OOXMLElement* nonVisual = nullptr;
    for (const OOXMLElement* child : element->GetChildList()) {
        // Children are matched by local name, so the namespace their transform or properties come
        // in does not matter.
        const CQelStringW name = child->GetLocalName();
        if (name.Compare(u"xfrm") == 0) {
            // A transform that cannot be read leaves the frame at its starting value instead of
            // failing the whole element.
            if (std::unique_ptr<Qel::Shape::Transformation> placement =
                    Qel::Shape::OOXml::ReadTransform(child))
                frame = placement->frame;
        } else if (name.Compare(u"nvContentPartPr") == 0) {
            nonVisual = child;
        }
    }
    // Fill and outline each get an empty brush of their own, and the outline has width 0. Effects,
    // scene, 3-D and style are passed as null pointers.
    auto shape = std::make_unique<Qel::Shape::Shape>(
        frame, Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::EmptyBrush::Create()),
        Qel::Memory::UniquePtr<Qel::Shape::Pen>::Adopt(Qel::Shape::Pen::CreateWithBrush(
            Qel::Memory::UniquePtr<Qel::Shape::Brush>::Adopt(Qel::Shape::EmptyBrush::Create()), 0.0f,
            Qel::Shape::Render::CompoundSingle, Qel::Shape::Render::DashSolid, Qel::Shape::Render::CapFlat,
            Qel::Shape::Render::JoinRound, Qel::Shape::Render::ArrowNone,
            Qel::Shape::Render::ArrowSizeMediumMedium, Qel::Shape::Render::ArrowNone,
            Qel::Shape::Render::ArrowSizeMediumMedium, Qel::Shape::Render::PenAlignCenter)),
        Qel::Memory::UniquePtr<Qel::Shape::Effects>(), Qel::Memory::UniquePtr<Qel::Shape::Scene3D>(),
        Qel::Memory::UniquePtr<Qel::Shape::Sp3D>(), Qel::Memory::UniquePtr<Qel::Shape::Style>());
    std::unique_ptr<CZorShape> standIn =
        NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape))));
    if (!standIn) return {};
    for (const OOXMLElement* child : nonVisual ? nonVisual->GetChildList() : OOXML::CSDObjectList()) {
        if (child->GetLocalName().Compare(u"cNvPr") != 0) continue;
        ULONG id = 0;
        // The id is set only when the attribute reads as a number; the 0 it starts with never
        // reaches the shape.
        if (child->GetUInt(At::id, &id)) standIn->SetId(id);
        standIn->SetName(child->GetString(At::name));
    }
    standIn->SetKeptSource(std::make_shared<const KeptTreeElement>(element));
    // Ownership leaves standIn here, so id, name and kept source have to be set before this line.
    return SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(standIn)));
}

// The presentation loader over a library loader: its form is wrapped and
// reads the slide's non-visual properties.
template <class Base, bool MayBePlaceholder>
class SlideLoader : public Base
{
public:
    explicit SlideLoader(CPartBase* part) : m_part(part) {}
    std::unique_ptr<Form> CreateForm(const OOXML::CSDObject* element) override
    {
        // Wrapping at creation is what lets the later steps look for a slide shape or placeholder
        // in m_form. A null form from the library loader passes through as null.
        return Wrap(Base::CreateForm(element), element, MayBePlaceholder);
    }
    bool ReadDrawingProps(const LoadContext& context) override
    {
        // The library's reading comes first; if it returns false, the slide's hyperlinks and kept
        // markup are not read either.
        if (!Base::ReadDrawingProps(context)) return false;
        // The this-> is needed: m_form belongs to a base that depends on a template parameter,
        // where a bare name is not looked up.
        return ReadSlideDrawingProps(context, this->m_form.Get(), m_part);
    }
    bool ReadApplicationProps(const LoadContext& context) override
    {
        // The base version is not called; the result is that of the slide's own reader alone.
        return ReadSlideApplicationProps(context, this->m_form.Get(), m_part);
    }

protected:
    // Borrowed, not owned: the part has to outlive the loader. The loaders here are temporaries
    // made for one Load call.
    CPartBase* m_part;
};

// p:sp and a:sp come in with their text.
class CZorShapeLoader final : public SlideLoader<Qel::Shape::OOXml::ShapeLoader, true>
{
public:
    using SlideLoader::SlideLoader;
    bool ReadContents(const OOXML::CSDObject* element) override
    {
        // Text can only go into a slide shape; for another form the step returns false without
        // touching the element.
        IZorShape* shape = AsZorShape(m_form.Get());
        return shape && ReadShapeText(element, *shape, m_part);
    }
};
using CZorConnectionLoader = SlideLoader<Qel::Shape::OOXml::ConnectionLoader, true>;
using CZorPictureLoader = SlideLoader<Qel::Shape::OOXml::PictureLoader, true>;

// Loads a group with its children as slide shapes. LoadChild gets the form from LoadChildForm,
// which starts a new CZorGroupLoader for a nested group, so the depth of the recursion follows the
// nesting in the file.
class CZorGroupLoader final : public SlideLoader<Qel::Shape::OOXml::GroupLoader, false>
{
public:
    using SlideLoader::SlideLoader;
    // Children are slide shapes too (they keep no extension list and are not
    // added to the page: the group is); a child read from an alternate
    // content block keeps the block, as a shape of the tree does.
    SharePtr<Form> LoadChild(const OOXML::CSDObject* child) override
    {
        SharePtr<Form> form = LoadChildForm(child);
        // The child's extension list goes out with it, as a shape of the
        // tree's does.
        if (IZorShape* shape = AsZorShape(form.Get()))
            if (std::unique_ptr<CZOR_UserExtensionLst> extensions =
                    ImportUserExtensions(const_cast<OOXML::CSDObject*>(child)))
                shape->SetExtensionList(std::move(extensions));
        Qel::Shape::OOXml::KeepAlternateBlockWith(child, form.Get());
        return form;
    }

private:
    SharePtr<Form> LoadChildForm(const OOXML::CSDObject* child)
    {
        // The p: and a: forms of an element share one loader. A kind added here needs its handler
        // in CZOR_GroupShape::RegisterHandlers too, or it would read inside groups but not at the
        // top of the tree.
        switch (child->GetType()) {
        case El::p_sp:
        case El::a_sp:
            return CZorShapeLoader(m_part).Load(child);
        case El::p_cxnSp:
        case El::a_cxnSp:
            return CZorConnectionLoader(m_part).Load(child);
        case El::p_pic:
        case El::a_pic:
            return CZorPictureLoader(m_part).Load(child);
        case El::p_grpSp:
        case El::a_grpSp:
            return CZorGroupLoader(m_part).Load(child);
        case El::p_graphicFrame:
        case El::a_graphicFrame:
            return LoadGraphicFrameChild(child, m_part);
        case El::zp_glyphora:
            return CZorGlyphoraLoader(m_part).Load(child);
        case El::p_contentPart:
            return LoadContentPart(child);
        default:
            // The qualified call goes straight to the library's version. An unqualified one would
            // come back through the override above and never end.
            return GroupLoader::LoadChild(child);
        }
    }
};

} // namespace

// Loads one group without adding it to a page; placing the returned form is up to the caller. A
// null group or part gives an empty pointer.
SharePtr<Form> LoadSlideGroup(const OOXMLElement* group, CPartBase* part)
{
    if (!group || !part) return {};
    return CZorGroupLoader(part).Load(group);
}

bool IsPlaceholderElement(const OOXMLElement* element)
{
    return element && ShapeHasPlaceholder(element->GetChildList());
}

// Raises the part's id counter to the largest id found and never lowers it. With the counter at 0,
// a shape with id 4 and a group with id 2 that holds a shape with id 9, it goes to 4, then to 9
// inside the group, and the group's own 2 changes nothing.
void ScanShapeIds(const OOXMLElement* tree, CPartBase& part)
{
    if (!tree) return;
    for (const OOXMLElement* child : tree->GetChildList()) {
        DWORD nvType = 0;
        switch (child->GetType()) {
        case El::p_sp:
            nvType = El::p_nvSpPr;
            break;
        case El::p_cxnSp:
            nvType = El::p_nvCxnSpPr;
            break;
        case El::p_pic:
            nvType = El::p_nvPicPr;
            break;
        case El::p_graphicFrame:
            nvType = El::p_nvGraphicFramePr;
            break;
        case El::zp_glyphora:
            nvType = El::p_nvSpPr;
            break;
        case El::p_grpSp:
            // The children are scanned first; the group's own id then takes the common path below
            // the switch.
            ScanShapeIds(child, part);
            nvType = El::p_nvGrpSpPr;
            break;
        default:
            continue;
        }
        const OOXMLElement* nv = child->GetFirstChild(nvType);
        const OOXMLElement* cNvPr = nv ? nv->GetFirstChild(El::p_cNvPr) : nullptr;
        ULONG id = 0;
        if (cNvPr && cNvPr->GetUInt(At::id, &id) && id > part.shapeIdCounter) part.shapeIdCounter = id;
    }
}

// The base class gets the part as well; m_slidePart keeps it under its slide type, which GetPage
// and ImportGraphicFrame need.
CZOR_GroupShape::CZOR_GroupShape(OOXMLElement* source, CCommonSlidePartBase* part)
    : CSDImportHelper(source, part), m_slidePart(part)
{}

// Binds element types to the methods that read them, with Read instantiated once per loader class.
// The list runs parallel to the switches in LoadChildForm and ScanShapeIds, so look at all three
// when a kind of shape is added.
void CZOR_GroupShape::RegisterHandlers()
{
    for (const DWORD ignored : {El::p_nvGrpSpPr, El::a_nvGrpSpPr, El::a_grpSpPr, El::p_extLst})
        AddChildHandler(ignored, &CZOR_GroupShape::IgnoreChild);
    AddChildHandler(El::p_sp, &CZOR_GroupShape::Read<CZorShapeLoader>);
    AddChildHandler(El::a_sp, &CZOR_GroupShape::Read<CZorShapeLoader>);
    AddChildHandler(El::p_grpSp, &CZOR_GroupShape::Read<CZorGroupLoader>);
    AddChildHandler(El::a_grpSp, &CZOR_GroupShape::Read<CZorGroupLoader>);
    AddChildHandler(El::p_cxnSp, &CZOR_GroupShape::Read<CZorConnectionLoader>);
    AddChildHandler(El::a_cxnSp, &CZOR_GroupShape::Read<CZorConnectionLoader>);
    AddChildHandler(El::p_pic, &CZOR_GroupShape::Read<CZorPictureLoader>);
    AddChildHandler(El::a_pic, &CZOR_GroupShape::Read<CZorPictureLoader>);
    AddChildHandler(El::p_graphicFrame, &CZOR_GroupShape::ReadGraphicFrame);
    AddChildHandler(El::a_graphicFrame, &CZOR_GroupShape::ReadGraphicFrame);
    AddChildHandler(El::zp_glyphora, &CZOR_GroupShape::Read<CZorGlyphoraLoader>);
    AddChildHandler(El::p_contentPart, &CZOR_GroupShape::ReadContentPart);
}

int CZOR_GroupShape::ReadContentPart(OOXMLElement* element)
{
    if (!element) return 0;
    return Add(element, LoadContentPart(element)) ? 1 : LeaveOut(element);
}

// Puts a loaded form on the page. No form and no page both give 0, which the callers turn into
// LeaveOut.
int CZOR_GroupShape::Add(OOXMLElement* element, const SharePtr<Form>& form)
{
    CZorBaseSlide* page = m_slidePart ? m_slidePart->GetPage() : nullptr;
    if (!form.Get() || !page) return 0;
    if (IZorShape* shape = AsZorShape(form.Get())) shape->SetExtensionList(ImportUserExtensions(element));
    Qel::Shape::OOXml::KeepAlternateBlockWith(element, form.Get());
    // Extensions and the alternate block are attached before this call, so the shape is complete
    // when the page gets it.
    AddFormToSlide(form, *page, Qel::Shape::IdPolicy::Keep);
    return 1;
}

int CZOR_GroupShape::ReadGraphicFrame(OOXMLElement* element)
{
    if (!element || !m_slidePart) return 0;
    // Add is not used for frames: ImportGraphicFrame gets the slide part itself, and its result
    // only decides whether the element is reported as left out.
    return ImportGraphicFrame(element, *m_slidePart) ? 1 : LeaveOut(element);
}

// Makes a fresh loader for each element, so no state passes from one shape to the next. The
// definition may stand below RegisterHandlers because the template is used in the same source
// file.
template <class Loader>
int CZOR_GroupShape::Read(OOXMLElement* element)
{
    if (!element) return 0;
    return Add(element, Loader(GetPart()).Load(element)) ? 1 : LeaveOut(element);
}

// Names the page for a log message. A slide at index 2 becomes "slide 3"; a slide the presentation
// does not list, or a page of another type, goes by its part's name, and without a name it is "a
// page".
std::string DescribePageOfPart(CPartBase* part)
{
    CZorBaseSlide* page = PageOfPart(part);
    if (auto* slide = dynamic_cast<CZorSlidePage*>(page)) {
        CZorDocument* document = part ? part->GetDocument() : nullptr;
        PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
        const int index = presentation ? presentation->IndexOfSlide(slide) : -1;
        if (index >= 0) return "slide " + std::to_string(index + 1);
    }
    const CQelStringW name = part ? part->GetName() : CQelStringW();
    return name.IsEmpty() ? std::string("a page") : "the page " + QelUtf16ToUtf8(name.GetString());
}

// Records the failure in the load status, logs which shape is missing, and returns 1 so that the
// caller reports the element as dealt with.
int CZOR_GroupShape::LeaveOut(const OOXMLElement* element)
{
    RaiseStatus(PartLoadChildFailed);
    std::string shape = "a shape";
    const OOXMLElement* cNvPr = nullptr;
    // The non-visual wrapper is named differently for each kind of shape, so every child is asked
    // for a cNvPr one level down. Each failed try sets cNvPr back to null, so it stays null when
    // none has one.
    for (const OOXMLElement* child : element->GetChildList())
        if ((cNvPr = child->GetFirstChild(El::p_cNvPr)) != nullptr ||
            (cNvPr = child->GetFirstChild(El::a_cNvPr)) != nullptr)
            break;
    CQelStringW name;
    if (cNvPr && cNvPr->GetString(At::name, &name) && !name.IsEmpty())
        shape = "the shape \"" + QelUtf16ToUtf8(name.GetString()) + "\"";
    QelLogWarning(DescribePageOfPart(GetPart()) + ": " + shape +
                  " could not be read and is left out; the rest of the page is shown");
    return 1;
}

// Adds a preview picture to the page for each control. The result is 1 in every case, also without
// controls or page; a control that fails shows only in the load status.
int ImportControls(OOXMLElement* controls, CCommonSlidePartBase& part)
{
    CZorBaseSlide* page = part.GetPage();
    if (!controls || !page) return 1;
    for (const OOXMLElement* control : controls->GetChildList()) {
        if (control->GetType() != El::p_control) continue;
        // The preview as a picture of the control's own, else the picture of
        // its shape in the legacy drawing.
        SharePtr<Form> preview;
        if (OOXMLElement* pic = control->GetFirstChild(El::p_pic)) {
            preview = CZorPictureLoader(&part).Load(pic);
        } else {
            CQelStringW spid;
            const auto& reader =
                RegisteredReader(GetPartElementReaders().legacyShapePreview, "legacyShapePreview");
            // The legacy reader is called only when one is registered and the control has a spid;
            // otherwise the picture stays null and the control is skipped below.
            std::unique_ptr<Form> picture =
                reader && control->GetString(At::spid, &spid) ? reader(spid, part) : nullptr;
            // CZorPictureLoader wraps its form itself, but the legacy reader returns a plain
            // library form. The inner Adopt takes that form, the outer one the slide shape made
            // over it.
            if (picture)
                preview = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::move(picture))));
        }
        // A missing preview and one that is not a CZorShape both give null here, so one test
        // covers the two.
        auto* shape = dynamic_cast<CZorShape*>(preview.Get());
        if (!shape) {
            part.RaiseLoadStatus(PartLoadChildFailed);
            continue;
        }
        // The page writes its controls back with its own markup.
        shape->SetKeptSource(KeepFrameElement(nullptr));
        // The counter holds the largest id in use: it moves on before it numbers.
        preview->SetId(++part.shapeIdCounter);
        // With the counter at 9, the first preview has taken id 10 and the next takes 11; a
        // skipped control uses up no number. This relies on ImportShapeTree having scanned the
        // part before, or a number could repeat one of the tree's.
        AddFormToSlide(preview, *page, Qel::Shape::IdPolicy::Keep);
    }
    return 1;
}

int ImportShapeTree(OOXMLElement* tree, CCommonSlidePartBase& part)
{
    // The scan covers the whole tree before the first shape is read, so a number drawn from the
    // counter during the import lies above the ids it has counted.
    ScanShapeIds(tree, part);
    CZOR_GroupShape importer(tree, &part);
    return importer.Import();
}

CZorShapeSaver::CZorShapeSaver(const SharePtr<Form>& form, CPartBase* part) : ShapeSaver(form), m_part(part)
{}

bool CZorShapeSaver::Save(OOXML::CSDObject* element, Qel::Shape::OOXml::PictureExportContext* context)
{
    // WriteContents gets no picture context as an argument, so it is stored here, before the base
    // class starts writing. A direct call of ShapeSaver::Save would pass this step by.
    m_pictures = context;
    return ShapeSaver::Save(element, context);
}

bool CZorShapeSaver::WriteContents(Qel::Shape::OOXml::SaveContext& context)
{
    IZorShape* shape = AsZorShape(GetForm().Get());
    // A form that is no slide shape has no text to give, and the step returns false without
    // writing.
    if (!shape) return false;
    DrawingTextExportContext text;
    text.part = m_part;
    text.pictures = m_pictures;
    return WriteShapeText(*shape, context.element, text);
}
