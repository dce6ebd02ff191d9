/*
 * Keeps process-wide settings in memory and answers questions about the running process and its
 * user. Numbered options sit in an array of atomics and need no lock, while named options, text
 * options and the title share one mutex. Nothing here is written to disk, so values last only as
 * long as the process. The user name is looked up afresh on each call and converted to UTF-16 for
 * the caller's buffer.
 */
#include "platform/base/baselibrary.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace QelBaseLibrary {

std::array<std::atomic<DWORD>, 32> g_executeOptions{};

// 8.11.2.1232
constexpr DWORD kVersionMs = 8u << 16 | 11u;
// Packed as 2 << 16 | 1232 = 132304 (0x000204D0); the high word is the build, the low word the
// revision.
constexpr DWORD kVersionLs = 2u << 16 | 1232u;

// Asks the password database first and falls back to the USER variable; the result is empty when
// neither gives a name.
std::string LoginName()
{
    const long limit = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, hence the fixed size.
    std::string buffer(limit > 0 ? size_t(limit) : 16384u, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives result 0 with found left null, so both are checked. pw_name
    // points into buffer; the returned string copies it before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

} // namespace QelBaseLibrary

DWORD GetQelExecuteOption(int index)
{
    if (index < 0 || index >= int(QelBaseLibrary::g_executeOptions.size())) return 0;
    return QelBaseLibrary::g_executeOptions[size_t(index)].load();
}

void QelSetExecuteOption(int index, DWORD value)
{
    if (index < 0 || index >= int(QelBaseLibrary::g_executeOptions.size())) return;
    QelBaseLibrary::g_executeOptions[size_t(index)].store(value);
}

namespace QelBaseLibrary {
// Also guards g_textOptions and g_appTitle, declared further down.
std::mutex g_namedOptionLock;
std::map<std::u16string, DWORD> g_namedOptions;
} // namespace QelBaseLibrary

DWORD GetQelExecuteOptionStr(const WCHAR* name)
{
    if (!name) return 0;
    std::lock_guard<std::mutex> g(QelBaseLibrary::g_namedOptionLock);
    // find, unlike operator[], adds no entry for a name that was never set.
    auto it = QelBaseLibrary::g_namedOptions.find(name);
    return it == QelBaseLibrary::g_namedOptions.end() ? 0 : it->second;
}

void QelSetExecuteOptionStr(const WCHAR* name, DWORD value)
{
    if (!name) return;
    std::lock_guard<std::mutex> g(QelBaseLibrary::g_namedOptionLock);
    QelBaseLibrary::g_namedOptions[name] = value;
}

namespace QelBaseLibrary {
std::map<std::u16string, std::u16string> g_textOptions;
std::u16string g_appTitle;
} // namespace QelBaseLibrary

// Returns a copy made under the lock, so a later set cannot change the text the caller holds.
std::u16string GetQelExecuteOptionText(const WCHAR* name)
{
    if (!name) return {};
    std::lock_guard<std::mutex> g(QelBaseLibrary::g_namedOptionLock);
    auto it = QelBaseLibrary::g_textOptions.find(name);
    return it == QelBaseLibrary::g_textOptions.end() ? std::u16string() : it->second;
}

void QelSetExecuteOptionText(const WCHAR* name, const std::u16string& text)
{
    if (!name) return;
    std::lock_guard<std::mutex> g(QelBaseLibrary::g_namedOptionLock);
    if (text.empty())
        QelBaseLibrary::g_textOptions.erase(name);
    else
        QelBaseLibrary::g_textOptions[name] = text;
}

std::u16string GetQelAppTitle()
{
    std::lock_guard<std::mutex> g(QelBaseLibrary::g_namedOptionLock);
    return QelBaseLibrary::g_appTitle;
}

void QelSetAppTitle(const std::u16string& title)
{
    std::lock_guard<std::mutex> g(QelBaseLibrary::g_namedOptionLock);
    QelBaseLibrary::g_appTitle = title;
}

void QelGetBaseLibraryVersion(DWORD* mostSignificant, DWORD* leastSignificant)
{
    if (mostSignificant) *mostSignificant = QelBaseLibrary::kVersionMs;
    if (leastSignificant) *leastSignificant = QelBaseLibrary::kVersionLs;
}

BOOL QelGetUserName(WCHAR* buffer, DWORD* size)
{
    if (!size) {
        QelSetError(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    const std::u16string name = QelUtf8ToUtf16(QelBaseLibrary::LoginName());
    // Counts UTF-16 units with the terminator: "anna" needs 5, so 10 bytes are copied below.
    const DWORD needed = DWORD(name.size() + 1);
    // A null buffer serves as a size query: it fails, but leaves the needed count in size.
    if (!buffer || *size < needed) {
        *size = needed;
        QelSetError(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
    *size = needed;
    return TRUE;
}

HANDLE GetCurrentProcess()
{
    // The pseudo handle of the calling process, as on Windows.
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

BOOL SetProcessWorkingSetSize(HANDLE process, SIZE_T minimum, SIZE_T maximum)
{
    if (process != GetCurrentProcess()) return FALSE;
    // Other limits are accepted without any effect.
    if (minimum == SIZE_T(-1) && maximum == SIZE_T(-1)) malloc_trim(0);
    return TRUE;
}
