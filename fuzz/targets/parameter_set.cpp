// Parameter sets built from the input (items of every kind, nested sets and
// arrays) loaded into a structure through a field table of every field type,
// saved and loaded again, then compared, merged and cut down with the set
// operations. A structure saved and loaded again keeps its values.
#include "../fuzzinput.h"

#include "foundation/params/bindparameterset.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"

#include <cstddef>
#include <cstring>

namespace {

// Loaded through kInnerTable when the item with id 17 is a set. The name has room for three
// characters and the terminating zero that the target checks for.
struct Inner
{
    LONG value;
    WCHAR name[4];
};

// Each member is bound by one entry of kTable, in the same order, ids 1 to 17. A new member needs
// an entry there and a place in the comparison after the second load.
struct Record
{
    int8_t i8;
    int16_t i16;
    int32_t i32;
    LONG l;
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    ULONG ul;
    int32_t list[3];
    uint8_t bits;
    uint16_t ranged;
    char ansi[6];
    WCHAR wide[5];
    BSTR bstr;
    CQelStringA stringA;
    CQelStringW stringW;
    Inner inner;
};

// Fills the count, minimum and maximum slots of entries that use none.
constexpr LONG kNo = -1;
constexpr BYTE kW = PSF_WHOLE_FIELD;
constexpr DWORD kInnerSet = 0x3001;

const ParameterSetFieldEntry kInnerTable[] = {
    {1, kNo, offsetof(Inner, value), {kNo}, PSF_INT32, kW, kW, nullptr, nullptr},
    {2, 4, offsetof(Inner, name), {kNo}, PSF_WIDE_CHARS, kW, kW, nullptr, nullptr},
    {},
};

// The second column depends on the entry: an element count for ids 9, 12 and 13, the lower bound
// 10 (upper bound 1000) for id 11, the nested set's id for id 17. Entry 10 covers three bits from
// bit 2 up. No entry count is passed to BindParameterSet, so the empty last entry has to stay.
const ParameterSetFieldEntry kTable[] = {
    {1, kNo, offsetof(Record, i8), {kNo}, PSF_INT8, kW, kW, nullptr, nullptr},
    {2, kNo, offsetof(Record, i16), {kNo}, PSF_INT16, kW, kW, nullptr, nullptr},
    {3, kNo, offsetof(Record, i32), {kNo}, PSF_INT32, kW, kW, nullptr, nullptr},
    {4, kNo, offsetof(Record, l), {kNo}, PSF_LONG, kW, kW, nullptr, nullptr},
    {5, kNo, offsetof(Record, u8), {kNo}, PSF_UINT8, kW, kW, nullptr, nullptr},
    {6, kNo, offsetof(Record, u16), {kNo}, PSF_UINT16, kW, kW, nullptr, nullptr},
    {7, kNo, offsetof(Record, u32), {kNo}, PSF_UINT32, kW, kW, nullptr, nullptr},
    {8, kNo, offsetof(Record, ul), {kNo}, PSF_ULONG, kW, kW, nullptr, nullptr},
    {9, 3, offsetof(Record, list), {kNo}, PSF_INT32, kW, kW, nullptr, nullptr},
    {10, kNo, offsetof(Record, bits), {kNo}, PSF_UINT8, 2, 3, nullptr, nullptr},
    {11, 10, offsetof(Record, ranged), {1000}, PSF_UINT16, kW, kW, nullptr, nullptr},
    {12, 6, offsetof(Record, ansi), {kNo}, PSF_ANSI_CHARS, kW, kW, nullptr, nullptr},
    {13, 5, offsetof(Record, wide), {kNo}, PSF_WIDE_CHARS, kW, kW, nullptr, nullptr},
    {14, kNo, offsetof(Record, bstr), {kNo}, PSF_BSTR, kW, kW, nullptr, nullptr},
    {15, kNo, offsetof(Record, stringA), {kNo}, PSF_STRINGA, kW, kW, nullptr, nullptr},
    {16, kNo, offsetof(Record, stringW), {kNo}, PSF_STRINGW, kW, kW, nullptr, nullptr},
    {17,
     LONG(kInnerSet),
     offsetof(Record, inner),
     {.nestedTable = kInnerTable},
     PSF_NESTED,
     kW,
     kW,
     nullptr,
     nullptr},
    {},
};

// Items from the input: ids 1 to 18, so that most meet a field of the table.
void Fill(QelFuzz::Input& in, IQelParameterSet* set, int depth)
{
    for (int n = 0; n < 24 && !in.Empty(); ++n) {
        const uint8_t op = in.Byte();
        // The low three bits of op choose the action, the high five the id. For example 0x8A gives
        // action 2, a string, and 17 % 18 + 1 = 18, an id without a field.
        const DWORD id = 1 + (op >> 3) % 18;
        CQelParameterSet holder(set);
        switch (op & 7) {
        case 0:
        case 1:
            ParamSetInt(holder, id, LONG(in.U32()), WORD(PARAM_INT8 + in.Byte() % 8));
            break;
        case 2:
            ParamSetString(holder, id, QelFuzz::Input::Widen(in.Text(24)).c_str());
            break;
        case 3: {
            ParameterItem item;
            item.type = in.Byte() & 1 ? PARAM_FLOAT : PARAM_EMPTY;
            item.value.fltVal = in.Float();
            (void)set->SetItem(id, &item);
            break;
        }
        case 4:
            // Nesting stops at depth 3, which bounds the recursion. The low bit of a byte picks
            // the id the table expects or an arbitrary one, so both matching and foreign sets meet
            // entry 17.
            if (depth < 3)
                if (IQelParameterSet* sub = set->CreateSubSet(id, in.Byte() & 1 ? kInnerSet : in.U32()))
                    Fill(in, sub, depth + 1);
            break;
        case 5:
            if (IQelParameterArray* array = set->CreateArray(id, in.Byte() % 5)) {
                const int count = in.Byte() % 5;
                for (int i = 0; i < count; ++i) {
                    ParameterItem item;
                    item.type = WORD(PARAM_INT8 + in.Byte() % 8);
                    // Indices run from 0 to 5 while the number given to CreateArray is at most 4,
                    // so stores beyond it are tried as well.
                    item.value.lVal = LONG(in.U32());
                    (void)array->SetAt(int(in.Byte() % 6), &item);
                }
            }
            break;
        case 6:
            set->RemoveItem(id);
            break;
        // Action 7 ends only the current set; an enclosing Fill goes on with the next byte.
        default:
            return;
        }
    }
}

CQelParameterSet NewSet(DWORD id)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(id));
    return set;
}

