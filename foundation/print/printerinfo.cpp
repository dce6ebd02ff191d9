/*
 * Keeps one record per printer name, holding two settings blocks: a working copy handed out for
 * editing and a saved baseline it is rebuilt from. Lookups go through the list, which refreshes an
 * existing record or builds a new one. A refresh compares the print system's settings with the
 * baseline and drops both blocks and the cache on a mismatch. The blocks are filled lazily, so the
 * first request for settings may open the printer.
 */
#include "foundation/print/printerinfo.h"

#include "platform/print/printer.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::u16string printerInfoText(const CQelStringW& s)
{
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

// An open printer, closed when it goes.
struct Printer
{
    explicit Printer(const CQelStringW& name) : holder(QelOpenPrinter(name.GetString())), handle(holder.get())
    {}
    // Must stay declared before handle, which is initialised from it.
    QelPrinterHolder holder;
    HANDLE handle;
};

} // namespace

std::unique_ptr<DevModeBlock> DevModeBlock::Make(size_t size)
{
    std::unique_ptr<DevModeBlock> block(new (std::nothrow) DevModeBlock);
    if (!block) return nullptr;
    // The minimum lets callers read every DEVMODEW field even when a driver reports a smaller
    // size; bytes beyond what is later copied in stay zero.
    const size_t n = std::max(size, sizeof(DEVMODEW));
    block->m_bytes.reset(new (std::nothrow) BYTE[n]);
    if (!block->m_bytes) return nullptr;
    std::memset(block->m_bytes.get(), 0, n);
    return block;
}

std::unique_ptr<DevModeBlock> DevModeBlock::Copy(const DEVMODEW* settings)
{
    if (!settings) return nullptr;
    // With dmSize 220 and dmDriverExtra 1000, 1220 bytes are copied, so both fields must be right
    // before the call.
    const size_t size = size_t(settings->dmSize) + settings->dmDriverExtra;
    auto block = Make(size);
    // The driver's own data follows the dmSize bytes of the block.
    if (block) std::memcpy(block->m_bytes.get(), settings, size);
    return block;
}

// Only nulls pointer; nothing behind it is freed here.
void PrinterCache::Clear()
{
    texts.clear();
    value = 0;
    pointer = nullptr;
}

PrinterInfo::PrinterInfo(const WCHAR* printerName)
{
    if (printerName) name = printerName;
    Refresh();
}

void PrinterInfo::dropSettings()
{
    cache->Clear();
    devMode.reset();
    savedDevMode.reset();
}

void PrinterInfo::Refresh()
{
    // Cleared before the lookup, so a printer that is not found ends with empty texts and status
    // 0.
    driver = CQelStringW();
    port = CQelStringW();
    comment = CQelStringW();
    status = 0;
    QelPrinterEntry e;
    if (QelFindPrinter(printerInfoText(name), e)) {
        driver = e.driver.c_str();
        port = e.port.c_str();
        comment = e.comment.c_str();
        status = e.status;
        // The address is never null, so a record without savedDevMode also mismatches and loses
        // its devMode and cache.
        if (!DevModeMatches(&e.settings)) dropSettings(); // the driver changed
        return;
    }
    dropSettings();
}

DEVMODEW* PrinterInfo::GetDevMode()
{
    if (devMode) return devMode->Get();
    if (savedDevMode) {
        devMode = DevModeBlock::Copy(savedDevMode->Get());
        return devMode ? devMode->Get() : nullptr;
    }
    Printer printer(name);
    if (!printer.handle) return nullptr;
    // Mode 0 with no buffers returns the bytes needed, including the driver's private data; the
    // second call fills a block of that size.
    const LONG size = QelDocumentProperties(nullptr, printer.handle, nullptr, nullptr, 0);
    if (size <= 0) return nullptr;
    DevModePtr defaults = DevModeBlock::Make(size_t(size));
    if (!defaults ||
        QelDocumentProperties(nullptr, printer.handle, defaults->Get(), nullptr, DM_OUT_BUFFER) < 0)
        return nullptr;
    // The baseline is kept apart from the working copy, so edits through the returned pointer
    // don't reach it until SaveDevMode.
    savedDevMode = std::move(defaults);
    devMode = DevModeBlock::Copy(savedDevMode->Get());
    return devMode ? devMode->Get() : nullptr;
}

void PrinterInfo::SaveDevMode()
{
    // Without a devMode this clears the baseline, and the next GetDevMode asks the driver again.
    savedDevMode = devMode ? DevModeBlock::Copy(devMode->Get()) : nullptr;
}

// May open the printer through GetDevMode on first use; 0 means no settings were available.
SHORT PrinterInfo::GetCopies()
{
    const DEVMODEW* s = GetDevMode();
    return s ? s->dmCopies : 0;
}

bool PrinterInfo::IsCollated()
{
    const DEVMODEW* s = GetDevMode();
    return s && s->dmCollate == 1;
}

