// The outline and the interior of VML elements: the element's "stroked",
// "strokecolor" and "strokeweight" with its v:stroke child, and its
// "fillcolor" and "filled" with its v:fill child, to and from the stroke
// (714) and fill (620) nodes of a drawing. The writers only read the nodes.
#pragma once

#include "formats/html/htmlnode.h"

#include <string_view>

namespace pugi {
class xml_node;
}

// Reads "stroked" and the first v:stroke child into the stroke node.
void ReadVmlStroke(const pugi::xml_node& element, const CZorHtmlNode& stroke);
// Writes the stroke node; true when a v:stroke child was appended.
bool WriteVmlStroke(pugi::xml_node element, const CZorHtmlNode& stroke);

// Reads "fillcolor" and the first v:fill child into the fill node.
void ReadVmlFill(const pugi::xml_node& element, const CZorHtmlNode& fill);
// Writes the fill node; true when a v:fill child was appended. A fill
// without an opacity item writes no opacity (opaque).
bool WriteVmlFill(pugi::xml_node element, const CZorHtmlNode& fill);

// The colour of a second colour written "fill darken(n)" or "fill
// lighten(n)" from the first colour; black without a parenthesis.
COLORREF DeriveFillColor(std::u16string_view text, COLORREF color);
// Hue 0 to 359, saturation and value 0 to 100.
struct VmlHsv
{
    int hue = 0;
    int saturation = 0;
    int value = 0;
};
VmlHsv RgbToHsv(COLORREF color);
COLORREF HsvToRgb(const VmlHsv& hsv);
