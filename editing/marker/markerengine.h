// The marker engine: the one process-wide record ("Zor_Marker_Engine") of
// the services every document's marker shares, the filter manager, the
// design catalogue and the printer cache. The application engine fills it
// when it starts and empties it when it shuts down; the record itself stays
// until the process ends.
#pragma once

#include <memory>

class CZorFilterManager;
class DesignCatalogue;
struct PrinterList;
class CZorClipboardManager;

struct MarkerEngine
{
    // Out of line: the members' types are complete only there.
    MarkerEngine();
    ~MarkerEngine();
    MarkerEngine(MarkerEngine&&) noexcept;
    MarkerEngine& operator=(MarkerEngine&&) noexcept;

    int initialised = 0;
    // A cell holding the process's printer records.
    std::unique_ptr<std::unique_ptr<PrinterList>> printerCache;
    std::unique_ptr<CZorFilterManager> filterManager;
    // The history of captured clipboard contents.
    std::unique_ptr<CZorClipboardManager> clipboardManager;
    std::unique_ptr<DesignCatalogue> designCatalogue;
};

// The record, made on the first call (and released when the process ends).
MarkerEngine* GetMarkerEngine();
// Makes every member that is still missing: a second call keeps what exists.
void InitMarkerEngine(MarkerEngine* engine);
// Frees the members (the design catalogue, the filter manager, the printer
// cache) and clears the record.
void ShutdownMarkerEngine(MarkerEngine* engine);
