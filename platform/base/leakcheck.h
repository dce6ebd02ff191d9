// Whether the program runs under the sanitizers' leak check (an
// AddressSanitizer build of either compiler: GCC names it with
// __SANITIZE_ADDRESS__, clang with __has_feature). QEL_LEAK_CHECK is then
// defined and the leak check's interface is at hand.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QEL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_LEAK_CHECK 1
#endif
#endif
#ifdef QEL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif
