// The text commands on an edited text: typing, deleting by words, replacing,
// selecting words and paragraphs, hyperlinks, reading and applying formats by
// class id, and promoting and demoting paragraphs.
#include "text/edit/texteditcommands.h"
#include "text/edit/textformatcommands.h"

#include "shape/style/color.h"
#include "shape/table/table.h"
#include "tests/text/layout/layoutfixture.h"
#include "text/edit/texteditor.h"
#include "text/edit/textengineservices.h"
#include "text/edit/textformatsets.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/texthyperlink.h"
#include "text/model/textmetastring.h"
#include "text/model/textparadata.h"
#include "text/model/textrangedata.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Offsets passed to the helpers count through the whole text, with the paragraph part of the
// position left at 0; a "|" in the source string starts a new paragraph and takes one offset, so
// in "see here|next" the second paragraph starts at 9. The services are registered before the text
// is set and laid out at a width of 400, and the editor is attached only after that, with the
// caret at 0.
struct EditedText
{
    explicit EditedText(const std::u16string& units)
    {
        RegisterTextEngineServices();
        t.Set(units);
        t.Format(400);
        editor.SetTextObject(t.text.get());
        Caret(0);
    }
    ~EditedText() { UnregisterTextEngineServices(); }
    void Caret(int offset)
    {
        editor.SetCaretPosition(TextPosition(0, WORD(offset)), editor.CaretHolder(), true);
    }
    void Select(int a, int b)
    {
        editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, WORD(a)));
        editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, WORD(b)));
    }
    std::u16string Text() const { return std::u16string(t.text->GetPlainText().GetString()); }
    // The cast lets a const helper go through the editor's non-const CaretHolder(); nothing is
    // changed by the read.
    int CaretAt() const { return const_cast<CZorTextEditor&>(editor).CaretHolder()->position.offset; }
    // Gives the ends of the text selection, or {-1, -1} when there is none, a pair no real
    // selection can produce. A find match is a separate kind and does not show up here.
    std::pair<int, int> Selected()
    {
        TextRange range;
        if (!editor.Selection().Get(ZorSelectionKind::Text, range)) return {-1, -1};
        return {range.start.offset, range.end.offset};
    }
    const CZorTextFont& Font(int i) { return t.text->GetString()->At(i).GetRunFormat().GetFont(); }

    // Declared before the editor, so it is destroyed after it: the editor holds a plain pointer to
    // this text.
    LaidOutText t;
    CZorTextEditor editor;
};

// The id chosen here decides what a getter or setter works on: the format commands take the class
// from the set they are handed, not from a separate argument.
CQelParameterSet NewSet(DWORD id)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(id));
    return set;
}

TEST(TextEditCommands, TypingAndDeletingWords)
{
    EditedText e(u"one two three");
    e.Caret(4);
    // The caret stands between "one " and "two"; four characters go in at 4, so it ends at 4 + 4 =
    // 8.
    ASSERT_EQ(InsertTextAtCaret(e.editor, u"big "), 1);
    EXPECT_EQ(e.Text(), u"one big two three");
    EXPECT_EQ(e.CaretAt(), 8);

    // Over a selection the selection goes first; an empty text only deletes.
    e.Select(4, 8);
    ASSERT_EQ(InsertTextAtCaret(e.editor, u""), 1);
    EXPECT_EQ(e.Text(), u"one two three");
    EXPECT_EQ(e.CaretAt(), 4);
    // The deleted selection must be gone as well, or the word deletion below would start from a
    // stale range instead of the caret at 4.
    EXPECT_FALSE(e.editor.Selection().Has(ZorSelectionKind::Text));

    // A word forward from its start (up to the space), a word backward
    // from behind it.
    ASSERT_EQ(DeleteWord(e.editor, true), 1);
    // Only "two" (4 to 7) goes. The spaces on both sides stay, which leaves two in a row.
    EXPECT_EQ(e.Text(), u"one  three");
    // Offset 3 is directly behind "one", so the backward deletion takes 0 to 3 and the caret lands
    // at 0.
    e.Caret(3);
    ASSERT_EQ(DeleteWord(e.editor, false), 1);
    EXPECT_EQ(e.Text(), u"  three");
    EXPECT_EQ(e.CaretAt(), 0);
    // Nothing before the start.
    ASSERT_EQ(DeleteWord(e.editor, false), 1);
    // Having nothing to delete is not a failure: the command still answers 1 and the text is
    // unchanged.
    EXPECT_EQ(e.Text(), u"  three");
}

