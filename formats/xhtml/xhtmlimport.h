// Pasting HTML into slides: the HTML document model (as the HTML reader fills
// it from Office HTML) turned into shapes on the current slide, or into text
// at the caret while text is edited.
//
// Every paragraph of the body is imported in turn: its text runs go into one
// text box made for them, and each drawing element (rectangles, ellipses,
// preset shapes, lines, connectors, polygons and curves, pictures, groups and
// tables) becomes one slide shape with its placement, line, fill and text.
// The shapes reach the slide through ZorAddShapeToCurrentSlide
// (formats/xhtml/xhtmlplacement.h); one import is one undo step.
#pragma once

#include "formats/html/htmlnode.h"
#include "foundation/memory/shareptr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CZorBaseSlide;
class CZorTextFont;
class CZorTextObject;
class IZorMarker;
namespace Qel::Shape {
class Brush;
class Form;
struct OptRectF;
} // namespace Qel::Shape

// A length of the model (hundredths of a point) in document units.
float XhtmlLengthToUnits(double hundredths);
// Whole degrees into 0 to 360 (360 stays 360; negative values turn forward).
float XhtmlNormaliseRotation(LONG degrees);

// The placement of a drawing element's position child (712): width and
// height at the origin; false (frame zero) without a position child.
bool XhtmlReadPlacement(const CZorHtmlNode* position, Qel::Shape::OptRectF& frame);
// Adds the layout's Left and Top offsets when either is non-zero.
void XhtmlApplyOffsets(Qel::Shape::OptRectF& frame, const CZorHtmlNode* position);
// The layout's Rotation, normalised; 0 without a position child.
float XhtmlReadRotation(const CZorHtmlNode* position);

// The brush a fill or shading node describes; null when the kind, pattern or
// picture gives none (the fill is then left as it was).
std::unique_ptr<Qel::Shape::Brush> XhtmlMakeFillBrush(const CZorHtmlNode& fill);
// A two-colour pattern picture as a BMP file in memory: every pixel of the
// pattern image (32-bit ARGB words, width x height) that is dark takes the
// foreground colour (palette entry 0), the others the background (entry 1).
// Colours are 0x00BBGGRR. Empty when the size is not positive, larger than
// 4096 on a side, or the pixels are too few.
std::vector<uint8_t> XhtmlTwoColourBitmap(const uint32_t* pixels, size_t count, int width, int height,
                                          uint32_t foreground, uint32_t background);

// Applies the character items of a format entry (HtmlCharKey) to a
// font; face names are collected in faces (slot 0 Latin, 1 East Asian).
// The run's colour, when the entry gives one, is stored in colour (as
// 0x00BBGGRR) and hasColour set.
struct XhtmlRunFormat
{
    std::u16string faces[2];
    bool hasColour = false;
    uint32_t colour = 0;
};
void XhtmlApplyCharacterItems(const CZorHtmlNode& entry, CZorTextFont& font, XhtmlRunFormat& format);

// The paragraph alignment (HtmlParaFormatKey::Alignment) of a format entry as the text
// model's alignment, or -1 when the value changes nothing (justify and
// distribute keep what the paragraph had).
int XhtmlParagraphAlignment(const CZorHtmlNode& entry);

class CXHTMLImport
{
public:
    explicit CXHTMLImport(IZorMarker* marker);
    // Over a model another reader filled (not owned).
    CXHTMLImport(IZorMarker* marker, HtmlContext& context);
    ~CXHTMLImport();
    CXHTMLImport(const CXHTMLImport&) = delete;
    CXHTMLImport& operator=(const CXHTMLImport&) = delete;

    HtmlContext& Context() { return *m_context; }
    // Reads Office HTML (a file, or bytes with or without the clipboard's
    // header) into the model; 1 when read.
    int ReadFile(const std::u16string& path);
    int ReadBytes(std::string_view bytes);

    // The body's paragraphs onto the current slide, as one undo step (the
    // runs of all of them in one text box, where each paragraph after the
    // box's first run is a line of its own): 1 when
    // at least one shape or text box was placed; 0 for an empty model, a
    // body of another kind, no current slide or nothing placed.
    int ImportIntoSlide();
    // The paragraph and its following paragraphs onto the current slide;
    // the number of shapes placed.
    int ImportParagraphs(const CZorHtmlNode& firstParagraph);
    // The body's text (runs with their formats, a line break after each
    // paragraph with children that another follows; drawings left out)
    // inserted into the text object at the offset, which moves behind the
    // text. Stops, with what was inserted kept, where the offset would pass
    // the text's 16-bit limit. 1 when the model had a text body.
    int ImportIntoText(CZorTextObject& text, uint16_t& offset);

    // The shapes placed so far, in order.
    const std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>& Placed() const { return m_placed; }

    // One drawing element as a slide shape, not placed; empty when it cannot
    // be built (also for kinds the import does not build).
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildElement(const CZorHtmlNode& element);

private:
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildShape(const CZorHtmlNode& element);
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildLine(const CZorHtmlNode& element);
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildConnector(const CZorHtmlNode& element);
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildPolygon(const CZorHtmlNode& element);
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildImage(const CZorHtmlNode& element);
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildGroup(const CZorHtmlNode& element);
    Qel::Memory::SharePtr<Qel::Shape::Form> BuildTable(const CZorHtmlNode& element);
    // Fills a text object from the paragraphs of a text body (618); the
    // drawings of those paragraphs are placed on the slide as shapes of
    // their own. A table inside one of them (a table in a cell) adds its
    // cells' text as paragraphs after it, row by row.
    int ImportTextBody(const CZorHtmlNode& body, CZorTextObject& text);
    // The paragraphs of the body appended at the offset (a new line before
    // each but the text's first); false when the text refused them.
    bool AppendTextBody(const CZorHtmlNode& body, CZorTextObject& text, uint16_t& offset, bool& any,
                        int depth);
    // One paragraph's runs at the offset; false when the text refused them.
    bool InsertRuns(const CZorHtmlNode& paragraph, CZorTextObject& text, uint16_t& offset);
    bool Place(const Qel::Memory::SharePtr<Qel::Shape::Form>& shape);

    IZorMarker* m_marker;
    std::unique_ptr<HtmlContext> m_ownContext;
    HtmlContext* m_context;
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>> m_placed;
    // While set, Place keeps the shapes here: a paste places all it built
    // once it is done, and nothing when it was cancelled.
    std::vector<Qel::Memory::SharePtr<Qel::Shape::Form>>* m_held = nullptr;
};
