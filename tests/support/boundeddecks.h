// Small decks that stand for large work: pictures of many pixels in a few
// kilobytes (picture bullets, many pictures on one page, JPEG files, a
// cropped picture), metafiles holding such pictures, a metafile that widens
// one path again and again, a large part named by many pictures and a text
// of many linked paragraphs. The tests and the benchmarks of time and memory
// build them; every picture is written a row at a time, so making them
// takes no more memory than a row.
#pragma once

#include "tests/support/fixturedecks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OOXMLTest {

// A JPEG file of width x height pixels, its left half of the colour
// (0xRRGGBB) and its right half white.
std::string TwoColourJpeg(int width, int height, uint32_t rgb);

// One slide holding a text box of `paragraphs` paragraphs, each bulleted
// with the same picture: a width x height PNG (TwoColourPng).
std::vector<Entry> DeckWithPictureBullets(int paragraphs, int width, int height);

// One slide holding `pictures` pictures of their own in a grid that fills
// the slide: width x height PNGs (TwoColourPng, another colour each), or JPEG
// files (TwoColourJpeg) when `jpeg`.
std::vector<Entry> DeckWithPicturesOnOneSlide(int pictures, int width, int height, bool jpeg);

// One slide holding one picture, a width x height PNG (TwoColourPng) shown
// through a crop that keeps the fraction `kept` of each side about its
// centre, in a frame `inches` square an inch from the slide's corner.
std::vector<Entry> DeckWithCroppedPicture(int width, int height, double kept, double inches);

// One slide holding one picture, the enhanced metafile `emf`, over a frame
// of 8 x 6 inches an inch from the slide's corner.
std::vector<Entry> DeckWithMetafile(const std::vector<uint8_t>& emf);

// An enhanced metafile (600 x 450 pixels at 96 dpi) whose EMF+ records
// define `objects` picture objects holding the picture file (PNG or JPEG)
// of width x height pixels, each drawn whole once into its own part of the
// frame.
std::vector<uint8_t> EmfWithPictureObjects(int objects, const std::string& picture, int width, int height);
// An enhanced metafile (600 x 450 pixels) of `records` DIB records whose
// bits are the picture file (PNG, or JPEG) while their headers claim a size
// (one pixel unless given), each drawn whole into its own part of the frame
// (120 x 60 pixels, five in a row).
std::vector<uint8_t> EmfWithPictureDibRecords(int records, const std::string& picture, int claimedWidth = 1,
                                              int claimedHeight = 1);
// An enhanced metafile (400 x 400 pixels) that opens a path of a few
// curves, widens it `widens` times with a pen 12 pixels wide and fills it
// with the default brush, or a solid brush of fillColour (0x00BBGGRR).
std::vector<uint8_t> EmfWithRepeatedWidens(int widens, int64_t fillColour = -1);

// One slide holding `pictures` pictures that name one picture part of
// about `partBytes` bytes: a small PNG followed by filler that compresses
// to a few hundred bytes a megabyte (within a package's ratio limit).
std::vector<Entry> DeckWithSharedPicturePart(int pictures, size_t partBytes);

// One slide holding a text box of `paragraphs` paragraphs of one
// character, each a link to a web page; with longRun, a first paragraph of
// that many characters linked as one run comes before them.
std::vector<Entry> DeckWithLinkedParagraphs(int paragraphs, int longRun = 0);

} // namespace OOXMLTest
