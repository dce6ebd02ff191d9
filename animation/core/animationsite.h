// What the animation engine needs of the slide show that hosts it: the view
// site (page rectangles, the window timer, dirty rectangles, the page's
// shapes and texts), the notify site, the show's shapes with their transform
// and clip path, and the show's texts that text animations address part by
// part. The show implements them; the engine only calls them. Every setter
// stores a value for the next repaint, nothing draws at once.
#pragma once

#include "document/pages/animationrecords.h"
#include "platform/base/wintypes.h"

namespace Stsa {

// The transform a show shape is drawn through. Every operation prepends to
// the matrix (it applies before what is there).
class ITransform
{
public:
    virtual ~ITransform() = default;
    virtual void Translate(int dx, int dy) = 0;
    virtual void Scale(float sx, float sy) = 0;
    virtual void Rotate(float degrees) = 0;
    // Translate by (x, y), rotate, translate back.
    virtual void RotateAt(float degrees, int x, int y) = 0;
    virtual void Shear(float shx, float shy) = 0;
    virtual void Reset() = 0;
};

// A clip path, empty until a figure is added; an empty path does not clip.
class IClipPolyPolygon
{
public:
    virtual ~IClipPolyPolygon() = default;
    // A rectangle right - left wide and bottom - top high.
    virtual void AddRect(int left, int top, int right, int bottom) = 0;
    // The ellipse inscribed in such a rectangle.
    virtual void AddEllipse(int left, int top, int right, int bottom) = 0;
    // A closed figure.
    virtual void AddPolygon(const POINT* points, int count) = 0;
    virtual void Clear() = 0;
};

// The drawer the show hands the engine (the view site's GetShapeDrawer):
// it holds one path of the show's kind for the engine's use.
class IShapeDrawer
{
public:
    virtual ~IShapeDrawer() = default;
    // Answers 1: the show's drawer needs nothing of the argument.
    virtual int Prepare(void* argument) = 0;
    // The drawer's own path (it stays the drawer's).
    virtual IClipPolyPolygon* GetPath() = 0;
};

// One shape of the show and its animated state.
class IAnimationShape
{
public:
    virtual ~IAnimationShape() = default;
    virtual int GetId(int* id) const = 0;
    // The rectangle before any animation.
    virtual int GetOriginalRect(RECT* rect) const = 0;
    virtual int GetCurrentRect(RECT* rect) const = 0;
    virtual void SetCurrentRect(const RECT& rect) = 0;
    virtual int GetPosition(int* left, int* top) const = 0;
    // Keeps the width and height.
    virtual void MoveTo(int left, int top) = 0;
    // The current rectangle through the shape's transform (bounding box).
    virtual int GetDrawnBounds(RECT* rect) const = 0;
    virtual int IsVisible() const = 0;
    virtual void SetVisible(int visible) = 0;
    virtual IClipPolyPolygon* GetClipPath() = 0;
    virtual ITransform* GetTransform() = 0;
    // The fill colour as loaded (red in the low byte), or the alternative
    // colour when the flag is set and the shape has one.
    virtual COLORREF GetBaseFillColor(int alternative) const = 0;
    virtual void SetFillColorOverride(COLORREF color) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetOpacity(float opacity) = 0;
    // 1 while an event of the shape plays.
    virtual void SetPlaying(int playing) = 0;
    virtual int IsMediaShape() const = 0;
    // The shape holds text that is not empty.
    virtual int HasText() const = 0;
    // The build index and text unit kind of the event being drawn.
    virtual void SetBuildKey(int key) = 0;
    virtual void SetTextUnit(int kind) = 0;
    // Shown in its final state: no animation plays on it.
    virtual int IsStaticShape() const = 0;
    // Set while a colour fill animation plays on the shape.
    virtual void SetColorfillMark(int mark) = 0;
    // The shape's style resolves to no fill, or to no line.
    virtual int HasNoFill() const = 0;
    virtual int HasNoLine() const = 0;
    // The line colour as loaded (red in the low byte), and its override.
    virtual COLORREF GetBaseLineColor() const = 0;
    virtual void SetLineColorOverride(COLORREF color) = 0;
    // The colour of the shape's text style, resolved against the page's
    // theme (red in the low byte); 0 when it cannot be resolved.
    virtual COLORREF GetTextStyleColor() const = 0;
    // Set while a hue or mixing animation recolours the shape's text.
    virtual void SetTextColorMark(int mark) = 0;
    // Set by the font size animation.
    virtual void SetFontSizeMark(int mark) = 0;
};

// The shapes of the shown page.
class IShapeContainer
{
public:
    virtual ~IShapeContainer() = default;
    virtual IAnimationShape* FindShape(int shapeId, int flag) = 0;
};

// A part of a show text: a paragraph (-1 all), a unit kind (0 the whole
// part, 1 words, 2 letters) and the index of the unit.
struct TextPart
{
    int paragraph = -1;
    int unitKind = 0;
    int unitIndex = -1;
};

// The text of a show shape laid out as pieces (one per letter, bullet or
// picture), grouped into words and paragraphs; each piece has its own
// rectangle, transform, visibility, opacity, colour and font state. Every
// operation answers 0 (or null) when the part does not exist.
class IRuzuText
{
public:
    virtual ~IRuzuText() = default;
    virtual int GetParagraphCount() const = 0;
    // The number of units of a kind in the paragraph (-1 all): kind 0
    // gives 1, 1 words, 2 letters; 0 for another kind or a missing paragraph.
    virtual int CountTextUnits(int paragraph, int kind, int* count) const = 0;
    // Marks the pieces of a paragraph with the unit kind they move by.
    virtual int TagPieces(int paragraph, int unitKind) = 0;
    // The part's rectangle as laid out, or through its current transform.
    virtual int GetPartRect(const TextPart& part, int asLaidOut, RECT* rect) const = 0;
    // The part's current transform: m11, m12, m21, m22, dx, dy.
    virtual int GetPartTransform(const TextPart& part, double* elements) const = 0;
    // The shape's rotation in degrees.
    virtual float GetRotation() const = 0;
    virtual int GetAllParagraphsRect(RECT* rect) const = 0;
    virtual int MovePart(const TextPart& part, int dx, int dy) = 0;
    // Places the part into the rectangle, composing its current transform
    // when asked; a scale within 0.99 to 1.01 is done as a move.
    virtual int PlacePart(const TextPart& part, const RECT& rect, int keepTransform) = 0;
    // About the part's own centre, or about (x, y).
    virtual int RotatePart(const TextPart& part, float degrees, int ownCentre, int x, int y) = 0;
    // About the part's centre, on its current transform or from the identity.
    virtual int ShearPart(const TextPart& part, float shx, float shy, int keep) = 0;
    virtual int TranslatePart(const TextPart& part, int dx, int dy) = 0;
    virtual int SetPartVisible(const TextPart& part, int visible) = 0;
    virtual int IsPartVisible(const TextPart& part) const = 0;
    virtual int SetPartOpacity(const TextPart& part, float opacity) = 0;
    virtual int GetPartOpacity(const TextPart& part, float* opacity) const = 0;
    // 0xFF000000 (opaque black) when the part has no colour of its own.
    virtual DWORD GetPartColor(const TextPart& part) const = 0;
    virtual int SetPartColor(const TextPart& part, DWORD color) = 0;
    virtual int SetPartFontName(const TextPart& part, const CQelStringW& name) = 0;
    virtual int SetPartBold(const TextPart& part, int on) = 0;
    virtual int SetPartItalic(const TextPart& part, int on) = 0;
    virtual int SetPartUnderline(const TextPart& part, int on) = 0;
    virtual int ResetPartFont(const TextPart& part) = 0;
    // The clip path of a paragraph (-1 the whole text).
    virtual IClipPolyPolygon* GetParagraphClipPath(int paragraph) = 0;
    // The clip path of one word or letter (a part of unit kind 1 or 2 with
    // its index); null when the text keeps no clip per unit.
    virtual IClipPolyPolygon* GetPartClipPath(const TextPart& part)
    {
        (void)part;
        return nullptr;
    }
};

class IRuzuTextContainer
{
public:
    virtual ~IRuzuTextContainer() = default;
    virtual IRuzuText* FindRuzuText(int shapeId) = 0;
};

// The show's view as the engine reaches it.
class IShapeAnimationViewSite
{
public:
    virtual ~IShapeAnimationViewSite() = default;
    // The page on the show view (device pixels).
    virtual int GetPageViewRect(RECT* rect) = 0;
    // The page in the coordinates of the show shapes.
    virtual int GetPageRect(RECT* rect) = 0;
    virtual int SetTimer(UINT id, UINT milliseconds) = 0;
    virtual int KillTimer(UINT id) = 0;
    virtual IShapeContainer* GetShapeContainer() = 0;
    // The show's shape drawer, kept by the site; null when it has none.
    virtual IShapeDrawer* GetShapeDrawer() = 0;
    virtual int PlayMedia(int shapeId, int loop) = 0;
    virtual int ToggleMediaPause(int shapeId, int loop) = 0;
    virtual int StopMedia(int shapeId) = 0;
    virtual int MoveMediaWindow(int shapeId) = 0;
    // Unites the rectangle into what the next flush repaints.
    virtual int AddDirtyRect(const RECT& rect) = 0;
    virtual int FlushDirtyRect() = 0;
    virtual IRuzuTextContainer* GetRuzuTextContainer() = 0;
    // The build list of the page's timeline; null without a timeline.
    virtual const ShapeBuildList* GetBuildList() = 0;
};

// What the show hears of the engine; the engine ignores the results.
class IShapeAnimationEngineNotifySite
{
public:
    virtual ~IShapeAnimationEngineNotifySite() = default;
    virtual int OnGroupStarted(AnimationGroup* group) = 0;
    virtual int OnGroupFinished(AnimationGroup* group) = 0;
    virtual int OnGroupStopped(AnimationGroup* group) = 0;
    virtual int OnGroupProgress(AnimationGroup* group, DWORD elapsed) = 0;
    virtual int OnEventStarted(AnimationGroup* group, AnimationEvent* event) = 0;
    virtual int OnEventFinished(AnimationGroup* group, AnimationEvent* event) = 0;
};

} // namespace Stsa
