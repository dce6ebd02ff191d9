// The HTML writer of the clipboard: turns the document of an HtmlContext
// into an HTML document in the office programs' dialect (office, word and VML
// namespaces, "mso-" styles, drawings as VML inside conditional comments
// with a picture for other browsers) and wraps it as "HTML Format" with the
// byte offsets of the document and of the copied fragment.
//
// The tree is built with pugixml and written by a small serializer of ours:
// elements, attributes and comments in the order they were made, element
// names in lower case, text escaped, UTF-8.
#pragma once

#include "formats/html/htmlnode.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include <pugixml.hpp>

// An element named name in lower case as the parent's last child; an empty
// node for a null name or parent.
pugi::xml_node CreateChildElement(const char* name, pugi::xml_node parent);

// The markup of a node and its subtree (comments as "<!--text-->"; empty
// non-void elements written with their end tag so that HTML readers keep the
// structure).
std::string SerializeHtmlNode(const pugi::xml_node& node);

class VmlPackedImages;

class CZorHtmlWriter
{
public:
    CZorHtmlWriter();
    ~CZorHtmlWriter();
    CZorHtmlWriter(const CZorHtmlWriter&) = delete;
    CZorHtmlWriter& operator=(const CZorHtmlWriter&) = delete;

    // The context's document as CF_HTML text; 1 on success, 0 on failure
    // (out is then empty). A writer writes once: a second call fails.
    int WriteToString(HtmlContext& context, std::string& out);
    // The same written to the file at path (replaced whole, or left as it
    // was on failure).
    [[nodiscard]] int Write(const std::string& path, HtmlContext& context);

    // The steps, for the VML and table writers and for tests.
    int WriteHeadAndBody();
    pugi::xml_node WriteHead(pugi::xml_node html);
    int WriteStyleSheet(pugi::xml_node head);
    std::string WriteStyleRule(const CZorHtmlNode& style);
    // Writes the paragraph and its following sibling paragraphs into parent;
    // 0 when a paragraph element could not be made.
    int WriteParagraphs(HtmlTreeNode* first, pugi::xml_node parent);
    void WriteInlineContent(pugi::xml_node element, HtmlTreeNode* firstChild);
    void WriteRun(pugi::xml_node element, const CZorHtmlNode& run);
    // The anchor's "a" element below current; empty when the kind gives none.
    pugi::xml_node OpenAnchor(pugi::xml_node current, const CZorHtmlNode& anchor);
    int32_t LargestFontSize(const CZorHtmlNode& paragraph);
    int WriteTable(pugi::xml_node element, HtmlTreeNode* table);
    int WriteTableRow(pugi::xml_node table, HtmlTreeNode* row);
    int WriteTableCell(pugi::xml_node row, HtmlTreeNode* cell);
    // A drawing node as a VML comment with its fallback for programs without
    // VML (its text and picture); 1 when the VML comment was written. withShapeTypes: the shape types the VML
    // writer collected go in front (else a picture's frame type, or none).
    int WriteDrawing(pugi::xml_node element, HtmlTreeNode* drawing, bool withShapeTypes);
    // The text of a drawing (of each shape of a group, in order) as
    // paragraphs in a DIV per text box below parent.
    void WriteDrawingText(pugi::xml_node parent, HtmlTreeNode* drawing);

    // The folder the copy's pictures are written to; named in the head when
    // set.
    void SetFileFolder(std::u16string folder) { m_fileFolder = std::move(folder); }
    const std::u16string& FileFolder() const { return m_fileFolder; }
    // The packed copies of metafile pictures made without a picture folder;
    // they go with the writer.
    VmlPackedImages& PackedImages() { return *m_packed; }

    HtmlContext* Context() const { return m_context; }
    pugi::xml_node Html() const { return m_html; }
    int32_t LargestFontSizeState() const { return m_largestFontSize; }
    // A number for a shape id, new for each shape of the document.
    uint32_t NextShapeNumber() { return ++m_shapeNumber; }

private:
    HtmlContext* m_context = nullptr;
    std::unique_ptr<pugi::xml_document> m_document;
    pugi::xml_node m_html;
    int32_t m_largestFontSize = 1000;
    std::deque<HtmlTreeNode*> m_openAnchors;
    uint32_t m_shapeNumber = 1024;
    std::u16string m_fileFolder;
    std::unique_ptr<VmlPackedImages> m_packed;
};
