// A presentation package as an office program writes it: one master with
// text styles and a themed background, a title layout and a title-and-content
// layout, three slides (a title slide with its own background, two comments
// by two authors and a fade; a bulleted list with a picture, speaker notes
// and a push; a table with a wipe and an animation timeline), a notes master
// with its theme, document, presentation and view properties (the outline
// view lists slides 3 and 1).
#pragma once

#include "tests/formats/packagefixtures.h"

#include <string>
#include <vector>

namespace FormatsTest {

std::vector<Entry> FullDeck();
// The bytes of the picture on slide 2 (a 4x4 PNG of one colour, RGB 20A030).
std::string FullDeckPicture();

} // namespace FormatsTest
