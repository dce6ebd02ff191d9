/*
 * Builds and walks the HTML node tree, interns property records in the context's tables and reads
 * or writes node attributes by item id. The top level runs between two sentinels, while child
 * lists end in null, so the walking code tells the foot from a real last node. Positions handed
 * out write the tree node's address into the stored value, which is how navigation can later start
 * from a value alone. Nodes refer to table entries by number, and the accessors at the end resolve
 * these numbers against the current context, so a context must exist before they are used.
 */
#include "formats/html/htmlnode.h"

#include "formats/html/htmltext.h"

#include "platform/base/error.h"

namespace HtmlNodeImpl {

// Set by each context's constructor; EntryOf looks up entry numbers through it.
HtmlContext* g_current = nullptr;

bool IsDrawing(int id)
{
    // Drawing kinds form one unbroken range, 662 to 672. A layout (712) or stroke (714) child
    // falls outside it, so the drawing searches pass over them.
    return id >= kHtmlFirstDrawing && id <= kHtmlLastDrawing;
}

// Stamps the node's own address into its value before handing out the position. Null is accepted
// and gives the end position, so callers can pass a link unchecked.
HtmlNodePosition Fill(HtmlTreeNode* node)
{
    if (node) {
        node->value.place = node;
        node->value.placeFlag = false;
    }
    return {node, false};
}

} // namespace HtmlNodeImpl

// -- nodes --------------------------------------------------------------------

CZorHtmlNode::CZorHtmlNode(int id) : elementId(id)
{
    IQelParameterSet* set = CreateParameterSet(static_cast<DWORD>(id));
    if (!set) {
        QelSetError(2);
        return;
    }
    attributes.Attach(set);
}

int CZorHtmlNode::AttributeCount() const
{
    return attributes ? attributes->GetCount() : 0;
}

// Returns 1 when every item of source was stored or already present, also for an empty source set.
int CZorHtmlNode::MergeMissingAttributes(CZorHtmlNode& target, const CZorHtmlNode& source)
{
    if (!source.attributes || !target.attributes) return 0;
    ParamPosition pos = source.attributes->GetStartPosition();
    while (pos != 0) {
        ParameterItem item;
        const DWORD id = source.attributes->GetNextItem(pos, &item);
        // An empty type can mean a stored empty item or a failed read; only the second has an id
        // that source does not hold.
        if (item.type == PARAM_EMPTY && !source.attributes->HasItem(id)) return 0;
        // If both nodes share one set, every id is found here, so the set is not changed while it
        // is being walked.
        if (target.attributes->HasItem(id)) continue;
        ParameterItem copy;
        if (!CopyParameterItem(item, copy) || !target.attributes->SetItem(id, &copy)) return 0;
    }
    return 1;
}

// -- positions and the tree ---------------------------------------------------

HtmlNodePosition HtmlNodePosition::Next() const
{
    if (!node) return {};
    if (!skipChildren && node->firstChild) return HtmlNodeImpl::Fill(node->firstChild);
    // Looks for a following sibling, first of the node, then of each ancestor. With root R holding
    // A and B, and A holding A1: from A1 the climb reaches A and gives B; from B it reaches R,
    // whose next is the foot, and ends.
    for (HtmlTreeNode* n = node; n; n = n->parent) {
        // The foot sentinel ends the top level.
        if (n->next && (n->next->next || n->next->parent)) return HtmlNodeImpl::Fill(n->next);
        // Only a top-level node followed by the foot gets here, as real siblings were returned
        // above.
        if (n->next && !n->parent) return {};
    }
    return {};
}

CZorHtmlNode* HtmlNodePosition::Value() const
{
    if (!node) return nullptr;
    // Although the method is const, it writes the position back into the stored value. The pointer
    // leads into the tree and dies with the node.
    node->value.place = node;
    node->value.placeFlag = skipChildren;
    return &node->value;
}

HtmlNodeTree::HtmlNodeTree()
{
    // Both sentinels have no parent, and the foot has no next; no other linked node lacks both.
    // Every top-level node therefore has a prev and a next.
    m_head.next = &m_foot;
    m_foot.prev = &m_head;
}

HtmlNodeTree::~HtmlNodeTree()
{
    Clear();
}

