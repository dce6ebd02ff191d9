// The small item kinds every bar needs besides command buttons: separators,
// grippers, pop-up titles, labels, the glyph buttons of a bar's own frame
// (corner, close, bar menu, frame state, pin, pager), the tear-off strip,
// the resize grip of drop-downs, a button that reports its hot state to the
// frame and the split button. Each overrides a few operations of the item
// base; glyphs are drawn by the skin's glyph painter.
#pragma once

#include "frame/controls/ctrlitem.h"
#include "frame/controls/latchitems.h"

#include <string>

// Separators, grippers and titles share the bar-drag handling: a press on
// them drags a docked bar, a double-click docks or floats it.
class CQelBarDragItem : public CQelFrameCtrlItem
{
public:
    using CQelFrameCtrlItem::CQelFrameCtrlItem;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    bool Execute(const CQelFrameItemMsg& msg) override;

protected:
    // Separators and titles swallow right-button messages.
    virtual bool SwallowsRightButton() { return true; }
};

class CQelSeparatorItem : public CQelBarDragItem
{
public:
    explicit CQelSeparatorItem(const CQelCommandInfo& info);
    SIZE CalcSize() override;
    SIZE CalcMenuItemSize() override;
    void Draw(CHDrawCtx& ctx) override;
};

class CQelGripperItem : public CQelBarDragItem
{
public:
    explicit CQelGripperItem(const CQelCommandInfo& info);
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;

protected:
    bool SwallowsRightButton() override { return false; }
};

class CQelTitleItem : public CQelBarDragItem
{
public:
    explicit CQelTitleItem(const CQelCommandInfo& info);
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
};

// A label: drawn without hot, pressed, checked, disabled or arrow looks;
// running it does nothing.
class CQelLabelItem : public CQelFrameCtrlItem
{
public:
    explicit CQelLabelItem(const CQelCommandInfo& info);
    DWORD GetDrawState() override;
    bool Execute(const CQelFrameItemMsg& msg) override;
};

// Glyph buttons: a skin glyph, the item's tooltip on mouse moves.
class CQelGlyphButtonItem : public CQelFrameCtrlItem
{
public:
    CQelGlyphButtonItem(const CQelCommandInfo& info, int glyph, int widthMetric, int heightMetric);
    SIZE CalcSize() override;
    void Draw(CHDrawCtx& ctx) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    // The glyph state from the item state: hot, disabled, pressed (when not
    // checked).
    DWORD GetGlyphState();
    // Whether the glyph is drawn where the item stands (a glyph whose bars
    // are missing draws nothing, and screen readers are told it is not
    // shown).
    bool IsDrawn();

protected:
    // The glyph's extra state bits; false when the glyph is not drawn.
    virtual bool GetGlyph(int& glyph, DWORD& extra);
    IQelDockBarFace* GetDockBarFace();

    int m_glyph;
    int m_widthMetric;
    int m_heightMetric;
};

class CQelCornerGlyphItem : public CQelGlyphButtonItem
{
public:
    explicit CQelCornerGlyphItem(const CQelCommandInfo& info);
    void Draw(CHDrawCtx& ctx) override;
};

class CQelFrameGlyphItem : public CQelGlyphButtonItem
{
public:
    explicit CQelFrameGlyphItem(const CQelCommandInfo& info);
    bool Execute(const CQelFrameItemMsg& msg) override;
};

class CQelBarMenuGlyphItem : public CQelGlyphButtonItem
{
public:
    explicit CQelBarMenuGlyphItem(const CQelCommandInfo& info);
    bool Execute(const CQelFrameItemMsg& msg) override;

protected:
    bool GetGlyph(int& glyph, DWORD& extra) override;
};

class CQelFrameStateGlyphItem : public CQelGlyphButtonItem
{
public:
    explicit CQelFrameStateGlyphItem(const CQelCommandInfo& info);
    bool Execute(const CQelFrameItemMsg& msg) override;

protected:
    bool GetGlyph(int& glyph, DWORD& extra) override;
};

class CQelFramePinGlyphItem : public CQelGlyphButtonItem
{
public:
    explicit CQelFramePinGlyphItem(const CQelCommandInfo& info);
    bool Execute(const CQelFrameItemMsg& msg) override;

protected:
    bool GetGlyph(int& glyph, DWORD& extra) override;
};

// Counts rapid successive clicks by their tick counts: a click continues
// the run when it follows the last within 600 ms, within 200 ms from the
// eighth click on, and after more than 300 ms (still within 600) when it is
// the third or the tenth; any other click starts a new run of one.
class CQelClickCounter
{
public:
    // The click at this tick; the run's length after it.
    int Count(DWORD tick);
    int GetCount() const { return m_count; }

private:
    int m_count = 0;
    DWORD m_last = 0;
};

class CQelPagerGlyphItem : public CQelGlyphButtonItem
{
public:
    // The run's length that shows the kept text.
    static constexpr int kShownAt = 11;

