// The operations through which the animation engine reaches one paragraph,
// word group or piece of an animated text body, and through which the
// show's frame painter reads them back. A unit is named by a paragraph key
// (0 or more: the paragraph of that key; negative: every paragraph), a unit
// level (0 paragraph, 1 word group, 2 piece) and, for groups and pieces, an
// index counted over the addressed paragraphs in order. Transforms compose
// in append order: for a point p the result of current, A, B is
// p x current x A x B. Operations answer 1 for success and 0 when the
// addressed paragraph, group or piece is missing.
//
// CZorRuzuTextUnits puts these operations behind the engine's text
// interface for the containers of one show page.
#pragma once

#include "animation/core/animationsite.h"
#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <map>
#include <memory>

namespace Qel::Gdiplus {
class Matrix;
}

namespace Stsa {

class CZorTextAnimationContainer;
class CZorTextAnimationContainerList;
class CZorTextAnimationParagraph;
class CZorTextAnimationWord;
class CZorTextAnimationPiece;

// ---- lookup
CZorTextAnimationParagraph* FindParagraph(int key, const CZorTextAnimationContainer* container);
CZorTextAnimationWord* WordAt(int key, const CZorTextAnimationContainer* container, int index);
CZorTextAnimationPiece* PieceAt(const CZorTextAnimationContainer* container, int index, int key);
int RecordUnitLevel(int key, CZorTextAnimationContainer* container, int level);
int GetUnitLevel(int key, const CZorTextAnimationContainer* container);
int CountUnits(int key, const CZorTextAnimationContainer* container, int* count, int level);

// ---- geometry (page pixels; a box is left, top, right, bottom)
int GetUnitBounds(int key, CZorTextAnimationContainer* container, int untransformed, RECT* box, int index,
                  int level);
void GetContainerRotation(const CZorTextAnimationContainer* container, Qel::Gdiplus::Matrix* matrix);
int GetUnitTransformElement(int key, int level, int index, CZorTextAnimationContainer* container, int element,
                            float* value);
int SetUnitTransform(int key, double m11, double m12, double m21, double m22, double dx, double dy,
                     CZorTextAnimationContainer* container, int index, int level);

// ---- transform animations
int MoveUnitTo(int key, CZorTextAnimationContainer* container, int index, int level, int x, int y);
int MoveUnitBy(int key, CZorTextAnimationContainer* container, int index, int level, double dx, double dy);
int ShearUnit(int key, CZorTextAnimationContainer* container, int index, int level, int aboutCentre,
              double shearX, double shearY);
int RotateUnit(CZorTextAnimationContainer* container, int index, int level, int key, int pivotX, int pivotY,
               int aboutCentre, double angle);
int ScaleUnitToBox(CZorTextAnimationContainer* container, int index, int level, int key, int compose,
                   int targetLeft, int targetTop, int targetRight, int targetBottom);

// ---- visibility and clipping
int SetUnitVisibleState(int key, CZorTextAnimationContainer* container, int value, int index, int level);
int GetUnitVisibleState(int key, int level, int index, const CZorTextAnimationContainer* container);
// The node's clip path (made empty on first use); null for a missing node.
IClipPolyPolygon* GetUnitClipPath(int key, CZorTextAnimationContainer* container, int level, int index);

// ---- colour, fade and style of every piece of a unit
int SetUnitColour(COLORREF colour, CZorTextAnimationContainer* container, int index, int level, int key);
int GetUnitRunColour(COLORREF* colour, int key, int level, const CZorTextAnimationContainer* container,
                     int index);
int SetUnitAlpha(int level, int index, CZorTextAnimationContainer* container, double alpha, int key);
int GetUnitAlpha(int key, int level, const CZorTextAnimationContainer* container, float* alpha, int index);
int SetUnitBold(int level, CZorTextAnimationContainer* container, int value, int index, int key);
int SetUnitItalic(int level, CZorTextAnimationContainer* container, int value, int index, int key);
int SetUnitUnderline(int level, CZorTextAnimationContainer* container, int value, int index, int key);
int SetUnitFaceOverride(int level, int index, CZorTextAnimationContainer* container, const CQelStringW& face,
                        int key);
int ClearUnitFaceOverride(int level, int index, CZorTextAnimationContainer* container, int key);

// Shows (or hides) every paragraph, word group and piece of a container.
void SetAllUnitsVisible(CZorTextAnimationContainer& container, int visible);
// Whether the frame draws anything of the paragraph: the paragraph is
// shown and, when it is drawn by word groups or pieces (its unit level), so
// is one of them.
bool IsParagraphShown(const CZorTextAnimationContainer& container,
                      const CZorTextAnimationParagraph& paragraph);
// Whether the frame draws anything of the container.
bool IsAnyTextUnitShown(const CZorTextAnimationContainer& container);

// The engine's view of a page's animated texts.
class CZorRuzuTextUnits final : public IRuzuTextContainer
{
public:
    explicit CZorRuzuTextUnits(CZorTextAnimationContainerList* list = nullptr);
    ~CZorRuzuTextUnits() override;
    CZorRuzuTextUnits(const CZorRuzuTextUnits&) = delete;
    CZorRuzuTextUnits& operator=(const CZorRuzuTextUnits&) = delete;

    // Forgets the texts handed out (the list was emptied or replaced).
    void SetList(CZorTextAnimationContainerList* list);
    IRuzuText* FindRuzuText(int shapeId) override;

private:
    class Text;
    CZorTextAnimationContainerList* m_list;
    std::map<const CZorTextAnimationContainer*, std::unique_ptr<Text>> m_texts;
};

} // namespace Stsa
