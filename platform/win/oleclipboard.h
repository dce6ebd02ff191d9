// The clipboard as the program's code sees it: data objects that offer
// formats and render them when asked (delayed rendering), global memory
// blocks for the plain formats, and the clipboard of the process, reached
// both as the OLE clipboard (OleSetClipboard ...) and through the simple
// functions (OpenClipboard, SetClipboardData ...).
//
// The clipboard itself is kept here, in the process. The desktop's clipboard
// is reached through a bridge that the interface layer installs when it has a
// display (platform/ui/systemclipboard.h): it offers what the process put on
// the clipboard to other programs and reports when another program takes
// the clipboard over.
#pragma once

#include <vector>

#include "platform/win/clipboard.h"

constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DATA_S_SAMEFORMATETC = static_cast<HRESULT>(0x00040130u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT CLIPBRD_E_CANT_OPEN = static_cast<HRESULT>(0x800401D0u);

struct DVTARGETDEVICE;

struct FORMATETC
{
    UINT cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_NULL;
};

// {00000103-0000-0000-C000-000000000046}
constexpr IID IID_IEnumFORMATETC = {
    0x00000103, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {0000010e-0000-0000-C000-000000000046}
constexpr IID IID_IDataObject = {
    0x0000010e, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IEnumFORMATETC : IUnknown
{
    [[nodiscard]] virtual HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) = 0;
    [[nodiscard]] virtual HRESULT Skip(ULONG count) = 0;
    [[nodiscard]] virtual HRESULT Reset() = 0;
    [[nodiscard]] virtual HRESULT Clone(IEnumFORMATETC** out) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

struct IAdviseSink;
struct IEnumSTATDATA;

struct IDataObject : IUnknown
{
    [[nodiscard]] virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    [[nodiscard]] virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    [[nodiscard]] virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    [[nodiscard]] virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    [[nodiscard]] virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    [[nodiscard]] virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
    [[nodiscard]] virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                          DWORD* connection) = 0;
    [[nodiscard]] virtual HRESULT DUnadvise(DWORD connection) = 0;
    [[nodiscard]] virtual HRESULT EnumDAdvise(IEnumSTATDATA** out) = 0;

protected:
    ~IDataObject() = default;
};

// Global memory blocks: a block of the size asked for (0 bytes allowed);
// Lock gives its bytes (null for a null block). Null when memory runs out.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
// Null on success.
HGLOBAL GlobalFree(HGLOBAL memory);

// Frees what a medium holds: its block, or a release of its stream or
// storage (or of the object it names for release instead).
void ReleaseStgMedium(STGMEDIUM* medium);

// The OLE clipboard. Set keeps a reference to the object (null empties the
// clipboard); Get hands out a reference to what the clipboard holds: the
// object put there by this process, or an object over what another program
// offers (it answers QueryGetData; its data is not read); Flush replaces the
// object by a copy of every format it renders into global memory, so that
// the content stays when the object goes; IsCurrent answers S_OK for the
// object on the clipboard.
[[nodiscard]] HRESULT OleSetClipboard(IDataObject* data);
[[nodiscard]] HRESULT OleGetClipboard(IDataObject** data);
[[nodiscard]] HRESULT OleFlushClipboard();
[[nodiscard]] HRESULT OleIsCurrentClipboard(IDataObject* data);

// The simple clipboard: open (by one window at a time), empty, set blocks
// of global memory by format (the clipboard takes them over), close. What
// is set replaces the OLE clipboard's content.
[[nodiscard]] BOOL OpenClipboard(HWND owner);
[[nodiscard]] BOOL EmptyClipboard();
[[nodiscard]] HANDLE SetClipboardData(UINT format, HANDLE memory);
// The block of the format while the clipboard is open (owned by the
// clipboard); null when it holds none in global memory.
HANDLE GetClipboardData(UINT format);
BOOL CloseClipboard();
[[nodiscard]] BOOL IsClipboardFormatAvailable(UINT format);

// The desktop's clipboard, as the interface layer offers it.
class IQelSystemClipboard
{
public:
    // The process now offers the object's formats (null: it offers none).
    virtual void Offer(IDataObject* data) = 0;
    // Whether another program offers the format.
    virtual bool ForeignHasFormat(UINT format) = 0;
    // The bytes another program offers in the format (text as UTF-16 with a
    // terminating zero); false when it offers none.
    virtual bool ForeignGetData(UINT format, std::vector<BYTE>& out)
    {
        (void)format;
        out.clear();
        return false;
    }
    // Hands what is offered to the desktop's clipboard keeper, so that it
    // stays when the program ends (nothing without a keeper).
    virtual void Store() {}

protected:
    ~IQelSystemClipboard() = default;
};
// What a data object that keeps files for what it rendered implements to
// learn that it is no longer on the clipboard: another object of the
// process or another program took the clipboard over.
class IQelClipboardOwner
{
public:
    virtual void ClipboardOwnershipEnded() = 0;

protected:
    ~IQelClipboardOwner() = default;
};

// Installs the bridge (null: none, the clipboard stays in the process).
void QelSetSystemClipboard(IQelSystemClipboard* bridge);
// The bridge tells that another program took the clipboard: the process's
// object is let go.
void QelSystemClipboardLost(IDataObject* offered);
