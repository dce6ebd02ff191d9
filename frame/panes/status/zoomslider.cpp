#include "frame/panes/status/zoomslider.h"

#include "foundation/string/qelstring.h"
#include "frame/menus/popupwnd.h"
#include "frame/panes/status/statusbar.h"
#include "frame/panes/status/statusbaraccessible.h"
#include "platform/ui/accessible.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/paintwindow.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"

#include <algorithm>
#include <cmath>

namespace QelZoomSliderImpl {

constexpr int kPresetHeight = 17;
constexpr int kSpacerHeight = 10;
constexpr int kSeparatorHeight = 6;
constexpr int kItemHeight = 22;
constexpr int kSliderWidth = 19;
constexpr WPARAM kMkShift = 0x4;
constexpr WPARAM kMkControl = 0x8;
constexpr WPARAM kMkLButton = 0x1;

int TextWidth(const std::u16string& text)
{
    return int(QelMeasureUiText(text.c_str(), QEL_FONT_BAR, QEL_DT_SINGLELINE).cx);
}

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Where an item button's text starts: 3 pixels right of its picture, 3
// from its left edge; 19 without a picture.
template <class Button>
int ImageColumn(const Button& button)
{
    SIZE size{};
    if (button.image && QelGetBitmapSize(button.image, &size) && size.cx > 0) return 3 + int(size.cx) + 3;
    return 19;
}

std::u16string Percent(int value)
{
    CQelStringW text;
    text.Format(u"%d%%", value);
    return text.GetString();
}

} // namespace QelZoomSliderImpl

using namespace QelZoomSliderImpl;

// ---------------------------------------------------------------------------
// The slider

void CQelZoomSliderCtrl::SetRange(int minimum, int maximum)
{
    const int value = GetValue();
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    // A table of another range is no longer right.
    if (!m_table.empty() && int(m_table.size()) != m_max - m_min + 1) {
        m_table.clear();
        m_mapOn = false;
    }
    SetValue(value);
}

void CQelZoomSliderCtrl::SetPos(int position)
{
    m_pos = std::clamp(position, m_min, m_max);
}

void CQelZoomSliderCtrl::ClearMapPoints()
{
    m_points.clear();
}

bool CQelZoomSliderCtrl::AddMapPoint(int value, double fraction)
{
    if (m_min >= m_max || value <= m_min || value >= m_max) return false;
    if (!(fraction > 0.0 && fraction < 1.0)) return false;
    auto at = std::lower_bound(m_points.begin(), m_points.end(), value,
                               [](const MapPoint& p, int v) { return p.value < v; });
    if (at != m_points.end() && at->value == value) return false;
    // The next greater value must sit higher, and the next smaller one
    // lower: a point above a greater value would make the slider's values
    // run backwards between them.
    if (at != m_points.end() && !(at->fraction > fraction)) return false;
    if (at != m_points.begin() && !((at - 1)->fraction < fraction)) return false;
    m_points.insert(at, MapPoint{value, fraction});
    return true;
}

bool CQelZoomSliderCtrl::BuildMap()
{
    m_table.clear();
    m_mapOn = false;
    if (m_points.empty() || m_min >= m_max) return false;
    const int64_t count = int64_t(m_max) - m_min + 1;
    m_table.assign(size_t(count), m_max);
    int startPos = m_min, startValue = m_min;
    m_table[0] = m_min;
    auto segment = [&](int endPos, int endValue) {
        endPos = std::clamp(endPos, startPos, m_max);
        const int span = endPos - startPos;
        for (int p = startPos; p <= endPos; ++p) {
            const double step = span > 0 ? double(endValue - startValue) * (p - startPos) / span : 0.0;
            m_table[size_t(p - m_min)] = span > 0 ? int(double(startValue) + step) : endValue;
        }
        startPos = endPos;
        startValue = endValue;
    };
    for (const MapPoint& point : m_points)
        segment(m_min + int(std::floor(double(count) * point.fraction)) - 1, point.value);
    segment(m_max, m_max);
    m_mapOn = true;
    return true;
}

