// CQelWorkspaceHost: what the menu bar shows for the current context. The
// menu bar (bar kMenuBarId of kind kMenuBarKind) carries, after its first
// item, one button per command of the current set of buttons: the context's
// commands, the commands of the menu bar's row in the toolbar set (followed
// by the command groups) and the context's extra commands. The host keeps
// every set met so far with the command last selected in it, keeps the
// current command, shows and hides the two companion bars together, and
// floats the first companion bar in a window of its own on request.
//
// The host reaches the bars through its owner (the bar manager), so that it
// can be driven without a frame.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

struct CQelBarArchive;
class CQelWorkspaceHost;

// One set of buttons of the menu bar.
struct QelMenuBarLayout
{
    std::vector<int> contextCommands;
    std::vector<int> barCommands;
    std::vector<int> extraCommands;
    int selected = -1;

    // The command lists decide; the selection does not count.
    bool SameCommands(const QelMenuBarLayout& other) const
    {
        return contextCommands == other.contextCommands && barCommands == other.barCommands &&
               extraCommands == other.extraCommands;
    }
};

// A row of a command table: a command id greater than 0 and three values
// of the table's owner; a row whose id is 0 or less ends the table.
struct QelCommandTableRow
{
    int32_t id = 0;
    int32_t value[3] = {};
};

// The command groups (ids kFirstGroup to kLastGroup) and their part of the
// stored dock layout.
class IQelCommandGroupSource
{
public:
    virtual ~IQelCommandGroupSource() = default;
    static constexpr int kFirstGroup = 23232;
    static constexpr int kLastGroup = 23294;
    // The row of the group with the id; null when there is none.
    virtual const QelCommandTableRow* FindGroupRow(int id) = 0;
    // Appends the ids of every group.
    virtual void AppendGroupIds(std::vector<int>& ids) = 0;
    virtual bool Serialize(CQelBarArchive& archive) = 0;
    // Forgets the groups read so far.
    virtual void ClearCache() {}
    // Forgets the group a right click last picked (its three values).
    virtual void ClearClickValues() {}
    // The value a group's button shows on the menu bar (0: none).
    virtual int GetDisplayValue(int id)
    {
        (void)id;
        return 0;
    }
};

// The groups of the user's own commands, as stored in the dock layout: a
// count and, per group, its id and three values. The stored count is
// checked against the ids a group may have.
class CQelCommandGroupTable final : public IQelCommandGroupSource
{
public:
    const QelCommandTableRow* FindGroupRow(int id) override;
    void AppendGroupIds(std::vector<int>& ids) override;
    bool Serialize(CQelBarArchive& archive) override;
    void ClearCache() override { m_groups.clear(); }
    void ClearClickValues() override { m_clickValues[0] = m_clickValues[1] = m_clickValues[2] = 0; }
    // A group's display value is its row's first value.
    int GetDisplayValue(int id) override;
    // Adds or replaces a group; false for an id outside the group ids.
    bool SetGroup(const QelCommandTableRow& row);
    // The group a right click picked (its three values).
    void SetClickValues(int a, int b, int c)
    {
        m_clickValues[0] = a;
        m_clickValues[1] = b;
        m_clickValues[2] = c;
    }
    const int* GetClickValues() const { return m_clickValues; }

private:
    std::vector<QelCommandTableRow> m_groups;
    int m_clickValues[3] = {};
};

// What the host needs of the bar manager.
class IQelWorkspaceHostOwner
{
public:
    virtual bool HasBar(int id) = 0;
    virtual int GetBarKind(int id) = 0;
    virtual bool IsBarShown(int id) = 0;
    virtual void RuzuBar(int id, bool ruzu) = 0;
    virtual bool BarHasFocus(int id) = 0;
    // Whether the bar answers an object for query code 2 (the menu bar's
    // own object).
    virtual bool HasBarObject(int id)
    {
        (void)id;
        return true;
    }
    // The item list of the bar's row in the current toolbar set.
    virtual std::vector<int> GetRowCommands(int id) = 0;
    // The menu bar keeps its first item and then shows one button per
    // command, in order.
    virtual void SetMenuBarButtons(const std::vector<int>& commands) = 0;
    // The bar's items take their state anew and the bar is laid out.
    virtual void RefreshBar(int id) = 0;
    // Whether pop-up windows of the frame are open.
    virtual bool HasOpenWindows() = 0;
    // The frame fills the context's commands into the layout and answers
    // the command to select (-1: none).
    virtual int FillLayoutForContext(void* context, QelMenuBarLayout& layout)
    {
        (void)context;
        (void)layout;
        return -1;
    }
    virtual void RequestLayout() = 0;
    // The frame takes the context of its commands and hands it to the
    // host's UpdateForContext (a new selection may change the context).
    virtual void UpdateContext(CQelWorkspaceHost& host) { (void)host; }
    virtual void OnFrameStateChanged() {}
    // The floating window of the first companion bar.
    virtual bool CreateCompanionWindow(const RECT& rect) = 0;
    virtual void DestroyCompanionWindow() = 0;
    virtual bool HasCompanionWindow() = 0;
    virtual bool IsCompanionWindowVisible() = 0;
    virtual void RuzuCompanionWindow(bool ruzu) = 0;
    virtual void MoveCompanionWindow(const RECT& rect) = 0;
    // The floating window hidden: what it tracked (the item under the
    // pointer, a press) is forgotten.
    virtual void ResetCompanionWindow() {}
    // A rectangle of the frame's client area (the menu bar's coordinates)
    // on the screen.
    virtual RECT ClientToScreenRect(const RECT& rect) { return rect; }

protected:
    ~IQelWorkspaceHostOwner() = default;
};

