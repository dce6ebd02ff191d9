// The preset dispatcher: the standard timing tree of an effect id, built by
// the generator family whose range holds the id (effectgenerators.h), or
// null. The caller owns the tree. The timing export asks it
// for every effect that has no tree as read (timingexport.h).
#pragma once

#include "ooxml/sdobjectptr.h"

class CPartBase;

// Effect ids: 1-58 entrances, 101-137 emphases, 201-258 exits, 301 motion
// paths, 501 play, 502 pause or resume, 506 stop a medium (the play
// template: the export writes the event's command), 503 and 504 the media
// node templates. Any other id, and the ids of a range without a template,
// give null. The subtype and the part go to the generator unchanged.
OOXML::CSDObjectPtr BuildPresetTiming(int subtype, int effectId, CPartBase* part);
// The p:audio (503) or p:video (504) node template, with subtype 0 and no part.
OOXML::CSDObjectPtr BuildMediaNodeTemplate(int effectId);
