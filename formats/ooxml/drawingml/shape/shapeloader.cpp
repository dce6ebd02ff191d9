/*
 * Turns DrawingML shape elements into forms. The kKinds table maps an element's type to the types
 * of its children, so one code path serves several schemas. A load puts a new form into m_form,
 * fills it from the shape properties and style, and then runs the non-visual steps, which change
 * the form in m_form and read their input from a LoadContext. That order matters, because these
 * steps may overwrite values that came with the shape properties. LoadChild picks the loader for
 * an element, and GroupLoader comes back to it for its children, so nested groups load
 * recursively.
 */
#include "formats/ooxml/drawingml/shape/shapeloader.h"

#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawinggeometry.h"
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/graphicloader.h"
#include "formats/ooxml/drawingml/shape/presettypes.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/connection.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeproperties.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"

#include <iterator>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;

// The columns follow the fields of ShapeElementKind, and all of them are DWORDs, so two swapped
// entries would still compile. A 0 switches a step off: without a style entry ReadShapeElement
// skips the style, and without a pictureFill entry PictureLoader refuses the element. A locked
// canvas has its own element type but borrows the group children of the a: schema, which lets
// GroupLoader read it unchanged.
constexpr ShapeElementKind kKinds[] = {
    // shapes
    {El::p_sp, El::p_spPr, El::p_style, El::p_nvSpPr, El::p_cNvPr, El::p_cNvSpPr, 0, El::p_txBody},
    {El::zp_glyphora, El::p_spPr, El::p_style, El::p_nvSpPr, El::p_cNvPr, El::p_cNvSpPr, 0, 0},
    {El::xdr_sp, El::xdr_spPr, El::xdr_style, El::xdr_nvSpPr, El::xdr_cNvPr, El::xdr_cNvSpPr, 0,
     El::xdr_txBody},
    // The shapes of clipboard drawings and locked canvases hold their text
    // body in a:txSp.
    {El::a_sp, El::a_spPr, El::a_style, El::a_nvSpPr, El::a_cNvPr, El::a_cNvSpPr, 0, El::a_txSp},
    {El::dsp_sp, El::dsp_spPr, El::dsp_style, El::dsp_nvSpPr, El::dsp_cNvPr, El::dsp_cNvSpPr, 0,
     El::dsp_txBody},
    // connectors
    {El::p_cxnSp, El::p_spPr, El::p_style, El::p_nvCxnSpPr, El::p_cNvPr, El::p_cNvCxnSpPr, 0, 0},
    {El::xdr_cxnSp, El::xdr_spPr, El::xdr_style, El::xdr_nvCxnSpPr, El::xdr_cNvPr, El::xdr_cNvCxnSpPr, 0, 0},
    {El::a_cxnSp, El::a_spPr, El::a_style, El::a_nvCxnSpPr, El::a_cNvPr, El::a_cNvCxnSpPr, 0, 0},
    // pictures
    {El::p_pic, El::p_spPr, El::p_style, El::p_nvPicPr, El::p_cNvPr, El::p_cNvPicPr, El::p_blipFill, 0},
    {El::xdr_pic, El::xdr_spPr, El::xdr_style, El::xdr_nvPicPr, El::xdr_cNvPr, El::xdr_cNvPicPr,
     El::xdr_blipFill, 0},
    {El::a_pic, El::a_spPr, El::a_style, El::a_nvPicPr, El::pic_cNvPr, El::pic_cNvPicPr, El::a_blipFill, 0},
    {El::pic_pic, El::pic_spPr, 0, El::pic_nvPicPr, El::pic_cNvPr, El::pic_cNvPicPr, El::pic_blipFill, 0},
    // groups
    {El::p_grpSp, El::p_grpSpPr, 0, El::p_nvGrpSpPr, El::p_cNvPr, El::p_cNvGrpSpPr, 0, 0},
    {El::xdr_grpSp, El::xdr_grpSpPr, 0, El::xdr_nvGrpSpPr, El::xdr_cNvPr, El::xdr_cNvGrpSpPr, 0, 0},
    {El::a_grpSp, El::a_grpSpPr, 0, El::a_nvGrpSpPr, El::a_cNvPr, El::a_cNvGrpSpPr, 0, 0},
    {El::lc_lockedCanvas, El::a_grpSpPr, 0, El::a_nvGrpSpPr, El::a_cNvPr, El::a_cNvGrpSpPr, 0, 0},
    {El::dsp_grpSp, El::dsp_grpSpPr, 0, El::dsp_nvGrpSpPr, El::dsp_cNvPr, El::dsp_cNvGrpSpPr, 0, 0},
    // graphic frames
    {El::p_graphicFrame, 0, 0, El::p_nvGraphicFramePr, El::p_cNvPr, El::p_cNvGraphicFramePr, 0, 0},
    {El::xdr_graphicFrame, 0, 0, El::xdr_nvGraphicFramePr, El::xdr_cNvPr, El::xdr_cNvGraphicFramePr, 0, 0},
    {El::a_graphicFrame, 0, 0, El::a_nvGraphicFramePr, El::a_cNvPr, El::a_cNvGraphicFramePr, 0, 0},
};

