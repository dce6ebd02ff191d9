// The action parameter set: a reference-counted COM object holding typed items
// under 32-bit item ids, with a 32-bit set id telling what kind of set it is.
// Items are strings (BSTR), integers of eight kinds, floats, nested sets,
// arrays of items and custom values managed by a handler.
//
// The interface slot order, the item layout and the type codes are shared with
// the dialog framework and must not change. Sets and arrays belong to one
// thread: their reference counts are plain integers.
#pragma once

#include "platform/win/bstr.h"
#include "platform/win/unknown.h"

struct IQelParameterSet;
struct IQelParameterArray;
struct IQelParameterValueHandler;

// {195DE4D0-2A45-11D3-B922-00C06C441359}
constexpr IID IID_IQelParameterSet = {
    0x195DE4D0, 0x2A45, 0x11D3, {0xB9, 0x22, 0x00, 0xC0, 0x6C, 0x44, 0x13, 0x59}};
// {195DE4D1-2A45-11D3-B922-00C06C441359}
constexpr IID IID_IQelParameterArray = {
    0x195DE4D1, 0x2A45, 0x11D3, {0xB9, 0x22, 0x00, 0xC0, 0x6C, 0x44, 0x13, 0x59}};

// Item type codes. Codes 2 to 9 all hold one 32-bit value; the code tells the
// width and signedness it came from.
enum : WORD
{
    PARAM_EMPTY = 0,
    PARAM_STRING = 1,
    PARAM_INT8 = 2,
    PARAM_INT16 = 3,
    PARAM_INT32 = 4,
    PARAM_LONG = 5,
    PARAM_UINT8 = 6,
    PARAM_UINT16 = 7,
    PARAM_UINT32 = 8,
    PARAM_ULONG = 9,
    PARAM_FLOAT = 10,
    PARAM_FLOAT2 = 11,
    PARAM_SET = 0x8000,
    PARAM_ARRAY = 0x8001,
    PARAM_CUSTOM = 0x8002,
};

// Item flag: the item does not own its content and Clear frees nothing.
constexpr WORD PARAM_FLAG_BORROWED = 0x0001;

struct ParameterItem
{
    union Value
    {
        ULONGLONG raw;
        LONG lVal;
        DWORD dwVal;
        FLOAT fltVal;
        BSTR bstrVal;
        IQelParameterSet* pSet;
        IQelParameterArray* pArray;
        void* pCustom;
    };

    WORD type = PARAM_EMPTY;
    WORD flags = 0;
    Value value{};
    IQelParameterValueHandler* handler = nullptr; // custom items only

    ParameterItem() = default;
    ~ParameterItem() { Clear(); }
    ParameterItem(const ParameterItem&) = delete;
    ParameterItem& operator=(const ParameterItem&) = delete;

    bool IsBorrowed() const { return (flags & PARAM_FLAG_BORROWED) != 0; }
    // The value of an integer item (codes 2 to 9), else 0.
    LONG GetInt() const { return type >= PARAM_INT8 && type <= PARAM_ULONG ? value.lVal : 0; }
    // Frees what an owned item holds, then zeroes every field.
    void Clear();
    // Makes this a string item holding a copy of the text; FALSE when the copy
    // could not be made (a null text, or memory ran out: error 2).
    [[nodiscard]] BOOL InitString(const WCHAR* text);
};
static_assert(sizeof(ParameterItem) == 24 && offsetof(ParameterItem, flags) == 2 &&
              offsetof(ParameterItem, value) == 8 && offsetof(ParameterItem, handler) == 16);

// Manages the values of custom items. The parameter set uses slots 3, 5 and
// 6; it never adds a reference to the handler.
struct IQelParameterValueHandler : IUnknown
{
    virtual void* CloneValue(void* value) = 0; // slot 3: a copy, null on failure
    virtual void HandlerReserved() {}          // slot 4: not used by the parameter set
    virtual void ReleaseValue(void* value) = 0;
    [[nodiscard]] virtual BOOL CompareValues(void* value, void* other) = 0; // nonzero when equal

protected:
    ~IQelParameterValueHandler() = default;
};

// Item comparator: (set id, item id, item of this set, item of the other set),
// nonzero for equal. For array elements the set id is 0 and the item id the index.
using ParameterItemCompareFn = BOOL (*)(DWORD setId, DWORD itemId, const ParameterItem* item,
                                        const ParameterItem* other);

// A position of the item walk: PARAM_POS_START before the first item, 0 after
// the last, anything else designates the next item.
using ParamPosition = LONG_PTR;
constexpr ParamPosition PARAM_POS_START = -1;

