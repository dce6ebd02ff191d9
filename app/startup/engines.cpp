#include "app/startup/engines.h"

#include "animation/engine/animationservices.h"
#include "animation/engine/shapeanimationcatalog.h"
#include "document/model/docengine.h"
#include "document/pages/animationrecords.h"
#include "document/pages/slideimagesource.h"
#include "document/render/sliderender.h"
#include "document/shapes/pagetextcontext.h"
#include "editing/marker/printservice.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/graphicloader.h"
#include "formats/ooxml/drawingml/shape/ooxmlformsloader.h"
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "formats/ooxml/drawingml/shape/schemeloaders.h"
#include "formats/ooxml/drawingml/table/tablestylexml.h"
#include "formats/ooxml/drawingml/table/zortablexml.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/timing/timingservices.h"
#include "formats/xhtml/linkedpicturefetch.h"
#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/base/missingservice.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/startup.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "print/job/printservice.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/editorengine.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/contents.h"
#include "shape/form/shapeengine.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "text/edit/textengineservices.h"
#include "text/edit/textengineshutdown.h"
#include "text/model/celltextfactory.h"
#include "text/model/doctextconvert.h"
#include "text/model/textservices.h"

#include <mutex>

namespace EngineStartup {

// The engines start and stop on the program's main thread; the lock only
// keeps two starts from interleaving.
std::mutex g_lock;
bool g_started = false;

// The element readers and writers of presentation packages with the media
// services they register; taken away again in reverse.
void StopPackageElements()
{
    GetPartElementWriters() = PartElementWriters();
    SetHyperlinkMediaServices(nullptr);
    GetPartElementReaders() = PartElementReaders();
}

void Stop(bool releaseTextEngine)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_started) return;
    g_started = false;
    Stsa::UnregisterAnimationServices();
    UnregisterPrintService();
    StopPackageElements();
    StopShapeEngines();
    if (releaseTextEngine) ShutDownTextEngine();
    // GTK keeps cairo surfaces (the icons of its dialogs) and fontconfig
    // caches (its fonts) to the end, and so does the UI text of the frame's
    // bars: their libraries' own data stays when either ran.
    Qel::Gdiplus::ReleaseCaches(!QelUiToolkitStarted() && !QelUiTextStarted());
}

} // namespace EngineStartup

// The shape engines: what the documents' shapes, texts and tables need to be
// read, laid out, drawn and edited.
int StartShapeEngines(float unitsPerInch)
{
    using namespace Qel;
    using namespace Qel::Shape;
    using namespace Qel::Shape::OOXml;
    RegisterPresetCatalogLibrary();
    // Text bodies read from files become text objects through these, and
    // lay out and draw through the text engine's services.
    RegisterDocTextConversions();
    RegisterTextEngineServices();
    auto loader = Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>());
    const int result =
        ShapeEngine::Instance()->Initialize(loader, unitsPerInch, CQelStringW(), QelGetProgramInstance());
    StartTableEngines();
    // The document engine: its binary cache keeps the bytes of the objects
    // embedded in the files read (without it every embedded object is left
    // out as unreadable).
    DocEngine::Initialize(*DocEngineObject());
    // Its slide shapes' part: the page text context and the reader of text
    // hyperlink records.
    StartPageTextServices();
    // A notes page's slide image draws its slide through the renderer.
    RegisterSlideImageRenderer();
    // Pictures a deck links on the web, and those fills name by a web
    // address, are fetched when the user allows it.
    SetLinkedPictureFetcher(
        [](const std::string& url, std::string& bytes) { return FetchLinkedWebPicture(url, bytes); });
    Qel::Shape::ParameterSet::SetBrushPictureFetcher(
        [](const std::string& url, std::string& bytes) { return FetchLinkedWebPicture(url, bytes); });
    return result;
}

void StopShapeEngines()
{
    using namespace Qel;
    using namespace Qel::Shape;
    using namespace Qel::Shape::OOXml;
    SetLinkedPictureFetcher(nullptr);
    Qel::Shape::ParameterSet::SetBrushPictureFetcher(nullptr);
    SetSlideImageRenderer(nullptr);
    StopPageTextServices();
    DocEngine::Shutdown(*DocEngineObject());
    StopTableEngines();
    ShapeEngine::Instance()->Uninitialize();
    UnregisterTextEngineServices();
    UnregisterDocTextConversions();
}