int PrinterInfo::RuzuProperties(HWND owner)
{
    Printer printer(name);
    if (!printer.handle) return 2;
    const LONG size = QelDocumentProperties(owner, printer.handle, nullptr, nullptr, 0);
    if (size <= 0) return 2;
    DevModePtr block = DevModeBlock::Make(size_t(size));
    if (!block) return 0;
    constexpr DWORD kPrompt = DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER;
    // With keepSettings 0, a -1 in either field starts the dialog from devMode and keeps the whole
    // result. Any nonzero keepSettings takes the path below, which starts from the driver's
    // defaults and keeps just the paper source.
    if (keepSettings == 0 && (settingsState == -1 || paperSource == -1)) {
        const LONG answer = QelDocumentProperties(owner, printer.handle, block->Get(),
                                                  devMode ? devMode->Get() : nullptr, kPrompt);
        if (answer < 0) return 0;
        if (answer == IDOK) devMode = std::move(block);
        return int(answer);
    }
    if (QelDocumentProperties(owner, printer.handle, block->Get(), nullptr, DM_OUT_BUFFER) < 0) return 0;
    // Read before the override, so previousPaperSource gets the driver's default source, even when
    // the dialog is cancelled.
    const SHORT remembered = block->Get()->dmDefaultSource;
    if (paperSource != 0) {
        block->Get()->dmDefaultSource = paperSource;
        // The driver heeds dmDefaultSource only when its dmFields bit is set.
        block->Get()->dmFields |= DM_DEFAULTSOURCE;
    }
    const LONG answer = QelDocumentProperties(owner, printer.handle, block->Get(), block->Get(), kPrompt);
    previousPaperSource = remembered;
    if (answer < 0) return 0;
    if (answer != IDOK) return int(answer);
    paperSource = block->Get()->dmDefaultSource;
    return 1;
}

bool PrinterInfo::DevModeMatches(const DEVMODEW* settings) const
{
    if (!settings || !savedDevMode) return !settings && !savedDevMode;
    const DEVMODEW* saved = savedDevMode->Get();
    return settings->dmSpecVersion == saved->dmSpecVersion &&
           settings->dmDriverVersion == saved->dmDriverVersion && settings->dmSize == saved->dmSize &&
           settings->dmDriverExtra == saved->dmDriverExtra;
}

std::unique_ptr<PrinterList> CreatePrinterList()
{
    return std::unique_ptr<PrinterList>(new (std::nothrow) PrinterList);
}

void DeletePrinterList(std::unique_ptr<PrinterList> list)
{
    list.reset();
}

PrinterInfo* GetPrinterInfo(PrinterList& list, const WCHAR* name)
{
    CQelStringW resolved;
    if (!name) {
        GetDefaultPrinterName(resolved);
        // Points into resolved, which therefore has to outlive every use of name below.
        name = resolved.GetString();
    }
    if (!*name) return nullptr;
    const std::u16string key(name);
    auto it = list.printers.find(key);
    if (it != list.printers.end()) {
        // The refresh may free the settings blocks, so DEVMODEW pointers obtained earlier from
        // this record may no longer be used.
        it->second->Refresh();
        return it->second.get();
    }
    // The constructor already refreshes, so a new record needs no second call.
    std::unique_ptr<PrinterInfo> record(new (std::nothrow) PrinterInfo(name));
    if (!record) return nullptr;
    // Taken before the move; the map owns the record through a pointer, so its address stays the
    // same as other printers are added.
    PrinterInfo* raw = record.get();
    list.printers.emplace(key, std::move(record));
    return raw;
}

bool SelectPrinter(PrinterList& list, const WCHAR* name)
{
    if (!name) return false;
    // An empty name sets current to null and still returns true, while a null name leaves current
    // as it was.
    list.current = GetPrinterInfo(list, name);
    return true;
}

PrinterInfo* FindPrinter(PrinterList& list, const WCHAR* name)
{
    return name ? GetPrinterInfo(list, name) : nullptr;
}

// Invalidates pointers returned by GetDevMode and discards edits not stored with SaveDevMode.
void ReleasePrinterDevModes(PrinterList& list)
{
    for (auto& [key, record] : list.printers)
        record->devMode.reset();
}

bool IsUsablePrinterName(const WCHAR* name)
{
    if (!name || !*name) return false;
    WCHAR noPrinter[MAX_PATH];
    // When the string cannot be loaded, this test is skipped and opening the printer decides.
    if (LoadResourceString(QelGetProgramInstance(), 101, noPrinter, MAX_PATH) > 0 &&
        std::u16string(noPrinter) == name)
        return false;
    return QelOpenPrinter(name) != nullptr;
}

void GetDefaultPrinterName(CQelStringW& out)
{
    const std::u16string name = QelGetDefaultPrinterName();
    // "Laser,winspool,Ne01:" gives "Laser"; without a comma, find returns npos and the whole text
    // is kept.
    const std::u16string first = name.substr(0, name.find(u','));
    out = CQelStringW(first.data(), int(first.size()));
}
