// The key tree behind the settings store and its file format (internal to
// the store).
//
// The file is UTF-8 text, one key per section:
//
//     [Software\Brimvale\PellimoreViewer\8.0\Parameters\00003050]
//     "00007000-0001"=hex:61,00,62,00,00,00
//     "00007001-0004"=dword:00000007
//     "DefaultToolbarSet"="ViewerToolboxSet"
//
// A text value is written in quotes (a backslash before '"' and '\'), other
// values as hex bytes (hex: binary, hex(T): of type T) or dword: numbers.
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

// The deepest key a path may name (the root's subkeys are at depth 1): a
// section deeper than this is left out when a file is read, and the store
// refuses such paths.
constexpr size_t kMaxDepth = 512;

struct Key
{
    Key() = default;
    // Frees the subkeys one level at a time (never by recursion), so that a
    // tree of any depth is freed in constant stack.
    ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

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
// (comments and empty lines are not counted); tooDeep, when given, the number
// of sections among them whose path is deeper than kMaxDepth (they are left
// out with their values; the rest of the file is read).
std::unique_ptr<Key> Parse(std::string_view text, size_t* skipped = nullptr, size_t* tooDeep = nullptr);
// The file's text: the sections in the order of the folded names, each key
// after its parent. Written without recursion, for a tree of any depth.
std::string Serialize(const Key& root);

} // namespace QelRegistryTree
