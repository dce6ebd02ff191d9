/*
 * Converts a DrawingML theme element into a Theme and back. ThemeLoader::Load hands the colour,
 * font and format schemes to their import functions, reads the object defaults, and gathers the
 * markup the model does not take in one KeptElements object stored on the theme. ThemeSaver::Save
 * runs the matching exports, then writes that markup back. Format scheme entries are known by
 * their 1-based position in a list, so both directions preserve gaps. Save must export the format
 * scheme before it drops added effect defaults, because that step walks the elements just written.
 */
#include "formats/ooxml/drawingml/shape/themeloader.h"

#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/shape/shapesaver.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/form.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <iterator>

namespace Qel::Shape::OOXml {

using namespace OOXML;

namespace {

// The slots of a colour scheme in file order; the position is the scheme
// colour index.
constexpr DWORD kColorSlots[] = {El::a_dk1,     El::a_lt1,     El::a_dk2,     El::a_lt2,
                                 El::a_accent1, El::a_accent2, El::a_accent3, El::a_accent4,
                                 El::a_accent5, El::a_accent6, El::a_hlink,   El::a_folHlink};

// Turns a slot element type into its scheme index by its position in the table: a:accent1 is the
// fifth entry, so it gives 4. Any type outside the table gives -1, which the import uses to skip
// the child. Reordering the table would change the index of stored colours.
int ColorSlotIndex(DWORD type)
{
    const auto found = std::find(std::begin(kColorSlots), std::end(kColorSlots), type);
    return found == std::end(kColorSlots) ? -1 : static_cast<int>(found - std::begin(kColorSlots));
}

// Builds a theme font from a latin, ea, cs element. The two numeric attributes are narrowed to 8
// bits, so a negative charset such as -122 wraps to 134 (256 - 122).
std::unique_ptr<ThemeFont> ReadTextFont(const CSDObject* e)
{
    auto font = ThemeFont::Create(e->GetString(At::typeface), static_cast<uint8_t>(e->GetInt(At::charset)),
                                  static_cast<uint8_t>(e->GetInt(At::pitchFamily)));
    CQelStringW panose;
    // The flag records that the attribute was read, so that WriteTextFont can leave panose out for
    // a font that came without one.
    if (e->GetString(At::panose, &panose)) {
        font->hasPanose = true;
        font->panose = panose;
    }
    return font;
}

// Accepts a null element because DrawingFontCollectionExport passes the results of SetChild
// straight in, and a null font because a collection may lack one of its three.
void WriteTextFont(const ThemeFont* font, CSDObject* e)
{
    if (!e) return;
    if (!font) {
        // A collection copied from one that lacked the font: the element is
        // required, so it is written with an empty typeface.
        e->SetString(At::typeface, u"");
        return;
    }
    e->SetString(At::typeface, font->typeface.GetString());
    if (font->hasPanose) e->SetString(At::panose, font->panose.GetString());
    e->SetInt(At::pitchFamily, font->pitchFamily);
    e->SetInt(At::charset, font->charset);
}

// The default property of an spDef, lnDef or txDef.
void ReadDefaultProperty(ThemeLoader& loader, DefaultProperty& property, const CSDObject* e)
{
    // Each part is set only when its importer returns an object, so a property keeps no fill, line
    // or effects from a child that is absent or could not be read.
    if (const CSDObject* spPr = e->GetFirstChild(El::a_spPr)) {
        if (const CSDObject* fill = FindFillChild(spPr))
            if (std::unique_ptr<Brush> brush = DrawingFillImport(fill))
                property.SetFill(Memory::UniquePtr<Brush>::Adopt(std::move(brush)));
        if (const CSDObject* ln = spPr->GetFirstChild(El::a_ln))
            if (std::unique_ptr<Pen> pen = DrawingLineImport(ln))
                property.SetLine(Memory::UniquePtr<Pen>::Adopt(std::move(pen)));
        if (const CSDObject* list = spPr->GetFirstChild(El::a_effectLst))
            if (std::unique_ptr<Effects> effects = DrawingEffectListImport(list))
                property.SetEffects(Memory::UniquePtr<Effects>::Adopt(std::move(effects)));
        // Unlike the fill, line and effects above, the child is not tested first: a missing
        // scene3d or sp3d reaches the importer as null, which must answer with a null result.
        if (std::unique_ptr<Scene3D> scene = DrawingScene3DImport(spPr->GetFirstChild(El::a_scene3d)))
            property.SetScene3D(Memory::UniquePtr<Scene3D>::Adopt(std::move(scene)));
        if (std::unique_ptr<Sp3D> shape3D = DrawingSp3DImport(spPr->GetFirstChild(El::a_sp3d)))
            property.SetSp3D(Memory::UniquePtr<Sp3D>::Adopt(std::move(shape3D)));
        // The placement and geometry new forms do not take go out as they came.
        auto kept = std::make_unique<KeptElements>();
        // These types are the ones the reads above do not consume. A type that is both read into
        // the property and listed here would be written from two sources by WriteDefaultProperty.
        kept->KeepChildren(spPr, {El::a_xfrm, El::a_custGeom, El::a_prstGeom, El::a_extLst});
        property.SetKeptMarkup(KeptElements::Share(std::move(kept), spPr->GetPart()));
    }
    if (const CSDObject* style = e->GetFirstChild(El::a_style)) property.SetStyle(ReadShapeStyle(style));
    if (const CSDObject* body = e->GetFirstChild(El::a_bodyPr)) loader.ReadBodyProperties(property, body);
    if (const CSDObject* list = e->GetFirstChild(El::a_lstStyle)) loader.ReadListStyle(property, list);
}

// Returns null when the element has none of the three definitions. Load relies on that to tell
// defaults it can model from an element it has to keep as markup.
std::unique_ptr<ObjectDefaults> ReadObjectDefaults(ThemeLoader& loader, const CSDObject* e)
{
    auto defaults = ObjectDefaults::Create();
    bool any = false;
    // Reads one kind of definition and stores it through the setter passed as a member pointer, so
    // the three kinds share the same steps.
    const auto read = [&](DWORD type, void (ObjectDefaults::*set)(const ObjectDefaults::SetPtr&)) {
        // The loader makes the property, so its concrete type is the loader's choice. If the
        // loader returns null, that definition is skipped.
        std::unique_ptr<DefaultProperty> property = loader.CreateDefaultProperty();
        const CSDObject* child = e->GetFirstChild(type);
        if (!child || !property) return;
        ReadDefaultProperty(loader, *property, child);
        ((*defaults).*set)(ObjectDefaults::SetPtr::Adopt(std::move(property)));
        // Presence counts, not content: an empty spDef still makes the result non-null, and Load
        // then does not keep the raw objectDefaults element.
        any = true;
    };
    read(El::a_lnDef, &ObjectDefaults::SetLineDefaults);
    read(El::a_spDef, &ObjectDefaults::SetShapeDefaults);
    read(El::a_txDef, &ObjectDefaults::SetTextDefaults);
    return any ? std::move(defaults) : nullptr;
}

// Mirror of ReadDefaultProperty. The children are made in schema order: spPr, bodyPr, lstStyle,
// style.
void WriteDefaultProperty(ThemeSaver& saver, const DefaultProperty& property, CSDObject* e,
                          PictureExportContext* context)
{
    if (CSDObject* spPr = e->SetChild(El::a_spPr)) {
        // The handle is held in a local of the if statement, so it lasts for the whole export
        // call. The same pattern is used for the parts below.
        if (const Memory::UniquePtr<Brush> fill = property.GetFill(); !fill.IsEmpty())
            DrawingFillExport(*fill, spPr, context);
        if (const Memory::UniquePtr<Pen> line = property.GetLine(); !line.IsEmpty())
            if (CSDObject* ln = spPr->SetChild(El::a_ln)) DrawingLineExport(ln, *line);
        if (const Memory::UniquePtr<Effects> effects = property.GetEffects(); !effects.IsEmpty())
            DrawingEffectListExport(spPr, *effects, context);
        if (const Memory::UniquePtr<Scene3D> scene = property.GetScene3D(); !scene.IsEmpty())
            if (CSDObject* s = spPr->SetChild(El::a_scene3d)) DrawingScene3DExport(*scene, s);
        if (const Memory::UniquePtr<Sp3D> shape3D = property.GetSp3D(); !shape3D.IsEmpty())
            if (CSDObject* s = spPr->SetChild(El::a_sp3d)) DrawingSp3DExport(*shape3D, s);
        WriteKeptElements(property.GetKeptMarkup(), spPr);
    }
    // The schema requires bodyPr and lstStyle in a definition, so both elements are created even
    // when the saver's methods add nothing to them. The style is optional and is written only when
    // the property has one.
    if (CSDObject* body = e->SetChild(El::a_bodyPr)) saver.WriteBodyProperties(body, property);
    if (CSDObject* list = e->SetChild(El::a_lstStyle)) saver.WriteListStyle(list, property);
    if (const Memory::UniquePtr<Style> style = property.GetStyle(); !style.IsEmpty())
        WriteShapeStyle(*style, e->SetChild(El::a_style));
}

// The highest index of a style list (0 when empty).
template <class Map>
int32_t LastIndex(const Map& map)
{
    // Relies on the map being ordered by key, so that its last entry has the highest index. Keys
    // {1, 3} give 3. A highest key below 1 gives 0, which keeps the export loops, starting at 1,
    // from running.
    return map.empty() ? 0 : std::max<int32_t>(0, map.rbegin()->first);
}

// Writes one child for each position from 1 to the highest index, because a style reference picks
// a fill by its position. With fills at 1 and 3 the list becomes fill, noFill, fill; skipping the
// gap would turn fill 3 into fill 2.
void WriteFillList(const FormatScheme::BrushMap& fills, CSDObject* list, PictureExportContext* context)
{
    if (!list) return;
    for (int32_t i = 1; i <= LastIndex(fills); ++i) {
        const auto found = fills.find(i);
        if (found != fills.end() && !found->second.IsEmpty())
            DrawingFillExport(*found->second, list, context);
        else
            list->AddChild(El::a_noFill);
    }
}

} // namespace

// ---- colour, font and format schemes ----

std::unique_ptr<ColorScheme> DrawingColorSchemeImport(const CSDObject* e)
{
    // An element without children gives null, while one whose children hold no readable colour
    // gives a named scheme with no slots set.
    if (!e || e->GetChildCount() == 0) return nullptr;
    auto scheme = std::make_unique<ColorScheme>();
    scheme->SetName(e->GetString(At::name));
    for (const CSDObject* slot : e->GetChildList()) {
        const int index = ColorSlotIndex(slot->GetType());
        // A slot without a readable colour is left out.
        if (index < 0) continue;
        // The colour is taken from the first child of the slot. An empty slot passes whatever
        // GetChildAt returns for it, so a null result here means no colour and leaves the slot
        // unset.
        if (std::unique_ptr<Color> color = DrawingColorImport(slot->GetChildAt(0)))
            scheme->Set(index, *color);
    }
    return scheme;
}

void DrawingColorSchemeExport(const ColorScheme& scheme, CSDObject* e)
{
    if (!e) return;
    e->SetString(At::name, scheme.GetName().GetString());
    // Walks the table rather than the scheme, so the slots come out in schema order whatever order
    // they were set in. Slots that were not set are passed over, which keeps them distinct from a
    // slot with a colour.
    for (int index = 0; index < static_cast<int>(std::size(kColorSlots)); ++index) {
        if (!scheme.Has(index)) continue;
        CSDObject* slot = e->SetChild(kColorSlots[index]);
        if (!slot) return;
        DrawingColorExport(scheme.Get(index), slot);
    }
}

// Needs at least one of latin, ea and cs. With none of them the result is null, even if the
// element lists script fonts.
std::unique_ptr<FontCollection> DrawingFontCollectionImport(const CSDObject* e)
{
    if (!e) return nullptr;
    const CSDObject* latin = e->GetFirstChild(El::a_latin);
    const CSDObject* eastAsian = e->GetFirstChild(El::a_ea);
    const CSDObject* complexScript = e->GetFirstChild(El::a_cs);
    if (!latin && !eastAsian && !complexScript) return nullptr;
    // A collection that leaves out one of the three keeps the others (the
    // missing one is written back with an empty typeface).
    const auto read = [](const CSDObject* font) { return font ? ReadTextFont(font) : nullptr; };
    // A null argument stands for a font the file left out. WriteTextFont later meets the same null
    // and writes the required element for it.
    auto collection = FontCollection::Create(read(latin), read(eastAsian), read(complexScript));
    CSDObjectList fonts;
    e->GetChildren(El::a_font, fonts);
    for (const CSDObject* font : fonts)
        collection->AddScriptFont(Memory::SharePtr<ScriptFont>::Adopt(
            ScriptFont::Create(font->GetString(At::script), font->GetString(At::typeface))));
    return collection;
}

void DrawingFontCollectionExport(const FontCollection& collection, CSDObject* e)
{
    if (!e) return;
    WriteTextFont(collection.GetLatin(), e->SetChild(El::a_latin));
    WriteTextFont(collection.GetEastAsian(), e->SetChild(El::a_ea));
    WriteTextFont(collection.GetComplexScript(), e->SetChild(El::a_cs));
    // The script fonts follow latin, ea and cs, as the schema orders them, and keep the sequence
    // of the collection. AddChild is used because a:font repeats, whereas the three fonts above
    // occur once.
    for (const Memory::SharePtr<ScriptFont>& font : collection.GetScriptFonts()) {
        CSDObject* f = font.Get() ? e->AddChild(El::a_font) : nullptr;
        if (!f) continue;
        f->SetString(At::script, font->script.GetString());
        f->SetString(At::typeface, font->typeface.GetString());
    }
}

// Both the major and the minor font element are required; if either is missing the whole scheme is
// null, and the name is not read.
std::unique_ptr<FontScheme> DrawingFontSchemeImport(const CSDObject* e)
{
    const CSDObject* major = e ? e->GetFirstChild(El::a_majorFont) : nullptr;
    const CSDObject* minor = e ? e->GetFirstChild(El::a_minorFont) : nullptr;
    if (!major || !minor) return nullptr;
    auto scheme = FontScheme::Create(DrawingFontCollectionImport(major), DrawingFontCollectionImport(minor));
    // The element cannot be null here, since major and minor are looked up only when it exists.
    scheme->SetName(e->GetString(At::name));
    return scheme;
}

void DrawingFontSchemeExport(const FontScheme& scheme, CSDObject* e)
{
    if (!e) return;
    e->SetString(At::name, scheme.GetName().GetString());
    DrawingFontCollectionExport(*scheme.GetMajorFont(), e->SetChild(El::a_majorFont));
    DrawingFontCollectionExport(*scheme.GetMinorFont(), e->SetChild(El::a_minorFont));
}

// Differs from the colour and font imports: a null element gives an empty scheme, not null. Each
// list is read by position, and the order of the lists among themselves does not matter.
std::unique_ptr<FormatScheme> DrawingFormatSchemeImport(const CSDObject* e)
{
    auto scheme = FormatScheme::Create();
    if (!e) return scheme;
    scheme->SetName(e->GetString(At::name));
    for (const CSDObject* list : e->GetChildList()) {
        // Starts again for each list and is raised before an entry is examined, so the first entry
        // has index 1.
        int32_t index = 0;
        switch (list->GetType()) {
        case El::a_fillStyleLst:
        case El::a_bgFillStyleLst:
            for (const CSDObject* fill : list->GetChildList()) {
                // Counted before the import so that an unreadable fill still uses up its position.
                // If the second of three fails, entries 1 and 3 are stored, and WriteFillList puts
                // a noFill at 2.
                ++index;
                std::unique_ptr<Brush> brush = DrawingFillImport(fill);
                if (!brush) continue;
                const auto handle = Memory::UniquePtr<Brush>::Adopt(std::move(brush));
                // Both fill lists share this loop, and the list type decides which map of the
                // scheme receives the brush.
                if (list->GetType() == El::a_fillStyleLst)
                    scheme->SetFillStyle(index, handle);
                else
                    scheme->SetBackgroundFillStyle(index, handle);
            }
            break;
        case El::a_lnStyleLst:
            for (const CSDObject* line : list->GetChildList()) {
                ++index;
                // A child of another type has already been counted, so the lines after it keep
                // their positions.
                if (line->GetType() != El::a_ln) continue;
                if (std::unique_ptr<Pen> pen = DrawingLineImport(line))
                    scheme->SetLineStyle(index, Memory::UniquePtr<Pen>::Adopt(std::move(pen)));
            }
            break;
        case El::a_effectStyleLst:
            for (const CSDObject* style : list->GetChildList()) {
                ++index;
                const CSDObject* effectList =
                    style->GetType() == El::a_effectStyle ? style->GetFirstChild(El::a_effectLst) : nullptr;
                // Leaves a gap at this index. On export the gap becomes an effectStyle with an
                // empty effectLst, so the later styles keep their numbers.
                if (!effectList) continue;
                std::unique_ptr<Effects> effects = DrawingEffectListImport(effectList);
                if (!effects) continue;
                // The style's 3-D scene and shape properties come with its effects.
                std::unique_ptr<Scene3D> scene = DrawingScene3DImport(style->GetFirstChild(El::a_scene3d));
                std::unique_ptr<Sp3D> shape3D = DrawingSp3DImport(style->GetFirstChild(El::a_sp3d));
                scheme->SetEffectStyle(index, Memory::UniquePtr<EffectStyle>::Adopt(EffectStyle::Create(
                                                  scene ? Memory::UniquePtr<Scene3D>::Adopt(std::move(scene))
                                                        : Memory::UniquePtr<Scene3D>(),
                                                  shape3D ? Memory::UniquePtr<Sp3D>::Adopt(std::move(shape3D))
                                                          : Memory::UniquePtr<Sp3D>(),
                                                  Memory::UniquePtr<Effects>::Adopt(std::move(effects)))));
            }
            break;
        default:
            break;
        }
    }
    return scheme;
}

// Creates the four lists in schema order, with the background fills last. The fill lists go
// through WriteFillList; the line and effect lists repeat its gap handling with their own filler
// elements.
void DrawingFormatSchemeExport(const FormatScheme& scheme, CSDObject* e, PictureExportContext* context)
{
    if (!e) return;
    e->SetString(At::name, scheme.GetName().GetString());
    WriteFillList(scheme.GetFillStyles(), e->SetChild(El::a_fillStyleLst), context);
    if (CSDObject* list = e->SetChild(El::a_lnStyleLst)) {
        const FormatScheme::PenMap& lines = scheme.GetLineStyles();
        // As with fills, a missing position is still written. Its a:ln is created first and then
        // gets either the pen or a noFill, so pens at 1 and 3 give three a:ln elements.
        for (int32_t i = 1; i <= LastIndex(lines); ++i) {
            CSDObject* ln = list->AddChild(El::a_ln);
            if (!ln) break;
            const auto found = lines.find(i);
            if (found != lines.end() && !found->second.IsEmpty())
                DrawingLineExport(ln, *found->second);
            else
                ln->SetChild(El::a_noFill);
        }
    }
    if (CSDObject* list = e->SetChild(El::a_effectStyleLst)) {
        const FormatScheme::EffectStyleMap& styles = scheme.GetEffectStyles();
        for (int32_t i = 1; i <= LastIndex(styles); ++i) {
            CSDObject* style = list->AddChild(El::a_effectStyle);
            if (!style) break;
            const auto found = styles.find(i);
            // Folds a missing entry and an empty handle into one null pointer, which the tests
            // below treat as a style without effects, scene or shape properties.
            const EffectStyle* effectStyle =
                found != styles.end() && !found->second.IsEmpty() ? found->second.Get() : nullptr;
            const Effects* effects = effectStyle ? effectStyle->GetEffects().Get() : nullptr;
            // The schema requires an effects child in an effectStyle, so a style without effects
            // gets an empty effectLst instead of nothing.
            if (effects)
                DrawingEffectListExport(style, *effects, context);
            else
                style->SetChild(El::a_effectLst);
            if (effectStyle && effectStyle->GetScene3D().Get())
                DrawingScene3DExport(*effectStyle->GetScene3D(), style->SetChild(El::a_scene3d));
            if (effectStyle && effectStyle->GetSp3D().Get())
                DrawingSp3DExport(*effectStyle->GetSp3D(), style->SetChild(El::a_sp3d));
        }
    }
    WriteFillList(scheme.GetBackgroundFillStyles(), e->SetChild(El::a_bgFillStyleLst), context);
}

// ---- ThemeLoader ----

ThemeLoader::~ThemeLoader() = default;

// Called by ReadObjectDefaults for each of the three kinds, before it is known whether the
// definition exists, so an unused property is simply discarded.
std::unique_ptr<DefaultProperty> ThemeLoader::CreateDefaultProperty()
{
    return DefaultProperty::Create();
}

// This implementation reads nothing, so a bodyPr leaves the property as it was.
void ThemeLoader::ReadBodyProperties(DefaultProperty&, const CSDObject*) {}

// Likewise empty: a lstStyle adds nothing to the property here.
void ThemeLoader::ReadListStyle(DefaultProperty&, const CSDObject*) {}

namespace {

// The schema defaults of the effect styles' shadows and reflections, which
// the effect writer writes out whatever the file had.
constexpr std::initializer_list<KeptElements::SchemaDefault> kStyleShadowDefaults = {
    {At::blurRad, "0"}, {At::dist, "0"}, {At::dir, "0"},  {At::sx, "100000"},        {At::sy, "100000"},
    {At::kx, "0"},      {At::ky, "0"},   {At::algn, "b"}, {At::rotWithShape, "true"}};
// Used for a:reflection when loading and again when saving. Both passes take the table from
// ForEffectStyleEffects, so what is noted on load and what is left out on save are judged by the
// same values.
constexpr std::initializer_list<KeptElements::SchemaDefault> kStyleReflectionDefaults = {
    {At::blurRad, "0"},     {At::stA, "100000"},       {At::stPos, "0"}, {At::endA, "0"},
    {At::endPos, "100000"}, {At::dist, "0"},           {At::dir, "0"},   {At::fadeDir, "5400000"},
    {At::sx, "100000"},     {At::sy, "100000"},        {At::kx, "0"},    {At::ky, "0"},
    {At::algn, "b"},        {At::rotWithShape, "true"}};

// Each shadow and reflection of the effect styles of a theme element.
template <class Element, class Visit>
void ForEffectStyleEffects(Element* elements, Visit&& visit)
{
    // Element is const on load and mutable on save, hence the auto pointers. A null element, a
    // missing format scheme or a missing effect style list ends the walk without a visit.
    auto* formats = elements ? elements->GetFirstChild(El::a_fmtScheme) : nullptr;
    auto* list = formats ? formats->GetFirstChild(El::a_effectStyleLst) : nullptr;
    if (!list) return;
    for (auto* style : list->GetChildList()) {
        auto* effects =
            style->GetType() == El::a_effectStyle ? style->GetFirstChild(El::a_effectLst) : nullptr;
        if (!effects) continue;
        // Only outer shadows and reflections are passed to the visitor, each with its own table.
        // Other effects in the list are ignored.
        for (auto* effect : effects->GetChildList()) {
            if (effect->GetType() == El::a_outerShdw) visit(effect, kStyleShadowDefaults);
            if (effect->GetType() == El::a_reflection) visit(effect, kStyleReflectionDefaults);
        }
    }
}

} // namespace

// Starts from a default theme and replaces what the element provides, so a null element returns
// that default unchanged. A scheme element that is missing leaves the default's scheme in place.
std::unique_ptr<Theme> ThemeLoader::Load(const CSDObject* e)
{
    std::unique_ptr<Theme> theme = Theme::CreateDefault(false);
    if (!e) return theme;
    const CQelStringW name = e->GetString(At::name);
    // An empty or missing name does not overwrite the one the default theme has.
    if (name.GetLength() > 0) theme->SetName(name);
    if (const CSDObject* elements = e->GetFirstChild(El::a_themeElements)) {
        if (const CSDObject* colors = elements->GetFirstChild(El::a_clrScheme))
            theme->SetColorScheme(DrawingColorSchemeImport(colors));
        if (const CSDObject* fonts = elements->GetFirstChild(El::a_fontScheme))
            theme->SetFontScheme(DrawingFontSchemeImport(fonts));
        if (const CSDObject* formats = elements->GetFirstChild(El::a_fmtScheme))
            theme->SetFormatScheme(DrawingFormatSchemeImport(formats));
    }
    // Further colour schemes, custom colours and extensions go out as they
    // came, and so do object defaults that set nothing.
    auto kept = std::make_unique<KeptElements>();
    // Both types are excluded because they are handled separately: themeElements is read above,
    // and objectDefaults is kept below only if reading it gives nothing. Keeping it here as well
    // would store it beside the modelled defaults.
    kept->KeepOtherChildren(e, {El::a_themeElements, El::a_objectDefaults});
    if (const CSDObject* defaults = e->GetFirstChild(El::a_objectDefaults)) {
        if (std::unique_ptr<ObjectDefaults> read = ReadObjectDefaults(*this, defaults))
            theme->SetObjectDefaults(std::move(read));
        else
            kept->KeepChildren(e, {El::a_objectDefaults});
    }
    // Takes the children of themeElements other than the three schemes into the same object, so
    // that one handle on the theme covers both levels.
    kept->KeepOtherChildren(e->GetFirstChild(El::a_themeElements),
                            {El::a_clrScheme, El::a_fontScheme, El::a_fmtScheme});
    // The defaults the effect styles spelled out.
    ForEffectStyleEffects(e->GetFirstChild(El::a_themeElements),
                          [&](const CSDObject* effect, std::initializer_list<KeptElements::SchemaDefault> d) {
                              kept->KeepSchemaDefaults(effect, d);
                          });
    // Ownership moves into the shared handle here, so all the Keep calls have to come before this
    // line.
    theme->SetKeptMarkup(KeptElements::Share(std::move(kept)));
    return theme;
}

// ---- ThemeSaver ----

ThemeSaver::~ThemeSaver() = default;

// Writes nothing in this class. WriteDefaultProperty has already created the bodyPr, so the
// element goes out empty.
void ThemeSaver::WriteBodyProperties(CSDObject*, const DefaultProperty&) {}

// Writes nothing either, which leaves an empty lstStyle in the definition.
void ThemeSaver::WriteListStyle(CSDObject*, const DefaultProperty&) {}

// Writes the theme in the order Load reads it: name, schemes, kept markup, object defaults. A
// scheme element that cannot be created ends the save at once and leaves what was written so far.
void ThemeSaver::Save(CSDObject* e, const Theme& theme, PictureExportContext* context)
{
    if (!e) return;
    e->SetString(At::name, theme.GetName().GetString());
    if (CSDObject* elements = e->SetChild(El::a_themeElements)) {
        if (const ColorScheme* colors = theme.GetColorScheme(true)) {
            CSDObject* c = elements->SetChild(El::a_clrScheme);
            if (!c) return;
            DrawingColorSchemeExport(*colors, c);
        }
        if (const FontScheme* fonts = theme.GetFontScheme(true)) {
            CSDObject* f = elements->SetChild(El::a_fontScheme);
            if (!f) return;
            DrawingFontSchemeExport(*fonts, f);
        }
        if (const FormatScheme* formats = theme.GetFormatScheme(true)) {
            CSDObject* f = elements->SetChild(El::a_fmtScheme);
            if (!f) return;
            DrawingFormatSchemeExport(*formats, f, context);
        }
    }
    // The effect styles' defaults go out only where the file had them.
    ForEffectStyleEffects(e->GetFirstChild(El::a_themeElements),
                          [&](CSDObject* effect, std::initializer_list<KeptElements::SchemaDefault> d) {
                              // Has to follow the format scheme export, since it visits the
                              // shadows and reflections that export has just created. Run any
                              // earlier, it would find no effect style list and do nothing.
                              LeaveOutAddedDefaults(theme.GetKeptMarkup(), effect, d);
                          });
    // Load gathered children of the theme and of themeElements in one object, so it is applied
    // once to each of the two parents.
    WriteKeptElements(theme.GetKeptMarkup(), e);
    WriteKeptElements(theme.GetKeptMarkup(), e->GetFirstChild(El::a_themeElements));
    const ObjectDefaults* defaults = theme.GetObjectDefaults(false);
    // No objectDefaults element is created from the model in this case. If Load could not model
    // the one in the file, it has gone out with the kept markup above.
    if (!defaults) return;
    CSDObject* d = e->SetChild(El::a_objectDefaults);
    if (!d) return;
    // Skips a kind that was not set, so only definitions the theme holds become elements.
    const auto write = [&](const ObjectDefaults::SetPtr& set, DWORD type) {
        if (!set.Get()) return;
        if (CSDObject* child = d->SetChild(type)) WriteDefaultProperty(*this, *set, child, context);
    };
    // Shape, line, text is the schema order of the definitions. Reading finds them by type, so its
    // own order differs without effect.
    write(defaults->GetShapeDefaults(), El::a_spDef);
    write(defaults->GetLineDefaults(), El::a_lnDef);
    write(defaults->GetTextDefaults(), El::a_txDef);
}

} // namespace Qel::Shape::OOXml
