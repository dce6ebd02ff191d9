// A new presentation made from the built-in default catalogue: the
// catalogue's parts, the presentation saved as a package that opens again
// (here and, where it is installed, in an office suite's converter) and
// draws the same, and its masters saved as a theme package that opens with
// the same theme; the default notes and handout masters fitted to a
// presentation that has none.
#include "app/startup/engines.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/pages/sizeupdater.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/filter/fallbackmasters.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/drivers/themeexport.h"
#include "formats/ooxml/drivers/themeimport.h"
#include "formats/ooxml/package/basiccatalog.h"
#include "formats/ooxml/package/themeparts.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/optrect.h"
#include "shape/form/forms.h"
#include "shape/render/rendercolor.h"
#include "shape/render/renderimpl.h"
#include "shape/style/colorscheme.h"
#include "shape/style/theme.h"
#include "shape/style/transformation.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"
#include "text/model/textobject.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace FormatsTest;
using Qel::Memory::SharePtr;

namespace {

// Hands the text over with its length, so the conversion takes as many characters as the string
// reports and does not search for a terminator.
std::string DefaultCatalogUtf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(std::u16string_view(text.GetString(), size_t(text.GetLength())));
}

// The program's element readers and writers for a test's lifetime.
class DefaultCatalogReaders
{
public:
    // Both tables are copied in the initialiser list, before StartDeckEngines runs in the body.
    // The copies therefore hold the state from before the test, and that is what the destructor
    // puts back.
    DefaultCatalogReaders() : m_readers(GetPartElementReaders()), m_writers(GetPartElementWriters())
    {
        StartDeckEngines();
    }
    ~DefaultCatalogReaders()
    {
        // The getters return references to tables that outlive the test, so these assignments
        // write through to them. Without them a later test in the same program would start with
        // the tables this one left behind.
        GetPartElementReaders() = m_readers;
        GetPartElementWriters() = m_writers;
    }

private:
    PartElementReaders m_readers;
    PartElementWriters m_writers;
};

// The layouts of a presentation's first master: name and type, and the
// placeholders of each as type/index.
std::string DefaultCatalogLayouts(CZorDocument& document)
{
    // The result is one line of text per layout, so a single string compare checks order, names,
    // types and placeholders together, and a failure prints both lists. "Title Only (10): 0/0 4/10
    // 6/11 5/12" reads as a layout of type 10 with a title and three footer placeholders.
    std::ostringstream out;
    PresentationModel& presentation = *document.GetPresentation();
    // A presentation without masters gives a text that matches no expected list, so the caller's
    // compare fails instead of master 0 being fetched from an empty collection.
    if (presentation.GetMasters().GetCount() == 0) return "no master";
    CZorSlideMaster& master = *presentation.GetMasters().GetAt(0);
    for (UINT l = 0; l < master.GetLayouts().GetCount(); ++l) {
        CZorSlideLayout& layout = *master.GetLayouts().GetAt(l);
        // Layouts opened from a package may still be unread at this point, so each one is loaded
        // before its forms are walked.
        layout.EnsureLoaded();
        out << DefaultCatalogUtf8(layout.GetName()) << " (" << layout.layoutType << "):";
        // Forms are listed in the order the layout holds them, and a shape that is no placeholder
        // is passed over. A changed placeholder order therefore shows as a difference, while an
        // added plain shape does not.
        const Qel::Shape::Forms& forms = layout.GetContent().GetForms();
        for (int i = 0; i < forms.GetCount(); ++i)
            if (CZorPlaceholder* placeholder = AsPlaceholder(forms.GetAt(i).Get()))
                out << " " << placeholder->GetType() << "/" << placeholder->GetIndex();
        out << "\n";
    }
    return out.str();
}

// Draws a page at half scale on the slide size of the document passed in. The page has to belong
// to that document, or the picture gets the proportions of another presentation.
SlidePicture DefaultCatalogPicture(CZorDocument& document, CZorBaseSlide& page)
{
    float width = 0.0f, height = 0.0f;
    document.GetSlideSizeF(width, height);
    return RenderSlideToImage({width, height}, page, 0.5f, {});
}

