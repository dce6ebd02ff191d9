/*
 * Reads the monotonic clock in milliseconds; keeping the low 32 bits wraps it after about 49.7
 * days.
 */
#include "platform/base/tickcount.h"

#include <ctime>

DWORD GetTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ull +
                                  static_cast<unsigned long long>(now.tv_nsec) / 1000000ull;
    return static_cast<DWORD>(ms);
}
