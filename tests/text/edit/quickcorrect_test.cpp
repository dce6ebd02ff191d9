// The quick correct manager keeps at most 260 keys and 260 characters, and
// finds web and e-mail addresses in typed text.
#include "text/edit/quickcorrect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuickCorrect, KeysAndTextAreBounded)
{
    CQCorrectMan manager;
    for (int i = 0; i < 261; ++i)
        manager.PushKey(0x41 + i % 26);
    EXPECT_EQ(manager.GetKeyCount(), 260);
    EXPECT_EQ(manager.GetKey(259), 0x41 + 259 % 26);
    EXPECT_FALSE(manager.GetShift(0));

    const std::u16string long_(300, u'x');
    manager.AppendText(u"ab");
    manager.AppendText(long_.c_str());
    WCHAR out[400];
    EXPECT_EQ(manager.GetText(out, 400), 260);
    EXPECT_EQ(std::u16string(out).substr(0, 3), u"abx");
    EXPECT_EQ(manager.GetText(out, 4), 3);
    EXPECT_EQ(std::u16string(out), u"abx");

    // Replay cannot drive the input method here: nothing is stored.
    out[0] = u'z';
    EXPECT_EQ(manager.Replay(nullptr, out, 400), 0);
    EXPECT_EQ(out[0], 0);

    manager.Reset();
    EXPECT_EQ(manager.GetKeyCount(), 0);
    EXPECT_EQ(manager.GetText(out, 400), 0);
    EXPECT_EQ(manager.Replay(nullptr, out, 400), 0);
    // No optional library: the forwards answer 0.
    EXPECT_EQ(manager.Forward2(1, 2), 0);
    EXPECT_EQ(manager.Forward6(1, 2, 3, 4, 5, 6), 0);
    EXPECT_EQ(&CQCorrectMan::Instance(), &CQCorrectMan::Instance());
}

TEST(QuickCorrect, FindsWebAndMailAddresses)
{
    const struct
    {
        const char16_t* text;
        int result, start, count;
    } cases[] = {
        {u"www.ab.cd", 1, 0, 9},
        {u"WWW.ab.cd", 1, 0, 9},
        {u"www.ab", 0, 0, 0},           // seven characters or fewer
        {u"http://localhost", 0, 0, 0}, // no dot
        {u"see http://a.example/x. ", 1, 4, 18},
        {u"go ｗｗｗ．ａｂ．ｃｄ now", 1, 3, 9},
        {u"www.", 0, 0, 0}, // nothing behind the prefix
        {u"mail kim@one.two.kr today", 2, 5, 14},
        {u"@one.two.kr", 0, 0, 0}, // "@" at the start
        {u"a@b.c.d.e.f", 0, 0, 0}, // four dots
        {u"a@bc", 0, 0, 0},        // no dot
        {u"a@b.c", 0, 0, 0},       // three characters behind "@"
        {u"김철수@mail.kr", 2, 0, 11},
        {u"plain words only", 0, 0, 0},
    };
    CQCorrectMan manager;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(row++);
        const std::u16string text(c.text);
        int start = -1, count = -1;
        const int result = manager.FindAddress(text.c_str(), int(text.size()), start, count);
        EXPECT_EQ(result, c.result);
        if (result && c.result) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(count, c.count);
        }
    }
}

} // namespace
