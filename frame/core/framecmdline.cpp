#include "frame/core/framecmdline.h"

#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/base/recovery.h"
#include "platform/base/usagedata.h"
#include "platform/ui/ui.h"

#include <cstdio>
#include <mutex>

namespace FrameCommandLineImpl {

std::mutex g_writerLock;
FrameCrashDumpWriter g_writer;

} // namespace FrameCommandLineImpl

int SafeModePrompt(int defaultAnswer)
{
    const DWORD mode = QelGetRecoveryMode();
    if (mode == QEL_RECOVERY_OFF) return defaultAnswer;
    if (mode == QEL_RECOVERY_KEEP) return kFrameExceptionContinueExecution;
    const WCHAR* label = QelGetRecoveryName();
    const std::string text =
        "[" + QelUtf16ToUtf8(label ? label : u"") +
        "] An unexpected error happened here; the program now runs in safe mode.\r\n \r\n"
        "You are advised to close the program and start it again.\r\n"
        "You can try to recover and go on, but recovering may fail or the program may not work as it "
        "should.\r\n \r\nTry to recover?\tRecover\tKeep recovering\tDo not recover";
    std::u16string message = QelUtf8ToUtf16(text);
    QelSetRecoveryMode(mode | QEL_RECOVERY_ARMED);
    switch (QelMessageBox(nullptr, message.c_str(), nullptr, MB_YESNOCANCEL)) {
    case IDYES:
        QelSetRecoveryMode(QEL_RECOVERY_ONCE);
        return kFrameExceptionContinueExecution;
    case IDNO:
        QelSetRecoveryMode(QEL_RECOVERY_KEEP);
        return kFrameExceptionContinueExecution;
    case IDCANCEL:
        return kFrameExceptionContinueSearch;
    default:
        return defaultAnswer;
    }
}

void SetFrameCrashDumpWriter(FrameCrashDumpWriter writer)
{
    std::lock_guard<std::mutex> g(FrameCommandLineImpl::g_writerLock);
    FrameCommandLineImpl::g_writer = std::move(writer);
}

int CrashExceptionFilter()
{
    int answer = kFrameExceptionContinueSearch;
    if (GetQelExecuteOption(7)) {
        if (GetQelExecuteOption(0)) QelUfbAppEnd(1);
        FrameCrashDumpWriter writer;
        {
            std::lock_guard<std::mutex> g(FrameCommandLineImpl::g_writerLock);
            writer = FrameCommandLineImpl::g_writer;
        }
        const std::u16string dump = writer ? writer() : std::u16string();
        if (!dump.empty() && GetQelExecuteOption(3)) answer = kFrameExceptionExecuteHandler;
    }
    return SafeModePrompt(answer);
}
