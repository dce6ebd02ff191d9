// Clipboard formats: the standard CF_ numbers and the formats that programs
// register by name. A registered format gets a number from 0xC000 on, the
// same number for every registration of the same name (names compared
// without regard to ASCII case, as the system does); the table lives for the
// process.
//
// STGMEDIUM is the record in which clipboard data is handed over: global
// memory, or a compound-file storage for the formats stored as one. The
// clipboard here carries data, never handles: CF_METAFILEPICT holds the
// bytes of a Windows metafile file (a placeable header giving its size),
// CF_ENHMETAFILE those of an enhanced metafile, CF_DIB a packed DIB.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/win/unknown.h"

#include <cstddef>
#include <string_view>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_TIFF = 6;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;

// The first number handed to a registered format.
constexpr UINT QEL_FIRST_REGISTERED_FORMAT = 0xC000;

// The number of a registered format; 0 for a null or empty name, or when the
// table is full (0xFFFF).
UINT RegisterClipboardFormatW(const WCHAR* name);
// Copies the name of a registered format (at most size - 1 units and a
// terminator); the number of units copied, 0 for a standard or unknown format.
int GetClipboardFormatNameW(UINT format, WCHAR* buffer, int size);

// Where the HTML document of "HTML Format" bytes starts: the StartHTML
// offset of their ASCII header (the text starts with "Version:", and the
// StartHTML line, ten digits, lies before the offset it gives). 0 when the
// header is missing or wrong or the offset lies past the end.
size_t CfHtmlDocumentStart(std::string_view text);

struct IStorage;
struct IStream;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;

struct STGMEDIUM
{
    DWORD tymed = TYMED_NULL;
    union
    {
        HGLOBAL hGlobal;
        IStream* pstm;
        IStorage* pstg;
    };
    IUnknown* pUnkForRelease = nullptr;

    STGMEDIUM() : hGlobal(nullptr) {}
};
