/*
 * Picks the generator family by testing the effect id against four ranges that do not overlap, so
 * the order of the tests does not matter; ids in the gaps, such as 59 or 138, reach the final
 * null.
 */
#include "formats/ooxml/timing/presetdispatcher.h"

#include "formats/ooxml/timing/effectgenerators.h"
#include "formats/ooxml/timing/timingexport.h"

OOXML::CSDObjectPtr BuildPresetTiming(int subtype, int effectId, CPartBase* part)
{
    if (effectId >= 1 && effectId <= 58) return BuildEntranceEffectTiming(subtype, effectId, part);
    if (effectId >= 101 && effectId <= 137) return BuildEmphasisEffectTiming(subtype, effectId, part);
    if (effectId >= 201 && effectId <= 258) return BuildExitEffectTiming(subtype, effectId, part);
    if (effectId >= 301 && effectId <= 506) return BuildPathAndMediaTiming(subtype, effectId, part);
    return nullptr;
}

OOXML::CSDObjectPtr BuildMediaNodeTemplate(int effectId)
{
    // The guard keeps other ids of the same family, such as 301, from being built without a part.
    if (effectId != kAudioNodeTemplateId && effectId != kVideoNodeTemplateId) return nullptr;
    return BuildPathAndMediaTiming(0, effectId, nullptr);
}
