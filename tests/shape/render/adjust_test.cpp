/*
 * Checks how a dragged handle is turned into values of adjust guides. A GuideValueTable holds
 * named formulas, a handle takes its position from such names, and MoveHandle looks for the value,
 * within the handle's bounds, that brings the position to the dragged point. The tests fill the
 * table, give the handle its references and bounds, drag it and then evaluate the guides. The last
 * test covers the angles of connection sites and how lists are copied and compared.
 */
#include "shape/render/adjust.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qel::Shape;

namespace {

GuidePtr AdjustMakeGuide(const char16_t* name, const char16_t* formula, int32_t kind = GuideKindFormula)
{
    return GuidePtr::Adopt(Guide::Create(kind, CQelStringW(name), CQelStringW(formula)));
}

// A one-inch square with adj (0..100000) driving x1 = w * adj / 100000.
struct Geometry
{
    GuideValueTable table;
    Geometry()
    {
        // One inch is 914400 EMU; w and h in the formulas below take their values from this size.
        table.SetSize({914400, 914400});
        // The order counts: Adj and Adj2 read entries 0 and 1, and a later test reads y1 as entry
        // 3.
        table.Append(AdjustMakeGuide(u"adj", u"val 25000", GuideKindAdjust));
        table.Append(AdjustMakeGuide(u"adj2", u"val 50000", GuideKindAdjust));
        table.Append(AdjustMakeGuide(u"x1", u"*/ w adj 100000"));
        table.Append(AdjustMakeGuide(u"y1", u"*/ h adj2 100000"));
    }
    float Adj() { return table.GetGuide(0).Evaluate(table); }
    float Adj2() { return table.GetGuide(1).Evaluate(table); }
};

} // namespace

TEST(XYAdjust, DragsSolveWithinBounds)
{
    Geometry g;
    auto h = XYAdjust::Create(GuidePoint::FromNames(CQelStringW(u"x1"), CQelStringW(u"y1")));
    h->SetGuideRef(AdjustKeyRefX, CQelStringW(u"adj"));
    h->SetBound(AdjustKeyMinX, Variable(0));
    h->SetBound(AdjustKeyMaxX, Variable(100000));
    h->SetGuideRef(AdjustKeyRefY, CQelStringW(u"adj2"));
    // A maximum that names no guide counts as 0 and comes without a minimum, which leaves the y
    // value a single place to go.
    h->SetBound(AdjustKeyMaxY, Variable(Variable::FromName(CQelStringW(u"unknown"))));

    // x = 914400 * 25000 / 100000 = 228600 and y = 914400 * 50000 / 100000 = 457200.
    EXPECT_EQ(h->GetPosition(g.table), (PointF{228600, 457200}));
    h->MoveHandle(g.table, {457200, 100000});
    // The exact answer is 457200 * 100000 / 914400 = 50000. The search stops once it is close: a
    // position tolerance of 4762.5 EMU is about 521 units of adj, which 600 leaves room for.
    EXPECT_NEAR(g.Adj(), 50000, 600);
    // Only an upper bound, a guide name unknown to the table: pinned to its value 0.
    EXPECT_EQ(g.Adj2(), 0.0f);

    EXPECT_TRUE(h->HasValue(AdjustKeyRefX));
    EXPECT_FALSE(h->HasKey(AdjustKeyMinY));
    // Reading a bound that was not set throws, so callers ask HasKey first.
    EXPECT_THROW(h->GetBound(AdjustKeyMinY), std::out_of_range);
    EXPECT_EQ(h->GetGuideRef(AdjustKeyRefX).name, CQelStringW(u"adj"));

    auto copy = h->Clone();
    EXPECT_TRUE(copy->Equals(*h));
    // Changes the clone only. If the two shared their values, they would still be equal here.
    copy->SetBound(AdjustKeyMaxX, Variable(50000));
    EXPECT_FALSE(copy->Equals(*h));
    // Only maxX: pinned to 50000 whatever the drag.
    Geometry g2;
    auto pinned = XYAdjust::Create(GuidePoint::FromNames(CQelStringW(u"x1"), CQelStringW(u"vc")));
    pinned->SetGuideRef(AdjustKeyRefX, CQelStringW(u"adj"));
    pinned->SetBound(AdjustKeyMaxX, Variable(50000));
    pinned->MoveHandle(g2.table, {0, 0});
    EXPECT_EQ(g2.Adj(), 50000.0f);
}

