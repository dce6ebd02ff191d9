// Filter items: every file format and every clipboard format the program
// reads or writes describes itself in a fixed 552-byte record, the
// FilterInfo, and offers a small set of operations (detect, import, export,
// per-format set-up, rendering to the clipboard). The filter manager knows
// items only through these two: it never names an item class.
//
// The items form one process-wide singly linked list, the filter list. An
// item is pushed at its head, so the list holds the items in the reverse
// order of their linking. Built-in items live for the whole process; items
// of external filter libraries are made at run time and owned by the filter
// manager that loaded them.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>
#include <cstdint>

struct STGMEDIUM;
class CZorFileSource;

// FilterInfo::flags.
constexpr uint32_t FILTER_IMPORT = 0x1;
constexpr uint32_t FILTER_EXPORT = 0x2;
constexpr uint32_t FILTER_DIRECT = 0x4;
constexpr uint32_t FILTER_DETECT_BY_EXTENSION = 0x8;
constexpr uint32_t FILTER_HAS_SETUP = 0x10;
constexpr uint32_t FILTER_CLIPBOARD_ONLY = 0x20;
constexpr uint32_t FILTER_NOT_IN_FILE_LIST = 0x100;
constexpr uint32_t FILTER_HIDE_ON_IMPORT = 0x200;
constexpr uint32_t FILTER_HIDE_ON_EXPORT = 0x400;
constexpr uint32_t FILTER_NOT_DETECTED = 0x800;

// Set-up flags of Setup: the operation, and what the options ask for.
constexpr int FILTER_SETUP_IMPORT = 1;
constexpr int FILTER_SETUP_EXPORT = 2;
constexpr int FILTER_SETUP_MAIL = 0x40;
constexpr int FILTER_SETUP_BROWSER = 0x80;

// The record external filter libraries fill too: little-endian, every text
// UTF-16 and NUL-terminated inside its array, zero behind the terminator.
struct FilterInfo
{
    int32_t size;                 // always 552
    uint32_t flags;               // FILTER_*
    WCHAR name[32];               // the format name, the key of the look-ups
    WCHAR description[128];       // shown in file-type lists; second sort key
    uint32_t clipboardFormat;     // 0: no clipboard format
    WCHAR intermediateFormat[32]; // a library's built-in conversion format
    WCHAR pattern[64];            // "*.PPTX"
    WCHAR defaultExtension[8];    // ".PPTX"
    uint32_t fileOrder;           // order key of the file list
    uint32_t clipboardOrder;      // order key of the two clipboard lists
    uint32_t detectOrder;         // order key of the detection list
};
static_assert(sizeof(FilterInfo) == 552);
static_assert(offsetof(FilterInfo, name) == 8 && offsetof(FilterInfo, description) == 72 &&
              offsetof(FilterInfo, clipboardFormat) == 328 &&
              offsetof(FilterInfo, intermediateFormat) == 332 && offsetof(FilterInfo, pattern) == 396 &&
              offsetof(FilterInfo, defaultExtension) == 524 && offsetof(FilterInfo, fileOrder) == 540 &&
              offsetof(FilterInfo, clipboardOrder) == 544 && offsetof(FilterInfo, detectOrder) == 548);

constexpr int32_t FILTER_INFO_SIZE = 552;

// Copies a text into one of the record's arrays: at most count - 1 units,
// then zeros to the end of the array. A null text leaves the array zero.
void SetFilterText(WCHAR* field, size_t count, const WCHAR* text);
template <size_t N>
void SetFilterText(WCHAR (&field)[N], const WCHAR* text)
{
    SetFilterText(field, N, text);
}

// The base of every item. Every operation has a default body; all answer an
// int, non-zero for success. The operations of a read take the file's source
// (ooxml/filesource.h): the detection opens the file once, and the
// preparation and the import read the same opened file.
template <class Marker>
class CQelFilterItem
{
public:
    CQelFilterItem() = default;
    CQelFilterItem(const CQelFilterItem&) = delete;
    CQelFilterItem& operator=(const CQelFilterItem&) = delete;
    virtual ~CQelFilterItem() = default;

    // Fills the FilterInfo (every field); run once by the manager's first load.
    virtual void Init() {}
    // Non-zero when the file is in this item's format. May set the base
    // library's error state to stop the detection.
    [[nodiscard]] virtual int Detect(CZorFileSource& /*source*/) { return 0; }
    // Reads the file (or the file holding clipboard data) into the marker's
    // document; options is a text in a buffer of the given capacity.
    [[nodiscard]] virtual int ImportEx(Marker* /*marker*/, CZorFileSource& /*source*/, WCHAR* /*options*/,
                                       int /*capacity*/)
    {
        return 0;
    }
    [[nodiscard]] virtual int Export(Marker* /*marker*/, const WCHAR* /*path*/, const WCHAR* /*options*/)
    {
        return 0;
    }
    // Per-format preparation (FILTER_SETUP_*).
    [[nodiscard]] virtual int Setup(int /*flags*/, const WCHAR* /*path*/) { return 0; }
    // Called by the manager right before ImportEx; 0 stops the import.
    [[nodiscard]] virtual int PrepareImport(Marker* /*marker*/, CZorFileSource& /*source*/,
                                            const WCHAR* /*password*/)
    {
        return 1;
    }

    FilterInfo info{};
    CQelFilterItem* next = nullptr;

    // The head of the filter list.
    static CQelFilterItem*& Head()
    {
        static CQelFilterItem* head = nullptr;
        return head;
    }
    // Pushes the item at the head of the filter list.
    void Link()
    {
        next = Head();
        Head() = this;
    }
};

class IZorMarker;

// The base of every built-in item: adds clipboard rendering.
class CZorFilterItem : public CQelFilterItem<IZorMarker>
{
public:
    // Renders the engine's current clipboard content in the item's
    // clipboard format into the medium.
    [[nodiscard]] virtual int RenderClipboard(STGMEDIUM* /*medium*/) { return 0; }
    // Whether the item renders clipboard content at all.
    virtual int CanRenderClipboard() { return 0; }
};

// The base of items served by an external filter library.
template <class Marker>
class CQelDllFilterItem : public CQelFilterItem<Marker>
{
public:
    // Copies the record out.
    [[nodiscard]] virtual int GetInfo(FilterInfo* out)
    {
        if (!out) return 0;
        *out = this->info;
        return 1;
    }
};
