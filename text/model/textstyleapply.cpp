/*
 * Writes formatting that a text inherits from its surroundings into the text's own document
 * settings, paragraphs and characters. A TextStyleScope binds one of the shared family contexts to
 * a text, the level and run lookups resolve through that context, and the end of the scope clears
 * it. ApplyTextStylesForTheme shows the full order: clone, open the scope, copy the host's body
 * settings, then bake paragraph data and after it the paragraph's characters. Faces are held as
 * indexes that mean something only together with a face table key, so new faces or a new key mean
 * adding sets to the table and repointing the indexes. The contexts are plain statics without a
 * lock, so two operations of one family must not overlap.
 */
#include "text/model/textstyleapply.h"

#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextconvert.h"
#include "text/model/doctextprops.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textformats.h"
#include "text/model/textgeometry.h"
#include "text/model/texthost.h"
#include "text/model/textlevelstyle.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"

#include <array>
#include <map>
#include <memory>

using Qel::Memory::UniquePtr;
using StyleApplyBrush = Qel::Shape::Brush;

namespace {

FaceNameTable* StyleApplyFaceTableOf(const CZorTextObject& text)
{
    // The text's own table comes before the font manager's. The result is null when neither
    // exists, so callers have to test it.
    if (FaceNameTable* table = text.GetFaceNameTable()) return table;
    CZorTextFontManager* manager = TextFontManagerObject();
    return manager ? &manager->GetFaceNameTable() : nullptr;
}

// The theme's faces for the theme references of the font's face set; the
// font then names the new set (an equal set is reused). A font naming
// neither its own nor a style face set has no faces to replace: the key's
// first set is no default, it belongs to whichever text made it first (a
// title's heading face, a bullet's symbol face), which the font would be
// baked with otherwise.
void ReplaceThemeFaceNames(CZorTextFont& font, const CZorTextFont& current, FaceNameTable& table,
                           const FaceTableKey& key)
{
    const bool own = font.Has(ZorFontKey::FaceIndex);
    const bool style = font.Has(ZorFontKey::StyleFaceIndex);
    if (!own && !style) return;
    FaceMap faces;
    // The font's own set is tried first. If it has no entry or an empty one, the style set is
    // looked up instead. When that fails too, faces stays empty and the font ends up with the
    // index the table gives an empty set.
    if (!table.GetEntry(own ? font.GetFaceIndex() : font.GetStyleFaceIndex(), faces, key) || faces.empty()) {
        faces.clear();
        if (style) table.GetEntry(font.GetStyleFaceIndex(), faces, key);
    }
    // Both languages come from the run's format as it was before baking, not from the resolved
    // font. That is why ApplyCharacters has to call this before it replaces the run format.
    const CQelStringW language = current.GetLanguage();
    const CQelStringW altLanguage =
        current.Has(ZorFontKey::AltLanguage) ? current.GetAltLanguage() : DefaultAltLanguage();
    static const CQelStringW kEnglish(u"en-US");
    FaceMap resolved;
    // Slots run from 0 to 3. A slot the set does not name is left out of the new set too, so it
    // does not turn into an empty name.
    for (int slot = 0; slot < 4; ++slot) {
        const auto found = faces.find(slot);
        if (found == faces.end()) continue;
        CQelStringW name = found->second;
        if (IsThemeFontRef(name.GetString())) {
            // East-Asian and complex-script faces follow the run's language,
            // Latin and symbol faces are chosen as for English.
            const CQelStringW& mainLanguage = slot == 0 || slot == 2 ? language : kEnglish;
            CQelStringW face;
            // When the theme gives no face, the reference itself is kept as the name, so the slot
            // is still filled and can be resolved later.
            if (table.ResolveThemeFace(face, altLanguage, mainLanguage, name, WCHAR(slot), key)) name = face;
        }
        // A reference can resolve to an empty face. Such a slot is dropped here and the new set
        // has no entry for it.
        if (name.GetLength() != 0) resolved[slot] = name;
    }
    font.SetFaceIndex(table.AddEntry(resolved, key));
}

// The paragraph's characters from its first through its mark (detached: up
// to the last before the mark) take their effective format as their own.
void ApplyCharacters(TextStyleContext& context, CZorTextObject& target, const CZorTextParagraph& paragraph,
                     int level, const Qel::Shape::Theme* theme, bool detached, FaceNameTable* table,
                     const Qel::Shape::ColorMap* colorMap)
{
    CZorTextString* string = target.GetString();
    if (!string) return;
    const int first = int(paragraph.GetStart());
    // The length leaves out the mark, and last is inclusive. A paragraph starting at 10 with
    // length 5 covers 10 to 15 with its mark at 15; detached, it stops at 14.
    const int last = first + int(paragraph.GetLength()) - (detached ? 1 : 0);
    const FaceTableKey key = target.GetFontReference();
    // The second test keeps the iterator inside the string when a paragraph's range reaches past
    // its end.
    for (int position = first; position <= last && position < string->Length(); ++position) {
        const CZorTextString::Iterator it = string->Begin() + position;
        CZorTextFont font;
        ResolveRunFont(context, 0, level, it, font);
        // Set after ResolveRunFont has filled the font, so the size now held by the run counts as
        // its own. BuildLevelListStyle marks its level fonts the same way.
        font.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
        if (theme && table) ReplaceThemeFaceNames(font, it->GetRunFormat().GetFont(), *table, key);
        CZorTextBrush brush;
        ResolveRunBrush(it, level, context, brush, 0);
        // Without a theme the resolved brush goes in as it is. With one, the brush may become an
        // empty handle, which is what a hatch or group fill resolves to.
        if (theme) brush.SetBrush(ResolveTextBrushForTheme(theme, brush, colorMap));
        it->SetRunFormat(font, brush);
        // Both flags are cleared after the new format is in, so that font and brush values worked
        // out for the old format are not taken as current.
        it->SetFontValid(false);
        it->SetBrushValid(false);
    }
}

} // namespace

