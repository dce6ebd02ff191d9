// Clipboard drawing packages other programs copy shapes, text and tables in:
// read into a presentation of one master, one layout and one slide holding
// the drawing's shapes, coloured by the package's own theme.
#include "formats/ooxml/drivers/clipboarddrawingimport.h"

#include "app/startup/engines.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/form/forms.h"
#include "shape/form/shapeengine.h"
#include "shape/style/theme.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testengine.h"
#include "tests/shape/testsupport.h"
#include "text/model/textobject.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ClipboardDrawingTest {

using FormatsTest::Entry;

// The program's element readers and the shape engine for each test.
class ClipboardDrawing : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartShapeEngines(); }
    static void TearDownTestSuite() { Qel::Shape::ShapeEngine::Instance()->Uninitialize(); }
    void SetUp() override { RegisterPresentationElementReaders(); }
    void TearDown() override { GetPartElementReaders() = m_readers; }

    PartElementReaders m_readers = GetPartElementReaders();
    FormatsTest::TestEngine m_engine;
};

CZorDocumentPtr Import(const std::vector<Entry>& entries, const std::string& bytes = {})
{
    FormatsTest::TempDir folder;
    const std::string path = folder.File("clip.gvml");
    EXPECT_TRUE(bytes.empty() ? OOXMLTest::WriteZip(path, entries) : OOXMLTest::WriteFile(path, bytes));
    return ImportClipboardDrawingPackage(QelUtf8ToUtf16(path).c_str());
}

CZorSlidePage* OnlySlide(CZorDocument& document)
{
    PresentationModel* presentation = document.GetPresentation();
    if (!presentation || presentation->GetMasters().GetCount() != 1 ||
        presentation->GetSlides().GetCount() != 1)
        return nullptr;
    CZorSlideMaster* master = presentation->GetMasters().GetAt(0).Get();
    CZorSlidePage* slide = presentation->GetSlides().GetAt(0).Get();
    if (master->GetLayouts().GetCount() != 1 || slide->GetLayout() != master->GetLayouts().GetAt(0).Get())
        return nullptr;
    return slide;
}

// A shape with its text, a picture and a group come onto the one slide, the
// group with its two children; the shape's accent colour is the package
// theme's, and the picture draws once the package file is gone.
TEST_F(ClipboardDrawing, ShapesPicturesAndGroupsComeOntoOneSlideInThePackagesTheme)
{
    using namespace FormatsTest;
    CZorDocumentPtr document = Import(ClipboardDrawingPackage(
        LockedCanvas(std::string(kCanvasShapeRectangle) + kCanvasShapePicture + kCanvasShapeGroup)));
    ASSERT_NE(document, nullptr);
    CZorSlidePage* slide = OnlySlide(*document);
    ASSERT_NE(slide, nullptr);
    const Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    ASSERT_EQ(forms.GetCount(), 3u);
    EXPECT_EQ(forms.GetAt(0)->GetChildCount(), 0);
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    if (auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(forms.GetAt(0).Get()))
        site->GetContents(contents);
    const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(QelUtf16ToUtf8(text->GetPlainText().GetString()), "Copied");
    EXPECT_EQ(forms.GetAt(2)->GetChildCount(), 2);

    // The rectangle (0.1 inch in, 1.1 by 0.55 inches) in accent 1 of the
    // package's theme: at 24 pixels an inch, near its corner (clear of the
    // text).
    const SlidePicture picture = RenderSlideToImage({9144000.0f, 6858000.0f}, *slide, 0.25f, {});
    ASSERT_NE(picture.Get(), nullptr);
    if (const char* folder = std::getenv("QEL_FORMATS_PNG_DIR"))
        picture->GetImpl()->SaveToFile(
            CQelStringW(QelUtf8ToUtf16(std::string(folder) + "/clipboarddrawing.png").c_str()),
            Qel::Shape::kImagePng, 96.0f);
    EXPECT_EQ(ShapeTest::PixelOf(picture->GetImpl(), 5, 5) & 0xFFFFFFu, 0x12AB34u);
    // The picture: 1.31 inches in, 0.55 inches high.
    EXPECT_EQ(ShapeTest::PixelOf(picture->GetImpl(), 38, 9) & 0xFFFFFFu, 0xFF0000u);
}

// Without a theme the slide is made all the same; a drawing whose content
// cannot be read leaves an empty slide. The caller pastes in both cases.
TEST_F(ClipboardDrawing, WithoutThemeOrReadableContentTheSlideStillComes)
{
    using namespace FormatsTest;
    const struct
    {
        std::string data;
        const char* accent1;
        size_t forms;
    } cases[] = {
        {LockedCanvas(kCanvasShapeRectangle), nullptr, 1},
        // A chart standing alone is not read.
        {"<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>", "FF0000", 0},
        {"", "FF0000", 0},
    };
    for (const auto& c : cases) {
        CZorDocumentPtr document = Import(ClipboardDrawingPackage(c.data, c.accent1));
        ASSERT_NE(document, nullptr) << c.data;
        CZorSlidePage* slide = OnlySlide(*document);
        ASSERT_NE(slide, nullptr) << c.data;
        EXPECT_EQ(slide->GetContent().GetForms().GetCount(), c.forms) << c.data;
        EXPECT_EQ(document->GetPresentation()->GetMasters().GetAt(0)->GetTheme().Get() == nullptr,
                  !c.accent1);
    }
}

// What is not a clipboard drawing package gives no document.
TEST_F(ClipboardDrawing, DamagedOrForeignPackagesAreRefused)
{
    using namespace FormatsTest;
    const std::vector<Entry> package = ClipboardDrawingPackage(LockedCanvas(kCanvasShapeRectangle));
    FormatsTest::TempDir folder;
    ASSERT_TRUE(OOXMLTest::WriteZip(folder.File("whole.zip"), package));
    const std::string whole = OOXMLTest::ReadFile(folder.File("whole.zip"));
    std::vector<Entry> noMain = package;
    noMain.erase(noMain.begin() + 1);
    for (const std::string& bytes :
         {whole.substr(0, whole.size() / 2), whole.substr(0, 30), std::string("PK\3\4"), std::string("junk")})
        EXPECT_EQ(Import({}, bytes), nullptr) << bytes.size();
    EXPECT_EQ(Import(noMain), nullptr);
    EXPECT_EQ(Import(PresentationOfKind(kPresentationMain)), nullptr);
    EXPECT_EQ(ImportClipboardDrawingPackage(u"/nonexistent/clip.gvml"), nullptr);
}

} // namespace ClipboardDrawingTest
