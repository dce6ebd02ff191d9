// effect_sheet: a contact sheet of every shape animation of the catalogue.
// One row per effect, five columns at progress 0, 0.25, 0.5, 0.75 and 1;
// each cell is the whole page, scaled down, with the animated target as a
// small show would draw it: a filled shape (its rectangle, transform, clip,
// opacity, fill and line colours) or, for the text effects, a word whose
// letters are animated one after the other (each letter's event starts a
// little later, as a text built by letters plays).
//
//   effect_sheet OUTPUT.png
//   effect_sheet --deck DECK.pptx SLIDE OUTPUT.png   (one slide as the show plays
//                                                     it: effect_sheet_deck.cpp)
//
// With QEL_DATA_DIR set the rows carry the effects' names.
#include "animation/core/animationsite.h"
#include "animation/engine/shapeanimationcatalog.h"
#include "animation/shapes/shapeanimationtable.h"
#include "app/startup/engines.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/pen.h"
#include "platform/gdiplus/startup.h"
#include "platform/gdiplus/text.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qel::Gdiplus;

namespace {

// Rectangles here name the last pixel inside them, so 959 and 539 stand for a page of 960 by 540,
// the area that DrawSheetCell paints and clips to.
constexpr RECT kSheetPage{0, 0, 959, 539};
constexpr RECT kSheetShapeRect{380, 200, 579, 339};
// The size of one letter's place in page pixels; the six letters of the word take 6 * 76 = 456
// pixels across.
constexpr int kSheetLetterWidth = 76, kSheetLetterHeight = 120;
const char16_t kSheetWord[] = u"Motion";
// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of ARGB, which is why
// 0x0000E0 is red.
constexpr COLORREF kSheetEventColor = 0x0000E0;  // red
constexpr COLORREF kSheetSecondColor = 0x00A000; // green

// Turns a COLORREF into ARGB by swapping the red and blue bytes and putting the opacity on top.
// The opacity is clamped first, so an effect that overshoots 0 or 1 cannot wrap the byte, and the
// 0.5 rounds to the nearest: 0x0000E0 at opacity 0.5 gives alpha 128 and the result 0x80E00000.
ARGB SheetArgb(COLORREF color, float opacity)
{
    const BYTE alpha = BYTE(std::clamp(opacity, 0.0f, 1.0f) * 255.0f + 0.5f);
    return ARGB(alpha) << 24 | ARGB(color & 0xFF) << 16 | ARGB((color >> 8) & 0xFF) << 8 |
           ARGB((color >> 16) & 0xFF);
}

// Records an effect's transform calls in one matrix. They add up until Reset, and DrawSheetCell
// applies the result to the shape's current rectangle when it paints the cell.
class SheetTransform final : public Stsa::ITransform
{
public:
    void Translate(int dx, int dy) override { matrix.Translate(float(dx), float(dy)); }
    void Scale(float sx, float sy) override { matrix.Scale(sx, sy); }
    void Rotate(float degrees) override { matrix.Rotate(degrees); }
    void RotateAt(float degrees, int x, int y) override
    {
        matrix.RotateAt(degrees, PointF{float(x), float(y)});
    }
    void Shear(float shx, float shy) override { matrix.Shear(shx, shy); }
    void Reset() override { matrix.Reset(); }
    Matrix matrix;
};

// Collects the figures an effect clips its target to, in page pixels. The path alone cannot tell
// "no clip" from "a clip that hides everything", so the used flag carries that difference to
// DrawSheetCell.
class SheetClip final : public Stsa::IClipPolyPolygon
{
public:
    SheetClip() : path(FillMode::Winding) {}
    void AddRect(int l, int t, int r, int b) override
    {
        path.AddRectangle(RectF{float(l), float(t), float(r - l), float(b - t)});
        used = true;
    }
    void AddEllipse(int l, int t, int r, int b) override
    {
        path.AddEllipse(RectF{float(l), float(t), float(r - l), float(b - t)});
        used = true;
    }
    void AddPolygon(const POINT* points, int count) override
    {
        std::vector<PointF> list;
        for (int i = 0; i < count; ++i)
            list.push_back(PointF{float(points[i].x), float(points[i].y)});
        // Fewer than three points enclose no area, so no figure is added, but the clip still
        // counts as used: if nothing else was added, the target is hidden rather than drawn whole.
        if (count >= 3) path.AddPolygon(list.data(), count);
        used = true;
    }
    void Clear() override
    {
        path.Reset();
        used = false;
    }
    GraphicsPath path;
    // While this is false the target is drawn unclipped; once true, only what lies inside the path
    // shows, which is nothing when the path is empty.
    bool used = false;
};

// The animated target as plain state: an effect writes the rectangle, transform, clip, opacity and
// colours through the interface, and DrawSheetCell reads the fields afterwards. The getters use
// the comma operator to store the value and then return 1 for success.
class SheetShape final : public Stsa::IAnimationShape
{
public:
    SheetShape(RECT rect, bool text) : original(rect), current(rect), hasText(text) {}
    int GetId(int* out) const override { return *out = 1, 1; }
    int GetOriginalRect(RECT* r) const override { return *r = original, 1; }
    int GetCurrentRect(RECT* r) const override { return *r = current, 1; }
    void SetCurrentRect(const RECT& r) override { current = r; }
    int GetPosition(int* l, int* t) const override { return *l = current.left, *t = current.top, 1; }
    // Moves the top left corner and keeps the size. The new rectangle is worked out in full from
    // the old one before it is assigned: {380, 200, 579, 339} moved to (400, 210) becomes {400,
    // 210, 599, 349}.
    void MoveTo(int l, int t) override
    {
        current = RECT{l, t, l + current.right - current.left, t + current.bottom - current.top};
    }
    // The bounds are the current rectangle alone; the transform and the width of the outline are
    // not counted.
    int GetDrawnBounds(RECT* r) const override { return *r = current, 1; }
    int IsVisible() const override { return visible; }
    void SetVisible(int v) override { visible = v; }
    Stsa::IClipPolyPolygon* GetClipPath() override { return &clip; }
    Stsa::ITransform* GetTransform() override { return &transform; }
    // The base colour stays as it was whatever an effect overrides, so a colour computed from it
    // does not depend on earlier calls. Only fillShown is painted; the line colour is split in the
    // same way.
    COLORREF GetBaseFillColor(int) const override { return fill; }
    void SetFillColorOverride(COLORREF c) override { fillShown = c; }
    float GetOpacity() const override { return opacity; }
    void SetOpacity(float o) override { opacity = o; }
    void SetPlaying(int) override {}
    int IsMediaShape() const override { return 0; }
    int HasText() const override { return hasText; }
    void SetBuildKey(int) override {}
    void SetTextUnit(int) override {}
    int IsStaticShape() const override { return 0; }
    void SetColorfillMark(int) override {}
    // In a text cell the shape is just the frame around the word, so it reports that it has no
    // fill.
    int HasNoFill() const override { return hasText; }
    int HasNoLine() const override { return 0; }
    COLORREF GetBaseLineColor() const override { return line; }
    void SetLineColorOverride(COLORREF c) override { lineShown = c; }
    COLORREF GetTextStyleColor() const override { return 0x202020; }
    void SetTextColorMark(int) override {}
    void SetFontSizeMark(int) override {}

