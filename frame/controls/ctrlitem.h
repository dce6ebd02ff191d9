// CQelFrameCtrlItem: the base of every control item that a bar, menu bar,
// pop-up menu, pane caption or status bar shows. An item is a rectangle in
// its owner's window (not a window of its own) that stands for one command
// id: it keeps a private copy of the command's record, its caption and its
// state word, measures and paints itself through the skin, answers the
// owner's hit tests and mouse messages, runs its command by sending
// WM_COMMAND to the window the message came from, stores and restores
// itself in a bar layout, and offers small COM faces through which the
// command layer sets its enabled, checked and text states.
//
// IQelFrameLayoutPart is the common base of items, bars, sections and
// panels: what an owner calls to lay out, paint and feed its parts.
#pragma once

#include "foundation/string/qelstring.h"
#include "frame/controls/commandinfo.h"
#include "frame/core/framebarsite.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"

#include <memory>

class CHDrawCtx;
struct QelStripImage;
class CQelFrameCtrlItem;
class CQelFrameAccessible;

class IQelFrameLayoutPart
{
public:
    virtual ~IQelFrameLayoutPart() = default;
    virtual void Draw(CHDrawCtx& ctx) = 0;
    virtual void SetItemRect(const RECT& rect) = 0;
    virtual void InvalidateSize() = 0;
    virtual void Invalidate() = 0;
    virtual bool OnMouseMessage(const CQelFrameItemMsg& msg) = 0;
    virtual bool HitTest(POINT point) = 0;
};

// The container face of items that hold children (pop-up items and their
// kinds): answered by QueryItem (QEL_QUERY_CONTAINER).
class IQelFrameItemContainer
{
public:
    // The pop-up window that shows the children; null while closed.
    virtual HWND GetPopupWindow() = 0;
    // Hands the child's position among the children to the frame site's
    // selected-entry store; false when it is no child of this container.
    virtual bool SelectChildOn(IQelFrameSite* site, CQelFrameCtrlItem* child)
    {
        (void)site, (void)child;
        return false;
    }
    // The accessible object of the open pop-up; null while closed.
    virtual CQelFrameAccessible* GetPopupAccessible() { return nullptr; }
    // Makes the child the selected entry of the open pop-up (an assistive
    // tool moving the focus); false when it is not shown there.
    virtual bool SelectChildAccessible(CQelFrameCtrlItem* child)
    {
        (void)child;
        return false;
    }
    // The children in their order (the container owns them).
    virtual int CountChildItems() { return 0; }
    virtual CQelFrameCtrlItem* GetChildItem(int index)
    {
        (void)index;
        return nullptr;
    }
    // Measures and lays the open pop-up out again (a child changed its
    // size) and fits its window to it.
    virtual void RelayoutPopup() {}
    // Takes the item as a child before index (any index outside the
    // children appends it); false when the container takes none (the item
    // is then deleted).
    virtual bool InsertChildItem(std::unique_ptr<CQelFrameCtrlItem> item, int index);

protected:
    ~IQelFrameItemContainer() = default;
};

// QueryItem kinds of the base.
constexpr int QEL_QUERY_SELF = 1;
constexpr int QEL_QUERY_CONTAINER = 7;
constexpr int QEL_QUERY_ACCESSIBLE = 0x41010001;
constexpr int QEL_QUERY_AAOBJECT = 0x41020001;

// Item types, as a command's descriptor names them (the combo box, edit,
// combo-spin and picker kinds are named with their items).
constexpr int QEL_ITEM_PLAIN = 1;
constexpr int QEL_ITEM_SEPARATOR = 2;
constexpr int QEL_ITEM_LATCH_BUTTON = 3;
constexpr int QEL_ITEM_CORNER_GLYPH = 4;
constexpr int QEL_ITEM_FRAME_GLYPH = 5;
constexpr int QEL_ITEM_POPUP = 7;
constexpr int QEL_ITEM_LATCH_TEXT_BUTTON = 10;
constexpr int QEL_ITEM_SPLIT_DROPDOWN = 12;
constexpr int QEL_ITEM_GRIPPER = 14;
constexpr int QEL_ITEM_CHEVRON = 15;
constexpr int QEL_ITEM_BAR_MENU_GLYPH = 16;
constexpr int QEL_ITEM_DROPDOWN = 17;
constexpr int QEL_ITEM_TEAR_OFF = 18;
constexpr int QEL_ITEM_STATE_GLYPH = 24;
constexpr int QEL_ITEM_PIN_GLYPH = 25;
constexpr int QEL_ITEM_PAGER_GLYPH = 28;
constexpr int QEL_ITEM_CAPTION_GROUP = 30;
constexpr int QEL_ITEM_LABEL = 32;
constexpr int QEL_ITEM_TITLE = 35;
constexpr int QEL_ITEM_SIZE_GRIP = 37;
constexpr int QEL_ITEM_HOT_TRACK = 38;
constexpr int QEL_ITEM_ARROWLESS_DROPDOWN = 40;
constexpr int QEL_ITEM_SPLIT_BUTTON = 42;
constexpr int QEL_ITEM_ALWAYS_OPEN_DROPDOWN = 43;

