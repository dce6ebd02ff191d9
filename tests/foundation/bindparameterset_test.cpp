/*
 * Tests BindParameterSet, which walks a table of field entries and copies a structure's fields
 * into a parameter set (save) or back out of it (load). RecordFixture fills one record holding
 * many field types, saves it, loads it into a second record and compares the two; its tests share
 * the global handle table, which must be empty again after each of them. The later tests use small
 * local structures to cover limits, bit fields, text truncation, the item that changes how a save
 * works, and null arguments. A refused or missing item leaves its own field alone while the call
 * as a whole still returns TRUE, so the tests check the fields as well as the result.
 */
#include "foundation/params/bindparameterset.h"

#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>

namespace {

CQelParameterSet bindMakeSet(DWORD setId)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(setId));
    return set;
}

// A missing item gives 0xFFFF, so a type comparison fails instead of reading an unset item.
WORD typeOf(IQelParameterSet* set, DWORD id)
{
    ParameterItem item;
    return set->GetItem(id, &item) ? item.type : WORD(0xFFFF);
}

// Null becomes a visible marker, which keeps "no text" distinct from an empty string in the
// comparisons.
std::u16string text(IQelParameterSet* set, DWORD id)
{
    const WCHAR* t = ParamGetString(CQelParameterSet(set), id);
    return t ? t : u"<none>";
}

// Custom values of 16-bit handles: copies get new handle numbers.
struct HandleTable : IQelParameterValueHandler
{
    std::set<UINT_PTR> live;
    UINT_PTR next = 100;
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The object is a global that is never deleted, so reference counts are constant.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    void* CloneValue(void*) override
    {
        // The source value is ignored. Numbers start at 100 and only go up, also across tests, so
        // a copy can't be equal to the record's own handle 7 or to an earlier copy.
        live.insert(next);
        return reinterpret_cast<void*>(next++);
    }
    void ReleaseValue(void* value) override { live.erase(reinterpret_cast<UINT_PTR>(value)); }
    BOOL CompareValues(void* a, void* b) override { return a == b; }
};
HandleTable g_handles;
BOOL handlesOf(IQelParameterValueHandler** handler)
{
    *handler = &g_handles;
    return TRUE;
}

struct Inner
{
    LONG value;
};

struct BindRecord
{
    int8_t i8;
    int16_t i16;
    uint32_t u32;
    int32_t longs[3];
    uint8_t bits;
    char ansi[8];
    WCHAR wide[6];
    BSTR bstr;
    CQelStringA stringA;
    CQelStringW stringW;
    WORD custom;
    float ratio;
    Inner inner;
};

// Means "not used" in whichever column it stands: no lower limit, no upper limit, no array length
// or no field offset. The record relies on this, as its -5 and -300 pass through entries without
// limits.
constexpr LONG kNo = -1;
constexpr BYTE kW = PSF_WHOLE_FIELD;

// The float goes through a callback, as floats do.
BOOL bindRatio(void* structure, int direction, const CQelParameterSet& set, DWORD id)
{
    auto* r = static_cast<BindRecord*>(structure);
    ParameterItem item;
    if (direction == PARAM_BIND_SAVE) {
        item.type = PARAM_FLOAT;
        item.value.fltVal = r->ratio;
        return set->SetItem(id, &item);
    }
    if (!set->GetItem(id, &item) || item.type != PARAM_FLOAT) return FALSE;
    r->ratio = item.value.fltVal;
    return TRUE;
}

const ParameterSetFieldEntry kInnerTable[] = {
    {1, kNo, offsetof(Inner, value), {kNo}, PSF_INT32, kW, kW, nullptr, nullptr},
    {},
};

