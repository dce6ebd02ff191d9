#include "platform/gdiplus/startup.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace Qel::Gdiplus {

Status Startup()
{
    return FcInit() ? Status::Ok : Status::Failed;
}

void Shutdown()
{
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace Qel::Gdiplus
