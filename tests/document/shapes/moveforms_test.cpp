// Moving a set of pasted forms: connectors among them keep their ends and
// follow, ends at forms outside the set are cut, the group around a moved
// child is refitted, and the undo result puts everything back and redoes it.
#include "document/shapes/moveforms.h"
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/editresults.h"
#include "shape/form/worldtransform.h"
#include "tests/shape/form/catalogtesthelpers.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using namespace FormTest;
using Qel::Memory::SharePtr;

namespace {

constexpr int kLeft = 1, kRight = 3; // sites of a sited box

// The connector presets as the catalog of the document tests' engine for
// the test's time; the empty catalog again afterwards.
class MoveFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HMODULE library = QelRegisterModule(u"catalog.dll");
        QelRegisterResourceData(library, u"XML_BINARY", MAKEINTRESOURCEW(101), "<x/>", 4);
        Install(SharePtr<FormsLoader>::Adopt(std::make_unique<CatalogTest::PresetLoader>()));
    }
    void TearDown() override
    {
        Install(SharePtr<FormsLoader>());
        QelRegisterResourceFile(QelRegisterModule(u"catalog.dll"), u"XML_BINARY", MAKEINTRESOURCEW(101),
                                nullptr);
    }
    static void Install(const SharePtr<FormsLoader>& loader)
    {
        ShapeEngine* engine = ShapeEngine::Instance();
        engine->SetCatalog(
            std::make_unique<PresetCatalog>(loader, engine->GetLibraryPath(u"catalog.dll"), nullptr));
    }
};

PointF SitePoint(Form& form, int site)
{
    return ConnectionSiteWorldPosition(form, site, GetWorldTransform(form));
}

// A straight connector from a's right site to b's left site.
SharePtr<Form> Join(const SharePtr<Form>& a, const SharePtr<Form>& b, uint32_t id)
{
    std::unique_ptr<Form> made = ShapeEngine::Instance()->catalog->CreateConnection(101, nullptr);
    auto* connector = static_cast<Connection*>(made.get());
    connector->SetId(id);
    connector->GetStart().Set(int32_t(a->GetId()), kRight, a);
    connector->GetEnd().Set(int32_t(b->GetId()), kLeft, b);
    ConnectorRouter::Reroute(*connector, SitePoint(*a, kRight), SitePoint(*b, kLeft));
    return SharePtr<Form>::Adopt(std::move(made));
}

Connection& AsConnection(const SharePtr<Form>& form)
{
    return *static_cast<Connection*>(form.Get());
}

void ExpectAt(PointF actual, PointF expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 2) << what;
    EXPECT_NEAR(actual.y, expected.y, 2) << what;
}

} // namespace

TEST_F(MoveFormsTest, ConnectorsInsideTheSetFollowAndEndsOutsideAreCut)
{
    // On the page: a box that stays; the pasted set: two boxes, a connector
    // between them and one from the staying box to the first pasted box.
    SharePtr<Form> stay = CatalogTest::SitedBox(Frame(0, 200, 40, 40), {}, 2);
    SharePtr<Form> a = CatalogTest::SitedBox(Frame(0, 0, 40, 40), {}, 3);
    SharePtr<Form> b = CatalogTest::SitedBox(Frame(100, 0, 40, 40), {}, 4);
    SharePtr<Form> inside = Join(a, b, 5);
    SharePtr<Form> outside = Join(stay, a, 6);
    Forms pasted;
    for (const auto& f : {a, b, inside, outside})
        pasted.Append(IdPolicy::Keep, f);
    Forms page;
    for (const auto& f : {stay, a, b, inside, outside})
        page.Append(IdPolicy::Keep, f);
    const PointF outsideStart = AsConnection(outside).GetStartPoint();

    const float dx = 30 * kPx, dy = 20 * kPx;
    std::unique_ptr<Api::FormResult> result =
        MoveFormsBy(dx, dy, pasted.begin(), pasted.end(), page.begin(), page.end());
    ASSERT_NE(result, nullptr);

    EXPECT_EQ(a->GetTransform().frame, Frame(30, 20, 40, 40));
    Connection& kept = AsConnection(inside);
    EXPECT_TRUE(kept.GetStart().IsAttached());
    EXPECT_TRUE(kept.GetEnd().IsAttached());
    ExpectAt(kept.GetStartPoint(), SitePoint(*a, kRight), "kept start on the moved box");
    ExpectAt(kept.GetEndPoint(), SitePoint(*b, kLeft), "kept end on the moved box");

    Connection& cut = AsConnection(outside);
    EXPECT_FALSE(cut.GetStart().IsAttached()) << "the staying box was not pasted";
    EXPECT_EQ(cut.GetStart().GetForm().Get(), nullptr);
    EXPECT_TRUE(cut.GetEnd().IsAttached());
    ExpectAt(cut.GetStartPoint(), PointF{outsideStart.x + dx, outsideStart.y + dy}, "cut end moved along");
    ExpectAt(cut.GetEndPoint(), SitePoint(*a, kLeft), "attached end on the moved box");

    // Undo puts back places and ends; redo moves again, also for forms that
    // are both moved and on the page.
    OptRectF invalid;
    result->Undo(invalid, nullptr);
    EXPECT_EQ(a->GetTransform().frame, Frame(0, 0, 40, 40));
    EXPECT_TRUE(cut.GetStart().IsAttached());
    ExpectAt(cut.GetStartPoint(), outsideStart, "undone");
    EXPECT_TRUE(invalid.valid);
    result->Redo(invalid, nullptr);
    EXPECT_EQ(a->GetTransform().frame, Frame(30, 20, 40, 40));
    EXPECT_EQ(b->GetTransform().frame, Frame(130, 20, 40, 40));
    EXPECT_FALSE(cut.GetStart().IsAttached());
    result->Undo(invalid, nullptr);
    EXPECT_EQ(b->GetTransform().frame, Frame(100, 0, 40, 40));
}

TEST_F(MoveFormsTest, EmptySetAndGroupedChild)
{
    SharePtr<Form> box = CatalogTest::SitedBox(Frame(0, 0, 40, 40), {}, 2);
    Forms page;
    page.Append(IdPolicy::Keep, box);
    Forms none;
    std::unique_ptr<Api::FormResult> result =
        MoveFormsBy(10, 10, none.begin(), none.end(), page.begin(), page.end());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(box->GetTransform().frame, Frame(0, 0, 40, 40));

    // A child moved out of its group's frame: the group grows to hold it.
    auto group = NewGroup(Frame(0, 0, 100, 50), Frame(0, 0, 100, 50));
    SharePtr<Form> left = Box(Frame(0, 0, 40, 50), Solid(255, 0, 0));
    SharePtr<Form> right = Box(Frame(60, 0, 40, 50), Solid(0, 0, 255));
    group->AppendChild(left);
    group->AppendChild(right);
    SharePtr<Form> grouped = AsForm(std::move(group));
    Forms tree;
    tree.Append(IdPolicy::Keep, grouped);
    const std::vector<SharePtr<Form>> movedSet{right};
    static_cast<void>(MoveFormsBy(50 * kPx, 0, movedSet.begin(), movedSet.end(), tree.begin(), tree.end()));
    const OptRectF moved = GetWorldTransform(*right).frame;
    EXPECT_NEAR(moved.x, 110 * kPx, 1);
    EXPECT_NEAR(moved.y, 0, 1);
    EXPECT_NEAR(moved.width, 40 * kPx, 1);
    const OptRectF frame = grouped->GetTransform().frame;
    EXPECT_NEAR(frame.x, 0, 1);
    EXPECT_NEAR(frame.width, 150 * kPx, 1);
}
