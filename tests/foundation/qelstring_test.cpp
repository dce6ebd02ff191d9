/*
 * Checks the wide and narrow string classes: how blocks are shared, grown and copied before a
 * change, then searching, replacing, formatting, resource loading and conversions. Many checks
 * compare buffer pointers, capacities or the reference count as well as text, because two strings
 * can read alike while one has made a needless copy. The order inside a test matters, since later
 * steps reuse the block left by earlier ones.
 */
#include "foundation/string/qelstring.h"

#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>
#include <wctype.h>

namespace {
// Built from the stored length and not up to the first 0, so a wrong length or an embedded 0 shows
// up in a comparison.
std::u16string str(const CQelStringW& s)
{
    return std::u16string(s.GetString(), s.GetLength());
}
LONG stringRefs(const CQelStringW& s)
{
    return s.GetData()->nRefs;
}
} // namespace

TEST(QelStringW, EmptyBlockSharingAndCapacityRule)
{
    CQelStringW empty;
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetAllocLength(), 0);
    // The block of an empty string carries the mark -2 in place of a number of holders, and its
    // capacity is 0.
    EXPECT_EQ(stringRefs(empty), -2);

    CQelStringW a(u"hello");
    CQelStringW b;
    b = a;
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(stringRefs(a), 2);
    // The block has two holders here, so the append must move b to a block of its own; a keeps the
    // old one and its count falls back to 1.
    b += u'!';
    EXPECT_EQ(str(a), u"hello");
    EXPECT_EQ(str(b), u"hello!");
    EXPECT_EQ(stringRefs(a), 1);

    // n = 1..6 -> capacity 7, 7..14 -> 15, 15..22 -> 23.
    for (auto [n, cap] : {std::pair{1, 7}, {6, 7}, {7, 15}, {14, 15}, {15, 23}, {22, 23}}) {
        // The capacity is n + 2 rounded up to a multiple of 8, less 1: 6 gives 8 and so 7, while 7
        // gives 9, then 16, and so 15. It therefore exceeds n by at least one.
        CQelStringW s;
        ASSERT_TRUE(s.AllocBuffer(n));
        EXPECT_EQ(s.GetAllocLength(), cap) << n;
    }

    CQelStringW g(u"abcdef");
    const WCHAR* before = g.GetString();
    g += u'g';
    EXPECT_EQ(g.GetString(), before); // in place, capacity 7
    // Seven units and two more make nine, which no longer fit in 7, so the block grows to the next
    // step.
    g += u"hi";
    EXPECT_EQ(g.GetAllocLength(), 15);
    EXPECT_EQ(str(g), u"abcdefghi");

    // Assigning an empty string keeps a private block, emptied.
    const WCHAR* block = g.GetString();
    g = empty;
    EXPECT_EQ(g.GetString(), block);
    EXPECT_EQ(g.GetLength(), 0);
    EXPECT_EQ(g.GetAllocLength(), 15);

    // Self-append and appending a piece of itself.
    CQelStringW s(u"ab");
    // Source and target are one block, so the length to append has to be fixed before the text
    // grows.
    s += s;
    EXPECT_EQ(str(s), u"abab");
    // The source points into the block being assigned, which must not be freed or overwritten
    // before the overlapping units are moved.
    s = s.GetString() + 1;
    EXPECT_EQ(str(s), u"bab");
}

TEST(QelStringW, PiecesAndSearch)
{
    CQelStringW abc(u"abc");
    EXPECT_TRUE(abc.Mid(5, 1).IsEmpty());
    EXPECT_EQ(abc.Mid(0, 10).GetString(), abc.GetString()); // shares the whole block
    EXPECT_EQ(str(abc.Mid(1)), u"bc");
    // A negative start counts as 0 and does not shorten the count: two units from -3 are still
    // "ab".
    EXPECT_EQ(str(abc.Mid(-3, 2)), u"ab");
    EXPECT_EQ(str(abc.Left(2)), u"ab");
    EXPECT_EQ(str(abc.Right(2)), u"bc");
    EXPECT_EQ(abc.Right(7).GetString(), abc.GetString());
    EXPECT_TRUE(abc.Left(-1).IsEmpty());

    const WCHAR withZero[] = {u'a', 0, u'b'};
    CQelStringW z(withZero, 3);
    EXPECT_EQ(z.GetLength(), 3);
    EXPECT_EQ(z.Mid(0, 2).GetLength(), 1); // an embedded 0 ends a copied piece

    EXPECT_EQ(abc.Find(u"bc"), 1);
    EXPECT_EQ(abc.Find(u"x"), -1);
    EXPECT_EQ(abc.Find(u""), 0);
    EXPECT_EQ(abc.Compare(u"abd"), -1);
    EXPECT_EQ(abc.Compare(u"ab"), 1);
    // As a signed 16-bit value 0xFFFF would be -1 and sort before 'a'.
    EXPECT_EQ(CQelStringW(u"\xFFFF").Compare(u"a"), 1); // unsigned units
    EXPECT_TRUE(abc.IsEqual(u"abc"));
    EXPECT_FALSE(abc.IsEqual(u"abcd"));
}

