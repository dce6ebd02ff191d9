/*
 * Edits the animation timelines of slides, in which groups of events have a trigger and each event
 * names its shape by id. The repeat and media play operations work on the marker's current slide,
 * while the others take a slide from the caller. Media play classifies the shape, drops its old
 * events and lets AddShapeAnimation build the new one, all in one undo group. The three public
 * removal calls turn their input into a list of forms and share one routine. Adding, copying,
 * repeat and media play record undo steps; remapping, removal and the preset animations of the
 * second class record none.
 */
#include "editing/actors/shapeanimationactor.h"

#include "document/pages/animationrecords.h"
#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "editing/services/markeredits.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"

#include <algorithm>
#include <memory>

namespace {

// How an event starts, as the timeline stores it: 0 on click, 1 after the
// previous event, 2 with the previous event; 3 is a further kind that the
// copy treats like 2.
constexpr int kShapeActorOnClick = 0;
constexpr int kShapeActorAfterPrevious = 1;
constexpr int kShapeActorWithPrevious = 2;
constexpr int kShapeActorStartKind3 = 3;
constexpr int kShapeActorMediaEffectClass = 8;
// SetShapeRepeating writes this value to repeatMode and IsShapeRepeating tests for it; 0 is
// written when the repeat is switched off.
constexpr int kShapeActorRepeatUntilSlideEnds = 2;
// The timeline undo step and its descriptions: a change of the animations,
// automatic media play, media play on click, the repeat setting.
constexpr int kShapeActorTimelineCode = 146;
constexpr UINT kShapeActorChangeText = 251;
constexpr UINT kShapeActorAutoPlayText = 13080;
constexpr UINT kShapeActorClickPlayText = 13101;
constexpr UINT kShapeActorRepeatText = 13102;

// Null comes back for a null slide, for a slide without a timeline and for a timeline object of
// another type, so callers need one null test for all three cases.
Stsa::AnimationTimeline* ShapeActorTimelineOf(CZorSlidePage* slide)
{
    return slide ? dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline()) : nullptr;
}

// The form at the top of the group tree that holds the form.
Qel::Shape::Form* ShapeActorTopOwner(Qel::Shape::Form* form)
{
    // A form without an owner is its own top, and a null form falls through to a null result.
    while (form && form->GetOwner())
        form = form->GetOwner();
    return form;
}

} // namespace

Stsa::AnimationTimeline* GetOrCreateTimeline(CZorSlidePage* slide)
{
    if (!slide) return nullptr;
    if (Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(slide)) return timeline;
    // Ownership moves to the slide here, so the pointer has to be fetched from the slide again. A
    // timeline object of another type counts as none and also ends up on this path.
    slide->SetTimeline(std::make_unique<Stsa::AnimationTimeline>());
    return ShapeActorTimelineOf(slide);
}

// No interface is offered, not even IUnknown; a given out pointer is still cleared so that the
// caller holds no stale value.
HRESULT CZorShapeAnimationActor::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// Without a marker, a recorder or a slide this does nothing and reports nothing, and the caller's
// change then goes ahead without an undo step.
void CZorShapeAnimationActor::RecordTimeline(CZorSlidePage* slide, UINT description)
{
    CZorUndoRecorder* recorder = m_marker ? m_marker->GetUndoRecorder() : nullptr;
    if (recorder && slide) recorder->RecordTimeline(slide, kShapeActorTimelineCode, description);
}

CZorSlidePage* CZorShapeAnimationActor::CurrentSlide() const
{
    if (!m_marker) return nullptr;
    IZorDocPages* pages = m_marker->GetCurrentPages();
    CZorBaseSlide* page = pages ? pages->GetCurrentPage() : nullptr;
    // The page type test is what makes the static_cast below valid; masters, layouts and other
    // pages give null, so the calls on the current slide do nothing there.
    if (!page || page->GetPageType() != kPageSlide) return nullptr;
    return static_cast<CZorSlidePage*>(page);
}

