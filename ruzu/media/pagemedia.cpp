/*
 * Plays one current sound and the shape media of a show view's page. Transition, effect and
 * command sounds all end in PlaySoundFile, which stops the sound held in m_sound before it starts
 * the next. The calls by shape id look the shape up afresh in the view's present page and hand it
 * on together with the view. Pausing, resuming or stopping everything gathers the ids first and
 * then runs those same calls on each one.
 */
#include "ruzu/media/pagemedia.h"

#include "document/pages/animationrecords.h"
#include "document/pages/slidetransition.h"
#include "ruzu/media/mediaplaymanager.h"
#include "ruzu/media/ruzusounds.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"

#include <functional>

namespace Stsa {

RuzuPageMedia::RuzuPageMedia(IZorRuzuMediaView& view, IZorRuzuPageMediaView& pages)
    : m_view(view), m_pages(pages)
{}

RuzuPageMedia::~RuzuPageMedia()
{
    StopSound();
}

void RuzuPageMedia::PlaySoundCommand(const CQelStringW* path, int stop)
{
    if (stop) {
        StopSound();
        return;
    }
    if (path && !path->IsEmpty()) PlaySoundFile(*path, 0);
}

void RuzuPageMedia::PlaySoundFile(const CQelStringW& path, int loop)
{
    // Must come before m_sound is overwritten: the old entry would otherwise play on with nothing
    // here left to stop it.
    StopSound();
    m_sound = GetMediaPlayManager()->PlayMedia(ZorPlayRequest{loop, 1, kZorMediaAudio}, path);
    AddTemporaryFile(path);
}

void RuzuPageMedia::StopSound()
{
    // Without a sound the manager (and the media system) is not started.
    if (!m_sound) return;
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    // m_sound is cleared only here, so it can still point to the entry of a sound that has ended
    // by itself; the manager is asked before the entry is stopped.
    if (m_sound && manager->IsPlaying(m_sound)) manager->StopMedia(m_sound);
    m_sound = nullptr;
}

CZorRuzuShape* RuzuPageMedia::FindShape(int shapeId) const
{
    CZorRuzuPage* page = m_view.GetMediaPage();
    CZorRuzuShapeContainer* shapes = page ? page->GetRuzuShapes() : nullptr;
    // The container holds show shapes only.
    return shapes ? static_cast<CZorRuzuShape*>(shapes->FindShape(shapeId, 0)) : nullptr;
}

std::vector<int> RuzuPageMedia::ShapesWithMedia() const
{
    std::vector<int> ids;
    CZorRuzuPage* page = m_view.GetMediaPage();
    CZorRuzuShapeContainer* shapes = page ? page->GetRuzuShapes() : nullptr;
    if (!shapes) return ids;
    // A group is not acted on itself: its members are, down to the shapes.
    std::function<void(CZorRuzuShape*)> visit = [&](CZorRuzuShape* shape) {
        if (!shape) return;
        // Groups inside groups are walked the same way. A group whose children are 5 and 6, of
        // which only 6 has an entry, adds just 6.
        if (shape->GetChildCount() > 0) {
            for (int i = 0; i < shape->GetChildCount(); ++i)
                visit(shape->GetChild(i));
            return;
        }
        int id = 0;
        // A shape without an id is left out, since the callers reach the shapes again through
        // FindShape.
        if (shape->GetMediaEntry() && shape->GetId(&id)) ids.push_back(id);
    };
    for (const std::unique_ptr<CZorRuzuShape>& shape : shapes->GetShapes())
        visit(shape.get());
    return ids;
}

int RuzuPageMedia::PlayShapeMediaById(int shapeId, int mediaKind, const CQelStringW& path)
{
    CZorRuzuShape* shape = FindShape(shapeId);
    if (!shape || !mediaKind || path.IsEmpty()) return 0;
    const bool played = PlayShapeMedia(*shape, mediaKind, path, m_view, 0);
    AddTemporaryFile(path);
    return played ? 1 : 0;
}

int RuzuPageMedia::PlayShapeActionMediaById(int shapeId, int loop)
{
    CZorRuzuShape* shape = FindShape(shapeId);
    if (!shape) return 0;
    const CQelStringW path = GetRuzuShapeMediaPath(*shape);
    AddTemporaryFile(path);
    return PlayShapeMedia(*shape, GetRuzuShapeMediaClass(*shape), path, m_view, loop) ? 1 : 0;
}

int RuzuPageMedia::ToggleShapeMediaById(int shapeId, int loop)
{
    CZorRuzuShape* shape = FindShape(shapeId);
    return shape && ToggleShapeMedia(*shape, m_view, loop) ? 1 : 0;
}

int RuzuPageMedia::ResumeShapeMediaById(int shapeId)
{
    CZorRuzuShape* shape = FindShape(shapeId);
    ZorPlayEntry* entry = shape ? shape->GetMediaEntry() : nullptr;
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    // A paused entry has to count as playing for the manager, or it would be turned away here and
    // could not be resumed.
    if (!entry || !manager->IsPlaying(entry) || !manager->IsKindAvailable(entry->kind)) return 0;
    return manager->ResumeMedia(entry) ? 1 : 0;
}

int RuzuPageMedia::StopShapeMediaById(int shapeId)
{
    CZorRuzuShape* shape = FindShape(shapeId);
    return shape && StopShapeMedia(*shape, m_view) ? 1 : 0;
}

int RuzuPageMedia::MoveShapeMediaById(int shapeId)
{
    CZorRuzuShape* shape = FindShape(shapeId);
    return shape && MoveShapeMedia(*shape, m_view) ? 1 : 0;
}

void RuzuPageMedia::PauseAllMedia()
{
    // This toggles, so a second call does not repeat the first: paused shape media go on, while
    // the sound below is only ever paused.
    for (int id : ShapesWithMedia())
        ToggleShapeMediaById(id, 0);
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    if (m_sound && manager->IsPlaying(m_sound)) manager->PauseMedia(m_sound);
}

void RuzuPageMedia::ResumeAllMedia()
{
    for (int id : ShapesWithMedia())
        ResumeShapeMediaById(id);
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    if (m_sound && manager->IsPlaying(m_sound)) manager->ResumeMedia(m_sound);
}

void RuzuPageMedia::StopAllMedia()
{
    // Covers the shapes only; the sound in m_sound plays on until StopSound, a new sound or the
    // destructor ends it.
    for (int id : ShapesWithMedia())
        StopShapeMediaById(id);
}

void RuzuPageMedia::PlayTransitionSound(const CNextTransitionInfo& settings)
{
    if (!settings.HasSound()) return;
    // TransitionSoundPath returns an empty path for this choice, so the stop has to be caught
    // here; further down it would look like no sound at all.
    if (settings.GetSoundValue1() && settings.GetSoundValue2() == 1) {
        StopSound();
        return;
    }
    const CQelStringW path = TransitionSoundPath(settings, m_pages.GetMediaDocument());
    // An empty path leaves the present sound playing, because the stop happens inside
    // PlaySoundFile.
    if (!path.IsEmpty()) PlaySoundFile(path, settings.GetLoopSound() ? 1 : 0);
}

void RuzuPageMedia::PlayEffectSound(const AnimationEvent& event)
{
    if (event.soundKind == 0) return;
    // Kind 0 leaves the present sound alone, kind 1 ends it, and the other kinds replace it when
    // they lead to a file.
    if (event.soundKind == 1) {
        StopSound();
        return;
    }
    const CQelStringW path =
        EventSoundPath(event.soundKind, event.soundName, event.soundIndex, m_pages.GetMediaDocument());
    if (!path.IsEmpty()) PlaySoundFile(path, 0);
}

void RuzuPageMedia::PaintPictures(HDC dc)
{
    if (HWND window = m_view.GetMediaWindow()) GetMediaPlayManager()->PaintPictures(dc, window);
}

} // namespace Stsa
