// Galleries: the group pick engine that drives a grouped gallery control
// for a command, the gallery item that a menu or drop-down shows (type 34:
// an image gallery, or a list of colour sets when param[4] is 1), the
// drop-down button whose pop-up holds a gallery (type 33) and the
// drop-down that shows another command's image (type 23).
//
// The engine ties the control to its owner item, to the frame's group
// picker provider (found through the owner's bar: the application side
// that keeps the recently used entries) and to the group picker filler
// (sizes and folded groups remembered per command).
#pragma once

#include "frame/controls/glyphitems.h"
#include "frame/menus/dropdownitems.h"
#include "frame/pickers/groupctrl.h"
#include "frame/pickers/pickeritems.h"

#include <memory>

// {D19C55B3-1F1E-4D45-BCA6-8448D84F585B}, {02175817-02C4-4900-A129-532D91C118A3}
constexpr IID IID_IQelGroupPickEngine = {
    0xD19C55B3, 0x1F1E, 0x4D45, {0xBC, 0xA6, 0x84, 0x48, 0xD8, 0x4F, 0x58, 0x5B}};
constexpr IID IID_IQelGroupPickEngine2 = {
    0x02175817, 0x02C4, 0x4900, {0xA1, 0x29, 0x53, 0x2D, 0x91, 0xC1, 0x18, 0xA3}};
// {1E9B2139-F0E1-4216-997E-3FE739218367}
constexpr IID IID_IQelImageGroupPickItem = {
    0x1E9B2139, 0xF0E1, 0x4216, {0x99, 0x7E, 0x3F, 0xE7, 0x39, 0x21, 0x83, 0x67}};
// {01DB39E8-7739-4887-AB72-9936516EB14C}
constexpr IID IID_IQelColorSetListPickItem = {
    0x01DB39E8, 0x7739, 0x4887, {0xAB, 0x72, 0x99, 0x36, 0x51, 0x6E, 0xB1, 0x4C}};
// {00C3004E-B3CB-4434-BF0E-34AC29BDB77E}, {A33BB2AF-2EFB-4118-B018-A54BF84D17DE}
constexpr IID IID_IQelGalleryDropDownItem = {
    0x00C3004E, 0xB3CB, 0x4434, {0xBF, 0x0E, 0x34, 0xAC, 0x29, 0xBD, 0xB7, 0x7E}};
constexpr IID IID_IQelGalleryDropDownItem2 = {
    0xA33BB2AF, 0x2EFB, 0x4118, {0xB0, 0x18, 0xA5, 0x4B, 0xF8, 0x4D, 0x17, 0xDE}};
// {3D458401-F376-49BB-A86D-7A39A713D596}
constexpr IID IID_IQelIconDropDownItem = {
    0x3D458401, 0xF376, 0x49BB, {0xA8, 0x6D, 0x7A, 0x39, 0xA7, 0x13, 0xD5, 0x96}};

// The group id and title string of the recently used group.
constexpr int QEL_RECENT_GROUP_ID = 23344;
// The string of a gallery's title row.
constexpr int QEL_GALLERY_TITLE_STRING = 21322;
// The bar query kind that answers the frame's group picker provider.
constexpr int QEL_BAR_QUERY_GROUP_PROVIDER = 0x60;