// Example: click play of a movie with shape id 12 arrives as optionValue 1, newGroup 1, startValue
// 1 and gives a new group triggered by shape 12, whose event has start type 0 and media kind 1.
// With newGroup 0 the same event goes into the automatic group with start type 1.
int CZorShapeAnimationActor::AddShapeAnimation(CZorSlidePage* slide, int shapeId, int optionValue,
                                               int newGroup, int startValue)
{
    if (!slide) return 0;
    // Recorded before GetOrCreateTimeline, which may give the slide its first timeline, so the
    // step is taken from the slide's earlier state.
    RecordTimeline(slide, kShapeActorChangeText);
    Stsa::AnimationTimeline* timeline = GetOrCreateTimeline(slide);
    if (!timeline) return 0;
    Stsa::AnimationGroup* group = nullptr;
    if (newGroup) {
        group = timeline->AddGroup();
        if (shapeId != 0)
            group->SetShapeTrigger(shapeId);
        else
            group->triggerKind = Stsa::AnimationGroup::kOnClick;
    } else {
        // Automatic plays share the first automatic group and so run one after another. A group
        // made for them goes to index 0, ahead of the groups already there.
        group = timeline->FirstAutoGroup();
        if (!group) {
            group = timeline->InsertGroupAt(0);
            group->triggerKind = Stsa::AnimationGroup::kAutomatic;
        }
    }
    Stsa::AnimationEvent* event = group->AddEvent(shapeId, kZorMediaPlayAnimationId, 0, 1000);
    if (!event) return 0;
    // A play of its own click starts on that click; an automatic play starts
    // after the events before it in the automatic group.
    event->startType = newGroup ? kShapeActorOnClick : kShapeActorAfterPrevious;
    event->property.effectClass = {1, kShapeActorMediaEffectClass};
    event->property.mediaCommand = {1, optionValue};
    event->property.mediaKind = startValue;
    // Comes last because the start type and the properties are set after AddEvent and the group
    // has to be recomputed from their final values.
    group->Recompute();
    return 1;
}

// Walks the source in order and copies the events whose shape has a new id. The two id lists are
// matched by position.
int CZorShapeAnimationActor::CopyShapeAnimations(CZorSlidePage* target, CZorSlidePage* source,
                                                 const std::vector<int>& newIds,
                                                 const std::vector<int>& oldIds)
{
    Stsa::AnimationTimeline* from = ShapeActorTimelineOf(source);
    // Tested before the target is touched: with nothing to copy, the target gets neither a
    // timeline nor an undo step.
    if (!target || oldIds.empty() || !from) return 0;
    Stsa::AnimationTimeline* to = GetOrCreateTimeline(target);
    RecordTimeline(target, kShapeActorChangeText);
    // With oldIds {4, 7} and newIds {20}, 4 gives 20, while 7 gives -1 because the new list is too
    // short; an id not listed also gives -1. For an old id listed twice the first position counts.
    auto newIdOf = [&](int oldId) -> int {
        const auto it = std::find(oldIds.begin(), oldIds.end(), oldId);
        if (it == oldIds.end()) return -1;
        const size_t index = static_cast<size_t>(it - oldIds.begin());
        return index < newIds.size() ? newIds[index] : -1;
    };
    int copied = 0;
    for (int g = 0; g < from->GroupCount(); ++g) {
        const Stsa::AnimationGroup* sourceGroup = from->GroupAt(g);
        // Made on first need, so a source group whose events are all skipped or all join an
        // earlier group adds no empty group to the target.
        Stsa::AnimationGroup* newGroup = nullptr;
        for (int e = 0; e < sourceGroup->EventCount(); ++e) {
            const Stsa::AnimationEvent* event = sourceGroup->EventAt(e);
            const int newId = newIdOf(event->shapeId);
            if (newId < 0) continue;
            Stsa::AnimationGroup* group = nullptr;
            // An event that starts with the previous one joins the target's
            // last group; any other starts a group of its own.
            if ((event->startType == kShapeActorWithPrevious || event->startType == kShapeActorStartKind3) &&
                to->GroupCount() > 0) {
                // If the event before it was copied too, the last group is newGroup and the two
                // stay together. If not, the event may join a group the target had before the
                // copy, and the trigger of its source group is not carried over.
                group = to->GroupAt(to->GroupCount() - 1);
            } else {
                if (!newGroup) {
                    newGroup = to->AddGroup();
                    // A shape trigger can't be taken over as it is, since it names a shape by its
                    // id on the source slide. The group starts as a plain click group and gets a
                    // shape trigger again only when the trigger shape has a new id as well.
                    newGroup->triggerKind = sourceGroup->triggerKind == Stsa::AnimationGroup::kShapeTrigger
                                                ? Stsa::AnimationGroup::kOnClick
                                                : sourceGroup->triggerKind;
                    if (sourceGroup->triggerKind == Stsa::AnimationGroup::kShapeTrigger) {
                        const int trigger = newIdOf(sourceGroup->triggerShape);
                        if (trigger >= 0) newGroup->SetShapeTrigger(trigger);
                    }
                }
                group = newGroup;
            }
            // The copy constructor takes over the start type, repeat and effect settings; the
            // shape id is the one field that has to change.
            auto copy = std::make_unique<Stsa::AnimationEvent>(*event);
            copy->shapeId = newId;
            group->AppendEvent(std::move(copy));
            ++copied;
        }
    }
    // Runs over the whole target and not just the new groups, because copied events may have
    // joined a group that was already there.
    for (int g = 0; g < to->GroupCount(); ++g)
        to->GroupAt(g)->Recompute();
    return copied > 0 ? 1 : 0;
}

