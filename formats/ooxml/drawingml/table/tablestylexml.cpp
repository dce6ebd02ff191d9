/*
 * Converts DrawingML table styles between their XML and the shape library's TableStyle objects.
 * Reading goes from the list to each a:tblStyle, then to its background and parts, and down to
 * fills, lines, effects and text; writing mirrors those steps. At the lowest level a fill, line or
 * effect is either a value or a reference into the theme, and the writers take care that what they
 * write reads back the same. ImportTableStyles merges a file's list with the styles the program
 * has, and the loader at the end fills a plain map from a file. Style ids are handled by the list
 * functions, not with the style itself.
 */
#include "formats/ooxml/drawingml/table/tablestylexml.h"

#include "formats/ooxml/drawingml/drawingresource.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "formats/ooxml/drawingml/shape/themeloader.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/saxreader.h"
#include "shape/core/guidtext.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/effectstyle.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/tableengine.h"

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;
using namespace Qel::Shape::Table;
using Memory::SharePtr;
using Memory::UniquePtr;

// The part elements and their codes, in the order the parts are written.
struct PartElement
{
    DWORD element;
    LONG code;
};
// The schema defines the parts of a:tblStyle as a sequence, so this order must be kept for
// writing. Reading looks each element up by its id and does not depend on it.
constexpr PartElement kParts[] = {
    {El::a_wholeTbl, kPartWholeTbl}, {El::a_band1H, kPartBand1H},     {El::a_band2H, kPartBand2H},
    {El::a_band1V, kPartBand1V},     {El::a_band2V, kPartBand2V},     {El::a_lastCol, kPartLastCol},
    {El::a_firstCol, kPartFirstCol}, {El::a_lastRow, kPartLastRow},   {El::a_seCell, kPartSeCell},
    {El::a_swCell, kPartSwCell},     {El::a_firstRow, kPartFirstRow}, {El::a_neCell, kPartNeCell},
    {El::a_nwCell, kPartNwCell},
};

// The border elements of a:tcBdr and their keys, in the order they are read
// and written.
struct BorderElement
{
    DWORD element;
    LONG key;
};
// These too form a sequence in the schema, with the two diagonals last.
constexpr BorderElement kBorders[] = {
    {El::a_left, kBorderLeft},     {El::a_right, kBorderRight},     {El::a_top, kBorderTop},
    {El::a_bottom, kBorderBottom}, {El::a_insideH, kBorderInsideH}, {El::a_insideV, kBorderInsideV},
    {El::a_tl2br, kBorderTl2Br},   {El::a_tr2bl, kBorderTr2Bl},
};

// Three states are kept apart: "off" is an explicit no, while "def" leaves the choice to the
// styles beneath. A value that is neither counts as on.
int32_t OnOffFromFile(int value)
{
    switch (value) {
    case ST_OnOffStyleType::off:
        return kOnOffOff;
    case ST_OnOffStyleType::def:
        return kOnOffUnset;
    default:
        return kOnOffOn;
    }
}

// The inverse of OnOffFromFile, so off, unset and on each survive a read followed by a write.
int OnOffToFile(int32_t value)
{
    if (value == kOnOffOff) return ST_OnOffStyleType::off;
    if (value == kOnOffUnset) return ST_OnOffStyleType::def;
    return ST_OnOffStyleType::on;
}

// A reference element (lnRef, fillRef, effectRef) with its idx and colour.
void StyleXmlWriteStyleReference(const StyleRef& ref, CSDObject* e)
{
    // Callers pass the result of SetChild straight in, so an element that could not be created is
    // accepted here.
    if (!e) return;
    e->SetUInt(At::idx, ULONG(ref.idx));
    DrawingColorExport(ref.color, e);
}

// A solid fill whose one child is a colour element the reader does not know:
// it has no colour to draw, so the style reads it as no fill (and writes it
// so), rather than as a solid fill that would be written without its colour
// and read back as another fill.
bool IsSolidFillOfUnknownColour(const CSDObject* fill)
{
    // Exactly one child is required: an empty a:solidFill gives false here, and so does one
    // holding a colour the reader knows. The imported colour serves only as the test and is
    // dropped.
    if (!fill || fill->GetType() != El::a_solidFill || fill->GetChildCount() != 1) return false;
    return DrawingColorImport(fill->GetChildAt(0)) == nullptr;
}

