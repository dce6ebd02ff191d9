/*
 * Routes events to one processor per type and keeps the records handed to Submit. QelUfbReport
 * finds the processor through the manager and calls its Record. The manager object itself holds no
 * data: its map and queue sit in one static State behind a single mutex, while the picker and
 * run-end values are globals outside that lock.
 */
#include "platform/base/usagedata.h"

#include "platform/base/baselibrary.h"
#include "platform/base/nodestructor.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

// A negative count gives a record without fields; converted to size_t it would ask for a huge
// vector.
CQelUfbData::CQelUfbData(int count, BYTE type) : m_type(type), m_fields(size_t(count > 0 ? count : 0)) {}

BOOL CQelUfbData::SetField(int index, const std::u16string& text)
{
    if (index < 0 || index >= GetCount()) return FALSE;
    m_fields[size_t(index)] = text;
    return TRUE;
}

const std::u16string& CQelUfbData::GetField(int index) const
{
    // The result is a reference, so an index outside the record needs a string that outlives the
    // call.
    static const std::u16string empty;
    return index < 0 || index >= GetCount() ? empty : m_fields[size_t(index)];
}

IQelUfbDataProc::~IQelUfbDataProc() = default;

BYTE IQelUfbDataProc::GetProcType() const
{
    return m_type;
}

void IQelUfbDataProc::Record(const void*) {}

struct CQelUfbDataMgr::State
{
    mutable std::mutex lock;
    std::map<BYTE, std::unique_ptr<IQelUfbDataProc>> processors;
    std::deque<std::unique_ptr<CQelUfbData>> records;
};

CQelUfbDataMgr& CQelUfbDataMgr::Get()
{
    static QelNoDestructor<CQelUfbDataMgr> manager; // lives until exit
    return *manager;
}

CQelUfbDataMgr::State& CQelUfbDataMgr::state() const
{
    static QelNoDestructor<State> s;
    return *s;
}

// The lock covers the lookup only. The map keeps ownership, so the pointer is good until
// RemoveProcInst is called for that type. Callers use the processor unlocked, which lets its
// Record call Submit without locking the mutex twice.
IQelUfbDataProc* CQelUfbDataMgr::GetProcInst(BYTE type)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const auto it = s.processors.find(type);
    return it == s.processors.end() ? nullptr : it->second.get();
}

BOOL CQelUfbDataMgr::AddProcInst(std::unique_ptr<IQelUfbDataProc> processor)
{
    if (!processor) return FALSE;
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    const BYTE type = processor->GetProcType();
    // emplace leaves a processor already stored under the type untouched and reports false.
    return s.processors.emplace(type, std::move(processor)).second;
}

BOOL CQelUfbDataMgr::RemoveProcInst(BYTE type)
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.processors.erase(type) > 0;
}

void CQelUfbDataMgr::Submit(std::unique_ptr<CQelUfbData> record)
{
    if (!record) return;
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.records.push_back(std::move(record));
    // The oldest record goes first: adding the 257th drops the first.
    while (s.records.size() > size_t(kMaxRecords))
        s.records.pop_front();
}

int CQelUfbDataMgr::GetRecordCount() const
{
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return int(s.records.size());
}

namespace QelUsageDataRun {
std::atomic<int> g_end{-1};
bool g_pickerDrawing = false;
} // namespace QelUsageDataRun

void QelUfbReport(BYTE type, const QelUfbEvent& event)
{
    if (!GetQelExecuteOption(0)) return;
    if (IQelUfbDataProc* processor = CQelUfbDataMgr::Get().GetProcInst(type)) processor->Record(&event);
}

void QelUfbClearRecordedFlag(BYTE type)
{
    if (IQelUfbDataProc* processor = CQelUfbDataMgr::Get().GetProcInst(type)) processor->ClearRecordedFlag();
}

void QelUfbSetPickerDrawing(bool drawing)
{
    QelUsageDataRun::g_pickerDrawing = drawing;
}

bool QelUfbIsPickerDrawing()
{
    return QelUsageDataRun::g_pickerDrawing;
}

void QelUfbAppEnd(int crashed)
{
    QelUsageDataRun::g_end.store(crashed);
}

int QelUfbGetAppEnd()
{
    return QelUsageDataRun::g_end.load();
}
