/*
 * Works out the font, brush and paragraph data a run or paragraph is drawn with where its own
 * formatting leaves them open. The run's own settings come first, then what the host supplies,
 * then the level record in the draw attribute's table. EnsureTextLevelStyle fills that table from
 * the host; the resolvers only look records up, so it has to run for a level before they can
 * inherit from it. A TextStyleContext carries the text and host index between these steps. The
 * remaining functions apply the host's body settings, make GDI+ brushes and choose contrast
 * colours.
 */
#include "text/model/texteffective.h"

#include "platform/gdiplus/brush.h"
#include "shape/form/shape.h"
#include "shape/style/color.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "shape/table/style/tablestyle.h"
#include "shape/table/table.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/model/textdrawattribute.h"
#include "text/model/texthost.h"
#include "text/model/textlevelstyle.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <array>
#include <cmath>

using Qel::Shape::Color;

namespace {

// The effective text object: the text itself for a text body; for an
// outline text (layout kind 1) the contents of its host, when they are
// text; none without a host.
CZorTextObject* EffectiveText(const TextStyleContext& context)
{
    if (!context.text) return nullptr;
    Qel::Shape::ContentsSite* host = context.text->GetHost(context.index);
    // Even a text that is its own effective text needs a host at the context's index; without one,
    // no level record is found for it.
    if (!host) return nullptr;
    if (context.text->GetLayoutKind() != ZorLayoutOutline) return context.text;
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    host->GetContents(contents);
    // Contents that are not text give null, which the callers treat as having no level table.
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

// For outline text this is the table of the text inside its host, not the outline's own.
TextLevelTable* LevelTable(const TextStyleContext& context)
{
    CZorTextObject* text = EffectiveText(context);
    return text ? &text->GetDrawAttribute()->levelTable : nullptr;
}

// A face index has meaning only in the table that issued it, so both looking up and interning
// faces for a text go through this choice.
FaceNameTable& TableOf(const CZorTextObject& text)
{
    FaceNameTable* table = text.GetFaceNameTable();
    return table ? *table : TextFontManagerObject()->GetFaceNameTable();
}

// The host's font reference: its theme font index and text colour.
bool HostFontReference(const CZorTextObject& text, int& index, Color& colour)
{
    // A shape host's answer is final, even when it is false; the branches below are not tried
    // after it.
    if (const IZorShapeTextHost* shapeHost = text.GetShapeHost())
        return shapeHost->GetTextFontReference(index, colour);
    // A table cell: its table style's text colour, else the colour of the
    // style's theme font reference.
    if (const Qel::Shape::Table::Cell* cell = text.GetCellHost()) {
        const Qel::Shape::FontRef* ref = cell->GetHostFontRef();
        const Color* own = cell->GetHostTextColor();
        if (!ref && !own) return false;
        // A cell with a text colour but no font reference reports index 0. ResolveFont accepts
        // only 1 and 2, so the cell then supplies a colour and no theme face.
        index = ref ? ref->idx : 0;
        colour = own ? *own : ref->color;
        return true;
    }
    if (auto* shape = dynamic_cast<Qel::Shape::Shape*>(text.GetHost())) {
        const Qel::Shape::Style* style = shape->GetRecord().style.Get();
        // A missing style or font reference gives false, which lets ResolveHostBrush go on to the
        // level record.
        const Qel::Shape::StyleRef* ref = style ? style->GetFontRef() : nullptr;
        if (!ref) return false;
        index = ref->idx;
        colour = ref->color;
        return true;
    }
    return false;
}

bool LevelRecordFont(const TextStyleContext& context, int level, CZorTextFont& font)
{
    TextLevelTable* table = LevelTable(context);
    // Levels count from 0, but the table's keys count from 1: level 0 is stored under key 1.
    const TextLevelStyle* record = table ? table->Find(level + 1) : nullptr;
    if (!record || !record->hasFont) return false;
    font.FillMissing(&record->font);
    // A level font without faces gives the run no style set: the key's
    // first set is whichever text's was made first (a title's heading face),
    // not the level's.
    if (record->font.Has(ZorFontKey::FaceIndex))
        font.SetInt(ZorFontKey::StyleFaceIndex, record->font.GetFaceIndex(), PARAM_UINT16);
    return true;
}

// What a table cell's style text formatting gives a run font that does not
// set it itself: the style's typefaces (before its theme font reference,
// which the caller applies) and bold and italic.
void ApplyCellTextStyle(const Qel::Shape::Table::Cell& cell, CZorTextObject& text, CZorTextFont& font,
                        bool hasFaces)
{
    using Qel::Shape::Table::kOnOffOn;
    using Qel::Shape::Table::kOnOffUnset;
    const Qel::Shape::FontSet* faces = cell.GetHostFont();
    if (!hasFaces && faces) {
        // A face the style does not name is passed as an empty string, so the other names keep
        // their places.
        const auto name = [](const Qel::Shape::ThemeFont* face) {
            return face ? face->typeface : CQelStringW();
        };
        const int interned =
            InternFaceNames(CQelStringW(), name(faces->GetLatin()), name(faces->GetEastAsian()),
                            name(faces->GetComplexScript()), TableOf(text), text.GetFontReference());
        // The run still counts as one without faces: a font reference of the
        // cell's style gives it its faces over these names.
        if (interned != -1) font.SetFaceIndex(WORD(interned));
    }
    // Both on and off are written; just an unset value leaves bold open for the level record.
    if (!font.Has(ZorFontKey::Bold) && cell.GetHostBold() != kOnOffUnset)
        font.SetBold(cell.GetHostBold() == kOnOffOn);
    if (!font.Has(ZorFontKey::Italic) && cell.GetHostItalic() != kOnOffUnset)
        font.SetItalic(cell.GetHostItalic() == kOnOffOn);
}

// Steps 3 to 7 of the run font's resolution, over a copy of the run font.
bool ResolveFont(const TextStyleContext& context, int index, int level, CZorTextFont& font)
{
    CZorTextObject* text = context.text;
    Qel::Shape::ContentsSite* host = text ? text->GetHost(index) : nullptr;
    if (!host) return false;
    // A face index alone does not count as having faces: its entry must exist in the table and not
    // be empty. Otherwise the cell style or the host's reference may replace the index.
    bool hasFaces = false;
    if (font.Has(ZorFontKey::FaceIndex)) {
        // Keeps the run's own index under a separate key before the steps below can overwrite the
        // face index.
        font.SetInt(ZorFontKey::OwnFaceIndex, font.GetFaceIndex(), PARAM_UINT16);
        FaceMap faces;
        hasFaces =
            TableOf(*text).GetEntry(font.GetFaceIndex(), faces, text->GetFontReference()) && !faces.empty();
    }
    if (const Qel::Shape::Table::Cell* cell = text->GetCellHost())
        ApplyCellTextStyle(*cell, *text, font, hasFaces);
    int themeFont = 0;
    Color colour;
    // Index 1 selects the major theme names and 2 the minor ones; any other index leaves the face
    // as it is. The host is not asked at all when the run has usable faces of its own.
    if (!hasFaces && HostFontReference(*text, themeFont, colour) && (themeFont == 1 || themeFont == 2)) {
        const bool major = themeFont == 1;
        // What is interned are references into the theme, such as +mj-lt for the major Latin face,
        // not the names of real typefaces.
        const int interned = InternFaceNames(CQelStringW(), CQelStringW(major ? u"+mj-lt" : u"+mn-lt"),
                                             CQelStringW(major ? u"+mj-ea" : u"+mn-ea"),
                                             CQelStringW(major ? u"+mj-cs" : u"+mn-cs"), TableOf(*text),
                                             text->GetFontReference());
        // On -1 nothing was interned, and the font keeps the index it had.
        if (interned != -1) font.SetFaceIndex(WORD(interned));
    }
    // Comes last so that the run, the cell style and the host's reference take precedence. The
    // result tells whether the level had a font, so it can be false although the steps above
    // changed the font.
    return LevelRecordFont(context, level, font);
}

// Steps 2 to 5 of the run brush's resolution.
bool ResolveHostBrush(const TextStyleContext& context, int index, int level, CZorTextBrush& out)
{
    if (!context.text || !context.text->GetHost(index)) return false;
    int themeFont = 0;
    Color colour;
    // Only the colour matters here, so a reference with any font index, 0 included, settles the
    // brush ahead of the level record.
    if (HostFontReference(*context.text, themeFont, colour)) {
        out = CZorTextBrush(colour);
        return true;
    }
    // A table cell without a text colour gives the run none.
    if (context.text->GetCellHost()) return false;
    TextLevelTable* table = LevelTable(context);
    const TextLevelStyle* record = table ? table->Find(level + 1) : nullptr;
    if (!record || !record->hasBrush) return false;
    out = record->brush;
    return true;
}

} // namespace

// The attribute is that of the given text itself, while level records are looked up through the
// effective text; for outline text the two can differ.
TextStyleContext::TextStyleContext(CZorTextObject* object)
    : text(object), attribute(object ? object->GetDrawAttribute() : nullptr)
{}

void TextStyleContext::Clear()
{
    // ApplyHostBodySettings may have switched the override on for this document. It is switched
    // off here while the text pointer is still at hand.
    if (text && text->GetDocument(0)) text->GetDocument(0)->SetUseOverride(false);
    text = nullptr;
    attribute = nullptr;
    index = 0;
    keepsEmptyLevels = false;
    emptyLevels.clear();
}

// One static instance serves all callers and is not kept per thread. What one caller sets in it
// stays until it is replaced or cleared.
TextStyleContext& CurrentTextStyleContext()
{
    static TextStyleContext context;
    return context;
}

namespace {

// The level's sets from the text's style source (hosts other than slide
// shapes: a table cell's text); each set handed out is released.
bool StyleSourceLevelSets(IZorTextLevelSource& source, int level, CQelParameterSet& para,
                          CQelParameterSet& font, CQelParameterSet& brush)
{
    // The set is stored in out before the handed-out reference is released; in the reverse order
    // it could be gone before out holds it.
    const auto take = [](IQelParameterSet* set, CQelParameterSet& out) {
        out = set;
        if (set) set->Release();
        return set != nullptr;
    };
    int32_t value = 0;
    // Each fetch has its own variable so that all three run. Joined directly with ||, the first
    // success would skip the others and leave their sets empty.
    const bool a = take(source.GetLevelParagraph(level, value), para);
    const bool b = take(source.GetLevelFont(level), font);
    const bool c = take(source.GetLevelBrush(level), brush);
    return a || b || c;
}

} // namespace

// Makes the record for a level the first time it is asked for, from the shape host or, failing
// that, from the text's style source.
void EnsureTextLevelStyle(TextStyleContext& context, int level, int index)
{
    if (!context.text) return;
    // Has to come before EffectiveText, which finds the host by the context's index.
    context.index = index;
    CZorTextObject* text = EffectiveText(context);
    if (!text) return;
    TextLevelTable& table = text->GetDrawAttribute()->levelTable;
    // A record already present is kept as it is; the host is not read again for that level.
    if (table.Find(level + 1)) return;
    const auto sameLevel = [&](const TextStyleContext::EmptyLevel& e) {
        return e.text == text && e.index == index && e.level == level;
    };
    // Levels found to have nothing leave no record, so without this list the host would be asked
    // about them on each call. The list is kept on request and lasts until Clear.
    if (context.keepsEmptyLevels &&
        std::any_of(context.emptyLevels.begin(), context.emptyLevels.end(), sameLevel))
        return;
    CQelParameterSet paraSet, fontSet, brushSet;
    // The bullet picture arrives beside the paragraph set, not in it, so it is added after the set
    // has been loaded.
    CZorTextBrush picture;
    bool hasPara = false, hasFont = false, hasBrush = false;
    if (IZorShapeTextHost* shape = text->GetShapeHost()) {
        hasPara = shape->GetLevelParaDataSet(level + 1, paraSet, &picture) != 0;
        hasFont = shape->GetLevelFontSet(level + 1, fontSet) != 0;
        hasBrush = shape->GetLevelBrushSet(level + 1, brushSet) != 0;
    } else if (IZorTextLevelSource* source = text->GetSiteObject()) {
        if (!StyleSourceLevelSets(*source, level + 1, paraSet, fontSet, brushSet)) return;
        hasPara = paraSet.Get() != nullptr;
        hasFont = fontSet.Get() != nullptr;
        hasBrush = brushSet.Get() != nullptr;
    } else {
        return;
    }
    if (!hasPara && !hasFont && !hasBrush) {
        // Nothing for the level: no record to make.
        if (context.keepsEmptyLevels) context.emptyLevels.push_back({text, index, level});
        return;
    }
    // A set that the host supplied but that fails to load adds nothing. If that leaves the record
    // empty, the level is treated like one the host had nothing for.
    TextLevelStyle record;
    if (hasPara) {
        CZorTextParaData data;
        if (data.Load(paraSet)) {
            if (picture.IsSet()) data.SetBulletPictureBrush(picture);
            record.SetParaData(data);
        }
    }
    if (hasFont) {
        CZorTextFont font;
        if (font.Load(fontSet)) record.SetFont(font);
    }
    if (hasBrush) {
        CZorTextBrush brush;
        if (brush.Load(brushSet)) record.SetBrush(brush);
    }
    if (record.hasAny)
        table.Set(level + 1, record);
    else if (context.keepsEmptyLevels)
        context.emptyLevels.push_back({text, index, level});
}

// Only looks the record up. It may hold just a font or a brush, so the caller has to check
// hasParaData before using its paragraph data.
const TextLevelStyle* GetLevelParaData(const TextStyleContext& context, int, int level)
{
    TextLevelTable* table = LevelTable(context);
    return table ? table->Find(level + 1) : nullptr;
}

// Starts from an empty font, so whatever ends up in out comes from the host or the level. On
// false, out may still hold what the host supplied.
bool GetLevelFont(const TextStyleContext& context, int level, CZorTextFont& out, int index)
{
    return ResolveFontOverBase(context, CZorTextFont(), level, out, index);
}

// When neither the host nor the level has a brush, out keeps its earlier value; there is no result
// to tell the two cases apart.
void GetLevelBrush(CZorTextBrush& out, int index, const TextStyleContext& context, int level)
{
    CZorTextBrush brush;
    if (ResolveHostBrush(context, index, level, brush)) out = brush;
}

// Without a host, out is not touched. With one, it starts as the run's own font and stays filled
// even when the result is false.
bool ResolveRunFont(const TextStyleContext& context, int index, int level, CZorTextString::ConstIterator it,
                    CZorTextFont& out)
{
    if (!context.text || !context.text->GetHost(index)) return false;
    out = it->GetRunFormat().GetFont();
    return ResolveFont(context, index, level, out);
}

// Takes the same path as ResolveRunFont, but starts from a font the caller chooses instead of a
// run's.
bool ResolveFontOverBase(const TextStyleContext& context, const CZorTextFont& base, int level,
                         CZorTextFont& out, int index)
{
    if (!context.text || !context.text->GetHost(index)) return false;
    out = base;
    return ResolveFont(context, index, level, out);
}

// A run with its own fill is answered at once, without needing a text or a host in the context.
bool ResolveRunBrush(CZorTextString::ConstIterator it, int level, const TextStyleContext& context,
                     CZorTextBrush& out, int index)
{
    const CZorTextBrush& own = it->GetRunFormat().GetBrush();
    if (own.IsSet()) {
        out = own;
        return true;
    }
    // An outline of the run's own round the fill it inherits.
    const bool resolved = ResolveHostBrush(context, index, level, out);
    // Applied whether or not a fill was found, so out can carry an outline while the result is
    // false.
    if (!own.GetOutline().IsEmpty()) out.SetOutline(own.GetOutline());
    return resolved;
}

// Does for a loose brush what ResolveRunBrush does for a run, but reads the shared context, which
// therefore has to be set up for the right text beforehand.
bool ResolveBrushInCurrentContext(int level, const CZorTextBrush& brush, CZorTextBrush& out, int index)
{
    if (brush.IsSet()) {
        out = brush;
        return true;
    }
    const bool resolved = ResolveHostBrush(CurrentTextStyleContext(), index, level, out);
    if (!brush.GetOutline().IsEmpty()) out.SetOutline(brush.GetOutline());
    return resolved;
}

// The scale is in hundredths of a percent, so 10000 leaves the size exactly as it is, without
// rounding. Size 11 at 9250 gives 101.75, rounded to 102, and so 10.2.
float ScaledFontSize(float size, int scale)
{
    // Tenths of a point: a scale taken from a ladder size gives that size.
    return scale == 10000 ? size : std::round(size * float(scale) / 1000.0f) / 10.0f;
}

void ResolveCharFormat(int index, CZorTextString::Iterator it, const TextStyleContext& context, int level)
{
    // As ResolveRunFont, with the font made as a copy of the run's rather
    // than made empty and then overwritten.
    const bool hosted = context.text && context.text->GetHost(index);
    // Without a host the font stays empty, though ResolveRunBrush can still supply the run's own
    // brush.
    CZorTextFont font = hosted ? it->GetRunFormat().GetFont() : CZorTextFont();
    if (hosted) ResolveFont(context, index, level, font);
    const CZorTextDocument* document = context.text ? context.text->GetDocument(index) : nullptr;
    // The autofit scale is applied after resolving because the size may come from the level record
    // and not from the run.
    if (document && document->GetAutofitKind() != ZorAutofitNone && document->GetFontScale() != 10000)
        font.SetSize(ScaledFontSize(font.GetSize(), document->GetFontScale()));
    CZorTextBrush brush;
    ResolveRunBrush(it, level, context, brush, index);
    it->SetEffectiveFormat(font, brush);
}

namespace {

// The paragraph's level settings under its own, which out holds.
bool InheritLevelParaData(const CZorTextParagraph& paragraph, CZorTextParaData& out,
                          const TextStyleContext& context)
{
    const int level = paragraph.GetLevel();
    TextLevelTable* table = LevelTable(context);
    const TextLevelStyle* record = table ? table->Find(level + 1) : nullptr;
    if (!record || !record->hasParaData) return false;
    out.InheritFrom(record->paraData);
    const CZorTextDocument* document = context.text->GetDocument(context.index);
    // Set after inheriting, so it replaces the alignment of the paragraph itself as well as that
    // of the level.
    if (document && document->IsAnchorCentred()) out.SetAlignment(ZorAlignCentre);
    return true;
}

} // namespace

// With a text, out receives the paragraph's own data even when the result is false; false then
// means that the level had no paragraph data to add.
bool ResolveParaDataInto(const CZorTextParagraph& paragraph, CZorTextParaData& out,
                         const TextStyleContext& context)
{
    if (!context.text) return false;
    out.Assign(paragraph.GetParaData());
    return InheritLevelParaData(paragraph, out, context);
}

void ResolveParaData(const TextStyleContext& context, CZorTextParagraph& paragraph)
{
    // Resolved in a copy of the paragraph's own data (empty data without a
    // text), which then takes the place of the resolved data.
    CZorTextParaData data = context.text ? CZorTextParaData(paragraph.GetParaData()) : CZorTextParaData();
    if (context.text) InheritLevelParaData(paragraph, data, context);
    paragraph.TakeResolvedData(std::move(data));
    // Marked even when there was no text or no level record: the flag says that resolving was
    // done, not that anything was inherited.
    paragraph.SetResolved(true);
}

// Writes vertical only for vertical text, and then to 1, so the caller has to give it a starting
// value. Layouts other than a text body return true with nothing changed.
bool ApplyHostBodySettings(const TextStyleContext& context, IZorTextPainter* painter, int& vertical)
{
    if (!context.text) return false;
    if (context.text->GetLayoutKind() != ZorLayoutTextBody)
        return context.text->GetLayoutKind() != ZorLayoutTextBody;
    Qel::Shape::ContentsSite* host = context.text->GetHost(0);
    CZorTextDocument* document = context.text->GetDocument(0);
    if (!host || !document) return false;
    // Override settings that are still valid are just switched on again. Otherwise they are built
    // from the host's inherited body set, and switched on only if that succeeds.
    if (document->IsOverrideValid()) {
        document->SetUseOverride(true);
    } else if (IZorShapeTextHost* shape = context.text->GetShapeHost()) {
        CQelParameterSet set;
        if (shape->GetInheritedBodySet(set) && document->BuildOverrideSettings(set))
            document->SetUseOverride(true);
    }
    // A host that inherits no body settings (a shape of the shape library)
    // keeps the text's own settings, its direction included.
    if (document->GetVertical() != 1) return true;
    vertical = 1;
    // The painter is optional; without one the caller still learns the direction through vertical.
    if (painter)
        painter->SetVertical(document->GetStackedLetters() != ZorStackedNone ? ZorPainterStacked
                                                                             : ZorPainterVertical);
    return true;
}

// out receives the brush in either case, so it needs no preparation. The flag is read from the
// context's own text, not from the effective one.
void ApplyDrawAttributeBrush(const CZorTextBrush& brush, const TextStyleContext& context, CZorTextBrush& out)
{
    out = brush;
    if (context.text && context.text->GetDrawAttribute()->forcedBrush)
        context.text->GetDrawAttribute()->GetForcedBrush(out, brush);
}

// Opaque black is the fallback where no colour can be worked out: without a text, without a colour
// map or theme, and for outline text whose brush gives no solid colour.
std::unique_ptr<Qel::Gdiplus::Brush>
MakeRunGdiplusBrush(const CZorTextBrush& brush, const TextStyleContext& context,
                    const Qel::Shape::ColorMap* colorMap, const Qel::Shape::Theme* theme,
                    Qel::Shape::ColorOutputMode outputMode, const TextFillRect& run, int picturePercent,
                    const float* pictureOffset)
{
    if (!context.text) return std::make_unique<Qel::Gdiplus::SolidBrush>(0xFF000000);
    // Outline text is drawn in the colours its runs store, without a theme.
    if (context.text->GetLayoutKind() == ZorLayoutOutline) {
        Color colour;
        // The alpha is forced to 0xFF, so a half-transparent red 0x80FF0000 is drawn as
        // 0xFFFF0000.
        return std::make_unique<Qel::Gdiplus::SolidBrush>(brush.IsSet() && brush.GetSolidColor(colour)
                                                              ? (ColorToArgbRaw(&colour) | 0xFF000000)
                                                              : 0xFF000000);
    }
    if (!colorMap || !theme) return std::make_unique<Qel::Gdiplus::SolidBrush>(0xFF000000);
    if (brush.IsSet())
        return MakeTextFillBrush(brush, colorMap, theme, outputMode, run, picturePercent, pictureOffset);
    // No fill: the scheme's first text colour, solid.
    const Color text = Color::FromScheme(Color::kTx1);
    return std::make_unique<Qel::Gdiplus::SolidBrush>(ColorToArgb(colorMap, theme, &text, outputMode));
}

// Gives a scheme colour and not a fixed one, so the actual shade depends on the theme it is later
// resolved with.
int MakeHyperlinkColor(bool visited, std::unique_ptr<Color>& out)
{
    out = std::make_unique<Color>(Color::FromScheme(visited ? Color::kFolHlink : Color::kHlink));
    return 1;
}

// Picks an opaque black, white or one of two greys from how dark or bright both colours are; their
// alpha is ignored. Two greys are compared by level, other pairs by how many channels fall in each
// brightness band. The order of the arguments matters: black then white gives 0xFFC0C0C0, white
// then black gives 0xFF808080.
DWORD ContrastColour(DWORD first, DWORD second)
{
    auto channels = [](DWORD argb) {
        return std::array<int, 3>{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
    };
    const auto a = channels(first), b = channels(second);
    const bool greyA = a[0] == a[1] && a[1] == a[2], greyB = b[0] == b[1] && b[1] == b[2];
    if (greyA && greyB) {
        const int x = a[0], y = b[0];
        // With a darker first grey the answer is white, unless the second is nearly white itself:
        // 0x20 with 0x80 gives white, 0x20 with 0xFF gives light grey.
        if (x < y) return y >= 240 ? 0xFFC0C0C0 : 0xFFFFFFFF;
        if (x > y) {
            // Over a nearly black second grey, white is used unless the first is already nearly
            // white: 0x80 with 0x00 gives white, 0xFF with 0x00 gives mid grey.
            if (y < 16) return x < 240 ? 0xFFFFFFFF : 0xFF808080;
            return y < 240 ? 0xFF000000 : 0xFFC0C0C0;
        }
        // Equal greys: a nearly black pair gives white, a middle pair black, and a nearly white
        // pair light grey.
        if (y < 16) return 0xFFFFFFFF;
        return y < 240 ? 0xFF000000 : 0xFFC0C0C0;
    }
    // The bands are 0 to 15, 16 to 239 and 240 to 255, the same limits as in the grey comparison
    // above.
    auto kind = [](int v) { return v <= 15 ? 0 : v < 240 ? 1 : 2; }; // dark, mid, bright
    auto count = [&](const std::array<int, 3>& c, int k) {
        return int(std::count_if(c.begin(), c.end(), [&](int v) { return kind(v) == k; }));
    };
    // A class needs at least two of the three channels, so no more than one can qualify and the
    // loop's order does not matter. Channels 255, 128 and 0 fall in three different bands and stay
    // mixed.
    int classA = 3; // mixed
    for (int k = 0; k < 3; ++k)
        if (count(a, k) >= 2) classA = k;
    switch (classA) {
    case 0:
        // Pure red counts as dark here, having two channels at 0. With white it gives light grey;
        // with 0x808080, whose channels are all in the middle band, it gives white.
        return count(b, 1) == 0 && count(b, 2) >= 1 ? 0xFFC0C0C0 : 0xFFFFFFFF;
    case 1:
        if (count(b, 0) == 3) return 0xFFFFFFFF;
        return count(b, 2) == 3 ? 0xFFC0C0C0 : 0xFF000000;
    case 2:
        if (count(b, 0) == 3) return 0xFF808080;
        return count(b, 2) == 3 ? 0xFFC0C0C0 : 0xFF000000;
    default:
        // For a mixed first colour such as 0xFFFF8000, yellow as the second has two bright
        // channels and gives light grey, while blue has one and gives black.
        return count(b, 2) >= 2 ? 0xFFC0C0C0 : 0xFF000000;
    }
}

// Returns 0 for a null array, a failed read or an item of another type, so the caller cannot tell
// these from a stored 0. Integer items are not converted.
float ParamArrayGetFloat(IQelParameterArray* array, int index)
{
    ParameterItem item;
    if (!array || !array->GetAt(index, &item)) return 0.0f;
    return item.type == PARAM_FLOAT || item.type == PARAM_FLOAT2 ? item.value.fltVal : 0.0f;
}

// Stores the value as PARAM_FLOAT, one of the two types ParamArrayGetFloat accepts. A null array
// gives FALSE; otherwise the result is that of SetAt.
BOOL ParamArraySetFloat(IQelParameterArray* array, int index, float value)
{
    if (!array) return FALSE;
    ParameterItem item;
    item.type = PARAM_FLOAT;
    item.value.fltVal = value;
    return array->SetAt(index, &item);
}
