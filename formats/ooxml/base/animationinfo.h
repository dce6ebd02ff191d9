// The per-part state of the timing import and export: a part keeps one of
// each while its animation timing is read or written, and deletes them with
// itself. The timing layer fills them with what it tracks.
#pragma once

#include <map>
#include <optional>
#include <utility>

namespace OOXML {
class CSDObject;
}
namespace Stsa {
class AnimationEvent;
class AnimationGroup;
class AnimationTimeline;
} // namespace Stsa

// What the import of one part's p:timing keeps while it walks the tree: the
// timeline, the click group and the effect being filled, and the values that
// single elements leave for the elements after them. Element pointers name
// elements of the part's tree, which outlives the walk.
class CAnimationInfo
{
public:
    CAnimationInfo() = default;
    CAnimationInfo(const CAnimationInfo&) = delete;
    CAnimationInfo& operator=(const CAnimationInfo&) = delete;
    virtual ~CAnimationInfo() = default;

    // Every field back to its start (a new p:timing).
    void Reset() { *this = CAnimationInfo(Fresh{}); }
    // What one effect gathers, cleared when the next effect begins.
    void ResetEffectState()
    {
        mediaRepeatCount = 0;
        mediaRepeatsIndefinitely = false;
        behaviourCount = 0;
        untilNextClick = false;
        fillHold = false;
        firstColour = secondColour = nullptr;
        durationOverride.reset();
        textDurationOverride.reset();
        unitDelayOverride.reset();
        motionPathId.reset();
        effectFailed = false;
        effectDelay = 0;
        effectStartType = 1;
        absoluteUnitDelay.reset();
    }

    int mediaRepeatCount = 0;
    bool mediaRepeatsIndefinitely = false;
    // Behaviour time nodes met in the current effect.
    int behaviourCount = 0;
    // The current effect ends with the next click.
    bool untilNextClick = false;
    Stsa::AnimationTimeline* timeline = nullptr;
    // The click group being filled (null outside one).
    Stsa::AnimationGroup* currentGroup = nullptr;
    // The effect being filled: set while the import is inside its time node,
    // null elsewhere; every value element writes into it.
    Stsa::AnimationEvent* currentEvent = nullptr;
    int presetClass = -1;
    // The p:to of the latest p:set, the latest p:attrName.
    OOXML::CSDObject* setValue = nullptr;
    OOXML::CSDObject* attributeName = nullptr;
    // The start conditions of the sequence (level 3) and of the click group
    // (level 4, main sequence) that give a click group its trigger.
    OOXML::CSDObject* sequenceConditions = nullptr;
    OOXML::CSDObject* groupConditions = nullptr;
    // The nodeType of the latest sequence (level 3) and of any p:cTn.
    int sequenceNodeType = -1;
    int lastNodeType = -1;
    // p:clrVal elements of the current effect's variants.
    OOXML::CSDObject* firstColour = nullptr;
    OOXML::CSDObject* secondColour = nullptr;
    // The time node being read: 0 other, 1 video, 2 audio.
    int mediaKind = 0;
    bool fillHold = false;
    // The program's own attributes of the current effect.
    std::optional<int> durationOverride;
    std::optional<int> textDurationOverride;
    std::optional<double> unitDelayOverride;
    std::optional<int> motionPathId;
    // The end point of each shape's first held motion path.
    std::map<int, std::pair<float, float>> endPoints;

    // Something of the current effect could not be read (a target that is
    // not on the page, a sound that cannot be found ...): the effect is
    // dropped when it ends, the rest of the timeline stays.
    bool effectFailed = false;
    // The current click group's trigger shape is not on the page.
    bool groupFailed = false;
    // The id of the current click group's p:cTn (0 when it has none), and
    // whether its start conditions wait for a click while they also begin
    // the group with the node written just before it.
    unsigned groupNodeId = 0;
    bool groupWaitsWithNodeBefore = false;
    // The sum of the current effect's start delays and the start type its
    // file gave (0 on click, 1 after the previous, 2 with the previous).
    int effectDelay = 0;
    int effectStartType = 1;
    // An interval between text units given in milliseconds (p:tmAbs), turned
    // into the unit delay's own unit once the effect's animation and duration
    // are known.
    std::optional<unsigned> absoluteUnitDelay;

private:
    struct Fresh
    {};
    explicit CAnimationInfo(Fresh) {}
    CAnimationInfo(CAnimationInfo&&) = default;
    CAnimationInfo& operator=(CAnimationInfo&&) = default;
};

// What the export of one part's timeline keeps while it writes p:timing:
// the group and event being written, the ids handed out, and the preset of
// the current effect.
class CAnimationInfo_Export
{
public:
    CAnimationInfo_Export() = default;
    CAnimationInfo_Export(const CAnimationInfo_Export&) = delete;
    CAnimationInfo_Export& operator=(const CAnimationInfo_Export&) = delete;
    virtual ~CAnimationInfo_Export() = default;

    // Every field back to its start (a new p:timing).
    void Reset()
    {
        timeline = nullptr;
        currentGroup = nullptr;
        currentEvent = nullptr;
        nodeIdCounter = 0;
        nodeDepth = 4;
        effectNodeId = 0;
        presetClass = presetId = presetSubtype = 0;
        startType = 0;
        readTemplate = keepReadValues = false;
        readIds.clear();
    }

    Stsa::AnimationTimeline* timeline = nullptr;
    Stsa::AnimationGroup* currentGroup = nullptr;
    Stsa::AnimationEvent* currentEvent = nullptr;
    // The last p:cTn id handed out.
    int nodeIdCounter = 0;
    // Nesting of the p:cTn copies: the effect's own node is copied at 5.
    unsigned nodeDepth = 4;
    // The id of the current effect's node (the one with the preset).
    int effectNodeId = 0;
    // The preset of the current effect: class as PresetClass, id, subtype.
    int presetClass = 0;
    int presetId = 0;
    int presetSubtype = 0;
    // How the current effect starts in its group (0 on click, 1 after the
    // previous, 2 with the previous).
    int startType = 0;
    // The template is the effect's tree as a file gave it: what the copy does
    // not model is copied as it is. While the event is as it was read, the
    // template's values stay too.
    bool readTemplate = false;
    bool keepReadValues = false;
    // The read ids of the template's nodes and the ids they were given.
    std::map<unsigned long, int> readIds;
};
