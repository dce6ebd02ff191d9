#include "formats/officedrawing/msdorecords.h"

#include "msdofixtures.h"

#include <gtest/gtest.h>

namespace MsdoRecordsTest {

using namespace MsdoFixtures;

// A property table with the bytes it points into.
struct Table
{
    explicit Table(const Bytes& record) : bytes(record)
    {
        MsdoRecord r;
        WalkMsdoRecords(bytes.data(), uint32_t(bytes.size()), [&r](const MsdoRecord& found) { r = found; });
        table.Parse(r);
    }
    const CMSDOPropertyTable* operator->() const { return &table; }

    Bytes bytes;
    CMSDOPropertyTable table;
};

TEST(MsdoRecords, DrawingWalksIntoItsSlots)
{
    // Property 385 is given twice; the later table's value wins.
    const DWORD later = 0x5678; // a property value (not a key)
    const Bytes shape =
        Shape({ShapeRecord(1, 1025, 0x40), Properties({{385, 0x1234}}), Properties({{385, later}}),
               Anchor(1, 2, 3, 4), Rec(0xF00C, 0, {'{', '}'}), Rec(0x1234, 0, {1, 2, 3})});
    const Bytes rule = Rec(0xF012, 0, Cat({U32(1), U32(1025), U32(1026), U32(1027), U32(2), U32(3)}));
    const Bytes bytes =
        Drawing(Rec(0xF001, 1, BlipEntry(Bytes{})), {shape, Rec(0xF003, 0, Shape({ShapeRecord(0, 2000)}))},
                Cat({Rec(0xF005, 0, Cat({rule, Rec(0xF014, 0, Bytes(4, 0))})),
                     Rec(0xF120, 2, Cat({U32(0x112233), U32(0x445566)}))}));
    CMSDODrawing drawing;
    ASSERT_EQ(drawing.Parse(bytes), 1);
    ASSERT_TRUE(drawing.group && drawing.page && drawing.page->group);
    ASSERT_EQ(drawing.group->blips.size(), 1u);
    EXPECT_FALSE(drawing.group->blips[0].picture.Present()); // size field 0
    const auto& children = drawing.page->group->children;
    ASSERT_EQ(children.size(), 3u);
    EXPECT_TRUE(children[0]->IsShape());
    ASSERT_TRUE(children[1]->IsShape());
    EXPECT_TRUE(children[2]->IsGroup());
    const auto& s = static_cast<const CMSDOShape&>(*children[1]);
    EXPECT_EQ(s.ShapeType(), 1u);
    EXPECT_EQ(s.ShapeId(), 1025u);
    EXPECT_EQ(s.Flags(), 0x40u);
    // The later of two property tables is the shape's table.
    EXPECT_EQ(GetMsdoPropertyValue(s, 385), later);
    EXPECT_EQ(GetMsdoPropertyValue(s, 459), 9525u); // absent: the default
    EXPECT_EQ(s.text.length, 2u);
    // The short rule is dropped; the connector rule is found by its shape.
    ASSERT_EQ(drawing.page->rules.size(), 1u);
    const CMSDORule* found = FindMsdoConnectorRule(1027, *drawing.page);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Field(5), 3u);
    EXPECT_EQ(FindMsdoConnectorRule(1025, *drawing.page), nullptr);
    // Scheme colours: an index below the count, else the colour unchanged.
    EXPECT_EQ(ResolveMsdoColor(0x08000001, drawing.page->scheme), 0x445566u);
    EXPECT_EQ(ResolveMsdoColor(0x08000002, drawing.page->scheme), 0x08000002u);
    EXPECT_EQ(ResolveMsdoColor(0x00000001, drawing.page->scheme), 0x00000001u);
}

TEST(MsdoRecords, PropertyTableEntriesAndComplexData)
{
    // Two entries for 385: the first stays. Vertices with 4-byte elements
    // (0xFFF0) take 6 bytes more than their value says.
    const Bytes vertices = Array(2, 0xFFF0, Cat({U16(1), U16(2), U16(300), U16(4)}));
    const Bytes segments = Array(4, 2, Cat({U16(0x0001), U16(0x2001), U16(0x0003), U16(0x0001)}));
    const Table table(Properties({{385, 1},
                                  {385, 2},
                                  {325, uint32_t(vertices.size() - 6), vertices},
                                  {326, uint32_t(segments.size()), segments}}));
    ASSERT_NE(table->Find(385), nullptr);
    EXPECT_EQ(table->Find(385)->value, 1u);
    EXPECT_EQ(table->Find(385 | 0xC000)->value, 1u);
    std::vector<std::pair<int32_t, int32_t>> points;
    ASSERT_TRUE(ReadMsdoVertices(points, &table.table));
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {300, 4}}));
    std::vector<int> kinds;
    ASSERT_TRUE(ReadMsdoSegments(kinds, &table.table));
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 0})); // the three-line element counts for nothing
    EXPECT_FALSE(HasMsdoLineProperties(&table.table));
    const Table lined(Properties({{511, 0x80000}}));
    EXPECT_TRUE(HasMsdoLineProperties(&lined.table));
    const Table empty(Properties({{459, 1}}));
    EXPECT_FALSE(ReadMsdoVertices(points, &empty.table));
    EXPECT_TRUE(points.empty());
}