// Serves both directions. The auto row matters for writing only, since BlackWhiteModeFromFile
// answers auto before it looks here.
constexpr ValuePair kBlackWhiteModes[] = {
    {ST_BlackWhiteMode::clr, BlackWhiteColor},
    {ST_BlackWhiteMode::auto_, BlackWhiteAuto},
    {ST_BlackWhiteMode::gray, BlackWhiteGray},
    {ST_BlackWhiteMode::ltGray, BlackWhiteLightGray},
    {ST_BlackWhiteMode::invGray, BlackWhiteInverseGray},
    {ST_BlackWhiteMode::grayWhite, BlackWhiteGrayWhite},
    {ST_BlackWhiteMode::blackGray, BlackWhiteBlackGray},
    {ST_BlackWhiteMode::blackWhite, BlackWhiteBlackWhite},
    {ST_BlackWhiteMode::black, BlackWhiteBlack},
    {ST_BlackWhiteMode::white, BlackWhiteWhite},
    {ST_BlackWhiteMode::hidden, BlackWhiteHidden},
};

// Callers test the result for null. ShapeLoader::Load fetches it a second time after the steps
// that may change the form, so the pointer should not be kept across them.
Shape* AsShape(Form* form)
{
    return ShapeHolder(form).Get();
}

// The program's preset extension of an spPr: the preset geometry of the
// first a:ext of the right uri that holds one; false when there is none.
bool ReadPresetExtension(const CSDObject* spPr, FormShapeProperties& properties)
{
    // The list is optional, and a false result sends ReadShapeProperties on to the standard
    // geometry elements.
    const CSDObject* list = spPr->GetFirstChild(El::a_extLst);
    if (!list) return false;
    // An entry with the right uri but without a zp:qelspPr or without an a:prstGeom inside it does
    // not end the search: the loop goes on to the next a:ext. The first complete entry wins.
    for (const CSDObject* ext : list->GetChildList()) {
        CQelStringW uri;
        if (ext->GetType() != El::a_ext || !ext->GetString(At::uri, &uri) ||
            uri.Compare(kPresetExtensionUri) != 0)
            continue;
        // Both levels are optional, so the second lookup runs only when the first found something.
        const CSDObject* props = ext->GetFirstChild(El::zp_qelspPr);
        const CSDObject* preset = props ? props->GetFirstChild(El::a_prstGeom) : nullptr;
        if (!preset) continue;
        ReadPresetGeometry(preset, properties);
        return true;
    }
    return false;
}