// User-defined commands.
constexpr int QEL_USER_COMMAND_FIRST = 0xDB00;
constexpr int QEL_USER_COMMAND_LAST = 0xDBFF;

// The command-UI face: {1AF3218C-08D3-44C3-9FB9-91EE206042D0}, also answered
// for {F4E77D6C-3A05-4FC5-99A2-B993FA04A04F}.
constexpr IID IID_IQelCtrlItemCommandUI = {
    0x1AF3218C, 0x08D3, 0x44C3, {0x9F, 0xB9, 0x91, 0xEE, 0x20, 0x60, 0x42, 0xD0}};
constexpr IID IID_IQelCtrlItemCommandUI2 = {
    0xF4E77D6C, 0x3A05, 0x4FC5, {0x99, 0xA2, 0xB9, 0x93, 0xFA, 0x04, 0xA0, 0x4F}};
// {4340CE23-FD31-422E-8858-72448190D9C4}
constexpr IID IID_IQelUnsupportedHost = {
    0x4340CE23, 0xFD31, 0x422E, {0x88, 0x58, 0x72, 0x44, 0x81, 0x90, 0xD9, 0xC4}};
// {80994389-7292-47C9-A1C3-82EDA1A04A63}
constexpr IID IID_IQelCtrlItemImage = {
    0x80994389, 0x7292, 0x47C9, {0xA1, 0xC3, 0x82, 0xED, 0xA1, 0xA0, 0x4A, 0x63}};

struct IQelCtrlItemCommandUI : IUnknown
{
    [[nodiscard]] virtual HRESULT Enable(BOOL enable) = 0;
    // 0 unchecked, 1 checked, 3 checked and indeterminate.
    [[nodiscard]] virtual HRESULT SetCheck(int state) = 0;
    [[nodiscard]] virtual HRESULT SetText(const WCHAR* text) = 0;
    virtual int GetData() = 0;
    virtual int GetImageId() = 0;
    [[nodiscard]] virtual BOOL IsEnabled() = 0;
    virtual const WCHAR* GetText() = 0;
    [[nodiscard]] virtual HRESULT SetData(int value) = 0;

protected:
    ~IQelCtrlItemCommandUI() = default;
};

struct IQelCtrlItemImage : IUnknown
{
    virtual int GetImageId() = 0;
    [[nodiscard]] virtual HRESULT SetImageId(int id) = 0;

protected:
    ~IQelCtrlItemImage() = default;
};

// The framework's unsupported-feature state of an item.
class CQelUnsupportedImpl
{
public:
    explicit CQelUnsupportedImpl(CQelFrameCtrlItem* item) : m_item(item) {}
    virtual ~CQelUnsupportedImpl() = default;
    // Sets the Unsupported and UnsupportedDisabled bits; redraws when
    // either changes.
    virtual void SetUnsupported(bool unsupported, bool disabled);
    // 2 indeterminate, else 1 checked, else 0.
    virtual int GetCheckState();
    virtual int QueryUnsupported() { return 0; }
    // Copies the item rectangle and answers the host window.
    virtual HWND GetItemRectAndWindow(RECT* rect);

    // What the skin asks: an unsupported child (shown faint) or an
    // unsupported item that is disabled.
    bool IsUnsupportedChild();
    bool IsUnsupportedSelfDisabled();
    // The item is marked unsupported (bit 20).
    bool IsUnsupported() const;

private:
    CQelFrameCtrlItem* m_item;
};