// An a:ln wins over an a:lnRef. The reference is used when there is no a:ln or when it could not
// be read as a pen.
std::unique_ptr<PenInfo> ReadThemeableLine(const CSDObject* e)
{
    if (const CSDObject* ln = e->GetFirstChild(El::a_ln)) {
        if (std::unique_ptr<Pen> pen = DrawingLineImport(ln)) {
            // Only the brush is replaced; the width, dash and other properties read into the pen
            // stay.
            if (IsSolidFillOfUnknownColour(ln->GetFirstChild(El::a_solidFill)))
                pen->SetBrush(UniquePtr<Brush>::Adopt(EmptyBrush::Create()));
            return PenInfo::CreateValue(UniquePtr<Pen>::Adopt(std::move(pen)));
        }
    }
    return PenInfo::CreateReference(ReadMatrixReference(e->GetFirstChild(El::a_lnRef)));
}

// Looks for a fill of its own inside a:fill first and falls back to a:fillRef when a:fill is
// missing, holds no fill choice or cannot be read. Only the first fill choice counts.
std::unique_ptr<BrushInfo> ReadThemeableFill(const CSDObject* e)
{
    if (const CSDObject* fill = e->GetFirstChild(El::a_fill)) {
        CSDObjectList fills;
        CollectFillChoices(fill, fills);
        if (!fills.empty()) {
            // Tested before the import, so that such a fill becomes an explicit empty brush and
            // does not fall through to the theme reference.
            if (IsSolidFillOfUnknownColour(fills.front()))
                return BrushInfo::CreateValue(UniquePtr<Brush>::Adopt(EmptyBrush::Create()));
            if (std::unique_ptr<Brush> brush = DrawingFillImport(fills.front()))
                return BrushInfo::CreateValue(UniquePtr<Brush>::Adopt(std::move(brush)));
        }
    }
    return BrushInfo::CreateReference(ReadMatrixReference(e->GetFirstChild(El::a_fillRef)));
}

// Only an a:effectLst inside a:effect becomes a value; an a:effect without a readable one falls
// through to a:effectRef. The effect style made here carries effects alone, its other two
// components being left empty.
std::unique_ptr<EffectInfo> ReadThemeableEffect(const CSDObject* e)
{
    if (const CSDObject* effect = e->GetFirstChild(El::a_effect)) {
        if (const CSDObject* list = effect->GetFirstChild(El::a_effectLst)) {
            if (std::unique_ptr<Effects> effects = DrawingEffectListImport(list)) {
                auto style = EffectStyle::Create({}, {}, UniquePtr<Effects>::Adopt(std::move(effects)));
                return EffectInfo::CreateValue(UniquePtr<EffectStyle>::Adopt(std::move(style)));
            }
        }
    }
    return EffectInfo::CreateReference(ReadMatrixReference(e->GetFirstChild(El::a_effectRef)));
}

std::unique_ptr<TableTextStyle> ReadTableTextStyle(const CSDObject* e)
{
    auto text = std::make_unique<TableTextStyle>();
    text->SetBold(OnOffFromFile(e->GetEnum(At::b)));
    text->SetItalic(OnOffFromFile(e->GetEnum(At::i)));
    // Both a font reference and a font of its own may be stored here; WriteTableTextStyle then
    // prefers the reference.
    if (std::unique_ptr<StyleRef> ref = ReadFontReference(e->GetFirstChild(El::a_fontRef)))
        text->SetFontRef(FontRef::Create(ref->idx, ref->color));
    if (const CSDObject* font = e->GetFirstChild(El::a_font))
        text->SetFont(UniquePtr<FontSet>::Adopt(DrawingFontCollectionImport(font)));
    // The colour is a direct child with no wrapper element, so the children are searched by kind.
    // If several can be read, the last one stays.
    for (const CSDObject* child : e->GetChildList()) {
        if (!child) break;
        if (!IsColorElement(child)) continue;
        if (std::unique_ptr<Color> color = DrawingColorImport(child))
            text->SetColor(UniquePtr<Color>::Adopt(std::move(color)));
    }
    return text;
}

