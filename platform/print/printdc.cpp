#include "platform/print/printdc.h"

#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/copyfile.h"
#include "platform/base/error.h"
#include "platform/base/leakcheck.h"
#include "platform/base/nodestructor.h"
#include "platform/base/tempfile.h"
#include "platform/print/printer.h"
#include "platform/win/dc.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultDpi = 300;
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 1200;

struct PaperMm
{
    SHORT paper;
    double width, height;
};
const PaperMm kPapers[] = {
    {DMPAPER_A4, 210.0, 297.0}, {DMPAPER_LETTER, 215.9, 279.4}, {DMPAPER_LEGAL, 215.9, 355.6},
    {DMPAPER_A3, 297.0, 420.0}, {DMPAPER_A5, 148.0, 210.0},
};

// One document being printed.
struct Document
{
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::string spoolPath; // the PDF as it is written
    int fd = -1;
    bool writeFailed = false;
    // What cairo wrote and the spool file has not yet: cairo writes a PDF in
    // many small pieces, and a write to the file for each would cost a
    // system call apiece.
    std::vector<unsigned char> pending;
    std::u16string output; // empty: spool to the printer
    std::u16string title;
    bool inPage = false;
};

struct PrintDc
{
    std::u16string printer;
    bool filePrinter = false;
    DEVMODEW settings{};
    int dpi = kDefaultDpi;
    double widthPt = 0.0, heightPt = 0.0;   // the page in PDF points
    cairo_surface_t* idleSurface = nullptr; // under the device context between documents
    cairo_t* idle = nullptr;
    ABORTPROC abort = nullptr;
    std::unique_ptr<Document> doc;
};

std::mutex g_lock;
std::map<HDC, std::unique_ptr<PrintDc>>& printDcs()
{
    static QelNoDestructor<std::map<HDC, std::unique_ptr<PrintDc>>> m;
    return *m;
}
int g_jobs = 0;

PrintDc* find(HDC dc)
{
    std::lock_guard<std::mutex> g(g_lock);
    auto it = printDcs().find(dc);
    return it == printDcs().end() ? nullptr : it->second.get();
}

// The page of the settings in millimetres: a known paper size, else the
// paper's own width and length when the settings carry them; landscape makes
// it wider than tall, portrait taller than wide.
void paperOf(const DEVMODEW& s, double& width, double& height)
{
    width = 210.0;
    height = 297.0;
    bool known = false;
    if (s.dmFields & DM_PAPERSIZE) {
        for (const PaperMm& p : kPapers)
            if (p.paper == s.dmPaperSize) {
                width = p.width;
                height = p.height;
                known = true;
            }
    }
    if (!known && (s.dmFields & DM_PAPERWIDTH) && (s.dmFields & DM_PAPERLENGTH) && s.dmPaperWidth > 0 &&
        s.dmPaperLength > 0) {
        width = s.dmPaperWidth / 10.0;
        height = s.dmPaperLength / 10.0;
    }
    const bool landscape = (s.dmFields & DM_ORIENTATION) && s.dmOrientation == DMORIENT_LANDSCAPE;
    if (landscape != (width > height)) std::swap(width, height);
}

int dpiOf(const DEVMODEW& s)
{
    const int dpi = s.dmYResolution > 0    ? s.dmYResolution
                    : s.dmPrintQuality > 0 ? s.dmPrintQuality
                                           : kDefaultDpi;
    return std::clamp(dpi, kMinDpi, kMaxDpi);
}

// Finishes the PDF surface: the pages' fonts are subset and written.
//
// The leak checker of the sanitizer build passes over what cairo allocates
// here. cairo 1.16 (Debian 12) loses an array of 768 bytes of its font
// subsetter for every CID-keyed CFF face (the CJK faces) a finished PDF
// embeds: a plain cairo program that shows CJK text on a PDF surface and
// finishes it loses the same, and nothing of this program holds a font, a
// scaled font or the surface by then (the leak is unreachable memory inside
// cairo). cairo's stack has no frame pointers, so a suppression by function
// name would not match; only this call is passed over, and the spool writer
// it calls back allocates nothing.
void finishPdfSurface(cairo_surface_t* surface)
{
#ifdef QEL_LEAK_CHECK
    __lsan_disable();
#endif
    cairo_surface_finish(surface);
#ifdef QEL_LEAK_CHECK
    __lsan_enable();
#endif
}

// The spool file is written in pieces of about this many bytes.
constexpr size_t kSpoolChunk = 256 * 1024;

// Writes what is pending to the spool file; false when that failed (then and
// ever after).
bool flushSpool(Document& doc)
{
    if (!doc.writeFailed && !doc.pending.empty() &&
        !QelWriteAll(doc.fd, doc.pending.data(), doc.pending.size()))
        doc.writeFailed = true;
    doc.pending.clear();
    return !doc.writeFailed;
}