    RECT original, current;
    int hasText;
    // Starts hidden; main sets it for each cell, according to the effect's class, before it plays
    // anything.
    int visible = 0;
    float opacity = 1.0f;
    // In COLORREF order these are a mid blue fill (red 0x30, green 0x70, blue 0xC0) and a darker
    // blue line.
    COLORREF fill = 0xC07030, fillShown = 0xC07030, line = 0x603010, lineShown = 0x603010;
    SheetClip clip;
    SheetTransform transform;
};

// A word of letters, each with its own place, transform and format.
class SheetText final : public Stsa::IRuzuText
{
public:
    // One letter of the word. Its home rectangle stays as laid out and movement goes into the
    // matrix, which maps page pixels to page pixels. That lets GetPartRect answer for both the
    // laid-out and the current place.
    struct Piece
    {
        char16_t letter;
        RECT home;
        Matrix matrix;
        int visible = 1;
        float opacity = 1.0f;
        // A full top byte marks "no colour set". SetPartColor clears that byte, so a colour that
        // was set, even black, cannot be mistaken for the mark.
        DWORD color = 0xFF000000u;
        int bold = 0, italic = 0, underline = 0;
    };

    // Centres the word on the shape's rectangle with integer division: left is 959 / 2 - 228 = 251
    // and top is 539 / 2 - 60 = 209. The first letter's home is {251, 209, 326, 328}, and the last
    // letter ends at 706.
    SheetText()
    {
        const int count = int(std::char_traits<char16_t>::length(kSheetWord));
        const LONG left = (kSheetShapeRect.left + kSheetShapeRect.right) / 2 - count * kSheetLetterWidth / 2;
        const LONG top = (kSheetShapeRect.top + kSheetShapeRect.bottom) / 2 - kSheetLetterHeight / 2;
        for (int i = 0; i < count; ++i)
            pieces.push_back(Piece{kSheetWord[i],
                                   RECT{left + i * kSheetLetterWidth, top,
                                        left + (i + 1) * kSheetLetterWidth - 1, top + kSheetLetterHeight - 1},
                                   Matrix(), 1, 1.0f, 0xFF000000u, 0, 0, 0});
    }

