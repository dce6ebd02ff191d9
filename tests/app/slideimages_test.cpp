// Slides written as picture files through the engine's export.
#include "apptestsupport.h"

#include "app/files/docload.h"
#include "app/files/slideimages.h"
#include "app/program/appcontext.h"
#include "app/program/engine.h"
#include "app/program/viewerapp.h"
#include "document/pages/document.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/convert.h"
#include "platform/ui/waitcursor.h"

#include <filesystem>
#include <fstream>

namespace SlideImagesTest {

std::u16string W(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

class RecordedProgress final : public ProgressSink
{
public:
    void SetProgress(int position, int range, const WCHAR*) override
    {
        EXPECT_EQ(range, 100);
        positions.push_back(position);
        busy.push_back(CQelWaitCursor::Current() && CQelWaitCursor::Current()->IsShown());
    }
    std::vector<int> positions;
    // Whether the busy pointer showed at each report.
    std::vector<bool> busy;
};

class SlideImages : public StartedViewer
{
protected:
    void SetUp() override
    {
        StartedViewer::SetUp();
        document = OpenNativeDocument(W(QEL_SAMPLES_DIR "/welcome.pptx").c_str(), u"");
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->GetDocument()->GetSlideCount(), 6u);
        out = folder + "/out";
        std::filesystem::create_directories(out);
    }
    void TearDown() override
    {
        if (document) document->Release();
        StartedViewer::TearDown();
    }

    // A request for the slides at the target; base name and kind when given.
    CQelParameterSet Request(const std::string& target, const std::vector<int>& slides, const char16_t* base,
                             int kind = 0)
    {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(0));
        if (!target.empty()) ParamSetString(set, ZorSlideImageKey::Target, W(target).c_str());
        CQelParameterArrayPtr array;
        EXPECT_TRUE(ParamCreateArray(set, ZorSlideImageKey::Slides, int(slides.size()), array));
        for (size_t i = 0; i < slides.size(); ++i)
            EXPECT_TRUE(ParamArraySetInt(array, int(i), slides[i], PARAM_INT32));
        if (base) ParamSetString(set, ZorSlideImageKey::BaseName, base);
        if (kind) ParamSetInt(set, ZorSlideImageKey::Kind, kind, PARAM_INT32);
        ParamSetInt(set, ZorSlideImageKey::ClosingMessage, 0, PARAM_INT32);
        return set;
    }