TextStyleContext& TextStyleFamilyContext(TextStyleFamily family)
{
    // One entry for each enumerator of TextStyleFamily, indexed by its value. A new family needs a
    // larger array, or the index runs past its end.
    static std::array<TextStyleContext, 4> contexts;
    return contexts[size_t(family)];
}

// The scope holds a reference to the shared context, not a copy. A second scope of the same family
// opened inside this one would rebind the context and clear it on leaving, while the outer
// operation still resolves through it.
TextStyleScope::TextStyleScope(TextStyleFamily family, CZorTextObject* text)
    : m_context(TextStyleFamilyContext(family))
{
    // A whole new context is assigned, so nothing cached for an earlier text carries over.
    m_context = TextStyleContext(text);
}

TextStyleScope::~TextStyleScope()
{
    m_context.Clear();
}

void SetCellStackedLetters(CZorTextDocument& document, int32_t verticalText)
{
    namespace Table = Qel::Shape::Table;
    const int stacked = verticalText == Table::kCellTextWordArt      ? ZorStackedRightward
                        : verticalText == Table::kCellTextWordArtRtl ? ZorStackedLeftward
                                                                     : ZorStackedNone;
    CQelParameterSet& base = document.BaseSet();
    // Letters that are not stacked remove the item instead of storing a zero, so the base set
    // looks as if it had not been given. The set can be null at that point, hence the test before
    // the lookup.
    if (stacked != ZorStackedNone)
        ParamSetInt(base, ZorBodyKey::StackedLetters, stacked, PARAM_LONG);
    else if (base.Get() && base->HasItem(ZorBodyKey::StackedLetters))
        base->RemoveItem(ZorBodyKey::StackedLetters);
}

