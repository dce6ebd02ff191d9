#include "ruzu/animation/ruzutimeline.h"

#include "animation/engine/shapeanimationcatalog.h"
#include "animation/engine/textbuildnumbering.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "platform/gdiplus/fontinfo.h"
#include "platform/win/resource.h"
#include "ruzu/animation/animatedtextlayout.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/style/theme.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace Stsa {

namespace RuzuTimelineImpl {

// The string of the face used when a font effect's face has no stand-in.
constexpr UINT kFallbackFace = 104;

CZorTextObject* TextOfShape(CZorBaseSlide& slide, int shapeId)
{
    return FindShapeTextObject(&slide, static_cast<uint32_t>(shapeId));
}

bool HasCharacters(CZorTextObject* text)
{
    const CZorTextString* string = text ? text->GetString() : nullptr;
    return string && string->Length() > 0;
}

// The whole length of a text effect that builds unit by unit (the event's
// own duration when the units cannot be counted).
void ApplyIteratedTiming(AnimationGroup& group, AnimationEvent& event, CZorTextObject* text,
                         const IShapeAnimationCatalog* catalog)
{
    AnimationEventProperty& bag = event.property;
    int mode = 0;
    bag.GetTextUnit(&mode);
    double interval = 0.0;
    if (!bag.GetUnitDelay(&interval)) interval = 0.0;
    int letters = 0, words = 0;
    if (!TextBuildNumbering(&letters, text, &words, bag.paragraphIndex) || letters <= 0) return;
    const bool inSeconds = AnimationHasOptions(event.animationId, catalog) != 0;
    const int duration = IteratedTextDuration(mode, interval, bag.unitDuration, letters, words, inSeconds);
    if (duration >= 0 && duration != event.duration) group.SetEventDuration(&event, duration);
}

// The face of a font effect that this system does not have becomes the
// face that stands in for it, or the program's fallback face.
void ResolveEffectFont(AnimationEventProperty& bag)
{
    if (bag.fontName.IsEmpty() || QelDRFontExistSimple(QEL_DR_ANY_SLOT, bag.fontName.GetString())) return;
    WCHAR substitute[QEL_DR_FACE_BUFFER] = {};
    if (QelDRGetFontNameSimple(QEL_DR_ANY_SLOT, bag.fontName.GetString(), substitute) && substitute[0]) {
        bag.fontName = CQelStringW(substitute);
        return;
    }
    CQelStringW fallback;
    fallback.LoadShortString(QelGetProgramInstance(), kFallbackFace);
    if (!fallback.IsEmpty()) bag.fontName = fallback;
}

} // namespace RuzuTimelineImpl

int IteratedTextDuration(int mode, double interval, int baseDuration, int letters, int words, bool inSeconds)
{
    const int clampedBase = baseDuration < 0 ? 0 : baseDuration;
    const double base = double(clampedBase);
    if (mode == 0) return clampedBase;
    int units = 0;
    if (mode == 1)
        units = words;
    else if (mode == 2)
        units = letters;
    else
        return -1;
    const double steps = double(units > 0 ? units - 1 : 0);
    const double sum =
        inSeconds ? base + steps * interval * 1000.0 : base + steps * interval * double(0.01f) * base;
    // The interval comes from the file: a huge, negative or broken one must
    // not leave the int range.
    if (!std::isfinite(sum) || sum >= double(INT_MAX)) return std::isnan(sum) ? clampedBase : INT_MAX;
    if (sum <= 0.0) return 0;
    return int(sum);
}

