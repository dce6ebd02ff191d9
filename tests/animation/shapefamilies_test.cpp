// The families of shape animations frame by frame: for each effect a few
// progress values and what the target shows there (its rectangle,
// visibility and opacity, its clip figures, its colours, its turn or its
// text format), checked through the catalog as the engine plays them.
#include "animation/engine/shapeanimationcatalog.h"
#include "animation/shapes/shapeframes.h"
#include "fakeshow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Stsa;
using namespace AnimTest;

constexpr RECT kFamilyBase{100, 200, 299, 299};

// A straight path from one point to another.
class FamilyLinePath final : public IPolyPolygon
{
public:
    FamilyLinePath(double x0, double y0, double x1, double y1, int relative)
        : m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1), m_relative(relative)
    {}
    std::unique_ptr<IPolyPolygon> Clone() const override { return std::make_unique<FamilyLinePath>(*this); }
    int IsRelative() const override { return m_relative; }
    int GetPointAtProgress(double p, double* x, double* y) const override
    {
        p = std::clamp(p, 0.0, 1.0);
        *x = m_x0 + (m_x1 - m_x0) * p;
        *y = m_y0 + (m_y1 - m_y0) * p;
        return 1;
    }

private:
    double m_x0, m_y0, m_x1, m_y1;
    int m_relative;
};

std::string FamilyRectText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A frame's rectangle, visibility and opacity.
struct FamilyPlaceCase
{
    int id, effectClass, direction;
    double p;
    RECT rect;
    int visible;
    float opacity;
};

class ShapeFamilyTest : public ::testing::Test
{
protected:
    ShapeFamilyTest() : shape(show.AddShape(1, kFamilyBase)), event(show, 1) { catalog.Build(); }

    // Plays one frame on a fresh target; the result of Play.
    int PlayFresh(int id, int effectClass, int direction, double p)
    {
        shape.current = shape.original;
        shape.visible = 0;
        shape.opacity = 1.0f;
        shape.fillOverride = shape.lineOverride = 0;
        shape.clip.figures.clear();
        shape.transform.log.clear();
        event.bag.effectClass = {1, effectClass};
        event.bag.direction = {direction >= 0 ? 1 : 0, direction};
        IShapeAnimation* animation = catalog.Find(id);
        if (!animation) {
            ADD_FAILURE() << "no animation " << id;
            return 0;
        }
        return animation->Play(&event, p);
    }

    // Plays each case on a fresh target and checks the frame.
    void CheckPlaces(const std::vector<FamilyPlaceCase>& cases)
    {
        for (const FamilyPlaceCase& c : cases) {
            const std::string what = std::to_string(c.id) + " class " + std::to_string(c.effectClass) +
                                     " direction " + std::to_string(c.direction) + " at " +
                                     std::to_string(c.p);
            EXPECT_EQ(PlayFresh(c.id, c.effectClass, c.direction, c.p), 1) << what;
            EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(c.rect)) << what;
            EXPECT_EQ(shape.visible, c.visible) << what;
            EXPECT_NEAR(shape.opacity, c.opacity, 1e-4) << what;
        }
    }

    CShapeAnimationCatalog catalog;
    FakeShow show;
    FakeShape& shape;
    FakeEvent event;
};

