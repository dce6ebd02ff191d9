// The transition into a slide, layout or master and its sound: the kind of
// the transition catalogue with its direction or variant, its duration, how
// the show advances, and the sound played with it. The animation engine plays
// it; the file formats read and write it.
#pragma once

#include "document/pages/baseslide.h"
#include "foundation/string/qelstring.h"
#include "shape/core/keptmarkup.h"

#include <memory>

namespace Stsa {

// The transition into a slide and its sound.
class CNextTransitionInfo final : public IZorSlideTransition
{
public:
    CNextTransitionInfo() = default;
    CNextTransitionInfo(const CNextTransitionInfo& other) { *this = other; }
    CNextTransitionInfo& operator=(const CNextTransitionInfo& other);
    [[nodiscard]] std::unique_ptr<IZorSlideTransition> Clone() const override;

    int GetSoundAction() const { return soundAction; }
    void SetSoundAction(int value) { soundAction = value; }
    int GetSoundValue1() const { return soundValue1; }
    void SetSoundValue1(int value) { soundValue1 = value; }
    int GetSoundValue2() const { return soundValue2; }
    void SetSoundValue2(int value) { soundValue2 = value; }
    CQelStringW GetSoundName() const { return soundName; }
    void SetSoundName(const CQelStringW& name) { soundName = name; }
    bool HasSound() const { return soundOn != 0; }
    int GetSoundOn() const { return soundOn; }
    void SetSoundOn(int value) { soundOn = value; }
    int GetLoopSound() const { return loopSound; }
    void SetLoopSound(int value) { loopSound = value; }

    int transitionId = 0; // of the transition catalogue (18 blinds, 24 zoom ...)
    int durationMs = 500;
    int option = 0; // direction or variant of the transition
    int advanceOnClick = 1;
    int hasAdvanceTime = 0;
    int advanceTimeMs = 0;
    int soundAction = 0;
    int soundValue1 = 1;
    int soundValue2 = 0;
    CQelStringW soundName;
    int soundOn = 0;
    int loopSound = 0;
    // An extended transition this program cannot play: the type and attr
    // texts it was read with, written back as they were (empty otherwise).
    CQelStringW extensionType;
    CQelStringW extensionAttribute;
    // What the file gave the transition beside these (the markup-compatibility
    // block it was read from, with the newer transitions of other programs,
    // and its extensions), written back as read.
    Qel::Shape::KeptMarkupPtr kept;
};

} // namespace Stsa
