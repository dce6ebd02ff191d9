// The VML of one drawing of the HTML document: the drawing node (with its
// text box, and for a group every nested drawing) written as VML elements
// below the root "xhtmlvml" of a document of its own, beside an "img" that
// shows a picture of the drawing to browsers without VML. The HTML writer
// then puts the VML into a conditional comment, preceded by the templates of
// the preset shape types the block uses, and the picture into the
// downlevel comment.
#pragma once

#include "formats/html/htmlnode.h"

#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

class CZorHtmlWriter;

struct VmlWriteContext
{
    pugi::xml_document* document = nullptr; // not owned
    pugi::xml_node root;
    std::vector<int32_t> presetIds; // preset shape types first used in this block
    CZorHtmlWriter* writer = nullptr;

    // Makes the root element with the block's namespaces; 1 when there is a
    // root.
    int EnsureRoot();
};

// Writes a drawing node below parent; every element writes its own children.
// Always 1: a drawing that cannot be written leaves its siblings alone.
int WriteVmlShape(VmlWriteContext& context, HtmlTreeNode* node, pugi::xml_node parent, bool inGroup);
// The text box of a rectangle, oval, arc, polyline, freeform or preset
// shape; 1 when written.
int WriteVmlTextbox(VmlWriteContext& context, HtmlTreeNode* node, pugi::xml_node shape);
// The "img" beside the VML elements (size from the layout node, file path
// as a file URL, alternative text); 1 when written.
int WriteFallbackImage(const CZorHtmlNode* layout, const char16_t* path, VmlWriteContext& context,
                       const std::string& shapeId);