TEST(TextEditCommands, WholeTextSelectionAndReplacement)
{
    EditedText e(u"alpha beta|gamma");
    const CZorTextFont big = RunFont(20);
    // The arguments are start and count, so only the "a" at offset 0 gets 20 points. Finding that
    // size at offset 5 of the new text shows that the whole replacement took the format of the old
    // first character.
    e.t.SetFont(0, 1, big);
    ASSERT_EQ(SetWholeText(*e.t.text, u"new words"), 1);
    EXPECT_EQ(e.Text(), u"new words");
    EXPECT_EQ(e.Font(5).GetSize(), 20.0f); // the first character's font

    // Offset 5 is inside "words", which spans 4 to 9 in "new words".
    e.Caret(5);
    ASSERT_EQ(SelectWord(e.editor, false), 1);
    EXPECT_EQ(e.Selected(), std::make_pair(4, 9));
    ASSERT_EQ(SelectParagraph(e.editor), 1);
    EXPECT_EQ(e.Selected(), std::make_pair(0, 9));
    // At the end of the text with an empty word the word before is taken.
    e.t.Set(u"left right ");
    // "left right " has 11 characters, so 11 is behind the trailing space, where no word touches
    // the caret; "right" at 5 to 10 is expected.
    e.Caret(11);
    SelectWord(e.editor, true);
    EXPECT_EQ(e.Selected(), std::make_pair(5, 10));
    DropSelection(e.editor, 0);
    EXPECT_TRUE(e.editor.Selection().IsEmpty());

    // The find match is replaced keeping its first character's format.
    e.editor.Selection().SetStart(ZorSelectionKind::FindMatch, TextPosition(0, 0));
    e.editor.Selection().SetEnd(ZorSelectionKind::FindMatch, TextPosition(0, 4));
    ASSERT_EQ(ReplaceFoundOnce(e.editor, u"LEFT!"), 1);
    EXPECT_EQ(e.Text(), u"LEFT! right ");
    // The caret goes behind the replacement: the match started at 0 and "LEFT!" is five characters
    // long, one more than the text it replaced.
    EXPECT_EQ(e.CaretAt(), 5);
    // The first replacement used up the only find match, so a second call answers 0 and must not
    // put "x" anywhere.
    EXPECT_EQ(ReplaceFoundOnce(e.editor, u"x"), 0);

    EXPECT_EQ(ClearText(*e.t.text), 1);
    EXPECT_EQ(e.Text(), u"");
    // The text put back is the argument, not something remembered from the clearing before it.
    EXPECT_EQ(RestoreText(*e.t.text, u"back"), 1);
    EXPECT_EQ(e.Text(), u"back");
}

// Builds the record a link command takes. With a null display text both the text and its HasText
// flag are left out, and the linked text then stays as it is; with one, the flag must be set along
// with the string.
CQelParameterSet LinkRecord(const char16_t* display)
{
    CQelParameterSet record = NewSet(ZorTextLinkRecordClass);
    ParamSetInt(record, ZorTextLinkRecordKey::ActionKind, 1, PARAM_LONG);
    if (display) {
        ParamSetString(record, ZorLinkDisplayKey::Text, display);
        ParamSetInt(record, ZorLinkDisplayKey::HasText, 1, PARAM_LONG);
    }
    return record;
}

