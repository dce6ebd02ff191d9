// The usage-data processor: what an event's record keeps of it.
#include "app/settings/usagedataprocessor.h"
#include "foundation/params/qelparameterset.h"
#include "platform/base/baselibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace UsageDataTest {

CQelParameterSet NewSet()
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(7));
    return set;
}

class UsageData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZorUsageDataProcessor::SetSink(
            [this](const std::vector<UsageDataEntry>& entries) { records.push_back(entries); });
    }
    void TearDown() override
    {
        CZorUsageDataProcessor::SetSink(nullptr);
        ReleaseUsageDataProcessors();
        QelSetExecuteOption(0, 0);
        QelUfbSetPickerDrawing(false);
    }
    std::vector<std::vector<UsageDataEntry>> records;
};

TEST_F(UsageData, OnlyIdsAndNumbersAreKept)
{
    CQelParameterSet set = NewSet();
    // Texts of every length, what the user typed included, are never kept.
    ParamSetString(set, 1, u"hunter2");
    ParamSetString(set, 2, std::u16string(260, u'x').c_str());
    ParamSetString(set, 3, std::u16string(261, u'y').c_str());
    ParamSetInt(set, 4, -5, PARAM_INT32);
    ParamSetInt(set, 5, 200, PARAM_UINT8);
    ParamSetFloat(set, 6, 1.0f);
    ParameterItem wide;
    wide.type = PARAM_FLOAT2;
    wide.value.raw = 0x1122334455667788ull;
    EXPECT_TRUE(set->SetItem(7, &wide));
    // A nested set of texts only is left out; one with a number stays.
    CQelParameterSet texts;
    EXPECT_TRUE(ParamCreateSubSet(set, 8, 9, texts));
    ParamSetString(texts, 1, u"password");
    CQelParameterSet numbers;
    EXPECT_TRUE(ParamCreateSubSet(set, 9, 9, numbers));
    ParamSetString(numbers, 1, u"name");
    ParamSetInt(numbers, 2, 42, PARAM_INT32);
    // Array elements keep only numbers, the first word of a wide one, and
    // nested sets even when empty; an array with nothing kept is left out.
    CQelParameterArrayPtr array;
    EXPECT_TRUE(ParamCreateArray(set, 10, 0, array));
    EXPECT_TRUE(ParamArraySetInt(array, 0, 3, PARAM_INT32));
    EXPECT_TRUE(ParamArraySetString(array, 1, u"typed"));
    ParameterItem element;
    element.type = PARAM_FLOAT2;
    element.value.raw = 0x1122334455667788ull;
    EXPECT_TRUE(array->SetAt(2, &element));
    EXPECT_TRUE(array->SetSubSetAt(3, CreateParameterSet(1))); // the array takes the reference
    CQelParameterArrayPtr textArray;
    EXPECT_TRUE(ParamCreateArray(set, 11, 0, textArray));
    EXPECT_TRUE(ParamArraySetString(textArray, 0, u"typed"));

    const std::vector<UsageDataItem> items = CZorUsageDataProcessor::ConvertItems(set.Get());
    // In the set's own order, whatever it is.
    std::vector<std::string> kept;
    for (const UsageDataItem& item : items)
        kept.push_back(std::to_string(item.id) + ":" + std::to_string(item.kind));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"10:2", "4:5", "5:5", "6:5", "7:6", "9:1"}));
    for (const UsageDataItem& item : items) {
        if (item.id == 4) {
            EXPECT_EQ(uint32_t(item.value), uint32_t(-5));
        }
        if (item.id == 5) {
            EXPECT_EQ(item.value, 200);
        }
        if (item.id == 7) {
            EXPECT_EQ(uint64_t(item.value), 0x1122334455667788ull);
        }
        if (item.id == 9) {
            ASSERT_EQ(item.children.size(), 1u);
            EXPECT_EQ(item.children[0].id, 2);
            EXPECT_EQ(item.children[0].value, 42);
        }
        if (item.id == 10) {
            ASSERT_EQ(item.children.size(), 3u);
            EXPECT_EQ(item.children[0].value, 3);
            EXPECT_EQ(item.children[1].kind, 5);
            EXPECT_EQ(item.children[1].value, 0x55667788);
            EXPECT_EQ(item.children[2].kind, 1);
            EXPECT_TRUE(item.children[2].children.empty());
        }
    }

    // The record: number, an empty text, the context number, then per item
    // its id, type code and value; an array holds type code and value.
    CZorUsageDataProcessor* processor = GetUsageDataProcessor();
    ASSERT_NE(processor, nullptr);
    const QelUfbEvent event{34566, u"typed text", set.Get()};
    processor->Record(&event);
    ASSERT_EQ(records.size(), 1u);
    const std::vector<UsageDataEntry>& entries = records[0];
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].type, 5);
    EXPECT_EQ(entries[0].value, 34566);
    EXPECT_EQ(entries[1].type, 7);
    EXPECT_EQ(entries[2].type, 5);
    ASSERT_EQ(entries[3].type, 3);
    EXPECT_EQ(entries[3].nested.size(), 3u * items.size());
    for (size_t i = 0; i + 2 < entries[3].nested.size(); i += 3) {
        if (entries[3].nested[i].value != 10) continue;
        EXPECT_EQ(entries[3].nested[i + 1].value, PARAM_ARRAY);
        const UsageDataEntry& arrayEntry = entries[3].nested[i + 2];
        ASSERT_EQ(arrayEntry.type, 3);
        EXPECT_EQ(arrayEntry.nested.size(), 2u * 3u);
    }
    EXPECT_EQ(processor->GetRecordedFlag(), 1);
}

TEST_F(UsageData, RecordingIsOptInAndTheProcessorIsRegisteredOnce)
{
    CZorUsageDataProcessor* processor = GetUsageDataProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(GetUsageDataProcessor(), processor);
    EXPECT_EQ(CQelUfbDataMgr::Get().GetProcInst(1), processor);

    // Nothing is recorded until the user turns usage data on.
    QelUfbReport(1, QelUfbEvent{100, nullptr, nullptr});
    EXPECT_TRUE(records.empty());
    QelSetExecuteOption(0, 1);
    QelUfbReport(1, QelUfbEvent{100, nullptr, nullptr});
    ASSERT_EQ(records.size(), 1u);
    // Without parameters the fourth entry is the empty one.
    ASSERT_EQ(records[0].size(), 4u);
    EXPECT_EQ(records[0][3].type, 1);

    // While a picker draws an item nothing is recorded and the flag stays.
    processor->ClearRecordedFlag();
    QelUfbSetPickerDrawing(true);
    QelUfbReport(1, QelUfbEvent{101, nullptr, nullptr});
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(processor->GetRecordedFlag(), 0);
    QelUfbSetPickerDrawing(false);

    ReleaseUsageDataProcessors();
    EXPECT_EQ(CQelUfbDataMgr::Get().GetProcInst(1), nullptr);
    QelUfbReport(1, QelUfbEvent{102, nullptr, nullptr});
    EXPECT_EQ(records.size(), 1u);
}

} // namespace UsageDataTest
