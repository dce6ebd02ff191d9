#include "app/startup/engines.h"

#include "animation/animationservices.h"
#include "animation/shapeanimationcatalog.h"
#include "document/animationrecords.h"
#include "document/docengine.h"
#include "editing/printservice.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drawingml/shape/graphicloader.h"
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/timing/timingservices.h"
#include "platform/base/missingservice.h"
#include "platform/gdiplus/startup.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "print/printservice.h"
#include "shape/editor/editorengine.h"
#include "shape/form/shapeengine.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "text/fonts/textengine.h"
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
    Qel::Shape::OOXml::ShutDownShapeEngine();
    if (releaseTextEngine) ShutDownTextEngine();
    // GTK keeps cairo surfaces (the icons of its dialogs) and fontconfig
    // caches (its fonts) to the end, and so does the UI text of the frame's
    // bars: their libraries' own data stays when either ran.
    Qel::Gdiplus::ReleaseCaches(!QelUiToolkitStarted() && !QelUiTextStarted());
}

} // namespace EngineStartup

int StartEngines(float unitsPerInch)
{
    {
        std::lock_guard<std::mutex> guard(EngineStartup::g_lock);
        if (!EngineStartup::g_started) {
            QelLoadProgramStringTable();
            Qel::Shape::OOXml::InitializeShapeEngine(unitsPerInch);
            RegisterPresentationElementReaders();
            RegisterPresentationElementWriters();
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