TEST(TextEditCommands, Hyperlinks)
{
    EditedText e(u"see here|next");
    // A reference to the live collection, so each check below sees the state after the latest
    // command without fetching it again.
    const CZorTextRangeDatas& datas = e.t.text->GetDocument()->RangeDatas();
    // Without a selection or a hyperlink, the caret's paragraph is linked.
    e.Caret(2);
    ASSERT_EQ(SetHyperlink(e.editor, LinkRecord(nullptr)), 1);
    ASSERT_EQ(datas.GetCount(), 1);
    EXPECT_EQ(datas.GetAt(0)->GetStart(), 0);
    // The end is exclusive and the paragraph break at 8 is not part of the link: "see here" covers
    // 0 to 8.
    EXPECT_EQ(datas.GetAt(0)->GetEnd(), 8);

    // A display text that differs replaces the selected text.
    e.Select(9, 13);
    ASSERT_EQ(SetHyperlink(e.editor, LinkRecord(u"later")), 1);
    // The break written as "|" in the source comes back from the plain text as a newline, still
    // one character.
    EXPECT_EQ(e.Text(), u"see here\nlater");
    ASSERT_EQ(datas.GetCount(), 2);
    const IZorTextRangeData* second = datas.FindOfTypeAt(10, ZorRangeHyperlink);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetStart(), 9);
    // The range follows the new text, not the old selection: 9 to 13 held "next", and "later" is
    // one character longer, so the link ends at 14.
    EXPECT_EQ(second->GetEnd(), 14);

    // The hyperlink at the caret with its display text (the text has two
    // paragraphs, so only a selection inside one shows its text).
    e.editor.Selection().Clear();
    e.Caret(1);
    CQelParameterSet out = NewSet(ZorTextClass::RangeData);
    ASSERT_EQ(GetHyperlinkAtCaret(e.editor, out), 1);
    CQelParameterSet record;
    ASSERT_TRUE(ParamGetSubSet(out, ZorHyperlinkKey::Record, record));
    // With no selection in a text of two paragraphs the link is still found, but its record says
    // that it has no display text.
    EXPECT_EQ(ParamGetInt(record, ZorLinkDisplayKey::HasText), 0);
    e.Select(4, 8);
    ASSERT_EQ(GetHyperlinkAtCaret(e.editor, out), 1);
    ASSERT_TRUE(ParamGetSubSet(out, ZorHyperlinkKey::Record, record));
    EXPECT_EQ(ParamGetInt(record, ZorLinkDisplayKey::HasText), 1);
    // The display text is the selected part, "here", although the link itself covers 0 to 8.
    EXPECT_EQ(std::u16string(ParamGetString(record, ZorLinkDisplayKey::Text)), u"here");

    // Removing: the one under the caret, then the whole text's.
    e.editor.Selection().Clear();
    e.Caret(2);
    ASSERT_EQ(RemoveHyperlinks(e.editor), 1);
    EXPECT_EQ(datas.FindOfTypeAt(2, ZorRangeHyperlink), nullptr);
    // Only the link around offset 2 was removed; the one from 9 to 14 must survive.
    EXPECT_NE(datas.FindOfTypeAt(10, ZorRangeHyperlink), nullptr);
    ASSERT_EQ(SetHyperlinkOnWholeText(*e.t.text, LinkRecord(nullptr)), 1);
    // The link left on the second paragraph is replaced, not kept beside the new one. The single
    // range ends at 8 + 1 + 5 = 14, so it spans the break too.
    ASSERT_EQ(datas.GetCount(), 1);
    EXPECT_EQ(datas.GetAt(0)->GetEnd(), 14);
    // Starts without a set; the command supplies it.
    CQelParameterSet whole;
    ASSERT_EQ(GetWholeTextHyperlink(*e.t.text, whole), 1);
    EXPECT_EQ(ParamGetInt(whole, ZorRangeKey::End), 14);
    RemoveHyperlinksFromWholeText(*e.t.text);
    EXPECT_EQ(datas.GetCount(), 0);
}