// The framework's message over an item marked unsupported: while the
// pointer is over such an item, a tip over it says that the feature is not
// available (the code says what raised it: 256 the pointer's move); the
// pointer off the item hides it. Nothing for an item that is not marked.
void QelRuzuUnsupportedMessage(CQelUnsupportedImpl* part, int code, bool pointerOver);
void QelHideUnsupportedMessage(CQelUnsupportedImpl* part);
// The string of the message.
constexpr UINT QEL_UNSUPPORTED_MESSAGE_STRING = 22260;

// An item's accessibility part: it makes the item's accessible object on
// the first request and hands it out (QueryItem QEL_QUERY_AAOBJECT).
class CQelAAObject
{
public:
    explicit CQelAAObject(CQelFrameCtrlItem* item);
    virtual ~CQelAAObject();
    CQelAAObject(const CQelAAObject&) = delete;
    CQelAAObject& operator=(const CQelAAObject&) = delete;
    CQelFrameAccessible* GetQelAccessible();

protected:
    virtual std::unique_ptr<CQelFrameAccessible> CreateAccessible();

private:
    CQelFrameCtrlItem* m_item;
    std::unique_ptr<CQelFrameAccessible> m_accessible;
};

struct IQelUnsupportedHost : IUnknown
{
    virtual CQelUnsupportedImpl* GetUnsupportedImpl() = 0;

protected:
    ~IQelUnsupportedHost() = default;
};

// An item's visitor (bars pass theirs down to every item).
class IQelItemVisitor
{
public:
    virtual void VisitItem(int code, CQelFrameCtrlItem* item) = 0;

protected:
    ~IQelItemVisitor() = default;
};

// An item lives as long as its bar or pop-up keeps it: the references its
// tear-offs and hosted controls take count nothing.
class CQelFrameCtrlItem : public CQelNotCounted<IQelFrameLayoutPart>
{
public:
    // State word bits.
    static constexpr DWORD kRuzuImage = 1u << 0;
    static constexpr DWORD kRuzuText = 1u << 1;
    static constexpr DWORD kSizeValid = 1u << 2;
    // A button that shows only its picture but has none in the image set
    // shows its name in its place (set when its size is worked out).
    static constexpr DWORD kNameForPicture = 1u << 3;
    static constexpr DWORD kHot = 1u << 4;
    static constexpr DWORD kDisabled = 1u << 5;
    static constexpr DWORD kChecked = 1u << 6;
    static constexpr DWORD kPressed = 1u << 7;
    static constexpr DWORD kMenuMode = 1u << 8;
    static constexpr DWORD kMenuSizeValid = 1u << 9;
    static constexpr DWORD kDroppedDown = 1u << 10;
    static constexpr DWORD kEmphasized = 1u << 11;
    static constexpr DWORD kDropDownArrow = 1u << 12;
    static constexpr DWORD kSplitDropDown = 1u << 13;
    static constexpr DWORD kIndeterminate = 1u << 14;
    static constexpr DWORD kRuzuMenuImage = 1u << 15;
    static constexpr DWORD kLarge = 1u << 16;
    static constexpr DWORD kLargeCollapsed = 1u << 17;
    static constexpr DWORD kMarked = 1u << 19;
    static constexpr DWORD kUnsupported = 1u << 20;
    static constexpr DWORD kUnsupportedDisabled = 1u << 21;
    static constexpr DWORD kNotifyByCommand = 1u << 22;
    static constexpr DWORD kExecutedOnPress = 1u << 23;
    static constexpr DWORD kCustomizable = 1u << 24;

    // Built from a command's record (not kept: the item copies it and its
    // descriptor).
    explicit CQelFrameCtrlItem(const CQelCommandInfo& info);
    ~CQelFrameCtrlItem() override;
    CQelFrameCtrlItem(const CQelFrameCtrlItem&) = delete;
    CQelFrameCtrlItem& operator=(const CQelFrameCtrlItem&) = delete;

    // IQelFrameLayoutPart.
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override { m_itemRect = rect; }
    void InvalidateSize() override { SetSizeValid(false); }
    void Invalidate() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool HitTest(POINT point) override;