    // Resolves a part to letters, and the part methods below go through it. Kind 0 is the whole
    // text, kind 1 has a single unit and takes all letters for index 0 or below, and kind 2 takes
    // the one letter at the index. A paragraph above 0, another kind or an index out of range
    // gives an empty list. The pointers lead into pieces, so they hold only while that vector is
    // not resized.
    std::vector<Piece*> Select(const Stsa::TextPart& part)
    {
        std::vector<Piece*> out;
        if (part.paragraph > 0) return out;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (part.unitKind == 0 || (part.unitKind == 1 && part.unitIndex <= 0) ||
                (part.unitKind == 2 && part.unitIndex == int(i)))
                out.push_back(&pieces[i]);
        return out;
    }
    // Borrows the other overload so that the selection rule exists once. The cast is sound because
    // that overload changes nothing itself, and the pointers are handed out as const again.
    std::vector<const Piece*> Select(const Stsa::TextPart& part) const
    {
        std::vector<const Piece*> out;
        for (Piece* piece : const_cast<SheetText*>(this)->Select(part))
            out.push_back(piece);
        return out;
    }
    // The upright bounds of a letter after its matrix. All four corners are needed, because a turn
    // can make any of them the outermost: a home 75 wide and 119 high turned by 90 degrees gives
    // bounds 119 wide and 75 high. Fractions are cut off, not rounded.
    static RECT Through(const Piece& piece)
    {
        PointF corners[4] = {{float(piece.home.left), float(piece.home.top)},
                             {float(piece.home.right), float(piece.home.top)},
                             {float(piece.home.right), float(piece.home.bottom)},
                             {float(piece.home.left), float(piece.home.bottom)}};
        piece.matrix.TransformPoints(corners, 4);
        float l = corners[0].X, t = corners[0].Y, r = l, b = t;
        for (const PointF& c : corners)
            l = std::min(l, c.X), t = std::min(t, c.Y), r = std::max(r, c.X), b = std::max(b, c.Y);
        return RECT{LONG(l), LONG(t), LONG(r), LONG(b)};
    }

