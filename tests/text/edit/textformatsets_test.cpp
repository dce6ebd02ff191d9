// Format sets applied to an edited text's selection through the changers.
#include "text/edit/textformatsets.h"

#include "tests/text/layout/layoutfixture.h"
#include "text/edit/texteditor.h"
#include "text/fonts/textfont.h"
#include "text/model/textparadata.h"

#include <gtest/gtest.h>

namespace {

// Builds a parameter set of the class setId with each listed item stored as a long. Float items
// and nested sets don't fit the list, so the tests add those to the returned set themselves.
CQelParameterSet TfsTestSet(DWORD setId, std::initializer_list<std::pair<DWORD, LONG>> items)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(setId));
    for (const auto& [id, value] : items)
        ParamSetInt(set, id, value, PARAM_LONG);
    return set;
}

// The text is declared before the editor because the editor is given a raw pointer to it: members
// are destroyed in reverse order, so the text is still there while the editor goes away.
struct TfsSelected
{
    // "abcd|ef" with "bc" selected.
    TfsSelected()
    {
        t.Set(u"abcd|ef");
        t.Format(400);
        editor.SetTextObject(t.text.get());
        editor.SetCaretPosition(TextPosition(0, 3), editor.CaretHolder(), true);
        editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 1));
        // Positions lie between characters, so 1 to 3 covers the characters at indexes 1 and 2 and
        // leaves out the one at 3.
        editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 3));
    }
    // Counts characters in the whole string: 0 to 3 are "abcd", the first paragraph.
    const CZorTextFont& Font(int i) { return t.text->GetString()->At(i).GetRunFormat().GetFont(); }

    LaidOutText t;
    CZorTextEditor editor;
};

} // namespace

TEST(TextFormatSets, FontSetFormatsTheSelectionOnly)
{
    TfsSelected s;
    CQelParameterSet font =
        TfsTestSet(ZorTextFormatSet::Font, {{ZorFontKey::Bold, 1}, {ZorFontKey::Italic, 0}});
    // The size is a float, so it can't go through TfsTestSet, which writes longs.
    ParamSetFloat(font, ZorFontKey::Size, 24.0f);
    // An item left empty by a merge of differing values changes nothing.
    ParameterItem conflicting;
    EXPECT_TRUE(font->SetItem(ZorFontKey::Underline, &conflicting));
    ASSERT_EQ(ApplyFormatSetToSelection(s.editor, font), 1);
    for (int i = 0; i < 4; ++i) {
        // The characters on both sides, 'a' and 'd', must keep the 12 points they started with,
        // which shows that the runs were split at the selection's edges.
        const bool selected = i == 1 || i == 2;
        EXPECT_EQ(s.Font(i).IsBold(), selected) << i;
        EXPECT_EQ(s.Font(i).GetSize(), selected ? 24.0f : 12.0f) << i;
        EXPECT_FALSE(s.Font(i).IsItalic()) << i;
        EXPECT_FALSE(s.Font(i).IsUnderline()) << i;
    }

    // The step actions grow the size by a point; lowering sets the
    // subscript with its offset.
    ApplyFormatSetToSelection(s.editor, TfsTestSet(ZorTextFormatSet::Font, {{ZorFontKey::Command, 33811}}));
    // Builds on the set applied above: 24 + 1 = 25 for 'b', while 'a' outside the selection stays
    // at 12.
    EXPECT_EQ(s.Font(1).GetSize(), 25.0f);
    EXPECT_EQ(s.Font(0).GetSize(), 12.0f);
    ApplyFormatSetToSelection(s.editor, TfsTestSet(ZorTextFormatSet::Font, {{ZorFontKey::Subscript, 1}}));
    EXPECT_TRUE(s.Font(2).IsSubscript());
    // The set names only the subscript item, so the offset is supplied while that item is applied.
    EXPECT_EQ(s.Font(2).GetBaselineOffset(), -24);
}

TEST(TextFormatSets, ParagraphAndCombinedSets)
{
    TfsSelected s;
    ASSERT_EQ(ApplyFormatSetToSelection(s.editor, TfsTestSet(ZorTextFormatSet::Paragraph,
                                                             {{ZorParaKey::Alignment, ZorAlignCentre}})),
              1);
    // Two selected characters are enough to align their whole paragraph; the second paragraph,
    // which the selection doesn't touch, must not follow.
    EXPECT_EQ(s.t.Data(0).GetAlignment(), ZorAlignCentre);
    EXPECT_NE(s.t.Data(1).GetAlignment(), ZorAlignCentre);
    ApplyFormatSetToSelection(s.editor,
                              TfsTestSet(ZorTextFormatSet::Paragraph, {{ZorParaKey::Command, 33824}}));
    EXPECT_EQ(s.t.Data(0).GetLevel(), 1);

    // A combined set carries its paragraph and font sets.
    CQelParameterSet combined = TfsTestSet(ZorTextFormatSet::Combined, {});
    CQelParameterSet paragraph =
        TfsTestSet(ZorTextFormatSet::Paragraph, {{ZorParaKey::Alignment, ZorAlignRight}});
    CQelParameterSet font = TfsTestSet(ZorTextFormatSet::Font, {{ZorFontKey::Italic, 1}});
    EXPECT_TRUE(ParamSetSubSet(combined, ZorCombinedFormatKey::Paragraph, paragraph.Get()));
    EXPECT_TRUE(ParamSetSubSet(combined, ZorCombinedFormatKey::Font, font.Get()));
    // One call has to apply both nested sets. The paragraph was centred above, so finding it
    // right-aligned proves a fresh change, and the italic still stops before 'd'.
    ASSERT_EQ(ApplyFormatSetToSelection(s.editor, combined), 1);
    EXPECT_EQ(s.t.Data(0).GetAlignment(), ZorAlignRight);
    EXPECT_TRUE(s.Font(1).IsItalic());
    EXPECT_FALSE(s.Font(3).IsItalic());

    // Another class changes nothing.
    EXPECT_EQ(ApplyFormatSetToSelection(s.editor, TfsTestSet(12431, {{ZorFontKey::Bold, 1}})), 0);
}
