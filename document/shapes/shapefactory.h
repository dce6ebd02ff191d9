// The presentation's form factories (what the DrawingML loaders' plain forms
// become on a slide), the kind codes by which the program tells shapes apart,
// and the small type tests built on the library's and the program's visitors.
#pragma once

#include "document/shapes/izorshape.h"
#include "shape/form/formdata.h"

#include <memory>

namespace Qel::Shape {
class Shape;
class Theme;
} // namespace Qel::Shape

// Wraps the loaders' forms in slide shapes.
class CZorShapeFactory final : public Qel::Shape::FormFactory
{
public:
    [[nodiscard]] static std::unique_ptr<CZorShapeFactory> Create();
    // An empty share gives an empty share.
    void Wrap(Qel::Memory::SharePtr<Qel::Shape::Form>& out,
              const Qel::Memory::SharePtr<Qel::Shape::Form>& form) override;
    // Word art (0x0A000202) is made by the word-art shape; every other kind
    // gives an empty share.
    void CreateOfKind(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int formTypeId) override;
};

// Wraps the loaders' forms in placeholders.
class CZorPlaceholderFactory final : public Qel::Shape::FormFactory
{
public:
    [[nodiscard]] static std::unique_ptr<CZorPlaceholderFactory> Create();
    void Wrap(Qel::Memory::SharePtr<Qel::Shape::Form>& out,
              const Qel::Memory::SharePtr<Qel::Shape::Form>& form) override;
};

[[nodiscard]] std::unique_ptr<Qel::Shape::FormFactory> CreatePlaceholderFactory();
// The placeholder factory when the flag is non-zero, else the shape factory.
[[nodiscard]] std::unique_ptr<Qel::Shape::FormFactory> CreateFormFactory(int placeholder);

// The kind codes of ClassifyShape.
enum ZorShapeKind : int
{
    kShapeKindNone = 0,
    kShapeKindConnector = 1,
    kShapeKindShape = 2,
    kShapeKindTextBox = 3,
    kShapeKindPicture = 4,
    kShapeKindGroup = 5,
    kShapeKindTable = 6,
    kShapeKindChart = 7,
    kShapeKindOleObject = 8,
    kShapeKindPlaceholder = 9,
    kShapeKindWordArt = 13,
    kShapeKindInk = 14,
};

// The tests run in order connector, picture, group, table, chart, word art,
// OLE object, ink, shape (2 or 3), placeholder; the first that catches
// decides. Library tests look through slide shapes to the wrapped form.
int ClassifyShape(Qel::Shape::Form* form);
bool IsPlaceholder(Qel::Shape::Form* form);
// The placeholder type of a placeholder; -1 for any other form.
int GetPlaceholderType(Qel::Shape::Form* form);
// A picture whose hyperlink plays media of kind 4, 3 or 6.
bool IsMediaPicture4(Qel::Shape::Form* form);
bool IsAudioPicture(Qel::Shape::Form* form);
bool IsMediaPicture6(Qel::Shape::Form* form);

// The program's type tests: the form when it is of the kind, else null.
// AsZorShape holds slide shapes and placeholders.
IZorShape* AsZorShape(Qel::Shape::Form* form);
CZorPlaceholder* AsPlaceholder(Qel::Shape::Form* form);
CZorGlyphora* AsGlyphora(Qel::Shape::Form* form);
CZorInk* AsInk(Qel::Shape::Form* form);
// Whether the form is, or wraps, a graphic frame.
bool IsGraphicFrameForm(Qel::Shape::Form* form);
// Whether the form frames a table (whose text lives in its cells).
bool FramesTable(Qel::Shape::Form* form);
// The library shape a form is or wraps (shapes, connectors and pictures).
Qel::Shape::Shape* AsLibraryShape(Qel::Shape::Form* form);

// A new text box: the preset form 200 with the text-box flag set and the
// theme's object defaults applied, wrapped in a slide shape.
[[nodiscard]] std::unique_ptr<CZorShape> CreateTextBox(const Qel::Shape::Theme* theme);