void CopyHostBodyPropertiesInto(const CZorTextObject& hosted, CZorTextObject& target)
{
    Qel::Shape::ContentsSite* host = hosted.GetHost(0);
    CZorTextDocument* document = target.GetDocument(0);
    // Both texts may be the same object, as in CopyHostBodyProperties. The host is read from one
    // and the document from the other, so a hosted text can pass its settings to a text without a
    // host.
    if (!host || !document) return;
    if (const Qel::Shape::Table::Cell* cell = hosted.GetCellHost()) {
        // Every vertical kind lays its lines out top to bottom; text turned
        // a quarter to the left (vert270) is that layout turned half round.
        namespace Table = Qel::Shape::Table;
        // The cell's values are written even when they are zero, so they replace earlier ones.
        // Horizontal text gives Vertical 0 and Rotation 0; vert270 gives Vertical 1 and Rotation
        // 180.
        ParamSetInt(document->BaseSet(), ZorBodyKey::Vertical,
                    cell->verticalText != Table::kCellTextHorizontal ? 1 : 0, PARAM_LONG);
        ParamSetInt(document->BaseSet(), ZorBodyKey::Rotation,
                    cell->verticalText == Table::kCellTextVertical270 ? 180 : 0, PARAM_INT16);
        SetCellStackedLetters(*document, cell->verticalText);
        document->SetAnchorCentred(cell->anchorCentered);
        int anchor = ZorAnchorTop; // top, justified and distributed
        if (cell->anchor == Qel::Shape::Table::kCellAnchorBottom) anchor = ZorAnchorBottom;
        if (cell->anchor == Qel::Shape::Table::kCellAnchorCenter) anchor = ZorAnchorMiddle;
        document->SetAnchor(anchor);
        // The margins are stored in the order left, top, right, bottom.
        document->SetLeftInset(cell->margins[0]);
        document->SetTopInset(cell->margins[1]);
        document->SetRightInset(cell->margins[2]);
        document->SetBottomInset(cell->margins[3]);
        return;
    }
    if (IZorShapeTextHost* shape = hosted.GetShapeHost()) {
        // Unlike a cell, whose values overwrite, a shape only completes what the document lacks.
        CQelParameterSet set;
        if (shape->GetInheritedBodySet(set) && set.Get()) document->FillMissingSettings(set);
    }
}

void CopyHostBodyProperties(CZorTextObject& text)
{
    CopyHostBodyPropertiesInto(text, text);
}

void DropEmptyDefaultFaceIndex(CZorTextObject& text)
{
    CZorTextString* string = text.GetString(0);
    FaceNameTable* table = StyleApplyFaceTableOf(text);
    if (!string || !table) return;
    FaceMap faces;
    // The entry must exist and be empty. If set 0 is missing altogether, the characters are left
    // alone.
    const bool emptyDefault = table->GetEntry(0, faces, text.GetFontReference()) && faces.empty();
    if (!emptyDefault) return;
    for (int position = 0; position < string->Length(); ++position) {
        CZorTextChar& ch = string->At(position);
        const CZorTextFont& font = ch.GetRunFormat().GetFont();
        if (!font.Has(ZorFontKey::FaceIndex) || font.GetFaceIndex() != 0) continue;
        // The font is a reference into the character's current run format, so the index is removed
        // from a copy, which is then set on the character.
        CZorTextFont copy(font);
        copy.Remove(ZorFontKey::FaceIndex);
        ch.SetFontWithMask(copy, 0xFFFF);
    }
}

