// The drawing of laid-out text: the one road by which a text (of a shape, a
// table cell or a notes page) reaches a surface. The pass walks the text's
// bodies, paragraphs and lines, cuts every line into runs of characters that
// share font, fill, face and hyperlink state and paints each run through the
// text painter (glyphs at the layout's positions, shadow, relief, underline
// and strike-through), paints bullets before the first run of a paragraph and
// inverts the selected part of each line.
#pragma once

#include "shape/core/coloroutputmode.h"
#include "text/edit/texteditor.h"
#include "text/layout/textformater.h"
#include "text/model/texteffective.h"
#include "text/model/textnumbering.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CZorTextBrush;
class CZorTextDrawAttribute;
class CZorTextFont;
class CZorTextObject;
class CZorTextParagraph;
class CZorTextParagraphLine;
class CZorTextParagraphSite;
class CZorTextRangeDatas;
class IZorOutlineEntryList;
class IZorTextPainter;

namespace Qel::Shape {
class ColorMap;
class Theme;
} // namespace Qel::Shape

// What colours of the text resolve against.
struct TextDrawColours
{
    const Qel::Shape::ColorMap* map = nullptr;
    const Qel::Shape::Theme* theme = nullptr;
};

// One colour for every run (a drawing of the text in a single colour), of
// all paragraphs (-1) or of one; alone: the other paragraphs are not drawn.
struct TextSingleColour
{
    int on = 0;
    int paragraph = -1;
    DWORD argb = 0;
    bool alone = false;
};

// The state of one drawing pass.
struct TextDrawContext
{
    // The view that shows an outline text (its entries' indentation and
    // headers); null for other texts.
    IZorOutlineEntryList* view = nullptr;
    TextPosition caret;
    int caretParagraph = 0; // draw the placeholder bullet of the caret's empty paragraph
    int selectionOn = 1;
    int textOn = 1;
    float originZoomX = 0, originZoomY = 0; // the text origin at zoom
    float originX = 0, originY = 0;         // and without
    const POINT* deviceOffset = nullptr;
    CZorTextObject* text = nullptr;
    CZorTextDrawAttribute* attribute = nullptr;
    const CZorTextRangeDatas* ranges = nullptr;
    CQelStringW working; // the body's characters, tabs as spaces
    int outlineIndent = 0;
    int title = 0;
    int vertical = 0;
    // Vertical lines of stacked letters: every glyph upright, centred in
    // its line.
    bool stacked = false;
    LONG selectionLeft = 0, selectionBottom = 0;
    TextStyleContext target;
    TextDrawColours colours;
    int colourMode = 0;
    RECT clip{};
    Qel::Shape::ColorOutputMode outputMode = Qel::Shape::kColorOutputAsIs;
    TextAutoNumbering numbering;
    TextFaceCache faces;

    void Reset();
};

// The process-wide drawing context and where the previous run's underline
// ended (-1000000: none), so that the underlines of consecutive runs join.
// The face found for a character of a format in one pass over a text.
struct TextDrawFaceMemo
{
    uint64_t pass = 0; // 0 for none
    int format = -1;
    WCHAR code = 0;
    int face = 0;
};

// A bullet's font, by what it was made from: the run's font (held, so its
// settings cannot change under the entry), the changes the bullet makes to
// it, and the text's override font when it has one.
struct TextDrawBulletFont
{
    CZorTextFont run;
    int face;     // the face index set, -1 for none
    WORD percent; // the size percentage applied, 100 for none
    bool plain;   // style flags cleared
    bool title;
    bool override;
    CZorTextFont overrideFont; // when override
    CZorTextFont font;
};

class CZorTextDrawer
{
public:
    static CZorTextDrawer* Instance();
    TextDrawContext context;
    LONG underlineContinuation = -1000000;
    // Faces found, kept from pass to pass (each pass reads only its own).
    std::array<TextDrawFaceMemo, 1024> faceMemo{};
    uint64_t passes = 0;
    // Bullet fonts made, kept from text to text: the texts of a deck mostly
    // share their bullets' fonts.
    std::vector<TextDrawBulletFont> bulletFonts;
};

void* CreateTextDrawer();
void ReleaseTextDrawer();

// Draws the laid-out text with the painter: display flags 0x40 and 0x80 ask
// for the grey and black-and-white renditions; the selection (or null) is
// inverted. The painter's state (bounds, rotations, transparency) is the
// caller's. An outline text is drawn for its view: its entries stand right
// of the view's indentation at the draw attribute's zoom, each slide's title
// bold after its number and symbol.
void DrawTextObject(CZorTextObject& text, CZorTextDrawer& holder, IZorTextPainter& painter,
                    const CZorTextSelection* selection, const TextDrawColours& colours, int colourMode,
                    DWORD displayFlags, const POINT* deviceOffset, const TextSingleColour& single,
                    IZorOutlineEntryList* view = nullptr);

// Whether the rectangle (text pixels) meets the painter's bounds once zoomed
// and placed; always when the painter has no bounds or turns the text.
bool IsAreaVisible(const RECT& rect, const CZorTextDrawer& holder, IZorTextPainter& painter);
// The text's whole rectangle in its own pixels: its layout rectangle
// united with its bodies as they are drawn (outline entries from the left
// edge). Empty when the text has neither.
RECT WholeTextRect(CZorTextObject& text);

// The part of a line (from lineStart to lineEnd, body positions) that the
// selection or else the find match covers, along the line; the empty line of
// an empty paragraph is covered whole. False when nothing is covered.
bool LineSelectionExtent(TextPosition lineStart, TextPosition lineEnd, const CZorTextSelection& selection,
                         bool emptyLine, const CZorTextParagraphSite& site, int paragraphStart, bool vertical,
                         float lineFrom, float lineTo, float& from, float& to);

// A 24th of the font's pixel size: how far shadows and relief copies move.
float ShadowOffset(IZorTextPainter& painter, const CZorTextFont& font);
// The thickness of underlines and strike-throughs on a line of the height.
int TextLineThickness(float lineHeight, int zoom);
