/*
 * Checks the conversions between file values and model values: lengths, percentages, angles,
 * placements, locks, fill choices and GUIDs. Lengths depend on the shape engine's unitsPerInch, a
 * setting shared by the whole process, so a test that changes it does so through a Resolution
 * object. The placement and lock tests read markup into the model, write the model into a new
 * element, and look at that element or read it again. Elements of the wrong kind are passed as
 * well, to see them refused.
 */
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/transformation.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::Parse;

namespace {

// Sets the engine's resolution for one test and puts the default back.
class Resolution
{
public:
    // Changes the engine's one shared instance, so the value holds for all code until the
    // destructor runs, which also happens when an ASSERT leaves the test early. The destructor
    // sets the fixed default and not the earlier value, so these objects are not meant to be
    // nested.
    explicit Resolution(float r) { ShapeEngine::Instance()->unitsPerInch = r; }
    ~Resolution() { ShapeEngine::Instance()->unitsPerInch = 914400.0f; }
};

std::unique_ptr<Shape> NewShape()
{
    return Shape::Create({}, {}, {}, {}, {});
}

} // namespace

TEST(DrawingUnits, LengthConversionsBothWays)
{
    // Each row holds two separate checks, emu to units and unitsIn to emuOut; the two halves are
    // not the inverse of each other.
    struct Case
    {
        float resolution;
        LONGLONG emu;
        float units;     // EmuToUnits(emu)
        float unitsIn;   // written ...
        LONGLONG emuOut; // ... as UnitsToEmu(unitsIn)
    };
    // Units are emu * resolution / 914400, so 9525 at 96 per inch is 1. The way back cuts toward
    // zero: 1.5 * 9525 = 14287.5 gives 14287, and -1.5 gives -14287. 1e30 is held at
    // 9200000000000000000, just inside the range of a 64-bit integer.
    const Case cases[] = {
        {914400.0f, 12345, 12345.0f, 10.9f, 10},
        {914400.0f, -914400, -914400.0f, -10.9f, -10},
        {914400.0f, 0, 0.0f, 1e30f, 9200000000000000000LL},
        {96.0f, 914400, 96.0f, 1.5f, 14287},
        {96.0f, 9525, 1.0f, -1.5f, -14287},
        {72.0f, 12700, 1.0f, 36.0f, 457200},
    };
    for (const Case& c : cases) {
        Resolution r(c.resolution);
        EXPECT_FLOAT_EQ(EmuToUnits(c.emu), c.units) << c.resolution << " " << c.emu;
        EXPECT_EQ(UnitsToEmu(c.unitsIn), c.emuOut) << c.resolution << " " << c.unitsIn;
    }
    // Not a number becomes 0. The check stands after the loop, where the last Resolution has ended
    // and the default is back.
    EXPECT_EQ(UnitsToEmu(std::nanf("")), 0);
}

TEST(DrawingUnits, PercentagesAndAngles)
{
    // Reading clamps to the range 0 to 1: 150000 would be 1.5 and gives 1, and -5 gives 0.
    const std::pair<LONG, float> toFraction[] = {{150000, 1.0f}, {-5, 0.0f}, {50000, 0.5f}, {100000, 1.0f}};
    for (auto [in, out] : toFraction)
        EXPECT_EQ(PercentToFraction(in), out) << in;

    // Whole thousandths of a percent: what a file wrote comes back.
    const std::pair<float, LONG> toPercent[] = {
        {0.123456f, 12346}, {-0.123456f, -12346}, {0.5f, 50000},     {1.2f, 120000}, {0.00015f, 15},
        {0.0f, 0},          {0.12345f, 12345},    {0.33333f, 33333}, {0.00001f, 1},  {-0.02f, -2000}};
    // Writing rounds to the nearest whole step, 0.123456 * 100000 = 12345.6 to 12346, and unlike
    // reading it does not clamp: 1.2 gives 120000 and -0.02 gives -2000.
    for (auto [in, out] : toPercent)
        EXPECT_EQ(FractionToPercent(in), out) << in;

    // An angle has 60000 steps to the degree. -5400000 is -90 and comes out as 270, 25200000 is
    // 420 and comes out as 60, but a full turn of 21600000 stays 360 and does not become 0.
    const std::pair<LONG, float> angles[] = {
        {-5400000, 270.0f}, {21600000, 360.0f}, {25200000, 60.0f}, {5400000, 90.0f}};
    for (auto [in, out] : angles)
        EXPECT_EQ(AngleToDegrees(in), out) << in;
}

