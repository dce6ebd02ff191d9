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

bool isInteger(WORD type)
{
    return type >= PARAM_INT8 && type <= PARAM_ULONG;
}

// The 32-bit value that stands for an item: the value of integer items, 0 for
// empty items, floats and anything else.
DWORD wordOf(const ParameterItem& item)
{
    return isInteger(item.type) ? item.value.dwVal : 0;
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
            const Text name = hex(id, 8) + u"-" + hex(item.type, 4);
            switch (item.type) {
            case PARAM_STRING:
                if (!writeText(reg, name, item)) return false;
                break;
            case PARAM_SET:
                if (!item.value.pSet ||
                    !reg.WriteDwordValue(nullptr, name.c_str(), item.value.pSet->GetSetId()) ||
                    !Set(item.value.pSet, key + u"\\" + hex(id, 8), true, depth + 1))
                    return false;
                break;
            case PARAM_ARRAY: {
                IQelParameterArray* array = item.value.pArray;
                const int count = array ? array->GetCount() : 0;
                if (!reg.WriteDwordValue(nullptr, name.c_str(), DWORD(count))) return false;
                if (array && !Array(array, key + u"\\" + hex(id, 8) + u"=" + hex(DWORD(count), 4), depth + 1))
                    return false;
                break;
            }
            case PARAM_CUSTOM:
                break;
            default:
                if (!reg.WriteDwordValue(nullptr, name.c_str(), wordOf(item))) return false;
                break;
            }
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
            const Text name = hex(DWORD(i), 8, false) + u"=" + hex(item.type, 4, false);
            switch (item.type) {
            case PARAM_STRING:
                if (!writeText(reg, name, item)) return false;
                break;
            case PARAM_SET:
                if (!item.value.pSet ||
                    !reg.WriteDwordValue(nullptr, name.c_str(), item.value.pSet->GetSetId()) ||
                    !Set(item.value.pSet, key + u"\\" + hex(DWORD(i), 8), true, depth + 1))
                    return false;
                break;
            case PARAM_ARRAY: {
                IQelParameterArray* inner = item.value.pArray;
                const int n = inner ? inner->GetCount() : 0;
                if (!reg.WriteDwordValue(nullptr, name.c_str(), DWORD(n))) return false;
                if (inner &&
                    !Array(inner, key + u"\\" + hex(DWORD(i), 8) + u"=" + hex(DWORD(n), 4), depth + 1))
                    return false;
                break;
            }
            default: // custom elements are written as 0
                if (!reg.WriteDwordValue(nullptr, name.c_str(), wordOf(item))) return false;
                break;
            }
        }
        return true;
    }

private:
    int m_option;

    static bool writeText(CQelRegistry& reg, const Text& name, const ParameterItem& item)
    {
        const std::vector<BYTE> bytes = textBytes(item);
        return reg.WriteBinaryValue(nullptr, name.c_str(), bytes.data(), DWORD(bytes.size()));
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

bool readInt(CQelRegistry& reg, const WCHAR* name, WORD type, ParameterItem& item)
{
    DWORD value = 0;
    if (!reg.GetDwordValue(nullptr, name, &value)) return false;
    item.Clear();
    item.type = type;
    item.value.dwVal = value;
    return true;
}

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
            const WORD type = WORD(parseField(name, 9, 4));
            if (id == 0) continue;
            ParameterItem item;
            if (type == PARAM_STRING || isInteger(type)) {
                if (!(type == PARAM_STRING ? readText(reg, name.c_str(), item)
                                           : readInt(reg, name.c_str(), type, item)) ||
                    !set->SetItem(id, &item))
                    return false;
            } else if (type == PARAM_SET) {
                DWORD nestedId = 0;
                if (!reg.GetDwordValue(nullptr, name.c_str(), &nestedId)) return false;
                IQelParameterSet* inner = set->GetSubSet(id);
                if (!inner) inner = set->CreateSubSet(id, nestedId);
                if (!inner || !Set(inner, key + u"\\" + hex(id, 8), true, depth + 1)) return false;
            } else if (type == PARAM_ARRAY) {
                DWORD count = 0;
                if (!reg.GetDwordValue(nullptr, name.c_str(), &count) || count > kMaxLoadedArrayCount)
                    return false;
                IQelParameterArray* array = set->GetArray(id);
                if (!array) array = set->CreateArray(id, int(count));
                if (!array ||
                    !Array(array, key + u"\\" + hex(id, 8) + u"=" + hex(DWORD(array->GetCount()), 4, false),
                           depth + 1))
                    return false;
            }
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
            const WORD type = WORD(parseField(name, 9, 4));
            if (index < 0 || index >= array->GetCount()) continue;
            ParameterItem item;
            if (type == PARAM_STRING || isInteger(type)) {
                if (!(type == PARAM_STRING ? readText(reg, name.c_str(), item)
                                           : readInt(reg, name.c_str(), type, item)) ||
                    !array->SetAt(index, &item))
                    return false;
            } else if (type == PARAM_SET) {
                DWORD nestedId = 0;
                if (!reg.GetDwordValue(nullptr, name.c_str(), &nestedId)) return false;
                IQelParameterSet* inner = array->GetSubSetAt(index);
                if (!inner) {
                    // The array takes over the new set's reference.
                    inner = CreateParameterSet(nestedId);
                    if (!inner || !array->SetSubSetAt(index, inner)) return false;
                }
                if (!Set(inner, key + u"\\" + hex(DWORD(index), 8), true, depth + 1)) return false;
            } else if (type == PARAM_ARRAY) {
                DWORD count = 0;
                if (!reg.GetDwordValue(nullptr, name.c_str(), &count) || count > kMaxLoadedArrayCount)
                    return false;
                IQelParameterArray* inner = array->GetArrayAt(index);
                if (!inner) {
                    inner = CreateParameterArray(int(count));
                    if (!inner || !array->SetArrayAt(index, inner)) return false;
                }
                if (!Array(inner,
                           key + u"\\" + hex(DWORD(index), 8) + u"=" +
                               hex(DWORD(inner->GetCount()), 4, false),
                           depth + 1))
                    return false;
            }
        }
        return true;
    }

private:
    int m_option;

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
        const bool read =
            type == PARAM_STRING ? readText(reg, name.c_str(), item) : readInt(reg, name.c_str(), type, item);
        return read && set->SetItem(itemId, &item);
    }
    return Loader(option).Set(set, base, nested != FALSE, 0);
}
