// The axis formaters: what the layout does differently for horizontal and
// vertical text. Along is the direction of the lines (x for horizontal, y for
// vertical text), across the stacking direction. Horizontal text lays its
// lines left to right and stacks paragraphs top to bottom; vertical text lays
// its lines top to bottom and stacks paragraphs right to left, or left to
// right (word art's stacked letters, whose first line stands at the left).
//
// A vertical line's top is the distance from its paragraph box's left edge
// (after the paragraph's space after) to the line's right edge, whichever
// way the lines follow each other.
#pragma once

#include "platform/base/wintypes.h"
#include "text/model/layoutkind.h"
#include "text/model/textsite.h"

class CZorTextDocument;
class CZorTextDocumentSite;
class CZorTextParaData;
class CZorTextParagraph;
class IZorTextPainter;
struct TextStyleContext;

// A paragraph box or a document extent in pixels.
using TextFloatRect = CZorTextParagraphSite::BoxF;

// The union of both when the second has a width; otherwise the first (a
// box without width adds nothing, whatever its height).
TextFloatRect UnionFloatRect(const TextFloatRect& first, const TextFloatRect& second);

// A paragraph's space before (or after) in percent of its first line of
// height lineHeight; a value in points is converted for the layout at hand.
float TextSpacingPercent(const CZorTextParaData& data, bool before, float lineHeight);
// A paragraph's space before (or after) given in points, as a percentage of
// its first line of height lineHeight from now on: written into its own and
// its effective data. A paragraph that holds what it was read with still
// saves the points it was read with. False when the space was no number of
// points (or there is no line).
bool ConvertSpacingToPercent(CZorTextParagraph& paragraph, bool before, float lineHeight);
// The paragraph's exact line pitch in pixels; 0 when its spacing is a
// percentage of the line height.
float ExactLinePitch(const CZorTextParaData& data);

class CZorTextFormaterBase
{
public:
    virtual ~CZorTextFormaterBase() = default;
    // Lays out the one line of an empty paragraph from the start position;
    // false when nothing was laid out.
    virtual bool LayOutEmptyParagraph(TextStyleContext& context, IZorTextPainter& painter,
                                      ZorLayoutKind layoutKind, CZorTextParagraph& paragraph,
                                      CZorTextParagraphSite& site, int start) = 0;
    // Stacks the paragraphs' boxes with their spacing; the union of the boxes
    // becomes the document site's extent.
    virtual void StackParagraphs(TextStyleContext& context, int count, CZorTextDocument& document,
                                 CZorTextDocumentSite& site) = 0;
    virtual POINT MovePoint(POINT point, int distance) const = 0;
    virtual TextFloatRect PlaceRect(TextFloatRect rect, float position) const = 0;
    virtual void SetParagraphExtent(CZorTextParagraphSite& site, float lowestStart, float highestEnd,
                                    float across) const = 0;
    virtual int GetLineLength(const RECT& frame) const = 0;
    virtual bool FitFrameToText(const RECT& text, int anchor, int alignment, int wordWrap,
                                RECT& frame) const = 0;
    virtual bool GrowFrameToText(const RECT& text, int anchor, RECT& frame) const = 0;
    virtual bool FitRectToText(const RECT& text, int anchor, int alignment, RECT& rect,
                               bool always) const = 0;
    virtual void GetAnchorOffsets(const RECT& frame, const RECT& extent, CZorTextDocument& document,
                                  float offsets[2], const CZorTextParaData& data, bool inCell) const = 0;
};

// Both axes in one implementation: what differs is which edges of a
// rectangle run along the lines and which across, and the stacking order.
class CZorTextAxisFormater : public CZorTextFormaterBase
{
public:
    // rightward: vertical lines follow each other left to right.
    explicit CZorTextAxisFormater(bool vertical, bool rightward = false)
        : m_vertical(vertical), m_rightward(vertical && rightward)
    {}
    bool LayOutEmptyParagraph(TextStyleContext& context, IZorTextPainter& painter, ZorLayoutKind layoutKind,
                              CZorTextParagraph& paragraph, CZorTextParagraphSite& site, int start) override;
    void StackParagraphs(TextStyleContext& context, int count, CZorTextDocument& document,
                         CZorTextDocumentSite& site) override;
    POINT MovePoint(POINT point, int distance) const override;
    TextFloatRect PlaceRect(TextFloatRect rect, float position) const override;
    void SetParagraphExtent(CZorTextParagraphSite& site, float lowestStart, float highestEnd,
                            float across) const override;
    int GetLineLength(const RECT& frame) const override;
    bool FitFrameToText(const RECT& text, int anchor, int alignment, int wordWrap,
                        RECT& frame) const override;
    bool GrowFrameToText(const RECT& text, int anchor, RECT& frame) const override;
    bool FitRectToText(const RECT& text, int anchor, int alignment, RECT& rect, bool always) const override;
    void GetAnchorOffsets(const RECT& frame, const RECT& extent, CZorTextDocument& document, float offsets[2],
                          const CZorTextParaData& data, bool inCell) const override;

private:
    // Whether the across start (where the text begins: the top of
    // horizontal text, the right of vertical text, the left of rightward
    // vertical text) is at a rectangle's low coordinate.
    bool AcrossStartsLow() const { return !m_vertical || m_rightward; }

    bool m_vertical;
    bool m_rightward;
};

class CZorTextHorizontalFormater final : public CZorTextAxisFormater
{
public:
    CZorTextHorizontalFormater() : CZorTextAxisFormater(false) {}
};

class CZorTextVerticalFormater final : public CZorTextAxisFormater
{
public:
    CZorTextVerticalFormater() : CZorTextAxisFormater(true) {}
};

// Vertical text whose lines follow each other rightwards.
class CZorTextRightwardFormater final : public CZorTextAxisFormater
{
public:
    CZorTextRightwardFormater() : CZorTextAxisFormater(true, true) {}
};