TEST(DrawingUnits, TransformsReadFlipsAndRotationAndWriteThemBack)
{
    struct Case
    {
        const char* xfrm;
        float x, y, width, height, rotation;
    };
    // The model holds a flip as a negative size with the origin at the opposite edge. With flipH,
    // x 100 and cx 50 become x 150 and width -50; with flipV, y 20 and cy 40 become y 60 and
    // height -40.
    const Case cases[] = {
        {"<a:xfrm flipH=\"1\"><a:off x=\"100\" y=\"20\"/><a:ext cx=\"50\" cy=\"40\"/></a:xfrm>", 150, 20, -50,
         40, 0},
        {"<a:xfrm flipV=\"1\" rot=\"-5400000\"><a:off x=\"100\" y=\"20\"/><a:ext cx=\"50\" "
         "cy=\"40\"/></a:xfrm>",
         100, 60, 50, -40, 270},
        {"<a:xfrm flipH=\"1\" flipV=\"1\" rot=\"21600000\"><a:off x=\"-7\" y=\"-9\"/>"
         "<a:ext cx=\"3\" cy=\"4\"/></a:xfrm>",
         -4, -5, -3, -4, 360},
        // Without off and ext: a one-inch square at the origin.
        {"<a:xfrm rot=\"60000\"/>", 0, 0, 914400, 914400, 1},
    };
    for (const Case& c : cases) {
        auto spPr = Parse(El::p_spPr, std::string("<p:spPr>") + c.xfrm + "</p:spPr>");
        std::unique_ptr<Transformation> t = ReadTransform(spPr->GetFirstChild(El::a_xfrm));
        ASSERT_TRUE(t) << c.xfrm;
        EXPECT_EQ(t->flags, 0);
        EXPECT_EQ(t->frame, (OptRectF{1, c.x, c.y, c.width, c.height})) << c.xfrm;
        EXPECT_EQ(t->rotation.Value(), c.rotation) << c.xfrm;

        // Written back and read again: the same placement.
        auto out = FormatsTest::Make(El::p_spPr);
        CSDObject* xfrm = out->SetChild(El::a_xfrm);
        WriteTransform(*t, xfrm);
        std::unique_ptr<Transformation> again = ReadTransform(xfrm);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *t) << c.xfrm;
    }

    // Rotations of any step come back as read, also after a second trip.
    for (const char* rot : {"1234567", "7654321", "60001", "15359999", "89"}) {
        auto spPr = Parse(El::p_spPr, std::string("<p:spPr><a:xfrm rot=\"") + rot + "\"/></p:spPr>");
        std::unique_ptr<Transformation> t = ReadTransform(spPr->GetFirstChild(El::a_xfrm));
        ASSERT_TRUE(t) << rot;
        // The second trip starts from the value just read back, so an error that grows with every
        // save would show here.
        for (int trip = 0; trip < 2; ++trip) {
            auto out = FormatsTest::Make(El::p_spPr);
            CSDObject* xfrm = out->SetChild(El::a_xfrm);
            WriteTransform(*t, xfrm);
            EXPECT_EQ(Attr(xfrm, At::rot), rot) << trip;
            t = ReadTransform(xfrm);
            ASSERT_TRUE(t) << rot;
        }
    }

    // The written form of a horizontal flip: the left edge and a positive size.
    Transformation flipped(OptRectF{1, 150, 20, -50, 40}, 0);
    auto out = FormatsTest::Make(El::p_spPr);
    CSDObject* xfrm = out->SetChild(El::a_xfrm);
    WriteTransform(flipped, xfrm);
    EXPECT_EQ(Attr(xfrm, At::flipH), "1");
    EXPECT_EQ(Attr(xfrm->GetFirstChild(El::a_off), At::x), "100");
    EXPECT_EQ(Attr(xfrm->GetFirstChild(El::a_ext), At::cx), "50");

    // An element that is not an xfrm gives no transformation, not one made of defaults.
    EXPECT_FALSE(ReadTransform(xfrm->GetFirstChild(El::a_off)));
}

TEST(DrawingUnits, GroupTransformAndChildFrame)
{
    auto grpSpPr =
        Parse(El::p_grpSpPr, "<p:grpSpPr><a:xfrm><a:off x=\"10\" y=\"20\"/><a:ext cx=\"30\" cy=\"40\"/>"
                             "<a:chOff x=\"1\" y=\"2\"/><a:chExt cx=\"3\" cy=\"4\"/></a:xfrm></p:grpSpPr>");
    const CSDObject* xfrm = grpSpPr->GetFirstChild(El::a_xfrm);
    std::unique_ptr<Transformation> t = ReadGroupTransform(xfrm);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->frame, (OptRectF{1, 10, 20, 30, 40}));
    OptRectF child;
    EXPECT_TRUE(ReadChildFrame(xfrm, child));
    EXPECT_EQ(child, (OptRectF{1, 1, 2, 3, 4}));

    // chOff without chExt leaves the frame alone.
    auto half = Parse(El::p_grpSpPr, "<p:grpSpPr><a:xfrm><a:chOff x=\"1\" y=\"2\"/></a:xfrm></p:grpSpPr>");
    OptRectF unchanged{1, 5, 6, 7, 8};
    // A false result must leave the out parameter untouched, so a caller can fill in its own frame
    // beforehand and keep it.
    EXPECT_FALSE(ReadChildFrame(half->GetFirstChild(El::a_xfrm), unchanged));
    EXPECT_EQ(unchanged, (OptRectF{1, 5, 6, 7, 8}));

    // An unset placement writes only the child frame.
    Transformation unset(1, OptRectF{1, 10, 20, 30, 40}, 0);
    auto out = FormatsTest::Make(El::p_grpSpPr);
    CSDObject* written = out->SetChild(El::a_xfrm);
    WriteGroupTransform(unset, OptRectF{1, 1, 2, 3, 4}, written);
    EXPECT_EQ(FormatsTest::ChildNames(written), "chOff chExt");
    EXPECT_FALSE(written->HasAttribute(At::rot));
    // Writes into the element that already holds chOff and chExt. They must be reused and not
    // doubled, and off and ext must land before them to keep the schema's order.
    WriteGroupTransform(*t, child, written);
    EXPECT_EQ(FormatsTest::ChildNames(written), "off ext chOff chExt");
    EXPECT_EQ(Attr(written->GetFirstChild(El::a_chExt), At::cy), "4");
}

