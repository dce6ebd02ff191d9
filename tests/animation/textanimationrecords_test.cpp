// The records of an animated text: the word character classes and the word
// scan, the trimming of blank pieces, splitting a group at its first word,
// the cutting of a paragraph into word groups at its end, piece copies, the
// transforms every unit carries and the font old-Hangul syllables are
// measured with.
#include "animation/core/ruzutext.h"
#include "animation/engine/textanimationpainter.h"
#include "shape/style/shapesurface.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/textfont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnimatedTextRecordsTest {

using namespace Stsa;

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// The lengths of the successive first words of a text.
std::vector<int> Words(const std::u16string& text)
{
    std::vector<int> lengths;
    std::u16string rest = text;
    int length = 0, lineBreak = 0;
    while (ScanFirstWord(rest.c_str(), &length, &lineBreak) && length > 0) {
        lengths.push_back(length);
        rest.erase(0, size_t(length));
    }
    return lengths;
}

// A group of one text piece per unit.
std::unique_ptr<CZorTextAnimationWord> Group(const std::u16string& text, int kind = 1)
{
    auto group = std::make_unique<CZorTextAnimationWord>();
    for (char16_t c : text)
        group->AppendPiece(std::make_unique<CZorTextAnimationPiece>(kind, CQelStringW(&c, 1), 0));
    return group;
}

std::u16string TextOf(const CZorTextAnimationWord& group)
{
    std::u16string text;
    for (const auto& piece : group.pieces)
        text += piece->text.GetString();
    return text;
}