// Looks at the one event that FindEventOfShape returns, whereas SetShapeRepeating changes every
// event of the shape.
int CZorShapeAnimationActor::IsShapeRepeating(int shapeId)
{
    const Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(CurrentSlide());
    const Stsa::AnimationEvent* event = timeline ? timeline->FindEventOfShape(shapeId) : nullptr;
    return event && event->repeatMode == kShapeActorRepeatUntilSlideEnds ? 1 : 0;
}

// Returns 1 when the shape has at least one event, even if its repeat setting was already the
// wanted one. Switching the repeat on leaves repeatCount alone; switching it off sets the count
// back to 1.
int CZorShapeAnimationActor::SetShapeRepeating(int shapeId, int flag)
{
    CZorSlidePage* slide = CurrentSlide();
    Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(slide);
    if (!timeline) return 0;
    RecordTimeline(slide, kShapeActorRepeatText);
    int changed = 0;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        const Stsa::AnimationGroup* group = timeline->GroupAt(g);
        for (int e = 0; e < group->EventCount(); ++e) {
            Stsa::AnimationEvent* event = group->EventAt(e);
            if (event->shapeId != shapeId) continue;
            if (flag) {
                event->repeatMode = kShapeActorRepeatUntilSlideEnds;
            } else {
                event->repeatMode = 0;
                event->repeatCount = 1;
            }
            changed = 1;
        }
    }
    return changed;
}

// Tests the start type alone and neither the effect nor the trigger of the group, so an event
// other than a media play that starts after the previous one also gives 1.
int CZorShapeAnimationActor::HasWithPreviousAnimation(int shapeId)
{
    const Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(CurrentSlide());
    if (!timeline) return 0;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        const Stsa::AnimationGroup* group = timeline->GroupAt(g);
        for (int e = 0; e < group->EventCount(); ++e) {
            const Stsa::AnimationEvent* event = group->EventAt(e);
            // Automatic plays are stored as starting after the previous event.
            if (event->shapeId == shapeId && event->startType == kShapeActorAfterPrevious) return 1;
        }
    }
    return 0;
}

// Both conditions must hold: the group is triggered by a click on this shape, and it contains an
// on-click event of the same shape. A click on this shape that starts only other shapes gives 0.
int CZorShapeAnimationActor::HasOwnClickTrigger(int shapeId)
{
    const Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(CurrentSlide());
    if (!timeline) return 0;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        const Stsa::AnimationGroup* group = timeline->GroupAt(g);
        if (group->triggerKind != Stsa::AnimationGroup::kShapeTrigger || group->triggerShape != shapeId)
            continue;
        for (int e = 0; e < group->EventCount(); ++e) {
            const Stsa::AnimationEvent* event = group->EventAt(e);
            if (event->shapeId == shapeId && event->startType == kShapeActorOnClick) return 1;
        }
    }
    return 0;
}

