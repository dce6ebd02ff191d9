/*
 * Steps the multi-frame pictures of a shown page through their frames. PreparePictures rebuilds
 * the entries from the page's background and shapes, and StartPictures then gives each entry a
 * timer keyed by its id. A tick moves the picture to its next frame, restarts the timer with that
 * frame's delay and asks the view to redraw the area that shows it. Entries hold raw shape
 * pointers, so they must be prepared again before the page's shapes go away; StopPictures stops
 * the timers but keeps the entries.
 */
#include "ruzu/media/pictureanimator.h"

#include "document/pages/slidebackground.h"
#include "document/pages/slidepage.h"
#include "platform/win/timer.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/shapeengine.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"
#include "shape/style/theme.h"

#include <algorithm>
#include <cmath>

namespace Stsa {

namespace RuzuPictureAnimatorImpl {

// An empty rectangle does not count, so a zeroed start value does not stretch the result to the
// page corner: {0,0,0,0} with {50,60,90,100} gives {50,60,90,100}, not {0,0,90,100}.
RECT UnionRect(const RECT& a, const RECT& b)
{
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Converts shape units to pixels at 96 to the inch. If the engine had 576 units per inch, 1152
// units would give 192 pixels; a resolution that is not positive gives 0 instead of a division by
// zero.
float PagePixels(float units)
{
    const float resolution = Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
    return resolution > 0.0f ? units * 96.0f / resolution : 0.0f;
}

} // namespace RuzuPictureAnimatorImpl

RuzuPictureAnimator::RuzuPictureAnimator(IZorRuzuPictureView& view) : m_view(view) {}

RuzuPictureAnimator::~RuzuPictureAnimator()
{
    // The timers carry this object as their context, so none may tick after it is gone.
    StopPictures();
}

UINT RuzuPictureAnimator::FramePeriod(int delay)
{
    if (delay <= 0) return 100;
    // Widened before the multiplication, so a huge delay cannot overflow int before it is cut to
    // one hour. A delay of 7 gives 70 ms; a delay of 1 gives 10 ms and is raised to 20.
    const long long ms = (long long)delay * 10;
    return UINT(std::clamp(ms, 20LL, 3600000LL));
}

AnimatedPictureEntry* RuzuPictureAnimator::FindEntry(const Qel::Shape::Render::ImageSource* picture) const
{
    // Compared by object, not by content: two sources loaded from the same file are two entries
    // with two timers.
    for (const std::shared_ptr<AnimatedPictureEntry>& entry : m_entries)
        if (entry->picture.Get() == picture) return entry.get();
    return nullptr;
}

void RuzuPictureAnimator::AddShapePicture(
    const Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>& picture, CZorRuzuShape* shape)
{
    if (!picture.Get()) return;
    AnimatedPictureEntry* entry = FindEntry(picture.Get());
    if (!entry) {
        auto made = std::make_shared<AnimatedPictureEntry>();
        made->picture = picture;
        // The counter is not reset by PreparePictures, so a late tick with an id from an earlier
        // page matches no entry.
        made->timerId = m_nextId++;
        entry = made.get();
        m_entries.push_back(std::move(made));
    }
    // The background passes no shape, and a shape that shows the same picture twice is listed
    // once, so it is redrawn once per tick.
    if (shape && std::find(entry->shapes.begin(), entry->shapes.end(), shape) == entry->shapes.end())
        entry->shapes.push_back(shape);
}

void RuzuPictureAnimator::AddBackgroundPicture(
    const Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>& picture, float width, float height)
{
    if (!picture.Get()) return;
    AnimatedPictureEntry* entry = FindEntry(picture.Get());
    if (!entry) {
        AddShapePicture(picture, nullptr);
        // The picture is neither null nor known at this point, so AddShapePicture has just put its
        // entry at the back.
        entry = m_entries.back().get();
    }
    entry->areaValid = true;
    entry->left = entry->top = 0.0f;
    entry->width = width;
    entry->height = height;
}

void RuzuPictureAnimator::PreparePictures(CZorRuzuPage* page)
{
    using namespace RuzuPictureAnimatorImpl;
    StopPictures();
    m_entries.clear();
    m_timers.clear();
    // Without a page or slide the animator stays empty, and the shape pointers of the page before
    // are already dropped.
    CZorSlidePage* slide = page ? page->GetSlidePage() : nullptr;
    if (!slide) return;
    if (const auto source = page->GetAnimatedBackgroundImage(); source.Get())
        AddBackgroundPicture(source, PagePixels(page->GetWidth()), PagePixels(page->GetHeight()));
    CZorRuzuShapeContainer* shapes = page->GetRuzuShapes();
    if (!shapes) return;
    for (const std::unique_ptr<CZorRuzuShape>& shape : shapes->GetShapes()) {
        if (!shape) continue;
        std::vector<Qel::Memory::SharePtr<Qel::Shape::Render::ImageSource>> pictures;
        if (!CollectAnimatedImages(*shape, pictures)) continue;
        for (const auto& picture : pictures)
            AddShapePicture(picture, shape.get());
    }
}

void RuzuPictureAnimator::StartTimer(AnimatedPictureEntry& entry)
{
    std::unique_ptr<CQelTimer>& timer = m_timers[entry.timerId];
    if (!timer) timer = std::make_unique<CQelTimer>();
    // The period belongs to the frame that is active now, so a caller that changes the frame must
    // do it before this call.
    const int active = entry.picture->GetActiveFrame();
    timer->Start(entry.timerId, FramePeriod(entry.picture->GetFrameDelay(UINT(active))),
                 &RuzuPictureAnimator::OnTimer, this);
}

void RuzuPictureAnimator::StartPictures()
{
    for (const std::shared_ptr<AnimatedPictureEntry>& entry : m_entries)
        StartTimer(*entry);
}

void RuzuPictureAnimator::OnTimer(void* context, UINT_PTR id)
{
    static_cast<RuzuPictureAnimator*>(context)->OnPictureTimer(UINT(id));
}

void RuzuPictureAnimator::OnPictureTimer(UINT id)
{
    using namespace RuzuPictureAnimatorImpl;
    // The list may change under a redraw: the entries of this tick are kept.
    std::vector<std::shared_ptr<AnimatedPictureEntry>> due;
    for (const std::shared_ptr<AnimatedPictureEntry>& entry : m_entries)
        if (entry->timerId == id) due.push_back(entry);
    for (const std::shared_ptr<AnimatedPictureEntry>& entry : due) {
        const UINT count = entry->picture->GetFrameCount();
        if (count == 0) continue;
        int next = entry->picture->GetActiveFrame() + 1;
        // Wraps to the start: with 4 frames, frame 3 is followed by 0.
        if (next >= int(count)) next = 0;
        if (auto found = m_timers.find(entry->timerId); found != m_timers.end()) found->second->Stop();
        entry->picture->SetActiveFrame(next);
        StartTimer(*entry);

        RECT dirty{};
        bool pagePicture = false;
        if (entry->areaValid) {
            // Rounded outwards so that partly covered edge pixels are redrawn too: a width of
            // 100.2 from 0 reaches to 101.
            dirty = RECT{LONG(std::floor(entry->left)), LONG(std::floor(entry->top)),
                         LONG(std::ceil(entry->left + entry->width)),
                         LONG(std::ceil(entry->top + entry->height))};
            pagePicture = true;
        }
        for (CZorRuzuShape* shape : entry->shapes) {
            // A hidden shape adds nothing to the area. If the area stays empty, the picture has
            // still moved on but no redraw is asked for.
            if (!shape || !shape->IsVisible() || !shape->GetForm()) continue;
            // The shape's kept picture shows the frame before.
            shape->DropCachedPicture();
            dirty = UnionRect(dirty, shape->GetBounds());
            // One shape in the page picture is enough to have that picture drawn again for the
            // whole joined area.
            pagePicture = pagePicture || m_view.IsShapeInPagePicture(*shape);
        }
        if (dirty.right > dirty.left && dirty.bottom > dirty.top)
            m_view.RedrawPictureRect(dirty, pagePicture);
    }
}

void RuzuPictureAnimator::StopPictures()
{
    for (auto& timer : m_timers)
        if (timer.second) timer.second->Stop();
}

} // namespace Stsa
