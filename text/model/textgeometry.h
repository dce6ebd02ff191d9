// Geometry of a text body as its host shows it: the areas of character
// ranges (for hyperlink hits), the caret rectangle of a character, the host
// shape behind a text and the follow-up when a host was resized to its text,
// and two bulk operations on the runs (face-set remapping to another master
// key, removal of a shrink font scale).
#pragma once

#include "shape/core/matrix3.h"
#include "text/fonts/facetablekey.h"

#include <array>
#include <vector>

class CZorTextDocument;
class CZorTextDocumentSite;
class CZorTextHyperLink;
class CZorTextObject;
class CZorTextParagraph;
class CZorTextParagraphSite;

namespace Qel::Shape {
class Contents;
class ContentsSite;
class Form;
class Forms;
} // namespace Qel::Shape

// An area made of rectangles, each possibly turned about a point (pixels).
class TextRegion
{
public:
    void AddRectangle(const RECT& rect, float degrees, const Qel::Shape::PointF& centre);
    bool Contains(const POINT& point) const;
    bool IsEmpty() const { return m_quads.empty(); }
    size_t GetCount() const { return m_quads.size(); }

private:
    std::vector<std::array<Qel::Shape::PointF, 4>> m_quads;
};

// The area of the characters first..last of a paragraph (-1: its start or
// end) on the page, in pixels.
TextRegion HyperlinkRegion(int paragraphIndex, const CZorTextDocumentSite& site,
                           const CZorTextDocument& document, int first, int last, const RECT& frame,
                           float offsetX, float offsetY, float rotation);
// The hyperlink whose area holds the point (document units); null when none.
const CZorTextHyperLink* HyperlinkAtPoint(CZorTextObject& text, const Qel::Shape::PointF& point,
                                          float rotation);

// The host as a shape form (a cell's table for a cell's text); null without
// a host.
Qel::Shape::Form* GetHostShape(const CZorTextObject& text);
// 1 when the host follows the text's size (a table cell, autofit "shape
// fits text", or no word wrap).
int HostFollowsText(CZorTextObject* text);
// After the host was fitted to its text: the host's top-most group is
// refitted to its children, and the connectors among the forms (the page's)
// that are attached to the host are routed again on their sites. Nothing
// when the host does not follow its text.
void AfterHostFit(CZorTextObject& text, const Qel::Shape::Forms* forms);
// Moves every face-set index of the text (bullet faces and run fonts) from
// one master key's face sets to another's.
int RemapFaceIndexes(Qel::Shape::Contents* contents, const FaceTableKey& oldKey, const FaceTableKey& newKey);
// Sets the shrink font scale back to 100 %: the text shows its own sizes
// again and is laid out anew.
void ResetFontScale(Qel::Shape::ContentsSite* host);
// The same for a text contents itself (nothing for other contents).
void ResetFontScale(Qel::Shape::Contents* contents);

// The caret geometry of a character: its paragraph entry and site, and the
// two corners of its rectangle.
struct CharacterPlace
{
    const CZorTextParagraph* paragraph = nullptr;
    const CZorTextParagraphSite* site = nullptr;
};
CharacterPlace CharacterPlaceOf(const CZorTextObject& text, int index, int position);
int CharacterCornersOf(const CZorTextObject& text, int index, int position, POINT& corner1, POINT& corner2);
