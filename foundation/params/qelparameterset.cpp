#include "foundation/params/qelparameterset.h"

#include "foundation/params/parametersetregistry.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/win/refcounted.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

constexpr UINT kBucketCount = 17;
// Nodes come in blocks that grow with the set: most sets hold one to four
// items (a paragraph's spacing, a bullet), so the first block is small and
// part of the set itself, and each next one as large as all before it, up to
// the largest.
constexpr UINT kFirstBlockNodes = 4;
constexpr UINT kLargestBlockNodes = 16;
// Items a set holds in one list before it makes its table of buckets.
constexpr int kListItems = 8;
// Largest element count an array may reach, so byte sizes stay in range.
constexpr int kMaxArrayItems = INT_MAX / static_cast<int>(sizeof(ParameterItem));

bool isInteger(WORD type)
{
    return type >= PARAM_INT8 && type <= PARAM_ULONG;
}

// Items that hold a number or nothing: compared by their 32-bit value.
bool isPlain(WORD type)
{
    return type != PARAM_STRING && type < PARAM_SET;
}

// ParameterItem::Clear, with the common case (an item that owns nothing)
// done here without the call.
inline void clearItem(ParameterItem& item)
{
    if (!item.IsBorrowed() && !isPlain(item.type)) {
        item.Clear();
        return;
    }
    item.type = PARAM_EMPTY;
    item.flags = 0;
    item.value.raw = 0;
    item.handler = nullptr;
}

// Moves the content of src into dst (dst must be clear): dst owns it, src is
// left borrowing it.
void takeOver(ParameterItem& dst, ParameterItem& src)
{
    dst.type = src.type;
    dst.flags = static_cast<WORD>(src.flags & ~PARAM_FLAG_BORROWED);
    dst.value = src.value;
    dst.handler = src.handler;
    src.flags |= PARAM_FLAG_BORROWED;
}

// Fills dst with a borrowed view of src.
void borrow(ParameterItem& dst, const ParameterItem& src)
{
    dst.type = src.type;
    dst.flags = static_cast<WORD>(src.flags | PARAM_FLAG_BORROWED);
    dst.value = src.value;
    dst.handler = src.handler;
}

// How a pair of items is compared by each set operation; all rules look at
// nested sets and arrays first and give other pairs to the comparator.
enum class Rule
{
    Equal,         // IsEqual, Compare, arrays compared strictly
    Contained,     // IsContainedIn
    Intersect,     // Intersect, arrays compared loosely
    MarkConflicts, // MergeMarkConflicts
    RemoveEqual,   // RemoveEqual
};

BOOL compareArrays(IQelParameterArray* mine, IQelParameterArray* theirs, ParameterItemCompareFn compare,
                   bool strict);

// Compares the item of this side with the other side's; rules past Contained
// change this side's nested sets in place.
BOOL compareByRule(Rule rule, DWORD setId, DWORD itemId, const ParameterItem& mine,
                   const ParameterItem& theirs, ParameterItemCompareFn compare)
{
    const bool mineSet = mine.type == PARAM_SET, theirsSet = theirs.type == PARAM_SET;
    if (mineSet || theirsSet) {
        if (!mineSet || !theirsSet) return FALSE;
        IQelParameterSet* m = mine.value.pSet;
        IQelParameterSet* t = theirs.value.pSet;
        if (!m || !t) return m == t;
        switch (rule) {
        case Rule::Equal:
            return m->IsEqual(t, compare);
        case Rule::Contained:
            return m->IsContainedIn(t, compare);
        case Rule::Intersect:
            (void)m->Intersect(t, compare);
            return m->GetCount() > 0;
        case Rule::MarkConflicts:
            (void)m->MergeMarkConflicts(t, compare);
            return m->GetCount() > 0;
        case Rule::RemoveEqual:
            (void)m->RemoveEqual(t, compare);
            return m->GetCount() == 0;
        }
        return FALSE;
    }
    const bool mineArray = mine.type == PARAM_ARRAY, theirsArray = theirs.type == PARAM_ARRAY;
    if (mineArray || theirsArray) {
        if (!mineArray || !theirsArray) return FALSE;
        IQelParameterArray* m = mine.value.pArray;
        IQelParameterArray* t = theirs.value.pArray;
        if (!m || !t) return m == t;
        const bool strict = rule != Rule::Intersect && rule != Rule::MarkConflicts;
        return compareArrays(m, t, compare, strict);
    }
    return (compare ? compare : CompareParameterItems)(setId, itemId, &mine, &theirs);
}

BOOL compareArrays(IQelParameterArray* mine, IQelParameterArray* theirs, ParameterItemCompareFn compare,
                   bool strict)
{
    const int count = mine->GetCount();
    if (count != theirs->GetCount()) return FALSE;
    for (int i = 0; i < count; ++i) {
        ParameterItem a, b;
        (void)mine->GetAt(i, &a);
        (void)theirs->GetAt(i, &b);
        if (!compareByRule(strict ? Rule::Equal : Rule::Intersect, 0, static_cast<DWORD>(i), a, b, compare))
            return FALSE;
    }
    return TRUE;
}

