// Connector routing between connection sites: straight placement in every
// direction, the elbow and curve members chosen for facing sites, bends kept
// clear of the forms, connectors following the forms they join, and the
// choice of the closest sites.
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/graphicframe.h"
#include "shape/form/worldtransform.h"
#include "tests/shape/form/catalogtesthelpers.h"
#include "tests/shape/form/formtesthelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Qel::Shape;
using namespace FormTest;
using CatalogTest::SitedBox;
using Qel::Memory::SharePtr;

namespace {

class RouterTest : public CatalogTest::CatalogFixture
{};

constexpr float kMargin = 0.15f * 914400.0f;
constexpr int kTop = 0, kLeft = 1, kBottom = 2, kRight = 3; // the sites of a sited box

std::unique_ptr<Connection> NewConnector(int kind)
{
    std::unique_ptr<Form> form = ShapeEngine::Instance()->catalog->CreateConnection(kind, nullptr);
    return std::unique_ptr<Connection>(static_cast<Connection*>(form.release()));
}

PointF Site(Form& form, int index)
{
    return ConnectionSiteWorldPosition(form, index, GetWorldTransform(form));
}

// The corner points of the connector's laid-out path on the page.
std::vector<PointF> Corners(Connection& c)
{
    SharePtr<PathList> paths;
    c.GetGeometryPath(paths);
    std::vector<PointF> points;
    for (const PathCommandPtr& command : paths->GetAt(0).commands)
        points.push_back(command->EndPoint(nullptr));
    return points;
}

void ExpectNear(PointF a, PointF b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 2) << what;
    EXPECT_NEAR(a.y, b.y, 2) << what;
}

// Attaches the connector between two sites and routes it there.
void Join(Connection& c, const SharePtr<Form>& a, int siteA, const SharePtr<Form>& b, int siteB)
{
    c.GetStart().Set(int32_t(a->GetId()), siteA, a);
    c.GetEnd().Set(int32_t(b->GetId()), siteB, b);
    ConnectorRouter::Reroute(c, Site(*a, siteA), Site(*b, siteB));
}

} // namespace

TEST_F(RouterTest, StraightConnectorsRunBetweenTheirPointsInEveryDirection)
{
    const PointF start{100 * kPx, 100 * kPx};
    const float d = 50 * kPx, s = 20 * kPx;
    // One end point in each eighth of the turn, the axes included.
    const PointF ends[] = {{start.x + d, start.y + s}, {start.x + s, start.y + d}, {start.x, start.y + d},
                           {start.x - s, start.y + d}, {start.x - d, start.y + s}, {start.x - d, start.y - s},
                           {start.x - s, start.y - d}, {start.x, start.y - d},     {start.x + s, start.y - d},
                           {start.x + d, start.y - s}, {start.x + d, start.y}};
    for (const PointF& end : ends) {
        auto c = NewConnector(101);
        ConnectorRouter::Reroute(*c, start, end);
        ExpectNear(c->GetStartPoint(), start, "start");
        ExpectNear(c->GetEndPoint(), end, "end");
        const std::vector<PointF> corners = Corners(*c);
        ExpectNear(corners.front(), start, "drawn start");
        ExpectNear(corners.back(), end, "drawn end");
    }

    // Kind 101 is never routed, attached or not.
    SharePtr<Form> a = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 2);
    SharePtr<Form> b = SitedBox(Frame(100, 60, 40, 40), Solid(1, 1, 1), 3);
    auto c = NewConnector(101);
    Join(*c, a, kRight, b, kLeft);
    EXPECT_EQ(c->GetEffectiveGeometry().presetType, 101);
    EXPECT_EQ(Corners(*c).size(), 2u);
    ExpectNear(c->GetEndPoint(), Site(*b, kLeft), "straight end");
}