    explicit CQelPagerGlyphItem(const CQelCommandInfo& info);
    void SetItemRect(const RECT& rect) override;
    // Runs the command, then, for a Korean user, counts the click: the
    // eleventh of a run shows the kept text as the glyph's tip, every other
    // click an empty one.
    bool Execute(const CQelFrameItemMsg& msg) override;
    // The kept text, unscrambled.
    static std::u16string GetKeptText();

protected:
    bool GetGlyph(int& glyph, DWORD& extra) override;
    // The tick count of a click (tests give their own).
    virtual DWORD ClickTick();

private:
    CQelClickCounter m_clicks;
};

// The strip at the top of a drop-down: a press on it tears the drop-down's
// entries off into a floating bar (made the first time, shown again
// afterwards) that follows the pointer.
class CQelTearOffItem : public CQelFrameCtrlItem
{
public:
    // A torn-off bar's id: the drop-down's command id plus this.
    static constexpr int kBarIdOffset = 0x8000000;
    // Drop-down styles read: entries keep their menu look (copies of kinds
    // other than plain buttons are put in menu mode), and the floating bar
    // never docks.
    static constexpr DWORD kStyleMenuLook = 0x40000;
    static constexpr DWORD kStyleNoDocking = 0x80000;
    static constexpr DWORD kBarStyleNoDocking = 0x1000;

    explicit CQelTearOffItem(const CQelCommandInfo& info);
    SIZE CalcMenuItemSize() override;
    void Draw(CHDrawCtx& ctx) override;
    bool QueryItem(int kind, void** out) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    // Tears the parent drop-down off into its floating bar; false when the
    // item has no parent drop-down or no bar could be made.
    bool TearOff(const CQelFrameItemMsg& msg);
};

// A drop-down's caption as a bar's name: cut where a mnemonic marker begins
// ("(&X)" or a lone "&").
std::u16string QelCutMnemonicMarker(const std::u16string& caption);

// What a size grip resizes (QueryItem kind QEL_QUERY_GRIP_SIZABLE): the
// picker of a drop-down's pop-up, in pixels.
constexpr int QEL_QUERY_GRIP_SIZABLE = 0x52;
class IQelGripSizable
{
public:
    // The present size; false when the picker has none.
    virtual bool GetGripSize(SIZE* size) = 0;
    virtual SIZE GetGripMinSize() = 0;
    virtual void SetGripSize(SIZE size) = 0;

protected:
    ~IQelGripSizable() = default;
};

class CQelSizeGripItem : public CQelFrameCtrlItem
{
public:
    static constexpr DWORD kLeft = 8;
    static constexpr DWORD kTop = 0x20;
    explicit CQelSizeGripItem(const CQelCommandInfo& info);
    bool QueryItem(int kind, void** out) override;
    SIZE CalcMenuItemSize() override;
    void Draw(CHDrawCtx& ctx) override;
    bool OnSetCursor(POINT point) override;
    bool HitTest(POINT point) override;
    // A press in the hit area resizes the pop-up's picker with the pointer
    // until the button is released or a key is pressed.
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    void SetPositionFlags(DWORD flags) { m_position = flags; }
    DWORD GetPositionFlags() const { return m_position; }
    // The area that starts a resize: the item widened outwards.
    RECT GetHitRect();
    // The pointer shape over the grip (QEL_IDC_*).
    UINT GetCursorId();
    // The picker's size after the pointer travelled (dx, dy) from where the
    // drag began at size start: a left or top grip grows the other way, the
    // whole-width grip (style 1) keeps the width, never below minimum.
    SIZE SizeForTravel(SIZE start, SIZE minimum, int dx, int dy);
    // The picker the grip resizes: a gallery among the pop-up's entries,
    // else the drop-down itself; null when neither can be resized.
    IQelGripSizable* FindSizable();

private:
    DWORD m_position = 0;
};

// A button that tells the frame when it becomes hot and when it is left
// ("HCWM_TOOLBAR_BTN_FOCUSCHANGE", "HCWM_TOOLBAR_BTN_CLOSED").
class CQelHotTrackItem : public CQelFrameCtrlItem
{
public:
    explicit CQelHotTrackItem(const CQelCommandInfo& info);
    DWORD SetHot(bool hot, bool redraw) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;

private:
    void Report(bool hot);
    int m_reported = -1;
};

// A button whose arrow part runs a second command (param word 2); its
// command part is a latch button.
class CQelSplitButtonItem : public CQelLatchButtonItem
{
public:
    explicit CQelSplitButtonItem(const CQelCommandInfo& info);
    DWORD GetDrawState() override;
    bool Execute(const CQelFrameItemMsg& msg) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    // The arrow part of the item rectangle (empty without a split).
    RECT GetArrowRect();

private:
    bool m_inArrow = false;
};

// The registered messages of the hot-tracking button.
UINT GetToolbarButtonFocusChangeMessage();
UINT GetToolbarButtonClosedMessage();
