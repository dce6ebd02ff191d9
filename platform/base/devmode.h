// The printer settings block (DEVMODEW) with the Windows layout, and the
// values of its fields that the program uses.
#pragma once

#include "platform/base/wintypes.h"

// A name array of 32 two-byte units takes 64 bytes, terminator included, so a change here moves
// the fields behind it.
constexpr int CCHFORMNAME = 32;
constexpr int CCHDEVICENAME_DM = 32;

// The order and width of the fields fix their offsets: dmFields lies at byte 72, after 64 bytes of
// name and four WORDs.
struct DEVMODEW
{
    WCHAR dmDeviceName[CCHDEVICENAME_DM];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    // Bytes of driver data that follow the structure, not counted in dmSize; a copy of a whole
    // block needs dmSize plus this.
    WORD dmDriverExtra;
    // DM_* bits that tell which of the fields below hold a setting; a value without its bit counts
    // as not set.
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    // A4, 210 by 297 mm, is length 2970 and width 2100.
    SHORT dmPaperLength; // tenths of a millimetre
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
// Catches a changed size, but not two fields of equal width that trade places.
static_assert(sizeof(DEVMODEW) == 220);

constexpr WORD DM_SPECVERSION = 0x0401;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr SHORT DMPAPER_LETTER = 1;
constexpr SHORT DMPAPER_LEGAL = 5;
constexpr SHORT DMPAPER_A3 = 8;
constexpr SHORT DMPAPER_A4 = 9;
constexpr SHORT DMPAPER_A5 = 11;
constexpr SHORT DMPAPER_USER = 256;
constexpr SHORT DMBIN_UPPER = 1;
constexpr SHORT DMBIN_MANUAL = 4;
constexpr SHORT DMBIN_AUTO = 7;
constexpr SHORT DMCOLOR_MONOCHROME = 1;
constexpr SHORT DMCOLOR_COLOR = 2;
constexpr SHORT DMDUP_SIMPLEX = 1;
constexpr SHORT DMDUP_VERTICAL = 2;
constexpr SHORT DMDUP_HORIZONTAL = 3;
constexpr SHORT DMCOLLATE_FALSE = 0;
constexpr SHORT DMCOLLATE_TRUE = 1;

// DocumentProperties modes.
constexpr DWORD DM_OUT_BUFFER = 2;
// These modes share numbers with the dmFields bits (4 is also DM_PAPERLENGTH), so the two sets
// must not be mixed.
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;
