// CZorUndoManager: the undo history of one document, an array of undo items
// with a position. Items before the position can be undone, those from it up
// to the top redone. Items form steps: an element whose link is 0 opens a
// step and every following element with a non-zero link joins it. The marker
// keeps two managers, one for the document and one for action previews.
//
// The number of steps kept is the edit option "OptionEditUndoCount" (group
// and item 0x7000 of the engine's options): 20 by default, 0 records
// nothing, above 256 keeps every step. It is read once for the process, on
// the first Add, and again by ApplyLimitFromOptions.
#pragma once

#include "formats/marker/izormarker.h"
#include "platform/win/refcounted.h"

#include <vector>

class CZorDocument;
class IZorUndoItem;

class CZorUndoManager final : public IZorUndoManager
{
public:
    explicit CZorUndoManager(CZorDocument* document) : m_document(document) {}
    ~CZorUndoManager();
    CZorUndoManager(const CZorUndoManager&) = delete;
    CZorUndoManager& operator=(const CZorUndoManager&) = delete;

    void SetDocument(CZorDocument* document) { m_document = document; }
    CZorDocument* GetDocument() const { return m_document; }
    // The document's interface face; null without a document.
    IZorDocument* GetOwnerInterface();

    // The suspension counter: raised (flag non-zero) or lowered by one;
    // nothing is recorded while it is above 0.
    void AdjustCounter(int flag);
    void SuspendRecording(int flag) override { AdjustCounter(flag); }
    int GetCounter() const { return m_counter; }
    // Items added after EnterNested join the step the next item opens, until
    // the matching LeaveNested.
    int EnterNested() override;
    int LeaveNested() override;
    // While the batch counter is above 0, JoinLast does nothing.
    void AdjustBatch(int flag);
    int GetBatch() const { return m_batch; }

    // Records an item, taking over the holder's reference in every case; 1
    // when stored, absorbed or dropped by the rules (suspended, no steps
    // kept), 0 for a null item or when memory ran out. With a marker the
    // document is marked modified and the item told it was recorded.
    int Add(QelRefHolder<IZorUndoItem> item, IZorMarker* marker);
    // Records a null item (a separator).
    int AddSeparator();
    // Undoes n steps, last item first; 1 (also with nothing to undo), 0 when
    // an item failed: the whole history is then cleared.
    int Undo(IZorMarker* marker, int n);
    // Redoes n steps; the result of the last item redone, 0 when nothing was
    // redone. A failing item stops the redo and stays the next to redo.
    int Redo(IZorMarker* marker, int n);
    // -1 empties the history, n > 0 drops the n oldest steps.
    void Clear(int n);
    // Removes the newest n undoable steps; nothing can be redone afterwards.
    int DropLast(int n);
    // Joins the newest n undoable steps to the step before them.
    int JoinLast(int n);

    // 0 idle, 1 undoing, 2 redoing.
    int GetState() const { return m_state; }
    // The first item of the step being recorded, undone or redone (not
    // counted); null when none.
    IZorUndoItem* GetCurrentItem() const;
    int CountUndoGroups() const;
    int CountRedoGroups() const;
    // The newest undoable step's position (its first element's index + 1); 0
    // when none. GetUndoItem answers the item there and moves pos to the step
    // before (0 at the oldest).
    int LastGroupStart() const;
    IZorUndoItem* GetUndoItem(int* pos) const;
    // position + 1 when something can be redone, else 0; GetRedoItem answers
    // the item there and moves pos to the next redo step (0 after the last).
    int NextRedoPosition() const;
    IZorUndoItem* GetRedoItem(int* pos) const;

    // Reads the step limit from the options again.
    void ApplyLimitFromOptions();
    // The process-wide step limit as read: -1 no limit, 0 not read yet (or
    // nothing recorded).
    static int GetLimit();

    // Inspection for callers that list the history.
    int GetPosition() const { return m_position; }
    int GetTop() const { return m_top; }
    int GetElementCount() const { return int(m_elements.size()); }
    int GetLinkAt(int index) const;
    IZorUndoItem* GetItemAt(int index) const;
    int GetDepth() const { return m_depth; }
    int GetPending() const { return m_pending; }
    // Older names of the counters.
    bool IsRecording() const { return m_counter == 0; }
    int GetSuspendCount() const { return m_counter; }

private:
    struct Element
    {
        IZorUndoItem* item = nullptr; // one reference
        int link = -1;
    };

    void EnforceLimit();
    // Aborts (where invariants are checked) when the position, the top and
    // the element count are out of order.
    void CheckPositions() const;
    void RemoveRange(int from, int to);    // releases and removes [from, to)
    int PreviousStepStart(int from) const; // index of the nearest link-0 element at or below from; -1
    bool StoreAt(const Element& element);

    std::vector<Element> m_elements;
    CZorDocument* m_document;
    int m_depth = 0;
    int m_pending = 0;
    int m_counter = 0;
    int m_position = 0;
    int m_top = 0;
    int m_state = 0;
    int m_batch = 0;
};
