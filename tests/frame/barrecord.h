// What the tests of stored bar and pane records share: an object's record
// stored into memory, and an object loaded back from bytes.
#pragma once

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/core/framebarsite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace QelFrameFakes {

// The record that `object.Serialize` stores (the store is expected to
// succeed).
template <typename Stored>
std::vector<BYTE> StoreRecord(Stored& object)
{
    CQelMemoryIO io(std::malloc(1), 0);
    {
        CQelBufStream stream(&io, 4096);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.storing = true;
        EXPECT_TRUE(object.Serialize(archive));
    }
    return std::vector<BYTE>(io.GetData(), io.GetData() + io.GetSize());
}

// Whether `object` loads from `bytes` (which may be empty or damaged).
template <typename Stored>
bool LoadRecord(Stored& object, const std::vector<BYTE>& bytes)
{
    void* block = std::malloc(bytes.size() + 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    CQelMemoryIO io(block, LONG(bytes.size()));
    CQelBufStream stream(&io, 4096);
    CQelBarArchive archive;
    archive.stream = &stream;
    return object.Serialize(archive);
}

} // namespace QelFrameFakes
