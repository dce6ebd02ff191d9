// The workspace's orientation: the area of the frame that holds the task
// pane and the toolbox lies either across the frame (horizontal, the
// toolbox in a plain holder) or along its left or right side (vertical, the
// toolbox in a sliding window). CQelWorkspaceType keeps the orientation of
// one bar manager, stores it in the frame's settings key, names it for the
// stored dock layout (every orientation keeps its own arrangement), answers
// which dock sides bars may take, and lays the workspace bar out through
// the strategy of the orientation.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <optional>
#include <string>

enum QelWorkspaceOrientation : int
{
    QEL_WORKSPACE_HORIZONTAL = 0,
    QEL_WORKSPACE_VERTICAL = 1,
};
constexpr int kQelWorkspaceOrientationCount = 2;

// The workspace bar's window as the layouts move it.
class IQelWorkspaceBarWindow
{
public:
    virtual RECT GetRect() = 0;
    virtual void MoveTo(const RECT& rect) = 0;
    virtual void SetClientRect(const RECT& rect) = 0;
    // True while the window's contents are laid out for its present size.
    virtual bool IsLayoutCurrent() = 0;
    virtual void Refresh(bool paint) = 0;
    // Where the window stands in the rectangle: non-zero when it hugs the
    // frame's left edge (its inner edge is then the right one).
    virtual int GetPlacement(const RECT& rect) = 0;
    virtual SIZE GetPreferredSize() = 0;

protected:
    ~IQelWorkspaceBarWindow() = default;
};

// The workspace bar as its layout sees it. The state is 0 while the bar is
// folded to its slider, 1 while it slides out over the frame and 2 while
// it stands open.
class IQelWorkspaceBarFace
{
public:
    virtual bool IsBarShown() = 0;
    virtual int GetState() = 0;
    virtual SIZE GetStoredSize() = 0;
    virtual void SetSize(SIZE size) = 0;
    // The four margins: left, top, right, bottom.
    virtual RECT GetInsets() = 0;
    virtual IQelWorkspaceBarWindow* GetBarWindow() = 0;
    virtual bool IsFloatingState() = 0;
    // The side of the frame the bar docks at (0 left, 1 top, 2 right, 3 bottom).
    virtual int GetDockSide() = 0;
    virtual void SetRect(const RECT& rect) = 0;
    virtual void SetPlacement(int placement) = 0;
    virtual void PlaceSlider(const RECT& rect) = 0;
    // The bar's pane that slid out over the frame: open (with its style),
    // and closing it.
    virtual bool IsSlidingPaneOpen() = 0;
    virtual void CloseSlidingPane() = 0;

protected:
    ~IQelWorkspaceBarFace() = default;
};

// Skin sizes of the sliding workspace.
struct QelWorkspaceSlideMetrics
{
    int margin = 4;
    int height = 96;
    int width = 22;
};
// The current skin's: metrics 65571 (margin), 65572 (height) and 65574
// (width) of the skin's category 1.
QelWorkspaceSlideMetrics QelSkinWorkspaceSlideMetrics();

class IQelWorkspaceLayout
{
public:
    virtual ~IQelWorkspaceLayout() = default;
    virtual SIZE Measure(IQelWorkspaceBarFace& face) = 0;
    virtual void Place(IQelWorkspaceBarFace& face, const RECT& rect) = 0;
    virtual void PlaceInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect) = 0;
};

// The bar lies across the frame: its window takes the rectangle less the
// bar's margins, and the rectangle's size is kept as the bar's size.
class CQelHorizonLayout final : public IQelWorkspaceLayout
{
public:
    SIZE Measure(IQelWorkspaceBarFace& face) override;
    void Place(IQelWorkspaceBarFace& face, const RECT& rect) override;
    void PlaceInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect) override;
};

// The bar stands along a side edge: folded to a slider, sliding out over
// the frame, or open like the horizontal bar.
class CQelVerticalLayout final : public IQelWorkspaceLayout
{
public:
    // The sizes of the skin in force at each call, or fixed ones.
    CQelVerticalLayout() = default;
    explicit CQelVerticalLayout(const QelWorkspaceSlideMetrics& metrics) : m_metrics(metrics) {}
    SIZE Measure(IQelWorkspaceBarFace& face) override;
    void Place(IQelWorkspaceBarFace& face, const RECT& rect) override;
    void PlaceInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect) override;

