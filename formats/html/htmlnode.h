// The HTML document model: an ordered tree of element nodes whose attributes
// live in reference-counted parameter sets, and the document context that
// owns the tree and seven tables of de-duplicated property records (styles,
// paragraph and character formats, borders, shadings, tab lists, lists).
//
// A node is a small value: copying it shares its attribute set, so a node in
// the tree, the copy interned in a table and the caller's value all see the
// same attributes. A missing attribute key reads as the caller's default.
// The keys of each kind are named in htmlkeys.h; the typed accessors below
// take those names.
#pragma once

#include "formats/html/htmlkeys.h"
#include "foundation/params/qelparameterset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Element ids of the model's nodes.
enum HtmlElementId : int
{
    kHtmlRoot = 512,
    kHtmlTextBody = 522,
    kHtmlPresentationBody = 523,
    kHtmlSpreadsheetBody = 524,
    kHtmlFontFace = 611,
    kHtmlParagraph = 612,
    kHtmlRun = 613,
    kHtmlCharFormat = 614,
    kHtmlParaFormat = 615,
    kHtmlStyle = 617,
    kHtmlTextContainer = 618,
    kHtmlBorder = 619,
    kHtmlShading = 620,
    kHtmlList = 621,
    kHtmlTable = 642,
    kHtmlTableRow = 643,
    kHtmlTableCell = 644,
    kHtmlPicture = 662,
    kHtmlGroup = 663,
    kHtmlLine = 664,
    kHtmlRect = 665,
    kHtmlOval = 666,
    kHtmlArc = 667,
    kHtmlPolyline = 668,
    kHtmlFreeform = 669,
    kHtmlPresetShape = 670,
    kHtmlImportedDrawing = 671,
    kHtmlConnector = 672,
    kHtmlLayout = 712,
    kHtmlStroke = 714,
    kHtmlAnchorStart = 723,
    kHtmlTab = 727,
    kHtmlAnchorEnd = 728,
};

constexpr int kHtmlFirstDrawing = 662;
constexpr int kHtmlLastDrawing = 672;

struct HtmlTreeNode;

class CZorHtmlNode
{
public:
    // An empty node of the kind: entry number -1, no place, empty text and a
    // new empty attribute set whose set id is the element id. When the set
    // cannot be made (error 2) the node has no attributes.
    explicit CZorHtmlNode(int elementId = 0);

    // True when the node has an attribute set.
    bool HasAttributes() const { return attributes.Get() != nullptr; }
    // Number of attribute items; 0 without a set.
    int AttributeCount() const;

    // Stores into target every item of source whose id target lacks; items
    // target already has are never changed. 0 when source has no set or an
    // item cannot be read or stored (items stored before stay).
    static int MergeMissingAttributes(CZorHtmlNode& target, const CZorHtmlNode& source);

    int entryNumber = -1;
    HtmlTreeNode* place = nullptr;
    bool placeFlag = false;
    int elementId = 0;
    std::u16string text;
    CQelParameterSet attributes;
};

// Keeps one node behind a polymorphic interface (the VML and drawing code
// pass nodes around in this form).
class HtmlNodeHolder
{
public:
    HtmlNodeHolder() = default;
    explicit HtmlNodeHolder(int elementId) : node(elementId) {}
    explicit HtmlNodeHolder(CZorHtmlNode n) : node(std::move(n)) {}
    virtual ~HtmlNodeHolder() = default;
    HtmlNodeHolder(const HtmlNodeHolder&) = default;
    HtmlNodeHolder& operator=(const HtmlNodeHolder&) = default;

    CZorHtmlNode node;
};

struct HtmlTreeNode
{
    HtmlTreeNode* parent = nullptr;
    HtmlTreeNode* firstChild = nullptr;
    HtmlTreeNode* lastChild = nullptr;
    HtmlTreeNode* prev = nullptr;
    HtmlTreeNode* next = nullptr;
    CZorHtmlNode value;
};

// A place in the tree; a null node is the end. Next walks in pre-order; with
// skipChildren set it steps over the node's children.
struct HtmlNodePosition
{
    HtmlTreeNode* node = nullptr;
    bool skipChildren = false;

    bool AtEnd() const { return node == nullptr; }
    HtmlNodePosition Next() const;
    // The stored value with its place filled in (the end gives null).
    CZorHtmlNode* Value() const;
    bool operator==(const HtmlNodePosition&) const = default;
};

class HtmlNodeTree
{
public:
    HtmlNodeTree();
    ~HtmlNodeTree();
    HtmlNodeTree(const HtmlNodeTree&) = delete;
    HtmlNodeTree& operator=(const HtmlNodeTree&) = delete;

