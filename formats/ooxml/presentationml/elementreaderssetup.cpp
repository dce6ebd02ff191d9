/*
 * Fills the program's tables of part element readers and writers, one function for each direction.
 * Each first registers the text elements, then fetches the shared table by reference and enters
 * the theme and scheme functions itself, leaving the other entries to the modules' own
 * registration functions. The small lambdas fit the DrawingML functions to the table's signatures.
 * Theme reading also needs a bridge class, because the DrawingML loader and the presentation's
 * loader are separate types.
 */
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/drawingml/textbody.h"

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "formats/ooxml/drawingml/shape/themeloader.h"
#include "formats/ooxml/package/themeparts.h"
#include "formats/ooxml/presentationml/customshows.h"
#include "formats/ooxml/presentationml/documentparts.h"
#include "formats/ooxml/presentationml/mediaservices.h"
#include "formats/ooxml/presentationml/presentationelement.h"
#include "formats/ooxml/vml/vmlsetup.h"
#include "ooxml/ooxmlids.h"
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

namespace {

// The DrawingML theme loader handing the object defaults' text parts to the
// presentation's loader.
class BridgedThemeLoader final : public Qel::Shape::OOXml::ThemeLoader
{
public:
    // The presentation's loader is borrowed, not owned, and has to outlive the bridge.
    explicit BridgedThemeLoader(CZorThemeLoader& presentation) : m_presentation(presentation) {}

    std::unique_ptr<Qel::Shape::DefaultProperty> CreateDefaultProperty() override
    {
        return m_presentation.CreateDefaultProperty();
    }
    void ReadBodyProperties(Qel::Shape::DefaultProperty& property, const OOXML::CSDObject* element) override
    {
        // The presentation's loader takes a non-const element while the overridden method gets a
        // const one, hence the cast here and in ReadListStyle.
        m_presentation.ReadBodyProperties(property, const_cast<OOXML::CSDObject*>(element));
    }
    void ReadListStyle(Qel::Shape::DefaultProperty& property, const OOXML::CSDObject* element) override
    {
        m_presentation.ReadListStyle(property, const_cast<OOXML::CSDObject*>(element));
    }

private:
    CZorThemeLoader& m_presentation;
};

} // namespace

// Has to run before a part is read through the table, since the entries set here are what the
// reading goes through.
void RegisterPresentationElementReaders()
{
    RegisterTextElementReaders();
    PartElementReaders& readers = GetPartElementReaders();
    readers.theme = [](OOXMLElement* root, CZorThemeLoader& loader) {
        // The bridge lives only for this one load. Its overrides are called from inside Load, so
        // the object defaults are created and filled by the loader the caller passed in.
        BridgedThemeLoader bridge(loader);
        return bridge.Load(root);
    };
    readers.colorScheme = [](OOXMLElement* element) {
        return Qel::Shape::OOXml::DrawingColorSchemeImport(element);
    };
    readers.fontScheme = [](OOXMLElement* element) {
        return Qel::Shape::OOXml::DrawingFontSchemeImport(element);
    };
    readers.formatScheme = [](OOXMLElement* element) {
        return Qel::Shape::OOXml::DrawingFormatSchemeImport(element);
    };
    readers.customShows = &ImportCustomShows;
    RegisterDocumentPartReaders(readers);
    RegisterPresentationElementReader(readers);
    RegisterVmlReaders(readers);
    RegisterMediaServices();
}

// Mirrors RegisterPresentationElementReaders for the writer table; the media services are
// registered on the reading side only.
void RegisterPresentationElementWriters()
{
    RegisterTextElementWriters();
    namespace Dml = Qel::Shape::OOXml;
    namespace El = OOXML::El;
    PartElementWriters& writers = GetPartElementWriters();
    RegisterDocumentPartWriters(writers);
    RegisterPresentationElementWriter(writers);
    RegisterVmlWriters(writers);
    // Answers 0 only for a missing root; the saver's outcome is not reported. The part's media
    // context goes along, as it does for the format scheme below.
    writers.theme = [](OOXMLElement* root, CPartBase& part, const Qel::Shape::Theme& theme) {
        if (!root) return 0;
        CZorThemeSaver(part).Save(root, theme, part.mediaContext);
        return 1;
    };
    // Answers 1 once the a:clrScheme child exists under the parent, and 0 when the parent is
    // missing or the child could not be made. The font and format scheme writers follow the same
    // rule.
    writers.colorScheme = [](OOXMLElement* parent, const Qel::Shape::ColorScheme& scheme) {
        OOXMLElement* element = parent ? parent->SetChild(El::a_clrScheme) : nullptr;
        if (element) Dml::DrawingColorSchemeExport(scheme, element);
        return element ? 1 : 0;
    };
    writers.fontScheme = [](OOXMLElement* parent, const Qel::Shape::FontScheme& scheme) {
        OOXMLElement* element = parent ? parent->SetChild(El::a_fontScheme) : nullptr;
        if (element) Dml::DrawingFontSchemeExport(scheme, element);
        return element ? 1 : 0;
    };
    writers.formatScheme = [](OOXMLElement* parent, CPartBase& part, const Qel::Shape::FormatScheme& scheme) {
        OOXMLElement* element = parent ? parent->SetChild(El::a_fmtScheme) : nullptr;
        if (element) Dml::DrawingFormatSchemeExport(scheme, element, part.mediaContext);
        return element ? 1 : 0;
    };
}