int CQelZoomSliderCtrl::PositionToValue(int position) const
{
    if (!IsMapOn() || position < m_min || position > m_max) return position;
    return m_table[size_t(position - m_min)];
}

int CQelZoomSliderCtrl::ValueToPosition(int value) const
{
    if (!IsMapOn() || value < m_min || value > m_max) return value;
    const auto at = std::find_if(m_table.begin(), m_table.end(), [value](int v) { return v >= value; });
    return m_min + int(at - m_table.begin());
}

RECT CQelZoomSliderCtrl::GetChannelRect() const
{
    const LONG middle = (m_rect.left + m_rect.right) / 2;
    return RECT{middle - 2, m_rect.top + kThumbHeight / 2, middle + 2, m_rect.bottom - kThumbHeight / 2};
}

int CQelZoomSliderCtrl::YFromPosition(int position) const
{
    const RECT channel = GetChannelRect();
    const int length = int(channel.bottom - channel.top);
    if (m_max <= m_min || length <= 0) return int(channel.bottom);
    // The maximum at the top.
    return int(channel.bottom) - int(int64_t(position - m_min) * length / (m_max - m_min));
}

int CQelZoomSliderCtrl::PositionFromY(int y) const
{
    const RECT channel = GetChannelRect();
    const int length = int(channel.bottom - channel.top);
    if (m_max <= m_min || length <= 0) return m_min;
    const int from = std::clamp(int(channel.bottom) - y, 0, length);
    return m_min + int((int64_t(from) * (m_max - m_min) + length / 2) / length);
}

RECT CQelZoomSliderCtrl::GetThumbRect() const
{
    const int y = YFromPosition(m_pos);
    return RECT{m_rect.left + 1, y - kThumbHeight / 2, m_rect.right - 1, y + kThumbHeight / 2};
}

void CQelZoomSliderCtrl::Draw(CHDrawCtx& ctx, bool focused) const
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartField, GetChannelRect(), 0);
    skin.DrawPart(ctx, kSkinPartThumb, GetThumbRect(), focused ? QEL_SKIN_HOT : 0);
}

// ---------------------------------------------------------------------------
// The window

CQelZoomSliderWnd::CQelZoomSliderWnd(IQelZoomPaneSite* site, IQelStatusBarOwner* owner)
    : m_site(site), m_owner(owner)
{}

CQelZoomSliderWnd::~CQelZoomSliderWnd()
{
    DropItemImages();
    if (m_window) {
        QelSetWindowAccessibleChildren(m_window, {});
        if (GetCapture() == m_window) ReleaseCapture();
        HWND window = m_window;
        QelSetWindowProc(window, nullptr);
        m_window = nullptr;
        DestroyWindow(window);
    }
}

std::vector<int> CQelZoomSliderWnd::Presets() const
{
    return m_owner ? m_owner->GetZoomPresets() : std::vector<int>{};
}

bool CQelZoomSliderWnd::Create()
{
    BuildItems();
    BuildPresets();
    m_slider.SetRange(m_owner ? m_owner->GetMinZoom() : 10, m_owner ? m_owner->GetMaxZoom() : 400);
    return true;
}

bool CQelZoomSliderWnd::EnsureWindow()
{
    // The window is made when the pop-up first opens.
    if (m_window) return true;
    QelWindowCreate create;
    create.className = u"QEL_ZOOMCTRLWND";
    create.title = u"Zoom";
    create.style = DWORD(WS_POPUP);
    create.rect = RECT{0, 0, 153, 193};
    create.proc = this;
    create.menuPopup = true;
    m_window = QelCreateWindow(create);
    if (!m_window) return false;
    // Screen readers find the pop-up's slider under its window.
    m_accessible = std::make_unique<CQelZoomSliderAccessible>(this);
    if (QelSetWindowAccessibleChildren(m_window, {m_accessible.get()}))
        if (CQelAccessibleProxy* proxy = m_accessible->AccProxy())
            if (void* parent = QelGetWindowAccessible(m_window)) proxy->SetParent(parent);
    return true;
}

CQelFrameAccessible* CQelZoomSliderWnd::GetAccessible() const
{
    return m_accessible.get();
}

