// The base of every shape animation: Play stores the event and the progress,
// lets the class apply its state for that progress (DrawFrame) and finishes
// exit effects at progress 1. The target operations move, size, turn, show,
// hide, fade and recolour what the event animates: the whole show shape, or
// a part of its text (a paragraph, a word or a letter), so that the classes
// never need to know which one they drive. Nothing is kept between calls:
// one object serves every event of its class.
#pragma once

#include "animation/core/shapeanimation.h"
#include "document/pages/animationrecords.h"

namespace Stsa {

class IAnimationShape;
class IClipPolyPolygon;
class IRuzuText;
class ITransform;
struct TextPart;

class CShapeAnimationBase : public IShapeAnimation
{
public:
    CShapeAnimationBase() = default;
    CShapeAnimationBase(const CShapeAnimationBase&) = delete;
    CShapeAnimationBase& operator=(const CShapeAnimationBase&) = delete;

    int Play(IPlayAnimationEvent* event, double progress) override;
    int GetInfo(ShapeAnimationInfo* record) override { return record ? FillInfo(record) : 0; }

protected:
    // The class's state for the stored progress; 0 when the target cannot be
    // reached.
    virtual int DrawFrame() = 0;
    virtual int FillInfo(ShapeAnimationInfo* record) = 0;

    // The event's show shape, property bag and the show text of the shape.
    IAnimationShape* GetAnimatedShape() const;
    IAnimationPropertyBag* GetTargetProperties() const;
    IRuzuText* GetRuzuText() const;
    // The part of the text the event addresses.
    TextPart GetTextPart() const;

    bool IsExitEffect() const;
    // 1 - progress for an exit effect (it plays its entrance backwards).
    double GetEffectiveProgress() const;
    // trunc(effective progress × n).
    int ScaleByProgress(int n) const;
    bool IsAnimationFinished() const { return m_progress == 1.0; }
    double GetProgress() const { return m_progress; }
    bool IsTextTarget() const;
    bool IsWholeTextTarget() const;

    // Rectangles: as laid out before any animation, as last set, the centre
    // of the current one, and what the target covers when drawn (inflated
    // by 10).
    int GetTargetBounds(RECT* rect) const;
    int GetTargetCurrentBounds(RECT* rect) const;
    int GetTargetLeft() const;
    int GetTargetTop() const;
    int GetTargetWidth() const;
    int GetTargetHeight() const;
    int GetTargetCentre(POINT* centre) const;
    int GetTargetInvalidRect(RECT* rect) const;
    // The text part's rectangle as laid out or through its transform, turned
    // by the shape's rotation when asked.
    int GetTextTargetBounds(RECT* rect, int asLaidOut, int rotate) const;

    // Changes of place; the old and new places are repainted.
    int MoveTarget(int invalidate, int left, int top);
    int SetTargetRect(const RECT& rect, int keepTransform, int invalidate);
    int SetTargetVisible(int visible);
    int IsTargetVisible() const;
    int SetTargetOpacity(float opacity);
    int GetTargetOpacity(float* opacity) const;
    int RotateTarget(int x, int y, int ownCentre, float degrees);
    int ShearTarget(ITransform* transform, int keep, float shearX, float shearY);
    int TranslateTarget(ITransform* transform, int dx, int dy, double scale);
    int GetTargetColor(DWORD* color) const;
    int SetTargetColor(DWORD color, int forceText);
    int SetTargetFontName(const CQelStringW& name);
    int SetTargetBold(int on);
    int SetTargetItalic(int on);
    int SetTargetUnderline(int on);
    int ResetTargetFont();
    IClipPolyPolygon* GetTargetClipPath(int paragraph) const;
    int GetWholeTextBounds(RECT* rect) const;
    // Clamps the rectangle to the page and hands it to the view for repainting.
    int InvalidatePageRect(const RECT& rect) const;
    int InvalidateTarget() const;
    // Moves the media window of a media shape; false for other shapes.
    bool UpdateMediaWindow() const;

    // The customary opening of a frame: the direction when asked for (0 when
    // the event has none), the target made visible, and hidden again at
    // effective progress 0.
    int OpenFrame(int* direction);
    // Places the target on its way in from the page edge of a direction
    // bit (1 to 128) at the effective progress; false for other directions,
    // which leave it where it is.
    int MoveTargetFromEdge(int direction);
    // View pixels per page unit across and down; 0 (and scales of 1) when
    // the page or the view has no size.
    int GetViewScale(double* rx, double* ry) const;

    // Whether the target operations address a text part (else the shape).
    bool UsesTextPath() const;
    // The build entry of the event's shape and build key, null when none.
    const ShapeBuildEntry* FindBuildEntry() const;

    IPlayAnimationEvent* m_event = nullptr;
    double m_progress = 0.0;

private:
    int GetDrawnRect(RECT* rect) const;
};

// The base of the animations that reveal their target through a clip path.
class CClipAnimationBase : public CShapeAnimationBase
{
protected:
    ~CClipAnimationBase() override = default;
    int DrawFrame() override;
    // Adds the class's clip figures for the stored progress; 0 on failure.
    virtual int BuildClipPath(IClipPolyPolygon* path, int* direction) = 0;
};

} // namespace Stsa