// Used for a:tcStyle. The fill is looked up in the element itself, the borders in its a:tcBdr; a
// border that is absent stays unset and so is not written later.
std::unique_ptr<TableCellStyle> ReadTableCellStyle(const CSDObject* e)
{
    auto cell = std::make_unique<TableCellStyle>();
    cell->SetFill(ReadThemeableFill(e));
    if (const CSDObject* borders = e->GetFirstChild(El::a_tcBdr)) {
        for (const BorderElement& b : kBorders) {
            const CSDObject* line = borders->GetFirstChild(b.element);
            if (!line) continue;
            if (std::unique_ptr<PenInfo> pen = ReadThemeableLine(line))
                cell->SetBorder(b.key, std::move(pen));
        }
    }
    // The cells' 3-D look goes out as it came.
    auto kept = std::make_unique<KeptElements>();
    kept->KeepChildren(e, {El::a_cell3D});
    cell->kept = KeptElements::Share(std::move(kept), e->GetPart());
    return cell;
}

// A missing element gives a null style, which differs from an empty one: WriteTableStylePart
// leaves out the text style only when it is null.
CellPropertyPtr ReadTableStylePart(const CSDObject* e)
{
    const CSDObject* cell = e->GetFirstChild(El::a_tcStyle);
    const CSDObject* text = e->GetFirstChild(El::a_tcTxStyle);
    return CellPropertyPtr::Adopt(std::make_unique<CellProperty>(cell ? ReadTableCellStyle(cell) : nullptr,
                                                                 text ? ReadTableTextStyle(text) : nullptr));
}

// A solid fill read without a colour the reader knows is written without
// one, and an empty a:solidFill reads back as no fill at all: it is left
// out, so that what is written reads back as it was written.
void DropEmptySolidFill(CSDObject* e)
{
    CSDObject* solid = e->GetFirstChild(El::a_solidFill);
    if (solid && solid->GetChildCount() == 0) e->RemoveChild(solid);
}

// A reference is written as a:lnRef and otherwise the pen as a:ln, never both, which matches the
// choice made in ReadThemeableLine.
void WriteThemeableLine(const PenInfo& line, CSDObject* e)
{
    if (const StyleRef* ref = line.GetReference()) {
        StyleXmlWriteStyleReference(*ref, e->SetChild(El::a_lnRef));
    } else if (const Pen* pen = line.GetValue().Get()) {
        if (CSDObject* ln = e->SetChild(El::a_ln)) {
            DrawingLineExport(ln, *pen);
            DropEmptySolidFill(ln);
        }
    }
}

void WriteThemeableFill(const BrushInfo& fill, CSDObject* e, PictureExportContext* context)
{
    if (const StyleRef* ref = fill.GetReference()) {
        StyleXmlWriteStyleReference(*ref, e->SetChild(El::a_fillRef));
    } else if (const Brush* brush = fill.GetValue().Get()) {
        if (CSDObject* element = e->SetChild(El::a_fill)) {
            DrawingFillExport(*brush, element, context);
            // The order of these two steps matters. A solid fill without colour is dropped first;
            // if that leaves a:fill with 0 children, a:fill goes as well. Counting first would
            // miss this and leave an empty a:fill behind.
            DropEmptySolidFill(element);
            if (element->GetChildCount() == 0) e->RemoveChild(element);
        }
    }
}

// Fill and effect share one a:tblBg, created by whichever comes first, so a background with
// neither writes no element. The fill goes before the effect, as the schema orders them. False
// means only that a:tblBg could not be created.
bool WriteTableBackground(const TableBackground& background, CSDObject* style, PictureExportContext* context)
{
    CSDObject* bg = nullptr;
    if (const BrushInfo* fill = background.GetFill().Get()) {
        bg = style->SetChild(El::a_tblBg);
        if (!bg) return false;
        WriteThemeableFill(*fill, bg, context);
    }
    if (const EffectInfo* effect = background.GetEffect().Get()) {
        if (!bg) bg = style->SetChild(El::a_tblBg);
        if (!bg) return false;
        if (const StyleRef* ref = effect->GetReference()) {
            StyleXmlWriteStyleReference(*ref, bg->SetChild(El::a_effectRef));
        } else if (const EffectStyle* value = effect->GetValue().Get()) {
            const Effects* effects = value->GetEffects().Get();
            // An empty effect list is not written.
            if (effects && effects->GetCount() != 0) {
                if (CSDObject* element = bg->SetChild(El::a_effect))
                    DrawingEffectListExport(element, *effects, context);
            }
        }
    }
    return true;
}