// How many pixels differ between two pictures (every pixel when the sizes differ).
int DefaultCatalogDifference(const SlidePicture& a, const SlidePicture& b)
{
    const auto* x = a->GetImpl();
    const auto* y = b->GetImpl();
    // Sizes are compared first because the loops below index both pictures by the width and height
    // of the first. The returned 1073741824 is far above the pixel count of the pictures drawn
    // here, so it cannot pass for a small difference.
    if (x->GetWidth() != y->GetWidth() || x->GetHeight() != y->GetHeight()) return 1 << 30;
    int differing = 0;
    // Whole pixel values are compared, including the top byte that lies outside the 24 colour
    // bits, and there is no tolerance: a channel off by one counts as a differing pixel.
    for (int j = 0; j < int(x->GetHeight()); ++j)
        for (int i = 0; i < int(x->GetWidth()); ++i)
            if (ShapeTest::PixelOf(x, i, j) != ShapeTest::PixelOf(y, i, j)) ++differing;
    return differing;
}

// Pixels much darker than the white background: the drawn prompt texts.
int DefaultCatalogDarkPixels(const SlidePicture& picture)
{
    // Counts pixels whose three channels add up to less than 384, a mean below 128. White adds up
    // to 765 and is left out, 0x808080 gives exactly 384 and is left out too, and 0x7F7F7F gives
    // 381 and counts.
    const auto* image = picture->GetImpl();
    int dark = 0;
    for (int j = 0; j < int(image->GetHeight()); ++j)
        for (int i = 0; i < int(image->GetWidth()); ++i) {
            const uint32_t c = ShapeTest::PixelOf(image, i, j);
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) ++dark;
        }
    return dark;
}

// Saves the picture for a person to look at, and only when QEL_FORMATS_PNG_DIR names a folder. The
// save result is not looked at, so it has no bearing on whether a test passes.
void DefaultCatalogKeep(const SlidePicture& picture, const std::string& name)
{
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/" + name).c_str()),
                                       Qel::Shape::kImagePng, 96.0f);
}

// Members are built in the order they are declared and destroyed in reverse. The reader tables are
// thus swapped in after the folder and the engine exist, and put back before either of them goes.
class DefaultCatalogTest : public ::testing::Test
{
protected:
    // A new presentation: the default master, layouts and theme, and one
    // slide on the first layout.
    CZorDocumentPtr NewPresentation()
    {
        // The checks in this helper are EXPECT and not ASSERT, because ASSERT returns without a
        // value and works only in functions returning void. A failure is recorded and the caller
        // still gets its document.
        CZorDocumentPtr document = CreateDocument();
        EXPECT_TRUE(ImportDefaultPresentation(document.get()));
        PresentationModel* presentation = document->GetPresentation();
        // After a failed import there is no master to take a layout from. The document goes back
        // without a slide, the failure being already recorded by the check above.
        if (!presentation || presentation->GetMasters().GetCount() == 0) return document;
        CZorSlideLayout* first = presentation->GetMasters().GetAt(0)->GetLayouts().GetAt(0).Get();
        std::unique_ptr<CZorSlidePage> slide = CreateSlideFromLayout(first, document.get());
        EXPECT_NE(slide, nullptr);
        // Adopt takes the slide over from the unique pointer, which is empty afterwards. From here
        // on the presentation's slide list holds the page.
        if (slide) presentation->AddSlide(SharePtr<CZorSlidePage>::Adopt(std::move(slide)));
        return document;
    }

    OOXMLTest::TempDir m_dir;
    TestEngine m_engine;
    DefaultCatalogReaders m_readers;
};

// Placeholder types as the program numbers them (0 title, 2 centred title,
// 3 subtitle, 1 body, 8 content, 10 table, 15 picture, 4 date, 6 footer,
// 5 slide number), layout types as the file format does.
const char* const kDefaultCatalogLayouts = "Title Slide (0): 2/0 3/1 4/10 6/11 5/12\n"
                                           "Title and Content (15): 0/0 8/1 4/10 6/11 5/12\n"
                                           "Blank (11): 4/10 6/11 5/12\n"
                                           "Section Header (32): 0/0 1/1 4/10 6/11 5/12\n"
                                           "Two Content (28): 0/0 8/1 8/2 4/10 6/11 5/12\n"
                                           "Title Only (10): 0/0 4/10 6/11 5/12\n"
                                           "Title and Table (3): 0/0 10/13 4/10 6/11 5/12\n"
                                           "Four Content (23): 0/0 8/1 8/2 8/3 8/4 4/10 6/11 5/12\n"
                                           "Picture with Caption (35): 0/0 15/1 1/2 4/10 6/11 5/12\n"
                                           "Centred Title (14): 2/0 4/10 6/11 5/12\n"
                                           "Title and Prompted Text (9): 0/0 1/14 4/10 6/11 5/12\n"
                                           "Vertical Title and Text (26): 0/0 1/1 4/10 6/11 5/12\n";

} // namespace

