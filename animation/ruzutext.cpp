/*
 * Cuts text into segments by character class and builds the tree of blocks, paragraphs, words and
 * pieces that text is recorded in. NextTextSegment does the cutting on plain text, and
 * BreakRuzuWord gives just the first cut. A word applies that cut to its pieces by writing one
 * unit per piece, so that an index in the text is also an index in the piece list; MoveTail
 * depends on this. Each level of the tree owns the one below and hands out plain pointers to it.
 */
#include "animation/ruzutext.h"

#include "text/model/textstring.h"

#include <algorithm>

namespace Stsa {

namespace RuzuTextImpl {

enum CharClass
{
    kBlank,
    kMark, // a paragraph mark: never ends a segment
    kLineBreak,
    kLetter,
    kDigit,
    kPunctuation,
    kIdeograph, // one unit per segment
    kObject,    // one unit per segment
    kCombining, // belongs to the unit before it
};

// The order of the tests matters where ranges overlap: the bullet mark U+FFFC and the apostrophe
// U+2019 both lie in ranges that are punctuation further down. Whatever no test catches is a
// letter, Hangul syllables and accented letters among them.
CharClass ClassOf(WCHAR c)
{
    if (c == u' ' || c == u'\t') return kBlank;
    if (c == ZorParagraphMark) return kMark;
    if (c == u'\r' || c == u'\n' || c == ZorLineBreak || c == 0x2028 || c == 0x2029) return kLineBreak;
    if (c == kRuzuBulletMark) return kObject;
    if ((c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19)) return kDigit;
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'') return kLetter;
        return kPunctuation;
    }
    // Low surrogates are here so that a pair is never cut in half; the high surrogate before them
    // falls through to letter. The joiners U+200C and U+200D must be caught before the punctuation
    // range that holds them.
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
        (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
        (c >= 0xDC00 && c <= 0xDFFF) || c == 0x200C || c == 0x200D)
        return kCombining;
    if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) ||
        (c >= 0x31A0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
        (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F))
        return kIdeograph;
    if (c == 0x2019) return kLetter; // the typographic apostrophe stays in its word
    if ((c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x2BFF) ||
        (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
        (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || (c >= 0xF000 && c <= 0xF0FF) ||
        (c >= 0xFFF0 && c <= 0xFFFD))
        return kPunctuation;
    return kLetter;
}

} // namespace RuzuTextImpl

int NextTextSegment(const WCHAR* text, int count, int* length, int* flag)
{
    using namespace RuzuTextImpl;
    if (!text || !length || count <= 0) return 0;
    int pos = 0;
    // Blanks and marks at the start go with what follows them.
    while (pos < count && (ClassOf(text[pos]) == kBlank || ClassOf(text[pos]) == kMark))
        ++pos;
    bool word = false;
    if (pos < count && ClassOf(text[pos]) == kLineBreak) {
        // A carriage return and a line feed are taken together, or they would make two segments.
        pos += text[pos] == u'\r' && pos + 1 < count && text[pos + 1] == u'\n' ? 2 : 1;
    } else {
        while (pos < count) {
            // In "Hi, you" the class changes at the comma, so the segments are "Hi", ", " and
            // "you". Combining units never end a run, whatever its class.
            const CharClass cls = ClassOf(text[pos]);
            if (cls == kLineBreak) break;
            word = true;
            ++pos;
            if (cls != kIdeograph && cls != kObject)
                while (pos < count && (ClassOf(text[pos]) == cls || ClassOf(text[pos]) == kCombining))
                    ++pos;
            else
                while (pos < count && ClassOf(text[pos]) == kCombining)
                    ++pos;
            // A paragraph mark joins the units on both sides of it (the
            // count of words adds a word for each mark after a word).
            if (pos >= count || ClassOf(text[pos]) != kMark) break;
            int next = pos;
            while (next < count && (ClassOf(text[next]) == kMark || ClassOf(text[next]) == kBlank))
                ++next;
            // With only marks and blanks left before the end or a line break, there is no unit to
            // join. They go to this segment, and the line break starts the next one.
            if (next >= count || ClassOf(text[next]) == kLineBreak) {
                pos = next;
                break;
            }
            pos = next;
        }
        // Only this branch takes the blanks that follow; blanks after a line break begin the next
        // segment.
        while (pos < count && ClassOf(text[pos]) == kBlank)
            ++pos;
    }
    *length = pos;
    if (flag) *flag = word ? 1 : 0;
    return 1;
}

