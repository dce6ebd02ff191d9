// The animation and transition records a slide, layout or master owns: the
// animation timeline (click groups of animation events, each event with its
// property bag) and the transition into the slide with its sound settings.
// The animation engine and the timing import fill them; these classes fix
// their storage, defaults and copying. The meanings of the lettered values
// and options are the animation engine's.
#pragma once

#include "document/baseslide.h"
#include "document/slidetransition.h"
#include "foundation/string/qelstring.h"

#include <map>
#include <memory>
#include <vector>

namespace Stsa {

// An object an event's option carries: deleted with the bag when it says the
// bag owns it, duplicated when the bag is copied.
class IAnimationOptionObject
{
public:
    virtual ~IAnimationOptionObject() = default;
    virtual bool IsOwned() const = 0;
    virtual IAnimationOptionObject* Clone() const = 0;
};

// An option of the bag: whether it is present, and its value.
template <class T>
struct AnimationOption
{
    int present = 0;
    T value{};
};

// The properties of one animation event.
class AnimationEventProperty
{
public:
    AnimationEventProperty();
    ~AnimationEventProperty();
    AnimationEventProperty(const AnimationEventProperty&) = delete;
    AnimationEventProperty& operator=(const AnimationEventProperty&) = delete;

    // Copies everything but valueA, which stays the bag's own; the option
    // object is cloned (an owned object of this bag goes first).
    void CopyFrom(const AnimationEventProperty& other);

    // Each answers the present flag and writes the value to out.
    int GetOptionA(int* out) const { return Get(optionA, out); }
    // Writes the object only when there is one.
    int GetOptionObject(IAnimationOptionObject** out) const;
    int GetOptionB(int* out) const { return Get(optionB, out); }
    int GetOptionC(int* out) const { return Get(optionC, out); }
    int GetOptionD(int* out) const { return Get(optionD, out); }
    int GetOptionE(int* out) const { return Get(optionE, out); }
    int GetOptionF(int* out) const { return Get(optionF, out); }
    int GetOptionReal(double* out) const { return Get(optionReal, out); }

    int GetValueA() const { return valueA; }
    void SetValueA(int value) { valueA = value; }
    int GetValueB() const { return valueB; }
    void SetValueB(int value) { valueB = value; }
    int GetValueC() const { return valueC; }
    void SetValueC(int value) { valueC = value; }
    int GetValueD() const { return valueD; }
    void SetValueD(int value) { valueD = value; }
    int GetValueE() const { return valueE; }
    void SetValueE(int value) { valueE = value; }
    int GetGroupId() const { return groupId; }
    CQelStringW GetFontName() const { return fontName; }
    double GetScalePercent() const { return scalePercent; }
    int GetValueG() const { return valueG; }
    // The three style flags packed in styleCombination (1 to 7).
    bool HasFirstStyle() const;
    bool HasSecondStyle() const;
    bool HasThirdStyle() const;
    void SetValueH(int value) { valueH = value; }
    int GetValueH() const { return valueH; }
    bool IsStartOnClick() const { return startType == 0; }
    bool IsStartWithPrevious() const { return startType == 1; }
    bool IsStartAfterPrevious() const { return startType == 2; }

    // Sets the option object; the bag deletes it when it says it is owned.
    void SetOptionObject(IAnimationOptionObject* object);

    int value0 = 0;
    int startType = 0; // 0 on click, 1 with the previous event, 2 after it
    AnimationOption<int> optionA;
    int word1 = 0;
    int word2 = 0;
    AnimationOption<int> optionB;
    AnimationOption<int> optionC;
    AnimationOption<int> optionD;
    AnimationOption<int> optionE{0, 1};
    AnimationOption<int> optionF{1, 0};
    AnimationOption<double> optionReal{0, 10.0};
    int word3 = 0;
    int valueC = -1;
    int valueD = -1;
    int valueE = -1;
    int groupId = 0; // set by the timing import from the node's group
    CQelStringW fontName;
    int styleCombination = 1;
    double scalePercent = 150.0; // the target percentage of a size effect
    int valueG = 0;
    int valueH = 0; // set through SetValueH
    int valueB = 0;
    int valueA = -1;

private:
    template <class T>
    static int Get(const AnimationOption<T>& option, T* out)
    {
        if (out) *out = option.value;
        return option.present;
    }
    void DropOptionObject();

    AnimationOption<IAnimationOptionObject*> m_optionObject{0, nullptr};
};

// One animated effect of a shape.
class AnimationEvent
{
public:
    // The engine's defaults (start with the previous event).
    AnimationEvent();
    // A copy of everything but the two run-time words.
    AnimationEvent(const AnimationEvent& other);
    AnimationEvent& operator=(const AnimationEvent&) = delete;
    // Destroys the event and its property bag.
    void Delete() { delete this; }

    // The text kept with an event holds at most this many characters.
    static constexpr int kTextCapacity = 260;

    int shapeId = 0;
    int word1 = 0;
    int animationId = 0; // 900 plays media
    int word2 = 0;
    int durationMs = 0;
    int word3 = 0;
    int startMode = 1; // 0 on click, 1 with the previous, 2 after the previous
    int word4 = 0;
    CQelStringW text;
    int word5 = -1;
    int repeatCount = 0;
    int word6 = 0;
    int runtime1 = -1;
    int runtime2 = -1;
    int repeatMode = 0; // 2 repeats without end
    AnimationEventProperty property;
};

// The events of one click.
class AnimationGroup
{
public:
    AnimationGroup() = default;
    AnimationGroup(const AnimationGroup& other);
    AnimationGroup& operator=(const AnimationGroup&) = delete;
    void Delete() { delete this; }

    std::vector<std::unique_ptr<AnimationEvent>> events;
};

// The shapes' group map of a timeline: shape id to the group it starts in.
class CAnimationTimelineShapeGroups
{
public:
    explicit CAnimationTimelineShapeGroups(class AnimationTimeline* owner) : m_owner(owner) {}
    // Empties the map.
    void Reset() { m_map.clear(); }
    size_t GetCount() const { return m_map.size(); }
    std::map<int, int>& Map() { return m_map; }
    const std::map<int, int>& Map() const { return m_map; }
    AnimationTimeline* GetOwner() const { return m_owner; }

private:
    std::map<int, int> m_map;
    AnimationTimeline* m_owner;
};

class AnimationTimeline final : public IZorSlideTimeline
{
public:
    AnimationTimeline();
    ~AnimationTimeline() override;
    AnimationTimeline(const AnimationTimeline&) = delete;
    AnimationTimeline& operator=(const AnimationTimeline&) = delete;

    // The groups of the main list; null for an index not below the count.
    int GroupCount() const { return static_cast<int>(groups.size()); }
    AnimationGroup* GroupAt(int index) const;

    // A copy of the groups, their events and the shape-group map.
    std::unique_ptr<IZorSlideTimeline> Clone() const override;

    std::vector<AnimationGroup*> groups; // owned
    int counter = 0;
    CAnimationTimelineShapeGroups shapeGroups{this};
    std::vector<AnimationGroup*> secondGroups; // owned
    int groupCount = 0;
    std::unique_ptr<AnimationGroup> separateGroup;
    std::vector<AnimationGroup*> thirdGroups; // owned
    std::vector<unsigned char> block;
};

} // namespace Stsa
