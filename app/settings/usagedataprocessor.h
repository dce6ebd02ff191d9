// The program's usage-data processor (kind 1): it turns an event (a command
// id, a text and the command's parameter set) into a usage-data record and
// hands it on. Usage data is recorded only when the user turns it on
// (execute option 0), stays on the machine, and holds ids and numbers only:
// texts of the event and text items of the parameter set are never copied
// (they may hold what the user typed, passwords included).
#pragma once

#include "platform/base/usagedata.h"

#include <cstdint>
#include <functional>
#include <vector>

struct IQelParameterSet;

// A converted parameter-set item (id 0 for an array element): kind 5 a
// 32-bit value, 6 a 64-bit value, 1 a nested set, 2 an array (their entries
// in children).
struct UsageDataItem
{
    int32_t id = 0;
    int kind = 0;
    int32_t typeCode = 0;
    int64_t value = 0;
    std::vector<UsageDataItem> children;
};

struct UsageDataEvent
{
    uint32_t number = 0;
    int32_t context = 0;
    bool hasItems = false; // a parameter set came with the event
    std::vector<UsageDataItem> items;
};

// An entry of the record handed on: data type 1 empty, 5 a 32-bit value,
// 6 a 64-bit value, 7 a text (always empty: texts are not recorded), 3 a
// nested list of entries.
struct UsageDataEntry
{
    int type = 1;
    int64_t value = 0;
    std::vector<UsageDataEntry> nested;
};

class CZorUsageDataProcessor final : public IQelUfbDataProc
{
public:
    static constexpr BYTE kProcessorId = 1;
    CZorUsageDataProcessor() : IQelUfbDataProc(kProcessorId) {}

    BYTE GetProcessorId() const { return kProcessorId; }
    // The event is a QelUfbEvent.
    void Record(const void* event) override;
    // Hands the event's record to the sink (by default the usage-data
    // manager, as text fields).
    void Send(const UsageDataEvent& event);

    int32_t GetContextNumber() const { return m_context; }

    // The items of a parameter set as the record keeps them.
    static std::vector<UsageDataItem> ConvertItems(IQelParameterSet* set);
    // The entries Send hands on for the event.
    static std::vector<UsageDataEntry> MakeEntries(const UsageDataEvent& event);

    using Sink = std::function<void(const std::vector<UsageDataEntry>&)>;
    // A sink in place of the manager (null: the manager again).
    static void SetSink(Sink sink);

private:
    int32_t m_context = 0;
};

// The registered processor of kind 1, made and registered on first use;
// null when it cannot be made.
CZorUsageDataProcessor* GetUsageDataProcessor();
// Unregisters and deletes the processors the program made.
void ReleaseUsageDataProcessors();
