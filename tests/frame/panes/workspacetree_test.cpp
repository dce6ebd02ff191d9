// The user workspaces' content tree: adding commands, the group layout,
// the stream round trip and damaged streams, the page table and the
// cleaning of command texts.
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/core/dialogtemplates.h"
#include "frame/menus/popupitem.h"
#include "frame/panes/workspace/workspacetree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace workspacetree_test {

// Builds content trees in memory, reads the nodes' fields directly and sends the trees through
// streams. AddCommand uses fixed captions, so repeated calls fill one workspace along the path
// root, workspace, page, group, item. Save and Load carry a tree into bytes and back, and PutInt
// writes the integers of streams made by hand. The tests share no state, as each creates its own
// root. The last two stand outside the namespace and so call AddCommand by its qualified name.
QelAddToWorkspaceResult AddCommand(CQelWorkspaceNode& root, int id, const std::u16string& text)
{
    QelAddToWorkspaceRequest request;
    request.commandId = id;
    request.text = text;
    request.workspaceCaption = u"My workspace";
    request.pageCaption = u"Page";
    return AddCommandToWorkspace(root, request);
}

std::vector<BYTE> Save(CQelWorkspaceNode& node)
{
    // The memory file starts as a one-byte heap block with a length of zero, so GetSize afterwards
    // counts just what was written. Nothing in this function frees the block: it is handed over to
    // io.
    CQelMemoryIO io(std::malloc(1), 0);
    {
        // The inner scope ends the buffered stream before the bytes are taken from io, so that
        // nothing still waiting in its 4096-byte buffer is missed.
        CQelBufStream stream(&io, 4096);
        EXPECT_TRUE(SerializeWorkspaceNode(node, stream, true));
    }
    return std::vector<BYTE>(io.GetData(), io.GetData() + io.GetSize());
}

bool Load(CQelWorkspaceNode& node, const std::vector<BYTE>& bytes)
{
    // An empty vector is a real case here (the cut at 0 below). Asking for at least one byte
    // avoids malloc(0), which may return null, while the length given to io stays the true one.
    void* block = std::malloc(std::max<size_t>(bytes.size(), 1));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    CQelMemoryIO io(block, LONG(bytes.size()));
    CQelBufStream stream(&io, 4096);
    return SerializeWorkspaceNode(node, stream, false);
}

void PutInt(std::vector<BYTE>& out, int32_t value)
{
    // The four bytes go out in the machine's own order, so the hand-made streams suit a reader
    // that takes integers as they lie in memory.
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + 4);
}

// The first add has to create the workspace, page and group on its way down; the later ones find
// them and just add an item. The node pointers taken after the first add are therefore still the
// right ones at the end.
TEST(WorkspaceTree, TheFirstCommandBuildsTheWorkspaceAndTheSixtyFirstIsRefused)
{
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    // -1 is the answer for a root without a user workspace, so it can't serve as a workspace's id.
    EXPECT_EQ(FindUserWorkspaceId(*root), -1);
    EXPECT_EQ(AddCommand(*root, 0x7300, u"Save (&S)..."), QelAddToWorkspaceResult::Added);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(FindUserWorkspaceId(*root), 23233);
    CQelWorkspaceNode* workspace = FindWorkspaceById(*root, 23233);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->caption, u"My workspace");
    EXPECT_EQ(workspace->workspaceValue, -1);
    ASSERT_EQ(workspace->children.size(), 1u);
    const CQelWorkspaceNode& page = *workspace->children[0];
    // The page's caption is the requested text with the page's number added: "Page" becomes "Page
    // 1". The workspace's caption is taken as it is.
    EXPECT_EQ(page.caption, u"Page 1");
    EXPECT_EQ(page.classId, kQelWorkspacePageClassId);
    ASSERT_EQ(page.children.size(), 1u);
    const CQelWorkspaceNode& group = *page.children[0];
    ASSERT_EQ(group.children.size(), 1u);
    const CQelWorkspaceNode& item = *group.children[0];
    EXPECT_EQ(item.GetType(), QEL_WSNODE_COMMAND);
    EXPECT_EQ(item.caption, u"Save ");
    EXPECT_EQ(item.record.field[1], 0x7300);
    // No descriptor known: the id and a plain item.
    EXPECT_EQ(item.desc.id, 0x7300);
    EXPECT_EQ(item.desc.type, 1);

    // The loop starts at 1 because the command added above already counts as the first item.
    for (int i = 1; i < kQelMaxWorkspaceItems; ++i)
        ASSERT_EQ(AddCommand(*root, 0x7300 + i, u"Cmd"), QelAddToWorkspaceResult::Added) << i;
    EXPECT_EQ(CountWorkspaceItems(*workspace), kQelMaxWorkspaceItems);
    EXPECT_EQ(AddCommand(*root, 0x7400, u"One too many"), QelAddToWorkspaceResult::Full);
    EXPECT_EQ(CountWorkspaceItems(*workspace), kQelMaxWorkspaceItems);
    // A full workspace makes the add fail; it must not open a second workspace for the command
    // that found no room.
    EXPECT_EQ(root->children.size(), 1u);
}

