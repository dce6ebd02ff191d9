/*
 * Finds the units of an animated text body and reads or changes their state: transform,
 * visibility, clip, colour, fade and font. A unit is named by a paragraph key (negative for all
 * paragraphs), a level (0 paragraph, 1 word, 2 piece) and an index that counts on through the
 * addressed paragraphs. The transform animations take the box as laid out and the current matrix,
 * work out a new matrix and store it through SetUnitTransform, while the colour, fade and font
 * setters go through ForEachPiece. The Text class near the end offers all this to the animation
 * engine, with one object per container.
 */
#include "animation/text/textunitops.h"

#include "animation/core/ruzupath.h"
#include "animation/core/ruzutext.h"
#include "platform/gdiplus/matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Stsa {

namespace TextUnitOpsImpl {

using Qel::Gdiplus::Matrix;
using Qel::Gdiplus::MatrixOrder;
using Qel::Gdiplus::PointF;

// The paragraphs a key addresses; false when one is missing (a key that no
// paragraph has, no paragraphs at all, or a null entry).
bool Addressed(const CZorTextAnimationContainer* container, int key,
               std::vector<CZorTextAnimationParagraph*>& out)
{
    out.clear();
    if (!container) return false;
    if (key >= 0) {
        // The key is compared with the paragraph's index field, not with its place in the list.
        CZorTextAnimationParagraph* paragraph = FindParagraph(key, container);
        if (!paragraph) return false;
        out.push_back(paragraph);
        return true;
    }
    for (const auto& paragraph : container->paragraphs) {
        // The paragraphs found before the null entry stay in out, so it may be used only after a
        // true result.
        if (!paragraph) return false;
        out.push_back(paragraph.get());
    }
    return !out.empty();
}

// The paragraph whose transform and state stand for level 0: the keyed one,
// or the first for a negative key.
CZorTextAnimationParagraph* KeyedParagraph(const CZorTextAnimationContainer* container, int key)
{
    if (!container) return nullptr;
    if (key >= 0) return FindParagraph(key, container);
    // The first by place in the list, whatever its index; FirstPiece differs here and looks for
    // index 0.
    return container->paragraphs.empty() ? nullptr : container->paragraphs.front().get();
}

// Points into the node itself, so it holds only as long as the node does. Null for a missing unit
// and for any level other than 0, 1 and 2.
TextUnitTransform* TransformOf(CZorTextAnimationContainer* container, int key, int level, int index)
{
    switch (level) {
    case 0: {
        CZorTextAnimationParagraph* paragraph = KeyedParagraph(container, key);
        return paragraph ? &paragraph->transform : nullptr;
    }
    case 1: {
        CZorTextAnimationWord* word = WordAt(key, container, index);
        return word ? &word->transform : nullptr;
    }
    case 2: {
        CZorTextAnimationPiece* piece = PieceAt(container, index, key);
        return piece ? &piece->transform : nullptr;
    }
    default:
        return nullptr;
    }
}

// Leaves empty boxes out, so a union can start from RECT{} without being drawn to the origin: with
// {10, 10, 20, 20} the result is that box, not {0, 0, 20, 20}. Two empty boxes give RECT{}.
RECT Union(const RECT& a, const RECT& b)
{
    const bool aEmpty = a.right <= a.left || a.bottom <= a.top;
    const bool bEmpty = b.right <= b.left || b.bottom <= b.top;
    if (aEmpty) return bEmpty ? RECT{} : b;
    if (bEmpty) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The box as laid out, before any transform.
RECT PieceBox(const CZorTextAnimationPiece& piece)
{
    return RECT{piece.x, piece.y, piece.x + piece.width, piece.y + piece.height};
}

// Null pieces are skipped here, while the lookups by index fail on them. A word without pieces has
// an empty box.
RECT GroupBox(const CZorTextAnimationWord& word)
{
    RECT box{};
    for (const auto& piece : word.pieces)
        if (piece) box = Union(box, PieceBox(*piece));
    return box;
}

LONG Round(float v)
{
    // 2.5 becomes 3. Infinity and NaN become 0, since casting them to an integer is undefined.
    return std::isfinite(v) ? LONG(v + 0.5f) : 0;
}

// The box's corners through the transform (skipped for the identity and for
// a list that does not hold exactly six elements).
void MapBox(const TextUnitTransform& transform, RECT& box)
{
    const std::vector<double>& m = transform.Elements();
    if (m.size() != 6) return;
    const Matrix matrix{float(m[0]), float(m[1]), float(m[2]), float(m[3]), float(m[4]), float(m[5])};
    if (matrix.IsIdentity()) return;
    // Two opposite corners describe the whole box under moving and scaling: a scale of 2 with dx
    // 10 takes {5, 5, 15, 15} to {20, 10, 40, 30}.
    PointF corners[2] = {{float(box.left), float(box.top)}, {float(box.right), float(box.bottom)}};
    matrix.TransformPoints(corners, 2);
    box = RECT{Round(corners[0].X), Round(corners[0].Y), Round(corners[1].X), Round(corners[1].Y)};
}

// The node's current transform as the element getter reads it.
bool CurrentMatrix(CZorTextAnimationContainer* container, int key, int level, int index, Matrix& out)
{
    float e[6] = {};
    for (int i = 0; i < 6; ++i)
        if (!GetUnitTransformElement(key, level, index, container, i, &e[i])) return false;
    // Written after all six elements are read, so a missing unit leaves out as it was.
    out.SetElements(e[0], e[1], e[2], e[3], e[4], e[5]);
    return true;
}

// The way back from CurrentMatrix. It goes through SetUnitTransform and so also writes the matrix
// to the addressed paragraphs.
int Store(CZorTextAnimationContainer* container, int key, int level, int index, const Matrix& m)
{
    float e[6] = {};
    m.GetElements(e);
    return SetUnitTransform(key, e[0], e[1], e[2], e[3], e[4], e[5], container, index, level);
}

PointF BoxCentre(const RECT& box)
{
    // Halves in whole numbers, so the centre lies on a whole pixel: edges 10 and 15 give 12.
    return PointF{float(box.left + (box.right - box.left) / 2), float(box.top + (box.bottom - box.top) / 2)};
}

PointF Map(const Matrix& m, PointF p)
{
    m.TransformPoints(&p, 1);
    return p;
}

// The pieces of a unit: every piece of the addressed paragraphs at level 0,
// the group's at level 1, the piece at level 2; false when it is missing.
bool UnitPieces(const CZorTextAnimationContainer* container, int key, int level, int index,
                std::vector<CZorTextAnimationPiece*>& out)
{
    out.clear();
    switch (level) {
    case 0: {
        std::vector<CZorTextAnimationParagraph*> paragraphs;
        if (!Addressed(container, key, paragraphs)) return false;
        for (CZorTextAnimationParagraph* paragraph : paragraphs)
            for (const auto& word : paragraph->words) {
                // One null entry fails the whole unit, so callers do not change half of it.
                if (!word) return false;
                for (const auto& piece : word->pieces) {
                    if (!piece) return false;
                    out.push_back(piece.get());
                }
            }
        return true;
    }
    case 1: {
        CZorTextAnimationWord* word = WordAt(key, container, index);
        if (!word) return false;
        for (const auto& piece : word->pieces) {
            if (!piece) return false;
            out.push_back(piece.get());
        }
        return true;
    }
    case 2: {
        CZorTextAnimationPiece* piece = PieceAt(container, index, key);
        if (piece) out.push_back(piece);
        return piece != nullptr;
    }
    default:
        return false;
    }
}

// The first piece of a unit for the colour and fade getters: at level 0 the
// first piece of the paragraph whose key equals the key (key 0 for a
// negative one).
const CZorTextAnimationPiece* FirstPiece(const CZorTextAnimationContainer* container, int key, int level,
                                         int index, bool& missing)
{
    // Tells two null results apart: missing is true when the unit does not exist, and stays false
    // when it exists without any piece.
    missing = false;
    if (level == 0) {
        // A negative key means the paragraph with index 0, even when another one stands first in
        // the list.
        const CZorTextAnimationParagraph* paragraph = FindParagraph(key < 0 ? 0 : key, container);
        if (!paragraph) {
            missing = true;
            return nullptr;
        }
        // Words without pieces are passed over, so the result may come from a later word.
        for (const auto& word : paragraph->words)
            if (word && !word->pieces.empty()) return word->pieces.front().get();
        return nullptr;
    }
    if (level == 1) {
        const CZorTextAnimationWord* word = WordAt(key, container, index);
        if (!word) {
            missing = true;
            return nullptr;
        }
        return word->pieces.empty() ? nullptr : word->pieces.front().get();
    }
    const CZorTextAnimationPiece* piece = level == 2 ? PieceAt(container, index, key) : nullptr;
    missing = piece == nullptr;
    return piece;
}

// The common path of the colour, fade and font setters. The pieces are collected before the first
// one is changed, so a null entry makes the call return 0 with no piece touched; the level is
// recorded even then.
template <class Change>
int ForEachPiece(CZorTextAnimationContainer* container, int key, int level, int index, Change&& change)
{
    RecordUnitLevel(key, container, level);
    std::vector<CZorTextAnimationPiece*> pieces;
    if (!UnitPieces(container, key, level, index, pieces)) return 0;
    for (CZorTextAnimationPiece* piece : pieces)
        change(*piece);
    return 1;
}

// Drops the alpha and swaps red and blue: 0xFF112233 becomes 0x00332211.
COLORREF ToColorRef(DWORD argb)
{
    return COLORREF(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

} // namespace TextUnitOpsImpl

// ---- lookup

CZorTextAnimationParagraph* FindParagraph(int key, const CZorTextAnimationContainer* container)
{
    if (!container) return nullptr;
    // The first match wins if two paragraphs share an index. A negative key has no special meaning
    // here; the callers deal with it.
    for (const auto& paragraph : container->paragraphs)
        if (paragraph && paragraph->index == key) return paragraph.get();
    return nullptr;
}

// The index runs on from paragraph to paragraph: with a negative key and paragraphs of 3 and 2
// words, index 4 is the second word of the second paragraph.
CZorTextAnimationWord* WordAt(int key, const CZorTextAnimationContainer* container, int index)
{
    std::vector<CZorTextAnimationParagraph*> paragraphs;
    if (index < 0 || !TextUnitOpsImpl::Addressed(container, key, paragraphs)) return nullptr;
    int n = 0;
    for (CZorTextAnimationParagraph* paragraph : paragraphs)
        for (const auto& word : paragraph->words) {
            // Stops instead of skipping, because CountUnits fails on a null word too and the
            // indices would no longer agree.
            if (!word) return nullptr;
            if (n++ == index) return word.get();
        }
    return nullptr;
}

// Counts pieces through all the words: with words of 2 and 3 pieces, index 3 is the second piece
// of the second word. Index and key are both int and stand in another order than in WordAt, so the
// compiler does not notice when they are swapped.
CZorTextAnimationPiece* PieceAt(const CZorTextAnimationContainer* container, int index, int key)
{
    std::vector<CZorTextAnimationParagraph*> paragraphs;
    if (index < 0 || !TextUnitOpsImpl::Addressed(container, key, paragraphs)) return nullptr;
    int n = 0;
    for (CZorTextAnimationParagraph* paragraph : paragraphs)
        for (const auto& word : paragraph->words) {
            if (!word) return nullptr;
            for (const auto& piece : word->pieces) {
                if (!piece) return nullptr;
                if (n++ == index) return piece.get();
            }
        }
    return nullptr;
}

// Sets the level at which the paragraph is drawn and at which IsParagraphShown judges it. A
// negative key reaches every paragraph. The level is stored as given, without a range check, and
// the result is 1 when at least one paragraph took it.
int RecordUnitLevel(int key, CZorTextAnimationContainer* container, int level)
{
    if (!container) return 0;
    int recorded = 0;
    for (const auto& paragraph : container->paragraphs)
        if (paragraph && (key < 0 || paragraph->index == key)) {
            paragraph->unitLevel = level;
            recorded = 1;
        }
    return recorded;
}

// Returns 0 for a missing paragraph as well, which reads the same as the paragraph level.
int GetUnitLevel(int key, const CZorTextAnimationContainer* container)
{
    const CZorTextAnimationParagraph* paragraph = TextUnitOpsImpl::KeyedParagraph(container, key);
    return paragraph ? paragraph->unitLevel : 0;
}

// Two words with 3 and 4 pieces count 2 at level 1 and 7 at level 2. The count is written only on
// success.
int CountUnits(int key, const CZorTextAnimationContainer* container, int* count, int level)
{
    if (!count || level < 0 || level > 2) return 0;
    std::vector<CZorTextAnimationParagraph*> paragraphs;
    if (!TextUnitOpsImpl::Addressed(container, key, paragraphs)) return 0;
    // All addressed paragraphs together form one unit at this level, also for a negative key.
    if (level == 0) {
        *count = 1;
        return 1;
    }
    int n = 0;
    for (CZorTextAnimationParagraph* paragraph : paragraphs)
        for (const auto& word : paragraph->words) {
            // Fails like WordAt does, so a count that was returned covers words that can be
            // reached by index.
            if (!word) return 0;
            n += level == 1 ? 1 : int(word->pieces.size());
        }
    *count = n;
    return 1;
}

// ---- geometry

int GetUnitBounds(int key, CZorTextAnimationContainer* container, int untransformed, RECT* box, int index,
                  int level)
{
    using namespace TextUnitOpsImpl;
    // On each failure the caller's box keeps its old content, since it is written only at the end.
    if (!box) return 0;
    RECT out{};
    TextUnitTransform* transform = nullptr;
    switch (level) {
    case 2: {
        CZorTextAnimationPiece* piece = PieceAt(container, index, key);
        if (!piece) return 0;
        out = PieceBox(*piece);
        transform = &piece->transform;
        transform->Ensure();
        break;
    }
    case 1: {
        CZorTextAnimationWord* word = WordAt(key, container, index);
        if (!word) return 0;
        out = GroupBox(*word);
        transform = &word->transform;
        transform->Ensure();
        break;
    }
    case 0: {
        std::vector<CZorTextAnimationParagraph*> paragraphs;
        if (!Addressed(container, key, paragraphs)) return 0;
        // Joins the laid-out boxes of all words; the words' and pieces' own transforms do not
        // enter into it.
        for (CZorTextAnimationParagraph* paragraph : paragraphs)
            for (const auto& word : paragraph->words)
                if (word) out = Union(out, GroupBox(*word));
        // For a negative key the first paragraph's transform stands for all of them. That fits
        // SetUnitTransform, which gives every addressed paragraph the same matrix.
        CZorTextAnimationParagraph* keyed = KeyedParagraph(container, key);
        transform = keyed ? &keyed->transform : nullptr;
        break;
    }
    default:
        return 0;
    }
    // The transform animations ask for the untransformed box, so each step starts from the layout
    // and not from the result of the step before.
    if (!untransformed && transform) MapBox(*transform, out);
    *box = out;
    return 1;
}

// Gives the turn about the frame's centre, or the identity when the container does not rotate.
// With the frame {0, 0, 200, 100} and 90 degrees, (100, 0) goes to (150, 50).
void GetContainerRotation(const CZorTextAnimationContainer* container, Qel::Gdiplus::Matrix* matrix)
{
    using namespace TextUnitOpsImpl;
    if (!matrix) return;
    matrix->Reset();
    if (!container || !container->rotate) return;
    const RECT& f = container->frame;
    const float cx = float(f.left + (f.right - f.left) / 2), cy = float(f.top + (f.bottom - f.top) / 2);
    // The order matters: the centre goes to the origin, the turn follows, and the centre goes
    // back, so that it stays where it was.
    matrix->Translate(-cx, -cy, MatrixOrder::Append);
    matrix->Rotate(container->rotation, MatrixOrder::Append);
    matrix->Translate(cx, cy, MatrixOrder::Append);
}

// Writes 0 before looking the unit up, so a caller that ignores the result still reads a defined
// number.
int GetUnitTransformElement(int key, int level, int index, CZorTextAnimationContainer* container, int element,
                            float* value)
{
    if (value) *value = 0.0f;
    TextUnitTransform* transform = TextUnitOpsImpl::TransformOf(container, key, level, index);
    if (!transform || !value) return 0;
    *value = float(transform->Get(element));
    return 1;
}

// Replaces the matrix, it does not add to it. All lookups come before the first write, so a
// missing unit changes nothing.
int SetUnitTransform(int key, double m11, double m12, double m21, double m22, double dx, double dy,
                     CZorTextAnimationContainer* container, int index, int level)
{
    using namespace TextUnitOpsImpl;
    if (level < 0 || level > 2) return 0;
    std::vector<CZorTextAnimationParagraph*> paragraphs;
    if (!Addressed(container, key, paragraphs)) return 0;
    TextUnitTransform* unit = nullptr;
    if (level == 1) {
        CZorTextAnimationWord* word = WordAt(key, container, index);
        if (!word) return 0;
        unit = &word->transform;
    } else if (level == 2) {
        CZorTextAnimationPiece* piece = PieceAt(container, index, key);
        if (!piece) return 0;
        unit = &piece->transform;
    }
    // The addressed paragraphs take the matrix at every level, not only at level 0; a word or
    // piece gets it in addition. A paragraph's transform therefore holds what was last set for any
    // of its units.
    for (CZorTextAnimationParagraph* paragraph : paragraphs)
        paragraph->transform.Set(m11, m12, m21, m22, dx, dy);
    if (unit) unit->Set(m11, m12, m21, m22, dx, dy);
    return 1;
}

// ---- transform animations

int MoveUnitTo(int key, CZorTextAnimationContainer* container, int index, int level, int x, int y)
{
    RecordUnitLevel(key, container, level);
    RECT box{};
    if (!GetUnitBounds(key, container, 1, &box, index, level)) return 0;
    // A pure move measured from the laid-out box: with its left edge at 40 and x 100, dx is 60. An
    // earlier scaling or rotation is dropped, and calling again with the same x and y changes
    // nothing.
    return SetUnitTransform(key, 1, 0, 0, 1, double(x - box.left), double(y - box.top), container, index,
                            level);
}

// Adds to the current matrix, so repeated calls add up, unlike MoveUnitTo.
int MoveUnitBy(int key, CZorTextAnimationContainer* container, int index, int level, double dx, double dy)
{
    using namespace TextUnitOpsImpl;
    RecordUnitLevel(key, container, level);
    RECT box{};
    Matrix m;
    // The box is not used further; asking for it confirms that the unit exists.
    if (!GetUnitBounds(key, container, 1, &box, index, level) ||
        !CurrentMatrix(container, key, level, index, m))
        return 0;
    // Appended, so the distance is not scaled by what came before: a unit scaled by 2 and moved by
    // 10 shifts by 10, not 20.
    m.Translate(float(dx), float(dy), MatrixOrder::Append);
    return Store(container, key, level, index, m);
}

// About the centre, the shear is added to the current matrix. Otherwise it is a plain shear about
// the origin that replaces the matrix.
int ShearUnit(int key, CZorTextAnimationContainer* container, int index, int level, int aboutCentre,
              double shearX, double shearY)
{
    using namespace TextUnitOpsImpl;
    RecordUnitLevel(key, container, level);
    RECT box{};
    Matrix current;
    if (!GetUnitBounds(key, container, 1, &box, index, level) ||
        !CurrentMatrix(container, key, level, index, current))
        return 0;
    Matrix result;
    if (aboutCentre) {
        // The centre is taken where the current matrix puts it, because the steps appended below
        // work on coordinates already transformed.
        const PointF c = Map(current, BoxCentre(box));
        result = current;
        result.Translate(-c.X, -c.Y, MatrixOrder::Append);
        result.Shear(float(shearX), float(shearY), MatrixOrder::Append);
        result.Translate(c.X, c.Y, MatrixOrder::Append);
    } else {
        result.Shear(float(shearX), float(shearY), MatrixOrder::Append);
    }
    return Store(container, key, level, index, result);
}

int RotateUnit(CZorTextAnimationContainer* container, int index, int level, int key, int pivotX, int pivotY,
               int aboutCentre, double angle)
{
    using namespace TextUnitOpsImpl;
    // An angle this small counts as done. The call returns 1 before it records the level or looks
    // for the unit.
    if (std::fabs(angle) <= 0.01) return 1;
    RecordUnitLevel(key, container, level);
    RECT box{};
    Matrix current;
    if (!GetUnitBounds(key, container, 1, &box, index, level) ||
        !CurrentMatrix(container, key, level, index, current))
        return 0;
    // Both kinds of pivot are in laid-out coordinates; the given point is ignored when the unit
    // turns about its centre.
    PointF pivot = aboutCentre ? BoxCentre(box) : PointF{float(pivotX), float(pivotY)};
    Matrix seen;
    GetContainerRotation(container, &seen);
    // Applies the container's rotation first and the unit's matrix after it, so the pivot is found
    // where both together put it. The stored result holds the unit's part alone.
    seen.Multiply(current, MatrixOrder::Append);
    pivot = Map(seen, pivot);
    Matrix result = current;
    // Moves the pivot to the origin, turns, and moves it back, all after the current matrix, so
    // that the pivot stays in place.
    result.Translate(-pivot.X, -pivot.Y, MatrixOrder::Append);
    result.Rotate(float(angle), MatrixOrder::Append);
    result.Translate(pivot.X, pivot.Y, MatrixOrder::Append);
    return Store(container, key, level, index, result);
}

// Works out the scale from the laid-out size to the target's size: a box of 50 x 20 and a target
// of 100 x 40 give 2 in both directions. With compose the scaling is added to the current matrix,
// otherwise it replaces it.
int ScaleUnitToBox(CZorTextAnimationContainer* container, int index, int level, int key, int compose,
                   int targetLeft, int targetTop, int targetRight, int targetBottom)
{
    using namespace TextUnitOpsImpl;
    RecordUnitLevel(key, container, level);
    RECT box{};
    if (!GetUnitBounds(key, container, 1, &box, index, level)) return 0;
    const double width = std::fabs(double(box.right - box.left));
    const double height = std::fabs(double(box.bottom - box.top));
    // An empty box has no scale, and the divisions below need both sides nonzero.
    if (width == 0.0 || height == 0.0) return 0;
    // Magnitudes only, so a target with swapped edges does not mirror the unit.
    const double sx = std::fabs(double(targetRight - targetLeft)) / width;
    const double sy = std::fabs(double(targetBottom - targetTop)) / height;
    // Within one percent in both directions the unit is only moved to the target's corner.
    // MoveUnitTo replaces the matrix, whatever compose says.
    if (sx >= 0.99 && sx <= 1.01 && sy >= 0.99 && sy <= 1.01)
        return MoveUnitTo(key, container, index, level, targetLeft, targetTop);
    Matrix rotation;
    GetContainerRotation(container, &rotation);
    // The scaling's fixed point is the target's centre as the container's rotation places it. A
    // unit that shares this centre therefore fills the target.
    const PointF centre = Map(rotation, PointF{float(targetLeft + (targetRight - targetLeft) / 2),
                                               float(targetTop + (targetBottom - targetTop) / 2)});
    // Cut to whole pixels, so 12.7 becomes 12.
    const float ux = float(int(centre.X)), uy = float(int(centre.Y));
    Matrix result;
    if (compose && !CurrentMatrix(container, key, level, index, result)) return 0;
    result.Translate(-ux, -uy, MatrixOrder::Append);
    result.Scale(float(sx), float(sy), MatrixOrder::Append);
    result.Translate(ux, uy, MatrixOrder::Append);
    return Store(container, key, level, index, result);
}

// ---- visibility and clipping

int SetUnitVisibleState(int key, CZorTextAnimationContainer* container, int value, int index, int level)
{
    using namespace TextUnitOpsImpl;
    if (level < 0 || level > 2) return 0;
    std::vector<CZorTextAnimationParagraph*> paragraphs;
    if (!Addressed(container, key, paragraphs)) return 0;
    // Word and piece are looked up before any flag is written, so a missing unit leaves the
    // paragraphs' state alone.
    CZorTextAnimationWord* word = level == 1 ? WordAt(key, container, index) : nullptr;
    CZorTextAnimationPiece* piece = level == 2 ? PieceAt(container, index, key) : nullptr;
    if ((level == 1 && !word) || (level == 2 && !piece)) return 0;
    // For a word or a piece the paragraph becomes visible even when the unit is being hidden,
    // because a hidden paragraph hides all its units; their own flags then decide. At level 0 the
    // value is brought to 1 or 0, while words and pieces keep it as given.
    for (CZorTextAnimationParagraph* paragraph : paragraphs)
        paragraph->visible = level != 0 || value != 0 ? 1 : 0;
    if (word) word->visible = value;
    if (piece) piece->visible = value;
    return 1;
}

// Returns the node's own flag, not whether it can be seen: a word may answer 1 inside a hidden
// paragraph.
int GetUnitVisibleState(int key, int level, int index, const CZorTextAnimationContainer* container)
{
    switch (level) {
    case 0: {
        const CZorTextAnimationParagraph* paragraph = TextUnitOpsImpl::KeyedParagraph(container, key);
        return paragraph ? paragraph->visible : 0;
    }
    case 1: {
        const CZorTextAnimationWord* word = WordAt(key, container, index);
        return word ? word->visible : 0;
    }
    case 2: {
        const CZorTextAnimationPiece* piece = PieceAt(container, index, key);
        return piece ? piece->visible : 0;
    }
    default:
        return 0;
    }
}

// Returns the unit's clip and makes it on the first request. The node owns it, so the caller must
// not delete it. Asking also makes the level the one at which the text is drawn.
IClipPolyPolygon* GetUnitClipPath(int key, CZorTextAnimationContainer* container, int level, int index)
{
    RecordUnitLevel(key, container, level);
    // Points at the node's own pointer, so one line below can create the clip for all three
    // levels.
    std::unique_ptr<IClipPolyPolygon>* slot = nullptr;
    if (level == 0) {
        if (CZorTextAnimationParagraph* paragraph = TextUnitOpsImpl::KeyedParagraph(container, key))
            slot = &paragraph->clip;
    } else if (level == 1) {
        if (CZorTextAnimationWord* word = WordAt(key, container, index)) slot = &word->clip;
    } else if (level == 2) {
        if (CZorTextAnimationPiece* piece = PieceAt(container, index, key)) slot = &piece->clip;
    }
    if (!slot) return nullptr;
    if (!*slot) *slot = std::make_unique<CZorRuzuPathImpl>();
    return slot->get();
}

// ---- colour, fade and style

int SetUnitColour(COLORREF colour, CZorTextAnimationContainer* container, int index, int level, int key)
{
    // Full alpha is set along with the colour, so a fade made earlier is lost and has to be set
    // again afterwards. Pure red, 0x000000FF, becomes 0xFFFF0000.
    const DWORD argb = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index,
                                         [&](CZorTextAnimationPiece& piece) { piece.colour = argb; });
}

// Reads the run's colour, a different field from the one that SetUnitColour writes, so an
// animation can still find the colour it started from.
int GetUnitRunColour(COLORREF* colour, int key, int level, const CZorTextAnimationContainer* container,
                     int index)
{
    if (!colour) return 0;
    bool missing = false;
    const CZorTextAnimationPiece* piece = TextUnitOpsImpl::FirstPiece(container, key, level, index, missing);
    // Only a missing unit fails. One that exists without pieces succeeds and gives 0.
    if (missing) return 0;
    *colour = piece ? TextUnitOpsImpl::ToColorRef(piece->runColour) : 0;
    return 1;
}

int SetUnitAlpha(int level, int index, CZorTextAnimationContainer* container, double alpha, int key)
{
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index,
                                         [&](CZorTextAnimationPiece& piece) { piece.SetAlpha(alpha); });
}

// The first piece speaks for the whole unit, and its alpha byte is brought to the range 0 to 1:
// 128 gives about 0.502.
int GetUnitAlpha(int key, int level, const CZorTextAnimationContainer* container, float* alpha, int index)
{
    if (!alpha) return 0;
    *alpha = 0.0f;
    bool missing = false;
    const CZorTextAnimationPiece* piece = TextUnitOpsImpl::FirstPiece(container, key, level, index, missing);
    // Unlike GetUnitRunColour, this fails for a unit without pieces too, leaving 0 in alpha.
    if (!piece) return 0;
    *alpha = float((piece->colour >> 24) & 0xFF) / 255.0f;
    return 1;
}

// The value counts only together with its flag, which makes the painter prefer it to the run's own
// style. Setting 0 therefore switches bold off rather than going back to the run.
int SetUnitBold(int level, CZorTextAnimationContainer* container, int value, int index, int key)
{
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index, [&](CZorTextAnimationPiece& piece) {
        piece.boldValue = value;
        piece.boldFlag = 1;
    });
}

