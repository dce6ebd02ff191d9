/*
 * Creates, fills and tears down one MarkerEngine record that the process object registry keeps
 * under a string key. GetMarkerEngine caches the pointer, InitMarkerEngine adds the members that
 * are still null, and ShutdownMarkerEngine frees them and leaves an empty record that can be
 * filled again. The record's own memory goes later, in an exit handler that deletes it when
 * QelReleaseProcessObject returns 0.
 */
#include "editing/marker/markerengine.h"

#include "formats/catalog/designcatalog.h"
#include "formats/filter/clipboardmanager.h"
#include "formats/filter/filtermanager.h"
#include "foundation/print/printerinfo.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/processobject.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr const WCHAR* kMarkerEngineKey = u"Zor_Marker_Engine";

MarkerEngine* g_markerEngine = nullptr;

void ReleaseMarkerEngine()
{
    // The members went with the engine's shut-down; the record goes here.
    if (QelReleaseProcessObject(kMarkerEngineKey) == 0 && g_markerEngine) {
        QelDeleteProcessObject<MarkerEngine>(g_markerEngine);
        g_markerEngine = nullptr;
    }
}

} // namespace

MarkerEngine* GetMarkerEngine()
{
    if (!g_markerEngine) {
        g_markerEngine = static_cast<MarkerEngine*>(
            QelCreateProcessObject(kMarkerEngineKey, &QelNewProcessObject<MarkerEngine>));
        // The handler is registered only for a record that was made; after a failure the pointer
        // stays null and the next call tries again.
        if (g_markerEngine) std::atexit(&ReleaseMarkerEngine);
    }
    return g_markerEngine;
}

MarkerEngine::MarkerEngine() = default;
MarkerEngine::~MarkerEngine() = default;
MarkerEngine::MarkerEngine(MarkerEngine&&) noexcept = default;
MarkerEngine& MarkerEngine::operator=(MarkerEngine&&) noexcept = default;

void InitMarkerEngine(MarkerEngine* engine)
{
    if (!engine) return;
    if (!engine->printerCache)
        engine->printerCache = std::make_unique<std::unique_ptr<PrinterList>>(CreatePrinterList());
    if (!engine->filterManager) engine->filterManager = std::make_unique<CZorFilterManager>();
    if (!engine->clipboardManager) {
        // Registration takes the filter manager, so the step above must have made it first.
        ZorRegisterClipboardFormats(engine->filterManager.get());
        engine->clipboardManager = std::make_unique<CZorClipboardManager>();
    }
    if (!engine->designCatalogue) {
        const std::u16string folder = QelPathToAbsolute(std::u16string(u"${SharedData}"));
        const std::u16string path = folder + u"/RuzuTemplate/Design/category.ini";
        engine->designCatalogue = std::make_unique<DesignCatalogue>(CQelStringW(path.c_str()));
    }
    engine->initialised = 1;
}

void ShutdownMarkerEngine(MarkerEngine* engine)
{
    if (!engine) return;
    engine->designCatalogue.reset();
    engine->clipboardManager.reset();
    engine->filterManager.reset();
    if (engine->printerCache) {
        // The list is handed over to DeletePrinterList before the cell that held it is freed.
        DeletePrinterList(std::move(*engine->printerCache));
        engine->printerCache.reset();
    }
    *engine = MarkerEngine();
}
