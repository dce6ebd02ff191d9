// English metric units (EMU), the length unit of the file formats and of the
// documents the program opens: 914400 to the inch (12700 to the point,
// 360000 to the centimetre). The shape engine's document units are EMU
// unless it is started with another resolution.
#pragma once

namespace Qel::Shape {

inline constexpr double kEmuPerInch = 914400.0;
inline constexpr float kEmuPerInchF = 914400.0f;
// At the screen's 96 pixels per inch.
inline constexpr float kEmuPerPixelF = kEmuPerInchF / 96.0f;

} // namespace Qel::Shape
