// The caret: movement by characters and words, placing it at a point, its
// geometry and inverting drawing, and its typing format.
#include "tests/text/layout/layoutfixture.h"
#include "text/edit/texteditor.h"
#include "text/fonts/oldhangul.h"
#include "text/model/textrangedata.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct Editor
{
    LaidOutText t;
    CZorTextEditor editor;

    explicit Editor(const std::u16string& text, LONG width = 400)
    {
        t.Set(text);
        t.Format(width);
        editor.SetTextObject(t.text.get());
        editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), true);
    }
    CZorTextCaret& Caret() { return *editor.CaretHolder(); }
    int Offset() { return Caret().position.offset; }
};

TEST(TextCaretStep, CharactersAndWords)
{
    const bool off = IsOldHangulOff();
    SetOldHangulOff(false);
    struct Case
    {
        const char16_t* text;
        int from;
        bool backward, word, stopAtSpace;
        int to;
        int moved;
    } cases[] = {
        {u"abc", 0, true, false, false, 0, 0},  // nothing before the first character
        {u"abc", 3, false, false, false, 3, 0}, // the final mark is the last place
        {u"abc", 1, false, false, false, 2, 1},
        {u"foo, bar", 5, true, true, false, 4, 1}, // over the space, behind the comma
        {u"a,,,b", 4, true, true, false, 3, 1},    // a run of punctuation one at a time
        {u"a,,,b", 3, true, true, false, 2, 1},
        {u"foo bar", 6, true, true, false, 4, 1},    // to the word's start
        {u"foo   bar", 0, false, true, false, 6, 1}, // behind the whole run of spaces
        {u"foo   bar", 0, false, true, true, 3, 1},  // or onto the first space
        {u"ab|cd", 2, false, true, false, 3, 1},     // over a paragraph's mark
        {u"ab|cd", 3, true, true, false, 2, 1},      // from a paragraph's start onto the previous mark
        // A syllable of three conjoining jamo is one step either way.
        {u"a\u1100\u1161\u11A8b", 1, false, false, false, 4, 1},
        {u"a\u1100\u1161\u11A8b", 4, true, false, false, 1, 1},
        {u"a\u1100\u1161\u11A8\u1100\u1161b", 4, false, false, false, 6, 1},
    };
    for (const Case& c : cases) {
        Editor e(c.text);
        e.editor.SetCaretPosition(TextPosition(0, WORD(c.from)), e.editor.CaretHolder(), false);
        EXPECT_EQ(e.Caret().Step(c.backward, c.word, c.stopAtSpace, nullptr), c.moved)
            << "from " << c.from << (c.backward ? " back" : " on");
        EXPECT_EQ(e.Offset(), c.to) << "from " << c.from << (c.backward ? " back" : " on");
    }
    SetOldHangulOff(off);
}

TEST(TextCaretStep, FieldsStopWordSteps)
{
    struct Meta : CZorTextWrongSpell
    {
        int GetType() const override { return ZorRangeMetaString; }
    };
    CZorTextRangeDatas datas;
    auto meta = std::make_unique<Meta>();
    meta->SetStart(5);
    meta->SetEnd(15);
    datas.Append(std::move(meta));
    // "date " [12/12/2026] " now": a word step back from "now" stops at the
    // field instead of entering it at its last slash.
    for (const bool field : {true, false}) {
        Editor e(u"date 12/12/2026 now");
        e.editor.SetCaretPosition(TextPosition(0, 16), e.editor.CaretHolder(), false);
        e.Caret().Step(true, true, false, field ? &datas : nullptr);
        EXPECT_EQ(e.Offset(), field ? 15 : 11);
        // A word step on from the field's start passes it whole.
        e.editor.SetCaretPosition(TextPosition(0, 5), e.editor.CaretHolder(), false);
        e.Caret().Step(false, true, false, field ? &datas : nullptr);
        EXPECT_EQ(e.Offset(), field ? 15 : 7);
    }
}

TEST(TextCaretHit, PointsToPositions)
{
    // A word a line: "aaaa " "bbbb " "cccc", 12 points: 8 pixels a character.
    Editor e(u"aaaa bbbb cccc|x\vyy", 70);
    e.t.WordWrapOnly();
    e.t.Dirty();
    e.t.Format(70);
    const float line = e.t.Site(0).LineAt(0)->height;
    struct Case
    {
        POINT point;
        int offset, trailing;
    } cases[] = {
        {{1, 1}, 0, 0},
        {{13, 1}, 2, 0},                   // nearer to the leading edge of the third character
        {{69, 1}, 4, 1},                   // right of a line that is not the paragraph's last
        {{69, LONG(line * 2 + 1)}, 14, 0}, // right of the last line: onto the mark
        {{1, -20}, 0, 0},                  // above the text
        {{5, 1000}, 18, 0},                // below: the last paragraph
    };
    for (const Case& c : cases) {
        e.editor.CaretFromPoint(c.point);
        EXPECT_EQ(e.Offset(), c.offset) << c.point.x << "," << c.point.y;
        EXPECT_EQ(e.Caret().trailing, c.trailing) << c.point.x << "," << c.point.y;
    }
    // Clicking the right half of a line break never sets the trailing flag.
    const CZorTextParagraphSite& second = e.t.Site(1);
    const float y = e.t.text->GetDocumentSite()->extentTop + second.box.top + 1;
    const LONG breakMiddle = LONG(e.t.X(1, 1) + 3);
    e.editor.CaretFromPoint(POINT{breakMiddle, LONG(y)});
    EXPECT_EQ(e.Offset(), 16);
    EXPECT_EQ(e.Caret().trailing, 0);

    // At 200 % a click at x = 100 hits the text at x = 50.
    Editor z(u"abcdefghij");
    z.t.text->GetDrawAttribute()->zoomX = z.t.text->GetDrawAttribute()->zoomY = 200;
    z.editor.CaretFromPoint(POINT{100, 2});
    EXPECT_EQ(z.Offset(), int(std::lround(50 / z.t.X(0, 1))));
}

TEST(TextCaretHit, AClickInAFieldOfVerticalTextTakesTheCaretToItsEdge)
{
    // Vertical text with a field: a click inside it under a selection
    // takes the caret to the field's start (an empty selection) or end.
    struct Meta : CZorTextWrongSpell
    {
        int GetType() const override { return ZorRangeMetaString; }
    };
    Editor e(u"ab 12/12 cd");
    e.t.Body(ZorBodyKey::Vertical, 1);
    e.t.painter.vertical = 1;
    e.t.Dirty();
    e.t.Format(200, 200);
    auto meta = std::make_unique<Meta>();
    meta->SetStart(3);
    meta->SetEnd(8);
    e.t.text->GetDocument()->RangeDatas().Append(std::move(meta));
    ASSERT_TRUE(e.Caret().IsVertical());
    const CZorTextParagraphSite& site = e.t.Site(0);
    const CZorTextCharBox& five = site.CharBoxAt(5);
    const POINT inField{LONG(site.box.right) - 2, LONG(site.box.top + five.left + five.alignmentOffset + 1)};
    e.editor.CaretFromPoint(inField);
    EXPECT_EQ(e.Offset(), 5); // no selection: where the click is
    e.editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    e.editor.CaretFromPoint(inField);
    EXPECT_EQ(e.Offset(), 3);
    e.editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 1));
    e.editor.CaretFromPoint(inField);
    EXPECT_EQ(e.Offset(), 8);
}

struct Surface
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
    cairo_t* cr = cairo_create(surface);
    Surface()
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    ~Surface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    uint32_t Pixel(int x, int y)
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface) +
                                                  x * 4) &
               0xFFFFFF;
    }
    int Lit()
    {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                n += Pixel(x, y) != 0;
        return n;
    }
};

struct CaretWindow : IZorTextEditorWindow
{
    Surface* surface = nullptr;
    const FixedMetricsPainter* painter = nullptr;
    RECT GetClientRect() const override { return RECT{0, 0, 200, 100}; }
    bool IsVisible() const override { return true; }
    void Invalidate(const RECT&) override {}
    std::unique_ptr<IZorTextPainter> CreatePainter() override
    {
        return std::make_unique<FixedMetricsPainter>(*painter);
    }
    _cairo* CaretSurface() override { return surface->cr; }
};

TEST(TextCaretDraw, GeometryAndInvertingDrawing)
{
    Editor e(u"abc|de\v");
    Surface s;
    CaretWindow window;
    window.surface = &s;
    window.painter = &e.t.painter;
    e.editor.SetWindow(&window);
    CZorTextCaret& caret = e.Caret();

    // At the end of a paragraph the caret stands behind its last character,
    // on the line's bottom, as tall as the font's line height.
    e.editor.SetCaretPosition(TextPosition(0, 3), e.editor.CaretHolder(), false);
    ASSERT_TRUE(caret.Measure(e.t.painter));
    EXPECT_EQ(caret.x, LONG(e.t.X(0, 2) + 8 + 0.5f));
    const CZorTextParagraphLine& line = *e.t.Site(0).LineAt(0);
    EXPECT_EQ(caret.height, WORD(16 * 1.25f + 0.5f));
    EXPECT_EQ(caret.y + caret.height, LONG(line.top + line.height + 0.5f));
    // Behind a line break it stands before the break.
    e.editor.SetCaretPosition(TextPosition(0, 7), e.editor.CaretHolder(), false);
    ASSERT_TRUE(caret.Measure(e.t.painter));
    EXPECT_EQ(caret.x, LONG(e.t.X(1, 2) + 0.5f));
    // A caret past the window's width takes its last column.
    EXPECT_EQ(caret.DeviceRect(POINT{500, 0}, 200).left, 199);

    // Drawing twice restores the pixels; showing twice draws once; hiding a
    // hidden caret changes nothing.
    e.editor.SetCaretPosition(TextPosition(0, 1), e.editor.CaretHolder(), false);
    caret.Invalidate();
    EXPECT_EQ(e.editor.RuzuCaret(true), 1);
    EXPECT_EQ(caret.visible, 1);
    const int lit = s.Lit();
    EXPECT_EQ(lit, caret.height);
    EXPECT_EQ(s.Pixel(caret.x, caret.y + 1), 0xFFFFFFu);
    e.editor.RuzuCaret(true);
    EXPECT_EQ(s.Lit(), lit);
    e.editor.RuzuCaret(false);
    EXPECT_EQ(caret.visible, 0);
    EXPECT_EQ(s.Lit(), 0);
    e.editor.RuzuCaret(false);
    EXPECT_EQ(s.Lit(), 0);
    // Moving a shown caret erases it at its old place.
    e.editor.RuzuCaret(true);
    e.editor.SetCaretPosition(TextPosition(0, 2), e.editor.CaretHolder(), false);
    e.editor.RuzuCaret(true);
    EXPECT_EQ(s.Lit(), lit);
    EXPECT_EQ(s.Pixel(LONG(e.t.X(0, 2) + 0.5f), caret.y + 1), 0xFFFFFFu);
    e.editor.RuzuCaret(false);
    // With a selection the caret is not drawn.
    e.editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    EXPECT_EQ(e.editor.RuzuCaret(true), 0);
    EXPECT_EQ(s.Lit(), 0);
}

TEST(TextCaretDraw, PlacingTheCaretMakesItsNewPointTheGoal)
{
    // Up and down movement keeps the column of the last placement: the
    // goal is where the caret now stands, not where it stood before.
    Editor e(u"abc|de");
    Surface s;
    CaretWindow window;
    window.surface = &s;
    window.painter = &e.t.painter;
    e.editor.SetWindow(&window);
    CZorTextCaret& caret = e.Caret();
    e.editor.PlaceCaret(e.editor.CaretHolder(), TextPosition(0, 2));
    EXPECT_EQ(caret.goalX, LONG(e.t.X(0, 2) + 0.5f));
    EXPECT_EQ(caret.goalY, caret.y);
    const LONG firstLine = caret.goalY;
    e.editor.PlaceCaret(e.editor.CaretHolder(), TextPosition(0, 5));
    EXPECT_EQ(caret.goalX, LONG(e.t.X(1, 1) + 0.5f));
    EXPECT_GT(caret.goalY, firstLine);
    EXPECT_EQ(s.Lit(), 0); // measured, not drawn
}

TEST(TextCaretDraw, RaisedAndLoweredCharactersMoveTheCaretInTheirPlainFontsHeight)
{
    // 12 pt: the plain font is 16 pixels high, its line 20. A character
    // raised by 30 % stands 4.8 pixels higher, one lowered by 25 % 4 lower;
    // the caret behind each follows it.
    Editor e(u"abc");
    CZorTextFont raised = RunFont(12), lowered = RunFont(12);
    raised.SetSuperscript(true, 30);
    lowered.SetSubscript(true, -25);
    e.t.SetFont(0, 1, raised);
    e.t.SetFont(1, 1, lowered);
    e.t.Format(400);
    CZorTextCaret& caret = e.Caret();
    const CZorTextParagraphLine& line = *e.t.Site(0).LineAt(0);
    const float bottom = line.top + line.height;
    struct Case
    {
        int offset;
        float shift;
    } cases[] = {{1, 4.8f}, {2, -4.0f}, {3, 0.0f}};
    for (const Case& c : cases) {
        e.editor.SetCaretPosition(TextPosition(0, WORD(c.offset)), e.editor.CaretHolder(), false);
        ASSERT_TRUE(caret.Measure(e.t.painter)) << c.offset;
        EXPECT_EQ(caret.y, LONG(bottom - c.shift - 16 * 1.25f + 0.5f)) << c.offset;
        EXPECT_EQ(caret.height, WORD(16 * 1.25f + 0.5f)) << c.offset;
    }
}