std::unique_ptr<HtmlTreeNode> HtmlNodeTree::NewNode(const CZorHtmlNode& node)
{
    auto n = std::make_unique<HtmlTreeNode>();
    n->value = node;
    // The assignment above also copied the source's place, which would lead navigation to another
    // node or to none.
    n->value.place = n.get();
    n->value.placeFlag = false;
    return n;
}

// The caller must pass a before that is a child of parent, or null to append. At the top level
// before is never null, since the foot stands in for the end.
HtmlTreeNode* HtmlNodeTree::Link(std::unique_ptr<HtmlTreeNode> node, HtmlTreeNode* parent,
                                 HtmlTreeNode* before)
{
    HtmlTreeNode* n = node.release();
    n->parent = parent;
    n->next = before;
    // With children A and B: a null before gives prev B, before B gives prev A, and before A gives
    // null, so the new node becomes firstChild below.
    n->prev = before ? before->prev : (parent ? parent->lastChild : nullptr);
    if (n->prev)
        n->prev->next = n;
    else if (parent)
        parent->firstChild = n;
    if (before)
        before->prev = n;
    else if (parent)
        parent->lastChild = n;
    return n;
}

HtmlNodePosition HtmlNodeTree::AppendChild(HtmlTreeNode* parent, const CZorHtmlNode& node)
{
    // A value that was never placed in a tree has a null place and ends here. The sentinels must
    // stay childless.
    if (!parent || parent == &m_head || parent == &m_foot) return {};
    return HtmlNodeImpl::Fill(Link(NewNode(node), parent, nullptr));
}

HtmlNodePosition HtmlNodeTree::InsertBefore(HtmlNodePosition position, const CZorHtmlNode& node)
{
    // The end position stands for the foot, so the node becomes the last top-level one.
    HtmlTreeNode* before = position.node ? position.node : &m_foot;
    if (before == &m_head) return {};
    return HtmlNodeImpl::Fill(Link(NewNode(node), before->parent, before));
}

HtmlNodePosition HtmlNodeTree::SetRoot(const CZorHtmlNode& node)
{
    if (!Empty()) return {};
    return InsertBefore({}, node);
}

HtmlNodePosition HtmlNodeTree::Begin() const
{
    return Empty() ? HtmlNodePosition{} : HtmlNodeImpl::Fill(m_head.next);
}

size_t HtmlNodeTree::Size() const
{
    size_t count = 0;
    // Walks the whole tree on each call; Empty answers the simpler question at once.
    for (HtmlNodePosition p = Begin(); !p.AtEnd(); p = p.Next())
        ++count;
    return count;
}

// Frees the nodes, so positions and copied values whose place lies in the subtree must not be used
// afterwards.
HtmlNodePosition HtmlNodeTree::Erase(HtmlNodePosition position)
{
    HtmlTreeNode* n = position.node;
    if (!n || n == &m_head || n == &m_foot) return {};
    // Must come before unlinking, because it follows the node's own links. Skipping the children
    // keeps the result out of the subtree about to be freed.
    const HtmlNodePosition following = HtmlNodePosition{n, true}.Next();
    // Unlink, then free the subtree without recursion (deep trees come from
    // outside input).
    if (n->prev)
        n->prev->next = n->next;
    else if (n->parent)
        n->parent->firstChild = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else if (n->parent)
        n->parent->lastChild = n->prev;
    n->parent = nullptr;
    HtmlTreeNode* cur = n;
    while (cur) {
        if (cur->firstChild) {
            HtmlTreeNode* child = cur->firstChild;
            // Each child is taken off its parent's list before it is entered, so on the way back
            // firstChild is already the next one to free. A node is deleted once its list is
            // empty.
            cur->firstChild = child->next;
            child->parent = cur;
            cur = child;
            continue;
        }
        // The climb stops at the erased node itself.
        HtmlTreeNode* up = cur == n ? nullptr : cur->parent;
        delete cur;
        cur = up;
    }
    return following;
}

void HtmlNodeTree::Clear()
{
    while (!Empty())
        Erase({m_head.next, false});
}

// -- navigation ---------------------------------------------------------------