private:
    SIZE SlideSize(IQelWorkspaceBarFace& face) const;
    QelWorkspaceSlideMetrics Metrics() const
    {
        return m_metrics ? *m_metrics : QelSkinWorkspaceSlideMetrics();
    }
    std::optional<QelWorkspaceSlideMetrics> m_metrics;
};

class CQelToolBox;
class CQelSlidingToolboxWindow;
class IQelFrameBarManager;

// What the toolbox bar stands in: in a vertical workspace the sliding
// window, which lets it slide out from its side over the frame; otherwise a
// plain holder, and the bar stays in its row.
class CQelToolboxHolder
{
public:
    CQelToolboxHolder(CQelToolBox* toolbox, std::unique_ptr<CQelSlidingToolboxWindow> sliding);
    ~CQelToolboxHolder();
    CQelToolboxHolder(const CQelToolboxHolder&) = delete;
    CQelToolboxHolder& operator=(const CQelToolboxHolder&) = delete;
    CQelToolBox* GetToolbox() const { return m_toolbox; }
    bool IsSliding() const { return m_sliding != nullptr; }
    CQelSlidingToolboxWindow* GetSlidingWindow() const { return m_sliding.get(); }

private:
    CQelToolBox* m_toolbox;
    std::unique_ptr<CQelSlidingToolboxWindow> m_sliding;
};

// What a change of orientation does to the bar manager.
class IQelWorkspaceOwner
{
public:
    // The frame's settings key below HKEY_CURRENT_USER (empty: none).
    virtual std::u16string GetWorkspaceRegistryName() = 0;
    virtual bool SaveWorkspaceDockLayout() = 0;
    virtual void DestroyWorkspaceBars() = 0;
    virtual bool LoadWorkspaceDockLayout() = 0;
    // Lays the frame out again; the answer of the windows' update.
    virtual bool RelayoutWorkspace() = 0;

protected:
    ~IQelWorkspaceOwner() = default;
};

class CQelWorkspaceType
{
public:
    explicit CQelWorkspaceType(IQelWorkspaceOwner* owner) : m_owner(owner) {}

    static int GetOrientationCount() { return kQelWorkspaceOrientationCount; }
    // The caption string of an orientation; -1 past the table.
    static int GetOrientationCaptionId(int index);
    // The stored orientation, read from the settings once; a missing or
    // unknown stored value reads as horizontal.
    int GetOrientation();
    // Stores the orientation and makes its layout. An orientation outside
    // the two known ones changes nothing (false). A failed settings write
    // answers false too, but the orientation is taken for this run.
    [[nodiscard]] bool SetOrientation(int orientation);
    // Saves the dock layout under the present orientation, takes every bar
    // down, switches, loads the layout stored for the new orientation and
    // lays the frame out.
    bool ChangeOrientation(int orientation);
    // The last part of the dock layout's settings key.
    std::u16string GetOrientationName() const;
    static std::u16string GetOrientationName(int orientation);
    // Whether a bar may dock at the side: vertical workspaces leave only the
    // left and right sides.
    bool AcceptsDockSide(int dockSide) const;
    bool IsHorizontalLayout() const { return m_orientation != QEL_WORKSPACE_VERTICAL; }
    bool IsVertical() const { return m_orientation == QEL_WORKSPACE_VERTICAL; }

    // The workspace bar's layout through the present orientation's strategy.
    SIZE MeasureBar(IQelWorkspaceBarFace& face);
    void PlaceBar(IQelWorkspaceBarFace& face, const RECT& rect);
    void PlaceBarInsetForSlider(IQelWorkspaceBarFace& face, const RECT& rect);
    // The toolbox bar's holder for the orientation (the manager of its
    // bars given to a sliding window), and a new layout of the
    // orientation's kind for it.
    std::unique_ptr<CQelToolboxHolder> CreateToolboxHost(IQelFrameBarManager* manager,
                                                         CQelToolBox* toolbox) const;
    std::unique_ptr<IQelWorkspaceLayout> CreateToolboxLayout() const;

    static constexpr const char16_t* kValueName = u"DefaultWorkspaceType";

private:
    IQelWorkspaceLayout* GetLayout(int orientation);

    IQelWorkspaceOwner* m_owner;
    bool m_loaded = false;
    int m_orientation = QEL_WORKSPACE_HORIZONTAL;
    std::unique_ptr<IQelWorkspaceLayout> m_layouts[kQelWorkspaceOrientationCount];
};