class ParameterSetObject final : public CQelRefCounted<IQelParameterSet>
{
public:
    explicit ParameterSetObject(DWORD setId) : m_setId(setId) { QelModuleLock(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IQelParameterSet) {
            *ppv = static_cast<IQelParameterSet*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    DWORD GetSetId() override { return m_setId; }
    int GetCount() override { return m_count; }
    ParamPosition GetStartPosition() override { return m_count > 0 ? PARAM_POS_START : 0; }

    DWORD GetNextItem(ParamPosition& pos, ParameterItem* item) override
    {
        Node* node = nodeAt(pos);
        if (!node) return 0;
        pos = next(node);
        if (item) borrow(*item, node->item);
        return node->id;
    }

    BOOL GetNextId(ParamPosition& pos, DWORD* id) override
    {
        Node* node = nodeAt(pos);
        if (!node) return FALSE;
        pos = next(node);
        if (id) *id = node->id;
        return pos != 0;
    }

    BOOL GetItem(DWORD id, ParameterItem* item) override
    {
        Node* node = find(id);
        if (!node || !item) return FALSE;
        clearItem(*item);
        borrow(*item, node->item);
        return TRUE;
    }

    IQelParameterSet* GetSubSet(DWORD id) override
    {
        Node* node = find(id);
        return node && node->item.type == PARAM_SET ? node->item.value.pSet : nullptr;
    }

    IQelParameterArray* GetArray(DWORD id) override
    {
        Node* node = find(id);
        return node && node->item.type == PARAM_ARRAY ? node->item.value.pArray : nullptr;
    }

    BOOL SetItem(DWORD id, ParameterItem* item) override
    {
        if (!item) return FALSE;
        Node* node = emptiedNode(id);
        if (!node) return FALSE;
        takeOver(node->item, *item);
        return TRUE;
    }

    BOOL RemoveItem(DWORD id) override
    {
        for (Node** link = chainOf(id); *link; link = &(*link)->next) {
            if ((*link)->id != id) continue;
            Node* node = *link;
            *link = node->next;
            --m_count;
            clearItem(node->item);
            node->next = m_free;
            m_free = node;
            if (m_count == 0) freeTable();
            return TRUE;
        }
        return FALSE;
    }

    BOOL SetSubSet(DWORD id, IQelParameterSet* set) override
    {
        if (!set) return FALSE;
        ParameterItem item; // releases the reference when storing fails
        item.type = PARAM_SET;
        item.value.pSet = set;
        return SetItem(id, &item);
    }

    BOOL SetArray(DWORD id, IQelParameterArray* array) override
    {
        if (!array) return FALSE;
        ParameterItem item;
        item.type = PARAM_ARRAY;
        item.value.pArray = array;
        return SetItem(id, &item);
    }

    IQelParameterSet* CreateSubSet(DWORD id, DWORD setId) override
    {
        IQelParameterSet* set = CreateParameterSet(setId);
        if (!set || !SetSubSet(id, set)) return nullptr;
        return set;
    }

    IQelParameterArray* CreateArray(DWORD id, int count) override
    {
        IQelParameterArray* array = CreateParameterArray(count);
        if (!array || !SetArray(id, array)) return nullptr;
        return array;
    }

    BOOL HasItem(DWORD id) override { return find(id) != nullptr; }

    void Reset(DWORD setId) override
    {
        freeTable();
        m_setId = setId;
    }

    BOOL Merge(IQelParameterSet* other) override
    {
        if (!other) return FALSE;
        if (const ParameterSetObject* theirs = Of(other)) return copyInto(*theirs);
        for (ParamPosition pos = other->GetStartPosition(); pos;) {
            ParameterItem theirs;
            const DWORD id = other->GetNextItem(pos, &theirs);
            if (theirs.type == PARAM_SET && theirs.value.pSet) {
                IQelParameterSet* mine = GetSubSet(id);
                if (mine) {
                    if (!mine->Merge(theirs.value.pSet)) return FALSE;
                    continue;
                }
            }
            ParameterItem copy;
            if (!CopyParameterItem(theirs, copy) || !SetItem(id, &copy)) return FALSE;
        }
        return TRUE;
    }

    IQelParameterSet* Clone() override
    {
        IQelParameterSet* set = CreateParameterSet(m_setId);
        if (set && !static_cast<ParameterSetObject*>(set)->copyInto(*this)) {
            set->Release();
            return nullptr;
        }
        return set;
    }

    BOOL IsEqual(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        if (other == this) return TRUE;
        if (!sameKind(other)) return FALSE;
        if (const ParameterSetObject* theirs = Of(other)) return equalsOwn(*theirs, compare);
        return thisInOther(other, compare, Rule::Equal, true) && otherIdsInThis(other);
    }

    // The set behind the interface when it is one of these objects (null
    // otherwise), so that reads and comparisons between them need no
    // interface calls and no borrowed copies of items.
    static ParameterSetObject* Of(IQelParameterSet* set)
    {
        // The type is local to this file, so its name is compared by address.
        return set && typeid(ParameterSetObject) == typeid(*set) ? static_cast<ParameterSetObject*>(set)
                                                                 : nullptr;
    }

    // SetItem of an item that owns nothing (a number or an empty item).
    BOOL SetPlain(DWORD id, WORD type, ParameterItem::Value value)
    {
        Node* node = emptiedNode(id);
        if (!node) return FALSE;
        node->item.type = type;
        node->item.value = value;
        return TRUE;
    }

    // The stored item of the id, null when absent.
    const ParameterItem* Peek(DWORD id) const
    {
        const Node* node = find(id);
        return node ? &node->item : nullptr;
    }

    BOOL Compare(IQelParameterSet* other, ParameterItemCompareFn compare, int mode) override
    {
        if (other == this) return TRUE;
        if (!sameKind(other)) return FALSE;
        switch (mode) {
        case 1:
            return thisInOther(other, compare, Rule::Equal, true);
        case 2:
            return otherInThis(other, compare);
        case 3:
            return thisInOther(other, compare, Rule::Equal, false);
        default:
            return thisInOther(other, compare, Rule::Equal, true) && otherInThis(other, compare);
        }
    }

    BOOL IsContainedIn(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        if (!sameKind(other)) return FALSE;
        return thisInOther(other, compare, Rule::Contained, true);
    }

    BOOL Intersect(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        if (!sameKind(other)) return FALSE;
        for (ParamPosition pos = GetStartPosition(); pos;) {
            Node* node = nodeAt(pos);
            pos = next(node);
            ParameterItem theirs;
            if (!other->GetItem(node->id, &theirs) ||
                !compareByRule(Rule::Intersect, m_setId, node->id, node->item, theirs, compare))
                RemoveItem(node->id);
        }
        return TRUE;
    }

    BOOL MergeMarkConflicts(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        if (!sameKind(other)) return FALSE;
        for (ParamPosition pos = other->GetStartPosition(); pos;) {
            ParameterItem theirs;
            const DWORD id = other->GetNextItem(pos, &theirs);
            Node* node = find(id);
            if (!node) {
                ParameterItem copy;
                if (!CopyParameterItem(theirs, copy) || !SetItem(id, &copy)) return FALSE;
                continue;
            }
            if (node->item.type == PARAM_EMPTY) continue;
            // Nested sets merge recursively inside the comparison and stay.
            if (!compareByRule(Rule::MarkConflicts, m_setId, id, node->item, theirs, compare) &&
                node->item.type != PARAM_SET)
                clearItem(node->item);
        }
        return TRUE;
    }

    BOOL RemoveEqual(IQelParameterSet* other, ParameterItemCompareFn compare) override
    {
        if (!sameKind(other)) return FALSE;
        for (ParamPosition pos = other->GetStartPosition(); pos;) {
            ParameterItem theirs;
            const DWORD id = other->GetNextItem(pos, &theirs);
            Node* node = find(id);
            if (!node || node->item.type == PARAM_EMPTY) continue;
            if (compareByRule(Rule::RemoveEqual, m_setId, id, node->item, theirs, compare)) RemoveItem(id);
        }
        return TRUE;
    }

    BOOL RemoveEmptyItems() override
    {
        for (ParamPosition pos = GetStartPosition(); pos;) {
            Node* node = nodeAt(pos);
            pos = next(node);
            if (node->item.type == PARAM_EMPTY)
                RemoveItem(node->id);
            else if (node->item.type == PARAM_SET && node->item.value.pSet)
                node->item.value.pSet->RemoveEmptyItems();
        }
        return TRUE;
    }

    BOOL SaveToRegistry(DWORD itemId, const WCHAR* keyName, BOOL nested, int option) override
    {
        return SaveParameterSetToRegistry(this, itemId, keyName, nested, option);
    }
    BOOL LoadFromRegistry(DWORD itemId, WORD type, const WCHAR* keyName, BOOL nested, int option) override
    {
        return LoadParameterSetFromRegistry(this, itemId, type, keyName, nested, option);
    }

private:
    struct Node
    {
        Node* next = nullptr;
        UINT bucket = 0;
        DWORD id = 0;
        // The set clears a node's item before the node goes (every linked
        // item when the set is cleared; a free node's item is clear), so the
        // node runs no destructor of its own for it.
        union
        {
            ParameterItem item;
        };
        Node() : item() {}
        ~Node() {}
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;
    };
    // A block of nodes, linked to the block made before it; the set keeps
    // its blocks until it is cleared. A block and its nodes are one
    // allocation, of 2, 4, 8 or 16 nodes (as the growth or a clone wants).
    struct NodeBlock
    {
        virtual ~NodeBlock() = default;
        std::unique_ptr<NodeBlock> before;
        Node* nodes = nullptr;
        UINT size = 0;
    };
    template <UINT Size>
    struct SizedNodeBlock final : NodeBlock
    {
        SizedNodeBlock()
        {
            nodes = own;
            size = Size;
        }
        Node own[Size];
    };
    template <UINT Size>
    static std::unique_ptr<NodeBlock> makeSized()
    {
        return std::unique_ptr<NodeBlock>(new (std::nothrow) SizedNodeBlock<Size>);
    }
    // A block of at least the wanted nodes (at most the largest); null when
    // memory ran out.
    static std::unique_ptr<NodeBlock> makeBlock(UINT wanted)
    {
        static_assert(kLargestBlockNodes == 16);
        if (wanted <= 2) return makeSized<2>();
        if (wanted <= 4) return makeSized<4>();
        if (wanted <= 8) return makeSized<8>();
        return makeSized<16>();
    }

    ~ParameterSetObject() override
    {
        freeTable();
        QelModuleUnlock();
    }

    static UINT bucketOf(DWORD id) { return (id >> 4) % kBucketCount; }

    // The chain the item of the id is in: its bucket's, or while the set is
    // small, the one list of every node.
    Node** chainOf(DWORD id) { return m_buckets ? &m_buckets[bucketOf(id)] : &m_list; }
    Node* const* chainOf(DWORD id) const { return m_buckets ? &m_buckets[bucketOf(id)] : &m_list; }

    Node* find(DWORD id) const
    {
        for (Node* node = *chainOf(id); node; node = node->next)
            if (node->id == id) return node;
        return nullptr;
    }

    Node* firstFrom(UINT bucket) const
    {
        if (!m_buckets) return bucket == 0 ? m_list : nullptr;
        for (; bucket < kBucketCount; ++bucket)
            if (m_buckets[bucket]) return m_buckets[bucket];
        return nullptr;
    }

    Node* nodeAt(ParamPosition pos) const
    {
        if (pos == 0 || m_count == 0) return nullptr;
        if (pos == PARAM_POS_START) return firstFrom(0);
        return reinterpret_cast<Node*>(pos);
    }

    ParamPosition next(const Node* node) const
    {
        const Node* n = node->next || !m_buckets ? node->next : firstFrom(node->bucket + 1);
        return reinterpret_cast<ParamPosition>(n);
    }

    // A small set keeps its nodes in one list, in the order its buckets
    // would give (bucket by bucket, the newest first in each), and makes the
    // table when it outgrows the list. Without memory for the table it stays
    // a list.
    void growTable()
    {
        if (m_buckets || m_count < kListItems) return;
        m_buckets.reset(new (std::nothrow) Node* [kBucketCount] {});
        if (!m_buckets) return;
        Node* tails[kBucketCount] = {};
        for (Node* node = m_list; node;) {
            Node* const following = node->next;
            node->next = nullptr;
            (tails[node->bucket] ? tails[node->bucket]->next : m_buckets[node->bucket]) = node;
            tails[node->bucket] = node;
            node = following;
        }
        m_list = nullptr;
    }

    // The node of the id with its item cleared, a new one when the set has
    // none; null when memory ran out.
    Node* emptiedNode(DWORD id)
    {
        if (Node* node = find(id)) {
            clearItem(node->item);
            return node;
        }
        return insert(id);
    }

    Node* insert(DWORD id)
    {
        growTable();
        if (!m_free && m_allocated == 0) freeOwnNodes();
        if (!m_free && addBlock(std::clamp<UINT>(m_allocated, kFirstBlockNodes, kLargestBlockNodes)) == 0)
            return nullptr;
        Node* node = m_free;
        m_free = node->next;
        node->bucket = bucketOf(id);
        node->id = id;
        linkFirst(node);
        return node;
    }

    // The node goes first in its bucket: at the head of its chain in the
    // table, or in the list before the first node of a later bucket.
    void linkFirst(Node* node)
    {
        Node** link = chainOf(node->id);
        if (!m_buckets)
            while (*link && (*link)->bucket < node->bucket)
                link = &(*link)->next;
        node->next = *link;
        *link = node;
        ++m_count;
    }

    void freeTable()
    {
        // Unhook the table and the list first so that items released below
        // see a consistent, empty set.
        const std::unique_ptr<Node*[]> buckets = std::move(m_buckets);
        Node* const list = std::exchange(m_list, nullptr);
        m_count = 0;
        for (Node* node = list; node; node = node->next)
            clearItem(node->item);
        if (buckets)
            for (UINT b = 0; b < kBucketCount; ++b)
                for (Node* node = buckets[b]; node; node = node->next)
                    clearItem(node->item);
        // One block after the other, not nested: a large set has many.
        while (m_blocks)
            m_blocks = std::move(m_blocks->before);
        m_allocated = 0;
        m_free = nullptr;
        m_count = 0;
    }

    bool sameKind(IQelParameterSet* other) const { return other && other->GetSetId() == m_setId; }

    // Nodes on the free list, made when there are fewer than count, in
    // blocks as insert makes them; false when memory ran out.
    bool reserveNodes(UINT count)
    {
        UINT spare = 0;
        for (const Node* node = m_free; node && spare < count; node = node->next)
            ++spare;
        if (spare < count && m_allocated == 0) {
            freeOwnNodes();
            spare += kFirstBlockNodes;
        }
        while (spare < count) {
            const UINT added = addBlock(std::min(count - spare, kLargestBlockNodes));
            if (added == 0) return false;
            spare += added;
        }
        return true;
    }

    // The set's own first nodes go on the free list (before any block).
    void freeOwnNodes()
    {
        for (size_t i = kFirstBlockNodes; i-- > 0;) {
            m_ownNodes[i].next = m_free;
            m_free = &m_ownNodes[i];
        }
        m_allocated = kFirstBlockNodes;
    }

    // A block of at least wanted nodes (at most the largest) put on the free
    // list; answers how many it holds, 0 when memory ran out.
    UINT addBlock(UINT wanted)
    {
        std::unique_ptr<NodeBlock> made = makeBlock(wanted);
        if (!made) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return 0;
        }
        Node* const block = made->nodes;
        const UINT size = made->size;
        made->before = std::move(m_blocks);
        m_blocks = std::move(made);
        m_allocated += size;
        for (UINT i = size; i-- > 0;) {
            block[i].next = m_free;
            m_free = &block[i];
        }
        return size;
    }

    // Copies the other's items into this set, which holds none: the same
    // items, table and walk order as merging them one by one would give (each
    // item goes first in its bucket), without looking each id up.
    BOOL copyInto(const ParameterSetObject& other)
    {
        if (&other == this || other.m_count == 0) return TRUE;
        if (m_count != 0) return mergeOwn(other);
        const UINT count = UINT(other.m_count);
        if (!reserveNodes(count)) return FALSE;
        // Merging makes the table when the ninth item goes in.
        if (count > UINT(kListItems)) {
            m_buckets.reset(new (std::nothrow) Node* [kBucketCount] {});
            if (!m_buckets) return mergeOwn(other); // stays a list, as insert leaves it
        }
        for (ParamPosition pos = other.GetStartPositionOwn(); pos;) {
            const Node* theirs = other.nodeAt(pos);
            pos = other.next(theirs);
            Node* node = m_free;
            const ParameterItem& src = theirs->item;
            if (isPlain(src.type)) {
                node->item.type = src.type;
                node->item.flags = static_cast<WORD>(src.flags & ~PARAM_FLAG_BORROWED);
                node->item.value = src.value;
                node->item.handler = src.handler;
            } else {
                ParameterItem copy;
                if (!CopyParameterItem(src, copy)) return FALSE;
                takeOver(node->item, copy);
            }
            m_free = node->next;
            node->bucket = theirs->bucket;
            node->id = theirs->id;
            linkFirst(node);
        }
        return TRUE;
    }

    // Merge from another of these objects: the same as Merge, walking the
    // other's nodes directly.
    BOOL mergeOwn(const ParameterSetObject& other)
    {
        if (&other == this) return TRUE; // every item is already here
        for (ParamPosition pos = other.GetStartPositionOwn(); pos;) {
            const Node* node = other.nodeAt(pos);
            pos = other.next(node);
            const ParameterItem& theirs = node->item;
            if (theirs.type == PARAM_SET && theirs.value.pSet) {
                IQelParameterSet* mine = GetSubSet(node->id);
                if (mine) {
                    if (!mine->Merge(theirs.value.pSet)) return FALSE;
                    continue;
                }
            }
            ParameterItem copy;
            if (!CopyParameterItem(theirs, copy) || !SetItem(node->id, &copy)) return FALSE;
        }
        return TRUE;
    }

    ParamPosition GetStartPositionOwn() const { return m_count > 0 ? PARAM_POS_START : 0; }

    // IsEqual against another of these objects (of the same set id): every
    // item here is there and equal, and there are no more there. Ids are
    // unique in a set, so equal counts stand for "no other ids there".
    BOOL equalsOwn(const ParameterSetObject& other, ParameterItemCompareFn compare) const
    {
        const bool plainCompare = !compare || compare == CompareParameterItems;
        // With the default comparator nothing sees the pairs, so a count that
        // differs answers at once.
        if (plainCompare && other.m_count != m_count) return FALSE;
        for (ParamPosition pos = GetStartPositionOwn(); pos;) {
            const Node* node = nodeAt(pos);
            pos = next(node);
            const Node* theirs = other.find(node->id);
            if (!theirs) return FALSE;
            const ParameterItem& a = node->item;
            const ParameterItem& b = theirs->item;
            if (plainCompare && isPlain(a.type) && isPlain(b.type)) {
                // CompareParameterItems for numbers and empty items.
                if ((a.type == PARAM_EMPTY) != (b.type == PARAM_EMPTY) || a.value.dwVal != b.value.dwVal)
                    return FALSE;
                continue;
            }
            if (!compareByRule(Rule::Equal, m_setId, node->id, a, b, compare)) return FALSE;
        }
        return other.m_count == m_count;
    }

    // Every item of this set is in the other (when required) and equal by rule.
    BOOL thisInOther(IQelParameterSet* other, ParameterItemCompareFn compare, Rule rule, bool required)
    {
        for (ParamPosition pos = GetStartPosition(); pos;) {
            Node* node = nodeAt(pos);
            pos = next(node);
            ParameterItem theirs;
            if (!other->GetItem(node->id, &theirs)) {
                if (required) return FALSE;
                continue;
            }
            if (!compareByRule(rule, m_setId, node->id, node->item, theirs, compare)) return FALSE;
        }
        return TRUE;
    }

    // Every item of the other set is in this one and equal, the other's item
    // given first to the comparator.
    BOOL otherInThis(IQelParameterSet* other, ParameterItemCompareFn compare)
    {
        for (ParamPosition pos = other->GetStartPosition(); pos;) {
            ParameterItem theirs;
            const DWORD id = other->GetNextItem(pos, &theirs);
            Node* node = find(id);
            if (!node || !compareByRule(Rule::Equal, m_setId, id, theirs, node->item, compare)) return FALSE;
        }
        return TRUE;
    }

    BOOL otherIdsInThis(IQelParameterSet* other)
    {
        for (ParamPosition pos = other->GetStartPosition(); pos;) {
            DWORD id = 0;
            other->GetNextId(pos, &id);
            if (!find(id)) return FALSE;
        }
        return TRUE;
    }

    DWORD m_setId;
    std::unique_ptr<Node*[]> m_buckets;
    Node* m_list = nullptr; // the nodes while there is no table
    int m_count = 0;
    UINT m_allocated = 0; // nodes of the set's own and in the blocks
    Node* m_free = nullptr;
    // The newest block, linked to the ones before (one pointer, not a
    // vector: most sets are small and many, and each saves the vector's room).
    std::unique_ptr<NodeBlock> m_blocks;
    Node m_ownNodes[kFirstBlockNodes] = {};
};

class ParameterArrayObject final : public CQelRefCounted<IQelParameterArray>
{
public:
    ParameterArrayObject() { QelModuleLock(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IQelParameterArray) {
            *ppv = static_cast<IQelParameterArray*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    int GetCount() override { return m_count; }
    BOOL SetCount(int count) override { return ParamArrayResize(count); }

    BOOL GetAt(int index, ParameterItem* item) override
    {
        if (!item || index < 0 || index >= m_count) return FALSE;
        borrow(*item, m_items[index]);
        return TRUE;
    }

    BOOL SetAt(int index, ParameterItem* item) override
    {
        if (!item || index < 0) return FALSE;
        if (index >= m_count && !ParamArrayResize(index + 1)) return FALSE;
        clearItem(m_items[index]);
        takeOver(m_items[index], *item);
        return TRUE;
    }

    IQelParameterSet* GetSubSetAt(int index) override
    {
        if (index < 0 || index >= m_count || m_items[index].type != PARAM_SET) return nullptr;
        return m_items[index].value.pSet;
    }

    BOOL SetSubSetAt(int index, IQelParameterSet* set) override
    {
        if (!set) return FALSE;
        ParameterItem item; // releases the reference when storing fails
        item.type = PARAM_SET;
        item.value.pSet = set;
        return SetAt(index, &item);
    }

    IQelParameterArray* GetArrayAt(int index) override
    {
        if (index < 0 || index >= m_count || m_items[index].type != PARAM_ARRAY) return nullptr;
        return m_items[index].value.pArray;
    }

    BOOL SetArrayAt(int index, IQelParameterArray* array) override
    {
        if (!array) return FALSE;
        ParameterItem item;
        item.type = PARAM_ARRAY;
        item.value.pArray = array;
        return SetAt(index, &item);
    }

    BOOL CopyFrom(IQelParameterArray* other) override
    {
        if (!other) return FALSE;
        if (other == this) return TRUE;
        const int count = other->GetCount();
        if (!ParamArrayResize(count)) return FALSE;
        for (int k = 0; k < count; ++k) {
            ParameterItem src, copy;
            (void)other->GetAt(k, &src);
            if (!CopyParameterItem(src, copy)) {
                ParamArrayResize(k);
                return FALSE;
            }
            clearItem(m_items[k]);
            takeOver(m_items[k], copy);
        }
        return TRUE;
    }

    IQelParameterArray* Clone() override
    {
        IQelParameterArray* array = CreateParameterArray(m_count);
        if (array && !array->CopyFrom(this)) {
            array->Release();
            return nullptr;
        }
        return array;
    }

    // Resizes to count items: new items are empty, dropped ones are cleared.
    BOOL ParamArrayResize(int count)
    {
        if (count < 0) return FALSE;
        if (count > kMaxArrayItems) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return FALSE;
        }
        if (count == 0) {
            m_items.reset(); // clears every item
            m_count = m_capacity = 0;
            return TRUE;
        }
        if (!m_items) {
            m_items.reset(new (std::nothrow) ParameterItem[count]);
            if (!m_items) {
                QelSetError(QEL_ERROR_OUTOFMEMORY);
                return FALSE;
            }
            m_count = m_capacity = count;
            return TRUE;
        }
        if (count <= m_capacity) {
            // Items past the count are kept clear, so growing within the
            // capacity finds them empty; shrinking clears the dropped ones.
            for (int i = count; i < m_count; ++i)
                clearItem(m_items[i]);
            m_count = count;
            return TRUE;
        }
        const long long grow = m_growBy > 0 ? m_growBy : std::clamp(m_count / 8, 4, 1024);
        const int capacity = static_cast<int>(
            std::max<long long>(std::min<long long>(m_capacity + grow, kMaxArrayItems), count));
        std::unique_ptr<ParameterItem[]> items(new (std::nothrow) ParameterItem[capacity]);
        if (!items) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return FALSE;
        }
        for (int i = 0; i < m_count; ++i)
            takeOver(items[i], m_items[i]);
        m_items = std::move(items); // the old items only borrowed
        m_capacity = capacity;
        m_count = count;
        return TRUE;
    }

private:
    ~ParameterArrayObject() override
    {
        m_items.reset();
        QelModuleUnlock();
    }

