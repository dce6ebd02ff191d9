// QEL_ASSERT(condition): an invariant of the program's own code, never a
// check of outside input (a bad file is an error to report, not a broken
// invariant). Where invariants are checked a false condition prints its
// file, line and text and aborts; elsewhere the condition is compiled but
// not evaluated. They are checked (QEL_CHECK_INVARIANTS) in every build
// without NDEBUG (Debug, so the sanitizer build) and in any build with
// AddressSanitizer; a build may also define QEL_CHECK_INVARIANTS itself.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void QelAssertFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

#if !defined(QEL_CHECK_INVARIANTS) && (!defined(NDEBUG) || defined(__SANITIZE_ADDRESS__))
#define QEL_CHECK_INVARIANTS 1
#endif

#if defined(QEL_CHECK_INVARIANTS)
#define QEL_ASSERT(condition) ((condition) ? void(0) : QelAssertFailed(#condition, __FILE__, __LINE__))
#else
#define QEL_ASSERT(condition) ((void)sizeof((condition) ? 1 : 0))
#endif