struct FormatListener final : IZorTextEditorListener
{
    bool IsCompositionActive(const CZorTextObject&) const override { return false; }
    void OnFormatChange(const TextFormatChange& change) override { changes.push_back(change); }
    std::vector<TextFormatChange> changes;
};

TEST(TextCaretEditing, LevelCommandsTellTheListenerOfTheirFormatChange)
{
    // The level commands fill the notice themselves; it reaches the host's
    // listener as it is. A notice the editor fills names the host and the
    // caret's place.
    Editor e(u"ab|cd");
    FormatListener listener;
    e.editor.SetListener(&listener);
    e.editor.SetCaretPosition(TextPosition(0, 4), e.editor.CaretHolder(), true);
    ASSERT_EQ(e.editor.DemoteParagraphs(), 1);
    EXPECT_EQ(e.t.Data(1).GetLevel(), 1);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].host, nullptr);
    e.editor.NotifyFormatChange(false, TextFormatChange{nullptr, 2, 2, 0});
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[1].host, e.t.text->GetHost());
    EXPECT_EQ(listener.changes[1].start, 4);
    EXPECT_EQ(listener.changes[1].end, 4);
}

TEST(TextCaretEditing, AnImportMeasuresTheCaretBeforeItBecomesTheGoal)
{
    // Wide characters imported before the caret move it; the goal of up
    // and down movement is where it stands after the import.
    Editor e(u"abc");
    Surface s;
    CaretWindow window;
    window.surface = &s;
    window.painter = &e.t.painter;
    e.editor.SetWindow(&window);
    e.editor.PlaceCaret(e.editor.CaretHolder(), TextPosition(0, 2));
    EXPECT_EQ(e.Caret().goalX, LONG(e.t.X(0, 2) + 0.5f));
    const std::u16string wide = u"\uAC00\uAC00";
    e.t.text->GetString()->InsertText(0, wide.data(), 2, RunFont(12), CZorTextBrush(), 0);
    e.t.text->GetDocument()->AdjustLength(0, 2);
    e.t.Dirty();
    e.editor.ResetAfterImport(1, TextPosition(0, 2), true);
    EXPECT_EQ(e.Caret().goalX, LONG(2 * 16 + 0.5f));
    EXPECT_EQ(e.Caret().goalX, e.Caret().x);
}

TEST(TextCaretDraw, ACaretPastItsBodysEndGoesOntoTheLastParagraphsEnd)
{
    // The text became shorter under the caret: the caret goes onto the end
    // and is measured there the next time.
    Editor e(u"abc|de");
    CZorTextCaret& caret = e.Caret();
    caret.position = TextPosition(0, 40);
    EXPECT_FALSE(caret.Measure(e.t.painter));
    EXPECT_EQ(e.Offset(), 6);
    EXPECT_EQ(caret.trailing, 0);
    ASSERT_TRUE(caret.Measure(e.t.painter));
    EXPECT_EQ(caret.x, LONG(e.t.X(1, 1) + 8 + 0.5f));
}