void CQelZoomSliderWnd::DropItemImages()
{
    for (Item& item : m_items)
        if (item.button.image) {
            QelDeleteBitmap(item.button.image);
            item.button.image = nullptr;
        }
}

void CQelZoomSliderWnd::BuildItems()
{
    DropItemImages();
    m_items.clear();
    m_quickValue = 0;
    if (!m_site) return;
    int group = 0, nextGroup = 100;
    bool open = false;
    const int count = m_site->GetItemCount();
    for (int i = 0; i < count; ++i) {
        const ZoomItemRecord* record = m_site->GetItem(i);
        if (!record) continue;
        switch (record->type) {
        case QEL_ZOOM_ITEM_GROUP_OPEN:
            group = nextGroup;
            open = true;
            continue;
        case QEL_ZOOM_ITEM_GROUP_CLOSE:
            if (open) ++nextGroup;
            open = false;
            group = 0;
            continue;
        default:
            break;
        }
        Item item;
        item.value = record->value;
        item.group = group;
        if (record->type == QEL_ZOOM_ITEM_SPACER) {
            item.kind = 1;
        } else if (record->type == QEL_ZOOM_ITEM_SEPARATOR) {
            item.kind = 2;
        } else if (record->type >= QEL_ZOOM_ITEM_CHECK && record->type <= QEL_ZOOM_ITEM_QUICK) {
            item.kind = 3;
            item.checkable = record->type == QEL_ZOOM_ITEM_CHECK;
            const int stringId =
                record->type == QEL_ZOOM_ITEM_QUICK ? kZoomQuickItemString : record->stringId;
            const int bitmapId =
                record->type == QEL_ZOOM_ITEM_QUICK ? kZoomQuickItemBitmap : record->bitmapId;
            // The quick item's picture is the framework's own; the others
            // name pictures of the program.
            if (record->type == QEL_ZOOM_ITEM_QUICK)
                item.button.image = QelLoadFrameworkBitmap(bitmapId);
            else if (m_owner && bitmapId > 0)
                item.button.image = m_owner->LoadPaneBitmap(bitmapId);
            if (m_owner) item.button.text = m_owner->LoadPaneString(stringId);
            if (item.button.text.empty()) item.button.text = Percent(record->value);
            item.button.value = record->value;
            if (record->type == QEL_ZOOM_ITEM_QUICK) m_quickValue = record->value;
        } else {
            continue; // an unknown type makes nothing
        }
        m_items.push_back(std::move(item));
    }
}

void CQelZoomSliderWnd::BuildPresets()
{
    const std::vector<int> values = Presets();
    m_presets.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (m_presets[i].value != values[i] || m_presets[i].text.empty()) {
            m_presets[i].value = values[i];
            m_presets[i].text = Percent(values[i]);
        }
    }
    m_presetIndex = std::clamp(m_presetIndex, 0, std::max(int(m_presets.size()) - 1, 0));
}

int CQelZoomSliderWnd::GetItemButtonCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.kind == 3; }));
}

std::vector<CQelZoomSliderWnd::Button> CQelZoomSliderWnd::GetItemButtons() const
{
    std::vector<Button> buttons;
    for (const Item& item : m_items)
        if (item.kind == 3) buttons.push_back(item.button);
    return buttons;
}

int CQelZoomSliderWnd::PresetColumnWidth() const
{
    int width = 33;
    for (const Button& preset : m_presets)
        width = std::max(width, TextWidth(preset.text) + 6);
    return width;
}

int CQelZoomSliderWnd::ItemColumnWidth() const
{
    int width = 74;
    for (const Item& item : m_items)
        if (item.kind == 3)
            width = std::max(width, ImageColumn(item.button) + TextWidth(item.button.text) + 6);
    return width;
}

int CQelZoomSliderWnd::ItemColumnHeight() const
{
    int height = 0;
    for (const Item& item : m_items)
        height += item.kind == 1 ? kSpacerHeight : item.kind == 2 ? kSeparatorHeight : kItemHeight;
    return height;
}

SIZE CQelZoomSliderWnd::GetNeededSize() const
{
    const int items = m_items.empty() ? 0 : ItemColumnWidth();
    const int width = std::max(PresetColumnWidth() + items + 46, 153);
    const int height = std::max({6 + ItemColumnHeight(), kPresetHeight * int(m_presets.size()) + 6, 193});
    return SIZE{width, height};
}

