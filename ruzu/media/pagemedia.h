// Stsa::RuzuPageMedia: the sounds and shape media of one show view's page.
// One sound file plays per view at a time (a transition's, an effect's or a
// link's: each new one stops the one before); the shapes of the page keep
// their own media, which the view pauses, resumes and stops together. The
// files played are recorded by path. A file is never deleted here: linked
// media are the user's, and the media the program took out of a document
// are files of the binary cache, which removes them itself.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <vector>

class CZorDocument;

namespace Stsa {

class AnimationEvent;
class CNextTransitionInfo;
class CZorRuzuShape;
class IZorRuzuMediaView;
struct ZorPlayEntry;

// What the page media need of the view beyond the shape media.
class IZorRuzuPageMediaView
{
public:
    // The document whose sounds the current page plays; null when unknown.
    virtual CZorDocument* GetMediaDocument() const = 0;

protected:
    ~IZorRuzuPageMediaView() = default;
};

class RuzuPageMedia
{
public:
    RuzuPageMedia(IZorRuzuMediaView& view, IZorRuzuPageMediaView& pages);
    // Stops the current sound when it is still listed.
    ~RuzuPageMedia();
    RuzuPageMedia(const RuzuPageMedia&) = delete;
    RuzuPageMedia& operator=(const RuzuPageMedia&) = delete;

    // A set stop flag stops the sound; otherwise the file (when there is
    // one) plays once.
    void PlaySoundCommand(const CQelStringW* path, int stop);
    void PlaySoundFile(const CQelStringW& path, int loop);
    void StopSound();
    // The current sound's entry; null when none.
    ZorPlayEntry* GetCurrentSound() const { return m_sound; }

    // The media of the page's shape of the id: 0 when there is no page,
    // shape or medium to play.
    int PlayShapeMediaById(int shapeId, int mediaKind, const CQelStringW& path);
    // The medium of the shape's click action.
    int PlayShapeActionMediaById(int shapeId, int loop);
    int ToggleShapeMediaById(int shapeId, int loop);
    int ResumeShapeMediaById(int shapeId);
    int StopShapeMediaById(int shapeId);
    // Moves a shape's movie with the shape.
    int MoveShapeMediaById(int shapeId);
    // Every shape medium of the page paused or resumed (a paused one plays
    // on), then the sound; stopped.
    void PauseAllMedia();
    void ResumeAllMedia();
    void StopAllMedia();

    // The sound of a slide transition and of an animation effect.
    void PlayTransitionSound(const CNextTransitionInfo& settings);
    void PlayEffectSound(const AnimationEvent& event);

    // Paints the pictures of the movies that play in the view's window.
    void PaintPictures(HDC dc);

    // The paths of the files played, in order.
    void AddTemporaryFile(const CQelStringW& path) { m_files.push_back(path); }
    const std::vector<CQelStringW>& GetFiles() const { return m_files; }

private:
    CZorRuzuShape* FindShape(int shapeId) const;
    // Ids of the page's shapes that hold a play entry.
    std::vector<int> ShapesWithMedia() const;

    IZorRuzuMediaView& m_view;
    IZorRuzuPageMediaView& m_pages;
    ZorPlayEntry* m_sound = nullptr;
    std::vector<CQelStringW> m_files;
};

} // namespace Stsa