int PrepareSlideTimeline(CZorBaseSlide& slide, AnimationTimeline& timeline,
                         const IShapeAnimationCatalog* catalog)
{
    using namespace RuzuTimelineImpl;
    // What the show changes is given back when it ends: the timeline as
    // read is kept first.
    if (timeline.BackupGroupCount() == 0 && timeline.GroupCount() > 0) timeline.SaveBackup();
    bool changed = false;
    changed |= timeline.RemoveUnknownAnimations();
    const int entriesBefore = timeline.BuildEntryCount();
    timeline.PurgeBuildEntries();
    changed |= timeline.BuildEntryCount() != entriesBefore;

    std::vector<std::pair<AnimationGroup*, AnimationEvent*>> doomed;
    for (int g = 0; g < timeline.GroupCount(); ++g) {
        AnimationGroup* group = timeline.GroupAt(g);
        bool retime = false;
        for (int e = 0; e < group->EventCount(); ++e) {
            AnimationEvent* event = group->EventAt(e);
            if (!event) continue;
            // The slide's first effect follows nothing: it starts by itself.
            if (g == 0 && e == 0 && (event->startType == 1 || event->startType == 2) &&
                group->triggerKind == AnimationGroup::kOnClick) {
                group->triggerKind = AnimationGroup::kAutomatic;
                changed = true;
            }
            CZorTextObject* text = TextOfShape(slide, event->shapeId);
            if (!HasCharacters(text)) continue;
            AnimationEventProperty& bag = event->property;
            if (event->duration > 0 && bag.unitDuration == 0) bag.unitDuration = event->duration;
            ShapeBuildEntry* entry = timeline.FindShapeEntry(event->shapeId, bag.buildIndex);
            if (!entry) {
                entry = timeline.NewBuildEntry(event->shapeId, 1);
                bag.buildIndex = entry->buildIndex;
                changed = true;
            }
            // A font effect plays on the text alone, a fill or line colour
            // effect on the shape with its background.
            if (IsFontAnimation(event->animationId, catalog)) {
                changed |= entry->flag1 != 0 || entry->animBg != 0;
                entry->flag1 = 0;
                entry->animBg = 0;
            } else if (entry->flag1 == 0) {
                entry->flag1 = 1;
                changed = true;
            }
            if ((IsFillColorAnimation(event->animationId, catalog) ||
                 IsLineColorAnimation(event->animationId, catalog)) &&
                entry->animBg != 1) {
                entry->animBg = 1;
                changed = true;
            }
            // An instant effect that follows the previous one plays with it.
            if (AnimationHasOptions(event->animationId, catalog) && event->startType == 1 &&
                (bag.IsDurationMode1() || bag.IsDurationMode2())) {
                event->startType = 2;
                retime = true;
                changed = true;
            }
            if (IsFontNameAnimation(event->animationId, catalog)) ResolveEffectFont(bag);
            if (entry->build == 3 || bag.paragraphIndex >= 0)
                ApplyIteratedTiming(*group, *event, text, catalog);
            const CZorTextDocument* document = text->GetDocument(0);
            if (document && bag.paragraphIndex >= 0) {
                if (bag.paragraphIndex < document->ParagraphCount()) {
                    const CZorTextParagraph* paragraph = document->ParagraphAt(bag.paragraphIndex);
                    const int start = int(paragraph->GetStart());
                    bag.rangeStart = start;
                    bag.rangeEnd = start + int(paragraph->GetLength()) + 1;
                } else {
                    doomed.emplace_back(group, event);
                }
            }
        }
        if (retime) group->Recompute();
    }
    // Effects on paragraphs the text no longer has go, and groups left
    // without an effect with them.
    for (const auto& [group, event] : doomed) {
        group->RemoveEvent(event);
        changed = true;
    }
    for (int g = timeline.GroupCount() - 1; g >= 0; --g) {
        AnimationGroup* group = timeline.GroupAt(g);
        if (group && group->EventCount() == 0) {
            timeline.RemoveGroup(group);
            changed = true;
        }
    }
    return changed ? 1 : 0;
}

namespace RuzuTimelineImpl {

// Each slide is checked when its page is prepared, before it plays (or is
// drawn ahead): the slides of a long show are not all loaded for the first
// page. False for a page without slide.
bool PreparePageSlide(CZorRuzuPage& page)
{
    CZorSlidePage* slide = page.GetSlidePage();
    if (!slide) return false;
    slide->EnsureLoaded();
    if (auto* timeline = dynamic_cast<AnimationTimeline*>(slide->GetTimeline()))
        PrepareSlideTimeline(*slide, *timeline);
    return true;
}

// The event is the text half of a split already made: its body half, the
// same effect on the same shape and build playing the shape as a whole,
// stands right before it.
bool IsSecondHalf(const AnimationGroup& group, int index)
{
    const AnimationEvent* event = group.EventAt(index);
    const AnimationEvent* before = index > 0 ? group.EventAt(index - 1) : nullptr;
    return event && before && before->property.animateShape == 1 && event->property.animateShape == 0 &&
           before->shapeId == event->shapeId && before->animationId == event->animationId &&
           before->property.buildIndex == event->property.buildIndex;
}

} // namespace RuzuTimelineImpl

