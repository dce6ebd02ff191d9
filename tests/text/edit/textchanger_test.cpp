// Inserting and deleting text, the body-level changer, and what an edit
// through the editor lays out and repaints.
#include "text/edit/textchanger.h"

#include "shape/style/color.h"
#include "tests/text/layout/layoutfixture.h"
#include "text/model/texthyperlink.h"
#include "text/model/textrangedata.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The paragraphs as text, '|' between them.
std::u16string Paragraphs(const CZorTextObject& text)
{
    std::u16string out;
    const CZorTextString& string = *text.GetString();
    for (int i = 0; i + 1 < string.Length(); ++i) {
        const WCHAR c = string.At(i).GetCode();
        out += c == ZorParagraphMark ? u'|' : char16_t(c);
    }
    return out;
}

// The paragraphs tile the string: each starts behind the previous one's
// mark, each ends at a mark, and the last mark is the string's last unit.
void ExpectConsistent(const CZorTextObject& text)
{
    const CZorTextDocument& document = *text.GetDocument();
    const CZorTextString& string = *text.GetString();
    DWORD start = 0;
    for (int i = 0; i < document.ParagraphCount(); ++i) {
        const CZorTextParagraph& p = *document.ParagraphAt(i);
        EXPECT_EQ(p.GetStart(), start) << "paragraph " << i;
        const DWORD mark = p.GetStart() + p.GetLength();
        ASSERT_LT(int(mark), string.Length()) << "paragraph " << i;
        EXPECT_EQ(string.At(int(mark)).GetCode(), ZorParagraphMark) << "paragraph " << i;
        for (DWORD k = p.GetStart(); k < mark; ++k)
            EXPECT_NE(string.At(int(k)).GetCode(), ZorParagraphMark) << "paragraph " << i << " unit " << k;
        start = mark + 1;
    }
    EXPECT_EQ(int(start), string.Length());
}

TextRange At(int offset)
{
    return TextRange{TextPosition(0, WORD(offset)), TextPosition(0, WORD(offset)), 0};
}

TextRange ChangerSpan(int start, int end, int trailing = 0)
{
    return TextRange{TextPosition(0, WORD(start)), TextPosition(0, WORD(end)), trailing};
}

void AddMark(CZorTextObject& text, int start, int end)
{
    auto mark = std::make_unique<CZorTextWrongSpell>();
    mark->SetStart(WORD(start));
    mark->SetEnd(WORD(end));
    text.GetDocument()->RangeDatas().Append(std::move(mark));
}

std::string Marks(const CZorTextObject& text)
{
    std::string out;
    const CZorTextRangeDatas& datas = text.GetDocument()->RangeDatas();
    for (int i = 0; i < datas.GetCount(); ++i)
        out += (out.empty() ? "" : " ") + std::to_string(datas.GetAt(i)->GetStart()) + "-" +
               std::to_string(datas.GetAt(i)->GetEnd());
    return out;
}

TEST(TextInsert, LinesBecomeParagraphs)
{
    struct Case
    {
        const char16_t* before;
        int at;
        const char16_t* insert;
        int result;
        const char16_t* after;
        int end;
    } cases[] = {
        {u"abc", 1, u"XY", 1, u"aXYbc", 3},
        {u"", 0, u"a\r\nb", 1, u"a|b", 3},       // CR LF makes one paragraph break
        {u"ab", 1, u"x\ry", 1, u"axyb", 3},      // a lone carriage return is dropped
        {u"ab|cd", 2, u"x\n", 1, u"abx||cd", 4}, // a final line feed leaves an empty paragraph
        {u"ab|cd", 3, u"1\n2\n3", 1, u"ab|1|2|3cd", 8},
        {u"ab", 0, u"", 0, u"ab", -1},
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.before);
        CZorTextInsertChanger insert{CQelStringW(c.insert)};
        EXPECT_EQ(insert.ApplyToRange(t.text.get(), At(c.at)), 1);
        EXPECT_EQ(Paragraphs(*t.text), c.after) << "insert at " << c.at;
        if (c.end >= 0) {
            EXPECT_EQ(insert.GetEndOffset(), c.end);
        }
        ExpectConsistent(*t.text);
        // Cleared parameters insert nothing.
        insert.ClearParameters();
        EXPECT_FALSE(insert.EditBody(t.text->GetString(), t.text->GetDocument(), t.text->GetDocumentSite(),
                                     t.text.get(), At(0), -1, nullptr));
    }
}

