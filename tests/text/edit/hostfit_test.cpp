// Typing into a text whose shape fits its text: the editor's relayout
// resizes the shape, and the group above it and the connectors attached to
// it follow; a table cell's text tells the editor whether the cell must be
// resized.
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/forms.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/worldtransform.h"
#include "shape/table/table.h"
#include "tests/shape/form/catalogtesthelpers.h"
#include "tests/text/layout/layoutfixture.h"
#include "text/edit/textchanger.h"
#include "text/model/celltextfactory.h"
#include "text/model/textgeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

// The editor's window and listener: the fixture's painter, the page's forms.
struct HostFitWindow final : IZorTextEditorWindow, IZorTextEditorListener
{
    RECT client{0, 0, 800, 600};
    FixedMetricsPainter painter;
    const Forms* page = nullptr;

    RECT GetClientRect() const override { return client; }
    bool IsVisible() const override { return true; }
    void Invalidate(const RECT&) override {}
    std::unique_ptr<IZorTextPainter> CreatePainter() override
    {
        return std::make_unique<FixedMetricsPainter>(painter);
    }
    bool IsCompositionActive(const CZorTextObject&) const override { return false; }
    const Forms* GetPageForms() override { return page; }
};

class HostFitTest : public CatalogTest::CatalogFixture
{};

PointF SiteOf(Form& form, int index)
{
    return ConnectionSiteWorldPosition(form, index, GetWorldTransform(form));
}

TEST_F(HostFitTest, TypingWidensTheShapeAndItsGroupAndConnectorsFollow)
{
    const auto locale = UsEnglish();
    // A page: a group of a shape that fits its text (no wrap) and a box
    // below it, and a connector from the shape's right side to a box on
    // the right.
    Forms page{true};
    const SharePtr<Form> shape = CatalogTest::SitedBox(FormTest::Frame(100, 100, 60, 40), {}, 0);
    const SharePtr<Form> below = CatalogTest::SitedBox(FormTest::Frame(100, 200, 60, 40), {}, 0);
    auto group = FormTest::AsForm(Group::CreateGroup());
    group->AppendChild(shape);
    group->AppendChild(below);
    FitGroupToChildren(*group);
    page.Append(IdPolicy::AssignTree, group);
    const SharePtr<Form> target = CatalogTest::SitedBox(FormTest::Frame(500, 100, 60, 40), {}, 0);
    page.Append(IdPolicy::AssignTree, target);
    std::unique_ptr<Form> line = ShapeEngine::Instance()->catalog->CreateConnection(101, nullptr);
    const SharePtr<Form> connector = SharePtr<Form>::Adopt(std::move(line));
    page.Append(IdPolicy::AssignTree, connector);
    Connection& connection = *ConnectionHolder(connector.Get()).Get();
    connection.GetStart().Set(int32_t(shape->GetId()), 3, shape);
    connection.GetEnd().Set(int32_t(target->GetId()), 1, target);
    ConnectorRouter::Reroute(connection, SiteOf(*shape, 3), SiteOf(*target, 1));
    const PointF startBefore = connection.GetStartPoint();
    const float groupWidthBefore = GetWorldTransform(*group).frame.width;

    auto& host = static_cast<Qel::Shape::Shape&>(*shape);
    std::unique_ptr<CZorTextObject> owned =
        CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    CZorTextObject* text = owned.get();
    CZorTextObject::SetShapeFitNoWrap(*text);
    for (int i = 0; i < text->GetString()->Length(); ++i)
        text->GetString()->At(i).SetRunFormat(RunFont(12), CZorTextBrush());
    host.SetContents(std::move(owned));
    text->UpdateTextFrame(false);
    text->SetEditing(1); // edited in place

    HostFitWindow window;
    window.page = &page;
    CZorTextEditor editor;
    editor.SetTextObject(text);
    editor.SetWindow(&window);
    editor.SetListener(&window);
    editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), true);
    // Forty letters of 8 pixels: far wider than the 60-pixel shape.
    CZorTextInsertChanger insert{CQelStringW(u"abcdefghijabcdefghijabcdefghijabcdefghij")};
    ASSERT_EQ(insert.ApplyToSelection(editor), 1);
    EXPECT_EQ(editor.hostResized, 1);

    const float shapeWidth = GetWorldTransform(*shape).frame.width;
    EXPECT_GT(shapeWidth, 300 * FormTest::kPx);
    // The group takes the wider shape in, the connector starts on the
    // shape's right side where it is now and still ends on the target.
    EXPECT_GT(GetWorldTransform(*group).frame.width, groupWidthBefore + 200 * FormTest::kPx);
    const PointF site = SiteOf(*shape, 3);
    EXPECT_NEAR(connection.GetStartPoint().x, site.x, 2);
    EXPECT_NEAR(connection.GetStartPoint().y, site.y, 2);
    EXPECT_GT(connection.GetStartPoint().x, startBefore.x + 200 * FormTest::kPx);
    EXPECT_NEAR(connection.GetEndPoint().x, SiteOf(*target, 1).x, 2);
    EXPECT_TRUE(connection.GetStart().IsAttached());

    // Without the page's forms the group still follows; the connector is
    // left where it was.
    window.page = nullptr;
    const PointF kept = connection.GetStartPoint();
    CZorTextInsertChanger more{CQelStringW(u"klmnopqrst")};
    ASSERT_EQ(more.ApplyToSelection(editor), 1);
    EXPECT_GT(GetWorldTransform(*shape).frame.width, shapeWidth);
    EXPECT_FLOAT_EQ(connection.GetStartPoint().x, kept.x);
}

