// Animated text: the text animation container painter records a shape's
// laid-out text as paragraphs, words and pieces; the text build counts
// letters and words as the show draws them, bullets and automatic numbers
// included; the effect preset table names animations of the catalog; the
// engine's services reach the layers below.
#include "animation/core/ruzutext.h"
#include "animation/engine/animationservices.h"
#include "animation/engine/textanimationpainter.h"
#include "animation/engine/textbuildnumbering.h"
#include "animation/shapes/shapeanimationtable.h"
#include "app/startup/engines.h"
#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/timing/effectnode.h"
#include "formats/ooxml/timing/presetmapping.h"
#include "formats/ooxml/timing/timingservices.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "shape/style/shapesurface.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "text/fonts/textfont.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textservices.h"
#include "text/model/textstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Building from pointer and length keeps embedded null units, which a copy up to the first null
// would cut off.
std::u16string U16(const CQelStringW& text)
{
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

// A text of paragraphs separated by '|', without a host.
std::unique_ptr<CZorTextObject> PlainText(const std::u16string& units)
{
    // One paragraph is already there, so n bars give n + 1 paragraphs. An empty part between or
    // after bars inserts nothing but still has its paragraph.
    auto text = CZorTextObject::Create(nullptr, nullptr, nullptr, 1, FaceTableKey());
    int paragraph = 0;
    size_t from = 0;
    while (from <= units.size()) {
        // find gives npos when no bar is left; min turns that into the end of the text, which is
        // also the signal to stop below.
        const size_t bar = std::min(units.find(u'|', from), units.size());
        const std::u16string part = units.substr(from, bar - from);
        // Length counts the closing paragraph mark too, so new text goes in just before it and the
        // mark stays last.
        const int at = text->GetString()->Length() - 1;
        if (!part.empty()) {
            text->GetString()->InsertText(at, part.data(), int(part.size()), CZorTextFont(), CZorTextBrush(),
                                          0);
            // The string and the paragraph lengths are kept apart, so each insertion has to be
            // booked on its paragraph by hand before the next split.
            text->GetDocument()->AdjustLength(paragraph, int(part.size()));
        }
        if (bar == units.size()) break;
        // The split falls right behind the inserted part. With "a b|cd" the first part starts at 0
        // and is 3 long, so the split is at 3 and the next round fills paragraph 1.
        text->GetDocument()->SplitParagraph(paragraph++, at + int(part.size()), nullptr, false);
        from = bar + 1;
    }
    return text;
}

// Pairs both results so that one EXPECT_EQ checks letters and words together.
struct Counts
{
    int letters = 0;
    int words = 0;
    bool operator==(const Counts& o) const { return letters == o.letters && words == o.words; }
};

// gtest finds this by argument lookup and prints both numbers in a failure message instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.letters << " letters, " << c.words << " words";
}

// Paragraphs count from 0, and -1 asks for the whole text. A return value other than 1 fails the
// test but still hands back whatever was counted.
Counts Count(CZorTextObject& text, int paragraph)
{
    Counts c;
    EXPECT_EQ(Stsa::TextBuildNumbering(&c.letters, &text, &c.words, paragraph), 1);
    return c;
}

// The sample decks opened with the program's readers and the animation
// engine's services.
class SampleText : public ::testing::Test
{
protected:
    // gtest runs this before the body of each SampleText test, so the readers are in place before
    // Open imports a deck.
    void SetUp() override
    {
        StartShapeEngines();
        RegisterPresentationElementReaders();
        Stsa::RegisterAnimationServices();
    }

    // Detects the format first and hands it to the import. Failure of either step gives a null
    // document, so callers must assert the result before they dereference it.
    CZorDocumentPtr Open(const std::string& name)
    {
        CZorDocumentPtr document = CreateDocument();
        CZorFilterManager manager;
        WCHAR format[32] = {};
        const std::u16string path = QelUtf8ToUtf16(std::string(QEL_SAMPLES_DIR) + "/" + name);
        FormatsTest::TestMarker marker(document.get());
        if (!manager.DetectFormat(path.c_str(), format) ||
            !manager.ImportEx(&marker, path.c_str(), format, nullptr, 0))
            return CZorDocumentPtr(nullptr, nullptr);
        return document;
    }