TEST_F(ShapeFamilyTest, FlyAndMotionPlaceTheTargetOnItsWay)
{
    const RECT b = kFamilyBase;
    const std::vector<FamilyPlaceCase> cases = {
        // Fly in from the left, from the bottom, out to the right.
        {1, 1, 1, 0.0, {-200, 200, -1, 299}, 0, 1.0f},
        {1, 1, 1, 0.5, {-50, 200, 149, 299}, 1, 1.0f},
        {1, 1, 1, 1.0, b, 1, 1.0f},
        {1, 1, 8, 0.5, {100, 369, 299, 468}, 1, 1.0f},
        {1, 2, 2, 0.5, {529, 200, 728, 299}, 1, 1.0f},
        {1, 2, 2, 1.0, b, 0, 1.0f},
        {1, 1, 3, 0.5, b, 1, 1.0f}, // no such direction: stays
        // Push within its own frame.
        {16, 1, 1, 0.0, {-100, 200, 99, 299}, 0, 1.0f},
        {16, 1, 1, 0.5, {0, 200, 199, 299}, 1, 1.0f},
        {16, 1, 1, 1.0, b, 1, 1.0f},
        // Ascend and descend by the height, fading in.
        {14, 1, 1, 0.0, {100, 100, 299, 199}, 1, 0.0f},
        {14, 1, 1, 0.5, {100, 150, 299, 249}, 1, 0.5f},
        {15, 1, 1, 0.5, {100, 250, 299, 349}, 1, 0.5f},
        {15, 1, 1, 1.0, b, 1, 1.0f},
        // Spiral: hidden at first, half size half way, at rest at the end.
        {20, 1, 1, 0.05, b, 0, 1.0f},
        {20, 1, 1, 0.5, {150, 200, 250, 250}, 1, 1.0f},
        {20, 1, 1, 1.0, b, 1, 1.0f},
        // Fly through with a fade: half way in from the left at full opacity.
        {42, 4, 1, 0.0, {-100, 200, 99, 299}, 1, 0.0f},
        {42, 4, 1, 0.5, {0, 200, 199, 299}, 1, 1.0f},
        {42, 4, 1, 1.0, b, 1, 0.0f},
    };
    CheckPlaces(cases);

    // Push shows the target only inside its frame, until the end.
    PlayFresh(16, 1, 1, 0.5);
    ASSERT_EQ(shape.clip.figures.size(), 1u);
    EXPECT_EQ(FamilyRectText(shape.clip.figures[0].rect), FamilyRectText(RECT{90, 190, 309, 309}));
    PlayFresh(16, 1, 1, 1.0);
    EXPECT_TRUE(shape.clip.figures.empty());
    // No direction: fly refuses the frame and leaves the target alone.
    EXPECT_EQ(PlayFresh(1, 1, -1, 0.5), 0);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(b));

    // A motion path: relative points are offsets from the rest; fixed
    // points carry the shape's centre.
    event.bag.SetMotionPath(std::make_unique<FamilyLinePath>(0, 0, 100, 50, 1));
    EXPECT_EQ(PlayFresh(100, 1, 0, 0.5), 1);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{150, 225, 349, 324}));
    event.bag.SetMotionPath(std::make_unique<FamilyLinePath>(500, 300, 500, 300, 0));
    EXPECT_EQ(PlayFresh(100, 1, 0, 0.5), 1);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{400, 250, 599, 349}));
    event.bag.SetMotionPath(nullptr);
    EXPECT_EQ(PlayFresh(100, 1, 0, 0.5), 0);
}

