/*
 * Gives the animation records their ownership and deep copying. A timeline owns three lists of raw
 * group pointers and one separate group, a group owns its events, and an event holds its property
 * bag by value. Cloning runs down that chain: the timeline copies its groups, a group its events,
 * and an event calls CopyFrom on its bag. Destruction takes the same path and ends at the bag,
 * which deletes its option object only if that object says it is owned.
 */
#include "document/animationrecords.h"

namespace Stsa {

namespace {

// The default typeface of font-style effects.
const char16_t* const kDefaultEffectFont = u"퀼로르바탕";

void DeleteGroups(std::vector<AnimationGroup*>& groups)
{
    for (AnimationGroup* group : groups)
        if (group) group->Delete();
    groups.clear();
}

// Null entries stay null in the copy, so a group keeps its index, which GroupAt works by. The
// caller owns the new groups.
std::vector<AnimationGroup*> CopyGroups(const std::vector<AnimationGroup*>& groups)
{
    std::vector<AnimationGroup*> copy;
    copy.reserve(groups.size());
    for (const AnimationGroup* group : groups)
        copy.push_back(group ? new AnimationGroup(*group) : nullptr);
    return copy;
}

} // namespace

AnimationEventProperty::AnimationEventProperty() : fontName(kDefaultEffectFont) {}

AnimationEventProperty::~AnimationEventProperty()
{
    DropOptionObject();
}

void AnimationEventProperty::DropOptionObject()
{
    if (m_optionObject.value && m_optionObject.value->IsOwned()) delete m_optionObject.value;
    m_optionObject.value = nullptr;
}

void AnimationEventProperty::SetOptionObject(IAnimationOptionObject* object)
{
    // Setting the object already held must stop here: dropping it first would delete an owned
    // object and then store the dead pointer.
    if (object == m_optionObject.value) return;
    DropOptionObject();
    m_optionObject.value = object;
    m_optionObject.present = object ? 1 : 0;
}

int AnimationEventProperty::GetOptionObject(IAnimationOptionObject** out) const
{
    // out keeps its old value when no object is held, unlike Get, which writes the value even when
    // the present flag is 0.
    if (out && m_optionObject.value) *out = m_optionObject.value;
    return m_optionObject.present;
}

void AnimationEventProperty::CopyFrom(const AnimationEventProperty& other)
{
    // A self-copy would drop the option object before it could be cloned.
    if (this == &other) return;
    optionA = other.optionA;
    DropOptionObject();
    m_optionObject.present = other.m_optionObject.present;
    m_optionObject.value = other.m_optionObject.value ? other.m_optionObject.value->Clone() : nullptr;
    optionB = other.optionB;
    optionC = other.optionC;
    optionD = other.optionD;
    optionE = other.optionE;
    word1 = other.word1;
    word2 = other.word2;
    optionF = other.optionF;
    optionReal = other.optionReal;
    word3 = other.word3;
    valueB = other.valueB;
    valueC = other.valueC;
    valueD = other.valueD;
    valueE = other.valueE;
    groupId = other.groupId;
    startType = other.startType;
    fontName = other.fontName;
    styleCombination = other.styleCombination;
    scalePercent = other.scalePercent;
    valueG = other.valueG;
    valueH = other.valueH;
    value0 = other.value0;
}

// styleCombination numbers the subsets of three flags: 1, 2 and 3 are single flags, 4 is first and
// second, 5 first and third, 6 second and third, 7 all three. It is not a bit mask: 3 sets only
// the third flag.
bool AnimationEventProperty::HasFirstStyle() const
{
    return styleCombination == 1 || styleCombination == 4 || styleCombination == 5 || styleCombination == 7;
}

bool AnimationEventProperty::HasSecondStyle() const
{
    return styleCombination == 2 || styleCombination == 4 || styleCombination == 6 || styleCombination == 7;
}

bool AnimationEventProperty::HasThirdStyle() const
{
    return styleCombination == 3 || styleCombination == 5 || styleCombination == 6 || styleCombination == 7;
}

AnimationEvent::AnimationEvent() = default;

AnimationEvent::AnimationEvent(const AnimationEvent& other)
    : shapeId(other.shapeId), word1(other.word1), animationId(other.animationId), word2(other.word2),
      durationMs(other.durationMs), word3(other.word3), startMode(other.startMode), word4(other.word4),
      word5(other.word5), repeatCount(other.repeatCount), word6(other.word6), repeatMode(other.repeatMode)
{
    property.CopyFrom(other.property);
    const int length = other.text.GetLength();
    // Longer text is cut to its first kTextCapacity characters: 300 become 260.
    text = length > kTextCapacity ? CQelStringW(other.text.GetString(), kTextCapacity) : other.text;
}

AnimationGroup::AnimationGroup(const AnimationGroup& other)
{
    events.reserve(other.events.size());
    for (const auto& event : other.events)
        events.push_back(event ? std::make_unique<AnimationEvent>(*event) : nullptr);
}

AnimationTimeline::AnimationTimeline()
{
    shapeGroups.Reset();
}

AnimationTimeline::~AnimationTimeline()
{
    DeleteGroups(groups);
    DeleteGroups(thirdGroups);
    DeleteGroups(secondGroups);
    block.clear();
    shapeGroups.Reset();
}

AnimationGroup* AnimationTimeline::GroupAt(int index) const
{
    return index >= 0 && index < GroupCount() ? groups[static_cast<size_t>(index)] : nullptr;
}

std::unique_ptr<IZorSlideTimeline> AnimationTimeline::Clone() const
{
    auto copy = std::make_unique<AnimationTimeline>();
    copy->groups = CopyGroups(groups);
    copy->counter = counter;
    // Only the map is copied; the copy's shapeGroups keeps the copy as its owner, set by its
    // member initialiser.
    copy->shapeGroups.Map() = shapeGroups.Map();
    copy->secondGroups = CopyGroups(secondGroups);
    copy->groupCount = groupCount;
    if (separateGroup) copy->separateGroup = std::make_unique<AnimationGroup>(*separateGroup);
    copy->thirdGroups = CopyGroups(thirdGroups);
    copy->block = block;
    return copy;
}

} // namespace Stsa
