/*
 * Cuts text into animation units and keeps the records they are stored in. There are two separate
 * cutters: NextTextSegment works on counted text with the classes of ClassOf, while ScanFirstWord
 * works on terminated text with the codes of ClassifyWordChar and also serves BreakRuzuWord and
 * SplitAtFirstWord. The records form a tree of containers, paragraphs, words and pieces, in which
 * the parent owns its children and the append methods return bare pointers to them. A word's text
 * has one unit per piece, so a length found by the scanner is also a number of pieces. Destroying
 * a piece calls a process-wide release hook.
 */
#include "animation/core/ruzutext.h"

#include "text/model/textstring.h"

#include <algorithm>

namespace Stsa {

namespace RuzuTextImpl {

// Classes for NextTextSegment, which joins neighbours of the same class; they have nothing to do
// with the numbers of ClassifyWordChar.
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

CharClass ClassOf(WCHAR c)
{
    if (c == u' ' || c == u'\t') return kBlank;
    if (c == ZorParagraphMark) return kMark;
    if (c == u'\r' || c == u'\n' || c == ZorLineBreak || c == 0x2028 || c == 0x2029) return kLineBreak;
    if (c == kRuzuBulletMark) return kObject;
    if ((c >= u'0' && c <= u'9') || (c >= 0xFF10 && c <= 0xFF19)) return kDigit;
    // Blanks, digits and line breaks are already gone, so what is left of ASCII is a letter, an
    // apostrophe or punctuation.
    if (c < 0x80) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'') return kLetter;
        return kPunctuation;
    }
    // This test must come before the punctuation ranges, since U+200C, U+200D and U+20D0 to U+20FF
    // lie within 2000 to 2BFF. Low surrogates count as combining and high ones fall through to
    // kLetter, so a surrogate pair is not cut in two.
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

// Gives the length of the first segment, with the blanks around it; the caller moves on by that
// length. A success yields at least 1, so such a loop comes to an end. "ab 12" gives 3 and then 2.
// Text of nothing but blanks and marks is one segment with flag 0.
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
        // CR LF is one break of two units. Blanks or marks skipped before it are part of the
        // length too.
        pos += text[pos] == u'\r' && pos + 1 < count && text[pos + 1] == u'\n' ? 2 : 1;
    } else {
        while (pos < count) {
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
            // With no unit after the mark to join, the marks and blanks close this segment, and a
            // line break is left to start the next. Otherwise the loop goes on: a, mark, blank, b,
            // blank, c gives 5, up to the blank before c.
            if (next >= count || ClassOf(text[next]) == kLineBreak) {
                pos = next;
                break;
            }
            pos = next;
        }
        while (pos < count && ClassOf(text[pos]) == kBlank)
            ++pos;
    }
    *length = pos;
    if (flag) *flag = word ? 1 : 0;
    return 1;
}

// 0 stands for null or empty text, as a word that was found has at least one unit.
int BreakRuzuWord(const WCHAR* text)
{
    int length = 0, lineBreak = 0;
    return ScanFirstWord(text, &length, &lineBreak) ? length : 0;
}

// ---- word cutting

bool IsInWordCharGroups(WCHAR unit, DWORD mask)
{
    struct Group
    {
        DWORD bit;
        WCHAR first, last;
    };
    // Ranges include both ends. Bits 0x1 to 0x80 cover ASCII except 0x7F, and those from 0x200 up
    // cover the full-width and half-width forms.
    static constexpr Group kGroups[] = {
        {0x1, 0x0000, 0x001F},     {0x2, 0x0020, 0x002F},     {0x4, 0x0030, 0x0039},
        {0x8, 0x003A, 0x0040},     {0x10, 0x0041, 0x005A},    {0x20, 0x005B, 0x0060},
        {0x40, 0x0061, 0x007A},    {0x80, 0x007B, 0x007E},    {0x200, 0xFF01, 0xFF0F},
        {0x400, 0xFF10, 0xFF19},   {0x800, 0xFF1A, 0xFF20},   {0x1000, 0xFF21, 0xFF3A},
        {0x2000, 0xFF3B, 0xFF40},  {0x4000, 0xFF41, 0xFF5A},  {0x8000, 0xFF5B, 0xFF5E},
        {0x10000, 0xFF61, 0xFF65}, {0x20000, 0xFF66, 0xFF9D}, {0x40000, 0xFF9E, 0xFF9F},
    };
    // A mask may name several groups: 0x50 is 0x10 + 0x40 and accepts A to Z and a to z.
    for (const Group& group : kGroups)
        if ((mask & group.bit) && unit >= group.first && unit <= group.last) return true;
    return false;
}

