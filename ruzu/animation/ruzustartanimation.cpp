/*
 * Steps through the animation groups of a timeline and has the engine play them. The position is
 * kept in the timeline, not in these objects, so whoever shares the timeline shares the position.
 * Start and Next act on the virtual CurrentGroup, which lets the preview kind reuse the base code
 * for its own groups. Next never moves the position; Advance does that.
 */
#include "ruzu/animation/ruzustartanimation.h"

#include "animation/engine/shapeanimationengine.h"
#include "document/pages/animationrecords.h"

namespace Stsa {

CZorRuzuStartAnimation::CZorRuzuStartAnimation(IShapeAnimationEngine& engine,
                                               IShapeAnimationViewSite* viewSite, AnimationTimeline* timeline)
    : m_engine(engine), m_viewSite(viewSite), m_timeline(timeline)
{}

AnimationGroup* CZorRuzuStartAnimation::CurrentClickGroup()
{
    return m_timeline ? m_timeline->NextMainGroup() : nullptr;
}

// The engine must accept the group in Schedule before StartGroup; a refusal gives 0 and leaves the
// clock alone. The clock is started last and only when idle, so a group can join others already
// running.
int CZorRuzuStartAnimation::StartCurrentGroup()
{
    AnimationGroup* group = CurrentGroup();
    if (!group || !m_engine.Schedule(group)) return 0;
    m_engine.StartGroup(group);
    if (!m_engine.IsRunning()) m_engine.Start(m_viewSite);
    return 1;
}

// The result tells whether there was a group, not whether it started: one the engine refuses to
// schedule still gives 1.
int CZorRuzuStartAnimation::Next()
{
    AnimationGroup* group = CurrentGroup();
    if (!group) return 0;
    if (m_engine.IsScheduled(group))
        m_engine.StopGroup(group);
    else
        StartCurrentGroup();
    return 1;
}

bool CZorRuzuStartAnimation::CurrentGroupPlaying()
{
    AnimationGroup* group = CurrentGroup();
    return group && m_engine.IsScheduled(group);
}

void CZorRuzuStartAnimation::PauseAll()
{
    m_engine.PauseAll();
}

void CZorRuzuStartAnimation::ResumeAll()
{
    m_engine.ResumeAll();
}

void CZorRuzuStartAnimation::StopAll()
{
    m_engine.StopAll();
}

AnimationGroup* CZorRuzuStartAnimation::Reset()
{
    if (!m_timeline) return nullptr;
    m_timeline->playPosition = 0;
    m_timeline->SetPreviewGroup(nullptr);
    m_timeline->ClearPreviewList();
    return CurrentClickGroup();
}

AnimationGroup* CZorRuzuStartAnimation::Advance()
{
    if (!m_timeline) return nullptr;
    ++m_timeline->playPosition;
    return CurrentClickGroup();
}

AnimationGroup* CZorRuzuStartAnimation::CurrentGroup()
{
    return CurrentClickGroup();
}

void CZorRuzuStartRunAnimation::Start()
{
    const AnimationGroup* group = CurrentGroup();
    if (group && group->triggerKind == AnimationGroup::kAutomatic) StartCurrentGroup();
}

AnimationGroup* CZorRuzuStartPreviewAnimation::Reset()
{
    if (!m_timeline) return nullptr;
    // Without preview groups the spare group stands in and no position is touched. Otherwise only
    // previewPosition is rewound, and playPosition keeps its value.
    if (m_timeline->PreviewGroupCount() == 0) return m_timeline->GetPreviewGroup();
    m_timeline->previewPosition = 0;
    return m_timeline->NextPreviewGroup();
}

AnimationGroup* CZorRuzuStartPreviewAnimation::Advance()
{
    if (!m_timeline) return nullptr;
    // The spare group acts as a list of one, so advancing past it ends the preview.
    if (m_timeline->PreviewGroupCount() == 0) {
        // Reading the current preview group drops the spare group.
        m_timeline->SetPreviewGroup(nullptr);
        return nullptr;
    }
    ++m_timeline->previewPosition;
    return m_timeline->NextPreviewGroup();
}

AnimationGroup* CZorRuzuStartPreviewAnimation::CurrentGroup()
{
    if (!m_timeline) return nullptr;
    if (m_timeline->PreviewGroupCount() == 0) return m_timeline->GetPreviewGroup();
    return m_timeline->NextPreviewGroup();
}

// The engine is held by reference and the view site and timeline as plain pointers, so all of them
// must stay alive while the returned object is in use.
std::unique_ptr<IZorRuzuStartAnimation>
CZorRuzuStartAnimationFactory::Create(int kind, IShapeAnimationEngine& engine,
                                      IShapeAnimationViewSite* viewSite, AnimationTimeline* timeline)
{
    switch (kind) {
    case kRun:
        return std::make_unique<CZorRuzuStartRunAnimation>(engine, viewSite, timeline);
    case kPlay:
        return std::make_unique<CZorRuzuStartPlayAnimation>(engine, viewSite, timeline);
    case kPreview:
        return std::make_unique<CZorRuzuStartPreviewAnimation>(engine, viewSite, timeline);
    default:
        return nullptr;
    }
}

} // namespace Stsa