    int GetParagraphCount() const override { return 1; }
    // Kinds 0 and 1 have one unit and kind 2 has one per letter, matching Select. For any other
    // kind the count is still written, but the result is 0.
    int CountTextUnits(int, int kind, int* count) const override
    {
        *count = kind == 0 ? 1 : kind == 1 ? 1 : int(pieces.size());
        return kind >= 0 && kind <= 2;
    }
    int TagPieces(int, int) override { return 1; }
    // Joins the rectangles of the selected letters, either as laid out or where their matrices
    // have put them. With nothing selected it returns 0 and leaves rect untouched.
    int GetPartRect(const Stsa::TextPart& part, int asLaidOut, RECT* rect) const override
    {
        const auto selected = Select(part);
        if (selected.empty()) return 0;
        bool first = true;
        for (const Piece* piece : selected) {
            const RECT r = asLaidOut ? piece->home : Through(*piece);
            // The first letter seeds the result, so whatever the caller had in rect does not widen
            // the union.
            if (first) *rect = r;
            rect->left = std::min(rect->left, r.left), rect->top = std::min(rect->top, r.top);
            rect->right = std::max(rect->right, r.right), rect->bottom = std::max(rect->bottom, r.bottom);
            first = false;
        }
        return 1;
    }
    // The first selected letter stands for the whole part. Its six matrix elements are read as
    // floats and widened to the caller's doubles.
    int GetPartTransform(const Stsa::TextPart& part, double* m) const override
    {
        const auto selected = Select(part);
        if (selected.empty()) return 0;
        float e[6];
        selected.front()->matrix.GetElements(e);
        std::copy(e, e + 6, m);
        return 1;
    }
    float GetRotation() const override { return 0.0f; }
    // Asks for the laid-out place, so the frame built from it does not follow letters that have
    // moved.
    int GetAllParagraphsRect(RECT* rect) const override { return GetPartRect(Stsa::TextPart{}, 1, rect); }
    // Appending makes dx and dy page pixels whatever the letter's matrix already holds; put in
    // front, the step would itself be turned and scaled by it. An empty selection still reports
    // success.
    int MovePart(const Stsa::TextPart& part, int dx, int dy) override
    {
        for (Piece* piece : Select(part))
            piece->matrix.Translate(float(dx), float(dy), MatrixOrder::Append);
        return 1;
    }
    // Fits the part into rect with one map shared by all its letters, so a word keeps its spacing
    // in proportion. With keepTransform the map starts from the current bounds and is added to
    // each matrix; without it, it starts from the home bounds and replaces each matrix.
    int PlacePart(const Stsa::TextPart& part, const RECT& rect, int keepTransform) override
    {
        RECT from{};
        if (!GetPartRect(part, keepTransform ? 0 : 1, &from)) return 0;
        // The lower limit of 1 keeps a part squeezed to no width or height from dividing by zero.
        const float sx = float(rect.right - rect.left) / float(std::max<LONG>(from.right - from.left, 1));
        const float sy = float(rect.bottom - rect.top) / float(std::max<LONG>(from.bottom - from.top, 1));
        Matrix map;
        // The steps are written in the reverse of the order in which they act: a point is first
        // taken relative to the old corner, then scaled, then put at the new corner. With a scale
        // of 2, a letter starting 76 pixels into the word starts 152 pixels into rect.
        map.Translate(float(rect.left), float(rect.top));
        // A size within one percent counts as unchanged and leaves a plain move. For the whole
        // word, 455 between its edges, a width that is 4 pixels off is still treated as equal.
        if (std::fabs(sx - 1.0f) > 0.01f || std::fabs(sy - 1.0f) > 0.01f) map.Scale(sx, sy);
        map.Translate(-float(from.left), -float(from.top));
        for (Piece* piece : Select(part)) {
            if (keepTransform)
                piece->matrix.Multiply(map, MatrixOrder::Append);
            else
                piece->matrix.SetElements(1, 0, 0, 1, 0, 0), piece->matrix.Multiply(map, MatrixOrder::Append);
        }
        return 1;
    }
    // Turns the part about its own centre or about (x, y). The centre is computed once, before any
    // letter turns, so a part of several letters turns as one body instead of each letter about
    // itself.
    int RotatePart(const Stsa::TextPart& part, float degrees, int ownCentre, int x, int y) override
    {
        RECT r{};
        if (!GetPartRect(part, 0, &r)) return 0;
        const PointF centre = ownCentre ? PointF{float(r.left + r.right) / 2, float(r.top + r.bottom) / 2}
                                        : PointF{float(x), float(y)};
        for (Piece* piece : Select(part))
            piece->matrix.RotateAt(degrees, centre, MatrixOrder::Append);
        return 1;
    }
    int ShearPart(const Stsa::TextPart& part, float shx, float shy, int keep) override
    {
        RECT r{};
        if (!GetPartRect(part, 0, &r)) return 0;
        const float cx = float(r.left + r.right) / 2, cy = float(r.top + r.bottom) / 2;
        for (Piece* piece : Select(part)) {
            if (!keep) piece->matrix.Reset();
            // Carries the centre to the origin, shears there and carries it back, so that the
            // centre stays in place. Sheared about the page's corner, the letters would also slide
            // away.
            piece->matrix.Translate(-cx, -cy, MatrixOrder::Append);
            piece->matrix.Shear(shx, shy, MatrixOrder::Append);
            piece->matrix.Translate(cx, cy, MatrixOrder::Append);
        }
        return 1;
    }
    int TranslatePart(const Stsa::TextPart& part, int dx, int dy) override { return MovePart(part, dx, dy); }
    int SetPartVisible(const Stsa::TextPart& part, int v) override
    {
        for (Piece* piece : Select(part))
            piece->visible = v;
        return 1;
    }
    // The first selected letter answers for the part, and an empty selection counts as not
    // visible.
    int IsPartVisible(const Stsa::TextPart& part) const override
    {
        const auto selected = Select(part);
        return !selected.empty() && selected.front()->visible;
    }
    int SetPartOpacity(const Stsa::TextPart& part, float o) override
    {
        for (Piece* piece : Select(part))
            piece->opacity = o;
        return 1;
    }
    int GetPartOpacity(const Stsa::TextPart& part, float* o) const override
    {
        const auto selected = Select(part);
        if (selected.empty()) return 0;
        *o = selected.front()->opacity;
        return 1;
    }
    // Returns the "no colour set" mark both for a letter without a colour and for an empty
    // selection.
    DWORD GetPartColor(const Stsa::TextPart& part) const override
    {
        const auto selected = Select(part);
        return selected.empty() ? 0xFF000000u : selected.front()->color;
    }
    int SetPartColor(const Stsa::TextPart& part, DWORD c) override
    {
        // Dropping the top byte keeps a set colour apart from the mark: black is stored as 0 and
        // drawn black, while an unset letter is drawn in 0x202020.
        for (Piece* piece : Select(part))
            piece->color = c & 0xFFFFFF;
        return 1;
    }
    // The name is accepted but has no effect on the sheet, as each letter is drawn with the family
    // passed to DrawSheetCell.
    int SetPartFontName(const Stsa::TextPart&, const CQelStringW&) override { return 1; }
    int SetPartBold(const Stsa::TextPart& part, int on) override
    {
        for (Piece* piece : Select(part))
            piece->bold = on;
        return 1;
    }
    int SetPartItalic(const Stsa::TextPart& part, int on) override
    {
        for (Piece* piece : Select(part))
            piece->italic = on;
        return 1;
    }
    int SetPartUnderline(const Stsa::TextPart& part, int on) override
    {
        for (Piece* piece : Select(part))
            piece->underline = on;
        return 1;
    }
    // Clears only the three style flags; colour, opacity and position stay.
    int ResetPartFont(const Stsa::TextPart& part) override
    {
        for (Piece* piece : Select(part))
            piece->bold = piece->italic = piece->underline = 0;
        return 1;
    }
    // The text has one paragraph and so one clip, which DrawSheetCell applies to all letters
    // together.
    Stsa::IClipPolyPolygon* GetParagraphClipPath(int) override { return &clip; }