// The steps every loader of a shape-like form shares: the shape properties
// (required) swapped into the shape, then the style. False without shape
// properties.
bool ReadShapeElement(Shape& shape, const CSDObject* element, const ShapeElementKind& kind)
{
    // The shape properties decide whether there is a form at all, so they are checked before the
    // shape is touched. A failure here leaves the shape as CreateForm made it.
    const CSDObject* spPr = element->GetFirstChild(kind.shapeProperties);
    if (!spPr) return false;
    std::unique_ptr<FormShapeProperties> props = ReadShapeProperties(spPr);
    if (!props) return false;
    // The swap hands the shape's default properties to the local object, which frees them on
    // return. It replaces the properties as a whole, so anything written to them earlier would be
    // lost. The loaders therefore read the non-visual properties, which can set a preset type,
    // after this call.
    shape.GetShapeProperties().Swap(*props);
    shape.Changed(0, true);
    // A style element that does not read completely gives an empty style, and the shape still
    // loads.
    if (const CSDObject* style = kind.style ? element->GetFirstChild(kind.style) : nullptr)
        shape.SetStyle(ReadShapeStyle(style));
    return true;
}

} // namespace

// Needs exactly one child, and that child must import as a colour. With no child, or with two, the
// result is null, and ReadShapeStyle then gives no style at all.
std::unique_ptr<StyleRef> ReadMatrixReference(const CSDObject* e)
{
    if (!e || e->GetChildCount() != 1) return nullptr;
    std::unique_ptr<Color> c = DrawingColorImport(e->GetChildAt(0));
    if (!c) return nullptr;
    return StyleRef::Create(static_cast<int32_t>(e->GetUInt(At::idx)), *c);
}

// Unlike a matrix reference, this one may come without a colour. An a:fontRef with idx minor and
// no child gives kFontRefMinor with black, while a first child that does not import as a colour
// gives null.
std::unique_ptr<StyleRef> ReadFontReference(const CSDObject* e)
{
    if (!e) return nullptr;
    // An idx that matches none of the cases keeps this value, so it counts as the major font.
    int32_t index = kFontRefMajor;
    switch (e->GetEnum(At::idx)) {
    case ST_FontCollectionIndex::major:
        index = kFontRefMajor;
        break;
    case ST_FontCollectionIndex::minor:
        index = kFontRefMinor;
        break;
    case ST_FontCollectionIndex::none:
        index = kFontRefNone;
        break;
    default:
        break;
    }
    if (e->GetChildCount() == 0) return StyleRef::Create(index, Color::FromScRgb(0.0f, 0.0f, 0.0f));
    std::unique_ptr<Color> c = DrawingColorImport(e->GetChildAt(0));
    return c ? StyleRef::Create(index, *c) : nullptr;
}

// Accepts null, so callers can pass an element without testing it first. The result points into
// the constant table: it stays valid for the life of the program and must not be freed.
const ShapeElementKind* FindShapeElementKind(const CSDObject* element)
{
    if (!element) return nullptr;
    for (const ShapeElementKind& k : kKinds)
        if (k.element == element->GetType()) return &k;
    return nullptr;
}

// Values missing from the table also come out as BlackWhiteUnset, so a mode that is not known
// never stops a load.
BlackWhiteMode BlackWhiteModeFromFile(int value)
{
    // auto asks for nothing of its own: such a form takes its group's or
    // placeholder's mode.
    if (value == ST_BlackWhiteMode::auto_) return BlackWhiteUnset;
    return static_cast<BlackWhiteMode>(ModelFromFile(kBlackWhiteModes, value, BlackWhiteUnset));
}

// A mode without a row gives -1, which is no position in the file's enumeration. The caller has to
// replace it before writing, as WriteBlackWhiteMode does.
int BlackWhiteModeToFile(BlackWhiteMode mode)
{
    return FileFromModel(kBlackWhiteModes, mode, -1);
}

// The context's nonVisual must not be null, which the loaders ensure by making a context only
// after they found that element. A missing cNvPr still counts as success, because
// ReadDrawingPropsInto ignores null.
bool ReadDrawingPropsOf(const LoadContext& context, Form* form, bool withType)
{
    const ShapeElementKind* kind = FindShapeElementKind(context.element);
    if (!kind || !form) return false;
    ReadDrawingPropsInto(context.nonVisual->GetFirstChild(kind->drawingProps), *form, withType);
    return true;
}

