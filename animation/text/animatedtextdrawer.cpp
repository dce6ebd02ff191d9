/*
 * Draws a container's text with each unit's own transform, clip and visibility. The unit is a
 * paragraph, a word or a piece, depending on the level GetUnitLevel gives for the paragraph. The
 * walk goes through paragraphs, words and pieces, and on reaching a unit of that level ApplyUnit
 * sets the world transform and the clip, which then hold for the pieces drawn until the next unit
 * replaces them. The graphics' state is saved before the first change and restored on return.
 */
#include "animation/text/animatedtextdrawer.h"

#include "animation/core/ruzupath.h"
#include "animation/core/ruzutext.h"
#include "animation/text/animatedtextpainter.h"
#include "animation/text/textunitops.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"

#include <memory>

namespace Stsa {

namespace AnimatedTextDrawerImpl {

using namespace Qel::Gdiplus;

// Restores the graphics' state on every way out.
class StateGuard
{
public:
    // Saves on construction, so it has to be built before the first change to the graphics.
    explicit StateGuard(Graphics& g) : m_g(g), m_state(g.Save()) {}
    ~StateGuard() { m_g.Restore(m_state); }
    // A copy would restore the same saved state a second time.
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    Graphics& m_g;
    GraphicsState m_state;
};

// What the helpers share during one drawing call. It holds references to the caller's locals and
// arguments, so it must not outlive that call.
struct Frame
{
    Graphics& g;
    float zoom;
    const Matrix& view; // V: the zoom, then the base matrix
    // May be null; the view is then the zoom alone.
    const Matrix* base;
    CZorTextAnimationContainer& container;
    const AnimatedTextDrawing& drawing;
};

PointF FrameCentre(const Frame& f)
{
    const RECT& r = f.container.frame;
    // Cut to whole units: edges 10 and 21 without an offset give 15, not 15.5.
    return PointF{float(int(float(r.right - r.left) * 0.5f + float(r.left) + f.drawing.offsetX)),
                  float(int(float(r.bottom - r.top) * 0.5f + float(r.top) + f.drawing.offsetY))};
}

// R: the container's rotation; in highlight mode about the frame's centre
// moved by the offsets.
Matrix Rotation(const Frame& f)
{
    Matrix r;
    if (f.drawing.highlight && f.container.rotation != 0.0f) {
        const PointF c = FrameCentre(f);
        // Append makes the steps work in the order they are written: centre to the origin, turn,
        // and back.
        r.Translate(-c.X, -c.Y, MatrixOrder::Append);
        r.Rotate(f.container.rotation, MatrixOrder::Append);
        r.Translate(c.X, c.Y, MatrixOrder::Append);
        return r;
    }
    GetContainerRotation(&f.container, &r);
    return r;
}

// U: the unit's own elements; in highlight mode a unit scaled in m11 or
// m22 is scaled about the pivot only, in the frame's unrotated axes.
Matrix UnitMatrix(const Frame& f, const float e[6], const PointF& pivot)
{
    // Outside highlight mode, or with both scales exactly 1, all six elements are used. Otherwise
    // only e[0] and e[3] count: in highlight mode {1, 0, 0, 1, 30, 0} moves the unit by 30, while
    // {2, 0, 0, 1, 30, 0} doubles it about the pivot and drops the move.
    if (!f.drawing.highlight || (e[0] == 1.0f && e[3] == 1.0f))
        return Matrix(e[0], e[1], e[2], e[3], e[4], e[5]);
    const float angle = f.container.rotation;
    const PointF c = FrameCentre(f);
    Matrix u;
    // Undoes the container's rotation so the scale works along the frame's own axes, then turns
    // back below. With a pivot at x = 50 and a scale of 2, x = 60 goes to 70.
    if (angle != 0.0f) u.RotateAt(-angle, c, MatrixOrder::Append);
    u.Translate(-pivot.X, -pivot.Y, MatrixOrder::Append);
    u.Scale(e[0], e[3], MatrixOrder::Append);
    u.Translate(pivot.X, pivot.Y, MatrixOrder::Append);
    if (angle != 0.0f) u.RotateAt(angle, c, MatrixOrder::Append);
    return u;
}

// Sets the world transform W x V and the unit's clip (in device pixels).
void ApplyUnit(const Frame& f, const float e[6], const PointF& pivot, const IClipPolyPolygon* clip)
{
    // The clip is set while the transform is the identity, because GDI+ reads a clip through the
    // world transform of that moment. Setting the transform first would move the device-pixel path
    // a second time.
    f.g.ResetTransform();
    f.g.ResetClip();
    Matrix w = Rotation(f);
    const Matrix u = UnitMatrix(f, e, pivot);
    w.Multiply(u, MatrixOrder::Append);
    // A null clip, an empty path or another kind of clip leaves the unit unclipped apart from the
    // device clip.
    const auto* path = dynamic_cast<const CZorRuzuPathImpl*>(clip);
    if (path && !path->IsEmpty()) {
        std::unique_ptr<GraphicsPath> device = path->ToDevicePath(f.zoom, 0.0f, 0.0f);
        if (device) {
            // The base follows the zoom, as in the view matrix, so the clip lands where the text
            // does.
            if (f.base) device->Transform(f.base);
            f.g.SetClip(device.get());
        }
    }
    // Intersected, so it can only narrow the unit's clip; without one it applies alone.
    if (const RECT* part = f.drawing.deviceClip)
        f.g.SetClip(RectF{float(part->left), float(part->top), float(part->right - part->left),
                          float(part->bottom - part->top)},
                    CombineMode::Intersect);
    w.Multiply(f.view, MatrixOrder::Append);
    f.g.SetTransform(&w);
}

void Elements(const TextUnitTransform& transform, float e[6])
{
    TextUnitTransform copy = transform;
    // Stored in the order the Matrix constructor takes them, which puts the two scales in e[0] and
    // e[3].
    for (int i = 0; i < 6; ++i)
        e[i] = float(copy.Get(i));
}

PointF BoxCentre(const Frame& f, const RECT& box)
{
    if (f.drawing.boxFlag) return FrameCentre(f);
    return PointF{float(int(float(box.left + box.right) * 0.5f + f.drawing.offsetX)),
                  float(int(float(box.top + box.bottom) * 0.5f + f.drawing.offsetY))};
}

RECT GroupBox(const CZorTextAnimationWord& word)
{
    RECT box{};
    bool any = false;
    for (const auto& piece : word.pieces) {
        // Skips null and empty pieces, which would otherwise stretch the box to places where
        // nothing is drawn. If none is left the box is all zero.
        if (!piece || piece->width <= 0 || piece->height <= 0) continue;
        const RECT r{piece->x, piece->y, piece->x + piece->width, piece->y + piece->height};
        // The first piece replaces the zero box; a union with it would pull in the origin.
        if (!any) {
            box = r;
            any = true;
            continue;
        }
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

} // namespace AnimatedTextDrawerImpl

void DrawAnimatedText(Qel::Gdiplus::Graphics* graphics, float zoom,
                      const CZorTextAnimationContainerList* list, CZorTextAnimationContainer* container,
                      const AnimatedTextDrawing& drawing)
{
    using namespace AnimatedTextDrawerImpl;
    if (!graphics || !list || !container) return;
    Graphics& g = *graphics;
    const StateGuard restore(g);
    g.ResetTransform();
    g.ResetClip();
    Matrix view(zoom, 0, 0, zoom, 0, 0);
    if (drawing.base) view.Multiply(*drawing.base, MatrixOrder::Append);
    const Frame f{g, zoom, view, drawing.base, *container, drawing};

    int position = -1;
    for (const auto& paragraph : container->paragraphs) {
        if (!paragraph) break;
        // Counted before the visibility test, so hidden paragraphs take a number too and
        // paragraphIndex must count them.
        ++position;
        if (!paragraph->visible) continue;
        const int level = GetUnitLevel(paragraph->index, container);
        if (level == 0) {
            float e[6] = {1, 0, 0, 1, 0, 0};
            // A paragraph with an index takes its transform from the one FindParagraph returns for
            // it, and keeps the identity if there is none. The clip is still its own.
            const CZorTextAnimationParagraph* keyed =
                paragraph->index >= 0 ? FindParagraph(paragraph->index, container) : paragraph.get();
            if (keyed) Elements(keyed->transform, e);
            ApplyUnit(f, e, FrameCentre(f), paragraph->clip.get());
        } else {
            // Clears the clip left by the previous paragraph and sets the device clip again; the
            // transform is then replaced by the plain view until a word or piece sets its own.
            const float identity[6] = {1, 0, 0, 1, 0, 0};
            ApplyUnit(f, identity, FrameCentre(f), nullptr);
            g.SetTransform(&view);
        }
        for (const auto& word : paragraph->words) {
            if (!word) break;
            // Visibility is asked only of the paragraph and of the level's own unit: at level 2 a
            // word's flag is not read, and at level 1 a piece's is not.
            if (level == 1) {
                if (!word->visible) continue;
                float e[6];
                Elements(word->transform, e);
                ApplyUnit(f, e, BoxCentre(f, GroupBox(*word)), word->clip.get());
            }
            for (const auto& piece : word->pieces) {
                if (!piece) break;
                if (level == 2) {
                    if (!piece->visible) continue;
                    float e[6];
                    Elements(piece->transform, e);
                    const RECT box{piece->x, piece->y, piece->x + piece->width, piece->y + piece->height};
                    ApplyUnit(f, e, BoxCentre(f, box), piece->clip.get());
                }
                // The filter works only in highlight mode, and a negative paragraphIndex lets all
                // paragraphs through.
                if (drawing.highlight && drawing.paragraphIndex >= 0 && position != drawing.paragraphIndex)
                    continue;
                DrawTextPiece(&g, piece.get(), 0, container->fontScale, drawing.colour, drawing.highlight,
                              list->faceKey, drawing.offsetX, drawing.offsetY);
            }
        }
    }
}

} // namespace Stsa
