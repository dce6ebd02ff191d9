// The draw flags of forms: the first word of the pair passed to Draw and
// GetDrawnBounds. Bits 0x1 to 0x10 are also read by the render pipeline.
#pragma once

#include <cstdint>

namespace Qel::Shape {

enum ShapeDrawFlag : uint32_t
{
    kDrawFlagPlain = 0x1,                 // effects count as absent
    kDrawFlagLayersOnly = 0x2,            // the body and its contents are not drawn
    kDrawFlagNoShadow = 0x8,              // no contents image for a simple shadow set
    kDrawFlagTranslucent = 0x10,          // no contents; an invisible form shows its frame
    kDrawFlagDrawInvisible = 0x20,        // with translucent, an invisible form is drawn normally
    kDrawFlagGrayscaleView = 0x40,        // black-and-white context 1
    kDrawFlagBlackWhiteView = 0x80,       // black-and-white context 2
    kDrawFlagStrokeFeedback = 0x100,      // the stroked paths outlined afterwards
    kDrawFlagNoCache = 0x200,             // a temporary render cache, no cached base image
    kDrawFlagNoContents = 0x1000,         // contents neither drawn nor measured
    kDrawFlagNoDirectContents = 0x2000,   // contents not drawn with the form
    kDrawFlagStrokeFeedbackOnly = 0x4000, // only the outline of the stroked paths
    kDrawFlagNeedImage = 0x20000,         // an image fill without image draws nothing
    kDrawFlagNo3D = 0x100000,             // drawn and measured flat
    kDrawFlagContentsImage = 0x400000,    // set while contents are drawn into their image
};

// The side limits of a form's offscreen base image in device pixels: a larger
// image is rendered at reduced scale and scaled back up.
constexpr int kBaseImageLimit = 3780;
constexpr int kBaseImageLimit3D = 1024;

} // namespace Qel::Shape
