/*
 * Checks how a design catalogue is read from UTF-16 text files. A category file maps names to
 * folders under a language section, and each folder's design.ini lists its designs with their file
 * and picture. The tests write such files into a temporary folder, read them through the
 * catalogue, a single design list or the bare line reader, and compare the results as UTF-8.
 */
#include "formats/catalog/designcatalog.h"

#include "platform/base/convert.h"
#include "tests/support/fixturedecks.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string DesignCatalogueUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

// Writes the text as UTF-16LE with a byte order mark.
void DesignCatalogueWrite(const std::string& path, const std::u16string& text)
{
    // Binary mode keeps the line ends exactly as the tests spell them, since CR, LF and CR LF are
    // part of what is checked.
    std::ofstream out(path, std::ios::binary);
    out.put(char(0xFF)).put(char(0xFE));
    // Low byte first: '[' (0x005B) is written as 5B 00. Surrogate halves go out as two separate
    // units, which is already valid UTF-16.
    for (char16_t c : text)
        out.put(char(c & 0xFF)).put(char(c >> 8));
}

CQelStringW DesignCatalogueWide(const std::string& text)
{
    return CQelStringW(QelUtf8ToUtf16(text).c_str());
}

} // namespace

TEST(DesignCatalogueTest, TheLanguagesSectionListsCategoriesWithTheirDesigns)
{
    OOXMLTest::TempDir dir;
    const std::string blue = dir.Path() + "/blue";
    std::filesystem::create_directories(blue);
    // The header in capitals, a bracketed line of another length inside the
    // section, a CR LF line, and the next section's header.
    DesignCatalogueWrite(dir.File("category.ini"), u"[Kor]\nKorean = /nowhere\n[ENU]\r\n Plain = " +
                                                       QelUtf8ToUtf16(blue) +
                                                       u" \n[note]\nno equals\n=x\n"
                                                       u"Empty = " +
                                                       QelUtf8ToUtf16(dir.Path()) +
                                                       u"/none\n"
                                                       u"[Jpn]\nJapanese = /nowhere\n");
    // Names split at commas; one '=' gives no paths; the last line has no line end.
    DesignCatalogueWrite(blue + "/design.ini", u"Blue , Azure = blue.vmtp = blue.png\nGrey = grey.vmtp\n"
                                               u"= skipped\nLast = last.vmtp = last.png");
    // The language "Enu" has to find the header [ENU], so case must not matter.
    DesignCatalogue catalogue(DesignCatalogueWide(dir.File("category.ini")), CQelStringW(u"Enu"));
    // [note] does not end the section but [Jpn] does, and the lines without '=' or without a name
    // add nothing, so Plain and Empty remain. The assertion stops the test before the indexing
    // below could run past the end.
    ASSERT_EQ(catalogue.categories.size(), 2u);
    EXPECT_EQ(DesignCatalogueUtf8(catalogue.categories[0].name), "Plain");
    EXPECT_EQ(DesignCatalogueUtf8(catalogue.categories[1].name), "Empty");
    // The folder "none" was never created: its category stays listed, with no designs.
    EXPECT_TRUE(catalogue.categories[1].list.entries.empty());
    const std::vector<DesignEntry>& designs = catalogue.categories[0].list.entries;
    ASSERT_EQ(designs.size(), 3u);
    EXPECT_EQ(DesignCatalogueUtf8(designs[0].name), "Blue");
    ASSERT_EQ(designs[0].names.size(), 2u);
    EXPECT_EQ(DesignCatalogueUtf8(designs[0].names[1]), "Azure");
    // A category's relative paths are joined to its folder; the read with true further down leaves
    // them bare.
    EXPECT_EQ(DesignCatalogueUtf8(designs[0].designFile), blue + "/blue.vmtp");
    EXPECT_EQ(DesignCatalogueUtf8(designs[0].picture), blue + "/blue.png");
    EXPECT_EQ(DesignCatalogueUtf8(designs[1].name), "Grey");
    EXPECT_TRUE(designs[1].designFile.IsEmpty());
    EXPECT_TRUE(designs[1].picture.IsEmpty());
    EXPECT_EQ(DesignCatalogueUtf8(designs[2].picture), blue + "/last.png");

    // The user's folder keeps its paths as written.
    DesignList own;
    own.Read(DesignCatalogueWide(blue), true);
    ASSERT_EQ(own.entries.size(), 3u);
    EXPECT_EQ(DesignCatalogueUtf8(own.entries[0].designFile), "blue.vmtp");
}

TEST(DesignCatalogueTest, WithoutACategoryFileTheUserAndExtraCategoriesAndTheNoDesignEntryRemain)
{
    DesignCatalogue catalogue(CQelStringW(u"/nowhere/category.ini"), CQelStringW(u"Enu"));
    EXPECT_TRUE(catalogue.categories.empty());
    EXPECT_EQ(DesignCatalogueUtf8(catalogue.userCategory.name), "My Designs");
    EXPECT_EQ(DesignCatalogueUtf8(catalogue.extraCategory.name), "More Designs");
    EXPECT_TRUE(catalogue.extraCategory.list.iniPath.IsEmpty());
    EXPECT_EQ(DesignCatalogueUtf8(catalogue.defaultDesign.name), "No Design");
    EXPECT_TRUE(catalogue.defaultDesign.designFile.IsEmpty());
    // The picture's file name carries the language in lower case, "enu" for "Enu". Only this part
    // is compared, not the folder before it.
    EXPECT_NE(DesignCatalogueUtf8(catalogue.defaultDesign.picture).find("none_design_enu.jpg"),
              std::string::npos);
}

TEST(DesignCatalogueTest, LongLinesAreCutAndCarriageReturnsEndLines)
{
    OOXMLTest::TempDir dir;
    // The 1005 letters split into lines of 1000 and 5, so the excess is carried on rather than
    // lost. A lone CR ends a line, CR LF leaves no empty line between b and c, and the mark before
    // d is dropped.
    DesignCatalogueWrite(dir.File("lines.txt"), std::u16string(1005, u'a') + u"\rb\r\nc\n\uFEFFd");
    std::vector<std::u16string> lines;
    ASSERT_TRUE(ReadDesignCatalogueLines(DesignCatalogueWide(dir.File("lines.txt")), lines));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size(), 1000u);
    EXPECT_EQ(lines[1], u"aaaaa");
    EXPECT_EQ(lines[2], u"b");
    EXPECT_EQ(lines[3], u"c");
    EXPECT_EQ(lines[4], u"d");
    EXPECT_FALSE(ReadDesignCatalogueLines(CQelStringW(u"/nowhere/x"), lines));
}
