// The settings store: a key tree with named binary and 32-bit values, kept in
// files. HKEY_CURRENT_USER is the user's file under the XDG config folder
// ($XDG_CONFIG_HOME/pellimore-viewer/registry, else ~/.config/...), written
// by the program; HKEY_LOCAL_MACHINE holds the machine-wide defaults and
// policies from /etc/pellimore-viewer/registry and is read-only.
//
// Key and value names compare without regard to ASCII case. Every change is
// written at once by replacing the file atomically; changes made inside a
// CQelRegistryTransaction are written together when it commits, or not at
// all. Changes of another process are picked up when its file is newer, and
// a write merges this process's change into the file as it is on disk.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;

// Failures record HRESULT_FROM_WIN32 of the Win32 error in the base library's
// error state: ERROR_FILE_NOT_FOUND for a missing key or value,
// ERROR_MORE_DATA for a buffer too small, ERROR_ACCESS_DENIED for a change of
// the machine-wide settings, ERROR_INVALID_PARAMETER for bad names, and the
// error of the file system when the file cannot be written.
class CQelRegistry
{
public:
    // The option is kept for the callers' sake; it changes nothing here.
    explicit CQelRegistry(int option = 0);
    // Selects the key at once (SetRegistryKey).
    CQelRegistry(const WCHAR* keyName, HKEY root, int option = 0);
    ~CQelRegistry();
    CQelRegistry(const CQelRegistry&) = delete;
    CQelRegistry& operator=(const CQelRegistry&) = delete;

    // Selects the key that the other operations work on ('\'-separated path
    // below root). Nothing is created until a value is written.
    [[nodiscard]] BOOL SetRegistryKey(const WCHAR* keyName, HKEY root);

    // subKey (null for none) is a path below the selected key. Writing creates
    // the keys on the way.
    [[nodiscard]] BOOL WriteBinaryValue(const WCHAR* subKey, const WCHAR* name, const void* data, DWORD size);
    [[nodiscard]] BOOL WriteDwordValue(const WCHAR* subKey, const WCHAR* name, DWORD value);
    // A text value (REG_SZ, UTF-16 with its terminator).
    [[nodiscard]] BOOL WriteStringValue(const WCHAR* subKey, const WCHAR* name, const WCHAR* text);
    // size: the buffer's size in bytes, then the value's. A buffer too small
    // fails with ERROR_MORE_DATA and the size needed.
    [[nodiscard]] BOOL GetBinaryValue(const WCHAR* subKey, const WCHAR* name, void* buffer, DWORD* size);
    [[nodiscard]] BOOL GetDwordValue(const WCHAR* subKey, const WCHAR* name, DWORD* value);
    // A text value up to its first terminator. With a buffer of characters
    // units, a text that does not fit fails with ERROR_MORE_DATA. A value of
    // another type fails with ERROR_INVALID_PARAMETER.
    [[nodiscard]] BOOL GetStringValue(const WCHAR* subKey, const WCHAR* name, WCHAR* buffer,
                                      DWORD characters);
    [[nodiscard]] BOOL GetStringValue(const WCHAR* subKey, const WCHAR* name, std::u16string& text);
    // Deletes the value of that name; FALSE when there is none.
    BOOL DeleteValue(const WCHAR* subKey, const WCHAR* name);

    // Lists the value names of the selected key as they are at this call.
    // FALSE when the key does not exist.
    [[nodiscard]] BOOL InitEnumeration();
    // The next name with its terminator into size units; FALSE at the end
    // (ERROR_NO_MORE_ITEMS) or when it does not fit (ERROR_MORE_DATA).
    [[nodiscard]] BOOL GetNextValueName(WCHAR* name, DWORD size);
    void EndEnumeration();

    // The names of the selected key's sub-keys as spelt when made; FALSE
    // (and none) when the key does not exist.
    [[nodiscard]] BOOL GetSubKeyNames(std::vector<std::u16string>& names);

    // Deletes the key below the selected one with everything under it; FALSE
    // when there is no such key.
    BOOL DeleteSubKey(const WCHAR* subKey);

private:
    HKEY m_root = nullptr;
    std::u16string m_key;
    std::vector<std::u16string> m_names;
    size_t m_next = 0;
};

// Groups changes of HKEY_CURRENT_USER: from construction to Commit they stay
// in memory (this thread sees them, other threads wait), and Commit writes
// them in one atomic replacement of the file. Without Commit, or when the
// file cannot be written, every change made since construction is dropped.
// Transactions nest; only the outermost one writes, and a nested one left
// without Commit makes the outermost one fail.
class CQelRegistryTransaction
{
public:
    CQelRegistryTransaction();
    ~CQelRegistryTransaction();
    CQelRegistryTransaction(const CQelRegistryTransaction&) = delete;
    CQelRegistryTransaction& operator=(const CQelRegistryTransaction&) = delete;
    [[nodiscard]] BOOL Commit();

private:
    bool m_done = false;
};

// How a root's settings file read at its last use: missing files read as
// good; a damaged file had lines that could not be read (they were skipped,
// and the next change of that root writes the file without them); an
// unreadable one (too large, or refused by the file system) reads as empty
// and is never written over.
enum class QelSettingsFileState
{
    Good,
    Damaged,
    Unreadable,
};
QelSettingsFileState QelRegistryGetFileState(HKEY root);
// The settings file of the root (empty when the root has none).
std::string QelRegistryGetFilePath(HKEY root);

// The key path of a row of a program's table of registry paths; null for a
// row outside the table.
const WCHAR* QelGetRegPath(int row, const WCHAR* const* table, int rowCount);

// Chooses the files of the two roots (for tests and for the program's
// start-up); an empty machine path means there are no machine settings.
// Drops what was read before.
void QelRegistrySetFiles(const std::string& userFile, const std::string& machineFile);