    // The text of the shape with the name on the slide (from 1).
    CZorTextObject* TextOf(CZorDocument& document, UINT slide, const char16_t* name)
    {
        // Slides are named from 1 as a user sees them, while GetSlideAt counts from 0: slide 3 is
        // index 2.
        CZorSlidePage* page = document.GetSlideAt(slide - 1).Get();
        if (!page) return nullptr;
        // The page has to be loaded before its forms are walked.
        page->EnsureLoaded();
        const Qel::Shape::Forms& forms = page->GetContent().GetForms();
        // The first form with the name wins. Null is returned when none matches, so callers assert
        // the result too.
        for (int i = 0; i < forms.GetCount(); ++i)
            if (forms.GetAt(i).Get() && U16(forms.GetAt(i)->GetName()) == name)
                return GetTextObjectOfForm(forms.GetAt(i).Get());
        return nullptr;
    }

    // As a member it is constructed before SetUp runs and destroyed after the test body, so it
    // spans the whole use of the document.
    FormatsTest::TestEngine engine;
};

} // namespace

TEST(TextBuildNumbering, NumberFormats)
{
    struct Case
    {
        int n, format;
        std::u16string text;
    };
    // Formats 6 and 2 use single numeral characters for small numbers (9 is U+2178) and format 6
    // spells 14 with letters. Format 4 gives "ab" for 27 and "ac" for 53, while format 3 gives
    // "AB" for 28, so the two are not one sequence in two cases. Format 5 writes 105 digit by
    // digit with a circle for zero; format 1 has a circled 3 but plain digits for 11; format 7
    // gives an empty text.
    const Case cases[] = {
        {9, 6, u"\u2178"}, {1, 6, u"\u2170"}, {14, 6, u"xiv"},       {19, 6, u"xix"},
        {40, 6, u"xl"},    {99, 6, u"xcix"},  {1994, 6, u"mcmxciv"}, {1, 4, u"a"},
        {26, 4, u"z"},     {27, 4, u"ab"},    {53, 4, u"ac"},        {105, 5, u"\u4E00\u25CB\u4E94"},
        {3, 1, u"\u2462"}, {11, 1, u"11"},    {12, 0, u"12"},        {4, 2, u"\u2163"},
        {28, 3, u"AB"},    {5, 7, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U16(Stsa::TextBuildNumberText(c.n, c.format)), c.text) << c.n << " in format " << c.format;
}

TEST(TextBuildNumbering, LettersAndWordsWithBulletsAndNumbers)
{
    // Without bullets: every unit but blanks and marks is a letter.
    auto plain = PlainText(u"a b|cd|e");
    // Letters are a, b, c, d, e; words are "a", "b", "cd", "e". Neither the blank nor the
    // paragraph marks count.
    EXPECT_EQ(Count(*plain, -1), (Counts{5, 4}));
    EXPECT_EQ(Count(*plain, 0), (Counts{2, 2}));
    EXPECT_EQ(Count(*plain, 1), (Counts{2, 1}));
    // Punctuation and digits are words of their own.
    auto mixed = PlainText(u"Hello, world 42x");
    // The letters are 5 + 1 + 5 + 3, the comma included. The words are "Hello", ",", "world", "42"
    // and "x": a run of digits is one word and ends where a letter follows.
    EXPECT_EQ(Count(*mixed, 0), (Counts{14, 5}));

    // Numbers "1." "2." "3." at level 0, "1." again one level deeper, then
    // "4." back at level 0; a character bullet counts one letter and word.
    auto numbered = PlainText(u"one|two|three|sub|four|dot");
    for (int p = 0; p < 5; ++p) {
        CZorTextParaData& data = numbered->GetDocument()->ParagraphAt(p)->ParaData();
        data.SetBulletKind(ZorBulletAutoNumber);
        data.SetBulletCode(0x0001); // decimal, "."
    }
    numbered->GetDocument()->ParagraphAt(3)->ParaData().SetLevel(1);
    numbered->GetDocument()->ParagraphAt(5)->ParaData().SetBulletKind(ZorBulletCharacter);
    // The number and its period are a letter and a word each, so "2." adds 2 to both counts before
    // the 3 letters and 1 word of "two".
    EXPECT_EQ(Count(*numbered, 1), (Counts{2 + 3, 2 + 1}));
    EXPECT_EQ(Count(*numbered, 3), (Counts{2 + 3, 2 + 1}));
    EXPECT_EQ(Count(*numbered, 4), (Counts{2 + 4, 2 + 1}));
    EXPECT_EQ(Count(*numbered, 5), (Counts{1 + 3, 1 + 1}));
    // Roman numerals from 10 on are two letters and more.
    auto roman = PlainText(u"a|b|c|d|e|f|g|h|i|j|k");
    for (int p = 0; p < 11; ++p) {
        CZorTextParaData& data = roman->GetDocument()->ParagraphAt(p)->ParaData();
        data.SetBulletKind(ZorBulletAutoNumber);
        data.SetBulletCode(0x0062); // lower-case roman, ")"
    }
    // Paragraph 9 carries number 10, which counts as one letter; with ")" and "j" that makes 3.
    // Paragraph 10 carries 11, two letters but still one word, so letters grow to 4 while words
    // stay 3.
    EXPECT_EQ(Count(*roman, 9), (Counts{1 + 1 + 1, 3}));
    EXPECT_EQ(Count(*roman, 10), (Counts{2 + 1 + 1, 3}));

    // A null text is answered with 0 and not dereferenced, and the null result pointers are
    // accepted with it.
    EXPECT_EQ(Stsa::TextBuildNumbering(nullptr, nullptr, nullptr, -1), 0);
}

TEST(RuzuText, WordBreaksByCharacterClass)
{
    struct Case
    {
        std::u16string text;
        std::vector<int> lengths;
    };
    // Lengths are in UTF-16 units. Blanks belong to the segment before them ("a " is 2, ", " is
    // 2), and leading blanks join the word that follows. A CR LF pair is one segment, each of the
    // ideographs stands alone, U+FFFF does not break a word, and U+FFFC is a segment by itself.
    const Case cases[] = {
        {u"a b", {2, 1}},
        {u"  lead", {6}},
        {u"Hello, world", {5, 2, 5}},
        {u"x\r\ny", {1, 2, 1}},
        {u"\u65E5\u672C\u8A9E", {1, 1, 1}},
        {u"b\uFFFFcd e", {5, 1}},
        {u"\uFFFC1.Go", {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<int> lengths;
        int length = 0;
        // Each round passes the rest of the text and moves on by the segment found. The check for
        // length > 0 ends the loop even if a call succeeds without advancing.
        for (size_t at = 0;
             Stsa::NextTextSegment(c.text.data() + at, int(c.text.size() - at), &length, nullptr) &&
             length > 0;
             at += size_t(length))
            lengths.push_back(length);
        // The narrowing to char serves the failure message only; the comparison itself uses the
        // lengths.
        EXPECT_EQ(lengths, c.lengths) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(Stsa::BreakRuzuWord(u""), 0);
    // The blank after "ab" is part of the break position, hence 3 and not 2.
    EXPECT_EQ(Stsa::BreakRuzuWord(u"ab cd"), 3);
}

TEST(TextAnimationPainter, RunEffectsWordsAndDroppedRuns)
{
    // Null device contexts and containers give no painter.
    Stsa::CZorTextAnimationContainerList container;
    EXPECT_EQ(Stsa::CreateTextAnimationPainter(nullptr, nullptr, &container), nullptr);

    const Qel::Shape::Render::SizeI size{200, 100};
    Qel::Shape::Surface surface(size, Qel::Shape::PointF{0, 0}, nullptr, nullptr);
    std::unique_ptr<IZorTextPainter> made =
        Stsa::CreateTextAnimationPainterOnSurface(surface, nullptr, &container);
    // The recording methods and CurrentWord are reached through the concrete class, while made
    // keeps ownership and must outlive this pointer.
    auto* painter = dynamic_cast<Stsa::CZorTextAnimationContainerPainter*>(made.get());
    ASSERT_TRUE(painter);
    EXPECT_EQ(painter->IsRecordingPainter(), 1);
    const TextPointF at[] = {{10, 50}, {20, 50}, {30, 50}, {40, 50}, {50, 50}};
    CZorTextFont font;
    font.SetSize(12);
    // Before any paragraph, runs are dropped.
    painter->RecordGlyphs(u"ab", 2, at, &font, RGB(1, 2, 3), 0, 0);
    // Opening a block adds its container to the list, but glyphs still need an open paragraph: the
    // run recorded next leaves no trace.
    painter->BeginTextBlock(0, 0, 0, 0, 0, 200, 100, 0, 1);
    painter->RecordGlyphs(u"ab", 2, at, &font, RGB(1, 2, 3), 0, 0);
    ASSERT_EQ(container.Count(), 1);
    EXPECT_TRUE(container.containers[0]->paragraphs.empty());

    painter->BeginParagraph(0, 0, 1);
    painter->RecordGlyphs(u"ab", 2, at, &font, RGB(1, 2, 3), 0, 0);
    Stsa::CZorTextAnimationWord& word = *painter->CurrentWord();
    ASSERT_EQ(word.pieces.size(), 2u);
    // The RECT is just four numbers here: right holds the width and bottom the height, not edges.
    const RECT before{word.pieces[0]->x, word.pieces[0]->y, word.pieces[0]->width, word.pieces[0]->height};
    // With -3 the corner moves 3 left and up while the size grows by 3, so the right and bottom
    // edges stay where they were.
    painter->ApplyRunOffsetEffect(-3, RGB(9, 9, 9));
    // Left, top, width and height as they were: moved by -3 and 3 larger.
    EXPECT_EQ(word.pieces[0]->x, before.left - 3);
    EXPECT_EQ(word.pieces[0]->y, before.top - 3);
    EXPECT_EQ(word.pieces[0]->width, before.right + 3);
    EXPECT_EQ(word.pieces[0]->height, before.bottom + 3);
    EXPECT_EQ(word.pieces[0]->effect.kind, 1);
    // A new run after the effect: it lands in the same word as pieces 2 and 3, and the next effect
    // must reach it without touching pieces 0 and 1.
    painter->RecordGlyphs(u"cd", 2, at + 2, &font, RGB(1, 2, 3), 0, 1);
    const int thirdX = word.pieces[2]->x, thirdWidth = word.pieces[2]->width;
    painter->ApplyRunWidenEffect(3, 0);
    // Widening by 3 adds 3 on both sides, so x drops by 3 and the width grows by 6 around the same
    // centre.
    EXPECT_EQ(word.pieces[2]->x, thirdX - 3);
    EXPECT_EQ(word.pieces[2]->width, thirdWidth + 6);
    EXPECT_EQ(word.pieces[2]->kind, 2);
    EXPECT_EQ(word.pieces[1]->effect.kind, 1); // the earlier run keeps its own
    const Stsa::CZorTextAnimationPiece* glyph = word.pieces[0].get();
    // The RGB macro keeps red in the lowest byte (0x00030201); the piece stores red highest with
    // full alpha, so the channels are swapped on recording.
    EXPECT_EQ(glyph->runColour, 0xFF010203u); // ARGB of the run's RGB(1, 2, 3)
    EXPECT_EQ(glyph->colour, glyph->runColour);
    EXPECT_EQ(glyph->font.GetInt(ZorFontKey::Underline), 1);
    // "abcd" is one word; at the end of the paragraph it stays whole.
    painter->EndParagraph(1);
    ASSERT_EQ(container.containers[0]->paragraphs.size(), 1u);
    EXPECT_EQ(container.containers[0]->paragraphs[0]->words.size(), 1u);
    EXPECT_EQ(painter->CurrentWord(), nullptr);

    // Two pieces are never split; "a b" is.
    painter->BeginParagraph(0, 1, 1);
    // "a." would be two segments by character class, yet with two pieces it is left as one word.
    // "a b" has three and is divided.
    painter->RecordGlyphs(u"a.", 2, at, &font, 0, 0, 0);
    painter->EndParagraph(1);
    painter->BeginParagraph(0, 2, 1);
    painter->RecordGlyphs(u"a b", 3, at, &font, 0, 0, 0);
    painter->EndParagraph(1);
    EXPECT_EQ(container.containers[0]->paragraphs[1]->words.size(), 1u);
    EXPECT_EQ(container.containers[0]->paragraphs[2]->words.size(), 2u);
}

TEST_F(SampleText, NumberedParagraphsCountAsTheyAreDrawn)
{
    CZorDocumentPtr document = Open("text.pptx");
    ASSERT_TRUE(document);
    // "Numbered steps": "1. Open the file", "2. Print the slides", "3. Close
    // the file".
    CZorTextObject* steps = TextOf(*document, 3, u"Content Placeholder 2");
    ASSERT_TRUE(steps);
    // "2." gives 2 letters and 2 words; "Print the slides" gives 5 + 3 + 6 = 14 letters in 3
    // words.
    EXPECT_EQ(Count(*steps, 1), (Counts{2 + 14, 2 + 3}));
    // For the whole text the three numbers add 2 letters and 2 words each, which makes 49 letters
    // and 15 words.
    EXPECT_EQ(Count(*steps, -1), (Counts{6 + 11 + 14 + 12, 6 + 3 + 3 + 3}));
    // "Bullet levels": every level's character bullet.
    CZorTextObject* levels = TextOf(*document, 2, u"Content Placeholder 2");
    ASSERT_TRUE(levels);
    EXPECT_EQ(Count(*levels, 4), (Counts{1 + 9, 1 + 2}));

    // Through the timing services: a by-word build of the second step over
    // a second with 10 % per word lasts 1000 + 4 x 100 (truncated).
    EXPECT_EQ(TextBuildDuration(1, steps, 1000, 11, 1, 10.0), 1399u);
    // By letter at 0.05 s per letter for an instant animation (appear).
    EXPECT_EQ(TextBuildDuration(1, steps, 500, 3, 2, 0.05), 500u + 15u * 50u);
}

TEST_F(SampleText, ThePainterRecordsTheDrawnWordsOfEachParagraph)
{
    CZorDocumentPtr document = Open("text.pptx");
    ASSERT_TRUE(document);
    CZorTextObject* steps = TextOf(*document, 3, u"Content Placeholder 2");
    ASSERT_TRUE(steps);
    Qel::Shape::Surface surface(Qel::Shape::Render::SizeI{1280, 720}, Qel::Shape::PointF{0, 0}, nullptr,
                                nullptr);
    Stsa::CZorTextAnimationContainerList container;
    ASSERT_EQ(steps->DrawToAnimationContainer(surface, Qel::Type::Flag(), &container), 1);
    ASSERT_EQ(container.Count(), 1);
    const Stsa::CZorTextAnimationContainer& block = *container.containers[0];
    ASSERT_EQ(block.paragraphs.size(), 3u);
    // Starts below zero so that a first paragraph at y = 0 still passes the strict comparison.
    int previousTop = -1;
    for (int p = 0; p < 3; ++p) {
        const Stsa::CZorTextAnimationParagraph& paragraph = *block.paragraphs[size_t(p)];
        EXPECT_EQ(paragraph.index, p);
        // The number, its period and the words of the paragraph, as counted.
        Counts counted;
        // The expected values come from the counter and not from constants, which ties the two
        // together: a build timed by the counts must find as many recorded words and letters to
        // animate.
        Stsa::TextBuildNumbering(&counted.letters, steps, &counted.words, p);
        EXPECT_EQ(int(paragraph.words.size()), counted.words) << p;
        int pieces = 0;
        for (const auto& word : paragraph.words) {
            pieces += int(word->pieces.size());
            for (const auto& piece : word->pieces) {
                EXPECT_GT(piece->width, 0) << p;
                EXPECT_GT(piece->height, 0) << p;
                // One unit of slack on either side of the frame allows for rounding of the glyph
                // boxes.
                EXPECT_GE(piece->x, block.frame.left - 1) << p;
                EXPECT_LE(piece->x + piece->width, block.frame.right + 1) << p;
            }
        }
        // The painter records one piece per counted letter, and blanks get none.
        EXPECT_EQ(pieces, counted.letters) << p;
        // Paragraphs go down the frame, letters of a word to the right.
        const Stsa::CZorTextAnimationWord& first = *paragraph.words.front();
        EXPECT_GT(first.pieces.front()->y, previousTop);
        previousTop = first.pieces.front()->y;
        const Stsa::CZorTextAnimationWord& last = *paragraph.words.back();
        EXPECT_GT(last.pieces.back()->x, first.pieces.front()->x);
    }
}

TEST(AnimationServices, ThePresetTableNamesAnimationsOfTheCatalog)
{
    // This test has no fixture, so it registers the services itself before asking for them.
    Stsa::RegisterAnimationServices();
    ITimingAnimationServices* services = GetTimingAnimationServices();
    ASSERT_TRUE(services);
    for (int i = 0; i < PresetAnimationRowCount(); ++i) {
        const PresetAnimationRow& row = PresetAnimationRowAt(i);
        // Relies on the order of the enum: classes above emphasis are left out, and a remaining
        // row that is not emphasis must be of category 0.
        if (row.presetClass > PresetClassEmphasis) continue;
        EXPECT_TRUE(Stsa::FindShapeAnimationRow(row.animationId)) << row.animationId;
        EXPECT_EQ(services->AnimationCategory(row.animationId),
                  row.presetClass == PresetClassEmphasis ? 1 : 0)
            << row.animationId;
    }
    // Categories and classes of the export from the catalog.
    Stsa::AnimationEvent event;
    EXPECT_EQ(PresetClassOfEvent(event, 11), PresetClassEntrance);
    // The same event is reused from here on. Its effect class turns animation 11 from entrance
    // into exit, but 42 stays an entrance, and the other ids below give their own classes.
    event.property.effectClass = {1, 2};
    EXPECT_EQ(PresetClassOfEvent(event, 11), PresetClassExit);
    EXPECT_EQ(PresetClassOfEvent(event, 42), PresetClassEntrance);
    EXPECT_EQ(PresetClassOfEvent(event, 50), PresetClassEmphasis);
    EXPECT_EQ(PresetClassOfEvent(event, 100), PresetClassPath);
    EXPECT_EQ(PresetClassOfEvent(event, 900), PresetClassMediaCall);
    // An id that the catalog does not have yields -1, distinct from the valid categories 0 and 1.
    EXPECT_EQ(services->AnimationCategory(12345), -1);
    EXPECT_EQ(services->AnimationHasOptions(3), 1);
    EXPECT_EQ(services->AnimationHasOptions(98), 1);
    EXPECT_EQ(services->AnimationHasOptions(11), 0);
    EXPECT_NE(GetTextAnimationPainterFactory(), nullptr);
}
