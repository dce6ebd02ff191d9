/*
 * Builds a bitmap that tells which UTF-16 units a font can draw. BuildCoverage clears the bitmap,
 * selects the face into the screen device context and runs two passes over it: ParseCmapCoverage
 * works from the font's own tables, AddSymbolCodeCoverage from the glyph indexes GDI answers. Both
 * passes only set bits, so neither can take back what the other marked. Functions taking a device
 * context fetch table bytes, and the parsers work on plain buffers through reads that fail past
 * the end.
 */
#include "text/fonts/glyphcoverage.h"

#include "platform/base/convert.h"
#include "platform/gdiplus/gdi.h"

#include <algorithm>

namespace {

// Big-endian reads inside a table; false past its end.
struct Table
{
    const BYTE* data;
    size_t size;
    bool Word(size_t at, WORD& out) const
    {
        // The first test keeps size - at from wrapping around when the offset lies beyond the
        // table.
        if (at > size || size - at < 2) return false;
        out = WORD((data[at] << 8) | data[at + 1]);
        return true;
    }
    bool Dword(size_t at, DWORD& out) const
    {
        WORD hi, lo;
        if (!Word(at, hi) || !Word(at + 2, lo)) return false;
        out = (DWORD(hi) << 16) | lo;
        return true;
    }
};

// One format-4 subtable at the offset.
void ParseFormat4(const Table& t, size_t at, WORD encoding, const std::set<WORD>* blank, BYTE* bitmap)
{
    WORD segX2;
    if (!t.Word(at + 6, segX2)) return;
    const size_t segs = segX2 / 2;
    // A 14-byte header is followed by the end codes, two padding bytes, then start codes, deltas
    // and range offsets. With at = 0 and two segments they begin at 14, 20, 24 and 28. The range
    // offsets come last, so checking their end covers all four arrays.
    const size_t ends = at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                 ranges = deltas + 2 * segs;
    // The four arrays must lie inside the table.
    if (ranges > t.size || t.size - ranges < 2 * segs) return;
    // Encoding 5 maps hold code page codes, which must be converted before they can be marked;
    // encoding 1 maps hold Unicode values.
    auto markRange = [&](unsigned first, unsigned last) {
        if (encoding == 5)
            MarkAnsiCodeRange(first, last, bitmap);
        else
            MarkCodeRange(first, last, bitmap);
    };
    for (size_t i = 0; i < segs; ++i) {
        WORD end = 0, start = 0, delta = 0, rangeOffset = 0; // read below; the arrays lie inside the table
        t.Word(ends + 2 * i, end);
        t.Word(starts + 2 * i, start);
        t.Word(deltas + 2 * i, delta);
        t.Word(ranges + 2 * i, rangeOffset);
        if (start > end) continue;
        // The range offset counts from its own entry. With ranges = 28, i = 1 and an offset of 4
        // the glyph array starts at 34, and code start + 3 is read at 40.
        if (rangeOffset != 0) {
            // Codes whose glyph-array entry is not 0, consecutive ones as one range.
            const size_t base = ranges + 2 * i + rangeOffset;
            long runStart = -1;
            // The counter is wider than a WORD so that a segment ending at 0xFFFF still ends the
            // loop.
            for (unsigned c = start; c <= end; ++c) {
                WORD glyph = 0;
                // An entry past the end of the table counts as uncovered and closes the current
                // run.
                const bool covered = t.Word(base + 2 * (c - start), glyph) && glyph != 0;
                if (covered && runStart < 0) runStart = long(c);
                if (!covered && runStart >= 0) {
                    markRange(unsigned(runStart), c - 1);
                    runStart = -1;
                }
            }
            // Closes a run that reaches the last code of the segment.
            if (runStart >= 0) markRange(unsigned(runStart), end);
        } else if (encoding == 1 && blank) {
            // Without a glyph array the glyph is code plus delta, modulo 65536: code 0x41 with
            // delta 0xFFC4 gives glyph 5. Codes whose glyph is in the blank set stay unmarked.
            for (unsigned c = start; c <= end; ++c)
                if (!blank->count(WORD((c + delta) & 0xFFFF))) MarkCodeRange(c, c, bitmap);
        } else {
            markRange(start, end);
        }
    }
}

} // namespace

