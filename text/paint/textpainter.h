// IZorTextPainter: the text engine's output device. The layout measures
// characters and asks for font metrics through it, the text object makes one
// for every layout or drawing pass and the drawer of laid-out text draws runs,
// lines, marks and pictures with it. Painters live for one pass. Coordinates
// are device pixels unless an operation says otherwise.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "text/fonts/facetablekey.h"

#include <cstdint>

#include <memory>
#include <vector>

class CZorTextFont;
class CZorTextBulletRecord;
class FaceNameTable;

namespace Qel::Gdiplus {
class Brush;
class Image;
class Matrix;
} // namespace Qel::Gdiplus

// Where a painter finds the picture of a picture bullet (in out; false when
// there is none). The pictures are the text model's, above the
// painters: the text engine's services set the source when they are
// registered (text/edit/textengineservices.h).
// The picture is shared (the source keeps one decoded picture for every
// bullet of a picture), decoded for a bullet drawn at `drawn` pixels.
using TextBulletPictureSource = bool (*)(const CZorTextBulletRecord& bullet, const SIZE& drawn,
                                         std::shared_ptr<Qel::Gdiplus::Image>& out);
// Sets (null: clears) the source; a painter without one draws no bullet
// picture.
void SetTextBulletPictureSource(TextBulletPictureSource source);
TextBulletPictureSource GetTextBulletPictureSource();

// A position of the drawing of a run: where a character's cell starts and
// its baseline.
struct TextPointF
{
    float x = 0;
    float y = 0;
};

// An x position of a positioned string (the second value is not read).
struct TextXPosition
{
    LONG x = 0;
    LONG reserved = 0;
};

// Line directions of a painter. Vertical lines run top to bottom: East
// Asian characters stand upright in them and other characters lie turned a
// quarter clockwise; stacked lines (word art stacked letters) stand every
// character upright, one below the other, centred in the line.
constexpr int ZorPainterHorizontal = 0;
constexpr int ZorPainterVertical = 1;
constexpr int ZorPainterStacked = 2;

// What a painter's measures and font metrics depend on besides the run font
// and the characters: its measuring code, its face table as it stands (serial
// and generation), the installed fonts' generation, the user's language, the
// face table key, its zoom and line direction, and its device's units and
// resolution. Two painters of equal contexts measure a character of a run
// font alike, so a layout keeps its measures from one pass for the next.
struct TextMeasureContext
{
    const void* kind = nullptr;
    uint64_t table = 0;
    uint64_t generation = 0;
    uint64_t fontSet = 0;
    LANGID language = 0;
    FaceTableKey key;
    int zoom = 0;
    int vertical = 0;
    int formatFlags = 0;
    int pageUnit = 0;
    float pageScale = 0;
    float dpiX = 0;
    float dpiY = 0;
    bool operator==(const TextMeasureContext&) const = default;
};

class IZorTextPainter
{
public:
    virtual ~IZorTextPainter() = default;

    // The painter's measure context; false when its measures hold for its
    // own pass only (the default, and a painter that measures in a way of its
    // own).
    virtual bool GetMeasureContext(TextMeasureContext&) { return false; }

    // Measuring: size[0] the advance, size[1] the height; non-zero when measured.
    virtual int MeasureChars(const WCHAR* text, unsigned count, float size[2]) = 0;
    virtual int MeasureString(const CQelStringW& text, float size[2]) = 0;
    virtual int MeasureBounds(const WCHAR* text, unsigned count, float size[2]) = 0;
    // How far the kerning of the run font's face moves the second of two
    // characters drawn side by side across a line, from where their advances
    // put it (negative: closer together); 0 when the face does not kern the
    // pair, the two are drawn with different faces or the line is vertical.
    // A painter that cannot tell answers 0.
    virtual float MeasureKerning(WCHAR, WCHAR) { return 0; }

    // Drawing text.
    virtual int DrawString(int x, int y, const CQelStringW& text) = 0;
    virtual void DrawPositionedString(int x, int y, const std::vector<TextXPosition>* positions,
                                      const CQelStringW& text) = 0;
    virtual void DrawRun(const CQelStringW& run, int start, int count, const TextPointF* positions) = 0;
    // The outlines of the run's glyphs (placed as DrawRun places them)
    // stroked with the brush at the width (pixels), unfilled, as a single
    // or compound line (a Qel::Shape::Render::PenCompoundStyle). A painter
    // that cannot draw outlines draws nothing.
    virtual void DrawRunOutline(const CQelStringW&, int, int, const TextPointF*, Qel::Gdiplus::Brush*, float,
                                int /*compound*/)
    {}

    // Recording hooks of the text animation container painter, which records
    // the pieces of a text instead of drawing them; a drawing painter
    // ignores them. A text block begins with the text frame and rotation;
    // paragraphs are bracketed with their level, index and whether they are
    // visible (hold characters); a recorded run gets the run effects of its
    // shadow (offset) or relief (widen) after it.
    virtual void BeginTextBlock(DWORD reference, DWORD value1, DWORD value2, LONG left, LONG top, LONG right,
                                LONG bottom, float rotation, int moved) = 0;
    virtual void ResetTextBlock() = 0;
    virtual void BeginParagraph(int level, int paragraphIndex, int visible) = 0;
    virtual void EndParagraph(int visible) = 0;
    virtual int IsRecordingPainter() = 0;
    virtual void CaptureReserved(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) = 0;
    // asLetters: the run's pieces are drawn letter by letter.
    virtual void RecordGlyphs(const WCHAR* text, int count, const TextPointF* positions,
                              const CZorTextFont* font, COLORREF colour, DWORD value, int asLetters) = 0;
    virtual void ApplyRunOffsetEffect(float amount, COLORREF value) = 0;
    virtual void ApplyRunWidenEffect(float amount, DWORD value) = 0;

