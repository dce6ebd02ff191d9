/*
 * Holds the crash label and the recovery mode in two independent atomics, so that threads can read
 * or set either without a lock.
 */
#include "platform/base/recovery.h"

#include <atomic>

namespace QelRecoveryState {
std::atomic<const WCHAR*> g_name{nullptr};
std::atomic<DWORD> g_mode{QEL_RECOVERY_OFF};
} // namespace QelRecoveryState

const WCHAR* QelGetRecoveryName()
{
    return QelRecoveryState::g_name.load();
}

void QelSetRecoveryName(const WCHAR* name)
{
    QelRecoveryState::g_name.store(name);
}

DWORD QelGetRecoveryMode()
{
    return QelRecoveryState::g_mode.load();
}

void QelSetRecoveryMode(DWORD mode)
{
    QelRecoveryState::g_mode.store(mode);
}

bool QelRecoveryHandlesException()
{
    const DWORD mode = QelGetRecoveryMode();
    // ARMED (0x1000) has one of the two bits and fails here; ONCE (0x3010) masks to 0x3000 and
    // passes.
    if ((mode & 0x3000) != 0x3000) return false;
    if (mode == QEL_RECOVERY_ONCE) QelSetRecoveryMode(QEL_RECOVERY_ARMED);
    return true;
}
