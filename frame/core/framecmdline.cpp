/*
 * Turns the argument list into a mode, a few texts and flag bits, and decides how a crash ends.
 * The parser walks the arguments once and sorts plain ones by the mode reached so far, so their
 * order matters. On a crash the filter may record usage and write a dump, then passes a default
 * answer to the prompt, which may override it. The dump writer is shared state behind a mutex.
 */
#include "frame/core/framecmdline.h"

#include "platform/base/baselibrary.h"
#include "platform/base/recovery.h"
#include "platform/base/usagedata.h"
#include "platform/ui/ui.h"

#include <mutex>
#include <string>

namespace FrameCommandLineImpl {

// One table row. Flags become (flags & ~clear) | set, so from the default 2, Register gives 1, r
// gives 6 and n gives 0.
struct Switch
{
    const char16_t* text;
    int mode;
    DWORD clear;
    DWORD set;
};

// Compared in this order, case-sensitively.
constexpr Switch kSwitches[] = {
    {u"pt", 3, 0x2, 0},
    {u"p", 2, 0x2, 0},
    {u"n", 1, 0x3, 0},
    {u"r", 1, 0, 0x4},
    {u"Register", 5, 0x2, 0x1},
    {u"Regserver", 5, 0x2, 0x1},
    {u"Unregister", 6, 0x2, 0x1},
    {u"Unregserver", 6, 0x2, 0x1},
    {u"Embedding", 7, 0x2, 0x1},
    {u"Automation", 8, 0x2, 0x1},
    {u"pdf", 10, 0x2, 0x1},
};

// The text between the first double quote and a later one, when there is at
// least one character between them; the whole argument otherwise.
std::u16string Unquote(const std::u16string& arg)
{
    // Text outside the quotes is dropped: for x"ab" open is 1 and close is 4, so two characters
    // from index 2 are returned.
    const size_t open = arg.find(u'"');
    if (open == std::u16string::npos) return arg;
    const size_t close = arg.find(u'"', open + 1);
    if (close == std::u16string::npos || close == open + 1) return arg;
    return arg.substr(open + 1, close - open - 1);
}

// The safe-mode question after the crashed section's label, with the
// labels of its three buttons after tabs: recover once, keep recovering,
// do not recover.
constexpr const char16_t* kSafeModeText =
    u"영역에서 알 수 없는 오류가 발생하여 안전 모드로 전환합니다.\r\n \r\n"
    u"프로그램을 종료하고 다시 실행하기를 권장합니다.\r\n"
    u"오류를 복구를 할 경우 계속 진행할 수 있지만, 복구에 실패하거나 프로그램이 정상적으로 동작하지 않을 수 "
    u"있습니다.\r\n \r\n"
    u"오류 복구를 시도할까요?\t오류 복구(&R)\t계속 복구(&C)\t복구 안 함(&X)";
constexpr size_t kSafeModeMessageLimit = 259;

std::mutex g_writerLock;
FrameCrashDumpWriter g_writer;

} // namespace FrameCommandLineImpl

bool IsFrameCommandLineSwitch(const std::u16string& text)
{
    for (const FrameCommandLineImpl::Switch& s : FrameCommandLineImpl::kSwitches)
        if (text == s.text) return true;
    return false;
}

// Of info, just the mode is reset here; texts and flags build on what it already held, so pass a
// fresh record.
void ParseFrameCommandLine(const std::vector<QelArgument>& arguments, CQelFrameCommandLineInfo& info,
                           const FrameSwitchFilter& filter)
{
    using namespace FrameCommandLineImpl;
    info.mode = 1;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::u16string& arg = arguments[i].text;
        if (arguments[i].isSwitch && !arg.empty()) {
            const std::u16string text = arg.substr(1);
            if (filter && filter(text)) continue;
            bool known = false;
            for (const Switch& s : kSwitches) {
                if (text != s.text) continue;
                known = true;
                // An earlier automation request stays in force.
                if (!(s.mode == 7 && info.mode == 8)) info.mode = s.mode;
                info.flags = (info.flags & ~s.clear) | s.set;
                break;
            }
            // An unknown switch puts the mode back to 1, cancelling an earlier print or PDF
            // request, while the flags stay.
            if (!known) info.mode = 1;
            continue;
        }
        if (arg.empty()) continue;
        // Only the file loses its quotes. Later arguments count just in modes 3 and 10, so that
        // switch has to come before them.
        if (info.file.empty()) {
            info.file = Unquote(arg);
        } else if (info.mode == 3) {
            if (info.printer.empty())
                info.printer = arg;
            else if (info.driver.empty())
                info.driver = arg;
            else if (info.port.empty())
                info.port = arg;
        } else if (info.mode == 10 && info.output.empty()) {
            info.output = arg;
        }
    }
}

int SafeModePrompt(int defaultAnswer)
{
    using namespace FrameCommandLineImpl;
    const DWORD mode = QelGetRecoveryMode();
    if (mode == QEL_RECOVERY_OFF) return defaultAnswer;
    if (mode == QEL_RECOVERY_KEEP) return kFrameExceptionContinueExecution;
    // "[label] text", at most 259 units: a long label is cut so that the
    // question and its three buttons always stay whole.
    const WCHAR* label = QelGetRecoveryName();
    std::u16string name = label ? label : u"";
    // The 3 covers the brackets and the space. The subtraction is unsigned, so the question text
    // must not exceed 256 units, or room would wrap to a huge value.
    const size_t room = kSafeModeMessageLimit - 3 - std::char_traits<char16_t>::length(kSafeModeText);
    if (name.size() > room) name.resize(room);
    const std::u16string message = u"[" + name + u"] " + kSafeModeText;
    // Armed before the box opens. Yes and No replace this mode below; Cancel and any other result
    // leave it standing.
    QelSetRecoveryMode(mode | QEL_RECOVERY_ARMED);
    switch (QelMessageBox(nullptr, message.c_str(), nullptr, MB_YESNOCANCEL | MB_ICONHAND)) {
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
            // The writer is copied here and called after the lock is released, so a writer that
            // calls SetFrameCrashDumpWriter cannot deadlock.
            std::lock_guard<std::mutex> g(FrameCommandLineImpl::g_writerLock);
            writer = FrameCommandLineImpl::g_writer;
        }
        const std::u16string dump = writer ? writer() : std::u16string();
        // Needs both a named dump and option 3. It is still a default: Yes or No in the prompt
        // turns it into continue-execution.
        if (!dump.empty() && GetQelExecuteOption(3)) answer = kFrameExceptionExecuteHandler;
    }
    return SafeModePrompt(answer);
}
