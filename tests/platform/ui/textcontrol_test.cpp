#include "platform/ui/textcontrol.h"

#include "platform/win/clipboard.h"
#include "platform/win/oleclipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TextControlTest {

struct Sink final : IQelTextControlSink
{
    void OnTextCommit() override {}
    void OnTextEdited() override { ++edits; }
    int edits = 0;
};

// Types the text one character after the other, as the widget reports it.
void TypeEach(CQelTextControl& control, const std::u16string& typed)
{
    std::u16string text = control.GetText();
    for (char16_t c : typed) {
        text += c;
        control.Type(text);
    }
}

std::u16string ClipboardText()
{
    if (!OpenClipboard(nullptr)) return u"(not open)";
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const char16_t*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::u16string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 2 * text.size() + 2);
    std::memcpy(GlobalLock(block), text.c_str(), 2 * text.size() + 2);
    GlobalUnlock(block);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    ASSERT_TRUE(CloseClipboard());
}

// Each undo takes one step back: a run of typed characters up to the next
// space or line break is one step; a deletion or a replacement is one.
TEST(TextControl, UndoTakesTheUsersStepsBackAndRedoMakesThemAgain)
{
    struct Case
    {
        const char* name;
        std::u16string typed;  // typed one character after the other
        std::u16string edited; // then the whole text changed by the user ("": not)
        std::u16string after;  // then typed again
        std::vector<std::u16string> undone;
    };
    const Case cases[] = {
        {"one word", u"abc", u"", u"", {u""}},
        {"two words", u"abc def", u"", u"", {u"abc ", u""}},
        {"a line break ends a run", u"ab\ncd", u"", u"", {u"ab\n", u""}},
        {"a replacement is its own step", u"abc", u"xyz", u"", {u"abc", u""}},
        {"typing after a deletion is a new step", u"abc", u"ab", u"x", {u"ab", u"abc", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        CQelTextControl control(QelTextControlKind::Multiline, &sink);
        TypeEach(control, c.typed);
        if (!c.edited.empty()) control.Type(c.edited);
        TypeEach(control, c.after);
        const std::u16string last = control.GetText();
        for (const std::u16string& expected : c.undone) {
            ASSERT_TRUE(control.Undo());
            EXPECT_EQ(control.GetText(), expected);
        }
        EXPECT_FALSE(control.Undo());
        // Redo walks the same steps forward again.
        while (control.Redo()) {}
        EXPECT_EQ(control.GetText(), last);
    }
}

TEST(TextControl, HistoryStartsAfreshAndAnEditDropsWhatRedoKept)
{
    Sink sink;
    CQelTextControl control(QelTextControlKind::Multiline, &sink);
    TypeEach(control, u"one two");
    ASSERT_TRUE(control.Undo());
    EXPECT_TRUE(control.CanRedo());
    // The sink hears of the text brought back (the balloon's copy follows).
    const int edits = sink.edits;
    ASSERT_TRUE(control.Redo());
    EXPECT_EQ(sink.edits, edits + 1);
    ASSERT_TRUE(control.Undo());
    TypeEach(control, u"x");
    EXPECT_FALSE(control.CanRedo());
    EXPECT_EQ(control.GetText(), u"one x");

    // The program's text is no step of the user's.
    control.SetText(u"set");
    EXPECT_FALSE(control.CanUndo());
    EXPECT_FALSE(control.CanRedo());

    // A read-only control takes nothing back.
    TypeEach(control, u"!");
    control.SetReadOnly(true);
    EXPECT_FALSE(control.Undo());
    EXPECT_EQ(control.GetText(), u"set!");
}

TEST(TextControl, CutCopyAndPasteGoThroughTheClipboard)
{
    Sink sink;
    CQelTextControl control(QelTextControlKind::Multiline, &sink);
    TypeEach(control, u"hello world");
    control.SetSel(6, 11);
    control.Copy();
    EXPECT_EQ(ClipboardText(), u"world");
    EXPECT_EQ(control.GetText(), u"hello world");

    control.SetSel(0, 6);
    control.Cut();
    EXPECT_EQ(ClipboardText(), u"hello ");
    EXPECT_EQ(control.GetText(), u"world");

    // The pasted text takes the selection's place, the caret behind it.
    SetClipboardText(u"big ");
    control.SetSel(0, 0);
    control.Paste();
    EXPECT_EQ(control.GetText(), u"big world");
    int start = -1, end = -1;
    control.GetSel(&start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
    // Each is one step of the history.
    ASSERT_TRUE(control.Undo());
    EXPECT_EQ(control.GetText(), u"world");
    ASSERT_TRUE(control.Undo());
    EXPECT_EQ(control.GetText(), u"hello world");

    // Nothing selected: nothing is cut or copied; read-only: nothing pasted.
    SetClipboardText(u"kept");
    control.SetSel(3, 3);
    control.Cut();
    EXPECT_EQ(ClipboardText(), u"kept");
    EXPECT_EQ(control.GetText(), u"hello world");
    control.SetReadOnly(true);
    control.Paste();
    EXPECT_EQ(control.GetText(), u"hello world");
}

} // namespace TextControlTest
