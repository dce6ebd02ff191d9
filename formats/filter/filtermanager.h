// The filter manager: the one registry through which the program finds a
// file's format, imports a file or clipboard data into a document, exports a
// document, renders clipboard formats and lists the formats for the file
// dialogs. It knows the items only through their FilterInfo and their
// operations. On first use it initialises every item of the filter list and
// files the items into four ordered lists:
//   0 the file list        items neither clipboard-only nor kept out of it, by fileOrder
//   1 clipboard imports    items with a clipboard format, by clipboardOrder
//   2 the detection list   items neither clipboard-only nor kept out of it, by detectOrder
//   3 clipboard exports    list 1 with "RTF" and "XHTML" exchanged
// Ties are broken by the description, compared unit by unit.
//
// Imports and exports take an option text of ';'-separated "key:value"
// tokens (at most 259 units). The keys read here: "newdocument" (list only
// the built-in items), "clipboard" (a clipboard format: no password step, no
// error message), "mail" and "browser" (set-up flags), "code" (the set-up
// request); the manager adds "pw" for the password of a protected template.
#pragma once

#include "document/pages/document.h"
#include "formats/filter/filteritem.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"

#include <memory>
#include <vector>

class CZorFileSource;
class IZorMarker;

// Positions of GetFirst / GetNext: list << 24 | mask & 3 << 16 | index.
constexpr DWORD FILTER_ENUM_CLIPBOARD = 0x20;

struct IQelFilterManager
{
    [[nodiscard]] virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The items of the file list (or, with FILTER_ENUM_CLIPBOARD in the mask,
    // of the clipboard import list) that can import (mask 1) or export (2).
    virtual int GetCount(DWORD mask) = 0;
    // The position of the first such item; 0 when there is none.
    virtual DWORD GetFirst(DWORD mask) = 0;
    // The record of the item at the position; the position moves to the next
    // such item that is not hidden, or to 0. Null for a position that names
    // no item.
    virtual const FilterInfo* GetNext(DWORD* position) = 0;
    [[nodiscard]] virtual int DetectFormat(const WCHAR* path, WCHAR* name, int capacity) = 0;
    // Bits: 1 hides "BMP" and "WMF", 2 hides "TEXT" and "UNICODE" from
    // GetNext; 4 hides nothing whatever else is set.
    virtual void SetHiddenNames(DWORD bits) = 0;

protected:
    ~IQelFilterManager() = default;
};

template <class Marker>
class CQelFilterManager : public CQelNotCounted<IQelFilterManager>
{
public:
    using Item = CQelFilterItem<Marker>;

    CQelFilterManager();
    CQelFilterManager(const CQelFilterManager&) = delete;
    CQelFilterManager& operator=(const CQelFilterManager&) = delete;
    // Releases the items (ReleaseItems) and frees the lists.
    virtual ~CQelFilterManager();

    // The manager is owned, not counted: no interfaces, counts of 1.
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    int GetCount(DWORD mask) override;
    DWORD GetFirst(DWORD mask) override;
    const FilterInfo* GetNext(DWORD* position) override;
    [[nodiscard]] int DetectFormat(const WCHAR* path, WCHAR* name, int capacity) override;
    void SetHiddenNames(DWORD bits) override { m_hiddenNames = bits; }