// Each string goes through ResolveTexts alone, with no package around it. What surrounds a marker
// has to survive: in name="{{res:17554}} 1" only the marker becomes Title, while the blank, the 1
// and the quotes stay.
TEST(DefaultCatalogTextsTest, TextsComeFromTheStringTableEscapedAndAMissingTextIsEmpty)
{
    struct Case
    {
        const char* xml;
        const char* resolved;
    };
    // The last case joins three near misses in one string: a single-braced field id, a marker
    // whose id is not a number, and a marker that the end of the text cuts off. The cut-off one
    // also shows that a search for the closing braces has to cope with finding none.
    const Case cases[] = {
        {"<a:t>{{res:17560}}</a:t>", "<a:t>Click to add a title</a:t>"},
        {"name=\"{{res:17554}} 1\"", "name=\"Title 1\""},
        // An id the table lacks gives an empty text: the number stays.
        {"name=\"{{res:17599}} 3\"", "name=\" 3\""},
        // A text with a character XML gives a meaning to is escaped.
        {"name=\"{{res:24622}}\"", "name=\"&quot;No&quot; Symbol\""},
        // Not a text marker: kept as written (field ids are braced too).
        {"{940A130E-E3B8}{{res:x1}}{{res:17560", "{940A130E-E3B8}{{res:x1}}{{res:17560"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZOR_BasicCatalogManager::ResolveTexts(c.xml), c.resolved) << c.xml;
}

// Follows the relationships from part to part as a reader would: main part, presentation, master,
// then the layouts and back. An id that names the wrong part, or none, fails here before any
// import is involved.
TEST(DefaultCatalogPartsTest, TheMasterDocumentListsItsMasterAndTwelveLayoutsByTheirRelationships)
{
    // Two documents are made so that the end of the test can compare them with each other.
    std::unique_ptr<OOXML::CThemeDoc> a = CZOR_BasicCatalogManager::CreateMasterDocument();
    std::unique_ptr<OOXML::CThemeDoc> b = CZOR_BasicCatalogManager::CreateMasterDocument();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The main part of this document is not the presentation itself. The presentation hangs below
    // it under the office document relationship and has to be fetched in a second step.
    OOXML::COOXMLPart* presentation = a->GetMainPart()->GetPartByRelationType(
        OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_OFFICEDOCUMENT));
    ASSERT_NE(presentation, nullptr);
    OOXML::CSDObject* masterIds = presentation->GetRootElement()->GetFirstChild(OOXML::El::p_sldMasterIdLst);
    ASSERT_NE(masterIds, nullptr);
    ASSERT_EQ(masterIds->GetChildCount(), 1u);
    OOXML::CSDObject* masterId = masterIds->GetChildAt(0);
    // The id is 2147483648 + 44, beyond the range of a signed 32-bit integer, so it is read with
    // GetUInt. The layout ids further down start at 2147483648 + 58 and need the same.
    EXPECT_EQ(masterId->GetUInt(OOXML::At::id), 2147483692u);
    EXPECT_EQ(DefaultCatalogUtf8(masterId->GetString(OOXML::At::r_id)), "rId1");
    OOXML::COOXMLPart* master = presentation->GetPartByID(masterId->GetString(OOXML::At::r_id).GetString());
    ASSERT_NE(master, nullptr);
    OOXML::CSDObject* layoutIds = master->GetRootElement()->GetFirstChild(OOXML::El::p_sldLayoutIdLst);
    ASSERT_NE(layoutIds, nullptr);
    ASSERT_EQ(layoutIds->GetChildCount(), 12u);
    // Each entry leads to the layout made for it, in order, and each layout back to the master.
    const char* const types[] = {"title", "obj",     "blank", "secHead", "twoObj",       "titleOnly",
                                 "tbl",   "fourObj", "picTx", "objOnly", "clipArtAndTx", "vertTitleAndTx"};
    // Ids run on without gaps, from 2147483706 for the first layout to 2147483717 for the twelfth.
    // The types stand in the same order as the lines of kDefaultCatalogLayouts: title is the one
    // shown there as (0), obj as (15), blank as (11).
    for (size_t i = 0; i < 12; ++i) {
        OOXML::CSDObject* entry = layoutIds->GetChildAt(i);
        EXPECT_EQ(entry->GetUInt(OOXML::At::id), 2147483706u + i);
        OOXML::COOXMLPart* layout = master->GetPartByID(entry->GetString(OOXML::At::r_id).GetString());
        ASSERT_NE(layout, nullptr) << i;
        EXPECT_EQ(layout->GetRootElement()->GetAttributeText(OOXML::At::type), std::string(types[i])) << i;
        // The way back is compared by part pointer, so the layout has to lead to this very master
        // part and not merely to one with equal content.
        EXPECT_EQ(layout->GetPartByRelationType(
                      OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_SLIDEMASTER)),
                  master);
    }
    EXPECT_NE(master->GetPartByRelationType(OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_THEME)),
              nullptr);
    // Two documents, the same content, nothing shared.
    OOXML::COOXMLPart* otherMaster = b->GetPackage()->GetPartUtf8(master->GetNameUtf8());
    ASSERT_NE(otherMaster, nullptr);
    // Different root objects show that neither document can change the other's tree. The equal
    // data read below shows that they still say the same.
    EXPECT_NE(otherMaster->GetRootElement(), master->GetRootElement());
    std::string x, y;
    ASSERT_EQ(master->ReadData(x), S_OK);
    ASSERT_EQ(otherMaster->ReadData(y), S_OK);
    EXPECT_EQ(x, y);
}

