/*
 * Lists the printers of CUPS, reads their default settings into DEVMODEW blocks and submits
 * finished PDF files to them as jobs. Calls for the print system go through printSystem(), which
 * picks the system put in place by QelSetPrintSystem or else the built-in CUPS one; the free
 * functions deal with the PDF file printer themselves, before or beside that call. CupsPrintSystem
 * keeps no printer list: its methods fetch the destinations, copy what they need and free them
 * again. Opening a printer copies its entry into a record behind the handle, and
 * QelDocumentProperties merges a caller's settings into a copy of that record's defaults.
 */
#include "platform/print/printer.h"

#include "platform/base/convert.h"
#include "platform/base/dynsymbol.h"
#include "platform/print/printdc.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/ui.h"

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

constexpr WORD kDriverVersion = 0x0100;

// One paper under one of its names. The order of the rows matters: reading accepts each row's
// name, but Submit sends the first row that has the paper size, so A4 goes out as "a4" and not as
// "iso_a4_210x297mm".
struct Media
{
    const char* keyword;
    SHORT paper;
};
// The common media names of the print system and their paper sizes.
const Media kMedia[] = {
    {"a4", DMPAPER_A4},         {"iso_a4_210x297mm", DMPAPER_A4},
    {"letter", DMPAPER_LETTER}, {"na_letter_8.5x11in", DMPAPER_LETTER},
    {"legal", DMPAPER_LEGAL},   {"na_legal_8.5x14in", DMPAPER_LEGAL},
    {"a3", DMPAPER_A3},         {"iso_a3_297x420mm", DMPAPER_A3},
    {"a5", DMPAPER_A5},         {"iso_a5_148x210mm", DMPAPER_A5},
};

// Cuts src to size - 1 units and clears the rest, so the field ends in a zero: with a size of 32,
// a name of 40 units keeps its first 31. size must be at least 1, or size - 1 wraps around.
void copyName(WCHAR* dst, size_t size, const std::u16string& src)
{
    std::fill(dst, dst + size, 0);
    std::copy(src.begin(), src.begin() + long(std::min(src.size(), size - 1)), dst);
}

// A destination's option or instance may be missing, which CUPS reports as null; here that becomes
// an empty string.
std::u16string text(const char* s)
{
    return s ? QelUtf8ToUtf16(s) : std::u16string();
}

// The print system's library (CUPS) is loaded the first time the printers
// are asked for or a job is spooled, by its fixed system name: programs
// that only print into files (the PDF file printer) neither load it nor the
// network and security libraries it needs. Without it there are no printers
// but the PDF file printer.
struct CupsApi
{
    // The types are taken from the CUPS header by decltype, which does not evaluate its operand,
    // so the signatures match the header without the program linking to the library. The seven
    // pointers down to printFile are required: Cups() gives up when one is missing.
    decltype(&::cupsGetDests2) getDests = nullptr;
    decltype(&::cupsGetDest) getDest = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsGetOption) getOption = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsPrintFile2) printFile = nullptr;
    // What a printer supports (absent from an old library: no limits known).
    decltype(&::cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&::cupsFindDestSupported) findDestSupported = nullptr;
    decltype(&::cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&::ippGetRange) getRange = nullptr;
    decltype(&::ippGetInteger) getInteger = nullptr;
    decltype(&::ippGetValueTag) getValueTag = nullptr;
};

// The static is set once, even when several threads call at the same time. A failed load is
// remembered too: null is then the answer for the rest of the run, and every caller has to check
// for it.
const CupsApi* Cups()
{
    static const CupsApi* const api = []() -> const CupsApi* {
        // RTLD_NOW makes a library with unresolved functions fail here and not in the middle of a
        // print job; RTLD_LOCAL keeps its symbols from being used by libraries loaded later.
        void* module = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!module) return nullptr;
        // Static, because its address is returned and has to outlive this lambda.
        static CupsApi loaded;
        const bool complete = QelLoadSymbol(module, "cupsGetDests2", loaded.getDests) &&
                              QelLoadSymbol(module, "cupsGetDest", loaded.getDest) &&
                              QelLoadSymbol(module, "cupsFreeDests", loaded.freeDests) &&
                              QelLoadSymbol(module, "cupsGetOption", loaded.getOption) &&
                              QelLoadSymbol(module, "cupsAddOption", loaded.addOption) &&
                              QelLoadSymbol(module, "cupsFreeOptions", loaded.freeOptions) &&
                              QelLoadSymbol(module, "cupsPrintFile2", loaded.printFile);
        if (!complete) {
            ::dlclose(module);
            return nullptr;
        }
        // These six are usable only together, so copyDestInfo stands for the whole group: one
        // missing symbol sets it to null, and MaxCopies tests that single pointer before using the
        // others.
        if (!QelLoadSymbol(module, "cupsCopyDestInfo", loaded.copyDestInfo) ||
            !QelLoadSymbol(module, "cupsFindDestSupported", loaded.findDestSupported) ||
            !QelLoadSymbol(module, "cupsFreeDestInfo", loaded.freeDestInfo) ||
            !QelLoadSymbol(module, "ippGetRange", loaded.getRange) ||
            !QelLoadSymbol(module, "ippGetInteger", loaded.getInteger) ||
            !QelLoadSymbol(module, "ippGetValueTag", loaded.getValueTag))
            loaded.copyDestInfo = nullptr;
        // The library stays loaded for the rest of the run.
        return &loaded;
    }();
    return api;
}