// A line holding text that fits its shape keeps its own extent: typing
// never makes it a box.
TEST_F(HostFitTest, ALineKeepsItsExtentWhateverItsTextNeeds)
{
    const auto locale = UsEnglish();
    const SharePtr<Form> shape = CatalogTest::SitedBox(FormTest::Frame(100, 100, 60, 40), {}, 0);
    auto& host = static_cast<Qel::Shape::Shape&>(*shape);
    ShapeGeometry geometry = host.GetEffectiveGeometry();
    geometry.presetType = 100;
    host.SetGeometry(geometry);
    std::unique_ptr<CZorTextObject> owned =
        CZorTextObject::Create(nullptr, &host, nullptr, 0, FaceTableKey());
    CZorTextObject* text = owned.get();
    CZorTextObject::SetShapeFitNoWrap(*text);
    for (int i = 0; i < text->GetString()->Length(); ++i)
        text->GetString()->At(i).SetRunFormat(RunFont(12), CZorTextBrush());
    host.SetContents(std::move(owned));
    text->UpdateTextFrame(false);
    text->SetEditing(1);

    HostFitWindow window;
    CZorTextEditor editor;
    editor.SetTextObject(text);
    editor.SetWindow(&window);
    editor.SetListener(&window);
    editor.SetCaretPosition(TextPosition(0, 0), editor.CaretHolder(), true);
    const OptRectF before = GetWorldTransform(*shape).frame;
    CZorTextInsertChanger insert{CQelStringW(u"abcdefghijabcdefghijabcdefghij")};
    ASSERT_EQ(insert.ApplyToSelection(editor), 1);
    EXPECT_EQ(editor.hostResized, 0);
    const OptRectF after = GetWorldTransform(*shape).frame;
    EXPECT_FLOAT_EQ(after.width, before.width);
    EXPECT_FLOAT_EQ(after.height, before.height);

    // The same shape as a rectangle grows with its text.
    geometry.presetType = 1;
    host.SetGeometry(geometry);
    CZorTextInsertChanger more{CQelStringW(u"klmnopqrst")};
    ASSERT_EQ(more.ApplyToSelection(editor), 1);
    EXPECT_EQ(editor.hostResized, 1);
    EXPECT_GT(GetWorldTransform(*shape).frame.width, before.width);
}

