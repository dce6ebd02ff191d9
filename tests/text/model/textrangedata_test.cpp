#include "text/model/texthyperlink.h"
#include "text/model/textmetastring.h"
#include "text/model/textrangedata.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CZorTextHyperLink> Link(WORD start, WORD end)
{
    return std::make_unique<CZorTextHyperLink>(start, end);
}

std::unique_ptr<CZorTextWrongSpell> Spell(WORD start, WORD end, LONG value = 0)
{
    auto mark = std::make_unique<CZorTextWrongSpell>();
    mark->SetStart(start);
    mark->SetEnd(end);
    mark->SetMarkValue(value);
    return mark;
}

// (start, end) of each element in list order.
std::vector<std::pair<int, int>> Ranges(const CZorTextRangeDatas& list)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list.GetAt(i)->GetStart(), list.GetAt(i)->GetEnd());
    return out;
}

TEST(TextRangeData, LookupsUseTheSmallerToTheLargerBound)
{
    CZorTextRangeDatas list;
    list.Append(Spell(0, 5));
    list.Append(Link(8, 3));
    EXPECT_EQ(list.FindAt(5), list.GetAt(1));
    EXPECT_EQ(list.FindOfTypeAt(4, ZorRangeHyperlink), list.GetAt(1));
    EXPECT_EQ(list.FindOfTypeAt(9, ZorRangeHyperlink), nullptr);
    EXPECT_EQ(list.GetAt(2), nullptr);
}

TEST(TextRangeData, AddingMakesRoomAmongItsOwnType)
{
    CZorTextRangeDatas list;
    list.Add(Link(0, 10));
    auto field = std::make_unique<CZorTextMetaString>(2, 6, nullptr);
    list.Append(std::move(field));
    list.Add(Link(2, 6));
    EXPECT_EQ(Ranges(list), (std::vector<std::pair<int, int>>{{0, 2}, {2, 6}, {6, 10}, {2, 6}}));
    EXPECT_EQ(list.GetAt(1)->GetType(), ZorRangeMetaString); // untouched

    // A spelling mark over exactly an existing one replaces it.
    CZorTextRangeDatas marks;
    marks.Add(Spell(3, 7, 1));
    marks.Add(Spell(3, 7, 2));
    ASSERT_EQ(marks.GetCount(), 1);
    EXPECT_EQ(marks.GetAt(0)->GetValue(), 2);
}

TEST(TextRangeData, InsertionsMoveOrGrowRanges)
{
    CZorTextWrongSpell moved, grown;
    moved.SetStart(4);
    moved.SetEnd(8);
    grown = moved;
    moved.ShiftPosition(4, 2);
    EXPECT_EQ(moved.GetStart(), 6);
    EXPECT_EQ(moved.GetEnd(), 10);
    EXPECT_EQ(AdjustRangeForEdit(grown, 4, 2), 1);
    EXPECT_EQ(grown.GetStart(), 4);
    EXPECT_EQ(grown.GetEnd(), 10);
    // Positions stay 16-bit without wrapping.
    CZorTextWrongSpell late;
    late.SetStart(0xFFF0);
    late.SetEnd(0xFFFA);
    late.ShiftPosition(0, 100);
    EXPECT_EQ(late.GetStart(), 0xFFFF);
    late.ShiftPosition(0, -0x20000);
    EXPECT_EQ(late.GetStart(), 0);
    EXPECT_EQ(late.GetEnd(), 0);
}

TEST(TextRangeData, DeletionsRemoveCoveredRangesOnlyWhenAsked)
{
    CZorTextRangeDatas keep;
    keep.Append(Spell(4, 6));
    keep.Append(Spell(10, 12));
    keep.ShiftRanges(4, -2, false); // the two characters of [4, 6) deleted
    EXPECT_EQ(Ranges(keep), (std::vector<std::pair<int, int>>{{4, 6}, {8, 10}}));
    CZorTextRangeDatas drop;
    drop.Append(Spell(4, 6));
    drop.ShiftRanges(4, -2, true);
    EXPECT_EQ(drop.GetCount(), 0);
    CZorTextRangeDatas covered;
    covered.Append(Link(2, 4));
    covered.Append(Link(2, 9));
    covered.RemoveCovered(2, 3);
    EXPECT_EQ(Ranges(covered), (std::vector<std::pair<int, int>>{{2, 9}}));
}

TEST(TextRangeData, SaveAndLoadEveryKind)
{
    CZorTextRangeDatas list;
    list.Append(Spell(1, 3, 9));
    auto record = FieldRecord::Create(nullptr, ZorFieldSlideNumber);
    auto field = std::make_unique<CZorTextMetaString>(4, 5, std::move(record));
    field->SetText(CQelStringW(u"7"));
    field->SetValue(3);
    list.Append(std::move(field));
    auto link = Link(6, 9);
    CQelParameterSet target;
    target.Attach(CreateParameterSet(0x3081));
    ParamSetInt(target, ZorTextLinkRecordKey::ActionKind, 7, PARAM_LONG);
    ParamSetString(target, ZorTextLinkRecordKey::Tooltip, u"tip");
    link->SetRecord(ReadTextLinkRecord(target));
    list.Append(std::move(link));

    CQelParameterSet set;
    ASSERT_EQ(list.Save(set), 1);
    // An element of an unknown type is skipped on load.
    IQelParameterArray* array = set->GetArray(ZorRangeDatasKey::Elements);
    CQelParameterSet strange;
    strange.Attach(CreateParameterSet(ZorTextClass::RangeData));
    ParamSetInt(strange, ZorRangeKey::Type, 7, PARAM_LONG);
    EXPECT_TRUE(array->SetSubSetAt(3, strange.Detach()));

    CZorTextRangeDatas loaded;
    ASSERT_EQ(loaded.Load(set), 1);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetAt(0)->GetValue(), 9);
    const auto* meta = dynamic_cast<const CZorTextMetaString*>(loaded.GetAt(1));
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->GetText().IsEqual(u"7"));
    EXPECT_EQ(meta->GetFieldRecord(), nullptr); // the record is not saved
    const auto* hyperlink = dynamic_cast<const CZorTextHyperLink*>(loaded.GetAt(2));
    ASSERT_NE(hyperlink, nullptr);
    EXPECT_TRUE(hyperlink->IsEqual(*list.GetAt(2)));
    EXPECT_FALSE(hyperlink->IsEqual(*list.GetAt(0)));

    // Copies clone their elements.
    const CZorTextRangeDatas copy(list);
    EXPECT_TRUE(copy == list);
    EXPECT_NE(copy.GetAt(1), list.GetAt(1));
}

TEST(TextRangeData, FieldNamesAndRecords)
{
    EXPECT_EQ(std::u16string(MetaStringFieldName(0)), u"datetimeFigureOut");
    EXPECT_EQ(std::u16string(MetaStringFieldName(14)), u"slidenum");
    EXPECT_EQ(MetaStringFieldName(15), nullptr);
    EXPECT_EQ(MetaStringFieldIndex(u"datetime13"), 13);
    EXPECT_EQ(MetaStringFieldIndex(u"nothing"), -1);
    EXPECT_EQ(FieldRecord::Create(nullptr, 99), nullptr);
    // Distinct but equal records compare equal; a record never equals none.
    const CZorTextMetaString a(1, 2, FieldRecord::Create(nullptr, 3));
    const CZorTextMetaString b(1, 2, FieldRecord::Create(nullptr, 3));
    const CZorTextMetaString none(1, 2, nullptr);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(none));
}

} // namespace