    virtual bool QueryItem(int kind, void** out);
    virtual IQelCtrlItemCommandUI* GetCommandUI() { return &m_commandUI; }
    virtual void* GetDlgItem() { return nullptr; }
    // A window-backed item's control joins the controls of the window (a
    // bar's window it goes back to); nothing for other items.
    virtual void AttachControlTo(HWND window) { (void)window; }
    virtual SIZE CalcSize();
    virtual SIZE GetDefaultSize() { return m_defaultSize; }
    virtual void SetSize(int cx, int cy);
    virtual SIZE CalcMenuItemSize();
    virtual void SetOwnerBar(IQelFrameBar* bar) { m_ownerBar = bar; }
    virtual void SetCommandId(int id) { m_info.id = id; }
    virtual int GetCommandId() { return m_info.id; }
    virtual int GetImageIndex() { return m_info.imageIndex; }
    virtual bool Serialize(CQelBarArchive& archive);
    // The item type a stored item record of a user-defined command carries
    // after "##ua_Type##" (1 to 1023), read ahead of the record without
    // consuming it; 0 for other commands, other numbers or no marker.
    static int PeekStoredItemType(CQelBufStream& stream, int commandId);
    virtual int GetItemType();
    virtual DWORD GetStyle();
    virtual RECT GetItemRect() { return m_itemRect; }
    virtual bool GetImageRect(RECT* rect);
    virtual void SetRuzuMenuImage(bool ruzu);
    virtual void SetRuzuImage(bool ruzu);
    virtual void SetRuzuText(bool ruzu);
    virtual void SetSizeValid(bool valid);
    virtual DWORD SetHot(bool hot, bool redraw);
    virtual DWORD SetPressed(bool pressed, bool redraw) { return SetStateBit(kPressed, pressed, redraw); }
    virtual DWORD SetDroppedDown(bool dropped, bool redraw)
    {
        return SetStateBit(kDroppedDown, dropped, redraw);
    }
    virtual DWORD SetDisabled(bool disabled, bool redraw) { return SetStateBit(kDisabled, disabled, redraw); }
    virtual DWORD SetChecked(bool checked, bool redraw) { return SetStateBit(kChecked, checked, redraw); }
    virtual DWORD SetEmphasized(bool on, bool redraw) { return SetStateBit(kEmphasized, on, redraw); }
    virtual DWORD SetIndeterminate(bool on, bool redraw) { return SetStateBit(kIndeterminate, on, redraw); }
    virtual DWORD SetLarge(bool on, bool redraw) { return SetStateBit(kLarge, on, redraw); }
    virtual DWORD SetLargeCollapsed(bool on, bool redraw) { return SetStateBit(kLargeCollapsed, on, redraw); }
    virtual void SetNotifyByCommand(bool on) { SetBit(kNotifyByCommand, on); }
    virtual void SetUserFlag(bool on) { m_userFlag = on ? 1 : 0; }
    virtual bool GetUserFlag() { return m_userFlag != 0; }
    virtual void SetCustomizable(bool on) { SetBit(kCustomizable, on); }
    virtual bool IsCustomizable() { return (m_state & kCustomizable) != 0; }
    virtual void SetParentItem(CQelFrameCtrlItem* parent) { m_parentItem = parent; }
    virtual bool SetDefaultText(const WCHAR* text);
    virtual bool SetText(const WCHAR* text);
    virtual void SetCommandName(const WCHAR* text) { (void)text; }
    virtual const WCHAR* GetText();
    virtual const WCHAR* GetCommandName();
    virtual void SetSecondaryText(const WCHAR* text) { m_secondaryText = text ? text : u""; }
    virtual const WCHAR* GetSecondaryText() { return m_secondaryText.GetString(); }
    virtual bool Execute(const CQelFrameItemMsg& msg);
    virtual void SetMenuMode(bool menuMode);
    virtual CQelFrameCtrlItem* GetParentItem() { return m_parentItem; }
    virtual int GetNestingDepth();
    virtual bool IsContainer() { return false; }
    virtual HWND GetOwnerWindow();
    virtual bool IsDroppedDown() { return (m_state & kDroppedDown) != 0; }
    virtual bool IsHot() { return (m_state & kHot) != 0; }
    virtual bool IsDisabled() { return (m_state & kDisabled) != 0; }
    virtual bool IsChecked() { return (m_state & kChecked) != 0; }
    virtual bool IsMenuMode() { return (m_state & kMenuMode) != 0; }
    virtual bool IsRuzuImage() { return (m_state & kRuzuImage) != 0; }
    virtual bool IsRuzuText() { return (m_state & kRuzuText) != 0; }
    virtual bool IsRuzuMenuImage() { return (m_state & kRuzuMenuImage) != 0; }
    virtual bool IsMenuStyle();
    virtual bool IsLarge();
    virtual bool IsLargeCollapsed();
    virtual bool IsSplitDropDown() { return (m_state & kSplitDropDown) != 0; }
    virtual IQelFrameBar* GetOwnerBar() { return m_ownerBar; }
    virtual IQelFrameItemContainer* GetWindowItem();
    virtual DWORD GetFlags() { return m_state; }
    virtual bool CopyFrom(CQelFrameCtrlItem* other);
    virtual void ResetState(bool reset);
    virtual bool OnSetCursor(POINT point)
    {
        (void)point;
        return false;
    }
    virtual void VisitItems(int code, IQelItemVisitor* visitor);
    virtual void OnRefresh() {}
    virtual uint32_t GetStyleParam(int index);
    virtual void SetUUID(const WCHAR* uuid) { m_uuid = uuid ? uuid : u""; }
    virtual const WCHAR* GetUUID() { return m_uuid.IsEmpty() ? nullptr : m_uuid.GetString(); }
    virtual void OnValueChanged(void* source, int value) { (void)source, (void)value; }
    virtual void OnCreated() {}
    virtual DWORD SetMarked(bool on, bool redraw) { return SetStateBit(kMarked, on, redraw); }
    virtual bool IsMarked() { return (m_state & kMarked) != 0; }
    virtual bool OnMouseMove(const CQelFrameItemMsg& msg);
    virtual bool OnMouseButton(const CQelFrameItemMsg& msg);
    virtual int GetImageId() { return m_imageId > 0 ? m_imageId : m_info.id; }
    virtual void SetImageId(int id) { m_imageId = id; }
    // The item's picture. A small picture for a target of scale 2 or more
    // comes from the large strip (twice the size), so that drawn into the
    // small rectangle it keeps every pixel of the target.
    virtual bool GetImage(DWORD state, QelStripImage& image, int scale = 1);
    // The same with the image index of the command record replaced (0 or
    // -1: the set looks the item's command up).
    bool GetImageAt(int imageIndex, DWORD state, QelStripImage& image, int scale = 1);
    virtual DWORD GetDrawState();

