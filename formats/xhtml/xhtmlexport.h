// Copying as HTML: the content of a clipboard copy (its content page with
// the copied shapes, or the text box of copied text) turned into the HTML
// document model, which the HTML writer then writes as "HTML Format".
//
// Shapes become drawing nodes with their placement, line, fill and text;
// tables become table nodes; every other form (and any shape whose own
// writer fails) becomes a picture of itself. Pictures are written as PNG
// files into the export's own folder, each made new and exclusively
// ("cif00001.png", "cif00002.png" ...); the caller owns the folder and
// removes it when the HTML is no longer offered.
#pragma once

#include "formats/html/htmlnode.h"
#include "foundation/memory/uniqueptr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZorBaseSlide;
class CZorTextObject;

namespace Qel::Shape {
class Brush;
class ColorContext;
class Form;
class Shape;
class Theme;
struct OptRectF;
} // namespace Qel::Shape

// The shape type a catalog preset is written as (-1 for none): the inverse
// of VmlShapeTypeToPreset, with 1 for the rectangle.
int PresetToShapeType(int presetId);

// How many adjust values a shape type carries (0 for none), and a shape's
// adjust values for its type: its handles' coordinates as fractions of its
// frame in 21600ths, as many as the type carries (zeros where the type's
// handles give none).
int ShapeTypeAdjustCount(int type);
std::vector<int32_t> ShapeAdjustValues(Qel::Shape::Shape& shape, int type);

// A PNG file name's path: the file name's extension replaced by ".png"
// when the name has one (a "." after its first character).
std::u16string SetPngExtension(const std::u16string& path);

class CXHTMLExport
{
public:
    // Over a copy's content page and kind; pictureFolder is the private
    // folder the pictures go into (no pictures without one).
    CXHTMLExport(CZorBaseSlide* page, int kind, std::string pictureFolder);
    ~CXHTMLExport();
    CXHTMLExport(const CXHTMLExport&) = delete;
    CXHTMLExport& operator=(const CXHTMLExport&) = delete;

    // Builds the model; 1 on success.
    int BuildExportDocument();
    // Builds the model and writes it as CF_HTML text; 1 on success, 0 (out
    // empty) on failure.
    int ExportToString(std::string& out);

    HtmlContext& Context() { return m_context; }
    // The number of picture files made.
    int PictureCount() const { return m_pictureCounter - 1; }

    // The steps, for tests.
    int ExportForm(HtmlTreeNode* parent, Qel::Shape::Form* form, const Qel::Shape::OptRectF* groupOrigin);
    int ExportText(HtmlTreeNode* container, const CZorTextObject& text);
    // Writes a brush into a fill or shading node: colours as they are,
    // pictures and gradients (drawn over the frame) as PNG files.
    void WriteBrush(const CZorHtmlNode& fill, const Qel::Shape::Brush* brush,
                    const Qel::Shape::OptRectF* frame = nullptr);

private:
    int ExportClipboardContent(HtmlTreeNode* body);
    int ExportShape(HtmlTreeNode* parent, Qel::Shape::Form* form, int elementId, int shapeType,
                    const Qel::Shape::OptRectF* groupOrigin);
    int ExportLine(HtmlTreeNode* parent, Qel::Shape::Form* form, const Qel::Shape::OptRectF* groupOrigin);
    // A shape of its own geometry (no preset) as a freeform (669): its
    // position, its path's points relative to its frame (hundredths of
    // whole points) with their segment kinds, its line and fill.
    int ExportPolygon(HtmlTreeNode* parent, Qel::Shape::Form* form, const Qel::Shape::OptRectF* groupOrigin);
    int ExportImage(HtmlTreeNode* parent, Qel::Shape::Form* form, bool plain,
                    const Qel::Shape::OptRectF* groupOrigin);
    // A plain picture's colour mode (1 greyscale, 2 black and white),
    // brightness and contrast (hundredths) on its element.
    void WritePictureEffects(const CZorHtmlNode& element, Qel::Shape::Form* form);
    // The fill a picture is drawn from (its own picture fill, or the
    // effective fill of a shape filled with a picture).
    Qel::Memory::UniquePtr<Qel::Shape::Brush> PictureFillOf(Qel::Shape::Form* form);
    int ExportGroup(HtmlTreeNode* parent, Qel::Shape::Form* form, const Qel::Shape::OptRectF* groupOrigin);
    int ExportTable(HtmlTreeNode* parent, Qel::Shape::Form* form);
    HtmlTreeNode* WritePosition(HtmlTreeNode* element, Qel::Shape::Form* form, bool world,
                                const Qel::Shape::OptRectF* groupOrigin);
    int ExportParagraph(HtmlTreeNode* paragraph, const CZorTextObject& text, int index);
    // A new PNG file in the picture folder with the bytes; its path, or
    // empty when it could not be written whole.
    std::string WritePictureFile(const std::vector<unsigned char>& png);

    CZorBaseSlide* m_page;
    int m_kind;
    std::string m_folder;
    HtmlContext m_context;
    const Qel::Shape::Theme* m_theme = nullptr;
    std::unique_ptr<Qel::Shape::ColorContext> m_colors;
    int m_pictureCounter = 1;
};