// Checks the new presentation in memory, saves it, opens the file into a second document and
// repeats the checks there. The pictures come last, because they can show a loss that neither the
// layout list nor the theme compare covers.
TEST_F(DefaultCatalogTest, ANewPresentationSavesReopensAndDrawsTheSame)
{
    CZorDocumentPtr document = NewPresentation();
    PresentationModel& presentation = *document->GetPresentation();
    ASSERT_EQ(presentation.GetMasters().GetCount(), 1u);
    EXPECT_EQ(DefaultCatalogLayouts(*document), kDefaultCatalogLayouts);
    // 914400 EMU make an inch, so this is a slide of 10 by 7.5 inches.
    EXPECT_EQ(presentation.SlideSize().cx, 9144000);
    EXPECT_EQ(presentation.SlideSize().cy, 6858000);
    // The master's theme is the stand-alone default theme (no display name
    // is mapped for it here), with the catalogue's colours.
    CZorSlideMaster& master = *presentation.GetMasters().GetAt(0);
    const SharePtr<Qel::Shape::Theme> theme = CreateDefaultTheme();
    ASSERT_NE(theme.Get(), nullptr);
    ASSERT_NE(master.GetTheme().Get(), nullptr);
    // The themes are compared by value. The master's theme and the one from CreateDefaultTheme
    // come from separate calls, so comparing pointers would say nothing about their content.
    EXPECT_TRUE(*master.GetTheme() == *theme);
    EXPECT_EQ(DefaultCatalogUtf8(theme->GetName()), "Quilor Office");
    const Qel::Shape::Color& accent1 = theme->GetColorScheme(true)->Get(Qel::Shape::Color::kAccent1);
    EXPECT_EQ(accent1.GetRgb().red, 0x31);
    EXPECT_EQ(accent1.GetRgb().green, 0x5F);
    EXPECT_EQ(accent1.GetRgb().blue, 0x97);
    ASSERT_EQ(presentation.GetSlides().GetCount(), 1u);
    // The slide on the title layout: its title and subtitle (the master
    // shows no date, footer or number until the user turns them on).
    EXPECT_EQ(presentation.GetSlides().GetAt(0)->GetContent().GetForms().GetCount(), 2);

    const std::string saved = m_dir.File("new.pptx");
    ASSERT_TRUE(WritePresentationPackage(document.get(), QelUtf8ToUtf16(saved).c_str(), kExportPresentation,
                                         false, 0.0f, &m_engine));
    // The import fills a document of its own, which leaves the original untouched for the
    // comparisons that follow.
    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(saved).c_str(), reopened.get(), &m_engine));
    PresentationModel& again = *reopened->GetPresentation();
    EXPECT_EQ(DefaultCatalogLayouts(*reopened), kDefaultCatalogLayouts);
    ASSERT_EQ(again.GetSlides().GetCount(), 1u);
    // Slides of an opened package can be pending until they are asked for, so the slide is loaded
    // before its forms are counted.
    again.GetSlides().GetAt(0)->EnsureLoaded();
    EXPECT_EQ(again.GetSlides().GetAt(0)->GetContent().GetForms().GetCount(), 2);
    EXPECT_TRUE(*again.GetMasters().GetAt(0)->GetTheme() == *theme);

    // The master and two layouts draw their prompts, and draw the same
    // after the round trip.
    std::vector<CZorBaseSlide*> pages = {&master, master.GetLayouts().GetAt(0).Get(),
                                         master.GetLayouts().GetAt(1).Get()};
    CZorSlideMaster& masterAgain = *again.GetMasters().GetAt(0);
    std::vector<CZorBaseSlide*> pagesAgain = {&masterAgain, masterAgain.GetLayouts().GetAt(0).Get(),
                                              masterAgain.GetLayouts().GetAt(1).Get()};
    // Both lists name the master and its first two layouts in the same order, so index i pairs a
    // page with its reopened self. Each page is drawn with its own document, which supplies the
    // slide size.
    for (size_t i = 0; i < pages.size(); ++i) {
        const SlidePicture before = DefaultCatalogPicture(*document, *pages[i]);
        const SlidePicture after = DefaultCatalogPicture(*reopened, *pagesAgain[i]);
        ASSERT_NE(before.Get(), nullptr);
        ASSERT_NE(after.Get(), nullptr);
        DefaultCatalogKeep(after, "default-" + std::to_string(i) + ".png");
        // Two blank pictures would also differ in 0 pixels. Asking for more than 200 dark ones
        // first makes sure that prompt text was drawn and that the comparison means something.
        EXPECT_GT(DefaultCatalogDarkPixels(before), 200) << i;
        EXPECT_EQ(DefaultCatalogDifference(before, after), 0) << i;
    }
}

