/*
 * Holds one process-wide pointer each to the engine, the site and the program, and answers
 * requests for the main frame and the action manager through them. The pointers are not owned:
 * whoever registers an object must set null before it goes away.
 */
#include "app/settings/viewerservices.h"

#include <atomic>

namespace ZorViewerServicesImpl {

// Atomic access covers the pointers alone, not the lifetime of the objects behind them.
std::atomic<IZorViewerEngine*> g_engine{nullptr};
std::atomic<IZorViewerSite*> g_site{nullptr};
std::atomic<IZorViewerProgram*> g_program{nullptr};

} // namespace ZorViewerServicesImpl

IZorViewerEngine* GetViewerEngine()
{
    return ZorViewerServicesImpl::g_engine.load();
}

void SetViewerEngine(IZorViewerEngine* engine)
{
    ZorViewerServicesImpl::g_engine.store(engine);
}

IZorViewerSite* GetViewerSite()
{
    return ZorViewerServicesImpl::g_site.load();
}

void SetViewerSite(IZorViewerSite* site)
{
    ZorViewerServicesImpl::g_site.store(site);
}

IZorViewerProgram* GetViewerProgram()
{
    return ZorViewerServicesImpl::g_program.load();
}

void SetViewerProgram(IZorViewerProgram* program)
{
    ZorViewerServicesImpl::g_program.store(program);
}

CZorViewerFrame* GetMainFrame()
{
    // Read once into a local, so that the null test and the call use the same pointer.
    IZorViewerSite* site = GetViewerSite();
    return site ? site->GetMainFrameObject() : nullptr;
}

void ForgetMainFrame(CZorViewerFrame* frame)
{
    IZorViewerSite* site = GetViewerSite();
    // Cleared only if the site still holds this very frame; a newer frame that took its place
    // stays.
    if (site && site->GetMainFrameObject() == frame) site->SetMainFrame(nullptr);
}

IQelActionManager* GetAppActionManager()
{
    IZorViewerProgram* program = GetViewerProgram();
    return program ? program->GetAppActions() : nullptr;
}