void WriteTableTextStyle(const TableTextStyle& text, CSDObject* e)
{
    // Both attributes are written even when unset, as "def".
    e->SetEnum(At::b, OnOffToFile(text.GetBold()));
    e->SetEnum(At::i, OnOffToFile(text.GetItalic()));
    if (const FontRef* ref = text.GetFontRef().Get()) {
        if (CSDObject* element = e->SetChild(El::a_fontRef)) {
            // An index that is neither major nor minor goes out as "none". The file holds a name
            // here, unlike the numeric idx of the other references.
            int idx = ST_FontCollectionIndex::none;
            if (ref->idx == kFontRefMajor) idx = ST_FontCollectionIndex::major;
            if (ref->idx == kFontRefMinor) idx = ST_FontCollectionIndex::minor;
            element->SetEnum(At::idx, idx);
            DrawingColorExport(ref->color, element);
        }
    } else if (const FontSet* font = text.GetFont().Get()) {
        if (CSDObject* element = e->SetChild(El::a_font)) DrawingFontCollectionExport(*font, element);
    }
    // The schema puts the colour after the font, so this stays last.
    if (const Color* color = text.GetColor().Get()) DrawingColorExport(*color, e);
}

// The part's text style only when it has one: an empty a:tcTxStyle would
// read back as a text style of its own. The cell style element is always
// written (an empty one reads back as a cell style without borders or fill).
bool WriteTableStylePart(const CellProperty& part, CSDObject* e, PictureExportContext* context)
{
    if (const TableTextStyle* textStyle = part.GetTextStyle()) {
        if (CSDObject* text = e->SetChild(El::a_tcTxStyle)) WriteTableTextStyle(*textStyle, text);
    }
    CSDObject* cellElement = e->SetChild(El::a_tcStyle);
    if (!cellElement) return true;
    // The border element is created before the check for a cell style, so a part without one still
    // gets an a:tcStyle with an a:tcBdr in it.
    CSDObject* borders = cellElement->SetChild(El::a_tcBdr);
    const TableCellStyle* cell = part.GetCellStyle();
    if (!cell) return true;
    for (const BorderElement& b : kBorders) {
        const PenInfoPtr border = cell->GetBorder(b.key);
        if (!border.Get() || !borders) continue;
        if (CSDObject* element = borders->SetChild(b.element)) WriteThemeableLine(*border, element);
    }
    if (const BrushInfo* fill = cell->GetFill().Get()) WriteThemeableFill(*fill, cellElement, context);
    // The kept a:cell3D follows the borders and the fill, which is its place in the schema.
    WriteKeptElements(cell->kept, cellElement);
    return true;
}

} // namespace

// The styleId is not read here; callers read it themselves and use it as the key. An a:tblBg gives
// the style a background even when it is empty, while parts the element lacks stay unset.
std::unique_ptr<TableStyle> ReadTableStyle(const CSDObject* element)
{
    if (!element) return nullptr;
    auto style = TableStyle::Create(element->GetString(At::styleName));
    if (const CSDObject* bg = element->GetFirstChild(El::a_tblBg)) {
        auto background = std::make_unique<TableBackground>();
        background->SetFill(ReadThemeableFill(bg));
        background->SetEffect(ReadThemeableEffect(bg));
        style->SetBackground(std::move(background));
    }
    for (const PartElement& p : kParts) {
        if (const CSDObject* part = element->GetFirstChild(p.element))
            style->SetPart(p.code, ReadTableStylePart(part));
    }
    // The style's extensions go out as they came.
    auto kept = std::make_unique<KeptElements>();
    kept->KeepChildren(element, {El::a_extLst});
    style->kept = KeptElements::Share(std::move(kept), element->GetPart());
    return style;
}

// Writes background, parts and then the kept extensions, which is the schema's order. If an
// element cannot be created the function stops there, and the style goes out with what was written
// so far. The caller sets the styleId.
void WriteTableStyle(const TableStyle& style, CSDObject* element, PictureExportContext* context)
{
    if (!element) return;
    element->SetString(At::styleName, style.GetName().GetString());
    if (const TableBackground* background = style.GetBackground()) {
        if (!WriteTableBackground(*background, element, context)) return;
    }
    for (const PartElement& p : kParts) {
        const CellPropertyPtr part = style.GetPart(p.code);
        if (!part.Get()) continue;
        CSDObject* partElement = element->SetChild(p.element);
        if (!partElement) return;
        WriteTableStylePart(*part, partElement, context);
    }
    WriteKeptElements(style.kept, element);
}