// The gallery operations shared by the engine, the gallery item and the
// gallery drop-down. Results: S_OK, or E_FAIL when there is no gallery.
struct IQelGroupPickEngine : IQelCtrlItemCommandUI
{
    [[nodiscard]] virtual HRESULT SetCurSelInGroups(int group, int item) = 0;
    [[nodiscard]] virtual HRESULT GetCurSel(int* group, int* item) = 0;
    [[nodiscard]] virtual HRESULT SelectById(int id) = 0;
    virtual int GetItemID(int group, int item) = 0;
    virtual const CGPItem* GetItem(int group, int item) = 0;
    virtual int InsertGroup(int index, const WCHAR* title, int id) = 0;
    virtual int GetGroupID(int group) = 0;
    virtual const WCHAR* GetGroupTitleText(int group) = 0;
    [[nodiscard]] virtual HRESULT SetGroupTitleText(int group, const WCHAR* title) = 0;
    [[nodiscard]] virtual HRESULT SetVisibleGroup(int group, BOOL visible) = 0;
    [[nodiscard]] virtual HRESULT SetFoldGroup(int group, BOOL folded) = 0;
    [[nodiscard]] virtual BOOL IsFoldGroup(int group) = 0;
    [[nodiscard]] virtual HRESULT DeleteGroup(int group) = 0;
    virtual int InsertItem(int group, int index, const CGPItem& item) = 0;
    [[nodiscard]] virtual HRESULT DeleteItemNotify(int group, int item) = 0;
    [[nodiscard]] virtual HRESULT SetItemSize(int cx, int cy) = 0;
    virtual SIZE GetItemSize() = 0;
    virtual int GetItemCount(int group) = 0;
    // Never negative.
    virtual int GetGroupCount() = 0;
    [[nodiscard]] virtual HRESULT SetClientSize(int a, int b, DWORD flags) = 0;
    virtual SIZE GetClientSize() = 0;
    virtual SIZE GetBoundItemSize() = 0;
    virtual int AttachToProvider(IQelGroupPickEngine* face) = 0;
    [[nodiscard]] virtual HRESULT ModifyItemStyle(int group, int item, DWORD remove, DWORD add) = 0;
    virtual DWORD GetItemStyle(int group, int item) = 0;
    virtual int GetStyleFlag() = 0;
    virtual HRESULT OnReSize(int cx, int cy) = 0;
    virtual RECT GetItemMarginSize() = 0;
    [[nodiscard]] virtual HRESULT SetItemMarginSize(int left, int top, int right, int bottom) = 0;
    virtual SIZE GetMinClientSize() = 0;
    [[nodiscard]] virtual HRESULT SetMinClientSize(int a, int b, DWORD flags) = 0;
    [[nodiscard]] virtual HRESULT SelectProviderChoice() = 0;
    [[nodiscard]] virtual HRESULT ResetCurSel() = 0;
    [[nodiscard]] virtual BOOL IsVisibleScroll() = 0;
    [[nodiscard]] virtual HRESULT AutoResize() = 0;
    virtual HRESULT DirectDrawItem(CHDrawCtx* ctx, const RECT& rect, int group, int item, DWORD state) = 0;
    [[nodiscard]] virtual HRESULT SetDrawMode(int mode) = 0;

protected:
    ~IQelGroupPickEngine() = default;
};

// The gallery item's interface: the engine's operations, the remembered
// state and the entries made from texts.
struct IQelGroupPickItem : IQelGroupPickEngine
{
    [[nodiscard]] virtual HRESULT SaveGroupState() = 0;
    [[nodiscard]] virtual HRESULT SetStateKey(int key) = 0;
    virtual int InsertImageItem(int group, int index, const WCHAR* text, int value1, int value2,
                                int value3) = 0;
    virtual const WCHAR* GetItemText(int group, int item) = 0;

protected:
    ~IQelGroupPickItem() = default;
};

class CQelImageList;

// The image gallery's interface: the shared operations and its own tail
// (the entries' texts, their image lists and their tooltips).
struct IQelImageGroupPickItem : IQelGroupPickItem
{
    [[nodiscard]] virtual HRESULT SetItemText(int group, int item, const WCHAR* text) = 0;
    // An image list of the entries cut from a bitmap resource, or one made
    // elsewhere, for a group (-1: every group); its number, -1 on failure.
    virtual int InsertImageList(int resourceId, int width, COLORREF mask, int group) = 0;
    virtual int InsertImageList(std::shared_ptr<CQelImageList> list, int group) = 0;
    // Shows the entry's tooltip for the rectangle of the window.
    [[nodiscard]] virtual BOOL RuzuToolTip(HWND window, POINT point, int group, int item,
                                           const RECT& rect) = 0;

protected:
    ~IQelImageGroupPickItem() = default;
};

// The colour-set list's interface: the shared operations and its own tail
// (the colour map it draws with, the entries' tooltip texts).
struct IQelColorSetListPickItem : IQelGroupPickItem
{
    [[nodiscard]] virtual HRESULT SetCurrentColorMap(const void* map) = 0;
    [[nodiscard]] virtual HRESULT SetItemToolTipText(int group, int item, const WCHAR* text) = 0;
    // Copies the tooltip text (cut to size - 1 units) when a buffer is
    // given; the text, null for an entry outside the list.
    virtual const WCHAR* GetItemToolTipText(int group, int item, WCHAR* buffer, int size) = 0;

protected:
    ~IQelColorSetListPickItem() = default;
};

// The application side of the galleries: it fills, maps and remembers the
// entries (the recently used group).
class IQelGroupPickerProvider
{
public:
    virtual void Init(IQelGroupPickEngine* picker, const CQelCommandInfo* record) = 0;
    // The picker's own position of a drawn one; false when unchanged.
    virtual bool MapDrawnItem(int controlId, IQelGroupPickEngine* picker, int group, int item, int* outGroup,
                              int* outItem) = 0;
    virtual bool FindItem(IQelGroupPickEngine* picker, int id, int* group, int* item) = 0;
    // The entry went into the recently used group at *index (-1: nowhere).
    virtual void OnItemChosen(int controlId, int itemId, int* index) = 0;
    virtual void OnItemDeleting(int controlId, IQelGroupPickEngine* picker, int group, int item) = 0;
    virtual int Attach(int controlId, IQelGroupPickEngine* picker) = 0;

protected:
    ~IQelGroupPickerProvider() = default;
};

