/*
 * Composes the show's current page in memory and copies it to the screen. The page picture holds
 * what stands still (background and static shapes), and the frame is a copy of it with the
 * animated shapes, texts, ink and stamps on top. RenderPage builds both for a new page;
 * RenderFrame then restores all or a dirty part of the frame from the page picture and draws the
 * moving layer again, so it needs RenderPage first. Pages can also be drawn ahead, and RenderPage
 * then copies such a picture if size and background still match. Changing the zoom or the bitmaps
 * drops the pages drawn ahead.
 */
#include "ruzu/render/framebuffers.h"

#include "animation/core/ruzutext.h"
#include "animation/text/animatedtextdrawer.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slidepage.h"
#include "foundation/string/qelstring.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/imageattributes.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/text.h"
#include "platform/win/resource.h"
#include "ruzu/navigation/pageinklayer.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzubitmap.h"
#include "ruzu/render/ruzuoutline.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/form.h"
#include "shape/style/shapesurface.h"
#include "shape/style/theme.h"

#include <algorithm>

namespace Stsa {

// Finds the laid-out text that is drawn apart from the shape's body, or null when the shape's
// picture is to be drawn with its text in it. A negative build key takes the first timeline entry
// of the shape, another key the entry with that key.
CZorTextAnimationContainer* AnimatedTextOfShape(CZorRuzuPage& page, const CZorRuzuShape& shape,
                                                int* bodyMoves)
{
    // Set first, so that each null return leaves 0 behind.
    if (bodyMoves) *bodyMoves = 0;
    int id = 0;
    if (!shape.IsAnimated() || !shape.GetId(&id)) return nullptr;
    CZorTextAnimationContainer* container = page.GetTextContainers().FindContainer(id);
    CZorSlidePage* slide = page.GetSlidePage();
    const auto* timeline = slide ? dynamic_cast<const AnimationTimeline*>(slide->GetTimeline()) : nullptr;
    if (!container || !timeline) return nullptr;
    const ShapeBuildEntry* entry = shape.GetBuildKey() < 0
                                       ? timeline->FindFirstShapeEntry(id)
                                       : timeline->FindShapeEntry(id, shape.GetBuildKey());
    if (!entry) return nullptr;
    // A whole build with its background plays as one picture, text included.
    constexpr int kWholeBuild = 3;
    // Text whose colour is animating is still drawn apart, even in such a build, since one fixed
    // picture could not show the change.
    if (shape.GetTextUnit() == 0 && entry->build == kWholeBuild && entry->animBg && entry->flag1 &&
        !shape.IsTextColorAnimating())
        return nullptr;
    if (bodyMoves) *bodyMoves = entry->animBg;
    return container;
}

// RenderFrame asks this to decide on a full repaint: one turned text on the page is enough to give
// up the dirty rectangle.
bool PageHasTurnedText(CZorRuzuPage& page)
{
    for (const auto& container : page.GetTextContainers().containers)
        if (container && container->rotate && container->rotation != 0.0f) return true;
    return false;
}

namespace RuzuFrameDrawing {

using namespace Qel::Gdiplus;

// The shape's picture as the shape is drawn now: its clip, its own
// transform, its move from where the slide has it, its scale about its
// current corner (all in device pixels), shrunk while pressed on its link,
// at its opacity.
void DrawMovingPicture(Graphics& g, CZorRuzuShape& shape, Bitmap& picture, float zoom)
{
    Matrix matrix = shape.GetRuzuTransform().ToDevice(zoom);
    AppendRuzuShapeMotion(matrix, shape, zoom);
    const RECT& now = shape.GetBounds();
    // With bounds from 100 to 300 and zoom 2 the centre is 400, so the right edge at 600 moves to
    // (600 - 400) * 0.9 + 400 = 580 and the left edge from 200 to 220. It is appended last and so
    // acts on the shape as already moved.
    if (shape.IsHighlighted()) {
        // Pressed on its link: 90 % of its size about its centre.
        const float cx = float(now.left + now.right) * zoom / 2.0f;
        const float cy = float(now.top + now.bottom) * zoom / 2.0f;
        matrix.Translate(-cx, -cy, MatrixOrder::Append);
        matrix.Scale(0.9f, 0.9f, MatrixOrder::Append);
        matrix.Translate(cx, cy, MatrixOrder::Append);
    }
    const RuzuGraphicsStateGuard restore(g);
    // The clip path is already in device pixels. It is set before the shape's transform, which
    // would otherwise be applied to the clip as well.
    if (!shape.GetClip().IsEmpty()) {
        std::unique_ptr<GraphicsPath> clip = shape.GetClip().ToDevicePath(zoom, 0.0f, 0.0f);
        g.SetClip(clip.get());
    }
    g.SetTransform(&matrix);
    const POINT origin = shape.GetCacheOrigin();
    const RectF dest{float(origin.x), float(origin.y), float(picture.GetWidth()), float(picture.GetHeight())};
    const RectF source{0, 0, float(picture.GetWidth()), float(picture.GetHeight())};
    if (shape.GetOpacity() < 1.0f) {
        ImageAttributes attributes;
        ColorMatrix fade;
        // The ones on the diagonal leave the colours as they are; only the alpha entry is then
        // replaced. At opacity 0.4 a pixel of alpha 200 is drawn with 80.
        for (int i = 0; i < 5; ++i)
            fade.m[i][i] = 1.0f;
        fade.m[3][3] = shape.GetOpacity();
        attributes.SetColorMatrix(&fade);
        g.DrawImage(&picture, dest, source, Unit::Pixel, &attributes);
    } else {
        g.DrawImage(&picture, dest, source, Unit::Pixel);
    }
}

// String resources loaded by DrawEndPageMessage: the message and the name of its font face.
constexpr UINT kEndPageText = 15010;
constexpr UINT kEndPageFace = 104;

// COLORREF keeps red in the low byte and ARGB keeps blue there, so the two change places and alpha
// becomes full: 0x00332211 gives 0xFF112233.
ARGB ArgbOf(COLORREF color)
{
    return 0xFF000000u | (DWORD(color & 0xFF) << 16) | (DWORD(color) & 0xFF00) |
           ((DWORD(color) >> 16) & 0xFF);
}

// A bitmap that could not be set up comes back as null, so callers need to test only the pointer.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height)
{
    auto bitmap = std::make_unique<Bitmap>(INT(width), INT(height));
    return bitmap->GetLastStatus() == Status::Ok ? std::move(bitmap) : nullptr;
}

// Rectangles that merely touch do not meet: one ending at 100 and one starting at 100 share no
// pixel.
bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Draws into the bitmap through a shape surface over its device context
// (page pixels times the zoom, origin at the bitmap's corner).
template <class Body>
void WithShapeSurface(Bitmap& bitmap, float zoom, CZorSlidePage* slide, Body&& body)
{
    // If the graphics, its device context or the surface cannot be had, the body is not run and
    // the bitmap stays as it was. The locals are destroyed in reverse order, so the surface goes
    // before the device context it draws on.
    std::unique_ptr<Graphics> g(Graphics::FromImage(&bitmap));
    if (!g) return;
    const RuzuGraphicsDcGuard device(*g);
    if (!device.dc) return;
    // The handle is held here because the surface gets only a plain pointer to the theme.
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
        slide ? slide->GetTheme() : Qel::Memory::SharePtr<Qel::Shape::Theme>();
    Qel::Shape::Surface surface(device.dc, Qel::Shape::PointF{0.0f, 0.0f}, zoom,
                                slide ? slide->GetColorMap() : nullptr, theme.Get());
    if (surface.GetImpl()) body(surface);
}

} // namespace RuzuFrameDrawing

RuzuFrameBuffers::RuzuFrameBuffers() = default;

RuzuFrameBuffers::~RuzuFrameBuffers() = default;

// Makes all four bitmaps or none. The old ones are released first, so a refused size also leaves
// the object without a frame. A side of 16384 is accepted, 16385 is not.
bool RuzuFrameBuffers::CreateFrameBitmaps(int width, int height)
{
    using namespace RuzuFrameDrawing;
    DeleteFrameBitmaps();
    constexpr int kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    m_frame = MakeBitmap(width, height);
    m_pageBitmap = MakeBitmap(width, height);
    m_before = MakeBitmap(width, height);
    m_after = MakeBitmap(width, height);
    if (!m_frame || !m_pageBitmap || !m_before || !m_after) {
        DeleteFrameBitmaps();
        return false;
    }
    ClearFrameBitmap();
    return true;
}

// The pages drawn ahead go too, as they were made for the size of this frame. The current page
// stays set.
void RuzuFrameBuffers::DeleteFrameBitmaps()
{
    DropPagesAhead();
    m_frame.reset();
    m_pageBitmap.reset();
    m_before.reset();
    m_after.reset();
}

// Gives 0 by 0 while there is no frame.
SIZE RuzuFrameBuffers::GetFrameBitmapSize() const
{
    if (!m_frame) return SIZE{};
    return SIZE{LONG(m_frame->GetWidth()), LONG(m_frame->GetHeight())};
}

void RuzuFrameBuffers::ClearFrameBitmap()
{
    using namespace Qel::Gdiplus;
    if (!m_frame) return;
    std::unique_ptr<Graphics> g(Graphics::FromImage(m_frame.get()));
    if (g) g->Clear(0xFF000000u);
}

// Draws only what stands still. Shapes of the dynamic layer are left out, because
// DrawDynamicShapes puts them on the frame and they would otherwise show twice. The shapes are a
// parameter of their own, so a page can be drawn with shapes that are not set on it.
void RuzuFrameBuffers::DrawPagePicture(Qel::Gdiplus::Bitmap& bitmap, CZorRuzuPage& page,
                                       const CZorRuzuShapeContainer* shapes, COLORREF background) const
{
    using namespace RuzuFrameDrawing;
    CZorSlidePage* slide = page.GetSlide();
    {
        // This graphics is closed by the inner block before the shape surface opens its own on the
        // same bitmap.
        std::unique_ptr<Graphics> g(Graphics::FromImage(&bitmap));
        if (g) g->Clear(ArgbOf(background));
    }
    WithShapeSurface(bitmap, m_zoom, slide, [&](Qel::Shape::Surface& surface) {
        if (!slide) {
            page.DrawEndPage(surface);
            return;
        }
        page.DrawSlideBackground(surface);
        if (shapes)
            for (const std::unique_ptr<CZorRuzuShape>& shape : shapes->GetShapes())
                if (shape->GetForm() && !shapes->IsInDynamicLayer(*shape))
                    shape->GetForm()->Draw(surface, RuzuShapeDrawFlags());
    });
}

// Draws the still part of a page other than the current one and keeps it for RenderPage. False
// when nothing was kept.
bool RuzuFrameBuffers::DrawPageAhead(CZorRuzuPage* page, const CZorRuzuShapeContainer* shapes,
                                     COLORREF background)
{
    using namespace RuzuFrameDrawing;
    if (!page || page == m_page || !m_frame) return false;
    // An earlier picture of the same page is dropped first, so the list holds a page at most once.
    std::erase_if(m_ahead, [page](const PageAhead& ahead) { return ahead.page == page; });
    const INT width = INT(m_frame->GetWidth()), height = INT(m_frame->GetHeight());
    std::unique_ptr<Bitmap> picture;
    if (m_spare && INT(m_spare->GetWidth()) == width && INT(m_spare->GetHeight()) == height)
        picture = std::move(m_spare);
    else
        picture = MakeBitmap(width, height);
    m_spare.reset();
    if (!picture) return false;
    // The picture is cleared to the background first, so a spare one shows
    // nothing of the page it held.
    DrawPagePicture(*picture, *page, shapes, background);
    constexpr size_t kKept = 4;
    // Four pictures are kept: adding a fifth page takes out the one drawn longest ago, whose
    // bitmap becomes the spare for the next call.
    if (m_ahead.size() >= kKept) {
        m_spare = std::move(m_ahead.front().picture);
        m_ahead.erase(m_ahead.begin());
    }
    m_ahead.push_back(PageAhead{page, background, std::move(picture)});
    return true;
}

// Pictures drawn ahead at another zoom would show the page at the wrong scale. The frame itself
// changes only with the next rendering.
void RuzuFrameBuffers::SetZoom(float zoom)
{
    if (zoom != m_zoom) DropPagesAhead();
    m_zoom = zoom;
}

// Drops the pages that are not wanted. The first bitmap freed this way becomes the spare if there
// is none; the others are released.
void RuzuFrameBuffers::KeepPagesAhead(const std::vector<CZorRuzuPage*>& wanted)
{
    for (auto it = m_ahead.begin(); it != m_ahead.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->page) != wanted.end()) {
            ++it;
            continue;
        }
        if (!m_spare) m_spare = std::move(it->picture);
        it = m_ahead.erase(it);
    }
}