bool Ended(const char* s, size_t n)
{
    return std::memchr(s, 0, n) != nullptr;
}

// Here n counts characters, not bytes: passing sizeof of a WCHAR array would read past its end.
bool Ended(const WCHAR* s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (s[i] == 0) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QelFuzz::Input in(data, size);
    CQelParameterSet set = NewSet(0x3000);
    CQelParameterSet other = NewSet(0x3000);
    if (!set || !other) return 0;
    Fill(in, set, 0);
    // Reads on where the first Fill stopped, so a short input leaves this set empty.
    Fill(in, other, 0);

    // Zeroed because a field without a usable item keeps its initial value, which the checks below
    // rely on.
    Record loaded{};
    // FALSE only without a set, structure or table, all given here; what
    // the entries gave is checked below.
    (void)BindParameterSet(set, &loaded, kTable, PARAM_BIND_LOAD);
    QEL_FUZZ_CHECK(Ended(loaded.ansi, sizeof loaded.ansi) && Ended(loaded.wide, 5) &&
                   Ended(loaded.inner.name, 4));
    QEL_FUZZ_CHECK(loaded.ranged == 0 || (loaded.ranged >= 10 && loaded.ranged <= 1000));
    // Three bits from bit 2 give the mask 7 << 2 = 0x1C; the other bits must still be zero.
    QEL_FUZZ_CHECK((loaded.bits & ~0x1C) == 0);

    // Saved and loaded again, the structure keeps its values.
    CQelParameterSet saved = NewSet(0x3000);
    QEL_FUZZ_CHECK(BindParameterSet(saved, &loaded, kTable, PARAM_BIND_SAVE));
    Record again{};
    QEL_FUZZ_CHECK(BindParameterSet(saved, &again, kTable, PARAM_BIND_LOAD));
    QEL_FUZZ_CHECK(again.i8 == loaded.i8 && again.i16 == loaded.i16 && again.i32 == loaded.i32 &&
                   again.l == loaded.l && again.u8 == loaded.u8 && again.u16 == loaded.u16 &&
                   again.u32 == loaded.u32 && again.ul == loaded.ul && again.bits == loaded.bits &&
                   again.ranged == loaded.ranged && again.inner.value == loaded.inner.value);
    QEL_FUZZ_CHECK(std::memcmp(again.list, loaded.list, sizeof again.list) == 0);
    // Compares all five characters, so whatever follows the terminator must match too.
    QEL_FUZZ_CHECK(std::memcmp(again.wide, loaded.wide, sizeof again.wide) == 0);
    QEL_FUZZ_CHECK(again.stringW == loaded.stringW);
    // The BSTR members are plain pointers without a destructor, so each record's string is freed
    // by hand; null is allowed.
    SysFreeString(loaded.bstr);
    SysFreeString(again.bstr);

    // The set operations.
    CQelParameterSet copy;
    copy.Attach(set->Clone());
    if (copy) QEL_FUZZ_CHECK(set->IsEqual(copy, nullptr));
    for (int mode = 0; mode <= 3; ++mode)
        (void)set->Compare(other, nullptr, mode);
    (void)set->IsContainedIn(other, nullptr);
    // The clone takes the changes, each step working on what the previous one left.
    if (copy) {
        (void)copy->Merge(other);
        (void)copy->MergeMarkConflicts(set, nullptr);
        (void)copy->Intersect(other, nullptr);
        (void)copy->RemoveEqual(set, nullptr);
        copy->RemoveEmptyItems();
    }
    return 0;
}
