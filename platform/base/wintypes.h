// Windows-shaped scalar types, result codes and small records used in the
// signatures of the program's interfaces. Sizes and values match Windows
// (LLP64), except that wide text is UTF-16 in char16_t.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BOOLEAN = uint8_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using INT = int32_t;
using UINT = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using UCHAR = uint8_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = size_t;
using FLOAT = float;
using HRESULT = int32_t;
using COLORREF = DWORD;
using LCID = DWORD;
using LANGID = WORD;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;

// Handles are opaque pointers, distinct per kind so they do not mix silently.
#define QEL_DECLARE_HANDLE(name)                                                                             \
    struct name##__;                                                                                         \
    using name = name##__*
using HANDLE = void*;
// Each kind becomes a pointer to its own struct that is never defined, so passing an HFONT where
// an HBITMAP is wanted does not compile. HANDLE is a plain void pointer and takes any of them.
QEL_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
QEL_DECLARE_HANDLE(HWND);
QEL_DECLARE_HANDLE(HDC);
QEL_DECLARE_HANDLE(HFONT);
QEL_DECLARE_HANDLE(HBITMAP);
QEL_DECLARE_HANDLE(HMENU);
QEL_DECLARE_HANDLE(HICON);
QEL_DECLARE_HANDLE(HCURSOR);
QEL_DECLARE_HANDLE(HKEY);
QEL_DECLARE_HANDLE(HENHMETAFILE);
QEL_DECLARE_HANDLE(HMETAFILE);
QEL_DECLARE_HANDLE(HRSRC);
using HGLOBAL = HANDLE;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

// Counts characters including the closing zero, as in Windows, which leaves 259 for the path
// itself.
constexpr UINT MAX_PATH = 260;
constexpr UINT LF_FACESIZE = 32;

// Result codes.
constexpr HRESULT S_OK = 0;
// Not negative, so SUCCEEDED accepts it; code that must tell it from S_OK has to compare the
// value.
constexpr HRESULT S_FALSE = 1;
// The failure codes have the top bit set and do not fit a positive int32_t, hence the unsigned
// literal and the cast. The result is negative, which is what FAILED tests.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// The low 16 bits of this code and the next two are Win32 codes: 5, 14 and 87. HRESULT_FROM_WIN32
// of ERROR_ACCESS_DENIED, ERROR_OUTOFMEMORY or ERROR_INVALID_PARAMETER therefore equals them,
// while ERROR_NOT_ENOUGH_MEMORY (8) gives a different value.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// A Win32 error code as an HRESULT (facility WIN32).
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code)
{
    // Zero stays S_OK, and a value with the top bit set is taken as an HRESULT already and passes
    // unchanged. Others keep their low 16 bits: 2 becomes 0x80070002 and 1117 becomes 0x8007045D.
    return static_cast<HRESULT>(code) <= 0 ? static_cast<HRESULT>(code)
                                           : static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}

// Win32 error codes the platform layer reports.
constexpr DWORD ERROR_SUCCESS = 0;
// These are positive numbers, so one returned directly as an HRESULT would count as success;
// convert it with HRESULT_FROM_WIN32 first.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_IO_DEVICE = 1117;

// Colours: 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    // Red takes the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. Each part is widened before
    // its shift.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    // For 0x00563412 the shift leaves 0x5634 and the mask 0x34.
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

constexpr WORD LOWORD(DWORD_PTR v)
{
    // The argument is as wide as a pointer; bits above the low 32 are ignored here and in HIWORD.
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD_PTR v)
{
    // The result is unsigned: a packed -1 reads as 65535 until it is cast to SHORT.
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr DWORD MAKELONG(WORD lo, WORD hi)
{
    // The reverse of LOWORD and HIWORD: MAKELONG(1, 2) is 0x00020001. Without the cast, a high
    // word of 0x8000 or more would be shifted as a signed int.
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}

struct POINT
{
    LONG x;
    LONG y;
};
struct SIZE
{
    LONG cx;
    LONG cy;
};
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// Compares field by field, because memcmp cannot be used in a constant expression.
constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
constexpr bool IsEqualIID(REFIID a, REFIID b)
{
    return IsEqualGUID(a, b);
}
// IID and CLSID are aliases of GUID, so this operator serves them too.
constexpr bool operator==(REFGUID a, REFGUID b)
{
    return IsEqualGUID(a, b);
}

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Months count from 1 and weekdays from 0 for Sunday, as GetLocalTime fills them.
struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Two 32-bit halves need only 4-byte alignment, so build the 64-bit value by shifting and joining
// them, not by casting the pointer.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct LOGFONTW
{
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Room for 31 UTF-16 units and the closing zero.
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;

// Stops the build when a type or record changes size; code that relies on the Windows layouts
// needs these to hold.
static_assert(sizeof(BOOL) == 4 && sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2);
static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8);
static_assert(sizeof(GUID) == 16 && sizeof(SYSTEMTIME) == 16 && sizeof(FILETIME) == 8);
// Five LONG (20), eight BYTE (8) and 32 WCHAR (64) make 92, with no padding.
static_assert(sizeof(LOGFONTW) == 92);