// The second column depends on the type: lower limit for a number, element count for an array,
// capacity for characters, set id for a nested structure. The braces hold the upper limit or the
// nested table. The two columns after the type are the first bit and the number of bits, so 4 and
// 3 select bits 4 to 6. An empty entry ends the table.
const ParameterSetFieldEntry kRecordTable[] = {
    {0x10, kNo, offsetof(BindRecord, i8), {kNo}, PSF_INT8, kW, kW, nullptr, nullptr},
    {0x11, kNo, offsetof(BindRecord, i16), {kNo}, PSF_INT16, kW, kW, nullptr, nullptr},
    {0x12, kNo, offsetof(BindRecord, u32), {kNo}, PSF_ULONG, kW, kW, nullptr, nullptr},
    {0x13, 3, offsetof(BindRecord, longs), {kNo}, PSF_LONG, kW, kW, nullptr, nullptr},
    {0x14, kNo, offsetof(BindRecord, bits), {kNo}, PSF_UINT8, 4, 3, nullptr, nullptr},
    {0x15, 8, offsetof(BindRecord, ansi), {kNo}, PSF_ANSI_CHARS, kW, kW, nullptr, nullptr},
    {0x16, 6, offsetof(BindRecord, wide), {kNo}, PSF_WIDE_CHARS, kW, kW, nullptr, nullptr},
    {0x17, kNo, offsetof(BindRecord, bstr), {kNo}, PSF_BSTR, kW, kW, nullptr, nullptr},
    {0x18, kNo, offsetof(BindRecord, stringA), {kNo}, PSF_STRINGA, kW, kW, nullptr, nullptr},
    {0x19, kNo, offsetof(BindRecord, stringW), {kNo}, PSF_STRINGW, kW, kW, nullptr, nullptr},
    {0x1A, kNo, offsetof(BindRecord, custom), {kNo}, PSF_CUSTOM, kW, kW, nullptr, handlesOf},
    {0x1B, kNo, kNo, {kNo}, PSF_CALLBACK, kW, kW, bindRatio, nullptr},
    {0x1C,
     0x3001,
     offsetof(BindRecord, inner),
     {.nestedTable = kInnerTable},
     PSF_NESTED,
     kW,
     kW,
     nullptr,
     nullptr},
    {0x1D, kNo, 0, {kNo}, 99, kW, kW, nullptr, nullptr}, // unknown types are ignored
    {},
};

// Both records start zeroed, so a loaded record that was never filled has a null BSTR and handle
// 0, which TearDown can deal with.
struct RecordFixture : ::testing::Test
{
    BindRecord saved{};
    BindRecord loaded{};
    void SetUp() override
    {
        saved.i8 = -5;
        saved.i16 = -300;
        saved.u32 = 0xFFFFFFF0u;
        saved.longs[0] = 1, saved.longs[1] = -2, saved.longs[2] = 3;
        saved.bits = 0xF5;
        std::strcpy(saved.ansi, "caf\xC3\xA9");
        // Five units are the four letters and the terminator, which fits the capacity of 6.
        std::memcpy(saved.wide, u"wide", 5 * sizeof(WCHAR));
        saved.bstr = SysAllocString(u"bstr");
        saved.stringA = "narrow";
        saved.stringW = u"string";
        saved.custom = 7;
        saved.ratio = 0.25f;
        saved.inner.value = 42;
    }
    void TearDown() override
    {
        SysFreeString(saved.bstr);
        SysFreeString(loaded.bstr);
        // Sets local to the test body are already destroyed here and have given back their copies.
        // Once the records' own handles are released too, anything still live was leaked by a save
        // or load.
        for (BindRecord* r : {&saved, &loaded})
            if (r->custom) g_handles.ReleaseValue(reinterpret_cast<void*>(static_cast<UINT_PTR>(r->custom)));
        EXPECT_TRUE(g_handles.live.empty());
    }
};