TEST(TextInsert, BodyLimitRefusesWholeInsertion)
{
    LaidOutText t;
    t.Set(u"ab|cd");
    // 5 units and a mark: 6 in the body.
    const std::u16string fits(size_t(ZorMaxBodyLength - 6), u'x');
    const std::u16string lines =
        std::u16string(100, u'y') + u"\n" + std::u16string(size_t(ZorMaxBodyLength), u'z');
    for (const std::u16string& tooMuch : {fits + u"x", lines, std::u16string(70000, u'w')}) {
        CZorTextInsertChanger insert{CQelStringW(tooMuch.c_str())};
        EXPECT_FALSE(insert.EditBody(t.text->GetString(), t.text->GetDocument(), t.text->GetDocumentSite(),
                                     t.text.get(), At(3), -1, nullptr));
        EXPECT_EQ(Paragraphs(*t.text), u"ab|cd"); // nothing inserted, not even a first line
    }
    CZorTextInsertChanger insert{CQelStringW(fits.c_str())};
    EXPECT_TRUE(insert.EditBody(t.text->GetString(), t.text->GetDocument(), t.text->GetDocumentSite(),
                                t.text.get(), At(3), -1, nullptr));
    EXPECT_EQ(t.text->GetString()->Length(), ZorMaxBodyLength);
    ExpectConsistent(*t.text);
}

TEST(TextInsert, FormatOfNewCharacters)
{
    LaidOutText t;
    t.Set(u"abcd");
    t.SetFont(2, 2, RunFont(20));
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));

    // Nothing given: the character at the insertion point lends its format.
    CZorTextInsertChanger plain{CQelStringW(u"x")};
    plain.ApplyToRange(t.text.get(), At(2));
    EXPECT_EQ(t.text->GetString()->At(2).GetRunFormat().GetFont().GetSize(), 20.0f);
    // A brush alone keeps the font of the character before.
    CZorTextInsertChanger brushed{CQelStringW(u"y")};
    brushed.SetBrush(&red);
    brushed.ApplyToRange(t.text.get(), At(2));
    EXPECT_EQ(t.text->GetString()->At(2).GetRunFormat().GetFont().GetSize(), 12.0f);
    EXPECT_EQ(t.text->GetString()->At(2).GetRunFormat().GetBrush(), red);
    // Font and brush given: both taken.
    CZorTextInsertChanger given{CQelStringW(u"z")};
    const CZorTextFont big = RunFont(30);
    given.SetFont(&big);
    given.SetBrush(&red);
    given.ApplyToRange(t.text.get(), At(0));
    EXPECT_EQ(t.text->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 30.0f);
    EXPECT_EQ(Paragraphs(*t.text), u"zabyxcd");
    // Typing behind the character at the caret (trailing) inserts after it.
    CZorTextInsertChanger after{CQelStringW(u"!")};
    after.ApplyToRange(t.text.get(), ChangerSpan(0, 0, 1));
    EXPECT_EQ(Paragraphs(*t.text), u"z!abyxcd");
}

TEST(TextInsert, RangeDataMoveOrGrow)
{
    for (const bool shift : {true, false}) {
        LaidOutText t;
        t.Set(u"abcdefgh");
        AddMark(*t.text, 0, 2); // before: stays
        AddMark(*t.text, 2, 5); // starts at the insertion point
        AddMark(*t.text, 1, 4); // holds it: grows
        AddMark(*t.text, 5, 7); // behind: moves
        CZorTextInsertChanger insert{CQelStringW(u"XYZ")};
        insert.SetShiftRangeData(shift);
        insert.ApplyToRange(t.text.get(), At(2));
        // (The marks in order of their starts.)
        EXPECT_EQ(Marks(*t.text), shift ? "0-2 1-7 5-8 8-10" : "0-2 1-7 2-8 8-10");
    }
}

