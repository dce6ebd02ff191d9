// The key tree behind the settings store and its file format (internal to
// the store).
//
// The file is UTF-8 text, one key per section:
//
//     [Software\Brimvale\PellimoreViewer\8.0\Parameters\00003050]
//     "00007000-0001"=hex:61,00,62,00,00,00
//     "00007001-0004"=dword:00000007
//
// In names, control characters, '%', '"', '[', ']', '=' and '\' are written
// as %XX. Lines that cannot be read are skipped, so a damaged file loses only
// what is damaged.
#pragma once

#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace QelRegistryTree {

// Names compare without regard to ASCII case: maps are keyed by the folded
// name and keep the spelling first given.
std::u16string Fold(std::u16string_view name);

struct Value
{
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key
{
    std::u16string name;
    std::map<std::u16string, Value> values;
    std::map<std::u16string, std::unique_ptr<Key>> subkeys;
};

// Splits a '\'-separated path into its non-empty components; false when a
// component is longer than 255 units.
bool SplitPath(std::u16string_view path, std::vector<std::u16string>& out);
// The key at the path, or null.
Key* Find(Key& root, const std::vector<std::u16string>& path);
// The key at the path, made when missing.
Key& Make(Key& root, const std::vector<std::u16string>& path);
// Removes the key at the path (not the root); false when it is missing.
bool Remove(Key& root, const std::vector<std::u16string>& path);

// skipped, when given, receives the number of lines that could not be read
// (comments and empty lines are not counted).
std::unique_ptr<Key> Parse(std::string_view text, size_t* skipped = nullptr);
std::string Serialize(const Key& root);

} // namespace QelRegistryTree