cairo_status_t writeSpool(void* closure, const unsigned char* data, unsigned int length)
{
    auto* doc = static_cast<Document*>(closure);
    if (doc->writeFailed) return CAIRO_STATUS_WRITE_ERROR;
    try {
        if (doc->pending.size() + length > kSpoolChunk && !flushSpool(*doc)) return CAIRO_STATUS_WRITE_ERROR;
        if (length < kSpoolChunk) {
            doc->pending.insert(doc->pending.end(), data, data + length);
        } else if (!QelWriteAll(doc->fd, data, length)) {
            doc->writeFailed = true;
            return CAIRO_STATUS_WRITE_ERROR;
        }
    } catch (const std::bad_alloc&) {
        doc->writeFailed = true; // cairo is C: nothing may be thrown through it
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// Drops the document and puts the idle context back under the device context.
void closeDocument(HDC dc, PrintDc& p)
{
    if (!p.doc) return;
    Document& d = *p.doc;
    (void)QelSetDeviceContextCairo(dc, p.idle);
    if (d.cr) cairo_destroy(d.cr);
    if (d.surface) {
        finishPdfSurface(d.surface);
        cairo_surface_destroy(d.surface);
    }
    if (d.fd >= 0) close(d.fd);
    if (!d.spoolPath.empty()) unlink(d.spoolPath.c_str());
    p.doc.reset();
}

bool callAbort(HDC dc, PrintDc& p)
{
    return !p.abort || p.abort(dc, 0);
}

// Copies the finished spool file over the output in one step.
bool deliverToFile(const Document& d)
{
    if (lseek(d.fd, 0, SEEK_SET) != 0) return false;
    const std::string target = QelUtf16ToUtf8(d.output);
    const int fd = d.fd;
    return QelWriteFileAtomic(target, [fd](int out) { return QelCopyFileData(fd, out) == 0; }) == 0;
}

} // namespace

HDC CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* settings)
{
    if (!device || !*device) return nullptr;
    QelPrinterHolder printer = QelOpenPrinter(device);
    if (!printer) return nullptr;
    auto p = std::unique_ptr<PrintDc>(new (std::nothrow) PrintDc);
    if (!p) return nullptr;
    p->printer = device;
    p->filePrinter = p->printer == kQelPdfPrinterName;
    // The printer's defaults with what the caller's settings mark.
    const LONG answer = QelDocumentProperties(nullptr, printer.get(), &p->settings, settings,
                                              DM_OUT_BUFFER | (settings ? DM_IN_BUFFER : 0));
    printer.reset();
    if (answer < 0) return nullptr;
    if (settings && settings->dmYResolution > 0) p->settings.dmYResolution = settings->dmYResolution;
    if (settings && settings->dmPrintQuality > 0) p->settings.dmPrintQuality = settings->dmPrintQuality;

    double widthMm = 0.0, heightMm = 0.0;
    paperOf(p->settings, widthMm, heightMm);
    p->dpi = dpiOf(p->settings);
    p->widthPt = widthMm / 25.4 * 72.0;
    p->heightPt = heightMm / 25.4 * 72.0;
    const int width = int(std::lround(widthMm / 25.4 * p->dpi));
    const int height = int(std::lround(heightMm / 25.4 * p->dpi));

    p->idleSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    p->idle = cairo_create(p->idleSurface);
    if (cairo_status(p->idle) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(p->idle);
        cairo_surface_destroy(p->idleSurface);
        return nullptr;
    }
    HDC dc = QelCreateDeviceContext(p->idle, width, height, DT_RASPRINTER, p->dpi, p->dpi);
    if (!dc) {
        cairo_destroy(p->idle);
        cairo_surface_destroy(p->idleSurface);
        return nullptr;
    }
    try {
        std::lock_guard<std::mutex> g(g_lock);
        printDcs()[dc] = std::move(p);
    } catch (const std::bad_alloc&) {
        QelDeleteDeviceContext(dc);
        return nullptr;
    }
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    std::unique_ptr<PrintDc> p;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = printDcs().find(dc);
        if (it == printDcs().end()) return FALSE;
        p = std::move(it->second);
        printDcs().erase(it);
    }
    closeDocument(dc, *p);
    QelDeleteDeviceContext(dc);
    cairo_destroy(p->idle);
    cairo_surface_destroy(p->idleSurface);
    return TRUE;
}

int SetAbortProc(HDC dc, ABORTPROC proc)
{
    PrintDc* p = find(dc);
    if (!p) return SP_ERROR;
    p->abort = proc;
    return 1;
}