namespace RuzuTextImpl {

// Punctuation below U+0100 and among the half-width forms, as the C
// library's wide punctuation test has it in the "C" locale.
bool IsWordPunctuation(WCHAR c)
{
    if (c >= 0xFF61 && c <= 0xFF65) return true;
    if (c < 0x80)
        return c > 0x20 && c < 0x7F &&
               !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
    // Units from U+0080 up, apart from the half-width marks above, are left for IsWordSymbol,
    // which ClassifyWordChar asks next.
    return false;
}

bool IsWordSymbol(WCHAR c)
{
    // U+2019 and U+30FC lie within these ranges, but ClassifyWordChar has given them codes of
    // their own before it looks here.
    static constexpr WCHAR kRanges[][2] = {
        {0x00A1, 0x00FF}, {0x2000, 0x214F}, {0x2190, 0x245F}, {0x25A0, 0x275F}, {0x3001, 0x303F},
        {0x309B, 0x309F}, {0x30FB, 0x30FF}, {0x4EDD, 0x4EDD}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20},
        {0xFF3B, 0xFF40}, {0xFF5B, 0xFF5F}, {0xFFE0, 0xFFE5},
    };
    for (const auto& range : kRanges)
        if (c >= range[0] && c <= range[1]) return true;
    return false;
}

} // namespace RuzuTextImpl

// The order of the tests decides the code: U+FF70 is also in the half-width group, the apostrophe
// is also punctuation, and U+2019 and U+30FC are also symbols. Code 3 takes whatever is left, such
// as ideographs and a line feed.
int ClassifyWordChar(WCHAR c)
{
    using namespace RuzuTextImpl;
    if (c == 0x000D) return 19;
    if (c == 0x0020 || c == 0x3000 || c == 0x0009) return 2;
    if (c == 0xFF70) return 14;
    if (c == 0x30FC) return 13;
    if (c == 0x0027) return 16;
    if (c == 0x2019) return 15;
    if (IsInWordCharGroups(c, 0x4)) return 5;
    if (IsInWordCharGroups(c, 0x400)) return 6;
    if (IsInWordCharGroups(c, 0x50)) return 7;
    if (IsInWordCharGroups(c, 0x5000)) return 8;
    if (IsInWordCharGroups(c, 0x60000)) return 9;
    if (c >= 0x30A1 && c <= 0x30F6) return 10;
    if (IsWordPunctuation(c)) return 12;
    if (IsWordSymbol(c)) return 11;
    if (c >= 0x3041 && c <= 0x3093) return 4;
    return 3;
}

// Finds the longest start of the text whose units share a code, with the blanks after it. "it's
// ok" gives 5: the apostrophe joins the letters, the blank is added, and o ends the word. Leading
// blanks are a word of their own, so " ab" gives 1. On failure the outputs are not written.
bool ScanFirstWord(const WCHAR* text, int* length, int* lineBreak)
{
    if (!text || !length || !lineBreak || !text[0]) return false;
    *lineBreak = 0;
    // Reading text[1] is fine for a lone CR, because the terminator stands there.
    if (ClassifyWordChar(text[0]) == 19) {
        *lineBreak = 1;
        *length = text[1] == 0x000A ? 2 : 1;
        return true;
    }
    int cur = ClassifyWordChar(text[0]);
    int i = 0;
    for (; text[i]; ++i) {
        int c = ClassifyWordChar(text[i]);
        // A CR further on ends the word and stays for the next scan, which reports it as a line
        // break.
        if (c == 19) break;
        // A mark that may join the letters around it.
        if (c == 14) {
            if (cur == 9) continue;
            c = 12;
        } else if (c == 13) {
            if (cur == 10 || cur == 4) continue;
            c = 11;
        } else if (c == 16) {
            // Without letters before it, the apostrophe counts as punctuation and ends a run of
            // another code.
            if (cur == 7) continue;
            c = 12;
        } else if (c == 15) {
            // Code 8 is full-width letters, so after ASCII letters U+2019 counts as a symbol and
            // ends the word.
            if (cur == 8) continue;
            c = 11;
        }
        if (c == cur) continue;
        // Blanks stay with the word that they follow.
        if (c == 2) {
            // With the code now 2, further blanks still match and the next unit of another code
            // ends the word.
            cur = 2;
            continue;
        }
        // A leading mark joins the letters after it.
        if ((c == 9 && cur == 14) || ((c == 10 || c == 4) && cur == 13) || (c == 7 && cur == 16) ||
            (c == 8 && cur == 15)) {
            // From here the letters' code rules the word: in "'tis" it changes from 16 to 7 at the
            // t, and the length is 4.
            cur = c;
            continue;
        }
        // At index 0 a leading mark has c turned into 11 or 12 while cur still holds 13 to 16.
        // That mismatch must not end the word, or its length would be 0.
        if (i > 0) break;
    }
    *length = i;
    return true;
}

