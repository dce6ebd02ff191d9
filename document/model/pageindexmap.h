// Stable integer indexes of the pages of a collection: a page registers
// itself once and keeps the index it received (the thumbnails of pages are
// kept under these indexes).
#pragma once

#include "foundation/memory/shareptr.h"

#include <map>

namespace PageIndexMap {

template <class T>
using Map = std::map<int32_t, Qel::Memory::SharePtr<T>>;

// Enters the value under a new index: 0 for an empty map, else one past the
// highest index (never one in use). -1 for an empty handle.
template <class T>
int32_t Add(Map<T>& map, const Qel::Memory::SharePtr<T>& value)
{
    if (value.IsEmpty()) return -1;
    const int32_t index = map.empty() ? 0 : map.rbegin()->first + 1;
    map[index] = value;
    return index;
}

// Enters the value under the index, replacing what was there.
template <class T>
void Set(Map<T>& map, int32_t index, const Qel::Memory::SharePtr<T>& value)
{
    map[index] = value;
}

// Enters the pair when the index is free.
template <class T>
void Insert(Map<T>& map, int32_t index, const Qel::Memory::SharePtr<T>& value)
{
    map.emplace(index, value);
}

} // namespace PageIndexMap
