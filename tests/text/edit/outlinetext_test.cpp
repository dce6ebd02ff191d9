// Outline text holds one body per outline entry. The changers edit each body
// a range reaches under its entry's id, tell the outline editor's listener
// which entries changed (a stale entry's slide text takes the change too),
// and deletions that run from one slide's entry into another's bring the
// text behind the deletion back into the first. The text's whole-paragraph
// and paragraph-range flags widen font and paragraph changes made through
// the editor.
#include "text/edit/textchanger.h"
#include "text/edit/textformatchanger.h"

#include "tests/text/layout/layoutfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// An entry of the outline view: its id, its slide and the slide text.
struct Entry final : IZorOutlineEntry
{
    Entry(int entryId, int entryGroup, Qel::Shape::Contents* text = nullptr)
        : id(entryId), group(entryGroup), holder(text)
    {}
    int GetEntryId() const override { return id; }
    int GetEntryGroup() const override { return group; }
    Qel::Shape::Contents* GetHolderContents() override { return holder; }

    int id;
    int group;
    Qel::Shape::Contents* holder;
};

// Fills an empty body: paragraphs separated by '|', 12 points.
void FillBody(CZorTextObject& text, int body, const std::u16string& units)
{
    const CZorTextFont font = RunFont(12);
    CZorTextString& string = *text.GetString(body);
    CZorTextDocument& document = *text.GetDocument(body);
    int paragraph = 0;
    for (const char16_t c : units) {
        const int at = string.Length() - 1;
        if (c == u'|') {
            document.SplitParagraph(paragraph++, at, nullptr, false);
            continue;
        }
        string.InsertText(at, &c, 1, font, CZorTextBrush(), 0);
        document.AdjustLength(paragraph, 1);
    }
    for (int i = 0; i < string.Length(); ++i)
        string.At(i).SetRunFormat(font, CZorTextBrush());
}

std::u16string BodyText(const CZorTextObject& text, int body)
{
    std::u16string out;
    const CZorTextString& string = *text.GetString(body);
    for (int i = 0; i + 1 < string.Length(); ++i) {
        const WCHAR c = string.At(i).GetCode();
        out += c == ZorParagraphMark ? u'|' : char16_t(c);
    }
    return out;
}

// The sizes of a body's characters (its final mark left out), one letter
// each: 'a' for 12 points, 'b' for 13 ...
// The body's paragraphs as its string holds them, '|' between them: each
// paragraph's characters from its start to its mark.
std::u16string BodyParagraphs(const CZorTextObject& text, int body)
{
    std::u16string out;
    const CZorTextString& string = *text.GetString(body);
    const CZorTextDocument& document = *text.GetDocument(body);
    for (int i = 0; i < document.ParagraphCount(); ++i) {
        const CZorTextParagraph& paragraph = *document.ParagraphAt(i);
        if (i) out += u'|';
        for (DWORD k = paragraph.GetStart(); k < paragraph.GetStart() + paragraph.GetLength(); ++k)
            out += int(k) < string.Length() ? char16_t(string.At(int(k)).GetCode()) : u'?';
    }
    return out;
}

std::string Sizes(const CZorTextObject& text, int body)
{
    std::string out;
    const CZorTextString& string = *text.GetString(body);
    for (int i = 0; i + 1 < string.Length(); ++i)
        out += char('a' + int(string.At(i).GetRunFormat().GetFont().GetSize()) - 12);
    return out;
}

struct EntryLog final : IZorOutlineEditorListener
{
    void EntryChanged(IZorOutlineEntry* entry, int wholeBody) override
    {
        changes.emplace_back(entry ? entry->GetEntryId() : -1, wholeBody);
    }
    std::vector<std::pair<int, int>> changes;
};

struct HostIds final : IZorTextChangeListener
{
    void ParagraphChanged(int hostId, int) override { ids.push_back(hostId); }
    std::vector<int> ids;
};

// An outline text of two slides: slide 0 has entries 10 ("Plan") and 11
// ("one|two"), slide 1 entries 20 ("Build") and 21 ("three|four").
struct EntryOutline
{
    // lastBody: the text of entry 21.
    explicit EntryOutline(const char16_t* lastBody = u"three|four")
    {
        const std::pair<int, int> entries[] = {{10, 0}, {11, 0}, {20, 1}, {21, 1}};
        const char16_t* texts[] = {u"Plan", u"one|two", u"Build", lastBody};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(text->AddOutlineBody(std::make_shared<Entry>(entries[i].first, entries[i].second,
                                                                   i == 1 ? slideText.get() : nullptr)),
                      i);
            FillBody(*text, i, texts[i]);
        }
        FillBody(*slideText, 0, u"one|two");
    }

    FakeHost host;
    std::unique_ptr<CZorTextObject> text = CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    // The slide text entry 11 shows.
    FakeHost slideHost;
    std::unique_ptr<CZorTextObject> slideText =
        CZorTextObject::Create(nullptr, &slideHost, nullptr, 1, FaceTableKey());
};

