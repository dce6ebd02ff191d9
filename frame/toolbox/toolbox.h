// CQelToolBox: the toolbox bar (bar kind 4; the frame's toolbox is bar
// 0x5C01). It shows no command items of its own but a row of toolbox
// sections built from the entries of the frame's current toolbox page (the
// page of the menu tab bar's current tab). With style 0x40000000 the bar
// chooses one width level for every section so that the row fits its width
// (the narrower the bar, the smaller the levels); otherwise each section
// shows the level the user chose. The chosen levels and extra widths are
// kept in the settings under the current toolbar set ("ToolBoxLevel").
// When the row is wider than the bar, arrow buttons appear at the ends and
// the row scrolls, animated on the frame's timer.
#pragma once

#include "frame/bars/toolbar.h"
#include "frame/toolbox/toolboxsection.h"
#include "platform/ui/gesture.h"
#include "platform/win/timer.h"

#include <map>
#include <memory>
#include <vector>

// The offsets of an animated scroll from current to target, one per frame:
// min(|distance| / 20 + 3, 10) frames, a long scroll slowing down over 20
// frames; the last offset is the target. Empty when there is nothing to do.
std::vector<int> QelToolboxScrollFrames(int current, int target);

// A scroll arrow of the toolbox or the menu tab bar: a small button drawn
// over the bar's end. A press steps once; held for 500 ms it runs to the
// end.
struct QelScrollArrow
{
    RECT rect{};
    bool visible = false;
    bool pressed = false;
    bool hot = false;
};
// Draws an arrow button pointing left or right.
void QelDrawScrollArrow(CHDrawCtx& ctx, const QelScrollArrow& arrow, bool left);
// The visible arrow under the point (isLeft tells which); null for none.
QelScrollArrow* QelScrollArrowAt(QelScrollArrow& left, QelScrollArrow& right, POINT point, bool& isLeft);
// Lets both arrows go; whether one was pressed.
bool QelReleaseScrollArrows(QelScrollArrow& left, QelScrollArrow& right);
// The arrow held down under the pointer when the repeat delay ends: -1 the
// left one, 1 the right one, 0 none.
int QelHeldScrollArrow(const QelScrollArrow& left, const QelScrollArrow& right, POINT point);
// One frame of an animated scroll: the next offset of the frames (next
// counts them); false when none is left. After the last one the frames are
// emptied and the timer that steps them stops.
bool QelTakeScrollFrame(std::vector<int>& frames, size_t& next, CQelTimer& timer, int& offset);

class CQelToolBox : public CQelToolBar, public IQelGestureItem
{
public:
    // The bar fits the row by choosing the sections' levels.
    static constexpr DWORD kStyleFitLevels = 0x40000000;
    static constexpr int kLeftArrowId = 1101;
    static constexpr int kRightArrowId = 1102;

    CQelToolBox(int barId, DWORD style, const WCHAR* name, int dockSide, IQelFrameBarManager* site);
    ~CQelToolBox() override;

    // Bar operations.
    int FillItems(const int* ids) override;
    // The items go, and the sections with them.
    void RemoveAllItems() override;
    // A stored record brings the bar back with the sections of the current
    // page.
    bool Serialize(CQelBarArchive& archive) override;
    // Builds the sections of the current page; with a mode other than -1
    // the saved levels are forgotten first. The number of items.
    int FillSections(int mode);
    void Draw(CHDrawCtx& ctx) override;
    void SetItemRect(const RECT& rect) override;
    bool QueryItem(int kind, void** out) override;
    SIZE GetMinBarSize(bool withChevron) override;
    SIZE GetFullBarSize() override;
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override;
    bool OnMouseMove(const CQelFrameItemMsg& msg) override;
    bool OnMouseButton(const CQelFrameItemMsg& msg) override;
    bool OnMouseLeave() override;
    bool OnMouseWheel(const CQelFrameItemMsg& msg) override;
    void UpdateCommandUI(IQelItemVisitor* target) override;
    void SetDocked(bool docked) override;
    void CollectItems(int commandId, std::vector<CQelFrameCtrlItem*>& out) const override;
    void SetCustomizeMode(bool on) override;
    void NotifyItems(void* source, int value) override;

    // Sections.
    int GetSectionCount() const { return int(m_sections.size()); }
    CQelToolBoxSection* GetSection(int index) const;
    CQelToolBoxSection* SectionFromPoint(POINT point) const;
    int GetLastLevel() const { return m_lastLevel; }
    // The level search: the level the row fits at and the spare width.
    int FindFittingLevel(int avail, int& spare);

    // Saved levels and extra widths per section id.
    int GetSavedSectionLevel(int sectionId) const;
    int GetSavedSectionExtraWidth(int sectionId) const;
    void SetSavedSectionLevel(int sectionId, int level);
    void SetSavedSectionExtraWidth(int sectionId, int width);
    // Reads (storing false) or writes the saved values in the settings key
    // of the current toolbar set; false when there is no key or a write
    // failed.
    bool SerializeSectionLevels(bool storing);

    // Scrolling.
    int GetScrollOffset() const { return m_scrollOffset; }
    const QelScrollArrow& GetLeftArrow() const { return m_left; }
    const QelScrollArrow& GetRightArrow() const { return m_right; }
    void UpdateScrollButtons(int contentWidth);
    void ScrollBackward(bool toStart);
    void ScrollForward(bool toEnd);
    // Starts the animated scroll towards the target (clamped).
    void ScrollTo(int target);
    // The frames of the running scroll: the next one applied; false when
    // none is left.
    bool StepScroll();
    bool IsScrolling() const { return !m_frames.empty(); }
    // Runs the rest of the scroll at once.
    void FinishScroll();

    // Touch panning of the row (while docked): the range is the row's
    // width, a pan moves the offset at once within it.
    void UpdateGestureScrollInfo(ScrollInfo& info) override;
    RECT GetGestureArea() override { return GetClientRect(); }
    bool IsGestureEnabled() override { return IsDocked(); }
    HWND GetGestureWindow() override { return GetHostWindow(); }
    bool PanBy(int delta) override;

protected:
    std::unique_ptr<CQelFrameAccessible> CreateAccessible() override;

private:
    static void OnTimer(void* context, UINT_PTR id);
    void ApplyOffset(int offset);
    int LargestOffset() const;
    RECT ContentRect() const;
    IQelFrameSite* Site() const;
    bool OnArrowButton(const CQelFrameItemMsg& msg);

    std::vector<std::unique_ptr<CQelToolBoxSection>> m_sections;
    int m_lastLevel = -1;
    int m_scrollOffset = 0;
    QelScrollArrow m_left;
    QelScrollArrow m_right;
    DWORD m_lastControlClickTick = 0;
    bool m_controlClicked = false;
    CQelToolBoxSection* m_hoverSection = nullptr;
    CQelToolBoxSection* m_dragSection = nullptr;
    std::map<int, int> m_sectionLevels;
    std::map<int, int> m_sectionExtraWidths;
    std::vector<int> m_frames;
    size_t m_frame = 0;
    CQelTimer m_scrollTimer;
    CQelTimer m_repeatTimer;
    POINT m_lastPoint{};
    int m_pageId = -1;
};