    std::unique_ptr<ParameterItem[]> m_items;
    int m_count = 0;
    int m_capacity = 0;
    int m_growBy = 0; // 0: grow by an eighth of the count, 4 to 1024 items
};

IQelParameterSet* setOf(const CQelParameterSet& holder)
{
    return holder.Get();
}

// Clears item and gives it the integer value with the code.
void initInt(ParameterItem& item, LONG value, WORD type)
{
    clearItem(item);
    item.type = type;
    item.value.lVal = value;
}

const ParameterItem* itemOf(IQelParameterSet* set, DWORD id, ParameterItem& buffer)
{
    return set && set->GetItem(id, &buffer) ? &buffer : nullptr;
}

// Calls read with the item of the id (null when absent): the stored item
// itself in one of our sets, else a borrowed copy.
template <class Read>
auto readItem(const CQelParameterSet& holder, DWORD id, Read read)
{
    IQelParameterSet* set = setOf(holder);
    if (const ParameterSetObject* own = ParameterSetObject::Of(set)) return read(own->Peek(id));
    ParameterItem buffer;
    return read(itemOf(set, id, buffer));
}

} // namespace

void ParameterItem::Clear()
{
    // Only strings, sets, arrays and custom values own anything; most items
    // cleared are numbers or borrowed views.
    if (!IsBorrowed() && (type == PARAM_STRING || type >= PARAM_SET)) {
        switch (type) {
        case PARAM_STRING:
            SysFreeString(value.bstrVal);
            break;
        case PARAM_SET:
            if (value.pSet) value.pSet->Release();
            break;
        case PARAM_ARRAY:
            if (value.pArray) value.pArray->Release();
            break;
        case PARAM_CUSTOM:
            if (value.pCustom && handler) handler->ReleaseValue(value.pCustom);
            break;
        default:
            break;
        }
    }
    type = PARAM_EMPTY;
    flags = 0;
    value.raw = 0;
    handler = nullptr;
}