class CupsPrintSystem final : public IQelPrintSystem
{
public:
    // Without CUPS the list is empty, which callers cannot tell from a system that has no
    // printers.
    std::vector<QelPrinterEntry> Printers() override
    {
        std::vector<QelPrinterEntry> out;
        const CupsApi* cups = Cups();
        if (!cups) return out;
        cups_dest_t* dests = nullptr;
        const int n = cups->getDests(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < n; ++i) {
            const cups_dest_t& d = dests[i];
            QelPrinterEntry e;
            e.name = text(d.name);
            // The instance becomes part of the name, as in "laser/draft". Submit and MaxCopies
            // split the name at the slash again, so the three must agree on this form.
            if (d.instance) e.name += u"/" + text(d.instance);
            // Looks a key up among this destination's options; the answer is null when the option
            // is not set, and it points into dests, so it must be copied before freeDests.
            auto option = [&](const char* key) { return cups->getOption(key, d.num_options, d.options); };
            e.driver = text(option("printer-make-and-model"));
            e.port = text(option("device-uri"));
            e.comment = text(option("printer-info"));
            const char* state = option("printer-state");
            // The state arrives as the text of an IPP number: "5" is a stopped printer, "4" one
            // that is processing a job. With another state, or none, the status stays 0.
            if (state && std::strcmp(state, "5") == 0) e.status = PRINTER_STATUS_PAUSED;
            if (state && std::strcmp(state, "4") == 0) e.status = PRINTER_STATUS_PRINTING;
            // Has to come before the options are read, since it clears the whole block. An option
            // that is missing or not recognised below leaves the default set here.
            QelInitDevMode(e.settings, e.name);
            // atoi gives 0 for text that is no number, which the clamp turns into 1; "1500"
            // becomes 999, and the result fits a SHORT.
            if (const char* copies = option("copies"))
                e.settings.dmCopies = SHORT(std::clamp(std::atoi(copies), 1, 999));
            // "4" is the IPP value for landscape; other orientations stay portrait.
            if (const char* o = option("orientation-requested"); o && std::strcmp(o, "4") == 0)
                e.settings.dmOrientation = DMORIENT_LANDSCAPE;
            // The form name takes the media name as CUPS gives it, even when kMedia has no row for
            // it and the paper size therefore keeps its default.
            if (const char* media = option("media")) {
                for (const Media& m : kMedia)
                    if (strcasecmp(media, m.keyword) == 0) e.settings.dmPaperSize = m.paper;
                copyName(e.settings.dmFormName, CCHFORMNAME, text(media));
            }
            if (const char* sides = option("sides")) {
                if (std::strcmp(sides, "two-sided-long-edge") == 0) e.settings.dmDuplex = DMDUP_VERTICAL;
                if (std::strcmp(sides, "two-sided-short-edge") == 0) e.settings.dmDuplex = DMDUP_HORIZONTAL;
            }
            if (const char* color = option("print-color-mode");
                color && std::strcmp(color, "monochrome") == 0)
                e.settings.dmColor = DMCOLOR_MONOCHROME;
            if (const char* slot = option("media-source"); slot && std::strcmp(slot, "manual") == 0)
                e.settings.dmDefaultSource = DMBIN_MANUAL;
            out.push_back(std::move(e));
        }
        cups->freeDests(n, dests);
        return out;
    }

