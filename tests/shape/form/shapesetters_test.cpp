// The geometry setters of shapes: their locks, the change masks they report,
// the caches they drop or keep, and a placeholder's lent geometry taken over
// before a part of it is replaced.
#include "shape/form/formhelpers.h"
#include "shape/form/shape.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;

namespace {

class ShapeSettersTest : public Testing::EngineTest
{};

// Builds a new list holding one w by h rectangle at the origin. A call returns a new object, so
// the tests can tell a replaced path list from an untouched one by comparing addresses alone.
std::unique_ptr<PathList> SettersRect(float w, float h)
{
    return PathList::CreateWith(
        SharePtr<PathCommandList>::Adopt(PathCommandList::CreateRect(OptRectF{1, 0, 0, w, h})));
}

} // namespace

TEST_F(ShapeSettersTest, GeometryPartsReportAndObeyTheirLocks)
{
    // A case is run twice on one fresh shape: first under its lock, if it has one, where the
    // setter must change and report nothing, then with the lock lifted, where the change must go
    // through.
    struct Case
    {
        const char* name;
        int lock; // -1: none guards the part
        std::function<void(Shape&)> set;
        // Gives the address of the part as an untyped pointer, so that parts of different types
        // are compared by identity, not by value.
        std::function<const void*(Shape&)> part;
        // Whether the setter must make the text contents lay themselves out again, which the test
        // expects to happen exactly once.
        bool relayout;
    };
    // The written return type matters: without it the lambda would return a copy of the geometry,
    // not the shape's own.
    auto geometry = [](Shape& s) -> ShapeGeometry& { return s.GetShapeProperties().geometry; };
    const Case cases[] = {
        {"guides", LockNoAdjustHandles, [](Shape& s) { s.SetGuideValues(GuideValueTable::Create()); },
         [&](Shape& s) -> const void* { return geometry(s).guideValues.Get(); }, false},
        {"paths", LockNoEditPoints, [](Shape& s) { s.SetPathList(SettersRect(10, 10)); },
         [&](Shape& s) -> const void* { return geometry(s).pathList.Get(); }, false},
        {"handles", -1, [](Shape& s) { s.SetAdjustHandles(AdjustList::Create()); },
         [&](Shape& s) -> const void* { return geometry(s).adjustHandles.Get(); }, false},
        {"text", -1, [](Shape& s) { s.SetTextRectangle(GuideRect::Create()); },
         [&](Shape& s) -> const void* { return geometry(s).textRect.Get(); }, true},
        {"geometry", -1, [](Shape& s) { s.SetGeometry(ShapeGeometry(SettersRect(5, 5))); },
         [&](Shape& s) -> const void* { return geometry(s).pathList.Get(); }, true},
    };
    for (const Case& c : cases) {
        auto shape = Shape::CreateInFrame(Frame(0, 0, 40, 20), 0);
        RecordingListener listener;
        shape->SetListener(&listener);
        auto contents = std::make_unique<CountingContents>();
        // Taken before the move below, which leaves contents empty; the shape then owns the
        // object, and the counter is read through this pointer while the shape lives.
        CountingContents* text = contents.get();
        shape->SetContents(std::move(contents));

        const void* before = c.part(*shape);
        // The sign is tested before the cast to unsigned, since -1 would turn into a huge lock
        // index.
        if (c.lock >= 0) {
            shape->SetLocked(unsigned(c.lock), true);
            c.set(*shape);
            EXPECT_EQ(c.part(*shape), before) << c.name;
            EXPECT_EQ(listener.calls, 0) << c.name;
            shape->SetLocked(unsigned(c.lock), false);
        }
        // Laying the paths out first gives the setter a cache to drop. The handle shares the
        // laid-out list, so the count of 0 checked below shows that the list itself was emptied,
        // not just released by the shape.
        SharePtr<PathList> laid;
        shape->GetGeometryPath(laid);
        c.set(*shape);
        EXPECT_NE(c.part(*shape), before) << c.name;
        // One call in total: the attempt under the lock and the layout of the paths must not have
        // reported anything.
        EXPECT_EQ(listener.calls, 1) << c.name;
        EXPECT_EQ(listener.last, uint32_t(FormChangeGeometry)) << c.name;
        EXPECT_EQ(laid->GetAt(0).GetCount(), 0u) << c.name; // the laid-out paths were dropped
        EXPECT_EQ(text->relayouts, c.relayout ? 1 : 0) << c.name;
    }

    // A null path list changes nothing at all.
    auto shape = Shape::CreateInFrame(Frame(0, 0, 40, 20), 0);
    RecordingListener listener;
    shape->SetListener(&listener);
    const PathList* paths = shape->GetShapeProperties().geometry.pathList.Get();
    shape->SetPathList(nullptr);
    EXPECT_EQ(shape->GetShapeProperties().geometry.pathList.Get(), paths);
    EXPECT_EQ(listener.calls, 0);

    // Connection sites take no part in drawing: the caches stay.
    SharePtr<PathList> laid;
    shape->GetGeometryPath(laid);
    // Reports the same change mask as the drawn parts, yet the path laid out just before must
    // still hold its commands: reporting a change and dropping the caches are separate steps.
    shape->SetConnectionSites(ConnectionSiteList::Create());
    EXPECT_EQ(listener.last, uint32_t(FormChangeGeometry));
    EXPECT_GT(laid->GetAt(0).GetCount(), 0u);
    EXPECT_NE(shape->GetConnectionSites(), nullptr);

    // The whole shape properties: every part but the placement.
    shape->SetShapeProperties(
        FormShapeProperties(shape->GetTransform(), SettersRect(1, 1), Solid(1, 2, 3), {}, {}, {}, {}));
    // 0xFE is the low eight bits without bit 0. The shape's own transformation was passed back in,
    // so its placement stays as it was.
    EXPECT_EQ(listener.last, 0xFEu);
    EXPECT_EQ(shape->GetShapeProperties().fill->GetRepresentativeColor().color, Color::FromRgb(1, 2, 3));
}

