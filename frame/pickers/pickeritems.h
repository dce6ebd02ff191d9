// The picker items: control items of the bars and drop-downs that embed a
// pick control and let it draw and take the mouse inside the item's
// rectangle. CQelFramePickerItem is any item with a pick control,
// CQelFrameMenuPickerItem one whose control has a menu part; the colour
// grid (type 20), the list of recently used symbols (type 21) and the image
// grid (type 22) derive from it. A pick becomes a frame command through
// CQelPickRelayTarget, which first closes the frame's menus unless the
// message is a hover notification.
//
// Each kind answers a control interface through which command handlers
// read and write the chosen value; QelQueryItemInterface asks an item for
// one by id.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/pickers/pickctrl.h"

#include <memory>

class CQelGroupPickCtrl;
class CQelImageList;

// {084A35AD-F55A-4CB6-A0D1-5B11A6379F34}
constexpr IID IID_IQelMenuPickItem = {
    0x084A35AD, 0xF55A, 0x4CB6, {0xA0, 0xD1, 0x5B, 0x11, 0xA6, 0x37, 0x9F, 0x34}};
// {4924D115-792B-4A6C-81BC-9F8A8B7432F6}, {885DE633-6947-487E-82DE-ECC35CE10196}
constexpr IID IID_IQelColorPickItem = {
    0x4924D115, 0x792B, 0x4A6C, {0x81, 0xBC, 0x9F, 0x8A, 0x8B, 0x74, 0x32, 0xF6}};
constexpr IID IID_IQelColorPickItem2 = {
    0x885DE633, 0x6947, 0x487E, {0x82, 0xDE, 0xEC, 0xC3, 0x5C, 0xE1, 0x01, 0x96}};
// {487EFFD1-A758-4AB9-AA8C-FE7362CE34BD}, {9F5E1843-EF11-4250-A08C-F828B7D92E9A}
constexpr IID IID_IQelImagePickItem = {
    0x487EFFD1, 0xA758, 0x4AB9, {0xAA, 0x8C, 0xFE, 0x73, 0x62, 0xCE, 0x34, 0xBD}};
constexpr IID IID_IQelImagePickItem2 = {
    0x9F5E1843, 0xEF11, 0x4250, {0xA0, 0x8C, 0xF8, 0x28, 0xB7, 0xD9, 0x2E, 0x9A}};
// {A9180B13-AAC9-4D20-BC78-2970765EC388}
constexpr IID IID_IQelRecentCodePickItem = {
    0xA9180B13, 0xAAC9, 0x4D20, {0xBC, 0x78, 0x29, 0x70, 0x76, 0x5E, 0xC3, 0x88}};

struct IQelMenuPickItem : IQelCtrlItemCommandUI
{
    virtual void ModifyMenuItemStyle(int index, DWORD remove, DWORD add) = 0;
    virtual DWORD GetMenuItemStyle(int index) = 0;

protected:
    ~IQelMenuPickItem() = default;
};

struct IQelColorPickItem : IQelCtrlItemCommandUI
{
    virtual void SetColor(COLORREF color) = 0;
    virtual void SetQelColor(const CQelPickColor& color) = 0;
    virtual CQelPickColor GetQelColor() = 0;
    virtual void SetCurrentColorSchemeMap(void* scheme, void* map) = 0;
    virtual void* GetCurrentColorScheme() = 0;
    virtual void* GetCurrentColorMap() = 0;
    virtual void SetTransparencyPos(int position) = 0;
    virtual int GetTransparencyPos() = 0;
    virtual void EnableTransparencySlider(BOOL enable) = 0;
    [[nodiscard]] virtual BOOL IsTransparencySliderEnabled() = 0;
    virtual void SetNoneButtonText(const WCHAR* text) = 0;
    // Copies the text into the buffer (size characters with the
    // terminator) when one is given; answers the text.
    virtual const WCHAR* GetNoneButtonText(WCHAR* buffer, int size) = 0;
    virtual void SetOtherButtonText(const WCHAR* text) = 0;
    virtual const WCHAR* GetOtherButtonText(WCHAR* buffer, int size) = 0;
    // Whether bit 31 of the control's style is set (false for a button).
    [[nodiscard]] virtual BOOL IsStyleTopBitSet() = 0;

protected:
    ~IQelColorPickItem() = default;
};

