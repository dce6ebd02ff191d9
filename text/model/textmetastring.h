// Meta strings: field placeholders inside text (the date and time in one of
// thirteen pictures, the slide number). A meta string is the range data of
// type 2 whose text the system produces; its field record says which field
// it is.
#pragma once

#include "foundation/string/qelstring.h"
#include "text/model/textparadata.h"
#include "text/model/textrangedata.h"

#include <memory>

// Which field a meta string is: the field's 16-byte id, its name in the
// field-name table, and paragraph data.
struct FieldRecord
{
    GUID id{};
    CQelStringW name;
    CZorTextParaData paragraphData;

    // A record {template's id, the table's name of the index, empty data};
    // none when the table has no name for the index.
    [[nodiscard]] static std::unique_ptr<FieldRecord> Create(const FieldRecord* templ, int fieldIndex);
    static std::unique_ptr<FieldRecord> Construct(const CQelStringW& name, const FieldRecord* templ);
    [[nodiscard]] std::unique_ptr<FieldRecord> Clone() const;
    static bool IsEqual(const FieldRecord& a, const FieldRecord& b);
};

// The field-name table: 0 "datetimeFigureOut", 1-13 "datetime1" to
// "datetime13", 14 "slidenum".
constexpr int ZorFieldSlideNumber = 14;
const WCHAR* MetaStringFieldName(int index);
int MetaStringFieldIndex(const WCHAR* name);

class CZorTextMetaString : public CZorTextRangeElement
{
public:
    CZorTextMetaString();
    CZorTextMetaString(WORD start, WORD end, std::unique_ptr<FieldRecord> record);
    CZorTextMetaString(const CZorTextMetaString& other);
    ~CZorTextMetaString() override;

    // Type, bounds and value equal, and both records absent or equal.
    bool IsEqual(const IZorTextRangeData& other) const override;
    int GetType() const override { return ZorRangeMetaString; }
    void SetValue(LONG value) override { m_value = value; }
    [[nodiscard]] std::unique_ptr<IZorTextRangeData> Clone() const override;

    const CQelStringW& GetText() const { return m_text; }
    void SetText(const CQelStringW& text) { m_text = text; }
    const FieldRecord* GetFieldRecord() const { return m_record.get(); }
    void SetFieldRecord(std::unique_ptr<FieldRecord> record) { m_record = std::move(record); }
    // The field's name, empty without a record.
    CQelStringW GetFieldName() const;

    // Keys 0x7000 type, 0x7001 start, 0x7002 end, 0x7003 value, 0x7004 text;
    // the field record is not saved.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    CQelStringW m_text;
    std::unique_ptr<FieldRecord> m_record;
};
