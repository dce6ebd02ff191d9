// The table of fuzz targets that the replay program runs (generated from the
// qel_fuzz_target lines of CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

struct QelFuzzTarget
{
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const QelFuzzTarget kQelFuzzTargets[]; // ended by a null name