TextRange Range(int startBody, int start, int endBody, int end)
{
    return TextRange{TextPosition(WORD(startBody), WORD(start)), TextPosition(WORD(endBody), WORD(end)), 0};
}

TEST(OutlineText, BodiesOfTheEntries)
{
    EntryOutline o;
    EXPECT_TRUE(o.text->IsOutlineText());
    EXPECT_EQ(o.text->GetDocumentCount(), 4);
    EXPECT_EQ(o.text->GetLayoutKind(), 1);
    EXPECT_EQ(BodyText(*o.text, 3), u"three|four");
    EXPECT_EQ(o.text->GetString(4), nullptr);
    EXPECT_EQ(o.text->GetOutlineEntry(2)->GetEntryId(), 20);
    // A copy has bodies of its own.
    const std::unique_ptr<CZorTextObject> copy = o.text->CloneText();
    FillBody(*copy, 1, u"x");
    EXPECT_EQ(BodyText(*o.text, 1), u"one|two");
    EXPECT_EQ(BodyText(*copy, 1), u"one|twox");

    // Changes of the whole text are for ordinary text only; the text of a
    // slide (made with the slide's page type) is ordinary text.
    CZorTextFontIncreaseChanger grow;
    grow.sizeStep = 1;
    grow.relayoutSuppressed = 1;
    EXPECT_EQ(grow.ApplyToAll(o.text.get()), 0);
    EXPECT_EQ(Sizes(*o.text, 0), "aaaa");
    EXPECT_FALSE(o.slideText->IsOutlineText());
    EXPECT_EQ(grow.ApplyToAll(o.slideText.get()), 1);
    EXPECT_EQ(Sizes(*o.slideText, 0), "bbbbbbb");
}

// A range over several bodies: each body its part, under its entry's id.
TEST(OutlineText, ChangesReachEveryBodyOfTheRange)
{
    EntryOutline o;
    CZorTextFontIncreaseChanger grow;
    grow.sizeStep = 1;
    HostIds hosts;
    ASSERT_EQ(grow.ApplyToRange(o.text.get(), Range(0, 2, 2, 3), &hosts), 1);
    EXPECT_EQ(Sizes(*o.text, 0), "aabb");
    EXPECT_EQ(Sizes(*o.text, 1), "bbbbbbb");
    EXPECT_EQ(Sizes(*o.text, 2), "bbbaa");
    EXPECT_EQ(Sizes(*o.text, 3), "aaaaaaaaaa");

    // A body whose entry is missing ends the change.
    auto broken = CZorTextObject::Create(nullptr, &o.host, nullptr, 0, FaceTableKey());
    broken->AddOutlineBody(nullptr);
    FillBody(*broken, 0, u"ab");
    EXPECT_EQ(grow.ApplyToRange(broken.get(), Range(0, 0, 0, 1)), 0);
}

// Through an outline editor: its listener hears each entry the selection
// reaches, with the whole-body flag of a size step for an entry changed
// whole; a stale entry's slide text takes the change as well.
TEST(OutlineText, TheOutlineEditorHearsOfTheEntries)
{
    EntryOutline o;
    CZorTextOutlineEditor editor;
    EntryLog log;
    editor.SetOutlineListener(&log);
    editor.SetTextObject(o.text.get());
    editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), true);
    editor.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    editor.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(1, 3));
    o.text->GetDocument(1)->SetStale(1);

    CZorTextFontIncreaseChanger grow(o.text.get());
    grow.sizeStep = 2;
    ASSERT_EQ(grow.ApplyToSelection(editor), 1);
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, int>>{{10, 1}, {11, 0}}));
    EXPECT_EQ(grow.GetLinkedOutlineEditor(), nullptr);
    EXPECT_EQ(Sizes(*o.text, 0), "cccc");
    EXPECT_EQ(Sizes(*o.text, 1), "cccaaaa");
    EXPECT_EQ(Sizes(*o.slideText, 0), "ccccccc"); // the stale entry's slide text, whole

    // A plain editor has no outline listener: nothing is told.
    log.changes.clear();
    CZorTextEditor plain;
    plain.SetTextObject(o.text.get());
    plain.SetCaretPosition(TextPosition(0, 0), plain.CaretHolder(), true);
    plain.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 0));
    plain.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 2));
    ASSERT_EQ(grow.ApplyToSelection(plain), 1);
    EXPECT_TRUE(log.changes.empty());
}