    // Marks, lines and pictures.
    virtual void DrawPicture(const CZorTextBulletRecord& bullet, const RECT* rect, int grey) = 0;
    virtual void DrawUnderline(const POINT* from, const POINT* to, Qel::Gdiplus::Brush* brush, int width) = 0;
    virtual void DrawLine(const POINT* from, const POINT* to, DWORD rgb, unsigned width, int dashStyle) = 0;
    virtual void DrawStrikethrough(const POINT* from, const POINT* to, Qel::Gdiplus::Brush* brush,
                                   int width) = 0;
    virtual void DrawRectangle(COLORREF colour, const RECT* rect, int width) = 0;
    virtual int FillRectangle(int x, int y, int width, int height, DWORD argb, int antialias) = 0;
    virtual int FillRect(const RECT* rect, DWORD argb, int antialias) = 0;
    virtual int InvertRectangle(const RECT* rect) = 0;
    virtual int DrawDottedXorLine(const POINT* from, const POINT* to) = 0;
    virtual int InvertLine(const POINT* from, const POINT* to) = 0;
    virtual int InvertRectangleInterior(const RECT* rect) = 0;
    virtual void DrawPainterImage(int x, int y, IZorTextPainter* source) = 0;
    virtual int DrawImage(Qel::Gdiplus::Image* const* image, const RECT* rect, int grey) = 0;
    virtual int DrawImagePart(Qel::Gdiplus::Image* const* image, int x, int y, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight) = 0;

    // State. Setting the font the painter holds again changes nothing while
    // its face table stays the same (the layout sets a run's font once for
    // the characters it measures in it).
    virtual void SetFont(const CZorTextFont& font) = 0;
    virtual void SetBrush(Qel::Gdiplus::Brush* brush) = 0; // takes ownership
    virtual Qel::Gdiplus::Brush* GetBrush() = 0;
    virtual void SetDrawFlag(int flag) = 0;
    virtual void SetZoom(int percent) = 0;
    virtual int GetZoom() = 0;
    virtual void SetOriginF(float x, float y) = 0;
    virtual void SetOrigin(int x, int y) = 0;
    virtual const float* GetOrigin() = 0;
    virtual SHORT GetDpi() = 0;
    virtual void GetBounds(RECT* out) = 0;
    virtual void SetBounds(const RECT* bounds) = 0;
    // The line direction: ZorPainterHorizontal, ZorPainterVertical or
    // ZorPainterStacked; IsVertical gives it back (non-zero for both
    // vertical kinds).
    virtual void SetVertical(int vertical) = 0;
    virtual int IsVertical() = 0;
    virtual WORD GetFontPixelHeight() = 0;
    virtual SHORT GetAscent(WCHAR ch) = 0;
    virtual SHORT GetDescent(WCHAR ch) = 0;
    virtual float GetLineHeight() = 0;
    virtual int GetFontMetrics(WCHAR ch, float* ascent, float* descent, float* lineHeight) = 0;
    virtual void SetRotation(int degrees, const POINT* centre) = 0;
    virtual void SetBaseRotation(int degrees, const POINT* centre) = 0;
    virtual int GetRotation() = 0;
    virtual POINT* GetRotationCentre(POINT* out) = 0;
    virtual int ResetRotations() = 0;
    // Stretches what is drawn after it so that the from rectangle fills the
    // to rectangle (device pixels, as the rotation centres), before the
    // rotations; null ends it. A painter that cannot stretch draws as laid out.
    virtual void SetStretch(const RECT*, const RECT*) {}
    // Between BeginInkBounds and EndInkBounds the painter draws nothing and
    // gathers the box of the glyphs' ink that DrawRun would draw across a
    // line (device pixels, as SetStretch's rectangles); EndInkBounds gives
    // it as left, top, right and bottom, false when no glyph had ink (or the
    // painter cannot tell).
    virtual void BeginInkBounds() {}
    virtual bool EndInkBounds(float[4]) { return false; }
    virtual POINT* SetDeviceOffset(POINT* oldOut, int dx, int dy) = 0;
    virtual POINT* GetDeviceOffset(POINT* out) = 0;
    virtual void SetDeviceKind(int kind) = 0;
    virtual FaceNameTable* GetFaceNameTable() = 0;
    virtual void SetFaceTableKey(const FaceTableKey& key) = 0;
    virtual int MultiplyTransform(const Qel::Gdiplus::Matrix* const* matrix) = 0;
    virtual void SetClipRect(const RECT* rect) = 0;
    virtual void ResetClip() = 0;
    // SaveClip keeps the clip as it is; RestoreClip gives it back, whatever
    // clip rectangles were set in between. A painter without clipping does
    // nothing.
    virtual void SaveClip() {}
    virtual void RestoreClip() {}
    virtual int GetTransparency() = 0;
    virtual void SetTransparency(int transparency) = 0;
};