TEST(TextFormatCommands, GettersLeaveOutWhatTheRangeDisagreesOn)
{
    EditedText e(u"abcd|ef");
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));
    const CZorTextBrush blue(Qel::Shape::Color::FromRgb(0, 0, 255));
    // Sizes by character are 12, 12, 20, 20 and brushes red, red, red, blue. The two change at
    // different places, so each range below can agree on one property and disagree on the other.
    for (int i = 0; i < 4; ++i)
        e.t.text->GetString()->At(i).SetRunFormat(i < 2 ? RunFont(12) : RunFont(20), i == 3 ? blue : red);
    e.t.Dirty();
    // The end is exclusive: range(0, 3) covers characters 0, 1 and 2.
    const auto range = [](int a, int b) {
        return TextRange{TextPosition(0, WORD(a)), TextPosition(0, WORD(b)), 0};
    };

    CQelParameterSet brush = NewSet(ZorTextClass::Brush);
    ASSERT_EQ(GetRangeFormat(*e.t.text, range(0, 3), brush), 1);
    EXPECT_TRUE(brush->HasItem(ZorBrushKey::Fill));
    ASSERT_EQ(GetRangeFormat(*e.t.text, range(0, 4), brush), 1);
    // The set is reused and still held Fill from the call before. The blue character at 3 brings a
    // disagreement, so the getter has to take the old item out, not merely skip writing it.
    EXPECT_FALSE(brush->HasItem(ZorBrushKey::Fill));

    CQelParameterSet font = NewSet(ZorTextClass::Font);
    ASSERT_EQ(GetRangeFormat(*e.t.text, range(0, 2), font), 1);
    EXPECT_TRUE(font->HasItem(ZorFontKey::Size));
    ASSERT_EQ(GetRangeFormat(*e.t.text, range(1, 3), font), 1);
    // Characters 1 and 2 have 12 and 20 points, so the size is left out, while the script class
    // remains because both are Latin letters.
    EXPECT_FALSE(font->HasItem(ZorFontKey::Size));
    EXPECT_EQ(ParamGetInt(font, ZorFontKey::ScriptClass), TextScriptClassOf(u'b'));
    // The first character only.
    ASSERT_EQ(GetWholeFormat(*e.t.text, font, true), 1);
    // The text as a whole has two sizes; the size is back only because the last argument limits
    // the query to the first character.
    EXPECT_TRUE(font->HasItem(ZorFontKey::Size));
    // A class not handled answers 1 and leaves the set alone.
    CQelParameterSet other = NewSet(0x1234);
    EXPECT_EQ(GetRangeFormat(*e.t.text, range(0, 2), other), 1);
    EXPECT_EQ(other->GetCount(), 0);

    // Paragraphs: alignment kept while both agree.
    e.t.Data(0).SetAlignment(ZorAlignCentre);
    e.t.Data(1).SetAlignment(ZorAlignCentre);
    e.t.Dirty();
    CQelParameterSet paragraph = NewSet(ZorTextClass::ParaData);
    ASSERT_EQ(GetWholeFormat(*e.t.text, paragraph, false), 1);
    EXPECT_EQ(ParamGetInt(paragraph, ZorParaKey::Alignment), ZorAlignCentre);
    e.t.Data(1).SetAlignment(ZorAlignRight);
    e.t.Dirty();
    ASSERT_EQ(GetWholeFormat(*e.t.text, paragraph, false), 1);
    EXPECT_FALSE(paragraph->HasItem(ZorParaKey::Alignment));

    // Combined: brush and font of the selection, paragraph of the whole.
    CQelParameterSet combined;
    e.Select(0, 2);
    ASSERT_EQ(GetCombinedSelectionFormat(e.editor, 0, false, combined), 1);
    // The command makes the combined set itself, since the handle passed in was empty.
    EXPECT_EQ(combined->GetSetId(), 0x30DCu);
    EXPECT_FALSE(combined->HasItem(ZorCombinedFormatKey::Paragraph));
    ASSERT_NE(combined->GetSubSet(ZorCombinedFormatKey::Font), nullptr);
    EXPECT_TRUE(combined->GetSubSet(ZorCombinedFormatKey::Font)->HasItem(ZorFontKey::Size));
    ASSERT_NE(combined->GetSubSet(ZorCombinedFormatKey::Brush), nullptr);
    EXPECT_TRUE(combined->GetSubSet(ZorCombinedFormatKey::Brush)->HasItem(ZorBrushKey::Fill));
    // The second argument picks the parts: 0 above gave the font and no paragraph, 1 gives the
    // paragraph and no font.
    ASSERT_EQ(GetCombinedWholeFormat(*e.t.text, 1, false, combined), 1);
    EXPECT_FALSE(combined->HasItem(ZorCombinedFormatKey::Font));
    ASSERT_NE(combined->GetSubSet(ZorCombinedFormatKey::Paragraph), nullptr);
    // The paragraphs are still centred and right-aligned from the step above, so the paragraph
    // part is present but has no alignment in it.
    EXPECT_FALSE(combined->GetSubSet(ZorCombinedFormatKey::Paragraph)->HasItem(ZorParaKey::Alignment));

    // Through the text object's own face.
    CQelParameterSet body = NewSet(ZorTextClass::Document);
    ASSERT_EQ(e.t.text->Save(body), 1);
    EXPECT_EQ(ParamGetInt(body, ZorBodyKey::Anchor), e.t.text->GetDocument()->GetAnchor());
}

