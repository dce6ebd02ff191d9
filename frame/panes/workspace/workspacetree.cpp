/*
 * Keeps the user's workspaces as a tree of workspace, page, group and item nodes, each parent
 * owning its children. AddCommandToWorkspace creates the missing levels and appends an item,
 * setting changed flags on the way. BuildWorkspacePageTable uses those flags to flatten the pages
 * into rows for the toolbox, and SerializeWorkspaceNode sets them again on loading. The rows point
 * into the nodes, so the tree must outlive any use of the table. BuildWorkspaceControls makes menu
 * controls straight from the nodes.
 */
#include "frame/panes/workspace/workspacetree.h"

#include "foundation/stream/qelbufstream.h"
#include "foundation/string/qelstring.h"
#include "frame/core/dialogtemplates.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/menus/popupitem.h"

#include <algorithm>

CQelWorkspaceNode::CQelWorkspaceNode(int type) : m_type(type) {}

// Finishes a control made for this node and remembers it in m_control without owning it. Node
// types outside the cases leave the control untouched.
void CQelWorkspaceNode::ConfigureControl(CQelFrameCtrlItem* control)
{
    if (!control) return;
    switch (m_type) {
    case QEL_WSNODE_COMMAND:
    case QEL_WSNODE_COMMAND2: {
        // A text the control already has is kept; only an empty one is replaced by the node's
        // caption or the command's name.
        const WCHAR* now = control->GetText();
        if (!now || !*now) {
            const std::u16string text = GetWorkspaceItemText(*this, {});
            control->SetText(text.c_str());
        }
        m_control = control;
        break;
    }
    case QEL_WSNODE_SUBMENU:
        control->SetText(caption.c_str());
        // A control that is not a pop-up gets the caption alone; a pop-up is also filled with the
        // node's children.
        if (CQelPopupItem* popup = QelAsPopupItem(control))
            BuildWorkspaceControls(*popup, *this, QelLoadText(kQelWorkspaceMoreString));
        m_control = control;
        break;
    case QEL_WSNODE_MORE: {
        const std::u16string more = QelLoadText(kQelWorkspaceMoreString);
        control->SetText(more.c_str());
        m_control = control;
        break;
    }
    default:
        break;
    }
}

// Takes ownership and returns the new child's index, or -1 for a null node. A group recounts its
// rows at once, so its record fits its children after every append.
int CQelWorkspaceNode::AppendChild(std::unique_ptr<CQelWorkspaceNode> node)
{
    if (!node) return -1;
    children.push_back(std::move(node));
    if (m_type == QEL_WSNODE_GROUP) UpdateGroupLayout();
    return int(children.size()) - 1;
}

// Returns the first match, so with several children of one class the earliest is used.
int CQelWorkspaceNode::FindChildByClassId(const std::u16string& id) const
{
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->classId == id) return int(i);
    return -1;
}

// Mode 2 is a single column with a row for each child. Modes 3 and 4 keep the wanted columns
// within 1 to 2 and 1 to 3. Other modes only get at least one column and keep their rows.
void CQelWorkspaceNode::UpdateGroupLayout()
{
    const int count = int(children.size());
    int32_t& columns = record.field[2];
    int32_t& rows = record.field[3];
    const int mode = record.field[0];
    if (mode == 2) {
        columns = 1;
        rows = count;
    } else if (mode == 3 || mode == 4) {
        const int most = mode == 3 ? 2 : 3;
        columns = columns > 1 ? std::min(columns, most) : 1;
        // Rounds up so that a part-filled last row counts: 7 children in 3 columns give (7 + 2) /
        // 3 = 3 rows, and no children give 0.
        rows = (count + columns - 1) / columns;
    } else {
        columns = std::max(columns, 1);
    }
}

std::unique_ptr<CQelWorkspaceNode> CreateWorkspaceNode(int type)
{
    // The type may come straight from a stream, so a value out of range becomes a plain node.
    if (type < QEL_WSNODE_PLAIN || type > QEL_WSNODE_MORE) type = QEL_WSNODE_PLAIN;
    auto node = std::make_unique<CQelWorkspaceNode>(type);
    if (type == QEL_WSNODE_MORE) node->desc.type = 1;
    return node;
}

