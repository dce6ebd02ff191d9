// The zoom slider pop-up of the status bar's zoom pane: a small window above
// the pane with a vertical slider over the zoom range, a column of preset
// buttons ("%d%%") beside it and a column of item buttons (named zoom
// modes), separators and spacers from the pane's record. With three or more
// presets the slider is mapped so that each preset value lies at the height
// of its button. A choice goes to the pane's ApplyZoom; moving the slider
// zooms at once and keeps the pop-up open, a button or Enter zooms and
// closes it, Escape and a press outside close it without a zoom.
//
// The window is a pop-up of the window system that never takes the keyboard
// focus: while it is shown it holds the mouse capture, and the frame hands
// it the keys through the zoom pane.
#pragma once

#include "platform/ui/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHDrawCtx;
class CQelFrameAccessible;
class CQelZoomSliderAccessible;
class IQelStatusBarOwner;

// One zoom item of the pane's record.
struct ZoomItemRecord
{
    int32_t reserved = 0;
    int32_t value = 0; // the mode the item applies
    int32_t type = 0;  // QEL_ZOOM_ITEM_*
    int32_t stringId = 0;
    int32_t bitmapId = 0;
};
// What StatusPaneInfo::records points to for a zoom pane.
using ZoomItemRecords = std::vector<ZoomItemRecord>;

constexpr int32_t QEL_ZOOM_ITEM_SPACER = 0;
constexpr int32_t QEL_ZOOM_ITEM_SEPARATOR = 1;
constexpr int32_t QEL_ZOOM_ITEM_CHECK = 2;  // a button that shows a check
constexpr int32_t QEL_ZOOM_ITEM_BUTTON = 3; // a plain button
constexpr int32_t QEL_ZOOM_ITEM_QUICK = 4;  // the button the pane's quick button applies
constexpr int32_t QEL_ZOOM_ITEM_GROUP_OPEN = 5;
constexpr int32_t QEL_ZOOM_ITEM_GROUP_CLOSE = 6;

// Mode 255: a plain percentage; the other modes are the items' values (the
// viewer's quick item fits the view).
constexpr int QEL_ZOOM_MODE_PERCENT = 255;
constexpr int QEL_ZOOM_MODE_FIT = 1;

// The string and the picture of the quick item's button.
constexpr int kZoomQuickItemString = 21323;
constexpr int kZoomQuickItemBitmap = 20522;

// What the pop-up asks of its zoom pane.
class IQelZoomPaneSite
{
public:
    virtual int GetItemCount() = 0;
    // The record at index; null beyond the end.
    virtual const ZoomItemRecord* GetItem(int index) = 0;
    // Sends a zoom to the frame (a percentage outside the limits is not
    // sent); whether it was sent.
    virtual bool ApplyZoom(int mode, int zoom) = 0;
    // Shows the zoom in the pane's edit box (not while the user types).
    virtual void RuzuZoom(int mode, int zoom) = 0;
    // The text the pane's edit box shows.
    virtual std::u16string GetZoomText() = 0;
    // The pop-up was hidden.
    virtual void OnPopupHidden() {}

protected:
    ~IQelZoomPaneSite() = default;
};

// The slider's position map: the slider runs over positions from the
// range's minimum to its maximum; with a map, each position stands for the
// value of the map's table, so that chosen values sit at chosen heights.
class CQelZoomSliderCtrl
{
public:
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    // The position (clamped to the range) and the value it stands for.
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    int GetValue() const { return PositionToValue(m_pos); }
    void SetValue(int value) { SetPos(ValueToPosition(value)); }

    // A point of the map: the value sits at the fraction of the slider's
    // length from the bottom (0 bottom, 1 top). Refused (false) when the
    // value is not strictly inside the range, the fraction not strictly
    // between 0 and 1, the value already present, or the points with the
    // next greater and the next smaller value not above and below it.
    bool AddMapPoint(int value, double fraction);
    void ClearMapPoints();
    // Builds the table from the points; without points the map is cleared
    // and off (false).
    bool BuildMap();
    bool IsMapOn() const { return m_mapOn && !m_table.empty(); }
    void EnableMap(bool on) { m_mapOn = on; }
    int PositionToValue(int position) const;
    int ValueToPosition(int value) const;

    // Geometry: the slider's rectangle, its channel (the thumb's centre
    // runs over it; the maximum at its top) and the thumb.
    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& GetRect() const { return m_rect; }
    RECT GetChannelRect() const;
    RECT GetThumbRect() const;
    static constexpr int kThumbHeight = 10;
    // The position whose thumb centre is nearest to y.
    int PositionFromY(int y) const;
    int YFromPosition(int position) const;
    void Draw(CHDrawCtx& ctx, bool focused) const;

private:
    struct MapPoint
    {
        int value;
        double fraction;
    };
    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    std::vector<MapPoint> m_points;
    std::vector<int> m_table;
    bool m_mapOn = false;
    RECT m_rect{};
};

