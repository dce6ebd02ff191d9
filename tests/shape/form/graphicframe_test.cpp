// Graphic frames: forwarding to the framed graphic, the frame's own sites,
// the placement it keeps while the graphic's lock 17 is set, copies,
// equality and snapshots that swap the graphic's contents.
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "shape/style/shapesurface.h"
#include "tests/shape/form/formtesthelpers.h"
#include "tests/shape/form/testform.h"
#include "tests/shape/style/themetesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;
using Qel::Type::Flag;

namespace {

// Checks how a frame passes calls on to the graphic it holds, using a test graphic whose contents
// are one integer and which counts its draws and change calls. Frame and test share the graphic
// through a shared pointer, so a call on the frame can be observed on the graphic. Placement and
// drawing go to the graphic unless the frozen lock is set; then the frame answers from its own
// copy and hands it over when the lock is cleared. Clones and snapshots are told apart by changing
// the integer on one side.
class GraphicFrameTest : public Testing::EngineTest
{};

// A graphic whose contents are one number.
class Table : public Graphic
{
public:
    explicit Table(int value) : cells(value), form(Frame(10, 20, 30, 40)) {}
    // The inner form is built anew from the frame alone, so id, owner and locks do not come along,
    // and the counters start at zero.
    Table(const Table& other) : Graphic(other), cells(other.cells), form(other.form.transform.frame) {}

    // Exchanges the number and nothing else: id, placement and owner stay with each object, which
    // is what lets a snapshot swap contents under a live graphic. The other graphic must be a
    // Table, as the cast is unchecked.
    void SwapData(Graphic& other) override { std::swap(cells, static_cast<Table&>(other).cells); }
    bool Equals(const Form& other) const override
    {
        // A form of another kind gives null and so compares unequal; placement and id take no
        // part.
        const auto* t = dynamic_cast<const Table*>(&other);
        return t && t->cells == cells;
    }
    std::unique_ptr<Form> Clone() const override { return std::make_unique<Table>(*this); }

    // The rest of a form, answered by a plain test form.
    BlackWhiteMode GetBlackWhiteMode(int c) const override { return form.GetBlackWhiteMode(c); }
    void SetBlackWhiteMode(BlackWhiteMode) override {}
    void Draw(Surface&, const Flag&) override { ++draws; }
    void GetDrawnBounds(OptRectF& out, const Theme* t, const Flag& f) override
    {
        form.GetDrawnBounds(out, t, f);
    }
    // A unit square, unlike the 300 by 400 pixels the frozen frame reports, so an answer from the
    // graphic can be told from one made by the frame.
    void GetChildFrame(OptRectF& out) const override { out = OptRectF{1, 0, 0, 1, 1}; }
    void SetChildFrame(const OptRectF&) override {}
    const Transformation& GetTransform() const override { return form.GetTransform(); }
    void SetTransform(const Transformation& t) override { form.SetTransform(t); }
    void SetTransformationSource(TransformationRef*) override {}
    bool IsLocked(unsigned i) const override { return form.IsLocked(i); }
    void SetLocked(unsigned i, bool v) override { form.SetLocked(i, v); }
    uint32_t& GetId() override { return form.GetId(); }
    void SetId(uint32_t id) override { form.SetId(id); }
    bool IsHidden() const override { return false; }
    void SetHidden(bool) override {}
    const CQelStringW& GetName() override { return form.GetName(); }
    void SetName(const CQelStringW& n) override { form.SetName(n); }
    const CQelStringW& GetDescription() const override { return form.GetDescription(); }
    void SetDescription(const CQelStringW&) override {}
    int GetChildCount() const override { return 0; }
    void GetChild(SharePtr<Form>& out, int) const override { out = SharePtr<Form>(); }
    void AppendChild(const SharePtr<Form>&) override {}
    void InsertChild(int, const SharePtr<Form>&) override {}
    void RemoveChild(SharePtr<Form>& out, int) override { out = SharePtr<Form>(); }
    Form* GetOwner() override { return form.GetOwner(); }
    const Form* GetOwner() const override { return form.GetOwner(); }
    void SetOwner(Form* o) override { form.SetOwner(o); }
    void ExportProperties(Qel::Property::PropertyBag&, const Theme*) override {}
    void ImportProperties(Qel::Property::PropertyBag&, const Theme*) override {}
    void CreateData(SharePtr<Data>& out, const Flag&) override { out = SharePtr<Data>(); }
    void Accept(Visitor& v) override { v.VisitForm(this); }
    bool HitTestOutline(Surface&, const PointF&, float) override { return false; }
    bool HitTest(Surface&, const PointF&, bool) override { return false; }
    void* GetExtension() override { return nullptr; }
    void Changed(int, bool) override { ++changes; }

    int cells;
    TestForm form;
    int draws = 0;
    int changes = 0;
};

SharePtr<Form> NewTable(int cells)
{
    return SharePtr<Form>::Adopt(std::make_unique<Table>(cells));
}

} // namespace

