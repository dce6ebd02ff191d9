// The contract of slide transitions: the record a transition reports of
// itself to its catalog, the drawing site a player gives it (page images,
// the work buffer, a clip path, presenting a frame), the optional lock
// around each frame, and the transition itself. A transition draws the
// change from the old page to the new one frame by frame: the player calls
// Begin, then OnProgress with the progress rising to 1, then OnEnd.
#pragma once

#include "platform/base/wintypes.h"

namespace Stsa {

class IClipPolyPolygon;

// What a transition reports of itself.
struct TransitionInfo
{
    enum Kind
    {
        kClip = 0,      // draws the new page through a growing clip
        kCraft = 1,     // composes the page images itself
        kExtension = 2, // a transition of the extended set
    };

    int id = 0;
    int kind = 0;
    int optionMask = 0; // the direction codes it accepts (0: none)
    int frameCount = 0; // default number of frames
    int nameId = 0;     // string ids of its name and description (0: none)
    int descriptionId = 0;
};

// The images of a drawing surface.
enum TransitionImage : int
{
    kTransitionOldPage = 0,
    kTransitionNewPage = 1,
    kTransitionBlankPage = 2,   // the look between pages
    kTransitionWorkBuffer = 10, // what Present shows; it keeps earlier frames
};

class ITransitionSurface
{
public:
    virtual ~ITransitionSurface() = default;
    // Draws the whole source image into the target with the current alpha,
    // through the clip path when one is set and not empty.
    virtual void DrawImage(int target, int source) = 0;
    // The same for the comb strokes of a horizontal or vertical comb.
    virtual void DrawBrushHorizontal(int target, int source) = 0;
    virtual void DrawBrushVertical(int target, int source) = 0;
    // Copies the source rectangle of the source image onto the destination
    // rectangle of the target (right and bottom included; an empty rectangle
    // copies nothing).
    virtual void CopyRect(int target, const RECT& destination, int source, const RECT& sourceRect) = 0;
    // 0 to 1.
    virtual void SetAlpha(float alpha) = 0;
    // The surface's clip path that clip transitions fill; null when none.
    virtual IClipPolyPolygon* GetClipPath() = 0;
    // The clip of the next drawings.
    virtual void SetClipPath(IClipPolyPolygon* path) = 0;
};

class ITransitionSite
{
public:
    virtual ~ITransitionSite() = default;
    // Shows the work buffer's rectangle.
    virtual void Present(const RECT& rect) = 0;
    virtual void GetUpdateRect(RECT* rect) = 0;
    // The page in pixels (right and bottom included).
    virtual void GetPageRect(RECT* rect) = 0;
    virtual ITransitionSurface* GetSurface() = 0;
};

// Taken around each frame's drawing.
class ITransitionLock
{
public:
    virtual ~ITransitionLock() = default;
    virtual void Lock() = 0;
    virtual void Prepare() = 0;
    virtual void Commit() = 0;
    virtual void Unlock() = 0;
};

// One object per kind serves every slide; the catalog owns it
// (std::unique_ptr<ITransition>).
class ITransition
{
public:
    virtual ~ITransition() = default;
    // Keeps the site and lock (not owned) and the direction option; 1.
    virtual int Begin(ITransitionSite* site, int option, ITransitionLock* lock) = 0;
    // 1.
    virtual int OnEnd() = 0;
    // Draws the frame of the progress; 0 after any step.
    virtual int OnProgress(double progress) = 0;
    // 1 when the record is filled.
    virtual int GetInfo(TransitionInfo* info) = 0;
};

} // namespace Stsa
