// The clipboard formats the program names, registered once at start-up, and
// the clipboard manager: a history of up to 16 captured clipboard contents
// that can be listed (a display text or picture per entry), put back on the
// clipboard and removed, with listeners told of every change.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/win/oleclipboard.h"

#include <functional>
#include <memory>
#include <vector>

struct IQelFilterManager;

// Registers every clipboard format the program names (the native format,
// HTML, the picture formats, the Office drawing, object and package
// formats) and walks the filter manager's clipboard import list once, so
// that every filter item is initialised by the end of start-up.
void ZorRegisterClipboardFormats(IQelFilterManager* manager);

// Events of OnClipboardEntriesChanged.
enum ZorClipboardEntryEvent : int
{
    kZorClipEntriesCleared = 0,
    kZorClipEntryRemoved = 1,
    kZorClipEntryAdded = 2,
    kZorClipNothingKept = 4,
};

// Flags of an entry's slots (GetEntryInfo).
enum ZorClipboardSlotFlag : DWORD
{
    kZorSlotNative = 0x1,
    kZorSlotHtml = 0x4,
    kZorSlotUnicodeText = 0x8,
    kZorSlotText = 0x10,
    kZorSlotBitmap = 0x20,
    kZorSlotMetafile = 0x40,
    kZorSlotDrawing = 0x80,
};

class IZorClipboardListener
{
public:
    virtual void OnClipboardEntriesChanged(int index, int event) = 0;

protected:
    ~IZorClipboardListener() = default;
};

class IZorClipboardManager
{
public:
    // 0 for null, else 1.
    virtual int AddListener(IZorClipboardListener* listener) = 0;
    virtual void RemoveListener(IZorClipboardListener* listener) = 0;
    virtual int GetEntryCount() = 0;
    // The entry's text (cut to the capacity), picture handle and slot flags;
    // 0 for a null buffer, a capacity below 1 or an index out of range.
    virtual int GetEntryInfo(int index, WCHAR* text, int capacity, HANDLE* value, DWORD* flags) = 0;
    virtual int RemoveEntry(int index) = 0;
    virtual int RemoveAllEntries() = 0;
    // Takes what the clipboard holds as the newest entry; 1 when kept (or a
    // duplicate of the newest), 0 when nothing could be kept.
    virtual int CaptureClipboard() = 0;
    // Puts the entry back on the clipboard; 1 on success.
    virtual int RestoreEntry(int index) = 0;
    // The first OLE object format the clipboard offers, else 0.
    virtual UINT GetOleObjectFormat() = 0;
    // The formats of the entry's filled slots, in slot order.
    virtual void GetEntryFormats(std::vector<UINT>& out, int index) = 0;
    virtual int HasOleObjectFormat(const std::vector<UINT>& formats) = 0;
    virtual int GetEntryKind(int index) = 0;

protected:
    ~IZorClipboardManager() = default;
};

class CZorClipboardManager final : public IZorClipboardManager
{
public:
    // ownDataKind answers the kind of the program's own content while the
    // clipboard holds it (0 otherwise); it may be empty.
    explicit CZorClipboardManager(std::function<int()> ownDataKind = {});
    ~CZorClipboardManager();
    CZorClipboardManager(const CZorClipboardManager&) = delete;
    CZorClipboardManager& operator=(const CZorClipboardManager&) = delete;

    int AddListener(IZorClipboardListener* listener) override;
    void RemoveListener(IZorClipboardListener* listener) override;
    int GetEntryCount() override;
    int GetEntryInfo(int index, WCHAR* text, int capacity, HANDLE* value, DWORD* flags) override;
    int RemoveEntry(int index) override;
    int RemoveAllEntries() override;
    int CaptureClipboard() override;
    int RestoreEntry(int index) override;
    UINT GetOleObjectFormat() override;
    void GetEntryFormats(std::vector<UINT>& out, int index) override;
    int HasOleObjectFormat(const std::vector<UINT>& formats) override;
    int GetEntryKind(int index) override;
    void SetOwnDataKind(std::function<int()> ownDataKind) { m_ownDataKind = std::move(ownDataKind); }

    static constexpr int kSlotCount = 7;
    // The bitmap slot (5) keeps a bitmap handle, the metafile slot (6)
    // global memory holding a METAFILEPICT (whose metafile it owns), the
    // others global memory.
    static constexpr int kBitmapSlot = 5;
    static constexpr int kMetafileSlot = 6;
    struct Entry
    {
        HGLOBAL slots[kSlotCount] = {};
        UINT formats[kSlotCount] = {};
        HBITMAP bitmap = nullptr;
        DWORD slotFlags = 0;
        int kind = 0;
    };

private:
    void Notify(int index, int event);
    void DeleteEntryAt(int index);

    std::vector<UINT> m_oleFormats;
    UINT m_html;
    UINT m_native;
    UINT m_drawing;
    DWORD m_state = 0; // 0x4 while an entry is being put back
    int m_maxEntries = 16;
    int m_lastRestored = -1;
    std::vector<IZorClipboardListener*> m_listeners; // not owned
    std::vector<std::unique_ptr<Entry>> m_entries;   // newest first
    std::function<int()> m_ownDataKind;
};