int SetUnitItalic(int level, CZorTextAnimationContainer* container, int value, int index, int key)
{
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index, [&](CZorTextAnimationPiece& piece) {
        piece.italicValue = value;
        piece.italicFlag = 1;
    });
}

// Leaves the line's colour alone: the painter takes the piece's colour unless an underline colour
// is flagged.
int SetUnitUnderline(int level, CZorTextAnimationContainer* container, int value, int index, int key)
{
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index, [&](CZorTextAnimationPiece& piece) {
        piece.underlineValue = value;
        piece.underlineFlag = 1;
    });
}

int SetUnitFaceOverride(int level, int index, CZorTextAnimationContainer* container, const CQelStringW& face,
                        int key)
{
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index,
                                         [&](CZorTextAnimationPiece& piece) { piece.SetFaceOverride(face); });
}

// Clears the flag alone. A face stored in the piece may stay there, as the painter does not look
// at it without the flag.
int ClearUnitFaceOverride(int level, int index, CZorTextAnimationContainer* container, int key)
{
    return TextUnitOpsImpl::ForEachPiece(container, key, level, index,
                                         [&](CZorTextAnimationPiece& piece) { piece.faceFlag = 0; });
}

// Writes the same state at all three levels, so it holds whichever level the text is drawn at. The
// recorded level itself is left as it is.
void SetAllUnitsVisible(CZorTextAnimationContainer& container, int visible)
{
    for (const auto& paragraph : container.paragraphs) {
        if (!paragraph) continue;
        paragraph->visible = visible;
        for (const auto& word : paragraph->words) {
            if (!word) continue;
            word->visible = visible;
            for (const auto& piece : word->pieces)
                if (piece) piece->visible = visible;
        }
    }
}

