// Decks and packages the tests build themselves: zip files written with
// libzip (into a private folder, tests/support/tempfolder.h), the parts of a
// small presentation.
#pragma once

#include "tests/support/tempfolder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OOXMLTest {

struct Entry
{
    std::string name;
    std::string data;
};

// The folder the tests write their packages into.
using TempDir = QelTest::TempFolder;

// Writes a zip file with the entries in order (deflated); false on failure.
bool WriteZip(const std::string& path, const std::vector<Entry>& entries);
// Reads every entry of a zip file in order; false when it cannot be read.
bool ReadZip(const std::string& path, std::vector<Entry>& entries);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// The parts of a small presentation: presentation, one master with its
// theme and one layout, `slides` slides (each with a title and `shapes`
// further shapes), document properties, a picture and a hyperlink.
std::vector<Entry> MinimalPresentation(int slides = 1, int shapes = 1);
// The XML of one slide with a title and `shapes` further rectangles.
std::string SlideXml(int index, int shapes);
// The XML of a slide whose shape tree holds the shapes' XML (the fixture's
// namespaces declared, the master's colour mapping).
std::string SlideOfShapes(const std::string& shapes);
// A presentation of two slides whose first slide holds links that lead
// nowhere: text runs, a shape's click and table cells jumping to a slide
// part the package lacks, to a part that is no slide and to a relationship
// id the slide does not have, a file link of an unknown id and a link sound
// missing from the package. The slide's words, ending in null, are
// kLinksThatLeadNowhereWords.
std::vector<Entry> DeckWithLinksThatLeadNowhere();
extern const char* const kLinksThatLeadNowhereWords[];

// A PNG file of width x height opaque pixels, its left half of the colour
// (0xRRGGBB) and its right half white, written a row at a time: a picture
// of a hundred million pixels takes a few kilobytes and no more memory
// than a row.
std::string TwoColourPng(int width, int height, uint32_t rgb);
// A presentation of `slides` slides (4:3, 10 by 7.5 inches), each holding
// one picture of its own: a side x side PNG (TwoColourPng, another colour
// on every slide) stretched over a box of boxInches square an inch from the
// slide's top left corner.
std::vector<Entry> DeckWithLargePictures(int slides, int side, double boxInches);

// Pieces of the decks above for decks built elsewhere: a slide whose shape
// tree holds the shapes' XML, a relationship (type short, "image", or a
// whole URI), a relationships part around relationships, and a default
// content type added to a deck's [Content_Types].xml.
std::string SlideWithShapes(const std::string& shapes);
std::string RelationshipXml(const std::string& id, const std::string& type, const std::string& target,
                            bool external = false);
std::string RelationshipsPartXml(const std::string& relationships);
void AddDefaultContentType(std::vector<Entry>& deck, const std::string& extension, const std::string& type);
// Replaces the part of that name (added when the deck lacks it).
void PutPart(std::vector<Entry>& deck, const std::string& name, std::string data);

// A copy of a deck whose presentation lists no slides (its master, layouts
// and their prompts stay); false when it cannot be read or written.
bool WriteDeckWithoutSlides(const std::string& deck, const std::string& target);

} // namespace OOXMLTest