int CZorShapeAnimationActor::ClassifyMediaShape(CZorSlidePage& slide, int shapeId)
{
    // The forms are read right after this, so a page whose content is still pending has to be
    // loaded first.
    slide.EnsureLoaded();
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    Qel::Memory::SharePtr<Qel::Shape::Form> form =
        Qel::Shape::FindFormByIdInRange(forms.begin(), forms.end(), static_cast<uint32_t>(shapeId));
    // The id is compared once more, so a search result with a different id counts as a missing
    // shape.
    if (!form.Get() || static_cast<int>(form->GetId()) != shapeId) return 0;
    if (ClassifyShape(form.Get()) != kShapeKindPicture) return 0;
    IZorShape* shape = AsZorShape(form.Get());
    HyperlinkInfo* link = shape ? shape->GetHyperlink() : nullptr;
    IZorHyperlinkAction* action = link ? link->GetAction() : nullptr;
    // The kind test has to come before the static_cast below, which relies on the action being a
    // media action.
    if (!action || action->GetKind() != kHyperlinkActionMedia) return 0;
    switch (static_cast<IZorHyperlinkMediaAction*>(action)->GetMediaKind()) {
    case kHyperlinkMediaMovie:
        return 1;
    case kHyperlinkMediaAudioFile:
        return 2;
    case kHyperlinkMediaFlash:
        return 3;
    default:
        return 0;
    }
}

// Replaces whatever animations the shape has by a single media play. A shape that is not media
// returns 0 before the undo group is opened, so BeginUndoGroup and EndUndoGroup stay paired on
// each path.
int CZorShapeAnimationActor::SetMediaPlay(int shapeId, int onClick)
{
    CZorSlidePage* slide = CurrentSlide();
    if (!slide) return 0;
    const int media = ClassifyMediaShape(*slide, shapeId);
    if (media == 0) return 0;
    // The removal and the new event are one undo step.
    m_marker->BeginUndoGroup();
    // Recorded before the removal so that undo can bring the old events back. AddShapeAnimation
    // records its own step later, inside the same undo group.
    RecordTimeline(slide, onClick ? kShapeActorClickPlayText : kShapeActorAutoPlayText);
    if (Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(slide)) {
        // Without the removal, a change from automatic to click play would leave the shape with
        // both events.
        timeline->RemoveShape(shapeId);
        timeline->PurgeBuildEntries();
    }
    // The media class found above (1 movie, 2 audio file, 3 flash) is stored as the media kind of
    // the event.
    const int added = AddShapeAnimation(slide, shapeId, 1, onClick, media);
    m_marker->EndUndoGroup();
    return added;
}

int CZorShapeAnimationActor::SetMediaAutoPlay(int shapeId)
{
    return SetMediaPlay(shapeId, 0);
}

int CZorShapeAnimationActor::SetMediaClickPlay(int shapeId)
{
    return SetMediaPlay(shapeId, 1);
}

// Rewrites triggers, events and build entries in place. Each stored id is looked up once from its
// old value, so a map that swaps 5 and 7 works in one pass. The result 1 means that the slide has
// a timeline, not that an id changed.
int CZorShapeAnimationActor::RemapShapeIds(CZorSlidePage* slide, const ZorShapeIdMap& map)
{
    Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(slide);
    if (!timeline) return 0;
    // -2 a deleted shape, -1 a shape the map does not name, else the new id.
    auto lookup = [&](int id) -> int64_t {
        const auto it = map.find(static_cast<uint32_t>(id));
        if (it == map.end()) return -1;
        return it->second == kDroppedShapeId ? -2 : static_cast<int64_t>(it->second);
    };
    for (int g = 0; g < timeline->GroupCount();) {
        Stsa::AnimationGroup* group = timeline->GroupAt(g);
        if (group->triggerKind == Stsa::AnimationGroup::kShapeTrigger) {
            const int64_t mapped = lookup(group->triggerShape);
            if (mapped == -2) {
                // A group whose trigger shape is gone can't be started any more, so it goes with
                // all its events, those of other shapes included. The index stays, as the next
                // group moves into this place.
                timeline->RemoveGroup(group);
                continue;
            }
            if (mapped >= 0) group->triggerShape = static_cast<int>(mapped);
        }
        for (int e = 0; e < group->EventCount();) {
            Stsa::AnimationEvent* event = group->EventAt(e);
            const int64_t mapped = lookup(event->shapeId);
            if (mapped == -2) {
                // The index e is not advanced after a removal; otherwise the event that moves into
                // the gap would be skipped.
                group->RemoveEvent(event);
                continue;
            }
            if (mapped >= 0) event->shapeId = static_cast<int>(mapped);
            ++e;
        }
        ++g;
    }
    // Entries to drop are collected first, because removing them inside the loop would change the
    // list while it is being walked.
    std::vector<std::pair<int, int>> dropped;
    for (const auto& entry : timeline->GetBuildList()) {
        const int64_t mapped = lookup(entry->shapeId);
        if (mapped == -2)
            dropped.emplace_back(entry->shapeId, entry->buildIndex);
        else if (mapped >= 0)
            entry->shapeId = static_cast<int>(mapped);
    }
    for (const auto& [shapeId, buildIndex] : dropped)
        timeline->RemoveShapeEntry(shapeId, buildIndex);
    return 1;
}