TEST(TextDelete, WithinAndAcrossParagraphs)
{
    struct Case
    {
        const char16_t* before;
        int start, end, trailing;
        const char16_t* after;
    } cases[] = {
        {u"abcdef", 1, 3, 0, u"adef"},
        {u"abcdef", 2, 2, 0, u"abdef"}, // an empty range deletes the character at its start
        {u"abcdef", 1, 2, 1, u"adef"},  // trailing: one more
        {u"ab|cd|ef", 1, 7, 0, u"af"},  // across two marks
        {u"ab|cd", 2, 3, 0, u"abcd"},   // a mark joins its paragraph with the next
        {u"ab||cd", 3, 4, 0, u"ab|cd"}, // the mark of an empty paragraph
        {u"ab|cd", 5, 6, 0, u"ab|cd"},  // the final mark stays
        {u"ab|cd", 4, 9, 0, u"ab|c"},   // an end past the text stops before the final mark
    };
    for (const Case& c : cases) {
        LaidOutText t;
        t.Set(c.before);
        CZorTextDeleteChanger erase;
        EXPECT_EQ(erase.ApplyToRange(t.text.get(), ChangerSpan(c.start, c.end, c.trailing)), 1);
        EXPECT_EQ(Paragraphs(*t.text), c.after) << int(c.start) << "-" << c.end;
        ExpectConsistent(*t.text);
    }
}

TEST(TextDelete, JoinedParagraphKeepsFirstProperties)
{
    LaidOutText t;
    t.Set(u"ab|cd|ef");
    t.Data(0).SetAlignment(ZorAlignCentre);
    t.Data(1).SetAlignment(ZorAlignRight);
    CZorTextDeleteChanger erase;
    EXPECT_EQ(erase.ApplyAtOffset(t.text.get(), 2), 1); // the mark and "c"
    EXPECT_EQ(Paragraphs(*t.text), u"abd|ef");
    EXPECT_EQ(t.Data(0).GetAlignment(), ZorAlignCentre);

    // Deleting an empty paragraph's mark keeps the next paragraph's own.
    t.Set(u"ab||cd");
    t.Data(1).SetAlignment(ZorAlignCentre);
    t.Data(2).SetAlignment(ZorAlignRight);
    erase.ApplyToRange(t.text.get(), At(3));
    EXPECT_EQ(t.Data(1).GetAlignment(), ZorAlignRight);
}

TEST(TextDelete, EmptiedParagraphKeepsFirstFormatAndRangeData)
{
    LaidOutText t;
    t.Set(u"abcdef");
    t.SetFont(0, 1, RunFont(28));
    AddMark(*t.text, 1, 3); // wholly deleted
    AddMark(*t.text, 4, 6); // behind: moves back
    CZorTextDeleteChanger erase;
    EXPECT_EQ(erase.ApplyToRange(t.text.get(), ChangerSpan(1, 4)), 1);
    EXPECT_EQ(Marks(*t.text), "1-3");
    erase.relayoutSuppressed = 1;
    EXPECT_EQ(erase.ApplyToAll(t.text.get()), 1);
    EXPECT_EQ(t.text->GetString()->Length(), 1);
    EXPECT_EQ(t.text->GetDocument()->ParagraphCount(), 1);
    EXPECT_EQ(t.text->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 28.0f);
}

TEST(TextDocumentChanger, SettingsAndCopies)
{
    LaidOutText t;
    t.Set(u"ab|cd|ef");
    CZorTextDocumentChanger none(t.text.get());
    EXPECT_FALSE(none.ApplyEdits(*t.text->GetDocument(), nullptr));
    t.text->GetDocument()->SetAnchorCentred(true);
    CZorTextDocumentChanger change(t.text.get());
    change.SetAnchor(ZorAnchorBottom);
    change.SetVertical(true);
    change.SetInset(0, 12345.0f);
    EXPECT_EQ(change.ApplyToRange(t.text.get(), At(0)), 1);
    const CZorTextDocument& document = *t.text->GetDocument();
    EXPECT_EQ(document.GetAnchor(), ZorAnchorBottom);
    EXPECT_FALSE(document.IsAnchorCentred());
    EXPECT_EQ(document.GetVertical() & 1, 1);
    EXPECT_EQ(document.GetLeftInset(), 12345.0f);

    AddMark(*t.text, 4, 5);
    std::unique_ptr<CZorTextObject> copy = CopyTextRange(*t.text, ChangerSpan(1, 5));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Paragraphs(*copy), u"b|cd");
    ExpectConsistent(*copy);
    EXPECT_EQ(Marks(*copy), "3-4");
    EXPECT_EQ(copy->GetDocument()->GetAnchor(), ZorAnchorBottom);
    EXPECT_FALSE(CopyTextRange(*t.text, ChangerSpan(2, 2)));
}