// Has the same need for a nonVisual that is not null. The kind steps use the result for flags and
// locks and return false when it is null.
const CSDObject* FindKindProps(const LoadContext& context)
{
    const ShapeElementKind* kind = FindShapeElementKind(context.element);
    return kind ? context.nonVisual->GetFirstChild(kind->kindProps) : nullptr;
}

// The ranges include both ends. So 803 and 815 are flat, but 802 lies between two listed entries
// and keeps its 3-D values, and so does 606, just below the single entry 607. A new flat preset
// has to be added here by its number.
bool IsNo3DPreset(int presetId)
{
    return presetId == 0 || (presetId >= 100 && presetId <= 109) || presetId == 325 || presetId == 326 ||
           (presetId >= 341 && presetId <= 348) || presetId == 607 || presetId == 800 || presetId == 801 ||
           (presetId >= 803 && presetId <= 815);
}

// Takes null as well and then returns the default properties. Each part is independent: one that
// is absent or does not import leaves its member as it was, and the rest is still read.
std::unique_ptr<FormShapeProperties> ReadShapeProperties(const CSDObject* spPr)
{
    auto props = std::make_unique<FormShapeProperties>();
    props->transformation = Transformation::NewShapeDefault(1);
    if (!spPr) return props;
    int mode = 0;
    // The attribute is looked at only when present, so a missing bwMode leaves the default mode in
    // place.
    if (spPr->GetEnum(At::bwMode, &mode)) props->blackWhiteMode = BlackWhiteModeFromFile(mode);
    // The extension replaces the standard geometry, so neither a:prstGeom nor a:custGeom is read
    // once it was found. Without it both are tried, and the custom geometry is applied last, on
    // top of whatever the preset set.
    if (!ReadPresetExtension(spPr, *props)) {
        if (const CSDObject* preset = spPr->GetFirstChild(El::a_prstGeom)) ReadPresetGeometry(preset, *props);
        if (const CSDObject* custom = spPr->GetFirstChild(El::a_custGeom))
            ReadCustomGeometry(custom, props->geometry);
    }
    // The catalog's placement of a preset is not used.
    std::unique_ptr<Transformation> placement = ReadTransform(spPr->GetFirstChild(El::a_xfrm));
    // This must follow the geometry step, since ReadPresetGeometry gets the whole properties
    // object and may set a placement in it. The assignment overwrites that in both cases, with the
    // file's a:xfrm or with the default.
    props->transformation = placement ? *placement : Transformation::NewShapeDefault(1);
    // The first fill element decides. If it does not import, the fill stays empty and later fill
    // elements are not tried, because the break is outside the inner test.
    for (const CSDObject* child : spPr->GetChildList()) {
        if (!IsFillElement(child)) continue;
        if (std::unique_ptr<Brush> fill = DrawingFillImport(child))
            props->fill = Memory::UniquePtr<Brush>::Adopt(std::move(fill));
        break;
    }
    if (const CSDObject* ln = spPr->GetFirstChild(El::a_ln))
        if (std::unique_ptr<Pen> line = DrawingLineImport(ln))
            props->line = Memory::UniquePtr<Pen>::Adopt(std::move(line));
    if (const CSDObject* list = spPr->GetFirstChild(El::a_effectLst))
        if (std::unique_ptr<Effects> effects = DrawingEffectListImport(list))
            props->effects = Memory::UniquePtr<Effects>::Adopt(std::move(effects));
    // The 3-D parts are read for any preset here. ShapeLoader::Load takes them away again from
    // flat presets, once the final preset type is known.
    if (std::unique_ptr<Scene3D> scene = DrawingScene3DImport(spPr->GetFirstChild(El::a_scene3d)))
        props->scene3D = Memory::UniquePtr<Scene3D>::Adopt(std::move(scene));
    if (std::unique_ptr<Sp3D> shape3D = DrawingSp3DImport(spPr->GetFirstChild(El::a_sp3d)))
        props->sp3D = Memory::UniquePtr<Sp3D>::Adopt(std::move(shape3D));
    return props;
}

