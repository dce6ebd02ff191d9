// Text hyperlinks: the range data of type 3 that makes a run of characters a
// hyperlink. The hyperlink record (flags, tooltip, sound, action) is the
// slide shapes' own; the text model holds it through IZorTextLinkRecord,
// shares it between an element and nothing else (copies of an element get
// copies of the record), compares it by value and saves it as a nested set
// (class 0x3081) under key 0x7007 of the element. The slide shapes register
// the reader that turns a saved set back into their record; without one a
// record is kept as the set it was saved as.
#pragma once

#include "text/model/textrangedata.h"

#include <memory>

// Class id of a saved hyperlink record.
constexpr DWORD ZorTextLinkRecordClass = 0x3081;

class IZorTextLinkRecord
{
public:
    virtual ~IZorTextLinkRecord() = default;
    [[nodiscard]] virtual std::unique_ptr<IZorTextLinkRecord> Clone() const = 0;
    // Equal values (records of another class are never equal).
    virtual bool IsEqual(const IZorTextLinkRecord& other) const = 0;
    // Writes the record's keys into its set (class 0x3081).
    virtual void Save(CQelParameterSet& set) const = 0;
};

// Makes a record from its saved set; null for a set that holds none.
using TextLinkRecordReader = std::unique_ptr<IZorTextLinkRecord> (*)(const CQelParameterSet& set);
// Registers the reader of saved records; null goes back to keeping sets.
void SetTextLinkRecordReader(TextLinkRecordReader reader);
// The record of a saved set through the registered reader: none for a set
// without an action kind.
[[nodiscard]] std::unique_ptr<IZorTextLinkRecord> ReadTextLinkRecord(const CQelParameterSet& set);

// Keys of the record set a hyperlink record saves: its action's kind (0
// without an action), its tooltip and its plain text.
namespace ZorTextLinkRecordKey {
constexpr DWORD ActionKind = 0x7000;
constexpr DWORD Tooltip = 0x7001;
constexpr DWORD PlainText = 0x7002;
} // namespace ZorTextLinkRecordKey

// Keys of a hyperlink's element set beside the shared ones (ZorRangeKey).
namespace ZorHyperlinkKey {
constexpr DWORD Value = 0x7006;
// The record set (class 0x3081).
constexpr DWORD Record = 0x7007;
// The mouse-over record set (class 0x3081), beside the click record.
constexpr DWORD HoverRecord = 0x7008;
} // namespace ZorHyperlinkKey

// A record kept as its saved set.
class CZorTextLinkSet final : public IZorTextLinkRecord
{
public:
    explicit CZorTextLinkSet(const CQelParameterSet& set);
    [[nodiscard]] std::unique_ptr<IZorTextLinkRecord> Clone() const override;
    bool IsEqual(const IZorTextLinkRecord& other) const override;
    void Save(CQelParameterSet& set) const override;
    const CQelParameterSet& GetSet() const { return m_set; }

private:
    CQelParameterSet m_set;
};

class CZorTextHyperLink : public CZorTextRangeElement
{
public:
    CZorTextHyperLink() = default;
    CZorTextHyperLink(WORD start, WORD end) : CZorTextRangeElement(start, end) {}
    // Copies the record: an element never shares its record with its copy.
    CZorTextHyperLink(const CZorTextHyperLink& other);
    CZorTextHyperLink& operator=(const CZorTextHyperLink&) = delete;

    // Range, value and type equal, and both click records and both
    // mouse-over records absent, the same or equal by value.
    bool IsEqual(const IZorTextRangeData& other) const override;
    int GetType() const override { return ZorRangeHyperlink; }
    void SetValue(LONG value) override { m_value = value; }
    [[nodiscard]] std::unique_ptr<IZorTextRangeData> Clone() const override;

    // The record, null when the element has none.
    const IZorTextLinkRecord* GetRecord() const { return m_record.get(); }
    // An owned copy of the record, none when empty.
    [[nodiscard]] std::unique_ptr<IZorTextLinkRecord> GetRecordCopy() const;
    // Adopts the record, replacing the old one.
    void SetRecord(std::unique_ptr<IZorTextLinkRecord> record);
    // The link of the run when the pointer rests on it (the mouse-over
    // link of the file), held as the click record is; null when none.
    const IZorTextLinkRecord* GetHoverRecord() const { return m_hoverRecord.get(); }
    [[nodiscard]] std::unique_ptr<IZorTextLinkRecord> GetHoverRecordCopy() const;
    void SetHoverRecord(std::unique_ptr<IZorTextLinkRecord> record);
    // The link that acts on the run: the click record, else the mouse-over
    // one (a run that has only a mouse-over link acts on it as a shape acts
    // on its only link); null when it has neither.
    const IZorTextLinkRecord* GetActingRecord() const
    {
        return m_record ? m_record.get() : m_hoverRecord.get();
    }
    // Whether the link was followed (in a show): its text then takes the
    // followed-link colour. Kept while the program runs, never saved.
    bool IsVisited() const { return m_visited; }
    void SetVisited(bool visited) { m_visited = visited; }

    // Keys 0x7000 type, 0x7001 start, 0x7002 end, 0x7006 value, 0x7007 the
    // record, 0x7008 the mouse-over record. A load without key 0x7007 (or
    // 0x7008) keeps that record; a record set without an action kind leaves
    // the element without that record.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    std::shared_ptr<IZorTextLinkRecord> m_record;
    std::shared_ptr<IZorTextLinkRecord> m_hoverRecord;
    bool m_visited = false;
};