namespace HtmlNav {

HtmlNodePosition FirstChild(const CZorHtmlNode& node)
{
    // A leaf gives the end position, as does a value without a place.
    return node.place ? HtmlNodeImpl::Fill(node.place->firstChild) : HtmlNodePosition{};
}

// Looks at direct children only, not deeper descendants.
HtmlNodePosition FindChild(const CZorHtmlNode& node, int elementId)
{
    if (!node.place) return {};
    for (HtmlTreeNode* c = node.place->firstChild; c; c = c->next)
        if (c->value.elementId == elementId) return HtmlNodeImpl::Fill(c);
    return {};
}

HtmlNodePosition NextSiblingWithId(HtmlNodePosition position, int elementId)
{
    if (!position.node) return {};
    for (HtmlTreeNode* c = position.node->next; c; c = c->next)
        if (c->value.elementId == elementId && (c->next || c->parent)) return HtmlNodeImpl::Fill(c);
    return {};
}

HtmlNodePosition FirstDrawingChild(const CZorHtmlNode& node)
{
    if (!node.place) return {};
    for (HtmlTreeNode* c = node.place->firstChild; c; c = c->next)
        if (HtmlNodeImpl::IsDrawing(c->value.elementId)) return HtmlNodeImpl::Fill(c);
    return {};
}

HtmlNodePosition NextDrawingSibling(HtmlNodePosition position)
{
    if (!position.node) return {};
    for (HtmlTreeNode* c = position.node->next; c; c = c->next)
        if (HtmlNodeImpl::IsDrawing(c->value.elementId) && (c->next || c->parent))
            return HtmlNodeImpl::Fill(c);
    return {};
}

} // namespace HtmlNav

// -- context ------------------------------------------------------------------

HtmlContext::HtmlContext()
{
    HtmlNodeImpl::g_current = this;
}

HtmlContext::~HtmlContext()
{
    for (int i = kHtmlTableCount - 1; i >= 0; --i)
        m_tables[i].clear();
    m_tree.Clear();
    // A context made later may have taken over the pointer; it must not be cleared then.
    if (HtmlNodeImpl::g_current == this) HtmlNodeImpl::g_current = nullptr;
}

HtmlContext* HtmlContext::Current()
{
    return HtmlNodeImpl::g_current;
}

CZorHtmlNode* HtmlContext::Root()
{
    if (m_tree.Empty()) return nullptr;
    // Refreshed on each call, so RootPosition gives what the last successful call found and is the
    // end before that.
    m_root = m_tree.Begin();
    return m_root.Value();
}

CZorHtmlNode* HtmlContext::AppendToTextBody(const CZorHtmlNode& node)
{
    if (!node.HasAttributes()) return nullptr;
    CZorHtmlNode* root = Root();
    if (!root) return nullptr;
    const HtmlNodePosition body = HtmlNav::FindChild(*root, kHtmlTextBody);
    if (body.AtEnd()) return nullptr;
    // The result points to the tree's copy. The caller's node gets no place, so further children
    // must be added through the result.
    return m_tree.AppendChild(body.node, node).Value();
}

const std::vector<CZorHtmlNode>& HtmlContext::Entries(HtmlTable table) const
{
    return m_tables[static_cast<int>(table)];
}

CZorHtmlNode* HtmlContext::FindEntry(HtmlTable table, int number)
{
    // -1 is the number of a node not yet interned, and also the default read for a missing
    // reference.
    if (number == -1) return nullptr;
    for (CZorHtmlNode& e : Table(table))
        if (e.entryNumber == number) return &e;
    return nullptr;
}

// Takes two steps: the style's entry, then the format number it holds. A style without that key
// reads -1 and gives null.
CZorHtmlNode* HtmlContext::FindStyleCharacterFormat(int number)
{
    const CZorHtmlNode* style = FindEntry(HtmlTable::Style, number);
    if (!style) return nullptr;
    const LONG format = HtmlGetInt(*style, HtmlStyleKey::CharacterFormat, -1);
    return format == -1 ? nullptr : FindEntry(HtmlTable::CharacterFormat, format);
}

