// The marker's upkeep of paragraph-by-paragraph builds: the events of a
// shape whose text is animated paragraph by paragraph follow the text as it
// is typed, and each such text command is one undo step with the slide's
// timeline, so that undo gives back the events exactly as they were.
#include "animation/timeline/paragraphbuilds.h"
#include "document/pages/animationrecords.h"
#include "document/pages/docpages.h"
#include "document/pages/slidepage.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/markersite.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "text/edit/texteditor.h"
#include "text/model/textobject.h"

namespace ZorMarkerBuilds {

// The frame's notice that a slide's animations changed.
constexpr int kTimelineChanged = 53258;
// The undo step of a timeline change.
constexpr int kTimelineUndoCode = 146;
constexpr UINT kTimelineUndoText = 251;

Stsa::AnimationTimeline* TimelineOf(CZorSlidePage* slide)
{
    return slide ? dynamic_cast<Stsa::AnimationTimeline*>(slide->GetTimeline()) : nullptr;
}

// The text of the page's first form with the id that holds one.
CZorTextObject* TextOfShape(CZorBaseSlide& page, int shapeId)
{
    page.EnsureLoaded();
    const Qel::Shape::Forms& forms = page.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        Qel::Shape::Form* form = forms.GetAt(i).Get();
        if (!form || int(form->GetId()) != shapeId) continue;
        if (CZorTextObject* text = ZorMarkerText::TextAt(form, 0)) return text;
    }
    return nullptr;
}

} // namespace ZorMarkerBuilds

void CZorMarker::NotifyTimelineChanged()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    int command = ZorMarkerBuilds::kTimelineChanged;
    if (site) site->RunFrameCommand(&command);
}

int CZorMarker::UpdateTextBuildAnimation(int shapeId, int flag)
{
    IZorDocPages* pages = GetCurrentPages();
    auto* slide = dynamic_cast<CZorSlidePage*>(pages ? pages->GetCurrentPage() : nullptr);
    Stsa::AnimationTimeline* timeline = ZorMarkerBuilds::TimelineOf(slide);
    if (!timeline || timeline->GroupCount() == 0) return 0;
    CZorTextObject* text = ZorMarkerBuilds::TextOfShape(*slide, shapeId);
    if (!text) return 0;
    const int changed = ZorParagraphBuilds::KeepInStep(*timeline, shapeId, *text, nullptr, flag == 0);
    if (changed) NotifyTimelineChanged();
    return changed;
}

void CZorMarker::RestartEmptyTextBuild(int shapeId)
{
    IZorDocPages* pages = GetCurrentPages();
    auto* slide = dynamic_cast<CZorSlidePage*>(pages ? pages->GetCurrentPage() : nullptr);
    Stsa::AnimationTimeline* timeline = ZorMarkerBuilds::TimelineOf(slide);
    if (!timeline) return;
    for (int g = 0; g < timeline->GroupCount(); ++g) {
        const Stsa::AnimationGroup* group = timeline->GroupAt(g);
        for (int i = 0; group && i < group->EventCount(); ++i)
            if (Stsa::AnimationEvent* event = group->EventAt(i); event && event->shapeId == shapeId)
                event->property.paragraphBaseDelay = 1000;
    }
    UpdateTextBuildAnimation(shapeId, 1);
}

CZorMarker::TextBuildStep CZorMarker::BeginTextBuildStep(CZorTextEditor& editor)
{
    TextBuildStep step;
    IZorShapeScan* selection = GetSelection();
    Qel::Shape::Form* form = selection && selection->GetCount() == 1 ? selection->GetFormAt(0) : nullptr;
    CZorTextObject* text = editor.GetTextObject();
    // Only the text of a slide shape itself (not a table cell's) is built.
    if (!form || !text || ZorMarkerText::TextAt(form, 0) != text) return step;
    auto* slide = dynamic_cast<CZorSlidePage*>(EditedPage());
    Stsa::AnimationTimeline* timeline = ZorMarkerBuilds::TimelineOf(slide);
    const int shapeId = int(form->GetId());
    if (!timeline || !ZorParagraphBuilds::HasParagraphBuild(*timeline, shapeId)) return step;
    step.slide = slide;
    step.text = text;
    step.shapeId = shapeId;
    step.before = ZorParagraphBuilds::TextCharacters(*text);
    if (CZorUndoManager* manager = CurrentUndoManager(); manager && m_recorder) {
        manager->EnterNested();
        step.grouped = true;
        m_recorder->RecordTimeline(slide, ZorMarkerBuilds::kTimelineUndoCode,
                                   ZorMarkerBuilds::kTimelineUndoText);
    }
    return step;
}

void CZorMarker::EndTextBuildStep(TextBuildStep& step)
{
    if (!step.slide) return;
    // The undo step's timeline item works on the slide's timeline as it is
    // now; the text is still the one edited.
    Stsa::AnimationTimeline* timeline = ZorMarkerBuilds::TimelineOf(step.slide);
    if (timeline && step.text &&
        ZorParagraphBuilds::KeepInStep(*timeline, step.shapeId, *step.text, &step.before, false))
        NotifyTimelineChanged();
    if (step.grouped)
        if (CZorUndoManager* manager = CurrentUndoManager()) manager->LeaveNested();
    step = TextBuildStep();
}