// The provider reached from an item: its bar (or its parent's bar) asked
// for QEL_BAR_QUERY_GROUP_PROVIDER, else that bar's manager; null when there
// is none.
IQelGroupPickerProvider* QelFindGroupPickerProvider(CQelFrameCtrlItem* item);

// The picker style bits of a gallery descriptor (bits 4 to 15; 0 is 0x60).
DWORD QelGalleryPickerStyle(DWORD style);

class CQelGroupPickEngine;

// The gallery control of an engine: its entries drawn by the filler when
// it can, its moves relaid by the item's host.
class CQelEngineGroupCtrl final : public CQelGroupPickCtrl
{
public:
    explicit CQelEngineGroupCtrl(CQelGroupPickEngine* engine) : m_engine(engine) {}
    void OnDraw(CHDrawCtx& ctx, const RECT& rect) override;
    void OnMove() override;
    void ClosePopupFromChild() override {}
    // A colour-set list draws the entry's first value as a colour band.
    void SetColorSetList(bool on) { m_colorSets = on; }

protected:
    void OnDrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state) override;
    // The window the owner item shows in now (a drop-down's pop-up once it
    // is open), else the window given at creation.
    HWND GetToolTipWindow() override;

private:
    CQelGroupPickEngine* m_engine;
    bool m_colorSets = false;
};

class CQelGroupPickEngine : public CQelNotCounted<IQelGroupPickEngine>
{
public:
    // Whether a gallery entry is being drawn (process-wide).
    static bool IsDrawingItem();

    explicit CQelGroupPickEngine(bool colorSets);
    virtual ~CQelGroupPickEngine() = default;
    CQelGroupPickEngine(const CQelGroupPickEngine&) = delete;
    CQelGroupPickEngine& operator=(const CQelGroupPickEngine&) = delete;

    void SetOwnerItem(CQelFrameCtrlItem* item) { m_owner = item; }
    CQelFrameCtrlItem* GetOwnerItem() const { return m_owner; }
    CQelEngineGroupCtrl& GetControl() { return m_control; }
    int GetDrawMode() const { return m_drawMode; }
    // The face handed to the provider (the owner's, else the engine's).
    void SetOwnFace(IQelGroupPickEngine* face) { m_ownFace = face; }
    IQelGroupPickEngine* GetOwnFace() { return m_ownFace ? m_ownFace : this; }
    IQelGroupPickerProvider* GetProvider() { return QelFindGroupPickerProvider(m_owner); }

    // Sets the gallery up for a command from its descriptor's style.
    void InitForCommand(int commandId);
    void SetRecentGroup(bool on);
    bool HasRecentGroup() const { return m_recentGroup; }

    // IUnknown: the engine lives in its item, which keeps it alive.
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    // IQelCtrlItemCommandUI.
    [[nodiscard]] HRESULT Enable(BOOL enable) override;
    [[nodiscard]] HRESULT SetCheck(int) override { return S_OK; }
    [[nodiscard]] HRESULT SetText(const WCHAR* text) override;
    int GetData() override { return m_userData; }
    int GetImageId() override { return m_control.GetCtrlID(); }
    [[nodiscard]] BOOL IsEnabled() override { return !m_control.IsDisabled(); }
    const WCHAR* GetText() override { return m_control.GetTitleText(); }
    [[nodiscard]] HRESULT SetData(int value) override;
    // IQelGroupPickEngine.
    [[nodiscard]] HRESULT SetCurSelInGroups(int group, int item) override;
    [[nodiscard]] HRESULT GetCurSel(int* group, int* item) override;
    [[nodiscard]] HRESULT SelectById(int id) override;
    int GetItemID(int group, int item) override { return m_control.GetItemID(group, item); }
    const CGPItem* GetItem(int group, int item) override { return m_control.GetItem(group, item); }
    int InsertGroup(int index, const WCHAR* title, int id) override;
    int GetGroupID(int group) override { return m_control.GetGroupID(group); }
    const WCHAR* GetGroupTitleText(int group) override { return m_control.GetGroupTitleText(group); }
    [[nodiscard]] HRESULT SetGroupTitleText(int group, const WCHAR* title) override;
    [[nodiscard]] HRESULT SetVisibleGroup(int group, BOOL visible) override;
    [[nodiscard]] HRESULT SetFoldGroup(int group, BOOL folded) override;
    [[nodiscard]] BOOL IsFoldGroup(int group) override { return m_control.IsFoldGroup(group); }
    [[nodiscard]] HRESULT DeleteGroup(int group) override;
    int InsertItem(int group, int index, const CGPItem& item) override;
    [[nodiscard]] HRESULT DeleteItemNotify(int group, int item) override;
    [[nodiscard]] HRESULT SetItemSize(int cx, int cy) override;
    SIZE GetItemSize() override { return m_control.GetItemSize(); }
    int GetItemCount(int group) override { return m_control.GetItemCount(group); }
    int GetGroupCount() override { return std::max(m_control.GetGroupCount(), 0); }
    [[nodiscard]] HRESULT SetClientSize(int a, int b, DWORD flags) override;
    SIZE GetClientSize() override;
    SIZE GetBoundItemSize() override { return m_control.GetBoundItemSize(); }
    int AttachToProvider(IQelGroupPickEngine* face) override;
    [[nodiscard]] HRESULT ModifyItemStyle(int group, int item, DWORD remove, DWORD add) override;
    DWORD GetItemStyle(int group, int item) override { return m_control.GetItemStyle(group, item); }
    int GetStyleFlag() override { return m_control.GetStyleFlag(); }
    HRESULT OnReSize(int cx, int cy) override;
    RECT GetItemMarginSize() override { return m_control.GetItemMarginSize(); }
    [[nodiscard]] HRESULT SetItemMarginSize(int left, int top, int right, int bottom) override;
    SIZE GetMinClientSize() override;
    [[nodiscard]] HRESULT SetMinClientSize(int a, int b, DWORD flags) override;
    [[nodiscard]] HRESULT SelectProviderChoice() override;
    [[nodiscard]] HRESULT ResetCurSel() override;
    [[nodiscard]] BOOL IsVisibleScroll() override { return m_control.IsVisibleScroll(); }
    [[nodiscard]] HRESULT AutoResize() override;
    HRESULT DirectDrawItem(CHDrawCtx* ctx, const RECT& rect, int group, int item, DWORD state) override;
    [[nodiscard]] HRESULT SetDrawMode(int mode) override;

private:
    friend class CQelEngineGroupCtrl;
    void InsertRecentGroup();

