// CQelFrameComboSpinCtrl: the combo box whose value steps with Up and Down
// (Page Up and Page Down ten steps, the wheel) and carries a unit, such as a
// font-size or a length box. Its position is a length in device pixels of
// the control's resolution (the monitor's DPI); the box shows it in the
// control's unit (points, millimetres, centimetres, inches, picas, pixels)
// with the unit's mark, and the command layer reads and writes it in whole
// points (GetText / SetText). A typed value may carry any length unit's
// mark ("2 cm", "1in"); a text that is not a number is refused and the
// box shows its value again. An empty text stands for mixed values (the
// don't-care state).
//
// The default unit manager holds the program's default unit (centimetres,
// or inches where the user's locale measures in inches; points when set)
// and tells the combo-spin items when it changes, so their boxes follow it.
#pragma once

#include "frame/controls/comboitem.h"

#include <string>
#include <vector>

// Units by number; 0 none.
constexpr int QEL_UNIT_NONE = 0;
constexpr int QEL_UNIT_PT = 1;
constexpr int QEL_UNIT_MM = 2;
constexpr int QEL_UNIT_CM = 3;
constexpr int QEL_UNIT_IN = 4;
constexpr int QEL_UNIT_PI = 5;
constexpr int QEL_UNIT_PX = 6;
constexpr int QEL_UNIT_GP = 7;
constexpr int QEL_UNIT_PERCENT = 8;
constexpr int QEL_UNIT_CH = 9;

// The mark of a unit ("pt" ... "ch"); empty for any other number.
const char16_t* QelUnitMark(int unit);
// How many of the unit make an inch; 0 for units that are no length
// (points 72, millimetres 25.4, centimetres 2.54, inches 1, picas 6).
double QelUnitsPerInch(int unit);
// A position (device pixels at dpi) in the unit, and back. Lengths convert
// through the inch, pixels are the position itself, other units keep the
// number. False (nothing written) for a resolution that is not above 0.
bool QelPositionToUnit(double position, int unit, double dpi, double* value);
bool QelUnitToPosition(double value, int unit, double dpi, double* position);
// Reads a typed value: a decimal number (sign, digits, one point or
// comma) and optionally, after blanks, a unit mark; unit is the mark's
// unit or 0. False for a text that is no such value (no digits, other
// characters, a number out of range).
bool QelParseUnitValue(const std::u16string& text, double* value, int* unit);
// The value with at most two decimals (trailing zeros dropped; pixels and
// points one), a blank and the unit's mark; "-0" never.
std::u16string QelFormatUnitValue(double value, int unit);
// The step of Up and Down in the unit: 0.1 for centimetres and inches,
// 1 for the others.
double QelUnitStep(int unit);

// {7DEE529E-DFCA-40F5-832A-E9596DB8447E}
constexpr IID IID_IQelFrameComboSpinCtrl = {
    0x7DEE529E, 0xDFCA, 0x40F5, {0x83, 0x2A, 0xE9, 0x59, 0x6D, 0xB8, 0x44, 0x7E}};

struct IQelFrameComboSpinCtrl : IQelFrameComboBox
{
    virtual double GetDPI() = 0;
    // E_INVALIDARG (resolution kept) for a resolution not above 0.
    [[nodiscard]] virtual HRESULT SetDPI(double dpi) = 0;
    virtual void SetDontcare(BOOL dontcare) = 0;
    // The unit (1 to 9, 0 none); whether the shown value converts to it;
    // whether the box redraws.
    virtual void ComboSpinInit(int unit, BOOL convert, BOOL refresh) = 0;
    // A mark shown instead of the unit's own (null: the unit's).
    virtual void SetUnitMark(const WCHAR* mark) = 0;
    // The positions the value stays within.
    virtual void SetRange(double low, double high) = 0;
    // Whether the last typed text was refused.
    [[nodiscard]] virtual BOOL IsError() = 0;
    // E_FAIL (nothing written) without a position (mixed values).
    [[nodiscard]] virtual HRESULT GetPos(double* value) = 0;
    [[nodiscard]] virtual HRESULT SetPos(double value) = 0;
    virtual void SetRatio(double ratio) = 0;
    virtual double GetRatio() = 0;
    // Steps the value by delta steps of the unit.
    [[nodiscard]] virtual HRESULT Deltapos(int delta) = 0;
    virtual void SetUnit(int unit) = 0;
    virtual int GetUnit() = 0;
    // Steps per key press (1 and up).
    virtual void SetAccel(int value) = 0;
    virtual const WCHAR* GetWindowText() = 0;
    virtual void SetWindowText(const WCHAR* text) = 0;
    virtual void SetSel(int start, int end, BOOL noScroll) = 0;
    virtual void KillFocus() = 0;

protected:
    ~IQelFrameComboSpinCtrl() = default;
};

