// The contract between the engine and the shape animations: the event being
// played as an animation sees it, the animation's catalog record and the
// animation itself. One animation object serves every event of its id; the
// catalog owns it (std::unique_ptr<IShapeAnimation>).
#pragma once

#include "platform/base/wintypes.h"

namespace Stsa {

class IAnimationPropertyBag;
class IShapeAnimationViewSite;

// The event an animation draws a frame of.
class IPlayAnimationEvent
{
public:
    virtual ~IPlayAnimationEvent() = default;
    virtual int GetShapeId(int* shapeId) const = 0;
    // The engine's view site, or null.
    virtual IShapeAnimationViewSite* GetViewSite() const = 0;
    virtual IAnimationPropertyBag* GetProperties() const = 0;
    virtual int GetRepeatInfo(int* repeatCount, int* delay, int* savedRepeatCount, int* savedBegin,
                              int* repeatMode) const = 0;
};

// The option words of an animation's catalog record.
struct AnimationOptionBlock
{
    static constexpr int kWords = 40;
    // Word 0: the direction options it accepts; word 3: the effect classes
    // that may use it (1 entrance, 2 exit, 4 emphasis, 8 media, 16 a mark
    // of the show); a few words mark the kind of an animation with 1.
    static constexpr int kDirectionMask = 0;
    static constexpr int kClassMask = 3;
    int words[kWords] = {};
};

// What an animation reports of itself to its catalog.
struct ShapeAnimationInfo
{
    enum Kind
    {
        kEntranceExit = 0,
        kEmphasis = 1,
        kMotionPath = 2,
        kMedia = 3
    };

    int id = 0;
    int kind = 0;
    AnimationOptionBlock options;
    int available = 1;
    int name = 0; // string id of the animation's name
};

// Clears the record's option block (an animation does so before it fills it).
void ResetShapeAnimationOptions(ShapeAnimationInfo& record);
// The record as a lookup prepares it before an animation fills it: id 0,
// kind 0, the options clear, available 1 and name 0.
void InitShapeAnimationInfo(ShapeAnimationInfo& record);

class IShapeAnimation
{
public:
    virtual ~IShapeAnimation() = default;
    // Draws the event's frame at the progress (0 to 1); 0 when it cannot.
    virtual int Play(IPlayAnimationEvent* event, double progress) = 0;
    virtual int GetInfo(ShapeAnimationInfo* record) = 0;
};

} // namespace Stsa
