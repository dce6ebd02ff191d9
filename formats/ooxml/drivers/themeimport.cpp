/*
 * Fills a document with the presentation, masters, layouts and themes of a theme package, taken
 * from a file or from the built-in catalog. The entry functions create a COOXMLTheme_Import and
 * give it the package, and ImportInto does the common work. It sets the document's part loader,
 * then reads the presentation part, whose list of master ids drives the loading of the masters. A
 * failure at either stage makes the whole import report false.
 */
#include "formats/ooxml/drivers/themeimport.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/package/basiccatalog.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "ooxml/filesource.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "shape/style/theme.h"

using namespace OOXML;

COOXMLTheme_Import::COOXMLTheme_Import() = default;
COOXMLTheme_Import::~COOXMLTheme_Import() = default;

bool COOXMLTheme_Import::ImportThemeDocument(CZorDocument* document)
{
    return ImportInto(document, 1);
}

// Brings its own package from the catalog, so none has to be adopted beforehand. It differs from a
// file import in passing 0 instead of 1 to the part loader.
bool COOXMLTheme_Import::ImportDefaultThemeDocument(CZorDocument* document)
{
    if (!document) return false;
    std::unique_ptr<CThemeDoc> package = CZOR_BasicCatalogManager::CreateMasterDocument();
    if (!package) return false;
    AdoptPackageDocument(std::move(package));
    return ImportInto(document, 0);
}

bool COOXMLTheme_Import::ImportInto(CZorDocument* document, int passThrough)
{
    SetDocument(document);
    if (!document || !GetPackageDocument()) return false;
    // The loader is in place before the first part is read, and it is given this importer to work
    // with.
    document->SetPartLoader(std::make_unique<CPartDelayLoader>(this, passThrough));
    // The real result: a package without a presentation or without masters
    // gives the document nothing.
    const bool presentation = ImportThemePresentation();
    // The masters are read only after the presentation succeeded, because they need the
    // m_presentationPart it leaves behind.
    const bool masters = presentation && ImportThemeMasters();
    SetFinished();
    return presentation && masters && !IsStopped();
}

// Follows the officeDocument relationship from the theme's main part to the presentation part. A
// gap anywhere along that chain ends in a null root and false, with the document's presentation
// unchanged.
bool COOXMLTheme_Import::ImportThemePresentation()
{
    CSDObject* main = GetPackageDocument()->GetMainClass();
    COOXMLPart* mainPart = main ? main->GetPart() : nullptr;
    COOXMLPart* presentationPart =
        mainPart
            ? mainPart->GetPartByRelationType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_OFFICEDOCUMENT))
            : nullptr;
    CSDObject* root = presentationPart ? presentationPart->GetRootElement() : nullptr;
    if (!root) return false;
    auto part = std::make_shared<CPresentationPart>();
    const int result = part->Load(root, *this, GetDocument());
    m_presentationPart = part;
    // The presentation is handed over even when Load reported failure; the return value alone
    // tells the caller.
    GetDocument()->SetPresentation(part->TakePresentation());
    return result != 0;
}

bool COOXMLTheme_Import::ImportThemeMasters()
{
    // Starts false so that a presentation that lists no masters counts as a failure.
    bool result = false;
    for (const PresentationListEntry& entry : m_presentationPart->SlideMasterIds()) {
        COOXMLPart* packagePart = m_presentationPart->PartOfEntry(entry);
        CSDObject* element = packagePart ? packagePart->GetRootElement() : nullptr;
        CSlideMasterPart part;
        // The theme is resolved first because the master's Load takes it as an argument.
        // m_themeParts is a member, so it carries over from one master to the next.
        const Qel::Memory::SharePtr<Qel::Shape::Theme> theme =
            ImportRelatedTheme(element, m_themeParts, *this);
        result = part.Load(element, *this, GetDocument(), theme) != 0;
        // A master without layouts ends the import of masters.
        if (!result || part.layoutIds.empty() ||
            !ImportMasterLayouts(part, *this, nullptr, m_layoutParts, nullptr))
            return false;
    }
    return result;
}

bool ImportThemePackage(const WCHAR* path, CZorDocument* document)
{
    if (!path) return false;
    CZorFileSource source(path);
    return ImportThemePackage(source, document);
}

// The checks run from left to right and stop at the first failure: the source is opened before it
// is tested for changes, and the package reads it only after that. The document is untouched if
// one of them fails.
bool ImportThemePackage(CZorFileSource& source, CZorDocument* document)
{
    auto package = std::make_unique<CThemeDoc>();
    // A file written over since it was opened is not read.
    if (!document || !source.Open() || !source.IsUnchanged() || !package->Open(source)) return false;
    const auto importer = QelMakeCounted<COOXMLTheme_Import>();
    importer->AdoptPackageDocument(std::move(package));
    const bool result = importer->ImportThemeDocument(document);
    return result;
}

// Needs no file: the importer fetches the catalog's package itself.
bool ImportDefaultPresentation(CZorDocument* document)
{
    if (!document) return false;
    const auto importer = QelMakeCounted<COOXMLTheme_Import>();
    const bool result = importer->ImportDefaultThemeDocument(document);
    return result;
}