// A copy of a range holds its characters with their formats, one paragraph
// per source paragraph it touches with that paragraph's data, every range
// datum over it cut to it (data of two kinds that overlap both), and the
// source's body settings; a prompt stays a prompt.
TEST(TextDocumentChanger, RangeCopiesKeepFormatsParagraphsAndEveryDatumOverThem)
{
    LaidOutText t;
    t.Set(u"abc|defg|hi");
    t.SetFont(1, 1, RunFont(28));
    t.text->GetDocument()->ParagraphAt(1)->ParaData().SetLevel(2);
    t.text->GetDocument()->SetAnchor(ZorAnchorMiddle);
    t.text->GetDocument()->RangeDatas().Add(std::make_unique<CZorTextHyperLink>(2, 6)); // "c|de"
    AddMark(*t.text, 5, 7);  // "ef", over the link's end
    AddMark(*t.text, 8, 10); // "|h": starts where the copy ends
    std::unique_ptr<CZorTextObject> copy = CopyTextRange(*t.text, ChangerSpan(1, 8));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Paragraphs(*copy), u"bc|defg");
    ExpectConsistent(*copy);
    EXPECT_EQ(copy->GetString()->At(0).GetRunFormat().GetFont().GetSize(), 28.0f);
    EXPECT_EQ(copy->GetDocument()->ParagraphAt(1)->GetLevel(), 2);
    EXPECT_EQ(copy->GetDocument()->GetAnchor(), ZorAnchorMiddle);
    EXPECT_EQ(Marks(*copy), "1-5 4-6");
    EXPECT_EQ(copy->GetDocument()->RangeDatas().GetAt(0)->GetType(), ZorRangeHyperlink);
    EXPECT_EQ(copy->GetDocument()->RangeDatas().GetAt(1)->GetType(), ZorRangeSpelling);
    EXPECT_EQ(copy->GetDocument()->GetPlaceholderTextFlag(), 0);

    t.text->GetDocument()->SetPlaceholderTextFlag(1);
    copy = CopyTextRange(*t.text, ChangerSpan(0, 3));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetDocument()->GetPlaceholderTextFlag(), 1);
    // A prompt moves nowhere.
    const int before = t.text->GetString()->Length();
    EXPECT_TRUE(MoveTextIntoBody(*copy, *t.text, 0, 0));
    EXPECT_EQ(t.text->GetString()->Length(), before);
}

// Text moved into a body: its marks split the paragraph at the position;
// every paragraph that receives moved text takes the data of the source
// paragraph it came from (the first one too), the rest of the split
// paragraph its own; the new paragraphs keep the split paragraph's box, and
// the characters come with their formats. Without the source's data the
// paragraph at the position gives its own to them all.
TEST(TextChanger, MovedTextSplitsTheParagraphAndBringsItsParagraphData)
{
    for (const bool useSource : {true, false}) {
        SCOPED_TRACE(useSource);
        LaidOutText target;
        target.Set(u"abcd|ef");
        target.text->GetDocument()->ParagraphAt(0)->ParaData().SetLevel(1);
        target.text->GetDocument()->ParagraphAt(0)->values[0] = 9;
        LaidOutText source;
        source.Set(u"XY|Z");
        source.SetFont(0, 1, RunFont(28));
        source.text->GetDocument()->ParagraphAt(0)->ParaData().SetLevel(2);
        source.text->GetDocument()->ParagraphAt(1)->ParaData().SetLevel(3);
        const int sites = target.text->GetDocumentSite()->ParagraphSiteCount();
        ASSERT_TRUE(MoveTextIntoBody(*source.text, *target.text, 0, 2, useSource));
        EXPECT_EQ(Paragraphs(*target.text), u"abXY|Zcd|ef");
        ExpectConsistent(*target.text);
        const CZorTextDocument& document = *target.text->GetDocument();
        ASSERT_EQ(document.ParagraphCount(), 3);
        EXPECT_EQ(document.ParagraphAt(0)->GetLevel(), useSource ? 2 : 1);
        EXPECT_EQ(document.ParagraphAt(1)->GetLevel(), useSource ? 3 : 1);
        EXPECT_EQ(document.ParagraphAt(2)->GetLevel(), 0);
        EXPECT_EQ(document.ParagraphAt(1)->values[0], 9);
        EXPECT_EQ(target.text->GetDocumentSite()->ParagraphSiteCount(), sites + (sites > 0 ? 1 : 0));
        EXPECT_EQ(target.text->GetString()->At(2).GetRunFormat().GetFont().GetSize(), 28.0f);
    }
}