    // Whether the item is laid out left to right (menu mode, no bar, or a
    // horizontal bar).
    bool IsHorizontalLayout();
    // The descriptor copy (null when the command has none).
    const QelCtrlItemDesc* GetDesc() const { return m_info.desc; }
    // The item's unsupported-state part (a kind may answer its own).
    virtual CQelUnsupportedImpl* GetUnsupportedPart() { return &m_unsupported; }
    // The tooltip of the item at the message's point: shown on the host
    // window while the pointer is inside, hidden when it leaves.
    void ShowItemTooltip(const CQelFrameItemMsg& msg);
    // COM identity of the tear-offs; items that hold a control ask it first.
    [[nodiscard]] virtual HRESULT QueryInterface(REFIID riid, void** ppv);

protected:
    // Sets a state bit; when it changed and redraw, invalidates. The
    // previous state word.
    DWORD SetStateBit(DWORD bit, bool on, bool redraw);
    void SetBit(DWORD bit, bool on) { m_state = on ? (m_state | bit) : (m_state & ~bit); }
    // The padding around the content (GetItemPadding).
    RECT GetItemPadding();
    // The text drawn: caption or command name with line breaks removed.
    CQelStringW GetDrawText();

    CQelCommandInfo m_info;
    // The item's copy of the command's descriptor, which m_info.desc shows.
    std::unique_ptr<QelCtrlItemDesc> m_desc;
    IQelFrameBar* m_ownerBar = nullptr;
    CQelFrameCtrlItem* m_parentItem = nullptr;
    CQelStringW m_caption;
    CQelStringW m_secondaryText;
    CQelStringW m_uuid;
    int m_userData = 0;
    RECT m_itemRect{};
    RECT m_imageRect{};
    SIZE m_size{};
    SIZE m_defaultSize{};
    SIZE m_menuSize{};
    int m_userFlag = 0;
    DWORD m_state = 0;
    int m_imageId = 0;