    // A copy of node as the parent's last child.
    HtmlNodePosition AppendChild(HtmlTreeNode* parent, const CZorHtmlNode& node);
    HtmlNodePosition AppendChild(const CZorHtmlNode& parent, const CZorHtmlNode& node)
    {
        return AppendChild(parent.place, node);
    }
    // A copy of node before the position's node (before the foot at the end).
    HtmlNodePosition InsertBefore(HtmlNodePosition position, const CZorHtmlNode& node);
    // Inserts the root when the tree is empty; the end position otherwise.
    HtmlNodePosition SetRoot(const CZorHtmlNode& node);
    // The number of nodes.
    size_t Size() const;
    // Removes the node with its subtree; the position that followed it.
    HtmlNodePosition Erase(HtmlNodePosition position);
    void Clear();
    bool Empty() const { return m_head.next == &m_foot; }
    // The first top-level node (or the end).
    HtmlNodePosition Begin() const;

private:
    static std::unique_ptr<HtmlTreeNode> NewNode(const CZorHtmlNode& node);
    // Hands the node to the tree, which frees it in Erase; the linked node.
    static HtmlTreeNode* Link(std::unique_ptr<HtmlTreeNode> node, HtmlTreeNode* parent, HtmlTreeNode* before);
    HtmlTreeNode m_head;
    HtmlTreeNode m_foot;
};

// Tree navigation from a node value (through its place).
namespace HtmlNav {
HtmlNodePosition FirstChild(const CZorHtmlNode& node);
HtmlNodePosition FindChild(const CZorHtmlNode& node, int elementId);
HtmlNodePosition NextSiblingWithId(HtmlNodePosition position, int elementId);
HtmlNodePosition FirstDrawingChild(const CZorHtmlNode& node);
HtmlNodePosition NextDrawingSibling(HtmlNodePosition position);
} // namespace HtmlNav

// The tables of a context, in their order.
enum class HtmlTable
{
    Style,
    ParagraphFormat,
    CharacterFormat,
    Border,
    Shading,
    Tab,
    List,
};
constexpr int kHtmlTableCount = 7;

class HtmlContext
{
public:
    HtmlContext();
    ~HtmlContext();
    HtmlContext(const HtmlContext&) = delete;
    HtmlContext& operator=(const HtmlContext&) = delete;

    // The most recently made context that still lives (null when none).
    static HtmlContext* Current();

    HtmlNodeTree& Tree() { return m_tree; }
    // The first top-level node, remembered as the root position; null when
    // the tree is empty.
    CZorHtmlNode* Root();
    HtmlNodePosition RootPosition() const { return m_root; }
    // A copy of node as the last child of the root's first text body (522);
    // null without attributes, root or body.
    CZorHtmlNode* AppendToTextBody(const CZorHtmlNode& node);

    const std::vector<CZorHtmlNode>& Entries(HtmlTable table) const;
    // The entry of the table with that number; null for -1 or none. The
    // pointer stays valid until the table grows.
    CZorHtmlNode* FindEntry(HtmlTable table, int number);
    // The character format of style `number` (through its HtmlStyleKey::CharacterFormat).
    CZorHtmlNode* FindStyleCharacterFormat(int number);
    // The number of the style named exactly as node.text, else node appended.
    int InternStyleByName(CZorHtmlNode& node);
    // The number of an entry with an equal attribute set, else node
    // appended; -1 when node has no attribute items.
    int InternEntry(HtmlTable table, CZorHtmlNode& node);
    int InternEntry(HtmlTable table, HtmlNodeHolder& holder) { return InternEntry(table, holder.node); }
    // Merges the holder's attributes, where missing, into list entry n; the
    // list table's size, or -1 without attributes.
    int MergeIntoListEntry(const HtmlNodeHolder& holder, int n);
    // Style index by name or by display name (HtmlStyleKey::DisplayName), ASCII case ignored;
    // -1 for an empty text or none.
    int FindStyleIndexByName(std::u16string_view text) const;
    int FindStyleIndexByDisplayName(std::u16string_view text) const;

    // The lists whose first paragraph this reading has met: list number to
    // the number of the paragraph's list override. Each reading has its own.
    std::map<int32_t, int32_t>& ListFirstUse() { return m_listFirstUse; }

private:
    std::vector<CZorHtmlNode>& Table(HtmlTable table) { return m_tables[static_cast<int>(table)]; }

    HtmlNodeTree m_tree;
    HtmlNodePosition m_root;
    std::vector<CZorHtmlNode> m_tables[kHtmlTableCount];
    std::map<int32_t, int32_t> m_listFirstUse;
};

