// The show's own record of a shape's text, made by the text animation
// container painter while the text engine draws the text: one block per text,
// its paragraphs, their words and the pieces of each word (one per glyph
// cluster or bullet), each piece with what the show needs to draw it alone
// (text, font, colour, origin, box, the run effect and the text lines that
// belong to it). The show moves, turns, recolours and hides the pieces one
// by one when text is animated by paragraph, word or letter.
//
// Beside the records: the show's word breaking by character classes, which
// the painter splits words with and the text build counts use.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "text/model/textfont.h"
#include "text/model/textparadata.h"

#include <memory>
#include <vector>

namespace Stsa {

// The next segment of a text cut by character classes: a run of letters, of
// digits, of punctuation and symbols, one ideograph or kana, one object (a
// bullet piece's mark), or one line break (a carriage return followed by a
// line feed counts as one), each with the blanks (spaces and tabs) that follow
// it; blanks at the start join the segment after them and paragraph marks
// (U+FFFF) never end one. 0 at the end of the text (count units) or for a
// null argument; else 1 with the segment's length and a flag that is 1 when
// the segment holds more than blanks and marks.
int NextTextSegment(const WCHAR* text, int count, int* length, int* flag);
// The index of the first break in a zero-terminated text (the length of its
// first segment); 0 for an empty or null text.
int BreakRuzuWord(const WCHAR* text);
// The unit a bullet piece stands for in a word's text.
constexpr WCHAR kRuzuBulletMark = 0xFFFC;

// A text line drawn under or through a piece (x1, y1, x2, y2, width).
struct RuzuTextLine
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 0;
};

// A run effect: 1 offset (shadow), 2 widen (relief); the amount and value.
struct RuzuRunEffect
{
    int kind = 0;
    float amount = 0;
    DWORD value = 0;
};

class RuzuTextPiece
{
public:
    virtual ~RuzuTextPiece() = default;
    // The unit the piece stands for in its word's text.
    virtual WCHAR FirstChar() const = 0;
    // A single space or tab.
    virtual bool IsBlank() const { return false; }

    int kind = 1; // 1 a glyph cluster, 2 a cluster of text drawn letter by letter; 3 a bullet
    int vertical = 0;
    float originX = 0, originY = 0;
    int x = 0, y = 0, width = 0, height = 0; // the box
    RuzuRunEffect effect;
    RuzuTextLine lines[2]; // underline, strike-through
};

class RuzuTextGlyphPiece final : public RuzuTextPiece
{
public:
    RuzuTextGlyphPiece(const CQelStringW& cluster, int pieceKind, int isVertical);
    WCHAR FirstChar() const override { return text.IsEmpty() ? WCHAR(0) : text[0]; }
    bool IsBlank() const override;

    CQelStringW text;
    DWORD colour = 0xFF000000;
    DWORD colour2 = 0xFF000000;
    int fontFlag1 = 0, fontFlag2 = 0;
    CZorTextFont font;
};

class RuzuTextBulletPiece final : public RuzuTextPiece
{
public:
    RuzuTextBulletPiece(const CZorTextBulletRecord& record, int code);
    WCHAR FirstChar() const override { return kRuzuBulletMark; }

    CZorTextBulletRecord bullet;
    int code = 0;  // the record's item 0x7001
    int drawn = 1; // 0 for a bullet drawn grey
};

class RuzuTextWord
{
public:
    RuzuTextWord() = default;
    RuzuTextWord(const RuzuTextWord&) = delete;
    RuzuTextWord& operator=(const RuzuTextWord&) = delete;

    // Drops leading and trailing blank pieces (all of them when every piece
    // is blank).
    void Normalize();
    // The first unit of every piece, in order.
    CQelStringW Text() const;
    // Moves the pieces from the first break of the word's text on into the
    // other word; false (nothing moved) when the break is at the end or
    // there is none.
    bool MoveTail(RuzuTextWord& tail);

    std::vector<std::unique_ptr<RuzuTextPiece>> pieces;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    int state = 0;
};

class RuzuTextParagraph
{
public:
    RuzuTextParagraph(int paragraphIndex, int paragraphLevel) : index(paragraphIndex), level(paragraphLevel)
    {}
    RuzuTextParagraph(const RuzuTextParagraph&) = delete;
    RuzuTextParagraph& operator=(const RuzuTextParagraph&) = delete;

    RuzuTextWord* AddWord();

    int index = 0;
    int level = 0;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
    std::vector<std::unique_ptr<RuzuTextWord>> words;
};

// One text: the values the text engine begins it with (a reference and two
// values it passes through, the text frame, the rotation and whether the
// frame is in device pixels) and its paragraphs.
class RuzuTextBlock
{
public:
    RuzuTextBlock(DWORD a, DWORD b, DWORD c, RECT textFrame, float angle, int isMoved);
    RuzuTextBlock(const RuzuTextBlock&) = delete;
    RuzuTextBlock& operator=(const RuzuTextBlock&) = delete;

    RuzuTextParagraph* AddParagraph(int index, int level);

    DWORD reference = 0;
    BYTE value1 = 0;
    DWORD value2 = 0;
    RECT frame{};
    float rotation = 0;
    int moved = 0;
    std::vector<std::unique_ptr<RuzuTextParagraph>> paragraphs;
};

// The blocks recorded for one shape's text.
class CRuzuTextContainer
{
public:
    CRuzuTextContainer() = default;
    CRuzuTextContainer(const CRuzuTextContainer&) = delete;
    CRuzuTextContainer& operator=(const CRuzuTextContainer&) = delete;

    RuzuTextBlock* AddBlock(DWORD a, DWORD b, DWORD c, RECT frame, float angle, int moved);
    int BlockCount() const { return static_cast<int>(blocks.size()); }

    std::vector<std::unique_ptr<RuzuTextBlock>> blocks;
};

} // namespace Stsa