BOOL ParameterItem::InitString(const WCHAR* text)
{
    if (!text) return FALSE;
    BSTR copy = SysAllocString(text);
    if (!copy) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return FALSE;
    }
    Clear();
    type = PARAM_STRING;
    value.bstrVal = copy;
    return TRUE;
}

IQelParameterSet* CreateParameterSet(DWORD setId)
{
    QelRefHolder<ParameterSetObject> set(new (std::nothrow) ParameterSetObject(setId));
    if (!set) QelSetError(QEL_ERROR_OUTOFMEMORY);
    // The callers take the reference the set is born with.
    return set.release();
}

IQelParameterArray* CreateParameterArray(int count)
{
    if (count < 0) return nullptr;
    QelRefHolder<ParameterArrayObject> array(new (std::nothrow) ParameterArrayObject);
    if (!array) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return nullptr;
    }
    if (!array->ParamArrayResize(count)) return nullptr;
    // The callers take the reference the array is born with.
    return array.release();
}

BOOL CompareParameterItems(DWORD, DWORD, const ParameterItem* item, const ParameterItem* other)
{
    if (!item || !other) return FALSE;
    if (item->type == PARAM_STRING || other->type == PARAM_STRING) {
        if (item->type != other->type) return FALSE;
        const UINT len = SysStringLen(item->value.bstrVal);
        return len == SysStringLen(other->value.bstrVal) &&
               (len == 0 || std::memcmp(item->value.bstrVal, other->value.bstrVal, len * sizeof(WCHAR)) == 0);
    }
    if (item->type == PARAM_CUSTOM || other->type == PARAM_CUSTOM) {
        if (item->type != other->type || !item->handler) return FALSE;
        return item->handler->CompareValues(item->value.pCustom, other->value.pCustom) ? TRUE : FALSE;
    }
    if ((item->type == PARAM_EMPTY) != (other->type == PARAM_EMPTY)) return FALSE;
    return item->value.dwVal == other->value.dwVal;
}