    // Builds one option list from the saved options and the settings, then sends the file under
    // it. The order of the steps decides which value wins: cupsAddOption replaces an option of the
    // same name, so what is added later overrides what was there.
    bool Submit(const std::u16string& printer, const std::string& pdfFile, const std::u16string& title,
                const DEVMODEW& settings) override
    {
        // "queue/instance": the instance's saved options come first, the job's
        // own settings override them.
        const CupsApi* cups = Cups();
        if (!cups) return false;
        const std::string full = QelUtf16ToUtf8(printer);
        // "laser/draft" gives the queue "laser" and the instance "draft". Without a slash, find
        // returns npos, substr takes the whole name as the queue, and the empty instance is passed
        // on as null.
        const size_t slash = full.find('/');
        const std::string queue = full.substr(0, slash);
        const std::string instance = slash == std::string::npos ? std::string() : full.substr(slash + 1);
        // addOption allocates and grows this array and returns the new count, so both must start
        // empty and be carried from call to call.
        cups_option_t* options = nullptr;
        int count = 0;
        cups_dest_t* dests = nullptr;
        const int n = cups->getDests(CUPS_HTTP_DEFAULT, &dests);
        // When the destination is not found, no saved options are added and the job is still tried
        // with the settings alone; printFile then decides whether it is accepted.
        if (const cups_dest_t* d =
                cups->getDest(queue.c_str(), instance.empty() ? nullptr : instance.c_str(), n, dests))
            for (int i = 0; i < d->num_options; ++i)
                count = cups->addOption(d->options[i].name, d->options[i].value, count, &options);
        // The list can go now, because cupsAddOption made its own copies of the names and values.
        cups->freeDests(n, dests);
        // The same bounds as in Printers(): a block with 0 or negative copies prints one.
        const std::string copies = std::to_string(std::clamp<int>(settings.dmCopies, 1, 999));
        count = cups->addOption("copies", copies.c_str(), count, &options);
        count = cups->addOption("multiple-document-handling",
                                settings.dmCollate == DMCOLLATE_TRUE ? "separate-documents-collated-copies"
                                                                     : "separate-documents-uncollated-copies",
                                count, &options);
        // Sent for one-sided jobs too, so that a two-sided option saved with the instance does not
        // outlast the user's choice.
        count = cups->addOption("sides",
                                settings.dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                                : settings.dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                                        : "one-sided",
                                count, &options);
        count =
            cups->addOption("print-color-mode",
                            settings.dmColor == DMCOLOR_MONOCHROME ? "monochrome" : "color", count, &options);
        // A paper size without a row adds no media option, which leaves the instance's saved
        // media, or the queue's own default, in force.
        for (const Media& m : kMedia)
            if (m.paper == settings.dmPaperSize) {
                count = cups->addOption("media", m.keyword, count, &options);
                // Stops at the first name of the paper; going on would replace it with the longer
                // name further down the table.
                break;
            }
        // Other sources add nothing, so a saved media-source stays as it is.
        if (settings.dmDefaultSource == DMBIN_MANUAL)
            count = cups->addOption("media-source", "manual", count, &options);
        // printFile returns the job number, or 0 when the job was not accepted. The options are
        // needed up to this call and are freed on both outcomes.
        const int job = cups->printFile(CUPS_HTTP_DEFAULT, queue.c_str(), pdfFile.c_str(),
                                        QelUtf16ToUtf8(title).c_str(), count, options);
        cups->freeOptions(count, options);
        return job > 0;
    }

    // Asks the queue itself about its limits, which takes more than the destination list:
    // copyDestInfo fetches the printer's capabilities and findDestSupported picks the attribute
    // out of them.
    int MaxCopies(const std::u16string& printer) override
    {
        const CupsApi* cups = Cups();
        // No CUPS at all, or one without the capability functions: either way the limit is
        // unknown.
        if (!cups || !cups->copyDestInfo) return -1;
        const std::string full = QelUtf16ToUtf8(printer);
        const size_t slash = full.find('/');
        const std::string queue = full.substr(0, slash);
        const std::string instance = slash == std::string::npos ? std::string() : full.substr(slash + 1);
        cups_dest_t* dests = nullptr;
        const int n = cups->getDests(CUPS_HTTP_DEFAULT, &dests);
        int most = -1;
        if (cups_dest_t* d =
                cups->getDest(queue.c_str(), instance.empty() ? nullptr : instance.c_str(), n, dests))
            if (cups_dinfo_t* info = cups->copyDestInfo(CUPS_HTTP_DEFAULT, d)) {
                // "copies-supported": a range 1 to the most, or the most alone.
                if (ipp_attribute_t* copies =
                        cups->findDestSupported(CUPS_HTTP_DEFAULT, d, info, CUPS_COPIES)) {
                    // ippGetRange returns the lower bound and stores the upper one, so for a range
                    // of 1 to 999 the 999 is taken from the out parameter. A value of another type
                    // leaves the limit unknown.
                    if (cups->getValueTag(copies) == IPP_TAG_RANGE) {
                        int upper = 0;
                        cups->getRange(copies, 0, &upper);
                        most = upper;
                    } else if (cups->getValueTag(copies) == IPP_TAG_INTEGER) {
                        most = cups->getInteger(copies, 0);
                    }
                }
                // The attribute belongs to info, which is why its number was read out before this.
                cups->freeDestInfo(info);
            }
        cups->freeDests(n, dests);
        // A limit of 0 or below says nothing useful and is reported as unknown, so callers see
        // either -1 or a count of at least 1.
        return most > 0 ? most : -1;
    }