TEST(AnimatedTextWords, CharacterClasses)
{
    const struct
    {
        char16_t unit;
        int cls;
    } cases[] = {
        {0x000D, 19}, {u' ', 2},    {0x3000, 2},  {u'\t', 2},   {0xFF70, 14}, {0x30FC, 13},
        {u'\'', 16},  {0x2019, 15}, {u'7', 5},    {0xFF15, 6},  {u'q', 7},    {u'Q', 7},
        {0xFF21, 8},  {0xFF71, 9},  {0x30A2, 10}, {u',', 12},   {u'~', 12},   {0xFF61, 12},
        {0x00E9, 11}, {0x00A1, 11}, {0x2022, 11}, {0x3001, 11}, {0x4EDD, 11}, {0xFFE5, 11},
        {0x3042, 4},  {0x65E5, 3},  {0xAC00, 3},  {0x000A, 3},  {0x0416, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyWordChar(c.unit), c.cls) << std::hex << unsigned(c.unit);
    // Groups 0x50 are the two Latin letter ranges; bit 0x100 has none.
    EXPECT_TRUE(IsInWordCharGroups(u'a', 0x50));
    EXPECT_FALSE(IsInWordCharGroups(u'a', 0x10));
    EXPECT_FALSE(IsInWordCharGroups(0x00FF, 0x100));
    EXPECT_TRUE(IsInWordCharGroups(0xFF9F, 0x60000));
}

TEST(AnimatedTextWords, FirstWordScan)
{
    const struct
    {
        std::u16string text;
        std::vector<int> words;
    } cases[] = {
        {u"Hello, world", {5, 2, 5}}, // blanks stay with the word before them
        {u"abc123", {3, 3}},
        {u"don't stop", {6, 4}},
        {u"'tis", {4}},
        {u"caf\u00E9", {3, 1}},
        {u"\u65E5\u672C\u8A9E x", {4, 1}}, // a run of ideographs is one word
        {u"\uFF70\uFF71", {2}},            // a leading half-width mark joins
        {u"\u30FC\u30A2", {2}},            // a leading long vowel mark joins
        {u"\u30A2\u30FC\u30A4", {3}},      // and one inside katakana
        {u"a\u2019b", {1, 1, 1}},          // joins full-width letters only
        {u"\uFF21\u2019\uFF22", {3}},
        {u"a\u3000b", {2, 1}}, // an ideographic space separates
        {u"\r\nab", {2, 2}},
        {u"ab\r", {2, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words(c.text), c.words) << Narrow(c.text);

    int length = -1, lineBreak = -1;
    ASSERT_TRUE(ScanFirstWord(u"\r\nx", &length, &lineBreak));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(lineBreak, 1);
    ASSERT_TRUE(ScanFirstWord(u"ab\r", &length, &lineBreak));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(lineBreak, 0);
    EXPECT_FALSE(ScanFirstWord(u"", &length, &lineBreak));
    EXPECT_FALSE(ScanFirstWord(nullptr, &length, &lineBreak));
    EXPECT_FALSE(ScanFirstWord(u"a", nullptr, &lineBreak));
}

TEST(AnimatedTextWords, TrimmingAndSplitting)
{
    // Leading and trailing blanks go; an ideographic space and bullet text
    // are never blank.
    const struct
    {
        std::u16string text;
        int kind;
        std::u16string trimmed;
    } trims[] = {
        {u"  ab \t", 1, u"ab"},
        {u" \t ", 1, u""},
        {u"\u3000a\u3000", 1, u"\u3000a\u3000"},
        {u" a ", 2, u" a "},
    };
    for (const auto& t : trims) {
        auto group = Group(t.text, t.kind);
        TrimBlankPieces(*group);
        EXPECT_EQ(TextOf(*group), t.trimmed) << Narrow(t.text);
    }
    // A group of only blanks loses its transform with its pieces.
    auto blanks = Group(u"  ");
    TrimBlankPieces(*blanks);
    EXPECT_TRUE(blanks->transform.Elements().empty());

    // Splitting moves copies of the pieces after the first word.
    auto group = Group(u"ab cd");
    group->pieces[3]->underlineColour = 0xFF112233;
    group->pieces[3]->underlineColourFlag = 1;
    group->pieces[3]->boldValue = 1;
    group->pieces[3]->x = 17;
    group->pieces[3]->originX = 40.5f;
    group->pieces[3]->transform.Set(2, 0, 0, 2, 5, 6);
    CZorTextAnimationWord target;
    ASSERT_TRUE(SplitAtFirstWord(*group, target));
    EXPECT_EQ(TextOf(*group), u"ab ");
    EXPECT_EQ(TextOf(target), u"cd");
    CZorTextAnimationPiece& copy = *target.pieces[0];
    EXPECT_EQ(copy.underlineColour, 0xFF000000u); // the colour is not copied, its flag is
    EXPECT_EQ(copy.underlineColourFlag, 1);
    EXPECT_EQ(copy.boldValue, 1);
    EXPECT_EQ(copy.x, 17);
    EXPECT_FLOAT_EQ(copy.originX, 40.5f);
    EXPECT_DOUBLE_EQ(copy.transform.Get(0), 2.0);
    EXPECT_DOUBLE_EQ(copy.transform.Get(5), 6.0);
    // One word: nothing moves.
    CZorTextAnimationWord none;
    EXPECT_FALSE(SplitAtFirstWord(target, none));
    EXPECT_TRUE(none.pieces.empty());
    EXPECT_EQ(target.pieces.size(), 2u);
}

// One paragraph the painter records the text into as one run (positions 12
// pixels apart, a font of the size; letters when asLetters is set); false
// when no painter could be made.
bool RecordParagraph(CZorTextAnimationContainerList& list, const std::u16string& text, int size,
                     int asLetters)
{
    Qel::Shape::Surface surface(Qel::Shape::Render::SizeI{400, 100}, Qel::Shape::PointF{0, 0}, nullptr,
                                nullptr);
    std::unique_ptr<IZorTextPainter> painter = CreateTextAnimationPainterOnSurface(surface, nullptr, &list);
    if (!painter) return false;
    std::vector<TextPointF> at;
    for (size_t i = 0; i < text.size(); ++i)
        at.push_back(TextPointF{10.0f + 12.0f * float(i), 50.0f});
    CZorTextFont font;
    font.SetSize(size);
    painter->BeginTextBlock(7, 0, 0, 0, 0, 400, 100, 0, 1);
    painter->BeginParagraph(0, 0, 1);
    painter->RecordGlyphs(text.c_str(), int(text.size()), at.data(), &font, 0, 0, asLetters);
    painter->EndParagraph(1);
    return list.ContainerAt(0) && !list.ContainerAt(0)->paragraphs.empty();
}

// The groups a paragraph ends with when the painter records its letters.
std::vector<std::u16string> RecordedGroups(const std::u16string& text)
{
    CZorTextAnimationContainerList list;
    std::vector<std::u16string> groups;
    if (!RecordParagraph(list, text, 12, 0)) return groups;
    for (const auto& word : list.ContainerAt(0)->paragraphs.at(0)->words)
        groups.push_back(TextOf(*word));
    return groups;
}

// The boxes of the pieces the painter records for the text.
std::vector<RECT> RecordedBoxes(const std::u16string& text)
{
    CZorTextAnimationContainerList list;
    std::vector<RECT> boxes;
    if (!RecordParagraph(list, text, 24, 1)) return boxes;
    for (const auto& word : list.ContainerAt(0)->paragraphs.at(0)->words)
        for (const auto& piece : word->pieces)
            boxes.push_back(RECT{piece->x, piece->y, piece->x + piece->width, piece->y + piece->height});
    return boxes;
}

TEST(AnimatedTextWords, AParagraphEndsCutIntoWordGroups)
{
    using Groups = std::vector<std::u16string>;
    EXPECT_EQ(RecordedGroups(u"Hello, world"), (Groups{u"Hello", u",", u"world"}));
    EXPECT_EQ(RecordedGroups(u"ab c."), (Groups{u"ab", u"c."})); // two pieces stay together
    EXPECT_EQ(RecordedGroups(u" \t  "), (Groups{u""}));
    EXPECT_EQ(RecordedGroups(u"  one two  "), (Groups{u"one", u"two"}));
}

TEST(AnimatedTextRecords, TransformsLookupsAndFade)
{
    TextUnitTransform transform;
    EXPECT_DOUBLE_EQ(transform.Get(0), 1.0);
    EXPECT_DOUBLE_EQ(transform.Get(6), 0.0);
    EXPECT_DOUBLE_EQ(transform.Get(-1), 0.0);
    transform.Set(1, 2, 3, 4, 5, 6);
    EXPECT_DOUBLE_EQ(transform.Get(4), 5.0);
    // An emptied transform reads as the identity again.
    transform.Clear();
    EXPECT_DOUBLE_EQ(transform.Get(4), 0.0);
    EXPECT_DOUBLE_EQ(transform.Get(3), 1.0);
    EXPECT_EQ(transform.Elements().size(), 6u);

    CZorTextAnimationContainerList list;
    list.AddContainer(5, 0, 100, RECT{}, 0, 0);
    list.AddContainer(9, 0, 100, RECT{}, 0, 0);
    EXPECT_EQ(list.FindContainer(9), list.ContainerAt(1));
    EXPECT_EQ(list.FindContainer(4), nullptr);
    EXPECT_EQ(list.ContainerAt(2), nullptr);
    EXPECT_EQ(list.ContainerAt(-1), nullptr);

    CZorTextAnimationPiece piece(1, CQelStringW(u"a"), 0);
    piece.colour = 0xFF123456;
    piece.SetAlpha(0.5);
    EXPECT_EQ(piece.colour, 0x7F123456u);
    piece.SetAlpha(2.0);
    EXPECT_EQ(piece.colour, 0xFF123456u);
    piece.SetAlpha(-1.0);
    EXPECT_EQ(piece.colour, 0x00123456u);
    piece.SetFaceOverride(CQelStringW(u"Serif"));
    EXPECT_EQ(piece.faceFlag, 1);
    EXPECT_EQ(std::u16string(piece.GetFaceOverride().GetString()), u"Serif");
}

// Old-Hangul syllables are measured with the run's own font while the text
// engine has a face that composes them (their piece is as tall as the
// run's other letters), and stay single units while it has none.
TEST(AnimatedTextWords, OldHangulSyllablesAreMeasuredWithTheRunsFont)
{
    const bool wasOff = IsOldHangulOff();
    const std::u16string text = u"\u1100\u1161\u11A8a";
    SetOldHangulOff(false);
    const std::vector<RECT> composed = RecordedBoxes(text);
    ASSERT_EQ(composed.size(), 2u);
    EXPECT_EQ(composed[0].bottom - composed[0].top, composed[1].bottom - composed[1].top);
    EXPECT_EQ(composed[0].top, composed[1].top);
    SetOldHangulOff(true);
    EXPECT_EQ(RecordedBoxes(text).size(), 4u);
    SetOldHangulOff(wasOff);
}

} // namespace AnimatedTextRecordsTest