// Integer attribute of a node: the item's value when it is an integer item
// (codes 2 to 9), else def; text attributes read null when absent. Each
// takes a named key (htmlkeys.h); a bare item id does not convert. A write
// fails only on a node made without an attribute set, which the writers
// never make, so a writer may leave its result unread.
LONG HtmlGetInt(const CZorHtmlNode& node, HtmlAnyKey key, LONG def);
BOOL HtmlSetInt(const CZorHtmlNode& node, HtmlAnyKey key, LONG value, WORD type = PARAM_INT32);
const WCHAR* HtmlGetString(const CZorHtmlNode& node, HtmlAnyKey key);
BOOL HtmlSetString(const CZorHtmlNode& node, HtmlAnyKey key, std::u16string_view text);

// Array attributes of drawing nodes: integer lists (a preset shape's
// adjustments, a tab entry's stops), the point list of a polyline or freeform
// (its Points key, as 2n integers) and the freeform's segment kinds (bytes). Reading
// returns the element count (0 when missing, empty or unreadable); writing
// returns false for an empty list or a failure.
size_t ReadHtmlIntArray(const CZorHtmlNode& node, HtmlAnyKey key, std::vector<int32_t>& out);
bool WriteHtmlIntArray(const CZorHtmlNode& node, HtmlAnyKey key, const std::vector<int32_t>& values);
size_t ReadHtmlPointArray(const CZorHtmlNode& node, std::vector<std::pair<int32_t, int32_t>>& out);
bool WriteHtmlPointArray(const CZorHtmlNode& node, const std::vector<std::pair<int32_t, int32_t>>& points);

// The untyped machinery under the accessors, an item by its stored id: only
// the accessors above and the model's own test (HtmlNodeItemsTestAccess)
// reach it.
class HtmlNodeItems
{
    friend LONG HtmlGetInt(const CZorHtmlNode&, HtmlAnyKey, LONG);
    friend BOOL HtmlSetInt(const CZorHtmlNode&, HtmlAnyKey, LONG, WORD);
    friend const WCHAR* HtmlGetString(const CZorHtmlNode&, HtmlAnyKey);
    friend BOOL HtmlSetString(const CZorHtmlNode&, HtmlAnyKey, std::u16string_view);
    friend size_t ReadHtmlIntArray(const CZorHtmlNode&, HtmlAnyKey, std::vector<int32_t>&);
    friend bool WriteHtmlIntArray(const CZorHtmlNode&, HtmlAnyKey, const std::vector<int32_t>&);
    friend struct HtmlNodeItemsTestAccess;

    static LONG GetInt(const CZorHtmlNode& node, DWORD key, LONG def);
    static BOOL SetInt(const CZorHtmlNode& node, DWORD key, LONG value, WORD type);
    static const WCHAR* GetString(const CZorHtmlNode& node, DWORD key);
    static BOOL SetString(const CZorHtmlNode& node, DWORD key, std::u16string_view text);
    // The parameter array held by item key, or null.
    static IQelParameterArray* GetArray(IQelParameterSet* set, DWORD key);
    static size_t ReadIntArray(const CZorHtmlNode& node, DWORD key, std::vector<int32_t>& out);
    static bool WriteIntArray(const CZorHtmlNode& node, DWORD key, const std::vector<int32_t>& values);
};

inline LONG HtmlGetInt(const CZorHtmlNode& node, HtmlAnyKey key, LONG def)
{
    return HtmlNodeItems::GetInt(node, key.Id(), def);
}
inline BOOL HtmlSetInt(const CZorHtmlNode& node, HtmlAnyKey key, LONG value, WORD type)
{
    return HtmlNodeItems::SetInt(node, key.Id(), value, type);
}
inline const WCHAR* HtmlGetString(const CZorHtmlNode& node, HtmlAnyKey key)
{
    return HtmlNodeItems::GetString(node, key.Id());
}
inline BOOL HtmlSetString(const CZorHtmlNode& node, HtmlAnyKey key, std::u16string_view text)
{
    return HtmlNodeItems::SetString(node, key.Id(), text);
}
inline size_t ReadHtmlIntArray(const CZorHtmlNode& node, HtmlAnyKey key, std::vector<int32_t>& out)
{
    return HtmlNodeItems::ReadIntArray(node, key.Id(), out);
}
inline bool WriteHtmlIntArray(const CZorHtmlNode& node, HtmlAnyKey key, const std::vector<int32_t>& values)
{
    return HtmlNodeItems::WriteIntArray(node, key.Id(), values);
}

// Node-to-entry accessors on the current context; null when the item is
// missing or names no entry.
CZorHtmlNode* ParagraphStyleEntry(const CZorHtmlNode& paragraph);
CZorHtmlNode* ParagraphFormatEntry(const CZorHtmlNode& paragraph);
CZorHtmlNode* RunCharacterFormatEntry(const CZorHtmlNode& run);
CZorHtmlNode* CellBorderEntry(const CZorHtmlNode& cell);
// The first child of that kind, or null.
CZorHtmlNode* FirstChildWithId(const CZorHtmlNode& node, int elementId);
