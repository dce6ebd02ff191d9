// Style baking: a text body in a placeholder, a layout or master shape or a
// table cell takes most of its formatting from its host (the level styles of
// the placeholder chain, the table style, the theme). Before text leaves its
// host (copied to the clipboard, detached from a placeholder, exported on its
// own) the host's formatting is written into the text itself, so that it no
// longer needs the host. The operations here work on the text model; the
// document layer makes document-side text bodies of the results.
//
// Every operation works on a clone or on a text object the caller hands over,
// never on the text on the slide. UI thread only.
#pragma once

#include "foundation/memory/uniqueptr.h"
#include "text/fonts/facetablekey.h"

#include <memory>

class CZorDocTextListStyle;
class CZorTextBrush;
class CZorTextDocument;
class CZorTextObject;
struct TextStyleContext;

namespace Qel::Shape {
class Brush;
class ColorMap;
class Theme;
} // namespace Qel::Shape

// The four families of style application; each has its own process-wide
// style context, filled for the length of one operation.
enum class TextStyleFamily
{
    ListStyle,
    Theme,
    Plain,
    Detached,
};
TextStyleContext& TextStyleFamilyContext(TextStyleFamily family);

// Fills the family's context with the text (its draw attribute, index 0) and
// clears it (use-override flag of the text's document back to 0) when it
// goes out of scope, also on an early return.
class TextStyleScope
{
public:
    TextStyleScope(TextStyleFamily family, CZorTextObject* text);
    ~TextStyleScope();
    TextStyleScope(const TextStyleScope&) = delete;
    TextStyleScope& operator=(const TextStyleScope&) = delete;
    TextStyleContext& Context() { return m_context; }

private:
    TextStyleContext& m_context;
};

// The host's body settings written into the text's document: a table cell's
// vertical text, centred anchor, anchor and margins; a slide shape's
// inherited body settings complete the document's own. Nothing without a
// host or document, or for any other host.
void CopyHostBodyProperties(CZorTextObject& text);
// The same from the host of one text into the document of another.
void CopyHostBodyPropertiesInto(const CZorTextObject& hosted, CZorTextObject& target);
// A table cell's stacked letters (its word art vertical kinds) from its
// vertical text code into the document's base settings.
void SetCellStackedLetters(CZorTextDocument& document, int32_t verticalText);

// Characters whose run font names face set 0 lose that face index when face
// set 0 of the text's face table key is empty (it names no face).
void DropEmptyDefaultFaceIndex(CZorTextObject& text);
// Files the text under another face-table key (a master's): the face sets
// its runs use are added to the key's list and the runs point at them, then
// the text carries the key. Theme font references of the runs then resolve
// through that master's theme.
void MoveTextFacesToKey(CZorTextObject& text, const FaceTableKey& key);

// A list style of the effective level styles of the text's paragraphs:
// outline level n becomes list level n + 1, the first paragraph of a level
// decides its record; null without host or document. Resolves through the
// list-style family's context, which the caller has filled.
[[nodiscard]] std::unique_ptr<CZorDocTextListStyle> BuildLevelListStyle(CZorTextObject& text);

// Writes the effective paragraph data and character formats into the text's
// paragraphs and characters, resolved through the context. With a theme,
// theme face references become the theme's faces and fills plain colours of
// the theme (ResolveTextBrushForTheme), mapped colours such as text 2 taken
// through the colour map. Detached: the styles come from the
// context's text, the target needs only a document, every paragraph is
// resolved anew and paragraph marks keep their own format; otherwise the
// target needs a host and a document, and marks take their paragraph's
// format.
void ApplyTextStylesToParagraphs(TextStyleContext& context, CZorTextObject& target,
                                 const Qel::Shape::Theme* theme, bool detached,
                                 const Qel::Shape::ColorMap* colorMap = nullptr);

// A clone of the text with the styles applied for the theme (face names and
// fills resolved); null without text, theme or colour map.
[[nodiscard]] std::unique_ptr<CZorTextObject> ApplyTextStylesForTheme(const CZorTextObject* text,
                                                                      const Qel::Shape::Theme* theme,
                                                                      const Qel::Shape::ColorMap* colorMap);

// The fill a text brush stands for under the theme's colour scheme, mapped
// colours (text, background) taken through the colour map when given: no fill
// and picture fills give plain black, a solid fill its colour as plain RGB,
// a gradient stays; empty, hatch and group fills give none (an empty handle).
Qel::Memory::UniquePtr<Qel::Shape::Brush>
ResolveTextBrushForTheme(const Qel::Shape::Theme* theme, const CZorTextBrush& brush,
                         const Qel::Shape::ColorMap* colorMap = nullptr);
