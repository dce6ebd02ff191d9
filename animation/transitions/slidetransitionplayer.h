// Plays the transition into a slide from two page images: the show's entry
// point. The player resolves the slide's transition settings against the
// catalog (the random transition picks a kind, an unknown id plays as a
// fade, a direction the kind does not take becomes the first it takes),
// gives the transition a drawing site over cairo image surfaces and draws
// each frame straight onto the caller's target surface, which must keep its
// pixels between frames (the clip kinds add to what earlier frames drew).
//
//   CSlideTransitionPlayer player(settings, oldPage, newPage, target, random);
//   for each tick: player.DrawFrame(elapsed / duration);   // rising to 1
//   player.End();
//
// The page images are drawn stretched over the target. One transition plays
// at a time: the kinds are shared objects of the catalog.
#pragma once

#include "animation/core/animationsite.h"
#include "animation/transitions/transition.h"

#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace Stsa {

class CAnimationRandom;
class CNextTransitionInfo;
class ITransitionCatalog;

// A clip path of figures in pixels, united by the non-zero rule. A
// rectangle's right and bottom are outside it, except that a rectangle
// reaching the page's last column or row covers it.
class CCairoClipPath final : public IClipPolyPolygon
{
public:
    // The page's last column and row.
    void SetPageEdges(int right, int bottom)
    {
        m_pageRight = right;
        m_pageBottom = bottom;
    }
    void AddRect(int left, int top, int right, int bottom) override;
    void AddEllipse(int left, int top, int right, int bottom) override;
    void AddPolygon(const POINT* points, int count) override;
    void Clear() override { m_figures.clear(); }
    bool IsEmpty() const { return m_figures.empty(); }
    // Makes the figures the current path of cr.
    void Apply(cairo_t* cr) const;

private:
    struct Figure
    {
        char kind; // 'r' rectangle, 'e' ellipse, 'p' polygon
        std::vector<POINT> points;
    };
    std::vector<Figure> m_figures;
    int m_pageRight = -1;
    int m_pageBottom = -1;
};

// The drawing site over cairo image surfaces: the old and new page images,
// a black blank page, and the target as the work buffer.
class CCairoTransitionSite final : public ITransitionSite, public ITransitionSurface
{
public:
    // Keeps a reference to each surface.
    CCairoTransitionSite(cairo_surface_t* oldPage, cairo_surface_t* newPage, cairo_surface_t* target);
    ~CCairoTransitionSite() override;
    CCairoTransitionSite(const CCairoTransitionSite&) = delete;
    CCairoTransitionSite& operator=(const CCairoTransitionSite&) = delete;

    // The target is an image surface with pixels and both pages are there.
    bool IsValid() const { return m_cr != nullptr; }

    void Present(const RECT& rect) override;
    void GetUpdateRect(RECT* rect) override;
    void GetPageRect(RECT* rect) override;
    ITransitionSurface* GetSurface() override { return IsValid() ? this : nullptr; }

    void DrawImage(int target, int source) override;
    void DrawBrushHorizontal(int target, int source) override { DrawImage(target, source); }
    void DrawBrushVertical(int target, int source) override { DrawImage(target, source); }
    void CopyRect(int target, const RECT& destination, int source, const RECT& sourceRect) override;
    void SetAlpha(float alpha) override;
    IClipPolyPolygon* GetClipPath() override { return &m_clip; }
    void SetClipPath(IClipPolyPolygon* path) override { m_activeClip = path == &m_clip ? &m_clip : nullptr; }

    // The rectangle presented last and how many frames were presented.
    const RECT& GetPresentedRect() const { return m_presented; }
    int GetPresentCount() const { return m_presentCount; }

private:
    // Sets the image as the source of m_cr, stretched over the page with its
    // origin moved by (dx, dy) and scaled by (sx, sy) around it.
    void SetImageSource(int source, double dx = 0, double dy = 0, double sx = 1, double sy = 1);

    cairo_surface_t* m_pages[2] = {nullptr, nullptr};
    cairo_surface_t* m_target = nullptr;
    cairo_t* m_cr = nullptr;
    int m_width = 0;
    int m_height = 0;
    double m_alpha = 1.0;
    CCairoClipPath m_clip;
    const CCairoClipPath* m_activeClip = nullptr;
    RECT m_presented{0, 0, 0, 0};
    int m_presentCount = 0;
};

class CSlideTransitionPlayer
{
public:
    // The catalog: the process-wide one when none is given.
    CSlideTransitionPlayer(const CNextTransitionInfo& settings, cairo_surface_t* oldPage,
                           cairo_surface_t* newPage, cairo_surface_t* target, CAnimationRandom& random,
                           ITransitionCatalog* catalog = nullptr);
    ~CSlideTransitionPlayer();
    CSlideTransitionPlayer(const CSlideTransitionPlayer&) = delete;
    CSlideTransitionPlayer& operator=(const CSlideTransitionPlayer&) = delete;

    // The transition played and its direction; 0 when the slide has none
    // (its first frame shows the new page).
    int GetTransitionId() const { return m_id; }
    int GetOption() const { return m_option; }
    int GetDurationMs() const { return m_durationMs; }

    // Draws the old page onto the target and begins the transition (done by
    // the first frame when not called). 0 when the surfaces cannot be drawn.
    int Begin();
    // Draws the frame of the progress (0 to 1, rising) onto the target.
    int DrawFrame(double progress);
    // Ends the transition (also done by the destructor).
    void End();

    CCairoTransitionSite& GetSite() { return *m_site; }

private:
    std::unique_ptr<CCairoTransitionSite> m_site;
    ITransition* m_transition = nullptr;
    int m_id = 0;
    int m_option = 0;
    int m_durationMs = 0;
    bool m_begun = false;
};

// One frame of the transition at the progress, drawn onto the target as if
// the earlier frames had been drawn. 0 when the surfaces cannot be drawn.
int DrawSlideTransitionFrame(const CNextTransitionInfo& settings, cairo_surface_t* oldPage,
                             cairo_surface_t* newPage, cairo_surface_t* target, double progress,
                             CAnimationRandom& random, ITransitionCatalog* catalog = nullptr);

// The direction the kind plays for the option: the option when the kind
// takes it, 0 for a kind that takes none, else the first it takes.
int ResolveTransitionOption(const TransitionInfo& info, int option);

} // namespace Stsa
