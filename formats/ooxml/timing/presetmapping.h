// The effect presets of PresentationML and the program's animations: a file
// names an effect by its p:cTn's presetClass, presetID and presetSubtype,
// the program by the animation id of its shape animation catalog and a
// direction bit in the event's property bag. One table ties them together;
// the import turns a file's preset into an animation id and a direction, the
// export turns an event back into a preset class, id and subtype.
//
// Preset classes are the positions of presetClass's values: 0 entr, 1 exit,
// 2 emph, 3 path, 4 verb, 5 mediacall. Directions are the bits of the
// property bag (1 left, 2 right, 4 top, 8 bottom, 16 top-left ...), 0 none.
#pragma once

namespace Stsa {
class AnimationEvent;
}

enum PresetClass : int
{
    PresetClassEntrance = 0,
    PresetClassExit = 1,
    PresetClassEmphasis = 2,
    PresetClassPath = 3,
    PresetClassVerb = 4,
    PresetClassMediaCall = 5,
};

// One row of the table: a preset (class and id), the animation it stands for
// and the rule (0 to 10) by which the export writes a direction as a subtype.
struct PresetAnimationRow
{
    int presetClass;
    int presetId;
    int animationId;
    int subtypeKind;
};

// The rows, searched from the first to the last: where a preset has several
// rows the import takes the first, the later ones serve the export.
int PresetAnimationRowCount();
const PresetAnimationRow& PresetAnimationRowAt(int index);

// Import: the animation of the first row of the preset, 0 when none.
int AnimationIdOfPreset(int presetId, int presetClass);
// Import: the direction a preset's subtype stands for (0 none).
int DirectionOfPresetSubtype(int presetId, int presetClass, int presetSubtype);
// The effect class of the property bag: exit 2, emphasis 4, media call 8,
// every other class 1.
int EffectClassOfPreset(int presetClass);

// Export: the preset class of an event of the animation, by the catalog's
// category of the animation (through the timing services) and the event's
// effect class; 0 when the catalog does not know the animation.
int PresetClassOfEvent(const Stsa::AnimationEvent& event, int animationId);
// Export: the preset id of the first row of the class and animation (class
// 0 and animation 42: 2; path: 0; media call: 2 with the media flag, else 1);
// 0 when none.
int PresetIdOfAnimation(int presetClass, int animationId, int mediaFlag);
// Export: the subtype that writes the direction, by the subtype kind of the
// first row of the class and preset id (0 when none).
int PresetSubtypeOfEvent(int direction, int presetId, int presetClass, int animationId);