    // A window-backed item's framework control is enabled or disabled with
    // the item's command (the command-UI Enable); nothing in the base.
    virtual void EnableControlWindow(bool enable) { (void)enable; }

private:
    // The visitor of the item's bar (or of its parent's) for a visit
    // without one; null when there is none.
    IQelItemVisitor* DefaultVisitor();
    // The accessibility part, which makes the accessible object on the
    // first request.
    CQelAAObject m_aaObject{this};
    class XCommandUI final : public CQelTearOff<IQelCtrlItemCommandUI, CQelFrameCtrlItem>
    {
    public:
        using CQelTearOff::CQelTearOff;
        [[nodiscard]] HRESULT Enable(BOOL enable) override;
        [[nodiscard]] HRESULT SetCheck(int state) override;
        [[nodiscard]] HRESULT SetText(const WCHAR* text) override;
        int GetData() override { return m_outer->m_userData; }
        int GetImageId() override { return m_outer->GetImageId(); }
        [[nodiscard]] BOOL IsEnabled() override { return !m_outer->IsDisabled(); }
        const WCHAR* GetText() override { return m_outer->GetText(); }
        [[nodiscard]] HRESULT SetData(int value) override;
    };
    class XImage final : public CQelTearOff<IQelCtrlItemImage, CQelFrameCtrlItem>
    {
    public:
        using CQelTearOff::CQelTearOff;
        int GetImageId() override { return m_outer->GetImageId(); }
        [[nodiscard]] HRESULT SetImageId(int id) override;
    };
    class XUnsupportedHost final : public CQelTearOff<IQelUnsupportedHost, CQelFrameCtrlItem>
    {
    public:
        using CQelTearOff::CQelTearOff;
        CQelUnsupportedImpl* GetUnsupportedImpl() override { return m_outer->GetUnsupportedPart(); }
    };

    XCommandUI m_commandUI{this};
    XImage m_image{this};
    XUnsupportedHost m_unsupportedHost{this};
    CQelUnsupportedImpl m_unsupported{this};
    friend class CQelUnsupportedImpl;
};

// The command-UI calls of an item's face (enable, check, text, data,
// image) answered by the outer item's command UI; the face adds what its
// kind has.
template <class Face, class Outer>
class CQelCommandUITearOff : public CQelTearOff<Face, Outer>
{
public:
    using CQelTearOff<Face, Outer>::CQelTearOff;
    [[nodiscard]] HRESULT Enable(BOOL enable) override { return UI()->Enable(enable); }
    [[nodiscard]] HRESULT SetCheck(int state) override { return UI()->SetCheck(state); }
    [[nodiscard]] HRESULT SetText(const WCHAR* text) override { return UI()->SetText(text); }
    int GetData() override { return UI()->GetData(); }
    int GetImageId() override { return UI()->GetImageId(); }
    [[nodiscard]] BOOL IsEnabled() override { return UI()->IsEnabled(); }
    const WCHAR* GetText() override { return UI()->GetText(); }
    [[nodiscard]] HRESULT SetData(int value) override { return UI()->SetData(value); }

protected:
    IQelCtrlItemCommandUI* UI() { return this->m_outer->GetCommandUI(); }
};

// Measuring helpers of the items (the skin's metrics and fonts).
int GetImageCellWidth(CQelFrameCtrlItem* item);
int GetImageCellHeight(CQelFrameCtrlItem* item);
// The size of the text in the bar font; false for an empty text.
bool MeasureItemText(const WCHAR* text, SIZE* size, bool horizontal, bool emphasized);
// Writes the width x height rectangle centred in outer; false (nothing
// written) when outer is smaller.
bool CenterRectInRect(RECT* out, int width, int height, const RECT& outer);
bool PointInItemRect(const RECT& rect, POINT point);

// The tooltip of a command for the area of the window, shown at the anchor
// (null: at the area): the last line of the command's resource text
// (prompt, line feed, tip), else the fallback; without mnemonic marks.
void QelShowCommandTooltip(HWND window, int commandId, const RECT& area, const WCHAR* fallback = nullptr,
                           const RECT* anchor = nullptr);
