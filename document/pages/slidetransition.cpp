/*
 * Copies a slide transition field by field, and clones it through the same code.
 */
#include "document/pages/slidetransition.h"

namespace Stsa {

// The copy constructor and, through it, Clone() end here, so a field added to the class must be
// added to this list too, or copies hold its default.
CNextTransitionInfo& CNextTransitionInfo::operator=(const CNextTransitionInfo& other)
{
    if (this == &other) return *this;
    transitionId = other.transitionId;
    durationMs = other.durationMs;
    option = other.option;
    advanceOnClick = other.advanceOnClick;
    hasAdvanceTime = other.hasAdvanceTime;
    advanceTimeMs = other.advanceTimeMs;
    soundAction = other.soundAction;
    soundValue1 = other.soundValue1;
    soundValue2 = other.soundValue2;
    soundName = other.soundName.IsEmpty() ? CQelStringW() : other.soundName;
    soundOn = other.soundOn;
    loopSound = other.loopSound;
    extensionType = other.extensionType;
    extensionAttribute = other.extensionAttribute;
    kept = other.kept;
    return *this;
}

std::unique_ptr<IZorSlideTransition> CNextTransitionInfo::Clone() const
{
    return std::make_unique<CNextTransitionInfo>(*this);
}

} // namespace Stsa
