// The piece painter of animated text: draws one piece of an animated text
// body on the frame's graphics under the world transform that the frame
// painter set. A picture bullet is drawn as its picture (grey unless it keeps
// its colours); a text piece as its glyphs in its own font, colour, effect
// and text lines. Text beginning with conjoining Hangul jamo is composed from
// the old-Hangul face's composition table, and text whose face the font
// system does not know is filled from cached glyph outlines.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/gdiplus/types.h"

class CZorTextOldHangulChecker;
struct FaceTableKey;

namespace Qel::Gdiplus {
class Brush;
class Font;
class Graphics;
class GraphicsPath;
} // namespace Qel::Gdiplus

namespace Stsa {

class CZorTextAnimationPiece;

// Driver-string options: 1 character map, 2 vertical, 4 realized advance,
// 8 limit subpixel, 16 upright (with 2: stacked letters).
constexpr INT kPieceTextOptions = 5;
constexpr INT kPieceVerticalTextOptions = 7;
constexpr INT kPieceStackedTextOptions = kPieceVerticalTextOptions | 16;

// A piece's line direction (its `vertical`): 0 horizontal, 1 vertical
// (other than East Asian letters lie turned), 2 stacked (every letter
// upright, centred on the piece's x with its cell's top at its y).
constexpr int kPieceStacked = 2;

// Draws one piece; a null graphics or piece draws nothing. The font scale
// (percent) is the container's; the override colour (0x00BBGGRR) replaces
// the text's colour when useOverride is set; the face key chooses faces as
// the text engine does; the offset moves everything drawn.
void DrawTextPiece(Qel::Gdiplus::Graphics* graphics, CZorTextAnimationPiece* piece, int ignored,
                   int fontScale, COLORREF overrideColour, int useOverride, const FaceTableKey& faceKey,
                   float offsetX, float offsetY);

// Draws the text at one position by the road that fits: composed old-Hangul
// jamo, one driver string with the GDI+ font, or cached outlines of the GDI
// font described.
void DrawPieceText(Qel::Gdiplus::Graphics* graphics, const Qel::Gdiplus::PointF& position, const WCHAR* text,
                   const LOGFONTW* logFont, int count, INT options, const Qel::Gdiplus::Brush* brush,
                   Qel::Gdiplus::ARGB colour, const Qel::Gdiplus::Font* font, int vertical);

void DrawJamoText(CZorTextOldHangulChecker* checker, const Qel::Gdiplus::Brush* brush,
                  const Qel::Gdiplus::PointF& position, Qel::Gdiplus::Graphics* graphics,
                  const Qel::Gdiplus::Font* font, const WCHAR* text, int vertical);
// The box of the last syllable block of the text as drawn at the position
// (x centred on it); false when no block could be measured.
bool MeasureJamoText(const Qel::Gdiplus::Font* font, Qel::Gdiplus::RectF* box,
                     Qel::Gdiplus::Graphics* graphics, CZorTextOldHangulChecker* checker, const WCHAR* text,
                     int count, const Qel::Gdiplus::PointF& position, INT options);

// Fills the glyph outlines of the GDI font described, unit i at position i.
// Called with every argument null it empties the glyph-outline cache.
void DrawOutlineText(Qel::Gdiplus::ARGB colour, Qel::Gdiplus::Graphics* graphics, const LOGFONTW* logFont,
                     const WCHAR* text, int count, const Qel::Gdiplus::PointF* positions, int vertical);
// The number of glyph outlines cached.
int GlyphOutlineCacheSize();

// Appends the outline of one character of the GDI font to the path (y grows
// downward): 0 on success, 1 when the outline cannot be had, 3 when its
// buffer cannot be allocated, 6 when a contour is not a polygon.
int AddGlyphOutline(WCHAR character, Qel::Gdiplus::GraphicsPath* path, HFONT font);

// Registers the release of the glyph-outline cache with the pieces.
void RegisterTextPieceRelease();

} // namespace Stsa