    // A null name asks CUPS for the default destination. The name is put together as in
    // Printers(), so QelFindPrinter can find the result by exact comparison.
    std::u16string DefaultPrinter() override
    {
        std::u16string name;
        const CupsApi* cups = Cups();
        if (!cups) return name;
        cups_dest_t* dests = nullptr;
        const int n = cups->getDests(CUPS_HTTP_DEFAULT, &dests);
        if (const cups_dest_t* d = cups->getDest(nullptr, nullptr, n, dests)) {
            name = text(d->name);
            if (d->instance) name += u"/" + text(d->instance);
        }
        cups->freeDests(n, dests);
        return name;
    }
};

// Null stands for the built-in CUPS system. Just the pointer is atomic: a call already under way
// goes on using the system it picked, which must therefore stay alive until the call returns.
std::atomic<IQelPrintSystem*> g_system{nullptr};

// Creating the CUPS object loads nothing; the library is opened when one of its methods first
// calls Cups().
IQelPrintSystem& printSystem()
{
    static CupsPrintSystem cups;
    IQelPrintSystem* s = g_system.load();
    return s ? *s : cups;
}

// An open printer: its name and the entry as it was when it was opened.
struct OpenPrinter
{
    QelPrinterEntry entry;
};

} // namespace

void QelSetPrintSystem(IQelPrintSystem* system)
{
    g_system.store(system);
}

namespace {

// Built anew on every call from fixed values, so a caller may change its copy. The status stays 0
// and the settings are the plain defaults.
QelPrinterEntry PdfPrinterEntry()
{
    QelPrinterEntry file;
    file.name = kQelPdfPrinterName;
    file.driver = u"PDF";
    file.port = u"file:";
    QelInitDevMode(file.settings, file.name);
    return file;
}

} // namespace

std::vector<QelPrinterEntry> QelEnumPrinters()
{
    std::vector<QelPrinterEntry> printers = printSystem().Printers();
    printers.push_back(PdfPrinterEntry());
    return printers;
}

// entry is written only when true is returned. An empty name is refused first, so the empty answer
// of QelGetDefaultPrinterName never matches a printer.
bool QelFindPrinter(const std::u16string& name, QelPrinterEntry& entry)
{
    if (name.empty()) return false;
    if (name == kQelPdfPrinterName) {
        entry = PdfPrinterEntry();
        return true;
    }
    for (QelPrinterEntry& e : printSystem().Printers())
        if (e.name == name) {
            // Moving out of the list is fine, since it is a temporary that ends with this loop.
            entry = std::move(e);
            return true;
        }
    return false;
}

bool QelSubmitPrintJob(const std::u16string& printer, const std::string& pdfFile, const std::u16string& title,
                       const DEVMODEW& settings)
{
    // The PDF file printer has no queue to spool to; its documents go to a file instead.
    if (printer.empty() || printer == kQelPdfPrinterName) return false;
    return printSystem().Submit(printer, pdfFile, title, settings);
}

// The port, output and settings arguments are not used: the one capability answered is a number
// that depends on the device name alone.
int DeviceCapabilitiesW(const WCHAR* device, const WCHAR*, WORD capability, WCHAR*, const DEVMODEW*)
{
    if (!device || !*device || capability != DC_COPIES) return -1;
    const std::u16string name(device);
    if (name == kQelPdfPrinterName) return -1;
    return printSystem().MaxCopies(name);
}