TEST_F(DefaultCatalogTest, ANewPresentationOpensInTheOfficeSuitesConverter)
{
    // The shell's command -v ends with a status other than 0 when the program is not found. The
    // test is then skipped and not failed, so machines without the suite can still run the rest.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "soffice is not installed: the office suite's check of a new presentation is skipped";
    CZorDocumentPtr document = NewPresentation();
    const std::string saved = m_dir.File("new.pptx");
    ASSERT_TRUE(WritePresentationPackage(document.get(), QelUtf8ToUtf16(saved).c_str(), kExportPresentation,
                                         false, 0.0f, &m_engine));
    // Its own profile in the test's folder, and a time limit.
    const std::string command =
        "cd '" + m_dir.Path() + "' && timeout 120 soffice -env:UserInstallation=file://" + m_dir.Path() +
        "/profile --headless --convert-to pdf --outdir '" + m_dir.Path() + "' new.pptx >/dev/null 2>&1";
    // The status covers the whole chain: a failed cd, a failed conversion and a run stopped by the
    // 120 second limit all give something other than 0. Output is discarded, so the PDF on disk is
    // the next thing to look at.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string pdf = m_dir.File("new.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string info = m_dir.File("info.txt");
    ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + info + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(info);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    std::string key;
    int pages = 0;
    // Reads word by word until Pages: turns up and takes the number after it, so "Pages: 1" gives
    // 1 however many blanks lie between. If the word is missing, pages stays 0 and the check below
    // fails, showing the whole text.
    while (lines >> key)
        if (key == "Pages:" && (lines >> pages)) break;
    EXPECT_EQ(pages, 1) << text;
}

