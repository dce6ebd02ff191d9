// The outline editor: its scroll metrics and scroll bar, entries kept in
// step with their slide texts, and paragraph levels changed across entries
// (a level-0 paragraph promoted out of its entry starts an entry of its own).
#include "text/edit/outlineview.h"
#include "text/edit/textdrawer.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatcommands.h"

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/image.h"
#include "shape/form/formsloader.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"
#include "tests/text/layout/layoutfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct OeEntry final : IZorOutlineEntry
{
    OeEntry(int entryId, int entryGroup) : id(entryId), group(entryGroup) {}
    int GetEntryId() const override { return id; }
    int GetEntryGroup() const override { return group; }
    Qel::Shape::Contents* GetHolderContents() override { return nullptr; }
    int id;
    int group;
};

// Fills body 0 of a text: paragraphs separated by '|', levels given by
// leading '>' characters.
void OeFill(CZorTextObject& text, int body, const std::u16string& units)
{
    const CZorTextFont font = RunFont(12);
    CZorTextString& string = *text.GetString(body);
    CZorTextDocument& document = *text.GetDocument(body);
    int paragraph = 0, level = 0;
    bool start = true;
    for (const char16_t c : units) {
        if (start && c == u'>') {
            ++level;
            continue;
        }
        start = false;
        const int at = string.Length() - 1;
        if (c == u'|') {
            document.ParagraphAt(paragraph)->ParaData().SetLevel(SHORT(level));
            document.SplitParagraph(paragraph++, at, nullptr, false);
            level = 0;
            start = true;
            continue;
        }
        string.InsertText(at, &c, 1, font, CZorTextBrush(), 0);
        document.AdjustLength(paragraph, 1);
    }
    document.ParagraphAt(paragraph)->ParaData().SetLevel(SHORT(level));
    for (int i = 0; i < string.Length(); ++i)
        string.At(i).SetRunFormat(font, CZorTextBrush());
}

// A body's paragraphs with their levels as '>' characters.
std::u16string OeShow(const CZorTextObject& text, int body)
{
    std::u16string out;
    const CZorTextDocument& document = *text.GetDocument(body);
    const CZorTextString& string = *text.GetString(body);
    for (int p = 0; p < document.ParagraphCount(); ++p) {
        if (p) out += u'|';
        const CZorTextParagraph& paragraph = *document.ParagraphAt(p);
        out += std::u16string(size_t(paragraph.GetLevel()), u'>');
        for (DWORD i = paragraph.GetStart(); i < paragraph.GetStart() + paragraph.GetLength(); ++i)
            out += char16_t(string.At(int(i)).GetCode());
    }
    return out;
}

struct OeWindow final : IZorTextEditorWindow
{
    RECT GetClientRect() const override { return client; }
    bool IsVisible() const override { return true; }
    void Invalidate(const RECT& rect) override { invalidated.push_back(rect); }
    std::unique_ptr<IZorTextPainter> CreatePainter() override
    {
        return std::make_unique<FixedMetricsPainter>();
    }
    bool HasFocus() const override { return focus; }
    UINT_PTR StartTimer(UINT_PTR id, UINT period) override
    {
        timers.emplace_back(id, period);
        return id;
    }
    void StopTimer(UINT_PTR id) override { stopped.push_back(id); }

    RECT client{0, 0, 600, 400};
    bool focus = false;
    std::vector<RECT> invalidated;
    std::vector<std::pair<UINT_PTR, UINT>> timers;
    std::vector<UINT_PTR> stopped;
};

struct OeScrollBar final : IZorOutlineScrollBar
{
    void Show(bool show) override { shown = show; }
    void Move(const RECT& rect, bool) override { moved = rect; }
    void Enable(bool enable) override { enabled = enable; }
    void SetScrollInfo(const OutlineScrollInfo& given, bool) override { info = given; }
    bool shown = false, enabled = false;
    RECT moved{};
    OutlineScrollInfo info;
};