    // The files below the output folder, relative to it, sorted.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
            files.push_back(std::filesystem::relative(entry.path(), out).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string Magic(const std::string& relative, size_t count) const
    {
        return ReadText(out + "/" + relative).substr(0, count);
    }

    IZorDocument* document = nullptr;
    std::string out;
};

TEST_F(SlideImages, TargetsNameTheFilesAndTheirKind)
{
    std::filesystem::create_directories(out + "/my.folder");
    struct Case
    {
        std::string target;
        std::vector<int> slides;
        int kind;
        int result;
        std::vector<std::string> files;
    } cases[] = {
        // Several slides go into the folder the target names without its
        // extension, numbered by slide.
        {"deck.png", {0, 2}, 0, 1, {"deck", "deck/B1.png", "deck/B3.png"}},
        // One slide with an extension is written to the target itself.
        {"single.jpg", {1}, 0, 1, {"single.jpg"}},
        // One slide without extension: the kind gives it.
        {"pictures", {0}, 5, 1, {"pictures", "pictures/B1.tif"}},
        // Only the file name's extension is cut, never a dot of a folder.
        {"my.folder/deck.PNG",
         {0, 1},
         0,
         1,
         {"my.folder", "my.folder/deck", "my.folder/deck/B1.PNG", "my.folder/deck/B2.PNG"}},
        // An extension no encoder writes fails before anything is made.
        {"deck.xyz", {0, 1}, 0, 0, {}},
        // Slides that do not exist are left out.
        {"some.gif", {99, 5, -1}, 0, 1, {"some", "some/B6.gif"}},
        // No slides: nothing is written.
        {"none.png", {}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out + "/my.folder");
        const CQelParameterSet set = Request(out + "/" + c.target, c.slides, u"B", c.kind);
        EXPECT_EQ(GetEngine()->ExportSlideImages(document, set.Get()), c.result) << c.target;
        std::vector<std::string> expected = c.files;
        expected.push_back("my.folder");
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        EXPECT_EQ(Written(), expected) << c.target;
    }
    // The encoders by their signatures.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    const CQelParameterSet all = Request(out + "/all.bmp", {0}, nullptr);
    EXPECT_EQ(GetEngine()->ExportSlideImages(document, all.Get()), 1);
    EXPECT_EQ(Magic("all.bmp", 2), "BM");
    for (const auto& [name, magic] : std::vector<std::pair<std::string, std::string>>{
             {"a.png", "\x89PNG"}, {"a.jpeg", "\xFF\xD8\xFF"}, {"a.gif", "GIF8"}, {"a.tiff", "II*"}}) {
        const CQelParameterSet one = Request(out + "/" + name, {0}, nullptr);
        EXPECT_EQ(GetEngine()->ExportSlideImages(document, one.Get()), 1) << name;
        EXPECT_EQ(Magic(name, magic.size()), magic) << name;
    }
    // The default base name is the program's word for a slide.
    const CQelParameterSet named = Request(out + "/named.png", {0, 1}, nullptr);
    EXPECT_EQ(GetEngine()->ExportSlideImages(document, named.Get()), 1);
    EXPECT_TRUE(std::filesystem::exists(out + "/named/Slide2.png"));
}

TEST_F(SlideImages, RefusedRequestsWriteNothing)
{
    RecordedProgress progress;
    // Without document or target, or with a base name that would leave the
    // folder.
    EXPECT_EQ(ExportSlideImages(nullptr, Request(out + "/a.png", {0}, nullptr).Get(), &progress), 0);
    EXPECT_EQ(ExportSlideImages(document, Request("", {0}, nullptr).Get(), &progress), 0);
    EXPECT_EQ(ExportSlideImages(document, Request(out + "/a.png", {0, 1}, u"../B").Get(), &progress), 0);
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_TRUE(Written().empty());
    // A folder that cannot be made: the message, then the end of the
    // progress.
    testing::internal::CaptureStderr();
    EXPECT_EQ(
        ExportSlideImages(document, Request(out + "/no/such/deck.png", {0, 1}, nullptr).Get(), &progress), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be made"), std::string::npos);
    EXPECT_EQ(progress.positions, (std::vector<int>{10, 100}));
}

TEST_F(SlideImages, ProgressAndThePictureSize)
{
    RecordedProgress progress;
    CQelParameterSet set = Request(out + "/deck.png", {0, 1, 2}, nullptr);
    ParamSetInt(set, ZorSlideImageKey::PixelSize, 2, PARAM_INT32);
    SlideImageExport report;
    EXPECT_EQ(ExportSlideImages(document, set.Get(), &progress, &report), 1);
    EXPECT_EQ(progress.positions, (std::vector<int>{10, 40, 70, 100, 100, 100}));
    // The busy pointer shows from the start of the writing to the end of
    // the export.
    EXPECT_EQ(progress.busy, (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(CQelWaitCursor::Current(), nullptr);
    ASSERT_EQ(report.written.size(), 3u);
    EXPECT_EQ(report.skipped, 0);
    // 1024 x 768: the PNG header's width and height.
    const std::string header = ReadText(QelUtf16ToUtf8(report.written[0])).substr(16, 8);
    EXPECT_EQ(header, std::string("\0\0\x04\0\0\0\x03\0", 8));

    // Slides of other shapes keep them inside the box; unknown size codes
    // are 800 x 600.
    struct Fit
    {
        float width, height;
        int code;
        int expectWidth, expectHeight;
    } fits[] = {
        {9144000, 6858000, 1, 800, 600},   {9144000, 5143500, 1, 800, 450}, {6858000, 9144000, 1, 450, 600},
        {9144000, 6858000, 5, 1600, 1200}, {9144000, 6858000, 7, 800, 600}, {9144000, 6858000, -1, 800, 600},
        {7315200, 914400, 0, 640, 80},     {0, 6858000, 1, 0, 0},
    };
    for (const Fit& f : fits) {
        int boxWidth = 0, boxHeight = 0, width = 0, height = 0;
        SlideImagePixelBox(f.code, boxWidth, boxHeight);
        FitSlideImage(f.width, f.height, boxWidth, boxHeight, width, height);
        EXPECT_EQ(width, f.expectWidth) << f.width << " " << f.code;
        EXPECT_EQ(height, f.expectHeight) << f.width << " " << f.code;
    }
}

} // namespace SlideImagesTest