TEST_F(RecordFixture, SavesEveryFieldTypeAndLoadsItBack)
{
    CQelParameterSet set = bindMakeSet(0x3000);
    g_handles.live.insert(7); // the record's own handle
    ASSERT_TRUE(BindParameterSet(set, &saved, kRecordTable, PARAM_BIND_SAVE));

    EXPECT_EQ(typeOf(set, 0x10), PARAM_INT8);
    EXPECT_EQ(ParamGetInt(set, 0x10), -5);
    EXPECT_EQ(typeOf(set, 0x11), PARAM_INT16);
    EXPECT_EQ(ParamGetInt(set, 0x11), -300);
    EXPECT_EQ(typeOf(set, 0x12), PARAM_ULONG);
    // The item is read as a signed number, so the cast is needed to compare the upper half of the
    // unsigned range.
    EXPECT_EQ(static_cast<DWORD>(ParamGetInt(set, 0x12)), 0xFFFFFFF0u);
    IQelParameterArray* longs = set->GetArray(0x13);
    ASSERT_NE(longs, nullptr);
    ASSERT_EQ(longs->GetCount(), 3);
    ParameterItem element;
    EXPECT_TRUE(longs->GetAt(1, &element));
    EXPECT_EQ(element.type, PARAM_LONG);
    EXPECT_EQ(element.value.lVal, -2);
    EXPECT_EQ(typeOf(set, 0x14), PARAM_UINT8); // the bit field (0xF5 >> 4) & 7
    EXPECT_EQ(ParamGetInt(set, 0x14), 7);
    EXPECT_EQ(text(set, 0x15), u"caf\u00E9");
    EXPECT_EQ(text(set, 0x16), u"wide");
    EXPECT_EQ(text(set, 0x17), u"bstr");
    EXPECT_EQ(text(set, 0x18), u"narrow");
    EXPECT_EQ(text(set, 0x19), u"string");
    EXPECT_EQ(ParamGetItemHandler(set, 0x1A), &g_handles);
    EXPECT_NE(ParamGetCustom(set, 0x1A), reinterpret_cast<void*>(7)); // the handler's copy
    EXPECT_EQ(typeOf(set, 0x1B), PARAM_FLOAT);
    IQelParameterSet* inner = set->GetSubSet(0x1C);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetSetId(), 0x3001u);
    EXPECT_EQ(ParamGetInt(CQelParameterSet(inner), 1), 42);
    EXPECT_FALSE(set->HasItem(0x1D));
    // Ids 0x10 to 0x1C make 13 items; the entry of unknown type adds none and does not fail the
    // save.
    EXPECT_EQ(set->GetCount(), 13);

    // Starts with the low four bits set to show that neighbours survive: 7 goes into bits 4 to 6,
    // giving 0x70 | 0x0F = 0x7F. Bit 7 stays clear although it was set in the saved record.
    loaded.bits = 0x0F;
    ASSERT_TRUE(BindParameterSet(set, &loaded, kRecordTable, PARAM_BIND_LOAD));
    EXPECT_EQ(loaded.i8, -5);
    EXPECT_EQ(loaded.i16, -300);
    EXPECT_EQ(loaded.u32, 0xFFFFFFF0u);
    EXPECT_EQ(loaded.longs[1], -2);
    EXPECT_EQ(loaded.bits, 0x7F); // only bits 4 to 6 replaced
    EXPECT_STREQ(loaded.ansi, "caf\xC3\xA9");
    EXPECT_EQ(std::u16string(loaded.wide), u"wide");
    EXPECT_EQ(std::u16string(loaded.bstr), u"bstr");
    EXPECT_EQ(loaded.stringA, "narrow");
    EXPECT_EQ(loaded.stringW, u"string");
    EXPECT_NE(loaded.custom, 0);
    // Loading clones once more, so the record owns a handle of its own that stays valid after the
    // set is gone.
    EXPECT_NE(loaded.custom, 7);
    EXPECT_EQ(loaded.ratio, 0.25f);
    EXPECT_EQ(loaded.inner.value, 42);

    // Loading again releases the field's previous handle and frees its BSTR.
    const WORD previous = loaded.custom;
    ASSERT_TRUE(BindParameterSet(set, &loaded, kRecordTable, PARAM_BIND_LOAD));
    EXPECT_EQ(g_handles.live.count(previous), 0u);
}

TEST_F(RecordFixture, LoadSkipsMissingItemsAndKeepsFieldsOfFailedEntries)
{
    CQelParameterSet set = bindMakeSet(0x3000);
    ParamSetInt(set, 0x10, 9, PARAM_INT8);
    ParamSetInt(set, 0x1A, 3, PARAM_INT32); // not a custom item: no handler
    // This copies the BSTR pointer and the handle number, not what they refer to. Both are
    // replaced below before TearDown, which would otherwise free the same string twice.
    loaded = saved;
    loaded.bstr = SysAllocString(u"keep");
    loaded.custom = 0;
    // The custom entry can't be loaded from an integer item, yet the call succeeds and the other
    // entries are still handled.
    ASSERT_TRUE(BindParameterSet(set, &loaded, kRecordTable, PARAM_BIND_LOAD));
    EXPECT_EQ(loaded.i8, 9);
    EXPECT_EQ(loaded.i16, -300);
    EXPECT_EQ(loaded.longs[2], 3);
    EXPECT_EQ(std::u16string(loaded.bstr), u"keep");
    EXPECT_EQ(loaded.custom, 0);
    EXPECT_EQ(loaded.inner.value, 42);

    // An item of another type gives an empty text; an integer array without
    // enough elements gives zeros.
    ParamSetInt(set, 0x16, 1, PARAM_INT32);
    CQelParameterArrayPtr array;
    EXPECT_TRUE(ParamCreateArray(set, 0x13, 1, array));
    EXPECT_TRUE(ParamArraySetInt(array, 0, 11, PARAM_INT8));
    ASSERT_TRUE(BindParameterSet(set, &loaded, kRecordTable, PARAM_BIND_LOAD));
    EXPECT_EQ(loaded.wide[0], 0);
    // The fields held 1, -2 and 3 before, so the zeros were written by the load. The 8-bit element
    // is widened to the field's LONG.
    EXPECT_EQ(loaded.longs[0], 11);
    EXPECT_EQ(loaded.longs[1], 0);
    EXPECT_EQ(loaded.longs[2], 0);
}