Memory::UniquePtr<Style> ReadShapeStyle(const CSDObject* style)
{
    if (!style) return {};
    std::unique_ptr<StyleRef> fill = ReadMatrixReference(style->GetFirstChild(El::a_fillRef));
    std::unique_ptr<StyleRef> line = ReadMatrixReference(style->GetFirstChild(El::a_lnRef));
    std::unique_ptr<StyleRef> effect = ReadMatrixReference(style->GetFirstChild(El::a_effectRef));
    std::unique_ptr<StyleRef> font = ReadFontReference(style->GetFirstChild(El::a_fontRef));
    // The references are used together or not at all. A style with three good references and an
    // a:effectRef that fails gives an empty result.
    if (!fill || !line || !effect || !font) return {};
    // The four arguments have the same type, so the compiler would not notice a wrong order.
    // Create takes the fill before the line, while the file lists a:lnRef first.
    return Memory::UniquePtr<Style>::Adopt(
        Style::Create(std::move(fill), std::move(line), std::move(effect), std::move(font)));
}

// Works on any form, but the preset type applies only to forms that hold a shape. GroupLoader
// passes false for withType, and the shape, connector and picture loaders pass true.
void ReadDrawingPropsInto(const CSDObject* cNvPr, Form& form, bool withType)
{
    if (!cNvPr) return;
    form.SetId(cNvPr->GetUInt(At::id));
    form.SetDescription(cNvPr->GetString(At::descr));
    form.SetName(cNvPr->GetString(At::name));
    form.SetHidden(cNvPr->GetBool(At::hidden) != FALSE);
    int type = 0;
    // An element without the zp:prst attribute keeps the preset type that came from the shape
    // properties.
    if (!withType || !cNvPr->GetEnum(At::zp_prst, &type)) return;
    if (Shape* shape = AsShape(&form))
        shape->GetShapeProperties().geometry.presetType = PresetIdFromShapeType(type);
}

// The loader dies with its case block, but the form survives, because the returned pointer shares
// it with the loader's m_form. Elements that are not forms, such as the property children of a
// group, end in the default case and give an empty pointer, so callers can pass every child
// without sorting them first.
Memory::SharePtr<Form> LoadChild(const CSDObject* child)
{
    if (!child) return {};
    switch (child->GetType()) {
    case El::p_sp:
    case El::a_sp:
    case El::xdr_sp:
    case El::zp_glyphora: {
        ShapeLoader loader;
        return loader.Load(child);
    }
    case El::p_cxnSp:
    case El::a_cxnSp:
    case El::xdr_cxnSp: {
        ConnectionLoader loader;
        return loader.Load(child);
    }
    case El::p_grpSp:
    case El::a_grpSp:
    case El::xdr_grpSp:
    // A locked canvas becomes an ordinary group; the form does not record which element it came
    // from.
    case El::lc_lockedCanvas: {
        GroupLoader loader;
        return loader.Load(child);
    }
    case El::p_pic:
    case El::a_pic:
    case El::xdr_pic:
    case El::pic_pic: {
        PictureLoader loader;
        return loader.Load(child);
    }
    case El::p_graphicFrame:
    case El::a_graphicFrame:
    case El::xdr_graphicFrame: {
        GraphicFrameLoader loader;
        return loader.Load(child);
    }
    default:
        return {};
    }
}

// ---- ShapeLoader ----

ShapeLoader::~ShapeLoader() = default;

// The element is not used here but is passed for overrides that choose a form by it. An override
// must return a form that AsShape accepts, or Load gives up.
std::unique_ptr<Form> ShapeLoader::CreateForm(const CSDObject*)
{
    return Shape::Create({}, {}, {}, {}, {});
}

