// Process-wide services that a lower layer asks for and a higher layer
// registers when the engines start (StartEngines, app/startup/engines.h,
// starts them all). A place that needs such a service and finds none
// registered reports it here instead of going on with nothing: the thread's
// error state becomes ERROR_SERVICE_DOES_NOT_EXIST, the service's name is
// kept as the thread's last missing service, and "no NAME registered" goes to
// standard error (once per name and process). The place then answers its own
// failure result.
#pragma once

#include "platform/base/wintypes.h"

#include <string>

constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;

// Reports the service by its name ("text engine services", "element reader
// slide" ...); always 0, the failure result most callers answer with.
int QelReportMissingService(const char* name);
// The name this thread reported last; empty when none since the last clear.
std::string QelLastMissingService();
void QelClearMissingService();
// The text a report gives: "no NAME registered".
std::string QelMissingServiceText(const std::string& name);