void MoveTextFacesToKey(CZorTextObject& text, const FaceTableKey& key)
{
    // Taken by value, because the text's key is replaced at the end while the lookups in between
    // still need the old one.
    const FaceTableKey from = text.GetFontReference();
    if (from == key) return;
    CZorTextString* string = text.GetString(0);
    FaceNameTable* table = StyleApplyFaceTableOf(text);
    if (string && table) {
        // Remembers where each old index went, so a face set used by many runs is added to the new
        // key only once. Failed lookups are not remembered and are tried again.
        std::map<int, WORD> moved;
        // The face set under the new key that holds the faces the index
        // names under the old one; false when the old key has no such set.
        const auto move = [&](int index, WORD& out) {
            auto it = moved.find(index);
            if (it == moved.end()) {
                FaceMap faces;
                if (!table->GetEntry(index, faces, from)) return false;
                it = moved.emplace(index, table->AddEntry(faces, key)).first;
            }
            out = it->second;
            return true;
        };
        // A font naming its faces under the new key; false when it stays.
        const auto movedFont = [&](const CZorTextFont& font, CZorTextFont& out) {
            if (!font.Has(ZorFontKey::FaceIndex)) return false;
            const int index = font.GetFaceIndex();
            WORD to = 0;
            // An index that comes out the same needs no new format. If set 3 is filed as 7 under
            // the new key, the font changes to 7; if it is filed as 3 again, the font stays as it
            // is.
            if (!move(index, to) || to == index) return false;
            out = font;
            out.SetFaceIndex(to);
            return true;
        };
        // The bullet faces and run fonts move to the new key's face sets.
        RemapFaceIndexes(&text, from, key);
        CZorTextDocument* document = text.GetDocument();
        // What a paragraph was read from names its runs by the formats their
        // characters had then, and holds the data the paragraph had: both
        // move with the characters, so that a save still finds the record of
        // every run the move alone changed.
        if (document)
            for (int i = 0; i < document->ParagraphCount(); ++i) {
                CZorTextParagraph& paragraph = *document->ParagraphAt(i);
                if (!paragraph.source) continue;
                // The record is held by a shared pointer that others may hold too. The changes go
                // into a copy, which replaces the paragraph's pointer only if a run or the bullet
                // really changed.
                auto source = std::make_shared<ZorParagraphSource>(*paragraph.source);
                bool changed = false;
                for (ZorRunSource& run : source->runs) {
                    CZorTextFont copy;
                    // A run record without a format is skipped before its font is read.
                    if (!run.format.GetFormat() || !movedFont(run.format.GetFont(), copy)) continue;
                    run.format = CZorTextFormats::Instance()->FindOrAdd(copy, run.format.GetBrush());
                    changed = true;
                }
                WORD face = 0, to = 0;
                if (source->data && source->data->GetBulletFont(face) && move(face, to) && to != face) {
                    // The paragraph data is shared in the same way, so the bullet face is also
                    // changed in a copy.
                    auto data = std::make_shared<CZorTextParaData>(*source->data);
                    data->Bullet().SetFont(to);
                    source->data = std::move(data);
                    changed = true;
                }
                if (changed) paragraph.source = std::move(source);
            }
    }
    // The key changes last, when the indexes have been moved. It changes as well when the text has
    // no string or table, where there was nothing to move.
    CZorTextObject::SetFontReferenceValues(text, key);
}

std::unique_ptr<CZorDocTextListStyle> BuildLevelListStyle(CZorTextObject& text)
{
    CZorTextDocument* document = text.GetDocument(0);
    if (!text.GetHost(0) || !document) return nullptr;
    TextStyleContext& context = TextStyleFamilyContext(TextStyleFamily::ListStyle);
    auto style = std::make_unique<CZorDocTextListStyle>();
    int firstLevel = 0;
    for (int i = 0; i < document->ParagraphCount(); ++i) {
        const CZorTextParagraph* paragraph = document->ParagraphAt(i);
        if (!paragraph) continue;
        const int level = paragraph->GetLevel();
        if (i == 0) firstLevel = level;
        // The level style is prepared for the first paragraph and for each one at another level
        // than the first. Levels 0, 1, 0, 1 prepare 0, 1 and 1; the third paragraph relies on what
        // the first one prepared.
        if (i == 0 || level != firstLevel) EnsureTextLevelStyle(context, level, 0);
        if (style->GetLevelProperties(level + 1)) continue;
        const TextLevelStyle* record = GetLevelParaData(context, 0, level);
        // A level without a record stays unset in the list style, so a later paragraph of the same
        // level gets another try.
        if (!record) continue;
        std::unique_ptr<DocTextParagraphProperties> properties =
            LevelParaDataToDocProperties(record->paraData, document);
        if (!properties) continue;
        CZorTextFont font;
        GetLevelFont(context, level, font, 0);
        font.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
        CZorTextBrush brush;
        GetLevelBrush(brush, 0, context, level);
        // The run defaults have to be in place before the next line moves the properties into the
        // style.
        properties->SetDefaultRunProperties(FontBrushToDocRunProperties(font, brush));
        style->SetLevelProperties(level + 1, std::move(properties));
    }
    return style;
}

