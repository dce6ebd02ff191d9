// The draw context of the frame's windowless controls: a cairo context with
// a clip rectangle, in the logical pixels of the window (a window on a
// monitor with scale factor 2 gets a context whose device pixels are twice
// as fine; sizes and coordinates stay the same). UI text is laid out and
// drawn with Pango: font fallback, mnemonic underlines ("&File") and
// right-to-left text come from it. Images are cells of a bitmap strip.
//
// Also an image surface for drawing controls off screen (tests, previews)
// at a chosen scale, with pixel probes in logical coordinates.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

struct _cairo;         // cairo_t
struct _cairo_surface; // cairo_surface_t

// Text flags of DrawText and MeasureText (the framework's values).
constexpr UINT QEL_DT_CENTER = 0x1;
constexpr UINT QEL_DT_RIGHT = 0x2;
constexpr UINT QEL_DT_VCENTER = 0x4;
constexpr UINT QEL_DT_SINGLELINE = 0x20;
constexpr UINT QEL_DT_CALCRECT = 0x400;
// Ampersands are drawn as they are (no mnemonic underline).
constexpr UINT QEL_DT_NOPREFIX = 0x800;
// The text is emphasised (bold).
constexpr UINT QEL_DT_EMPHASIZED = 0x4000;
// Cut with an ellipsis at the end when the rectangle is too narrow.
constexpr UINT QEL_DT_END_ELLIPSIS = 0x8000;
// The text runs from top to bottom (turned a quarter to the right).
constexpr UINT QEL_DT_VERTICAL = 0x1000000;

// The skin's fonts by number: 3 horizontal bar text, 4 vertical bar text,
// 5 emphasised text, any other number the ordinary UI font.
// The skin's font of labels (a panel's captions).
constexpr int QEL_FONT_LABEL = 2;
constexpr int QEL_FONT_BAR = 3;
constexpr int QEL_FONT_BAR_VERTICAL = 4;
constexpr int QEL_FONT_BOLD = 5;

// One image of a bitmap strip: the bitmap (a GdkPixbuf handle of skin.h's
// loader), the index of the cell and its size.
struct QelStripImage
{
    HBITMAP bitmap = nullptr;
    int index = 0;
    int width = 0;
    int height = 0;
};

class CHDrawCtx
{
public:
    // Over the cairo context of a paint's device context; the clip is the
    // device context's clip box. An unknown device context gives a context
    // that draws nothing.
    explicit CHDrawCtx(HDC dc);
    // Over a cairo context (not owned) with a clip rectangle (empty: none)
    // and the target's device pixels per logical pixel.
    CHDrawCtx(_cairo* cr, const RECT& clip, int scale = 1);
    CHDrawCtx(const CHDrawCtx&) = delete;
    CHDrawCtx& operator=(const CHDrawCtx&) = delete;

    _cairo* GetCairo() const { return m_cr; }
    bool IsValid() const { return m_cr != nullptr; }
    // Device pixels per logical pixel of the target (a window's scale
    // factor while it paints): pictures drawn at that many times their
    // logical size stay sharp.
    int GetScale() const { return m_scale; }
    // The area being painted; empty when the whole target is.
    const RECT& GetClipRect() const { return m_clip; }
    // Whether the rectangle meets the clip (always when the clip is empty).
    bool NeedsDrawing(const RECT& rect) const;

    void FillRect(const RECT& rect, COLORREF color);
    // A frame of the given width inside the rectangle.
    void FrameRect(const RECT& rect, COLORREF color, int width = 1);
    // Top and left edges in one colour, bottom and right in the other.
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    // A one-pixel line between pixel centres, end points included.
    void Line(int x1, int y1, int x2, int y2, COLORREF color, int width = 1);
    void FillEllipse(const RECT& rect, COLORREF color);
    // A closed polygon filled with the colour.
    void FillPolygon(const POINT* points, int count, COLORREF color);

    // The size of the text in the font (flags: QEL_DT_*); (0, 0) for an
    // empty text. A vertical text answers its turned extent.
    SIZE MeasureText(const WCHAR* text, int font, UINT flags) const;
    // Draws the text in the rectangle, clipped to it.
    void DrawText(const WCHAR* text, const RECT& rect, int font, UINT flags, COLORREF color);
    // Draws a cell of a strip scaled into the rectangle (a cell of twice the
    // rectangle's size lands pixel for pixel on a target of scale 2); faded (grey and
    // half transparent) when asked. FALSE without a bitmap.
    BOOL DrawImage(const QelStripImage& image, const RECT& rect, bool faded);

    void Save();
    void Restore();
    // Narrows drawing to the rectangle until the matching Restore.
    void Clip(const RECT& rect);

private:
    _cairo* m_cr = nullptr;
    RECT m_clip{};
    int m_scale = 1;
};

// Measures a text without a paint (a screen context of the layer's own).
SIZE QelMeasureUiText(const WCHAR* text, int font, UINT flags);
// Whether UI text was laid out in this process: its text system then holds
// cairo's and fontconfig's font data until the process ends, as a toolkit
// does, and their static data must not be freed before.
bool QelUiTextStarted();

// What the sanitizers' leak check should pass over in a program that draws
// text through this layer (see drawctx.cpp); a program whose sanitizer
// runtime is its own (a clang build) hands it on from its own
// __lsan_default_suppressions.
const char* QelUiLeakSuppressions();

// An off-screen ARGB picture of width x height logical pixels at a scale
// (device pixels per logical pixel, 1 or more), cleared to transparent.
class CHImageSurface
{
public:
    CHImageSurface(int width, int height, int scale = 1);
    ~CHImageSurface();
    CHImageSurface(const CHImageSurface&) = delete;
    CHImageSurface& operator=(const CHImageSurface&) = delete;

    bool IsValid() const { return m_cr != nullptr; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetScale() const { return m_scale; }
    // A context drawing into the picture, in logical pixels, without clip.
    CHDrawCtx& GetContext() { return *m_ctx; }
    // The colour of the device pixel at the centre of logical pixel (x, y),
    // un-premultiplied, as 0xAARRGGBB; 0 outside the picture.
    DWORD GetPixel(int x, int y);
    // Writes the picture as PNG; FALSE on failure.
    [[nodiscard]] BOOL WritePng(const char* path);
    // The picture's cairo surface (owned by this object).
    _cairo_surface* GetSurface() const { return m_surface; }

private:
    int m_width;
    int m_height;
    int m_scale;
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cr = nullptr;
    std::unique_ptr<CHDrawCtx> m_ctx;
};
