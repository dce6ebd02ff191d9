// DrawingML themes (a:theme) to and from the shape library's Theme: the
// name, the colour, font and format schemes and the object defaults. The
// scheme readers and writers also serve one by one: theme overrides, the
// scheme files and the table styles' fonts use them.
//
// The text parts of the object defaults (bodyPr, lstStyle) belong to the
// presentation's text classes: the loader and saver hand them to virtual
// steps that the presentation overrides; the base steps do nothing.
//
// Readers never fail loudly: a part that cannot be read is left out and the
// theme takes it from its parent or the engine's default theme.
#pragma once

#include "foundation/type/uncopyable.h"
#include "ooxml/sdobject.h"

#include <memory>

namespace Qel::Shape {
class ColorScheme;
class DefaultProperty;
class FontCollection;
class FontScheme;
class FormatScheme;
class Theme;
} // namespace Qel::Shape

namespace Qel::Shape::OOXml {

class PictureExportContext;

class ThemeLoader : Qel::Type::Uncopyable
{
public:
    virtual ~ThemeLoader();
    // A new theme without parent, named by the element's name: the schemes
    // of themeElements and the object defaults, each as far as it reads.
    // Always a theme (an empty one for a null element).
    std::unique_ptr<Theme> Load(const OOXML::CSDObject* theme);

    // The record an object default (spDef, lnDef, txDef) is read into.
    virtual std::unique_ptr<DefaultProperty> CreateDefaultProperty();
    virtual void ReadBodyProperties(DefaultProperty& property, const OOXML::CSDObject* bodyProperties);
    virtual void ReadListStyle(DefaultProperty& property, const OOXML::CSDObject* listStyle);
};

class ThemeSaver : Qel::Type::Uncopyable
{
public:
    virtual ~ThemeSaver();
    // Writes the theme into an a:theme element: the name, the three schemes
    // it uses (its own, else those it inherits, so that the part is complete
    // and draws the same) and its own object defaults.
    void Save(OOXML::CSDObject* element, const Theme& theme, PictureExportContext* context);

    virtual void WriteBodyProperties(OOXML::CSDObject* bodyProperties, const DefaultProperty& property);
    virtual void WriteListStyle(OOXML::CSDObject* listStyle, const DefaultProperty& property);
};

// a:clrScheme: the twelve slots (dk1 ... folHlink under the scheme colour
// indexes 0 ... 11) that hold a readable colour. None for an element without
// children.
std::unique_ptr<ColorScheme> DrawingColorSchemeImport(const OOXML::CSDObject* scheme);
void DrawingColorSchemeExport(const ColorScheme& scheme, OOXML::CSDObject* element);

// a:fontScheme: none unless both majorFont and minorFont are there (a
// collection that cannot be read is held as absent).
std::unique_ptr<FontScheme> DrawingFontSchemeImport(const OOXML::CSDObject* scheme);
void DrawingFontSchemeExport(const FontScheme& scheme, OOXML::CSDObject* element);

// A font collection (majorFont, minorFont, a table style's font): none
// unless latin, ea and cs are all there.
std::unique_ptr<FontCollection> DrawingFontCollectionImport(const OOXML::CSDObject* collection);
void DrawingFontCollectionExport(const FontCollection& collection, OOXML::CSDObject* element);

// a:fmtScheme: the fill, line, effect and background fill styles under their
// positions in the lists (from 1). Always a scheme.
std::unique_ptr<FormatScheme> DrawingFormatSchemeImport(const OOXML::CSDObject* scheme);
// Writes every style of the four lists; an index without a style up to the
// highest one is written as an empty entry (no fill, no line, no effects) so
// that the styles after it keep their indexes.
void DrawingFormatSchemeExport(const FormatScheme& scheme, OOXML::CSDObject* element,
                               PictureExportContext* context);

} // namespace Qel::Shape::OOXml