// Limits are inclusive: 100 passes an upper limit of 100 and -10 a lower limit of -10, while 200
// and -11 are refused. For the unsigned field with limits 10 to 20, -1 must not slip through as a
// large number.
TEST(BindParameterSet, RangeChecks)
{
    struct R
    {
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
    };
    const ParameterSetFieldEntry table[] = {
        {1, kNo, offsetof(R, u16), {100}, PSF_UINT16, kW, kW, nullptr, nullptr},
        {2, -10, offsetof(R, i32), {10}, PSF_INT32, kW, kW, nullptr, nullptr},
        {3, 10, offsetof(R, u32), {20}, PSF_UINT32, kW, kW, nullptr, nullptr},
        {},
    };
    struct Case
    {
        DWORD id;
        LONG value;
        bool stored;
    } cases[] = {
        {1, 200, false}, {1, 50, true},  {1, 100, true}, {2, -11, false}, {2, -10, true},
        {2, 11, false},  {3, -1, false}, {3, 9, false},  {3, 15, true},
    };
    for (const Case& c : cases) {
        // Each field starts at 1, a value no accepted case uses, so reading 1 afterwards means the
        // item was refused and the field kept.
        R r{1, 1, 1};
        CQelParameterSet set = bindMakeSet(1);
        ParamSetInt(set, c.id, c.value, PARAM_INT32);
        ASSERT_TRUE(BindParameterSet(set, &r, table, PARAM_BIND_LOAD));
        const LONG got = c.id == 1 ? r.u16 : c.id == 2 ? r.i32 : static_cast<LONG>(r.u32);
        EXPECT_EQ(got, c.stored ? c.value : 1) << "item " << c.id << " value " << c.value;
    }
}

TEST(BindParameterSet, BitFields)
{
    struct R
    {
        int8_t s;
        uint8_t u;
        uint16_t wide;
    };
    const ParameterSetFieldEntry table[] = {
        {1, kNo, offsetof(R, s), {kNo}, PSF_INT8, 2, 4, nullptr, nullptr},
        {2, kNo, offsetof(R, u), {kNo}, PSF_UINT8, 6, 4, nullptr, nullptr}, // past the field: refused
        {3, kNo, offsetof(R, wide), {kNo}, PSF_UINT16, 0, 12, nullptr, nullptr},
        {},
    };
    R r{0x3C, 0xFF, 0xABCD}; // bits 2 to 5 of s: 1111
    CQelParameterSet set = bindMakeSet(1);
    ASSERT_TRUE(BindParameterSet(set, &r, table, PARAM_BIND_SAVE));
    // The four bits 1111 are sign-extended because the field type is signed; the unsigned 12-bit
    // field below gives 0xBCD with no sign.
    EXPECT_EQ(ParamGetInt(set, 1), -1);
    EXPECT_EQ(typeOf(set, 1), PARAM_INT8);
    // First bit 6 plus 4 bits would reach bit 9 of an 8-bit field, so no item is made.
    EXPECT_FALSE(set->HasItem(2));
    EXPECT_EQ(ParamGetInt(set, 3), 0xBCD);
    EXPECT_EQ(typeOf(set, 3), PARAM_UINT16);

    // 2 is 0010 in four bits; shifted to bit 2 it replaces the old 1111 and turns 0x3C into 0x08.
    // 0x1123 is cut to its low 12 bits, 0x123, and the field's top digit A stays, giving 0xA123.
    ParamSetInt(set, 1, 2, PARAM_INT8);
    ParamSetInt(set, 3, 0x1123, PARAM_UINT16);
    ASSERT_TRUE(BindParameterSet(set, &r, table, PARAM_BIND_LOAD));
    EXPECT_EQ(static_cast<uint8_t>(r.s), 0x08);
    EXPECT_EQ(r.wide, 0xA123);
}