// Despite its name it takes forms. Each is replaced by the outermost form that holds it, so
// passing one member of a group removes the animations of the whole group. The result 1 says that
// there was a timeline and a list, not that an event was found.
int CZorShapeAnimationActor::RemoveAnimationsOfIds(CZorSlidePage* slide,
                                                   const std::vector<Qel::Shape::Form*>& forms)
{
    Stsa::AnimationTimeline* timeline = ShapeActorTimelineOf(slide);
    if (!timeline || forms.empty()) return 0;
    for (Qel::Shape::Form* form : forms)
        if (Qel::Shape::Form* top = ShapeActorTopOwner(form))
            timeline->RemoveShape(static_cast<int>(top->GetId()));
    // Done once after the loop, since removing a shape's events can leave build entries without an
    // event.
    timeline->PurgeBuildEntries();
    return 1;
}

int CZorShapeAnimationActor::RemoveAnimationsOfForms(CZorSlidePage* slide, const Qel::Shape::Forms& forms)
{
    std::vector<Qel::Shape::Form*> list;
    for (const auto& form : forms)
        if (form.Get()) list.push_back(form.Get());
    return RemoveAnimationsOfIds(slide, list);
}

int CZorShapeAnimationActor::RemoveAnimationsOfShape(CZorSlidePage* slide, Qel::Shape::Form* shape)
{
    if (!shape) return 0;
    return RemoveAnimationsOfIds(slide, {shape});
}

int CZorShapeAnimationActor::RemoveAnimationsOfSelection(CZorSlidePage* slide, IZorShapeScan* selection)
{
    if (!selection) return 0;
    std::vector<Qel::Shape::Form*> list;
    for (int i = 0; i < selection->GetCount(); ++i)
        if (Qel::Shape::Form* form = selection->GetFormAt(i)) list.push_back(form);
    return RemoveAnimationsOfIds(slide, list);
}

HRESULT CZorTakeOffDocumentManager::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

// Modes 1 to 3 index the single tables with mode - 1, so mode 2 adds effect 6 with direction 32.
// Modes 4 to 7 index the pair table with mode - 4, so mode 5 adds effect 1 with direction 8,
// followed by a group with effect 11.
int CZorTakeOffDocumentManager::AddTakeOffAnimation(CZorSlidePage* slide, Qel::Shape::Form* shape)
{
    if (!slide || !shape) return 0;
    Stsa::AnimationTimeline* timeline = GetOrCreateTimeline(slide);
    const int shapeId = static_cast<int>(shape->GetId());
    // Each group starts with one on-click event; the caller then sets the shape trigger or changes
    // the start type.
    auto addGroup = [&](int animationId, int direction) {
        Stsa::AnimationGroup* group = timeline->AddGroup();
        Stsa::AnimationEvent* event = group->AddEvent(shapeId, animationId, 0, 500);
        event->startType = kShapeActorOnClick;
        event->property.direction = {1, direction};
        event->property.effectClass = {1, 2};
        return group;
    };
    static constexpr int kSingleEffects[] = {2, 6, 11};
    static constexpr int kSingleDirections[] = {2, 32, 0};
    static constexpr int kPairDirections[] = {2, 8, 32, 64};
    if (m_mode >= 1 && m_mode <= 3) {
        addGroup(kSingleEffects[m_mode - 1], kSingleDirections[m_mode - 1])->SetShapeTrigger(shapeId);
        return 1;
    }
    if (m_mode >= 4 && m_mode <= 7) {
        addGroup(1, kPairDirections[m_mode - 4])->SetShapeTrigger(shapeId);
        Stsa::AnimationGroup* second = addGroup(11, 0);
        // The second group gets no shape trigger: its event follows the first effect by itself.
        // The start type is changed after the group was built, hence the Recompute.
        second->FirstEvent()->startType = kShapeActorAfterPrevious;
        second->Recompute();
        return 1;
    }
    return 0;
}
