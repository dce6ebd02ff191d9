// The generators of the effects' standard timing trees: for an effect id and
// a preset subtype, a free-standing p:par whose p:cTn carries the preset
// attributes, the start condition (and the end on the next click the event
// may ask for), the iteration, the behaviours and the event's sound. The
// trees are templates (effectbuilders.h): the export copies them into the
// slide with the event's own values. Each family answers null for an id
// outside its range or without a template; the caller owns the tree.
//
// The trees come from the effect template table (effecttemplates.h); a few
// values come from the event being exported (the part's current event): the
// colours of the colour-typing and colour-set effects, the font, size and
// style of the text emphases.
#pragma once

#include "ooxml/sdobjectptr.h"

class CPartBase;

// Entrances: effect ids 1 to 58 (the preset id).
OOXML::CSDObjectPtr BuildEntranceEffectTiming(int subtype, int effectId, CPartBase* part);
// Emphases: 101 to 137 (100 + the preset id).
OOXML::CSDObjectPtr BuildEmphasisEffectTiming(int subtype, int effectId, CPartBase* part);
// Exits: 201 to 258 (200 + the preset id).
OOXML::CSDObjectPtr BuildExitEffectTiming(int subtype, int effectId, CPartBase* part);
// The motion path (301), the media commands play (501) and pause or resume
// (502), and the sound and video node templates (503, 504: subtype and part
// unused).
OOXML::CSDObjectPtr BuildPathAndMediaTiming(int subtype, int effectId, CPartBase* part);

// The resource text of the font a font emphasis sets when no event gives one.
constexpr unsigned kDefaultEmphasisFontTextId = 17609;