    CQelEngineGroupCtrl m_control{this};
    CQelFrameCtrlItem* m_owner = nullptr;
    IQelGroupPickEngine* m_ownFace = nullptr;
    int m_drawMode = 0;
    int m_userData = 0;
    bool m_recentGroup = false;
};

// The gallery item (type 34).
class CQelGroupPickItem : public CQelFrameMenuPickerItem, private IQelGripSizable
{
public:
    CQelGroupPickItem(const CQelCommandInfo& info, bool colorSets);
    // The size grip of the drop-down resizes the gallery's client area
    // (QEL_QUERY_GRIP_SIZABLE); the size is kept for the command.
    bool QueryItem(int kind, void** out) override;

    CQelGroupPickEngine& GetEngine() { return m_engine; }
    CQelMenuPickCtrl* GetMenuPickCtrl() override { return &m_engine.GetControl(); }
    IQelCtrlItemCommandUI* GetCommandUI() override { return &m_engine; }
    void OnCreated() override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;
    bool IsColorSetList() const { return m_colorSets; }
    int GetStateKey() const { return m_stateKey; }
    // The interface of the kind (image gallery or colour-set list).
    virtual IQelGroupPickItem* GetFace() = 0;

    // The gallery size bounded by the descriptor's size: (-1, -1, 0)
    // restores the descriptor's size; with bit 0 of param[3] and of the
    // flags, the first value is at least the descriptor's.
    [[nodiscard]] HRESULT SetBoundedClientSize(int a, int b, DWORD flags);
    // Keeps the client size and the folded groups under the command.
    [[nodiscard]] HRESULT SaveGroupState();
    void SetStateKey(int key) { m_stateKey = key; }
    int InsertImageItem(int group, int index, const WCHAR* text, int value1, int value2, int value3);
    // Gives every group the folded state kept for this command (all open
    // when the kept states are for another number of groups).
    void RestoreFoldedGroups();

private:
    // IQelGripSizable.
    bool GetGripSize(SIZE* size) override;
    SIZE GetGripMinSize() override;
    void SetGripSize(SIZE size) override;

    CQelGroupPickEngine m_engine;
    bool m_colorSets;
    int m_stateKey = 0;
};

