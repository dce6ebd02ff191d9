// The adapter of the 3-D shape library ("Qel3DShape.dll"): a process-wide
// object ("Qel_Shape_Render_Shape3DAdapter") that loads the library once,
// from the program's library folder only, and keeps its four entry points.
// The 3-D rasterisation of the implementation factory reaches the library
// through it alone; without the library (or any of its entry points) every
// 3-D rasterisation gives its empty result and shapes draw flat.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>

namespace Qel::Shape::Render {

// Create3dShape takes 36 arguments, each the address of a 32-bit value or a
// buffer pointer (see the rasterisation); 0 means success.
using Create3dShapeProc = int32_t (*)(const void*, const void*, const void*, const void*, const void*,
                                      const void*, const void*, const void*, const void*, const void*,
                                      const void*, const void*, const void*, const void*, const void*,
                                      const void*, const void*, const void*, const void*, const void*,
                                      const void*, const void*, const void*, const void*, const void*,
                                      const void*, const void*, const void*, const void*, const void*,
                                      const void*, const void*, const void*, const void*, const void*,
                                      const void*);
// The size in pixels of the last rendering made by Create3dShape.
using Get3dShapeImageSizeProc = void (*)(int32_t* width, int32_t* height);
// Copies that rendering as 32-bit ARGB pixels, rows of width * 4 bytes.
using CopyImageToProc = void (*)(void* buffer, int32_t* width, int32_t* height);
// Frees the library's rendering state.
using Release3dShapeProc = void (*)();

struct Shape3DAdapter
{
    HMODULE module = nullptr;
    Create3dShapeProc create = nullptr;
    Get3dShapeImageSizeProc getImageSize = nullptr;
    CopyImageToProc copyImage = nullptr;
    Release3dShapeProc release = nullptr;

    // The library at the absolute path with its entry points (an empty
    // record when it cannot be loaded).
    static Shape3DAdapter Load(const CQelStringW& path);
    // Frees the library when it was loaded.
    void Unload();
    // The library and all four entry points are there.
    bool IsComplete() const { return module && create && getImageSize && copyImage && release; }
};

// The process's adapter, made on first use (the library loaded then) and
// released at exit.
Shape3DAdapter* GetShape3DAdapter();
void ReleaseShape3DAdapter();

} // namespace Qel::Shape::Render