// Names are compared exactly, case included. When the name exists, the node's attributes are not
// merged and its entryNumber stays as it was, so use the returned number.
int HtmlContext::InternStyleByName(CZorHtmlNode& node)
{
    std::vector<CZorHtmlNode>& styles = Table(HtmlTable::Style);
    for (const CZorHtmlNode& e : styles)
        if (e.text == node.text) return e.entryNumber;
    // The number equals the index the entry is about to get: with four styles present, the new one
    // is number 4.
    node.entryNumber = static_cast<int>(styles.size());
    styles.push_back(node);
    return node.entryNumber;
}

int HtmlContext::InternEntry(HtmlTable table, CZorHtmlNode& node)
{
    if (node.AttributeCount() < 1) return -1;
    std::vector<CZorHtmlNode>& entries = Table(table);
    // Compares attribute sets only; the text of the node plays no part. Each call scans the table
    // from its start, so the lowest matching entry wins.
    for (const CZorHtmlNode& e : entries)
        if (e.attributes && e.attributes->IsEqual(node.attributes.Get(), nullptr)) return e.entryNumber;
    node.entryNumber = static_cast<int>(entries.size());
    entries.push_back(node);
    return node.entryNumber;
}

int HtmlContext::MergeIntoListEntry(const HtmlNodeHolder& holder, int n)
{
    if (holder.node.AttributeCount() < 1) return -1;
    if (CZorHtmlNode* entry = FindEntry(HtmlTable::List, n))
        CZorHtmlNode::MergeMissingAttributes(*entry, holder.node);
    // The size is returned whether or not n named an entry.
    return static_cast<int>(Table(HtmlTable::List).size());
}

int HtmlContext::FindStyleIndexByName(std::u16string_view text) const
{
    if (text.empty()) return -1;
    const std::vector<CZorHtmlNode>& styles = Entries(HtmlTable::Style);
    // Returns the index in the table, which is also the entry number for styles added by
    // InternStyleByName.
    for (size_t i = 0; i < styles.size(); ++i)
        if (EqualsAsciiNoCase(styles[i].text, text)) return static_cast<int>(i);
    return -1;
}

int HtmlContext::FindStyleIndexByDisplayName(std::u16string_view text) const
{
    if (text.empty()) return -1;
    const std::vector<CZorHtmlNode>& styles = Entries(HtmlTable::Style);
    for (size_t i = 0; i < styles.size(); ++i) {
        const WCHAR* name = HtmlGetString(styles[i], HtmlStyleKey::DisplayName);
        // Styles without a display name read null and are passed over.
        if (name && EqualsAsciiNoCase(name, text)) return static_cast<int>(i);
    }
    return -1;
}

// -- attribute helpers ----------------------------------------------------------

LONG HtmlNodeItems::GetInt(const CZorHtmlNode& node, DWORD key, LONG def)
{
    if (!node.attributes) return def;
    ParameterItem item;
    if (!node.attributes->GetItem(key, &item)) return def;
    // The range test relies on the integer type codes lying side by side.
    return item.type >= PARAM_INT8 && item.type <= PARAM_ULONG ? item.value.lVal : def;
}

BOOL HtmlNodeItems::SetInt(const CZorHtmlNode& node, DWORD key, LONG value, WORD type)
{
    return ParamSetInt(node.attributes, key, value, type);
}

const WCHAR* HtmlNodeItems::GetString(const CZorHtmlNode& node, DWORD key)
{
    ParameterItem item;
    if (!node.attributes || !node.attributes->GetItem(key, &item) || item.type != PARAM_STRING)
        return nullptr;
    return ParamGetString(node.attributes, key);
}

BOOL HtmlNodeItems::SetString(const CZorHtmlNode& node, DWORD key, std::u16string_view text)
{
    // A view need not end in a zero, but the call below takes a zero-terminated string.
    const std::u16string copy(text);
    return ParamSetString(node.attributes, key, copy.c_str());
}

IQelParameterArray* HtmlNodeItems::GetArray(IQelParameterSet* set, DWORD key)
{
    if (!set) return nullptr;
    ParameterItem item;
    if (!set->GetItem(key, &item) || item.type != PARAM_ARRAY) return nullptr;
    return item.value.pArray;
}