TEST(TextChanger, HolderTextOnlyForFormatChangers)
{
    LaidOutText t;
    t.Set(u"ab");
    CZorTextInsertChanger insert{CQelStringW(u"x")};
    CZorTextDeleteChanger erase;
    EXPECT_FALSE(insert.ApplyToHolderText(t.text.get()));
    EXPECT_FALSE(erase.ApplyToHolderText(t.text.get()));
    CZorTextDocumentChanger change;
    change.SetWordWrap(0);
    change.relayoutSuppressed = 1;
    EXPECT_TRUE(change.ApplyToHolderText(t.text.get()));
    EXPECT_EQ(t.text->GetDocument()->GetWordWrap(), 0);
    EXPECT_EQ(Paragraphs(*t.text), u"ab");
}

TEST(TextSplitLines, Cases)
{
    std::vector<CQelStringW> lines;
    EXPECT_EQ(SplitLines(lines, CQelStringW(u"")), 0);
    EXPECT_EQ(SplitLines(lines, CQelStringW(u"a\nb")), 2);
    EXPECT_EQ(SplitLines(lines, CQelStringW(u"ab\n")), 2);
    EXPECT_TRUE(lines[1].IsEmpty());
    CQelStringW s(u"aXbXXc");
    EXPECT_EQ(ReplaceAll(s, CQelStringW(u"X"), CQelStringW(u"XX")), 3);
    EXPECT_EQ(s, CQelStringW(u"aXXbXXXXc"));
}

// The editor's window: a fixed client area, the rectangles invalidated, and
// the fixture's painter for laying out.
struct RecordingWindow : IZorTextEditorWindow, IZorTextEditorListener
{
    RECT client{0, 0, 200, 410}; // the text's frame and the 10-pixel margin
    std::vector<RECT> invalidated;
    std::vector<RECT> told;
    const FixedMetricsPainter* painter = nullptr;

    RECT GetClientRect() const override { return client; }
    bool IsVisible() const override { return true; }
    void Invalidate(const RECT& rect) override { invalidated.push_back(rect); }
    std::unique_ptr<IZorTextPainter> CreatePainter() override
    {
        return std::make_unique<FixedMetricsPainter>(*painter);
    }
    bool IsCompositionActive(const CZorTextObject&) const override { return false; }
    int OnInvalidate(const RECT& rect) override
    {
        told.push_back(rect);
        return 1;
    }
};

bool IsWhole(const RECT& r, const RECT& client)
{
    return r.left == client.left && r.top == client.top && r.right == client.right &&
           r.bottom == client.bottom;
}