    std::vector<Piece> pieces;
    SheetClip clip;
};

// The small stage for one cell: it is the view site, the shape container and the text container at
// once, and hands out itself for each. It holds one target, with id 1. Effects change that target
// while playing, so the show carries the state from main's Play calls to DrawSheetCell.
class SheetShow final : public Stsa::IShapeAnimationViewSite,
                        public Stsa::IShapeContainer,
                        public Stsa::IRuzuTextContainer
{
public:
    explicit SheetShow(bool text) : shape(kSheetShapeRect, text)
    {
        if (!text) return;
        // The text's frame is the word's.
        RECT frame{};
        // The parameter hides the member of the same name here, hence this->. The word spans {251,
        // 209, 706, 328}, so with 10 pixels around it the frame becomes {241, 199, 716, 338}.
        this->text.GetAllParagraphsRect(&frame);
        shape.original = shape.current =
            RECT{frame.left - 10, frame.top - 10, frame.right + 10, frame.bottom + 10};
        auto entry = std::make_unique<Stsa::ShapeBuildEntry>();
        entry->shapeId = 1;
        entry->animBg = 0; // the letters move, the shape stays
        builds.push_back(std::move(entry));
    }
    // Here the right and bottom edges lie just outside the page, unlike in kSheetPage; both
    // describe the same 960 by 540 pixels.
    int GetPageViewRect(RECT* r) override { return *r = RECT{0, 0, 960, 540}, 1; }
    int GetPageRect(RECT* r) override { return *r = kSheetPage, 1; }
    // No time passes on the sheet: main plays each event at a fixed progress and draws afterwards.
    // Timers, media and repaint requests therefore only report success.
    int SetTimer(UINT, UINT) override { return 1; }
    int KillTimer(UINT) override { return 1; }
    Stsa::IShapeContainer* GetShapeContainer() override { return this; }
    Stsa::IShapeDrawer* GetShapeDrawer() override { return nullptr; }
    int PlayMedia(int, int) override { return 1; }
    int ToggleMediaPause(int, int) override { return 1; }
    int StopMedia(int) override { return 1; }
    int MoveMediaWindow(int) override { return 1; }
    int AddDirtyRect(const RECT&) override { return 1; }
    int FlushDirtyRect() override { return 1; }
    Stsa::IRuzuTextContainer* GetRuzuTextContainer() override { return this; }
    // Only a text cell has a build entry; for a filled shape the result is null, not an empty
    // list.
    const Stsa::ShapeBuildList* GetBuildList() override { return builds.empty() ? nullptr : &builds; }
    Stsa::IAnimationShape* FindShape(int id, int) override { return id == 1 ? &shape : nullptr; }
    // A filled shape offers no text, although the text member exists in every show.
    Stsa::IRuzuText* FindRuzuText(int id) override { return id == 1 && shape.hasText ? &text : nullptr; }

    SheetShape shape;
    SheetText text;
    Stsa::ShapeBuildList builds;
};

// A straight relative path up and to the right.
class SheetPath final : public Stsa::IPolyPolygon
{
public:
    std::unique_ptr<IPolyPolygon> Clone() const override { return std::make_unique<SheetPath>(); }
    int IsRelative() const override { return 1; }
    // The offsets follow an arch: (0, 0) at the start, (150, -150) halfway and about (300, 0) at
    // the end, where negative y is up. Progress outside 0 to 1 is held at the ends.
    int GetPointAtProgress(double p, double* x, double* y) const override
    {
        p = std::clamp(p, 0.0, 1.0);
        *x = 300.0 * p;
        *y = -150.0 * std::sin(p * 3.14159265358979);
        return 1;
    }
};

// One play request for the show's target. The bag is filled with a colour, a font style, a motion
// path and more whatever the effect, so main can play the whole catalogue without a case for each.
// It is mutable because the const getter has to hand out a writable pointer. The show is held by
// reference and must outlive the event.
class SheetEvent final : public Stsa::IPlayAnimationEvent
{
public:
    SheetEvent(SheetShow& show, int effectClass, int direction, int unit) : m_show(show)
    {
        bag.effectClass = {1, effectClass};
        bag.SetDirection(direction);
        bag.color = {1, int(kSheetEventColor)};
        bag.SetExtra(int(kSheetSecondColor));
        bag.fontStyle = 7;
        bag.durationMode = 1;
        bag.mediaCommand = {1, 1};
        bag.SetMotionPath(std::make_unique<SheetPath>());
        // A unit of 0 or more aims the event at that one letter, 2 being the letter kind in
        // SheetText. With -1 the text fields keep their defaults.
        if (unit >= 0) {
            bag.textUnit = {1, 2};
            bag.paragraphIndex = 0;
            bag.SetUnitIndex(unit);
        }
    }
    int GetShapeId(int* id) const override { return *id = 1, 1; }
    Stsa::IShapeAnimationViewSite* GetViewSite() const override { return &m_show; }
    Stsa::IAnimationPropertyBag* GetProperties() const override { return &bag; }
    int GetRepeatInfo(int*, int*, int*, int*, int*) const override { return 1; }
    mutable Stsa::AnimationEventProperty bag;

private:
    SheetShow& m_show;
};

constexpr double kSheetProgress[] = {0.0, 0.25, 0.5, 0.75, 1.0};
// A page of 960 by 540 shrinks to 153.6 by 86.4, which leaves a narrow gap around it in a cell of
// 162 by 92. A larger scale needs larger cells.
constexpr float kSheetScale = 0.16f;
constexpr int kSheetCellWidth = 162, kSheetCellHeight = 92, kSheetLabelWidth = 150;
constexpr int kSheetColumns = 5;

// Paints the page and the target as the effects have left them. After the two transforms
// everything is given in page pixels, and the saved state is restored at the end, so no transform
// or clip reaches the next cell or label.
void DrawSheetCell(Graphics& g, SheetShow& show, float x, float y, const FontFamily& family)
{
    const GraphicsState outer = g.Save();
    g.TranslateTransform(x, y);
    g.ScaleTransform(kSheetScale, kSheetScale);
    SolidBrush paper(0xFFF4F4F0);
    Pen edge(0xFFB0B0B0, 2);
    g.FillRectangle(&paper, RectF{0, 0, 960, 540});
    g.DrawRectangle(&edge, RectF{0, 0, 960, 540});
    // Effects may place the target partly or wholly off the page; this clip keeps it from being
    // drawn over the neighbouring cells.
    g.SetClip(RectF{0, 0, 960, 540}, CombineMode::Intersect);
    const SheetShape& shape = show.shape;
    if (shape.hasText) {
        // The text's frame stays; the letters move.
        Pen frame(0xFFC8C8C8, 3);
        const RECT r = shape.original;
        g.DrawRectangle(&frame,
                        RectF{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)});
        // The clip is set before any letter's matrix, so it is fixed to the page and does not move
        // with the letters.
        if (show.text.clip.used) g.SetClip(&show.text.clip.path, CombineMode::Intersect);
        for (const SheetText::Piece& piece : show.text.pieces) {
            if (!piece.visible) continue;
            // Each letter starts again from the page's transform; without the save and restore,
            // one letter's matrix would be added to the next one's.
            const GraphicsState state = g.Save();
            g.MultiplyTransform(&piece.matrix);
            const int style = (piece.bold ? FontStyleBold : 0) | (piece.italic ? FontStyleItalic : 0) |
                              (piece.underline ? FontStyleUnderline : 0);
            const Font font(&family, 100, style, Unit::Pixel);
            const COLORREF color = piece.color == 0xFF000000u ? 0x202020 : COLORREF(piece.color);
            SolidBrush ink(SheetArgb(color, piece.opacity));
            StringFormat format;
            format.SetAlignment(StringAlignment::Center);
            format.SetLineAlignment(StringAlignment::Center);
            // A home rectangle names its last pixel, so 1 is added to get the full 76 by 120 box
            // in which the letter is centred.
            const RECT h = piece.home;
            g.DrawString(
                reinterpret_cast<const WCHAR*>(&piece.letter), 1, &font,
                RectF{float(h.left), float(h.top), float(h.right - h.left + 1), float(h.bottom - h.top + 1)},
                &format, &ink);
            g.Restore(state);
        }
    } else if (shape.visible) {
        // The order matters: the clip is taken in page pixels, and only then does the shape's
        // transform apply. The other way round, the clip would turn and scale with the shape.
        if (shape.clip.used) g.SetClip(&shape.clip.path, CombineMode::Intersect);
        g.MultiplyTransform(&shape.transform.matrix);
        const RECT r = shape.current;
        const RectF box{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
        SolidBrush fill(SheetArgb(shape.fillShown, shape.opacity));
        Pen line(SheetArgb(shape.lineShown, shape.opacity), 8);
        g.FillRectangle(&fill, box);
        g.DrawRectangle(&line, box);
    }
    g.Restore(outer);
}

} // namespace

