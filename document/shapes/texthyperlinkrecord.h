// The hyperlink of a text run (the click or mouse-over link of its run
// properties) as the text model holds it: the slide shapes' own hyperlink
// record behind the text model's link record interface.
#pragma once

#include "document/shapes/hyperlinkinfo.h"
#include "text/model/texthyperlink.h"

#include <memory>

class CZorTextHyperlinkRecord final : public IZorTextLinkRecord
{
public:
    // Takes the record (an empty one for null).
    explicit CZorTextHyperlinkRecord(std::unique_ptr<HyperlinkInfo> info);
    [[nodiscard]] std::unique_ptr<IZorTextLinkRecord> Clone() const override;
    // Another run hyperlink with an equal record.
    bool IsEqual(const IZorTextLinkRecord& other) const override;
    // The whole record: flags, tooltip, text, the sound and the action with
    // its nested set; ReadTextHyperlinkRecord reads it back.
    void Save(CQelParameterSet& set) const override;

    const HyperlinkInfo& GetInfo() const { return *m_info; }

private:
    std::unique_ptr<HyperlinkInfo> m_info;
};

// A record saved by CZorTextHyperlinkRecord::Save; null without an action
// kind. The document engine registers it as the text model's reader.
[[nodiscard]] std::unique_ptr<IZorTextLinkRecord> ReadTextHyperlinkRecord(const CQelParameterSet& set);

// The hyperlink record a text link record holds; null for another kind of
// record (or null).
const HyperlinkInfo* HyperlinkOfTextLink(const IZorTextLinkRecord* record);
