// Hyperlink elements: records copied with the element, compared by value,
// saved under key 0x7007 and read back through the registered reader.
#include "text/model/texthyperlink.h"

#include "document/shapes/texthyperlinkrecord.h"

#include <gtest/gtest.h>

namespace {

CQelParameterSet RecordSet(LONG kind, const char16_t* tooltip)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorTextLinkRecordClass));
    ParamSetInt(set, ZorTextLinkRecordKey::ActionKind, kind, PARAM_LONG);
    ParamSetString(set, ZorTextLinkRecordKey::Tooltip, tooltip);
    return set;
}

// A reader standing in for the slide shapes' record.
class Counted final : public IZorTextLinkRecord
{
public:
    explicit Counted(LONG kind) : kind(kind) {}
    std::unique_ptr<IZorTextLinkRecord> Clone() const override { return std::make_unique<Counted>(kind); }
    bool IsEqual(const IZorTextLinkRecord& other) const override
    {
        const auto* o = dynamic_cast<const Counted*>(&other);
        return o && o->kind == kind;
    }
    void Save(CQelParameterSet& set) const override
    {
        ParamSetInt(set, ZorTextLinkRecordKey::ActionKind, kind, PARAM_LONG);
    }
    LONG kind;
};

TEST(TextHyperlink, RecordsAreCopiedComparedAndSaved)
{
    CZorTextHyperLink link(2, 6);
    link.SetRecord(ReadTextLinkRecord(RecordSet(7, u"tip")));
    ASSERT_NE(link.GetRecord(), nullptr);
    CZorTextHyperLink equal(2, 6);
    equal.SetRecord(ReadTextLinkRecord(RecordSet(7, u"tip")));
    EXPECT_TRUE(link.IsEqual(equal)); // distinct records, equal contents
    const auto clone = link.Clone();
    EXPECT_TRUE(clone->IsEqual(link));
    EXPECT_NE(static_cast<CZorTextHyperLink&>(*clone).GetRecord(), link.GetRecord());
    equal.SetRecord(ReadTextLinkRecord(RecordSet(7, u"other")));
    EXPECT_FALSE(link.IsEqual(equal));
    EXPECT_FALSE(link.IsEqual(CZorTextHyperLink(2, 6))); // a record never equals none

    CQelParameterSet saved;
    ASSERT_EQ(link.Save(saved), 1);
    CZorTextHyperLink loaded;
    ASSERT_EQ(loaded.Load(saved), 1);
    EXPECT_TRUE(loaded.IsEqual(link));

    // A record set without an action kind holds no record; no record set
    // keeps the element's record.
    CQelParameterSet empty;
    empty.Attach(CreateParameterSet(ZorTextLinkRecordClass));
    EXPECT_TRUE(ParamSetSubSet(saved, ZorHyperlinkKey::Record, empty.Get()));
    ASSERT_EQ(loaded.Load(saved), 1);
    EXPECT_EQ(loaded.GetRecord(), nullptr);
    CQelParameterSet bare;
    ASSERT_EQ(CZorTextHyperLink(2, 6).Save(bare), 1);
    EXPECT_EQ(bare->GetSubSet(ZorHyperlinkKey::Record), nullptr);
    ASSERT_EQ(link.Load(bare), 1);
    EXPECT_NE(link.GetRecord(), nullptr);
}

TEST(TextHyperlink, SavedRecordsGoThroughTheRegisteredReader)
{
    SetTextLinkRecordReader([](const CQelParameterSet& set) -> std::unique_ptr<IZorTextLinkRecord> {
        return std::make_unique<Counted>(ParamGetInt(set, ZorTextLinkRecordKey::ActionKind));
    });
    CZorTextHyperLink link(0, 3);
    link.SetRecord(ReadTextLinkRecord(RecordSet(5, u"tip")));
    ASSERT_NE(dynamic_cast<const Counted*>(link.GetRecord()), nullptr);
    // A set saved over an older one carries only the new record's keys.
    CQelParameterSet saved;
    saved.Attach(CreateParameterSet(ZorTextClass::RangeData));
    EXPECT_TRUE(ParamSetSubSet(saved, ZorHyperlinkKey::Record, RecordSet(7, u"old").Get()));
    ASSERT_EQ(link.Save(saved), 1);
    EXPECT_FALSE(saved->GetSubSet(ZorHyperlinkKey::Record)->HasItem(ZorTextLinkRecordKey::Tooltip));
    CZorTextHyperLink loaded;
    ASSERT_EQ(loaded.Load(saved), 1);
    EXPECT_TRUE(loaded.IsEqual(link));
    SetTextLinkRecordReader(nullptr);
    EXPECT_NE(dynamic_cast<const CZorTextLinkSet*>(ReadTextLinkRecord(RecordSet(5, u"x")).get()), nullptr);
}

TEST(TextHyperlink, SavedRecordsReadBackAsWritten)
{
    // Without a reader the tooltip, the target of another presentation
    // (kind 4), a custom show's return flag and the mailto flag all come
    // back as they were written.
    struct Case
    {
        LONG kind;
        DWORD setKey;
        DWORD setClass;
        DWORD key;
        bool text;
    } cases[] = {
        {4, TextLinkKey(TextLinkRecordKey::TargetSet), 0x3082, TextLinkKey(TextLinkTargetKey::Path),
         true}, // other presentation: its target
        {3, TextLinkKey(TextLinkRecordKey::CustomRuzuSet), 0x3085, TextLinkKey(TextLinkCustomRuzuKey::Return),
         false}, // custom show: the return flag
        {7, TextLinkKey(TextLinkRecordKey::UrlSet), 0x3086, TextLinkKey(TextLinkUrlKey::IsMail),
         false}, // URL: the mailto flag
    };
    for (const Case& c : cases) {
        CQelParameterSet record = RecordSet(c.kind, u"tip");
        CQelParameterSet action;
        action.Attach(CreateParameterSet(c.setClass));
        if (c.text)
            ParamSetString(action, c.key, u"deck.pptx");
        else
            ParamSetInt(action, c.key, 1, PARAM_UINT8);
        EXPECT_TRUE(ParamSetSubSet(record, c.setKey, action.Get()));
        CZorTextHyperLink link(0, 4);
        link.SetRecord(ReadTextLinkRecord(record));
        CQelParameterSet saved;
        ASSERT_EQ(link.Save(saved), 1);
        CZorTextHyperLink loaded;
        ASSERT_EQ(loaded.Load(saved), 1);
        CQelParameterSet again;
        ASSERT_EQ(loaded.Save(again), 1);
        const CQelParameterSet back(again->GetSubSet(ZorHyperlinkKey::Record));
        ASSERT_NE(back.Get(), nullptr) << c.kind;
        EXPECT_EQ(std::u16string(ParamGetString(back, ZorTextLinkRecordKey::Tooltip)), u"tip");
        const CQelParameterSet backAction(back->GetSubSet(c.setKey));
        ASSERT_NE(backAction.Get(), nullptr) << c.kind;
        if (c.text)
            EXPECT_EQ(std::u16string(ParamGetString(backAction, c.key)), u"deck.pptx");
        else
            EXPECT_EQ(ParamGetInt(backAction, c.key), 1) << c.kind;
    }
}

} // namespace
