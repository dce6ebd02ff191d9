/*
 * Checks how ink shapes, framed graphics and text boxes present themselves to the rest of the
 * program. The first test makes an ink shape, asks it and its clone the same questions, then takes
 * back a placement change through a data snapshot. The second puts a chart and an OLE object into
 * graphic frames and asks for their kinds. The last sends one counting visitor through a text box
 * and an ink shape, then compares the box with the library shape it holds.
 */
#include "document/shapes/chart.h"
#include "document/shapes/ink.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/style/transformation.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

TEST(Ink, RefusesRotationAndIsClassifiedAsInk)
{
    std::unique_ptr<CZorInk> ink = NewInk();
    EXPECT_TRUE(ink->IsLocked(LockNoRot));
    std::unique_ptr<Form> copy = ink->Clone();
    EXPECT_TRUE(copy->IsLocked(LockNoRot));
    EXPECT_EQ(ClassifyShape(ink.get()), kShapeKindInk);
    EXPECT_EQ(AsInk(copy.get()), copy.get());
    EXPECT_EQ(ShapeHolder(ink.get()).Get(), ink.get()); // library code sees a shape

    // Undo through the ink snapshot restores the placement.
    ink->SetTransform(Transformation(OptRectF{1, 0, 0, 100, 100}, Qel::Util::Degree(0)));
    SharePtr<Data> snapshot;
    // The snapshot has to be taken before the second SetTransform: it holds the frame at 0,0 with
    // size 100 by 100, and one Swap must bring that back from 50,50 with size 300 by 200.
    ink->CreateData(snapshot, Qel::Type::Flag(0xFFFFFFFF, 0));
    ASSERT_TRUE(snapshot.Get());
    ink->SetTransform(Transformation(OptRectF{1, 50, 50, 300, 200}, Qel::Util::Degree(0)));
    snapshot->Swap();
    EXPECT_EQ(ink->GetTransform().frame, (OptRectF{1, 0, 0, 100, 100}));
}

TEST(Ink, FramedGraphicsAreClassifiedByKind)
{
    GraphicFrame chart(SharePtr<Form>::Adopt(std::make_unique<CZorChart>()));
    GraphicFrame object(SharePtr<Form>::Adopt(std::make_unique<CZorOleObject>(nullptr)));
    EXPECT_EQ(ClassifyShape(&chart), kShapeKindChart);
    EXPECT_EQ(ClassifyShape(&object), kShapeKindOleObject);
    EXPECT_FALSE(FramesTable(&chart));
}

// A slide shape shows a slide-shape visitor its own kind, however far down
// that visitor's class is derived, and any other visitor the library form it
// wraps.
TEST(Ink, VisitorsSeeTheKindsTheyKnow)
{
    class Counter : public IZorVisitor
    {
    public:
        void VisitForm(Form*) override { ++library; }
        void VisitGroup(Group*) override { ++library; }
        void VisitShape(Shape*) override { ++library; }
        void VisitConnection(Connection*) override { ++library; }
        void VisitPicture(Picture*) override { ++library; }
        void VisitGraphicFrame(GraphicFrame*) override { ++library; }
        void VisitWidget(Form*) override { ++library; }
        void VisitZorShape(CZorShape*) override { ++zorShapes; }
        void VisitPlaceholder(CZorPlaceholder*) override {}
        void VisitGlyphora(CZorGlyphora*) override {}
        void VisitInk(CZorInk*) override { ++inks; }
        int library = 0, zorShapes = 0, inks = 0;
    };
    // Adds no overrides, so the calls land in the counters of Counter, while the object given to
    // Accept is two levels below IZorVisitor.
    class Derived final : public Counter
    {};

    std::unique_ptr<CZorShape> box = CreateTextBox(nullptr);
    std::unique_ptr<CZorInk> ink = NewInk();
    ASSERT_TRUE(box && ink);
    Derived visitor;
    box->Accept(visitor);
    ink->Accept(visitor);
    EXPECT_EQ(visitor.zorShapes, 1);
    EXPECT_EQ(visitor.inks, 1);
    // The seven library callbacks share this counter, so zero means that neither shape was also
    // shown as the form it wraps.
    EXPECT_EQ(visitor.library, 0);

    Shape* inner = ShapeHolder(box.get()).Get();
    ASSERT_NE(inner, nullptr);
    // Both pointers are cast to Form so that addresses of the same base type are compared: the
    // held shape is an object of its own, not a part of the box.
    EXPECT_NE(static_cast<Form*>(inner), static_cast<Form*>(box.get()));
    EXPECT_EQ(AsZorShape(box.get()), box.get());
    EXPECT_EQ(AsZorShape(inner), nullptr);
}