void CQelZoomSliderWnd::Place(const RECT& paneScreen)
{
    if (!EnsureWindow()) return;
    const SIZE size = GetNeededSize();
    RECT r{paneScreen.right - size.cx, paneScreen.top - 3 - size.cy, paneScreen.right, paneScreen.top - 3};
    const RECT work = QelPopupWorkArea(POINT{paneScreen.right - 1, paneScreen.top});
    // Kept on the screen: below the pane when there is no room above.
    if (r.top < work.top && paneScreen.bottom + 3 + size.cy <= work.bottom) {
        r.top = paneScreen.bottom + 3;
        r.bottom = r.top + size.cy;
    }
    if (r.left < work.left) {
        r.left = work.left;
        r.right = r.left + size.cx;
    }
    QelSetWindowScreenRect(m_window, r);
    InvalidateRect(m_window, nullptr, FALSE);
}

void CQelZoomSliderWnd::Prepare(WPARAM keyState)
{
    BuildPresets();
    m_slider.SetRange(m_owner ? m_owner->GetMinZoom() : 10, m_owner ? m_owner->GetMaxZoom() : 400);
    const bool drag = (keyState & (kMkControl | kMkShift)) == kMkControl;
    m_dragMode = m_dragPending = drag ? 1 : 0;
    m_lastWidth = m_lastHeight = 0; // lays out afresh
}

void CQelZoomSliderWnd::LayOut(int width, int height)
{
    if (width <= 0 || height <= 0 || (width == m_lastWidth && height == m_lastHeight)) return;
    m_lastWidth = width;
    m_lastHeight = height;
    const int presetWidth = PresetColumnWidth();
    // Presets: spread evenly down the client, the remainder carried.
    const int count = int(m_presets.size());
    const int gaps = std::max(count - 1, 1);
    const int free = std::max(height - 6 - kPresetHeight * count, 0);
    int y = 3, carried = 0;
    for (int i = 0; i < count; ++i) {
        m_presets[size_t(i)].rect = RECT{34, y, 34 + presetWidth, y + kPresetHeight};
        carried += free;
        y += kPresetHeight + carried / gaps;
        carried %= gaps;
    }
    // The slider: its channel from the first preset's centre to the last's.
    RECT slider{6, 10, 6 + kSliderWidth, height - 10};
    if (count >= 2) {
        slider.top = m_presets.front().rect.top + 8 - CQelZoomSliderCtrl::kThumbHeight / 2;
        slider.bottom = m_presets.back().rect.top + 8 + CQelZoomSliderCtrl::kThumbHeight / 2;
    }
    const int value = m_slider.GetValue();
    m_slider.SetRect(slider);
    // Three or more presets: the inner ones line up with their buttons.
    m_slider.ClearMapPoints();
    if (count >= 3) {
        const RECT channel = m_slider.GetChannelRect();
        const double length = double(channel.bottom - channel.top);
        for (int i = count - 2; i >= 1 && length > 0; --i) {
            const double centre = double(m_presets[size_t(i)].rect.top + 8);
            m_slider.AddMapPoint(m_presets[size_t(i)].value, 1.0 - (centre - double(channel.top)) / length);
        }
        m_slider.BuildMap();
    } else {
        m_slider.BuildMap(); // no points: the map is off, the slider linear
    }
    m_slider.SetValue(value);
    // Items: a column right of the presets, centred when it fits.
    const int left = presetWidth + 40, right = width - 6;
    const int columnHeight = ItemColumnHeight();
    int top = columnHeight + 6 <= height ? (height - columnHeight) / 2 : int(slider.top);
    for (Item& item : m_items) {
        const int h = item.kind == 1 ? kSpacerHeight : item.kind == 2 ? kSeparatorHeight : kItemHeight;
        item.button.rect = RECT{left, top, right, top + h};
        top += h;
    }
}

