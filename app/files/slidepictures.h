// The main window's slide pictures, drawn ahead: the picture of the slide on
// screen, of the slides on both sides of it and of the first and last
// slides, each kept as a cairo image surface ready to paint, so that
// stepping to the next or previous slide, Home and End are one paint. The
// neighbours are drawn on a GLib idle source on the UI thread
// (one slide per idle call, so input keeps its turn). Then the slides nearest
// to it beyond those are drawn once and their pictures thrown away: what the
// drawing keeps of them (their pictures shrunk to the screen, their glows'
// masks; both bounded) stays, so that a jump to one of them (Go to Slide)
// draws it at a fraction of the cost. Every picture belongs to one document,
// area size and zoom; any other asks for new pictures, and the owner drops
// them all on edits, new sizes, zooms and screen scales.
#pragma once

#include <memory>
#include <vector>

class CZorDocument;
struct _cairo_surface;

struct ZorSlidePictureFree
{
    void operator()(_cairo_surface* surface) const;
};
using ZorSlideSurface = std::unique_ptr<_cairo_surface, ZorSlidePictureFree>;

// One slide drawn for the window: the surface (premultiplied ARGB32, the
// slide's size at the scale), and the fitted zoom in percent of the area.
struct ZorSlidePicture
{
    int slide = -1;
    ZorSlideSurface surface;
    int width = 0;
    int height = 0;
    int fitZoom = 0;
};

// Draws one slide of the document (its first master when it has no slides)
// fitted into width x height, or at zoom percent when zoom > 0; an empty
// picture (null surface) when there is nothing to draw. The surface is the
// drawn page's own memory, not a copy of it. Sizes are the window's
// (logical) pixels; on a screen of pixelScale device pixels to each (HiDPI)
// the page is drawn at that many times the size, and the surface carries the
// scale as its device scale, so that painted at logical coordinates it is as
// sharp as the screen.
ZorSlidePicture DrawViewerSlidePicture(CZorDocument& document, int slide, int width, int height, int zoom,
                                       int pixelScale = 1);

class CZorSlidePictures
{
public:
    CZorSlidePictures() = default;
    ~CZorSlidePictures();
    CZorSlidePictures(const CZorSlidePictures&) = delete;
    CZorSlidePictures& operator=(const CZorSlidePictures&) = delete;

    // The picture of the slide for the document, area and zoom: the one drawn
    // ahead when there is one, else drawn now. Null when it cannot be drawn.
    // The pictures of other documents, sizes or zooms go first.
    const ZorSlidePicture* Get(CZorDocument* document, int slide, int width, int height, int zoom,
                               int pixelScale = 1);
    // Starts drawing the slides after and before the slide, then the first
    // and the last slide (kept with it, any other dropped), then the nearest
    // kPreparedSlides others not drawn before for this key (thrown away) on
    // an idle source; the key is the last Get's.
    void DrawAhead(int slide);
    static constexpr int kPreparedSlides = 8;
    // Drops every picture and stops drawing ahead (the document changed,
    // goes, or the window has a new size or zoom).
    void Drop();
    // Draws what is still waiting at once (what the idle source would do).
    void FinishAhead();
    // Whether a picture of the slide is kept for the current key.
    bool Has(int slide) const;
    // Whether the slide was drawn and thrown away for the current key.
    bool Prepared(int slide) const;

private:
    static int OnIdle(void* self);
    bool DrawNextWaiting();
    void StopIdle();

    CZorDocument* m_document = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_zoom = 0;
    int m_scale = 1;
    std::vector<ZorSlidePicture> m_pictures;
    std::vector<int> m_waiting;
    // Slides to draw and throw away once the waiting ones are drawn, and
    // those drawn so for the current key.
    std::vector<int> m_preparing;
    std::vector<int> m_prepared;
    unsigned m_idle = 0;
};