class CQelFrameComboSpinCtrl : public CQelFrameCombo
{
public:
    CQelFrameComboSpinCtrl(CQelFrameCtrlItem* item, IQelFrameCtrlOwner* owner);
    ~CQelFrameComboSpinCtrl() override;

    IQelFrameComboSpinCtrl* GetSpinInterface() { return &m_spinFace; }
    [[nodiscard]] HRESULT QueryOwnInterface(REFIID riid, void** ppv) override;
    // The registered messages "QELFTCWM_GET_FRAMECOMBOBOX" and
    // "QELFTCWM_GET_FRAMECOMBOSPINCTRL" both answer this control's face.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The value in whole points (truncated towards zero); null without a
    // position.
    const WCHAR* GetPosText();
    // Reads points: sets the position when it differs. An empty text puts
    // the box into the don't-care state. A text that is no number is
    // refused: false, nothing changes.
    bool SetPosText(const WCHAR* text);
    // Inserts text, a blank and the mark of the unit override (or of the
    // unit); the index taken.
    int InsertItemWithUnit(int index, const WCHAR* text, LPARAM data, int image);
    int AddItemWithUnit(const WCHAR* text) { return InsertItemWithUnit(-1, text, 0, -1); }
    [[nodiscard]] HRESULT SetPos(double value);
    [[nodiscard]] HRESULT SetDPI(double dpi);
    double GetDPI() const { return m_dpi; }
    void SetDontcare(bool dontcare);
    bool IsDontcare() const { return m_dontcare; }
    bool HasPos() const { return m_hasPos; }
    double GetPosition() const { return m_pos; }
    void ComboSpinInit(int unit, bool convert);
    int GetUnit() const { return m_unit; }
    void SetUnitOverride(int unit);
    int GetUnitOverride() const { return m_unitOverride; }
    // The unit the box shows: the override, else the unit.
    int GetDisplayUnit() const { return m_unitOverride ? m_unitOverride : m_unit; }
    void SetRange(double low, double high);
    bool IsError() const { return m_error; }
    [[nodiscard]] HRESULT Deltapos(int delta);

    // The image an owner-drawn entry shows when it is given none (a
    // negative index): the default entry image of the list (not owned; the
    // item's list); -1 for none.
    void SetDefaultEntryImage(const CQelImageList* list, int index);
    const CQelImageList* GetDefaultEntryImageList() const { return m_defaultImageList; }
    int GetDefaultEntryImage() const { return m_defaultImage; }
    // The framework's look of the box (1 the plain combo-spin, 2 the
    // second kind the descriptor asks for).
    void SetComboSpinStyle(int style) { m_comboSpinStyle = style; }
    int GetComboSpinStyle() const { return m_comboSpinStyle; }

    // IQelTextControlSink.
    void OnTextCommit() override;
    void OnTextRevert() override;
    bool OnTextStep(int delta) override;
    void OnTextFocus(bool focus) override;
    // The unit button: the next length unit (points, millimetres,
    // centimetres, inches, picas, then points again), the value converted;
    // a unit that is no length stays.
    void OnUnitButton() override;

private:
    // The unit button shows the mark set for the box, else the display
    // unit's own; none without a unit.
    void ShowUnitLabel();
    // Shows the position in the display unit (committed).
    void ShowPos();
    // Reads the shown text as a position; false for a refused text.
    bool ReadTypedPos(double* position);