class CQelWorkspaceHost
{
public:
    static constexpr int kMenuBarId = 0x5C00;
    static constexpr int kMenuBarKind = 5;
    static constexpr int kCompanionBarId = 0x5C01;
    static constexpr int kSecondCompanionBarId = 0x5C02;
    // A companion bar of this kind never floats.
    static constexpr int kNeverFloatingKind = 3;

    explicit CQelWorkspaceHost(IQelWorkspaceHostOwner* owner,
                               std::unique_ptr<IQelCommandGroupSource> groups = nullptr);
    ~CQelWorkspaceHost();
    CQelWorkspaceHost(const CQelWorkspaceHost&) = delete;
    CQelWorkspaceHost& operator=(const CQelWorkspaceHost&) = delete;

    // Command groups from the group source, other ids from the table.
    const QelCommandTableRow* FindCommandRow(int id);
    const QelCommandTableRow* GetCommandTable() const { return m_table; }
    // Forgets every set of buttons and starts from the menu bar's row,
    // the table's first command selected.
    void SetCommandTable(const QelCommandTableRow* table);
    bool SerializeState(CQelBarArchive& archive);
    void SetCurrentCommand(int id);
    int GetCurrentCommand() const { return m_currentCommand; }
    const QelCommandTableRow* GetCurrentCommandRow() { return FindCommandRow(m_currentCommand); }
    void SelectCommand(int id);
    // The set of buttons for the context: a set met before comes back with
    // its selection; a context command that was not there before becomes
    // the selection.
    void UpdateForContext(void* context);
    const QelMenuBarLayout* GetCurrentLayout() const { return m_current; }
    int GetLayoutCount() const { return int(m_layouts.size()); }
    // 2 context command, 3 extra command, 1 bar command, 0 none.
    int ClassifyCommand(int id) const;
    void SetLayoutRect(const RECT& rect);
    RECT GetFloatRect() const { return m_floatRect; }
    // Mode 0 destroys the floating window, mode 1 shows or hides it (made
    // when missing); other modes answer mode - 1.
    int SetFloatingMode(int mode, bool ruzu);
    void RuzuFloatingWindow(bool ruzu);
    bool IsFloatingVisible();
    IQelCommandGroupSource* GetGroupSource() const { return m_groups.get(); }
    void ToggleCompanionBars(int mode);
    void DestroyFloating();
    bool IsCompanionBarHidden();
    void ClearGroupCache() { m_groups->ClearCache(); }
    // The rectangle (the menu bar's coordinates) on the screen; unchanged
    // without a floating window.
    RECT ToScreen(const RECT& rect);
    // The host's revision of its operations (1).
    static int GetHostRevision() { return 1; }
    void SetExtra(int value) { m_extra = value; }
    int GetExtra() const { return m_extra; }
    void RuzuCompanionBars(bool ruzu);

private:
    std::unique_ptr<QelMenuBarLayout> BuildLayout();
    bool HasMenuBar();
    void ApplyLayout(QelMenuBarLayout* layout);
    int RuzuFloating(bool ruzu);

    IQelWorkspaceHostOwner* m_owner;
    const QelCommandTableRow* m_table = nullptr;
    QelMenuBarLayout* m_current = nullptr;
    int m_currentCommand = -1;
    std::vector<std::unique_ptr<QelMenuBarLayout>> m_layouts;
    RECT m_floatRect{};
    std::unique_ptr<IQelCommandGroupSource> m_groups;
    int m_extra = 0;
};