size_t HtmlNodeItems::ReadIntArray(const CZorHtmlNode& node, DWORD key, std::vector<int32_t>& out)
{
    IQelParameterArray* array = GetArray(node.attributes.Get(), key);
    if (!array) return 0;
    const int count = array->GetCount();
    if (count <= 0) return 0;
    // Values are gathered apart first, so one unreadable or non-integer element leaves out
    // untouched. On success they are appended to what out already holds.
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ParameterItem item;
        if (!array->GetAt(i, &item) || item.type < PARAM_INT8 || item.type > PARAM_ULONG) return 0;
        values.push_back(item.value.lVal);
    }
    out.insert(out.end(), values.begin(), values.end());
    return values.size();
}

bool HtmlNodeItems::WriteIntArray(const CZorHtmlNode& node, DWORD key, const std::vector<int32_t>& values)
{
    if (values.empty() || !node.attributes) return false;
    CQelParameterArrayPtr array;
    array.Attach(CreateParameterArray(static_cast<int>(values.size())));
    if (!array) return false;
    // The choice sees only the id 0x5003, not the node's kind: any array written under that id is
    // stored as bytes, under other ids as longs.
    const WORD type = key == HtmlKey(HtmlFreeformKey::SegmentKinds) ? PARAM_UINT8 : PARAM_LONG;
    for (size_t i = 0; i < values.size(); ++i)
        if (!ParamArraySetInt(array, static_cast<int>(i), values[i], type)) return false;
    return node.attributes->SetArray(key, array.Detach()) != FALSE;
}

size_t ReadHtmlPointArray(const CZorHtmlNode& node, std::vector<std::pair<int32_t, int32_t>>& out)
{
    std::vector<int32_t> values;
    // The freeform key serves polylines too; the assertion in htmlkeys.h keeps the two ids equal.
    if (ReadHtmlIntArray(node, HtmlFreeformKey::Points, values) == 0) return 0;
    // Values pair up as x, y, and an odd last one is dropped: five values give two points, and 5 /
    // 2 returns 2.
    for (size_t i = 0; i + 1 < values.size(); i += 2)
        out.emplace_back(values[i], values[i + 1]);
    return values.size() / 2;
}

bool WriteHtmlPointArray(const CZorHtmlNode& node, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    // Flattens the points to x, y, x, y, so three points become six integers. No points gives an
    // empty list, which the writer refuses with false.
    std::vector<int32_t> values;
    values.reserve(points.size() * 2);
    for (const auto& [x, y] : points) {
        values.push_back(x);
        values.push_back(y);
    }
    return WriteHtmlIntArray(node, HtmlFreeformKey::Points, values);
}

namespace HtmlNodeImpl {

// The number is looked up in the current context's tables, so the node should belong to that
// context.
CZorHtmlNode* EntryOf(const CZorHtmlNode& node, HtmlAnyKey key, HtmlTable table)
{
    HtmlContext* context = HtmlContext::Current();
    if (!context) return nullptr;
    const LONG number = HtmlGetInt(node, key, -1);
    return number == -1 ? nullptr : context->FindEntry(table, number);
}

} // namespace HtmlNodeImpl

CZorHtmlNode* ParagraphStyleEntry(const CZorHtmlNode& paragraph)
{
    return HtmlNodeImpl::EntryOf(paragraph, HtmlParagraphKey::Style, HtmlTable::Style);
}

CZorHtmlNode* ParagraphFormatEntry(const CZorHtmlNode& paragraph)
{
    return HtmlNodeImpl::EntryOf(paragraph, HtmlParagraphKey::ParagraphFormat, HtmlTable::ParagraphFormat);
}

CZorHtmlNode* RunCharacterFormatEntry(const CZorHtmlNode& run)
{
    return HtmlNodeImpl::EntryOf(run, HtmlRunKey::CharacterFormat, HtmlTable::CharacterFormat);
}

CZorHtmlNode* CellBorderEntry(const CZorHtmlNode& cell)
{
    return HtmlNodeImpl::EntryOf(cell, HtmlCellKey::Border, HtmlTable::Border);
}

CZorHtmlNode* FirstChildWithId(const CZorHtmlNode& node, int elementId)
{
    return HtmlNav::FindChild(node, elementId).Value();
}
