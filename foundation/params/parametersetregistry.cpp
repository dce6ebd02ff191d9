#include "foundation/params/parametersetregistry.h"

#include "platform/base/error.h"
#include "platform/registry/registry.h"

#include <string>
#include <vector>

const WCHAR* const kParameterSetDefaultKey = u"Software\\Brimvale\\PellimoreViewer\\8.0\\Parameters";

namespace {

// Loading refuses arrays larger than this and sets nested deeper than this,
// whatever the settings file says.
constexpr DWORD kMaxLoadedArrayCount = 0x10000;
constexpr int kMaxNesting = 32;

using Text = std::u16string;

Text hex(DWORD value, int digits, bool upper = true)
{
    const char* d = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    Text out(size_t(digits), u'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[size_t(i)] = char16_t(d[value & 15]);
    // Values wider than the digit count keep their high digits, as printf does.
    while (value) {
        out.insert(out.begin(), char16_t(d[value & 15]));
        value >>= 4;
    }
    return out;
}

bool registryIsInteger(WORD type)
{
    return type >= PARAM_INT8 && type <= PARAM_ULONG;
}

// The 32-bit value that stands for an item: the value of integer items, 0 for
// empty items, floats and anything else.
DWORD wordOf(const ParameterItem& item)
{
    return registryIsInteger(item.type) ? item.value.dwVal : 0;
}

std::vector<BYTE> textBytes(const ParameterItem& item)
{
    const WCHAR* text = item.value.bstrVal ? item.value.bstrVal : u"";
    const size_t units = std::char_traits<char16_t>::length(text) + 1;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(text);
    return std::vector<BYTE>(bytes, bytes + units * sizeof(WCHAR));
}

// A hexadecimal field of a value name: decimal digits count their value,
// letters letter - 'a' + 10 in either case, anything else 0.
DWORD parseField(const Text& name, size_t from, size_t maxUnits)
{
    DWORD value = 0;
    for (size_t i = from; i < name.size() && i < from + maxUnits; ++i) {
        const char16_t c = name[i];
        DWORD digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = DWORD(c - u'0');
        else if (c >= u'a' && c <= u'z')
            digit = DWORD(c - u'a' + 10);
        else if (c >= u'A' && c <= u'Z')
            digit = DWORD(c - u'A' + 10);
        value = value * 16 + digit;
    }
    return value;
}

Text setKeyOf(const Text& base, DWORD setId, bool nested)
{
    return base + (nested ? u"-" : u"\\") + hex(setId, 8);
}

// The key below which the item at id (a set's item id or an array's index)
// keeps its nested set ("-<set id>" is added by the nested flag) or array.
Text childKey(const Text& key, DWORD id)
{
    return key + u"\\" + hex(id, 8);
}

Text arrayKey(const Text& key, DWORD id, int count, bool upper = true)
{
    return childKey(key, id) + u"=" + hex(DWORD(count), 4, upper);
}

class Saver
{
public:
    explicit Saver(int option) : m_option(option) {}

    bool Set(IQelParameterSet* set, const Text& base, bool nested, int depth)
    {
        if (depth > kMaxNesting) return false;
        const DWORD setId = set->GetSetId();
        const Text key = setKeyOf(base, setId, nested);
        if (!nested) {
            // Earlier values of the set go; the transaction around the save
            // keeps them should the save fail.
            CQelRegistry reg(m_option);
            if (!reg.SetRegistryKey(base.c_str(), HKEY_CURRENT_USER)) return false;
            reg.DeleteSubKey(hex(setId, 8).c_str());
        }
        CQelRegistry reg(m_option);
        if (!reg.SetRegistryKey(key.c_str(), HKEY_CURRENT_USER)) return false;
        for (ParamPosition pos = set->GetStartPosition(); pos;) {
            ParameterItem item;
            const DWORD id = set->GetNextItem(pos, &item);
            // A set writes nothing for a custom item.
            if (item.type != PARAM_CUSTOM &&
                !Item(reg, hex(id, 8) + u"-" + hex(item.type, 4), item, key, id, depth))
                return false;
        }
        return true;
    }

    bool Array(IQelParameterArray* array, const Text& key, int depth)
    {
        if (depth > kMaxNesting) return false;
        CQelRegistry reg(m_option);
        if (!reg.SetRegistryKey(key.c_str(), HKEY_CURRENT_USER)) return false;
        const int count = array->GetCount();
        for (int i = 0; i < count; ++i) {
            ParameterItem item;
            if (!array->GetAt(i, &item)) continue;
            if (!Item(reg, hex(DWORD(i), 8, false) + u"=" + hex(item.type, 4, false), item, key, DWORD(i),
                      depth))
                return false;
        }
        return true;
    }

private:
    int m_option;

    // One item of a set or element of an array (at id) under the name; a
    // custom element is written as 0.
    bool Item(CQelRegistry& reg, const Text& name, const ParameterItem& item, const Text& key, DWORD id,
              int depth)
    {
        switch (item.type) {
        case PARAM_STRING: {
            const std::vector<BYTE> bytes = textBytes(item);
            return reg.WriteBinaryValue(nullptr, name.c_str(), bytes.data(), DWORD(bytes.size()));
        }
        case PARAM_SET:
            return item.value.pSet &&
                   reg.WriteDwordValue(nullptr, name.c_str(), item.value.pSet->GetSetId()) &&
                   Set(item.value.pSet, childKey(key, id), true, depth + 1);
        case PARAM_ARRAY: {
            IQelParameterArray* array = item.value.pArray;
            const int count = array ? array->GetCount() : 0;
            return reg.WriteDwordValue(nullptr, name.c_str(), DWORD(count)) &&
                   (!array || Array(array, arrayKey(key, id, count), depth + 1));
        }
        default:
            return reg.WriteDwordValue(nullptr, name.c_str(), wordOf(item));
        }
    }
};

// Reads a string value (a buffer of 1024 bytes first, then one of the size
// the store reports) into a string item. Only whole UTF-16 units up to the
// first terminator are taken.
bool readText(CQelRegistry& reg, const WCHAR* name, ParameterItem& item)
{
    std::vector<BYTE> bytes(1024);
    DWORD size = DWORD(bytes.size());
    if (!reg.GetBinaryValue(nullptr, name, bytes.data(), &size)) {
        if (size <= bytes.size()) return false;
        bytes.resize(size);
        if (!reg.GetBinaryValue(nullptr, name, bytes.data(), &size)) return false;
    }
    std::u16string text;
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (!unit) break;
        text.push_back(unit);
    }
    return item.InitString(text.c_str()) != FALSE;
}

bool registryReadInt(CQelRegistry& reg, const WCHAR* name, WORD type, ParameterItem& item)
{
    DWORD value = 0;
    if (!reg.GetDwordValue(nullptr, name, &value)) return false;
    item.Clear();
    item.type = type;
    item.value.dwVal = value;
    return true;
}

// Where a loaded item goes: an item id of a set, or an index of an array.
struct Place
{
    IQelParameterSet* set;
    IQelParameterArray* array;
    DWORD at;

