// Character and paragraph format changes over ranges, at the caret and
// against the level style.
#include "text/edit/textformatchanger.h"

#include "shape/style/color.h"
#include "tests/text/layout/layoutfixture.h"

#include <gtest/gtest.h>

namespace {

// Half-open range of text offsets: Span(1, 3) covers characters 1 and 2. Offsets go on across
// paragraph marks, and the WORD casts limit them to 65535.
TextRange Span(int start, int end)
{
    return TextRange{TextPosition(0, WORD(start)), TextPosition(0, WORD(end)), 0};
}

// Reads the font held by the character itself. A size that comes from the level style does not
// show up as a Size key here, which the tests of inherited values rely on.
const CZorTextFont& FontAt(LaidOutText& t, int i)
{
    return t.text->GetString()->At(i).GetRunFormat().GetFont();
}

// Packs a brush, font or paragraph value into a parameter set, the form in which the test host
// holds its level styles.
template <typename T>
CQelParameterSet SetOf(T value)
{
    CQelParameterSet set;
    value.Save(set);
    return set;
}

TEST(TextFontChanger, RangeAndCaret)
{
    LaidOutText t;
    t.Set(u"abcd|ef");
    t.Format(400);
    CZorTextFontChanger font(t.text.get());
    font.SetSize(24);
    ASSERT_EQ(font.ApplyToRange(t.text.get(), Span(1, 3)), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FontAt(t, i).GetSize(), i == 1 || i == 2 ? 24.0f : 12.0f) << i;
    // The range lies inside the first paragraph, so the second one is not marked for a new layout.
    EXPECT_EQ(t.Site(0).dirty, 1);
    EXPECT_EQ(t.Site(1).dirty, 0);

    // With nothing selected only the typing font changes.
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    // Offset 5 is the "e" that opens the second paragraph, as the mark takes offset 4. The caret
    // has to be in place before ApplyToSelection, which finds nothing selected and writes to the
    // caret's typing format.
    editor.SetCaretPosition(TextPosition(0, 5), editor.CaretHolder(), true);
    CZorTextFontChanger typing(t.text.get());
    typing.SetSize(40);
    ASSERT_EQ(typing.ApplyToSelection(editor), 1);
    EXPECT_EQ(editor.CaretHolder()->typingFormat.GetFont().GetSize(), 40.0f);
    EXPECT_EQ(FontAt(t, 5).GetSize(), 12.0f);

    // Font settings and a brush in one pass.
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));
    CZorTextFontBrushChanger both(t.text.get());
    both.SetSize(30);
    both.SetBrush(red);
    ASSERT_EQ(both.ApplyToRange(t.text.get(), Span(5, 6)), 1);
    EXPECT_EQ(FontAt(t, 5).GetSize(), 30.0f);
    EXPECT_EQ(t.text->GetString()->At(5).GetRunFormat().GetBrush(), red);
    EXPECT_EQ(FontAt(t, 6).GetSize(), 12.0f);
}

TEST(TextBrushChanger, StyleBrushIsInherited)
{
    LaidOutText t;
    t.Set(u"abcd");
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));
    const CZorTextBrush blue(Qel::Shape::Color::FromRgb(0, 0, 255));
    // The host's level styles are indexed one above the paragraph level: entry 1 serves the
    // level-0 text here, as entry 2 serves a level-1 paragraph in ValuesAgainstStyle.
    t.host.levelBrushes[1] = SetOf(red);
    CZorTextBrushChanger brush(t.text.get());
    brush.SetBrush(blue);
    ASSERT_EQ(brush.ApplyToRange(t.text.get(), Span(0, 4)), 1);
    EXPECT_EQ(t.text->GetString()->At(1).GetRunFormat().GetBrush(), blue);
    // A brush differing from the style's is stored on the character and flagged in its mask. Both
    // must go again when the character returns to the style, which is checked below.
    EXPECT_TRUE(t.text->GetString()->At(1).GetMask() & ZorCharMaskBrush);
    // The style's own brush leaves the characters following the style.
    brush.SetBrush(red);
    brush.ApplyToRange(t.text.get(), Span(1, 3));
    EXPECT_FALSE(t.text->GetString()->At(1).GetRunFormat().GetBrush().IsSet());
    EXPECT_FALSE(t.text->GetString()->At(1).GetMask() & ZorCharMaskBrush);
    // Offset 3 is the excluded end of the range, so it keeps the blue from the first pass.
    EXPECT_EQ(t.text->GetString()->At(3).GetRunFormat().GetBrush(), blue);

    // At the caret: nothing without a brush.
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    CZorTextBrushChanger none(t.text.get());
    EXPECT_EQ(none.ApplyAtCaret(editor, nullptr), 0);
}

