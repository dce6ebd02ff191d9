// Toolbar image sets: a command id maps to an index in a bitmap strip, and
// the set hands out the strip's bitmap and image size for a size kind and
// state. The application keeps one set per skin number in the image-set
// registry; the built-in set reads its strips from files beside the program
// ("${App}/Buttons/Default/"). Also the built-in toolbar-set descriptor.
#pragma once

#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <string>

struct QelImageRecord
{
    HBITMAP bitmap = nullptr;
    int index = 0;
    int width = 0;
    int height = 0;
};

// Size flags: the low two bits are the size kind (1 large, 2 small, 0 and 3
// default); for buttons, state bit 0x100 picks the inactive strip.
constexpr DWORD kImageStateInactive = 0x100;

class IQelTBImageSet
{
public:
    virtual ~IQelTBImageSet() = default;
    virtual bool GetButtonImage(UINT command, DWORD state, void* ignored, QelImageRecord& record,
                                DWORD sizeFlags) = 0;
    virtual int FindButtonImageIndex(UINT command, DWORD sizeFlags) = 0;
    virtual bool GetPaneImage(UINT command, bool secondRow, void* ignored, QelImageRecord& record,
                              DWORD sizeFlags) = 0;
    virtual int FindPaneImageIndex(UINT command, DWORD sizeFlags) = 0;
};

// A bitmap file and its bitmap, loaded on first use.
struct QelBitmapSlot
{
    std::u16string path;
    HBITMAP bitmap = nullptr;
};

class CQelStdImageSet : public IQelTBImageSet
{
public:
    CQelStdImageSet();
    bool GetButtonImage(UINT command, DWORD state, void* ignored, QelImageRecord& record,
                        DWORD sizeFlags) override;
    int FindButtonImageIndex(UINT command, DWORD sizeFlags) override;
    bool GetPaneImage(UINT command, bool secondRow, void* ignored, QelImageRecord& record,
                      DWORD sizeFlags) override;
    int FindPaneImageIndex(UINT command, DWORD sizeFlags) override;
    SIZE GetImageSize(int sizeKind) const;
    size_t GetPaneKeyCount() const { return m_paneKeyCount; }

protected:
    virtual QelBitmapSlot* GetButtonBitmapSlot(DWORD state, DWORD sizeFlags) = 0;
    virtual QelBitmapSlot* GetPaneBitmapSlot(DWORD sizeFlags) = 0;

private:
    std::map<UINT, int> m_buttons;
    std::map<UINT, int> m_panes;
    SIZE m_sizes[3]{};
    size_t m_paneKeyCount = 0;
};

class CQelDefaultImageSet : public CQelStdImageSet
{
public:
    CQelDefaultImageSet();
    ~CQelDefaultImageSet() override;

protected:
    QelBitmapSlot* GetButtonBitmapSlot(DWORD state, DWORD sizeFlags) override;
    QelBitmapSlot* GetPaneBitmapSlot(DWORD sizeFlags) override;

private:
    // Default, default inactive, large, large inactive, small, small
    // inactive; the pane strips large and default.
    QelBitmapSlot m_buttons[6];
    QelBitmapSlot m_panes[2];
};

class CZorDefaultImageSet final : public CQelDefaultImageSet
{};

// The image-set registry of the process.
class CQelImageSetRegistry
{
public:
    // Takes the set; false (the set destroyed) when the number is taken.
    bool AddImageSet(int skin, std::unique_ptr<IQelTBImageSet> set);
    bool SelectImageSet(int skin);
    IQelTBImageSet* GetCurrentImageSet() const { return m_current; }
    size_t GetCount() const { return m_sets.size(); }

private:
    std::map<int, std::unique_ptr<IQelTBImageSet>> m_sets;
    IQelTBImageSet* m_current = nullptr;
};

CQelImageSetRegistry& GetImageSetRegistry();
std::unique_ptr<IQelTBImageSet> CreateDefaultImageSet();
// Selects the set of the current skin, making the default set for it first
// when the registry has none.
void EnsureImageSetForSkin();

// The built-in toolbar-set descriptor.
struct QelToolbarSetRow
{
    const WCHAR* name;
    const int* barTable; // nine-integer entries ended by one whose first is -1
    const int* workspaceTable;
    int value;
    const WCHAR* themeEntry;
    DWORD flags; // low four bits: the set's kind
};
struct QelCtrlItemDesc;
struct QelToolbarSetInfo
{
    const int* buttonKeys;
    int buttonKeyCount;
    const int* aliases; // pairs: command, source
    int aliasCount;
    const QelToolbarSetRow* rows;
    int rowCount;
    const int* paneKeys;
    int paneKeyCount;
    const WCHAR* const* names;
    int nameCount;
    // The application's item descriptors (ended by a row of id 0).
    const QelCtrlItemDesc* itemDescs;
};
// The built-in toolbar-set descriptor: the one the program registered, else
// the frame's own (the placeholder's cell, the pane strip and the set row).
const QelToolbarSetInfo& GetDefaultToolbarSetInfo();
// Registers the program's descriptor (its buttons' commands in the order of
// the strips' cells, its set rows and item descriptors; static data that
// outlives its use). Registered at start-up, before the first image set is
// made and the item descriptors are loaded: sets made before keep the keys
// they read.
void SetDefaultToolbarSetInfo(const QelToolbarSetInfo& info);