struct IQelImagePickItem : IQelCtrlItemCommandUI
{
    virtual void SetIndex(int index) = 0;
    virtual void ModifyItemStyle(int index, DWORD remove, DWORD add) = 0;
    virtual DWORD GetItemStyle(int index) = 0;

protected:
    ~IQelImagePickItem() = default;
};

struct IQelRecentCodePickItem : IQelCtrlItemCommandUI
{
    virtual void SetMostRecent(const WCHAR* code) = 0;
    // Null when there is none.
    virtual const WCHAR* GetMostRecentCode() = 0;

protected:
    ~IQelRecentCodePickItem() = default;
};

// An item that answers interface ids of its own besides the base's.
class IQelInterfaceSource
{
public:
    [[nodiscard]] virtual HRESULT QueryFace(REFIID iid, void** out) = 0;

protected:
    ~IQelInterfaceSource() = default;
};

// Asks the item for the interface: its own faces first, then the base's.
// E_POINTER for a null out, E_NOINTERFACE (and null) for a null item.
[[nodiscard]] HRESULT QelQueryItemInterface(CQelFrameCtrlItem* item, REFIID iid, void** out);
template <class Face>
Face* QelQueryItemFace(CQelFrameCtrlItem* item, REFIID iid)
{
    void* face = nullptr;
    if (QelQueryItemInterface(item, iid, &face) != S_OK) return nullptr;
    // The item owns itself; the face needs no reference of its own.
    static_cast<Face*>(face)->Release();
    return static_cast<Face*>(face);
}

// The relay from a pick control to the frame: a real command first closes
// the menus and drop-downs of the frame, then the message goes to the
// frame window as it came; hover notifications go without closing
// anything. Lives on the stack while one event is forwarded.
class CQelPickRelayTarget final : public CHDlgCtrlCmdTarget
{
public:
    // The frame's bar manager of the event (null: the relay drops what it
    // gets, answering 0).
    explicit CQelPickRelayTarget(IQelFrameBarManager* frame) : m_frame(frame) {}
    LRESULT OnCtrlCommand(void* item, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Whether the message leaves the frame's menus open.
    static bool KeepsMenusOpen(UINT message, WPARAM wParam);

private:
    IQelFrameBarManager* m_frame;
};

// The item face of a control's command target while a picker forwards one
// event: installs the relay and restores the previous target on every path.
class CQelPickTargetScope
{
public:
    CQelPickTargetScope(CQelPickCtrl* control, CHDlgCtrlCmdTarget* target);
    ~CQelPickTargetScope();
    CQelPickTargetScope(const CQelPickTargetScope&) = delete;
    CQelPickTargetScope& operator=(const CQelPickTargetScope&) = delete;

private:
    CQelPickCtrl* m_control;
    CHDlgCtrlCmdTarget* m_previous;
};

// The query kind of an entry that measures and draws itself in a pop-up
// menu's column (frame/menus/popupitem.h asks it).
class CQelFramePickerItem : public CQelFrameCtrlItem, public IQelInterfaceSource
{
public:
    explicit CQelFramePickerItem(const CQelCommandInfo& info);
    ~CQelFramePickerItem() override;

    virtual CQelPickCtrl* GetPickCtrl() { return nullptr; }

    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    SIZE CalcSize() override;
    SIZE CalcMenuItemSize() override;
    DWORD SetHot(bool hot, bool redraw) override;
    DWORD SetDisabled(bool disabled, bool redraw) override;
    bool Execute(const CQelFrameItemMsg& msg) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    int GetImageId() override;
    bool QueryItem(int kind, void** out) override;
    HWND GetOwnerWindow() override;
    void Invalidate() override;