TEST(TextEditorEdit, RepaintsEditedLinesOrWholeWindow)
{
    LaidOutText t;
    t.Set(u"one two|three");
    t.Format(200);
    CZorTextEditor editor;
    RecordingWindow window;
    window.painter = &t.painter;
    editor.SetTextObject(t.text.get());
    editor.SetWindow(&window);
    editor.SetListener(&window);
    editor.SetCaretPosition(TextPosition(0, 3), editor.CaretHolder(), true);

    // A character more on the first line: only that line (+10 pixels).
    CZorTextInsertChanger insert{CQelStringW(u"x")};
    ASSERT_EQ(insert.ApplyToSelection(editor), 1);
    EXPECT_EQ(Paragraphs(*t.text), u"onex two|three");
    ASSERT_EQ(window.invalidated.size(), 1u);
    const RECT line = window.invalidated[0];
    EXPECT_FALSE(IsWhole(line, window.client));
    EXPECT_EQ(line.left, 0);
    EXPECT_EQ(line.right, 200);
    EXPECT_EQ(line.top, LONG(t.Site(0).LineAt(0)->top));
    EXPECT_EQ(line.bottom, LONG(std::ceil(t.Site(0).LineAt(0)->height)) + 10);
    ASSERT_EQ(window.told.size(), 1u);
    EXPECT_EQ(window.told[0].bottom, line.bottom);
    ExpectConsistent(*t.text);

    // A paragraph more makes the text taller: the whole window.
    window.invalidated.clear();
    editor.SetCaretPosition(TextPosition(0, 4), editor.CaretHolder(), true);
    CZorTextInsertChanger split{CQelStringW(u"\n")};
    ASSERT_EQ(split.ApplyToSelection(editor), 1);
    EXPECT_EQ(Paragraphs(*t.text), u"onex| two|three");
    EXPECT_EQ(t.text->GetDocumentSite()->ParagraphSiteCount(), 3);
    ASSERT_FALSE(window.invalidated.empty());
    EXPECT_TRUE(IsWhole(window.invalidated[0], window.client));

    // The listener is not told while its mode is 256.
    window.told.clear();
    editor.listenerMode = 256;
    EXPECT_EQ(editor.InvalidateClientRect(RECT{0, 0, 5, 5}), 0);
    EXPECT_TRUE(window.told.empty());

    // A selection is deleted as a range; the layout follows the text.
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 2));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 7));
    CZorTextDeleteChanger erase;
    ASSERT_EQ(erase.ApplyToSelection(editor), 1);
    EXPECT_EQ(Paragraphs(*t.text), u"onwo|three");
    ExpectConsistent(*t.text);
    EXPECT_EQ(t.text->GetDocumentSite()->ParagraphSiteCount(), 2);
    EXPECT_EQ(t.Lines(0), "0+4");
}

TEST(TextEditorEdit, AWiderFrameOfTheSameHeightRepaintsTheCaretBodyZoomedOnce)
{
    LaidOutText t;
    t.Set(u"one two|three");
    t.Format(200);
    CZorTextEditor editor;
    RecordingWindow window;
    window.painter = &t.painter;
    editor.SetTextObject(t.text.get());
    editor.SetWindow(&window);
    editor.SetListener(&window);
    editor.SetCaretPosition(TextPosition(0, 3), editor.CaretHolder(), true);
    t.text->GetDrawAttribute()->zoomX = t.text->GetDrawAttribute()->zoomY = 200;
    const RECT frame = editor.FrameRect(true);
    // The frame was narrower before, as high as now.
    const RECT oldClient{0, 0, frame.right - frame.left - 20, frame.bottom - frame.top};
    const RECT oldExtent{0, 0, 5, 5};
    window.invalidated.clear();
    TextRange range;
    range.start = range.end = TextPosition(0, 3);
    editor.InvalidateEdit(range, oldClient, oldExtent, nullptr);
    ASSERT_FALSE(window.invalidated.empty());
    RECT extent;
    t.text->GetDocumentSite(0)->GetExtentRect(extent);
    ASSERT_GT(extent.right, 5);
    const RECT& r = window.invalidated.back();
    EXPECT_EQ(r.left, 2 * extent.left);
    EXPECT_EQ(r.top, 2 * extent.top);
    EXPECT_EQ(r.right, 2 * extent.right);
    EXPECT_EQ(r.bottom, 2 * extent.bottom + 10);
}

TEST(TextEditorEdit, RangeRectangles)
{
    LaidOutText t;
    t.Set(u"aaaa bbbb cccc");
    t.WordWrapOnly();
    t.Format(70); // a 12-point Latin character is 8 pixels wide: a word a line
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    RECT r;
    ASSERT_EQ(editor.RangeRect(TextPosition(0, 1), TextPosition(0, 3), r, false, false), 1);
    EXPECT_EQ(r.left, LONG(t.X(0, 1)));
    EXPECT_EQ(r.right, LONG(t.X(0, 3)));
    ASSERT_EQ(editor.RangeRect(TextPosition(0, 1), TextPosition(0, 12), r, false, false), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, LONG(std::ceil(t.Site(0).LineAt(2)->top + t.Site(0).LineAt(2)->height)));
}

} // namespace
