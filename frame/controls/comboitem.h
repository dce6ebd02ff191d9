// CQelComboItem (item type 6): a combo box on a bar: an icon combo box, or a
// font-face combo box that lists the text system's font families with the
// recently used ones first. The item owns the combo object, which holds the
// platform's combo control (a real combo-box widget with an edit part over
// the host window); the item places it over its rectangle, shows as a
// button on a vertical bar, lets the user widen it by dragging its right
// edge while the frame is customised, and runs its command when a text is
// committed (Enter, or an entry chosen from the list). Command handlers
// fill and read the box through IQelFrameComboBox (and the font-face box
// through IQelFrameFontComboBox), reached through the item or the
// registered message "QELFTCWM_GET_FRAMECOMBOBOX".
#pragma once

#include "frame/controls/frameeditctrl.h"
#include "frame/controls/hostedctrlitem.h"

#include <memory>
#include <string>
#include <vector>

class CQelImageList;

constexpr int QEL_ITEM_COMBO = 6;
// The height of a combo's drop-down list whose descriptor gives none.
constexpr int QEL_COMBO_DEFAULT_LIST_HEIGHT = 405;

// {5C507001-80DB-472D-8DC9-E78F6EB814BD}
constexpr IID IID_IQelFrameComboBox = {
    0x5C507001, 0x80DB, 0x472D, {0x8D, 0xC9, 0xE7, 0x8F, 0x6E, 0xB8, 0x14, 0xBD}};
// {0095E044-89AF-42BF-94BE-F45F4FDD3359}
constexpr IID IID_IQelFrameFontComboBox = {
    0x0095E044, 0x89AF, 0x42BF, {0x94, 0xBE, 0xF4, 0x5F, 0x4F, 0xDD, 0x33, 0x59}};

struct IQelFrameComboBox : IUnknown
{
    [[nodiscard]] virtual HRESULT Enable(BOOL enable) = 0;
    [[nodiscard]] virtual HRESULT SetCheck(int state) = 0;
    // The text of the edit part (also the committed text Escape restores).
    [[nodiscard]] virtual HRESULT SetText(const WCHAR* text) = 0;
    virtual int GetData() = 0;
    virtual int GetImageId() = 0;
    [[nodiscard]] virtual BOOL IsEnabled() = 0;
    // The text of the edit part; valid until it changes.
    virtual const WCHAR* GetText() = 0;
    [[nodiscard]] virtual HRESULT SetData(int value) = 0;
    virtual int GetCount() = 0;
    virtual int GetCurSel() = 0;
    // -1 for an index outside the list.
    virtual int SetCurSel(int index) = 0;
    virtual void ResetContent() = 0;
    // The index taken, -1 on failure.
    virtual int InsertItem(int index, const WCHAR* text, LPARAM data, int image) = 0;
    virtual int AddString(const WCHAR* text) = 0;
    // The count left, -1 for an index outside the list.
    virtual int DeleteString(int index) = 0;
    // Copies the entry (cut to size - 1 units and ended); its length, -1
    // for an index outside the list or no buffer.
    virtual int GetLBText(int index, WCHAR* buffer, int size) = 0;
    // Selects the entry equal to the text (searched after start); its
    // index or -1.
    virtual int SelectStringExact(int start, const WCHAR* text, BOOL select) = 0;
    virtual int SetItemHeight(int index, int height) = 0;
    virtual int GetItemHeight(int index) = 0;
    // The width of the dropped list: at least the widest entry + 20.
    virtual int UpdateDroppedWidth() = 0;
    virtual LPARAM GetItemData(int index) = 0;
    virtual int SetItemData(int index, LPARAM data) = 0;
    [[nodiscard]] virtual BOOL GetDroppedState() = 0;
    virtual int HasFocus() = 0;

protected:
    ~IQelFrameComboBox() = default;
};

struct IQelFrameFontComboBox : IQelFrameComboBox
{
    virtual HWND GetWindow() = 0;
    virtual DWORD GetUserValue() = 0;
    virtual void SetUserValue(DWORD value) = 0;
    // The recently used faces, most recent first ('\n' between names);
    // the list shows them ahead of the others.
    virtual void SetMRU(const WCHAR* names) = 0;
    [[nodiscard]] virtual BOOL IsFindTextWorking() = 0;
    virtual int FindStringExact(int start, const WCHAR* text) = 0;
    virtual void SetFontListInfo(DWORD info) = 0;
    virtual void SetCategoryView(BOOL on) = 0;
    // The face shown before the current one (restored by Escape).
    virtual void SetOldFontFace(const WCHAR* face) = 0;
    virtual void ReloadFontListIfSearching() = 0;
    virtual int GetThemeLang() = 0;
    virtual void KillFocus() = 0;

protected:
    ~IQelFrameFontComboBox() = default;
};

