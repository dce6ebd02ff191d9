// The animation timeline a slide, layout or master owns: its click groups of
// animation events (one effect on one shape each, with a property bag of
// optional effect settings), the build list of its shapes, a cursor per
// trigger shape, the preview groups and a backup of the groups. The timing
// import fills it, the editing facade edits it and the show walks it group by
// group and hands the groups to the animation engine.
//
// The records sit with the pages that own them; the animation engine above
// answers which animation ids exist (SetAnimationIdQuery).
//
// All times are integers in milliseconds. Nothing here is thread-safe.
#pragma once

#include "document/pages/baseslide.h"
#include "foundation/string/qelstring.h"

#include <map>
#include <memory>
#include <vector>

namespace Stsa {

// The path of a motion-path event: made by the motion behaviour import,
// owned by the event's property bag, cloned with it.
class IPolyPolygon
{
public:
    virtual ~IPolyPolygon() = default;
    [[nodiscard]] virtual std::unique_ptr<IPolyPolygon> Clone() const = 0;
    // 1 when the points are offsets from the shape's rest position.
    virtual int IsRelative() const = 0;
    // The point at the fraction of the path's length (progress clamped to
    // 0..1); 0 when the path has no figure.
    virtual int GetPointAtProgress(double progress, double* x, double* y) const = 0;
};

// Answers whether the shape animation catalog knows an animation id. The
// animation engine registers one; without it every id counts as known.
class IAnimationIdQuery
{
public:
    virtual ~IAnimationIdQuery() = default;
    virtual bool IsKnownAnimation(int animationId) const = 0;
    // Whether the effect has options of its own (its delay steps count in
    // seconds, not in percent of the base delay).
    virtual bool HasOptions(int /*animationId*/) const { return false; }
};

// Sets the query (null: none); the caller keeps it alive.
void SetAnimationIdQuery(const IAnimationIdQuery* query);
const IAnimationIdQuery* GetAnimationIdQuery();

// An optional value: whether it was given, and the value.
template <class T>
struct AnimationOption
{
    int has = 0;
    T value{};
};

// The effect settings of an event as the engine and the animations read them.
// A pair operation writes the value through its out-argument (when not null)
// and answers whether it was given.
class IAnimationPropertyBag
{
public:
    virtual ~IAnimationPropertyBag() = default;
    virtual int GetDirection(int* direction) const = 0;
    // Writes the path only when there is one.
    virtual int GetMotionPath(IPolyPolygon** path) const = 0;
    virtual int GetOption2(int* value) const = 0;
    virtual int GetEffectClass(int* effectClass) const = 0;
    virtual int GetColor(int* color) const = 0;
    virtual int GetMediaCommand(int* command) const = 0;
    virtual int GetTextUnit(int* kind) const = 0;
    virtual int GetUnitDelay(double* delay) const = 0;
    virtual int GetUnitIndex() const = 0;
    virtual void SetUnitIndex(int index) = 0;
    virtual int GetAnimateShapeFlag() const = 0;
    virtual void SetAnimateShapeFlag(int flag) = 0;
    virtual int GetParagraphIndex() const = 0;
    virtual void SetParagraphIndex(int index) = 0;
    virtual int GetRangeStart() const = 0;
    virtual void SetRangeStart(int start) = 0;
    virtual int GetRangeEnd() const = 0;
    virtual void SetRangeEnd(int end) = 0;
    virtual int GetBuildKey() const = 0;
    virtual CQelStringW GetFontName() const = 0;
    virtual double GetSizePercent() const = 0;
    virtual int GetSizeAtOnce() const = 0;
    virtual bool IsBold() const = 0;
    virtual bool IsItalic() const = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetExtra(int secondColor) = 0;
    virtual int GetExtra() const = 0;
    virtual bool IsDurationMode0() const = 0;
    virtual bool IsDurationMode1() const = 0;
    virtual bool IsDurationMode2() const = 0;
};

// The property bag of one event.
class AnimationEventProperty final : public IAnimationPropertyBag
{
public:
    AnimationEventProperty();
    ~AnimationEventProperty() override;
    AnimationEventProperty(const AnimationEventProperty&) = delete;
    AnimationEventProperty& operator=(const AnimationEventProperty&) = delete;

