// RuzuFrameBuffers: the pictures a show view draws from. The page picture
// holds what stays still while the page is shown (background and static
// shapes, rendered once per page); the frame picture is the page picture
// with the moving shapes composed over it from their cached pictures and the
// page's ink and stamps; the before and after pictures keep the frames on
// both sides of a page change for the transition that plays between them.
// The window's paint only copies the frame picture.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

namespace Qel::Gdiplus {
class Bitmap;
class Graphics;
} // namespace Qel::Gdiplus

namespace Stsa {

class CZorRuzuPage;
class CZorRuzuShape;
class CZorRuzuShapeContainer;
class CZorTextAnimationContainer;

// The container whose pieces draw the shape's text in this frame; null when
// the shape is drawn whole with its text (no container, no timeline entry,
// or a whole build that plays as one picture).
// bodyMoves tells whether the shape's body moves with its effects (the
// build animates the background) or stays where the slide has it.
CZorTextAnimationContainer* AnimatedTextOfShape(CZorRuzuPage& page, const CZorRuzuShape& shape,
                                                int* bodyMoves);

// Whether a text of the page turns with its shape. The engine repaints the
// places of a moving unit as if it were upright, so frames of such a page are
// composed whole.
bool PageHasTurnedText(CZorRuzuPage& page);

class RuzuFrameBuffers
{
public:
    RuzuFrameBuffers();
    ~RuzuFrameBuffers();
    RuzuFrameBuffers(const RuzuFrameBuffers&) = delete;
    RuzuFrameBuffers& operator=(const RuzuFrameBuffers&) = delete;

    // The four pictures at the size (window pixels), the frame cleared to
    // black; false when they cannot be made (then there are none).
    bool CreateFrameBitmaps(int width, int height);
    void DeleteFrameBitmaps();
    bool HasBitmaps() const { return m_frame != nullptr; }
    // The frame's size in window pixels; its pixels are that times the pixel
    // scale.
    SIZE GetFrameBitmapSize() const;
    SIZE GetFramePixelSize() const;
    void ClearFrameBitmap();

    // The zoom the pages are drawn at (window pixels per page pixel); a new
    // zoom drops the pages drawn ahead.
    void SetZoom(float zoom);
    float GetZoom() const { return m_zoom; }

    // The screen's pixels per window pixel (2 on a HiDPI screen): the
    // pictures hold that many pixels for each window pixel and the pages are
    // drawn at that zoom times the scale, so that the frame is as sharp as
    // the screen; what is told in window pixels (sizes, rectangles, the
    // zoom) stays so. A new scale makes the pictures again and draws the
    // current page into them; false when the scale was already the one.
    bool SetPixelScale(int scale);
    int GetPixelScale() const { return m_scale; }

    // Makes the page current: renders the page picture (the background
    // colour, the slide's background or the black end page, the static
    // shapes) and composes the frame (the end page's line of text, or the
    // moving shapes and overlays).
    void RenderPage(CZorRuzuPage* page, COLORREF background);
    // Composes the frame again from the page picture and the moving shapes;
    // with a rectangle (page pixels) only that part is copied back and only
    // the shapes that meet it are drawn (whole).
    void RenderFrame(const RECT* dirty);
    // Copies the frame picture to the device context's rectangle (window
    // pixels).
    void BlitFrame(HDC dc, const RECT& dest) const;
    // The before and after pictures become copies of the frame now on
    // screen (before a page change), the after one of the new frame.
    bool CaptureBeforeImage();
    bool CaptureAfterImage();

    // Pages drawn ahead: the page picture of a page not yet shown, drawn
    // from the shapes built for it (which the view builds again alike when
    // the page comes), so that RenderPage only composes the frame. At most
    // four are kept (the pages after and before the current one, the first
    // and the last); they go with a new size, zoom or background, and with
    // the page they were drawn for (DropPagesAhead before pages go; they are
    // never read, only compared).
    bool DrawPageAhead(CZorRuzuPage* page, const CZorRuzuShapeContainer* shapes, COLORREF background);
    bool HasPageAhead(const CZorRuzuPage* page) const;
    // Draws the picture of the page drawn ahead shrunk into the device
    // context's rectangle; false when that page has none.
    bool BlitPageAhead(HDC dc, const CZorRuzuPage* page, const RECT& dest) const;
    // Drops the pages ahead that are not among the wanted ones (one picture
    // stays as the spare).
    void KeepPagesAhead(const std::vector<CZorRuzuPage*>& wanted);
    void DropPagesAhead();
    // Pages prepared: drawn once into the spare picture, which the next page
    // drawn draws over, so that what the drawing keeps of a page (its
    // pictures shrunk to the screen, its glows' masks; both bounded) stays
    // for a jump to it. Forgotten with the pages ahead.
    bool PreparePage(CZorRuzuPage* page, const CZorRuzuShapeContainer* shapes, COLORREF background);
    bool IsPagePrepared(const CZorRuzuPage* page) const;

    CZorRuzuPage* GetPage() const { return m_page; }
    void ForgetPage() { m_page = nullptr; }
    Qel::Gdiplus::Bitmap* GetPageBitmap() const { return m_pageBitmap.get(); }
    Qel::Gdiplus::Bitmap* GetFrameBitmap() const { return m_frame.get(); }
    Qel::Gdiplus::Bitmap* GetBeforeImage() const { return m_before.get(); }
    Qel::Gdiplus::Bitmap* GetAfterImage() const { return m_after.get(); }

    // The line of the end page: white, 12 points, centred.
    void DrawEndPageMessage();

private:
    // The page picture: the background colour, the slide's background or
    // the black end page, and the shapes outside the dynamic layer.
    void DrawPagePicture(Qel::Gdiplus::Bitmap& bitmap, CZorRuzuPage& page,
                         const CZorRuzuShapeContainer* shapes, COLORREF background) const;
    void DrawDynamicShapes(const RECT* dirtyDevice);
    // A shape whose text is drawn piece by piece: its body, then its text.
    void DrawTextShape(Qel::Gdiplus::Graphics& g, CZorRuzuShape& shape, CZorTextAnimationContainer& text,
                       int bodyMoves, const RECT* dirtyDevice);

    // The zoom the pictures are drawn at: the zoom times the pixel scale.
    float DrawingZoom() const { return m_zoom * float(m_scale); }

    CZorRuzuPage* m_page = nullptr;
    COLORREF m_background = 0;
    float m_zoom = 1.0f;
    int m_scale = 1;
    std::unique_ptr<Qel::Gdiplus::Bitmap> m_pageBitmap;
    std::unique_ptr<Qel::Gdiplus::Bitmap> m_frame;
    std::unique_ptr<Qel::Gdiplus::Bitmap> m_before;
    std::unique_ptr<Qel::Gdiplus::Bitmap> m_after;
    struct PageAhead
    {
        const CZorRuzuPage* page = nullptr;
        COLORREF background = 0;
        std::unique_ptr<Qel::Gdiplus::Bitmap> picture;
    };
    std::vector<PageAhead> m_ahead;
    // The picture of a page ahead that was shown or pushed out, drawn over
    // by the next page ahead of its size: a page change neither frees nor
    // maps a picture's memory.
    std::unique_ptr<Qel::Gdiplus::Bitmap> m_spare;
    std::vector<const CZorRuzuPage*> m_prepared;
};

} // namespace Stsa