TEST(BindParameterSet, CharacterArraysAreTruncatedNeverOverflowed)
{
    // Each guard directly follows its array, so writing even one unit past the capacity changes
    // it.
    struct R
    {
        char ansi[4];
        char guard1;
        WCHAR wide[4];
        WCHAR guard2;
    };
    const ParameterSetFieldEntry table[] = {
        {1, 4, offsetof(R, ansi), {kNo}, PSF_ANSI_CHARS, kW, kW, nullptr, nullptr},
        {2, 4, offsetof(R, wide), {kNo}, PSF_WIDE_CHARS, kW, kW, nullptr, nullptr},
        {3, 0, offsetof(R, ansi), {kNo}, PSF_ANSI_CHARS, kW, kW, nullptr, nullptr}, // no capacity
        {},
    };
    // A capacity of 4 leaves room for 3 units and a terminator. The accented letter takes two
    // bytes in UTF-8: after "a" it fits exactly, after "ab" it would need a fourth byte and is
    // dropped whole. The emoji is a surrogate pair, so "ab" plus the pair is 4 units and the pair
    // is dropped rather than split.
    struct Case
    {
        std::u16string ansiItem, wideItem;
        std::string ansi;
        std::u16string wide;
    } cases[] = {
        {u"abcdef", u"abcdef", "abc", u"abc"},
        {u"a\u00E9", u"ab\U0001F600", "a\xC3\xA9", u"ab"}, // whole characters only
        {u"ab\u00E9", u"", "ab", u""},
    };
    for (const Case& c : cases) {
        R r{};
        r.guard1 = 'G';
        r.guard2 = u'G';
        CQelParameterSet set = bindMakeSet(1);
        ParamSetString(set, 1, c.ansiItem.c_str());
        ParamSetString(set, 2, c.wideItem.c_str());
        ASSERT_TRUE(BindParameterSet(set, &r, table, PARAM_BIND_LOAD));
        EXPECT_EQ(std::string(r.ansi), c.ansi);
        EXPECT_EQ(std::u16string(r.wide), c.wide);
        EXPECT_EQ(r.guard1, 'G');
        EXPECT_EQ(r.guard2, u'G');
    }

    // Saving a field that fills its capacity without a terminator.
    R full;
    std::memcpy(full.ansi, "wxyz", 4);
    full.guard1 = 'G';
    std::memcpy(full.wide, u"WXYZ", 8);
    full.guard2 = u'G';
    CQelParameterSet set = bindMakeSet(1);
    ASSERT_TRUE(BindParameterSet(set, &full, table, PARAM_BIND_SAVE));
    EXPECT_EQ(text(set, 1), u"wxyz");
    EXPECT_EQ(text(set, 2), u"WXYZ");
    // The third entry covers the same filled bytes as the first, but with capacity 0 it saves no
    // item at all.
    EXPECT_FALSE(set->HasItem(3));
}

TEST(BindParameterSet, SaveModeItemAndArguments)
{
    struct R
    {
        Inner a;
        Inner b;
        LONG plain;
    } r{{1}, {2}, 3};
    const ParameterSetFieldEntry table[] = {
        {10, 0x20, offsetof(R, a), {.nestedTable = kInnerTable}, PSF_NESTED, kW, kW, nullptr, nullptr},
        {11, 0x21, offsetof(R, b), {.nestedTable = kInnerTable}, PSF_NESTED, kW, kW, nullptr, nullptr},
        {12, kNo, offsetof(R, plain), {kNo}, PSF_INT32, kW, kW, nullptr, nullptr},
        {},
    };
    // Item 5 in the set steers the save. With 1 or 2 a missing sub set is not created, while one
    // already present is still filled; 2 also leaves out the plain field. Without item 5, as in
    // the round-trip test, the sub set is created.
    for (LONG mode : {2, 1}) {
        CQelParameterSet set = bindMakeSet(1);
        ParamSetInt(set, 5, mode, PARAM_INT32);
        // Made with an id other than the table's 0x21, so that a replaced sub set would be
        // noticed.
        set->CreateSubSet(11, 0x99);
        ASSERT_TRUE(BindParameterSet(set, &r, table, PARAM_BIND_SAVE));
        EXPECT_FALSE(set->HasItem(10)) << mode;
        EXPECT_EQ(ParamGetInt(CQelParameterSet(set->GetSubSet(11)), 1), 2) << mode;
        EXPECT_EQ(set->GetSubSet(11)->GetSetId(), 0x99u) << mode; // the present set is used as it is
        EXPECT_EQ(set->HasItem(12), mode != 2) << mode;
    }

    CQelParameterSet set = bindMakeSet(1);
    // A table holding nothing but the end entry is valid: the call succeeds and adds no items,
    // unlike a null table, structure or set, which gives FALSE.
    const ParameterSetFieldEntry empty[] = {{}};
    EXPECT_TRUE(BindParameterSet(set, &r, empty, PARAM_BIND_SAVE));
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_FALSE(BindParameterSet(set, nullptr, table, PARAM_BIND_SAVE));
    EXPECT_FALSE(BindParameterSet(set, &r, nullptr, PARAM_BIND_SAVE));
    EXPECT_FALSE(BindParameterSet(CQelParameterSet(), &r, table, PARAM_BIND_SAVE));
}

} // namespace
