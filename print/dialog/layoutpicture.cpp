/*
 * Draws the small preview of a handout page in memory, from a picture index and a note-lines flag.
 * The index is decoded into slides per page, order and orientation, and from these come the page
 * rectangle, the grid and its cells. Later painting covers earlier on the one canvas, so the paper
 * goes first and the line joining the slides in their order last. An index that cannot be decoded
 * gives an empty vector.
 */
#include "print/dialog/layoutpicture.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr DWORD kPaper = 0xFFFFFFFFu;
constexpr DWORD kEdge = 0xFF505050u;
constexpr DWORD kSlide = 0xFF3465A4u;
constexpr DWORD kLine = 0xFF9A9A9Au;
constexpr DWORD kOrder = 0xFFF57900u;

struct Canvas
{
    std::vector<DWORD> pixels =
        std::vector<DWORD>(size_t(kPrintLayoutPictureSize * kPrintLayoutPictureSize), 0);
    // Points off the canvas are dropped here, so the shapes below need no clipping of their own.
    void Put(int x, int y, DWORD colour)
    {
        if (x >= 0 && y >= 0 && x < kPrintLayoutPictureSize && y < kPrintLayoutPictureSize)
            pixels[size_t(y * kPrintLayoutPictureSize + x)] = colour;
    }
    // Right and bottom are exclusive, as in Frame, whereas Line paints both its end points.
    void Fill(int left, int top, int right, int bottom, DWORD colour)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Put(x, y, colour);
    }
    void Frame(int left, int top, int right, int bottom, DWORD colour)
    {
        for (int x = left; x < right; ++x)
            Put(x, top, colour), Put(x, bottom - 1, colour);
        for (int y = top; y < bottom; ++y)
            Put(left, y, colour), Put(right - 1, y, colour);
    }
    // Bresenham's algorithm for every direction: dy is held negative, and error decides which axis
    // steps next, or both. It stops on reaching the end point exactly; equal ends paint one pixel.
    void Line(int x0, int y0, int x1, int y1, DWORD colour)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int error = dx + dy;;) {
            Put(x0, y0, colour);
            if (x0 == x1 && y0 == y1) return;
            const int twice = 2 * error;
            if (twice >= dy) error += dy, x0 += sx;
            if (twice <= dx) error += dx, y0 += sy;
        }
    }
};

} // namespace

// Undoes PrintLayoutImageIndex: from 12 up each pair is swapped back first, then k is split into
// orientation and layout. Index 14 gives k = 15: landscape, layout 6, six slides running across. A
// refused index leaves out untouched.
bool DecodePrintLayoutImageIndex(int imageIndex, PrintLayoutOfPicture& out)
{
    if (imageIndex < 0 || imageIndex > 17) return false;
    // The landscape pictures of 4, 6 and 9 slides keep their two orders the
    // other way round.
    const int k = imageIndex < 12 ? imageIndex : imageIndex % 2 ? imageIndex - 1 : imageIndex + 1;
    out.landscape = k >= 9;
    static const int kPerPage[9] = {1, 2, 3, 4, 4, 6, 6, 9, 9};
    const int layout = k % 9;
    out.perPage = kPerPage[layout];
    // Layouts 0 to 2 have a single order; after them the odd ones run down and the even ones
    // across.
    out.across = layout < 3 || layout % 2 == 0;
    return true;
}

std::vector<DWORD> DrawPrintLayoutPicture(int imageIndex, bool noteLines)
{
    PrintLayoutOfPicture layout;
    if (!DecodePrintLayoutImageIndex(imageIndex, layout)) return {};
    Canvas canvas;
    const int width = layout.landscape ? 52 : 38, height = layout.landscape ? 38 : 52;
    const int left = (kPrintLayoutPictureSize - width) / 2, top = (kPrintLayoutPictureSize - height) / 2;
    canvas.Fill(left, top, left + width, top + height, kPaper);
    canvas.Frame(left, top, left + width, top + height, kEdge);
    // The grid of the slides on the page.
    int columns = 1, rows = 1;
    switch (layout.perPage) {
    case 2:
        (layout.landscape ? columns : rows) = 2;
        break;
    case 3:
        (layout.landscape ? columns : rows) = 3;
        break;
    case 4:
        columns = rows = 2;
        break;
    case 6:
        columns = layout.landscape ? 3 : 2;
        rows = layout.landscape ? 2 : 3;
        break;
    case 9:
        columns = rows = 3;
        break;
    default:
        break;
    }
    // Three slides a page always have their lines beside them.
    const bool lines = noteLines || layout.perPage == 3;
    constexpr int kMargin = 3;
    // Division leaves spare pixels at the right and bottom: nine slides on a portrait page get
    // cells of 10 by 15 out of 32 by 46.
    const int cellWidth = (width - 2 * kMargin) / columns, cellHeight = (height - 2 * kMargin) / rows;
    std::vector<POINT> centres;
    for (int i = 0; i < columns * rows; ++i) {
        // With six on a portrait page (2 columns, 3 rows), i = 4 lands in column 0, row 2 when
        // running across, and in column 1, row 1 when running down.
        const int column = layout.across ? i % columns : i / rows;
        const int row = layout.across ? i / columns : i % rows;
        const int x = left + kMargin + column * cellWidth, y = top + kMargin + row * cellHeight;
        // With lines the slide takes one half of its cell (the left one on a
        // portrait page, the upper one on a landscape page), the lines the
        // other.
        int slideRight = x + cellWidth - 1, slideBottom = y + cellHeight - 1;
        if (lines && !layout.landscape) slideRight = x + cellWidth / 2;
        if (lines && layout.landscape) slideBottom = y + cellHeight / 2;
        canvas.Fill(x + 1, y + 1, slideRight, slideBottom, kSlide);
        if (lines) {
            const int lineLeft = layout.landscape ? x + 1 : slideRight + 2;
            const int lineTop = layout.landscape ? slideBottom + 2 : y + 2;
            for (int lineY = lineTop; lineY < y + cellHeight - 1; lineY += 3)
                canvas.Line(lineLeft, lineY, x + cellWidth - 2, lineY, kLine);
        }
        centres.push_back(POINT{(x + 1 + slideRight) / 2, (y + 1 + slideBottom) / 2});
    }
    // The order in which the slides fill the page.
    for (size_t i = 1; i < centres.size(); ++i)
        canvas.Line(int(centres[i - 1].x), int(centres[i - 1].y), int(centres[i].x), int(centres[i].y),
                    kOrder);
    return canvas.pixels;
}