// The list of prepared pages is emptied as well, so IsPagePrepared answers no for each page until
// it is prepared anew.
void RuzuFrameBuffers::DropPagesAhead()
{
    m_ahead.clear();
    m_spare.reset();
    m_prepared.clear();
}

// Draws the page into the spare bitmap without keeping the picture for it: the next page drawn
// ahead overwrites it. Unlike DrawPageAhead it also takes the current page.
bool RuzuFrameBuffers::PreparePage(CZorRuzuPage* page, const CZorRuzuShapeContainer* shapes,
                                   COLORREF background)
{
    using namespace RuzuFrameDrawing;
    if (!page || !m_frame) return false;
    // Tried once, drawn or not.
    m_prepared.push_back(page);
    const INT width = INT(m_frame->GetWidth()), height = INT(m_frame->GetHeight());
    if (!m_spare || INT(m_spare->GetWidth()) != width || INT(m_spare->GetHeight()) != height)
        m_spare = MakeBitmap(width, height);
    if (!m_spare) return false;
    DrawPagePicture(*m_spare, *page, shapes, background);
    return true;
}

// True also for a page whose drawing failed, since PreparePage notes the page before it tries.
bool RuzuFrameBuffers::IsPagePrepared(const CZorRuzuPage* page) const
{
    return std::find(m_prepared.begin(), m_prepared.end(), page) != m_prepared.end();
}