TEST_F(ShapeFamilyTest, ClipRevealsClipTheTargetsCurrentRectangle)
{
    shape.original = RECT{100, 100, 300, 200};
    struct ClipCase
    {
        int id, effectClass, direction;
        double p;
        size_t figures;
        char kind;
        RECT first;
        int visible;
    };
    const ClipCase cases[] = {
        {2, 1, 1, 0.0, 1, 'r', {90, 90, 91, 210}, 0},
        {2, 1, 1, 0.5, 1, 'r', {90, 90, 200, 210}, 1},
        {2, 2, 1, 0.25, 1, 'r', {90, 90, 255, 210}, 1},
        {2, 1, 1, 1.0, 0, 'r', {}, 1},
        {4, 1, 1024, 0.5, 7, 'r', {90, 90, 310, 99}, 1},
        {29, 1, 0, 0.5, 1, 'e', {118, 105, 282, 195}, 1},
        {31, 2, 0, 0.0, 1, 'p', {}, 1},
        {18, 1, 0, 0.0, 1, 'r', {90, 90, 90, 90}, 0}, // an empty cell
        // Veil: moved a full width left and clipped to its place.
        {60, 1, 0, 0.5, 1, 'r', {100, 100, 300, 200}, 1},
        {60, 1, 0, 1.0, 0, 'r', {}, 1},
        // Bounce: revealed from the bottom up, then no clip at the end.
        {71, 1, 0, 0.5, 1, 'r', {16, 6, 236, 126}, 1},
        {71, 1, 0, 1.0, 0, 'r', {}, 1},
        {81, 2, 0, 0.0, 1, 'r', {100, 101, 300, 201}, 1},
    };
    for (const ClipCase& c : cases) {
        const std::string what = std::to_string(c.id) + " at " + std::to_string(c.p);
        EXPECT_EQ(PlayFresh(c.id, c.effectClass, c.direction, c.p), 1) << what;
        ASSERT_EQ(shape.clip.figures.size(), c.figures) << what;
        EXPECT_EQ(shape.visible, c.visible) << what;
        if (!c.figures) continue;
        EXPECT_EQ(shape.clip.figures[0].kind, c.kind) << what;
        if (c.kind == 'p')
            EXPECT_EQ(shape.clip.figures[0].points.size(), 11u) << what;
        else
            EXPECT_EQ(FamilyRectText(shape.clip.figures[0].rect), FamilyRectText(c.first)) << what;
    }
    // Where veil and bounce put the target.
    PlayFresh(60, 1, 0, 0.5);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{0, 100, 200, 200}));
    PlayFresh(71, 1, 0, 0.0);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{-179, -105, 21, -5}));
    PlayFresh(71, 1, 0, 0.37);
    EXPECT_EQ(shape.current.top, 100);
    PlayFresh(81, 2, 0, 0.0);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{100, 101, 300, 201}));
    // The bounce away ends hidden, sunk below the ground where it landed.
    PlayFresh(81, 2, 0, 0.94);
    EXPECT_EQ(shape.visible, 1);
    PlayFresh(81, 2, 0, 0.97);
    EXPECT_EQ(shape.visible, 0);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{390, 339, 590, 439}));
}

// The clockwise pie: an entrance sweeps clockwise from 12 o'clock; an exit
// starts whole and is swept away counter-clockwise, frame by frame.
TEST_F(ShapeFamilyTest, TheClockwiseExitShrinksItsPieCounterClockwise)
{
    shape.original = RECT{100, 100, 300, 200};
    // The pie's share of the whole circle (from its area) and on which side
    // of 12 o'clock its second rim point lies (-1 left, 1 right).
    const auto pie = [&](int effectClass, double p, double* share, int* side) {
        ASSERT_EQ(PlayFresh(31, effectClass, 0, p), 1);
        ASSERT_EQ(shape.clip.figures.size(), 1u);
        const std::vector<POINT>& points = shape.clip.figures[0].points;
        ASSERT_EQ(points.size(), 11u);
        const POINT centre = points[10];
        const double dx = double(points[0].x - centre.x), dy = double(points[0].y - centre.y);
        const double radius2 = dx * dx + dy * dy;
        double area = 0.0;
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % points.size()];
            area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
        }
        *share = std::abs(area) / 2.0 / (3.14159265358979 * radius2);
        *side = points[1].x < centre.x ? -1 : points[1].x > centre.x ? 1 : 0;
    };
    struct Frame
    {
        int effectClass;
        double p, least, most;
        int side;
    };
    const Frame frames[] = {
        // Entrance: a quarter, then half of the circle, clockwise.
        {1, 0.25, 0.2, 0.26, 1},
        {1, 0.5, 0.45, 0.51, 1},
        // Exit: whole at its start, then three quarters, half and a
        // quarter left, counter-clockwise; a sliver just before its end.
        {2, 0.0, 0.85, 1.0, -1},
        {2, 0.25, 0.68, 0.76, -1},
        {2, 0.5, 0.45, 0.51, -1},
        {2, 0.75, 0.2, 0.26, -1},
        {2, 0.99, 0.0, 0.02, 0},
    };
    for (const Frame& f : frames) {
        double share = 0.0;
        int side = 0;
        pie(f.effectClass, f.p, &share, &side);
        const std::string what = "class " + std::to_string(f.effectClass) + " at " + std::to_string(f.p);
        EXPECT_GE(share, f.least) << what;
        EXPECT_LE(share, f.most) << what;
        if (f.side) {
            EXPECT_EQ(side, f.side) << what;
        }
        EXPECT_EQ(shape.visible, 1) << what;
    }
}