TEST(TextFormatCommands, ARunWithoutFacesReportsNoFace)
{
    // The key's first face set belongs to whichever text made it first (here
    // an unused bullet face); a run naming no face set shows no face, and
    // one naming a set shows that set's.
    EditedText e(u"ab");
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    const FaceTableKey key = e.t.text->GetFontReference();
    FaceMap first;
    // Makes sure that index 0 is taken before the named set is interned. Otherwise "DejaVu Serif"
    // could get index 0, and a run that wrongly fell back to the first set could not be told from
    // one that names it.
    if (!table.GetEntry(0, first, key)) {
        ASSERT_EQ(InternFaceName(CQelStringW(u"Wingdings"), table, key), 0);
    }
    const int named = InternFaceNames(CQelStringW(), CQelStringW(u"DejaVu Serif"), CQelStringW(),
                                      CQelStringW(), table, key);
    ASSERT_NE(named, 0);
    CZorTextFont withFace;
    withFace.SetFaceIndex(WORD(named));
    // A default-constructed font carries no face index at all, which is different from carrying
    // index 0.
    e.t.text->GetString()->At(0).SetRunFormat(CZorTextFont(), CZorTextBrush());
    e.t.text->GetString()->At(1).SetRunFormat(withFace, CZorTextBrush());
    e.t.Dirty();
    const TextRange plain{TextPosition(0, 0), TextPosition(0, 1), 0};
    CQelParameterSet font = NewSet(ZorTextClass::Font);
    ASSERT_EQ(GetRangeFormat(*e.t.text, plain, font), 1);
    for (const DWORD face :
         {ZorFontKey::EastAsianFace, ZorFontKey::LatinFace, ZorFontKey::ComplexFace, ZorFontKey::SymbolFace})
        EXPECT_FALSE(font->HasItem(face)) << std::hex << face;
    const TextRange faced{TextPosition(0, 1), TextPosition(0, 2), 0};
    // A fresh set, so that a face found below can only come from this query.
    font = NewSet(ZorTextClass::Font);
    ASSERT_EQ(GetRangeFormat(*e.t.text, faced, font), 1);
    const WCHAR* latin = ParamGetString(font, ZorFontKey::LatinFace);
    EXPECT_TRUE(latin && CQelStringW(latin).IsEqual(u"DejaVu Serif"));
}