// Compares the page alone; RenderPage may still draw it afresh when the background differs.
bool RuzuFrameBuffers::HasPageAhead(const CZorRuzuPage* page) const
{
    return std::any_of(m_ahead.begin(), m_ahead.end(),
                       [page](const PageAhead& ahead) { return ahead.page == page; });
}

// Makes the page current and builds its first frame: the still part into the page picture, a copy
// of that into the frame, then the moving layer or, for the end page, the message.
void RuzuFrameBuffers::RenderPage(CZorRuzuPage* page, COLORREF background)
{
    using namespace RuzuFrameDrawing;
    if (!page) return;
    // Set before the bitmaps are checked, so the page becomes current even while there is no frame
    // to draw in.
    m_page = page;
    if (!m_pageBitmap || !m_frame) return;
    CZorSlidePage* slide = page->GetSlide();
    // A page drawn ahead at this size and background is only copied (the
    // page picture stays the same object for those that hold it).
    const auto ahead = std::find_if(m_ahead.begin(), m_ahead.end(), [&](const PageAhead& kept) {
        return kept.page == page && kept.background == background && kept.picture &&
               kept.picture->GetWidth() == m_pageBitmap->GetWidth() &&
               kept.picture->GetHeight() == m_pageBitmap->GetHeight();
    });
    // If the copy fails, the page is drawn in the normal way. After a copy the entry is used up
    // and its bitmap becomes the spare.
    if (ahead != m_ahead.end() && CopyBitmapPixels(*m_pageBitmap, *ahead->picture)) {
        m_spare = std::move(ahead->picture);
        m_ahead.erase(ahead);
    } else {
        DrawPagePicture(*m_pageBitmap, *page, page->GetRuzuShapes(), background);
    }
    CopyBitmapPixels(*m_frame, *m_pageBitmap);
    if (!slide) {
        DrawEndPageMessage();
        return;
    }
    DrawDynamicShapes(nullptr);
}