TEST(TextFontIncreaseChanger, StepsAgainstStyle)
{
    LaidOutText t;
    t.Set(u"abcd");
    t.host.levelFonts[1] = SetOf(RunFont(20));
    // One point below the style's 20, so that a single step up lands exactly on the style's size.
    CZorTextFont own = RunFont(19);
    t.SetFont(0, 2, own);
    CZorTextFont tiny = RunFont(1);
    t.SetFont(3, 1, tiny);

    // A 1-point character stops every size change; the spacing still steps.
    CZorTextFontIncreaseChanger shrink(t.text.get());
    shrink.sizeStep = -1;
    shrink.spacingStep = 20;
    ASSERT_EQ(shrink.ApplyToRange(t.text.get(), Span(0, 4)), 1);
    // Could have shrunk to 18, but the character at offset 3 would drop from 1 to 0, and that
    // holds back the size of the whole range.
    EXPECT_EQ(FontAt(t, 0).GetSize(), 19.0f);
    EXPECT_EQ(FontAt(t, 3).GetSize(), 1.0f);
    EXPECT_EQ(FontAt(t, 0).GetCharSpacing(), 20);

    // Growing to the style's size leaves the size unset.
    CZorTextFontIncreaseChanger grow(t.text.get());
    grow.sizeStep = 1;
    ASSERT_EQ(grow.ApplyToRange(t.text.get(), Span(0, 2)), 1);
    // 19 plus 1 equals the style's 20, so the key is removed rather than stored as 20, and the
    // character follows later changes of the style.
    EXPECT_FALSE(FontAt(t, 0).Has(ZorFontKey::Size));
    EXPECT_EQ(FontAt(t, 0).GetInt(ZorFontKey::SizeExplicit), 0);

    // Spacing stays within -99 and 5555, on characters and at the caret.
    CZorTextFontIncreaseChanger wide(t.text.get());
    wide.spacingStep = 20000;
    wide.ApplyToRange(t.text.get(), Span(0, 1));
    // The spacing was 20 from the first pass; 20020 is cut to the upper limit.
    EXPECT_EQ(FontAt(t, 0).GetCharSpacing(), 5555);
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    editor.SetCaretPosition(TextPosition(0, 2), editor.CaretHolder(), true);
    wide.spacingStep = -20000;
    ASSERT_EQ(wide.ApplyAtCaret(editor, nullptr), 1);
    EXPECT_EQ(editor.CaretHolder()->typingFormat.GetFont().GetCharSpacing(), -99);
}

TEST(TextParagraphChanger, ValuesAgainstStyle)
{
    LaidOutText t;
    t.Set(u"ab|cd");
    CZorTextParaData style;
    style.SetAlignment(ZorAlignCentre);
    style.SetIndent(100);
    // Entry 2 is the style of level 1, which the second paragraph is given below. The first
    // paragraph stays at level 0 and does not see this style.
    t.host.levelParaData[2] = SetOf(style);
    t.Data(0).SetAlignment(ZorAlignRight);
    t.Data(1).SetLevel(1);
    t.Data(1).SetIndent(300);

    CZorTextParagraphChanger change(t.text.get());
    change.SetAlignment(ZorAlignCentre); // the level-1 style's own value
    change.SetBulletSize(10);
    change.SetLineSpacing(-150);
    // The range ends at offset 4, after the "c", so it touches both paragraphs although it covers
    // the second only in part.
    ASSERT_EQ(change.ApplyToRange(t.text.get(), Span(0, 4)), 1);
    EXPECT_EQ(t.Data(0).GetAlignment(), ZorAlignCentre);
    EXPECT_FALSE(t.Data(1).Set()->HasItem(ZorParaKey::Alignment)); // follows its style
    // Values out of range are moved to the nearest limit, not refused: bullet size 10 becomes 25,
    // and line spacing -150 becomes -100 below.
    EXPECT_EQ(t.Data(0).GetBulletSize(), 25);
    EXPECT_EQ(t.Data(0).GetLineSpacing(), -100);

    // A demoted paragraph's indents fall back to its new level's style.
    CZorTextParagraphChanger demote(t.text.get());
    demote.Demote();
    demote.ApplyToRange(t.text.get(), Span(0, 1));
    // Demoting raises the level number from 0 to 1. The second paragraph was at level 1 already
    // and lies outside the range.
    EXPECT_EQ(t.Data(0).GetLevel(), 1);
    EXPECT_EQ(t.Data(1).GetLevel(), 1);
    EXPECT_FALSE(t.Data(1).Set()->HasItem(ZorParaKey::Indent) &&
                 t.Data(0).Set()->HasItem(ZorParaKey::Indent));
}

