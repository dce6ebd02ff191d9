// CZorGlyphora: word art on a slide. A library shape (fill, line, effects and
// style like any shape) whose geometry is the outline the word-art library
// makes of its text in the chosen font, template and shape; the outline is
// kept in the geometry until the text, the settings or the size change.
#pragma once

#include "foundation/string/qelstring.h"
#include "shape/form/formdata.h"
#include "shape/form/shape.h"
#include "shape/style/transformation.h"

#include <memory>

namespace Qel::Shape {
class PathCommandList;
} // namespace Qel::Shape

// The longest face name the font record holds (its buffer keeps a terminator).
constexpr int kGlyphoraFaceNameMax = 31;

struct GlyphoraSettings
{
    int templateIndex = 0;
    unsigned shapeIndex = 0;
    CQelStringW text; // lines separated by line feeds
    CQelStringW fontName;
    unsigned fontSize = 10;
    BYTE italic = 0;
    BYTE bold = 0;

    bool operator==(const GlyphoraSettings& o) const
    {
        return templateIndex == o.templateIndex && shapeIndex == o.shapeIndex && text == o.text &&
               fontName == o.fontName && fontSize == o.fontSize && italic == o.italic && bold == o.bold;
    }
    void Swap(GlyphoraSettings& other);
};

class CZorGlyphora : public Qel::Shape::Shape
{
public:
    CZorGlyphora();
    CZorGlyphora(const CZorGlyphora& other);
    ~CZorGlyphora() override;

    [[nodiscard]] static std::unique_ptr<CZorGlyphora> CreateGlyphora();

    const GlyphoraSettings& GetSettings() const { return *m_settings; }
    GlyphoraSettings& GetSettingsRef() { return *m_settings; }

    // Stores the settings; a new font size also gives the shape the measured
    // size of the text (origin and rotation kept).
    void SetWordArt(const CQelStringW& text, unsigned fontSize, int templateIndex, unsigned shapeIndex,
                    const CQelStringW& fontName, bool italic, bool bold);
    // The text's size in screen pixels: the widest line by the line height
    // times the number of lines.
    Qel::Shape::SizeF MeasureText() const;
    void ResetCachedOutlines();
    // Builds the outline into the geometry when it is missing.
    void EnsureOutline();
    // The outline for a size in document units (one path list; empty when
    // the library gives none).
    [[nodiscard]] std::unique_ptr<Qel::Shape::PathCommandList> BuildOutline(float width, float height) const;
    // The face name handed to the library for the text's first character
    // (fallback faces for scripts the font cannot show), at most
    // kGlyphoraFaceNameMax characters.
    CQelStringW ChooseFaceName() const;

    // Under the shape's own fill the outline is filled grey (128, 128, 128):
    // word art whose fill leaves the letters open still shows them.
    void BeginFillRender(Qel::Shape::Surface& surface, const Qel::Shape::PathList& paths,
                         const Qel::Shape::Transformation& transform,
                         Qel::Shape::ColorOutputMode mode) override;

    // Drawable
    void Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme,
                        const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(Qel::Shape::OptRectF& out) const override;
    const Qel::Shape::Transformation& GetTransform() const override;
    void SetTransform(const Qel::Shape::Transformation& transformation) override;

    // Form
    bool Equals(const Qel::Shape::Form& other) const override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    void ExportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag& parts) override;
    void Accept(Qel::Shape::Visitor& visitor) override;
    bool HitTestOutline(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point,
                        float tolerance) override;
    bool HitTest(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point, bool withFill) override;

private:
    std::unique_ptr<GlyphoraSettings> m_settings;
    Qel::Shape::Transformation m_savedTransformation;
    bool m_outlineValid = false;
};

// The undo snapshot of word art: the shape's snapshot with its geometry and,
// with bit 32 of the mask, the settings.
class CZorGlyphoraData : public Qel::Shape::Data
{
public:
    CZorGlyphoraData(CZorGlyphora& glyphora, const Qel::Type::Flag& flags);
    ~CZorGlyphoraData() override;
    int Swap() override;
    void GetBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme) override;

private:
    Qel::Type::Flag m_flags;
    Qel::Shape::ShapeData m_shape;
    CZorGlyphora* m_glyphora;
    GlyphoraSettings m_settings;
};

// Key of the word-art settings in a property bag, and its nested keys.
namespace GlyphoraBagKey {
constexpr LONG Settings = 90100;
constexpr LONG TemplateIndex = 90101;
constexpr LONG ShapeIndex = 90102;
constexpr LONG FontName = 90103;
constexpr LONG FontSize = 90104;
constexpr LONG Italic = 90105;
constexpr LONG Bold = 90106;
} // namespace GlyphoraBagKey