TEST(DrawingUnits, LocksReadTheNamedOnesAndWriteOnlySetOnes)
{
    std::unique_ptr<Shape> shape = NewShape();
    for (unsigned lock : {LockNoAdjustHandles, LockNoChangeAspect, LockNoSelect, LockNoTextEdit})
        shape->SetLocked(lock, true);

    // Only noMove: every other lock spLocks names is cleared.
    auto nv = Parse(El::p_cNvSpPr, "<p:cNvSpPr><a:spLocks noMove=\"1\"/></p:cNvSpPr>");
    EXPECT_TRUE(ReadLocks(nv->GetFirstChild(El::a_spLocks), *shape));
    // Walks the lock numbers from first to last, so it counts on them being consecutive between
    // these two.
    for (unsigned lock = LockNoAdjustHandles; lock <= LockNoTextEdit; ++lock)
        EXPECT_EQ(shape->IsLocked(lock), lock == LockNoMove) << lock;

    auto out = FormatsTest::Make(El::p_cNvSpPr);
    EXPECT_TRUE(WriteLocks(*shape, out.get()));
    const CSDObject* locks = out->GetFirstChild(El::a_spLocks);
    ASSERT_TRUE(locks);
    EXPECT_EQ(Attr(locks, At::noMove), "1");
    EXPECT_FALSE(locks->HasAttribute(At::noGrp));

    // No lock set: no lock element.
    shape->SetLocked(LockNoMove, false);
    auto none = FormatsTest::Make(El::p_cNvSpPr);
    // The result is true although nothing is written: it tells whether the element is of a kind
    // that takes locks, not whether there were any.
    EXPECT_TRUE(WriteLocks(*shape, none.get()));
    EXPECT_FALSE(none->GetFirstChild(El::a_spLocks));

    // A picture's locks include noCrop; cxnSpLocks leave noTextEdit alone.
    shape->SetLocked(LockNoTextEdit, true);
    auto cxn = Parse(El::p_cNvCxnSpPr, "<p:cNvCxnSpPr><a:cxnSpLocks noRot=\"1\"/></p:cNvCxnSpPr>");
    EXPECT_TRUE(ReadLocks(cxn->GetFirstChild(El::a_cxnSpLocks), *shape));
    EXPECT_TRUE(shape->IsLocked(LockNoRot));
    EXPECT_TRUE(shape->IsLocked(LockNoTextEdit));

    // A shape answers noDrilldown as set, so a frame lock element is written.
    auto frame = FormatsTest::Make(El::p_cNvGraphicFramePr);
    EXPECT_TRUE(WriteLocks(*shape, frame.get()));
    const CSDObject* frameLocks = frame->GetFirstChild(El::a_graphicFrameLocks);
    ASSERT_TRUE(frameLocks);
    EXPECT_EQ(Attr(frameLocks, At::noDrilldown), "1");
    EXPECT_FALSE(frameLocks->HasAttribute(At::noMove));

    // The arguments are swapped on purpose: reading wants the lock element itself and writing
    // wants its parent, and each refuses the other.
    EXPECT_FALSE(ReadLocks(nv.get(), *shape));
    EXPECT_FALSE(WriteLocks(*shape, nv->GetFirstChild(El::a_spLocks)));
}

TEST(DrawingUnits, FillChoicesAndGuids)
{
    // The border and the headers child are no fills and must be passed over, while the two fills
    // keep their document order.
    auto tcPr = Parse(El::a_tcPr, "<a:tcPr><a:lnL/><a:noFill/><a:solidFill/><a:headers/></a:tcPr>");
    CSDObjectList fills;
    CollectFillChoices(tcPr.get(), fills);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->GetType(), El::a_noFill);
    EXPECT_EQ(fills[1]->GetType(), El::a_solidFill);

    const GUID g = GuidFromText(CQelStringW(u"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"));
    EXPECT_EQ(g.Data1, 0x5C22544Au);
    // Text that is no GUID gives a new value on every call, so the same text read twice must
    // differ.
    const GUID a = GuidFromText(CQelStringW(u"abc"));
    const GUID b = GuidFromText(CQelStringW(u"abc"));
    EXPECT_NE(a.Data1 ^ a.Data2 ^ a.Data4[7], b.Data1 ^ b.Data2 ^ b.Data4[7]);
}
