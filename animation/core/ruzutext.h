// The show's record of an animated text, made by the text animation
// container painter while the text engine draws a shape's text: per page a
// list of containers, one per text body, its paragraphs, their word groups
// and one piece per letter (a UTF-16 unit, an old-Hangul syllable block or a
// picture bullet). Every paragraph, group and piece carries its own
// transform, visible state and clip path, so that the show can move, turn,
// fade, colour and hide each paragraph, word or letter by itself.
//
// Beside the records: the show's word cutting by character classes, with
// which a paragraph's letters are cut into word groups, and the segment scan
// that the text build counts use.
#pragma once

#include "animation/core/animationsite.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/textfont.h"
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
// The index of the first word break in a zero-terminated text (the length of
// its first word, ScanFirstWord); 0 for an empty or null text.
int BreakRuzuWord(const WCHAR* text);
// The unit a bullet piece stands for in a word's text.
constexpr WCHAR kRuzuBulletMark = 0xFFFC;

// A text line drawn under or through a piece (x1, y1, x2, y2, width).
struct RuzuTextLine
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 0;
};

// A run effect: 0 none, 1 shadow, 2 outline; its offset and colour (ARGB).
struct RuzuRunEffect
{
    int kind = 0;
    float amount = 0;
    DWORD value = 0;
};

// The transform of one unit of an animated text: m11, m12, m21, m22, dx, dy
// (a point maps to (x m11 + y m21 + dx, x m12 + y m22 + dy)). The list may be
// emptied; readers refill it with the identity first.
class TextUnitTransform
{
public:
    TextUnitTransform() { Reset(); }
    void Reset() { m_elements.assign({1.0, 0.0, 0.0, 1.0, 0.0, 0.0}); }
    void Clear() { m_elements.clear(); }
    // Refills the identity when fewer than six elements are held.
    void Ensure()
    {
        if (m_elements.size() < 6) Reset();
    }
    // Element 0-5 (after Ensure); 0.0 for any other index.
    double Get(int index);
    void Set(double m11, double m12, double m21, double m22, double dx, double dy);
    std::vector<double>& Elements() { return m_elements; }
    const std::vector<double>& Elements() const { return m_elements; }

private:
    std::vector<double> m_elements;
};

// One letter of an animated text (a UTF-16 unit, an old-Hangul syllable
// block or a bullet): what is needed to draw it alone, and the state the
// show's animations give it.
class CZorTextAnimationPiece
{
public:
    // A text piece (kind 1, or 2 for bullet text).
    CZorTextAnimationPiece(int pieceKind, const CQelStringW& letter, int isVertical);
    // A picture bullet (kind 3) of the paragraph's bullet and its character.
    CZorTextAnimationPiece(WCHAR bulletCharacter, const CZorTextBulletRecord& record);
    // A copy of every field but the bullet record, the clip path and the two
    // line colours (their flags are kept).
    CZorTextAnimationPiece(const CZorTextAnimationPiece& other);
    CZorTextAnimationPiece& operator=(const CZorTextAnimationPiece&) = delete;
    ~CZorTextAnimationPiece();

    WCHAR FirstChar() const { return text.IsEmpty() ? WCHAR(0) : text[0]; }
    // A text piece of exactly one space or tab.
    bool IsBlank() const;
    void SetFaceOverride(const CQelStringW& name);
    CQelStringW GetFaceOverride() const { return overrideFace; }
    // The drawing colour keeps its colour; its alpha becomes alpha x 255.
    void SetAlpha(double alpha);

    int kind = 1; // 1 text, 2 bullet text, 3 picture bullet
    CQelStringW text;
    RuzuTextLine lines[2]; // underline, strikethrough
    int keepColours = 1;   // picture bullets: 0 draws the picture grey
    int vertical = 0;
    int width = 0, height = 0;
    int x = 0, y = 0; // the top-left corner of the box (page pixels)
    RuzuRunEffect effect;
    CZorTextBulletRecord bullet; // picture bullets: where the picture is found
    TextUnitTransform transform;
    int visible = 0;
    // Made empty on first use by the show (null: empty).
    std::unique_ptr<IClipPolyPolygon> clip;
    DWORD runColour = 0xFF000000;
    DWORD colour = 0xFF000000; // what the piece is drawn in
    CZorTextFont font;
    CQelStringW overrideFace;
    int boldValue = 0, italicValue = 0, underlineValue = 0, strikeValue = 0;
    DWORD underlineColour = 0xFF000000, strikeColour = 0xFF000000;
    int faceFlag = 0, underlineColourFlag = 0, strikeColourFlag = 0;
    int boldFlag = 0, italicFlag = 0, underlineFlag = 0, strikeFlag = 0;
    int runUnderline = 0, runStrike = 0;
    float originX = 0, originY = 0; // the first glyph's origin on its baseline
};

class CZorTextAnimationWord
{
public:
    CZorTextAnimationWord();
    ~CZorTextAnimationWord();
    CZorTextAnimationWord(const CZorTextAnimationWord&) = delete;
    CZorTextAnimationWord& operator=(const CZorTextAnimationWord&) = delete;

    CZorTextAnimationPiece* AppendPiece(std::unique_ptr<CZorTextAnimationPiece> piece);
    // Deletes every piece and empties the transform.
    void ClearPieces();
    // The first unit of every piece, in order.
    CQelStringW Text() const;

