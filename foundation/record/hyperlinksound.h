// The sound a hyperlink plays when it is followed: a sound file or one of the
// application's built-in gallery sounds (kind 0), or a sound stored in the
// document's binary cache (kind 1).
#pragma once

#include "foundation/string/qelstring.h"

#include <cstdint>
#include <memory>

struct HyperlinkSound
{
    int32_t kind = 0;
    CQelStringW path;    // the sound file (kind 0); empty for kind 1 and for named built-in sounds
    int32_t cacheId = 0; // the binary-cache id (kind 1); 0 for kind 0
    CQelStringW name;    // the gallery file name or the name the document gives
    uint32_t builtIn = 0;

    // A kind-0 record; the texts share their blocks with the given ones.
    HyperlinkSound(const CQelStringW& soundPath, const CQelStringW& soundName, uint32_t builtInFlag);
    // A kind-1 record of a sound kept in the binary cache.
    HyperlinkSound(int32_t soundCacheId, const CQelStringW& soundName, uint32_t builtInFlag);
    HyperlinkSound(const HyperlinkSound& other) = default;
    HyperlinkSound& operator=(const HyperlinkSound& other) = default;

    // All five fields equal, the texts unit by unit.
    bool IsEqual(const HyperlinkSound& other) const;
};

using HyperlinkSoundPtr = std::unique_ptr<HyperlinkSound>;

// Destroys and frees a record held through an owning pointer (nothing for null).
void DeleteHyperlinkSound(HyperlinkSoundPtr sound);
