#include "document/shapes/texthyperlinkrecord.h"

CZorTextHyperlinkRecord::CZorTextHyperlinkRecord(std::unique_ptr<HyperlinkInfo> info)
    : m_info(info ? std::move(info) : std::make_unique<HyperlinkInfo>())
{}

std::unique_ptr<IZorTextLinkRecord> CZorTextHyperlinkRecord::Clone() const
{
    return std::make_unique<CZorTextHyperlinkRecord>(m_info->Clone());
}

bool CZorTextHyperlinkRecord::IsEqual(const IZorTextLinkRecord& other) const
{
    const HyperlinkInfo* info = HyperlinkOfTextLink(&other);
    return info && *info == *m_info;
}

void CZorTextHyperlinkRecord::Save(CQelParameterSet& set) const
{
    if (!set.Get()) return;
    const IZorHyperlinkAction* action = m_info->GetAction();
    ParamSetInt(set, ZorTextLinkRecordKey::ActionKind, action ? action->GetKind() : 0, PARAM_LONG);
    const CQelStringW tooltip = m_info->GetTooltip();
    if (tooltip.GetLength() != 0) ParamSetString(set, ZorTextLinkRecordKey::Tooltip, tooltip.GetString());
    if (m_info->text.GetLength() != 0)
        ParamSetString(set, ZorTextLinkRecordKey::PlainText, m_info->text.GetString());
}

const HyperlinkInfo* HyperlinkOfTextLink(const IZorTextLinkRecord* record)
{
    const auto* link = dynamic_cast<const CZorTextHyperlinkRecord*>(record);
    return link ? &link->GetInfo() : nullptr;
}