TEST_F(ShapeFamilyTest, RotateZoomAndStretchSizeTheTarget)
{
    const RECT b = kFamilyBase;
    const std::vector<FamilyPlaceCase> cases = {
        // Coin flip across: closed, half open, whole.
        {21, 1, 1024, 0.0, {200, 200, 200, 299}, 0, 1.0f},
        {21, 1, 1024, 0.5, {150, 200, 249, 299}, 1, 1.0f},
        {21, 1, 1024, 1.0, b, 1, 1.0f},
        // Turn in from half size.
        {22, 1, 0, 0.4, b, 0, 1.0f},
        {22, 1, 0, 0.5, {145, 222, 254, 277}, 1, 0.0909f},
        // Zoom in from a fifth, and out from below the page.
        {10, 1, 4096, 0.0, {180, 240, 220, 260}, 0, 1.0f},
        {10, 1, 4096, 0.5, {140, 220, 259, 279}, 1, 1.0f},
        {10, 1, 4096, 1.0, b, 1, 1.0f},
        {10, 1, 65536, 0.0, {129, 540, 830, 891}, 0, 1.0f},
        {12, 1, 4096, 0.5, {140, 220, 259, 279}, 1, 0.5f},
        // Stretches out of 0.6 of the width.
        {13, 1, 0, 0.0, {139, 200, 260, 299}, 1, 0.0f},
        {13, 1, 0, 0.5, {120, 200, 280, 299}, 1, 0.5f},
        {39, 1, 0, 0.5, {80, 200, 240, 299}, 1, 0.5f},
        {39, 1, 0, 1.0, {100, 200, 300, 299}, 1, 1.0f},
        // Grow out of the left edge and the centre line.
        {17, 1, 1, 0.0, b, 0, 1.0f},
        {17, 1, 1, 0.5, {100, 200, 200, 299}, 1, 1.0f},
        {17, 1, 0x40000, 0.5, {150, 200, 250, 299}, 1, 1.0f},
    };
    CheckPlaces(cases);
    PlayFresh(22, 1, 0, 0.5);
    EXPECT_EQ(shape.transform.log, "0;RA40@198,248;");
    // The start below the page is below it also on a page taller than wide.
    show.page = RECT{0, 0, 539, 959};
    PlayFresh(10, 1, 65536, 0.0);
    EXPECT_EQ(shape.current.top, 960);
}