bool SplitTextBuildEvents(CZorRuzuShapeContainer& shapes, AnimationTimeline& timeline)
{
    using namespace RuzuTimelineImpl;
    bool split = false;
    // The text half of the last split, over every group.
    const AnimationEvent* lastSecond = nullptr;
    for (int g = 0; g < timeline.GroupCount(); ++g) {
        AnimationGroup* group = timeline.GroupAt(g);
        // Trigger sequences are left as they are.
        if (!group || group->triggerKind == AnimationGroup::kShapeTrigger) continue;
        for (int e = 0; e < group->EventCount(); ++e) {
            AnimationEvent* event = group->EventAt(e);
            if (!event) continue;
            const AnimationEventProperty& bag = event->property;
            IAnimationShape* shape = shapes.FindShape(event->shapeId, 0);
            const auto* ruzu = static_cast<const CZorRuzuShape*>(shape);
            const ShapeBuildEntry* entry = timeline.FindShapeEntry(event->shapeId, bag.buildIndex);
            int mode = 0;
            double interval = 0.0;
            // A text built unit by unit with its shape, the shape drawing a
            // fill or a line: the shape comes first as a whole in the base
            // duration, then its text unit by unit.
            const bool splits = ruzu && !ruzu->IsMasterShape() && ruzu->HasAnimatableText() && entry &&
                                bag.animateShape == 0 && !IsSecondHalf(*group, e) && bag.GetTextUnit(&mode) &&
                                mode != 0 && entry->build == 3 && entry->animBg &&
                                !(ruzu->HasNoFill() && ruzu->HasNoLine()) && bag.GetUnitDelay(&interval) &&
                                interval != 0.0;
            if (!splits) continue;
            // The body half goes in front; the effect itself becomes the text
            // half, which follows it.
            auto first = std::make_unique<AnimationEvent>(*event);
            first->duration = bag.unitDuration;
            first->property.animateShape = 1;
            if (lastSecond && event->startType == 1) first->begin = lastSecond->begin + lastSecond->duration;
            if (lastSecond && event->startType == 2) first->begin = lastSecond->begin;
            const int firstEnd = first->begin + first->duration;
            event->property.animateShape = 0;
            event->begin =
                lastSecond && event->startType == 2 ? lastSecond->begin + lastSecond->duration : firstEnd;
            event->startType = 1;
            event->delay = 0;
            lastSecond = event;
            if (!group->InsertEventAt(e, std::move(first))) continue;
            ++e;
            split = true;
        }
        if (split) group->Recompute();
    }
    return split;
}

void BuildRuzuTimeline(CZorRuzuMarker& marker)
{
    CZorRuzuPage* page = marker.GetRuzuPage();
    if (!page || !RuzuTimelineImpl::PreparePageSlide(*page)) return;
    // The shapes are built after the check, so that what plays is what the
    // shapes were made for.
    page->SetRuzuShapes(BuildRuzuPageShapes(page));
    LayOutPageAnimatedText(*page);
    // An edit of the owner's text still open ends with the preparation.
    if (IZorMarker* owner = marker.GetOwnerMarker())
        if (IZorMarkerSite* site = owner->GetSite())
            if (IZorTextEditController* editing = site->GetTextEditController();
                editing && editing->IsEditing())
                editing->EndEdit(0, 1);
    CZorSlidePage* slide = page->GetSlidePage();
    auto* timeline = slide ? dynamic_cast<AnimationTimeline*>(slide->GetTimeline()) : nullptr;
    CZorRuzuShapeContainer* shapes = page->GetRuzuShapes();
    if (timeline && shapes && shapes->CountTextShapes() > 0 && SplitTextBuildEvents(*shapes, *timeline))
        NotifyRuzuTimelinesChanged();
}

std::unique_ptr<CZorRuzuShapeContainer> BuildRuzuShapesAhead(CZorRuzuPage* page)
{
    if (!page || !RuzuTimelineImpl::PreparePageSlide(*page)) return nullptr;
    return BuildRuzuPageShapes(page);
}

std::unique_ptr<CZorRuzuShapeContainer> BuildRuzuPageShapes(CZorRuzuPage* page)
{
    std::unique_ptr<CZorRuzuShapeContainer> shapes = BuildRuzuShapeContainer(page);
    CZorSlidePage* slide = page ? page->GetSlidePage() : nullptr;
    if (!shapes || !slide) return shapes;
    // Colour effects start from each shape's own colours on this page.
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    const Qel::Shape::ColorMap* colorMap = slide->GetColorMap();
    for (const std::unique_ptr<CZorRuzuShape>& shape : shapes->GetShapes())
        if (shape) shape->InitColors(theme.Get(), colorMap);
    return shapes;
}

} // namespace Stsa