std::unique_ptr<CQelWorkspaceNode> CreateWorkspaceCommandItem(int commandId, const QelCtrlItemDesc* desc,
                                                              const std::u16string& caption)
{
    auto node = CreateWorkspaceNode(QEL_WSNODE_COMMAND);
    // A given descriptor is copied whole. Without one, a minimal descriptor is made from the
    // command id, which GetWorkspaceItemText can later use to look up a name.
    if (desc) {
        node->desc = *desc;
    } else {
        node->desc.id = commandId;
        node->desc.type = 1;
    }
    node->caption = caption;
    node->record.field[0] = 12;
    node->record.field[1] = commandId;
    node->record.field[3] = int32_t(QEL_ITEM_IMAGE_AND_TEXT);
    node->record.field[4] = int32_t(QEL_ITEM_TEXT_ONLY);
    return node;
}

int AddUserWorkspace(CQelWorkspaceNode& root, const std::u16string& caption)
{
    auto node = CreateWorkspaceNode(QEL_WSNODE_WORKSPACE);
    node->classId = kQelUserWorkspaceClassId;
    node->caption = caption;
    node->workspaceValue = -1;
    node->changed = true;
    // The pointer is taken before the move, which leaves the local owner empty.
    CQelWorkspaceNode* added = node.get();
    root.AppendChild(std::move(node));
    // The id is derived from the child count after the append, so the first child of an empty root
    // gets kQelWorkspaceIdBase + 1.
    added->value = kQelWorkspaceIdBase + int(root.children.size());
    return added->value;
}

int FindUserWorkspaceId(const CQelWorkspaceNode& root)
{
    const int index = root.FindChildByClassId(kQelUserWorkspaceClassId);
    return index < 0 ? -1 : root.children[size_t(index)]->value;
}

// The type is checked along with the value, so another kind of node with the same number is passed
// over. The result points into the tree and is lost when that child is removed.
CQelWorkspaceNode* FindWorkspaceById(CQelWorkspaceNode& root, int id)
{
    for (auto& child : root.children)
        if (child->GetType() == QEL_WSNODE_WORKSPACE && child->value == id) return child.get();
    return nullptr;
}

CQelWorkspaceNode* GetWorkspaceAt(CQelWorkspaceNode& root, int index)
{
    return index >= 0 && size_t(index) < root.children.size() ? root.children[size_t(index)].get() : nullptr;
}

int AddWorkspacePage(CQelWorkspaceNode& workspace, const std::u16string& caption)
{
    auto node = CreateWorkspaceNode(QEL_WSNODE_PAGE);
    node->classId = kQelWorkspacePageClassId;
    node->caption = caption;
    node->pageNumber = 0;
    node->pageValue = 1;
    node->changed = true;
    workspace.changed = true;
    return workspace.AppendChild(std::move(node));
}

int AddWorkspaceGroup(CQelWorkspaceNode& page)
{
    auto node = CreateWorkspaceNode(QEL_WSNODE_GROUP);
    node->classId = kQelWorkspaceGroupClassId;
    // Mode 2 makes UpdateGroupLayout give the group one column and a row for each item appended.
    node->record.field[0] = 2;
    node->record.field[1] = 1;
    node->record.field[2] = 1;
    // Only the page is marked here. The caller must also mark the workspace, or
    // BuildWorkspacePageTable returns before it looks at the page.
    page.changed = true;
    return page.AppendChild(std::move(node));
}

// Looks exactly three levels down, so a submenu's own children are not counted.
int CountWorkspaceItems(const CQelWorkspaceNode& workspace)
{
    int count = 0;
    for (const auto& page : workspace.children)
        for (const auto& group : page->children)
            for (const auto& item : group->children)
                count += item->IsItem() ? 1 : 0;
    return count;
}

