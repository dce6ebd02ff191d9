// Crash recovery: the label that names what the program is doing (shown by
// the crash prompt) and the recovery mode the prompt's answer leaves. The
// message loop and the action manager catch an exception at their edge only
// while the mode says so; any other exception stays fatal.
#pragma once

#include "platform/base/wintypes.h"

// Recovery modes: no prompt, prompt armed, recover once, keep recovering.
constexpr DWORD QEL_RECOVERY_OFF = 0;
constexpr DWORD QEL_RECOVERY_ARMED = 0x1000;
constexpr DWORD QEL_RECOVERY_ONCE = 0x3010;
constexpr DWORD QEL_RECOVERY_KEEP = 0x3020;

// The label is a pointer to a text that lives for the process (the callers
// pass literals); null when none was set.
const WCHAR* QelGetRecoveryName();
void QelSetRecoveryName(const WCHAR* name);
DWORD QelGetRecoveryMode();
void QelSetRecoveryMode(DWORD mode);

// The filter of a guarded section that an exception left: true when the
// section handles it itself (both bits 0x1000 and 0x2000 of the mode are
// set; recovering once re-arms the prompt for the next crash).
bool QelRecoveryHandlesException();

// Sets a label for the lifetime of the object and puts the previous one back
// however the scope is left.
class CQelRecoveryLabel
{
public:
    explicit CQelRecoveryLabel(const WCHAR* name) : m_previous(QelGetRecoveryName())
    {
        QelSetRecoveryName(name);
    }
    ~CQelRecoveryLabel() { QelSetRecoveryName(m_previous); }
    CQelRecoveryLabel(const CQelRecoveryLabel&) = delete;
    CQelRecoveryLabel& operator=(const CQelRecoveryLabel&) = delete;

private:
    const WCHAR* m_previous;
};
