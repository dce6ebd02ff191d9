// Pictures of several frames on a show page: stepped frame by frame on a
// timer per picture, one timer for a picture that several shapes show, and
// timer ids never used twice.
#include "ruzu/media/pictureanimator.h"
#include "ruzu/render/ruzushape.h"
#include "shape/render/imagesource.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace ShowPicturesTest {

using namespace Stsa;
using Qel::Memory::SharePtr;

struct Redraw
{
    RECT rect;
    bool pagePicture;
};

class RecordingView final : public IZorRuzuPictureView
{
public:
    void RedrawPictureRect(const RECT& rect, bool pagePicture) override
    {
        redraws.push_back({rect, pagePicture});
    }
    bool IsShapeInPagePicture(const CZorRuzuShape& shape) const override { return &shape == still; }
    std::vector<Redraw> redraws;
    const CZorRuzuShape* still = nullptr;
};

std::unique_ptr<CZorRuzuShape> ShapeAt(LONG left, LONG top)
{
    auto shape = std::make_unique<CZorRuzuShape>(
        DocTest::LibraryRect({1, 0, 0, 914400, 914400}, DocTest::Solid(1, 2, 3)));
    shape->SetStartBounds(RECT{left, top, left + 50, top + 40});
    shape->SetCurrentRect(RECT{left, top, left + 50, top + 40});
    shape->SetVisible(1);
    return shape;
}

Qel::Shape::Render::ImageSourcePtr TwoFrames(const char16_t* name)
{
    return Qel::Shape::Render::ImageSourceRegistry::Acquire(CQelStringW(name),
                                                            ShapeTest::Bytes(ShapeTest::TwoFrameGif()), true);
}

TEST(ShowPictures, OnePictureOfTwoShapesStepsOnOneTimerAndRedrawsBoth)
{
    RecordingView view;
    RuzuPictureAnimator pictures(view);
    auto gif = TwoFrames(u"shared.gif");
    ASSERT_EQ(2u, gif->GetFrameCount());
    gif->SetActiveFrame(0);
    auto left = ShapeAt(10, 10), right = ShapeAt(200, 100);
    auto hidden = ShapeAt(400, 400);
    hidden->SetVisible(0);
    pictures.AddShapePicture(gif, left.get());
    pictures.AddShapePicture(gif, right.get());
    pictures.AddShapePicture(gif, hidden.get());
    ASSERT_EQ(1u, pictures.GetEntries().size());
    const UINT id = pictures.GetEntries()[0]->timerId;
    EXPECT_EQ(3000u, id);

    // Frames loop 1, 0, 1 ...; another timer's tick changes nothing.
    pictures.OnPictureTimer(id + 1);
    EXPECT_EQ(0, gif->GetActiveFrame());
    EXPECT_TRUE(view.redraws.empty());
    for (const int expected : {1, 0, 1}) {
        pictures.OnPictureTimer(id);
        EXPECT_EQ(expected, gif->GetActiveFrame());
    }
    ASSERT_EQ(3u, view.redraws.size());
    // Both shown shapes in one rectangle, the hidden one not; moving
    // shapes only: the page picture stays.
    const RECT both = view.redraws[0].rect;
    EXPECT_EQ(10, both.left);
    EXPECT_EQ(10, both.top);
    EXPECT_EQ(250, both.right);
    EXPECT_EQ(140, both.bottom);
    EXPECT_FALSE(view.redraws[0].pagePicture);

    // A still shape is part of the page picture, which is drawn again.
    view.still = left.get();
    pictures.OnPictureTimer(id);
    EXPECT_TRUE(view.redraws.back().pagePicture);
    pictures.StopPictures();
}

TEST(ShowPictures, TimerIdsAreNotUsedTwiceAndTheBackgroundCoversThePage)
{
    RecordingView view;
    RuzuPictureAnimator pictures(view);
    auto shape = ShapeAt(0, 0);
    // Ten pages of one picture each.
    for (int page = 0; page < 10; ++page) {
        pictures.PreparePictures(nullptr);
        EXPECT_TRUE(pictures.GetEntries().empty());
        pictures.AddShapePicture(TwoFrames(page % 2 ? u"odd.gif" : u"even.gif"), shape.get());
    }
    EXPECT_EQ(3009u, pictures.GetEntries()[0]->timerId);

    // The background's picture: valid area, the page picture drawn again;
    // the same picture on a shape keeps one entry.
    pictures.PreparePictures(nullptr);
    auto background = TwoFrames(u"background.gif");
    pictures.AddShapePicture(background, shape.get());
    pictures.AddBackgroundPicture(background, 960.0f, 720.0f);
    ASSERT_EQ(1u, pictures.GetEntries().size());
    EXPECT_TRUE(pictures.GetEntries()[0]->areaValid);
    pictures.OnPictureTimer(pictures.GetEntries()[0]->timerId);
    ASSERT_EQ(1u, view.redraws.size());
    EXPECT_EQ(960, view.redraws[0].rect.right);
    EXPECT_EQ(720, view.redraws[0].rect.bottom);
    EXPECT_TRUE(view.redraws[0].pagePicture);
}

TEST(ShowPictures, FramePeriods)
{
    const struct
    {
        int delay;
        UINT period;
    } cases[] = {{10, 100}, {50, 500}, {0, 100}, {-3, 100}, {1, 20}, {2, 20}, {3, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(c.period, RuzuPictureAnimator::FramePeriod(c.delay)) << c.delay;
}

} // namespace ShowPicturesTest