class CQelZoomSliderWnd final : public IQelWindowProc
{
public:
    // Focus zones; 100 is added while the mouse took the focus away.
    static constexpr int kZoneSlider = 0;
    static constexpr int kZonePresets = 1;
    static constexpr int kZoneItems = 2;
    static constexpr int kZoneTaken = 100;

    CQelZoomSliderWnd(IQelZoomPaneSite* site, IQelStatusBarOwner* owner);
    ~CQelZoomSliderWnd();
    CQelZoomSliderWnd(const CQelZoomSliderWnd&) = delete;
    CQelZoomSliderWnd& operator=(const CQelZoomSliderWnd&) = delete;

    // Builds the items and presets; the window itself is made hidden when
    // the pop-up is first placed (false when it cannot be made).
    bool Create();
    bool EnsureWindow();
    HWND GetWindow() const { return m_window; }

    // Before showing: the range from the frame; Ctrl without Shift in the
    // press's key state starts a thumb drag at once.
    void Prepare(WPARAM keyState);
    // The size the pop-up needs.
    SIZE GetNeededSize() const;
    // Places the pop-up above the pane: its bottom 3 pixels above the
    // pane's top, its right edge the pane's right edge (screen coordinates),
    // kept inside the work area.
    void Place(const RECT& paneScreen);
    void SetSliderValue(int value) { m_slider.SetValue(value); }
    int GetSliderValue() const { return m_slider.GetValue(); }
    // Checks the preset whose value equals the slider's and the checkable
    // items whose text is the pane's zoom text.
    void SyncButtons();
    // Lays out the client area of the given size.
    void LayOut(int width, int height);
    // Shows the pop-up; a thumb drag that Prepare asked for starts at the
    // next paint.
    void Show();
    void Hide();
    bool IsShown() const { return m_shown; }

    // Keys from the frame while the pop-up is shown; true when taken.
    bool OnKey(UINT message, WPARAM key);
    // Mouse messages in client coordinates (what the window receives).
    void OnMouse(UINT message, WPARAM keyState, int x, int y);

    // The value of the quick item (0 when none), whether an item button has
    // the value, and the text that shows (mode, zoom).
    int GetQuickValue() const { return m_quickValue; }
    bool IsItemValue(int value) const;
    std::u16string ZoomText(int mode, int zoom) const;

    // What the tests look at.
    struct Button
    {
        int value = 0;
        std::u16string text;
        RECT rect{};
        bool checked = false;
        // An item button's picture (owned by the pop-up; null for none).
        HBITMAP image = nullptr;
    };
    const std::vector<Button>& GetPresets() const { return m_presets; }
    int GetItemButtonCount() const;
    // The item buttons in order (their pictures, texts and places).
    std::vector<Button> GetItemButtons() const;
    const CQelZoomSliderCtrl& GetSlider() const { return m_slider; }
    int GetFocusZone() const { return m_focusZone; }
    int GetPresetIndex() const { return m_presetIndex; }
    int GetItemIndex() const { return m_itemIndex; }
    bool IsDragging() const { return m_dragging; }
    bool IsDragPending() const { return m_dragPending != 0; }
    // The window's accessible object (its slider); null before the window.
    CQelFrameAccessible* GetAccessible() const;

    // IQelWindowProc.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    struct Item
    {
        int value = 0;
        int kind = 0; // 1 spacer, 2 separator, 3 button
        int group = 0;
        bool checkable = false;
        Button button;
    };
    void BuildItems();
    void DropItemImages();
    void BuildPresets();
    int PresetColumnWidth() const;
    int ItemColumnWidth() const;
    int ItemColumnHeight() const;
    void Paint();
    void StartPendingDrag();
    void SliderMoved();
    void FocusZone(int zone);
    // Applies a choice and hides the window.
    void Choose(int mode, int zoom);
    std::vector<int> Presets() const;

    IQelZoomPaneSite* m_site;
    IQelStatusBarOwner* m_owner;
    HWND m_window = nullptr;
    std::unique_ptr<CQelZoomSliderAccessible> m_accessible;
    bool m_shown = false;
    CQelZoomSliderCtrl m_slider;
    std::vector<Button> m_presets;
    std::vector<Item> m_items;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_mouseTracking = false;
    bool m_keyboardCues = false;
    int m_dragMode = 0;
    int m_dragPending = 0;
    bool m_dragging = false;
    // The pointer's distance below the thumb's centre while dragging.
    int m_dragOffset = 0;
    int m_quickValue = 0;
    int m_focusZone = kZoneSlider;
    int m_presetIndex = 0;
    int m_itemIndex = 0;
    int m_hotPreset = -1;
    int m_hotItem = -1;
    POINT m_lastMouse{-100000, -100000};
};
