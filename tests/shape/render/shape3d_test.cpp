// The 3-D shape library adapter and the 3-D rasterisation, with a library of
// the test's own behind the four entry points: the outline and values it is
// given, its calling protocol, and the empty results without it.
#include "platform/win/module.h"
#include "shape/render/gdiplus/gdiplusimpl.h"
#include "shape/render/renderengine.h"
#include "shape/render/shape3dadapter.h"
#include "shape/render/surface.h"
#include "tests/shape/render/rendertesthelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace Qel::Shape;
using namespace Qel::Shape::Render;

namespace {

// What the test library saw and answers.
struct FakeLibrary
{
    int creates = 0;
    int releases = 0;
    int32_t createResult = 0;
    int32_t width = 3, height = 2;
    std::vector<int32_t> kinds;
    std::vector<float> xs;
    float outlineWidth = 0, centreX = 0, value1 = 0;
    int32_t value3 = 0;
    bool colourGiven = false;
    DWORD colour = 0;
} g_fake;

struct Point12
{
    int32_t kind;
    float x, y;
};

int32_t FakeCreate(const void* points, const void* count, const void* width, const void*, const void* v1,
                   const void*, const void* v3, const void*, const void*, const void*, const void*,
                   const void*, const void*, const void*, const void*, const void*, const void*, const void*,
                   const void*, const void*, const void*, const void*, const void*, const void* colour,
                   const void*, const void*, const void*, const void*, const void*, const void* centreX,
                   const void*, const void*, const void*, const void*, const void*, const void*)
{
    ++g_fake.creates;
    const int32_t n = *static_cast<const int32_t*>(count);
    const auto* list = static_cast<const Point12*>(points);
    g_fake.kinds.clear();
    g_fake.xs.clear();
    for (int32_t i = 0; i < n; ++i) {
        g_fake.kinds.push_back(list[i].kind);
        g_fake.xs.push_back(list[i].x);
    }
    g_fake.outlineWidth = *static_cast<const float*>(width);
    g_fake.value1 = *static_cast<const float*>(v1);
    g_fake.value3 = *static_cast<const int32_t*>(v3);
    g_fake.centreX = *static_cast<const float*>(centreX);
    g_fake.colourGiven = colour != nullptr;
    if (colour) g_fake.colour = *static_cast<const DWORD*>(colour);
    return g_fake.createResult;
}

void FakeSize(int32_t* w, int32_t* h)
{
    *w = g_fake.width;
    *h = g_fake.height;
}

void FakeCopy(void* buffer, int32_t* w, int32_t* h)
{
    auto* pixels = static_cast<DWORD*>(buffer);
    for (int32_t i = 0; i < *w * *h; ++i)
        pixels[i] = 0xFF112233u;
}

void FakeRelease()
{
    ++g_fake.releases;
}

// A library of the test's own, with all four exports.
Shape3DAdapter FakeAdapter()
{
    HMODULE module = QelRegisterModule(u"Fake3DShape.dll");
    QelRegisterModuleProc(module, "Create3dShape", reinterpret_cast<FARPROC>(&FakeCreate));
    QelRegisterModuleProc(module, "Get3dShapeImageSize", reinterpret_cast<FARPROC>(&FakeSize));
    QelRegisterModuleProc(module, "CopyImageTo", reinterpret_cast<FARPROC>(&FakeCopy));
    QelRegisterModuleProc(module, "Release3dShape", reinterpret_cast<FARPROC>(&FakeRelease));
    return Shape3DAdapter::Load(CQelStringW(u"/lib/Fake3DShape.dll"));
}

class Shape3DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_fake = FakeLibrary();
        ImplFactory* factory = GetRenderEngine()->GetImplFactory();
        path.reset(factory->CreatePathImpl());
        path->AddLines({PointF{0, 0}, PointF{20, 0}, PointF{20, 10}});
        path->CloseFigure();
        face.reset(factory->CreateBitmapImageImpl(SizeI{4, 4}));
        input.path = path.get();
        input.face = face.get();
        input.value[0] = 1.5f;
        input.value[2] = 7.9f; // value 3 goes as an integer
        input.value[6] = 2.0f; // value 7 above 0: the colour goes along
        input.value[20] = 3.0f;
        input.color = ResolvedColor::FromRgb(10, 20, 30);
    }

    std::unique_ptr<PathImplBase> path;
    std::unique_ptr<ImageImplBase> face;
    Shape3DInput input;
};

} // namespace