BOOL CopyParameterItem(const ParameterItem& src, ParameterItem& dst)
{
    clearItem(dst);
    switch (src.type) {
    case PARAM_STRING: {
        BSTR copy = nullptr;
        if (src.value.bstrVal) {
            copy = SysAllocStringLen(src.value.bstrVal, SysStringLen(src.value.bstrVal));
            if (!copy) {
                QelSetError(QEL_ERROR_OUTOFMEMORY);
                return FALSE;
            }
        }
        dst.type = PARAM_STRING;
        dst.value.bstrVal = copy;
        return TRUE;
    }
    case PARAM_SET: {
        IQelParameterSet* copy = src.value.pSet ? src.value.pSet->Clone() : nullptr;
        if (src.value.pSet && !copy) return FALSE;
        dst.type = PARAM_SET;
        dst.value.pSet = copy;
        return TRUE;
    }
    case PARAM_ARRAY: {
        IQelParameterArray* copy = src.value.pArray ? src.value.pArray->Clone() : nullptr;
        if (src.value.pArray && !copy) return FALSE;
        dst.type = PARAM_ARRAY;
        dst.value.pArray = copy;
        return TRUE;
    }
    case PARAM_CUSTOM: {
        if (!src.handler) return FALSE;
        void* copy = src.value.pCustom ? src.handler->CloneValue(src.value.pCustom) : nullptr;
        if (src.value.pCustom && !copy) return FALSE;
        dst.type = PARAM_CUSTOM;
        dst.value.pCustom = copy;
        dst.handler = src.handler;
        return TRUE;
    }
    default:
        borrow(dst, src);
        return TRUE;
    }
}