void CQelZoomSliderWnd::SyncButtons()
{
    const int value = m_slider.GetValue();
    for (Button& preset : m_presets)
        preset.checked = preset.value == value;
    const std::u16string text = m_site ? m_site->GetZoomText() : std::u16string();
    for (Item& item : m_items)
        if (item.kind == 3 && item.checkable) item.button.checked = item.button.text == text;
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

void CQelZoomSliderWnd::Show()
{
    if (!m_window) return;
    const SIZE size = GetNeededSize();
    LayOut(int(size.cx), int(size.cy));
    // The first focus: the preset of the slider's value, else the item
    // whose text the pane shows, else the slider.
    m_focusZone = kZoneSlider;
    const int value = m_slider.GetValue();
    for (size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i].value == value) {
            m_focusZone = kZonePresets;
            m_presetIndex = int(i);
        }
    if (m_focusZone == kZoneSlider && m_site) {
        const std::u16string text = m_site->GetZoomText();
        int index = 0;
        for (const Item& item : m_items) {
            if (item.kind != 3) continue;
            if (item.button.text == text) {
                m_focusZone = kZoneItems;
                m_itemIndex = index;
                break;
            }
            ++index;
        }
    }
    // The items the frame lists as checked; checking one unchecks the
    // other buttons of its group.
    if (m_owner)
        for (int value : m_owner->GetCheckedZoomItems())
            for (Item& item : m_items) {
                if (item.kind != 3 || item.button.value != value) continue;
                if (item.group != 0)
                    for (Item& other : m_items)
                        if (other.kind == 3 && other.group == item.group) other.button.checked = false;
                item.button.checked = true;
            }
    m_mouseTracking = false;
    m_keyboardCues = false;
    m_dragging = false;
    m_hotPreset = m_hotItem = -1;
    m_lastMouse = POINT{-100000, -100000};
    m_shown = true;
    ShowWindow(m_window, SW_SHOW);
    InvalidateRect(m_window, nullptr, FALSE);
    SetCapture(m_window);
    // A pending thumb drag (Ctrl on the drop button) starts at the first
    // paint, once the slider has its place on the screen.
}

void CQelZoomSliderWnd::StartPendingDrag()
{
    if (!m_dragPending || !m_shown) return;
    m_dragPending = 0;
    // The pointer goes to the thumb's centre (a pixel below its middle) and
    // the thumb is pressed there, so that it follows the mouse from where it
    // stands instead of jumping to the pointer, which is still on the drop
    // button below the pop-up. The slider is drawn in this window, not a
    // window of its own: the pop-up takes the capture anew for the drag, now
    // that it is on the screen (the button held on the drop button kept the
    // pointer with the frame until now).
    const RECT thumb = m_slider.GetThumbRect();
    const POINT at{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2 + 1};
    bool moved = false;
    if (m_window) {
        SetCapture(m_window);
        moved = QelSetCursorClientPos(m_window, at) != FALSE;
    }
    OnMouse(WM_LBUTTONDOWN, kMkLButton, int(at.x), int(at.y));
    // A desktop that does not let a program move the pointer leaves it where
    // it was: the thumb then follows the pointer's moves from there.
    POINT pointer = at;
    if (!moved && m_window && QelGetCursorClientPos(m_window, &pointer) && m_dragging) {
        m_dragOffset += int(pointer.y - at.y);
        m_lastMouse = pointer;
    }
}

void CQelZoomSliderWnd::Hide()
{
    if (!m_shown) return;
    m_shown = false;
    m_dragging = false;
    m_dragPending = 0;
    if (m_window) {
        if (GetCapture() == m_window) ReleaseCapture();
        ShowWindow(m_window, SW_HIDE);
    }
    if (m_site) m_site->OnPopupHidden();
}

bool CQelZoomSliderWnd::IsItemValue(int value) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [value](const Item& i) { return i.kind == 3 && i.button.value == value; });
}

std::u16string CQelZoomSliderWnd::ZoomText(int mode, int zoom) const
{
    for (const Item& item : m_items)
        if (item.kind == 3 && item.button.value == mode) return item.button.text;
    return Percent(zoom);
}

