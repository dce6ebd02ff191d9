/*
 * Moves themes and theme overrides between OOXML elements and the shape library's objects by way
 * of the registered element readers and writers. Loader and saver callbacks convert the text
 * settings of a theme's default properties to and from the document's own types. A theme is read
 * through CZORD_OfficeStyleSheet, which runs the reader and then maps the names of the theme and
 * its schemes. An override is filled scheme by scheme, by one handler for each kind of child
 * element. Both parts merge their status into the filter after reading or writing.
 */
#include "formats/ooxml/package/themeparts.h"

#include "document/model/textservices.h"
#include "document/pages/defaultproperty.h"
#include "formats/catalog/themecatalog.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/textbody.h"
#include "formats/ooxml/package/basiccatalog.h"
#include "ooxml/sdobject.h"
#include "shape/style/brush.h"
#include "shape/style/colorscheme.h"
#include "shape/style/effectlist.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"
#include "text/model/docbodyprops.h"

using Qel::Memory::SharePtr;

// ---- theme loader callbacks

std::unique_ptr<Qel::Shape::DefaultProperty> CZorThemeLoader::CreateDefaultProperty()
{
    // The read and write callbacks below cast to CZorDefaultProperty and skip other types, so the
    // text settings are kept only because the properties are created as this type.
    return CZorDefaultProperty::Create();
}

// A property of another type or a null element is skipped without an error. The values are read
// into a fresh object that is then handed over whole, so nothing from earlier body properties is
// mixed in.
void CZorThemeLoader::ReadBodyProperties(Qel::Shape::DefaultProperty& property, OOXMLElement* bodyProperties)
{
    auto* target = dynamic_cast<CZorDefaultProperty*>(&property);
    if (!target || !bodyProperties) return;
    auto properties = std::make_unique<CZorDocTextBodyProperties>();
    CZORD_TextBodyProperties(bodyProperties, m_part, *properties).ImportProperties();
    target->SetBodyProperties(std::move(properties));
}

void CZorThemeLoader::ReadListStyle(Qel::Shape::DefaultProperty& property, OOXMLElement* listStyle)
{
    auto* target = dynamic_cast<CZorDefaultProperty*>(&property);
    if (!target || !listStyle) return;
    target->SetListStyle(ImportTextListStyle(listStyle, m_part));
}

// Writes nothing unless the property is the document's own type and holds body properties of the
// document's text type; the given element then stays as it was.
void CZorThemeSaver::WriteBodyProperties(OOXMLElement* bodyProperties,
                                         const Qel::Shape::DefaultProperty& property)
{
    const auto* source = dynamic_cast<const CZorDefaultProperty*>(&property);
    const auto* properties =
        source ? dynamic_cast<const CZorDocTextBodyProperties*>(source->GetBodyProperties().Get()) : nullptr;
    if (!properties || !bodyProperties) return;
    const DrawingTextExportContext context{&m_part, m_part.mediaContext};
    CZORD_TextBodyProperties_Export(*properties, bodyProperties, context).Export();
}

// The counterpart of ReadListStyle: a property without a list style leaves the element as it was.
void CZorThemeSaver::WriteListStyle(OOXMLElement* listStyle, const Qel::Shape::DefaultProperty& property)
{
    const auto* source = dynamic_cast<const CZorDefaultProperty*>(&property);
    const IZorTextStyles* style = source ? source->GetListStyle().Get() : nullptr;
    if (!style || !listStyle) return;
    const DrawingTextExportContext context{&m_part, m_part.mediaContext};
    ExportTextListStyle(*style, listStyle, context);
}

// ---- theme

CZORD_OfficeStyleSheet::CZORD_OfficeStyleSheet(OOXMLElement* root, CPartBase* part) : m_part(part)
{
    ReadTheme(root);
}

