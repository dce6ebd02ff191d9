/*
 * Keeps the process-wide list of drop sites and finds the one under a screen point. The list holds
 * plain pointers and owns none, so a site must be unregistered before it is destroyed.
 */
#include "shape/editor/dropsite.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Qel::Shape {

namespace DropSiteLocal {

struct Registry
{
    std::mutex lock;
    std::vector<DropSite*> sites;
};

Registry& Sites()
{
    static Registry registry;
    return registry;
}

} // namespace DropSiteLocal

void RegisterDropSite(DropSite* site)
{
    if (!site) return;
    DropSiteLocal::Registry& r = DropSiteLocal::Sites();
    const std::lock_guard<std::mutex> guard(r.lock);
    if (std::find(r.sites.begin(), r.sites.end(), site) == r.sites.end()) r.sites.push_back(site);
}

void UnregisterDropSite(DropSite* site)
{
    DropSiteLocal::Registry& r = DropSiteLocal::Sites();
    const std::lock_guard<std::mutex> guard(r.lock);
    // A null or unregistered site changes nothing.
    r.sites.erase(std::remove(r.sites.begin(), r.sites.end(), site), r.sites.end());
}

DropSite* FindDropSite(POINT screen)
{
    DropSiteLocal::Registry& r = DropSiteLocal::Sites();
    const std::lock_guard<std::mutex> guard(r.lock);
    // The lock is held during these calls, so ContainsScreenPoint must not register or unregister
    // a site.
    for (auto it = r.sites.rbegin(); it != r.sites.rend(); ++it)
        if ((*it)->ContainsScreenPoint(screen)) return *it;
    return nullptr;
}

} // namespace Qel::Shape