// The outline view: one slide text per body; the slides with a title test
// true. Splitting adds a body (and a slide text) behind the entry.
struct OeView final : IZorOutlineEntryList
{
    OeView(CZorTextObject& text) : outline(text) {}
    bool HasEntries(const CZorTextObject& text) override { return text.IsOutlineText(); }
    int CurrentEntry() override { return current; }
    CZorTextObject* SlideText(int body) override
    {
        return body >= 0 && size_t(body) < slides.size() ? slides[size_t(body)].get() : nullptr;
    }
    void RefreshSlide(int body) override { refreshed.push_back(body); }
    bool SlideTest(int body) override
    {
        return body >= 0 && size_t(body) < titles.size() && titles[size_t(body)];
    }
    void BeginChange() override { ++begun; }
    void TouchSlides(const std::vector<int>& given) override { touched = given; }
    void EndChange() override { ++ended; }
    int SplitEntry(int body, int) override
    {
        const int added = outline.AddOutlineBody(std::make_shared<OeEntry>(100 + body, body + 1));
        slides.push_back(CZorTextObject::Create(nullptr, &host, nullptr, 1, FaceTableKey()));
        titles.push_back(true);
        return added;
    }
    int JoinTarget(int body) override { return body - 1; }
    void RemoveEntry(int body) override { removed.push_back(body); }
    void NotifyParent(UINT message, WPARAM wParam, LPARAM) override
    {
        messages.emplace_back(message, wParam);
    }
    LONG MeasureEntryIndent(const CZorTextObject&, IZorTextPainter&) override { return indent; }
    // Even bodies are titles (the first of each slide's two), two bodies a
    // slide, and a symbol of 16 by 12 pixels.
    int EntryKind(int body) override { return body % 2 == 0 ? 0 : 1; }
    WORD EntrySlide(int body) override { return WORD(body / 2); }
    Qel::Gdiplus::Image* SlideSymbol(WORD slide, bool selected) override
    {
        symbolsAsked.emplace_back(slide, selected);
        return &symbol;
    }
    int NumberingBase() override { return base; }

    CZorTextObject& outline;
    FakeHost host;
    std::vector<std::unique_ptr<CZorTextObject>> slides;
    std::vector<bool> titles;
    int current = 0;
    LONG indent = 0;
    int base = 1;
    Qel::Gdiplus::Bitmap symbol{16, 12};
    std::vector<std::pair<WORD, bool>> symbolsAsked;
    int begun = 0, ended = 0;
    std::vector<int> refreshed, removed, touched;
    std::vector<std::pair<UINT, WPARAM>> messages;
};

// Two slides: a title entry and a body entry each. The slide texts hold
// the same paragraphs as the entries.
struct OeOutline
{
    OeOutline()
    {
        const char16_t* texts[] = {u"Plan", u"one|>two", u"Build", u"three|>four"};
        for (int i = 0; i < 4; ++i) {
            text->AddOutlineBody(std::make_shared<OeEntry>(10 + i, i / 2));
            OeFill(*text, i, texts[i]);
            view.slides.push_back(CZorTextObject::Create(nullptr, &view.host, nullptr, 1, FaceTableKey()));
            OeFill(*view.slides.back(), 0, texts[i]);
            view.titles.push_back(i % 2 == 0);
        }
        text->GetDrawAttribute()->pixelFrame = RECT{0, 0, 500, 1000};
        editor.SetTextObject(text.get());
        editor.SetWindow(&window);
        editor.SetEntryList(&view);
        editor.SetScrollBar(&bar);
        editor.Metrics().hasWindow = true;
        editor.SetCaretPosition(TextPosition(1, 0), editor.CaretHolder(), true);
    }
    void Select(int startBody, int start, int endBody, int end)
    {
        editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(WORD(startBody), WORD(start)));
        editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(WORD(endBody), WORD(end)));
    }

    FakeHost host;
    std::unique_ptr<CZorTextObject> text = CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    OeView view{*text};
    OeWindow window;
    OeScrollBar bar;
    CZorTextOutlineEditor editor;
};