    // Copies every field but the current unit; the motion path is cloned.
    void CopyFrom(const AnimationEventProperty& other);

    int GetDirection(int* out) const override { return Get(direction, out); }
    int GetMotionPath(IPolyPolygon** out) const override;
    int GetOption2(int* out) const override { return Get(value2, out); }
    int GetEffectClass(int* out) const override { return Get(effectClass, out); }
    int GetColor(int* out) const override { return Get(color, out); }
    int GetMediaCommand(int* out) const override { return Get(mediaCommand, out); }
    int GetTextUnit(int* out) const override { return Get(textUnit, out); }
    int GetUnitDelay(double* out) const override { return Get(unitDelay, out); }
    int GetUnitIndex() const override { return currentUnit; }
    void SetUnitIndex(int index) override { currentUnit = index; }
    int GetAnimateShapeFlag() const override { return animateShape; }
    void SetAnimateShapeFlag(int flag) override { animateShape = flag; }
    int GetParagraphIndex() const override { return paragraphIndex; }
    void SetParagraphIndex(int index) override { paragraphIndex = index; }
    int GetRangeStart() const override { return rangeStart; }
    void SetRangeStart(int start) override { rangeStart = start; }
    int GetRangeEnd() const override { return rangeEnd; }
    void SetRangeEnd(int end) override { rangeEnd = end; }
    int GetBuildKey() const override { return buildIndex; }
    CQelStringW GetFontName() const override { return fontName; }
    double GetSizePercent() const override { return sizePercent; }
    int GetSizeAtOnce() const override { return sizeAtOnce; }
    bool IsBold() const override;
    bool IsItalic() const override;
    bool IsUnderline() const override;
    void SetExtra(int value) override { secondColor = value; }
    int GetExtra() const override { return secondColor; }
    bool IsDurationMode0() const override { return durationMode == 0; }
    bool IsDurationMode1() const override { return durationMode == 1; }
    bool IsDurationMode2() const override { return durationMode == 2; }

    void SetDirection(int value) { direction = {1, value}; }
    // Takes the path over (null drops the one held).
    void SetMotionPath(std::unique_ptr<IPolyPolygon> path);

    int mediaKind = 0;    // 0 none, 1 video, 2 audio
    int durationMode = 0; // 0 timed; 1 and 2 last until stopped
    AnimationOption<int> direction;
    AnimationOption<int> motionPathId;
    AnimationOption<int> value2;
    AnimationOption<int> effectClass;           // 1 entrance, 2 exit, 4 emphasis, 8 media
    AnimationOption<int> color;                 // red in the low byte
    AnimationOption<int> mediaCommand{0, 1};    // 1 play from the start, 2 toggle pause, 3 stop
    AnimationOption<int> textUnit{1, 0};        // 0 the whole target, 1 words, 2 letters
    AnimationOption<double> unitDelay{0, 10.0}; // percent of the unit duration, or seconds
    int unitDuration = 0;
    int paragraphIndex = -1; // -1 the whole text
    int rangeStart = -1;
    int rangeEnd = -1;
    int buildIndex = 0; // ties the event to its shape's build entry
    CQelStringW fontName;
    int fontStyle = 1; // 1 bold, 2 italic, 3 underline, 4 to 7 their combinations
    double sizePercent = 150.0;
    int sizeAtOnce = 0;
    int secondColor = 0;
    int animateShape = 0;
    int currentUnit = -1; // the text unit being drawn (run-time)
    // How the events of a paragraph build spread their delays: 0 each keeps
    // its base delay; 1 each paragraph waits one step more than the one
    // before; 2 every paragraph waits as many steps as the build has
    // paragraphs less one. The step is seconds for an effect with options,
    // else percent of the base delay.
    int paragraphDelayMode = 0;
    double paragraphDelayStep = 0.0;
    // The delay the steps add to (milliseconds, read unsigned); -1: the
    // event's delay when the mode was set.
    long long paragraphBaseDelay = -1;

private:
    template <class T>
    static int Get(const AnimationOption<T>& option, T* out)
    {
        if (out) *out = option.value;
        return option.has;
    }

