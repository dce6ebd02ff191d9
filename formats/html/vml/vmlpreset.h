// General VML shapes (v:shape with a shapetype or a path of its own) and
// rounded rectangles as preset shape nodes (670): the preset number, the
// adjust values and the size of the coordinate space, with the pieces the
// outline converts into below the node; and the v:shape or v:roundrect each
// is written back as.
#pragma once

#include "formats/html/vml/vmlshapes.h"

#include <string>

// Reads the shape's width and height from the attributes into the
// converter and converts the outline of the shapetype (when the context has
// one and the shape no path of its own) or of the shape itself; the shape's
// own adj then overrides the shapetype's. The result of the conversion.
bool PrepareVmlGeometry(CZorVmlElementContext& context, pugi::xml_node element);
// The v:shape reader, after PrepareVmlGeometry. A shape without preset
// number whose outline is one polyline or curve becomes that node instead.
CZorHtmlNode* ReadVmlPresetShape(CZorVmlElementContext& context);
// The v:roundrect reader: preset 2 with the arc size as its adjust value (of
// 21600), and a rectangle with that arc size below it.
CZorHtmlNode* ReadVmlRoundRect(CZorVmlElementContext& context);

// A v:shape of the built-in type "#_x0000_t<preset>" with the adjust values.
pugi::xml_node WriteVmlPresetShape(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
// A v:roundrect whose arcsize is the first adjust value (of 21600).
pugi::xml_node WriteVmlRoundRect(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);

// An adjust text with its empty values filled: "5400,,10800" gives
// "5400,0,10800"; a final comma goes.
std::u16string NormalizeAdjText(std::u16string_view text);