int BreakRuzuWord(const WCHAR* text)
{
    if (!text || !*text) return 0;
    // The length is found by the first zero unit, so text passed in must not hold a zero before
    // its end.
    int count = 0;
    while (text[count])
        ++count;
    int length = 0;
    return NextTextSegment(text, count, &length, nullptr) ? length : 0;
}

// ---- pieces and words

RuzuTextGlyphPiece::RuzuTextGlyphPiece(const CQelStringW& cluster, int pieceKind, int isVertical)
    : text(cluster)
{
    // These two fields belong to the base class and so cannot be set in the initializer list.
    kind = pieceKind;
    vertical = isVertical;
}

bool RuzuTextGlyphPiece::IsBlank() const
{
    // The cluster must be exactly one unit long: a space that carries a combining mark is visible
    // and not blank.
    return text.GetLength() == 1 && (text[0] == u' ' || text[0] == u'\t');
}

RuzuTextBulletPiece::RuzuTextBulletPiece(const CZorTextBulletRecord& record, int bulletCode)
    : bullet(record), code(bulletCode)
{
    kind = 3;
}

void RuzuTextWord::Normalize()
{
    // An empty pointer counts as blank and is dropped at either end. Blanks between other pieces
    // stay: space, a, space, b, tab becomes a, space, b.
    const auto blank = [](const std::unique_ptr<RuzuTextPiece>& piece) { return !piece || piece->IsBlank(); };
    const auto first = std::find_if_not(pieces.begin(), pieces.end(), blank);
    if (first == pieces.end()) {
        pieces.clear();
        return;
    }
    const auto last = std::find_if_not(pieces.rbegin(), pieces.rend(), blank).base();
    // The tail goes first, because erasing at the front would shift the pieces and make the
    // iterator to the end of the visible part invalid.
    pieces.erase(last, pieces.end());
    pieces.erase(pieces.begin(), std::find_if_not(pieces.begin(), pieces.end(), blank));
}

CQelStringW RuzuTextWord::Text() const
{
    std::u16string text;
    text.reserve(pieces.size());
    for (const auto& piece : pieces) {
        const WCHAR c = piece ? piece->FirstChar() : WCHAR(0);
        // Each piece must give exactly one unit that is not zero. A zero would end the text early
        // in BreakRuzuWord, so a piece without text, or a missing one, gets the bullet mark.
        text += c ? c : WCHAR(kRuzuBulletMark);
    }
    return CQelStringW(text.c_str(), static_cast<int>(text.size()));
}

bool RuzuTextWord::MoveTail(RuzuTextWord& tail)
{
    const CQelStringW text = Text();
    // For the pieces of "Hi you" the break is at 3: this word keeps "Hi " and the tail receives y,
    // o, u. Calling it again on each new tail until it returns false cuts a longer list
    // completely.
    const int at = BreakRuzuWord(text.GetString());
    if (at <= 0 || at >= static_cast<int>(pieces.size())) return false;
    for (size_t i = size_t(at); i < pieces.size(); ++i)
        tail.pieces.push_back(std::move(pieces[i]));
    // Removes the pointers left empty by the moves.
    pieces.resize(size_t(at));
    return true;
}

// The word stays owned by the paragraph. As the list holds pointers, the returned address remains
// valid when more words are added.
RuzuTextWord* RuzuTextParagraph::AddWord()
{
    words.push_back(std::make_unique<RuzuTextWord>());
    return words.back().get();
}

// Only the low eight bits of b are kept: 0x1FF is stored as 0xFF.
RuzuTextBlock::RuzuTextBlock(DWORD a, DWORD b, DWORD c, RECT textFrame, float angle, int isMoved)
    : reference(a), value1(BYTE(b)), value2(c), frame(textFrame), rotation(angle), moved(isMoved)
{}

// The index comes before the level here, the reverse of the painter's BeginParagraph; both are
// int, so swapped arguments would compile.
RuzuTextParagraph* RuzuTextBlock::AddParagraph(int index, int level)
{
    paragraphs.push_back(std::make_unique<RuzuTextParagraph>(index, level));
    return paragraphs.back().get();
}

// The container owns the block, and its address holds while further blocks are added.
RuzuTextBlock* CRuzuTextContainer::AddBlock(DWORD a, DWORD b, DWORD c, RECT frame, float angle, int moved)
{
    blocks.push_back(std::make_unique<RuzuTextBlock>(a, b, c, frame, angle, moved));
    return blocks.back().get();
}

} // namespace Stsa
