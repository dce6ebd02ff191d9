// GDI+ images, pixel buffers, image sources and their render data.
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/startup.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderengine.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;
using ShapeTest::Bytes;
using ShapeTest::EncodedPicture;
using ShapeTest::PixelOf;

namespace {

constexpr ARGB kImageSourceRed = 0xFFFF0000, kImageSourceBlue = 0xFF0000FF;

ImplFactory& ImageSourceFactory()
{
    return *GetRenderEngine()->GetImplFactory();
}

std::unique_ptr<ImageImplBase> Load(const char16_t* path, const std::vector<BYTE>& bytes, SizeF size = {})
{
    return std::unique_ptr<ImageImplBase>(
        ImageSourceFactory().CreateImageImplFromData(path, Bytes(bytes), size));
}

const char* kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='5'>"
                   "<rect width='10' height='5' fill='#0000ff'/></svg>";

std::vector<BYTE> SvgBytes()
{
    return std::vector<BYTE>(kSvg, kSvg + std::strlen(kSvg));
}

// Inverts the colours of the pixels; equal when the strength is equal.
class InvertEffect : public ImageEffect
{
public:
    explicit InvertEffect(int strength = 1) : m_strength(strength) {}
    bool Equals(const ImageEffect& other) const override
    {
        auto* o = dynamic_cast<const InvertEffect*>(&other);
        return o && o->m_strength == m_strength;
    }
    std::unique_ptr<ImageEffect> Clone() const override { return std::make_unique<InvertEffect>(m_strength); }
    OptRectF GetOutputBounds(const OptRectF& rect, const OptRectF&) const override
    {
        return OptRectF{1, rect.x - 1, rect.y, rect.width + 1, rect.height};
    }
    Point Apply(Pixels& pixels, const OptRect&, const SizeF&) override
    {
        ++applied;
        DWORD* bits = pixels.GetBits();
        for (UINT i = 0; bits && i < pixels.GetWidth() * pixels.GetHeight(); ++i)
            bits[i] ^= 0x00FFFFFF;
        return Point{1, 2};
    }
    static int applied;

private:
    int m_strength;
};
int InvertEffect::applied = 0;

ImageEffectList InvertEffects(int strength)
{
    ImageEffectList list;
    list.push_back(std::make_unique<InvertEffect>(strength));
    return list;
}

std::string TempDir()
{
    char dir[] = "/tmp/qel-render-XXXXXX";
    return mkdtemp(dir) ? std::string(dir) : std::string();
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

int FilesIn(const std::string& folder)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

CQelStringW Wide(const std::string& s)
{
    return CQelStringW(QelUtf8ToUtf16(s).c_str());
}

} // namespace

TEST(GdiplusImage, ReportsSizesFramesAndResolution)
{
    auto empty = std::unique_ptr<ImageImplBase>(ImageSourceFactory().CreateEmptyImageImpl());
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(empty->GetFrameCount(), 1u);
    EXPECT_EQ(empty->GetResolution().width, 96);
    EXPECT_EQ(empty->GetSize(), SizeF{});
    EXPECT_TRUE(IsEmptyData(empty->SaveToStream(kImagePng)));

    auto png = Load(u"a.PNG", EncodedPicture(20, 10, kImageSourceRed, u"image/png", 192));
    ASSERT_TRUE(png->IsValid());
    EXPECT_NEAR(png->GetSize().width, 10, 0.01); // 20 pixels at 192 dpi
    EXPECT_FALSE(png->IsMetafile());
    png->SelectActiveFrame(2, kImagePng); // nothing to select
    EXPECT_EQ(PixelOf(png.get(), 0, 0), kImageSourceRed);

    // A BMP without resolution counts as 96 dpi.
    auto bmp = Load(u"b.bmp", EncodedPicture(4, 4, kImageSourceRed, u"image/bmp", 96));
    ASSERT_TRUE(bmp->IsValid());
    EXPECT_NEAR(bmp->GetResolution().width, 96, 0.05);

    auto gif = Load(u"c.gif", ShapeTest::TwoFrameGif());
    ASSERT_TRUE(gif->IsValid());
    EXPECT_EQ(gif->GetFrameCount(), 2u);
    EXPECT_EQ(gif->GetFrameDelay(0), 20);
    EXPECT_EQ(gif->GetFrameDelay(1), 30);
    EXPECT_EQ(gif->GetFrameDelay(2), 0);
    gif->SelectActiveFrame(1, kImageGif);
    EXPECT_EQ(PixelOf(gif.get(), 1, 1), kImageSourceBlue);
    auto single = Load(u"d.gif", EncodedPicture(2, 2, kImageSourceRed, u"image/gif"));
    EXPECT_EQ(single->GetFrameDelay(0), 0);
}

TEST(GdiplusImage, SvgDrawsAtTheSizeAskedForAndRedrawsToBitmaps)
{
    auto natural = Load(u"p.svg", SvgBytes());
    ASSERT_TRUE(natural->IsValid());
    EXPECT_TRUE(natural->IsMetafile());
    EXPECT_EQ(natural->GetWidth(), 10u);
    auto sized = Load(u"p.svg", SvgBytes(), SizeF{30.2f, 15});
    EXPECT_EQ(sized->GetWidth(), 31u);
    std::unique_ptr<ImageImplBase> bitmap(natural->Redraw(SizeI{}, false));
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(bitmap->IsMetafile());
    EXPECT_EQ(bitmap->GetWidth(), 10u);
    EXPECT_EQ(bitmap->GetResolution().width, natural->GetResolution().width);
    EXPECT_EQ(PixelOf(bitmap.get(), 5, 2), kImageSourceBlue);
    // Pixel buffers of a vector picture hold its redrawn bitmap.
    ImagePtr shared = ImagePtr::Adopt(std::make_unique<Image>(Load(u"p.svg", SvgBytes()).release()));
    Pixels pixels(shared);
    ASSERT_NE(pixels.GetBits(), nullptr);
    EXPECT_EQ(pixels.GetWidth(), 10u);
    EXPECT_EQ(pixels.GetBits()[0], kImageSourceBlue);
}

TEST(GdiplusImage, SavesThroughEncodersByKind)
{
    auto png = Load(u"a.png", EncodedPicture(3, 2, kImageSourceRed));
    EXPECT_TRUE(IsEmptyData(png->SaveToStream(kImagePcx)));  // no encoder
    EXPECT_FALSE(IsEmptyData(png->SaveToStream(kImageEmf))); // drawn into a metafile
    for (int kind : {int(kImageBmp), int(kImageJpeg), int(kImagePng), int(kImageGif), int(kImageTiff)}) {
        StreamDataPtr bytes = png->SaveToStream(kind);
        ASSERT_FALSE(IsEmptyData(bytes)) << kind;
        std::unique_ptr<ImageImplBase> back(ImageSourceFactory().CreateImageImplFromData(
            Qel::Shape::GetImageFileExtension(kind), bytes, SizeF{}));
        EXPECT_EQ(back->GetWidth(), 3u) << kind;
    }
    EXPECT_FALSE(png->SaveToFile(CQelStringW(), kImagePng, 0));
    const std::string dir = TempDir();
    ASSERT_TRUE(
        png->SaveToFile(Wide(dir + "/out.png"), kImagePng, 192)); // redrawn at 192 dpi: twice the pixels
    std::unique_ptr<ImageImplBase> back(
        ImageSourceFactory().CreateImageImplFromData(Wide(dir + "/out.png"), StreamDataPtr(), {}));
    EXPECT_EQ(back->GetWidth(), 6u);
    EXPECT_NEAR(back->GetResolution().width, 192, 0.05);
    unlink((dir + "/out.png").c_str());
    rmdir(dir.c_str());
}

TEST(GdiplusImage, ForeignKindsLoadThroughATemporaryFileThatIsRemoved)
{
    const std::string temp = QelTempFolder();
    ASSERT_FALSE(temp.empty());
    const int before = FilesIn(temp);
    // A broken metafile: no picture, and nothing left behind.
    std::vector<BYTE> wmf(40, 0);
    wmf[0] = 0xD7, wmf[1] = 0xCD, wmf[2] = 0xC6, wmf[3] = 0x9A;
    auto image = Load(u"clip.wmf", wmf);
    EXPECT_FALSE(image->IsValid());
    // A PNG under a foreign name still decodes: the loader looks at the content.
    auto png = Load(u"odd.pcx", EncodedPicture(2, 2, kImageSourceRed));
    EXPECT_TRUE(png->IsValid());
    // An EPS is never run: it is simply not a picture here.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nquit\n";
    EXPECT_FALSE(Load(u"x.eps", std::vector<BYTE>(eps.begin(), eps.end()))->IsValid());
    EXPECT_EQ(FilesIn(temp), before);
}

TEST(ImageSources, EqualEmbeddedBytesShareOneSourceAndTwinsDoNot)
{
    const std::vector<BYTE> red = EncodedPicture(2, 2, kImageSourceRed);
    const std::string dir = TempDir();
    const std::string file = dir + "/pic ture.png";
    WriteFile(file, red);
    {
        ImageSourcePtr a = ImageSourceRegistry::Acquire(u"embedded.png", Bytes(red), true);
        ImageSourcePtr b = ImageSourceRegistry::Acquire(u"other-name.png", Bytes(red), true);
        ASSERT_FALSE(a.IsEmpty());
        EXPECT_EQ(a.Get(), b.Get());
        EXPECT_EQ(a.GetRefCount(), 2);
        EXPECT_NEAR(a->GetSize().width, 2, 1e-3);
        ImageSourcePtr linked = ImageSourceRegistry::AcquireByPath(Wide(file), false);
        EXPECT_NE(linked.Get(), a.Get()); // the same bytes, embedded once and linked once
        EXPECT_FALSE(linked->GetImage(SizeF{}).IsEmpty());
        ImageSourcePtr uri =
            ImageSourceRegistry::AcquireByPath(Wide("file://" + dir + "/pic%20ture.png"), false);
        EXPECT_NE(uri.Get(), linked.Get()); // another path text: another source, the same file
        EXPECT_FALSE(uri->GetImage(SizeF{}).IsEmpty());
        ImageSourcePtr again = ImageSourceRegistry::AcquireByPath(Wide(file), false);
        EXPECT_EQ(again.Get(), linked.Get());
        std::string upper = file;
        upper.replace(upper.size() - 3, 3, "PNG");
        EXPECT_NE(ImageSourceRegistry::AcquireByPath(Wide(upper), false).Get(), linked.Get());
        const size_t living = GetRenderEngine()->GetImageSources().size();
        b.Release();
        a.Release();
        EXPECT_EQ(GetRenderEngine()->GetImageSources().size(), living - 1);
        // After the last release the same bytes make a new source.
        ImageSourcePtr fresh = ImageSourceRegistry::Acquire(u"embedded.png", Bytes(red), true);
        EXPECT_EQ(fresh.GetRefCount(), 1);
    }
    unlink(file.c_str());
    rmdir(dir.c_str());
}

// An embedded picture read from a part is found again by the key of where
// its bytes lie, so that a part is not read again for every picture naming
// it; the key of bytes read again from elsewhere joins the source of equal
// bytes; no key finds nothing, and a source gone is not found.
TEST(ImageSources, EmbeddedPicturesAreFoundByWhereTheirBytesLie)
{
    const std::vector<BYTE> red = EncodedPicture(2, 2, kImageSourceRed);
    {
        ImageSourcePtr a = ImageSourceRegistry::Acquire(u"a.png", Bytes(red), true, 1001);
        ASSERT_FALSE(a.IsEmpty());
        EXPECT_EQ(ImageSourceRegistry::FindEmbedded(1001).Get(), a.Get());
        EXPECT_TRUE(ImageSourceRegistry::FindEmbedded(1002).IsEmpty());
        EXPECT_TRUE(ImageSourceRegistry::FindEmbedded(0).IsEmpty());
        // Unkeyed bytes shared later take the first key they come with.
        ImageSourcePtr b =
            ImageSourceRegistry::Acquire(u"b.png", Bytes(EncodedPicture(3, 3, kImageSourceBlue)), true);
        EXPECT_EQ(
            ImageSourceRegistry::Acquire(u"c.png", Bytes(EncodedPicture(3, 3, kImageSourceBlue)), true, 1003)
                .Get(),
            b.Get());
        EXPECT_EQ(ImageSourceRegistry::FindEmbedded(1003).Get(), b.Get());
        // Acquired again with its key: the same source.
        EXPECT_EQ(ImageSourceRegistry::Acquire(u"a.png", Bytes(red), true, 1001).Get(), a.Get());
    }
    EXPECT_TRUE(ImageSourceRegistry::FindEmbedded(1001).IsEmpty());
}

// The size of a PNG comes from its header, decoding nothing; a
// picture whose header reads but whose pixels do not has no size once that
// is found.
TEST(ImageSources, HeadersTellTheSizeWithoutDecoding)
{
    const uint64_t before = ImageSourceRegistry::HeldPixels();
    const std::vector<BYTE> file = ShapeTest::EncodedHalves(400, 200, kImageSourceRed, kImageSourceBlue);
    const SizeF inches = Load(u"whole.png", file)->GetSize();
    ImageSourcePtr source = ImageSourceRegistry::Acquire(u"told.png", Bytes(file), true);
    ASSERT_FALSE(source.IsEmpty());
    EXPECT_EQ(source->GetSize(), inches);
    EXPECT_TRUE(source->HasPicture());
    EXPECT_EQ(ImageSourceRegistry::HeldPixels(), before) << "nothing decoded";
    // The header of a picture whose pixels are cut off.
    std::vector<BYTE> cut(file.begin(), file.begin() + 40);
    ImageSourcePtr broken = ImageSourceRegistry::Acquire(u"cut.png", Bytes(cut), true);
    ASSERT_FALSE(broken.IsEmpty());
    EXPECT_NEAR(broken->GetSize().width, 400, 0.1); // (its resolution was cut off with it)
    EXPECT_TRUE(broken->HasPicture());
    EXPECT_TRUE(broken->GetImage(SizeF{10, 10}).IsEmpty());
    EXPECT_EQ(broken->GetSize(), (SizeF{}));
    EXPECT_FALSE(broken->HasPicture());
}

TEST(ImageSources, LinkedPicturesAreReadSafely)
{
    const std::string dir = TempDir();
    const std::string fifo = dir + "/pipe.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(IsEmptyData(ReadLinkedPicture(Wide(fifo)))); // not a regular file: never waits on it
    EXPECT_TRUE(IsEmptyData(ReadLinkedPicture(Wide(dir))));  // a folder
    EXPECT_TRUE(IsEmptyData(ReadLinkedPicture(u"file://server/share/p.png")));
    EXPECT_TRUE(IsEmptyData(ReadLinkedPicture(Wide("file://" + dir + "/a%00b.png"))));
    EXPECT_TRUE(IsEmptyData(ReadLinkedPicture(u"file:///%zz")));
    ImageSourcePtr s = ImageSourceRegistry::AcquireByPath(Wide(fifo), false);
    ASSERT_FALSE(s.IsEmpty());
    EXPECT_TRUE(s->GetImage(SizeF{}).IsEmpty());
    unlink(fifo.c_str());
    WriteFile(dir + "/x.png", EncodedPicture(1, 1, kImageSourceRed));
    EXPECT_FALSE(IsEmptyData(ReadLinkedPicture(Wide("FILE://localhost" + dir + "/x.png"))));
    unlink((dir + "/x.png").c_str());
    rmdir(dir.c_str());
}

TEST(ImageSources, DocumentLinksNameFilesUnderTheDocumentsFolderWithoutFolderVariables)
{
    struct Case
    {
        std::u16string target, folder, file;
    };
    const Case cases[] = {
        {u"pic.png", u"/decks", u"/decks/pic.png"},
        {u"media/pic.png", u"/decks/", u"/decks/media/pic.png"},
        {u"../pic.png", u"/decks", u"/decks/../pic.png"},
        {u"${UserData}/pic.png", u"/decks", u"/decks/${UserData}/pic.png"}, // never the program's folder
        {u"${Temp}", u"/decks", u"/decks/${Temp}"},
        {u"pic.png", u"", u""}, // a deck without a folder has no relative links
        {u"pic.png", u"decks", u""},
        {u"/srv/pictures/p.png", u"/decks", u"/srv/pictures/p.png"},
        {u"file:///srv/my%20pictures/p.png", u"/decks", u"/srv/my pictures/p.png"},
        {u"FILE://localhost/srv/p.png", u"/decks", u"/srv/p.png"},
        {u"file://server/share/p.png", u"/decks", u""},
        {u"https://example.invalid/p.png", u"/decks", u""},
        {u"smb://server/p.png", u"/decks", u""},
        {u"C:\\pictures\\p.png", u"/decks", u"/decks/C:\\pictures\\p.png"}, // a drive letter is no scheme
        {std::u16string(u"p.png\0/etc/passwd", 17), u"/decks", u""},
        {u"", u"/decks", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelUtf16ToUtf8(ResolveDocumentLink(c.target, c.folder)), QelUtf16ToUtf8(c.file))
            << QelUtf16ToUtf8(c.target);
}

// A document's linked pictures: only files that start as pictures are read,
// each file once whatever the spelling of its links, within the budget.
TEST(ImageSources, ADocumentsLinksReadEachPictureFileOnceAndOnlyPictures)
{
    const std::string dir = TempDir();
    const std::vector<BYTE> red = EncodedPicture(3, 2, kImageSourceRed);
    WriteFile(dir + "/pic.png", red);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(link((dir + "/pic.png").c_str(), (dir + "/hard.png").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/pic.png").c_str(), (dir + "/soft.png").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir + "/pipe").c_str(), (dir + "/to-pipe").c_str()), 0);
    const std::string text = "root:x:0:0:root:/root:/bin/bash\n";
    WriteFile(dir + "/passwd.png", std::vector<BYTE>(text.begin(), text.end()));
    WriteFile(dir + "/drawing.svg", SvgBytes());
    std::string html =
        "<html>" + std::string(5000, ' ') + "<svg/></html>"; // no svg element in the first 4 KB
    WriteFile(dir + "/page.svg", std::vector<BYTE>(html.begin(), html.end()));
    {
        uint64_t budget = 1 << 20;
        const auto acquire = [&](const std::string& target) {
            return ImageSourceRegistry::AcquireLinkedFile(
                Wide(target), ResolveDocumentLink(QelUtf8ToUtf16(target), QelUtf8ToUtf16(dir)), budget);
        };
        ImageSourcePtr first = acquire("pic.png");
        ASSERT_FALSE(first.IsEmpty());
        EXPECT_FALSE(first->IsEmbedded());
        EXPECT_NEAR(first->GetSize().width, 3, 1e-3);
        EXPECT_EQ(budget, (1u << 20) - red.size());
        std::vector<ImageSourcePtr> spellings;
        for (const std::string& target :
             std::vector<std::string>{"./pic.png", "sub/../pic.png", "sub//..//pic.png", "hard.png",
                                      "soft.png", "file://" + dir + "/pic.png", dir + "/./pic.png"}) {
            spellings.push_back(acquire(target));
            ImageSourcePtr& s = spellings.back();
            EXPECT_NE(s.Get(), first.Get()) << target; // each keeps its own link text ...
            EXPECT_EQ(QelUtf16ToUtf8(s->GetPath().GetString()), target);
            EXPECT_EQ(s->GetBytes().Get(), first->GetBytes().Get()) << target; // ... and shares the bytes
            EXPECT_EQ(s->GetImage(SizeF{}).Get(), first->GetImage(SizeF{}).Get()) << target;
        }
        // A relative target is resolved from the deck's folder as its author
        // wrote it: "../" steps out of that folder.
        const ImageSourcePtr above = ImageSourceRegistry::AcquireLinkedFile(
            Wide("../pic.png"), ResolveDocumentLink(u"../pic.png", QelUtf8ToUtf16(dir + "/sub")), budget);
        EXPECT_EQ(above->GetBytes().Get(), first->GetBytes().Get());
        EXPECT_EQ(acquire("./pic.png").Get(), spellings[0].Get()); // the same text: the same source
        EXPECT_EQ(budget, (1u << 20) - red.size());                // read once

        // Files that do not start as pictures are not read, nor what is no
        // regular file (a folder, a pipe, a device, the kernel's files).
        for (const char* target : {"passwd.png", "page.svg", "sub", "missing.png", "pipe", "to-pipe",
                                   "/dev/zero", "/proc/self/mem", "../"}) {
            ImageSourcePtr s = acquire(target);
            ASSERT_FALSE(s.IsEmpty()) << target;
            EXPECT_TRUE(IsEmptyData(s->GetBytes())) << target;
            EXPECT_EQ(QelUtf16ToUtf8(s->GetPath().GetString()), target); // the link's text is kept
        }
        EXPECT_EQ(budget, (1u << 20) - red.size());
        EXPECT_NEAR(acquire("drawing.svg")->GetSize().width, 10, 1e-3);

        // A file larger than what is left is not read, nor remembered as read.
        const std::vector<BYTE> blue = EncodedPicture(40, 40, kImageSourceBlue);
        WriteFile(dir + "/blue.png", blue);
        budget = blue.size() - 1;
        EXPECT_TRUE(IsEmptyData(acquire("blue.png")->GetBytes()));
        EXPECT_EQ(budget, blue.size() - 1);
        budget = blue.size();
        ImageSourcePtr blueSource = acquire("blue.png");
        EXPECT_FALSE(IsEmptyData(blueSource->GetBytes()));
        EXPECT_EQ(budget, 0u);
        // A file changed since it was read is read again.
        WriteFile(dir + "/blue.png", red);
        budget = 1 << 20;
        EXPECT_NEAR(acquire("blue.png")->GetSize().width, 3, 1e-3);
        EXPECT_EQ(budget, (1u << 20) - red.size());
    }
    for (const char* name : {"pic.png", "hard.png", "soft.png", "passwd.png", "drawing.svg", "page.svg",
                             "blue.png", "pipe", "to-pipe"})
        unlink((dir + "/" + name).c_str());
    rmdir((dir + "/sub").c_str());
    rmdir(dir.c_str());
}

TEST(ImageSources, RenderDataIsCachedByEffectsAndFollowsTheActiveFrame)
{
    ImageSourcePtr png =
        ImageSourceRegistry::Acquire(u"p.png", Bytes(EncodedPicture(2, 2, kImageSourceRed)), true);
    InvertEffect::applied = 0;
    RenderDataPtr a = png->GetRenderData(InvertEffects(1), SizeF{100, 50});
    RenderDataPtr b = png->GetRenderData(InvertEffects(1), SizeF{200, 80});
    EXPECT_EQ(a.Get(), b.Get()); // the size does not matter for bitmaps
    EXPECT_EQ(InvertEffect::applied, 1);
    EXPECT_NE(png->GetRenderData(InvertEffects(2), SizeF{}).Get(), a.Get());
    ASSERT_FALSE(a->GetImage().IsEmpty());
    EXPECT_EQ(PixelOf(a->GetImage()->GetImpl(), 0, 0), 0xFF00FFFFu); // red inverted
    RenderDataPtr plain1 = png->GetRenderData({}, SizeF{});
    RenderDataPtr plain2 = png->GetRenderData({}, SizeF{});
    EXPECT_NE(plain1.Get(), plain2.Get());
    EXPECT_EQ(PixelOf(plain1->GetImage()->GetImpl(), 0, 0), kImageSourceRed);

    ImageSourcePtr svg = ImageSourceRegistry::Acquire(u"p.svg", Bytes(SvgBytes()), true);
    RenderDataPtr s1 = svg->GetRenderData(InvertEffects(1), SizeF{100, 50});
    RenderDataPtr s2 = svg->GetRenderData(InvertEffects(1), SizeF{20, 10});
    EXPECT_NE(s1.Get(), s2.Get());
    EXPECT_EQ(s1->GetSize(), (SizeF{100, 50}));
    EXPECT_EQ(s1->GetImage()->GetImpl()->GetWidth(), 100u);
    EXPECT_EQ(svg->GetRenderData(InvertEffects(1), SizeF{100, 50}).Get(), s1.Get());

    ImageSourcePtr gif = ImageSourceRegistry::Acquire(u"a.gif", Bytes(ShapeTest::TwoFrameGif()), true);
    EXPECT_EQ(gif->GetFrameCount(), 2u);
    EXPECT_EQ(gif->GetFrameDelay(1), 30);
    RenderDataPtr g = gif->GetRenderData(InvertEffects(1), SizeF{});
    EXPECT_EQ(PixelOf(g->GetImage()->GetImpl(), 0, 0), 0xFF00FFFFu);
    InvertEffect::applied = 0;
    gif->SetActiveFrame(0); // the current frame: nothing happens
    EXPECT_EQ(InvertEffect::applied, 0);
    gif->SetActiveFrame(1);
    EXPECT_EQ(InvertEffect::applied, 1);
    EXPECT_EQ(PixelOf(g->GetImage()->GetImpl(), 0, 0), 0xFFFFFF00u); // blue inverted
}

// Limits of a test, as they were after.
struct DecodeLimits
{
    DecodeLimits(uint64_t whole, uint64_t budget)
        : m_whole(ImageSourceRegistry::SetWholeDecodePixels(whole)),
          m_budget(ImageSourceRegistry::SetDecodedPixelBudget(budget))
    {}
    ~DecodeLimits()
    {
        ImageSourceRegistry::SetWholeDecodePixels(m_whole);
        ImageSourceRegistry::SetDecodedPixelBudget(m_budget);
    }
    uint64_t m_whole, m_budget;
};

// A picture of more pixels than decode whole is decoded when first needed:
// a preview before it is drawn, then no larger than it is drawn at, its
// size in inches kept; its renderings with effects are made at the size
// drawn at within the bound, and a rendering without effects holds none of
// its pixels.
TEST(ImageSources, LargePicturesAreDecodedAtTheSizeTheyAreDrawnAt)
{
    const DecodeLimits limits(100 * 100, uint64_t(1) << 30);
    const std::vector<BYTE> file = ShapeTest::EncodedHalves(400, 200, kImageSourceRed, kImageSourceBlue);
    // Its size in 96-dpi pixels, as the whole picture gives it.
    const SizeF inches = Load(u"whole.png", file)->GetSize();
    const uint64_t before = ImageSourceRegistry::HeldPixels();
    ImageSourcePtr large = ImageSourceRegistry::Acquire(u"large.png", Bytes(file), true);
    ASSERT_FALSE(large.IsEmpty());
    EXPECT_EQ(ImageSourceRegistry::HeldPixels(), before) << "nothing decoded yet";
    EXPECT_EQ(large->GetSize(), inches);
    // The preview: a sixteenth of the whole-decode pixels, its aspect kept.
    ImagePtr preview = large->GetImage(SizeF{});
    ASSERT_FALSE(preview.IsEmpty());
    EXPECT_EQ(preview->GetImpl()->GetWidth(), 35u);
    EXPECT_EQ(preview->GetImpl()->GetHeight(), 17u);
    EXPECT_EQ(preview->GetImpl()->GetSize(), inches);
    // Drawn at 150 x 60 pixels: decoded again at that size, then kept for
    // smaller drawings; never past its own size.
    ImagePtr drawn = large->GetImage(SizeF{149.5f, 60});
    EXPECT_EQ(drawn->GetImpl()->GetWidth(), 150u);
    EXPECT_EQ(drawn->GetImpl()->GetHeight(), 60u);
    EXPECT_EQ(large->GetImage(SizeF{20, 20}).Get(), drawn.Get());
    EXPECT_EQ(PixelOf(drawn->GetImpl(), 10, 30), kImageSourceRed);
    EXPECT_EQ(PixelOf(drawn->GetImpl(), 140, 30), kImageSourceBlue);
    EXPECT_EQ(large->GetImage(SizeF{4000, 100})->GetImpl()->GetWidth(), 400u);
    EXPECT_EQ(large->GetSize(), inches);

    // Renderings with effects at the size drawn at, within the bound, each
    // size its own; without effects, the picture's own pixels when drawn.
    RenderDataPtr small = large->GetRenderData(InvertEffects(1), SizeF{80, 40});
    RenderDataPtr big = large->GetRenderData(InvertEffects(1), SizeF{400, 200});
    EXPECT_EQ(small->GetSize(), (SizeF{80, 40}));
    EXPECT_EQ(small->GetImage()->GetImpl()->GetWidth(), 80u);
    EXPECT_EQ(big->GetSize(), (SizeF{141, 70})); // 100 x 100 pixels at most
    EXPECT_EQ(PixelOf(big->GetImage()->GetImpl(), 5, 5), 0xFF00FFFFu);
    EXPECT_NEAR(big->GetImage()->GetImpl()->GetSize().width, inches.width, 0.01) << "the same inches";
    EXPECT_NEAR(big->GetImage()->GetImpl()->GetSize().height, inches.height, 0.01);
    EXPECT_EQ(large->GetRenderData(InvertEffects(1), SizeF{80, 40}).Get(), small.Get());
    RenderDataPtr plain = large->GetRenderData({}, SizeF{400, 200});
    EXPECT_EQ(plain->GetImage().Get(), large->GetImage(SizeF{}).Get());
}

// The decoded pictures and renderings of every source keep to the budget:
// the ones used longest ago that nothing else holds are let go (a picture a
// drawing holds stays), and are decoded or made again, the same, when
// needed.
TEST(ImageSources, DecodedPicturesKeepToTheirBudget)
{
    // What other holders keep beside the test's pictures stays out of it.
    const DecodeLimits limits(uint64_t(1) << 30, 0);
    const uint64_t others = ImageSourceRegistry::HeldPixels();
    ImageSourceRegistry::SetDecodedPixelBudget(others + 3 * 100 * 100);
    std::vector<ImageSourcePtr> sources;
    for (const ARGB colour : {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u})
        sources.push_back(
            ImageSourceRegistry::Acquire(u"budget.png", Bytes(EncodedPicture(100, 100, colour)), true));
    ImageSourceRegistry::ResetPeakHeldPixels();
    ImagePtr held = sources[0]->GetImage(SizeF{}); // drawn: held the whole time
    for (size_t i = 1; i < sources.size(); ++i)
        EXPECT_FALSE(sources[i]->GetImage(SizeF{}).IsEmpty());
    EXPECT_LE(ImageSourceRegistry::HeldPixels(), others + 3 * 100 * 100);
    EXPECT_LE(ImageSourceRegistry::PeakHeldPixels(), others + 4 * 100 * 100);
    EXPECT_EQ(sources[0]->GetImage(SizeF{}).Get(), held.Get()) << "held by a drawing";
    // The one let go (the least recently used of the rest) comes back as
    // it was.
    EXPECT_EQ(PixelOf(sources[1]->GetImage(SizeF{})->GetImpl(), 50, 50), 0xFF405060u);
    EXPECT_LE(ImageSourceRegistry::HeldPixels(), others + 3 * 100 * 100);

    // A rendering let go is made again from its picture.
    InvertEffect::applied = 0;
    RenderDataPtr rendering = sources[3]->GetRenderData(InvertEffects(1), SizeF{});
    EXPECT_EQ(InvertEffect::applied, 1);
    held.Release();
    for (size_t i = 0; i < 3; ++i)
        sources[i]->GetImage(SizeF{});
    EXPECT_LE(ImageSourceRegistry::HeldPixels(), others + 3 * 100 * 100);
    EXPECT_EQ(PixelOf(rendering->GetImage()->GetImpl(), 50, 50), 0xFF5F4F3Fu);
    EXPECT_EQ(InvertEffect::applied, 2);
}

TEST(ImageEffects, OffsetsChainAndBoundsUnite)
{
    ImageEffectList list;
    list.push_back(std::make_unique<InvertEffect>());
    list.push_back(std::make_unique<InvertEffect>());
    const OptRectF u = UniteImageEffectBounds(OptRectF{1, 10, 10, 5, 5}, list, OptRectF{});
    EXPECT_EQ(u, (OptRectF{1, 8, 10, 7, 5})); // each effect grows the running rectangle by one to the left
    ImagePtr image =
        ImagePtr::Adopt(std::make_unique<Image>(ImageSourceFactory().CreateBitmapImageImpl(SizeI{2, 2})));
    Pixels pixels(image);
    const Point offset = ApplyImageEffects(OptRect{1, 0, 0, 2, 2}, list, pixels, SizeF{1, 1});
    EXPECT_EQ(offset, (Point{1, 2}));
    EXPECT_EQ(pixels.GetBits()[0], 0u); // inverted twice
    Pixels other(
        ImagePtr::Adopt(std::make_unique<Image>(ImageSourceFactory().CreateBitmapImageImpl(SizeI{3, 2}))));
    other.GetBits()[0] = 0xFF123456;
    other.CopyPixels(pixels); // different sizes: nothing copied
    EXPECT_EQ(pixels.GetBits()[0], 0u);
}

namespace {
// Releases cairo's and the font system's caches after the last test, so the
// leak checker sees only what the code under test left behind.
class LayerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { Qel::Gdiplus::ReleaseCaches(); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LayerEnvironment);
} // namespace