struct IQelParameterSet : IUnknown
{
    virtual DWORD GetSetId() = 0;
    virtual int GetCount() = 0;
    virtual ParamPosition GetStartPosition() = 0;
    // Fills item with a borrowed copy of the item at pos, advances pos and
    // returns the item's id.
    virtual DWORD GetNextItem(ParamPosition& pos, ParameterItem* item) = 0;
    // Writes the id at pos and advances; TRUE when another item follows.
    virtual BOOL GetNextId(ParamPosition& pos, DWORD* id) = 0;
    // Clears item and fills it with a borrowed copy; FALSE (item untouched)
    // when the id is absent.
    [[nodiscard]] virtual BOOL GetItem(DWORD id, ParameterItem* item) = 0;
    // The nested set or array under the id, without a reference of its own.
    virtual IQelParameterSet* GetSubSet(DWORD id) = 0;
    virtual IQelParameterArray* GetArray(DWORD id) = 0;
    // Stores item under the id, replacing any item of that id. The set takes
    // over what the item owned and the caller's item is marked borrowed.
    // FALSE only when memory ran out (the caller's item then still owns).
    [[nodiscard]] virtual BOOL SetItem(DWORD id, ParameterItem* item) = 0;
    virtual BOOL RemoveItem(DWORD id) = 0;
    // Store a nested set or array, taking over the caller's reference (which
    // is released when storing fails).
    [[nodiscard]] virtual BOOL SetSubSet(DWORD id, IQelParameterSet* set) = 0;
    [[nodiscard]] virtual BOOL SetArray(DWORD id, IQelParameterArray* array) = 0;
    // Create, store and return (without an extra reference); null on failure.
    virtual IQelParameterSet* CreateSubSet(DWORD id, DWORD setId) = 0;
    virtual IQelParameterArray* CreateArray(DWORD id, int count) = 0;
    [[nodiscard]] virtual BOOL HasItem(DWORD id) = 0;
    // Removes every item and takes the set id.
    virtual void Reset(DWORD setId) = 0;
    // Deep-copies the other set's items into this one; nested sets present on
    // both sides merge recursively. Set ids are not compared.
    [[nodiscard]] virtual BOOL Merge(IQelParameterSet* other) = 0;
    virtual IQelParameterSet* Clone() = 0;
    // Set comparisons and combinations; a null comparator means
    // CompareParameterItems. All fail at once when the set ids differ.
    [[nodiscard]] virtual BOOL IsEqual(IQelParameterSet* other, ParameterItemCompareFn compare) = 0;
    // Mode 1: this set's items are in the other; 2: the other's items are in
    // this set; 3: shared items agree; otherwise both directions.
    [[nodiscard]] virtual BOOL Compare(IQelParameterSet* other, ParameterItemCompareFn compare, int mode) = 0;
    [[nodiscard]] virtual BOOL IsContainedIn(IQelParameterSet* other, ParameterItemCompareFn compare) = 0;
    [[nodiscard]] virtual BOOL Intersect(IQelParameterSet* other, ParameterItemCompareFn compare) = 0;
    [[nodiscard]] virtual BOOL MergeMarkConflicts(IQelParameterSet* other,
                                                  ParameterItemCompareFn compare) = 0;
    [[nodiscard]] virtual BOOL RemoveEqual(IQelParameterSet* other, ParameterItemCompareFn compare) = 0;
    virtual BOOL RemoveEmptyItems() = 0;
    // Settings-store persistence below keyName (null: the program's default
    // key). itemId 0 saves the whole set, replacing what an earlier save left
    // (all or nothing); otherwise that one item. Loading takes the whole set
    // when itemId and type are 0, otherwise that one item as the given type
    // (codes 1 to 9). Floats, empty and custom items do not survive a round
    // trip.
    [[nodiscard]] virtual BOOL SaveToRegistry(DWORD itemId, const WCHAR* keyName, BOOL nested,
                                              int option) = 0;
    [[nodiscard]] virtual BOOL LoadFromRegistry(DWORD itemId, WORD type, const WCHAR* keyName, BOOL nested,
                                                int option) = 0;

protected:
    virtual ~IQelParameterSet() = default;
};

