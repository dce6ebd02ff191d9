// What the timing import and export need of the animation engine above them:
// the catalog's answers about an animation id and the letter and word counts
// of a text as the show draws it. The animation engine registers its
// services at start-up (Stsa::RegisterAnimationServices); until then an id
// has no category and no options, and no text is counted.
#pragma once

class CZorTextObject;

class ITimingAnimationServices
{
public:
    virtual ~ITimingAnimationServices() = default;
    // The catalog category of the animation (0 entrance and exit, 1
    // emphasis, 2 motion path, 3 media); -1 when the catalog does not know it.
    virtual int AnimationCategory(int animationId) = 0;
    // The instant animations, which count their text unit delay in seconds
    // (others in percent of the unit's duration).
    virtual int AnimationHasOptions(int animationId) = 0;
    // Adds the letters and words of a paragraph (-1 the whole text), bullets
    // and automatic numbers included; 0 when they cannot be counted.
    virtual int CountTextUnits(CZorTextObject& text, int paragraph, int* letters, int* words) = 0;
};

// The process-wide services (null: none); the owner keeps them alive.
void SetTimingAnimationServices(ITimingAnimationServices* services);
ITimingAnimationServices* GetTimingAnimationServices();
