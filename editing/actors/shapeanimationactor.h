// CZorShapeAnimationActor: the marker's editing face on the animation
// timelines of slides. It adds the media play effect to a shape, makes a
// media shape play automatically or on its own click, copies animations
// between slides, keeps shape ids in step when shapes are renumbered and
// removes the animations of deleted shapes.
//
// CZorTakeOffDocumentManager adds a fixed pattern of animations, triggered by
// a click on the shape, to a shape according to its mode.
#pragma once

#include "formats/marker/izoractors.h"
#include "platform/win/refcounted.h"

class IZorMarkerEdits;

namespace Stsa {
class AnimationTimeline;
}

// The animation ids the actor and the take-off manager use.
constexpr int kZorMediaPlayAnimationId = 900;

class CZorShapeAnimationActor final : public CQelNotCounted<IZorShapeAnimationActor>
{
public:
    explicit CZorShapeAnimationActor(IZorMarkerEdits* marker) : m_marker(marker) {}

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    // The media play effect for the shape: with newGroup in a new click group
    // of its own (triggered by a click on the shape when the id is not 0),
    // else with the previous event in the first automatic group (made at the
    // front when there is none). 1 on success.
    int AddShapeAnimation(CZorSlidePage* slide, int shapeId, int optionValue, int newGroup,
                          int startValue) override;
    // The source's events of the old ids, under the matching new ids, each
    // source group becoming a group of the target; 1 when any was copied.
    int CopyShapeAnimations(CZorSlidePage* target, CZorSlidePage* source, const std::vector<int>& newIds,
                            const std::vector<int>& oldIds) override;
    // On the current slide.
    int IsShapeRepeating(int shapeId) override;
    int SetShapeRepeating(int shapeId, int flag) override;
    int HasWithPreviousAnimation(int shapeId) override;
    int HasOwnClickTrigger(int shapeId) override;
    int SetMediaAutoPlay(int shapeId) override;
    int SetMediaClickPlay(int shapeId) override;
    int RemapShapeIds(CZorSlidePage* slide, const ZorShapeIdMap& map) override;
    int RemoveAnimationsOfForms(CZorSlidePage* slide, const Qel::Shape::Forms& forms) override;
    int RemoveAnimationsOfShape(CZorSlidePage* slide, Qel::Shape::Form* shape) override;
    int RemoveAnimationsOfSelection(CZorSlidePage* slide, IZorShapeScan* selection) override;

    // The media class of a slide's shape: a picture playing a movie 1, an
    // audio file 2, a flash file 3; anything else (a missing shape too) 0.
    static int ClassifyMediaShape(CZorSlidePage& slide, int shapeId);

private:
    CZorSlidePage* CurrentSlide() const;
    int SetMediaPlay(int shapeId, int onClick);
    // The slide's timeline as it stands becomes an undo step (code 146 with
    // the description id) before the actor changes it.
    void RecordTimeline(CZorSlidePage* slide, UINT description);
    int RemoveAnimationsOfIds(CZorSlidePage* slide, const std::vector<Qel::Shape::Form*>& forms);

    IZorMarkerEdits* m_marker;
};

class CZorTakeOffDocumentManager final : public CQelNotCounted<IZorTakeOffDocumentManager>
{
public:
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;

    void SetMode(int mode) override { m_mode = mode; }
    int GetMode() override { return m_mode; }
    // Modes 1 to 3 add one group, modes 4 to 7 two; other modes nothing.
    // 1 when something was added.
    int AddTakeOffAnimation(CZorSlidePage* slide, Qel::Shape::Form* shape) override;

private:
    int m_mode = 1;
};

// The slide's timeline, made when it has none; null for a null slide.
Stsa::AnimationTimeline* GetOrCreateTimeline(CZorSlidePage* slide);
