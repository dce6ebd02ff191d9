/*
 * Writes forms back as DrawingML elements. The caller makes the outer element, and its type
 * selects a row of kSaveKinds, which names the children to create. A save first makes the
 * non-visual elements, then runs the steps that fill them, and then writes the shape properties,
 * with a SaveContext carrying the elements made so far from step to step. GroupSaver picks a saver
 * for each child and so descends into nested groups, while GraphicFrameSaver finds the writer of
 * its content by uri in GraphicSaverMap. A save that returns false leaves what it has already
 * written in the element.
 */
#include "formats/ooxml/drawingml/shape/shapesaver.h"

#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawinggeometry.h"
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/connection.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeproperties.h"
#include "shape/style/imagebrush.h"
#include "shape/style/style.h"

namespace Qel::Shape::OOXml {

using namespace OOXML;

// The map is a process object that the getter creates and deletes through the two functions given
// here. The getter itself is set up once, on the first call. GraphicFrameSaver tests the result
// for null.
template <>
GraphicSaverMap* GraphicSaverMap::Instance()
{
    static CQelProcessObjectGetter getter(typeid(GraphicSaverMap), &QelNewProcessObject<GraphicSaverMap>,
                                          &QelDeleteProcessObject<GraphicSaverMap>);
    return static_cast<GraphicSaverMap*>(getter.Get());
}

namespace {

// The children the savers make for an element kind (0 where it has none).
struct SaveKind
{
    DWORD element;
    DWORD nonVisual;
    DWORD drawingProps;
    DWORD kindProps;
    // Set for the p: elements only. Spreadsheet rows have 0 here, so WriteApplicationProps is not
    // called for them.
    DWORD applicationProps;
    // Graphic frames have 0 here, since they write a transform of their own in place of shape
    // properties.
    DWORD shapeProperties;
    DWORD style;
    // Set for graphic frames only, and GraphicFrameSaver refuses a row without it.
    DWORD transform;
    // Set for pictures only, and PictureSaver refuses a row without it.
    DWORD pictureFill;
};

// Holds the p: and xdr: elements, plus zp:glyphora. An a:, dsp: or pic: element can be loaded but
// has no row, so each saver returns false for it. The columns follow the fields of SaveKind, and a
// swapped pair would still compile, as all of them are DWORDs.
constexpr SaveKind kSaveKinds[] = {
    {El::p_sp, El::p_nvSpPr, El::p_cNvPr, El::p_cNvSpPr, El::p_nvPr, El::p_spPr, El::p_style, 0, 0},
    {El::zp_glyphora, El::p_nvSpPr, El::p_cNvPr, El::p_cNvSpPr, El::p_nvPr, El::p_spPr, El::p_style, 0, 0},
    {El::p_cxnSp, El::p_nvCxnSpPr, El::p_cNvPr, El::p_cNvCxnSpPr, El::p_nvPr, El::p_spPr, El::p_style, 0, 0},
    {El::p_pic, El::p_nvPicPr, El::p_cNvPr, El::p_cNvPicPr, El::p_nvPr, El::p_spPr, El::p_style, 0,
     El::p_blipFill},
    {El::p_grpSp, El::p_nvGrpSpPr, El::p_cNvPr, El::p_cNvGrpSpPr, El::p_nvPr, El::p_grpSpPr, 0, 0, 0},
    {El::p_graphicFrame, El::p_nvGraphicFramePr, El::p_cNvPr, El::p_cNvGraphicFramePr, El::p_nvPr, 0, 0,
     El::p_xfrm, 0},
    {El::xdr_sp, El::xdr_nvSpPr, El::xdr_cNvPr, El::xdr_cNvSpPr, 0, El::xdr_spPr, El::xdr_style, 0, 0},
    {El::xdr_cxnSp, El::xdr_nvCxnSpPr, El::xdr_cNvPr, El::xdr_cNvCxnSpPr, 0, El::xdr_spPr, El::xdr_style, 0,
     0},
    {El::xdr_pic, El::xdr_nvPicPr, El::xdr_cNvPr, El::xdr_cNvPicPr, 0, El::xdr_spPr, El::xdr_style, 0,
     El::xdr_blipFill},
    {El::xdr_grpSp, El::xdr_nvGrpSpPr, El::xdr_cNvPr, El::xdr_cNvGrpSpPr, 0, El::xdr_grpSpPr, 0, 0, 0},
    {El::xdr_graphicFrame, El::xdr_nvGraphicFramePr, El::xdr_cNvPr, El::xdr_cNvGraphicFramePr, 0, 0, 0,
     El::xdr_xfrm, 0},
};

// Null is accepted. SaveChild relies on this when it passes on a newly made element without
// testing it: a null element ends as a false result of Save.
const SaveKind* FindSaveKind(const CSDObject* element)
{
    if (!element) return nullptr;
    for (const SaveKind& k : kSaveKinds)
        if (k.element == element->GetType()) return &k;
    return nullptr;
}

// The non-visual element and its children; false when the element's kind
// cannot be written or its non-visual element cannot be made. The children
// that can be made are entered in the context.
bool MakeNonVisual(SaveContext& context, const SaveKind& kind)
{
    // Made before the shape properties, because the schema wants the non-visual element first in a
    // shape. Only this element is essential: its children may be null although the result is true,
    // which is why the steps test them.
    context.nonVisual = context.element->SetChild(kind.nonVisual);
    if (!context.nonVisual) return false;
    context.drawingProps = context.nonVisual->SetChild(kind.drawingProps);
    context.kindProps = context.nonVisual->SetChild(kind.kindProps);
    if (kind.applicationProps) context.applicationProps = context.nonVisual->SetChild(kind.applicationProps);
    return true;
}

// The non-visual steps of a saver: each runs when its element was made.
template <class Saver>
void RunNonVisualSteps(Saver& saver, SaveContext& context, bool (Saver::*kindStep)(SaveContext&))
{
    // The kind step has a different name in each saver, so it is passed in as a member pointer.
    // The results are not used: a step that returns false does not stop the save.
    if (context.drawingProps) saver.WriteDrawingProps(context);
    if (context.kindProps) (saver.*kindStep)(context);
    if (context.applicationProps) saver.WriteApplicationProps(context);
}

// id, name, descr and hidden of a form into a cNvPr.
bool WriteDrawingPropsOf(Form* form, const SaveContext& context)
{
    if (!form || !context.drawingProps) return false;
    CSDObject* cNvPr = context.drawingProps;
    cNvPr->SetUInt(At::id, form->GetId());
    // The name is written even when empty, whereas the description and the hidden flag appear only
    // when they say something.
    cNvPr->SetString(At::name, form->GetName().GetString());
    const CQelStringW& description = form->GetDescription();
    if (description.GetLength() > 0) cNvPr->SetString(At::descr, description.GetString());
    if (form->IsHidden()) cNvPr->SetBool(At::hidden, TRUE);
    return true;
}

// An unset mode writes no attribute. A mode without a row in the table gives -1 and is written as
// auto, which BlackWhiteModeFromFile reads as unset, so the number -1 never reaches the file.
void WriteBlackWhiteMode(BlackWhiteMode mode, CSDObject* element)
{
    if (mode == BlackWhiteUnset) return;
    const int value = BlackWhiteModeToFile(mode);
    element->SetEnum(At::bwMode, value < 0 ? ST_BlackWhiteMode::auto_ : value);
}

// Used for the line, fill and effect references, whose idx is a plain number. The font reference
// has an enumerated idx and is written separately in WriteShapeStyle.
void WriteStyleReference(const StyleRef* ref, CSDObject* parent, DWORD type)
{
    if (!ref) return;
    CSDObject* e = parent->SetChild(type);
    if (!e) return;
    e->SetUInt(At::idx, static_cast<ULONG>(ref->idx));
    DrawingColorExport(ref->color, e);
}

// The spPr and style steps every shape-like saver shares; false when the
// spPr (or a style that the shape has) cannot be made.
bool WriteShapeElement(Shape& shape, SaveContext& context, const SaveKind& kind, bool writeGeometry,
                       PictureExportContext* exportContext)
{
    // A kind with 0 here gives null and so ends in false, just like an element that could not be
    // made.
    context.shapeProperties =
        kind.shapeProperties ? context.element->SetChild(kind.shapeProperties) : nullptr;
    if (!context.shapeProperties) return false;
    // A box that drawing fitted to its text as measured here keeps the size
    // the file gave it.
    WriteShapeProperties(shape.GetShapeProperties(), context.shapeProperties, writeGeometry, exportContext,
                         &shape.GetPlacementToSave());
    const Memory::UniquePtr<Style>& style = shape.GetStyle();
    // A shape without a style is complete at this point. From here on a style exists, and not
    // being able to write it counts as a failure.
    if (style.IsEmpty()) return true;
    context.style = kind.style ? context.element->SetChild(kind.style) : nullptr;
    if (!context.style) return false;
    WriteShapeStyle(*style, context.style);
    return true;
}

Shape* AsShapeForm(Form* form)
{
    return ShapeHolder(form).Get();
}

} // namespace

// Each part is written only when the form has it, so a missing child in the file means that
// nothing was set. The steps follow the order in which the DrawingML schema lists the children of
// an spPr, and a new one should go in at its place in that order.
void WriteShapeProperties(const FormShapeProperties& properties, CSDObject* spPr, bool writeGeometry,
                          PictureExportContext* context, const Transformation* placement)
{
    if (!spPr) return;
    WriteBlackWhiteMode(properties.blackWhiteMode, spPr);
    // A placement passed in takes precedence over the one in the properties. The flags tested next
    // are also those of the placement that was chosen.
    const Transformation& written = placement ? *placement : properties.transformation;
    // Flags other than 0 mark a placement that was never set, and no a:xfrm is written for it.
    // Reading the element back then gives Transformation::NewShapeDefault(1), so the form stays
    // unplaced instead of getting a fixed default square.
    if (!written.flags) WriteTransform(written, spPr->SetChild(El::a_xfrm));
    const PathList* paths = properties.geometry.pathList.Get();
    // Geometry without a path is left out even when writeGeometry is set.
    if (writeGeometry && paths && paths->GetCount() > 0) WriteGeometry(spPr, properties.geometry);
    // The fill export gets the spPr itself, as the element to create depends on the kind of brush.
    // The line has one fixed element, a:ln, which is made first and then filled.
    if (!properties.fill.IsEmpty()) DrawingFillExport(*properties.fill, spPr, context);
    if (!properties.line.IsEmpty())
        if (CSDObject* ln = spPr->SetChild(El::a_ln)) DrawingLineExport(ln, *properties.line);
    if (!properties.effects.IsEmpty()) DrawingEffectListExport(spPr, *properties.effects, context);
    if (!properties.scene3D.IsEmpty())
        if (CSDObject* scene = spPr->SetChild(El::a_scene3d))
            DrawingScene3DExport(*properties.scene3D, scene);
    if (!properties.sp3D.IsEmpty())
        if (CSDObject* sp3d = spPr->SetChild(El::a_sp3d)) DrawingSp3DExport(*properties.sp3D, sp3d);
}

// The references go out in the schema's order: line, fill, effect, font. This differs from the
// order in which Style::Create takes them.
void WriteShapeStyle(const Style& style, CSDObject* element)
{
    if (!element) return;
    WriteStyleReference(style.GetLineRef(), element, El::a_lnRef);
    WriteStyleReference(style.GetFillRef(), element, El::a_fillRef);
    WriteStyleReference(style.GetEffectRef(), element, El::a_effectRef);
    const StyleRef* font = style.GetFontRef();
    if (!font) return;
    CSDObject* e = element->SetChild(El::a_fontRef);
    if (!e) return;
    // Any index other than the two tested below is written as major, which matches
    // ReadFontReference, where an unknown idx is read as major.
    int index = ST_FontCollectionIndex::major;
    if (font->idx == kFontRefMinor)
        index = ST_FontCollectionIndex::minor;
    else if (font->idx == kFontRefNone)
        index = ST_FontCollectionIndex::none;
    e->SetEnum(At::idx, index);
    DrawingColorExport(font->color, e);
}

// ---- ShapeSaver ----

ShapeSaver::ShapeSaver(const Memory::SharePtr<Form>& form, bool writeGeometry)
    : m_form(form), m_writeGeometry(writeGeometry)
{}

ShapeSaver::~ShapeSaver() = default;

// The element must be new and of a kind listed in kSaveKinds. The order of the calls is the order
// of the children in the file: non-visual properties, shape properties and style, then what
// WriteContents adds. The last two steps run only when everything before them could be made.
bool ShapeSaver::Save(CSDObject* element, PictureExportContext* exportContext)
{
    Shape* shape = AsShapeForm(m_form.Get());
    const SaveKind* kind = FindSaveKind(element);
    if (!shape || !kind) return false;
    // Spreadsheet shapes are left out, so a form with the flag set loses it when written as an
    // xdr:sp. The element was tested by FindSaveKind, so it is not null here.
    if ((element->GetType() == El::p_sp || element->GetType() == El::zp_glyphora) &&
        shape->GetRecord().useBackgroundFill)
        element->SetBool(At::useBgFill, TRUE);
    SaveContext context;
    context.element = element;
    if (!MakeNonVisual(context, *kind)) return false;
    RunNonVisualSteps(*this, context, &ShapeSaver::WriteShapeProps);
    if (!WriteShapeElement(*shape, context, *kind, m_writeGeometry, exportContext)) return false;
    WriteContents(context);
    Finish(context);
    return true;
}

bool ShapeSaver::WriteDrawingProps(SaveContext& context)
{
    return WriteDrawingPropsOf(m_form.Get(), context);
}

// The text box flag is written only when set. The locks are handed to WriteLocks in both cases.
bool ShapeSaver::WriteShapeProps(SaveContext& context)
{
    Shape* shape = AsShapeForm(m_form.Get());
    if (!shape || !context.kindProps) return false;
    if (shape->GetRecord().textBox) context.kindProps->SetBool(At::txBox, TRUE);
    WriteLocks(*shape, context.kindProps);
    return true;
}

// Does nothing here, like WriteContents and Finish below; derived savers fill these steps. It runs
// only when an element for application properties was made.
bool ShapeSaver::WriteApplicationProps(SaveContext&)
{
    return true;
}

bool ShapeSaver::WriteContents(SaveContext&)
{
    return true;
}

bool ShapeSaver::Finish(SaveContext&)
{
    return true;
}

// ---- ConnectionSaver ----

ConnectionSaver::ConnectionSaver(const Memory::SharePtr<Form>& form) : m_form(form) {}

ConnectionSaver::~ConnectionSaver() = default;

// A connector takes the path of a shape, but its geometry is written in every case and the
// background flag is not looked at.
bool ConnectionSaver::Save(CSDObject* element, PictureExportContext* exportContext)
{
    Connection* connection = ConnectionHolder(m_form.Get()).Get();
    const SaveKind* kind = FindSaveKind(element);
    if (!connection || !kind) return false;
    SaveContext context;
    context.element = element;
    if (!MakeNonVisual(context, *kind)) return false;
    RunNonVisualSteps(*this, context, &ConnectionSaver::WriteConnectorProps);
    if (!WriteShapeElement(*connection, context, *kind, true, exportContext)) return false;
    WriteContents(context);
    Finish(context);
    return true;
}

bool ConnectionSaver::WriteDrawingProps(SaveContext& context)
{
    return WriteDrawingPropsOf(m_form.Get(), context);
}

// Writes the locks first and then the two ends, as the schema orders the children of the
// connector's kind element.
bool ConnectionSaver::WriteConnectorProps(SaveContext& context)
{
    Connection* connection = ConnectionHolder(m_form.Get()).Get();
    if (!connection || !context.kindProps) return false;
    WriteLocks(*connection, context.kindProps);
    const auto writeEnd = [&context](const ConnectionEnd& end, DWORD type) {
        // Form id 0 means that the end is attached to nothing, and no element is written. On
        // loading, the missing element leaves the end at its default.
        if (end.GetFormId() == 0) return;
        CSDObject* e = context.kindProps->SetChild(type);
        if (!e) return;
        e->SetUInt(At::id, static_cast<ULONG>(end.GetFormId()));
        // The cast turns a site index of -1 into 4294967295. ConnectionLoader has an unsigned
        // reading that casts such a number back to -1.
        e->SetUInt(At::idx, static_cast<ULONG>(end.GetSiteIndex()));
    };
    writeEnd(connection->GetStart(), El::a_stCxn);
    writeEnd(connection->GetEnd(), El::a_endCxn);
    return true;
}

bool ConnectionSaver::WriteApplicationProps(SaveContext&)
{
    return true;
}

bool ConnectionSaver::WriteContents(SaveContext&)
{
    return true;
}

bool ConnectionSaver::Finish(SaveContext&)
{
    return true;
}

// ---- PictureSaver ----

PictureSaver::PictureSaver(const Memory::SharePtr<Form>& form) : m_form(form) {}

PictureSaver::~PictureSaver() = default;

// Differs from the shape path in the picture fill, which the schema puts between the non-visual
// and the shape properties. It therefore has to be written before WriteShapeElement.
bool PictureSaver::Save(CSDObject* element, PictureExportContext* exportContext)
{
    Picture* picture = PictureHolder(m_form.Get()).Get();
    const SaveKind* kind = FindSaveKind(element);
    if (!picture || !kind || !kind->pictureFill) return false;
    SaveContext context;
    context.element = element;
    if (!MakeNonVisual(context, *kind)) return false;
    RunNonVisualSteps(*this, context, &PictureSaver::WritePictureProps);
    const Memory::UniquePtr<Brush>& fill = picture->GetImageFill().fill;
    // A picture whose fill is empty or is no image brush is still saved, only without a picture
    // fill. The type test also makes the cast to ImageBrush valid.
    if (!fill.IsEmpty() && fill->GetType() == Brush::kImage) {
        context.pictureFill = element->SetChild(kind->pictureFill);
        if (!context.pictureFill) return false;
        DrawingBlipFillExport(static_cast<const ImageBrush&>(*fill), context.pictureFill, exportContext);
    }
    if (!WriteShapeElement(*picture, context, *kind, true, exportContext)) return false;
    WriteContents(context);
    Finish(context);
    return true;
}

bool PictureSaver::WriteDrawingProps(SaveContext& context)
{
    return WriteDrawingPropsOf(m_form.Get(), context);
}

bool PictureSaver::WritePictureProps(SaveContext& context)
{
    Picture* picture = PictureHolder(m_form.Get()).Get();
    if (!picture || !context.kindProps) return false;
    WriteLocks(*picture, context.kindProps);
    // The attribute is true when absent: a clear flag is written out.
    if (!picture->GetImageFill().scaleToImage) context.kindProps->SetBool(At::preferRelativeResize, FALSE);
    return true;
}

bool PictureSaver::WriteApplicationProps(SaveContext&)
{
    return true;
}

bool PictureSaver::WriteContents(SaveContext&)
{
    return true;
}

bool PictureSaver::Finish(SaveContext&)
{
    return true;
}

// ---- GroupSaver ----

GroupSaver::GroupSaver(const Memory::SharePtr<Form>& form) : m_form(form) {}

GroupSaver::~GroupSaver() = default;

// Groups write their record directly rather than through WriteShapeElement, since they have
// neither geometry, line nor style. The children follow the group properties, in the order the
// group holds them.
bool GroupSaver::Save(CSDObject* element, PictureExportContext* exportContext)
{
    Group* group = GroupHolder(m_form.Get()).Get();
    const SaveKind* kind = FindSaveKind(element);
    if (!group || !kind || !kind->shapeProperties) return false;
    SaveContext context;
    context.element = element;
    if (!MakeNonVisual(context, *kind)) return false;
    RunNonVisualSteps(*this, context, &GroupSaver::WriteGroupProps);
    context.shapeProperties = element->SetChild(kind->shapeProperties);
    if (!context.shapeProperties) return false;
    const GroupRecord& record = group->GetRecord();
    WriteBlackWhiteMode(record.blackWhiteMode, context.shapeProperties);
    // Written without a look at the placement's flags, unlike for shapes: the same element also
    // carries the child frame, which the children's coordinates depend on.
    WriteGroupTransform(record.transformation, record.childFrame,
                        context.shapeProperties->SetChild(El::a_xfrm));
    if (!record.fill.IsEmpty()) DrawingFillExport(*record.fill, context.shapeProperties, exportContext);
    if (!record.effects.IsEmpty())
        DrawingEffectListExport(context.shapeProperties, *record.effects, exportContext);
    for (int i = 0; i < group->GetChildCount(); ++i) {
        Memory::SharePtr<Form> child;
        group->GetChild(child, i);
        // The result is not used, so a child that cannot be saved does not stop its siblings or
        // fail the group.
        if (child.Get()) SaveChild(element, child, exportContext);
    }
    Finish(context);
    return true;
}

bool GroupSaver::WriteDrawingProps(SaveContext& context)
{
    return WriteDrawingPropsOf(m_form.Get(), context);
}

bool GroupSaver::WriteGroupProps(SaveContext& context)
{
    if (!m_form.Get() || !context.kindProps) return false;
    WriteLocks(*m_form, context.kindProps);
    return true;
}

bool GroupSaver::WriteApplicationProps(SaveContext&)
{
    return true;
}

// Every branch makes the child's element and passes it straight to a saver of the right kind. A
// nested group gets a GroupSaver of its own, which comes back here for its children.
bool GroupSaver::SaveChild(CSDObject* group, const Memory::SharePtr<Form>& child,
                           PictureExportContext* context)
{
    if (!group || !child.Get()) return false;
    // The group's own element decides the schema for its children. Under an xdr:grpSp a nested
    // group becomes an xdr:grpSp too, so the choice carries down the whole tree; under any other
    // group the children are p: elements.
    const bool spreadsheet = group->GetType() == El::xdr_grpSp;
    const auto make = [group, spreadsheet](DWORD drawing, DWORD sheet) {
        return group->AddChild(spreadsheet ? sheet : drawing);
    };
    // Connectors and pictures are shapes as well, as both are written through WriteShapeElement.
    // They must be recognised before the plain shape at the end, or they would be written as p:sp
    // and lose their ends or their image.
    if (ConnectionHolder(child.Get()).Get()) {
        ConnectionSaver saver(child);
        return saver.Save(make(El::p_cxnSp, El::xdr_cxnSp), context);
    }
    if (PictureHolder(child.Get()).Get()) {
        PictureSaver saver(child);
        return saver.Save(make(El::p_pic, El::xdr_pic), context);
    }
    if (GroupHolder(child.Get()).Get()) {
        GroupSaver saver(child);
        return saver.Save(make(El::p_grpSp, El::xdr_grpSp), context);
    }
    if (GraphicFrameHolder(child.Get()).Get()) {
        GraphicFrameSaver saver(child);
        return saver.Save(make(El::p_graphicFrame, El::xdr_graphicFrame), context);
    }
    // Whatever matched none of the tests above is tried as a shape. If the form holds no shape,
    // ShapeSaver::Save returns false.
    ShapeSaver saver(child, true);
    return saver.Save(make(El::p_sp, El::xdr_sp), context);
}

bool GroupSaver::Finish(SaveContext&)
{
    return true;
}

// ---- GraphicFrameSaver ----

GraphicFrameSaver::GraphicFrameSaver(const Memory::SharePtr<Form>& form) : m_form(form) {}

GraphicFrameSaver::~GraphicFrameSaver() = default;

// A frame is written around its content, so without content nothing is created and the result is
// false.
bool GraphicFrameSaver::Save(CSDObject* element, PictureExportContext* exportContext)
{
    GraphicFrame* frame = GraphicFrameHolder(m_form.Get()).Get();
    const SaveKind* kind = FindSaveKind(element);
    if (!frame || !kind || !kind->transform) return false;
    const Memory::SharePtr<Form> content = frame->GetGraphic();
    if (!content.Get()) return false;
    SaveContext context;
    context.element = element;
    if (!MakeNonVisual(context, *kind)) return false;
    RunNonVisualSteps(*this, context, &GraphicFrameSaver::WriteFrameProps);
    context.transform = element->SetChild(kind->transform);
    if (!context.transform) return false;
    // The placement comes from the content and not from the frame form, which only wraps it.
    WriteTransform(content->GetTransform(), context.transform);
    const auto* graphic = dynamic_cast<const Graphic*>(content.Get());
    GraphicSaverMap* map = GraphicSaverMap::Instance();
    // The content's uri selects its writer. The result is empty when the content is no Graphic,
    // when there is no map, or when Find has nothing for that uri.
    const Memory::SharePtr<GraphicSaver> saver =
        graphic && map ? map->Find(graphic->GetGraphicDataUri()) : Memory::SharePtr<GraphicSaver>();
    // This test also proves that graphic is not null, which the use of its uri below relies on.
    if (saver.IsEmpty()) return false;
    context.graphic = element->SetChild(El::a_graphic);
    if (!context.graphic) return false;
    CSDObject* data = context.graphic->SetChild(El::a_graphicData);
    if (!data) return true;
    data->SetString(At::uri, graphic->GetGraphicDataUri().GetString());
    // The content's writer fills a:graphicData on its own, and its result becomes the result of
    // the whole save.
    return saver->Save(data, *content, exportContext);
}

bool GraphicFrameSaver::WriteDrawingProps(SaveContext& context)
{
    return WriteDrawingPropsOf(m_form.Get(), context);
}

// Writes only the locks; unlike the kind steps for shapes and pictures it has no flag of its own
// to add.
bool GraphicFrameSaver::WriteFrameProps(SaveContext& context)
{
    if (!m_form.Get() || !context.kindProps) return false;
    WriteLocks(*m_form, context.kindProps);
    return true;
}

bool GraphicFrameSaver::WriteApplicationProps(SaveContext&)
{
    return true;
}

} // namespace Qel::Shape::OOXml