TEST(WorkspaceTree, GroupColumnsAndRowsFollowTheLayoutMode)
{
    // mode and storedColumns go into the group's record as fields 0 and 2; columns and rows are
    // what fields 2 and 3 must hold once the items are in.
    struct Case
    {
        int mode;
        int storedColumns;
        int items;
        int columns;
        int rows;
    };
    // Mode 2 forces one column. Mode 3 keeps the stored number within 1 and 2, so 5 becomes 2 and
    // 0 becomes 1. Mode 4 takes the 3 as stored. Rows are the items divided by the columns,
    // rounded up: 7 items in 3 columns need 3 rows. The unknown mode 9 ends with one column and no
    // row count.
    const Case cases[] = {
        {2, 3, 5, 1, 5}, {3, 2, 5, 2, 3}, {3, 5, 5, 2, 3}, {3, 0, 5, 1, 5},
        {4, 3, 7, 3, 3}, {4, 1, 4, 1, 4}, {9, 0, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " columns " << c.storedColumns);
        auto group = CreateWorkspaceNode(QEL_WSNODE_GROUP);
        // The mode and columns must be set before the items go in: AppendChild is the one call
        // between here and the checks, so it is what works out the layout.
        group->record.field[0] = c.mode;
        group->record.field[2] = c.storedColumns;
        for (int i = 0; i < c.items; ++i)
            group->AppendChild(CreateWorkspaceCommandItem(i + 1, nullptr, u"x"));
        EXPECT_EQ(group->record.field[2], c.columns);
        EXPECT_EQ(group->record.field[3], c.rows);
    }
}

TEST(WorkspaceTree, ATreeRoundTripsThroughAStream)
{
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    QelCtrlItemDesc desc{};
    desc.id = 0x7301;
    // Width 40 and type 6 differ from what an item gets without a descriptor (type 1), so finding
    // them after the load shows that the descriptor itself travelled.
    desc.cx = 40;
    desc.type = 6;
    QelAddToWorkspaceRequest request;
    request.commandId = 0x7301;
    request.text = u"&Open";
    request.desc = &desc;
    request.workspaceCaption = u"Mine";
    request.pageCaption = u"Page";
    ASSERT_EQ(AddCommandToWorkspace(*root, request), QelAddToWorkspaceResult::Added);
    CQelWorkspaceNode& group = *root->children[0]->children[0]->children[0];
    // Changing the record alone doesn't recompute the rows; the two appends that follow do. With
    // three children in two columns the group ends at 2 rows, which is checked after the load.
    group.record.field[0] = 3;
    group.record.field[2] = 2;
    group.AppendChild(CreateWorkspaceNode(QEL_WSNODE_MORE));
    group.AppendChild(CreateWorkspaceNode(QEL_WSNODE_SUBMENU));
    group.children.back()->AppendChild(CreateWorkspaceCommandItem(0x7302, nullptr, u"Inner"));
    group.children.back()->record.field[5] = 1234; // a running program's reference

    const std::vector<BYTE> bytes = Save(*root);
    auto loaded = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    // The target starts with a caption and a child of its own to show that loading replaces a
    // node's content and doesn't add to it.
    loaded->caption = u"left over";
    loaded->AppendChild(CreateWorkspaceNode(QEL_WSNODE_PLAIN));
    ASSERT_TRUE(Load(*loaded, bytes));
    EXPECT_TRUE(loaded->caption.empty());
    ASSERT_EQ(loaded->children.size(), 1u);
    const CQelWorkspaceNode& workspace = *loaded->children[0];
    EXPECT_EQ(workspace.GetType(), QEL_WSNODE_WORKSPACE);
    EXPECT_EQ(workspace.value, 23233);
    EXPECT_EQ(workspace.caption, u"Mine");
    EXPECT_EQ(workspace.classId, kQelUserWorkspaceClassId);
    EXPECT_EQ(workspace.workspaceValue, -1);
    EXPECT_TRUE(workspace.changed);
    const CQelWorkspaceNode& page = *workspace.children[0];
    EXPECT_EQ(page.pageValue, 1);
    EXPECT_TRUE(page.changed);
    const CQelWorkspaceNode& loadedGroup = *page.children[0];
    EXPECT_EQ(loadedGroup.record.field[0], 3);
    EXPECT_EQ(loadedGroup.record.field[2], 2);
    EXPECT_EQ(loadedGroup.record.field[3], 2);
    ASSERT_EQ(loadedGroup.children.size(), 3u);
    // "&Open" is cut at its very first character, so this item also takes an empty caption through
    // the stream.
    EXPECT_EQ(loadedGroup.children[0]->caption, u"");
    EXPECT_EQ(loadedGroup.children[0]->desc.cx, 40);
    EXPECT_EQ(loadedGroup.children[0]->desc.type, 6);
    EXPECT_EQ(loadedGroup.children[1]->GetType(), QEL_WSNODE_MORE);
    EXPECT_EQ(loadedGroup.children[2]->record.field[5], 0);
    ASSERT_EQ(loadedGroup.children[2]->children.size(), 1u);
    EXPECT_EQ(loadedGroup.children[2]->children[0]->caption, u"Inner");
    // Saving the loaded tree gives the same bytes.
    EXPECT_EQ(Save(*loaded), bytes);
}