// The text of the one cell of a table two inches wide with a row of half
// an inch (48 pixels), edited in place, with a line of 12 points per
// paragraph ('|' between them).
struct EditedCell
{
    explicit EditedCell(const std::u16string& units)
    {
        table = Qel::Shape::Table::Table::CreateSizedTable(
            1, 1, Transformation(0, OptRectF{1, 0, 0, 2 * 914400.0f, 457200.0f}, Qel::Util::Degree(0.0f)), {},
            {}, true, true);
        cell = table->GetCell(0, 0).Get();
        cell->SetContents(CreateCellTextFactory()->Create(*cell));
        text = dynamic_cast<CZorTextObject*>(cell->contents.Get());
        for (const char16_t c : units) {
            const int at = text->GetString()->Length() - 1;
            if (c == u'|') {
                text->GetDocument()->SplitParagraph(text->GetDocument()->ParagraphCount() - 1, at, nullptr,
                                                    false);
                continue;
            }
            text->GetString()->InsertText(at, &c, 1, RunFont(12), CZorTextBrush(), 0);
            text->GetDocument()->AdjustLength(text->GetDocument()->ParagraphCount() - 1, 1);
        }
        for (int i = 0; i < text->GetString()->Length(); ++i)
            text->GetString()->At(i).SetRunFormat(RunFont(12), CZorTextBrush());
        text->SetEditing(1);
    }
    // Laid out in the cell's text area (the row less the margins), as the
    // editor lays it out; whether the layout asked for the cell to be
    // fitted.
    int Format()
    {
        text->GetDrawAttribute()->pixelFrame = RECT{4, 4, 188, 44};
        text->GetDrawAttribute()->layoutRect = RECT{4, 4, 188, 44};
        FixedMetricsPainter painter;
        int fit = 0;
        CZorTextFormater::Instance()->Format(text, &painter, 0, 1, 0, &fit);
        return fit;
    }
    std::unique_ptr<Qel::Shape::Table::Table> table;
    Qel::Shape::Table::Cell* cell = nullptr;
    CZorTextObject* text = nullptr;
};

TEST(CellTextFit, ACellEditedInPlaceAsksToBeResizedOnlyWhenItsTextOutgrowsTheRow)
{
    const auto locale = UsEnglish();
    // One line of 20 pixels fits the row's 40 pixels of text area.
    EditedCell fits(u"one");
    EXPECT_EQ(fits.Format(), 0);
    EXPECT_EQ(fits.text->GetDrawAttribute()->refit, 0);
    // Five lines (100 pixels) do not: the cell is to grow, and the row does.
    EditedCell grows(u"one|two|three|four|five");
    Transformation cellBefore, cellAfter;
    grows.cell->GetWorldTransform(cellBefore);
    EXPECT_EQ(grows.Format(), 1);
    EXPECT_EQ(grows.text->GetDrawAttribute()->refit, 1);
    grows.cell->GetWorldTransform(cellAfter);
    EXPECT_GT(cellAfter.frame.height, cellBefore.frame.height + 50 * 9525.0f);
    // Not edited in place: the table lays its text out, the layout never
    // asks.
    EditedCell laidOut(u"one|two|three|four|five");
    laidOut.text->SetEditing(0);
    EXPECT_EQ(laidOut.Format(), 0);
    EXPECT_EQ(laidOut.text->GetDrawAttribute()->refit, 0);
}

