// CQelToolBoxSection: one titled block of a toolbox bar: a caption band
// (with an optional command button), the command panel of the section's
// current width level and a three-pixel grip at its right edge. A section
// has several levels, each a panel layout of its own width; the user
// changes the level by dragging the grip or turning the wheel over it (Ctrl
// held). The level and the extra width are remembered by the toolbox bar,
// which keeps them in the settings. The caption fades in and out in five
// steps of 60 ms when the pointer enters or leaves.
#pragma once

#include "frame/toolbox/commandpanel.h"
#include "platform/win/timer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CQelFrameAccessible;
class CQelToolBox;

class CQelToolBoxSection
{
public:
    // Caption state flags.
    static constexpr DWORD kCaptionHidden = 0x100;
    static constexpr DWORD kCaptionHot = 0x100000;
    static constexpr DWORD kCaptionPressed = 0x200000;
    static constexpr DWORD kCaptionHasCommand = 0x400000;
    // Grip state flags.
    static constexpr DWORD kGripDisabled = 0x100;
    static constexpr DWORD kGripPressed = 0x200;
    static constexpr DWORD kGripHot = 0x20000;
    // Level values with a meaning of their own.
    static constexpr int kCurrentLevel = -2;
    static constexpr int kPreviousLevel = -3;
    static constexpr int kNextLevel = -4;
    static constexpr int kFadeSteps = 5;
    static constexpr UINT kFadeStepMs = 60;

    CQelToolBoxSection(CQelToolBox* bar, int sectionId);
    ~CQelToolBoxSection();
    CQelToolBoxSection(const CQelToolBoxSection&) = delete;
    CQelToolBoxSection& operator=(const CQelToolBoxSection&) = delete;

    int GetSectionId() const { return m_sectionId; }
    void SetCaption(const std::u16string& text) { m_caption = text; }
    const std::u16string& GetCaption() const { return m_caption; }
    // The caption's command (above 0: the caption is a button).
    void SetCaptionCommand(int id);
    int GetCaptionCommand() const { return m_captionCommand; }
    DWORD GetCaptionState() const { return m_captionState; }
    DWORD GetGripState() const { return m_gripState; }
    // The width the caption asks of the panel: its text and, for a caption
    // button, the button's room; 0 without caption.
    int GetCaptionWidth() const;
    // The caption's command face, which the frame's command-state pass uses
    // on it: Enable shows or hides the caption, SetText retitles it, the
    // data is a value kept for the command's handler, IsEnabled answers
    // whether it is shown.
    IQelCtrlItemCommandUI* GetCaptionFace();

    // Inserts a level, kept in ascending order of the level values.
    void AddEntry(const QelToolboxLevel* entry);
    int GetEntryCount() const { return int(m_entries.size()); }
    // The entry of a level value (kCurrentLevel, kPreviousLevel,
    // kNextLevel, or the last entry whose value is at most v, else the
    // first); null without entries or when there is no such neighbour.
    const QelToolboxLevel* FindEntry(int v);
    // Shows the panel of the level's entry; false when there is none.
    bool SetLevel(int v);
    // The level value the user chose (saved), resolved on first use.
    int GetCurrentLevel();
    // The level value the panel shows (-1 without panel).
    int GetShownLevel() const;
    // The width of the level's panel (100 when no panel can be made).
    int GetLevelWidth(int v);
    // Passes the query to the elements of the panel shown.
    void ForwardToPanel(int a, int b);
    // How much of the spare width the section leaves to the next ones.
    int GetSectionExtraWidth(int spare);
    CQelCommandPanel* GetPanel() const { return m_panel.get(); }

    // Layout part. With captionByBar the caption's text is left to the bar
    // (DrawCaptionBeyond).
    void Draw(CHDrawCtx& ctx, bool captionByBar = false);
    // Whether the level shown lets the caption stand past the section (in
    // the caption band along the top), and whether the section is narrower
    // than its caption.
    bool ShowsCaptionBeyondWidth() const;
    bool IsNarrowerThanCaption() const;
    // The whole caption, its band going on past the section's right edge.
    void DrawCaptionBeyond(CHDrawCtx& ctx);
    void SetItemRect(const RECT& rect);
    RECT GetItemRect() const { return m_sectionRect; }
    RECT GetCaptionRect() const { return m_captionRect; }
    RECT GetGripRect() const { return m_gripRect; }
    void Invalidate();
    bool HitTest(POINT point) const;
    bool OnMouseMessage(const CQelFrameItemMsg& msg);
    void OnMouseLeave();
    // A positive delta moves to the next (wider) level, a negative one to
    // the previous level; the level is saved.
    void OnMouseWheel(int delta);

    // The grip drag: a press on the grip begins it, every pointer move is
    // a drag step (x in the bar window's client coordinates), the release
    // ends it.
    bool IsDragging() const { return m_dragging; }
    void BeginGripDrag();
    void DragTo(int x);
    void EndGripDrag();
    // The skin cursor the grip last showed (QelSkinCursor; 0 the arrow).
    int GetGripCursor() const { return m_cursor; }

    // Caption fade: 0 (plain) to kFadeSteps (full hover look).
    int GetFadeStep() const { return m_fadeStep; }
    bool IsHovered() const { return m_hovered; }
    // One 60 ms step of the running fade (the timer calls it); false when
    // the fade has ended.
    bool StepFade();

    void UpdateCommandUI(IQelItemVisitor* visitor);
    void CollectItems(int id, std::vector<CQelFrameCtrlItem*>& out);
    void NotifyItems(void* source, int value);
    void SetCustomizeMode(bool on);

    // The section's accessible object, made on first request.
    CQelFrameAccessible* GetAccessible();
    HWND GetHostWindow() const { return HostWindow(); }

private:
    static void OnFadeTimer(void* context, UINT_PTR id);
    void StartFade();
    void SaveLevel(int level);
    void SaveExtraWidth(int width);
    void BuildPanel(const QelToolboxLevel* entry);
    int EntryIndex(const QelToolboxLevel* entry) const;
    HWND HostWindow() const;
    int ToolboxMode() const;
    void SetCaptionState(DWORD bits, bool on);
    void SetGripState(DWORD bits, bool on);
    // The grip loses its hot and pressed look.
    void LeaveGrip();
    void ShowSkinCursor(int number);
    COLORREF CaptionBandColor() const;
    COLORREF CaptionTextColor() const;
    bool IsTooltipAllowed() const;

    CQelToolBox* m_bar;
    int m_sectionId;
    std::vector<const QelToolboxLevel*> m_entries;
    std::unique_ptr<CQelCommandPanel> m_panel;
    // The panel widths of the levels, measured once.
    std::map<const QelToolboxLevel*, int> m_widths;
    std::u16string m_caption;
    int m_captionCommand = 0;
    DWORD m_captionState = 0;
    DWORD m_gripState = 0;
    RECT m_sectionRect{};
    RECT m_captionRect{};
    RECT m_gripRect{};
    int m_level = -1;
    int m_extraWidth = -1;
    bool m_hovered = false;
    int m_fadeStep = 0;
    int m_fadeTicks = 0;
    CQelTimer m_fadeTimer;
    bool m_dragging = false;
    int m_cursor = 0;
    std::unique_ptr<CQelFrameAccessible> m_accessible;
    class CaptionFace;
    std::unique_ptr<CaptionFace> m_captionFace;
    // The caption as the command-state pass visits it (its command, its
    // face); made again when the command changes.
    std::unique_ptr<CQelFrameCtrlItem> m_captionItem;
    int m_captionValue = 0;
};
