/*
 * Keeps one process-wide, non-owning pointer to the animation services; a later registration
 * replaces the earlier one, and null clears it.
 */
#include "formats/ooxml/timing/timingservices.h"

namespace TimingServicesImpl {

// UI thread only, like the import.
ITimingAnimationServices* g_timingAnimationServices = nullptr;

} // namespace TimingServicesImpl

void SetTimingAnimationServices(ITimingAnimationServices* services)
{
    TimingServicesImpl::g_timingAnimationServices = services;
}

ITimingAnimationServices* GetTimingAnimationServices()
{
    return TimingServicesImpl::g_timingAnimationServices;
}