BOOL ParamSetInt(const CQelParameterSet& set, DWORD id, LONG value, WORD type)
{
    if (!setOf(set) || !isInteger(type)) return FALSE;
    if (ParameterSetObject* own = ParameterSetObject::Of(setOf(set))) {
        ParameterItem::Value stored{};
        stored.lVal = value;
        return own->SetPlain(id, type, stored);
    }
    ParameterItem item;
    initInt(item, value, type);
    return setOf(set)->SetItem(id, &item);
}

BOOL ParamSetString(const CQelParameterSet& set, DWORD id, const WCHAR* text)
{
    if (!setOf(set)) return FALSE;
    ParameterItem item;
    return item.InitString(text) && setOf(set)->SetItem(id, &item);
}

BOOL ParamSetAnsiString(const CQelParameterSet& set, DWORD id, const char* text)
{
    if (!setOf(set) || !text) return FALSE;
    const int need = QelAnsiToUnicode(CP_ACP, 0, text, -1, nullptr, 0);
    if (need <= 0) return FALSE;
    BSTR converted = SysAllocStringLen(nullptr, static_cast<UINT>(need - 1));
    if (!converted) {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
        return FALSE;
    }
    // The conversion writes the terminator as well; the BSTR has room for it.
    if (QelAnsiToUnicode(CP_ACP, 0, text, -1, converted, need) != need) {
        SysFreeString(converted);
        return FALSE;
    }
    ParameterItem item;
    item.type = PARAM_STRING;
    item.value.bstrVal = converted;
    return setOf(set)->SetItem(id, &item);
}

