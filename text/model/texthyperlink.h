// Text hyperlinks: the range data of type 3 that makes a run of characters a
// hyperlink. The hyperlink record (flags, tooltip, sound, action) belongs to
// the slide shapes; the text model keeps it in its saved form, the nested
// set of class 0x3081 under key 0x7007, which it saves, copies and compares
// with the element.
#pragma once

#include "text/model/textrangedata.h"

class CZorTextHyperLink : public CZorTextRangeElement
{
public:
    CZorTextHyperLink() = default;
    CZorTextHyperLink(WORD start, WORD end) : CZorTextRangeElement(start, end) {}
    CZorTextHyperLink(const CZorTextHyperLink& other);

    bool IsEqual(const IZorTextRangeData& other) const override;
    int GetType() const override { return ZorRangeHyperlink; }
    void SetValue(LONG value) override { m_value = value; }
    std::unique_ptr<IZorTextRangeData> Clone() const override;

    // The hyperlink record as its nested set (class 0x3081), empty when the
    // element has none. Setting stores a copy.
    const CQelParameterSet& GetRecordSet() const { return m_record; }
    void SetRecordSet(const CQelParameterSet& record);

    // Keys 0x7000 type, 0x7001 start, 0x7002 end, 0x7006 value, 0x7007 the
    // record.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    CQelParameterSet m_record;
};
