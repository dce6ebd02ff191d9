// The timing elements as the timing import and export read and write them:
// the positions of the enumerations they test (an enumerated attribute is
// its position in the schema's list, counted from 0) and the readers of the
// values whose text the element model leaves to its callers.
#pragma once

#include "platform/base/wintypes.h"

namespace OOXML {
class CSDObject;
}

// ST_TLTimeNodeType.
enum TimeNodeType : int
{
    TimeNodeClickEffect = 0,
    TimeNodeWithEffect = 1,
    TimeNodeAfterEffect = 2,
    TimeNodeMainSequence = 3,
    TimeNodeInteractiveSequence = 4,
    TimeNodeClickPar = 5,
    TimeNodeWithGroup = 6,
    TimeNodeAfterGroup = 7,
    TimeNodeRoot = 8,
};

// ST_TLTriggerEvent.
enum TimeTriggerEvent : int
{
    TriggerOnBegin = 0,
    TriggerOnEnd = 1,
    TriggerBegin = 2,
    TriggerEnd = 3,
    TriggerOnClick = 4,
    TriggerOnDoubleClick = 5,
    TriggerOnMouseOver = 6,
    TriggerOnMouseOut = 7,
    TriggerOnNext = 8,
    TriggerOnPrevious = 9,
    TriggerOnStopAudio = 10,
};

// ST_TLTimeNodeFillType, ST_IterateType, ST_TLAnimateMotionPathEditMode.
constexpr int TimeNodeFillHold = 2;
constexpr int IterateByWord = 1;
constexpr int IterateByLetter = 2;
constexpr int MotionPathRelative = 0;
constexpr int MotionPathFixed = 1;

// A shape id attribute (spid) as a decimal integer: an absent or empty
// attribute gives 0; false for any other text that is not a decimal integer
// of at most 32 bits (the id then stays as it was).
bool ReadShapeIdAttribute(const OOXML::CSDObject& element, DWORD attribute, LONG* id);
// A time (ST_TLTime) in milliseconds: true with the number, false when the
// attribute is absent, unreadable or indefinite (indefinite sets the flag).
bool ReadTimeAttribute(const OOXML::CSDObject& element, DWORD attribute, ULONG* ms, bool* indefinite);