// The combo object: the icon combo box, or the font-face combo box.
class CQelFrameCombo : public IQelTextControlSink
{
public:
    CQelFrameCombo(CQelFrameCtrlItem* item, IQelFrameCtrlOwner* owner, bool fontFace);
    virtual ~CQelFrameCombo();
    CQelFrameCombo(const CQelFrameCombo&) = delete;
    CQelFrameCombo& operator=(const CQelFrameCombo&) = delete;

    bool IsFontFace() const { return m_fontFace; }
    CQelTextControl& Control() { return *m_control; }
    IQelFrameComboBox* GetInterface() { return &m_face; }
    [[nodiscard]] virtual HRESULT QueryOwnInterface(REFIID riid, void** ppv);
    CQelFrameCtrlItem* GetItem() const { return m_item; }
    DWORD GetStatus() const { return m_status; }
    void ModifyStatus(DWORD remove, DWORD add) { m_status = (m_status & ~remove) | add; }
    void SetListHeight(int height) { m_listHeight = height; }
    int GetListHeight() const { return m_listHeight; }
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }

    // The registered message "QELFTCWM_GET_FRAMECOMBOBOX": answers 0 and
    // writes the interface where lParam points (when it points anywhere).
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Fills a font-face box: in its category view the recently used faces
    // that exist first, then every family once, in the order given (faces
    // for vertical text, named with a leading '@', only when the font-list
    // information asks for them); with a search text only the faces that
    // hold it (letter case aside). Nothing for an icon combo.
    void FillFontList(const std::vector<std::u16string>& families, const std::u16string& search = {});
    // The same with the text system's families.
    void FillFontListFromSystem();
    // Fills a font-face box once, when it is first shown.
    void EnsureFontList()
    {
        if (m_fontFace && !m_fontsFilled) FillFontListFromSystem();
    }

    // The font-face box's typed search: while the text typed into it is
    // not the committed face, the box searches; its dropped list then shows
    // the faces that hold the text.
    bool IsSearching() const { return m_searching; }
    void ReloadFontListIfSearching();
    // The search ends (a face committed or the typing undone).
    void EndSearch();
    // The font-list information: the low 16 bits the number of recently
    // used faces kept (0: 8), bit 16 the faces for vertical text listed
    // too, bits 24 to 31 the language of the theme the list shows.
    static constexpr DWORD kListVerticalFaces = 0x10000;
    void SetFontListInfo(DWORD info) { m_fontListInfo = info; }
    int GetThemeLang() const { return int((m_fontListInfo >> 24) & 0xFF); }
    // The category view: the recently used faces lead the list (on by
    // default); off, the list is the faces alone.
    void SetCategoryView(bool on);

    // IQelTextControlSink.
    void OnTextCommit() override;
    void OnTextRevert() override;
    void OnTextEdited() override;
    // Tab goes on to the next box of the bar that shows the item.
    bool OnTextTab(bool back) override;
    void OnTextFocus(bool focus) override;

    // The width the list needs: the widest entry measured in the UI font
    // + 20, at least the control's width; -1 without entries.
    int MeasureDroppedWidth();

    // The images of the box (owned): its entries show them beside their
    // texts when owner-drawn, the edit part shows the edit image.
    void SetImageList(std::unique_ptr<CQelImageList> list, int editImage, bool ownerDrawn);
    const CQelImageList* GetImageList() const { return m_imageList.get(); }
    bool IsOwnerDrawn() const { return m_ownerDrawn; }
    // The control tells its owner window (WM_COMMAND, code 0x100 from the
    // command id) when its list drops down or closes.
    void SetNotifyDropListFocusChange(bool on) { m_notifyDropFocus = on; }
    bool GetNotifyDropListFocusChange() const { return m_notifyDropFocus; }
    void OnTextDropDown(bool shown) override;
    // The drop-list notice code.
    static constexpr WORD kDropFocusNotice = 0x100;

