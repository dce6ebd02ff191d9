// The text of table cells: the factory the text engine gives the table engine
// makes text hosted by the cell, and a cell's text takes the cell's margins
// and anchor when the table lays it out.
#include "shape/form/contents.h"
#include "shape/table/table.h"
#include "text/model/celltextfactory.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <gtest/gtest.h>

namespace {

using Qel::Shape::OptRectF;
using namespace Qel::Shape::Table;

TEST(CellText, TheFactoryMakesTextHostedByTheCell)
{
    auto cell = Cell::Create(1, false, 1, false, {}, {}, true);
    auto factory = CreateCellTextFactory();
    ASSERT_TRUE(factory.Get());
    std::unique_ptr<Qel::Shape::Contents> contents = factory->Create(*cell);
    auto* text = dynamic_cast<CZorTextObject*>(contents.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetHost(), cell.get());
    EXPECT_TRUE(text->IsInTableCell());
    EXPECT_TRUE(text->IsEmpty());
    // Not laid out by the table yet: the default layout box.
    EXPECT_FALSE(text->HasCustomInsets());

    // A text that some other form hosts is not a cell's.
    auto loose = CZorTextObject::Create(nullptr, nullptr, nullptr, 0, FaceTableKey());
    EXPECT_FALSE(loose->IsInTableCell());
}

TEST(CellText, LayingOutTakesTheCellsMarginsAndAnchor)
{
    auto cell = Cell::Create(1, false, 1, false, {}, {}, true);
    cell->margins = {1000, 2000, 3000, 4000};
    cell->anchor = kCellAnchorCenter;
    cell->anchorCentered = true;
    cell->SetContents(CreateCellTextFactory()->Create(*cell));
    auto* text = dynamic_cast<CZorTextObject*>(cell->contents.Get());
    ASSERT_NE(text, nullptr);
    text->LayoutInFrame(OptRectF{1, 0, 0, 914400, 457200});
    CZorTextDocument& document = *text->GetDocument();
    EXPECT_FLOAT_EQ(document.GetLeftInset(), 1000);
    EXPECT_FLOAT_EQ(document.GetTopInset(), 2000);
    EXPECT_FLOAT_EQ(document.GetRightInset(), 3000);
    EXPECT_FLOAT_EQ(document.GetBottomInset(), 4000);
    EXPECT_EQ(document.GetAnchor(), ZorAnchorMiddle);
    EXPECT_TRUE(document.IsAnchorCentred());
    EXPECT_TRUE(text->HasCustomInsets());

    cell->anchor = kCellAnchorBottom;
    text->LayoutInFrame(OptRectF{1, 0, 0, 914400, 457200});
    EXPECT_EQ(document.GetAnchor(), ZorAnchorBottom);
}

} // namespace