TEST_F(ShapeFamilyTest, SizeSqueezeAndTurnScaleAboutTheCentre)
{
    const RECT b = kFamilyBase;
    const std::vector<FamilyPlaceCase> cases = {
        {46, 4, 0, 1.0, {174, 236, 223, 260}, 1, 1.0f},
        {47, 4, 0, 0.0, {99, 199, 298, 298}, 1, 1.0f}, // the integer centre
        {48, 4, 0, 1.0, {49, 174, 347, 322}, 1, 1.0f},
        {49, 4, 0, 1.0, {-199, 51, 597, 447}, 1, 1.0f},
        {74, 2, 0, 0.5, {74, 200, 322, 299}, 1, 0.4f},
        {56, 1, 0, 0.3, b, 0, 1.0f},
        {56, 1, 0, 0.5, {-9, 200, 408, 299}, 1, 0.3333f},
        {56, 1, 0, 1.0, b, 1, 1.0f},
        {73, 2, 1, 0.5, {100, 200, 199, 299}, 1, 1.0f},
        {73, 2, 8, 0.5, {100, 249, 299, 299}, 1, 1.0f},
        {73, 2, 0x40000, 0.5, {149, 200, 250, 299}, 1, 1.0f},
        {73, 2, 1, 1.0, b, 0, 1.0f},
        {64, 1, 0, 0.5, {150, 225, 249, 274}, 1, 0.5f},
        {77, 1, 0, 1.0, b, 1, 1.0f},
        {54, 4, 0, 0.5, b, 1, 1.0f},
    };
    CheckPlaces(cases);
    // Turns: one clockwise turn, the weathercock's two folded into one, the
    // wobble of 15 degrees either way.
    const struct
    {
        int id, effectClass;
        double p;
        const char* log;
    } turns[] = {
        {40, 4, 0.5, "0;RA180@199,249;"}, {64, 1, 0.5, "0;RA0@198,248;"},
        {77, 1, 0.5, "0;RA180@198,248;"}, {54, 4, 0.125, "0;RA15@198,248;"},
        {54, 4, 0.25, "0;RA0@198,248;"},  {54, 4, 0.375, "0;RA345@198,248;"},
    };
    for (const auto& t : turns) {
        PlayFresh(t.id, t.effectClass, 0, t.p);
        EXPECT_EQ(shape.transform.log, t.log) << t.id << " at " << t.p;
    }
    // Revolve never changes the visibility.
    PlayFresh(40, 4, 0, 0.5);
    EXPECT_EQ(shape.visible, 0);
}

TEST_F(ShapeFamilyTest, PathEffectsStartAwayAndEndAtRest)
{
    shape.original = RECT{100, 200, 300, 300};
    const RECT b = shape.original;
    const std::vector<FamilyPlaceCase> cases = {
        {61, 1, 0, 0.2, {100, 600, 300, 700}, 1, 1.0f},
        {61, 1, 0, 1.0, b, 1, 1.0f},
        {59, 1, 0, 1.0, {100, 199, 300, 299}, 1, 1.0f},
        {68, 1, 0, 1.0, {100, 200, 301, 300}, 1, 1.0f},
        {69, 1, 0, 1.0, b, 1, 1.0f},
        {72, 1, 0, 0.0, {100, 639, 300, 739}, 1, 1.0f},
        {72, 1, 0, 1.0, {100, -200, 300, -100}, 0, 1.0f},
        {62, 1, 0, 0.3, b, 0, 1.0f},
        {62, 1, 0, 1.0, b, 1, 0.9676f}, // the fade stops short of opaque
        {76, 2, 0, 0.0, b, 1, 0.9676f},
        {65, 1, 0, 1.0, b, 1, 1.0f},
        {57, 1, 0, 0.0, {-520, 248, 80, 252}, 0, 1.0f},
        {57, 1, 0, 1.0, b, 1, 1.0f},
        {58, 1, 0, 0.5, b, 0, 1.0f},
        {58, 1, 0, 1.0, b, 1, 1.0f},
        {55, 1, 0, 0.05, b, 0, 0.0f},
        {55, 1, 0, 1.0, b, 1, 1.0f},
        {78, 2, 0, 0.1, {100, 180, 300, 280}, 1, 0.9f},
        {70, 1, 0, 0.3, {-50, 200, 150, 300}, 1, 1.0f},
    };
    CheckPlaces(cases);
    // The fast entry leans back through the shape's transform, which it
    // needs from 0.6 on.
    PlayFresh(70, 1, 0, 0.7);
    EXPECT_EQ(shape.transform.log.substr(0, 4), "0;H;");
}