TEST(OutlineEditor, MetricsAndScrollBar)
{
    OeOutline o;
    o.editor.Metrics().verticalPosition = 30;
    o.editor.UpdateScrollBar(true);
    // The content is shorter than the window: the bar goes and the view
    // scrolls back to the top.
    const OutlineMetrics& metrics = o.editor.Metrics();
    ASSERT_GT(metrics.contentHeight, 0);
    EXPECT_LT(metrics.contentHeight, 400);
    EXPECT_FALSE(o.bar.shown);
    EXPECT_EQ(metrics.verticalPosition, 0);
    EXPECT_EQ(o.bar.info.mask, 15u);
    EXPECT_EQ(o.bar.info.maximum, metrics.contentHeight + 2);
    // The metrics message: client width high, content width low.
    ASSERT_FALSE(o.view.messages.empty());
    EXPECT_EQ(o.view.messages.back().first, CZorTextOutlineEditor::kMetricsMessage);
    EXPECT_EQ(o.view.messages.back().second, WPARAM((600u << 16) | 600u));
    EXPECT_EQ(metrics.lineStep, 10);
    EXPECT_EQ(metrics.firstLineHeight, 20); // 12 points: 16 pixels a line of 1.25
    // A wide entry indentation widens the content past the window.
    o.view.indent = 700;
    o.editor.UpdateMetrics();
    EXPECT_EQ(o.editor.EntryIndent(), 700);
    EXPECT_GT(metrics.contentWidth, 700);
    EXPECT_EQ(o.view.messages.back().second & 0xFFFF, WPARAM(metrics.contentWidth & 0xFFFF));
    o.view.indent = 0;

    // A window lower than the content shows and enables the bar, and an
    // entry below the window scrolls into view.
    o.window.client = RECT{0, 0, 600, 40};
    o.editor.UpdateScrollBar(true);
    EXPECT_TRUE(o.bar.shown);
    EXPECT_TRUE(o.bar.enabled);
    EXPECT_EQ(o.bar.info.mask, 7u);
    EXPECT_EQ(o.bar.moved.left, 600);
    EXPECT_EQ(o.bar.moved.bottom, 40);
    // An entry's rectangle covers the bodies of its slide: the second
    // slide's title and body, from the title's top to the body's bottom.
    RECT entry;
    ASSERT_TRUE(o.editor.EntryRect(2, entry));
    EXPECT_EQ(entry.top, LONG(o.text->GetDocumentSite(2)->extentTop));
    EXPECT_EQ(entry.bottom, LONG(o.text->GetDocumentSite(3)->extentBottom + 0.5f));
    RECT body;
    ASSERT_TRUE(o.editor.EntryRect(3, body));
    EXPECT_EQ(body.top, entry.top);
    EXPECT_EQ(body.bottom, entry.bottom);
    EXPECT_FALSE(o.editor.EntryRect(4, entry));
    // A body of an entry group of its own with one short line is as high
    // as the least entry.
    o.text->AddOutlineBody(std::make_shared<OeEntry>(20, 7));
    OeFill(*o.text, 4, u"x");
    o.editor.UpdateScrollBar(true);
    ASSERT_TRUE(o.editor.EntryRect(4, entry));
    EXPECT_EQ(entry.bottom - entry.top, CZorTextOutlineEditor::kMinimumEntryHeight);
    o.text->RemoveOutlineBody(4);
    o.editor.UpdateScrollBar(true);
    o.view.current = 3;
    o.editor.ScrollEntryIntoView(3);
    ASSERT_TRUE(o.editor.EntryRect(3, entry));
    // As far down as the content goes.
    EXPECT_EQ(o.editor.Metrics().verticalPosition,
              std::min<int>(entry.bottom, o.editor.Metrics().contentHeight) - 40);
    EXPECT_GT(o.editor.Metrics().verticalPosition, 0);
}