// Results of the single steps are not looked at, so a step that returns false does not fail the
// load. After a failed load m_form still holds the unfinished form: only the returned pointer
// tells whether the load worked, not GetForm.
Memory::SharePtr<Form> ShapeLoader::Load(const CSDObject* element)
{
    m_form = Memory::SharePtr<Form>::Adopt(CreateForm(element));
    Shape* shape = AsShape(m_form.Get());
    const ShapeElementKind* kind = FindShapeElementKind(element);
    if (!shape || !kind) return {};
    // Only the elements that carry useBgFill set the flag: a shape of another
    // kind written back as a p:sp must not take the slide's background.
    const DWORD type = element->GetType();
    if (type == El::p_sp || type == El::dsp_sp || type == El::zp_glyphora)
        shape->GetRecord().useBackgroundFill = element->GetBool(At::useBgFill) != FALSE;
    // Comes before the non-visual steps, so that a preset type from zp:prst overrides the one from
    // the spPr and is not swapped away.
    if (!ReadShapeElement(*shape, element, *kind)) return {};
    if (const CSDObject* nv = element->GetFirstChild(kind->nonVisual)) {
        const LoadContext context{element, nv};
        ReadDrawingProps(context);
        ReadShapeProps(context);
        ReadApplicationProps(context);
    }
    // Runs even when the element has no non-visual properties, and so does Finish after it.
    // Overrides cannot rely on the earlier steps having been called.
    ReadContents(element);
    Finish(element);
    // The non-visual properties may have replaced the form's library shape
    // (a slide image placeholder gets its picture content): look it up again.
    shape = AsShape(m_form.Get());
    // The test needs the final preset type, which ReadDrawingProps may have changed, so it comes
    // last. With preset 105, for example, both 3-D parts are cleared even if the file had them.
    if (shape && IsNo3DPreset(shape->GetShapeProperties().geometry.presetType)) {
        shape->SetScene3D({});
        shape->SetSp3D({});
    }
    return m_form;
}

bool ShapeLoader::ReadDrawingProps(const LoadContext& context)
{
    return ReadDrawingPropsOf(context, m_form.Get(), true);
}

// Returns false when the form holds no shape or the element has no kind element, and the flag and
// locks then keep their defaults.
bool ShapeLoader::ReadShapeProps(const LoadContext& context)
{
    Shape* shape = AsShape(m_form.Get());
    const CSDObject* props = FindKindProps(context);
    if (!shape || !props) return false;
    shape->GetRecord().textBox = props->GetBool(At::txBox) != FALSE;
    if (const CSDObject* locks = props->GetFirstChild(El::a_spLocks)) ReadLocks(locks, *shape);
    return true;
}

// This step and the two after it are empty places for derived loaders, and Load calls them in a
// fixed order: application properties, contents, finish.
bool ShapeLoader::ReadApplicationProps(const LoadContext&)
{
    return true;
}

bool ShapeLoader::ReadContents(const CSDObject*)
{
    return true;
}

bool ShapeLoader::Finish(const CSDObject*)
{
    return true;
}

// ---- ConnectionLoader ----

ConnectionLoader::~ConnectionLoader() = default;

// A connector is loaded through the same shape steps, so the new form must also be reachable
// through AsShape.
std::unique_ptr<Form> ConnectionLoader::CreateForm(const CSDObject*)
{
    return Connection::Create();
}

// Follows the path of ShapeLoader::Load without the background flag, the contents and finish
// steps, and the clearing of 3-D values for flat presets.
Memory::SharePtr<Form> ConnectionLoader::Load(const CSDObject* element)
{
    m_form = Memory::SharePtr<Form>::Adopt(CreateForm(element));
    Shape* shape = AsShape(m_form.Get());
    const ShapeElementKind* kind = FindShapeElementKind(element);
    if (!shape || !kind) return {};
    if (!ReadShapeElement(*shape, element, *kind)) return {};
    if (const CSDObject* nv = element->GetFirstChild(kind->nonVisual)) {
        const LoadContext context{element, nv};
        ReadDrawingProps(context);
        ReadConnectorProps(context);
        ReadApplicationProps(context);
    }
    return m_form;
}

