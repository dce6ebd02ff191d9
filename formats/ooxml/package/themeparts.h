// Theme parts and the theme bridge. A theme part (a:theme) becomes the
// shared Theme that slide masters and notes and handout masters use; its
// theme and scheme names are given their display form by the theme name
// mapping. A theme override part (a:themeOverride) becomes a ThemeOverride
// record that a slide or notes slide applies over its master's theme.
//
// The DrawingML reading of the theme and of the schemes is the theme
// reader's (a registered element reader); CZorThemeLoader is the bridge
// through which that reader hands the object defaults' text body properties
// and list styles to the presentation's own default property records
// (CZorDefaultProperty), and CZorThemeSaver writes them back.
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/base/importhelper.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/shape/themeloader.h"
#include "foundation/memory/shareptr.h"

#include <memory>

namespace Qel::Shape {
class DefaultProperty;
class Theme;
class ThemeOverride;
} // namespace Qel::Shape

// The callbacks of the theme reader while it reads a:objectDefaults: a
// default property is created before its body properties and list style
// are read.
class CZorThemeLoader
{
public:
    // The part being read; null for a theme that serves no part.
    explicit CZorThemeLoader(CPartBase* part) : m_part(part) {}
    virtual ~CZorThemeLoader() = default;

    virtual std::unique_ptr<Qel::Shape::DefaultProperty> CreateDefaultProperty();
    virtual void ReadBodyProperties(Qel::Shape::DefaultProperty& property, OOXMLElement* bodyProperties);
    virtual void ReadListStyle(Qel::Shape::DefaultProperty& property, OOXMLElement* listStyle);
    CPartBase* GetPart() const { return m_part; }

private:
    CPartBase* m_part;
};

// The theme writer's steps for the object defaults' text parts: the body
// properties and list style a default read from a file (or made by the
// program) holds are written into its bodyPr and lstStyle.
class CZorThemeSaver final : public Qel::Shape::OOXml::ThemeSaver
{
public:
    explicit CZorThemeSaver(CPartBase& part) : m_part(part) {}
    void WriteBodyProperties(OOXMLElement* bodyProperties,
                             const Qel::Shape::DefaultProperty& property) override;
    void WriteListStyle(OOXMLElement* listStyle, const Qel::Shape::DefaultProperty& property) override;

private:
    CPartBase& m_part;
};

// The importer of a theme part: reading happens when it is made.
class CZORD_OfficeStyleSheet
{
public:
    CZORD_OfficeStyleSheet(OOXMLElement* root, CPartBase* part);
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() const { return m_theme; }

private:
    void ReadTheme(OOXMLElement* root);
    // The theme's name, then the colour, format and font schemes it answers
    // (own or inherited), copied with their mapped names as its own.
    void MapThemeNames();

    CPartBase* m_part;
    Qel::Memory::SharePtr<Qel::Shape::Theme> m_theme;
};

class CThemePart : public CPartBase
{
public:
    CThemePart();
    ~CThemePart() override;
    // Reads the theme (a part without a root element gives no theme); always 1.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // Writes the theme; 0 without a root element (a failed write gives status 2).
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const Qel::Shape::Theme& theme);
    // A new reference to the theme (empty when none).
    Qel::Memory::SharePtr<Qel::Shape::Theme> GetThemeRef() const;

    OOXMLElement* root = nullptr;

private:
    Qel::Memory::SharePtr<Qel::Shape::Theme> m_theme;
};

// The importer of a:themeOverride: the colour, font and format schemes.
class CZORD_BaseStylesOverride : public CSDImportHelper<CZORD_BaseStylesOverride>
{
public:
    CZORD_BaseStylesOverride(OOXMLElement* source, CPartBase* part, Qel::Shape::ThemeOverride& target)
        : CSDImportHelper(source, part), m_target(target)
    {}
    void RegisterHandlers() override;

private:
    int ReadColorScheme(OOXMLElement* element);
    int ReadFontScheme(OOXMLElement* element);
    int ReadFormatScheme(OOXMLElement* element);

    Qel::Shape::ThemeOverride& m_target;
};

class CThemeOverridePart : public CPartBase
{
public:
    CThemeOverridePart();
    ~CThemeOverridePart() override;
    // Reads the schemes; a failed read keeps what was read and gives status 2. Always 1.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // Writes the schemes the override has; always 1.
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const Qel::Shape::ThemeOverride& themeOverride);
    const Qel::Memory::SharePtr<Qel::Shape::ThemeOverride>& GetThemeOverrideRef() const { return m_override; }

    OOXMLElement* root = nullptr;

private:
    Qel::Memory::SharePtr<Qel::Shape::ThemeOverride> m_override;
};