    // A key while the pop-up that holds the item is open (the item is its
    // hot entry); whether the control took it.
    bool ForwardKey(IQelFrameBarManager* host, int key);

    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

protected:
    bool Forward(const CQelFrameItemMsg& msg, bool repaint);
    IQelFrameBarManager* m_lastHost = nullptr;
};

class CQelFrameMenuPickerItem : public CQelFramePickerItem
{
public:
    explicit CQelFrameMenuPickerItem(const CQelCommandInfo& info);

    virtual CQelMenuPickCtrl* GetMenuPickCtrl() { return nullptr; }
    virtual void ModifyMenuItemStyle(int index, DWORD remove, DWORD add);
    virtual DWORD GetMenuItemStyle(int index);
    CQelPickCtrl* GetPickCtrl() override { return GetMenuPickCtrl(); }
    void OnCreated() override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return QelQueryItemInterface(this, iid, out);
    }

protected:
    // The control interfaces' faces: the COM trio through the item, the
    // command-UI operations through GetCommandUI.
    template <class Face, class Outer>
    using XControlFace = CQelCommandUITearOff<Face, Outer>;

private:
    class XMenuPick final : public XControlFace<IQelMenuPickItem, CQelFrameMenuPickerItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void ModifyMenuItemStyle(int index, DWORD remove, DWORD add) override
        {
            m_outer->ModifyMenuItemStyle(index, remove, add);
        }
        DWORD GetMenuItemStyle(int index) override { return m_outer->GetMenuItemStyle(index); }
    };
    XMenuPick m_menuPick{this};
};

// The colour grid (type 20).
class CQelColorPickItem final : public CQelFrameMenuPickerItem
{
public:
    explicit CQelColorPickItem(const CQelCommandInfo& info);
    CQelMenuPickCtrl* GetMenuPickCtrl() override { return &m_control; }
    CQelColorPickCtrl& GetControl() { return m_control; }
    void OnCreated() override;
    bool CopyFrom(CQelFrameCtrlItem* other) override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

    // The colour-well flags of a descriptor style.
    static DWORD ColorWellFlagsFromStyle(DWORD style);

private:
    class Control final : public CQelColorPickCtrl
    {
    public:
        explicit Control(CQelColorPickItem* item) : m_item(item) {}
        void OnMove() override;
        void ClosePopupFromChild() override;

    private:
        CQelColorPickItem* m_item;
    };
    class XColor final : public XControlFace<IQelColorPickItem, CQelColorPickItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetColor(COLORREF color) override { Ctrl().SetColor(color); }
        void SetQelColor(const CQelPickColor& color) override { Ctrl().SetColor(color); }
        CQelPickColor GetQelColor() override { return Ctrl().GetQelColor(); }
        void SetCurrentColorSchemeMap(void* scheme, void* map) override
        {
            Ctrl().SetCurrentColorSchemeMap(scheme, map);
        }
        void* GetCurrentColorScheme() override { return Ctrl().GetCurrentColorScheme(); }
        void* GetCurrentColorMap() override { return Ctrl().GetCurrentColorMap(); }
        void SetTransparencyPos(int position) override { Ctrl().SetTransparencyPos(position); }
        int GetTransparencyPos() override { return Ctrl().GetTransparencyPos(); }
        void EnableTransparencySlider(BOOL enable) override { Ctrl().EnableTransparencySlider(enable != 0); }
        [[nodiscard]] BOOL IsTransparencySliderEnabled() override
        {
            return Ctrl().IsTransparencySliderEnabled();
        }
        void SetNoneButtonText(const WCHAR* text) override { Ctrl().SetNoneButtonText(text); }
        const WCHAR* GetNoneButtonText(WCHAR* buffer, int size) override;
        void SetOtherButtonText(const WCHAR* text) override { Ctrl().SetOtherButtonText(text); }
        const WCHAR* GetOtherButtonText(WCHAR* buffer, int size) override;
        [[nodiscard]] BOOL IsStyleTopBitSet() override { return (Ctrl().GetStyle() & 0x80000000u) != 0; }

    private:
        CQelColorPickCtrl& Ctrl() { return m_outer->m_control; }
    };

    Control m_control{this};
    XColor m_color{this};
};