// The shared operations of the two kinds' interfaces, on the item's
// engine.
template <class Face>
class CQelGroupItemFace : public CQelTearOff<Face, CQelGroupPickItem>
{
public:
    explicit CQelGroupItemFace(CQelGroupPickItem* outer) : CQelTearOff<Face, CQelGroupPickItem>(outer) {}
    [[nodiscard]] HRESULT Enable(BOOL enable) override { return E().Enable(enable); }
    [[nodiscard]] HRESULT SetCheck(int state) override { return E().SetCheck(state); }
    [[nodiscard]] HRESULT SetText(const WCHAR* text) override { return E().SetText(text); }
    int GetData() override { return E().GetData(); }
    int GetImageId() override { return E().GetImageId(); }
    [[nodiscard]] BOOL IsEnabled() override { return E().IsEnabled(); }
    const WCHAR* GetText() override { return E().GetText(); }
    [[nodiscard]] HRESULT SetData(int value) override { return E().SetData(value); }
    [[nodiscard]] HRESULT SetCurSelInGroups(int group, int item) override
    {
        return E().SetCurSelInGroups(group, item);
    }
    [[nodiscard]] HRESULT GetCurSel(int* group, int* item) override { return E().GetCurSel(group, item); }
    [[nodiscard]] HRESULT SelectById(int id) override { return E().SelectById(id); }
    int GetItemID(int group, int item) override { return E().GetItemID(group, item); }
    const CGPItem* GetItem(int group, int item) override { return E().GetItem(group, item); }
    int InsertGroup(int index, const WCHAR* title, int id) override
    {
        return E().InsertGroup(index, title, id);
    }
    int GetGroupID(int group) override { return E().GetGroupID(group); }
    const WCHAR* GetGroupTitleText(int group) override { return E().GetGroupTitleText(group); }
    [[nodiscard]] HRESULT SetGroupTitleText(int group, const WCHAR* title) override
    {
        return E().SetGroupTitleText(group, title);
    }
    [[nodiscard]] HRESULT SetVisibleGroup(int group, BOOL visible) override
    {
        return E().SetVisibleGroup(group, visible);
    }
    [[nodiscard]] HRESULT SetFoldGroup(int group, BOOL folded) override
    {
        return E().SetFoldGroup(group, folded);
    }
    [[nodiscard]] BOOL IsFoldGroup(int group) override { return E().IsFoldGroup(group); }
    [[nodiscard]] HRESULT DeleteGroup(int group) override { return E().DeleteGroup(group); }
    int InsertItem(int group, int index, const CGPItem& item) override
    {
        return E().InsertItem(group, index, item);
    }
    [[nodiscard]] HRESULT DeleteItemNotify(int group, int item) override
    {
        return E().DeleteItemNotify(group, item);
    }
    [[nodiscard]] HRESULT SetItemSize(int cx, int cy) override { return E().SetItemSize(cx, cy); }
    SIZE GetItemSize() override { return E().GetItemSize(); }
    int GetItemCount(int group) override { return E().GetItemCount(group); }
    int GetGroupCount() override { return E().GetGroupCount(); }
    [[nodiscard]] HRESULT SetClientSize(int a, int b, DWORD flags) override
    {
        return this->m_outer->SetBoundedClientSize(a, b, flags);
    }
    SIZE GetClientSize() override { return E().GetClientSize(); }
    SIZE GetBoundItemSize() override { return E().GetBoundItemSize(); }
    int AttachToProvider(IQelGroupPickEngine* face) override { return E().AttachToProvider(face); }
    [[nodiscard]] HRESULT ModifyItemStyle(int group, int item, DWORD remove, DWORD add) override
    {
        return E().ModifyItemStyle(group, item, remove, add);
    }
    DWORD GetItemStyle(int group, int item) override { return E().GetItemStyle(group, item); }
    int GetStyleFlag() override { return E().GetStyleFlag(); }
    HRESULT OnReSize(int cx, int cy) override { return E().OnReSize(cx, cy); }
    RECT GetItemMarginSize() override { return E().GetItemMarginSize(); }
    [[nodiscard]] HRESULT SetItemMarginSize(int left, int top, int right, int bottom) override
    {
        return E().SetItemMarginSize(left, top, right, bottom);
    }
    SIZE GetMinClientSize() override { return E().GetMinClientSize(); }
    [[nodiscard]] HRESULT SetMinClientSize(int a, int b, DWORD flags) override
    {
        return E().SetMinClientSize(a, b, flags);
    }
    [[nodiscard]] HRESULT SelectProviderChoice() override { return E().SelectProviderChoice(); }
    [[nodiscard]] HRESULT ResetCurSel() override { return E().ResetCurSel(); }
    [[nodiscard]] BOOL IsVisibleScroll() override { return E().IsVisibleScroll(); }
    [[nodiscard]] HRESULT AutoResize() override { return E().AutoResize(); }
    HRESULT DirectDrawItem(CHDrawCtx* ctx, const RECT& rect, int group, int item, DWORD state) override
    {
        return E().DirectDrawItem(ctx, rect, group, item, state);
    }
    [[nodiscard]] HRESULT SetDrawMode(int mode) override { return E().SetDrawMode(mode); }
    [[nodiscard]] HRESULT SaveGroupState() override { return this->m_outer->SaveGroupState(); }
    [[nodiscard]] HRESULT SetStateKey(int key) override
    {
        this->m_outer->SetStateKey(key);
        return S_OK;
    }
    int InsertImageItem(int group, int index, const WCHAR* text, int value1, int value2, int value3) override
    {
        return this->m_outer->InsertImageItem(group, index, text, value1, value2, value3);
    }
    const WCHAR* GetItemText(int group, int item) override
    {
        const CGPItem* entry = E().GetItem(group, item);
        return entry ? entry->text.c_str() : nullptr;
    }

protected:
    CQelGroupPickEngine& E() { return this->m_outer->GetEngine(); }
    CQelEngineGroupCtrl& C() { return this->m_outer->GetEngine().GetControl(); }
};