// Narrower than code 2 of ClassifyWordChar: U+3000 is not blank here, and neither is a piece of
// another kind.
bool IsBlankPiece(const CZorTextAnimationPiece& piece)
{
    return piece.kind == 1 && piece.text.GetLength() == 1 &&
           (piece.text[0] == u' ' || piece.text[0] == u'\t');
}

void TrimBlankPieces(CZorTextAnimationWord& group)
{
    auto& pieces = group.pieces;
    const auto blank = [](const std::unique_ptr<CZorTextAnimationPiece>& piece) {
        return piece && IsBlankPiece(*piece);
    };
    // This is true for an empty group as well, and ClearPieces then drops the transform along with
    // the pieces. Null entries are not blank, so they stop the trimming from either side.
    if (std::all_of(pieces.begin(), pieces.end(), blank)) {
        group.ClearPieces();
        return;
    }
    pieces.erase(pieces.begin(), std::find_if_not(pieces.begin(), pieces.end(), blank));
    while (pieces.size() > 1 && blank(pieces.back()))
        pieces.pop_back();
}

// Leaves the first word in the group and appends copies of the remaining pieces to target. Five
// pieces reading "ab cd" keep three, and two go over. The target must be another group, since
// appending to the one being walked would keep the loop from ending.
bool SplitAtFirstWord(CZorTextAnimationWord& group, CZorTextAnimationWord& target)
{
    const CQelStringW text = group.Text();
    int length = 0, lineBreak = 0;
    if (!ScanFirstWord(text.GetString(), &length, &lineBreak)) return false;
    // A word that fills the whole group leaves nothing to split off, and neither group changes.
    if (length < 0 || size_t(length) >= group.pieces.size()) return false;
    for (size_t i = size_t(length); i < group.pieces.size(); ++i)
        if (group.pieces[i]) target.AppendPiece(std::make_unique<CZorTextAnimationPiece>(*group.pieces[i]));
    // The originals are destroyed here, after their copies were made, and the release hook runs
    // for them.
    group.pieces.resize(size_t(length));
    return true;
}

// ---- the records

double TextUnitTransform::Get(int index)
{
    Ensure();
    // The elements are in the order in which Set takes them, so 4 is dx and 5 is dy; an index
    // outside 0 to 5 gives 0.
    return index >= 0 && index < 6 ? m_elements[size_t(index)] : 0.0;
}

void TextUnitTransform::Set(double m11, double m12, double m21, double m22, double dx, double dy)
{
    m_elements.assign({m11, m12, m21, m22, dx, dy});
}

CZorTextAnimationPiece::CZorTextAnimationPiece(int pieceKind, const CQelStringW& letter, int isVertical)
    : kind(pieceKind), text(letter), vertical(isVertical)
{}

CZorTextAnimationPiece::CZorTextAnimationPiece(WCHAR bulletCharacter, const CZorTextBulletRecord& record)
    : kind(3), text(&bulletCharacter, 1), bullet(record)
{}

CZorTextAnimationPiece::CZorTextAnimationPiece(const CZorTextAnimationPiece& o)
    : kind(o.kind), text(o.text), keepColours(o.keepColours), vertical(o.vertical), width(o.width),
      height(o.height), x(o.x), y(o.y), effect(o.effect), transform(o.transform), visible(o.visible),
      runColour(o.runColour), colour(o.colour), font(o.font), overrideFace(o.overrideFace),
      boldValue(o.boldValue), italicValue(o.italicValue), underlineValue(o.underlineValue),
      strikeValue(o.strikeValue), faceFlag(o.faceFlag), underlineColourFlag(o.underlineColourFlag),
      strikeColourFlag(o.strikeColourFlag), boldFlag(o.boldFlag), italicFlag(o.italicFlag),
      underlineFlag(o.underlineFlag), strikeFlag(o.strikeFlag), runUnderline(o.runUnderline),
      runStrike(o.runStrike), originX(o.originX), originY(o.originY)
{
    lines[0] = o.lines[0];
    lines[1] = o.lines[1];
}

// The hook runs once for each piece destroyed, temporary copies included, so it must bear many
// calls in a row.
CZorTextAnimationPiece::~CZorTextAnimationPiece()
{
    // Glyph outlines are cached per slide's text: they go with its pieces.
    if (TextPieceReleaseHook hook = GetTextPieceReleaseHook()) hook();
}

bool CZorTextAnimationPiece::IsBlank() const
{
    return IsBlankPiece(*this);
}

