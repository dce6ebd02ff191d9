// Printer device contexts: a print job draws its pages with cairo into a PDF
// document. The PDF file printer, always present, writes that document to a
// file; a printer of the print system gets it spooled when the document ends.
// Pages keep text as text and vectors as vectors.
//
// The device context's pixels are the printer's dots: its resolution comes
// from the settings block (dmYResolution, else a positive dmPrintQuality,
// else 300 dpi) and its page from the paper size and orientation there (A4
// portrait by default). There is no unprintable margin.
#pragma once

#include "platform/base/devmode.h"

#include <string>

// The name of the PDF file printer. Queue names of the print system never
// hold a blank, so it cannot stand for one of them.
inline constexpr const WCHAR* kQelPdfPrinterName = u"PDF File";

struct DOCINFOW
{
    int cbSize;
    LPCWSTR lpszDocName;
    // A file to print into instead of the printer. The PDF file printer
    // writes only this file: a document that names none cannot start on it.
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};

// Called while a document is printed, before and after each page; FALSE
// aborts the document.
using ABORTPROC = BOOL (*)(HDC dc, int error);

constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;

// A device context for the printer named device (driver and port are not
// needed) with the settings (null: the printer's defaults); null when there
// is no such printer or memory runs out.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* settings);
// Ends a document still open (as AbortDoc) and frees the device context.
BOOL DeleteDC(HDC dc);

int SetAbortProc(HDC dc, ABORTPROC proc);
// Starts a document: a job number above 0, or SP_ERROR (no destination, the
// destination cannot be written, a document already started). The document
// name becomes the PDF's title.
int StartDocW(HDC dc, const DOCINFOW* info);
// StartPage and EndPage: above 0, SP_ERROR outside a document, SP_APPABORT
// when the abort procedure answered FALSE (the document is then aborted).
int StartPage(HDC dc);
int EndPage(HDC dc);
// Finishes the document and delivers it: the output file is replaced in one
// step, or the printer gets the job. SP_ERROR when it cannot be delivered
// (nothing is left behind).
int EndDoc(HDC dc);
// Drops the document: nothing is written or spooled.
int AbortDoc(HDC dc);
// The document properties of the PDF a document makes, written as they are
// into its metadata (empty values are left out; an empty title keeps the
// document name). FALSE outside a document.
struct QelPrintDocumentProperties
{
    std::u16string title;
    std::u16string author;
    std::u16string subject;
    std::u16string keywords;
};
[[nodiscard]] BOOL QelSetPrintDocumentProperties(HDC dc, const QelPrintDocumentProperties& properties);
// A comment record of the job. The program's identification record ("QELC",
// a 32-bit 16, then UTF-16 text) names the PDF's creator; PDF has no place
// for other records, which are accepted and dropped.
[[nodiscard]] BOOL GdiComment(HDC dc, UINT size, const BYTE* data);
