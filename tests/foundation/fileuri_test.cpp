/*
 * Checks the conversion between file URIs and local paths in both directions, and the percent
 * decoding by itself. An empty path is how a refused URI is reported. The directions are not full
 * inverses: a path on another host can be written as a URI but is not read back.
 */
#include "foundation/file/fileuri.h"

#include <gtest/gtest.h>

TEST(FileUri, UrisBecomeLocalPaths)
{
    // The query and fragment are cut before the escapes are decoded: "%23" ends up as '#' inside
    // the name, while a plain '?' ends the path. A drive letter switches the result to
    // backslashes.
    const struct
    {
        std::u16string_view uri;
        std::u16string_view path;
    } cases[] = {
        {u"file:///C:/My%20Docs/%22a%22%23.pptx", u"C:\\My Docs\\\"a\"#.pptx"},
        {u"FILE://localhost/home/u/caf%C3%A9%25.png", u"/home/u/café%.png"},
        {u"file:///home/u/a.png?query#part", u"/home/u/a.png"},
        {u"file:/tmp/x", u"/tmp/x"},
        {u"file:///c|/dir/x", u"c:\\dir\\x"},
        // Another host, a broken escape, an escaped NUL, another scheme: none.
        {u"file://server/share/a.pptx", u""},
        {u"file:///a%2", u""},
        {u"file:///a%zz", u""},
        {u"file:///a%00b", u""},
        {u"http://example.com/a.png", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUriToPath(c.uri), c.path) << std::string(c.uri.begin(), c.uri.end());
}

TEST(FileUri, PathsBecomeUrisAndBack)
{
    const struct
    {
        std::u16string_view path;
        std::u16string_view uri;
    } cases[] = {
        {u"C:\\My Docs\\50% of \"it\".pptx", u"file:///C:/My%20Docs/50%25%20of%20%22it%22.pptx"},
        {u"/home/u/café #1.pptx", u"file:///home/u/caf%C3%A9%20%231.pptx"},
        {u"\\\\server\\share\\a b.pptx", u"file://server/share/a%20b.pptx"},
        {u"docs\\a b.pptx", u"docs/a%20b.pptx"},
    };
    for (const auto& c : cases) {
        const std::u16string uri = PathToFileUri(c.path);
        EXPECT_EQ(uri, c.uri) << std::string(c.path.begin(), c.path.end());
        // Only drive paths and rooted paths return. The server URI names another host, and the
        // relative path gets no scheme.
        if (c.path[0] == u'C' || c.path[0] == u'/') {
            EXPECT_EQ(FileUriToPath(uri), c.path);
        }
    }
    std::u16string decoded;
    EXPECT_TRUE(PercentDecode(u"docs/a%20b.pptx", decoded));
    EXPECT_EQ(decoded, u"docs/a b.pptx");
    // A lone '%' fails, and the output keeps its former text.
    EXPECT_FALSE(PercentDecode(u"100%", decoded));
    EXPECT_EQ(decoded, u"docs/a b.pptx");
}