BOOL ParamSetSubSet(const CQelParameterSet& set, DWORD id, IQelParameterSet* subSet)
{
    if (!setOf(set) || !subSet) return FALSE;
    subSet->AddRef(); // SetSubSet takes this reference over, or releases it
    return setOf(set)->SetSubSet(id, subSet);
}

BOOL ParamSetFloat(const CQelParameterSet& set, DWORD id, FLOAT value)
{
    if (!setOf(set)) return FALSE;
    if (ParameterSetObject* own = ParameterSetObject::Of(setOf(set))) {
        ParameterItem::Value stored{};
        stored.fltVal = value;
        return own->SetPlain(id, PARAM_FLOAT, stored);
    }
    ParameterItem item;
    item.type = PARAM_FLOAT;
    item.value.fltVal = value;
    return setOf(set)->SetItem(id, &item);
}

FLOAT ParamGetFloat(const CQelParameterSet& set, DWORD id)
{
    return readItem(set, id, [](const ParameterItem* item) {
        return item && (item->type == PARAM_FLOAT || item->type == PARAM_FLOAT2) ? item->value.fltVal : 0.0f;
    });
}

LONG ParamGetInt(const CQelParameterSet& set, DWORD id)
{
    return readItem(set, id, [](const ParameterItem* item) -> LONG {
        return item && isInteger(item->type) ? item->value.lVal : 0;
    });
}