// Deleting inside one slide's entries cuts each body; from one slide's
// entry into another's, the text behind the end comes back to the start
// (the end slide's bodies are left to the caller).
TEST(OutlineText, DeletionsOverEntries)
{
    {
        EntryOutline o;
        HostIds hosts;
        CZorTextDeleteChanger erase;
        ASSERT_EQ(erase.ApplyToRange(o.text.get(), Range(1, 1, 1, 2), &hosts), 1);
        EXPECT_EQ(BodyText(*o.text, 1), u"oe|two");
        EXPECT_EQ(hosts.ids, std::vector<int>{11});
        ASSERT_EQ(erase.ApplyToRange(o.text.get(), Range(0, 2, 1, 1)), 1);
        EXPECT_EQ(BodyText(*o.text, 0), u"Pl");
        EXPECT_EQ(BodyText(*o.text, 1), u"e|two");
    }
    {
        EntryOutline o;
        CZorTextDeleteChanger erase;
        ASSERT_EQ(erase.ApplyToRange(o.text.get(), Range(1, 2, 3, 2)), 1);
        EXPECT_EQ(BodyText(*o.text, 0), u"Plan");
        EXPECT_EQ(BodyText(*o.text, 1), u"onree|four");
        EXPECT_EQ(o.text->GetDocument(1)->ParagraphCount(), 2);
        EXPECT_EQ(BodyText(*o.text, 2), u"Build");
        EXPECT_EQ(BodyText(*o.text, 3), u"three|four");
    }
    {
        // From the start slide's first body: the end body's first piece
        // joins it, the rest goes to the slide's last body.
        EntryOutline o;
        CZorTextDeleteChanger erase;
        ASSERT_EQ(erase.ApplyToRange(o.text.get(), Range(0, 1, 3, 5)), 1);
        EXPECT_EQ(BodyText(*o.text, 0), u"P");
        EXPECT_EQ(BodyText(*o.text, 1), u"four");
    }
    {
        // The end slide's later body comes back whole, each of its
        // paragraphs its own, into the emptied last body of the start slide.
        EntryOutline o(u"three|four|five|six");
        CZorTextDeleteChanger erase;
        ASSERT_EQ(erase.ApplyToRange(o.text.get(), Range(0, 1, 2, 2)), 1);
        EXPECT_EQ(BodyParagraphs(*o.text, 0), u"Pild");
        EXPECT_EQ(BodyParagraphs(*o.text, 1), u"three|four|five|six");
    }
}

// The whole-paragraph flag of a document takes a font change made at the
// caret to the caret's whole paragraph. The paragraph-range flag of a text
// widens alignment to whole paragraphs, or to the whole body of a text that
// does not wrap its words; without it alignment at the caret stays there.
TEST(OutlineText, WholeParagraphAndParagraphRangeFlags)
{
    LaidOutText t;
    t.Set(u"ab|cd|ef");
    t.Format(400);
    CZorTextEditor editor;
    editor.SetTextObject(t.text.get());
    editor.SetCaretPosition(TextPosition(0, 4), editor.CaretHolder(), true);
    CZorTextFontChanger font(t.text.get());
    font.SetSize(20);
    ASSERT_EQ(font.ApplyToSelection(editor), 1);
    EXPECT_EQ(t.text->GetString()->At(3).GetRunFormat().GetFont().GetSize(), 12.0f); // typing font only
    t.text->GetDocument()->SetWholeParagraphFormat(1);
    ASSERT_EQ(font.ApplyToSelection(editor), 1);
    for (const int i : {0, 1, 3, 4, 6, 7}) // the letters
        EXPECT_EQ(t.text->GetString()->At(i).GetRunFormat().GetFont().GetSize(),
                  i == 3 || i == 4 ? 20.0f : 12.0f)
            << i;

    struct Case
    {
        const char* what;
        int flag;
        int wrap;
        const char* centred; // one letter a paragraph
    };
    const Case cases[] = {
        {"no flag: the caret's paragraph", 0, 0, "-c-"},
        {"flag, words wrap: the selection's paragraphs", 1, 1, "cc-"},
        {"flag, no wrapping: the whole body", 1, 0, "ccc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LaidOutText p;
        p.Set(u"ab|cd|ef");
        p.Body(ZorBodyKey::WordWrap, c.wrap);
        p.Format(400);
        p.text->SetParagraphRangeFlag(c.flag);
        CZorTextEditor e;
        e.SetTextObject(p.text.get());
        e.SetCaretPosition(TextPosition(0, 4), e.CaretHolder(), true);
        if (c.flag && c.wrap) {
            e.Selection().SetStart(ZorSelectionKind::Text, TextPosition(0, 1));
            e.Selection().SetEnd(ZorSelectionKind::Text, TextPosition(0, 4));
        }
        CZorTextParagraphChanger centre(p.text.get());
        centre.SetAlignment(ZorAlignCentre);
        ASSERT_EQ(centre.ApplyToSelection(e), 1);
        std::string got;
        for (int i = 0; i < 3; ++i)
            got += p.Data(i).GetAlignment() == ZorAlignCentre ? 'c' : '-';
        EXPECT_EQ(got, c.centred);
    }
}

} // namespace
