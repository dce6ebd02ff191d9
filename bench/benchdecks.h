// Presentations the printing benchmarks build from generated content: a deck
// of full-page photographs with a glow, a slide holding a diagram of many text
// boxes, and decks of any length of mixed slides (text in Latin and Korean,
// shapes with shadows, a picture with a glow). The photographs are made in
// code and written as JPEG files; nothing is fetched.
#pragma once

#include "tests/support/fixturedecks.h"

#include <cstddef>
#include <string>
#include <vector>

namespace BenchDecks {

using Package = std::vector<OOXMLTest::Entry>;

// A JPEG picture of the size that compresses like a photograph: soft
// gradients of colour with fine grain. Seeds give different pictures.
std::string Photograph(int width, int height, int seed);

// slides slides, each a photograph of 1600 x 1200 pixels (a different one
// on every slide) filling the slide but for a margin, with a soft glow.
// pictureBytes gets the size of all the pictures' files.
Package PhotoDeck(int slides, size_t& pictureBytes);

// One slide with a title and a diagram of boxes text boxes, each with a few
// words in its own rectangle, as a diagram's drawing part holds them.
Package DiagramDeck(int boxes);

// slides slides cycling through five layouts of text (Latin and Korean,
// bulleted), shapes with shadows and a picture with a glow (four pictures
// shared by the whole deck).
Package MixedDeck(int slides);

// slides slides of a title and bullets over a full-slide photograph of
// 1920 x 1440 pixels as each slide's background (four pictures shared by
// the deck). pictureBytes gets the size of all the pictures' files.
Package BackgroundDeck(int slides, size_t& pictureBytes);

// slides slides of a title and bullets over a small photograph (96 x 72
// pixels, one picture for the deck) tiled over each slide's background.
Package TiledBackgroundDeck(int slides, size_t& pictureBytes);

// slides slides of a title and bullets on a layout holding two pictures
// with a soft glow, drawn under every slide.
Package LayoutGlowDeck(int slides, size_t& pictureBytes);

// slides slides of a title and 20 custom geometry shapes (freeforms of 24 to
// 40 curves, filled and outlined) with an outer shadow each.
Package CustomShadowDeck(int slides);

// Writes a package; false when the file could not be written.
bool WritePackage(const std::string& path, const Package& package);

} // namespace BenchDecks