// Without a root, a registered reader or a theme from that reader, m_theme stays empty and no
// status is raised; callers have to test the reference they get. The loader lives only for this
// one read.
void CZORD_OfficeStyleSheet::ReadTheme(OOXMLElement* root)
{
    if (!root) return;
    const auto& reader = RegisteredReader(GetPartElementReaders().theme, "theme");
    if (!reader) return;
    CZorThemeLoader loader(m_part);
    std::unique_ptr<Qel::Shape::Theme> theme = reader(root, loader);
    if (!theme) return;
    m_theme = SharePtr<Qel::Shape::Theme>::Adopt(std::move(theme));
    MapThemeNames();
}

// Needs a theme in m_theme, which is why ReadTheme calls it only after the theme has been adopted.
// A scheme the theme does not have is passed over.
void CZORD_OfficeStyleSheet::MapThemeNames()
{
    Qel::Shape::Theme& theme = *m_theme;
    theme.SetName(MapThemeName(theme.GetName()));
    if (const Qel::Shape::ColorScheme* scheme = theme.GetColorScheme(true)) {
        // The scheme is reached through a const pointer, so it cannot be renamed in place: a copy
        // takes the mapped name and replaces it. The old name is read before the replacement,
        // since the old scheme may be gone afterwards. The format and font schemes follow the same
        // steps.
        auto copy = Qel::Shape::ColorScheme::Clone(scheme);
        copy->SetName(MapThemeName(scheme->GetName()));
        theme.SetColorScheme(std::move(copy));
    }
    if (const Qel::Shape::FormatScheme* scheme = theme.GetFormatScheme(true)) {
        auto copy = Qel::Shape::FormatScheme::Clone(scheme);
        copy->SetName(MapThemeName(scheme->GetName()));
        theme.SetFormatScheme(std::move(copy));
    }
    if (const Qel::Shape::FontScheme* scheme = theme.GetFontScheme(true)) {
        auto copy = Qel::Shape::FontScheme::Clone(scheme);
        copy->SetName(MapThemeName(scheme->GetName()));
        theme.SetFontScheme(std::move(copy));
    }
}

CThemePart::CThemePart() : CPartBase(PartKindTheme) {}
CThemePart::~CThemePart() = default;

SharePtr<Qel::Shape::Theme> CThemePart::GetThemeRef() const
{
    return m_theme;
}

// Answers 1 even when no theme could be read, so the caller learns that from an empty GetThemeRef.
// A second load replaces the theme of the first.
int CThemePart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    SetDocument(document);
    SetFilter(&filter);
    root = element;
    TakeNameFrom(element);
    {
        // The importer is needed only for the reading; the theme outlives it through the shared
        // reference taken here.
        CZORD_OfficeStyleSheet importer(element, this);
        m_theme = importer.GetTheme();
    }
    filter.MergePartStatus(*this);
    return 1;
}

// ---- theme override

void CZORD_BaseStylesOverride::RegisterHandlers()
{
    // Each child element goes to its own handler. A scheme that the element does not contain stays
    // unset in the override, and Save uses this to decide what to write.
    AddChildHandler(OOXML::El::a_clrScheme, &CZORD_BaseStylesOverride::ReadColorScheme);
    AddChildHandler(OOXML::El::a_fontScheme, &CZORD_BaseStylesOverride::ReadFontScheme);
    AddChildHandler(OOXML::El::a_fmtScheme, &CZORD_BaseStylesOverride::ReadFormatScheme);
}

int CZORD_BaseStylesOverride::ReadColorScheme(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().colorScheme, "colorScheme");
    std::unique_ptr<Qel::Shape::ColorScheme> scheme = reader ? reader(element) : nullptr;
    // A missing reader and a failed read both arrive here as null. The handler then answers 0
    // before touching the target, so the override never receives an empty scheme; the font and
    // format handlers do the same.
    if (!scheme) return 0;
    m_target.SetColorScheme(std::move(scheme));
    return 1;
}

int CZORD_BaseStylesOverride::ReadFontScheme(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().fontScheme, "fontScheme");
    std::unique_ptr<Qel::Shape::FontScheme> scheme = reader ? reader(element) : nullptr;
    if (!scheme) return 0;
    m_target.SetFontScheme(std::move(scheme));
    return 1;
}

