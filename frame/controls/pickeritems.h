// Four small item kinds of the pickers and panes:
// - type 26, a label: image and caption drawn without a button face;
// - type 27, a button: the same drawn as a button; after it runs, the
//   window of its bar is repainted;
// - type 36, the fixed-menu item: a pin button at its right end fixes or
//   releases the command's menu, the state kept per command in the
//   fixed-menu list and saved in the settings; on a docked bar the item
//   also drags the bar like a gripper;
// - type 41, the embedded-element item: it hosts an element (a command
//   panel) built from a table of element records that its descriptor names.
//
// Record tables are registered with the item layer and named in the
// descriptor by the number registration gives (a descriptor word cannot
// hold an address); the item checks that number and copies at most
// QEL_EMBEDDED_MAX_RECORDS records up to the end record, so an unknown
// number or a table without its end builds no element instead of reading
// past the table.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/controls/imagelist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int QEL_ITEM_PICKER_LABEL = 26;
constexpr int QEL_ITEM_PICKER_BUTTON = 27;
constexpr int QEL_ITEM_FIXED_MENU = 36;
constexpr int QEL_ITEM_EMBEDDED = 41;

class CQelPickerLabelItem : public CQelFrameCtrlItem
{
public:
    using CQelFrameCtrlItem::CQelFrameCtrlItem;
    void Draw(CHDrawCtx& ctx) override;
    SIZE CalcSize() override;

protected:
    virtual bool DrawsButton() const { return false; }
};

class CQelPickerButtonItem : public CQelPickerLabelItem
{
public:
    using CQelPickerLabelItem::CQelPickerLabelItem;
    bool Execute(const CQelFrameItemMsg& msg) override;

protected:
    bool DrawsButton() const override { return true; }
};

// ---------------------------------------------------------------------------
// Fixed menus

// One command's record in the fixed-menu list.
struct QelFixMenuRecord
{
    int id = 0;
    int fixable = 0;
    int fixed = 0;
    int secondState = 0;
};

// The process-wide fixed-menu list, saved below the settings key given to
// it ("<key>\FixMenu", one DWORD per command: fixed flag in the low 16
// bits, second state in the high 16 bits). Without a key nothing is read or
// saved. UI thread.
class CQelFixMenuStore
{
public:
    // The store, made on the first acquire; the last release frees it.
    static CQelFixMenuStore* Acquire();
    static void Release();
    // The store while an item holds it (null otherwise).
    static CQelFixMenuStore* Current();
    // The frame's settings key (below HKEY_CURRENT_USER); empty: none.
    static void SetRegistryRoot(const std::u16string& frameKey);

    // Whether a value for the id is stored.
    bool ReadValue(int id);
    // Loads the stored value into the id's record (made fixable when new);
    // false (nothing changed) without a stored value.
    bool LoadState(int id);
    // Saves the id's record when it is fixable (a new record: fixable, not
    // fixed, second state 1); false when nothing could be written.
    bool SaveState(int id);
    // The id's record, made (fixable) when missing.
    QelFixMenuRecord& Record(int id);
    const QelFixMenuRecord* Find(int id) const;
    // The second state of the id's record, 1 without a record.
    int GetSecondState(int id) const;
    // The pin's pictures, loaded with the store: bitmap resource 22223
    // while the menu is fixed, 22224 otherwise; null when missing.
    const CQelImageList* GetPinPicture(bool fixed) const { return (fixed ? m_fixedPin : m_loosePin).get(); }

    CQelFixMenuStore();
    ~CQelFixMenuStore();

private:
    std::vector<QelFixMenuRecord> m_records;
    std::unique_ptr<CQelImageList> m_fixedPin;
    std::unique_ptr<CQelImageList> m_loosePin;
    int m_users = 0;
};

// The pin pictures' bitmap resources.
constexpr int QEL_PIN_FIXED_BITMAP = 22223;
constexpr int QEL_PIN_RELEASED_BITMAP = 22224;

// The command ids whose host window hears a changed fixed state.
constexpr int QEL_FIXMENU_NOTIFY_FIRST = 23936;
constexpr int QEL_FIXMENU_NOTIFY_LAST = 23956;
// The notification codes of that WM_COMMAND (high word).
constexpr int QEL_FIXMENU_FIXED = 0x5DA0;
constexpr int QEL_FIXMENU_RELEASED = 0x5DA1;
// The width of the pin button at the item's right end.
constexpr int QEL_PIN_BUTTON_WIDTH = 30;

class CQelBitmapItem : public CQelFrameCtrlItem
{
public:
    explicit CQelBitmapItem(const CQelCommandInfo& info);
    ~CQelBitmapItem() override;