void CZorTextAnimationPiece::SetFaceOverride(const CQelStringW& name)
{
    overrideFace = name;
    faceFlag = 1;
}

// Replaces the top byte of the colour and keeps the lower three. The product is cut off, not
// rounded: 0.5 gives 127.5 and so 0x7F. The negated comparison sends NaN to 0 together with
// negative values.
void CZorTextAnimationPiece::SetAlpha(double alpha)
{
    const double scaled = alpha * 255.0;
    // Out-of-range or broken values stay within the byte.
    const DWORD byte = !(scaled > 0.0) ? 0u : scaled >= 255.0 ? 255u : DWORD(scaled);
    colour = (colour & 0x00FFFFFFu) | (byte << 24);
}

CZorTextAnimationWord::CZorTextAnimationWord() = default;

CZorTextAnimationWord::~CZorTextAnimationWord() = default;

// The word owns the piece. The pointer stays good when the list grows, because just the owning
// pointers move, and ends with the piece.
CZorTextAnimationPiece* CZorTextAnimationWord::AppendPiece(std::unique_ptr<CZorTextAnimationPiece> piece)
{
    pieces.push_back(std::move(piece));
    return pieces.back().get();
}

// The transform goes too, so pieces added afterwards do not start under the old one.
void CZorTextAnimationWord::ClearPieces()
{
    pieces.clear();
    transform.Clear();
}

CQelStringW CZorTextAnimationWord::Text() const
{
    std::u16string text;
    text.reserve(pieces.size());
    for (const auto& piece : pieces) {
        // Null pieces get the bullet mark as well. A zero would end the string early for
        // ScanFirstWord, and a skipped piece would shift the indices that SplitAtFirstWord takes
        // from the length.
        const WCHAR c = piece ? piece->FirstChar() : WCHAR(0);
        // A picture bullet without a character still takes its place.
        text += c ? c : WCHAR(kRuzuBulletMark);
    }
    return CQelStringW(text.c_str(), static_cast<int>(text.size()));
}

CZorTextAnimationParagraph::CZorTextAnimationParagraph(int paragraphLevel, int paragraphKey)
    : level(paragraphLevel), index(paragraphKey)
{}

CZorTextAnimationParagraph::~CZorTextAnimationParagraph() = default;

CZorTextAnimationWord* CZorTextAnimationParagraph::AppendWord(std::unique_ptr<CZorTextAnimationWord> word)
{
    words.push_back(std::move(word));
    return words.back().get();
}

void CZorTextAnimationParagraph::ClearWords()
{
    words.clear();
    transform.Clear();
}

CZorTextAnimationContainer::CZorTextAnimationContainer(int shape, BYTE flagByte, int scale, RECT textFrame,
                                                       float angle, int rotateFlag)
    : shapeId(shape), flag(flagByte), fontScale(scale), rotation(angle), frame(textFrame), rotate(rotateFlag)
{}

CZorTextAnimationContainer::~CZorTextAnimationContainer() = default;

CZorTextAnimationParagraph*
CZorTextAnimationContainer::AppendParagraph(std::unique_ptr<CZorTextAnimationParagraph> paragraph)
{
    paragraphs.push_back(std::move(paragraph));
    return paragraphs.back().get();
}

CZorTextAnimationContainer*
CZorTextAnimationContainerList::AppendContainer(std::unique_ptr<CZorTextAnimationContainer> container)
{
    containers.push_back(std::move(container));
    return containers.back().get();
}

// The first match in list order wins if a shape id occurs twice; the list keeps ownership.
CZorTextAnimationContainer* CZorTextAnimationContainerList::FindContainer(int shapeId) const
{
    for (const auto& container : containers)
        if (container && container->shapeId == shapeId) return container.get();
    return nullptr;
}

CZorTextAnimationContainer* CZorTextAnimationContainerList::ContainerAt(int index) const
{
    return index >= 0 && size_t(index) < containers.size() ? containers[size_t(index)].get() : nullptr;
}

// ---- the glyph-outline cache's release

namespace RuzuTextImpl {
// Null from the very start of the program, so pieces destroyed before a hook is set skip the call.
TextPieceReleaseHook g_pieceReleaseHook = nullptr;
}

// There is one hook for the process: a new one replaces the old, and null turns the call off. No
// lock guards it.
void SetTextPieceReleaseHook(TextPieceReleaseHook hook)
{
    RuzuTextImpl::g_pieceReleaseHook = hook;
}

TextPieceReleaseHook GetTextPieceReleaseHook()
{
    return RuzuTextImpl::g_pieceReleaseHook;
}

} // namespace Stsa