struct IQelParameterArray : IUnknown
{
    virtual int GetCount() = 0;
    [[nodiscard]] virtual BOOL SetCount(int count) = 0;
    // Overwrites item (without clearing it) with a borrowed copy; FALSE for an
    // index outside 0 to count - 1.
    [[nodiscard]] virtual BOOL GetAt(int index, ParameterItem* item) = 0;
    // Grows to index + 1 items when needed, then stores item as owned and
    // marks the caller's item borrowed.
    [[nodiscard]] virtual BOOL SetAt(int index, ParameterItem* item) = 0;
    virtual IQelParameterSet* GetSubSetAt(int index) = 0;
    [[nodiscard]] virtual BOOL SetSubSetAt(int index, IQelParameterSet* set) = 0;
    virtual IQelParameterArray* GetArrayAt(int index) = 0;
    [[nodiscard]] virtual BOOL SetArrayAt(int index, IQelParameterArray* array) = 0;
    // Resizes to the other's count and deep-copies its items; when item k
    // cannot be copied the array is cut to k items and the result is FALSE.
    [[nodiscard]] virtual BOOL CopyFrom(IQelParameterArray* other) = 0;
    virtual IQelParameterArray* Clone() = 0;

protected:
    virtual ~IQelParameterArray() = default;
};

// Holds one reference to a parameter set; this is what code passes around.
class CQelParameterSet : public CQelComPtr<IQelParameterSet>
{
public:
    using CQelComPtr<IQelParameterSet>::CQelComPtr;
    // Holds p (adding a reference) and drops what was held.
    CQelParameterSet& operator=(IQelParameterSet* p)
    {
        CQelComPtr<IQelParameterSet>::operator=(CQelComPtr<IQelParameterSet>(p));
        return *this;
    }
};
static_assert(sizeof(CQelParameterSet) == sizeof(void*));

using CQelParameterArrayPtr = CQelComPtr<IQelParameterArray>;

// New objects with one reference; null and error 2 when memory ran out.
IQelParameterSet* CreateParameterSet(DWORD setId);
IQelParameterArray* CreateParameterArray(int count);

// The default item comparator: strings by their units, custom values by the
// handler, everything else by the 32-bit value (empty only equals empty).
[[nodiscard]] BOOL CompareParameterItems(DWORD setId, DWORD itemId, const ParameterItem* item,
                                         const ParameterItem* other);
// Deep copy of src into dst (dst is cleared first): strings, nested sets,
// arrays and custom values are duplicated, other items copied as borrowed.
[[nodiscard]] BOOL CopyParameterItem(const ParameterItem& src, ParameterItem& dst);

// Typed access. A holder without a set makes each of them fail or read nothing.
// type is an integer code 2 to 9; other codes are refused.
BOOL ParamSetInt(const CQelParameterSet& set, DWORD id, LONG value, WORD type);
BOOL ParamSetString(const CQelParameterSet& set, DWORD id, const WCHAR* text);
// Converts the 8-bit text from the ANSI code page.
[[nodiscard]] BOOL ParamSetAnsiString(const CQelParameterSet& set, DWORD id, const char* text);
// The caller keeps its own reference; the stored item holds one of its own.
[[nodiscard]] BOOL ParamSetSubSet(const CQelParameterSet& set, DWORD id, IQelParameterSet* subSet);
// A 32-bit float item (code 10).
BOOL ParamSetFloat(const CQelParameterSet& set, DWORD id, FLOAT value);
// The value of a float item (codes 10 and 11), else 0.
FLOAT ParamGetFloat(const CQelParameterSet& set, DWORD id);
// The value of an integer item (codes 2 to 9), else 0.
LONG ParamGetInt(const CQelParameterSet& set, DWORD id);
// The text of a string item, an empty text for another item, null when absent.
const WCHAR* ParamGetString(const CQelParameterSet& set, DWORD id);
// Results go into the holder, which drops what it held and takes a reference.
[[nodiscard]] BOOL ParamCreateSubSet(const CQelParameterSet& set, DWORD id, DWORD setId,
                                     CQelParameterSet& out);
[[nodiscard]] BOOL ParamCreateArray(const CQelParameterSet& set, DWORD id, int count,
                                    CQelParameterArrayPtr& out);
[[nodiscard]] BOOL ParamGetSubSet(const CQelParameterSet& set, DWORD id, CQelParameterSet& out);
[[nodiscard]] BOOL ParamGetArray(const CQelParameterSet& set, DWORD id, CQelParameterArrayPtr& out);
[[nodiscard]] BOOL ParamArraySetInt(const CQelParameterArrayPtr& array, int index, LONG value, WORD type);
[[nodiscard]] BOOL ParamArraySetString(const CQelParameterArrayPtr& array, int index, const WCHAR* text);
// Custom items: the handler of the item (null when absent), its value, and a
// store of the handler's copy of value (a null value stays null).
IQelParameterValueHandler* ParamGetItemHandler(const CQelParameterSet& set, DWORD id);
void* ParamGetCustom(const CQelParameterSet& set, DWORD id);
[[nodiscard]] BOOL ParamSetCustom(const CQelParameterSet& set, DWORD id, IQelParameterValueHandler* handler,
                                  void* value);
