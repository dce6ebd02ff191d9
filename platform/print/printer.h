// Printers of the print system (CUPS): the list with each printer's driver,
// device, description, state and default settings, opening a printer, and the
// settings block (DEVMODEW) of a printer with its dialog.
//
// Tests put a print system of their own in place, so nothing depends on a
// running print server.
#pragma once

#include "platform/base/devmode.h"

#include <memory>
#include <string>
#include <vector>

constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
constexpr DWORD PRINTER_STATUS_OFFLINE = 0x00000080;
constexpr DWORD PRINTER_STATUS_PRINTING = 0x00000400;

struct QelPrinterEntry
{
    std::u16string name;    // queue name (with "/instance" for an instance)
    std::u16string driver;  // make and model
    std::u16string port;    // device URI
    std::u16string comment; // description
    DWORD status = 0;
    DEVMODEW settings{}; // the printer's default settings
};

class IQelPrintSystem
{
public:
    virtual ~IQelPrintSystem() = default;
    virtual std::vector<QelPrinterEntry> Printers() = 0;
    // Empty when no default printer is set.
    virtual std::u16string DefaultPrinter() = 0;
    // Hands the PDF file to the printer as one job with the settings (copies,
    // collation, two-sided printing, paper, colour); false when the job was
    // refused.
    virtual bool Submit(const std::u16string& printer, const std::string& pdfFile,
                        const std::u16string& title, const DEVMODEW& settings)
    {
        (void)printer, (void)pdfFile, (void)title, (void)settings;
        return false;
    }
    // The most copies the printer makes of a job; -1 when it does not say.
    virtual int MaxCopies(const std::u16string& printer)
    {
        (void)printer;
        return -1;
    }
};

// Puts a print system in place (null: CUPS again). The caller keeps it alive.
void QelSetPrintSystem(IQelPrintSystem* system);

// The local and connected printers in the print system's order, then the
// PDF file printer (printdc.h), which is always there.
std::vector<QelPrinterEntry> QelEnumPrinters();
// The entry of the printer of that exact name, false when there is none.
// The PDF file printer's comes without asking the print system, so that a
// job printed into a file never loads it.
bool QelFindPrinter(const std::u16string& name, QelPrinterEntry& entry);
// What a printer can do: DC_COPIES, the most copies it makes of a job (the
// print system's "copies-supported"); -1 when it is not known (the PDF file
// printer makes any number), as for any other capability.
constexpr WORD DC_COPIES = 18;
int DeviceCapabilitiesW(const WCHAR* device, const WCHAR* port, WORD capability, WCHAR* output,
                        const DEVMODEW* settings);
// Spools a PDF file to a printer of the print system (IQelPrintSystem::Submit).
bool QelSubmitPrintJob(const std::u16string& printer, const std::string& pdfFile, const std::u16string& title,
                       const DEVMODEW& settings);
std::u16string QelGetDefaultPrinterName();

void QelClosePrinter(HANDLE printer);
// Closes the open printer it is given (null is left alone).
struct QelPrinterClose
{
    void operator()(HANDLE printer) const { QelClosePrinter(printer); }
};
// An open printer, closed when its holder goes.
using QelPrinterHolder = std::unique_ptr<void, QelPrinterClose>;
// The printer of that exact name, open; empty when there is none.
QelPrinterHolder QelOpenPrinter(const WCHAR* name);

// Settings of an open printer. mode 0: the size of its settings block.
// DM_OUT_BUFFER: out gets the printer's defaults, with the fields that in
// marks (dmFields) taken from in when DM_IN_BUFFER is set; DM_IN_PROMPT then
// shows the printer's settings dialog on out and returns its answer (IDOK,
// IDCANCEL). Otherwise IDOK; a negative value on failure.
LONG QelDocumentProperties(HWND owner, HANDLE printer, DEVMODEW* out, const DEVMODEW* in, DWORD mode);

// The defaults of a settings block: the fields the program uses, filled with
// the print system's usual values.
void QelInitDevMode(DEVMODEW& settings, const std::u16string& deviceName);
