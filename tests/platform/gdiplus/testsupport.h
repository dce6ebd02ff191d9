// What the drawing-layer tests share: a bitmap to draw on and probes of its
// pixels.
#pragma once

#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace GdiplusTest {

// A w x h bitmap with a graphics on it, cleared to the background (transparent
// black unless given).
struct Canvas
{
    Qel::Gdiplus::Bitmap bitmap;
    std::unique_ptr<Qel::Gdiplus::Graphics> g;

    Canvas(int w, int h, Qel::Gdiplus::ARGB background = 0)
        : bitmap(w, h), g(Qel::Gdiplus::Graphics::FromImage(&bitmap))
    {
        if (background) g->Clear(background);
    }
    // Straight ARGB of a pixel, after what was drawn so far.
    Qel::Gdiplus::ARGB at(int x, int y)
    {
        g->Flush();
        Qel::Gdiplus::ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return c;
    }
    // The pixels of the colour in the top-left w x h.
    int count(Qel::Gdiplus::ARGB colour, int w, int h)
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += at(x, y) == colour;
        return n;
    }
};

// The largest difference of the two colours in one channel (alpha included).
inline int ChannelDiff(Qel::Gdiplus::ARGB a, Qel::Gdiplus::ARGB b)
{
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

// Colours within the tolerance in every channel: each probe says how much
// antialiasing, interpolation or lossy coding it allows.
inline bool Near(Qel::Gdiplus::ARGB a, Qel::Gdiplus::ARGB b, int tolerance)
{
    return ChannelDiff(a, b) <= tolerance;
}

} // namespace GdiplusTest
