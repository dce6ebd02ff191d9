#include "platform/gdiplus/startup.h"

#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/fontsetup.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace Qel::Gdiplus {

Status Startup()
{
    return Detail::InitFontSystem() ? Status::Ok : Status::Failed;
}

// Nothing to give back while objects may still exist; the caches go with
// ReleaseCaches.
void Shutdown() {}

void ReleaseCaches(bool libraries)
{
    Detail::ReleaseFaces();
    if (libraries) {
        cairo_debug_reset_static_data();
        FcFini();
    }
    Detail::ResetFontSystem();
}

} // namespace Qel::Gdiplus