TEST(CellTextFit, TheEditorRepaintsACellThatKeepsItsSizeAndClearsTheRefitFlag)
{
    const auto locale = UsEnglish();
    EditedCell edited(u"one");
    CZorTextEditor editor;
    editor.SetTextObject(edited.text);
    CZorTextDrawAttribute& attribute = *edited.text->GetDrawAttribute();
    attribute.pixelFrame = RECT{0, 0, 100, 60};
    // The size before: as wide, 20 pixels less tall (and the 10-pixel
    // margin of every frame rectangle).
    const RECT before{0, 0, 100, 50};
    // The height changed but the cell was not to be resized: result 2.
    attribute.refit = 0;
    EXPECT_EQ(editor.CompareExtent(before), 2);
    // It was: result 1, and the flag is taken.
    attribute.refit = 1;
    EXPECT_EQ(editor.CompareExtent(before), 1);
    EXPECT_EQ(attribute.refit, 0);
    // The same width and height, or only another width: as for any text.
    EXPECT_EQ(editor.CompareExtent(RECT{0, 0, 100, 70}), 0);
    EXPECT_EQ(editor.CompareExtent(RECT{0, 0, 80, 70}), -1);

    // A shape's text clears the flag and reports the height change.
    LaidOutText shapeText;
    editor.SetTextObject(shapeText.text.get());
    shapeText.text->GetDrawAttribute()->pixelFrame = RECT{0, 0, 100, 60};
    shapeText.text->GetDrawAttribute()->refit = 1;
    EXPECT_EQ(editor.CompareExtent(before), 1);
    EXPECT_EQ(shapeText.text->GetDrawAttribute()->refit, 0);
}

} // namespace

namespace {

LONG CellPixels(float units)
{
    return LONG(units * 96.0f / 914400.0f);
}

} // namespace

// A cell's text frame is the cell's place less its margins, with all four
// pixel edges truncated alike (a shape's right edge is a pixel less); a
// cell fitted to its text asks for the text's size with its margins.
TEST(CellTextFit, ACellsTextFrameIsItsPlaceLessItsMarginsAndItAsksForTheTextsSize)
{
    const auto locale = UsEnglish();
    auto table = Qel::Shape::Table::Table::CreateSizedTable(
        1, 2,
        Transformation(0, OptRectF{1, 914400.0f, 457200.0f, 4 * 914400.0f, 457200.0f},
                       Qel::Util::Degree(0.0f)),
        {}, {}, true, true);
    Qel::Shape::Table::Cell* cell = table->GetCell(0, 1).Get();
    cell->SetContents(CreateCellTextFactory()->Create(*cell));
    auto* text = dynamic_cast<CZorTextObject*>(cell->contents.Get());
    ASSERT_NE(text, nullptr);
    const CZorTextFont font = RunFont(12);
    text->GetString()->InsertText(0, u"cell", 4, font, CZorTextBrush(), 0);
    text->GetDocument()->AdjustLength(0, 4);

    // Laid out on the way to its bounds.
    text->SetLayoutDirty(1);
    (void)text->GetTextBounds();
    OptRectF place;
    cell->GetTextRect(place);
    const auto& m = cell->margins;
    const RECT& pixels = text->GetDrawAttribute()->pixelFrame;
    EXPECT_EQ(pixels.left, CellPixels(place.x + m[0]));
    EXPECT_EQ(pixels.top, CellPixels(place.y + m[1]));
    EXPECT_EQ(pixels.right, CellPixels(place.x + place.width - m[2]));
    EXPECT_EQ(pixels.bottom, CellPixels(place.y + place.height - m[3]));
    EXPECT_FLOAT_EQ(text->GetDrawAttribute()->unitFrame.width, place.width - m[0] - m[2]);

    // The fit asks for the rectangle's size, its margins added, not a pixel
    // more: a cell asked for the size it has changes nothing.
    text->SetEditing(1);
    const Qel::Shape::SizeF fitting{100 * 9525.0f + m[0] + m[2], 60 * 9525.0f + m[1] + m[3]};
    cell->contentSize = fitting;
    RECT laid{10, 10, 110, 70};
    ASSERT_EQ(text->FitHostToText(laid), 1);
    EXPECT_FLOAT_EQ(cell->contentSize.width, fitting.width);
    EXPECT_FLOAT_EQ(cell->contentSize.height, fitting.height);
}