// Writes the masters as a theme package, looks into the zip itself, then opens it and writes it a
// second time. The zip is inspected because thumbnails and content types leave no trace in the
// reopened document that this test could check.
TEST_F(DefaultCatalogTest, AThemePackageWrittenOpensWithTheSameThemeAndLayouts)
{
    CZorDocumentPtr document = NewPresentation();
    CZorSlideMaster& master = *document->GetPresentation()->GetMasters().GetAt(0);
    const std::string saved = m_dir.File("new.thmx");
    ASSERT_TRUE(
        WriteThemePackage(document.get(), QelUtf8ToUtf16(saved).c_str(), kExportOfficeTheme, false, 0.0f));
    std::vector<Entry> entries;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, entries));
    // No slides; the one picture of the first master under three names.
    std::string thumbnail;
    int pictures = 0;
    for (const Entry& e : entries) {
        EXPECT_EQ(e.name.find("slides/"), std::string::npos) << e.name;
        // The first letter is left out of the search so that names spelled Thumbnail.jpeg and
        // thumbnail.jpeg both match.
        if (e.name.find("humbnail.jpeg") == std::string::npos) continue;
        // The first picture found becomes the measure for the others. It is compared with itself
        // once, which is harmless, and any later one has to equal it byte for byte.
        if (thumbnail.empty()) thumbnail = e.data;
        EXPECT_EQ(e.data, thumbnail) << e.name;
        ++pictures;
    }
    EXPECT_EQ(pictures, 3);
    EXPECT_GT(thumbnail.size(), 100u);
    const std::string contentTypes = EntryData(entries, "[Content_Types].xml");
    // The package has to declare a part of the theme manager type, which a plain presentation
    // package has no use for.
    EXPECT_NE(contentTypes.find("themeManager+xml"), std::string::npos);

    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportThemePackage(QelUtf8ToUtf16(saved).c_str(), reopened.get()));
    EXPECT_EQ(DefaultCatalogLayouts(*reopened), kDefaultCatalogLayouts);
    const SharePtr<Qel::Shape::Theme>& theme = reopened->GetPresentation()->GetMasters().GetAt(0)->GetTheme();
    ASSERT_NE(theme.Get(), nullptr);
    EXPECT_TRUE(*theme == *master.GetTheme());
    // And written again, the same theme part.
    const std::string again = m_dir.File("again.thmx");
    ASSERT_TRUE(
        WriteThemePackage(reopened.get(), QelUtf8ToUtf16(again).c_str(), kExportOfficeTheme, false, 0.0f));
    std::vector<Entry> againEntries;
    ASSERT_TRUE(OOXMLTest::ReadZip(again, againEntries));
    // The second file is written from the reopened document, so equal theme parts mean that
    // reading kept everything the writer puts out for the theme.
    EXPECT_EQ(EntryData(againEntries, "theme/theme/theme1.xml"),
              EntryData(entries, "theme/theme/theme1.xml"));
}

// If the writer told themes apart by name alone, both masters would come back with the colours of
// one of them. The second theme therefore differs from the first in one colour and in nothing the
// test gives a name to.
TEST_F(DefaultCatalogTest, AThemePackageKeepsTwoThemesOfOneNameApart)
{
    CZorDocumentPtr document = NewPresentation();
    PresentationModel& presentation = *document->GetPresentation();
    // A second master with a theme of its own under the first one's name.
    std::unique_ptr<CZorSlideMaster> second = CZorSlideMaster::Clone(*presentation.GetMasters().GetAt(0));
    ASSERT_NE(second, nullptr);
    // The colours are changed on a copy, which is then set on the second master's theme. This
    // relies on the cloned master having a theme of its own: were it shared, the first master's
    // accent would change as well and the check on first.value[0] would fail.
    std::unique_ptr<Qel::Shape::ColorScheme> colours =
        Qel::Shape::ColorScheme::Clone(second->GetTheme()->GetColorScheme(true));
    ASSERT_NE(colours, nullptr);
    colours->Set(Qel::Shape::Color::kAccent1, Qel::Shape::Color(0x12, 0x34, 0x56, 1.0f));
    second->GetTheme()->SetColorScheme(std::move(colours));
    presentation.AddMaster(SharePtr<CZorSlideMaster>::Adopt(std::move(second)));
    // Equal names are the condition the test is about. Should cloning ever rename the theme, this
    // stops the test before it passes for the wrong reason.
    ASSERT_EQ(presentation.GetMasters().GetAt(0)->GetTheme()->GetName(),
              presentation.GetMasters().GetAt(1)->GetTheme()->GetName());

    const std::string saved = m_dir.File("two.thmx");
    ASSERT_TRUE(
        WriteThemePackage(document.get(), QelUtf8ToUtf16(saved).c_str(), kExportOfficeTheme, false, 0.0f));
    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportThemePackage(QelUtf8ToUtf16(saved).c_str(), reopened.get()));
    const auto& masters = reopened->GetPresentation()->GetMasters();
    ASSERT_EQ(masters.GetCount(), 2u);
    // Two theme objects are needed after reading, not one that both masters point to. The colours
    // resolved below then show that each master got the right one, in the order they were written.
    ASSERT_NE(masters.GetAt(0)->GetTheme().Get(), masters.GetAt(1)->GetTheme().Get());
    Qel::Shape::Render::ResolvedColor first, other;
    masters.GetAt(0)->GetTheme()->GetColorScheme(true)->Resolve(Qel::Shape::Color::kAccent1, first);
    masters.GetAt(1)->GetTheme()->GetColorScheme(true)->Resolve(Qel::Shape::Color::kAccent1, other);
    EXPECT_NE(first.value[0], 0x12);
    EXPECT_EQ(other.value[0], 0x12);
    EXPECT_EQ(other.value[1], 0x34);
    EXPECT_EQ(other.value[2], 0x56);
}