    std::unique_ptr<IPolyPolygon> m_motionPath;
};

// One effect on one shape.
class AnimationEvent final
{
public:
    // The sound name holds at most this many characters.
    static constexpr int kSoundNameCapacity = 260;

    AnimationEvent();
    AnimationEvent(int shapeId, int animationId, int begin, int duration);
    // Copies everything but the run-time fields (saved repeat count and
    // begin, the random choice), which keep their defaults.
    AnimationEvent(const AnimationEvent& other);
    AnimationEvent& operator=(const AnimationEvent&) = delete;
    ~AnimationEvent();

    // The end of one play (begin + duration, unsigned).
    unsigned End() const { return unsigned(begin) + unsigned(duration); }
    void SetSoundName(const CQelStringW& name);

    int shapeId = 0;
    int animationId = 0; // 100 motion path, 900 media control, 1000 random
    int begin = 0;       // within the group
    int duration = 0;
    int playState = 0;
    int startType = 1; // 0 on click, 1 after previous, 2 with previous
    int soundKind = 0; // 0 none, 1 stop sounds, 2 gallery sound, 3 and 4 kept with the document
    CQelStringW soundName;
    int soundIndex = -1;
    int repeatCount = 0; // below 2: one play
    int delay = 0;
    int savedRepeatCount = -1;
    int savedBegin = -1;
    int repeatMode = 0; // 0 repeat-count times, 1 until the next click, 2 until the slide ends
    AnimationEventProperty property;
    int resolvedAnimationId = 0; // the random animation's choice while playing
    // The file's markup of an effect the program has no animation for, kept
    // so that it can be written back.
    std::unique_ptr<IZorKeptMarkup> keptMarkup;
};

// The events of one click (or of one automatic start or trigger shape).
class AnimationGroup final
{
public:
    enum TriggerKind
    {
        kOnClick = 1,
        kAutomatic = 2,
        kShapeTrigger = 3
    };

    AnimationGroup() = default;
    AnimationGroup(const AnimationGroup&) = delete;
    AnimationGroup& operator=(const AnimationGroup&) = delete;
    ~AnimationGroup();

    int EventCount() const { return static_cast<int>(m_events.size()); }
    AnimationEvent* EventAt(int index) const;
    AnimationEvent* FirstEvent() const { return EventAt(0); }
    AnimationEvent* PreviousEvent(const AnimationEvent* event) const;
    AnimationEvent* NextEvent(const AnimationEvent* event) const;
    // Position of the event, -1 when absent or null.
    int IndexOf(const AnimationEvent* event) const;

    AnimationEvent* AppendNewEvent();
    AnimationEvent* AddEvent(int shapeId, int animationId, int begin, int duration);
    // Takes the event over; null for null.
    AnimationEvent* AppendEvent(std::unique_ptr<AnimationEvent> event);
    // Appends when the index is not below the count.
    AnimationEvent* InsertNewEventAt(int index);
    // Takes the event over at the index (appended when the index is not
    // below the count); null for null.
    AnimationEvent* InsertEventAt(int index, std::unique_ptr<AnimationEvent> event);
    // Takes the event out without deleting it and repairs the begin times
    // after it; the event, null when absent.
    [[nodiscard]] std::unique_ptr<AnimationEvent> DetachEvent(AnimationEvent* event);

    // Replaces the events by copies of the other's and takes its trigger.
    void CopyFrom(const AnimationGroup& other);

    // Deletes the event and repairs the begin times after it; 0 when null
    // or absent.
    int RemoveEvent(AnimationEvent* event);
    // Removes every other event of the event's shape with this build index.
    bool RemoveSiblingEvents(const AnimationEvent* event, int buildIndex);
    // Removes the shape's events; a trigger on the shape becomes a click.
    bool RemoveShapeEvents(int shapeId);
    // Removes the events whose animation the catalog does not know.
    bool RemoveUnknownAnimations();

    // Hands the events over to the end of the other group; this one is left
    // empty.
    void MoveEventsTo(AnimationGroup& other);
    void DeleteAllEvents();

