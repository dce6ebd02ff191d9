// What an effect receives from its own p:cTn (import level 6) and from the
// time nodes of its behaviours (level 7): its event in the current click
// group with the animation id and direction of its preset (the program's
// own attributes win), start type, begin and delay, duration, repeats, build
// index and effect class, and the duration of an effect that builds text by
// word or by letter.
//
// Begin times: an effect with the previous starts where the previous one
// started (without its delay), one after the previous when every earlier
// effect of its group has ended, each plus its own delay.
#pragma once

#include "platform/base/wintypes.h"

namespace OOXML {
class CSDObject;
}
class CPartBase;
class CZorTextObject;

// The attribute step of an effect's p:cTn: a new event in the current click
// group becomes the current effect (none without a click group).
void ImportEffectNode(OOXML::CSDObject& node, CPartBase* part);
// p:stCondLst of an effect: the sum of its delays is the effect's delay.
void ImportEffectStartConditions(OOXML::CSDObject* list, CPartBase* part);
// p:endCondLst of an effect: a first condition onNext makes it last until
// the next click.
void ImportEffectEndConditions(OOXML::CSDObject* list, CPartBase* part);
// The attribute step of a behaviour's p:cTn inside the effect: its
// end (its start delay and duration) lengthens the effect.
void ImportBehaviourTiming(OOXML::CSDObject& node, CPartBase* part);
// After the effect's child list: the duration of a text build.
void ImportEffectTextBuild(CPartBase* part);
// The end of the effect's p:cTn: its begin time, the colours of a
// two-colour effect, an interval given in milliseconds in its own unit, the
// markup of an effect without an animation; a failed effect is dropped.
void EndEffectNode(OOXML::CSDObject& node, CPartBase* part);

// The duration of an effect of the base duration played unit by unit over a
// paragraph (-1 the whole text): kind 0 the base, 1 by word, 2 by letter.
// An instant animation counts the delay in seconds per unit, others in
// percent of the base per unit. Saturates at the largest duration; 0 when
// the text cannot be counted or has no letters.
unsigned TextBuildDuration(int paragraph, CZorTextObject* text, unsigned base, int animationId, int kind,
                           double delay);
// The unit delay of an interval of milliseconds: seconds for an instant
// animation, else percent of the unit duration (0 without one); at most
// kMaxUnitDelay.
double UnitDelayOfInterval(unsigned milliseconds, int animationId, unsigned unitDuration);
constexpr double kMaxUnitDelay = 1.0e6;
