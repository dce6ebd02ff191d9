// The neighbourhood filters of the picture effects: each pixel computed from
// a window around it, read from an unchanged copy of the buffer. They work in
// place on a pixel buffer (effectbuffers.h) and answer false, changing
// nothing, for a null buffer, a zero size or a parameter named below. Luma
// is (218 R + 732 G + 74 B) >> 10.
#pragma once

#include <cstdint>

namespace Qel::Shape::Render {

// Nine weights row by row from the top left, a divisor and an offset.
struct ConvolutionKernel
{
    float weights[9];
    int32_t divisor;
    int32_t offset;
};

// Every pixel off the one-pixel border, each of R, G and B: the sum of the
// nine products (each cut toward zero) divided by the divisor (toward zero),
// plus the offset, limited to 0..255. Alpha and the border stay. False for a
// zero divisor.
bool Convolve3x3(uint32_t width, uint32_t* bits, uint32_t height, const ConvolutionKernel& kernel);
// Each of R, G and B becomes the largest difference across the pixel (the two
// diagonals, vertically, horizontally); a neighbour outside counts as the
// pixel itself. Alpha stays.
bool DetectEdges(uint32_t width, uint32_t* bits, uint32_t height);
// The window of a x a pixels (rows and columns from floor(a / 2) before the
// pixel, cut to the buffer) sorted by luma; its middle pixel (at count / 2)
// replaces the centre, alpha included. False for a zero window.
bool MedianFilter(uint32_t window, uint32_t* bits, uint32_t width, uint32_t height);
// The window's pixels counted into levels + 1 bins by luma (bin
// trunc(levels / 255 x L)); the fullest bin (the lowest on a tie) gives the
// centre its mean colour, which keeps its own alpha. False for levels of 255
// or more, or a window of more than 255 pixels.
bool PaintFilter(uint32_t* bits, uint32_t width, uint32_t height, uint32_t windowWidth, uint32_t windowHeight,
                 uint32_t levels);
// Each pixel moves, in position and YIQ colour, to the mean of the pixels
// within the spatial radius and the colour radius of it, until it moves by
// a squared distance of 3 or less (at most 100 steps), and takes the colour
// it arrives at (its own alpha kept).
bool MeanShiftFilter(float colorRadius, uint32_t* bits, uint32_t width, uint32_t height,
                     uint32_t spatialRadius);
// Each pixel becomes the alpha-weighted mean of samples of the source along
// a line of the distance pointing away from the angle (degrees, at most 360),
// trunc((distance + 1) x 1.5) samples from the pixel itself on, those that
// lie inside the buffer. The source is an unchanged picture of the same size
// (null: a copy of the buffer).
bool MotionBlur(uint32_t distance, uint32_t* bits, const uint32_t* source, uint32_t width, uint32_t height,
                int32_t angle);

} // namespace Qel::Shape::Render