TEST(MsdoRecords, HostileCountsAndLengthsAreBounded)
{
    // A table claiming 1000 entries in 12 bytes, and a complex entry whose
    // data runs past the record.
    Bytes claimed = Properties({{385, 7}, {326, 5000, Bytes(4, 0)}});
    claimed[0] = uint8_t((1000 << 4) & 0xF0);
    claimed[1] = uint8_t(1000 >> 4);
    const Table table(claimed);
    ASSERT_EQ(table->Entries().size(), 2u);
    EXPECT_EQ(table->Find(326)->complexData, nullptr);
    std::vector<int> kinds;
    EXPECT_TRUE(ReadMsdoSegments(kinds, &table.table));
    EXPECT_TRUE(kinds.empty());
    // An array whose count is larger than its data.
    const Table big(Properties({{325, 10, Array(60000, 8, Bytes(4, 0))}}));
    std::vector<std::pair<int32_t, int32_t>> points;
    EXPECT_TRUE(ReadMsdoVertices(points, &big.table));
    EXPECT_TRUE(points.empty());

    // A record whose length runs past its container ends the walk there.
    Bytes cut = Drawing({}, {Shape({ShapeRecord(1, 5)})});
    cut.resize(cut.size() - 3);
    CMSDODrawing drawing;
    drawing.Parse(cut);
    EXPECT_TRUE(drawing.group);
    EXPECT_FALSE(drawing.page);

    // Groups nested far deeper than the limit.
    Bytes nested = Rec(0xF003, 0, Shape({ShapeRecord(1, 9)}));
    for (int i = 0; i < 200; ++i)
        nested = Rec(0xF003, 0, nested);
    CMSDODrawing deep;
    deep.Parse(Cat({Rec(0xF002, 0, nested)}));
    int depth = 0;
    for (const CMSDOGroup* g = deep.page->group.get(); g && !g->children.empty(); ++depth)
        g = g->children[0]->IsGroup() ? static_cast<const CMSDOGroup*>(g->children[0].get()) : nullptr;
    EXPECT_LT(depth, kMaxMsdoDepth);
}

TEST(MsdoRecords, SerializeWritesTheShapeInItsOrder)
{
    const Bytes anchor = Anchor(10, 20, 30, 40, 0xF00E);
    const Bytes shapeRecord = ShapeRecord(1, 77);
    const Bytes props = Properties({{385, 9}, {326, 6, Array(0, 2, {})}});
    const Bytes text = Rec(0xF00C, 0, {'x'});
    // Read in another order, written in the writer's order.
    const Bytes shape = Shape({text, anchor, props, shapeRecord});
    const Bytes children = Cat({Shape({ShapeRecord(0, 1)}), shape});
    CMSDOGroup group;
    group.Parse(children.data(), uint32_t(children.size()), 0);
    ASSERT_EQ(group.children.size(), 2u);
    const CMSDOElement& element = *group.children[1];
    const size_t size = element.Serialize(nullptr, 0);
    EXPECT_EQ(size, shape.size());
    Bytes out(size);
    EXPECT_EQ(element.Serialize(out.data(), size - 1), 0u);
    ASSERT_EQ(element.Serialize(out.data(), size), size);
    EXPECT_EQ(out, Shape({shapeRecord, props, anchor, text}));
    // The property table writes itself back whole.
    const Table table(props);
    Bytes tableOut(table->Serialize(nullptr, 0));
    ASSERT_EQ(table->Serialize(tableOut.data(), tableOut.size()), props.size());
    EXPECT_EQ(tableOut, props);
    EXPECT_EQ(group.Serialize(nullptr, 0), 8 + Shape({ShapeRecord(0, 1)}).size() + shape.size());
}

TEST(MsdoRecords, FixedPointAndDefaults)
{
    EXPECT_DOUBLE_EQ(FixedToDegrees(0x005A8000), 90.5);
    EXPECT_DOUBLE_EQ(FixedToDegrees(0xFFA60000), 65446.0);
    EXPECT_EQ(FixedToOpacity(0x10000), 255);
    EXPECT_EQ(FixedToOpacity(0x8000), 127);
    EXPECT_EQ(FixedToOpacity(0x7FFFFFFF), 255);
    const struct
    {
        uint32_t id;
        uint32_t value;
    } defaults[] = {{129, 91440}, {130, 45720}, {264, 0x10000}, {385, 0xFFFFFF}, {412, 0x40000003},
                    {459, 9525},  {467, 1},     {4, 0},         {999, 0}};
    for (const auto& d : defaults)
        EXPECT_EQ(MsdoPropertyDefault(d.id), d.value) << d.id;
    CMSDOShape bare;
    EXPECT_EQ(GetMsdoPropertyValue(bare, 459), 0u);
}

} // namespace MsdoRecordsTest