// The list is built on the first call and shared afterwards. ReadBlankGlyphs uses it to tell
// intended blanks from glyphs that are merely empty.
const std::vector<WCHAR>& BlankCharacters()
{
    static const std::vector<WCHAR> chars = [] {
        std::vector<WCHAR> v = {0x0020, 0x00A0, 0x00AD, 0x034F, 0x06DD, 0x070F, 0x115F,
                                0x1160, 0x1680, 0x17B4, 0x17B5, 0x180E, 0x2800, 0x3000,
                                0x3164, 0xFEFF, 0xFFA0, 0xFFF9, 0xFFFA, 0xFFFB};
        auto range = [&v](WCHAR a, WCHAR b) {
            for (unsigned c = a; c <= b; ++c)
                v.push_back(WCHAR(c));
        };
        range(0x0600, 0x0603);
        range(0x2000, 0x200F);
        range(0x2028, 0x202F);
        range(0x205F, 0x2063);
        range(0x206A, 0x206F);
        return v;
    }();
    return chars;
}

void MarkCodeRange(unsigned first, unsigned last, BYTE* bitmap)
{
    if (!bitmap) return;
    // Clamping keeps the writes inside the bitmap. A first above last marks nothing.
    last = std::min(last, 0xFFFFu);
    for (unsigned u = first; u <= last; ++u)
        bitmap[u / 8] |= BYTE(0x80u >> (u % 8));
}

void MarkAnsiCodeRange(unsigned first, unsigned last, BYTE* bitmap)
{
    // 0xFFFF is the closing segment of a format 4 map, not a character to convert.
    if (!bitmap || first == 0xFFFF) return;
    last = std::min(last, 0xFFFFu);
    for (unsigned c = first; c <= last; ++c) {
        char bytes[2];
        int n = 0;
        if (c < 256) {
            bytes[n++] = char(c);
        } else {
            bytes[n++] = char(c >> 8);
            bytes[n++] = char(c & 0xFF);
        }
        WCHAR out[4];
        // A code that fails to convert or yields several units marks nothing, since one bit stands
        // for one unit.
        if (QelAnsiToUnicode(CP_ACP, 0, bytes, n, out, 4) == 1) MarkCodeRange(out[0], out[0], bitmap);
    }
}

void ParseCmapTable(const BYTE* cmap, size_t size, const std::set<WORD>* blank, BYTE* bitmap)
{
    if (!cmap || !bitmap) return;
    const Table t{cmap, size};
    WORD count;
    if (!t.Word(2, count)) return;
    for (size_t r = 0; r < count; ++r) {
        // Records of eight bytes follow a four-byte header, so record 1 starts at 12. The offset
        // in each counts from the start of the whole table.
        const size_t record = 4 + 8 * r;
        WORD platform, encoding;
        DWORD offset;
        // A cut-off directory ends the parse, but the bits set from earlier records stay.
        if (!t.Word(record, platform) || !t.Word(record + 2, encoding) || !t.Dword(record + 4, offset))
            return;
        if (platform != 3) continue;
        if (encoding == 0) {
            // Symbol fonts: their codes 0x20-0xFF (in U+F020-F0FF).
            MarkCodeRange(0x20, 0xFF, bitmap);
        } else if (encoding == 1 || encoding == 5) {
            WORD format;
            // Maps in other formats add nothing.
            if (t.Word(offset, format) && format == 4) ParseFormat4(t, offset, encoding, blank, bitmap);
        }
    }
}

bool BlankGlyphsFromTables(const BYTE* head, size_t headSize, const BYTE* loca, size_t locaSize,
                           const std::set<WORD>& keep, std::set<WORD>& out)
{
    out.clear();
    WORD longOffsets;
    // The word at offset 50 of 'head' selects the 'loca' entry size: 0 for two bytes, anything
    // else for four.
    if (!head || !loca || !Table{head, headSize}.Word(50, longOffsets)) return false;
    const size_t entry = longOffsets ? 4 : 2;
    const size_t entries = locaSize / entry;
    const Table t{loca, locaSize};
    // A glyph's outline runs from its own offset to the next, so the last entry only closes the
    // last glyph. Offsets 0, 0, 40 make glyph 0 empty and glyph 1 not. The limit on i keeps the
    // glyph number within a WORD.
    for (size_t i = 0; i + 1 < entries && i <= 0xFFFF; ++i) {
        DWORD a = 0, b = 0;
        if (longOffsets) {
            t.Dword(i * 4, a);
            t.Dword(i * 4 + 4, b);
        } else {
            // Short offsets are stored halved. They need no scaling here because the two are only
            // compared for equality.
            WORD wa = 0, wb = 0;
            t.Word(i * 2, wa);
            t.Word(i * 2 + 2, wb);
            a = wa;
            b = wb;
        }
        if (a == b && !keep.count(WORD(i))) out.insert(WORD(i));
    }
    return true;
}