int StartDocW(HDC dc, const DOCINFOW* info)
{
    PrintDc* p = find(dc);
    if (!p || !info || p->doc) return SP_ERROR;
    auto doc = std::make_unique<Document>();
    if (info->lpszOutput && *info->lpszOutput) doc->output = info->lpszOutput;
    if (p->filePrinter && doc->output.empty()) return SP_ERROR; // the file printer needs a file
    if (info->lpszDocName) doc->title = info->lpszDocName;

    doc->spoolPath = QelCreateTempFile("print", "pdf", &doc->fd);
    if (doc->spoolPath.empty()) return SP_ERROR;
    Document* d = doc.get();
    p->doc = std::move(doc);
    d->surface = cairo_pdf_surface_create_for_stream(writeSpool, d, p->widthPt, p->heightPt);
    d->cr = cairo_create(d->surface);
    if (cairo_status(d->cr) != CAIRO_STATUS_SUCCESS) {
        closeDocument(dc, *p);
        return SP_ERROR;
    }
    if (!d->title.empty())
        cairo_pdf_surface_set_metadata(d->surface, CAIRO_PDF_METADATA_TITLE,
                                       QelUtf16ToUtf8(d->title).c_str());
    // Device pixels are the printer's dots; the PDF counts in points.
    cairo_scale(d->cr, 72.0 / p->dpi, 72.0 / p->dpi);
    if (!QelSetDeviceContextCairo(dc, d->cr)) {
        closeDocument(dc, *p);
        return SP_ERROR;
    }
    std::lock_guard<std::mutex> g(g_lock);
    return ++g_jobs;
}

int StartPage(HDC dc)
{
    PrintDc* p = find(dc);
    if (!p || !p->doc || p->doc->inPage) return SP_ERROR;
    if (!callAbort(dc, *p)) {
        closeDocument(dc, *p);
        return SP_APPABORT;
    }
    cairo_pdf_surface_set_size(p->doc->surface, p->widthPt, p->heightPt);
    p->doc->inPage = true;
    return 1;
}

int EndPage(HDC dc)
{
    PrintDc* p = find(dc);
    if (!p || !p->doc || !p->doc->inPage) return SP_ERROR;
    cairo_show_page(p->doc->cr);
    p->doc->inPage = false;
    if (cairo_status(p->doc->cr) != CAIRO_STATUS_SUCCESS) {
        closeDocument(dc, *p);
        return SP_ERROR;
    }
    if (!callAbort(dc, *p)) {
        closeDocument(dc, *p);
        return SP_APPABORT;
    }
    return 1;
}

int EndDoc(HDC dc)
{
    PrintDc* p = find(dc);
    if (!p || !p->doc) return SP_ERROR;
    Document& d = *p->doc;
    if (d.inPage) {
        cairo_show_page(d.cr);
        d.inPage = false;
    }
    finishPdfSurface(d.surface);
    bool ok = cairo_surface_status(d.surface) == CAIRO_STATUS_SUCCESS && flushSpool(d);
    if (ok) {
        if (!d.output.empty())
            ok = deliverToFile(d);
        else
            ok = QelSubmitPrintJob(p->printer, d.spoolPath, d.title, p->settings);
    }
    closeDocument(dc, *p);
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc)
{
    PrintDc* p = find(dc);
    if (!p || !p->doc) return SP_ERROR;
    closeDocument(dc, *p);
    return 1;
}

BOOL GdiComment(HDC dc, UINT size, const BYTE* data)
{
    PrintDc* p = find(dc);
    if (!p || !data) return FALSE;
    if (!p->doc || size < 8 || std::memcmp(data, "QELC", 4) != 0) return TRUE;
    std::u16string text;
    for (UINT i = 8; i + 1 < size; i += 2) {
        const char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text += c;
    }
    if (!text.empty())
        cairo_pdf_surface_set_metadata(p->doc->surface, CAIRO_PDF_METADATA_CREATOR,
                                       QelUtf16ToUtf8(text).c_str());
    return TRUE;
}

BOOL QelSetPrintDocumentProperties(HDC dc, const QelPrintDocumentProperties& properties)
{
    PrintDc* p = find(dc);
    if (!p || !p->doc) return FALSE;
    const struct
    {
        cairo_pdf_metadata_t key;
        const std::u16string& value;
    } fields[] = {{CAIRO_PDF_METADATA_TITLE, properties.title},
                  {CAIRO_PDF_METADATA_AUTHOR, properties.author},
                  {CAIRO_PDF_METADATA_SUBJECT, properties.subject},
                  {CAIRO_PDF_METADATA_KEYWORDS, properties.keywords}};
    for (const auto& field : fields)
        if (!field.value.empty())
            cairo_pdf_surface_set_metadata(p->doc->surface, field.key, QelUtf16ToUtf8(field.value).c_str());
    return TRUE;
}