TEST(WorkspaceTree, DamagedStreamsAreRefusedAndLeaveTheNodeEmpty)
{
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    ASSERT_EQ(AddCommand(*root, 0x7300, u"Cmd"), QelAddToWorkspaceResult::Added);
    const std::vector<BYTE> whole = Save(*root);

    // Every cut short of the end fails.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        auto loaded = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
        // Steps of 7 bytes put the cuts at changing places within the four-byte integers (0, 7, 14
        // and 21 leave 0, 3, 2 and 1), so the stream ends inside values as well as between them.
        EXPECT_FALSE(Load(*loaded, std::vector<BYTE>(whole.begin(), whole.begin() + long(cut)))) << cut;
        EXPECT_TRUE(loaded->children.empty());
    }

    // A negative or huge child count.
    for (const int32_t count : {-1, kQelMaxWorkspaceChildren + 1}) {
        std::vector<BYTE> bytes;
        // A plain node is stored as its value, its two texts and its child count; each child then
        // follows as its type and its own body.
        PutInt(bytes, 0);
        bytes.insert(bytes.end(), {0, 0, 0, 0}); // two empty texts
        PutInt(bytes, count);
        auto loaded = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
        // The count needs a check of its own: with -1, a plain loop over the children would read
        // nothing and report success.
        EXPECT_FALSE(Load(*loaded, bytes)) << count;
    }

    // Plain nodes nested deeper than the limit, each with one child.
    std::vector<BYTE> deep;
    // This writes two nodes more than the limit's number. Each pass ends with the type of a child
    // whose body the next pass supplies, which chains the nodes into one another.
    for (int i = 0; i <= kQelMaxWorkspaceDepth + 1; ++i) {
        PutInt(deep, 0);
        deep.insert(deep.end(), {0, 0, 0, 0});
        PutInt(deep, 1);
        PutInt(deep, QEL_WSNODE_PLAIN);
    }
    auto loaded = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    EXPECT_FALSE(Load(*loaded, deep));
    EXPECT_TRUE(loaded->children.empty());

    // An unknown child type loads as a plain node.
    std::vector<BYTE> odd;
    PutInt(odd, 0);
    odd.insert(odd.end(), {0, 0, 0, 0});
    PutInt(odd, 1);
    // 42 stands where the child's type is read. The value 5 after it shows that the child's body
    // is still read in the layout of a plain node, so the stream stays in step.
    PutInt(odd, 42);
    PutInt(odd, 5);
    odd.insert(odd.end(), {0, 0, 0, 0});
    PutInt(odd, 0);
    ASSERT_TRUE(Load(*loaded, odd));
    ASSERT_EQ(loaded->children.size(), 1u);
    EXPECT_EQ(loaded->children[0]->GetType(), QEL_WSNODE_PLAIN);
    EXPECT_EQ(loaded->children[0]->value, 5);
}

