// Replacing a font face throughout a deck: runs that name the face, styles
// whose theme font stands for it, and what is left alone (another spelling,
// a face that cannot show the script), checked on the saved deck.
#include "document/model/textservices.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "editing/marker/marker.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/inputlanguage.h"
#include "tests/editing/editingview.h"
#include "tests/formats/testengine.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;

int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct FaceCase
{
    const char16_t* oldFace;
    const char16_t* newFace;
    bool changed; // whether the part names another face afterwards
    const char* part;
    const char* gone;  // no longer in the part (null: nothing checked)
    const char* added; // now in the part (null: nothing checked)
};

class MarkerFacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("markerfaces-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static CQelParameterSet Request(const char16_t* oldFace, const char16_t* newFace)
    {
        CQelParameterSet request;
        request.Attach(CreateParameterSet(12400));
        ParamSetString(request, ZorReplaceFontKey::OldFace, oldFace);
        ParamSetString(request, ZorReplaceFontKey::NewFace, newFace);
        return request;
    }

    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    EditingView view;
    std::filesystem::path folder;
    std::u16string format;
};

TEST_F(MarkerFacesTest, AFaceIsReplacedInEveryRunAndStyleThatShowsIt)
{
    const std::string sample = std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx";
    const FaceCase cases[] = {
        // Runs of two slides name the face.
        {u"Liberation Serif", u"DejaVu Serif", true, "/ppt/slides/slide4.xml",
         "typeface=\"Liberation Serif\"", "typeface=\"DejaVu Serif\""},
        {u"Liberation Serif", u"DejaVu Serif", true, "/ppt/slides/slide6.xml",
         "typeface=\"Liberation Serif\"", "typeface=\"DejaVu Serif\""},
        // The master's styles take the theme's Latin font, which stands for
        // Calibri: they now name the new face.
        {u"Calibri", u"Liberation Sans", true, "/ppt/slideMasters/slideMaster1.xml", nullptr,
         "latin typeface=\"Liberation Sans\""},
        // Names are compared exactly.
        {u"liberation serif", u"DejaVu Serif", false, "/ppt/slides/slide4.xml", nullptr, nullptr},
        // A face the system does not know serves no script: nothing changes.
        {u"Liberation Serif", u"No Such Face 7", false, "/ppt/slides/slide4.xml", nullptr, nullptr},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + std::to_string(&c - cases));
        CZorDocumentPtr document = CreateDocument();
        MarkerPtr marker{CZorMarker::Create(document.get())};
        marker->SetSite(&view);
        ASSERT_TRUE(EditingTest::OpenDeck(*marker, sample, format));
        const auto before = EditingTest::SaveDeckParts(*marker, (folder / "before.pptx").string(), format);
        ASSERT_EQ(before.count(c.part), 1u);
        document->SetModified(0);

        marker->ReplaceFontTypeface(Request(c.oldFace, c.newFace));
        EXPECT_TRUE(document->IsModified());
        const auto after = EditingTest::SaveDeckParts(*marker, (folder / "after.pptx").string(), format);
        ASSERT_EQ(after.count(c.part), 1u);
        const std::string& was = before.at(c.part);
        const std::string& now = after.at(c.part);
        if (!c.changed) {
            EXPECT_EQ(CountOccurrences(now, "typeface=\"Liberation Serif\""),
                      CountOccurrences(was, "typeface=\"Liberation Serif\""));
            EXPECT_EQ(CountOccurrences(now, "typeface=\"DejaVu Serif\""), 0);
        }
        if (c.gone) {
            EXPECT_GT(CountOccurrences(was, c.gone), 0);
            EXPECT_EQ(CountOccurrences(now, c.gone), 0);
        }
        if (c.added) {
            EXPECT_EQ(CountOccurrences(was, c.added), 0);
            EXPECT_GT(CountOccurrences(now, c.added), 0);
        }
        // The text itself is not touched.
        EXPECT_EQ(CountOccurrences(now, "Liberation Serif</a:t>"),
                  CountOccurrences(was, "Liberation Serif</a:t>"));
        marker->SetSite(nullptr);
    }
}

TEST_F(MarkerFacesTest, WithoutASelectionScanNothingIsReplaced)
{
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    ASSERT_TRUE(
        EditingTest::OpenDeck(*marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
    const auto before = EditingTest::SaveDeckParts(*marker, (folder / "before.pptx").string(), format);
    document->SetModified(0);
    marker->ReplaceFontTypeface(Request(u"Liberation Serif", u"DejaVu Serif")); // no site
    EXPECT_FALSE(document->IsModified());
    const auto after = EditingTest::SaveDeckParts(*marker, (folder / "after.pptx").string(), format);
    EXPECT_EQ(after.at("/ppt/slides/slide4.xml"), before.at("/ppt/slides/slide4.xml"));
}

// East Asian theme fonts resolve in the language the user types in: under an
// English locale, while the input is Korean, the theme's minor East Asian
// reference stands for its Hangul face, which is replaced; with English
// input it stands for no face and nothing changes.
TEST_F(MarkerFacesTest, EastAsianThemeFontsResolveInTheInputLanguage)
{
    const std::string sample = std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx";
    const char* locale = std::getenv("LANG");
    const std::string kept = locale ? locale : "";
    ::setenv("LANG", "en_US.UTF-8", 1);
    const LANGID input = QelGetInputLanguageSetting();
    struct Case
    {
        LANGID input;
        bool replaced;
    } cases[] = {{0x0412, true}, {0x0409, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        QelSetInputLanguage(c.input);
        CZorDocumentPtr document = CreateDocument();
        MarkerPtr marker{CZorMarker::Create(document.get())};
        marker->SetSite(&view);
        ASSERT_TRUE(EditingTest::OpenDeck(*marker, sample, format));
        // A face set of a run that names the theme's minor East Asian font.
        const FaceTableKey key =
            MasterFaceKey(document->GetPresentation()->GetMasters().GetAt(0)->GetMasterId());
        FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
        const WORD index = table.AddEntry(FaceMap{{FontSlotEastAsian, CQelStringW(u"+mn-ea")}}, key);
        marker->ReplaceFontTypeface(Request(u"NanumGothic", u"Noto Serif CJK KR"));
        FaceMap faces;
        ASSERT_TRUE(table.GetEntry(index, faces, key));
        EXPECT_EQ(std::u16string(faces[FontSlotEastAsian].GetString()),
                  c.replaced ? u"Noto Serif CJK KR" : u"+mn-ea");
        marker->SetSite(nullptr);
    }
    QelSetInputLanguage(input);
    if (locale)
        ::setenv("LANG", kept.c_str(), 1);
    else
        ::unsetenv("LANG");
}

} // namespace