void CQelZoomSliderWnd::SliderMoved()
{
    const int value = m_slider.GetValue();
    if (m_site) {
        m_site->ApplyZoom(QEL_ZOOM_MODE_PERCENT, value);
        m_site->RuzuZoom(QEL_ZOOM_MODE_PERCENT, value);
    }
    m_focusZone = kZoneSlider;
    SyncButtons();
}

void CQelZoomSliderWnd::Choose(int mode, int zoom)
{
    if (m_site) m_site->ApplyZoom(mode, zoom);
    Hide();
}

void CQelZoomSliderWnd::FocusZone(int zone)
{
    m_focusZone = zone;
    if (zone == kZonePresets)
        m_presetIndex = std::clamp(m_presetIndex, 0, std::max(int(m_presets.size()) - 1, 0));
    if (zone == kZoneItems) m_itemIndex = std::clamp(m_itemIndex, 0, std::max(GetItemButtonCount() - 1, 0));
}

bool CQelZoomSliderWnd::OnKey(UINT message, WPARAM key)
{
    if (!m_shown) return false;
    if (message != WM_KEYDOWN) return true;
    const int vk = int(key);
    const int presets = int(m_presets.size());
    const int items = GetItemButtonCount();
    // Zones without buttons are passed over.
    auto usable = [&](int zone) {
        return zone == kZoneSlider || (zone == kZonePresets && presets > 0) ||
               (zone == kZoneItems && items > 0);
    };
    auto move = [&](int direction) {
        int zone = m_focusZone % kZoneTaken;
        do
            zone = (zone + 3 + direction) % 3;
        while (!usable(zone));
        FocusZone(zone);
    };
    const int zone = m_focusZone;
    const bool shiftDown = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool hide = false;
    switch (vk) {
    case VK_TAB:
        move(shiftDown ? -1 : 1);
        break;
    case VK_RIGHT:
        move(1);
        break;
    case VK_LEFT:
        move(-1);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
        if (zone == kZonePresets || zone == kZoneItems) {
            const int count = zone == kZonePresets ? presets : items;
            int& index = zone == kZonePresets ? m_presetIndex : m_itemIndex;
            if (count <= 0) break;
            if (vk == VK_UP)
                index = (index + count - 1) % count;
            else if (vk == VK_DOWN)
                index = (index + 1) % count;
            else if (vk == VK_HOME || vk == VK_PRIOR)
                index = 0;
            else
                index = count - 1;
        } else if (zone == kZoneSlider) {
            // The slider's own keys: a line is 1, a page a tenth of the
            // range; the maximum is at the top.
            const int page = std::max((m_slider.GetRangeMax() - m_slider.GetRangeMin()) / 10, 1);
            int pos = m_slider.GetPos();
            if (vk == VK_UP) pos += 1;
            if (vk == VK_DOWN) pos -= 1;
            if (vk == VK_PRIOR) pos += page;
            if (vk == VK_NEXT) pos -= page;
            if (vk == VK_HOME) pos = m_slider.GetRangeMax();
            if (vk == VK_END) pos = m_slider.GetRangeMin();
            if (pos != m_slider.GetPos()) {
                m_slider.SetPos(pos);
                SliderMoved();
            }
        }
        break;
    }
    case VK_RETURN:
        if (zone >= kZoneTaken) break; // the mouse has the focus
        if (zone == kZoneSlider) {
            Choose(QEL_ZOOM_MODE_PERCENT, m_slider.GetValue());
        } else if (zone == kZonePresets && m_presetIndex >= 0 && m_presetIndex < presets) {
            Choose(QEL_ZOOM_MODE_PERCENT, m_presets[size_t(m_presetIndex)].value);
        } else if (zone == kZoneItems) {
            int index = 0;
            for (const Item& item : m_items) {
                if (item.kind != 3) continue;
                if (index++ == m_itemIndex) {
                    Choose(item.button.value, m_slider.GetValue());
                    break;
                }
            }
            if (m_shown) Hide();
        }
        hide = true;
        break;
    case VK_ESCAPE:
    case 3: // VK_CANCEL
        Hide();
        hide = true;
        break;
    default:
        break;
    }
    if (!hide) {
        m_keyboardCues = true;
        if (m_window) InvalidateRect(m_window, nullptr, FALSE);
    }
    return true;
}

