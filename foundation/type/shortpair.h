// Qel::Type::ShortPair: a record of two 16-bit values, and the test whether a
// stored pair must be set again.
#pragma once

#include "platform/base/wintypes.h"

namespace Qel::Type {

struct ShortPair
{
    SHORT first = 0;
    SHORT second = 0;
};

// True unless both halves are equal.
inline bool ShortPairDiffers(const ShortPair& a, const ShortPair& b)
{
    return a.first != b.first || a.second != b.second;
}

} // namespace Qel::Type