TEST_F(ShapeFamilyTest, ColourEffectsRecolourFillLineAndText)
{
    // Fill 0x336699, line 0x203040, the event's colour red.
    event.bag.color = {1, 0x0000FF};
    struct ColorCase
    {
        int id;
        double p;
        COLORREF fill, line;
    };
    const ColorCase cases[] = {
        {50, 0.5, 0x819AB4, 0},        {50, 1.0, 0xCFCFCF, 0},        {51, 0.0, 0xCFCFCF, 0},
        {51, 1.0, 0x336699, 0},        {89, 0.5, 0, 0x10189F},        {89, 1.0, 0, 0x0000FF},
        {91, 0.5, 0x1933CC, 0},        {91, 1.0, 0x0000FF, 0},        {92, 0.5, 0x0000FF, 0},
        {96, 0.5, 0x274E75, 0x192531}, {96, 1.0, 0x1B3651, 0x111A22}, {97, 0.5, 0x1933CC, 0},
        {501, 0.5, 0x1933CC, 0},       {54, 1.0, 0x0000FF, 0},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(PlayFresh(c.id, 4, 0, c.p), 1) << c.id;
        EXPECT_EQ(shape.fillOverride, c.fill) << c.id << " at " << c.p;
        EXPECT_EQ(shape.lineOverride, c.line) << c.id << " at " << c.p;
    }
    // Stretched with the colour, and the surge's swell.
    PlayFresh(92, 4, 0, 0.5);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{100, 162, 299, 335}));
    PlayFresh(97, 4, 0, 0.5);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{75, 224, 324, 273}));
    // Pure red to pure blue half way, and a hue turned by half the circle.
    shape.fill = 0x0000FF;
    event.bag.color = {1, 0xFF0000};
    PlayFresh(501, 4, 0, 0.5);
    EXPECT_EQ(shape.fillOverride, 0x7F007Fu);
    EXPECT_EQ(shape.colorfillMark, 1);
    PlayFresh(94, 4, 0, 1.0);
    EXPECT_EQ(shape.fillOverride, 0xFFFF00u);
    EXPECT_EQ(ShiftColorHue(ColorHlsToRgb(230, 120, 240), 0.5, 160), ColorHlsToRgb(70, 120, 240));
    // A shape without fill keeps it untouched.
    shape.noFill = 1;
    for (int id : {50, 51, 90, 91, 92, 94, 95, 96, 97, 501, 54}) {
        PlayFresh(id, 4, 0, 0.5);
        EXPECT_EQ(shape.fillOverride, 0u) << id;
    }
}

TEST_F(ShapeFamilyTest, ColourEffectsOnTextLeaveTheFillToTheShape)
{
    // A shape with black text in a build entry that animates its text.
    shape.hasText = 1;
    shape.textColor = 0x000000;
    FakeText& text = show.AddText(1);
    text.AddParagraph(RECT{110, 210, 189, 229}, 2, 8);
    ShapeBuildList builds;
    auto entry = std::make_unique<ShapeBuildEntry>();
    entry->shapeId = 1;
    entry->animBg = 1;
    entry->build = 1;
    builds.push_back(std::move(entry));
    show.buildList = &builds;
    event.bag.color = {1, 0x0000FF};
    event.bag.animateShape = 1; // the shape and its text together
    // Darkening the shape darkens its fill and its text, each from its own.
    PlayFresh(96, 4, 0, 1.0);
    EXPECT_EQ(shape.fillOverride, 0x1B3651u);
    EXPECT_EQ(text.color, 0x000000u);
    // Mixing toward red: the fill and the text each from their own colour.
    PlayFresh(91, 4, 0, 0.5);
    EXPECT_EQ(shape.fillOverride, 0x1933CCu);
    EXPECT_EQ(text.color, 0x00007Fu);
    EXPECT_EQ(shape.textColorMark, 1);
    PlayFresh(91, 4, 0, 1.0);
    EXPECT_EQ(shape.textColorMark, 0);
    // Text only: the fill stays.
    event.bag.animateShape = 0;
    text.color = 0;
    PlayFresh(91, 4, 0, 0.5);
    EXPECT_EQ(shape.fillOverride, 0u);
    EXPECT_EQ(text.color, 0x00007Fu);
}

