/*
 * Wraps insertion without overwriting and plain look-up; a stored -1 reads like an absent key.
 */
#include "foundation/container/intmap.h"

bool IntMapInsertNew(int32_t key, int32_t value, IntMap& map)
{
    return map.emplace(key, value).second;
}

int32_t IntMapFind(int32_t key, const IntMap& map)
{
    const auto it = map.find(key);
    return it == map.end() ? -1 : it->second;
}