    bool Store(ParameterItem& item) const
    {
        return set ? set->SetItem(at, &item) : array->SetAt(int(at), &item);
    }
    // The nested set already there, or a new one with the set id.
    IQelParameterSet* SubSet(DWORD setId) const
    {
        if (set) {
            IQelParameterSet* inner = set->GetSubSet(at);
            return inner ? inner : set->CreateSubSet(at, setId);
        }
        if (IQelParameterSet* inner = array->GetSubSetAt(int(at))) return inner;
        // The array takes over the new set's reference.
        IQelParameterSet* made = CreateParameterSet(setId);
        return made && array->SetSubSetAt(int(at), made) ? made : nullptr;
    }
    IQelParameterArray* SubArray(int count) const
    {
        if (set) {
            IQelParameterArray* inner = set->GetArray(at);
            return inner ? inner : set->CreateArray(at, count);
        }
        if (IQelParameterArray* inner = array->GetArrayAt(int(at))) return inner;
        IQelParameterArray* made = CreateParameterArray(count);
        return made && array->SetArrayAt(int(at), made) ? made : nullptr;
    }
};

class Loader
{
public:
    explicit Loader(int option) : m_option(option) {}

    bool Set(IQelParameterSet* set, const Text& base, bool nested, int depth)
    {
        if (depth > kMaxNesting) return false;
        const Text key = setKeyOf(base, set->GetSetId(), nested);
        CQelRegistry reg(m_option);
        std::vector<Text> names;
        if (!reg.SetRegistryKey(key.c_str(), HKEY_CURRENT_USER) || !namesOf(reg, names)) return false;
        for (const Text& name : names) {
            const DWORD id = parseField(name, 0, 8);
            if (id != 0 && !Item(reg, name, Place{set, nullptr, id}, key, depth)) return false;
        }
        return true;
    }