TEST_F(Shape3DTest, TheLibraryReceivesTheOutlineAndRenders)
{
    Shape3DAdapter adapter = FakeAdapter();
    ASSERT_TRUE(adapter.IsComplete());
    const Shape3DImage measured = GdiplusImpl::RasteriseShape3D(adapter, input, false);
    EXPECT_EQ(measured.width, 3);
    EXPECT_EQ(measured.height, 2);
    EXPECT_TRUE(measured.image.IsEmpty());
    EXPECT_EQ(g_fake.releases, 1);
    // A closed triangle: a start point, two line points, the last closing.
    EXPECT_EQ(g_fake.kinds, (std::vector<int32_t>{1, 2, 0x12}));
    EXPECT_FLOAT_EQ(g_fake.value1, 1.5f);
    EXPECT_EQ(g_fake.value3, 7);
    EXPECT_NEAR(g_fake.centreX, g_fake.outlineWidth / 2 + 3.0f, 1e-4);
    EXPECT_TRUE(g_fake.colourGiven);
    EXPECT_EQ(g_fake.colour, 0xFF0A141Eu);

    const Shape3DImage rendered = GdiplusImpl::RasteriseShape3D(adapter, input, true);
    ASSERT_FALSE(rendered.image.IsEmpty());
    EXPECT_EQ(rendered.image->GetImpl()->GetWidth(), 3u);
    EXPECT_EQ(RenderTest::PixelOf(rendered.image->GetImpl(), 2, 1), 0xFF112233u);
    EXPECT_EQ(g_fake.releases, 2);

    // Reversed, the outline runs the other way round.
    const std::vector<float> forward = g_fake.xs;
    input.reverse = true;
    input.colorSwitch = true;
    GdiplusImpl::RasteriseShape3D(adapter, input, false);
    EXPECT_EQ(g_fake.xs, (std::vector<float>{20, 20, 0}));
    EXPECT_EQ(forward, (std::vector<float>{0, 20, 20}));
    EXPECT_FALSE(g_fake.colourGiven);
}

TEST_F(Shape3DTest, FailuresEndTheCallOnceAndGiveNothing)
{
    Shape3DAdapter adapter = FakeAdapter();
    g_fake.createResult = 1;
    EXPECT_EQ(GdiplusImpl::RasteriseShape3D(adapter, input, true).width, 0);
    EXPECT_EQ(g_fake.creates, 1);
    EXPECT_EQ(g_fake.releases, 1);

    // Fewer than three outline points: the library is left before the call.
    g_fake.createResult = 0;
    std::unique_ptr<PathImplBase> line(
        GetRenderEngine()->GetImplFactory()->CreateLinePathImpl(PointF{0, 0}, PointF{5, 5}));
    input.path = line.get();
    EXPECT_EQ(GdiplusImpl::RasteriseShape3D(adapter, input, false).width, 0);
    EXPECT_EQ(g_fake.creates, 1);
    EXPECT_EQ(g_fake.releases, 2);

    // Without the library, or without one of its exports, nothing is entered.
    input.path = path.get();
    Shape3DAdapter absent = Shape3DAdapter::Load(CQelStringW(u"/lib/NoSuch3DShape.dll"));
    EXPECT_EQ(absent.module, nullptr);
    EXPECT_EQ(GdiplusImpl::RasteriseShape3D(absent, input, true).width, 0);
    adapter.release = nullptr;
    EXPECT_EQ(GdiplusImpl::RasteriseShape3D(adapter, input, true).width, 0);
    EXPECT_EQ(g_fake.releases, 2);

    // The program's own adapter is made once; with no 3-D library installed
    // the factory's operations give nothing.
    Shape3DAdapter* own = GetShape3DAdapter();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GetShape3DAdapter(), own);
    EXPECT_FALSE(own->IsComplete());
    ImplFactory* factory = GetRenderEngine()->GetImplFactory();
    EXPECT_EQ(factory->MeasureShape3D(input).width, 0);
    EXPECT_TRUE(factory->RenderShape3D(input).image.IsEmpty());
}