    class XSpinFace final : public CQelTearOff<IQelFrameComboSpinCtrl, CQelFrameCtrlItem>
    {
    public:
        XSpinFace(CQelFrameCtrlItem* item, CQelFrameComboSpinCtrl* ctrl) : CQelTearOff(item), m_ctrl(ctrl) {}
        IQelFrameComboBox* Combo() { return m_ctrl->GetInterface(); }
        [[nodiscard]] HRESULT Enable(BOOL enable) override { return Combo()->Enable(enable); }
        [[nodiscard]] HRESULT SetCheck(int state) override { return Combo()->SetCheck(state); }
        [[nodiscard]] HRESULT SetText(const WCHAR* text) override
        {
            return m_ctrl->SetPosText(text) ? S_OK : E_INVALIDARG;
        }
        int GetData() override { return Combo()->GetData(); }
        int GetImageId() override { return Combo()->GetImageId(); }
        [[nodiscard]] BOOL IsEnabled() override { return Combo()->IsEnabled(); }
        const WCHAR* GetText() override { return m_ctrl->GetPosText(); }
        [[nodiscard]] HRESULT SetData(int value) override { return Combo()->SetData(value); }
        int GetCount() override { return Combo()->GetCount(); }
        int GetCurSel() override { return Combo()->GetCurSel(); }
        int SetCurSel(int index) override { return Combo()->SetCurSel(index); }
        void ResetContent() override { Combo()->ResetContent(); }
        int InsertItem(int index, const WCHAR* text, LPARAM data, int image) override
        {
            return m_ctrl->InsertItemWithUnit(index, text, data, image);
        }
        int AddString(const WCHAR* text) override { return m_ctrl->AddItemWithUnit(text); }
        int DeleteString(int index) override { return Combo()->DeleteString(index); }
        int GetLBText(int index, WCHAR* buffer, int size) override
        {
            return Combo()->GetLBText(index, buffer, size);
        }
        int SelectStringExact(int, const WCHAR*, BOOL) override { return -1; }
        int SetItemHeight(int index, int height) override { return Combo()->SetItemHeight(index, height); }
        int GetItemHeight(int index) override { return Combo()->GetItemHeight(index); }
        int UpdateDroppedWidth() override { return Combo()->UpdateDroppedWidth(); }
        LPARAM GetItemData(int index) override { return Combo()->GetItemData(index); }
        int SetItemData(int index, LPARAM data) override { return Combo()->SetItemData(index, data); }
        [[nodiscard]] BOOL GetDroppedState() override { return Combo()->GetDroppedState(); }
        int HasFocus() override { return Combo()->HasFocus(); }
        double GetDPI() override { return m_ctrl->m_dpi; }
        [[nodiscard]] HRESULT SetDPI(double dpi) override { return m_ctrl->SetDPI(dpi); }
        void SetDontcare(BOOL dontcare) override { m_ctrl->SetDontcare(dontcare != FALSE); }
        void ComboSpinInit(int unit, BOOL convert, BOOL) override
        {
            m_ctrl->ComboSpinInit(unit, convert != FALSE);
        }
        void SetUnitMark(const WCHAR* mark) override;
        void SetRange(double low, double high) override { m_ctrl->SetRange(low, high); }
        [[nodiscard]] BOOL IsError() override { return m_ctrl->m_error ? TRUE : FALSE; }
        [[nodiscard]] HRESULT GetPos(double* value) override;
        [[nodiscard]] HRESULT SetPos(double value) override { return m_ctrl->SetPos(value); }
        void SetRatio(double ratio) override { m_ctrl->m_ratio = ratio; }
        double GetRatio() override { return m_ctrl->m_ratio; }
        [[nodiscard]] HRESULT Deltapos(int delta) override { return m_ctrl->Deltapos(delta); }
        void SetUnit(int unit) override { m_ctrl->ComboSpinInit(unit, true); }
        int GetUnit() override { return m_ctrl->m_unit; }
        void SetAccel(int value) override { m_ctrl->m_accel = value > 0 ? value : 1; }
        const WCHAR* GetWindowText() override { return m_ctrl->Control().GetText().c_str(); }
        void SetWindowText(const WCHAR* text) override;
        void SetSel(int start, int end, BOOL) override { m_ctrl->Control().SetSel(start, end); }
        void KillFocus() override { m_ctrl->Control().KillFocus(); }

    private:
        CQelFrameComboSpinCtrl* m_ctrl;
    };

    XSpinFace m_spinFace{GetItem(), this};
    std::u16string m_posText;
    std::u16string m_unitMark;
    double m_dpi = 96.0;
    double m_pos = 0.0;
    double m_low = -1e9;
    double m_high = 1e9;
    double m_ratio = 1.0;
    int m_unit = QEL_UNIT_PT;
    int m_unitOverride = 0;
    const CQelImageList* m_defaultImageList = nullptr;
    int m_defaultImage = -1;
    int m_comboSpinStyle = 1;
    int m_accel = 1;
    bool m_hasPos = false;
    bool m_dontcare = false;
    bool m_error = false;
    friend class XSpinFace;
};

// The program's default unit of lengths and the items that follow it.
class CQelFrameCtrlItem;
class CQelDefaultUnitManager
{
public:
    // Centimetres, or inches where the locale measures in inches.
    CQelDefaultUnitManager();
    int GetUnit() const { return m_unit; }
    // QEL_UNIT_PT, _CM or _IN (others refused: false); every listener hears
    // OnValueChanged (null, unit) when it changed.
    bool SetUnit(int unit);
    void AddListener(CQelFrameCtrlItem* item);
    void RemoveListener(CQelFrameCtrlItem* item);

private:
    int m_unit;
    std::vector<CQelFrameCtrlItem*> m_listeners;
};

// The process's manager (UI thread).
CQelDefaultUnitManager& GetDefaultUnitManager();