std::unique_ptr<std::set<WORD>> ReadBlankGlyphs(HDC dc)
{
    const std::vector<WCHAR>& chars = BlankCharacters();
    std::vector<WORD> indices(chars.size());
    std::set<WORD> keep;
    // If this call fails, keep stays empty and even the space's glyph can land in the blank set.
    if (GetGlyphIndicesW(dc, chars.data(), int(chars.size()), indices.data(), GGI_MARK_NONEXISTING_GLYPHS) !=
        GDI_ERROR)
        for (WORD g : indices)
            if (g != 0xFFFF) keep.insert(g);
    BYTE head[2];
    const DWORD headTag = QelFontTableTag('h', 'e', 'a', 'd'), locaTag = QelFontTableTag('l', 'o', 'c', 'a');
    // Null, as for a font without 'loca', makes ParseCmapTable mark whole segments instead of
    // testing each glyph.
    if (GetFontData(dc, headTag, 50, head, 2) != 2) return nullptr;
    const DWORD size = GetFontData(dc, locaTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return nullptr;
    std::vector<BYTE> loca(size);
    if (GetFontData(dc, locaTag, 0, loca.data(), size) != size) return nullptr;
    // The index format sits at offset 50 of 'head': hand the check a head
    // that holds just those two bytes there.
    BYTE headBytes[52] = {};
    headBytes[50] = head[0];
    headBytes[51] = head[1];
    auto out = std::make_unique<std::set<WORD>>();
    // The result can be ignored: the 52 bytes make the word at 50 readable, and 'loca' is not
    // empty here.
    BlankGlyphsFromTables(headBytes, sizeof headBytes, loca.data(), loca.size(), keep, *out);
    return out;
}

void ParseCmapCoverage(HDC dc, BYTE* bitmap)
{
    const DWORD tag = QelFontTableTag('c', 'm', 'a', 'p');
    const DWORD size = GetFontData(dc, tag, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return;
    std::vector<BYTE> cmap(size);
    if (GetFontData(dc, tag, 0, cmap.data(), size) != size) return;
    const std::unique_ptr<std::set<WORD>> blank = ReadBlankGlyphs(dc);
    ParseCmapTable(cmap.data(), cmap.size(), blank.get(), bitmap);
}

void AddSymbolCodeCoverage(HDC dc, BYTE* bitmap)
{
    // A symbol face answers its codes in U+F021-F0FF (drawn by a stand-in
    // through its table of the characters they stand for when the face is
    // not installed), which share their coverage bits with 0x21-0xFF.
    WCHAR codes[0xDF];
    for (int i = 0; i < 0xDF; ++i)
        codes[i] = WCHAR(0xF021 + i);
    WORD glyphs[0xDF];
    // Anything but the full count means the glyph array cannot be relied on.
    if (GetGlyphIndicesW(dc, codes, 0xDF, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != 0xDF) return;
    for (int i = 0; i < 0xDF; ++i) {
        // Index 0x20 asks about U+F041 and sets the bit of 0x41, the one FaceCoversChar tests for
        // that unit.
        const unsigned u = 0x21u + unsigned(i);
        if (glyphs[i] != 0xFFFF && glyphs[i] != 0) bitmap[u / 8] |= BYTE(0x80u >> (u % 8));
    }
}

bool BuildCoverage(const CQelStringW& face, std::vector<BYTE>& bitmap)
{
    // The passes only add bits, so the bitmap must start zeroed; the early returns leave it that
    // way.
    bitmap.assign(ZorCoverageBytes, 0);
    // A GDI font holds 31 characters of a name: a longer one names no face.
    if (face.IsEmpty() || face.GetLength() >= int(LF_FACESIZE)) return true;
    HDC dc = QelGetScreenDC();
    if (!dc) return true;
    // GDI may pick another face for a name it lacks, and the bitmap then describes that face.
    HFONT font = CreateFontW(-15, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, 0, PROOF_QUALITY,
                             0, face.GetString());
    if (font) {
        HGDIOBJ old = SelectObject(dc, font);
        ParseCmapCoverage(dc, bitmap.data());
        AddSymbolCodeCoverage(dc, bitmap.data());
        // The old font goes back first, because GDI does not delete a font that is still selected.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    QelReleaseScreenDC(dc);
    return true;
}