TEST(XYAdjust, ReferencesThatNameNoAdjustValue)
{
    // One name the table knows, but not as an adjust value, and one it does not know at all.
    for (const char16_t* ref : {u"w", u"nosuchguide"}) {
        Geometry g;
        auto h = XYAdjust::Create(GuidePoint::FromNames(CQelStringW(u"x1"), CQelStringW(u"y1")));
        h->SetGuideRef(AdjustKeyRefX, CQelStringW(ref));
        h->SetGuideRef(AdjustKeyRefY, CQelStringW(u"adj2"));
        h->SetBound(AdjustKeyMaxY, Variable(100000));
        // Evaluates y1 beforehand, so that a reset of the table by MoveHandle would show in its
        // state.
        g.table.EvaluateAt(3);
        h->MoveHandle(g.table, {0, 0});
        EXPECT_EQ(g.Adj2(), 50000.0f);                        // the y part is skipped too
        EXPECT_EQ(g.table.GetGuide(3).state, GuideEvaluated); // and the table is not reset
    }
    // A literal x skips the x part and still handles y.
    Geometry g;
    auto h = XYAdjust::Create(GuidePoint(Variable(0), Variable::FromName(CQelStringW(u"y1"))));
    h->SetGuideRef(AdjustKeyRefX, CQelStringW(u"adj"));
    h->SetGuideRef(AdjustKeyRefY, CQelStringW(u"adj2"));
    h->SetBound(AdjustKeyMinY, Variable(0));
    h->SetBound(AdjustKeyMaxY, Variable(100000));
    h->MoveHandle(g.table, {0, 228600});
    // Compared exactly: x was not searched at all, so the starting value stands.
    EXPECT_EQ(g.Adj(), 25000.0f);
    // 228600 of 914400 is a quarter, and so 25000 of 100000.
    EXPECT_NEAR(g.Adj2(), 25000, 600);
}

TEST(PolarAdjust, AngleAndRadius)
{
    GuideValueTable table;
    table.SetSize({914400, 914400});
    table.Append(AdjustMakeGuide(u"ang", u"val 0", GuideKindAdjust));
    table.Append(AdjustMakeGuide(u"rad", u"val 100000", GuideKindAdjust));
    // dx and dy are the offsets rad * cos(ang) and rad * sin(ang); px and py add them to the
    // centre hc, vc.
    table.Append(AdjustMakeGuide(u"dx", u"cos rad ang"));
    table.Append(AdjustMakeGuide(u"dy", u"sin rad ang"));
    table.Append(AdjustMakeGuide(u"px", u"+- hc dx 0"));
    table.Append(AdjustMakeGuide(u"py", u"+- vc dy 0"));
    auto h = PolarAdjust::Create(GuidePoint::FromNames(CQelStringW(u"px"), CQelStringW(u"py")));
    h->SetGuideRef(AdjustKeyRefX, CQelStringW(u"ang"));
    // Angles are in 60000ths of a degree, so the range runs from -90 to 360 degrees.
    h->SetBound(AdjustKeyMinX, Variable(-5400000));
    h->SetBound(AdjustKeyMaxX, Variable(21600000));
    h->SetGuideRef(AdjustKeyRefY, CQelStringW(u"rad"));
    h->SetBound(AdjustKeyMinY, Variable(0));
    h->SetBound(AdjustKeyMaxY, Variable(400000));

    // Dragged to the direction 300 degrees about the centre, 200000 EMU out.
    const float a = 300 * 0.017453292f;
    h->MoveHandle(table, {457200 + 200000 * std::cos(a), 457200 + 200000 * std::sin(a)});
    // 300 degrees could be stored as 18000000 or as -60 degrees, -3600000; both lie within the
    // bounds, and the handle gives the negative one.
    EXPECT_NEAR(table.GetGuide(0).Evaluate(table), -3600000, 1);
    EXPECT_NEAR(table.GetGuide(1).Evaluate(table), 200000, 10000);
    EXPECT_EQ(h->GetKind(), AdjustKindPolar);
}

TEST(ConnectionSites, AnglesAndLists)
{
    GuideValueTable table;
    ConnectionSite down(GuidePoint::FromNames(CQelStringW(u"hc"), CQelStringW(u"b")), Variable(-5400000));
    // -5400000 is -90 degrees, brought into the circle as 270.
    EXPECT_EQ(down.GetAngle(&table), 270.0f);
    // The table was given no size here; its default is the one-inch square, which puts hc at
    // 457200 and b at 914400.
    EXPECT_EQ(down.GetPosition(&table), (PointF{457200, 914400}));
    ConnectionSite wide(GuidePoint(), Variable(27000000));
    // 27000000 / 60000 = 450 degrees, less a full turn 90.
    EXPECT_EQ(wide.GetAngle(&table), 90.0f);

    ConnectionSiteList list;
    list.sites.push_back(ConnectionSitePtr::Adopt(ConnectionSite::Create(down.position, down.angle)));
    ConnectionSiteList copy(list);
    // Copying a list clones its sites, so a change in the copy does not reach the original.
    EXPECT_NE(copy.sites[0].Get(), list.sites[0].Get());
    EXPECT_THROW(copy.GetAt(1), std::out_of_range);

    AdjustList a, b;
    AdjustPtr shared = AdjustPtr::Adopt(XYAdjust::Create(GuidePoint()));
    // The same handle goes into both lists; once b holds it twice, the differing counts alone make
    // the lists unequal.
    a.handles.push_back(shared);
    b.handles.push_back(shared);
    EXPECT_TRUE(a == b);
    b.handles.push_back(shared);
    EXPECT_FALSE(a == b);
    EXPECT_THROW(a.GetAt(1), std::out_of_range);
    EXPECT_EQ(HandlePositionTolerance(), 4762.5f);
    EXPECT_EQ(HandleValueTolerance(), 10.0f);
}