TEST(QelStringW, ReplaceAndInPlaceChanges)
{
    struct Case
    {
        const char16_t *text, *what, *with, *result;
    };
    // Matches are taken from left to right without overlap: in "aaa" the first two units become b
    // and the last a stays, giving "ba". The rows cover a longer, an empty, a shorter and an
    // equally long replacement.
    const Case cases[] = {
        {u"abab", u"ab", u"xyz", u"xyzxyz"},
        {u"abcabc", u"abc", u"", u""},
        {u"aaa", u"aa", u"b", u"ba"},
        {u"xaxbx", u"x", u"--", u"--a--b--"},
        {u"hello world", u"o", u"0", u"hell0 w0rld"},
    };
    for (const Case& c : cases) {
        CQelStringW s(c.text);
        s.Replace(c.what, c.with);
        // The label takes three units from the text, so a row with a text shorter than two units
        // would be read past its closing 0.
        EXPECT_EQ(str(s), c.result) << std::string(c.text, c.text + 3);
    }

    CQelStringW shared(u"abc");
    CQelStringW copy = shared;
    copy.Replace(u"q", u"z");
    EXPECT_EQ(copy.GetString(), shared.GetString()); // no occurrence: block untouched
    copy.Replace(u"", u"z");                         // empty search text ends, unchanged
    EXPECT_EQ(str(copy), u"abc");

    CQelStringW self(u"abcabc");
    // Both halves must be found, so the search text has to stay readable until the last match,
    // although it lies in the text being replaced.
    self.Replace(self.GetString() + 3, u"X"); // search text inside the block itself
    EXPECT_EQ(str(self), u"XX");

    CQelStringW t(u"  \t mixed Case \n ");
    // A second holder makes the trims below work on a copy; t2 must keep its white space.
    CQelStringW t2 = t;
    t.TrimLeft();
    t.TrimRight();
    EXPECT_EQ(str(t), u"mixed Case");
    EXPECT_EQ(str(t2), u"  \t mixed Case \n ");
    t.MakeLower();
    EXPECT_EQ(str(t), u"mixed case");
    CQelStringW u(u"\x00C9T\x00C9");
    u.MakeLower();
    EXPECT_EQ(str(u), u"\x00E9t\x00E9");
    CQelStringW dots(u"a...");
    dots.TrimRight(u'.');
    EXPECT_EQ(str(dots), u"a");
    // Replacing a unit by itself counts as no change, even though the unit occurs.
    EXPECT_EQ(dots.ReplaceChar(u'a', u'a'), 0);
    CQelStringW r(u"a-b-c");
    EXPECT_EQ(r.ReplaceChar(u'-', u'+'), 2);
    EXPECT_EQ(str(r), u"a+b+c");

    // The buffer may be written directly until ReleaseBuffer, which without a length takes the
    // text up to the first 0, here one unit.
    WCHAR* buf = r.GetBuffer(20);
    ASSERT_NE(buf, nullptr);
    buf[1] = 0;
    r.ReleaseBuffer();
    EXPECT_EQ(str(r), u"a");
}