// Redraws the current page after its shapes have moved; a null rectangle means the whole frame.
// The end page has nothing that moves, so its frame stays as RenderPage left it.
void RuzuFrameBuffers::RenderFrame(const RECT* dirty)
{
    using namespace RuzuFrameDrawing;
    if (!m_page || !m_page->GetSlide() || !m_frame || !m_pageBitmap) return;
    if (!dirty || PageHasTurnedText(*m_page)) {
        CopyBitmapPixels(*m_frame, *m_pageBitmap);
        DrawDynamicShapes(nullptr);
        return;
    }
    // The dirty rectangle comes in page pixels, while the bitmaps are in device pixels.
    const RECT device = PageRectToDeviceRect(*dirty, 0.0f, 0.0f, m_zoom);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(m_frame.get()));
        if (!g) return;
        // Source and destination are the same rectangle, and its pixels are replaced, not blended,
        // so nothing of the shapes' old positions remains there.
        g->SetCompositingMode(CompositingMode::SourceCopy);
        const RectF part{float(device.left), float(device.top), float(device.right - device.left),
                         float(device.bottom - device.top)};
        g->DrawImage(m_pageBitmap.get(), part, part, Unit::Pixel);
    }
    DrawDynamicShapes(&device);
}

// Draws the moving layer on the frame in the order of the shape container, so later shapes lie
// over earlier ones. The still part must already have been restored below it.
void RuzuFrameBuffers::DrawDynamicShapes(const RECT* dirtyDevice)
{
    using namespace RuzuFrameDrawing;
    CZorSlidePage* slide = m_page ? m_page->GetSlide() : nullptr;
    CZorRuzuShapeContainer* shapes = m_page ? m_page->GetRuzuShapes() : nullptr;
    if (!slide || !m_frame) return;
    std::unique_ptr<Graphics> g(Graphics::FromImage(m_frame.get()));
    if (!g) return;
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    const float zoom = m_zoom;
    const std::vector<std::unique_ptr<CZorRuzuShape>> noShapes;
    for (const std::unique_ptr<CZorRuzuShape>& shape : shapes ? shapes->GetShapes() : noShapes) {
        if (!shape->GetForm() || !shapes->IsInDynamicLayer(*shape)) continue;
        int bodyMoves = 0;
        CZorTextAnimationContainer* text = AnimatedTextOfShape(*m_page, *shape, &bodyMoves);
        // Told to the shape before its picture is asked for, because text drawn apart must not be
        // in the body's picture too. The call with false brings the contents back once the text is
        // no longer drawn apart.
        shape->SetContentsHidden(text != nullptr);
        if (text) {
            DrawTextShape(*g, *shape, *text, bodyMoves, dirtyDevice);
            continue;
        }
        // Text shapes have left the loop above without this test: their text can show while the
        // shape itself does not, and DrawTextShape decides about the body.
        if (!shape->IsVisible()) continue;
        RECT drawn{};
        shape->GetDrawnBounds(&drawn);
        if (dirtyDevice && !Meets(PageRectToDeviceRect(drawn, 0.0f, 0.0f, zoom), *dirtyDevice)) continue;
        if (Bitmap* picture = shape->GetCachedPicture(zoom, slide->GetColorMap(), theme.Get()))
            DrawMovingPicture(*g, *shape, *picture, zoom);
    }
    // Released before the shape surface opens a second graphics on the same frame.
    g.reset();
    // Ink kept with the slide and the presenter's drawings, over the shapes.
    if (m_page->IsInkVisible() || !m_page->GetDrawings().empty())
        WithShapeSurface(*m_frame, zoom, slide, [&](Qel::Shape::Surface& surface) {
            // Stored ink is drawn only while ink is shown. The presenter's drawings are each
            // handed the flag instead and act on it themselves, so hiding the ink need not hide
            // the stamps.
            if (m_page->IsInkVisible())
                if (CZorRuzuPageInkLayer* ink = m_page->GetInkLayer()) ink->DrawStoredDrawings(surface);
            for (IZorDynamicDraw* drawing : m_page->GetDrawings())
                drawing->Draw(surface, m_page->IsInkVisible());
        });
}