TEST_F(ShapeFamilyTest, TextEffectsFormatAndMoveTheirPart)
{
    shape.hasText = 1;
    FakeText& text = show.AddText(1);
    text.AddParagraph(RECT{110, 210, 189, 229}, 2, 8);
    ShapeBuildList builds;
    auto entry = std::make_unique<ShapeBuildEntry>();
    entry->shapeId = 1;
    entry->animBg = 0; // the text moves, the shape stays
    builds.push_back(std::move(entry));
    show.buildList = &builds;
    event.bag.paragraphIndex = 0;
    event.bag.color = {1, 0x0000FF};
    event.bag.SetExtra(0x00FF00);
    event.bag.fontStyle = 7;
    event.bag.fontName = CQelStringW(u"Serif");

    struct FormatCase
    {
        int id, effectClass;
        double p;
        DWORD color;
        int bold, italic, underline;
    };
    const FormatCase cases[] = {
        {101, 4, 0.5, 0x00007F, 0, 0, 0}, {101, 4, 1.0, 0x0000FF, 0, 0, 0}, {103, 4, 0.45, 0, 1, 0, 0},
        {103, 4, 0.56, 0, 0, 0, 0},       {103, 4, 1.0, 0, 0, 0, 0},        {104, 4, 0.5, 0, 0, 0, 1},
        {105, 4, 0.5, 0x0000FF, 0, 0, 0}, {106, 4, 0.0, 0, 0, 0, 0},        {107, 4, 0.5, 0, 1, 0, 0},
        {108, 4, 0.5, 0x0000FF, 1, 1, 1}, {99, 4, 0.5, 0, 1, 1, 1},         {99, 4, 1.0, 0, 0, 0, 0},
        {113, 1, 0.3, 0x0000FF, 0, 0, 0}, {113, 1, 0.7, 0x00FF00, 0, 0, 0}, {113, 1, 1.0, 0, 0, 0, 0},
        {109, 4, 0.5, 0x0000FF, 0, 0, 0},
    };
    for (const FormatCase& c : cases) {
        text.color = 0;
        text.bold = text.italic = text.underline = 0;
        EXPECT_EQ(PlayFresh(c.id, c.effectClass, 0, c.p), 1) << c.id;
        EXPECT_EQ(text.color, c.color) << c.id << " at " << c.p;
        EXPECT_EQ(text.bold, c.bold) << c.id << " at " << c.p;
        EXPECT_EQ(text.italic, c.italic) << c.id << " at " << c.p;
        EXPECT_EQ(text.underline, c.underline) << c.id << " at " << c.p;
    }
    // The font name while it plays, dropped at the end of a timed effect;
    // styles stay on when the effect lasts until stopped.
    PlayFresh(98, 4, 0, 0.5);
    EXPECT_EQ(text.fontName, CQelStringW(u"Serif"));
    PlayFresh(98, 4, 0, 1.0);
    EXPECT_EQ(text.fontResets, 1);
    event.bag.durationMode = 1;
    PlayFresh(99, 4, 0, 1.0);
    EXPECT_EQ(text.bold + text.italic + text.underline, 3);

    // A coin spin never gets narrower than one pixel.
    const auto placedWidth = [&] { return text.placed.back().second.right - text.placed.back().second.left; };
    PlayFresh(112, 1, 0, 0.2);
    EXPECT_EQ(placedWidth(), 80);
    PlayFresh(112, 1, 0, 0.4);
    EXPECT_EQ(placedWidth(), 1);
    // Slip and bound end at rest; the wave of a letter turns about itself.
    PlayFresh(117, 1, 0, 1.0);
    EXPECT_EQ(FamilyRectText(text.paragraphs[0]->current), FamilyRectText(RECT{110, 210, 189, 229}));
    text.rotations.clear();
    PlayFresh(116, 1, 0, 1.0);
    EXPECT_EQ(FamilyRectText(text.paragraphs[0]->current), FamilyRectText(RECT{110, 210, 189, 229}));
    PlayFresh(111, 4, 0, 0.25);
    EXPECT_EQ(text.rotations, "R30@own;");
    // Spread slides a word by its width over 1.25 into place.
    event.bag.textUnit = {1, 1};
    PlayFresh(114, 1, 0, 0.5);
    EXPECT_EQ(text.paragraphs[0]->current.left, 110 - 32);
}

