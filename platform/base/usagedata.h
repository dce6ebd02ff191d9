// Usage data: records about what the user does, made by processors (one per
// type) and handed to the manager, which keeps the latest of them in memory.
// Nothing is written anywhere or sent anywhere.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <string>
#include <vector>

// One record: a number of text fields, tagged with the type of the processor
// that made it.
class CQelUfbData
{
public:
    CQelUfbData(int count, BYTE type);
    BYTE GetType() const { return m_type; }
    int GetCount() const { return int(m_fields.size()); }
    // FALSE for an index outside the record.
    [[nodiscard]] BOOL SetField(int index, const std::u16string& text);
    const std::u16string& GetField(int index) const;

private:
    BYTE m_type;
    std::vector<std::u16string> m_fields;
};

// A source of usage records. Its type is fixed when it is made; the manager
// keeps it under that type.
class IQelUfbDataProc
{
public:
    explicit IQelUfbDataProc(BYTE type) : m_type(type) {}
    virtual ~IQelUfbDataProc();
    virtual BYTE GetProcType() const;
    // A record of an event; the base processor ignores it.
    virtual void Record(const void* event);
    // 1 after the processor made a record; the roads that run a command (a
    // frame control item, the accelerator translation) clear it first.
    void SetRecordedFlag(int value) { m_recorded = value; }
    int GetRecordedFlag() const { return m_recorded; }
    void ClearRecordedFlag() { m_recorded = 0; }

private:
    BYTE m_type;
    int m_recorded = 0;
};

template <class T>
class QelNoDestructor;

class CQelUfbDataMgr
{
public:
    // The process's manager.
    static CQelUfbDataMgr& Get();

    // The processor of the type, or null.
    IQelUfbDataProc* GetProcInst(BYTE type);
    // Takes the processor; FALSE (the processor destroyed) when its type is
    // already taken or it is null.
    [[nodiscard]] BOOL AddProcInst(std::unique_ptr<IQelUfbDataProc> processor);
    // Destroys the processor of the type; FALSE when there is none.
    BOOL RemoveProcInst(BYTE type);

    // Keeps the record (the latest kMaxRecords of them).
    void Submit(std::unique_ptr<CQelUfbData> record);
    int GetRecordCount() const;
    static constexpr int kMaxRecords = 256;

private:
    // The one manager lives in a never-destroyed static (Get).
    friend class QelNoDestructor<CQelUfbDataMgr>;
    CQelUfbDataMgr() = default;
    struct State;
    State& state() const;
};

// What happened, as the program reports it to a processor: a number (the
// command id), a text and the command's parameter set (an
// IQelParameterSet*, or null).
struct QelUfbEvent
{
    DWORD number = 0;
    const WCHAR* text = nullptr;
    void* parameters = nullptr;
};
// Hands the event to the processor of the type, only while usage data is
// recorded (execute option 0) and there is such a processor.
void QelUfbReport(BYTE type, const QelUfbEvent& event);
// A command is about to run: the recorded flag of the processor of the type
// is cleared (nothing when there is no such processor).
void QelUfbClearRecordedFlag(BYTE type);

// Set while a picker of the frame draws one of its items: events then make
// no record.
void QelUfbSetPickerDrawing(bool drawing);
bool QelUfbIsPickerDrawing();

// Closes the usage record of the run (crashed: 1 when the run ends in a
// crash); the value given, or -1 while the run is open.
void QelUfbAppEnd(int crashed);
int QelUfbGetAppEnd();
