/*
 * Keeps one process-wide atomic pointer to the installed registry; storing replaces the former
 * pointer, and nothing here deletes either.
 */
#include "frame/controls/controlregistry.h"

#include <atomic>

namespace QelControlRegistryImpl {
std::atomic<IQelFrameControlRegistry*> g_registry{nullptr};
}

void QelSetFrameControlRegistry(IQelFrameControlRegistry* registry)
{
    QelControlRegistryImpl::g_registry.store(registry);
}

IQelFrameControlRegistry* QelGetFrameControlRegistry()
{
    return QelControlRegistryImpl::g_registry.load();
}