bool ConnectionLoader::ReadDrawingProps(const LoadContext& context)
{
    return ReadDrawingPropsOf(context, m_form.Get(), true);
}

bool ConnectionLoader::ReadConnectorProps(const LoadContext& context)
{
    const CSDObject* props = FindKindProps(context);
    if (!props || !m_form.Get()) return false;
    if (const CSDObject* locks = props->GetFirstChild(El::a_cxnSpLocks)) ReadLocks(locks, *m_form);
    // The ends: the form id and site index; an index of -1 leaves an end
    // unattached. The forms are bound once the whole tree is read.
    if (Connection* connection = ConnectionHolder(m_form.Get()).Get()) {
        // A missing end element leaves that end as Connection::Create made it. The empty third
        // argument stands for the form itself, which may not be loaded yet at this point.
        const auto readEnd = [](const CSDObject* e, ConnectionEnd& end) {
            if (!e) return;
            LONG index = 0;
            // If the index cannot be had as a signed number, it is read unsigned and cast. An
            // index of 4294967295 thus becomes -1, the value of an unattached end.
            if (!e->GetInt(At::idx, &index)) index = static_cast<LONG>(e->GetUInt(At::idx));
            end.Set(static_cast<int32_t>(e->GetUInt(At::id)), index, {});
        };
        readEnd(props->GetFirstChild(El::a_stCxn), connection->GetStart());
        readEnd(props->GetFirstChild(El::a_endCxn), connection->GetEnd());
    }
    return true;
}

bool ConnectionLoader::ReadApplicationProps(const LoadContext&)
{
    return true;
}

// ---- GroupLoader ----

GroupLoader::~GroupLoader() = default;

std::unique_ptr<Form> GroupLoader::CreateForm(const CSDObject*)
{
    return Group::CreateGroup();
}

// Groups do not go through ReadShapeElement: their values live in a GroupRecord, and they have no
// style. The element of the group properties is still required, and without it the whole group
// with its children is dropped.
Memory::SharePtr<Form> GroupLoader::Load(const CSDObject* element)
{
    m_form = Memory::SharePtr<Form>::Adopt(CreateForm(element));
    Group* group = GroupHolder(m_form.Get()).Get();
    const ShapeElementKind* kind = FindShapeElementKind(element);
    if (!group || !kind) return {};
    const CSDObject* grpSpPr = element->GetFirstChild(kind->shapeProperties);
    if (!grpSpPr) return {};
    GroupRecord& record = group->GetRecord();
    int mode = 0;
    if (grpSpPr->GetEnum(At::bwMode, &mode)) record.blackWhiteMode = BlackWhiteModeFromFile(mode);
    // One a:xfrm carries two things, the group's own placement and the frame in which the
    // children's coordinates are given. Without the element both keep the defaults of the new
    // group.
    if (const CSDObject* xfrm = grpSpPr->GetFirstChild(El::a_xfrm)) {
        if (std::unique_ptr<Transformation> t = ReadGroupTransform(xfrm)) record.transformation = *t;
        ReadChildFrame(xfrm, record.childFrame);
    }
    if (const CSDObject* fill = FindFillChild(grpSpPr))
        if (std::unique_ptr<Brush> brush = DrawingFillImport(fill))
            record.fill = Memory::UniquePtr<Brush>::Adopt(std::move(brush));
    if (const CSDObject* list = grpSpPr->GetFirstChild(El::a_effectLst))
        if (std::unique_ptr<Effects> effects = DrawingEffectListImport(list))
            record.effects = Memory::UniquePtr<Effects>::Adopt(std::move(effects));
    if (const CSDObject* nv = element->GetFirstChild(kind->nonVisual)) {
        const LoadContext context{element, nv};
        ReadDrawingProps(context);
        ReadGroupProps(context);
        ReadApplicationProps(context);
    }
    // Children are taken as the file has them, a child locked against
    // grouping included.
    for (const CSDObject* child : element->GetChildList()) {
        // Calls the virtual member, so a derived group loader can make its own kinds of children.
        // A child that fails is left out, and the others keep their order.
        Memory::SharePtr<Form> form = LoadChild(child);
        if (form.IsEmpty()) continue;
        // The ids stay as read, because connectors name the forms at their ends by id. New ids
        // here would break those links.
        record.children.Append(IdPolicy::Keep, form);
        form->SetOwner(group);
    }
    // Reported once, after the last child is in, rather than for each child.
    group->Changed(0, true);
    return m_form;
}

