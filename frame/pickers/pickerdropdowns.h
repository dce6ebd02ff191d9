// The drop-down buttons that carry a picker in their pop-up: the colour
// button (type 8, with a colour grid of type 20), the button of recently
// used symbols (type 9, with a list of type 21) and the image button (type
// 13, with an image grid of type 22). Each answers the control interface of
// its picker, keeps its own copy of the values its face shows and passes
// every change on to the picker. While the pop-up is open the picker takes
// the arrow keys, Enter and Space.
//
// CQelTablePickItem (type 39) is a split drop-down whose pop-up shows the
// table-size grid as its content object.
#pragma once

#include "frame/core/registeredmessages.h"
#include "frame/menus/dropdownitems.h"
#include "frame/pickers/pickeritems.h"

#include <memory>

class CQelImageList;

class CQelPickerDropDownBase : public CQelDropDownItem, public IQelInterfaceSource
{
public:
    explicit CQelPickerDropDownBase(const CQelCommandInfo& info);

    bool OnPopupKey(int key) override;
    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override
    {
        return QelQueryItemInterface(this, iid, out);
    }

protected:
    // Makes the picker child (the item of the negated command id) and
    // inserts it after the leading tear-off entries.
    void InsertPicker();
    // The first child of the type that answers the interface id.
    CQelFrameCtrlItem* FindPicker(int type, REFIID iid);
    // Sends the registered close notice to the frame (with an owner bar).
    void NotifyClosed(ZorRegisteredMessage message);
    // The picker child that takes the keys (the first picker item).
    CQelFramePickerItem* GetKeyPicker();
};

class CQelColorDropDownItem final : public CQelPickerDropDownBase
{
public:
    explicit CQelColorDropDownItem(const CQelCommandInfo& info);

    // A new menu keeps the picker: it is inserted again.
    void LoadMenuResource(int menuId, int textId, int subIndex) override;
    void Draw(CHDrawCtx& ctx) override;
    bool ReleaseContent() override;
    bool QueryItem(int kind, void** out) override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;

    void SetColor(COLORREF color);
    COLORREF GetColor() const { return m_currentColor; }
    // The swatch rectangle relative to the image rectangle's corner for a
    // descriptor style (empty: no swatch).
    static RECT SwatchRect(DWORD style, bool large);
    IQelColorPickItem* GetPicker();

private:
    class XColor final : public CQelCommandUITearOff<IQelColorPickItem, CQelColorDropDownItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetColor(COLORREF color) override { m_outer->SetColor(color); }
        void SetQelColor(const CQelPickColor& color) override;
        CQelPickColor GetQelColor() override;
        void SetCurrentColorSchemeMap(void* scheme, void* map) override;
        void* GetCurrentColorScheme() override;
        void* GetCurrentColorMap() override;
        void SetTransparencyPos(int position) override;
        int GetTransparencyPos() override;
        void EnableTransparencySlider(BOOL enable) override;
        [[nodiscard]] BOOL IsTransparencySliderEnabled() override;
        void SetNoneButtonText(const WCHAR* text) override;
        const WCHAR* GetNoneButtonText(WCHAR* buffer, int size) override;
        void SetOtherButtonText(const WCHAR* text) override;
        const WCHAR* GetOtherButtonText(WCHAR* buffer, int size) override;
        [[nodiscard]] BOOL IsStyleTopBitSet() override { return FALSE; }
    };

    std::u16string m_noneText;
    std::u16string m_otherText;
    COLORREF m_currentColor = QEL_NO_COLOR;
    XColor m_face{this};
};

class CQelRecentCodeDropDownItem final : public CQelPickerDropDownBase
{
public:
    explicit CQelRecentCodeDropDownItem(const CQelCommandInfo& info);
    // Kind 8: the address of the kept code (written; the answer is false).
    bool QueryItem(int kind, void** out) override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;
    void SetMostRecent(const WCHAR* code);
    const WCHAR* GetMostRecentCode();
    const WCHAR* GetStoredCode() const { return m_mostRecentCode.c_str(); }

private:
    class XRecent final : public CQelCommandUITearOff<IQelRecentCodePickItem, CQelRecentCodeDropDownItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetMostRecent(const WCHAR* code) override { m_outer->SetMostRecent(code); }
        const WCHAR* GetMostRecentCode() override { return m_outer->GetMostRecentCode(); }
    };

    std::u16string m_mostRecentCode;
    XRecent m_face{this};
};