void CQelZoomSliderWnd::OnMouse(UINT message, WPARAM keyState, int x, int y)
{
    if (!m_shown) return;
    const RECT client{0, 0, LONG(m_lastWidth), LONG(m_lastHeight)};
    const bool inside = Inside(client, x, y);
    switch (message) {
    case WM_MOUSEMOVE: {
        if (x == m_lastMouse.x && y == m_lastMouse.y) return;
        m_lastMouse = POINT{x, y};
        m_mouseTracking = true;
        m_keyboardCues = false;
        if (m_dragging) {
            const int before = m_slider.GetPos();
            m_slider.SetPos(m_slider.PositionFromY(y - m_dragOffset));
            if (m_slider.GetPos() != before) SliderMoved();
            return;
        }
        m_hotPreset = m_hotItem = -1;
        for (size_t i = 0; i < m_presets.size(); ++i)
            if (Inside(m_presets[i].rect, x, y)) m_hotPreset = int(i);
        int index = 0;
        for (const Item& item : m_items) {
            if (item.kind != 3) continue;
            if (Inside(item.button.rect, x, y)) m_hotItem = index;
            ++index;
        }
        if (m_hotPreset >= 0) {
            m_presetIndex = m_hotPreset;
            if (m_focusZone % kZoneTaken != kZoneSlider) m_focusZone = kZonePresets;
        } else if (m_hotItem >= 0) {
            m_itemIndex = m_hotItem;
            if (m_focusZone % kZoneTaken != kZoneSlider) m_focusZone = kZoneItems;
        } else if (m_focusZone != kZoneSlider && m_focusZone < kZoneTaken) {
            m_focusZone += kZoneTaken;
        }
        if (m_window) InvalidateRect(m_window, nullptr, FALSE);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        // A press outside the pop-up closes it without a zoom.
        if (!inside) {
            Hide();
            return;
        }
        if (message == WM_RBUTTONDOWN) return;
        if (Inside(m_slider.GetRect(), x, y)) {
            m_dragging = true;
            m_focusZone = kZoneSlider;
            const RECT thumb = m_slider.GetThumbRect();
            // A press beside the thumb moves it there; on the thumb the drag
            // starts where it is and keeps the pointer's distance from the
            // thumb's centre.
            m_dragOffset = 0;
            m_lastMouse = POINT{x, y};
            if (Inside(thumb, x, y)) {
                m_dragOffset = y - m_slider.YFromPosition(m_slider.GetPos());
            } else {
                m_slider.SetPos(m_slider.PositionFromY(y));
                SliderMoved();
            }
            if (m_window) InvalidateRect(m_window, nullptr, FALSE);
            return;
        }
        for (const Button& preset : m_presets)
            if (Inside(preset.rect, x, y)) {
                Choose(QEL_ZOOM_MODE_PERCENT, preset.value);
                return;
            }
        for (const Item& item : m_items)
            if (item.kind == 3 && Inside(item.button.rect, x, y)) {
                Choose(item.button.value, m_slider.GetValue());
                return;
            }
        return;
    case WM_LBUTTONUP:
        m_dragging = false;
        if (m_window) InvalidateRect(m_window, nullptr, FALSE);
        return;
    default:
        (void)keyState;
        return;
    }
}

void CQelZoomSliderWnd::Paint()
{
    QelPaintWindow(m_window, [&](CHDrawCtx& ctx, const RECT& client) {
        if (client.right != m_lastWidth || client.bottom != m_lastHeight)
            LayOut(int(client.right), int(client.bottom));
        const CHDSSkinManager& skin = QelGetSkinManager();
        ctx.FillRect(client, skin.GetColor(kSkinBarFace));
        ctx.FrameRect(client, skin.GetColor(kSkinFieldBorder));
        // The slider's column on white, a line at its right.
        const int presetWidth = PresetColumnWidth();
        const RECT column{client.left + 3, client.top + 3, presetWidth + 38, client.bottom - 3};
        ctx.FillRect(column, 0xFFFFFF);
        ctx.FillRect(RECT{column.right - 2, column.top, column.right - 1, column.bottom},
                     skin.GetColor(kSkinSeparator));
        const bool cues = m_keyboardCues;
        m_slider.Draw(ctx, cues && m_focusZone == kZoneSlider);
        // The bracket beside the channel, with a tick at the 100% preset.
        const RECT channel = m_slider.GetChannelRect();
        const RECT sliderRect = m_slider.GetRect();
        const int bx = int(sliderRect.right) + 6;
        const COLORREF line = skin.GetColor(kSkinSeparator);
        ctx.FillRect(RECT{bx, channel.top, bx + 1, channel.bottom}, line);
        ctx.FillRect(RECT{bx - 6, channel.top, bx + 1, channel.top + 1}, line);
        ctx.FillRect(RECT{bx - 6, channel.bottom - 1, bx + 1, channel.bottom}, line);
        for (const Button& preset : m_presets)
            if (preset.value == 100) {
                const LONG y = (preset.rect.top + preset.rect.bottom) / 2;
                ctx.FillRect(RECT{bx - 6, y, bx + 1, y + 1}, line);
            }
        auto face = [&](const Button& button, bool focused, bool hot) {
            DWORD state = 0;
            if (button.checked) state |= QEL_SKIN_CHECKED;
            if (hot || focused) state |= QEL_SKIN_HOT;
            skin.DrawButton(ctx, button.rect, state, nullptr, 0, nullptr);
            return state;
        };
        for (size_t i = 0; i < m_presets.size(); ++i) {
            const Button& preset = m_presets[i];
            const bool focused = m_focusZone == kZonePresets && int(i) == m_presetIndex;
            face(preset, focused, int(i) == m_hotPreset);
            const RECT text{preset.rect.left + 3, preset.rect.top, preset.rect.right - 3, preset.rect.bottom};
            ctx.DrawText(preset.text.c_str(), text, QEL_FONT_BAR,
                         QEL_DT_SINGLELINE | QEL_DT_RIGHT | QEL_DT_VCENTER | QEL_DT_NOPREFIX,
                         skin.GetColor(kSkinText));
        }
        int index = 0;
        for (const Item& item : m_items) {
            if (item.kind == 2) {
                const LONG y = (item.button.rect.top + item.button.rect.bottom) / 2;
                ctx.FillRect(RECT{item.button.rect.left, y, item.button.rect.right, y + 1}, line);
                continue;
            }
            if (item.kind != 3) continue;
            const bool focused = m_focusZone == kZoneItems && index == m_itemIndex;
            face(item.button, focused, index == m_hotItem);
            SIZE image{};
            if (item.button.image && QelGetBitmapSize(item.button.image, &image) && image.cx > 0 &&
                image.cy > 0) {
                const LONG top = (item.button.rect.top + item.button.rect.bottom - image.cy) / 2;
                const LONG left = item.button.rect.left + 3;
                ctx.DrawImage(QelStripImage{item.button.image, 0, int(image.cx), int(image.cy)},
                              RECT{left, top, left + image.cx, top + image.cy}, false);
            }
            const RECT text{item.button.rect.left + ImageColumn(item.button), item.button.rect.top,
                            item.button.rect.right - 3, item.button.rect.bottom};
            ctx.DrawText(item.button.text.c_str(), text, QEL_FONT_BAR,
                         QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_NOPREFIX | QEL_DT_END_ELLIPSIS,
                         skin.GetColor(kSkinText));
            ++index;
        }
    });
}

LRESULT CQelZoomSliderWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_window) m_window = window;
    switch (message) {
    case WM_PAINT:
        Paint();
        StartPendingDrag();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        OnMouse(message, wParam, SHORT(LOWORD(DWORD(lParam))), SHORT(HIWORD(DWORD(lParam))));
        return 0;
    case WM_CAPTURECHANGED:
        // The window system took the pointer away: the pop-up goes.
        if (m_shown && GetCapture() != m_window) Hide();
        return 0;
    default:
        return 0;
    }
}

void CQelZoomSliderWnd::OnFinalMessage(HWND window)
{
    if (window == m_window) {
        QelSetWindowAccessibleChildren(window, {});
        m_window = nullptr;
    }
    m_shown = false;
}
