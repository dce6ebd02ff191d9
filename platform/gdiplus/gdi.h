// GDI on the drawing layer: fonts selected into device contexts with their
// text metrics, extents, character widths, font tables, glyph indices and
// glyph outlines (the faces of the layer: fontconfig finds them, FreeType
// reads them); stock and made pens and brushes; lines and rectangles drawn
// through a raster operation (inverting operations use cairo's difference
// operator); the screen's device context.
//
// Handles are checked: a handle that was deleted or never made is refused.
// Coordinates are logical units of the device context (device pixels
// shifted by its window origin).
#pragma once

#include "platform/base/wintypes.h"

QEL_DECLARE_HANDLE(HPEN);
QEL_DECLARE_HANDLE(HBRUSH);
using HGDIOBJ = void*;

constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

// Font weights, charsets and qualities.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;

// Pitch and family bits of TEXTMETRICW.
constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for variable-pitch faces
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;

struct TEXTMETRICW
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// Glyph outlines.
struct FIXED
{
    WORD fract;
    SHORT value;
};
struct MAT2
{
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
struct POINTFX
{
    FIXED x;
    FIXED y;
};
struct GLYPHMETRICS
{
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    SHORT gmCellIncX;
    SHORT gmCellIncY;
};
struct TTPOLYGONHEADER
{
    DWORD cb; // bytes of the polygon, header included
    DWORD dwType;
    POINTFX pfxStart;
};
struct TTPOLYCURVE
{
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};
constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_NATIVE = 2;
constexpr UINT GGO_BEZIER = 3;
constexpr UINT GGO_GLYPH_INDEX = 0x80;
constexpr UINT GGO_UNHINTED = 0x100;
constexpr DWORD TT_POLYGON_TYPE = 24;
constexpr WORD TT_PRIM_LINE = 1;
constexpr WORD TT_PRIM_QSPLINE = 2;
constexpr WORD TT_PRIM_CSPLINE = 3;

// GetGlyphIndicesW.
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 1;

// Pens, brushes and stock objects.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Raster operations of lines and fills.
constexpr int R2_BLACK = 1;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// GDI tags of font tables: the four characters in file order, read as a
// little-endian number ('cmap' is 0x70616D63).
constexpr DWORD QelFontTableTag(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// Fonts. The face is the installed face of the name, or the one the font
// rules or the system put in its place; a name starting with "@" is the
// vertical form of the face. A negative height is the em in logical units,
// a positive one the cell height (ascent plus descent).
HFONT CreateFontIndirectW(const LOGFONTW* logFont);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
// The description of a font (a LOGFONTW); bytes written, 0 for an unknown
// object or a short buffer.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int index);
// Deletes a made object (stock objects stay); FALSE for an unknown handle or
// an object still selected into a device context.
BOOL DeleteObject(HGDIOBJ object);
// Selects a font, pen or brush; returns the one it replaces (the stock
// object or system font at first), or null for an unknown handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Text of the selected font.
[[nodiscard]] BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
[[nodiscard]] BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
// Advance widths of the characters first to last, in whole logical units.
[[nodiscard]] BOOL GetCharWidthW(HDC dc, UINT first, UINT last, INT* widths);
// Bytes of a font table (QelFontTableTag; 0 for the whole file) from offset:
// the table's size with a null buffer, the bytes copied otherwise; GDI_ERROR
// when the face has no such table or the offset lies beyond it.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);
// Glyph indices of the characters; 0xFFFF for a missing one with
// GGI_MARK_NONEXISTING_GLYPHS, else 0. GDI_ERROR without a font.
DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags);
// The outline of a character (or glyph index with GGO_GLYPH_INDEX) as
// polygons of lines and cubic curves (GGO_BEZIER, hinted or not: outlines
// are never hinted), transformed by the matrix: the size needed with a null
// buffer, the bytes written otherwise; GDI_ERROR on failure and for other
// formats. GGO_METRICS fills only the metrics.
DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix);

// Lines and rectangles with the selected pen and brush through the raster
// operation; lines leave out their last pixel, rectangles fill their inside
// (right and bottom exclusive) with the brush and outline it with the pen.
// A pen wider than one pixel has round ends and joins. R2_MASKPEN keeps
// of each pixel the bits the pen's colour has (on a device without pixels,
// such as a PDF file, the colour multiplies instead).
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// A closed figure through the points, filled with the brush (winding rule);
// the pen outlines it unless the brush fills it in the pen's own colour.
BOOL Polygon(HDC dc, const POINT* points, int count);

// The screen's device context: the window layer's when it offers one, else
// a device context of the layer's own (96 dots per inch) for measuring.
// Give it back with QelReleaseScreenDC.
HDC QelGetScreenDC();
int QelReleaseScreenDC(HDC dc);