std::u16string QelGetDefaultPrinterName()
{
    return printSystem().DefaultPrinter();
}

QelPrinterHolder QelOpenPrinter(const WCHAR* name)
{
    if (!name || !*name) return nullptr;
    QelPrinterEntry entry;
    if (!QelFindPrinter(name, entry)) return nullptr;
    // The handle is the open printer's record, made here in its holder.
    return QelPrinterHolder(new OpenPrinter{std::move(entry)});
}

// The handle must come from QelOpenPrinter, since the cast relies on its real type, and may be
// closed once. A QelPrinterHolder does this by itself, so its handle must not be passed here as
// well.
void QelClosePrinter(HANDLE printer)
{
    delete static_cast<OpenPrinter*>(printer);
}

// Clears the block before filling it, so fields not named below, such as the user paper's length
// and width, are 0 and the names end in zeros.
void QelInitDevMode(DEVMODEW& s, const std::u16string& deviceName)
{
    std::memset(&s, 0, sizeof s);
    copyName(s.dmDeviceName, CCHDEVICENAME_DM, deviceName);
    s.dmSpecVersion = DM_SPECVERSION;
    s.dmDriverVersion = kDriverVersion;
    s.dmSize = sizeof(DEVMODEW);
    // No private driver data follows the block, so the size that QelDocumentProperties reports is
    // sizeof(DEVMODEW) alone.
    s.dmDriverExtra = 0;
    // Marks the fields that hold a value. Paper length and width are left out, as they have no
    // default here.
    s.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_COLOR | DM_DUPLEX |
                 DM_COLLATE | DM_FORMNAME;
    s.dmOrientation = DMORIENT_PORTRAIT;
    s.dmPaperSize = DMPAPER_A4;
    s.dmScale = 100;
    s.dmCopies = 1;
    s.dmDefaultSource = DMBIN_AUTO;
    s.dmColor = DMCOLOR_COLOR;
    s.dmDuplex = DMDUP_SIMPLEX;
    s.dmCollate = DMCOLLATE_TRUE;
}

// Works on a copy of the printer's defaults and writes out at the very end, so out stays untouched
// on failure or cancel, and in and out may be the same block.
LONG QelDocumentProperties(HWND owner, HANDLE printer, DEVMODEW* out, const DEVMODEW* in, DWORD mode)
{
    const auto* p = static_cast<const OpenPrinter*>(printer);
    if (!p) return -1;
    if (mode == 0) return LONG(p->entry.settings.dmSize + p->entry.settings.dmDriverExtra);
    if (!(mode & DM_OUT_BUFFER) || !out) return -1;
    DEVMODEW result = p->entry.settings;
    if ((mode & DM_IN_BUFFER) && in) {
        // A field counts only when its flag is set. If in marks just DM_COPIES with 3 copies but
        // also holds landscape, the result has 3 copies and the printer's own orientation.
        const DWORD f = in->dmFields;
        if (f & DM_ORIENTATION) result.dmOrientation = in->dmOrientation;
        if (f & DM_PAPERSIZE) result.dmPaperSize = in->dmPaperSize;
        if (f & DM_PAPERLENGTH) result.dmPaperLength = in->dmPaperLength;
        if (f & DM_PAPERWIDTH) result.dmPaperWidth = in->dmPaperWidth;
        if (f & DM_COPIES) result.dmCopies = in->dmCopies;
        if (f & DM_DEFAULTSOURCE) result.dmDefaultSource = in->dmDefaultSource;
        if (f & DM_COLOR) result.dmColor = in->dmColor;
        if (f & DM_DUPLEX) result.dmDuplex = in->dmDuplex;
        if (f & DM_COLLATE) result.dmCollate = in->dmCollate;
        if (f & DM_FORMNAME)
            std::copy(std::begin(in->dmFormName), std::end(in->dmFormName), result.dmFormName);
        // The result says which of the caller's fields it carries (a user
        // paper's width and length are not among the printer's defaults).
        result.dmFields |= f & (DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                                DM_DEFAULTSOURCE | DM_COLOR | DM_DUPLEX | DM_COLLATE | DM_FORMNAME);
    }
    int answer = IDOK;
    // The dialog starts from the merged settings and edits them in place; an answer other than
    // IDOK discards them together with the merge.
    if (mode & DM_IN_PROMPT) answer = QelShowPrinterSettingsDialog(owner, p->entry.name.c_str(), &result);
    if (answer == IDOK) *out = result;
    return answer;
}