void ApplyTextStylesToParagraphs(TextStyleContext& context, CZorTextObject& target,
                                 const Qel::Shape::Theme* theme, bool detached,
                                 const Qel::Shape::ColorMap* colorMap)
{
    CZorTextDocument* document = target.GetDocument(0);
    if (!document || (!detached && !target.GetHost(0))) return;
    FaceNameTable* table = StyleApplyFaceTableOf(target);
    int firstLevel = 0;
    for (int i = 0; i < document->ParagraphCount(); ++i) {
        CZorTextParagraph* paragraph = document->ParagraphAt(i);
        if (!paragraph) continue;
        const int level = paragraph->GetLevel();
        if (i == 0) firstLevel = level;
        if (i == 0 || level != firstLevel) EnsureTextLevelStyle(context, level, 0);
        // Detached text takes its styles from the context's text, so data the target resolved
        // earlier may rest on other styles and is not reused.
        if (detached || !paragraph->IsResolved()) ResolveParaData(context, *paragraph);
        // A copy, because the next two lines change the paragraph the data came from.
        const CZorTextParaData resolved(paragraph->GetResolvedData());
        paragraph->SetParaData(resolved);
        paragraph->SetResolved(false);
        // The characters come after the paragraph's own data is set, and are resolved at the same
        // level.
        ApplyCharacters(context, target, *paragraph, level, theme, detached, table, colorMap);
    }
}

std::unique_ptr<CZorTextObject> ApplyTextStylesForTheme(const CZorTextObject* text,
                                                        const Qel::Shape::Theme* theme,
                                                        const Qel::Shape::ColorMap* colorMap)
{
    if (!text || !theme || !colorMap) return nullptr;
    std::unique_ptr<CZorTextObject> clone = text->CloneText();
    if (!clone) return nullptr;
    // Declared after the clone and so destroyed before it: when the scope clears its context, the
    // text it was bound to still exists. The scope must also stay open until the styles are
    // applied.
    TextStyleScope scope(TextStyleFamily::Theme, clone.get());
    CopyHostBodyProperties(*clone);
    ApplyTextStylesToParagraphs(scope.Context(), *clone, theme, false, colorMap);
    return clone;
}

UniquePtr<StyleApplyBrush> ResolveTextBrushForTheme(const Qel::Shape::Theme* theme,
                                                    const CZorTextBrush& brush,
                                                    const Qel::Shape::ColorMap* colorMap)
{
    const auto plain = [](const Qel::Shape::Color& colour) {
        return UniquePtr<StyleApplyBrush>::Adopt(Qel::Shape::SolidBrush::Create(colour));
    };
    const UniquePtr<StyleApplyBrush>& held = brush.GetBrush();
    if (held.IsEmpty()) return plain(Qel::Shape::Color::FromRgb(0, 0, 0));
    switch (held->GetType()) {
    case StyleApplyBrush::kSolid: {
        Qel::Shape::Color colour;
        // A solid brush that cannot give its colour is treated like a missing brush and becomes
        // black.
        if (!brush.GetSolidColor(colour)) return plain(Qel::Shape::Color::FromRgb(0, 0, 0));
        // The theme may be null here. The colour is then resolved without a scheme, with only the
        // colour map.
        const Qel::Shape::SchemeColorContext context(theme ? theme->GetColorScheme(true) : nullptr, colorMap);
        const Qel::Shape::Render::ResolvedColor resolved =
            colour.Resolve(&context, Qel::Shape::ColorOutputMode(0));
        const Qel::Shape::Rgb rgb = resolved.GetRgb(); // CMYK turned into RGB
        // Full opacity takes the plain form without an alpha. Otherwise the byte becomes a
        // fraction, so 128 gives about 0.502.
        if (resolved.alpha == 255) return plain(Qel::Shape::Color::FromRgb(rgb.red, rgb.green, rgb.blue));
        return plain(Qel::Shape::Color(rgb.red, rgb.green, rgb.blue, float(resolved.alpha) / 255.0f));
    }
    case StyleApplyBrush::kGradient:
        // The brush's own handle is handed back, and the colours of its stops are not resolved
        // here.
        return held;
    case StyleApplyBrush::kImage:
        return plain(Qel::Shape::Color::FromRgb(0, 0, 0));
    default: // empty, hatch, group
        return UniquePtr<StyleApplyBrush>();
    }
}