    bool Array(IQelParameterArray* array, const Text& key, int depth)
    {
        if (depth > kMaxNesting) return false;
        // Saving an empty array leaves no key, and no element could be stored.
        if (array->GetCount() == 0) return true;
        CQelRegistry reg(m_option);
        std::vector<Text> names;
        if (!reg.SetRegistryKey(key.c_str(), HKEY_CURRENT_USER) || !namesOf(reg, names)) return false;
        for (const Text& name : names) {
            const LONG index = LONG(parseField(name, 0, 8));
            if (index >= 0 && index < array->GetCount() &&
                !Item(reg, name, Place{nullptr, array, DWORD(index)}, key, depth))
                return false;
        }
        return true;
    }

private:
    int m_option;

    // One value: its type from the name after the ninth unit; unknown types
    // are skipped.
    bool Item(CQelRegistry& reg, const Text& name, const Place& place, const Text& key, int depth)
    {
        const WORD type = WORD(parseField(name, 9, 4));
        if (type == PARAM_STRING || registryIsInteger(type)) {
            ParameterItem item;
            return (type == PARAM_STRING ? readText(reg, name.c_str(), item)
                                         : registryReadInt(reg, name.c_str(), type, item)) &&
                   place.Store(item);
        }
        DWORD value = 0;
        if (type == PARAM_SET) {
            if (!reg.GetDwordValue(nullptr, name.c_str(), &value)) return false;
            IQelParameterSet* inner = place.SubSet(value);
            return inner && Set(inner, childKey(key, place.at), true, depth + 1);
        }
        if (type == PARAM_ARRAY) {
            if (!reg.GetDwordValue(nullptr, name.c_str(), &value) || value > kMaxLoadedArrayCount)
                return false;
            IQelParameterArray* inner = place.SubArray(int(value));
            return inner && Array(inner, arrayKey(key, place.at, inner->GetCount(), false), depth + 1);
        }
        return true;
    }

    static bool namesOf(CQelRegistry& reg, std::vector<Text>& names)
    {
        if (!reg.InitEnumeration()) return false;
        std::vector<WCHAR> buffer(16384);
        while (reg.GetNextValueName(buffer.data(), DWORD(buffer.size())))
            names.emplace_back(buffer.data());
        reg.EndEnumeration();
        return true;
    }
};

} // namespace

BOOL SaveParameterSetToRegistry(IQelParameterSet* set, DWORD itemId, const WCHAR* keyName, BOOL nested,
                                int option)
{
    const Text base = keyName ? keyName : kParameterSetDefaultKey;
    CQelRegistryTransaction transaction;
    if (itemId != 0) {
        ParameterItem item;
        if (!set->GetItem(itemId, &item) || item.type == PARAM_SET || item.type == PARAM_ARRAY ||
            item.type == PARAM_CUSTOM)
            return FALSE;
        CQelRegistry reg(option);
        if (!reg.SetRegistryKey(setKeyOf(base, set->GetSetId(), false).c_str(), HKEY_CURRENT_USER))
            return FALSE;
        const Text name = hex(itemId, 8);
        bool ok;
        if (item.type == PARAM_STRING) {
            const std::vector<BYTE> bytes = textBytes(item);
            ok = reg.WriteBinaryValue(nullptr, name.c_str(), bytes.data(), DWORD(bytes.size()));
        } else {
            ok = reg.WriteDwordValue(nullptr, name.c_str(), wordOf(item));
        }
        return ok && transaction.Commit();
    }
    return Saver(option).Set(set, base, nested != FALSE, 0) && transaction.Commit();
}

BOOL LoadParameterSetFromRegistry(IQelParameterSet* set, DWORD itemId, WORD type, const WCHAR* keyName,
                                  BOOL nested, int option)
{
    const Text base = keyName ? keyName : kParameterSetDefaultKey;
    if (itemId != 0 || type != 0) {
        if (type < PARAM_STRING || type > PARAM_ULONG) return FALSE;
        CQelRegistry reg(option);
        if (!reg.SetRegistryKey(setKeyOf(base, set->GetSetId(), false).c_str(), HKEY_CURRENT_USER))
            return FALSE;
        const Text name = hex(itemId, 8);
        ParameterItem item;
        const bool read = type == PARAM_STRING ? readText(reg, name.c_str(), item)
                                               : registryReadInt(reg, name.c_str(), type, item);
        return read && set->SetItem(itemId, &item);
    }
    return Loader(option).Set(set, base, nested != FALSE, 0);
}