// The image gallery (type 34 whose param[4] is not 1).
class CQelImageGroupPickItem final : public CQelGroupPickItem
{
public:
    explicit CQelImageGroupPickItem(const CQelCommandInfo& info) : CQelGroupPickItem(info, false) {}
    IQelGroupPickItem* GetFace() override { return &m_face; }
    IQelImageGroupPickItem* GetImageFace() { return &m_face; }

private:
    class XImage final : public CQelGroupItemFace<IQelImageGroupPickItem>
    {
    public:
        using CQelGroupItemFace::CQelGroupItemFace;
        [[nodiscard]] HRESULT SetItemText(int group, int item, const WCHAR* text) override
        {
            return C().SetItemText(group, item, text) ? S_OK : E_INVALIDARG;
        }
        int InsertImageList(int resourceId, int width, COLORREF mask, int group) override
        {
            return C().InsertImageList(resourceId, width, mask, group);
        }
        int InsertImageList(std::shared_ptr<CQelImageList> list, int group) override
        {
            return C().InsertImageList(std::move(list), group);
        }
        [[nodiscard]] BOOL RuzuToolTip(HWND window, POINT point, int group, int item,
                                       const RECT& rect) override
        {
            return C().RuzuToolTip(window, point, group, item, rect) ? TRUE : FALSE;
        }
    };
    XImage m_face{this};
};

// The colour-set list (type 34 whose param[4] is 1).
class CQelColorSetListPickItem final : public CQelGroupPickItem
{
public:
    explicit CQelColorSetListPickItem(const CQelCommandInfo& info) : CQelGroupPickItem(info, true) {}
    IQelGroupPickItem* GetFace() override { return &m_face; }
    IQelColorSetListPickItem* GetColorSetFace() { return &m_face; }

private:
    class XColorSets final : public CQelGroupItemFace<IQelColorSetListPickItem>
    {
    public:
        using CQelGroupItemFace::CQelGroupItemFace;
        [[nodiscard]] HRESULT SetCurrentColorMap(const void* map) override
        {
            C().SetCurrentColorMap(map);
            C().OnMove();
            return S_OK;
        }
        [[nodiscard]] HRESULT SetItemToolTipText(int group, int item, const WCHAR* text) override
        {
            return C().SetItemToolTipText(group, item, text) ? S_OK : E_INVALIDARG;
        }
        const WCHAR* GetItemToolTipText(int group, int item, WCHAR* buffer, int size) override;
    };
    XColorSets m_face{this};
};

// Type 34: a colour-set list when the low half of param[4] is 1, else an
// image gallery.
std::unique_ptr<CQelFrameCtrlItem> QelCreateGroupPickItem(const CQelCommandInfo& info);

// A gallery face that forwards operations 12 onward to another gallery;
// without one each answers a failure (E_FAIL, -1, 0, null or an empty
// size), never a crash. The holder gives operations 1-11 and the target.
// The shared operations of both gallery kinds:
template <class Face>
class CQelGroupFaceShared : public Face
{
public:
    [[nodiscard]] HRESULT SetCurSelInGroups(int group, int item) override;
    [[nodiscard]] HRESULT GetCurSel(int* group, int* item) override;
    [[nodiscard]] HRESULT SelectById(int id) override;
    int GetItemID(int group, int item) override;
    const CGPItem* GetItem(int group, int item) override;
    int InsertGroup(int index, const WCHAR* title, int id) override;
    int GetGroupID(int group) override;
    const WCHAR* GetGroupTitleText(int group) override;
    [[nodiscard]] HRESULT SetGroupTitleText(int group, const WCHAR* title) override;
    [[nodiscard]] HRESULT SetVisibleGroup(int group, BOOL visible) override;
    [[nodiscard]] HRESULT SetFoldGroup(int group, BOOL folded) override;
    [[nodiscard]] BOOL IsFoldGroup(int group) override;
    [[nodiscard]] HRESULT DeleteGroup(int group) override;
    int InsertItem(int group, int index, const CGPItem& item) override;
    [[nodiscard]] HRESULT DeleteItemNotify(int group, int item) override;
    [[nodiscard]] HRESULT SetItemSize(int cx, int cy) override;
    SIZE GetItemSize() override;
    int GetItemCount(int group) override;
    int GetGroupCount() override;
    [[nodiscard]] HRESULT SetClientSize(int a, int b, DWORD flags) override;
    SIZE GetClientSize() override;
    SIZE GetBoundItemSize() override;
    int AttachToProvider(IQelGroupPickEngine* face) override;
    [[nodiscard]] HRESULT ModifyItemStyle(int group, int item, DWORD remove, DWORD add) override;
    DWORD GetItemStyle(int group, int item) override;
    int GetStyleFlag() override;
    HRESULT OnReSize(int cx, int cy) override;
    RECT GetItemMarginSize() override;
    [[nodiscard]] HRESULT SetItemMarginSize(int left, int top, int right, int bottom) override;
    SIZE GetMinClientSize() override;
    [[nodiscard]] HRESULT SetMinClientSize(int a, int b, DWORD flags) override;
    [[nodiscard]] HRESULT SelectProviderChoice() override;
    [[nodiscard]] HRESULT ResetCurSel() override;
    [[nodiscard]] BOOL IsVisibleScroll() override;
    [[nodiscard]] HRESULT AutoResize() override;
    HRESULT DirectDrawItem(CHDrawCtx* ctx, const RECT& rect, int group, int item, DWORD state) override;
    [[nodiscard]] HRESULT SetDrawMode(int mode) override;
    [[nodiscard]] HRESULT SaveGroupState() override;
    [[nodiscard]] HRESULT SetStateKey(int key) override;
    int InsertImageItem(int group, int index, const WCHAR* text, int value1, int value2, int value3) override;
    const WCHAR* GetItemText(int group, int item) override;

protected:
    ~CQelGroupFaceShared() = default;
    virtual IQelGroupPickItem* ForwardTarget() = 0;
};

