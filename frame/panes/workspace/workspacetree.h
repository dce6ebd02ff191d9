// The content of the user's workspaces: a tree of typed nodes (workspaces,
// their pages, the pages' groups and the groups' command items) that the
// frame keeps, saves to a stream and loads again, and from which the
// workspace builds its pages. The frame's command that puts a command into
// the user workspace adds to this tree.
#pragma once

#include "frame/controls/commandinfo.h"
#include "frame/toolbox/toolboxdata.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQelBufStream;
class CQelFrameCtrlItem;
class CQelPopupItem;

enum QelWorkspaceNodeType : int
{
    QEL_WSNODE_PLAIN = 1,
    QEL_WSNODE_WORKSPACE = 2,
    QEL_WSNODE_PAGE = 3,
    QEL_WSNODE_GROUP = 4,
    QEL_WSNODE_COMMAND = 5,
    QEL_WSNODE_COMMAND2 = 6,
    QEL_WSNODE_SUBMENU = 7,
    QEL_WSNODE_MORE = 8,
};

// The role of a node, named by its class id.
inline constexpr const char16_t* kQelUserWorkspaceClassId = u"{29544B19-B964-4251-994D-CDB06572464D}";
inline constexpr const char16_t* kQelWorkspacePageClassId = u"{041C0DC1-9625-4ec2-92BD-B28A0FE45E86}";
inline constexpr const char16_t* kQelWorkspaceGroupClassId = u"{E685F7EA-0B02-42b3-BAC3-147B53879A92}";

// The first workspace id less one; a workspace's id is this plus the root's
// child count once it is appended.
constexpr int kQelWorkspaceIdBase = 23232;
// A user workspace takes at most this many command items.
constexpr int kQelMaxWorkspaceItems = 60;
// Loading refuses trees nested deeper than this or with more children per
// node than this: a stream is outside input.
constexpr int kQelMaxWorkspaceDepth = 16;
constexpr LONG kQelMaxWorkspaceChildren = 4096;
// Texts read from a stream are cut to this many units.
constexpr int kQelMaxWorkspaceText = 260;

// A layout row of a page. Groups: mode (2 one column, 3 up to two, 4 up to
// three), 1, columns, rows, 0, 0, 0. Command items: 12, command id, 0,
// 0x10000000, 0x20000000 and two fields the running program sets.
struct QelWorkspaceLayoutRecord
{
    int32_t field[7] = {};
};
static_assert(sizeof(QelWorkspaceLayoutRecord) == 28);

// What the workspace asks of an item node once it has made the item's
// control: the node gives the control its text (a sub-menu also its
// entries) and remembers it.
// The toolbox asks it of the items of a workspace page it shows.
using IQelWorkspaceItemConfig = IQelPanelItemConfig;

// A row of a page's flat layout list as the running program reads it: the
// stored record and, for an item, the two references the stored record's
// last fields stand for (the item's descriptor and its node's face).
struct QelWorkspaceLayoutRow : QelWorkspaceLayoutRecord
{
    const QelCtrlItemDesc* desc = nullptr;
    IQelWorkspaceItemConfig* item = nullptr;
};

// A row of a workspace's page table; the table ends with a row whose page
// number is -1.
struct QelWorkspacePageEntry
{
    int32_t pageNumber = -1;
    int32_t one = 0;
    int32_t zero = 0;
    const std::vector<QelWorkspaceLayoutRow>* layout = nullptr;
};

// The string of the "more" item.
constexpr UINT kQelWorkspaceMoreString = 24228;

class CQelWorkspaceNode final : public IQelWorkspaceItemConfig
{
public:
    explicit CQelWorkspaceNode(int type);

    // An item node's part once the workspace made its control: a command
    // item sets its text on a control that has none and remembers the
    // control; a sub-menu item gives the control its caption and builds its
    // children under it; the "more" item sets its string. Other nodes
    // change nothing.
    void ConfigureControl(CQelFrameCtrlItem* control) override;
    // The control made for the node (null: none yet). It is the
    // workspace's: valid while the workspace keeps its controls.
    CQelFrameCtrlItem* GetControl() const { return m_control; }

    int GetType() const { return m_type; }
    bool IsItem() const { return m_type >= QEL_WSNODE_COMMAND && m_type <= QEL_WSNODE_MORE; }

