// Tables of the preset names (the DrawingML value names) of the shape
// library's enumerations, in value order: the value is the index.
#pragma once

#include <string_view>

namespace Qel::Shape::Render {

struct PresetNameTable
{
    const char* const* names;
    int count;

    // The name of a value, or null outside the table.
    const char* Name(int value) const { return value >= 0 && value < count ? names[value] : nullptr; }
    // The value of a name (compared exactly), or -1.
    int Find(std::string_view name) const
    {
        for (int i = 0; i < count; ++i)
            if (name == names[i]) return i;
        return -1;
    }
};

} // namespace Qel::Shape::Render
