// The word-art library ("ZorGlyphoraDll.dll"), built into the program: a
// module of ours registered under that name with the five exports the
// word-art shape calls. It lays the text's glyph outlines (FreeType outlines
// of HarfBuzz-shaped text) out in a rectangle, bent to the shape chosen by
// the shape index:
//   0 plain: the text stretched to fill the rectangle;
//   1 slant up, 2 slant down: a parallelogram (exact, curves stay curves);
//   3 arch up, 4 arch down, 5 wave, 6 inflate: curved bands, approximated by
//     flattening the outline and moving every point.
// Other shape indexes lay the text out plain. The template index is kept but
// changes nothing: the shape's own fill and line paint the outline.
#pragma once

#include "platform/base/wintypes.h"

// What XGL_SetInfo takes.
struct tagTEXTURECREATEINFO
{
    int templateIndex = 0;
    int shapeIndex = 0;
    int version = 1;
    const WCHAR* text = nullptr; // NUL-terminated
    LOGFONTW font{};
};

namespace Qel::Gdiplus {
class GraphicsPath;
}

extern const WCHAR kGlyphoraModuleName[];

using XGL_CreateObjFn = void* (*)();
using XGL_SetInfoFn = void (*)(void* object, const tagTEXTURECREATEINFO* info);
using XDO_DrawObjFn = void (*)(void* object, HDC dc, RECT rect, int dpiX, int dpiY, int a, int b, int c,
                               int d, int e);
// A new path the caller deletes; null without an outline.
using XDO_Get2DFacePathCloneFn = Qel::Gdiplus::GraphicsPath* (*)(void* object);
using XGL_DeleteObjFn = void (*)(void* object);

// Registers the module and its exports (once) and returns its handle.
HMODULE RegisterGlyphoraLibrary();