TEST(OutlineEditor, LevelsChangeAcrossEntriesAndReachTheSlides)
{
    OeOutline o;
    // Demote over both paragraphs of an entry: the slide text and the entry
    // shown both change.
    o.Select(1, 0, 1, 6);
    ASSERT_TRUE(o.editor.CanDemote());
    ASSERT_EQ(o.editor.Demote(), 1);
    EXPECT_EQ(OeShow(*o.view.slides[1], 0), u">one|>>two");
    EXPECT_EQ(OeShow(*o.text, 1), u">one|>>two");
    EXPECT_EQ(o.view.touched, (std::vector<int>{0}));
    EXPECT_EQ(o.view.begun, 1);
    EXPECT_EQ(o.view.ended, 1);
    EXPECT_FALSE(o.view.refreshed.empty());

    // A promote over two entries is refused; inside one it goes back up.
    o.Select(1, 0, 3, 2);
    EXPECT_FALSE(o.editor.CanPromote());
    EXPECT_EQ(o.editor.Promote(), 0);
    EXPECT_EQ(OeShow(*o.view.slides[1], 0), u">one|>>two");
    o.Select(1, 0, 1, 6);
    ASSERT_EQ(o.editor.Promote(), 1);
    EXPECT_EQ(OeShow(*o.view.slides[1], 0), u"one|>two");

    // No paragraph goes deeper than level 8.
    o.editor.Selection().Clear();
    o.editor.SetCaretPosition(TextPosition(3, 8), o.editor.CaretHolder(), true);
    for (int i = 0; i < 7; ++i)
        o.editor.Demote();
    EXPECT_EQ(OeShow(*o.view.slides[3], 0), u"three|>>>>>>>>four");
    EXPECT_FALSE(o.editor.CanDemote());
    EXPECT_EQ(o.editor.Demote(), 0);

    // A title alone is not demoted; demoted with the entry before it, it
    // joins that entry at its new level.
    o.editor.SetCaretPosition(TextPosition(2, 1), o.editor.CaretHolder(), true);
    EXPECT_FALSE(o.editor.CanDemote());
    o.Select(1, 0, 2, 2);
    ASSERT_EQ(o.editor.Demote(), 1);
    EXPECT_EQ(OeShow(*o.view.slides[1], 0), u">one|>>two|>Build");
    EXPECT_EQ(OeShow(*o.text, 1), u">one|>>two|>Build");
    EXPECT_EQ(o.view.removed, (std::vector<int>{2}));
}

TEST(OutlineEditor, APromotedTopParagraphStartsAnEntryAndTheCaretBlinksWithTheFocus)
{
    OeOutline o;
    o.window.focus = true;
    // "one" is at level 0 of a body entry: it leaves for an entry of its own.
    o.editor.SetCaretPosition(TextPosition(1, 1), o.editor.CaretHolder(), true);
    ASSERT_EQ(o.editor.Promote(), 1);
    ASSERT_EQ(o.text->GetDocumentCount(), 5);
    EXPECT_EQ(OeShow(*o.view.slides[4], 0), u"one");
    EXPECT_EQ(OeShow(*o.view.slides[1], 0), u">two");
    EXPECT_EQ(OeShow(*o.text, 4), u"one");
    EXPECT_EQ(OeShow(*o.text, 1), u">two");
    EXPECT_EQ(o.editor.CaretHolder()->position, TextPosition(4, 0));
    ASSERT_EQ(o.window.timers.size(), 1u);
    EXPECT_EQ(o.window.timers[0], std::make_pair(UINT_PTR(1234), 500u));
    EXPECT_EQ(o.editor.blinkTimer, UINT_PTR(1234));

    // Without the focus the timer stops and is not started again.
    o.window.focus = false;
    o.editor.SetCaretPosition(TextPosition(1, 1), o.editor.CaretHolder(), true);
    ASSERT_EQ(o.editor.Demote(), 1);
    EXPECT_EQ(o.window.stopped, (std::vector<UINT_PTR>{1234}));
    EXPECT_EQ(o.window.timers.size(), 1u);
    EXPECT_EQ(o.editor.blinkTimer, UINT_PTR(0));
}

TEST(OutlineEditor, StaleEntriesAreRebuiltFromTheirSlides)
{
    OeOutline o;
    OeFill(*o.view.slides[2], 0, u"Built");
    o.text->GetDocument(2)->SetStale(1);
    CZorTextOutlineEditor::EntryRefresh refresh;
    refresh.entryId = 12;
    o.editor.RefreshEntry(refresh);
    EXPECT_EQ(OeShow(*o.text, 2), u"BuildBuilt");
    EXPECT_FALSE(o.text->GetDocument(2)->IsStale());
    EXPECT_FALSE(o.window.invalidated.empty());
    EXPECT_EQ(o.editor.BodyOfEntry(13), 3);
    EXPECT_EQ(o.editor.BodyOfEntry(99), -1);

    // Typing into an entry through the outline editor changes its body.
    o.editor.SetCaretPosition(TextPosition(0, 4), o.editor.CaretHolder(), true);
    ASSERT_EQ(InsertTextAtCaret(o.editor, u"s"), 1);
    EXPECT_EQ(OeShow(*o.text, 0), u"Plans");
}