bool GroupLoader::ReadDrawingProps(const LoadContext& context)
{
    return ReadDrawingPropsOf(context, m_form.Get(), false);
}

bool GroupLoader::ReadGroupProps(const LoadContext& context)
{
    const CSDObject* props = FindKindProps(context);
    if (!props || !m_form.Get()) return false;
    if (const CSDObject* locks = props->GetFirstChild(El::a_grpSpLocks)) ReadLocks(locks, *m_form);
    return true;
}

bool GroupLoader::ReadApplicationProps(const LoadContext&)
{
    return true;
}

Memory::SharePtr<Form> GroupLoader::LoadChild(const CSDObject* child)
{
    // The qualification is needed: a plain LoadChild would find this member again and recurse
    // without end.
    return OOXml::LoadChild(child);
}

// ---- PictureLoader ----

PictureLoader::~PictureLoader() = default;

// The empty image brush is only a start value. Load replaces it with the brush from the file
// before it returns the picture.
std::unique_ptr<Form> PictureLoader::CreateForm(const CSDObject*)
{
    return Picture::CreatePicture(ImageBrush::Create(), false);
}

// The picture fill is checked before anything else is read. An element without one, or one whose
// fill imports as some other kind of brush, gives no form.
Memory::SharePtr<Form> PictureLoader::Load(const CSDObject* element)
{
    m_form = Memory::SharePtr<Form>::Adopt(CreateForm(element));
    const ShapeElementKind* kind = FindShapeElementKind(element);
    if (!kind || !kind->pictureFill) return {};
    const CSDObject* blipFill = element->GetFirstChild(kind->pictureFill);
    std::unique_ptr<Brush> brush = blipFill ? DrawingFillImport(blipFill) : nullptr;
    if (!brush || brush->GetType() != Brush::kImage) return {};
    // A picture that cannot be decoded is kept with its bytes: it draws as
    // the missing-picture placeholder.
    Picture* picture = PictureHolder(m_form.Get()).Get();
    if (!picture) return {};
    picture->GetImageFill().fill = Memory::UniquePtr<Brush>::Adopt(std::move(brush));
    if (!ReadShapeElement(*picture, element, *kind)) return {};
    if (const CSDObject* nv = element->GetFirstChild(kind->nonVisual)) {
        const LoadContext context{element, nv};
        ReadDrawingProps(context);
        ReadPictureProps(context);
        ReadApplicationProps(context);
    }
    return m_form;
}

bool PictureLoader::ReadDrawingProps(const LoadContext& context)
{
    return ReadDrawingPropsOf(context, m_form.Get(), true);
}

bool PictureLoader::ReadPictureProps(const LoadContext& context)
{
    Picture* picture = PictureHolder(m_form.Get()).Get();
    const CSDObject* props = FindKindProps(context);
    if (!picture || !props) return false;
    if (const CSDObject* locks = props->GetFirstChild(El::a_picLocks)) ReadLocks(locks, *picture);
    // Read from the kind element, so a picture without it keeps the flag that CreatePicture gave
    // it.
    picture->GetImageFill().scaleToImage = props->GetBool(At::preferRelativeResize) != FALSE;
    return true;
}

bool PictureLoader::ReadApplicationProps(const LoadContext&)
{
    return true;
}

} // namespace Qel::Shape::OOXml
