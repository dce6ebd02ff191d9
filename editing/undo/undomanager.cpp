#include "editing/undo/undomanager.h"

void CZorUndoManager::SuspendRecording(int flag)
{
    if (flag)
        ++m_suspended;
    else if (m_suspended > 0)
        --m_suspended;
}

int CZorUndoManager::LeaveNested()
{
    if (m_nesting > 0)
        --m_nesting;
    else if (m_groups > 0)
        --m_groups;
    return m_nesting;
}