struct OeListener final : IZorOutlineEditorListener
{
    void EntryChanged(IZorOutlineEntry*, int) override {}
    void FormatChanged(int flag, int a, int b, int c) override { formats.push_back({flag, a, b, c}); }
    std::vector<std::vector<int>> formats;
};

TEST(OutlineEditor, FormatChangesReachTheOutline)
{
    OeOutline o;
    OeListener listener;
    o.editor.SetOutlineListener(&listener);
    o.editor.NotifyFormatChange(true, TextFormatChange{});
    o.editor.NotifyFormatChange(false, TextFormatChange{});
    EXPECT_EQ(listener.formats, (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(OutlineEditor, CaretsAndClicksStandInTheirOwnEntries)
{
    // The third entry's body stands below the first two: a caret in it is
    // measured there, and a click there lands in it.
    OeOutline o;
    o.editor.UpdateScrollBar(true);
    const CZorTextDocumentSite& third = *o.text->GetDocumentSite(2);
    ASSERT_GT(third.extentTop, 20.0f);
    CZorTextCaret& caret = *o.editor.CaretHolder();
    o.editor.PlaceCaret(o.editor.CaretHolder(), TextPosition(2, 1));
    EXPECT_NEAR(double(caret.y), double(third.extentTop), 1.0);

    const CZorTextCharBox& u = third.ParagraphSiteAt(0)->CharBoxAt(2);
    const LONG uAt = LONG(u.left + u.alignmentOffset) + o.editor.EntryIndent() + 1;
    o.editor.CaretFromPoint(POINT{uAt, LONG(third.extentTop + 2)});
    EXPECT_EQ(caret.position, TextPosition(2, 2));
    const CZorTextDocumentSite& fourth = *o.text->GetDocumentSite(3);
    o.editor.CaretFromPoint(POINT{LONG(o.editor.EntryIndent() + 1), LONG(fourth.extentTop + 2)});
    EXPECT_EQ(caret.position, TextPosition(3, 0));
    // Below every entry: the last paragraph of the last one.
    o.editor.CaretFromPoint(POINT{LONG(o.editor.EntryIndent() + 1), 1000});
    EXPECT_EQ(caret.position.body, 3);
    EXPECT_EQ(caret.position.offset, 6);
}

TEST(OutlineEditor, RangesAreMeasuredInTheirOwnEntries)
{
    OeOutline o;
    o.editor.UpdateScrollBar(true);
    const CZorTextDocumentSite& third = *o.text->GetDocumentSite(2);
    const CZorTextDocumentSite& fourth = *o.text->GetDocumentSite(3);
    const CZorTextParagraphSite& build = *third.ParagraphSiteAt(0);
    RECT r;
    ASSERT_EQ(o.editor.RangeRect(TextPosition(2, 1), TextPosition(2, 3), r, false, false), 1);
    EXPECT_GE(r.top, LONG(third.extentTop));
    EXPECT_LE(r.bottom, LONG(std::ceil(fourth.extentTop)));
    EXPECT_EQ(r.left, LONG(build.CharBoxAt(1).left + build.CharBoxAt(1).alignmentOffset));
    EXPECT_EQ(r.right, LONG(std::ceil(build.CharBoxAt(3).left + build.CharBoxAt(3).alignmentOffset)));
    // An offset past the first entry's end: the second paragraph of the
    // last entry, below that entry's first line.
    ASSERT_EQ(o.editor.RangeRect(TextPosition(3, 7), TextPosition(3, 8), r, false, false), 1);
    EXPECT_GT(r.top, LONG(fourth.extentTop));
}

} // namespace

namespace {

// A painter that records the runs, pictures and strings it draws, with the
// origin and zoom it was given.
struct OeDrawing final : FixedMetricsPainter
{
    struct Run
    {
        std::u16string text;
        float x, y;
        bool bold;
    };
    struct Picture
    {
        RECT rect;
        float originX;
        int zoom;
    };
    struct String
    {
        std::u16string text;
        int x, y;
    };
    std::unique_ptr<Qel::Gdiplus::Brush> brush;
    float origin[2] = {0, 0};
    int zoom = 100;
    std::vector<Run> runs;
    std::vector<Picture> pictures;
    std::vector<String> strings;
    std::vector<RECT> inverted;

    void SetBrush(Qel::Gdiplus::Brush* b) override { brush.reset(b); }
    void SetOriginF(float x, float y) override
    {
        origin[0] = x;
        origin[1] = y;
    }
    void SetZoom(int percent) override { zoom = percent; }
    int GetZoom() override { return zoom; }
    void DrawRun(const CQelStringW& run, int start, int count, const TextPointF* positions) override
    {
        runs.push_back({std::u16string(run.GetString() + start, size_t(count)), positions[0].x + origin[0],
                        positions[0].y + origin[1], font.GetInt(ZorFontKey::Bold) > 0});
    }
    int DrawImage(Qel::Gdiplus::Image* const*, const RECT* rect, int) override
    {
        pictures.push_back({*rect, origin[0], zoom});
        return 0;
    }
    int DrawString(int x, int y, const CQelStringW& text) override
    {
        strings.push_back({std::u16string(text.GetString(), size_t(text.GetLength())), x, y});
        return 1;
    }
    int InvertRectangle(const RECT* rect) override
    {
        inverted.push_back(*rect);
        return 0;
    }
};

struct OeShapeEngine
{
    OeShapeEngine()
    {
        Qel::Shape::ShapeEngine::Instance()->Initialize(Qel::Memory::SharePtr<Qel::Shape::FormsLoader>(),
                                                        914400.0f, CQelStringW(), nullptr);
    }
    ~OeShapeEngine() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
};

// Where the layout put a character of a body's first paragraph (before the
// drawing's indentation and zoom).
float OeLaidOutX(const CZorTextObject& text, int body, int index)
{
    const CZorTextCharBox& box = text.GetDocumentSite(body)->ParagraphSiteAt(0)->CharBoxAt(index);
    return box.left + box.alignmentOffset;
}

// The outline laid out and drawn for its view at the zoom.
void OeDraw(OeOutline& o, OeDrawing& drawing, int zoom, const CZorTextSelection* selection = nullptr)
{
    o.text->GetDrawAttribute()->zoomX = zoom;
    o.text->GetDrawAttribute()->zoomY = zoom;
    FixedMetricsPainter layout;
    CZorTextFormater::Instance()->Format(o.text.get(), &layout, 0, 1, 0);
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = Qel::Shape::GetDefaultTheme();
    TextDrawColours colours;
    colours.theme = theme.Get();
    DrawTextObject(*o.text, *CZorTextDrawer::Instance(), drawing, selection, colours, 0, 0, nullptr,
                   TextSingleColour(), &o.view);
}

TEST(OutlineDrawing, EntriesStandRightOfTheirNumbersAndSymbolsTitlesBold)
{
    const auto locale = UsEnglish();
    OeShapeEngine engine;
    OeOutline o;
    o.view.indent = 30;
    o.text->GetDrawAttribute()->numberFont = RunFont(12);
    OeDrawing drawing;
    OeDraw(o, drawing, 100);
    ASSERT_FALSE(drawing.runs.empty());
    // Every entry right of the indentation; only the titles bold.
    std::vector<std::u16string> bold, plain;
    for (const OeDrawing::Run& run : drawing.runs) {
        EXPECT_GE(run.x, 30.0f) << std::string(run.text.begin(), run.text.end());
        (run.bold ? bold : plain).push_back(run.text);
    }
    EXPECT_EQ(bold, (std::vector<std::u16string>{u"Plan", u"Build"}));
    EXPECT_EQ(drawing.runs.front().x, 30.0f + OeLaidOutX(*o.text, 0, 0));
    // Each title has its slide's symbol at the indentation and its number
    // at the left of the margin.
    ASSERT_EQ(drawing.pictures.size(), 2u);
    EXPECT_EQ(drawing.pictures[0].originX, 30.0f);
    EXPECT_EQ(drawing.pictures[0].rect.left, 0);
    EXPECT_EQ(drawing.pictures[0].rect.right, 16);
    EXPECT_EQ(drawing.pictures[0].rect.bottom - drawing.pictures[0].rect.top, 12);
    EXPECT_GT(drawing.pictures[1].rect.top, drawing.pictures[0].rect.top);
    ASSERT_EQ(drawing.strings.size(), 2u);
    EXPECT_EQ(drawing.strings[0].text, u"1");
    EXPECT_EQ(drawing.strings[1].text, u"2");
    EXPECT_EQ(drawing.strings[0].x, 1);
    // The number is centred on the symbol (its 20-pixel line in the
    // number font of 12 points).
    const int middle = (drawing.pictures[0].rect.top + drawing.pictures[0].rect.bottom) / 2;
    EXPECT_NEAR(drawing.strings[0].y + 10, middle, 1);
    EXPECT_EQ(o.view.symbolsAsked, (std::vector<std::pair<WORD, bool>>{{0, false}, {1, false}}));

    // Numbered from the view's base; a slide with its title selected asks
    // for the selected symbol.
    o.view.base = 5;
    o.view.symbolsAsked.clear();
    OeDrawing again;
    CZorTextSelection selection;
    selection.SetStart(ZorSelectionKind::Text, TextPosition(2, 0));
    selection.SetEnd(ZorSelectionKind::Text, TextPosition(2, 3));
    OeDraw(o, again, 100, &selection);
    ASSERT_EQ(again.strings.size(), 2u);
    EXPECT_EQ(again.strings[1].text, u"6");
    EXPECT_EQ(o.view.symbolsAsked, (std::vector<std::pair<WORD, bool>>{{0, false}, {1, true}}));
    // The selection is inverted right of the indentation.
    ASSERT_EQ(again.inverted.size(), 1u);
    EXPECT_EQ(again.inverted[0].left, 30 + LONG(OeLaidOutX(*o.text, 2, 0)));
    EXPECT_EQ(again.inverted[0].right, 30 + LONG(OeLaidOutX(*o.text, 2, 0)) + 3 * 8);
}

TEST(OutlineDrawing, TheOutlineZoomScalesEntriesAndTheirCaretButNotTheIndentation)
{
    const auto locale = UsEnglish();
    OeShapeEngine engine;
    OeOutline o;
    o.view.indent = 30;
    OeDrawing normal, doubled;
    OeDraw(o, normal, 100);
    OeDraw(o, doubled, 200);
    ASSERT_EQ(normal.runs.size(), doubled.runs.size());
    for (size_t i = 0; i < normal.runs.size(); ++i) {
        EXPECT_FLOAT_EQ(doubled.runs[i].x - 30, 2 * (normal.runs[i].x - 30)) << i;
        EXPECT_NEAR(doubled.runs[i].y, 2 * normal.runs[i].y, 1) << i;
    }
    // The symbol at the zoom, the number at 100.
    ASSERT_EQ(doubled.pictures.size(), 2u);
    EXPECT_EQ(doubled.pictures[0].zoom, 200);

    // The caret: right of the indentation, two letters of 8 pixels at 200 %;
    // a click there finds the same place again.
    o.editor.outlineIndent = 30;
    o.editor.SetCaretPosition(TextPosition(0, 2), o.editor.CaretHolder(), true);
    o.editor.CaretHolder()->Invalidate();
    o.editor.RuzuCaret(true);
    const LONG caretX = 30 + 2 * LONG(OeLaidOutX(*o.text, 0, 2));
    EXPECT_EQ(o.editor.CaretHolder()->x, caretX);
    o.editor.SetCaretPosition(TextPosition(0, 0), o.editor.CaretHolder(), true);
    o.editor.CaretFromPoint(POINT{caretX + 1, o.editor.CaretHolder()->y + 2});
    EXPECT_EQ(o.editor.CaretHolder()->position, TextPosition(0, 2));
}

} // namespace
