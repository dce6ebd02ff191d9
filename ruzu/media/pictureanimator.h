// Stsa::RuzuPictureAnimator: plays the pictures of more than one frame on
// the shown page (an animated GIF as a picture, a shape's picture fill or
// the slide's background) frame by frame, each picture on a timer of its
// own; a picture that several shapes show is one entry that steps them all.
// Timer ids start at 3000 and are never used twice while the animator
// lives. Pictures loop for ever; the frame reached stays with the picture,
// so a page shown again goes on from there.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <vector>

class CQelTimer;

namespace Qel::Shape::Render {
class ImageSource;
}

namespace Stsa {

class CZorRuzuPage;
class CZorRuzuShape;

// What the animator needs of the show view.
class IZorRuzuPictureView
{
public:
    // Draws the page rectangle (page pixels) again and repaints it; with
    // pagePicture set, the page picture under the moving shapes too.
    virtual void RedrawPictureRect(const RECT& pageRect, bool pagePicture) = 0;
    // Whether the shape is drawn into the page picture (not per frame).
    virtual bool IsShapeInPagePicture(const CZorRuzuShape& shape) const = 0;

protected:
    ~IZorRuzuPictureView() = default;
};

struct AnimatedPictureEntry
{
    Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource> picture;
    // The slide background's area (page pixels); valid only for it.
    bool areaValid = false;
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    std::vector<CZorRuzuShape*> shapes; // not owned
    UINT timerId = 0;
};

class RuzuPictureAnimator
{
public:
    explicit RuzuPictureAnimator(IZorRuzuPictureView& view);
    ~RuzuPictureAnimator();
    RuzuPictureAnimator(const RuzuPictureAnimator&) = delete;
    RuzuPictureAnimator& operator=(const RuzuPictureAnimator&) = delete;

    // The entries of the page's pictures (the list emptied first).
    void PreparePictures(CZorRuzuPage* page);
    // The entry of the picture gains the shape (a new entry with the next
    // timer id when the picture has none).
    void AddShapePicture(const Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>& picture,
                         CZorRuzuShape* shape);
    // The picture is the background over the area (page pixels).
    void AddBackgroundPicture(const Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>& picture,
                              float width, float height);
    // A timer for every entry, at the delay of its picture's active frame.
    void StartPictures();
    // Steps the entries of the timer id to their next frame and redraws.
    void OnPictureTimer(UINT id);
    void StopPictures();

    const std::vector<std::shared_ptr<AnimatedPictureEntry>>& GetEntries() const { return m_entries; }
    UINT GetNextTimerId() const { return m_nextId; }
    // The period (ms) of a frame delay (hundredths of a second); a delay of
    // 0 shows the frame for 100 ms, and no frame shows shorter than 20 ms.
    static UINT FramePeriod(int delay);

private:
    AnimatedPictureEntry* FindEntry(const Qel::Shape::Render::ImageSource* picture) const;
    void StartTimer(AnimatedPictureEntry& entry);
    static void OnTimer(void* context, UINT_PTR id);

    IZorRuzuPictureView& m_view;
    std::vector<std::shared_ptr<AnimatedPictureEntry>> m_entries;
    std::map<UINT, std::unique_ptr<CQelTimer>> m_timers;
    UINT m_nextId = 3000;
};

} // namespace Stsa
