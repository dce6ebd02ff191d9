// CQelStringList: a doubly linked list of CQelStringA whose nodes come from
// pooled blocks. Nodes go back to the pool only when everything is removed.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

struct CQelPlex;

class CQelStringList
{
public:
    struct CNode
    {
        CNode* pNext;
        CNode* pPrev;
        CQelStringA data;
    };

    explicit CQelStringList(int blockSize = 10);
    ~CQelStringList();
    CQelStringList(const CQelStringList&) = delete;
    CQelStringList& operator=(const CQelStringList&) = delete;

    // A node from the pool (count + 1) with no next node, the given previous
    // node and an empty text; the caller links it in. Null when memory ran out
    // (error 2).
    CNode* NewNode(CNode* prev);
    // Appends a copy of the text; null when memory ran out.
    CNode* AddTail(const CQelStringA& text);
    // Releases every node's text and frees all node blocks.
    void RemoveAll();

    CNode* GetHead() const { return m_pNodeHead; }
    CNode* GetTail() const { return m_pNodeTail; }
    int GetCount() const { return m_nCount; }

private:
    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    CNode* m_pNodeFree = nullptr;
    CQelPlex* m_pBlocks = nullptr;
    int m_nBlockSize;
};