TEST(TextFormatCommands, SettersOnTheSelectionAndTheWholeText)
{
    EditedText e(u"one two|three");
    // Whole word: a caret inside "two" makes the whole word bold, and the
    // caret stays.
    e.Caret(5);
    CQelParameterSet bold = NewSet(ZorTextClass::Font);
    ParamSetInt(bold, ZorFontKey::Bold, 1, PARAM_LONG);
    ASSERT_EQ(SetSelectionFormat(e.editor, bold, true), 1);
    // "two" covers 4 to 6, so "one" and the space at 3 must stay regular.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(e.Font(i).IsBold(), i >= 4) << i;
    EXPECT_EQ(e.CaretAt(), 5);
    EXPECT_FALSE(e.editor.Selection().Has(ZorSelectionKind::Text));

    // Shrinking text already at one point changes nothing.
    e.t.SetFont(0, 3, RunFont(1));
    e.Select(0, 3);
    CQelParameterSet shrink = NewSet(ZorTextClass::Font);
    // A size command travels in the font set as an item of its own, in place of a size.
    ParamSetInt(shrink, ZorFontKey::Command, 33810, PARAM_LONG);
    SetSelectionFormat(e.editor, shrink, true);
    EXPECT_EQ(e.Font(0).GetSize(), 1.0f);

    // A body set without a known item applies nothing.
    CQelParameterSet none = NewSet(ZorTextClass::Document);
    ParamSetInt(none, 0x7777, 1, PARAM_LONG);
    EXPECT_EQ(CreateBodyChangerFromSet(e.t.text.get(), none), nullptr);
    // No changer could be made from the set, and the setter reports that with 0. This differs from
    // the getters, which answer 1 for a class they do not handle.
    EXPECT_EQ(SetWholeFormat(*e.t.text, none), 0);
    CQelParameterSet anchor = NewSet(ZorTextClass::Document);
    ParamSetInt(anchor, ZorBodyKey::Anchor, ZorAnchorBottom, PARAM_LONG);
    ASSERT_EQ(e.t.text->Load(anchor), 1);
    EXPECT_EQ(e.t.text->GetDocument()->GetAnchor(), ZorAnchorBottom);

    // A table cell keeps the body settings: it takes them too, insets the
    // set does not give stay.
    Qel::Shape::Table::Cell cell(false, 1, 1, false, {}, {}, true);
    cell.margins = {1, 2, 3, 4};
    // The text works on the cell it is given by pointer; the cell is declared first and so
    // outlives it.
    std::unique_ptr<CZorTextObject> cellText =
        CZorTextObject::Create(nullptr, &cell, nullptr, 0, FaceTableKey());
    CQelParameterSet cellSet = NewSet(ZorTextClass::Document);
    ParamSetInt(cellSet, ZorBodyKey::Anchor, ZorAnchorMiddle, PARAM_LONG);
    ParamSetInt(cellSet, ZorBodyKey::Vertical, 1, PARAM_LONG);
    ParamSetFloat(cellSet, ZorBodyKey::TopInset, 9.5f);
    ASSERT_EQ(SetWholeFormat(*cellText, cellSet), 1);
    EXPECT_EQ(cell.anchor, Qel::Shape::Table::kCellAnchorCenter);
    EXPECT_EQ(cell.verticalText, Qel::Shape::Table::kCellTextVerticalEastAsian);
    // Only the top inset was in the set. It arrives as 9, the fraction of 9.5 being dropped, and
    // the other three margins keep 1, 3 and 4.
    EXPECT_EQ(cell.margins, (std::array<float, 4>{1, 9, 3, 4}));
    EXPECT_EQ(cellText->GetDocument()->GetAnchor(), ZorAnchorMiddle);

    // A combined set without a selection formats the caret's paragraph.
    e.editor.Selection().Clear();
    e.Caret(9);
    CQelParameterSet combined = NewSet(0x30DC);
    CQelParameterSet centre = NewSet(ZorTextClass::ParaData);
    ParamSetInt(centre, ZorParaKey::Alignment, ZorAlignCentre, PARAM_LONG);
    // Detach gives the set over to the combined one, so "centre" must not be used after this line.
    EXPECT_TRUE(combined->SetSubSet(ZorCombinedFormatKey::Paragraph, centre.Detach()));
    CQelParameterSet italic = NewSet(ZorTextClass::Font);
    ParamSetInt(italic, ZorFontKey::Italic, 1, PARAM_LONG);
    EXPECT_TRUE(combined->SetSubSet(ZorCombinedFormatKey::Font, italic.Detach()));
    ASSERT_EQ(SetSelectionFormat(e.editor, combined, false), 1);
    EXPECT_EQ(e.t.Data(1).GetAlignment(), ZorAlignCentre);
    EXPECT_NE(e.t.Data(0).GetAlignment(), ZorAlignCentre);
    EXPECT_TRUE(e.Font(8).IsItalic());
    // "three" covers 8 to 12. Both its first and its last character turn italic although the caret
    // is only a point at 9, while offset 6 in the first paragraph does not.
    EXPECT_TRUE(e.Font(12).IsItalic());
    EXPECT_FALSE(e.Font(6).IsItalic());
    EXPECT_EQ(e.CaretAt(), 9);

    // The format at the caret is cached until a format command runs.
    CQelParameterSet query = NewSet(ZorTextClass::Font);
    ASSERT_EQ(GetSelectionFormat(e.editor, query), 1);
    EXPECT_EQ(ParamGetInt(query, ZorFontKey::Italic), 1);
    CQelParameterSet again = NewSet(ZorTextClass::Font);
    ASSERT_EQ(GetSelectionFormat(e.editor, again), 1);
    // Both handles end up on the same object: the set passed in is replaced by the cached one, so
    // changing the result through one handle would show through the other.
    EXPECT_EQ(again.Get(), query.Get());
}