TEST_F(RouterTest, FacingSitesTakeOneBendInTheMiddle)
{
    SharePtr<Form> a = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 2);
    SharePtr<Form> b = SitedBox(Frame(100, 60, 40, 40), Solid(1, 1, 1), 3);
    for (int kind : {103, 107}) {
        auto c = NewConnector(kind);
        Join(*c, a, kRight, b, kLeft);
        EXPECT_EQ(c->GetEffectiveGeometry().presetType, kind);
        EXPECT_EQ(c->GetTransform().rotation.Value(), 0.0f);
        EXPECT_GT(c->GetTransform().frame.width, 0);
        const std::vector<PointF> corners = Corners(*c);
        ExpectNear(corners.front(), Site(*a, kRight), "start");
        ExpectNear(corners.back(), Site(*b, kLeft), "end");
        if (kind == 103) {
            EXPECT_NEAR(corners[1].x, 70 * kPx, 2); // the default bend half-way
        }
    }
}

TEST_F(RouterTest, TurningBackRunsAroundBothForms)
{
    // The end's form lies to the left of the start's and overlaps it
    // vertically: out, across above or below both, and back in.
    SharePtr<Form> a = SitedBox(Frame(100, 0, 40, 40), Solid(1, 1, 1), 2);
    struct Case
    {
        float endTop;
        bool above;
    };
    for (const Case& t : {Case{10, false}, Case{-10, true}}) {
        SharePtr<Form> b = SitedBox(Frame(0, t.endTop, 40, 40), Solid(1, 1, 1), 3);
        auto c = NewConnector(103);
        Join(*c, a, kRight, b, kLeft);
        EXPECT_EQ(c->GetEffectiveGeometry().presetType, 105);
        const std::vector<PointF> p = Corners(*c);
        ASSERT_EQ(p.size(), 6u);
        ExpectNear(p.front(), Site(*a, kRight), "start");
        ExpectNear(p.back(), Site(*b, kLeft), "end");
        // Bends are solved to half a pixel.
        const float half = 0.5f * kPx;
        EXPECT_NEAR(p[1].x, 140 * kPx + kMargin, half); // out of the start's form by the margin
        EXPECT_NEAR(p[4].x, 0 - kMargin, half);         // into the end's form from the margin
        const float across = t.above ? std::min(0.0f, t.endTop * kPx) - kMargin
                                     : std::max(40 * kPx, (t.endTop + 40) * kPx) + kMargin;
        EXPECT_NEAR(p[2].y, across, half) << t.above;
        EXPECT_NEAR(p[3].y, across, half) << t.above;
    }
}

TEST_F(RouterTest, ConnectorsFollowTheFormsTheyJoin)
{
    for (int kind : {101, 103, 107}) {
        SharePtr<Form> a = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 2);
        SharePtr<Form> b = SitedBox(Frame(100, 60, 40, 40), Solid(1, 1, 1), 3);
        auto c = NewConnector(kind);
        Join(*c, a, kRight, b, kLeft);

        // The end's form moves below the start's: the sites are chosen anew
        // and the connector is routed between them.
        Transformation moved = b->GetTransform();
        moved.frame.x = 10 * kPx;
        moved.frame.y = 120 * kPx;
        b->SetTransform(moved);
        ConnectorRouter::ChooseClosestSites(c->GetStart(), c->GetEnd());
        EXPECT_EQ(c->GetStart().GetSiteIndex(), kBottom) << kind;
        EXPECT_EQ(c->GetEnd().GetSiteIndex(), kTop) << kind;
        ConnectorRouter::Reroute(*c, Site(*a, kBottom), Site(*b, kTop));
        const std::vector<PointF> p = Corners(*c);
        ExpectNear(p.front(), Site(*a, kBottom), "start");
        ExpectNear(p.back(), Site(*b, kTop), "end");
        EXPECT_EQ(c->GetStart().GetForm().Get(), a.Get()); // the ends stay attached
        EXPECT_EQ(c->GetEnd().GetForm().Get(), b.Get());
    }
}

