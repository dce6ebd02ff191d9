/*
 * Turns a clipboard drawing package into a document with one master, one layout and one slide that
 * receives the drawing. The free function opens the package, hands it to a counted importer and
 * returns the filled document. Within the importer the theme is loaded first because the master is
 * built from it, then the layout from the master and the page from the layout, before the drawing
 * part is read into that page.
 */
#include "formats/ooxml/drivers/clipboarddrawingimport.h"

#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/package/drawingpart.h"
#include "formats/ooxml/package/themeparts.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/sdobject.h"
#include "shape/style/theme.h"

COOXMLFilter_GVML_Import::COOXMLFilter_GVML_Import() = default;
COOXMLFilter_GVML_Import::~COOXMLFilter_GVML_Import() = default;

Qel::Memory::SharePtr<Qel::Shape::Theme>
COOXMLFilter_GVML_Import::LoadClipboardTheme(OOXML::CSDObject* drawingRoot)
{
    // The drawing relates its theme as a master relates its own.
    return ImportRelatedTheme(drawingRoot, m_themeParts, *this);
}

int COOXMLFilter_GVML_Import::LoadClipboardDrawingPart(OOXML::CSDObject* drawingRoot)
{
    CDrawingPart part(m_page.Get());
    // The result of the load is not passed on, so a drawing read only in part still leaves the
    // document with its slide.
    part.Load(drawingRoot, *this, GetDocument());
    return 1;
}

void COOXMLFilter_GVML_Import::ImportClipboardDrawing(CZorDocument* document)
{
    using Qel::Memory::SharePtr;
    if (!document) return;
    SetDocument(document);
    document->SetPresentation(std::make_unique<PresentationModel>());
    PresentationModel* presentation = document->GetPresentation();
    // A package of another kind gives a null root here rather than a bad cast.
    auto* package = dynamic_cast<OOXML::CClipBoardGVMLDoc*>(GetPackageDocument());
    OOXML::CSDObject* drawingRoot = package ? package->GetDrawingRoot() : nullptr;

    // A drawing that relates no theme gives a master without one.
    const SharePtr<Qel::Shape::Theme> theme = LoadClipboardTheme(drawingRoot);
    auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme));
    presentation->AddMaster(master);
    auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
    master->AddLayout(layout);
    // Kept in a member because LoadClipboardDrawingPart takes its target page from there; it has
    // to be set before that call.
    m_page = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get()));
    presentation->AddSlide(m_page);

    // Nothing asks whether to go on: what the drawing lost is only warned of.
    SetFinished();
    LoadClipboardDrawingPart(drawingRoot);
}

CZorDocumentPtr ImportClipboardDrawingPackage(const WCHAR* path)
{
    if (!path || !*path) return CZorDocumentPtr(nullptr, nullptr);
    auto package = std::make_unique<OOXML::CClipBoardGVMLDoc>();
    // Checked before a document is created, so a package that cannot be opened or has no drawing
    // yields an empty pointer, not an empty document.
    if (!package->Open(path) || !package->GetDrawingRoot()) return CZorDocumentPtr(nullptr, nullptr);
    CZorDocumentPtr document = CreateDocument();
    if (!document) return CZorDocumentPtr(nullptr, nullptr);
    const auto importer = QelMakeCounted<COOXMLFilter_GVML_Import>();
    // Ownership moves to the importer, so the drawing tree lives on while the import walks it.
    importer->AdoptPackageDocument(std::move(package));
    importer->ImportClipboardDrawing(document.get());
    return document;
}