    void Draw(CHDrawCtx& ctx) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool Execute(const CQelFrameItemMsg& msg) override;

    // The pin button: the rightmost 30 pixels, full height; the pin's
    // picture centred in it.
    RECT GetPinButtonRect() const;
    RECT GetPinImageRect() const;
    bool IsFixed() const;
    bool IsPointerOverPin() const { return m_overPin; }

private:
    CQelFixMenuStore* m_store;
    bool m_overPin = false;
};

// ---------------------------------------------------------------------------
// Embedded elements

// An element record of 28 bytes: its type, its flags and what the element
// reads. A table ends with a record of type -1.
struct QelEmbeddedRecord
{
    int32_t type;
    int32_t flags;
    int32_t data[5];
};
static_assert(sizeof(QelEmbeddedRecord) == 28);

// The most records an item copies from one table.
constexpr int QEL_EMBEDDED_MAX_RECORDS = 256;

// Registers a record table for descriptors to name; the number (1 and up)
// goes into the descriptor's param[0]. The table must outlive the items.
uint32_t QelRegisterEmbeddedTable(const QelEmbeddedRecord* table);
// The table of a number; null for 0 or a number never given.
const QelEmbeddedRecord* QelFindEmbeddedTable(uint32_t number);
// Copies the table's records up to its end record (not included); types 2
// to 5 get flag 0x2. False (nothing copied) for a null table or one without
// an end record within QEL_EMBEDDED_MAX_RECORDS records.
bool QelCopyEmbeddedRecords(const QelEmbeddedRecord* table, std::vector<QelEmbeddedRecord>& out);

// The element an embedded-element item hosts (a command panel).
class IQelEmbeddedElement
{
public:
    virtual ~IQelEmbeddedElement() = default;
    // The item that embeds it.
    virtual void SetOwnerItem(CQelFrameCtrlItem* item) = 0;
    // Builds the element from the records.
    virtual void Build(const std::vector<QelEmbeddedRecord>& records) = 0;
    virtual void Draw(CHDrawCtx& ctx) = 0;
    virtual void SetItemRect(const RECT& rect) = 0;
    virtual bool OnMouseMessage(const CQelFrameItemMsg& msg) = 0;
    virtual int CalcWidth() = 0;
    virtual void Refresh() = 0;
    virtual void VisitItems(int code, IQelItemVisitor* visitor) = 0;
};

// Makes the element of an embedded-element item; the layer that builds
// command panels registers it. Without one the items host no element.
using QelEmbeddedElementFactory = std::unique_ptr<IQelEmbeddedElement> (*)();
void QelSetEmbeddedElementFactory(QelEmbeddedElementFactory factory);

// {5E2F35A6-ADE6-4DCA-B71D-17320030F438}
constexpr IID IID_IQelEmbeddedCtrl = {
    0x5E2F35A6, 0xADE6, 0x4DCA, {0xB7, 0x1D, 0x17, 0x32, 0x00, 0x30, 0xF4, 0x38}};

class CQelEmbeddedCtrlItem : public CQelFrameCtrlItem
{
public:
    explicit CQelEmbeddedCtrlItem(const CQelCommandInfo& info);
    ~CQelEmbeddedCtrlItem() override;

    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool QueryItem(int kind, void** out) override;
    SIZE CalcSize() override { return CalcMenuItemSize(); }
    SIZE CalcMenuItemSize() override;
    DWORD SetHot(bool hot, bool redraw) override;
    // Builds the element once, from the descriptor's table.
    void SetParentItem(CQelFrameCtrlItem* parent) override;
    IQelFrameBar* GetOwnerBar() override;
    IQelFrameItemContainer* GetWindowItem() override;
    void VisitItems(int code, IQelItemVisitor* visitor) override;
    void OnRefresh() override;

    IQelEmbeddedElement* GetElement() const { return m_element.get(); }
    // The records copied (empty before the first SetParentItem, or when the
    // descriptor names no valid table).
    const std::vector<QelEmbeddedRecord>& GetRecords() const { return m_records; }
    bool IsBuilt() const { return m_built; }
    // IID_IQelEmbeddedCtrl answers the item's control face (the command-UI
    // operations every control interface begins with).
    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;

private:
    class XControl final : public CQelCommandUITearOff<IQelCtrlItemCommandUI, CQelEmbeddedCtrlItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
    };

    std::vector<QelEmbeddedRecord> m_records;
    std::unique_ptr<IQelEmbeddedElement> m_element;
    XControl m_control{this};
    bool m_built = false;
};