// Each case sets a slide size and a notes size on a fresh default presentation, has both fallback
// masters made for it and compares a few frames with values worked out by hand.
TEST_F(DefaultCatalogTest, FallbackNotesAndHandoutMastersFitThePresentationsSizes)
{
    struct Case
    {
        SlideSizeRecord slide;
        SlideSizeRecord notes;
        // The slide image's frame and the handout footer's top, in EMU.
        float imageX, imageWidth, imageHeight, footerY;
    };
    // For the 16:9 case the image keeps its height of 3429000, so its width is 3429000 * 12192000
    // / 6858000 = 6096000. The centre stays at 1143000 + 4572000 / 2 = 3429000, which puts the
    // left edge at 3429000 - 3048000 = 381000.
    const Case cases[] = {
        // The catalogue's own sizes: nothing moves.
        {{9144000, 6858000, 0}, {6858000, 9144000, 0}, 1143000, 4572000, 3429000, 8685213},
        // 16:9 slides: the image keeps its height and centre and takes their proportions.
        {{12192000, 6858000, 14}, {6858000, 9144000, 0}, 381000, 6096000, 3429000, 8685213},
        // A notes page of half the height: heights and tops halve, and the
        // image, half as high, keeps the slide proportions about its centre.
        {{9144000, 6858000, 0}, {6858000, 4572000, 0}, 2286000, 2286000, 1714500, 4342606.5f},
    };
    for (const Case& c : cases) {
        CZorDocumentPtr document = CreateDocument();
        ASSERT_TRUE(ImportDefaultPresentation(document.get()));
        PresentationModel& presentation = *document->GetPresentation();
        // Both sizes have to be set before the masters are made. The Make functions are given only
        // the document and the theme, so the presentation is where they find the sizes to fit to.
        presentation.SetSlideSize(c.slide);
        presentation.SetNotesSize(c.notes);
        const SharePtr<Qel::Shape::Theme> theme = MakeDefaultTheme();
        ASSERT_NE(theme.Get(), nullptr);
        const SharePtr<CZorNotesMaster> notes = MakeFallbackNotesMaster(document.get(), theme);
        const SharePtr<CZorHandoutMaster> handout = MakeFallbackHandoutMaster(document.get(), theme);
        ASSERT_NE(notes.Get(), nullptr);
        ASSERT_NE(handout.Get(), nullptr);
        const Qel::Shape::Forms& notesForms = notes->GetContent().GetForms();
        const Qel::Shape::Forms& handoutForms = handout->GetContent().GetForms();
        ASSERT_EQ(notesForms.GetCount(), 6);
        ASSERT_EQ(handoutForms.GetCount(), 4);
        // Position 2 holds the slide image in the notes master and the footer in the handout
        // master. The counts asserted above make these positions valid, and the type check below
        // confirms the image.
        const Qel::Shape::OptRectF& image = notesForms.GetAt(2)->GetTransform().frame;
        EXPECT_EQ(AsPlaceholder(notesForms.GetAt(2).Get())->GetType(), 14);
        // In the third case the height is 3429000 / 2 = 1714500 and the width 1714500 * 4 / 3 =
        // 2286000. Around the centre 3429000 the left edge is then 3429000 - 1143000 = 2286000.
        // The tolerance of 2 EMU leaves room for float rounding, since floats near 8685213 are a
        // whole unit apart.
        EXPECT_NEAR(image.x, c.imageX, 2.0f) << c.slide.cx << "x" << c.notes.cy;
        EXPECT_NEAR(image.width, c.imageWidth, 2.0f) << c.slide.cx << "x" << c.notes.cy;
        EXPECT_NEAR(image.height, c.imageHeight, 2.0f) << c.slide.cx << "x" << c.notes.cy;
        EXPECT_NEAR(handoutForms.GetAt(2)->GetTransform().frame.y, c.footerY, 2.0f) << c.notes.cy;
        // Compared by pointer: the notes master has to use the theme it was given, not a copy of
        // it.
        EXPECT_TRUE(notes->GetTheme().Get() == theme.Get());
        EXPECT_NE(notes->GetNotesStyle(), nullptr);
    }
}