TEST(TextFormatCommands, HeaderAndFooterSettingsOfPlaceholders)
{
    EditedText e(u"Friday");
    CQelParameterSet out = NewSet(ZorTextClass::TextProperties);
    // Ordinary text has no such settings, and the getter says so with 0.
    EXPECT_EQ(GetWholeFormat(*e.t.text, out, false), 0); // not a placeholder
    e.t.host.placeholderType = 6;
    ASSERT_EQ(GetWholeFormat(*e.t.text, out, false), 1);
    EXPECT_EQ(ParamGetInt(out, ZorHeaderFooterKey::HeaderShown), 1);
    EXPECT_EQ(std::u16string(ParamGetString(out, ZorHeaderFooterKey::HeaderText)), u"Friday");

    // A date placeholder with fixed text, then with a date field in German
    // (reported as Korean) and in English.
    e.t.host.placeholderType = 4;
    ASSERT_EQ(GetWholeFormat(*e.t.text, out, false), 1);
    EXPECT_EQ(ParamGetInt(out, ZorHeaderFooterKey::FixedDate), 1);
    EXPECT_EQ(std::u16string(ParamGetString(out, ZorHeaderFooterKey::DateText)), u"Friday");
    // The field covers all six characters of "Friday" and carries format 3. Its presence is what
    // turns FixedDate from 1 to 0 below, and the reported format is read from it.
    e.t.text->GetDocument()->RangeDatas().Add(
        std::make_unique<CZorTextMetaString>(0, 6, FieldRecord::Create(nullptr, 3)));
    e.t.SetFont(0, 6, RunFont(12, u"de-DE"));
    ASSERT_EQ(GetWholeFormat(*e.t.text, out, false), 1);
    EXPECT_EQ(ParamGetInt(out, ZorHeaderFooterKey::FixedDate), 0);
    EXPECT_EQ(ParamGetInt(out, ZorHeaderFooterKey::DateFormat), 3);
    // The language comes from the font of the text. 1042 is the Windows language id of Korean, the
    // answer for de-DE here, while en-GB below gives its own id, 2057.
    EXPECT_EQ(ParamGetInt(out, ZorHeaderFooterKey::DateLanguage), 1042);
    e.t.SetFont(0, 6, RunFont(12, u"en-GB"));
    ASSERT_EQ(GetWholeFormat(*e.t.text, out, false), 1);
    EXPECT_EQ(ParamGetInt(out, ZorHeaderFooterKey::DateLanguage), 2057);
}

TEST(ParagraphLevels, PromoteAndDemoteOrdinaryText)
{
    EditedText e(u"top|deep");
    e.t.Data(1).SetLevel(8);
    const CZorTextBrush green(Qel::Shape::Color::FromRgb(0, 160, 0));
    // An own bullet colour is set so that the change of level can be seen to keep it.
    e.t.Data(1).Bullet().SetColour(green);
    e.t.Dirty();
    e.Caret(6);
    // At either end of the range 0 to 8 the command answers 0 and leaves the level alone; it does
    // not wrap round.
    EXPECT_EQ(e.editor.DemoteParagraphs(), 0); // level 8 is the deepest
    EXPECT_EQ(e.t.Data(1).GetLevel(), 8);
    ASSERT_EQ(e.editor.PromoteParagraphs(), 1);
    EXPECT_EQ(e.t.Data(1).GetLevel(), 7);
    EXPECT_FALSE(e.t.Data(1).Bullet().GetColourFollowsText());
    EXPECT_TRUE(e.t.Data(1).Bullet().colour == green);

    e.Caret(1);
    EXPECT_EQ(e.editor.PromoteParagraphs(), 0); // level 0 stays
    EXPECT_EQ(e.t.Data(0).GetLevel(), 0);
    ASSERT_EQ(e.editor.DemoteParagraphs(), 1);
    EXPECT_EQ(e.t.Data(0).GetLevel(), 1);
    // Without a selection only the caret's paragraph moves, so the second one is still at 7.
    EXPECT_EQ(e.t.Data(1).GetLevel(), 7);

    // Through a paragraph set's level actions.
    CQelParameterSet promote = NewSet(ZorTextClass::ParaData);
    ParamSetInt(promote, ZorParaKey::Command, 33823, PARAM_LONG);
    // The selection ends inside "deep" (4 to 8), yet a paragraph that is only partly selected
    // moves as a whole: the levels go from 1 and 7 to 0 and 6, each by one step from its own
    // level.
    e.Select(0, 6);
    ASSERT_EQ(SetSelectionFormat(e.editor, promote, true), 1);
    EXPECT_EQ(e.t.Data(0).GetLevel(), 0);
    EXPECT_EQ(e.t.Data(1).GetLevel(), 6);
}

} // namespace