TEST_F(ShapeFamilyTest, FontSizeScalesAboutTheShapeAndWaveTurnsTheShapeAboutTheOrigin)
{
    shape.original = RECT{0, 0, 100, 40};
    PlayFresh(102, 4, 0, 1.0);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{-26, -11, 126, 51}));
    EXPECT_EQ(shape.fontSizeMark, 1);
    event.bag.sizeAtOnce = 1;
    PlayFresh(102, 4, 0, 0.1);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(RECT{-26, -11, 126, 51}));
    PlayFresh(102, 4, 0, 0.0);
    EXPECT_EQ(FamilyRectText(shape.current), FamilyRectText(shape.original));
    PlayFresh(111, 4, 0, 0.25);
    EXPECT_EQ(shape.transform.log, "0;RA30@0,0;");
}

TEST_F(ShapeFamilyTest, OpacityAndMediaEffects)
{
    const RECT b = kFamilyBase;
    const std::vector<FamilyPlaceCase> cases = {
        {3, 1, 0, 0.0, b, 0, 1.0f},    {3, 1, 0, 0.5, b, 1, 1.0f},  {9, 4, 0, 0.2, b, 1, 1.0f},
        {9, 4, 0, 0.21, b, 0, 1.0f},   {9, 4, 0, 0.9, b, 1, 1.0f},  {11, 1, 0, 0.5, b, 1, 0.5f},
        {11, 2, 0, 0.25, b, 1, 0.75f}, {41, 4, 0, 0.2, b, 1, 0.5f}, {41, 4, 0, 0.5, b, 1, 1.0f},
        {41, 4, 0, 0.8, b, 1, 0.5f},
    };
    CheckPlaces(cases);
    // Appear as an exit hides at once; on a visible, opaque target an
    // entrance changes nothing.
    event.bag.effectClass = {1, 1};
    shape.visible = 1;
    show.dirty.clear();
    EXPECT_EQ(catalog.Find(3)->Play(&event, 0.5), 1);
    EXPECT_TRUE(show.dirty.empty());
    event.bag.effectClass = {1, 2};
    EXPECT_EQ(catalog.Find(3)->Play(&event, 0.5), 1);
    EXPECT_EQ(shape.visible, 0);

    // Media commands go to the view site; an unknown one fails.
    IShapeAnimation* media = catalog.Find(900);
    EXPECT_EQ(media->Play(&event, 0.5), 0); // no command given
    for (int command : {1, 2, 3}) {
        event.bag.mediaCommand = {1, command};
        EXPECT_EQ(media->Play(&event, 0.5), 0) << command; // the fake show has no player
    }
    event.bag.mediaCommand = {1, 4};
    EXPECT_EQ(media->Play(&event, 0.5), 0);
}

TEST_F(ShapeFamilyTest, EveryEffectNeedsItsShape)
{
    FakeEvent stray(show, 99);
    stray.bag.SetDirection(1);
    for (int i = 0; i < catalog.Count(); ++i) {
        const int id = catalog.IdAt(i);
        if (id == 1000 || id == 900) continue; // the random pick and the media command need no shape
        EXPECT_EQ(catalog.Find(id)->Play(&stray, 0.5), 0) << id;
    }
    EXPECT_TRUE(show.dirty.empty());
}

} // namespace