TEST(TextParagraphChanger, APictureBulletLeavesTheBulletColourBehind)
{
    // Both paragraphs have a red character bullet; one becomes a picture
    // bullet (drawn in its own colours), the other a numbered one.
    LaidOutText t;
    t.Set(u"ab|cd");
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));
    for (int p = 0; p < 2; ++p) {
        t.Data(p).SetBulletKind(ZorBulletCharacter);
        t.Data(p).Bullet().SetColour(red);
    }
    CZorTextParagraphChanger picture(t.text.get());
    picture.SetBulletKind(ZorBulletPicture);
    ASSERT_EQ(picture.ApplyToRange(t.text.get(), Span(0, 1)), 1);
    CZorTextParagraphChanger number(t.text.get());
    number.SetBulletKind(ZorBulletAutoNumber);
    // Offset 2 is the paragraph mark, so 3 to 4 is the "c" of the second paragraph.
    ASSERT_EQ(number.ApplyToRange(t.text.get(), Span(3, 4)), 1);

    EXPECT_EQ(t.Data(0).GetBulletKind(), ZorBulletPicture);
    // The colour lives in two places, as a key in the bullet's parameter set and as the colour
    // member, and the change to a picture has to clear both.
    EXPECT_FALSE(t.Data(0).Bullet().Set()->HasItem(ZorBulletKey::HasColour));
    EXPECT_FALSE(t.Data(0).Bullet().colour.IsSet());
    EXPECT_EQ(t.Data(1).GetBulletKind(), ZorBulletAutoNumber);
    EXPECT_TRUE(t.Data(1).Bullet().Set()->HasItem(ZorBulletKey::HasColour));
    EXPECT_EQ(t.Data(1).Bullet().colour, red);
}

TEST(TextParagraphChanger, AlignmentOnlyWhereApplied)
{
    // A text that does not wrap its words: alignment set at the caret or on
    // an inserted range reaches those paragraphs only.
    LaidOutText t;
    t.Set(u"ab|cd|ef");
    t.Body(ZorBodyKey::WordWrap, 0);
    t.Format(400);
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    // Offset 4 is the "d" of the middle paragraph. With nothing selected, the alignment goes to
    // the paragraph that holds the caret.
    editor.SetCaretPosition(TextPosition(0, 4), editor.CaretHolder(), true);
    CZorTextParagraphChanger centre(t.text.get());
    centre.SetAlignment(ZorAlignCentre);
    ASSERT_EQ(centre.ApplyToSelection(editor), 1);
    EXPECT_NE(t.Data(0).GetAlignment(), ZorAlignCentre);
    EXPECT_EQ(t.Data(1).GetAlignment(), ZorAlignCentre);
    EXPECT_NE(t.Data(2).GetAlignment(), ZorAlignCentre);

    // The line break splits the last paragraph: inserting between "e" and "f" turns "ef" into "ex"
    // and "yf", so there are four paragraphs afterwards.
    CZorTextInsertChanger insert{CQelStringW(u"x\ny")};
    insert.ApplyToRange(t.text.get(), TextRange{TextPosition(0, 7), TextPosition(0, 7), 0});
    CZorTextParagraphChanger right(t.text.get());
    right.SetAlignment(ZorAlignRight);
    // The end offset depends on where the text went in, so it is read after the insertion. The
    // range covers "x", the new mark and "y", and so reaches both halves of the split paragraph.
    right.ApplyToRange(t.text.get(), Span(7, insert.GetEndOffset()));
    // Paragraphs 2 and 3 are the two halves; 0 and 1 must not turn right-aligned.
    for (int p = 0; p < t.text->GetDocument()->ParagraphCount(); ++p)
        EXPECT_EQ(t.Data(p).GetAlignment() == ZorAlignRight, p >= 2) << p;
}

} // namespace