// Children other than a:tblStyle are skipped. A null list gives an empty pointer, which
// ImportTableStyles checks for.
SharePtr<TableStyleList> ReadTableStyleList(const CSDObject* list)
{
    if (!list) return {};
    SharePtr<TableStyleList> result = TableStyleList::Create({}, CQelStringW());
    Util::ParseGuidOrCreate(result->defaultId, list->GetString(At::def));
    for (const CSDObject* child : list->GetChildList()) {
        if (!child || child->GetType() != El::a_tblStyle) continue;
        GUID id{};
        Util::ParseGuidOrCreate(id, child->GetString(At::styleId));
        result->Insert(id, SharePtr<TableStyle>::Adopt(ReadTableStyle(child)));
    }
    return result;
}

void WriteTableStyleList(CSDObject* list, const TableStyleMap& styles, const GUID& defaultId,
                         PictureExportContext* context)
{
    if (!list) return;
    list->SetString(At::def, CQelStringW::FromGuid(defaultId).GetString());
    for (const auto& [id, style] : styles) {
        if (!style.Get()) continue;
        // AddChild and not SetChild, because the element repeats once for each style.
        CSDObject* element = list->AddChild(El::a_tblStyle);
        if (!element) continue;
        element->SetString(At::styleId, CQelStringW::FromGuid(id).GetString());
        WriteTableStyle(*style, element, context);
    }
}

// Returns 0 and leaves the document's styles untouched when the element is not a style list or the
// engine has none. Otherwise the result is 1, even if the list held no styles.
int ImportTableStyles(const CSDObject* list, TableStyleList& documentStyles)
{
    if (!list || list->GetType() != El::a_tblStyleLst) return 0;
    const TableStyleListPtr engine = TableEngine::Instance()->GetStyleList();
    if (!engine.Get()) return 0;
    const SharePtr<TableStyleList> read = ReadTableStyleList(list);
    if (!read.Get()) return 0;
    // The document's default style is the one the file names (a save writes
    // it back, even when it is not among the styles the program has).
    if (list->GetAttributeText(At::def)) documentStyles.defaultId = read->defaultId;
    for (const auto& [id, style] : read->styles) {
        // A negative index means the gallery does not have the id. Such a style is entered in both
        // the engine and the document. For an id the gallery knows, the file's definition is
        // dropped and the document gets the engine's style instead.
        if (TableStyleGallery::Find(id).first < 0) {
            engine->Insert(id, style);
            documentStyles.Insert(id, style);
        } else {
            documentStyles.Insert(id, engine->FindStyle(id));
        }
    }
    return 1;
}

void ExportTableStyles(CSDObject* list, const TableStyleList& documentStyles, PictureExportContext* context)
{
    WriteTableStyleList(list, documentStyles.styles, documentStyles.defaultId, context);
}

void OOXmlTableStylesLoader::Load(const CQelStringW& path, TableStyleMap& styles)
{
    // A resource document of the program's own kind holds the list in its
    // body; a file of the list alone is read as it is.
    const std::unique_ptr<QelDrawing> drawing = QelDrawing::ReadFile(path);
    // A drawing that was read but has no body or no style list gives null and loads nothing; the
    // second way of reading is tried only when the file is no drawing at all.
    const CSDObject* list =
        drawing && drawing->GetBody() ? drawing->GetBody()->GetObjectByID(El::a_tblStyleLst) : nullptr;
    // Declared outside the branch because list points into it and is still used by the loop below.
    CSDObjectPtr plain;
    if (!drawing) {
        plain = CSDObject::Create(El::a_tblStyleLst);
        COOXMLSaxReader reader;
        // A file that cannot be parsed leaves the map as it was.
        if (!plain || !reader.ParseFile(path.GetString(), plain.get())) return;
        list = plain.get();
    }
    if (!list) return;
    for (const CSDObject* child : list->GetChildList()) {
        if (!child || child->GetType() != El::a_tblStyle) continue;
        GUID id{};
        Util::ParseGuidOrCreate(id, child->GetString(At::styleId));
        // Styles already in the map under other ids stay; one with the same id is replaced, so the
        // last of several duplicates in a file counts.
        styles[id] = SharePtr<TableStyle>::Adopt(ReadTableStyle(child));
    }
}

} // namespace Qel::Shape::OOXml
