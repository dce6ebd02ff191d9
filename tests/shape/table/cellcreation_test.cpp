// New cells: whole and formatting-only copies, the cells of inserted lines,
// of drawn lines and of lines through merged cells; content sizes; new table
// shapes.
#include "shape/editor/editorengine.h"
#include "shape/form/formdata.h"
#include "shape/table/cellcreation.h"
#include "tests/shape/table/tabletesthelpers.h"

#include <gtest/gtest.h>

using namespace TableTest;

namespace {

// A merged cell with text, margins, codes, four different edge pens, a
// diagonal and a fill.
std::unique_ptr<Cell> Formatted()
{
    // Spans two columns and three rows as a merge origin: each span is followed by its own
    // continuation flag, here false. The last argument false gives the cell a text, which the copy
    // tests need.
    auto cell = Cell::Create(2, false, 3, false, Solid(1, 2, 3), {}, false);
    // Each pen set here has its own colour, so a copied pen shows which side it came from. The
    // bottom-left to top-right diagonal stays empty, so copies are also checked for keeping a
    // missing pen missing.
    cell->pens[kPenLeft] = Line(10, 0, 0, 1);
    cell->pens[kPenTop] = Line(20, 0, 0, 1);
    cell->pens[kPenRight] = Line(30, 0, 0, 2);
    cell->pens[kPenBottom] = Line(40, 0, 0, 6);
    cell->pens[kPenTlToBr] = Line(50, 0, 0, 1);
    cell->margins = {1, 2, 3, 4};
    cell->anchor = kCellAnchorBottom;
    cell->verticalText = 3;
    cell->contentSize = SizeF{100, 50};
    return cell;
}

} // namespace

TEST(CellCreation, WholeAndFormattingOnlyCopies)
{
    const EngineScope scope;
    const auto source = Formatted();
    // Marks the source text: a cloned text reports 7, while a newly made one reports 0.
    static_cast<FakeText*>(source->contents.Get())->need = SizeF{7, 7};

    // With false the text is cloned into an object of its own, and the measured size of 100 x 50
    // comes along.
    const auto whole = CloneCell(*source, false);
    EXPECT_NE(whole->contents.Get(), source->contents.Get());
    EXPECT_EQ(static_cast<FakeText*>(whole->contents.Get())->need.width, 7);
    EXPECT_EQ(whole->contentSize, source->contentSize);

    // With true the spans, margins, anchor, text direction, pens and fill are kept, but nothing
    // that depends on the text.
    const auto format = CloneCell(*source, true);
    EXPECT_EQ(format->gridSpan, 2u);
    EXPECT_EQ(format->rowSpan, 3u);
    EXPECT_EQ(format->margins, source->margins);
    EXPECT_EQ(format->anchor, kCellAnchorBottom);
    EXPECT_EQ(format->verticalText, 3);
    for (int i = 0; i < kCellPenCount; ++i)
        EXPECT_EQ(format->GetBorderPen(i).Get(), source->GetBorderPen(i).Get()) << i;
    EXPECT_EQ(format->GetFill().Get(), source->GetFill().Get());
    // A fresh default text and no content size.
    ASSERT_TRUE(format->contents.Get());
    EXPECT_EQ(static_cast<FakeText*>(format->contents.Get())->need.width, 0);
    EXPECT_EQ(format->contentSize, (SizeF{0, 0}));
}

