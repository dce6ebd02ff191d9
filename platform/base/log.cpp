/*
 * Prints one warning line to standard error and flushes it at once.
 */
#include "platform/base/log.h"

#include <cstdio>

void QelLogWarning(const std::string& text)
{
    std::fprintf(stderr, "pellimore-viewer: warning: %s\n", text.c_str());
    std::fflush(stderr);
}
