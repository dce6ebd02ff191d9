/*
 * Checks how shape and text formatting leave their editors and land in a ZorFormatCopyRecord. Each
 * test first reads an editor directly, then hands it to TakeFormatCopyState, which fills the
 * record only when the state and the kind of editor belong together. Shape properties travel as
 * the same shared object, while a text set arrives as a separate one with the same id.
 */
#include "document/operations/formatcopy.h"
#include "shape/form/shape.h"
#include "shape/style/objectdefaults.h"

#include <gtest/gtest.h>

using Qel::Memory::SharePtr;
using Qel::Shape::DefaultProperty;

namespace {

struct OtherEditor : Qel::Shape::StateEditor
{};

} // namespace

TEST(FormatCopy, ShapeFormattingIsSharedIntoTheRecord)
{
    auto value = SharePtr<DefaultProperty>::Adopt(std::make_unique<DefaultProperty>());
    CZorShapeCopyProperty editor(value);
    // Counted after the editor was built on the value, so the two extra references below come from
    // a and b alone.
    const LONG before = value.GetRefCount();
    {
        SharePtr<DefaultProperty> a, b;
        editor.GetShapeProperty(a);
        editor.GetShapeProperty(b);
        EXPECT_EQ(a.Get(), value.Get());
        EXPECT_EQ(value.GetRefCount(), before + 2);
    }
    EXPECT_EQ(value.GetRefCount(), before);
    SharePtr<DefaultProperty> none;
    CZorShapeCopyProperty().GetShapeProperty(none);
    EXPECT_TRUE(none.IsEmpty());

    ZorFormatCopyRecord record;
    TakeFormatCopyState(record, kStateTextFormatCopy, &editor); // wrong state: nothing
    EXPECT_EQ(record.kind, 0);
    TakeFormatCopyState(record, kStateShapeFormatCopy, &editor);
    EXPECT_EQ(record.kind, kStateShapeFormatCopy);
    EXPECT_EQ(record.shape.Get(), value.Get());
    OtherEditor other;
    // A nonzero mark, so a rejected call that cleared the field to 0 would show as well.
    record.kind = 1;
    TakeFormatCopyState(record, kStateShapeFormatCopy, &other); // another editor: nothing
    EXPECT_EQ(record.kind, 1);
}

TEST(FormatCopy, TextAttributesArriveAsAClone)
{
    CQelParameterSet attributes;
    attributes.Attach(CreateParameterSet(77));
    CZorCopyTextProperty editor(attributes.Get());
    IQelParameterSet* out = nullptr;
    editor.GetTextProperty(&out);
    EXPECT_EQ(out, attributes.Get());
    // The getter hands its caller a reference, which has to be given back here.
    out->Release();
    // Starts as a non-null pointer that is never followed, so null afterwards proves the getter
    // wrote it.
    IQelParameterSet* empty = reinterpret_cast<IQelParameterSet*>(1);
    CZorCopyTextProperty().GetTextProperty(&empty);
    EXPECT_EQ(empty, nullptr);

    ZorFormatCopyRecord record;
    // The record already holds set 5; finding id 77 later shows that it was replaced.
    record.text.Attach(CreateParameterSet(5));
    TakeFormatCopyState(record, kStateTextFormatCopy, &editor);
    EXPECT_EQ(record.kind, kStateTextFormatCopy);
    ASSERT_NE(record.text.Get(), nullptr);
    EXPECT_NE(record.text.Get(), attributes.Get());
    EXPECT_EQ(record.text->GetSetId(), 77u);

    // An editor holding no set leaves the record as it was.
    ZorFormatCopyRecord untouched;
    CZorCopyTextProperty nothing;
    TakeFormatCopyState(untouched, kStateTextFormatCopy, &nothing);
    EXPECT_EQ(untouched.kind, 0);
    EXPECT_EQ(untouched.text.Get(), nullptr);
}