// The image face of the image button (QueryItem kind 13).
class IQelImageFace
{
public:
    virtual void SetIndex(int index) = 0;
    virtual int GetIndex() = 0;

protected:
    ~IQelImageFace() = default;
};

class CQelImageDropDownItem final : public CQelPickerDropDownBase, private IQelImageFace
{
public:
    // Descriptor style bit: the button shows the chosen image of its own
    // image list (the bitmap resource in the low half of param[5], images
    // param[6] wide, param[8] the mask colour).
    static constexpr DWORD kStyleImageList = 0x1;

    explicit CQelImageDropDownItem(const CQelCommandInfo& info);
    ~CQelImageDropDownItem() override;
    bool ReleaseContent() override;
    [[nodiscard]] HRESULT QueryFace(REFIID iid, void** out) override;
    // Kind 13: the image face (written; the answer is false).
    bool QueryItem(int kind, void** out) override;
    void LoadMenuResource(int menuId, int textId, int subIndex) override;
    // The face shows the chosen image of the list in the image rectangle.
    void Draw(CHDrawCtx& ctx) override;
    // With the image list: the chosen image (false when none is chosen).
    bool GetImage(DWORD state, QelStripImage& image, int scale = 1) override;
    void SetIndex(int index) override;
    int GetIndex() override { return m_selectedIndex; }
    // The picker child made again and the image list loaded.
    void RebuildPickerAndImages();
    // The check state of the unsupported part is the chosen index.
    CQelUnsupportedImpl* GetUnsupportedPart() override { return &m_unsupportedIndex; }
    const CQelImageList* GetImageList() const { return m_imageList.get(); }

private:
    class XImage final : public CQelCommandUITearOff<IQelImagePickItem, CQelImageDropDownItem>
    {
    public:
        using CQelCommandUITearOff::CQelCommandUITearOff;
        void SetIndex(int index) override { m_outer->SetIndex(index); }
        // The button keeps no item styles.
        void ModifyItemStyle(int, DWORD, DWORD) override {}
        DWORD GetItemStyle(int) override { return 0; }
    };

    class XUnsupported final : public CQelUnsupportedImpl
    {
    public:
        explicit XUnsupported(CQelImageDropDownItem* item) : CQelUnsupportedImpl(item), m_button(item) {}
        int GetCheckState() override { return m_button->m_selectedIndex; }

    private:
        CQelImageDropDownItem* m_button;
    };

    int m_selectedIndex = -1;
    std::unique_ptr<CQelImageList> m_imageList;
    XUnsupported m_unsupportedIndex{this};
    XImage m_face{this};
};

// The table-size grid as a drop-down's content object.
class CQelTablePickContent final : public IQelDropDownContent, public CHDlgCtrlCmdTarget
{
public:
    explicit CQelTablePickContent(CQelPopupItem* owner) : m_owner(owner) {}

    int Place(HWND window, const RECT& rect, bool show) override;
    bool Release() override;
    bool GetSize(SIZE* size) override;
    void ResizeContent(int cx, int cy) override;
    bool GetMinSize(SIZE* size) override { return size && m_control.GetMinClientSize(size); }
    LRESULT OnCtrlCommand(void* item, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    CQelTablePickCtrl& GetControl() { return m_control; }
    // The frame's bar manager the commands go to.
    void SetHost(IQelFrameBarManager* host) { m_host = host; }

private:
    // The grid: a change of its size lays the pop-up out again.
    class Grid final : public CQelTablePickCtrl
    {
    public:
        explicit Grid(CQelTablePickContent* content) : m_content(content) {}
        void OnMove() override;

    private:
        CQelTablePickContent* m_content;
    };

    CQelPopupItem* m_owner;
    IQelFrameBarManager* m_host = nullptr;
    Grid m_control{this};
};

// The table-size data of a descriptor: the halves of param[5] and param[6]
// (high first), of param[7] (low first) and the bitmap.
CQelTablePickCtrl::Data QelTablePickDataFromDesc(const QelCtrlItemDesc& desc);

class CQelTablePickItem final : public CQelContentDropDownItem
{
public:
    explicit CQelTablePickItem(const CQelCommandInfo& info);

    bool QueryItem(int kind, void** out) override;
    bool OnPopupMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnPopupMouseButton(const CQelFrameItemMsg& msg) override;
    bool OnPopupKey(int key) override;
    void DrawContentObject(CHDrawCtx& ctx) override;
    CQelTablePickContent* GetTableContent() const;

protected:
    void CreateContent() override;

private:
    bool ForwardToGrid(const CQelFrameItemMsg& msg);
};
