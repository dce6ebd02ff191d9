// The metafile-recording surface: what it records reads back through the
// metafile player and draws as the bitmap surface draws the same calls, and
// pictures save as enhanced metafiles.
#include "platform/base/readfile.h"
#include "platform/gdiplus/metafile.h"
#include "rendertesthelpers.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/gdiplus/emfsurfaceimpl.h"
#include "shape/render/renderengine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <unistd.h>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;
using Qel::Gdiplus::ARGB;

namespace {

ImplFactory& EmfFactory()
{
    return *GetRenderEngine()->GetImplFactory();
}

constexpr int kW = 200, kH = 120;

// The record types of an enhanced metafile, in order.
std::vector<uint32_t> EmfRecordTypes(const std::vector<BYTE>& emf)
{
    std::vector<uint32_t> types;
    size_t at = 0;
    while (at + 8 <= emf.size()) {
        uint32_t type, size;
        std::memcpy(&type, emf.data() + at, 4);
        std::memcpy(&size, emf.data() + at + 4, 4);
        types.push_back(type);
        if (size < 8 || size % 4) break;
        at += size;
    }
    return types;
}

// One drawing of every kind the surface records: vector fills, strokes and
// text, and what goes through pictures (a hatch, a translucent fill, a
// dashed line, a bitmap), under a transform and a clip.
void EmfDrawScene(SurfaceImplBase& s, const ImageImplBase& picture)
{
    ImplFactory& f = EmfFactory();
    std::unique_ptr<BrushImplBase> white(f.CreateSolidBrushImpl(ResolvedColor::FromRgb(255, 255, 255)));
    std::unique_ptr<BrushImplBase> red(f.CreateSolidBrushImpl(ResolvedColor::FromRgb(220, 20, 20)));
    std::unique_ptr<BrushImplBase> glass(f.CreateSolidBrushImpl(ResolvedColor::FromRgb(0, 0, 255, 128)));
    std::unique_ptr<BrushImplBase> black(f.CreateSolidBrushImpl(ResolvedColor::FromRgb(0, 0, 0)));
    std::unique_ptr<BrushImplBase> hatch(
        f.CreateHatchBrushImpl(5, ResolvedColor::FromRgb(0, 128, 0), ResolvedColor::FromRgb(255, 255, 0)));
    s.FillRect(OptRect{1, 0, 0, kW, kH}, white.get());

    s.ScaleTransform(2, 2);
    std::unique_ptr<PathImplBase> ellipse(f.CreatePathImpl());
    ellipse->AddEllipse(OptRectF{1, 5, 5, 30, 20});
    s.FillPath(ellipse.get(), red.get());
    s.ResetTransform();

    s.FillRect(OptRectF{1, 70, 10, 40, 40}, hatch.get());
    s.FillRect(OptRectF{1, 90, 30, 40, 40}, glass.get());

    std::unique_ptr<PenImplBase> green(f.CreatePenImpl(ResolvedColor::FromRgb(0, 160, 0), LineParameters(6)));
    std::unique_ptr<PathImplBase> zigzag(f.CreatePathImpl());
    zigzag->AddLines({PointF{10, 70}, PointF{40, 110}, PointF{70, 70}});
    s.DrawPath(zigzag.get(), green.get());
    LineParameters dashed(3);
    dashed.dashStyle = 1;
    std::unique_ptr<PenImplBase> dash(f.CreatePenImpl(ResolvedColor::FromRgb(0, 0, 0), dashed));
    s.DrawRect(OptRectF{1, 140, 10, 50, 30}, dash.get());

    // A picture and text inside a clip that cuts them.
    std::unique_ptr<PathImplBase> clip(f.CreateRectanglePathImpl(OptRectF{1, 80, 75, 110, 40}));
    std::unique_ptr<SurfaceRestorerImplBase> restorer(f.CreateSurfaceRestorerImpl(&s));
    s.SetClip(clip.get());
    s.DrawImage(OptRect{1, 150, 60, 40, 40}, &picture, true);
    std::unique_ptr<FontImplBase> font(f.CreateFontImpl(u"Sans", 14, 0));
    std::unique_ptr<StringFormatImplBase> format(f.CreateStringFormatImpl());
    s.DrawString(u"Metafile", 8, font.get(), PointF{85, 80}, black.get(), format.get());
    restorer.reset();
    // Outside the restored clip again.
    s.FillRect(OptRectF{1, 10, 112, 20, 6}, red.get());
}

CQelStringW EmfWide(const std::string& path)
{
    const std::u16string w(path.begin(), path.end());
    return CQelStringW(w.c_str());
}

std::vector<BYTE> EmfFileBytes(const std::string& path)
{
    std::vector<BYTE> out;
    if (QelReadRegularFile(path, 1 << 20, out) != S_OK) out.clear();
    return out;
}

std::unique_ptr<ImageImplBase> EmfPicture()
{
    return std::unique_ptr<ImageImplBase>(EmfFactory().CreateImageImplFromData(
        u"p.png", RenderTest::Bytes(RenderTest::EncodedHalves(8, 8, 0xFF0080FF, 0xFFFF8000)), SizeF{}));
}

} // namespace

