// The per-part state of the timing import and export: a part keeps one of
// each while its animation timing is read or written, and deletes them with
// itself. The timing layer fills them with what it tracks.
#pragma once

// The animation event that the timing import is filling, as the readers of
// the timing tree's elements reach it. The event records belong to a higher
// layer, which implements this over its event's property bag.
class IAnimationEventTarget
{
public:
    virtual ~IAnimationEventTarget() = default;
    // The event's effect runs over its text piece by piece: by element (0),
    // by word (1) or by letter (2); sets the type and its present flag.
    virtual void SetIterateType(int type) = 0;
    // The interval between the pieces; sets it and its present flag.
    virtual void SetIterateInterval(double interval) = 0;
};

class CAnimationInfo
{
public:
    CAnimationInfo() = default;
    CAnimationInfo(const CAnimationInfo&) = delete;
    CAnimationInfo& operator=(const CAnimationInfo&) = delete;
    virtual ~CAnimationInfo() = default;

    // The event of the effect the timing import began most recently in the
    // part (null before the first); the import sets it when it begins an
    // effect and the event outlives this state's use of it.
    IAnimationEventTarget* GetCurrentEvent() const { return m_currentEvent; }
    void SetCurrentEvent(IAnimationEventTarget* event) { m_currentEvent = event; }

private:
    IAnimationEventTarget* m_currentEvent = nullptr;
};

class CAnimationInfo_Export
{
public:
    CAnimationInfo_Export() = default;
    CAnimationInfo_Export(const CAnimationInfo_Export&) = delete;
    CAnimationInfo_Export& operator=(const CAnimationInfo_Export&) = delete;
    virtual ~CAnimationInfo_Export() = default;
};