    TextUnitTransform transform;
    int visible = 0;
    std::unique_ptr<IClipPolyPolygon> clip;
    std::vector<std::unique_ptr<CZorTextAnimationPiece>> pieces;
};

class CZorTextAnimationParagraph
{
public:
    CZorTextAnimationParagraph(int paragraphLevel, int paragraphKey);
    ~CZorTextAnimationParagraph();
    CZorTextAnimationParagraph(const CZorTextAnimationParagraph&) = delete;
    CZorTextAnimationParagraph& operator=(const CZorTextAnimationParagraph&) = delete;

    CZorTextAnimationWord* AppendWord(std::unique_ptr<CZorTextAnimationWord> word);
    CZorTextAnimationWord* AddWord() { return AppendWord(std::make_unique<CZorTextAnimationWord>()); }
    // Deletes every word group and empties the transform.
    void ClearWords();

    std::vector<std::unique_ptr<CZorTextAnimationWord>> words;
    int level = 0; // as the painter hands it in
    TextUnitTransform transform;
    int visible = 0;
    int unitLevel = 0; // of the last animation: 0 paragraph, 1 word, 2 letter
    std::unique_ptr<IClipPolyPolygon> clip;
    int index = 0; // the paragraph's number: operations find it by it
};

// One animated text body: its shape, the font scale its letters were laid
// out at, the text frame (its centre is the pivot of the rotation) and the
// paragraphs.
class CZorTextAnimationContainer
{
public:
    CZorTextAnimationContainer(int shape, BYTE flagByte, int scale, RECT textFrame, float angle,
                               int rotateFlag);
    ~CZorTextAnimationContainer();
    CZorTextAnimationContainer(const CZorTextAnimationContainer&) = delete;
    CZorTextAnimationContainer& operator=(const CZorTextAnimationContainer&) = delete;

    CZorTextAnimationParagraph* AppendParagraph(std::unique_ptr<CZorTextAnimationParagraph> paragraph);
    CZorTextAnimationParagraph* AddParagraph(int level, int index)
    {
        return AppendParagraph(std::make_unique<CZorTextAnimationParagraph>(level, index));
    }

    std::vector<std::unique_ptr<CZorTextAnimationParagraph>> paragraphs;
    int shapeId = 0;
    BYTE flag = 0;
    int fontScale = 100; // percent
    float rotation = 0;  // degrees
    RECT frame{};
    int rotate = 0;
};

// The animated text bodies of one show page.
class CZorTextAnimationContainerList
{
public:
    CZorTextAnimationContainerList() = default;
    CZorTextAnimationContainerList(const CZorTextAnimationContainerList&) = delete;
    CZorTextAnimationContainerList& operator=(const CZorTextAnimationContainerList&) = delete;

    CZorTextAnimationContainer* AppendContainer(std::unique_ptr<CZorTextAnimationContainer> container);
    CZorTextAnimationContainer* AddContainer(int shape, BYTE flagByte, int scale, RECT frame, float angle,
                                             int rotateFlag)
    {
        return AppendContainer(
            std::make_unique<CZorTextAnimationContainer>(shape, flagByte, scale, frame, angle, rotateFlag));
    }
    // The container of the shape; null when none.
    CZorTextAnimationContainer* FindContainer(int shapeId) const;
    // Null when the index is not below the count.
    CZorTextAnimationContainer* ContainerAt(int index) const;
    int Count() const { return static_cast<int>(containers.size()); }
    void Clear() { containers.clear(); }

    std::vector<std::unique_ptr<CZorTextAnimationContainer>> containers;
    // How the page's texts choose their faces (the key of their master).
    FaceTableKey faceKey;
};

// ---- word cutting

// The word character class of a unit: 19 carriage return, 2 blank, 14
// half-width long vowel mark, 13 long vowel mark, 16 apostrophe, 15 right
// single quotation mark, 5 digit, 6 full-width digit, 7 Latin letter, 8
// full-width Latin letter, 9 half-width katakana, 10 katakana, 12
// punctuation, 11 symbol, 4 hiragana, 3 anything else.
int ClassifyWordChar(WCHAR unit);
// Whether the unit lies in one of the character groups whose bits are set.
bool IsInWordCharGroups(WCHAR unit, DWORD mask);
// The first word of a zero-terminated text (the blanks after it included)
// and whether it is a line break (CR, or CR LF); false for a null argument
// or an empty text.
bool ScanFirstWord(const WCHAR* text, int* length, int* lineBreak);
// A text piece of exactly one space or tab.
bool IsBlankPiece(const CZorTextAnimationPiece& piece);
// Drops the group's leading and trailing blank pieces (every piece, and the
// transform, when all are blank).
void TrimBlankPieces(CZorTextAnimationWord& group);
// Moves copies of the pieces from the group's first word break on into the
// target group; false (nothing moved) when the first word is the whole group.
bool SplitAtFirstWord(CZorTextAnimationWord& group, CZorTextAnimationWord& target);

// What runs whenever a piece is destroyed: the show registers the release of
// its glyph-outline cache, which must not outlive the pieces it drew.
using TextPieceReleaseHook = void (*)();
void SetTextPieceReleaseHook(TextPieceReleaseHook hook);
TextPieceReleaseHook GetTextPieceReleaseHook();

} // namespace Stsa