TEST(EmfSurface, ReadsBackThroughTheMetafilePlayerAndDrawsTheSame)
{
    std::unique_ptr<ImageImplBase> picture = EmfPicture();
    ASSERT_TRUE(picture && picture->IsValid());

    std::unique_ptr<SurfaceImplBase> bitmap(EmfFactory().CreateImageSurfaceImpl(SizeI{kW, kH}));
    EmfDrawScene(*bitmap, *picture);
    std::unique_ptr<ImageImplBase> expected(bitmap->DetachImage());
    ASSERT_TRUE(expected);

    GdiplusImpl::EmfSurfaceImpl emf;
    emf.SetFrame(OptRectF{1, 0, 0, kW, kH});
    EmfDrawScene(emf, *picture);
    const std::vector<BYTE> bytes = emf.Finish();

    // Vectors as path records, the text as ExtTextOutW, pictures as
    // StretchDIBits and AlphaBlend, the last record the end of file.
    const std::vector<uint32_t> types = EmfRecordTypes(bytes);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), 1u);
    EXPECT_EQ(types.back(), 14u);
    const std::set<uint32_t> kinds(types.begin(), types.end());
    for (uint32_t kind : {62u, 64u, 67u, 84u, 81u, 114u, 95u, 39u, 82u, 33u, 34u})
        EXPECT_TRUE(kinds.count(kind)) << kind;

    std::unique_ptr<ImageImplBase> back(
        EmfFactory().CreateImageImplFromData(u"scene.emf", RenderTest::Bytes(bytes), SizeF{}));
    ASSERT_TRUE(back && back->IsValid() && back->IsMetafile());
    EXPECT_NEAR(back->GetSize().width, kW, 0.5);
    EXPECT_NEAR(back->GetSize().height, kH, 0.5);
    std::unique_ptr<ImageImplBase> drawn(back->Redraw(SizeI{kW, kH}, false));
    ASSERT_TRUE(drawn);

    // Pixel by pixel: only the edges of shapes, dashes and glyphs may differ
    // (the player places a glyph cell by the face's ascent, and stretches
    // pictures with its own filter).
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!RenderTest::Near(RenderTest::PixelOf(drawn.get(), x, y),
                                  RenderTest::PixelOf(expected.get(), x, y), 64))
                ++differing;
    EXPECT_LT(differing, kW * kH / 25) << differing << " pixels differ";
    // Spot checks inside each piece.
    for (auto [x, y] : {std::pair{40, 30}, {100, 70}, {120, 60}, {15, 115}, {160, 70}, {185, 70}})
        EXPECT_TRUE(RenderTest::Near(RenderTest::PixelOf(drawn.get(), x, y),
                                     RenderTest::PixelOf(expected.get(), x, y), 24))
            << x << "," << y;
}

TEST(EmfSurface, PicturesSaveAsMetafilesAndTheFactoryRecordsToAFile)
{
    std::unique_ptr<ImageImplBase> picture = EmfPicture();
    ASSERT_TRUE(picture);
    // A bitmap saved as a metafile: one picture record over its own size.
    StreamDataPtr emf = picture->SaveToStream(kImageEmf);
    ASSERT_FALSE(IsEmptyData(emf));
    std::unique_ptr<ImageImplBase> back(EmfFactory().CreateImageImplFromData(u"p.emf", emf, SizeF{}));
    ASSERT_TRUE(back && back->IsMetafile());
    EXPECT_NEAR(back->GetSize().width, 8, 0.1);
    std::unique_ptr<ImageImplBase> drawn(back->Redraw(SizeI{8, 8}, false));
    EXPECT_TRUE(RenderTest::Near(RenderTest::PixelOf(drawn.get(), 1, 4), 0xFF0080FF, 8));
    EXPECT_TRUE(RenderTest::Near(RenderTest::PixelOf(drawn.get(), 6, 4), 0xFFFF8000, 8));

    // A metafile saved as one keeps its own bytes.
    StreamDataPtr again = back->SaveToStream(kImageEmf);
    ULONG a = 0, b = 0;
    ASSERT_FALSE(IsEmptyData(again));
    const BYTE* first = emf->GetBytes(&a);
    const BYTE* second = again->GetBytes(&b);
    ASSERT_EQ(a, b);
    EXPECT_EQ(std::memcmp(first, second, a), 0);

    // To a file, and through the factory's metafile surface.
    char folder[] = "/tmp/qel-emf-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string saved = std::string(folder) + "/saved.emf";
    EXPECT_TRUE(picture->SaveToFile(EmfWide(saved), kImageEmf, 0));
    EXPECT_FALSE(EmfFileBytes(saved).empty());
    const std::string recorded = std::string(folder) + "/recorded.emf";
    {
        std::unique_ptr<SurfaceImplBase> surface(EmfFactory().CreateMetafileSurfaceImpl(EmfWide(recorded)));
        ASSERT_TRUE(surface);
        EXPECT_FALSE(surface->IsValid());
        std::unique_ptr<BrushImplBase> red(
            EmfFactory().CreateSolidBrushImpl(ResolvedColor::FromRgb(255, 0, 0)));
        surface->FillRect(OptRect{1, 10, 10, 30, 20}, red.get());
        EXPECT_EQ(surface->DetachImage(), nullptr);
    }
    const std::vector<BYTE> file = EmfFileBytes(recorded);
    unlink(saved.c_str());
    unlink(recorded.c_str());
    rmdir(folder);
    std::unique_ptr<ImageImplBase> read(
        EmfFactory().CreateImageImplFromData(u"r.emf", RenderTest::Bytes(file), SizeF{}));
    ASSERT_TRUE(read && read->IsMetafile());
    // The frame is what was drawn (with the pixel each side kept for edges).
    EXPECT_NEAR(read->GetSize().width, 32, 1.5);
    EXPECT_EQ(EmfFactory().CreateMetafileSurfaceImpl(CQelStringW()), nullptr);
}
