/*
 * Checks option texts of the form "key:value;key:value", the hashing of a modify password, and the
 * holder of a compound file. Option texts are edited in place in a buffer of fixed size, so the
 * tests probe exact lengths and what stays after a failure. The hash function is a replaceable
 * hook shared by the process, and the holder reports its failures through the error state, which
 * each failed attempt overwrites.
 */
#include "foundation/file/compoundfile.h"
#include "foundation/file/filteroption.h"
#include "foundation/string/qelstring.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The buffer starts as "unchanged", so a caller can tell a key with an empty value from a key that
// was not found and left the buffer alone.
std::u16string option(const WCHAR* key, const WCHAR* text, bool* found)
{
    WCHAR value[kFilterOptionSize] = u"unchanged";
    *found = GetFilterOption(value, key, text) != FALSE;
    return value;
}

} // namespace

TEST(FilterOption, KeysMatchExactly)
{
    struct Case
    {
        const WCHAR* key;
        const WCHAR* text;
        bool found;
        const WCHAR* value;
    } cases[] = {
        {u"pw", u"clipboard;pw:secret;x:1", true, u"secret"},
        {u"pw", u"pwd:other;pw:", true, u""},     // "pwd" is another key; "pw:" has no value
        {u"pw", u"pwx:abc", false, u"unchanged"}, // a longer key never matches
        {u"clip", u"clipboard", false, u"unchanged"},
        {u"clipboard", u"clipboard", true, u""}, // a bare key
        {u"x", u";;x:1;x:2", true, u"1"},        // the first token counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QelUtf16ToUtf8(c.text));
        bool found = false;
        EXPECT_EQ(option(c.key, c.text, &found), c.value);
        EXPECT_EQ(found, c.found);
    }
    // Starts as true, so the check proves that the null text set it to false.
    bool found = true;
    option(u"pw", nullptr, &found);
    EXPECT_FALSE(found);
    // A text longer than the working buffer is cut at 259 units.
    std::u16string longText(255, u'a');
    // 255 letters, the ';' and "pw:" make exactly 259 units, so the cut falls right before the
    // value.
    longText += u";pw:secret";
    EXPECT_EQ(option(u"pw", longText.c_str(), &found), u"");
    EXPECT_TRUE(found); // "pw" survives the cut, "secret" does not
}

TEST(FilterOption, PasswordTokens)
{
    WCHAR text[kFilterOptionSize];
    // sizeof includes the terminating NUL, which the in-place edits rely on to find the end.
    std::memcpy(text, u"a:1;pw:old;pwd:keep;b", sizeof(u"a:1;pw:old;pwd:keep;b"));
    // The old token is removed and the new one goes to the end, so the order of tokens can change.
    // "pwd" stays because it is a different key.
    ASSERT_TRUE(SetPasswordOption(u"new", text));
    EXPECT_EQ(std::u16string(text), u"a:1;pwd:keep;b;pw:new");
    ASSERT_TRUE(RemovePasswordOption(text));
    EXPECT_EQ(std::u16string(text), u"a:1;pwd:keep;b");

    std::memcpy(text, u"pw:only", sizeof(u"pw:only"));
    // Removing the sole token leaves no stray ';', and the next token is then added without a
    // leading one.
    ASSERT_TRUE(RemovePasswordOption(text));
    EXPECT_EQ(std::u16string(text), u"");
    ASSERT_TRUE(SetPasswordOption(u"p", text));
    EXPECT_EQ(std::u16string(text), u"pw:p");

    // Too long a password leaves the text as it was; a token that does not
    // fit is not appended.
    const std::u16string tooLong(257, u'x');
    EXPECT_FALSE(SetPasswordOption(tooLong.c_str(), text));
    EXPECT_EQ(std::u16string(text), u"pw:p");
    const std::u16string filler(250, u'f');
    std::memcpy(text, filler.c_str(), (filler.size() + 1) * sizeof(WCHAR));
    // 250 units, the ';', "pw:" and six digits again make 260, one too many. The text must stay
    // whole and not end in half a token.
    EXPECT_FALSE(SetPasswordOption(u"123456", text));
    EXPECT_EQ(std::u16string(text), filler);
    EXPECT_FALSE(RemovePasswordOption(nullptr));
}

TEST(FilterOption, ModifyPasswordHash)
{
    CQelStringW hash(u"h"), salt(u"s");
    const std::u16string longest(255, u'p'), tooLong(256, u'p');
    SetModifyVerifier(nullptr);
    // Result 1 means that no verifier is set.
    EXPECT_EQ(HashModifyPassword(u"pass", hash, salt), 1);
    SetModifyVerifier([](CQelStringW& h, const WCHAR* password, CQelStringW& s) {
        h = password;
        s = u"salt";
    });
    EXPECT_EQ(HashModifyPassword(nullptr, hash, salt), 2);
    EXPECT_EQ(HashModifyPassword(u"", hash, salt), 2);
    EXPECT_EQ(HashModifyPassword(tooLong.c_str(), hash, salt), 3);
    EXPECT_TRUE(hash.IsEqual(u"h")); // untouched on failure
    // 255 units is the longest password accepted; 256 gave result 3 above, and null or empty text
    // gave 2.
    EXPECT_EQ(HashModifyPassword(longest.c_str(), hash, salt), 0);
    EXPECT_EQ(hash.GetLength(), 255);
    EXPECT_TRUE(salt.IsEqual(u"salt"));
    // The hook outlives this test, so it is cleared for the tests that follow.
    SetModifyVerifier(nullptr);
}

TEST(CompoundFileHolder, OpensCreatesAndRecordsFailures)
{
    const std::u16string path = QelUtf8ToUtf16(QelCreateTempFolder("cf") + "/doc.bin");
    const DWORD mode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
    CQelCompoundFile first;
    ASSERT_TRUE(first.Create(mode, path.c_str()));
    ASSERT_NE(first.GetStorage(), nullptr);

    CQelCompoundFile second;
    // Clears the error state, so the code read below can come only from this attempt.
    QelSetError(0);
    EXPECT_FALSE(second.Create(mode, path.c_str())); // held by the first
    // The same conflict is reported differently: Create gives the Win32 sharing error wrapped as
    // an HRESULT, Open the storage error. Code that tests for a file in use has to know both.
    EXPECT_EQ(QelGetError(), DWORD(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)));
    EXPECT_EQ(QelGetErrorPath(), path); // the file error names the file
    EXPECT_FALSE(second.Open(path.c_str()));
    EXPECT_EQ(QelGetError(), DWORD(STG_E_SHAREVIOLATION));
    EXPECT_TRUE(QelGetErrorPath().empty()); // an error without a path
    EXPECT_EQ(second.GetStorage(), nullptr);

    first.Close();
    EXPECT_EQ(first.GetStorage(), nullptr);
    EXPECT_TRUE(second.Open(path.c_str()));
    // A holder can be used again after Close; the failed Open sets a new error code.
    EXPECT_FALSE(first.Open(u"/nonexistent/doc.bin"));
    EXPECT_EQ(QelGetError(), DWORD(STG_E_FILENOTFOUND));
}
