/*
 * Tests the list that keeps hyperlinks, fields and spelling marks as 16-bit character ranges over
 * a text. The list owns its elements, keeps them ordered by their smaller bound and may hold
 * overlapping ranges, though Add first cuts away what the new range covers among its own type.
 * Small cases fix the rules for lookup, adding, shifting, deleting and saving. A randomised test
 * then applies the same operations to the list and to a plain vector, comparing the ranges after
 * each step and the lookups at the end of each seed. The last test covers the field name table and
 * the comparison of field records.
 */
#include "text/model/texthyperlink.h"
#include "text/model/textmetastring.h"
#include "text/model/textrangedata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace {

// The bounds are passed on as given, so a start behind the end makes a backward range.
std::unique_ptr<CZorTextHyperLink> Link(WORD start, WORD end)
{
    return std::make_unique<CZorTextHyperLink>(start, end);
}

// The value is what GetValue returns, which lets a test tell apart two marks over the same range.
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
    // A backward link from 8 to 3 covers positions 3 to 7. Position 5 is therefore in the link but
    // not in the mark from 0 to 5, whose end is exclusive. At 4 both apply, and the type decides.
    list.Append(Link(8, 3));
    EXPECT_EQ(list.FindAt(5), list.GetAt(1));
    EXPECT_EQ(list.FindOfTypeAt(4, ZorRangeHyperlink), list.GetAt(1));
    EXPECT_EQ(list.FindOfTypeAt(9, ZorRangeHyperlink), nullptr);
    // An index equal to the count gives null.
    EXPECT_EQ(list.GetAt(2), nullptr);
}

TEST(TextRangeData, AddingMakesRoomAmongItsOwnType)
{
    CZorTextRangeDatas list;
    list.Add(Link(0, 10));
    // The field goes in with Append, which cuts nothing, so the link stays whole until the next
    // Add.
    auto field = std::make_unique<CZorTextMetaString>(2, 6, nullptr);
    list.Append(std::move(field));
    // Adding the link from 2 to 6 splits the one from 0 to 10 into 0 to 2 and 6 to 10. The field
    // has the same bounds but another type, so it remains, and it precedes the new link because it
    // came first.
    list.Add(Link(2, 6));
    // In order of their starts, those of one start in the order they came.
    EXPECT_EQ(Ranges(list), (std::vector<std::pair<int, int>>{{0, 2}, {2, 6}, {2, 6}, {6, 10}}));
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
    // The two calls differ for an insertion exactly at the start: ShiftPosition moves both bounds,
    // 4 to 8 becoming 6 to 10, while AdjustRangeForEdit keeps the start and takes the new
    // characters in, giving 4 to 10.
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
    // 0xFFF0 + 100 would pass 0xFFFF and wrap to a small position, so it stops at 0xFFFF. The
    // shift back by more than the 16-bit range stops at 0.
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
    // Without removal a fully deleted range keeps its old bounds, while the one behind it moves
    // from 10 to 8.
    EXPECT_EQ(Ranges(keep), (std::vector<std::pair<int, int>>{{4, 6}, {8, 10}}));
    CZorTextRangeDatas drop;
    drop.Append(Spell(4, 6));
    drop.ShiftRanges(4, -2, true);
    EXPECT_EQ(drop.GetCount(), 0);
    CZorTextRangeDatas covered;
    covered.Append(Link(2, 4));
    covered.Append(Link(2, 9));
    // The arguments are a position and a length, so this covers 2 to 5. The link ending at 4 lies
    // within it; the one ending at 9 reaches beyond and stays whole.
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
    // Index 3 follows the three saved elements. The count of 3 after loading shows that the
    // strange one was passed over without failing the load.
    EXPECT_TRUE(array->SetSubSetAt(3, strange.Detach()));

    CZorTextRangeDatas loaded;
    ASSERT_EQ(loaded.Load(set), 1);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.GetAt(0)->GetValue(), 9);
    // The casts check that loading picks the concrete class from the saved type, not just that the
    // bounds came back.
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
    // Equal contents at different addresses: the copy needs its own elements because each list
    // owns what it holds.
    EXPECT_NE(copy.GetAt(1), list.GetAt(1));
}