    // Sets the duration and moves the events that start after it; 0 when absent.
    int SetEventDuration(AnimationEvent* event, int duration);

    AnimationEvent* FindEventOfShape(int shapeId) const;
    AnimationEvent* FindBuildEvent(int shapeId, int buildIndex) const;
    // Mode 3: the first such event; otherwise the one with the smallest
    // paragraph index (the first on ties).
    AnimationEvent* FindLeadBuildEvent(int shapeId, int buildIndex, int mode) const;

    // Timing: the reference an event's begin counts from, the begin times of
    // every event (skip: an event left as it is), and the begin times from a
    // position on after a change before it.
    int ReferenceTime(const AnimationEvent* event) const;
    void Recompute(const AnimationEvent* skip = nullptr);
    int Propagate(int position);

    void SetShapeTrigger(int shapeId)
    {
        triggerKind = kShapeTrigger;
        triggerShape = shapeId;
    }

    int triggerKind = kOnClick;
    int triggerShape = 0;

private:
    void RepairAfterRemoval(int position, bool removedAfterPrevious);

    std::vector<std::unique_ptr<AnimationEvent>> m_events;
};

// One build paragraph of a shape (shape id, build index).
struct ShapeBuildEntry
{
    int shapeId = 0;
    int flag1 = 1;
    int buildIndex = 0;
    int uiExpand = 1;
    int flag2 = 1;
    int build = 3; // the file's build value
    int bldLvl = 0;
    int animBg = 1;
    int rev = 0;
    int flag3 = 1;
    int autoUpdateAnimBg = 0;
    int showMark1 = 0; // set by the show while it prepares a timeline
    int showMark2 = 0;
};

using ShapeBuildList = std::vector<std::unique_ptr<ShapeBuildEntry>>;

class AnimationTimeline;

class IAnimationTimelineGroupIterator
{
public:
    virtual ~IAnimationTimelineGroupIterator() = default;
    virtual int GroupCount() const = 0;
    virtual AnimationGroup* GroupAt(int index) const = 0;
};

class IAnimationTimelineShapeGroups
{
public:
    virtual ~IAnimationTimelineShapeGroups() = default;
    virtual void Advance(int shapeId) = 0;
    virtual void Rewind(int shapeId) = 0;
    virtual AnimationGroup* CurrentGroup(int shapeId) = 0;
    virtual int TriggerGroupCount(int shapeId) const = 0;
    virtual AnimationGroup* TriggerGroupAt(int shapeId, int n) const = 0;
    virtual void Clear() = 0;
};

// The next group per trigger shape.
class CAnimationTimelineShapeGroups final : public IAnimationTimelineShapeGroups
{
public:
    explicit CAnimationTimelineShapeGroups(AnimationTimeline* timeline) : m_timeline(timeline) {}
    CAnimationTimelineShapeGroups(const CAnimationTimelineShapeGroups&) = delete;
    CAnimationTimelineShapeGroups& operator=(const CAnimationTimelineShapeGroups&) = delete;

    // A shape never asked before gets cursor 0, else its cursor moves on.
    void Advance(int shapeId) override;
    void Rewind(int shapeId) override;
    AnimationGroup* CurrentGroup(int shapeId) override;
    int TriggerGroupCount(int shapeId) const override;
    AnimationGroup* TriggerGroupAt(int shapeId, int n) const override;
    void Clear() override { m_cursors.clear(); }

    // The cursor of a shape, -1 when it has none.
    int CursorOf(int shapeId) const;

private:
    std::map<int, int> m_cursors;
    AnimationTimeline* m_timeline;
};

class AnimationTimeline final : public IZorSlideTimeline, public IAnimationTimelineGroupIterator
{
public:
    AnimationTimeline();
    // Constructs and assigns.
    AnimationTimeline(const AnimationTimeline& other);
    AnimationTimeline& operator=(const AnimationTimeline&) = delete;
    ~AnimationTimeline() override;

    [[nodiscard]] std::unique_ptr<IZorSlideTimeline> Clone() const override;

