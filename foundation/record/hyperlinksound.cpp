/*
 * Builds the two kinds of hyperlink sound record, each constructor fixing the kind and leaving the
 * other kind's field empty or 0, and compares two records by value.
 */
#include "foundation/record/hyperlinksound.h"

#include <cstring>

HyperlinkSound::HyperlinkSound(const CQelStringW& soundPath, const CQelStringW& soundName,
                               uint32_t builtInFlag)
    : kind(0), path(soundPath), cacheId(0), name(soundName), builtIn(builtInFlag)
{}

HyperlinkSound::HyperlinkSound(int32_t soundCacheId, const CQelStringW& soundName, uint32_t builtInFlag)
    : kind(1), cacheId(soundCacheId), name(soundName), builtIn(builtInFlag)
{}

namespace {

bool sameText(const CQelStringW& a, const CQelStringW& b)
{
    // The lengths must agree before memcmp runs, as the byte count comes from a alone. Raw units
    // are compared, so "Ding" and "ding" differ.
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.GetString(), b.GetString(), size_t(a.GetLength()) * sizeof(WCHAR)) == 0;
}

} // namespace

bool HyperlinkSound::IsEqual(const HyperlinkSound& other) const
{
    return kind == other.kind && cacheId == other.cacheId && builtIn == other.builtIn &&
           sameText(path, other.path) && sameText(name, other.name);
}

void DeleteHyperlinkSound(HyperlinkSoundPtr sound)
{
    sound.reset();
}