// The list searched and shifted by position against a plain list that
// walks every element for every step (the rules each step keeps): random
// additions, insertions, deletions and cuts of links, fields and spelling
// marks, short and long (some longer than the searches look back for, which
// are kept aside), forward and backward, hold the same ranges in order of
// their smaller bound and find the same kinds at every position, the first
// in that order for any kind.
TEST(TextRangeData, SearchesAndShiftsAgreeWithAWalkOfEveryElement)
{
    // The reference model of one element. It uses int bounds, so sums are formed without wrapping
    // and clamped afterwards.
    struct Plain
    {
        int type, start, end;
    };
    const auto clamp = [](int v) { return std::clamp(v, 0, 0xFFFF); };
    // Half-open from the smaller to the larger bound, so backward ranges work and an empty one
    // holds no position.
    const auto holds = [](const Plain& p, int at) {
        return std::min(p.start, p.end) <= at && at < std::max(p.start, p.end);
    };
    // Cuts s to e out of the elements of one type, as Add and ClearRange are expected to do. Other
    // types pass through unchanged.
    const auto clear = [&](std::vector<Plain>& list, int s, int e, int type) {
        std::vector<Plain> out, pieces;
        for (Plain p : list) {
            if (p.type != type) {
                out.push_back(p);
                continue;
            }
            const int a = p.start, b = p.end;
            if ((a == s && b == e) || (a >= s && b <= e)) continue;
            // The range reaches around the cut: 0 to 10 cut by 2 to 6 leaves 0 to 2 here and 6 to
            // 10 as a new piece. With equal starts the front part becomes empty and is dropped
            // below, unless it is a field. An empty cut inside a range still splits it in two.
            if ((a < s && b >= e) || (a == s && b > e)) {
                pieces.push_back({type, clamp(e), b});
                p.end = clamp(s);
            } else if (a < s && s <= b && b < e) {
                // Overlap at the cut's start: 0 to 4 cut by 2 to 6 leaves 0 to 2.
                p.end = clamp(s);
            } else if (s < a && a < e && b > e) {
                // Overlap at the cut's end: 4 to 9 cut by 2 to 6 leaves 6 to 9.
                p.start = clamp(e);
            }
            out.push_back(p);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
        // This sweep drops empty and backward ranges of the type, including those the cut did not
        // touch. Fields are exempt and may stay empty.
        if (type != ZorRangeMetaString)
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [&](const Plain& p) { return p.type == type && p.start >= p.end; }),
                      out.end());
        list = out;
    };
    const auto make = [](int type, int start, int end) -> std::unique_ptr<IZorTextRangeData> {
        if (type == ZorRangeHyperlink) return Link(WORD(start), WORD(end));
        if (type == ZorRangeMetaString)
            return std::make_unique<CZorTextMetaString>(WORD(start), WORD(end), nullptr);
        return Spell(WORD(start), WORD(end));
    };
    // The model keeps its elements in order of arrival, so both sides are sorted before comparing.
    // The list's own order is checked separately.
    const auto sorted = [](std::vector<Plain> list) {
        std::vector<std::tuple<int, int, int>> out;
        for (const Plain& p : list)
            out.emplace_back(p.type, p.start, p.end);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto rangesOf = [](const CZorTextRangeDatas& list) {
        std::vector<std::tuple<int, int, int>> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.emplace_back(list.GetAt(i)->GetType(), list.GetAt(i)->GetStart(), list.GetAt(i)->GetEnd());
        std::sort(out.begin(), out.end());
        return out;
    };
    const int types[] = {ZorRangeHyperlink, ZorRangeMetaString, ZorRangeSpelling};
    for (int seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The standard fixes this generator's output for a given seed, and the plain remainder in
        // pick avoids library-dependent distributions, so a failing seed repeats.
        std::mt19937 generator{unsigned(seed)};
        const auto pick = [&](int n) { return int(generator() % unsigned(n)); };
        CZorTextRangeDatas list;
        std::vector<Plain> plain;
        for (int step = 0; step < 120; ++step) {
            const int type = types[pick(3)];
            const int at = pick(1000);
            // One length in ten is 200 to 799; of the rest, one in eight is 0 to 149 and the
            // others 0 to 5, so empty ranges occur as well.
            const int length = pick(10) == 0 ? 200 + pick(600) : pick(8) == 0 ? pick(150) : pick(6);
            switch (pick(7)) {
            case 0:
            case 1: { // added, making room (now and then backward)
                const bool backward = pick(10) == 0;
                const int s = backward ? at + length : at, e = backward ? at : at + length;
                // Room is made before the new range goes in, otherwise the cut would remove the
                // new range itself.
                clear(plain, s, e, type);
                plain.push_back({type, s, e});
                list.Add(make(type, s, e));
                break;
            }
            case 2: // appended as read
                // Appending cuts nothing, which is how overlapping ranges of one type get into
                // both lists.
                plain.push_back({type, at, at + length});
                list.Append(make(type, at, at + length));
                break;
            case 3: { // characters inserted or removed
                // One time in three the count is 0 to -4, otherwise 1 to 5.
                const int count = pick(3) == 0 ? -pick(5) : pick(5) + 1;
                const bool grow = pick(2) == 0;
                for (Plain& p : plain) {
                    // With grow set, a range starting exactly at the position keeps its start and
                    // changes only its end; without it, such a range moves as a whole.
                    if (grow && p.start == at) {
                        p.end = clamp(p.end + count);
                    } else if (p.start >= at) {
                        p.start = clamp(p.start + count);
                        p.end = clamp(p.end + count);
                    } else if (at < p.end) {
                        // The position lies inside, so only the end changes, and never to before
                        // the start: 8 to 11 with 4 removed at 10 would end at 7 and is held at 8.
                        p.end = clamp(std::max(p.end + count, p.start));
                    }
                }
                list.ShiftAll(at, count, nullptr, grow);
                break;
            }
            case 4: { // an edit of d characters
                // The delta is never zero: -4 to -1 or 1 to 4.
                const int delta = pick(2) == 0 ? -pick(4) - 1 : pick(4) + 1;
                const bool drop = pick(2) == 0;
                std::vector<Plain> out;
                for (Plain p : plain) {
                    CZorTextWrongSpell probe;
                    probe.SetStart(WORD(p.start));
                    probe.SetEnd(WORD(p.end));
                    // The model calls the same function for each element, so this step tests which
                    // elements the list visits rather than the rule itself. A result of 0 means
                    // the range is covered, and it is then dropped or left unchanged.
                    if (AdjustRangeForEdit(probe, at, delta)) {
                        p.start = probe.GetStart();
                        p.end = probe.GetEnd();
                    } else if (drop) {
                        continue;
                    }
                    out.push_back(p);
                }
                plain = out;
                list.ShiftRanges(at, delta, drop);
                break;
            }
            case 5: // a cut of one type
                clear(plain, at, at + length, type);
                list.ClearRange(at, at + length, type);
                break;
            default: // covered ranges removed
                plain.erase(std::remove_if(plain.begin(), plain.end(),
                                           [&, at = at, length = length](const Plain& p) {
                                               // The raw bounds are compared, not the smaller and
                                               // larger one, so a backward range can count as
                                               // covered although it reaches outside.
                                               return p.start >= at && p.end <= at + length;
                                           }),
                            plain.end());
                list.RemoveCovered(at, length);
                break;
            }
            // Comparing after each step, with an assertion that ends the test, reports the step
            // where the two first part.
            ASSERT_EQ(rangesOf(list), sorted(plain)) << "step " << step;
            for (int i = 1; i < list.GetCount(); ++i)
                ASSERT_LE(std::min(list.GetAt(i - 1)->GetStart(), list.GetAt(i - 1)->GetEnd()),
                          std::min(list.GetAt(i)->GetStart(), list.GetAt(i)->GetEnd()))
                    << "step " << step;
        }
        // Ranges are created with ends up to 1798, so these positions also probe the space behind
        // them unless later shifts push them on.
        for (int position = 0; position < 2000; ++position) {
            const IZorTextRangeData* first = nullptr;
            for (int i = 0; i < list.GetCount() && !first; ++i)
                if (holds({0, list.GetAt(i)->GetStart(), list.GetAt(i)->GetEnd()}, position))
                    first = list.GetAt(i);
            // The walk takes the first hit in list order, whose sorting was checked after each
            // step, and FindAt must return that very element.
            ASSERT_EQ(list.FindAt(position), first) << "at " << position;
            for (int type : types) {
                // For a single type only the existence of a hit is compared with the model; any
                // element of the type that covers the position is accepted.
                const bool any = std::any_of(plain.begin(), plain.end(), [&](const Plain& p) {
                    return p.type == type && holds(p, position);
                });
                const IZorTextRangeData* found = list.FindOfTypeAt(position, type);
                ASSERT_EQ(found != nullptr, any) << "type " << type << " at " << position;
                if (found) {
                    EXPECT_TRUE(holds({type, found->GetStart(), found->GetEnd()}, position));
                }
            }
        }
    }
}

TEST(TextRangeData, FieldNamesAndRecords)
{
    EXPECT_EQ(std::u16string(MetaStringFieldName(0)), u"datetimeFigureOut");
    EXPECT_EQ(std::u16string(MetaStringFieldName(14)), u"slidenum");
    // 14 is the last index with a name, so 15 gives null, and an unknown name gives -1 in the
    // other direction.
    EXPECT_EQ(MetaStringFieldName(15), nullptr);
    EXPECT_EQ(MetaStringFieldIndex(u"datetime13"), 13);
    EXPECT_EQ(MetaStringFieldIndex(u"nothing"), -1);
    // A field type outside the known ones yields no record, so callers must expect null.
    EXPECT_EQ(FieldRecord::Create(nullptr, 99), nullptr);
    // Distinct but equal records compare equal; a record never equals none.
    const CZorTextMetaString a(1, 2, FieldRecord::Create(nullptr, 3));
    const CZorTextMetaString b(1, 2, FieldRecord::Create(nullptr, 3));
    const CZorTextMetaString none(1, 2, nullptr);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(none));
}

} // namespace