    [[nodiscard]] int DetectFormat(const WCHAR* path, WCHAR* name) { return DetectFormatEx(path, name, 32); }
    // 1 and the name of the format of the file, or 0 (the name is then empty).
    // The path's file is opened once for every item that looks at it.
    [[nodiscard]] int DetectFormatEx(const WCHAR* path, WCHAR* name, int capacity);
    // The same for a file on the open road: the items read the source, which
    // the import that follows reads again without opening the file anew.
    [[nodiscard]] virtual int DetectFormatEx(CZorFileSource& source, WCHAR* name, int capacity);
    [[nodiscard]] int Import(Marker* marker, const WCHAR* path, const WCHAR* format, const WCHAR* options)
    {
        return ImportEx(marker, path, format, options, 260);
    }
    // The item's import result, or 0; a failed file import shows the open
    // error message unless another component already reported one. For a
    // caller that has only a path (clipboard files): the file is opened once.
    [[nodiscard]] int ImportEx(Marker* marker, const WCHAR* path, const WCHAR* format, const WCHAR* options,
                               int optionsLimit);
    // The same from the source the detection read: the preparation and the
    // item's import read the file already opened.
    [[nodiscard]] virtual int ImportEx(Marker* marker, CZorFileSource& source, const WCHAR* format,
                                       const WCHAR* options, int optionsLimit);
    // The item's export result, or 0. No message of its own.
    [[nodiscard]] virtual int Export(Marker* marker, const WCHAR* path, const WCHAR* format,
                                     const WCHAR* options);
    int GetDefaultExtension(const WCHAR* format, WCHAR* out)
    {
        return GetDefaultExtensionEx(format, out, 256);
    }
    // The default extension of the file-list item of that name, else ".TMP".
    virtual int GetDefaultExtensionEx(const WCHAR* format, WCHAR* out, int capacity);
    // An item for an external filter library (the manager keeps it in its
    // lists and owns it); null when the library cannot serve.
    virtual std::unique_ptr<Item> CreateLibraryItem(const WCHAR* libraryPath);
    int GetFilterFolder(WCHAR* out) { return GetFilterFolderEx(out, 260); }
    // The folder of the external filter libraries ("${Trelk}" without its
    // trailing separator).
    virtual int GetFilterFolderEx(WCHAR* out, int capacity);
    // The first clipboard import item with the export flag and the name
    // renders into the medium; 0 when there is none.
    [[nodiscard]] virtual int RenderClipboard(const WCHAR* format, STGMEDIUM* medium);
    // Whether that item exists and renders clipboard content.
    int CanRenderClipboard(const WCHAR* format);

    // The document password the next import hands to the item (the open
    // commands set it before an import and clear it afterwards).
    void SetDocumentPassword(const WCHAR* password) { m_password.Set(password); }

    // The four lists, for the callers that enumerate them (and the tests).
    const std::vector<Item*>& GetList(int index)
    {
        EnsureLoaded(false);
        return m_lists[index];
    }
    // The item of the last successful detection (process-wide).
    static Item*& LastDetectedFilter()
    {
        static Item* last = nullptr;
        return last;
    }

protected:
    // Loads the lists: partial lists only the built-in items, unsorted.
    void EnsureLoaded(bool partial);
    void AddToLists(Item* item);
    void LoadFilterLibraries();
    void SwapRtfAndXhtml();
    void ReleaseItems();
    bool IsHiddenName(const WCHAR* name) const;
    [[nodiscard]] int RunSetup(int flags, const WCHAR* path, const WCHAR* format, const WCHAR* options);
    // Whether the file is a template protected with a password.
    static bool IsProtectedTemplate(CZorFileSource& source);
    // Asks for the password of a protected template through command 34565;
    // false when the user gave none.
    bool AskTemplatePassword(Marker* marker, const WCHAR* path, CQelStringW& password);
    void ReportOpenError(const WCHAR* path);

    enum : DWORD
    {
        kReleased = 0x1,
        kBuiltInListed = 0x2,
        kLoaded = 0x4,
    };
    DWORD m_state = 0;
    std::vector<Item*> m_lists[4];
    // The items of the filter libraries this manager loaded: its own, not in
    // the process-wide list of built-in items that every manager walks.
    std::vector<std::unique_ptr<Item>> m_libraryItems;
    DWORD m_hiddenNames = 4;
    SecretText m_password;
};

class CZorFilterManager : public CQelFilterManager<IZorMarker>
{
public:
    // Links the built-in items into the filter list (their records stay
    // empty until the first load).
    CZorFilterManager();
    // Frees the items and the cached filter libraries.
    ~CZorFilterManager() override;
    // An item for one format of an external filter library.
    std::unique_ptr<Item> CreateLibraryItem(const WCHAR* libraryPath) override;
};
