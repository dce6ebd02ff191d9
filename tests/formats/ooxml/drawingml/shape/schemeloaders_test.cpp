// The scheme galleries' files: a folder's colour and font schemes with the
// built-in one first, saving under a unique and safe file name, new names,
// the format scheme of a theme package, and the loaders the editor gets at
// start-up.
#include "formats/ooxml/drawingml/shape/schemeloaders.h"

#include "app/startup/engines.h"
#include "platform/base/convert.h"
#include "shape/editor/editorengine.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "tests/formats/packagefixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace FormatsTest;
namespace OOXml = Qel::Shape::OOXml;

namespace {

const char* const kA = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a loader can open it on the next line.
void SchemeLoadersWrite(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives all twelve colour slots the same value, so two schemes made here differ in their name
// alone and the tests tell them apart by it. The name goes into the attribute unescaped: keep
// quotes, ampersands and angle brackets out of it.
std::string ColorSchemeXml(const std::string& name)
{
    std::string xml = std::string("<a:clrScheme ") + kA + " name=\"" + name + "\">";
    for (const char* slot : {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                             "accent5", "accent6", "hlink", "folHlink"})
        xml += std::string("<a:") + slot + "><a:srgbClr val=\"123456\"/></a:" + slot + ">";
    return xml + "</a:clrScheme>";
}

CQelStringW SchemeLoadersWide(const std::string& text)
{
    return CQelStringW(QelUtf8ToUtf16(text).c_str());
}

std::string SchemeLoadersUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

} // namespace

TEST(SchemeLoaders, FolderListsTheBuiltInSchemeFirst)
{
    TempDir dir;
    const std::string folder = dir.File("colors");
    std::filesystem::create_directory(folder);
    SchemeLoadersWrite(folder + "/b.xml", ColorSchemeXml("Blue"));
    SchemeLoadersWrite(folder + "/a.xml", ColorSchemeXml("Quilor Office"));
    SchemeLoadersWrite(folder + "/c.xml", ColorSchemeXml("Red"));
    // The next two files must not be counted: this one ends inside its start tag, and notes.txt
    // holds a good scheme under another extension. Five files therefore give three entries.
    SchemeLoadersWrite(folder + "/broken.xml", "<a:clrScheme");
    SchemeLoadersWrite(folder + "/notes.txt", ColorSchemeXml("Skipped"));

    OOXml::OOXmlColorSchemesLoader loader;
    loader.Load(SchemeLoadersWide(folder));
    // Stops the test on a wrong count, since the lines below dereference the first entry's scheme.
    ASSERT_EQ(loader.GetCount(), 3);
    EXPECT_EQ(SchemeLoadersUtf8(loader.GetAt(0).scheme->GetName()), "Quilor Office");
    EXPECT_EQ(std::filesystem::path(SchemeLoadersUtf8(loader.GetAt(0).path)).filename(), "a.xml");
    // An index past the end, 5 in a list of 3, gives an entry with a null scheme and an empty
    // path.
    EXPECT_EQ(loader.GetAt(5).scheme.Get(), nullptr);
    EXPECT_TRUE(loader.GetAt(5).path.IsEmpty());

    // Font scheme folders read the same way.
    const std::string fonts = dir.File("fonts");
    std::filesystem::create_directory(fonts);
    SchemeLoadersWrite(fonts + "/f.xml",
                       std::string("<a:fontScheme ") + kA +
                           " name=\"Serif\"><a:majorFont><a:latin typeface=\"Georgia\"/><a:ea typeface=\"\"/>"
                           "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Georgia\"/>"
                           "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>");
    OOXml::OOXmlFontSchemesLoader fontLoader;
    fontLoader.Load(SchemeLoadersWide(fonts));
    ASSERT_EQ(fontLoader.GetCount(), 1);
    EXPECT_EQ(SchemeLoadersUtf8(fontLoader.GetAt(0).scheme->GetName()), "Serif");
}

TEST(SchemeLoaders, SavedSchemesGetUniqueSafeNamesInTheirFolder)
{
    TempDir dir;
    const std::string folder = dir.File("schemes");
    std::filesystem::create_directory(folder);
    // With Ocean.xml and Ocean1.xml both taken, the first free file name for a scheme called Ocean
    // is Ocean2.xml. Save must leave the two existing files and pick that one.
    SchemeLoadersWrite(folder + "/Ocean.xml", ColorSchemeXml("Ocean"));
    SchemeLoadersWrite(folder + "/Ocean1.xml", ColorSchemeXml("Ocean"));

    OOXml::OOXmlColorSchemesLoader loader;
    auto scheme = Qel::Shape::ColorScheme::CreateDefault();
    scheme->SetName(SchemeLoadersWide("Ocean"));
    ASSERT_TRUE(loader.Save(*scheme, SchemeLoadersWide(folder)));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Ocean2.xml"));

    // A name that would lead out of the folder stays a file of the folder.
    scheme->SetName(SchemeLoadersWide("../../escaped"));
    ASSERT_TRUE(loader.Save(*scheme, SchemeLoadersWide(folder)));
    EXPECT_FALSE(std::filesystem::exists(dir.File("escaped.xml")));
    // Both slashes have become underscores and the leading dots are gone: "../../escaped" ends up
    // as "_.._escaped". The dots in the middle may stay, because without a separator beside them
    // they no longer name a parent folder.
    EXPECT_TRUE(std::filesystem::exists(folder + "/_.._escaped.xml"));
    // Each pair shows one rule. Separators and other forbidden characters turn into one underscore
    // apiece, spaces and dots are trimmed from both ends, and a name with nothing left after that,
    // such as "..", falls back to "Scheme".
    const std::pair<const char*, const char*> names[] = {
        {"a/b\\c", "a_b_c"}, {"..", "Scheme"}, {"  dots. ", "dots"}, {"x:y*z?", "x_y_z_"}};
    for (const auto& [name, file] : names)
        EXPECT_EQ(SchemeLoadersUtf8(OOXml::SchemeFileName(SchemeLoadersWide(name))), file) << name;

    // Read back: the saved schemes are in the list.
    loader.Load(SchemeLoadersWide(folder));
    // Four files are in the folder by now: the two written at the start, Ocean2 and the renamed
    // one.
    EXPECT_EQ(loader.GetCount(), 4);

    // New names always carry a counter.
    OOXml::OOXmlFontSchemesLoader fonts;
    const std::string empty = dir.File("empty");
    std::filesystem::create_directory(empty);
    // The counter starts at 1 even though nothing in the folder is in the way. The two loaders
    // write it differently: the font loader appends it directly, the colour loader puts a space
    // before it.
    EXPECT_EQ(SchemeLoadersUtf8(fonts.GetNewName(SchemeLoadersWide(empty), SchemeLoadersWide("Custom"))),
              "Custom1");
    EXPECT_EQ(SchemeLoadersUtf8(loader.GetNewName(SchemeLoadersWide(empty), SchemeLoadersWide("Custom"))),
              "Custom 1");
    // The file carries the taken name both as its file name and as the scheme name inside, so the
    // next free counter is 2.
    SchemeLoadersWrite(empty + "/Custom 1.xml", ColorSchemeXml("Custom 1"));
    EXPECT_EQ(SchemeLoadersUtf8(loader.GetNewName(SchemeLoadersWide(empty), SchemeLoadersWide("Custom"))),
              "Custom 2");
}

TEST(SchemeLoaders, FormatSchemeOfAThemePackage)
{
    TempDir dir;
    const std::string path = dir.File("theme.thmx");
    std::vector<Entry> entries = ThemePackage();
    // The smallest format scheme used here has one entry in each of its four lists: fills, lines,
    // effects and background fills. The phClr colour is a placeholder for the colour of whatever
    // refers to the style.
    AddPart(entries, "theme/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
            std::string(kXmlDecl) + "<a:theme " + kA +
                " name=\"T\"><a:themeElements><a:fmtScheme name=\"Plain\"><a:fillStyleLst><a:solidFill>"
                "<a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\"/>"
                "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle>"
                "</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>");
    // The write has to succeed before the loader is judged, or a null result would say nothing
    // about the loader.
    ASSERT_TRUE(OOXMLTest::WriteZip(path, entries));
    // The theme without a format scheme gives none.
    const std::string bare = dir.File("bare.thmx");
    ASSERT_TRUE(OOXMLTest::WriteZip(bare, ThemePackage()));
    // One loader serves all three calls. The nulls that follow the successful load show that an
    // earlier scheme is not handed out again when a package has none or the file does not exist.
    OOXml::OOXmlFormatSchemeLoader loader;
    EXPECT_NE(loader.Load(SchemeLoadersWide(path)), nullptr);
    EXPECT_EQ(loader.Load(SchemeLoadersWide(bare)), nullptr);
    EXPECT_EQ(loader.Load(SchemeLoadersWide(dir.File("missing.thmx"))), nullptr);
}

TEST(SchemeLoaders, StartUpGivesTheEditorItsGalleryLoaders)
{
    // Has to run before the loaders are fetched, since the test expects the editor engine's single
    // instance to hold them afterwards.
    StartShapeEngines();
    const Qel::Shape::GalleryLoaders& loaders = Qel::Shape::EditorEngine::Instance()->GetGalleryLoaders();
    // All four loaders are checked for null before the colour one is dereferenced below.
    ASSERT_NE(loaders.formatScheme.Get(), nullptr);
    ASSERT_NE(loaders.fontSchemes.Get(), nullptr);
    ASSERT_NE(loaders.forms.Get(), nullptr);
    ASSERT_NE(loaders.colorSchemes.Get(), nullptr);
    TempDir dir;
    // Goes straight into the fresh temporary folder, so the count of 1 below means this file and
    // nothing else. The folder has no built-in scheme, and the list is then simply the file's own.
    SchemeLoadersWrite(dir.File("blue.xml"), ColorSchemeXml("Blue"));
    loaders.colorSchemes->Load(SchemeLoadersWide(dir.Path()));
    ASSERT_EQ(loaders.colorSchemes->GetCount(), 1);
    EXPECT_EQ(SchemeLoadersUtf8(loaders.colorSchemes->GetAt(0).scheme->GetName()), "Blue");
}
