// Glyph coverage: which UTF-16 code units a face has glyphs for, read from
// the font's own character map ('cmap') once per face and kept as a bitmap
// of the 65,536 units in the font manager. Glyphs whose outline is empty
// (per 'head' and 'loca') do not count, except those of the characters that
// legitimately draw nothing. Every offset read from the tables is checked
// against the table's size: a damaged table covers less, never more.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>
#include <set>
#include <vector>

// Bit u is bit 7 - (u mod 8) of byte u / 8; the last byte is never used.
constexpr int ZorCoverageBytes = 8193;

// Fills the zeroed bitmap from the face's character map; always true (a face
// whose map cannot be read, or whose name does not fit a GDI font, covers
// nothing).
bool BuildCoverage(const CQelStringW& face, std::vector<BYTE>& bitmap);
// The coverage of the font selected into the device context.
void ParseCmapCoverage(HDC dc, BYTE* bitmap);
// Adds the symbol codes 0x21-0xFF that the selected font answers in
// U+F021-F0FF (a symbol face, or one drawn in its place by its table).
void AddSymbolCodeCoverage(HDC dc, BYTE* bitmap);
// The coverage a 'cmap' table gives: Windows symbol maps cover U+0020-00FF,
// Unicode and Wansung maps of format 4 their segments (glyphs of the blank
// set left out of segments without a glyph array, when a set is given).
void ParseCmapTable(const BYTE* cmap, size_t size, const std::set<WORD>* blank, BYTE* bitmap);
// Sets the bits of first to last inclusive.
void MarkCodeRange(unsigned first, unsigned last, BYTE* bitmap);
// Sets the bit of every code of first to last converted from the ANSI code
// page (a code above 255 as its two bytes), when it converts to one unit.
void MarkAnsiCodeRange(unsigned first, unsigned last, BYTE* bitmap);
// The glyphs of the selected font whose outline is empty and that draw none
// of the characters that are meant to be blank; none when 'head' or 'loca'
// cannot be read.
[[nodiscard]] std::unique_ptr<std::set<WORD>> ReadBlankGlyphs(HDC dc);
// The same from the tables' bytes and the glyphs of the blank characters;
// false when the tables are too short.
bool BlankGlyphsFromTables(const BYTE* head, size_t headSize, const BYTE* loca, size_t locaSize,
                           const std::set<WORD>& keep, std::set<WORD>& out);
// The characters that draw nothing on purpose (the space, joiners, fillers).
const std::vector<WCHAR>& BlankCharacters();
