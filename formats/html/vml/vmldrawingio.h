// One VML drawing element of clipboard HTML read into the model the way the
// HTML reader does it (the element reader its name picks, then its w:wrap,
// outline and interior, and a group's children below the group), and one
// drawing node written back with the writer of its kind (a group with its
// children).
#pragma once

#include "formats/html/vml/vmlshapes.h"

// Reads element under parent (a paragraph or a group of tree); shapetypes is
// where the v:shapetype a v:shape refers to is looked up (its descendants).
// The new node, or null when the element is no drawing or was not read.
CZorHtmlNode* ReadVmlDrawingElement(pugi::xml_node element, HtmlNodeTree& tree, const CZorHtmlNode& parent,
                                    const VmlGroupTransform& transform, pugi::xml_node shapetypes);
// The v:shapetype below container whose id is the text (ASCII case ignored).
pugi::xml_node FindVmlShapetype(pugi::xml_node container, std::u16string_view id);
// Writes the node (with its place in the tree) under parent; the element,
// or an empty node when nothing was written.
pugi::xml_node WriteVmlDrawingNode(pugi::xml_node parent, const CZorHtmlNode& node, bool inGroup);