// The image gallery's face and tail.
class CQelGroupFaceForwarder : public CQelGroupFaceShared<IQelImageGroupPickItem>
{
public:
    // The image gallery's tail, on a target that is an image gallery.
    [[nodiscard]] HRESULT SetItemText(int group, int item, const WCHAR* text) override;
    int InsertImageList(int resourceId, int width, COLORREF mask, int group) override;
    int InsertImageList(std::shared_ptr<CQelImageList> list, int group) override;
    [[nodiscard]] BOOL RuzuToolTip(HWND window, POINT point, int group, int item, const RECT& rect) override;

protected:
    ~CQelGroupFaceForwarder() = default;
    IQelImageGroupPickItem* ImageTarget();
};

// The colour-set list's face and tail.
class CQelColorSetFaceForwarder : public CQelGroupFaceShared<IQelColorSetListPickItem>
{
public:
    // The colour-set list's tail, on a target that is a colour-set list.
    [[nodiscard]] HRESULT SetCurrentColorMap(const void* map) override;
    [[nodiscard]] HRESULT SetItemToolTipText(int group, int item, const WCHAR* text) override;
    const WCHAR* GetItemToolTipText(int group, int item, WCHAR* buffer, int size) override;

protected:
    ~CQelColorSetFaceForwarder() = default;
    IQelColorSetListPickItem* ColorSetTarget();
};

// The gallery drop-down (type 33).
class CQelGalleryDropDownItem : public CQelDropDownItem, public IQelInterfaceSource
{
public:
    static constexpr DWORD kPreviewStyle = 0x2000;

    explicit CQelGalleryDropDownItem(const CQelCommandInfo& info);

    bool QueryItem(int kind, void** out) override;
    void SetOwnerBar(IQelFrameBar* bar) override;
    void Draw(CHDrawCtx& ctx) override;
    // With the preview style and a selection the button draws the entry,
    // not the command's image.
    bool GetImage(DWORD state, QelStripImage& image, int scale = 1) override;
    DWORD SetLarge(bool on, bool redraw) override;
    bool ReleaseContent() override;
    bool OnPopupKey(int key) override;
    // A menu loaded again gets its gallery back.
    void LoadMenuResource(int menuId, int textId, int subIndex) override;
    // The pop-up's window is laid out by LayoutGallery, not scrolled.
    bool SetupScrolling() override;
    // The gallery ids every kind answers with its face; the kinds add
    // their own.
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return QelQueryItemInterface(this, iid, out);
    }

    virtual void SetSelection(int group, int item);
    virtual void SelectById(int id);
    int GetSelGroup() const { return m_selGroup; }
    int GetSelItem() const { return m_selItem; }
    // The type-34 child's interface; null when it has none.
    IQelGroupPickItem* GetGallery();
    // The drop-down's gallery face: operations 1-11 on the drop-down
    // itself, the others forwarded to the gallery child; without a child
    // each answers a failure (E_FAIL, -1, 0, null or an empty size).
    virtual IQelGroupPickItem* GetFace() = 0;
    // Removes the gallery child (what a host that replaces the pop-up's
    // entries does).
    void RemoveGallery();
    // Lays the pop-up's entries out for a pop-up window of the size.
    void LayoutGallery(SIZE window);
    // The smallest size of the pop-up's content: the gallery's minimum
    // client size, at least as wide as the widest other entry (what the
    // size grip keeps to).
    SIZE GetMinContentSize();
    // The host face answers the same minimum.
    SIZE* ForwardValueToContent(SIZE* size) override
    {
        if (size) *size = GetMinContentSize();
        return size;
    }
    // The hidden gallery that draws the selected entry on the button (made
    // with the preview style when the filler knows the entries' size for
    // the button); null when there is none.
    CQelFrameCtrlItem* GetPreviewItem() const { return m_previewItem.get(); }