TEST_F(GraphicFrameTest, ForwardsToTheGraphicAndKeepsItsOwnSites)
{
    SharePtr<Form> table = NewTable(1);
    GraphicFrame frame(table);
    frame.SetId(7);
    EXPECT_EQ(table->GetId(), 7u);
    EXPECT_EQ(frame.GetTransform().frame, Frame(10, 20, 30, 40));
    EXPECT_EQ(GraphicFrameHolder(frame).Get(), &frame);
    EXPECT_EQ(AsConnectionSitesable(frame), &frame);

    ASSERT_EQ(frame.GetConnectionSites()->GetCount(), 4u);
    frame.SetConnectionSites(ConnectionSiteList::Create());
    // Setting an empty list has no effect: the frame still answers with its own four sites.
    EXPECT_EQ(frame.GetConnectionSites()->GetCount(), 4u);
    // The first site is the middle of the top edge, facing up.
    GuideValueTable guides;
    guides.SetSize({100, 50});
    // Half of the width of 100, and the top edge. Angles run clockwise with y pointing down, so
    // 270 is up and 90 is down.
    EXPECT_EQ(frame.GetConnectionSites()->GetAt(0).GetPosition(&guides), (PointF{50, 0}));
    EXPECT_NEAR(frame.GetConnectionSites()->GetAt(0).GetAngle(&guides), 270, 1e-3);

    // On the page the sites stand at the middles of the frame's sides (a
    // connector glued to a table ends there, not at its centre), facing out.
    const Transformation world = GetWorldTransform(frame);
    auto at = [&](int site, float x, float y) {
        const PointF p = ConnectionSiteWorldPosition(frame, site, world);
        EXPECT_NEAR(p.x, x * kPx, 1) << site;
        EXPECT_NEAR(p.y, y * kPx, 1) << site;
    };
    // The frame spans 10 to 40 across and 20 to 60 down, so its top middle is 10 + 30 / 2 = 25 at
    // y = 20, and the side sites share y = 20 + 40 / 2 = 40.
    at(0, 25, 20);
    at(1, 10, 40);
    at(3, 40, 40);
    EXPECT_NEAR(ConnectionSiteWorldAngle(frame, 0), 270, 1e-3);
    EXPECT_NEAR(ConnectionSiteWorldAngle(frame, 2), 90, 1e-3);
    // A site the frame lacks: the centre, facing nowhere in particular.
    at(4, 25, 40);
    EXPECT_EQ(ConnectionSiteWorldAngle(frame, 4), 0.0f);
}

TEST_F(GraphicFrameTest, WhileFrozenTheFrameKeepsThePlacement)
{
    SharePtr<Form> table = NewTable(1);
    auto& graphic = static_cast<Table&>(*table);
    GraphicFrame frame(table);
    frame.SetLocked(LockContentsFrozen, true);
    frame.SetTransform(Transformation(0, Frame(100, 200, 300, 400), 0));
    EXPECT_EQ(frame.GetTransform().frame, Frame(100, 200, 300, 400));
    EXPECT_EQ(graphic.GetTransform().frame, Frame(10, 20, 30, 40));
    OptRectF child;
    frame.GetChildFrame(child);
    // The child frame starts at the origin and takes the size of the kept placement, so the
    // contents are shown unscaled.
    EXPECT_EQ(child, Frame(0, 0, 300, 400));
    auto surface = std::make_unique<Surface>(Render::SizeI{4, 4}, PointF{0, 0}, nullptr, nullptr);
    frame.Draw(*surface, Flag(0, 0)); // the feedback frame, not the graphic
    EXPECT_EQ(graphic.draws, 0);
    frame.SetLocked(LockContentsFrozen, false);
    // Clearing the lock hands the kept placement over to the graphic, and drawing reaches it
    // again.
    EXPECT_EQ(graphic.GetTransform().frame, Frame(100, 200, 300, 400));
    frame.Draw(*surface, Flag(0, 0));
    EXPECT_EQ(graphic.draws, 1);
}

TEST_F(GraphicFrameTest, CopiesEqualityAndSnapshots)
{
    SharePtr<Form> table = NewTable(1);
    GraphicFrame frame(table);
    GraphicFrame same(table);
    GraphicFrame equal(NewTable(1));
    GraphicFrame other(NewTable(2));
    EXPECT_TRUE(frame.Equals(same));
    // Here the frames hold different tables, so equality comes from the graphics' contents, not
    // from a shared pointer.
    EXPECT_TRUE(frame.Equals(equal));
    EXPECT_FALSE(frame.Equals(other));

    // A clone holds its own copy of the graphic.
    std::unique_ptr<Form> copy = frame.Clone();
    SharePtr<Form> copied = static_cast<GraphicFrame&>(*copy).GetGraphic();
    EXPECT_NE(copied.Get(), table.Get());
    static_cast<Table&>(*copied).cells = 9;
    EXPECT_EQ(static_cast<Table&>(*table).cells, 1);

    // A snapshot taken with no bits still copies the graphic; its swap
    // exchanges contents, the live graphic keeping its identity.
    SharePtr<Data> data;
    frame.CreateData(data, Flag(0, 0));
    // The snapshot holds 1 and the live table 5; the first swap exchanges them and the second puts
    // them back, the way undo and redo would.
    static_cast<Table&>(*table).cells = 5;
    data->Swap();
    EXPECT_EQ(frame.GetGraphic().Get(), table.Get());
    EXPECT_EQ(static_cast<Table&>(*table).cells, 1);
    EXPECT_GT(static_cast<Table&>(*table).changes, 0);
    data->Swap();
    EXPECT_EQ(static_cast<Table&>(*table).cells, 5);
}