TEST_F(RouterTest, ConnectorsEndAtTheSideSitesOfAFramedGraphic)
{
    // A table, chart or object stands in a graphic frame with a site at the
    // middle of each side; a connector glued to it ends there, not at its
    // centre.
    SharePtr<Form> a = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 2);
    SharePtr<Form> framed =
        AsForm(GraphicFrame::CreateGraphicFrame(Box(Frame(100, 60, 40, 40), Solid(2, 2, 2))));
    framed->SetId(3);
    auto c = NewConnector(103);
    c->GetStart().Set(2, kTop, a);
    c->GetEnd().Set(3, 0, framed);
    ConnectorRouter::ChooseClosestSites(c->GetStart(), c->GetEnd());
    EXPECT_EQ(c->GetStart().GetSiteIndex(), kRight);
    EXPECT_EQ(c->GetEnd().GetSiteIndex(), 1); // the frame's left side
    ExpectNear(Site(*framed, 1), PointF{100 * kPx, 80 * kPx}, "left site");
    ConnectorRouter::Reroute(*c, Site(*a, kRight), Site(*framed, 1));
    ExpectNear(c->GetEndPoint(), PointF{100 * kPx, 80 * kPx}, "end");
}

TEST_F(RouterTest, OneAttachedEndAndOddKinds)
{
    // Level with its attached start: the end is moved off the line by the minimum.
    SharePtr<Form> a = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 2);
    auto c = NewConnector(103);
    c->GetStart().Set(2, kRight, a);
    const PointF start = Site(*a, kRight), end{start.x + 80 * kPx, start.y};
    ConnectorRouter::Reroute(*c, start, end);
    ExpectNear(c->GetStartPoint(), start, "start");
    EXPECT_NEAR(c->GetEndPoint().y - start.y, 1588, 2);

    // A connector of a kind outside the connector presets (here a custom
    // geometry) keeps its kind; its frame follows the route.
    auto custom = Connection::Create();
    custom->GetStart().Set(2, kRight, a);
    custom->SetLocked(LockNoMove, true);
    ConnectorRouter::Reroute(*custom, start, end);
    EXPECT_EQ(custom->GetEffectiveGeometry().presetType, 0);
    EXPECT_EQ(Corners(*custom).size(), 2u);
    ExpectNear(custom->GetStartPoint(), start, "custom start");
    EXPECT_TRUE(custom->IsLocked(LockNoMove));

    // Families: the current one changes nothing, an unknown one is straight.
    auto elbow = NewConnector(104);
    elbow->SetConnectorFamily(1);
    EXPECT_EQ(elbow->GetEffectiveGeometry().presetType, 104);
    elbow->SetConnectorFamily(5);
    EXPECT_EQ(elbow->GetEffectiveGeometry().presetType, 101);
    EXPECT_EQ(elbow->GetConnectorFamily(), 0);
}

TEST_F(RouterTest, ClosestSitesTakeTheFirstOfEqualPairs)
{
    SharePtr<Form> a = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 2);
    SharePtr<Form> twin = SitedBox(Frame(0, 0, 40, 40), Solid(1, 1, 1), 3);
    ConnectionEnd start, end;
    start.Set(2, 3, a);
    end.Set(3, 2, twin);
    ConnectorRouter::ChooseClosestSites(start, end);
    EXPECT_EQ(start.GetSiteIndex(), 0);
    EXPECT_EQ(end.GetSiteIndex(), 0);

    // An end whose form has no sites: an error, and nothing changes.
    SharePtr<Form> group = AsForm(NewGroup(Frame(0, 0, 10, 10), Frame(0, 0, 10, 10)));
    group->SetId(4);
    end.Set(4, 1, group);
    EXPECT_THROW(ConnectorRouter::ChooseClosestSites(start, end), std::out_of_range);
    EXPECT_EQ(start.GetSiteIndex(), 0);
    EXPECT_EQ(end.GetSiteIndex(), 1);
}