TEST(QelStringW, Format)
{
    struct Case
    {
        const char16_t* expected;
        CQelStringW actual;
    };
    // The arguments are taken by value, so string literals arrive as pointers, as a variadic call
    // needs them.
    auto fmt = [](const char16_t* f, auto... args) {
        CQelStringW s;
        EXPECT_TRUE(s.Format(f, args...));
        return s;
    };
    // The sign counts towards a zero-padded width: -42 in "%05d" is "-0042". A precision cuts a
    // text before the width pads it, so "%10.3s" gives seven spaces and "abc". In a wide format %s
    // takes wide text and %S narrow text.
    const Case cases[] = {
        {u"3 of ten", fmt(u"%d of %s", 3, u"ten")},
        {u"       abc", fmt(u"%10.3s", u"abcdef")},
        {u"-0042|42   |+7| 7", fmt(u"%05d|%-5d|%+d|% d", -42, 42, 7, 7)},
        {u"ff|0XFF|0377|0x1f", fmt(u"%x|%#X|%#o|%#x", 255, 255, 255, 31)},
        {u"4294967295|-1", fmt(u"%u|%i", -1, -1)},
        {u"9000000000|-9000000000", fmt(u"%lld|%I64d", 9000000000LL, -9000000000LL)},
        {u"3.14|1.500000e+00|0.0001|1E+20", fmt(u"%.2f|%e|%g|%G", 3.14159, 1.5, 0.0001, 1e20)},
        {u"  2.5|-inf", fmt(u"%5.1f|%f", 2.5, -1.0 / 0.0)},
        {u"wide narrow both", fmt(u"%s %S %hs", u"wide", "narrow", "both")},
        {u"x|\x20AC|(null)", fmt(u"%c|%lc|%s", u'x', 0x20AC, static_cast<const char16_t*>(nullptr))},
        {u"[  ab]|[ab  ]", fmt(u"[%*s]|[%-*s]", 4, u"ab", 4, u"ab")},
        {u"100%", fmt(u"%d%%", 100)},
        {u"00000000000000FF", fmt(u"%p", reinterpret_cast<void*>(0xFF))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(c.actual), c.expected);

    // Output longer than the estimate (a float is estimated at 128 units).
    CQelStringW big;
    // 1e300 has 301 digits before the point, so with the point and 200 decimals the output is 502
    // units.
    ASSERT_TRUE(big.Format(u"%.200f", 1e300));
    EXPECT_GT(big.GetLength(), 300 + 200);
    EXPECT_GE(big.GetAllocLength(), big.GetLength());

    int written = 1234;
    CQelStringW n;
    EXPECT_TRUE(n.Format(u"ab%n", &written));
    EXPECT_EQ(written, 1234);         // %n never writes
    EXPECT_TRUE(n.Format(u"tail %")); // a lone '%' ends the format
    EXPECT_EQ(str(n), u"tail ");
}

TEST(QelStringW, ResourcesAndUnicodeNotation)
{
    HMODULE mod = QelGetProgramInstance();
    const std::u16string longText(1500, u'x');
    const QelStringResource table[] = {
        {4001, u"A/u0042/U0043"}, {4002, u"/u00zz"}, {4003, longText.c_str()}, {4004, u"%d items"}};
    QelRegisterStringResources(mod, table, 4);

    CQelStringW s;
    // Each six-unit escape, with u or U, becomes one unit, so the 13 stored units shrink to 3; the
    // raw load below keeps all 13.
    EXPECT_EQ(s.LoadString(mod, 4001), 3);
    EXPECT_EQ(str(s), u"ABC");
    EXPECT_EQ(s.LoadRawString(mod, 4001), 13);
    EXPECT_EQ(str(s), u"A/u0042/U0043");
    s.LoadString(mod, 4002);
    EXPECT_EQ(str(s), u"/u00zz");

    s = u"kept";
    EXPECT_EQ(s.LoadRawString(mod, 9999), 0); // no such block: unchanged
    EXPECT_EQ(str(s), u"kept");

    // The short form cuts the text at 1023 units and still reports success, whereas LoadString
    // returns all 1500.
    EXPECT_TRUE(s.LoadShortString(mod, 4003));
    EXPECT_EQ(s.GetLength(), 1023);
    EXPECT_EQ(s.LoadString(mod, 4003), 1500);

    WCHAR buf[8];
    EXPECT_EQ(LoadResourceString(mod, 4001, buf, 0), 0);
    EXPECT_EQ(LoadResourceString(mod, 4001, buf, 1), 0);
    EXPECT_EQ(buf[0], 0);
    // The cut comes before the expansion: seven units are "A/u0042", which expand to "AB",
    // although the whole expanded text would have fitted.
    EXPECT_EQ(LoadResourceString(mod, 4001, buf, 8), 2); // 7 units copied, then expanded
    EXPECT_EQ(std::u16string(buf), u"AB");

    EXPECT_TRUE(s.FormatResource(mod, 4004, 5));
    EXPECT_EQ(str(s), u"5 items");
    QelUnregisterStringResources(mod);

    WCHAR notation[260];
    EXPECT_EQ(FormatUnicodeNotation(u"AB", notation), 10);
    EXPECT_EQ(std::u16string(notation), u"U+00410042");
    WCHAR units[8];
    EXPECT_EQ(ParseUnicodeNotation(notation, units), 2);
    EXPECT_EQ(std::u16string(units), u"AB");
    EXPECT_EQ(ParseUnicodeNotation(u"U+41", units), 0);
    // At four digits a unit plus "U+", 65 units would need 262 places and the array has 260; 64
    // units need 258 and the closing 0.
    const std::u16string tooLong(65, u'a');
    EXPECT_EQ(FormatUnicodeNotation(tooLong.c_str(), notation), 0);
    EXPECT_EQ(notation[0], 0);
    EXPECT_EQ(HexDigitValue(u'F'), 15);
    // An invalid digit gives the same value as '0', so a caller has to check for digits
    // separately.
    EXPECT_EQ(HexDigitValue(u'g'), 0);
}

TEST(QelStringW, GuidAndNarrowConversions)
{
    const GUID g = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(str(CQelStringW::FromGuid(g)), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    // The byte E9 alone is not valid UTF-8; it is converted as a single-byte character.
    EXPECT_EQ(str(CQelStringW::FromNarrow("ab\xE9")), u"ab\x00E9");
    EXPECT_TRUE(CQelStringW::FromNarrow(nullptr).IsEmpty());
    EXPECT_EQ(str(CQelStringW(u"a") + u"b" + CQelStringW(u"c") + u'd'), u"abcd");
}

TEST(QelStringW, CopiesAcrossThreads)
{
    // The threads only copy the string and never change it. Together they take and drop 80000
    // holds, so an update of the count that is not atomic could lose one and leave a value other
    // than 1.
    CQelStringW shared(u"shared text");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i) {
                CQelStringW copy = shared;
                CQelStringW again(copy);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(stringRefs(shared), 1);
}

TEST(QelStringA, NarrowRules)
{
    CQelStringA a("kept");
    // The single '=' is intended: assigning null yields a false result and keeps the old text.
    EXPECT_FALSE(a = static_cast<const char*>(nullptr));
    EXPECT_STREQ(a.GetString(), "kept");

    for (int n : {1, 5, 9, 30}) {
        CQelStringA s;
        ASSERT_TRUE(s.AllocBuffer(n));
        EXPECT_EQ(s.GetAllocLength(), n); // blocks are sized exactly
    }
    CQelStringA e;
    EXPECT_EQ(e.GetData()->nRefs, -2);

    CQelStringA r("abab");
    r.Replace("ab", "xyz");
    EXPECT_STREQ(r.GetString(), "xyzxyz");
    CQelStringA n;
    // The copy stops at the embedded 0 although five units are asked for, unlike the wide
    // constructor with a length, which keeps it.
    EXPECT_TRUE(n.AssignN(5, "ab\0cd"));
    EXPECT_EQ(n.GetLength(), 2);

    CQelStringA f;
    ASSERT_TRUE(f.Format("%s|%S|%5.2f", "narrow", u"wide", 1.0));
    EXPECT_STREQ(f.GetString(), "narrow|wide| 1.00");
    CQelStringA t(" \tpad ");
    t.TrimLeft();
    t.TrimRight();
    EXPECT_STREQ(t.GetString(), "pad");
    EXPECT_STREQ((CQelStringA("a") + "b").GetString(), "ab");
    EXPECT_STREQ(CQelStringA("abc").Mid(1, 1).GetString(), "b");
}

// White space is what the UTF-8 locale's character classes call space, for
// every character of the basic plane (surrogates never are).
TEST(QelStringW, WideSpaceIsTheUtf8LocalesSpaceClass)
{
    // A separate locale object leaves the program's own locale unchanged for the other tests.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale";
    int differing = 0;
    // The counter is wider than 16 bits, because a WCHAR would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        const bool space = (c < 0xD800 || c > 0xDFFF) && iswspace_l(wint_t(c), utf8) != 0;
        differing += QelIsWideSpace(WCHAR(c)) == space ? 0 : 1;
    }
    freelocale(utf8);
    EXPECT_EQ(differing, 0);
    CQelStringW t(u"\x3000\x2003 a\x00A0\x2028");
    t.TrimLeft();
    t.TrimRight();
    EXPECT_EQ(t.GetLength(), 2); // the no-break space stays
}