TEST_F(ShapeSettersTest, APlaceholderTakesOverTheLentGeometryBeforeAPartChanges)
{
    // Declared before the shape, and so destroyed after it: the shape is handed only the lender's
    // address.
    Lender lender;
    lender.geometry = ShapeGeometry(SettersRect(100, 100));
    lender.geometry.presetType = 5;
    lender.geometry.guideValues = SharePtr<GuideValueTable>::Adopt(GuideValueTable::Create());
    auto shape = Shape::CreateInFrame(Frame(0, 0, 40, 20), 0);
    // With its own geometry emptied, the shape has nothing but what the render source lends it.
    shape->GetShapeProperties().geometry = ShapeGeometry();
    shape->SetRenderSource(&lender);

    // Storing the handles alone would leave the shape with a geometry that has handles but no
    // paths. The lent parts must therefore be taken over first and the handles set after that.
    shape->SetAdjustHandles(AdjustList::Create());
    const ShapeGeometry& own = shape->GetShapeProperties().geometry;
    // Equal addresses: the taken-over parts are shared with the lender, not cloned.
    EXPECT_EQ(own.pathList.Get(), lender.geometry.pathList.Get());
    EXPECT_EQ(own.textRect.Get(), lender.geometry.textRect.Get());
    EXPECT_EQ(own.presetType, 5);
    EXPECT_NE(own.adjustHandles.Get(), nullptr);
    // The new handles went into the shape's own geometry; the lender's must stay without any.
    EXPECT_EQ(lender.geometry.adjustHandles.Get(), nullptr);
    EXPECT_EQ(&shape->GetEffectiveGeometry(), &own); // the shape draws its own geometry from now on
}

TEST_F(ShapeSettersTest, CopyingAGeometryHonoursTheShapeTypeLocks)
{
    auto source = Shape::CreateInFrame(Frame(0, 0, 40, 20), 0);
    source->GetShapeProperties().geometry.presetType = 7;
    // Either lock alone must be enough to stop the copy, so a new target is made for each.
    for (unsigned lock : {unsigned(LockNoChangeShapeType), unsigned(LockNoEditPoints)}) {
        auto target = Shape::CreateInFrame(Frame(0, 0, 40, 20), 0);
        target->SetLocked(lock, true);
        CopyPresetGeometry(*source, *target);
        // 0 is what the new target started with; the source's 7 must not have arrived.
        EXPECT_EQ(target->GetShapeProperties().geometry.presetType, 0) << lock;
    }
    auto target = Shape::CreateInFrame(Frame(0, 0, 40, 20), 0);
    // The same copy without a lock, which shows that the locks stopped it above. The path list is
    // shared between both shapes afterwards.
    CopyPresetGeometry(*source, *target);
    EXPECT_EQ(target->GetShapeProperties().geometry.presetType, 7);
    EXPECT_EQ(target->GetShapeProperties().geometry.pathList.Get(),
              source->GetShapeProperties().geometry.pathList.Get());
}