// Sends the fallback handout master through a file first, so that the resizing works on shapes the
// reader made and not on those MakeFallbackHandoutMaster built.
TEST_F(DefaultCatalogTest, AHandoutMasterReadFromAFileKeepsItsShapesWhenResized)
{
    CZorDocumentPtr document = NewPresentation();
    PresentationModel& presentation = *document->GetPresentation();
    const SharePtr<Qel::Shape::Theme> theme = MakeDefaultTheme();
    presentation.AddHandoutMaster(MakeFallbackHandoutMaster(document.get(), theme));
    const std::string saved = m_dir.File("handout.pptx");
    ASSERT_TRUE(WritePresentationPackage(document.get(), QelUtf8ToUtf16(saved).c_str(), kExportPresentation,
                                         false, 0.0f, &m_engine));
    CZorDocumentPtr reopened = CreateDocument();
    ASSERT_TRUE(ImportPresentationPackage(QelUtf8ToUtf16(saved).c_str(), reopened.get(), &m_engine));
    ASSERT_EQ(reopened->GetPresentation()->GetHandoutMasters().GetCount(), 1u);
    CZorHandoutMaster& handout = *reopened->GetPresentation()->GetHandoutMasters().GetAt(0);
    ASSERT_EQ(handout.GetContent().GetForms().GetCount(), 4);
    // A new notes page size moves the shapes and lays their texts out again.
    SizeUpdator::Instance()->ScaleShapes({6858000, 9144000, 0}, {6858000, 4572000, 0}, &handout);
    // Halving the notes height halves the footer's top: 8685213 * 4572000 / 9144000 = 4342606.5.
    // This is the value the fallback master gets when it is made for that size directly.
    EXPECT_NEAR(handout.GetContent().GetForms().GetAt(2)->GetTransform().frame.y, 4342606.5f, 2.0f);
}

// Covers the lookups for an id that exists and for one that does not. Each has its own way to say
// that nothing was found: false, a transform whose frame is not valid, or a null pointer.
TEST_F(DefaultCatalogTest, ShapesOfAPageAreFoundByTheirIds)
{
    CZorDocumentPtr document = NewPresentation();
    CZorSlideMaster& master = *document->GetPresentation()->GetMasters().GetAt(0);
    // The master's title is shape 2, its body shape 3; no shape 99.
    EXPECT_TRUE(PageHasShape(&master, 2));
    EXPECT_FALSE(PageHasShape(&master, 99));
    EXPECT_NEAR(FindShapeTransform(&master, 3).frame.y, 1600200.0f, 1.0f);
    // The transform comes back as a value even for an unknown id, so callers have to look at
    // frame.valid before they use the numbers.
    EXPECT_FALSE(FindShapeTransform(&master, 99).frame.valid);
    CZorTextObject* title = FindShapeTextObject(&master, 2);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(DefaultCatalogUtf8(title->GetPlainText()), "Click to add a title");
    EXPECT_EQ(FindShapeTextObject(&master, 99), nullptr);
}
