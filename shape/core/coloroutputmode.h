// Colour output modes: how a drawing turns colours into grey, black or white
// renditions for black-and-white views.
#pragma once

namespace Qel::Shape {

enum ColorOutputMode : int
{
    kColorOutputAsIs = 0,
    kColorOutputGray = 1,
    kColorOutputLightGray = 2,
    kColorOutputInverseGray = 3,
    kColorOutputGray160 = 4,
    kColorOutputWhite = 5,
    kColorOutputBlack = 6,
};

} // namespace Qel::Shape