TEST(CellCreation, CellsOfInsertedDrawnAndContinuedLines)
{
    const EngineScope scope;
    const auto source = Formatted();
    struct Case
    {
        LineOrientation orientation;
        int leading, trailing, side1, side2;
    };
    for (const Case c : {Case{LineOrientation::Row, kPenTop, kPenBottom, kPenLeft, kPenRight},
                         Case{LineOrientation::Column, kPenLeft, kPenRight, kPenTop, kPenBottom}}) {
        // Leading and trailing run across the new line: top and bottom for a row, left and right
        // for a column. With the source above, a new row has the bottom pen (red 40) on both
        // edges, and a new column has the right pen (red 30).
        const bool row = c.orientation == LineOrientation::Row;
        // Inserted: the trailing pen on both sides, a single span across.
        const CellPtr inserted = MakeCellForInsertedLine(c.orientation, *source);
        EXPECT_EQ(inserted->GetBorderPen(c.leading).Get(), source->GetBorderPen(c.trailing).Get());
        EXPECT_EQ(inserted->GetBorderPen(c.trailing).Get(), source->GetBorderPen(c.trailing).Get());
        EXPECT_EQ(inserted->GetBorderPen(c.side1).Get(), source->GetBorderPen(c.side1).Get());
        EXPECT_EQ(inserted->GetBorderPen(c.side2).Get(), source->GetBorderPen(c.side2).Get());
        EXPECT_EQ(row ? inserted->rowSpan : inserted->gridSpan, 1u);
        // The span along the new line survives: a row keeps the 2 columns, a column keeps the 3
        // rows.
        EXPECT_EQ(row ? inserted->gridSpan : inserted->rowSpan, row ? 2u : 3u);

        // Beyond a drawn line: the trailing pen leads, the trailing pen stays.
        const CellPtr after = MakeCellAfterDrawnLine(c.orientation, *source);
        EXPECT_EQ(after->GetBorderPen(c.leading).Get(), source->GetBorderPen(c.trailing).Get());
        EXPECT_EQ(after->GetBorderPen(c.trailing).Get(), source->GetBorderPen(c.trailing).Get());
    }

    // A new row next to a horizontal continuation continues both ways.
    auto continuation = Cell::Create(1, true, 1, false, {}, {}, true);
    // The horizontal flag is taken over from the source, and the vertical one is added because the
    // new line is a row.
    const CellPtr both = MakeContinuationCell(LineOrientation::Row, *continuation);
    EXPECT_TRUE(both->hMerge && both->vMerge);
    EXPECT_EQ(both->rowSpan, 1u);
    EXPECT_FALSE(both->GetBorderPen(kPenLeft).Get());
    // The source is an origin, so just the horizontal flag is set. The cell keeps the 3 rows and
    // its column span drops to 1.
    const CellPtr column = MakeContinuationCell(LineOrientation::Column, *source);
    EXPECT_TRUE(column->hMerge);
    EXPECT_FALSE(column->vMerge);
    EXPECT_EQ(column->rowSpan, 3u);
    EXPECT_EQ(column->gridSpan, 1u);
}

TEST(CellCreation, ContentSizesAndTextFrames)
{
    const EngineScope scope;
    auto cell = Cell::Create(1, false, 1, false, {}, {}, false);
    static_cast<FakeText*>(cell->contents.Get())->need = SizeF{40, 20};
    cell->margins = {1, 2, 3, 4};
    MeasureCellContent(*cell);
    // Margins are in left, top, right, bottom order: 40 + 1 + 3 = 44 wide and 20 + 2 + 4 = 26
    // high.
    EXPECT_EQ(cell->contentSize, (SizeF{44, 26}));
    // The size of the frame is stored as it is, with no margins added, and its position of 5, 5
    // plays no part.
    SetCellFrameSize(*cell, OptRectF{1, 5, 5, 70, 30});
    EXPECT_EQ(cell->contentSize, (SizeF{70, 30}));
    EXPECT_TRUE(cell->contents->HasCustomInsets());
    // Without text nothing changes.
    auto bare = Cell::Create(1, false, 1, false, {}, {}, true);
    bare->contentSize = SizeF{9, 9};
    MeasureCellContent(*bare);
    SetCellFrameSize(*bare, OptRectF{1, 0, 0, 70, 30});
    EXPECT_EQ(bare->contentSize, (SizeF{9, 9}));
    EXPECT_EQ(AddPoints(SizeF{1, 2}, SizeF{3, 4}), (SizeF{4, 6}));
}

TEST(CellCreation, NewTableShapesComeThroughTheEditorsFactory)
{
    const EngineScope scope;
    // A factory that wraps nothing of its own but counts.
    struct Counting : FormFactory
    {
        void Wrap(SharePtr<Form>& out, const SharePtr<Form>& form) override
        {
            ++*wraps;
            out = form;
        }
        // Points to a counter outside the factory, because the test gives the factory away and
        // reads the count afterwards.
        int* wraps = nullptr;
    };
    int wraps = 0;
    auto factory = std::make_unique<Counting>();
    factory->wraps = &wraps;
    EditorEngine::Instance()->SetFormFactory(std::move(factory));
    const SharePtr<Form> shape = CreateTableShape(
        2, 3, Transformation(0, FormTest::Frame(0, 0, 300, 100), Qel::Util::Degree(0)), true);
    // Takes the factory out again before the local counter it points to goes out of scope, and so
    // that later tests don't meet it.
    EditorEngine::Instance()->SetFormFactory(nullptr);
    EXPECT_EQ(wraps, 1);
    // The lookup gives null for a bare table, so a result here also shows that the shape is a
    // graphic frame. The pointer is borrowed and needs the shape to stay alive.
    Qel::Shape::Table::Table* table = TableFromGraphicFrame(shape.Get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 2u);
    EXPECT_EQ(table->GetColumnCount(), 3u);
    EXPECT_FALSE(table->CellAt(0, 0).HasText());
}
