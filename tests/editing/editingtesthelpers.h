// A marker site for the editing tests: no site objects, no editor, and the
// views of a list walked in order. Tests derive from it for what they watch.
#pragma once

#include "editing/marker/marker.h"
#include "formats/marker/markersite.h"
#include "foundation/memory/shareptr.h"

#include <memory>
#include <vector>

namespace EditingTest {

// A marker released (not deleted) when the test is done with it.
using MarkerPtr = QelRefHolder<CZorMarker>;

template <class View>
class SiteBase : public IZorMarkerSite
{
public:
    void* GetSiteObjectA() override { return nullptr; }
    void* GetSiteObjectB() override { return nullptr; }
    void* GetSiteObjectC() override { return nullptr; }
    void GetSiteOrigin(ZorSiteOrigin&) override {}
    void GetSiteProperties(Qel::Memory::SharePtr<Qel::Property::PropertyBag>&) override {}
    void NotifySite() override {}
    IZorView* GetFirstView() override { return views.empty() ? nullptr : views[0].get(); }
    IZorView* GetNextView(IZorView* view) override
    {
        for (size_t i = 0; i + 1 < views.size(); ++i)
            if (views[i].get() == view) return views[i + 1].get();
        return nullptr;
    }
    int GetViewMode() override { return viewMode; }
    void SiteRequest(int, int, void*) override {}
    void StepBackward() override {}
    IZorShapeEditorInterface* GetEditorInterface() override { return nullptr; }

    int viewMode = 0;
    std::vector<std::unique_ptr<View>> views;
};

} // namespace EditingTest