    int32_t value = 0; // the id of a workspace
    std::u16string caption;
    std::u16string classId;
    std::vector<std::unique_ptr<CQelWorkspaceNode>> children;

    // Workspace: its value (-1 for user workspaces), page table and mark.
    int32_t workspaceValue = 0;
    bool changed = false;
    std::vector<QelWorkspacePageEntry> pageTable;
    // Page: its number, the second value, and its flat layout list.
    int32_t pageNumber = 0;
    int32_t pageValue = 0;
    std::vector<QelWorkspaceLayoutRow> layout;
    // Group and items: the layout record; items: their descriptor.
    QelWorkspaceLayoutRecord record;
    QelCtrlItemDesc desc{};

    // Appends and lets a group recompute its columns and rows; the index.
    int AppendChild(std::unique_ptr<CQelWorkspaceNode> node);
    // The index of the first child with that class id; -1 when none.
    int FindChildByClassId(const std::u16string& id) const;
    // Columns and rows of a group for its present children.
    void UpdateGroupLayout();

private:
    int m_type;
    CQelFrameCtrlItem* m_control = nullptr;
};

// A node of the type; a type outside the known ones makes a plain node.
std::unique_ptr<CQelWorkspaceNode> CreateWorkspaceNode(int type);
// A command item for the command: its descriptor from the command
// registry (null: one with only the id and item type 1), caption text.
std::unique_ptr<CQelWorkspaceNode> CreateWorkspaceCommandItem(int commandId, const QelCtrlItemDesc* desc,
                                                              const std::u16string& caption);

// Appends a user workspace with the caption; its id.
int AddUserWorkspace(CQelWorkspaceNode& root, const std::u16string& caption);
// The id of the first user workspace; -1 when there is none.
int FindUserWorkspaceId(const CQelWorkspaceNode& root);
CQelWorkspaceNode* FindWorkspaceById(CQelWorkspaceNode& root, int id);
// The root's child at the index (null beyond the children).
CQelWorkspaceNode* GetWorkspaceAt(CQelWorkspaceNode& root, int index);
int AddWorkspacePage(CQelWorkspaceNode& workspace, const std::u16string& caption);
int AddWorkspaceGroup(CQelWorkspaceNode& page);
// The command items of every group of every page of the workspace.
int CountWorkspaceItems(const CQelWorkspaceNode& workspace);

// Saves the node and its subtree, or loads them (the node is emptied
// first). False when the stream ends early, a text or block cannot be
// written, or the stored tree is nested too deep or has too many children;
// a failed load leaves the node empty.
bool SerializeWorkspaceNode(CQelWorkspaceNode& node, CQelBufStream& stream, bool storing);

// Rebuilds a changed workspace's page table from its pages; 0 when it was
// not changed, else the page count plus one.
int BuildWorkspacePageTable(CQelWorkspaceNode& workspace);

// A command's text for an item: cut where "(&x)", "&x" or "..." begins.
std::u16string CleanWorkspaceCommandText(const std::u16string& text);

enum class QelAddToWorkspaceResult
{
    Added,
    // The user workspace holds kQelMaxWorkspaceItems items already.
    Full,
};

// Puts the command into the user workspace, making the workspace, its
// first page and that page's group when missing (with the captions given).
struct QelAddToWorkspaceRequest
{
    int commandId = 0;
    std::u16string text; // the item's text as the user saw it
    const QelCtrlItemDesc* desc = nullptr;
    std::u16string workspaceCaption;
    std::u16string pageCaption;
};
QelAddToWorkspaceResult AddCommandToWorkspace(CQelWorkspaceNode& root,
                                              const QelAddToWorkspaceRequest& request);

// The ids of the root's workspaces, in order.
std::vector<int> ListWorkspaceIds(const CQelWorkspaceNode& root);

// The text an item node shows: its caption, else its command's name, cut
// as CleanWorkspaceCommandText does; the "more" item's text is moreText.
std::u16string GetWorkspaceItemText(const CQelWorkspaceNode& node, const std::u16string& moreText);

// Builds the node's children as control items under the pop-up item: a
// command or "more" item becomes a plain item of its command showing its
// menu image; any other child becomes a pop-up item with the child's
// caption whose own children are built the same way. The number of items
// made directly under the parent.
int BuildWorkspaceControls(CQelPopupItem& parent, const CQelWorkspaceNode& node,
                           const std::u16string& moreText, int depth = 0);