void StartTableEngines()
{
    using namespace Qel;
    using namespace Qel::Shape;
    using namespace Qel::Shape::OOXml;
    // Cell texts are read and written through the document-side text records.
    RegisterDocTextConversions();
    // The editor's resources (handle pictures, pointers) come from the
    // program's data folder; the shape engine is already started by then.
    EditorEngine::Instance()->Initialize(
        ShapeEngine::Instance()->unitsPerInch, CQelStringW(u"${Common}"),
        Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>()));
    EditorEngine::Instance()->SetGalleryLoaders(
        {Memory::SharePtr<UI::FormatSchemeLoader>::Adopt(std::make_unique<OOXmlFormatSchemeLoader>()),
         Memory::SharePtr<UI::FontSchemesLoader>::Adopt(std::make_unique<OOXmlFontSchemesLoader>()),
         Memory::SharePtr<UI::ColorSchemesLoader>::Adopt(std::make_unique<OOXmlColorSchemesLoader>()),
         Memory::SharePtr<FormsLoader>::Adopt(std::make_unique<OOXmlFormsLoader>())});
    // The theme scheme galleries over the shared and the user's theme folders.
    CQelStringW sharedThemes, userThemes;
    GetDocThemeFolder(sharedThemes);
    GetUserDocThemeFolder(userThemes);
    ShapeUIEngine::Instance()->Initialize(CQelStringW(), nullptr, sharedThemes, userThemes);
    const std::u16string folder = QelUtf8ToUtf16(QelProgramDataFolder());
    auto styles =
        Memory::SharePtr<Table::TableStylesLoader>::Adopt(std::make_unique<OOXmlTableStylesLoader>());
    Table::TableEngine::Instance()->Init(styles, CQelStringW(folder.c_str()), QelGetProgramInstance(),
                                         CreateCellTextFactory());
    RegisterTableGraphicLoader();
}

void StopTableEngines()
{
    using namespace Qel;
    using namespace Qel::Shape;
    Table::TableEngine::Instance()->Term();
    ShapeUIEngine::Instance()->Release();
    EditorEngine::Instance()->SetGalleryLoaders({});
    EditorEngine::Instance()->Terminate();
}

int StartDeckEngines(float unitsPerInch)
{
    const int result = StartShapeEngines(unitsPerInch);
    RegisterPresentationElementReaders();
    RegisterPresentationElementWriters();
    return result;
}

int StartEngines(float unitsPerInch)
{
    {
        std::lock_guard<std::mutex> guard(EngineStartup::g_lock);
        if (!EngineStartup::g_started) {
            QelLoadProgramStringTable();
            StartDeckEngines(unitsPerInch);
            RegisterPrintService();
            Stsa::RegisterAnimationServices();
            EngineStartup::g_started = true;
        }
    }
    const std::vector<std::string> missing = MissingEngineServices();
    for (const std::string& name : missing)
        QelReportMissingService(name.c_str());
    return missing.empty() ? 1 : 0;
}

void StopEngines()
{
    EngineStartup::Stop(true);
}

void StopEnginesAtExit()
{
    EngineStartup::Stop(false);
}

bool EnginesStarted()
{
    std::lock_guard<std::mutex> guard(EngineStartup::g_lock);
    return EngineStartup::g_started;
}

std::vector<std::string> MissingEngineServices()
{
    std::vector<std::string> missing;
    const auto need = [&missing](bool registered, const char* name) {
        if (!registered) missing.emplace_back(name);
    };
    const Qel::Shape::ShapeEngine* shapes = Qel::Shape::ShapeEngine::Instance();
    need(DocTextConversionsRegistered(), "text conversions");
    need(GetTextEngineServices() != nullptr, "text engine services");
    need(shapes && shapes->initialised && shapes->catalog, "shape engine");
    need(Qel::Shape::EditorEngine::Instance()->IsInitialized(), "editor engine");
    need(Qel::Shape::Table::TableEngine::Instance()->IsInitialized(), "table engine");
    const Qel::Shape::OOXml::GraphicLoaderMap* loaders = Qel::Shape::OOXml::GraphicLoaderMap::Instance();
    need(loaders && !loaders->Find(CQelStringW(Qel::Shape::Table::kTableGraphicDataUri)).IsEmpty(),
         "table graphic loader");
    need(DocEngineObject() && DocEngineObject()->IsInitialized(), "document engine");
    need(GetPageTextContext() != nullptr, "page text services");
    need(GetSlideImageRenderer() != nullptr, "slide image renderer");
    for (const std::string& slot : UnregisteredElementReaders())
        missing.push_back("element reader " + slot);
    for (const std::string& slot : UnregisteredElementWriters())
        missing.push_back("element writer " + slot);
    need(GetHyperlinkMediaServices() != nullptr, "media services");
    need(GetZorPrintService() != nullptr, "print service");
    need(Stsa::GetAnimationIdQuery() != nullptr, "animation id query");
    need(GetTextAnimationPainterFactory() != nullptr, "text animation painter");
    need(GetTimingAnimationServices() != nullptr, "timing animation services");
    return missing;
}
