// Two look-ups in a map of 32-bit integers.
#pragma once

#include <cstdint>
#include <map>

using IntMap = std::map<int32_t, int32_t>;

// Inserts the pair when the key is absent (true); false, the map unchanged,
// when it is present.
bool IntMapInsertNew(int32_t key, int32_t value, IntMap& map);
// The value under the key, or -1 when the key is absent.
int32_t IntMapFind(int32_t key, const IntMap& map);
