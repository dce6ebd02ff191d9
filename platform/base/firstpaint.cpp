/*
 * Stamps the first painted slide, once per process.
 */
#include "platform/base/firstpaint.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void QelNoteSlidePainted()
{
    static std::atomic<bool> noted{false};
    // The exchange lets one of several racing threads through; setting the variable after that has
    // no effect.
    if (noted.exchange(true)) return;
    if (!std::getenv("QEL_FIRST_SLIDE_STAMP")) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000ll + now.tv_nsec;
    std::fprintf(stderr, "first-slide-painted %lld\n", ns);
    std::fflush(stderr);
}