protected:
    // The face's COM identity is the item's (the item owns the combo and
    // answers the combo's interfaces first).
    class XFace final : public CQelTearOff<IQelFrameFontComboBox, CQelFrameCtrlItem>
    {
    public:
        XFace(CQelFrameCtrlItem* item, CQelFrameCombo* ctrl) : CQelTearOff(item), m_ctrl(ctrl) {}
        [[nodiscard]] HRESULT Enable(BOOL enable) override { return m_outer->GetCommandUI()->Enable(enable); }
        [[nodiscard]] HRESULT SetCheck(int state) override
        {
            return m_outer->GetCommandUI()->SetCheck(state);
        }
        [[nodiscard]] HRESULT SetText(const WCHAR* text) override;
        int GetData() override { return m_outer->GetCommandUI()->GetData(); }
        int GetImageId() override { return m_outer->GetCommandUI()->GetImageId(); }
        [[nodiscard]] BOOL IsEnabled() override { return m_ctrl->m_control->IsEnabled() ? TRUE : FALSE; }
        const WCHAR* GetText() override { return m_ctrl->m_control->GetText().c_str(); }
        [[nodiscard]] HRESULT SetData(int value) override { return m_outer->GetCommandUI()->SetData(value); }
        int GetCount() override { return m_ctrl->m_control->GetCount(); }
        int GetCurSel() override { return m_ctrl->m_control->GetCurSel(); }
        int SetCurSel(int index) override;
        void ResetContent() override;
        int InsertItem(int index, const WCHAR* text, LPARAM data, int image) override;
        int AddString(const WCHAR* text) override { return InsertItem(-1, text, 0, -1); }
        int DeleteString(int index) override;
        int GetLBText(int index, WCHAR* buffer, int size) override;
        int SelectStringExact(int start, const WCHAR* text, BOOL select) override;
        int SetItemHeight(int index, int height) override;
        int GetItemHeight(int index) override;
        int UpdateDroppedWidth() override;
        LPARAM GetItemData(int index) override;
        int SetItemData(int index, LPARAM data) override;
        [[nodiscard]] BOOL GetDroppedState() override
        {
            return m_ctrl->m_control->IsDroppedDown() ? TRUE : FALSE;
        }
        int HasFocus() override { return (m_ctrl->m_status & QEL_CTRL_STATUS_FOCUS) ? 1 : 0; }
        HWND GetWindow() override { return m_ctrl->m_control->GetHost(); }
        DWORD GetUserValue() override { return m_ctrl->m_userValue; }
        void SetUserValue(DWORD value) override { m_ctrl->m_userValue = value; }
        void SetMRU(const WCHAR* names) override;
        [[nodiscard]] BOOL IsFindTextWorking() override { return m_ctrl->IsSearching() ? TRUE : FALSE; }
        int FindStringExact(int start, const WCHAR* text) override;
        void SetFontListInfo(DWORD info) override { m_ctrl->SetFontListInfo(info); }
        void SetCategoryView(BOOL on) override { m_ctrl->SetCategoryView(on != FALSE); }
        void SetOldFontFace(const WCHAR* face) override;
        void ReloadFontListIfSearching() override { m_ctrl->ReloadFontListIfSearching(); }
        int GetThemeLang() override { return m_ctrl->GetThemeLang(); }
        void KillFocus() override { m_ctrl->m_control->KillFocus(); }

    private:
        CQelFrameCombo* m_ctrl;
    };

    CQelFrameCtrlItem* m_item;
    IQelFrameCtrlOwner* m_owner;
    bool m_fontFace;
    bool m_editable = true;
    bool m_fontsFilled = false;
    bool m_categoryView = true;
    bool m_searching = false;
    // The list shows the faces of a search, not all of them.
    bool m_filtered = false;
    bool m_dropped = false;
    std::unique_ptr<CQelTextControl> m_control;
    XFace m_face{m_item, this};
    std::vector<LPARAM> m_itemData;
    std::vector<int> m_itemHeights;
    std::vector<std::u16string> m_mru;
    DWORD m_status = 0;
    DWORD m_userValue = 0;
    DWORD m_fontListInfo = 0;
    int m_listHeight = QEL_COMBO_DEFAULT_LIST_HEIGHT;
    int m_droppedWidth = 0;
    std::unique_ptr<CQelImageList> m_imageList;
    bool m_ownerDrawn = false;
    bool m_notifyDropFocus = false;
};

// The kind-6 face of QueryItem.
class IQelComboItemFace
{
public:
    virtual CQelFrameCombo* GetCombo() = 0;

protected:
    ~IQelComboItemFace() = default;
};

class CQelComboItem : public CQelHostedCtrlItem, public IQelComboItemFace
{
public:
    explicit CQelComboItem(const CQelCommandInfo& info);
    ~CQelComboItem() override;

    CQelTextControl& TextControl() override { return m_combo->Control(); }
    CQelFrameCombo* GetCombo() override { return m_combo.get(); }

    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool QueryItem(int kind, void** out) override;
    void* GetDlgItem() override { return m_combo.get(); }
    SIZE CalcSize() override;
    void SetMenuMode(bool menuMode) override;
    [[nodiscard]] HRESULT QueryInterface(REFIID riid, void** ppv) override;

private:
    std::unique_ptr<CQelFrameCombo> m_combo;
};