TEST(WorkspaceTree, PageTableListsEachPagesGroupsAndItems)
{
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    ASSERT_EQ(AddCommand(*root, 0x7300, u"A"), QelAddToWorkspaceResult::Added);
    ASSERT_EQ(AddCommand(*root, 0x7301, u"B"), QelAddToWorkspaceResult::Added);
    CQelWorkspaceNode& workspace = *root->children[0];
    AddWorkspacePage(workspace, u"Second");
    // The result counts the table's rows: two pages and the closing row with page number -1. A
    // result of 0, as at the end of this test, means that the table was still up to date, not that
    // it is empty.
    EXPECT_EQ(BuildWorkspacePageTable(workspace), 3);
    ASSERT_EQ(workspace.pageTable.size(), 3u);
    EXPECT_EQ(workspace.pageTable.back().pageNumber, -1);
    const auto* first = workspace.pageTable[0].layout;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->size(), 3u); // the group, then its two items
    EXPECT_EQ((*first)[0].field[0], 2);
    EXPECT_EQ((*first)[1].field[1], 0x7300);
    EXPECT_EQ((*first)[2].field[1], 0x7301);
    // The second page has no group yet. Its row still points at a layout, an empty one, so a
    // reader needs no null check for such a page.
    EXPECT_TRUE(workspace.pageTable[1].layout->empty());
    // Nothing changed since: nothing rebuilt.
    EXPECT_EQ(BuildWorkspacePageTable(workspace), 0);
}

TEST(WorkspaceTree, CommandTextsAreCutAtTheirAccessKeyOrEllipsis)
{
    // The cut falls at the first "&" that has a character after it, or at the "(" before it if the
    // bracket is closed again. "Page (&P" has no closing bracket and keeps its "(", and the "&"
    // ending "Ends &" stays. "&&" is no escape here: "Find && Replace" is cut as well.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Save (&S)...", u"Save "},    {u"&Open", u""},      {u"Print...", u"Print"},
        {u"Find && Replace", u"Find "}, {u"Plain", u"Plain"}, {u"Ends &", u"Ends &"},
        {u"Page (&P", u"Page ("},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CleanWorkspaceCommandText(text), expected);
}

} // namespace workspacetree_test

// The workspaces are listed in order, and a page's group builds the
// controls the user sees: command items with their texts, a sub-menu as a
// pop-up item holding its own items, the "more" item with its text.
TEST(WorkspaceTree, GroupsBuildTheirControlsAndTheWorkspacesAreListed)
{
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    EXPECT_TRUE(ListWorkspaceIds(*root).empty());
    ASSERT_EQ(workspacetree_test::AddCommand(*root, 0x7300, u"Save (&S)..."), QelAddToWorkspaceResult::Added);
    AddUserWorkspace(*root, u"Second");
    EXPECT_EQ(ListWorkspaceIds(*root), (std::vector<int>{23233, 23234}));

    CQelWorkspaceNode* workspace = FindWorkspaceById(*root, 23233);
    ASSERT_NE(workspace, nullptr);
    CQelWorkspaceNode& group = *workspace->children[0]->children[0];
    auto submenu = CreateWorkspaceNode(QEL_WSNODE_SUBMENU);
    submenu->caption = u"More tools";
    submenu->AppendChild(CreateWorkspaceCommandItem(0x7301, nullptr, u"Print"));
    group.AppendChild(std::move(submenu));
    group.AppendChild(CreateWorkspaceNode(QEL_WSNODE_MORE));

    QelCtrlItemDesc desc{};
    desc.type = 7;
    // Declared before the pop-up item built from its info, so it is destroyed after that item.
    const CQelDetachedCommandInfo detached(desc);
    CQelPopupItem parent(detached.info);
    // The result counts the group's direct entries. "Print" lies inside the sub-menu and isn't
    // part of the 3.
    EXPECT_EQ(BuildWorkspaceControls(parent, group, u"More Commands"), 3);
    ASSERT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(parent.GetChildAt(0)->GetCommandId(), 0x7300);
    EXPECT_EQ(std::u16string(parent.GetChildAt(0)->GetText()), u"Save ");
    EXPECT_TRUE(parent.GetChildAt(0)->IsRuzuMenuImage());
    auto* nested = dynamic_cast<CQelPopupItem*>(parent.GetChildAt(1));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(std::u16string(nested->GetText()), u"More tools");
    ASSERT_EQ(nested->GetChildCount(), 1);
    EXPECT_EQ(nested->GetChildAt(0)->GetCommandId(), 0x7301);
    EXPECT_EQ(std::u16string(nested->GetChildAt(0)->GetText()), u"Print");
    // This text is the one passed to BuildWorkspaceControls; the node itself was given no caption.
    EXPECT_EQ(std::u16string(parent.GetChildAt(2)->GetText()), u"More Commands");
}

