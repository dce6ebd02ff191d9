// Shrunk copies of pictures kept between paintings: a picture drawn smaller
// onto a raster target is shrunk onto the target's pixels (shrink.h), which
// for a photograph costs more than the rest of its painting. The copy is the
// same whenever the same pixels are painted onto the same grid, so the last
// ones made are kept, up to a fixed number of bytes in all, the least
// recently used going first. A copy belongs to one state of a picture's
// pixels: pixels as they were read from a file are known by the file's name
// (its digest, picturename.cpp), so that a picture read again from the same
// file finds the copies made of it before; other pixels are known by a name
// for their state in this process. A picture written to (a drawing into it,
// a write lock, a pixel set) loses both names, so no kept copy matches it
// again, and the copies of a state without a file go with its picture.
#pragma once

#include "platform/gdiplus/shrink.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct _cairo_surface; // cairo_surface_t

namespace Qel::Gdiplus {

// A name for a state of a picture's pixels, never given twice in a process
// (0 is none: such pixels are never kept).
uint64_t NewPixelsId();

// What a shrunk copy is made from and onto: the pixels (the name of their
// file, or else of their state), the frame they are of, their size, the
// copy's size and where its pixels come from.
struct ShrunkCopyKey
{
    std::string file;
    uint64_t pixels = 0;
    unsigned frame = 0;
    int format = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int width = 0;
    int height = 0;
    ShrinkAxis x;
    ShrinkAxis y;
};

// The copy kept for the key, referenced (the caller destroys it), or null.
_cairo_surface* FindShrunkCopy(const ShrunkCopyKey& key);
// Keeps a reference to the copy made for the key (unless it is too large to
// keep), dropping the least recently used copies beyond the budget.
void KeepShrunkCopy(const ShrunkCopyKey& key, _cairo_surface* copy);
// Drops the copies of the pixels (their picture goes).
void DropShrunkCopiesOf(uint64_t pixels);
// Drops every copy.
void DropShrunkCopies();

// The bytes the kept copies may hold in all.
constexpr size_t kShrunkCopyBudget = size_t(40) << 20;

// How many paintings found their copy kept, and the bytes kept now.
uint64_t ShrunkCopyHits();
size_t ShrunkCopyBytes();

} // namespace Qel::Gdiplus