void RuzuFrameBuffers::DrawTextShape(Qel::Gdiplus::Graphics& g, CZorRuzuShape& shape,
                                     CZorTextAnimationContainer& text, int bodyMoves, const RECT* dirtyDevice)
{
    using namespace RuzuFrameDrawing;
    CZorSlidePage* slide = m_page ? m_page->GetSlide() : nullptr;
    if (!slide) return;
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = slide->GetTheme();
    // The body without its text: where the slide has it, or, when the build
    // animates the background too, as the shape is drawn now (clipped,
    // moved, turned and scaled like any animated shape).
    if (!bodyMoves || shape.IsVisible())
        if (Bitmap* picture = shape.GetCachedPicture(m_zoom, slide->GetColorMap(), theme.Get())) {
            if (bodyMoves) {
                DrawMovingPicture(g, shape, *picture, m_zoom);
            } else {
                const RuzuGraphicsStateGuard restore(g);
                // Keeps the body inside the part of the frame that RenderFrame has restored.
                if (dirtyDevice)
                    g.SetClip(RectF{float(dirtyDevice->left), float(dirtyDevice->top),
                                    float(dirtyDevice->right - dirtyDevice->left),
                                    float(dirtyDevice->bottom - dirtyDevice->top)});
                const POINT origin = shape.GetCacheOrigin();
                g.DrawImage(picture,
                            RectF{float(origin.x), float(origin.y), float(picture->GetWidth()),
                                  float(picture->GetHeight())},
                            RectF{0, 0, float(picture->GetWidth()), float(picture->GetHeight())},
                            Unit::Pixel);
            }
        }
    // The text comes after the body so that it lies on top. It gets the dirty rectangle as its
    // clip, null for the whole frame.
    AnimatedTextDrawing drawing;
    drawing.deviceClip = dirtyDevice;
    DrawAnimatedText(&g, m_zoom, &m_page->GetTextContainers(), &text, drawing);
}

