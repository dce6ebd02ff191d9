/*
 * Holds one process-wide print service pointer, not owned, in an atomic for lock-free-style
 * handover.
 */
#include "editing/marker/printservice.h"

#include <atomic>

namespace {
std::atomic<IZorPrintService*> g_service{nullptr};
}

void SetZorPrintService(IZorPrintService* service)
{
    g_service.store(service);
}

IZorPrintService* GetZorPrintService()
{
    return g_service.load();
}
