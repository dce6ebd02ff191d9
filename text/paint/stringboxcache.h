// The drawing layer's box of a short string (a character or a cluster the
// layout measures), kept for the thread: the layout of every text object
// measures the same few characters in the same few fonts.
#pragma once

#include "platform/gdiplus/types.h"

namespace Qel::Gdiplus {
class Font;
class Graphics;
class StringFormat;
} // namespace Qel::Gdiplus

// Graphics::MeasureString of the string from the origin with an empty layout
// rectangle. A box measured before is given again when everything the
// measure reads is the same: the font's family name, size, unit, style and
// whether its family is installed; the format's flags and alignments; the
// graphics' page unit, page scale and vertical resolution (which give the
// em); the installed fonts' generation; and the characters (strings of at
// most kMostKeptUnits; longer ones are always measured). Only measures that
// succeed are kept.
[[nodiscard]] Qel::Gdiplus::Status MeasureStringBox(const Qel::Gdiplus::Graphics& graphics, const WCHAR* text,
                                                    int count, const Qel::Gdiplus::Font& font,
                                                    const Qel::Gdiplus::StringFormat* format,
                                                    Qel::Gdiplus::RectF& box);
constexpr int kMostKeptUnits = 4;
// Forgets the kept boxes of the thread.
void ClearStringBoxes();