private:
    void BuildChildren();
    CQelGroupPickItem* FindGalleryChild();
    // Makes the preview item for the item size kind (1 small, 2 large).
    void BuildPreview(int sizeKind);
    IQelGroupPickItem* GetPreviewFace();

    // The preview item's record (its descriptor asks for the button's
    // size kind); it lives as long as the item.
    std::unique_ptr<CQelDetachedCommandInfo> m_previewInfo;
    std::unique_ptr<CQelFrameCtrlItem> m_previewItem;
    int m_selGroup = -1;
    int m_selItem = -1;
};

// {FB8E19A0-5528-476B-AAE6-B0AA16343CC6}: the image gallery drop-down's own
// id (with the image gallery's).
constexpr IID IID_IQelImageGalleryDropDownItem = {
    0xFB8E19A0, 0x5528, 0x476B, {0xAA, 0xE6, 0xB0, 0xAA, 0x16, 0x34, 0x3C, 0xC6}};
// {50D3FD2C-6B97-4638-9A25-D3D5EC20BAF4}: the colour-set gallery
// drop-down's own id (with the colour-set list's).
constexpr IID IID_IQelColorSetGalleryDropDownItem = {
    0x50D3FD2C, 0x6B97, 0x4638, {0x9A, 0x25, 0xD3, 0xD5, 0xEC, 0x20, 0xBA, 0xF4}};

// A gallery drop-down of images: its face carries the image gallery's tail.
class CQelImageGalleryDropDownItem final : public CQelGalleryDropDownItem
{
public:
    using CQelGalleryDropDownItem::CQelGalleryDropDownItem;
    IQelGroupPickItem* GetFace() override { return &m_face; }
    IQelImageGroupPickItem* GetImageFace() { return &m_face; }
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

private:
    class XGallery final : public CQelCommandUITearOff<CQelGroupFaceForwarder, CQelImageGalleryDropDownItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;

    protected:
        IQelGroupPickItem* ForwardTarget() override { return m_outer->GetGallery(); }
    };
    XGallery m_face{this};
};

// A gallery drop-down of colour sets (the low half of param[7] is 1): its
// face carries the colour-set list's tail.
class CQelColorSetGalleryDropDownItem final : public CQelGalleryDropDownItem
{
public:
    using CQelGalleryDropDownItem::CQelGalleryDropDownItem;
    IQelGroupPickItem* GetFace() override { return &m_face; }
    IQelColorSetListPickItem* GetColorSetFace() { return &m_face; }
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

private:
    class XGallery final
        : public CQelCommandUITearOff<CQelColorSetFaceForwarder, CQelColorSetGalleryDropDownItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;

    protected:
        IQelGroupPickItem* ForwardTarget() override { return m_outer->GetGallery(); }
    };
    XGallery m_face{this};
};

std::unique_ptr<CQelFrameCtrlItem> QelCreateGalleryDropDownItem(const CQelCommandInfo& info);

// The image drop-down's interface: the command whose image its button
// shows (-1: its own).
struct IQelIconDropDownItem : IQelCtrlItemCommandUI
{
    virtual void SetImageCommand(int id) = 0;
    virtual int GetImageCommand() = 0;

protected:
    ~IQelIconDropDownItem() = default;
};

// Type 23: a drop-down whose button shows another command's image.
class CQelIconDropDownItem final : public CQelDropDownItem, public IQelInterfaceSource
{
public:
    explicit CQelIconDropDownItem(const CQelCommandInfo& info);
    virtual void SetImageCommand(int id);
    virtual int GetImageCommand() const { return m_imageCommand; }
    int GetImageIndex() override;
    // The picture of the image command when one is set.
    bool GetImage(DWORD state, QelStripImage& image, int scale = 1) override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return QelQueryItemInterface(this, iid, out);
    }

private:
    class XIcon final : public CQelCommandUITearOff<IQelIconDropDownItem, CQelIconDropDownItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetImageCommand(int id) override { m_outer->SetImageCommand(id); }
        int GetImageCommand() override { return m_outer->GetImageCommand(); }
    };

    int m_imageCommand = -1;
    int m_imageIndex = -1;
    XIcon m_face{this};
};