int RunDeckSheet(int argc, char** argv);

int main(int argc, char** argv)
{
    // The deck form is handed over with its full argument list, before anything is started here.
    if (argc > 1 && std::string(argv[1]) == "--deck") return RunDeckSheet(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    StartEngines();
    // Names are optional: without the string table the rows carry only the effect's number, class
    // and direction.
    const bool named = QelLoadProgramStringTable() != 0;
    Stsa::CShapeAnimationCatalog catalog;
    catalog.Build();
    struct SheetRow
    {
        int id, effectClass, direction;
        bool text;      // the effect plays on the word's letters
        bool wholeText; // on the whole word at once (the effects that resize it)
    };
    std::vector<SheetRow> rows;
    for (int i = 0; i < catalog.Count(); ++i) {
        Stsa::ShapeAnimationInfo info;
        const int id = catalog.IdAt(i);
        // Besides two ids, entries that give no information are left out, so every row kept has
        // the class and direction that the sheet needs.
        if (id == 1000 || id == 900 || !catalog.Find(id)->GetInfo(&info)) continue;
        const int classes = info.options.words[Stsa::AnimationOptionBlock::kClassMask];
        const int directions = info.options.words[Stsa::AnimationOptionBlock::kDirectionMask];
        // Each effect is shown in one class only, the first it supports: entrance (bit 1), then
        // exit (bit 2), else 4, labelled as emphasis. A mask of 3 is shown as an entrance, a mask
        // of 6 as an exit.
        const int effectClass = classes & 1 ? 1 : classes & 2 ? 2 : 4;
        // A number and its negative share only the lowest set bit: 12 & -12 is 4. Without any
        // directions the value stays 0, and the label leaves it out.
        const int direction = directions ? directions & -directions : 0; // the lowest one offered
        rows.push_back(SheetRow{id, effectClass, direction, id >= 98 && id <= 117, id == 102 || id == 109});
    }
    // The rows are split over two blocks side by side, rounded up so that an odd one goes to the
    // left: 7 rows make 4 and 3.
    const int perBlock = int(rows.size() + 1) / 2;
    const int blockWidth = kSheetLabelWidth + kSheetColumns * kSheetCellWidth;
    // Counts as failed until the picture has been saved, so a failure at any step before that ends
    // in the message and exit status 1.
    int result = 1;
    {
        // The inner block makes the bitmap, the graphics and the fonts go away before StopEngines
        // is called.
        Bitmap bitmap(2 * blockWidth, perBlock * kSheetCellHeight);
        std::unique_ptr<Graphics> graphics(Graphics::FromImage(&bitmap));
        if (graphics) {
            graphics->Clear(0xFFFFFFFF);
            graphics->SetSmoothingMode(SmoothingMode::AntiAlias);
            const FontFamily family = FontFamily::GenericSansSerif();
            const Font labelFont(&family, 11, FontStyleRegular, Unit::Pixel);
            SolidBrush ink(0xFF000000);
            for (size_t r = 0; r < rows.size(); ++r) {
                const SheetRow& row = rows[r];
                // The integer division must come first, as it picks the block: with 4 rows per
                // block, row 5 is in block 1 at place 1, so left is 960 and top is 92.
                const float left = float(int(r) / perBlock * blockWidth);
                const float top = float(int(r) % perBlock * kSheetCellHeight);
                Stsa::ShapeAnimationInfo info;
                catalog.Find(row.id)->GetInfo(&info);
                CQelStringW name;
                std::string label = std::to_string(row.id);
                if (named && name.LoadString(QelGetProgramInstance(), UINT(info.name)) > 0)
                    label += " " + QelUtf16ToUtf8(std::u16string(name.GetString(), size_t(name.GetLength())));
                // The label ends with the class and, if there is one, the direction, as in "(in
                // 4)" or "(out)".
                label += std::string(row.effectClass == 1   ? " (in"
                                     : row.effectClass == 2 ? " (out"
                                                            : " (emph") +
                         (row.direction ? " " + std::to_string(row.direction) + ")" : ")");
                const std::u16string text = QelUtf8ToUtf16(label);
                graphics->DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), int(text.size()),
                                     &labelFont, RectF{left + 4, top + 30, float(kSheetLabelWidth - 8), 40},
                                     nullptr, &ink);
                for (int c = 0; c < kSheetColumns; ++c) {
                    // Each cell gets a fresh show, so every column goes straight from the
                    // untouched state to its progress. With a shared show, the moves and colours
                    // of one column would still be there in the next.
                    SheetShow show(row.text);
                    // Only an entrance's target is hidden before it plays.
                    show.shape.visible = row.effectClass == 1 ? 0 : 1;
                    Stsa::IShapeAnimation* animation = catalog.Find(row.id);
                    if (row.text && !row.wholeText) {
                        // One event per letter, each starting a little later.
                        const int count = int(show.text.pieces.size());
                        for (int i = 0; i < count; ++i) {
                            SheetEvent event(show, row.effectClass, row.direction, i);
                            // The starts are spread over the first half and each letter plays for
                            // half the time: the six letters start at 0, 0.1 and so on to 0.5. In
                            // the column for 0.5, letter 2 is at (0.5 - 0.2) / 0.5 = 0.6 and the
                            // last one at 0. The word needs at least two letters, as the divisor
                            // is their count less one.
                            const double start = double(i) / double(count - 1) * 0.5;
                            // A letter whose turn has not come is still played, at progress 0, so
                            // that it shows the effect's starting state instead of its plain look.
                            animation->Play(&event, std::clamp((kSheetProgress[c] - start) / 0.5, 0.0, 1.0));
                        }
                    } else if (row.text) {
                        // One event without a letter index, aimed at the paragraph, so the effect
                        // treats the word as one piece and resizes it as a whole.
                        SheetEvent event(show, row.effectClass, row.direction, -1);
                        event.bag.paragraphIndex = 0;
                        animation->Play(&event, kSheetProgress[c]);
                    } else {
                        SheetEvent event(show, row.effectClass, row.direction, -1);
                        animation->Play(&event, kSheetProgress[c]);
                    }
                    DrawSheetCell(*graphics, show, left + float(kSheetLabelWidth + c * kSheetCellWidth),
                                  top + 2.0f, family);
                }
            }
            // Drawing has to be finished and the graphics let go before the bitmap it draws on is
            // encoded.
            graphics.reset();
            CLSID png{};
            // The encoder is looked up first, as its id is only filled in when the lookup
            // succeeds; the save is not tried without it.
            if (FindEncoderByMimeType(u"image/png", &png) && bitmap.Save(argv[1], &png) == Status::Ok)
                result = 0;
        }
    }
    StopEngines();
    if (result != 0) std::fprintf(stderr, "%s: could not write %s\n", argv[0], argv[1]);
    return result;
}
