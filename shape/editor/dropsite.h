// Drops of dragged objects between views of this program. A view that takes
// drops registers its drop site here for as long as it exists; a drag looks
// the site up by screen point. Only sites registered in this process are ever
// used: nothing a window answers is taken as an object.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

namespace Qel::Shape {

// What is dragged.
class DragPos
{
public:
    virtual ~DragPos() = default;
};

// Where a drop would land.
class DropPos
{
public:
    virtual ~DropPos() = default;
};

class DropSite
{
public:
    virtual ~DropSite() = default;
    virtual bool ContainsScreenPoint(POINT screen) const = 0;
    // The drop position at the screen point; null where nothing can be dropped.
    [[nodiscard]] virtual std::unique_ptr<DropPos> GetDropPos(POINT screen) = 0;
    virtual void Drop(const DragPos& drag, const DropPos& position, bool move) = 0;
};

// A site is registered once (again: nothing); the last registered site that
// contains a point is found first.
void RegisterDropSite(DropSite* site);
void UnregisterDropSite(DropSite* site);
DropSite* FindDropSite(POINT screen);

// Registers a site for the scope's lifetime.
class DropSiteRegistration
{
public:
    explicit DropSiteRegistration(DropSite* site) : m_site(site) { RegisterDropSite(site); }
    ~DropSiteRegistration() { UnregisterDropSite(m_site); }
    DropSiteRegistration(const DropSiteRegistration&) = delete;
    DropSiteRegistration& operator=(const DropSiteRegistration&) = delete;

private:
    DropSite* m_site;
};

} // namespace Qel::Shape