    int GroupCount() const override { return static_cast<int>(m_groups.size()); }
    AnimationGroup* GroupAt(int index) const override;

    // Main groups.
    AnimationGroup* AddGroup();
    AnimationGroup* InsertGroupAt(int index);
    AnimationGroup* InsertGroupAfter(const AnimationGroup* group);
    int IndexOf(const AnimationGroup* group) const;
    int RemoveGroup(AnimationGroup* group);
    AnimationGroup* FirstAutoGroup() const;
    AnimationGroup* PreviousClickGroup(const AnimationGroup* group) const;
    AnimationGroup* PreviousTriggerGroup(const AnimationGroup* group, int shapeId) const;
    // Moves the group's events to the group before it and deletes it; the
    // target, or null when there is none.
    AnimationGroup* MergeWithPrevious(AnimationGroup* group);
    // Makes the event start with the previous one; the group that holds it
    // afterwards, null when nothing changed.
    AnimationGroup* MakeWithPrevious(AnimationEvent* event, AnimationGroup* group);
    bool RemoveSiblingEvents(const AnimationEvent* event, int buildIndex);
    bool RemoveShape(int shapeId);
    bool RemoveUnknownAnimations();
    void RecomputeAll();

    // Searches over the main groups.
    AnimationEvent* FindEventOfShape(int shapeId) const;
    AnimationEvent* FindBuildEvent(int shapeId, int buildIndex) const;
    AnimationGroup* FindBuildGroup(int shapeId, int buildIndex) const;
    AnimationEvent* FindLeadBuildEvent(int shapeId, int buildIndex, int mode) const;
    AnimationGroup* FindLeadBuildGroup(int shapeId, int buildIndex, int mode) const;

    // Appends copies of every main event, in order, to the caller's list.
    void CopyEvents(std::vector<std::unique_ptr<AnimationEvent>>& list) const;
    // Replaces the main groups by groups made from the events (taken over):
    // an on-click event opens a group, the others join the current one.
    void RebuildFromEvents(std::vector<std::unique_ptr<AnimationEvent>> list);

    // Build list.
    int BuildEntryCount() const { return static_cast<int>(m_buildList.size()); }
    const ShapeBuildEntry* BuildEntryAt(int index) const;
    const ShapeBuildList& GetBuildList() const { return m_buildList; }
    ShapeBuildEntry* NewBuildEntry(int shapeId, int keep);
    void PurgeBuildEntries();
    ShapeBuildEntry* FindShapeEntry(int shapeId, int buildIndex) const;
    ShapeBuildEntry* FindFirstShapeEntry(int shapeId) const;
    int RemoveShapeEntry(int shapeId, int buildIndex);
    void CopyShapeEntries(const AnimationTimeline& other);
    int AssignBuildIndices(int shapeId);

    // Play positions.
    AnimationGroup* NextMainGroup();
    AnimationGroup* NextPreviewGroup();
    AnimationGroup* PreviewGroupAt(int index) const;
    unsigned playPosition = 0;
    unsigned previewPosition = 0;
    CAnimationTimelineShapeGroups& ShapeGroups() { return m_shapeGroups; }

    // Preview.
    AnimationGroup* AddPreviewGroup();
    int PreviewGroupCount() const { return static_cast<int>(m_previewList.size()); }
    AnimationGroup* GetPreviewGroup() const { return m_previewGroup.get(); }
    void SetPreviewGroup(const AnimationGroup* group);
    void ClearPreviewList();

    // Copies.
    void Assign(const AnimationTimeline& other);
    void SaveBackup();
    int RestoreBackup();
    int BackupGroupCount() const { return static_cast<int>(m_backupList.size()); }
    void ClearGroups();

private:
    std::vector<std::unique_ptr<AnimationGroup>> m_groups;
    ShapeBuildList m_buildList;
    CAnimationTimelineShapeGroups m_shapeGroups{this};
    std::vector<std::unique_ptr<AnimationGroup>> m_previewList;
    std::unique_ptr<AnimationGroup> m_previewGroup;
    std::vector<std::unique_ptr<AnimationGroup>> m_backupList;
    ShapeBuildList m_backupBuildList;
};

} // namespace Stsa
