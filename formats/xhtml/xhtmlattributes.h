// The typed attribute accessors of the XHTML import and export (each reads
// or writes one attribute key of a model node with a fixed default), and the
// line attributes: the line child (714) of a drawing element to and from a
// pen of the shape library.
#pragma once

#include "formats/html/htmlnode.h"
#include "foundation/memory/uniqueptr.h"

#include <memory>

namespace Qel::Shape {
class Color;
class ColorContext;
class Form;
class Pen;
class Theme;
} // namespace Qel::Shape

// Readers of a node: border line kinds and widths, spans and the like read 0
// when missing; border colours (ColourLeft to ColourBottom) and DiagonalWidth
// read -1.
template <HtmlKeyEnum K>
LONG XhtmlNodeItem(const CZorHtmlNode& node, K key)
{
    const DWORD id = HtmlKey(key);
    const bool minusOne =
        (id >= HtmlKey(HtmlBorderKey::ColourLeft) && id <= HtmlKey(HtmlBorderKey::ColourBottom)) ||
        id == HtmlKey(HtmlBorderKey::DiagonalWidth);
    return HtmlGetInt(node, key, minusOne ? -1 : 0);
}
// The HTML reader's readers of items that read -1 when missing.
template <HtmlKeyEnum K>
LONG XhtmlReaderItem(const CZorHtmlNode& node, K key)
{
    return HtmlGetInt(node, key, -1);
}
// Readers of a held node: 0 when missing.
template <HtmlKeyEnum K>
LONG XhtmlHolderItem(const HtmlNodeHolder& holder, K key)
{
    return HtmlGetInt(holder.node, key, 0);
}
// Readers of a held fill or shading: its colours (Background, PatternColour)
// read white (0xFFFFFF), its Pattern number reads -1, other keys 0.
LONG XhtmlFillItem(const HtmlNodeHolder& holder, HtmlShadingKey key);
// Writers of a held node: an integer (item type 4), a colour (type 9, the top
// byte cleared) and the layout's HasTextBox flag := 1 (type 6).
template <HtmlKeyEnum K>
void XhtmlSetHolderItem(const HtmlNodeHolder& holder, K key, LONG value)
{
    HtmlSetInt(holder.node, key, value, PARAM_INT32);
}
template <HtmlKeyEnum K>
void XhtmlSetHolderColor(const HtmlNodeHolder& holder, K key, COLORREF color)
{
    HtmlSetInt(holder.node, key, static_cast<LONG>(color & 0xFFFFFF), PARAM_ULONG);
}
void XhtmlSetHasTextBox(const HtmlNodeHolder& holder);

// Line kind (HtmlStrokeKey::Style) and pen compound style, dash kind (Dash) and pen
// dash style, as the line child stores them.
int LineKindToCompound(LONG kind);
LONG CompoundToLineKind(int compound);
int DashKindToDashStyle(LONG kind);
LONG DashStyleToDashKind(int dash);

class CXHTMLFilter_LineAttr
{
public:
    explicit CXHTMLFilter_LineAttr(HtmlNodeHolder line) : m_line(std::move(line)) {}
    virtual ~CXHTMLFilter_LineAttr() = default;

    // The pen the line child describes: without a line kind (Style absent
    // or 0) the default pen with an empty fill; otherwise colour, width
    // (hundredths of a point), compound and dash style, arrows, flat... see
    // the items. roundJoin chooses the round join over the miter join.
    std::unique_ptr<Qel::Shape::Pen> MakePen(bool roundJoin) const;
    // Gives a shape the pen (round joins for shapes with adjust handles,
    // miter joins for the others). 0 for a null form, no theme or a form
    // that takes no line.
    int Apply(Qel::Shape::Form* form, const Qel::Shape::Theme* theme) const;
    // Writes the pen as the line child's items; without a pen only "no line".
    // Colours resolve through the context and theme.
    void Write(const Qel::Shape::Pen* pen, const Qel::Shape::ColorContext* colors,
               const Qel::Shape::Theme* theme) const;

    const HtmlNodeHolder& Line() const { return m_line; }

private:
    HtmlNodeHolder m_line;
};

// A colour resolved against the theme's colour scheme into 0x00BBGGRR (CMYK
// converted); 0 without context or theme.
COLORREF ResolveColourRef(const Qel::Shape::ColorContext* colors, const Qel::Shape::Theme* theme,
                          const Qel::Shape::Color& color);
