// CZorUndoManager: the undo history of one document. The marker keeps two,
// one for the document and one for action previews. So far it keeps the
// counters the filters and the marker use: whether recording is suspended
// and how deep nested undo groups are open.
#pragma once

#include "formats/marker/izormarker.h"

class CZorDocument;

class CZorUndoManager final : public IZorUndoManager
{
public:
    explicit CZorUndoManager(CZorDocument* document) : m_document(document) {}

    void SetDocument(CZorDocument* document) { m_document = document; }
    CZorDocument* GetDocument() const { return m_document; }

    void SuspendRecording(int flag) override;
    int EnterNested() override { return ++m_nesting; }
    int LeaveNested() override;

    bool IsRecording() const { return m_suspended == 0; }
    int GetSuspendCount() const { return m_suspended; }
    int GetNesting() const { return m_nesting; }

private:
    CZorDocument* m_document;
    int m_suspended = 0;
    int m_nesting = 0;
    int m_groups = 0; // open undo groups
};