// The paragraph's flag comes first, then the units of its recorded level: one visible word is
// enough at level 1, one visible piece at level 2.
bool IsParagraphShown(const CZorTextAnimationContainer& container,
                      const CZorTextAnimationParagraph& paragraph)
{
    if (!paragraph.visible) return false;
    const int level = GetUnitLevel(paragraph.index, &container);
    if (level == 0) return true;
    for (const auto& word : paragraph.words) {
        // The word's flag counts at level 1 only; at piece level the pieces of a word marked
        // hidden are still looked at.
        if (!word || (level == 1 && !word->visible)) continue;
        if (level == 1) return true;
        for (const auto& piece : word->pieces)
            if (piece && piece->visible) return true;
    }
    return false;
}

// Stops at the first paragraph shown. A container without paragraphs shows nothing.
bool IsAnyTextUnitShown(const CZorTextAnimationContainer& container)
{
    for (const auto& paragraph : container.paragraphs)
        if (paragraph && IsParagraphShown(container, *paragraph)) return true;
    return false;
}

// ---- the engine's view

class CZorRuzuTextUnits::Text final : public IRuzuText
{
public:
    // Keeps a reference, so the container has to outlive this object.
    explicit Text(CZorTextAnimationContainer& container) : m_c(container) {}

    int GetParagraphCount() const override { return int(m_c.paragraphs.size()); }
    int CountTextUnits(int paragraph, int kind, int* count) const override
    {
        return CountUnits(paragraph, &m_c, count, kind);
    }
    int TagPieces(int paragraph, int unitKind) override { return RecordUnitLevel(paragraph, &m_c, unitKind); }
    int GetPartRect(const TextPart& part, int asLaidOut, RECT* rect) const override
    {
        return GetUnitBounds(part.paragraph, &m_c, asLaidOut, rect, part.unitIndex, part.unitKind);
    }
    int GetPartTransform(const TextPart& part, double* elements) const override
    {
        if (!elements) return 0;
        for (int i = 0; i < 6; ++i) {
            float value = 0;
            if (!GetUnitTransformElement(part.paragraph, part.unitKind, part.unitIndex, &m_c, i, &value))
                return 0;
            // Elements come in the order m11, m12, m21, m22, dx, dy, read as floats and widened to
            // double.
            elements[i] = value;
        }
        return 1;
    }
    // Gives 0 when the container does not rotate, even if an angle is stored.
    float GetRotation() const override { return m_c.rotate ? m_c.rotation : 0.0f; }
    // The key -1 at level 0 joins all paragraphs; the box is the laid-out one.
    int GetAllParagraphsRect(RECT* rect) const override { return GetUnitBounds(-1, &m_c, 1, rect, 0, 0); }
    int MovePart(const TextPart& part, int dx, int dy) override
    {
        return MoveUnitBy(part.paragraph, &m_c, part.unitIndex, part.unitKind, dx, dy);
    }
    // keepTransform becomes compose: nonzero adds the scaling to the part's current matrix.
    int PlacePart(const TextPart& part, const RECT& rect, int keepTransform) override
    {
        return ScaleUnitToBox(&m_c, part.unitIndex, part.unitKind, part.paragraph, keepTransform, rect.left,
                              rect.top, rect.right, rect.bottom);
    }
    // x and y serve as the pivot only when ownCentre is 0.
    int RotatePart(const TextPart& part, float degrees, int ownCentre, int x, int y) override
    {
        return RotateUnit(&m_c, part.unitIndex, part.unitKind, part.paragraph, x, y, ownCentre, degrees);
    }
    // keep selects the shear about the part's centre on top of its current matrix; with 0 the
    // shear replaces the matrix.
    int ShearPart(const TextPart& part, float shx, float shy, int keep) override
    {
        return ShearUnit(part.paragraph, &m_c, part.unitIndex, part.unitKind, keep, shx, shy);
    }
    int TranslatePart(const TextPart& part, int dx, int dy) override
    {
        return MoveUnitBy(part.paragraph, &m_c, part.unitIndex, part.unitKind, dx, dy);
    }
    // Showing and hiding a unit also says at which level the text is drawn.
    int SetPartVisible(const TextPart& part, int visible) override
    {
        // Needed here because SetUnitVisibleState does not record the level itself, unlike the
        // setters that go through ForEachPiece.
        RecordUnitLevel(part.paragraph, &m_c, part.unitKind);
        return SetUnitVisibleState(part.paragraph, &m_c, visible, part.unitIndex, part.unitKind);
    }
    int IsPartVisible(const TextPart& part) const override
    {
        return GetUnitVisibleState(part.paragraph, part.unitKind, part.unitIndex, &m_c);
    }
    int SetPartOpacity(const TextPart& part, float opacity) override
    {
        return SetUnitAlpha(part.unitKind, part.unitIndex, &m_c, opacity, part.paragraph);
    }
    int GetPartOpacity(const TextPart& part, float* opacity) const override
    {
        return GetUnitAlpha(part.paragraph, part.unitKind, &m_c, opacity, part.unitIndex);
    }
    DWORD GetPartColor(const TextPart& part) const override
    {
        COLORREF colour = 0;
        // A colour that was found has a zero top byte, so 0xFF000000 for a missing part cannot be
        // mistaken for black.
        return GetUnitRunColour(&colour, part.paragraph, part.unitKind, &m_c, part.unitIndex) ? colour
                                                                                              : 0xFF000000u;
    }
    int SetPartColor(const TextPart& part, DWORD color) override
    {
        // The colour is expected as 0x00BBGGRR; a top byte is ignored and the pieces become
        // opaque.
        return SetUnitColour(color, &m_c, part.unitIndex, part.unitKind, part.paragraph);
    }
    int SetPartFontName(const TextPart& part, const CQelStringW& name) override
    {
        return SetUnitFaceOverride(part.unitKind, part.unitIndex, &m_c, name, part.paragraph);
    }
    int SetPartBold(const TextPart& part, int on) override
    {
        return SetUnitBold(part.unitKind, &m_c, on, part.unitIndex, part.paragraph);
    }
    int SetPartItalic(const TextPart& part, int on) override
    {
        return SetUnitItalic(part.unitKind, &m_c, on, part.unitIndex, part.paragraph);
    }
    int SetPartUnderline(const TextPart& part, int on) override
    {
        return SetUnitUnderline(part.unitKind, &m_c, on, part.unitIndex, part.paragraph);
    }
    int ResetPartFont(const TextPart& part) override
    {
        // Takes back the face alone; bold, italic and underline set by an animation remain.
        return ClearUnitFaceOverride(part.unitKind, part.unitIndex, &m_c, part.paragraph);
    }
    // A word's or a letter's own clip, which the drawing applies at that
    // level.
    IClipPolyPolygon* GetPartClipPath(const TextPart& part) override
    {
        // Paragraphs are turned away, since GetUnitClipPath would record level 0 for them; they
        // are served by the next method.
        if (part.unitKind != 1 && part.unitKind != 2) return nullptr;
        return GetUnitClipPath(part.paragraph, &m_c, part.unitKind, part.unitIndex);
    }
    // The paragraph's own clip: it clips the paragraph drawn as a whole and
    // leaves the level that the text is drawn at as it is.
    IClipPolyPolygon* GetParagraphClipPath(int paragraph) override
    {
        CZorTextAnimationParagraph* keyed = TextUnitOpsImpl::KeyedParagraph(&m_c, paragraph);
        if (!keyed) return nullptr;
        // Makes the clip here rather than through GetUnitClipPath, which would change the recorded
        // level.
        if (!keyed->clip) keyed->clip = std::make_unique<CZorRuzuPathImpl>();
        return keyed->clip.get();
    }

private:
    CZorTextAnimationContainer& m_c;
};

CZorRuzuTextUnits::CZorRuzuTextUnits(CZorTextAnimationContainerList* list) : m_list(list) {}

// Defined here, where Text is a complete type, because destroying the owned Text objects needs its
// definition.
CZorRuzuTextUnits::~CZorRuzuTextUnits() = default;

void CZorRuzuTextUnits::SetList(CZorTextAnimationContainerList* list)
{
    m_list = list;
    // The objects refer to containers of the list before, so they go with it. Pointers returned by
    // FindRuzuText earlier are invalid from here on.
    m_texts.clear();
}

// Returns the same object for the same container on each call and makes it on the first one. This
// class keeps ownership. Null when there is no list or the list has no container for the shape.
IRuzuText* CZorRuzuTextUnits::FindRuzuText(int shapeId)
{
    CZorTextAnimationContainer* container = m_list ? m_list->FindContainer(shapeId) : nullptr;
    if (!container) return nullptr;
    // Keyed by the container's address, so an entry is good only while that container lives;
    // SetList drops them all.
    std::unique_ptr<Text>& text = m_texts[container];
    if (!text) text = std::make_unique<Text>(*container);
    return text.get();
}

} // namespace Stsa
