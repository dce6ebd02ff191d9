// An Office drawing clipboard file read into the HTML document model: the
// shapes of the drawing's top group become drawing elements (rectangles,
// ovals, lines, free forms, preset shapes, connectors, controls, pictures and
// groups) under one paragraph of the document's body, each with its box and,
// by kind, its stroke, fill and text box, so that the paragraph import makes
// slide shapes from them.
#pragma once

#include "formats/html/htmlnode.h"
#include "formats/officedrawing/msdorecords.h"

#include <string>

// Clipboard files larger than this are not read.
constexpr size_t kMaxMsdoClipboardFile = size_t(256) << 20;

// Reads the file (a UTF-8 path) into the drawing and builds the document
// from it: 1 on success; 0 when the file cannot be read (the error is
// recorded) or holds no drawing with a top group.
int ReadMsdoClipboardFile(const std::string& path, CMSDODrawing& drawing, HtmlContext& document);
// The frame (HTML, BODY, P) and the top group's shapes in the P; always 1.
int BuildMsdoHtml(CMSDODrawing& drawing, HtmlContext& document);
// Answers what the kind's converter answers (whether it added its element).
int ConvertMsdoShape(CMSDODrawing& drawing, CMSDOShape& shape, HtmlContext& document,
                     const CZorHtmlNode& parent);
int ConvertMsdoGroup(CMSDODrawing& drawing, CMSDOGroup* group, HtmlContext& document,
                     const CZorHtmlNode& parent);

// Left, top, right and bottom in hundredths of a point (anchor, else child
// anchor, else 0), and the size.
struct MsdoAnchor
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG width = 0;
    LONG height = 0;
};
MsdoAnchor MsdoShapeAnchor(const CMSDOShape& shape);
// The box node of a shape: id, position, size, rotation and text insets.
void MsdoShapeStyle(const CMSDOShape& shape, CZorHtmlNode& box);
// A rotation of 16.16 degrees as whole degrees from 0.
LONG MsdoRotation(uint32_t value);
// A text inset of EMU in hundredths of a point, through whole millimetres.
LONG MsdoTextInset(uint32_t emu);
// The text anchor (property 135) into the box's TextAnchorVertical and
// TextAnchorHorizontal items; values above 9 set nothing.
void MsdoTextAnchor(const CMSDOShape& shape, const CZorHtmlNode& box);