// Copies pixel for pixel without scaling: a destination of 800 by 600 shows the top left 800 by
// 600 pixels of the frame.
void RuzuFrameBuffers::BlitFrame(HDC dc, const RECT& dest) const
{
    using namespace RuzuFrameDrawing;
    if (!dc || !m_frame) return;
    std::unique_ptr<Graphics> g(Graphics::FromHDC(dc));
    if (!g) return;
    g->SetCompositingMode(CompositingMode::SourceCopy);
    const float width = float(dest.right - dest.left), height = float(dest.bottom - dest.top);
    g->DrawImage(m_frame.get(), RectF{float(dest.left), float(dest.top), width, height},
                 RectF{0, 0, width, height}, Unit::Pixel);
}

// Unlike BlitFrame this scales the whole picture into the destination, so it can be shown at
// another size. False, with nothing drawn, when the page is null or not drawn ahead or the
// destination is empty.
bool RuzuFrameBuffers::BlitPageAhead(HDC dc, const CZorRuzuPage* page, const RECT& dest) const
{
    using namespace RuzuFrameDrawing;
    const auto ahead = std::find_if(m_ahead.begin(), m_ahead.end(),
                                    [page](const PageAhead& entry) { return page && entry.page == page; });
    if (!dc || ahead == m_ahead.end() || !ahead->picture || dest.right <= dest.left ||
        dest.bottom <= dest.top)
        return false;
    std::unique_ptr<Graphics> g(Graphics::FromHDC(dc));
    if (!g) return false;
    g->SetCompositingMode(CompositingMode::SourceCopy);
    g->SetInterpolationMode(InterpolationMode::HighQualityBilinear);
    const Bitmap& picture = *ahead->picture;
    g->DrawImage(ahead->picture.get(),
                 RectF{float(dest.left), float(dest.top), float(dest.right - dest.left),
                       float(dest.bottom - dest.top)},
                 RectF{0, 0, float(picture.GetWidth()), float(picture.GetHeight())}, Unit::Pixel);
    return true;
}

// Takes whatever the frame holds at the call, so it has to come before RenderPage draws the next
// page over it.
bool RuzuFrameBuffers::CaptureBeforeImage()
{
    if (!m_frame || !m_before) return false;
    return CopyBitmapOpaque(*m_before, *m_frame);
}

// The counterpart for the new page, to be called once that page is in the frame. False when there
// are no bitmaps.
bool RuzuFrameBuffers::CaptureAfterImage()
{
    if (!m_frame || !m_after) return false;
    return CopyBitmapOpaque(*m_after, *m_frame);
}

// Writes the message in white over the centre of the frame. Its size is in pixels and does not
// follow the zoom. Without a message text the page stays plain black, and without a face name the
// font is Sans.
void RuzuFrameBuffers::DrawEndPageMessage()
{
    using namespace RuzuFrameDrawing;
    if (!m_frame) return;
    CQelStringW text, face;
    text.LoadShortString(QelGetProgramInstance(), kEndPageText);
    face.LoadShortString(QelGetProgramInstance(), kEndPageFace);
    if (text.IsEmpty()) return;
    std::unique_ptr<Graphics> g(Graphics::FromImage(m_frame.get()));
    if (!g) return;
    const FontFamily family(face.IsEmpty() ? u"Sans" : face.GetString());
    // 12 points at 96 pixels per inch.
    const Font font(&family, 16.0f, FontStyleRegular, Unit::Pixel);
    StringFormat format;
    format.SetAlignment(StringAlignment::Center);
    format.SetLineAlignment(StringAlignment::Center);
    const SolidBrush white(0xFFFFFFFFu);
    g->SetTextRenderingHint(TextRenderingHint::AntiAlias);
    const RectF whole{0, 0, float(m_frame->GetWidth()), float(m_frame->GetHeight())};
    g->DrawString(text.GetString(), INT(text.GetLength()), &font, whole, &format, &white);
}

} // namespace Stsa