TEST(TextCaretDraw, TheCaretIsDrawnOnlyInsideItsBodysRectangle)
{
    // A body whose laid-out extent is ten pixels high: of the twenty pixel
    // caret only the rows of the extent and a row below show.
    Editor e(u"abc");
    Surface s;
    CaretWindow window;
    window.surface = &s;
    window.painter = &e.t.painter;
    e.editor.SetWindow(&window);
    CZorTextDocumentSite& body = *e.t.text->GetDocumentSite();
    e.editor.SetCaretPosition(TextPosition(0, 1), e.editor.CaretHolder(), false);
    e.Caret().Invalidate();
    ASSERT_EQ(e.editor.RuzuCaret(true), 1);
    const int whole = s.Lit();
    EXPECT_EQ(whole, e.Caret().height);
    e.editor.RuzuCaret(false);
    ASSERT_EQ(s.Lit(), 0);
    const LONG top = e.Caret().y;
    body.extentBottom = body.extentTop + 10;
    const RECT clip = e.editor.BodyClipRect(0);
    EXPECT_EQ(clip.top, LONG(body.extentTop) - 1);
    EXPECT_EQ(clip.bottom, LONG(body.extentTop) + 11);
    e.Caret().Invalidate();
    ASSERT_EQ(e.editor.RuzuCaret(true), 1);
    EXPECT_EQ(e.Caret().y, top);
    EXPECT_EQ(s.Lit(), clip.bottom - std::max(top, clip.top));
    EXPECT_LT(s.Lit(), whole);
    EXPECT_EQ(s.Pixel(e.Caret().x, clip.bottom + 1), 0u);
    e.editor.RuzuCaret(false);
    EXPECT_EQ(s.Lit(), 0);
}

TEST(TextCaretDraw, TextVerticalByItsInheritedSettingsGetsAVerticalCaret)
{
    Editor e(u"abc");
    EXPECT_FALSE(e.Caret().IsVertical());
    CQelParameterSet host;
    host.Attach(CreateParameterSet(ZorTextClass::Document));
    ParamSetInt(host, ZorBodyKey::Vertical, 1, PARAM_LONG);
    e.t.text->GetDocument()->BuildOverrideSettings(host);
    EXPECT_TRUE(e.Caret().IsVertical());
}

TEST(TextCaretDraw, AVerticalBlockCaretRunsOverTheCharacterAndItsDescent)
{
    // A composition's block caret on vertical text: as long as the
    // character's box along the column plus the font's descent (a fifth
    // of the 16 pixel em).
    Editor e(u"abc");
    e.t.Body(ZorBodyKey::Vertical, 1);
    e.t.painter.vertical = 1;
    e.t.Dirty();
    e.t.Format(200, 200);
    CZorTextCaret& caret = e.Caret();
    ASSERT_TRUE(caret.IsVertical());
    e.editor.SetCaretPosition(TextPosition(0, 2), e.editor.CaretHolder(), false);
    caret.block = 1;
    ASSERT_TRUE(caret.Measure(e.t.painter));
    const CZorTextCharBox& box = e.t.Site(0).CharBoxAt(1);
    EXPECT_EQ(caret.height, WORD(box.right - box.left + 3.2f + 0.5f));
}

TEST(TextCaretTyping, FormatCountsAndEmptyText)
{
    Editor e(u"ab");
    CZorTextCaret& caret = e.Caret();
    CZorTextFormats& formats = *CZorTextFormats::Instance();
    const size_t before = formats.GetCount();
    const CZorTextBrush red(Qel::Shape::Color::FromRgb(255, 0, 0));
    const CZorTextBrush blue(Qel::Shape::Color::FromRgb(0, 0, 255));
    caret.SetTypingBrush(red);
    caret.SetTypingBrush(blue);
    EXPECT_EQ(formats.GetCount(), before + 1); // only the caret's format is held
    EXPECT_TRUE(caret.characterFlags & CZorTextCaret::kTypingBrushSet);
    caret.AssignTypingFormat(caret.typingFormat); // assigning itself keeps it
    EXPECT_EQ(caret.typingFormat.GetBrush(), blue);
    caret.UpdateTypingFormat();
    EXPECT_FALSE(caret.characterFlags & CZorTextCaret::kTypingBrushSet);
    EXPECT_EQ(formats.GetCount(), before);

    // A text with characters is not laid out again by a typing font.
    const float height = e.t.Site(0).box.bottom - e.t.Site(0).box.top;
    e.editor.ApplyTypingFont(RunFont(36), 0);
    EXPECT_EQ(e.t.Site(0).dirty, 0);
    EXPECT_EQ(caret.typingFormat.GetFont().GetSize(), 36.0f);

    // An empty text shows the typing font on its empty line at once.
    Editor empty(u"");
    CaretWindow window;
    window.painter = &empty.t.painter;
    empty.editor.SetWindow(&window);
    const float emptyHeight = empty.t.Site(0).LineAt(0)->height;
    EXPECT_EQ(empty.editor.FormatEmptyText(caret.typingFormat, 0), 0 + 1);
    EXPECT_GT(empty.t.Site(0).LineAt(0)->height, emptyHeight);
    EXPECT_EQ(empty.Caret().dirty, 1);
    EXPECT_GT(height, 0.0f);
}

} // namespace