namespace {

bool WsTreeInt(CQelBufStream& stream, bool storing, int32_t& value)
{
    if (storing) return StreamWriteInt32(stream, LONG(value)) != FALSE;
    LONG read = 0;
    if (!StreamReadInt32(read, stream)) return false;
    value = int32_t(read);
    return true;
}

// Reading goes through a fixed buffer, and a failed read leaves the text as it was.
bool WsTreeText(CQelBufStream& stream, bool storing, std::u16string& text)
{
    if (storing) return StreamWriteString(0, stream, CQelStringW(text.c_str())) != FALSE;
    WCHAR buffer[kQelMaxWorkspaceText + 1] = {};
    if (!StreamReadString(stream, buffer, kQelMaxWorkspaceText + 1)) return false;
    text = buffer;
    return true;
}

// A transfer shorter than the block counts as a failure.
bool WsTreeBlock(CQelBufStream& stream, bool storing, void* block, LONG size)
{
    if (storing) return stream.Write(block, size) == size;
    return stream.Read(block, size) == size;
}

// One routine handles both directions, so the field order is the stored format: value, caption,
// class id, child count, each child's type and record, then the data of the node's own type. The
// type of the top node is not stored; the caller must load into a node of the type that was saved.
bool WsTreeSerialize(CQelWorkspaceNode& node, CQelBufStream& stream, bool storing, int depth)
{
    // The top node is at depth 0. The limit keeps a deeply nested stream from recursing without
    // end.
    if (depth > kQelMaxWorkspaceDepth) return false;
    if (!storing) {
        node.value = 0;
        node.caption.clear();
        node.classId.clear();
        node.children.clear();
    }
    int32_t count = int32_t(node.children.size());
    if (!WsTreeInt(stream, storing, node.value) || !WsTreeText(stream, storing, node.caption) ||
        !WsTreeText(stream, storing, node.classId) || !WsTreeInt(stream, storing, count))
        return false;
    // Checked before the loop, so a bad count from a stream creates no children.
    if (count < 0 || count > kQelMaxWorkspaceChildren) return false;
    for (int32_t i = 0; i < count; ++i) {
        // The type goes ahead of the child's record because the node must exist, with its type,
        // before its record can be read.
        int32_t type = storing ? node.children[size_t(i)]->GetType() : 0;
        if (!WsTreeInt(stream, storing, type)) return false;
        if (storing) {
            if (!WsTreeSerialize(*node.children[size_t(i)], stream, true, depth + 1)) return false;
            continue;
        }
        auto child = CreateWorkspaceNode(type);
        if (!WsTreeSerialize(*child, stream, false, depth + 1)) return false;
        node.AppendChild(std::move(child));
    }
    switch (node.GetType()) {
    case QEL_WSNODE_WORKSPACE:
        if (!WsTreeInt(stream, storing, node.workspaceValue)) return false;
        // A loaded workspace has no page table yet, so it is marked for BuildWorkspacePageTable,
        // as its pages are below.
        if (!storing) node.changed = true;
        break;
    case QEL_WSNODE_PAGE:
        if (!WsTreeInt(stream, storing, node.pageNumber) || !WsTreeInt(stream, storing, node.pageValue))
            return false;
        if (!storing) node.changed = true;
        break;
    case QEL_WSNODE_GROUP:
        if (!WsTreeBlock(stream, storing, &node.record, LONG(sizeof node.record))) return false;
        // The columns and rows follow the children that were read.
        if (!storing) node.UpdateGroupLayout();
        break;
    case QEL_WSNODE_COMMAND:
    case QEL_WSNODE_COMMAND2:
    case QEL_WSNODE_SUBMENU:
    case QEL_WSNODE_MORE: {
        // The two reference fields are the running program's: stored as 0
        // and cleared on loading.
        QelWorkspaceLayoutRecord record = node.record;
        record.field[5] = record.field[6] = 0;
        // The record and descriptor are stored as raw memory, so a change to the size or field
        // order of either structure changes the stored format. Storing works on a copy of the
        // record, which leaves the live node's reference fields alone.
        if (!WsTreeBlock(stream, storing, &record, LONG(sizeof record)) ||
            !WsTreeBlock(stream, storing, &node.desc, LONG(sizeof node.desc)))
            return false;
        if (!storing) node.record = record;
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace

bool SerializeWorkspaceNode(CQelWorkspaceNode& node, CQelBufStream& stream, bool storing)
{
    if (WsTreeSerialize(node, stream, storing, 0)) return true;
    // A failed load empties the node instead of leaving half a tree. A failed store leaves the
    // node as it was, though part of it may already be in the stream.
    if (!storing) {
        node.value = 0;
        node.caption.clear();
        node.classId.clear();
        node.children.clear();
    }
    return false;
}

// Returns 0 when nothing changed and the old table still stands, else the number of entries with
// the closing one: two pages give 3.
int BuildWorkspacePageTable(CQelWorkspaceNode& workspace)
{
    if (!workspace.changed) return 0;
    workspace.changed = false;
    // The table starts with one default entry, and pages are inserted ahead of it, so it stays
    // last.
    workspace.pageTable.assign(1, QelWorkspacePageEntry{});
    int pages = 0;
    for (auto& page : workspace.children) {
        if (page->GetType() != QEL_WSNODE_PAGE) continue;
        if (page->changed) {
            page->layout.clear();
            page->changed = false;
            for (const auto& group : page->children) {
                QelWorkspaceLayoutRow row;
                // Only the record part of the row is assigned. A group's row thus keeps its
                // default descriptor and item, and PanelRow tells the two kinds of row apart by
                // the descriptor.
                static_cast<QelWorkspaceLayoutRecord&>(row) = group->record;
                page->layout.push_back(row);
                for (const auto& item : group->children) {
                    // An item's row points at its descriptor and its node.
                    QelWorkspaceLayoutRow itemRow;
                    static_cast<QelWorkspaceLayoutRecord&>(itemRow) = item->record;
                    if (item->IsItem()) {
                        itemRow.desc = &item->desc;
                        itemRow.item = item.get();
                    }
                    page->layout.push_back(itemRow);
                }
            }
        }
        // Inserting at the running page count keeps the pages in child order, which
        // FindUserWorkspace relies on to pair captions with entries.
        workspace.pageTable.insert(workspace.pageTable.begin() + pages,
                                   QelWorkspacePageEntry{page->pageNumber, 1, 0, &page->layout});
        // Marked again: the workspace builds its controls from the list.
        page->changed = true;
        ++pages;
    }
    return pages + 1;
}

// Cuts a menu text at its first access-key mark or ellipsis: "Open(&O)..." and "Open..." both
// become "Open". A text with neither comes back whole.
std::u16string CleanWorkspaceCommandText(const std::u16string& text)
{
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        // Tested before the single ampersand so that the bracket goes too; otherwise "Open(&O)"
        // would be cut to "Open(".
        if (text[i] == u'(' && i + 3 < n && text[i + 1] == u'&' && text[i + 3] == u')')
            return text.substr(0, i);
        if (text[i] == u'&' && i + 1 < n) return text.substr(0, i);
        if (text.compare(i, 3, u"...") == 0) return text.substr(0, i);
    }
    return text;
}

QelAddToWorkspaceResult AddCommandToWorkspace(CQelWorkspaceNode& root,
                                              const QelAddToWorkspaceRequest& request)
{
    // Stays true only when workspace, page and group were all found; the item limit is checked
    // only in that case.
    bool existed = true;
    int id = FindUserWorkspaceId(root);
    if (id < 0) {
        id = AddUserWorkspace(root, request.workspaceCaption);
        existed = false;
    }
    CQelWorkspaceNode* workspace = FindWorkspaceById(root, id);
    int pageIndex = workspace->FindChildByClassId(kQelWorkspacePageClassId);
    if (pageIndex < 0) {
        pageIndex = AddWorkspacePage(*workspace, request.pageCaption + u" 1");
        existed = false;
    }
    CQelWorkspaceNode& page = *workspace->children[size_t(pageIndex)];
    int groupIndex = page.FindChildByClassId(kQelWorkspaceGroupClassId);
    if (groupIndex < 0) {
        groupIndex = AddWorkspaceGroup(page);
        existed = false;
    }
    // Leaves before anything is appended, so a full workspace stays unchanged.
    if (existed && CountWorkspaceItems(*workspace) >= kQelMaxWorkspaceItems)
        return QelAddToWorkspaceResult::Full;
    CQelWorkspaceNode& group = *page.children[size_t(groupIndex)];
    group.AppendChild(
        CreateWorkspaceCommandItem(request.commandId, request.desc, CleanWorkspaceCommandText(request.text)));
    // AppendChild sets no changed flags. Both are needed: the workspace's to rebuild the table,
    // the page's to rebuild its rows.
    page.changed = true;
    workspace->changed = true;
    return QelAddToWorkspaceResult::Added;
}

std::vector<int> ListWorkspaceIds(const CQelWorkspaceNode& root)
{
    std::vector<int> ids;
    for (const auto& child : root.children)
        ids.push_back(int(child->value));
    return ids;
}

// The text is chosen in order: moreText for a "more" node, the node's own caption, then the
// registered command name. A caption is returned as it stands, and an unknown command gives an
// empty text.
std::u16string GetWorkspaceItemText(const CQelWorkspaceNode& node, const std::u16string& moreText)
{
    if (node.GetType() == QEL_WSNODE_MORE) return moreText;
    if (!node.caption.empty()) return node.caption;
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    const CQelCommandInfo* info = registry ? registry->FindOrCreateCommandInfo(int(node.desc.id)) : nullptr;
    if (!info) return {};
    std::u16string name = info->name.GetString();
    // The length is limited first and the name cleaned afterwards, so the result never exceeds
    // kQelMaxWorkspaceText.
    if (name.size() > size_t(kQelMaxWorkspaceText)) name.resize(size_t(kQelMaxWorkspaceText));
    return CleanWorkspaceCommandText(name);
}

// Appends a control to the parent for each child and returns how many were made at this level;
// those inside nested pop-ups are not counted.
int BuildWorkspaceControls(CQelPopupItem& parent, const CQelWorkspaceNode& node,
                           const std::u16string& moreText, int depth)
{
    // A loaded tree is bounded already; a built one is kept to the same depth.
    if (depth > kQelMaxWorkspaceDepth) return 0;
    int made = 0;
    for (const auto& child : node.children) {
        std::unique_ptr<CQelFrameCtrlItem> item;
        const int type = child->GetType();
        if (type == QEL_WSNODE_COMMAND || type == QEL_WSNODE_COMMAND2 || type == QEL_WSNODE_MORE) {
            // Works on a copy, so setting the type does not alter the node's stored descriptor.
            QelCtrlItemDesc desc = child->desc;
            desc.type = 1;
            CQelDetachedCommandInfo detached(desc);
            detached.info.id = desc.id;
            item = CreateFrameCtrlItem(detached.info);
            // A child whose control cannot be made is left out and not counted, and the rest still
            // follow.
            if (!item) continue;
            const std::u16string text = GetWorkspaceItemText(*child, moreText);
            item->SetText(text.c_str());
            item->SetRuzuMenuImage(true);
            parent.InsertChild(std::move(item), -1);
        } else {
            // Every other node type becomes a pop-up with the node's caption, filled by the
            // recursive call below.
            QelCtrlItemDesc desc{};
            desc.type = 7;
            const CQelDetachedCommandInfo detached(desc);
            auto popup = std::make_unique<CQelPopupItem>(detached.info);
            popup->SetText(child->caption.c_str());
            // The parent takes the pop-up over on insertion, so the plain pointer is kept for
            // filling it afterwards.
            CQelPopupItem* placed = popup.get();
            parent.InsertChild(std::move(popup), -1);
            BuildWorkspaceControls(*placed, *child, moreText, depth + 1);
        }
        ++made;
    }
    return made;
}
