// Effective text formatting. Runs and paragraphs keep only what was set on
// them; what is drawn is the run's own settings, then what the host gives
// (a shape's theme font reference and text colour), then the inherited style
// of the paragraph's outline level, which the host hands over as parameter
// sets and which is kept per text in its draw attribute's level table.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "text/model/textstring.h"

#include <memory>
#include <vector>

class CZorTextDrawAttribute;
class CZorTextObject;
class CZorTextParaData;
class CZorTextParagraph;
class IZorTextPainter;
struct TextFillRect;
struct TextLevelStyle;

namespace Qel::Gdiplus {
class Brush;
}
namespace Qel::Shape {
class Color;
class ColorMap;
class Theme;
} // namespace Qel::Shape

// The text being resolved, its draw attribute and an index handed to the
// text's host and document getters.
struct TextStyleContext
{
    CZorTextObject* text = nullptr;
    CZorTextDrawAttribute* attribute = nullptr;
    int index = 0;
    // Set by a caller whose hosts cannot change while it uses the context (a
    // layout call): levels whose host gave no inherited style are not asked
    // again (a text of a shape without level styles asks for each paragraph
    // at every step of its layout).
    bool keepsEmptyLevels = false;
    struct EmptyLevel
    {
        const CZorTextObject* text;
        int index, level;
    };
    std::vector<EmptyLevel> emptyLevels;

    TextStyleContext() = default;
    explicit TextStyleContext(CZorTextObject* object);
    // The document's use-override flag goes back to 0; the context empties.
    void Clear();
};

// The context of the text being edited.
TextStyleContext& CurrentTextStyleContext();

// Makes the level's inherited style once (from the host's level sets).
void EnsureTextLevelStyle(TextStyleContext& context, int level, int index);
const TextLevelStyle* GetLevelParaData(const TextStyleContext& context, int index, int level);
// The font and brush a run without settings of its own would have.
bool GetLevelFont(const TextStyleContext& context, int level, CZorTextFont& out, int index);
void GetLevelBrush(CZorTextBrush& out, int index, const TextStyleContext& context, int level);

bool ResolveRunFont(const TextStyleContext& context, int index, int level, CZorTextString::ConstIterator it,
                    CZorTextFont& out);
bool ResolveFontOverBase(const TextStyleContext& context, const CZorTextFont& base, int level,
                         CZorTextFont& out, int index);
bool ResolveRunBrush(CZorTextString::ConstIterator it, int level, const TextStyleContext& context,
                     CZorTextBrush& out, int index);
bool ResolveBrushInCurrentContext(int level, const CZorTextBrush& brush, CZorTextBrush& out, int index);
// A font size at a shrink scale (1/10000; 10000 = as authored), in tenths
// of a point.
float ScaledFontSize(float size, int scale);
// Resolves font and brush and stores them as the character's effective
// format. The size of the effective font carries the document's shrink
// scale while it shrinks text on overflow; the run keeps its own size.
void ResolveCharFormat(int index, CZorTextString::Iterator it, const TextStyleContext& context, int level);
// The paragraph's effective data: its own over its level's (centred when the
// body's anchor is centred); the paragraph is then resolved.
void ResolveParaData(const TextStyleContext& context, CZorTextParagraph& paragraph);
bool ResolveParaDataInto(const CZorTextParagraph& paragraph, CZorTextParaData& out,
                         const TextStyleContext& context);

// Gives the host's body settings to the document before layout; vertical
// becomes 1 for vertical text, and the painter is told the line direction
// (stacked letters included).
bool ApplyHostBodySettings(const TextStyleContext& context, IZorTextPainter* painter, int& vertical);

void ApplyDrawAttributeBrush(const CZorTextBrush& brush, const TextStyleContext& context, CZorTextBrush& out);
std::unique_ptr<Qel::Gdiplus::Brush>
MakeRunGdiplusBrush(const CZorTextBrush& brush, const TextStyleContext& context,
                    const Qel::Shape::ColorMap* colorMap, const Qel::Shape::Theme* theme,
                    Qel::Shape::ColorOutputMode outputMode, const TextFillRect& run, int picturePercent = 100,
                    const float* pictureOffset = nullptr);
// The hyperlink colour: scheme colour folHlink when visited, else hlink.
int MakeHyperlinkColor(bool visited, std::unique_ptr<Qel::Shape::Color>& out);
// A colour that stands out against the two (for text shadows).
DWORD ContrastColour(DWORD first, DWORD second);

float ParamArrayGetFloat(IQelParameterArray* array, int index);
[[nodiscard]] BOOL ParamArraySetFloat(IQelParameterArray* array, int index, float value);