const WCHAR* ParamGetString(const CQelParameterSet& set, DWORD id)
{
    return readItem(set, id, [](const ParameterItem* item) -> const WCHAR* {
        if (!item) return nullptr;
        if (item->type == PARAM_STRING && item->value.bstrVal) return item->value.bstrVal;
        return u"";
    });
}

BOOL ParamCreateSubSet(const CQelParameterSet& set, DWORD id, DWORD setId, CQelParameterSet& out)
{
    out = setOf(set) ? setOf(set)->CreateSubSet(id, setId) : nullptr;
    return out.Get() != nullptr;
}

BOOL ParamCreateArray(const CQelParameterSet& set, DWORD id, int count, CQelParameterArrayPtr& out)
{
    out = setOf(set) ? setOf(set)->CreateArray(id, count) : nullptr;
    return out.Get() != nullptr;
}

BOOL ParamGetSubSet(const CQelParameterSet& set, DWORD id, CQelParameterSet& out)
{
    out = setOf(set) ? setOf(set)->GetSubSet(id) : nullptr;
    return out.Get() != nullptr;
}

BOOL ParamGetArray(const CQelParameterSet& set, DWORD id, CQelParameterArrayPtr& out)
{
    out = setOf(set) ? setOf(set)->GetArray(id) : nullptr;
    return out.Get() != nullptr;
}

BOOL ParamArraySetInt(const CQelParameterArrayPtr& array, int index, LONG value, WORD type)
{
    if (!array.Get() || !isInteger(type)) return FALSE;
    ParameterItem item;
    initInt(item, value, type);
    return array->SetAt(index, &item);
}

BOOL ParamArraySetString(const CQelParameterArrayPtr& array, int index, const WCHAR* text)
{
    if (!array.Get()) return FALSE;
    ParameterItem item;
    return item.InitString(text) && array->SetAt(index, &item);
}

IQelParameterValueHandler* ParamGetItemHandler(const CQelParameterSet& set, DWORD id)
{
    return readItem(set, id, [](const ParameterItem* item) { return item ? item->handler : nullptr; });
}

void* ParamGetCustom(const CQelParameterSet& set, DWORD id)
{
    return readItem(set, id, [](const ParameterItem* item) -> void* {
        return item && item->type == PARAM_CUSTOM ? item->value.pCustom : nullptr;
    });
}

BOOL ParamSetCustom(const CQelParameterSet& set, DWORD id, IQelParameterValueHandler* handler, void* value)
{
    if (!setOf(set) || !handler) return FALSE;
    void* copy = value ? handler->CloneValue(value) : nullptr;
    if (value && !copy) return FALSE;
    ParameterItem item; // gives the copy back to the handler when storing fails
    item.type = PARAM_CUSTOM;
    item.value.pCustom = copy;
    item.handler = handler;
    return setOf(set)->SetItem(id, &item);
}
