// The gallery scheme loaders: folders of colour and font schemes read with
// the built-in scheme first, schemes saved under unused names that never
// leave their folder, and the format scheme of a theme package.
#include "formats/ooxml/drawingml/shape/schemeloaders.h"
#include "platform/base/convert.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "tests/formats/packagefixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace FormatsTest;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;

namespace {

const char* const kA = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ColorSchemeXml(const std::string& name)
{
    return std::string("<a:clrScheme ") + kA + " name=\"" + name +
           "\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
           "</a:clrScheme>";
}

std::string FontSchemeXml(const std::string& name)
{
    return std::string("<a:fontScheme ") + kA + " name=\"" + name +
           "\"><a:majorFont><a:latin typeface=\"Serif\"/><a:ea typeface=\"\"/><a:cs "
           "typeface=\"\"/></a:majorFont>"
           "<a:minorFont><a:latin typeface=\"Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
           "</a:fontScheme>";
}

CQelStringW W(const std::string& s)
{
    return CQelStringW(QelUtf8ToUtf16(s).c_str());
}

std::string U8(const CQelStringW& s)
{
    return QelUtf16ToUtf8(std::u16string_view(s.GetString(), s.GetLength()));
}

std::string FileName(const CQelStringW& path)
{
    return std::filesystem::path(U8(path)).filename().string();
}

} // namespace

TEST(SchemeLoaders, AFolderListsTheBuiltInSchemeFirstAndSkipsWhatIsNoScheme)
{
    TempDir dir;
    Write(dir.File("b.xml"), ColorSchemeXml("Blue"));
    Write(dir.File("a.xml"), ColorSchemeXml("Quilor Office"));
    Write(dir.File("c.xml"), ColorSchemeXml("Red"));
    Write(dir.File("d.xml"), FontSchemeXml("Not colours"));
    Write(dir.File("e.xml"), "no xml at all");
    Write(dir.File("f.txt"), ColorSchemeXml("Ignored"));
    OOXmlColorSchemesLoader loader;
    loader.Load(W(dir.Path()));
    ASSERT_EQ(loader.GetCount(), 3);
    EXPECT_EQ(FileName(loader.GetAt(0).path), "a.xml");
    EXPECT_EQ(U8(loader.GetAt(0).scheme->GetName()), "Quilor Office");
    EXPECT_EQ(FileName(loader.GetAt(1).path), "b.xml");
    EXPECT_EQ(FileName(loader.GetAt(2).path), "c.xml");
    EXPECT_EQ(loader.GetAt(1).scheme->GetColors().size(), 2u);
    // Outside the list: an empty entry.
    const UI::SchemeEntry<ColorScheme> outside = loader.GetAt(5);
    EXPECT_TRUE(outside.path.IsEmpty());
    EXPECT_TRUE(outside.scheme.IsEmpty());
    EXPECT_TRUE(loader.GetAt(-1).scheme.IsEmpty());

    // A second load replaces the list; an empty or missing folder empties it.
    TempDir empty;
    loader.Load(W(empty.Path()));
    EXPECT_EQ(loader.GetCount(), 0);
    OOXmlFontSchemesLoader fonts;
    fonts.Load(W(dir.Path()));
    ASSERT_EQ(fonts.GetCount(), 1);
    EXPECT_EQ(FileName(fonts.GetAt(0).path), "d.xml");
}

TEST(SchemeLoaders, SavedSchemesGetUnusedNamesInsideTheirFolder)
{
    TempDir dir;
    const std::string folder = dir.File("gallery");
    std::filesystem::create_directory(folder);
    Write(folder + "/Ocean.xml", FontSchemeXml("Ocean"));
    Write(folder + "/Ocean1.xml", FontSchemeXml("Ocean"));
    OOXmlFontSchemesLoader fonts;
    fonts.Load(W(folder));
    ASSERT_EQ(fonts.GetCount(), 2);
    // Kept alive past the reloads below.
    const Qel::Memory::SharePtr<FontScheme> kept = fonts.GetAt(0).scheme;
    const FontScheme& ocean = *kept;
    ASSERT_TRUE(fonts.Save(ocean, W(folder)));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Ocean2.xml"));

    // Names that would reach other folders, or are no names, stay inside.
    struct Case
    {
        const char* name;
        const char* file;
    };
    for (const Case c : {Case{"../../escape", ".._.._escape.xml"}, Case{"..", "Scheme.xml"},
                         Case{"a/b\\c:d*?", "a_b_c_d__.xml"}, Case{"", "Scheme1.xml"}}) {
        auto scheme = std::make_unique<FontScheme>(ocean);
        scheme->SetName(W(c.name));
        EXPECT_TRUE(fonts.Save(*scheme, W(folder))) << c.name;
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.file)) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("escape.xml")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()).parent_path() / "escape.xml"));
    // What was saved reads back as the same scheme.
    fonts.Load(W(folder));
    EXPECT_EQ(fonts.GetCount(), 7);
    bool found = false;
    for (int i = 0; i < fonts.GetCount(); ++i)
        if (FileName(fonts.GetAt(i).path) == "Ocean2.xml") found = *fonts.GetAt(i).scheme == ocean;
    EXPECT_TRUE(found);
    // A folder that does not exist is not made.
    EXPECT_FALSE(fonts.Save(ocean, W(dir.File("missing"))));

    // New names always carry a number: directly for fonts, after a blank for colours.
    TempDir fresh;
    OOXmlColorSchemesLoader colours;
    EXPECT_EQ(U8(fonts.NewName(W(fresh.Path()), W("Custom"))), "Custom1");
    EXPECT_EQ(U8(colours.NewName(W(fresh.Path()), W("Custom"))), "Custom 1");
    Write(fresh.File("Custom1.xml"), "x");
    Write(fresh.File("Custom 1.xml"), "x");
    EXPECT_EQ(U8(fonts.NewName(W(fresh.Path()), W("Custom"))), "Custom2");
    EXPECT_EQ(U8(colours.NewName(W(fresh.Path()), W("Custom"))), "Custom 2");
}

TEST(SchemeLoaders, TheFormatSchemeOfAThemePackage)
{
    TempDir dir;
    std::vector<Entry> entries = ThemePackage();
    AddPart(entries, "theme/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
            std::string(kXmlDecl) + "<a:theme " + kA +
                " name=\"T\"><a:themeElements><a:fmtScheme name=\"Effects\"><a:fillStyleLst>"
                "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst/>"
                "<a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme></a:themeElements></a:theme>");
    ASSERT_TRUE(OOXMLTest::WriteZip(dir.File("t.thmx"), entries));
    OOXmlFormatSchemeLoader loader;
    const std::unique_ptr<FormatScheme> scheme = loader.Load(W(dir.File("t.thmx")));
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(U8(scheme->GetName()), "Effects");
    EXPECT_EQ(scheme->GetFillStyles().size(), 1u);

    // A theme without a format scheme, or no package: none.
    ASSERT_TRUE(OOXMLTest::WriteZip(dir.File("plain.thmx"), ThemePackage()));
    EXPECT_EQ(loader.Load(W(dir.File("plain.thmx"))), nullptr);
    EXPECT_EQ(loader.Load(W(dir.File("none.thmx"))), nullptr);
}
