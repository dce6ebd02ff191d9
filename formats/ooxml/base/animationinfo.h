// The per-part state of the timing import and export: a part keeps one of
// each while its animation timing is read or written, and deletes them with
// itself. The timing layer fills them with what it tracks.
#pragma once

namespace Stsa {
class AnimationEvent;
}

class CAnimationInfo
{
public:
    CAnimationInfo() = default;
    CAnimationInfo(const CAnimationInfo&) = delete;
    CAnimationInfo& operator=(const CAnimationInfo&) = delete;
    virtual ~CAnimationInfo() = default;

    // The animation event of the effect the timing import began last in
    // the part (null before the first); the effect's settings go into it.
    Stsa::AnimationEvent* currentEvent = nullptr;
};

class CAnimationInfo_Export
{
public:
    CAnimationInfo_Export() = default;
    CAnimationInfo_Export(const CAnimationInfo_Export&) = delete;
    CAnimationInfo_Export& operator=(const CAnimationInfo_Export&) = delete;
    virtual ~CAnimationInfo_Export() = default;
};