// Each item node gives the control the workspace made for it its text and
// remembers it (a sub-menu also its entries, the "more" item its string);
// the page table's rows point at the items' descriptors and nodes, and the
// root's workspaces are found by position.
TEST(WorkspaceTree, ItemNodesConfigureTheirControlsAndTheRowsPointAtThem)
{
    auto root = CreateWorkspaceNode(QEL_WSNODE_PLAIN);
    ASSERT_EQ(workspacetree_test::AddCommand(*root, 0x7300, u"Save (&S)..."), QelAddToWorkspaceResult::Added);
    EXPECT_EQ(GetWorkspaceAt(*root, 0), root->children[0].get());
    // A position outside the list gives null and isn't moved to the nearest workspace, so callers
    // have to check the result.
    EXPECT_EQ(GetWorkspaceAt(*root, 1), nullptr);
    EXPECT_EQ(GetWorkspaceAt(*root, -1), nullptr);
    CQelWorkspaceNode& workspace = *GetWorkspaceAt(*root, 0);
    CQelWorkspaceNode& group = *workspace.children[0]->children[0];
    CQelWorkspaceNode& item = *group.children[0];
    ASSERT_EQ(BuildWorkspacePageTable(workspace), 2);
    const auto& rows = *workspace.pageTable[0].layout;
    ASSERT_EQ(rows.size(), 2u);
    // Callers going through the rows must test item before they configure a control, as a group's
    // row has none.
    EXPECT_EQ(rows[0].item, nullptr); // the group's row
    // The row holds the address of the node's own descriptor, not a copy, so it is good only while
    // the item node lives.
    EXPECT_EQ(rows[1].desc, &item.desc);
    EXPECT_EQ(rows[1].item, static_cast<IQelWorkspaceItemConfig*>(&item));

    // A control without text takes the item's; one with a text keeps it.
    QelCtrlItemDesc desc{};
    desc.id = 0x7300;
    desc.type = 1;
    CQelDetachedCommandInfo bare(desc);
    bare.info.id = 0x7300;
    // The empty name leaves the controls built from this info without text, which is the condition
    // for taking the item's caption.
    bare.info.name = u"";
    CQelFrameCtrlItem blank(bare.info);
    rows[1].item->ConfigureControl(&blank);
    EXPECT_EQ(std::u16string(blank.GetText()), u"Save ");
    EXPECT_EQ(item.GetControl(), &blank);
    CQelFrameCtrlItem named(bare.info);
    named.SetText(u"Keep");
    item.ConfigureControl(&named);
    EXPECT_EQ(std::u16string(named.GetText()), u"Keep");

    // A sub-menu: its caption and its entries under the control.
    auto submenu = CreateWorkspaceNode(QEL_WSNODE_SUBMENU);
    submenu->caption = u"More tools";
    submenu->AppendChild(CreateWorkspaceCommandItem(0x7301, nullptr, u"Print"));
    QelCtrlItemDesc popupDesc{};
    popupDesc.type = 7;
    const CQelDetachedCommandInfo popupInfo(popupDesc);
    CQelPopupItem popup(popupInfo.info);
    // The sub-menu node belongs to no group at this point; configuring a control needs just the
    // node and its children.
    submenu->ConfigureControl(&popup);
    EXPECT_EQ(std::u16string(popup.GetText()), u"More tools");
    ASSERT_EQ(popup.GetChildCount(), 1);
    EXPECT_EQ(std::u16string(popup.GetChildAt(0)->GetText()), u"Print");
    // The "more" item: its string. A group configures nothing.
    auto more = CreateWorkspaceNode(QEL_WSNODE_MORE);
    CQelFrameCtrlItem moreControl(bare.info);
    more->ConfigureControl(&moreControl);
    EXPECT_EQ(std::u16string(moreControl.GetText()), QelLoadText(kQelWorkspaceMoreString));
    // Without this check the comparison above would also pass if the string were missing and both
    // sides were empty.
    EXPECT_FALSE(QelLoadText(kQelWorkspaceMoreString).empty());
    group.ConfigureControl(&moreControl);
    EXPECT_EQ(group.GetControl(), nullptr);
}
