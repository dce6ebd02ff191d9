// The key of a slide master's face sets: four 32-bit values (the master's
// GUID) that every text object and painter under the master carries.
#pragma once

#include "platform/base/wintypes.h"

// Four 32-bit values (a slide master's GUID), ordered as a byte string.
struct FaceTableKey
{
    DWORD values[4] = {0, 0, 0, 0};

    bool operator==(const FaceTableKey& o) const;
    bool operator!=(const FaceTableKey& o) const { return !(*this == o); }
    bool operator<(const FaceTableKey& o) const;
};

// The master GUID a key stands for (the same sixteen bytes).
GUID MasterGuidOf(const FaceTableKey& key);
