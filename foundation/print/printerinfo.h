// Printer records: the settings (DEVMODEW) of each printer kept between print
// jobs, the printer's settings dialog, and the list of records by name.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/devmode.h"

#include <map>
#include <memory>
#include <string>

// A settings block of dmSize + dmDriverExtra bytes.
class DevModeBlock
{
public:
    // A zeroed block of that many bytes (at least a DEVMODEW); null when
    // memory runs out.
    [[nodiscard]] static std::unique_ptr<DevModeBlock> Make(size_t size);
    // A copy of the block the settings stand in; null for null.
    [[nodiscard]] static std::unique_ptr<DevModeBlock> Copy(const DEVMODEW* settings);
    DEVMODEW* Get() { return reinterpret_cast<DEVMODEW*>(m_bytes.get()); }
    const DEVMODEW* Get() const { return reinterpret_cast<const DEVMODEW*>(m_bytes.get()); }

private:
    std::unique_ptr<BYTE[]> m_bytes;
};
using DevModePtr = std::unique_ptr<DevModeBlock>;

// What the printing code caches per printer; emptied when the printer's
// settings are dropped.
struct PrinterCache
{
    std::map<std::u16string, std::u16string> texts;
    int value = 0;
    void* pointer = nullptr;
    void Clear();
};

class PrinterInfo
{
public:
    explicit PrinterInfo(const WCHAR* printerName);

    // Takes the driver, port, comment and status from the print system; drops
    // the cached settings when the printer is gone or its driver changed.
    void Refresh();
    // The settings for the next job: devMode, else a copy of savedDevMode,
    // else the printer's defaults (which also become savedDevMode). Null when
    // the printer cannot be opened or has no settings.
    DEVMODEW* GetDevMode();
    // savedDevMode = a copy of devMode.
    void SaveDevMode();
    SHORT GetCopies();
    bool IsCollated();
    // The printer's settings dialog: its answer (1 for OK), 2 when the
    // printer cannot be opened or has no settings, 0 when memory runs out or
    // the dialog fails.
    int RuzuProperties(HWND owner);
    // Both absent, or both present with equal spec and driver versions, size
    // and driver extra.
    bool DevModeMatches(const DEVMODEW* settings) const;

    std::unique_ptr<PrinterCache> cache = std::make_unique<PrinterCache>();
    CQelStringW name, driver, port, comment;
    DWORD status = 0;
    DevModePtr devMode, savedDevMode;
    DWORD keepSettings = 0; // set by the printing code: start the dialog from the defaults
    LONG settingsState = 0; // set by the printing code: -1 starts the dialog from devMode
    SHORT paperSource = 0;  // forced into the dialog (0 none, -1 not chosen)
    SHORT previousPaperSource = 0;

private:
    void dropSettings();
};

// The printing code's records by name (exact, case-sensitive).
struct PrinterList
{
    std::map<std::u16string, std::unique_ptr<PrinterInfo>> printers;
    PrinterInfo* current = nullptr;
    int flag1 = 1;
    int flag2 = 1;
};

[[nodiscard]] std::unique_ptr<PrinterList> CreatePrinterList();
void DeletePrinterList(std::unique_ptr<PrinterList> list);
// The record of the name (null: the default printer), refreshed, made and
// added when missing; null for an empty name or when memory runs out.
PrinterInfo* GetPrinterInfo(PrinterList& list, const WCHAR* name);
// Makes the record of the name current (also when that is null); false for a
// null name.
bool SelectPrinter(PrinterList& list, const WCHAR* name);
PrinterInfo* FindPrinter(PrinterList& list, const WCHAR* name);
// Frees every record's devMode (keeping savedDevMode).
void ReleasePrinterDevModes(PrinterList& list);

// False for an empty name, the program's text for "no printer" (string 101)
// or a printer that cannot be opened.
bool IsUsablePrinterName(const WCHAR* name);
// The default printer's name; empty when there is none.
void GetDefaultPrinterName(CQelStringW& out);