int CZORD_BaseStylesOverride::ReadFormatScheme(OOXMLElement* element)
{
    const auto& reader = RegisteredReader(GetPartElementReaders().formatScheme, "formatScheme");
    std::unique_ptr<Qel::Shape::FormatScheme> scheme = reader ? reader(element) : nullptr;
    if (!scheme) return 0;
    m_target.SetFormatScheme(std::move(scheme));
    return 1;
}

CThemeOverridePart::CThemeOverridePart() : CPartBase(PartKindThemeOverride) {}
CThemeOverridePart::~CThemeOverridePart() = default;

int CThemeOverridePart::Load(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document)
{
    SetDocument(document);
    SetFilter(&filter);
    root = element;
    TakeNameFrom(element);
    // The importer writes straight into this object, so it has to exist first. Creating a new one
    // for each load also keeps schemes of an earlier load from lingering.
    m_override = SharePtr<Qel::Shape::ThemeOverride>::Adopt(std::make_unique<Qel::Shape::ThemeOverride>());
    CZORD_BaseStylesOverride importer(element, this, *m_override);
    // A failed import only raises the status: the override stays available with the schemes read
    // so far, and the answer is still 1.
    if (!importer.Import()) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return 1;
}

// ---- saving

int CThemePart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                     const Qel::Shape::Theme& theme)
{
    SetDocument(document);
    SetFilter(&filter);
    root = element;
    // Without an element the answer is 0, with neither a raised status nor a merge. Past this
    // point the answer is 1 even if the writer fails, and the failure shows only in the status.
    if (!element) return 0;
    TakeNameFrom(element);
    const auto& writer = RegisteredWriter(GetPartElementWriters().theme, "theme");
    if (!writer || !writer(element, *this, theme)) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return 1;
}

int CThemeOverridePart::Save(OOXMLElement* element, COOXMLFilterBase& filter, CZorDocument* document,
                             const Qel::Shape::ThemeOverride& themeOverride)
{
    SetDocument(document);
    SetFilter(&filter);
    root = element;
    TakeNameFrom(element);
    const PartElementWriters& writers = GetPartElementWriters();
    // Carries the result from step to step, so the first failure stops the schemes after it. With
    // only a font scheme set, the colour step is skipped, ok stays true, the font writer decides
    // the result and the format step is skipped too. An override without schemes succeeds and
    // writes nothing.
    bool ok = element != nullptr;
    // The schemes are written as colour, font, format, the order the schema prescribes for these
    // children. The registration is tested first, so a missing writer counts as a failure and is
    // not called.
    if (ok && themeOverride.GetColorScheme())
        ok = RegisteredWriter(writers.colorScheme, "colorScheme") &&
             writers.colorScheme(element, *themeOverride.GetColorScheme());
    if (ok && themeOverride.GetFontScheme())
        ok = RegisteredWriter(writers.fontScheme, "fontScheme") &&
             writers.fontScheme(element, *themeOverride.GetFontScheme());
    if (ok && themeOverride.GetFormatScheme())
        ok = RegisteredWriter(writers.formatScheme, "formatScheme") &&
             writers.formatScheme(element, *this, *themeOverride.GetFormatScheme());
    // A null element also ends up here, since ok then starts as false.
    if (!ok) RaiseLoadStatus(PartLoadPartFailed);
    filter.MergePartStatus(*this);
    return 1;
}

// Gives an empty reference when the catalog has no element or the element yields no theme, so
// callers have to test the result.
SharePtr<Qel::Shape::Theme> CreateDefaultTheme()
{
    OOXML::CSDObjectPtr element = CZOR_BasicCatalogManager::CreateTheme();
    if (!element) return {};
    // There is no package part behind the built-in theme, so the reading callbacks run with a null
    // part. The names are mapped just as for a theme from a file.
    return CZORD_OfficeStyleSheet(element.get(), nullptr).GetTheme();
}