// The image grid (type 22).
class CQelImagePickItem final : public CQelFrameMenuPickerItem
{
public:
    explicit CQelImagePickItem(const CQelCommandInfo& info);
    ~CQelImagePickItem() override;
    CQelMenuPickCtrl* GetMenuPickCtrl() override { return &m_control; }
    CQelImagePickCtrl& GetControl() { return m_control; }
    // The images of the grid's cells (from the bitmap resource of the
    // descriptor); null when it names none or it cannot be loaded.
    const CQelImageList* GetImageList() const { return m_images.get(); }
    void OnCreated() override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

    virtual void SetIndex(int index) { m_control.SetIndex(index); }
    virtual void ModifyItemStyle(int index, DWORD remove, DWORD add)
    {
        m_control.ModifyItemStyle(index, remove, add);
    }
    virtual DWORD GetItemStyle(int index) { return m_control.GetItemStyle(index); }
    // Marks the cells the item's unsupported part names; the control's
    // styles follow the two flags.
    void SetUnsupported(bool unsupported, bool disabled);
    // The cells the unsupported part reports (set by the command layer).
    void SetUnsupportedCells(std::vector<int> cells) { m_unsupportedCells = std::move(cells); }
    // The unsupported part marks the cells, and its check state is the
    // chosen cell.
    CQelUnsupportedImpl* GetUnsupportedPart() override { return &m_unsupportedPart; }

private:
    class XImage final : public XControlFace<IQelImagePickItem, CQelImagePickItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetIndex(int index) override { m_outer->SetIndex(index); }
        void ModifyItemStyle(int index, DWORD remove, DWORD add) override
        {
            m_outer->ModifyItemStyle(index, remove, add);
        }
        DWORD GetItemStyle(int index) override { return m_outer->GetItemStyle(index); }
    };

    class XUnsupported final : public CQelUnsupportedImpl
    {
    public:
        explicit XUnsupported(CQelImagePickItem* item) : CQelUnsupportedImpl(item), m_grid(item) {}
        void SetUnsupported(bool unsupported, bool disabled) override
        {
            m_grid->SetUnsupported(unsupported, disabled);
        }
        int GetCheckState() override { return m_grid->m_control.GetIndex(); }

    private:
        CQelImagePickItem* m_grid;
    };

    std::unique_ptr<CQelImageList> m_images;
    CQelImagePickCtrl m_control;
    XImage m_image{this};
    XUnsupported m_unsupportedPart{this};
    std::vector<int> m_unsupportedCells;
};

// The recently used symbols (type 21).
class CQelRecentCodePickItem final : public CQelFrameMenuPickerItem
{
public:
    explicit CQelRecentCodePickItem(const CQelCommandInfo& info);
    CQelMenuPickCtrl* GetMenuPickCtrl() override { return &m_control; }
    CQelRecentCodePickCtrl& GetControl() { return m_control; }
    void OnCreated() override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;
    void SetMostRecent(const WCHAR* code);

private:
    class Control final : public CQelRecentCodePickCtrl
    {
    public:
        explicit Control(CQelRecentCodePickItem* item) : m_item(item) {}
        void OnMove() override;

    private:
        CQelRecentCodePickItem* m_item;
    };
    class XRecent final : public XControlFace<IQelRecentCodePickItem, CQelRecentCodePickItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetMostRecent(const WCHAR* code) override { m_outer->SetMostRecent(code); }
        const WCHAR* GetMostRecentCode() override { return m_outer->m_control.GetMostRecentCode(); }
    };

    Control m_control{this};
    XRecent m_recent{this};
};

// Lays out again whatever shows the item: the bar's frame or the pop-up
// that holds it (a picker whose control changed size).
void QelRelayoutItemHost(CQelFrameCtrlItem* item);
// Closes the pop-up that holds the item; nothing when it is on a bar.
void QelClosePopupOfItem(CQelFrameCtrlItem* item);

// Registers the picker kinds with the control-item factory (types 8, 9,
// 13, 20, 21, 22, 23, 33, 34 and 39). Safe to call more than once.
void QelRegisterPickerItemKinds();
