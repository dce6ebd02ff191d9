#include "document/shapes/texthyperlinkrecord.h"

#include "document/shapes/hyperlinkactions.h"
#include "foundation/record/hyperlinksound.h"

#include <memory>
#include <vector>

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

namespace TextHyperlinkRecordLocal {

// Keys and classes of the saved record (ZorTextLinkRecordKey gives the first three).
namespace LinkKey {
constexpr DWORD EndSound = 0x7003;
constexpr DWORD HighlightClick = 0x7004;
constexpr DWORD TargetSet = 0x7005;     // kinds 4 and 5
constexpr DWORD SlideJumpSet = 0x7006;  // kind 2
constexpr DWORD RuzuJumpSet = 0x7007;   // kind 1
constexpr DWORD CustomRuzuSet = 0x7008; // kind 3
constexpr DWORD UrlSet = 0x7009;        // kind 7
constexpr DWORD ProgramSet = 0x700A;    // kind 6
constexpr DWORD SoundSet = 0x700C;
// Beside the record's own layout, what a read record holds too, so that a
// record saved and read back (an undo step, the clipboard) loses nothing:
// the kept action of a kind the layout has no set for, the history flag and
// the invalid-URL and target-frame texts.
constexpr DWORD KeptAction = 0x700B;
constexpr DWORD History = 0x700D;
constexpr DWORD InvalidUrl = 0x700E;
constexpr DWORD TargetFrame = 0x700F;
} // namespace LinkKey

// Actions a saved record keeps by number (kinds the saved layout cannot
// hold, such as media), for records read back in this process.
std::vector<std::shared_ptr<const IZorHyperlinkAction>>& KeptActions()
{
    static std::vector<std::shared_ptr<const IZorHyperlinkAction>> actions;
    return actions;
}

constexpr DWORD kTargetClass = 0x3082, kSlideJumpClass = 0x3083, kRuzuJumpClass = 0x3084,
                kCustomRuzuClass = 0x3085, kUrlClass = 0x3086, kProgramClass = 0x3087, kSoundClass = 0x308B;

// Slides a saved slide jump names: a number of the process for each slide
// object, so that a record read back in this process jumps to the slide it
// named (the slide pointer is the action's own, as before the save).
std::vector<CZorSlidePage*>& SlideReferences()
{
    static std::vector<CZorSlidePage*> slides;
    return slides;
}

int32_t ReferenceOfSlide(CZorSlidePage* slide)
{
    if (!slide) return 0;
    std::vector<CZorSlidePage*>& slides = SlideReferences();
    for (size_t i = 0; i < slides.size(); ++i)
        if (slides[i] == slide) return int32_t(i + 1);
    slides.push_back(slide);
    return int32_t(slides.size());
}

CZorSlidePage* SlideOfReference(int32_t reference)
{
    const std::vector<CZorSlidePage*>& slides = SlideReferences();
    return reference > 0 && size_t(reference) <= slides.size() ? slides[size_t(reference - 1)] : nullptr;
}

CQelParameterSet NewSet(DWORD classId)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(classId));
    return set;
}

void PutSubSet(const CQelParameterSet& set, DWORD key, const CQelParameterSet& sub)
{
    if (sub.Get()) ParamSetSubSet(set, key, sub.Get());
}

CQelStringW LinkTextOf(const CQelParameterSet& set, DWORD key)
{
    const WCHAR* text = ParamGetString(set, key);
    return text ? CQelStringW(text) : CQelStringW();
}

bool IsMailTarget(const CQelStringW& target)
{
    static const char16_t kMail[] = u"mailto:";
    if (target.GetLength() < 7) return false;
    for (int i = 0; i < 7; ++i) {
        char16_t c = target[i];
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
        if (c != kMail[i]) return false;
    }
    return true;
}

void SaveAction(const CQelParameterSet& set, const IZorHyperlinkAction* action)
{
    const int kind = action ? action->GetKind() : 0;
    ParamSetInt(set, ZorTextLinkRecordKey::ActionKind, kind, PARAM_UINT32);
    if (action && kind > 7) {
        KeptActions().push_back(std::shared_ptr<const IZorHyperlinkAction>(action->Clone().release()));
        ParamSetInt(set, LinkKey::KeptAction, LONG(KeptActions().size()), PARAM_UINT32);
    }
    if (!action || kind <= 0 || kind > 7) return;
    switch (kind) {
    case kHyperlinkActionRuzuJump: {
        CQelParameterSet sub = NewSet(kRuzuJumpClass);
        ParamSetInt(sub, 0x7000, static_cast<const CZorHyperlinkRuzuJumpAction*>(action)->jumpType,
                    PARAM_UINT32);
        PutSubSet(set, LinkKey::RuzuJumpSet, sub);
        break;
    }
    case kHyperlinkActionSlideJump: {
        CQelParameterSet sub = NewSet(kSlideJumpClass);
        ParamSetInt(sub, 0x7000,
                    ReferenceOfSlide(static_cast<const CZorHyperlinkSlideJumpAction*>(action)->slide),
                    PARAM_UINT32);
        PutSubSet(set, LinkKey::SlideJumpSet, sub);
        break;
    }
    case kHyperlinkActionCustomRuzu: {
        const auto* custom = static_cast<const CZorHyperlinkCustomRuzuAction*>(action);
        CQelParameterSet sub = NewSet(kCustomRuzuClass);
        ParamSetInt(sub, 0x7000, custom->customRuzuId, PARAM_UINT32);
        ParamSetInt(sub, 0x7001, custom->returnFlag, PARAM_UINT8);
        PutSubSet(set, LinkKey::CustomRuzuSet, sub);
        break;
    }
    case kHyperlinkActionPresentation: {
        const auto* presentation = static_cast<const CZorHyperlinkPresAction*>(action);
        CQelParameterSet sub = NewSet(kTargetClass);
        ParamSetString(sub, 0x7000, presentation->path.GetString());
        ParamSetInt(sub, 0x7001, presentation->slideIndex, PARAM_UINT32);
        ParamSetString(sub, 0x7002, presentation->slideTitle.GetString());
        PutSubSet(set, LinkKey::TargetSet, sub);
        break;
    }
    case kHyperlinkActionFile: {
        CQelParameterSet sub = NewSet(kTargetClass);
        ParamSetString(sub, 0x7000,
                       static_cast<const CZorHyperlinkTargetAction*>(action)->target.GetString());
        PutSubSet(set, LinkKey::TargetSet, sub);
        break;
    }
    case kHyperlinkActionProgram: {
        CQelParameterSet sub = NewSet(kProgramClass);
        ParamSetString(sub, 0x7000,
                       static_cast<const CZorHyperlinkTargetAction*>(action)->target.GetString());
        PutSubSet(set, LinkKey::ProgramSet, sub);
        break;
    }
    case kHyperlinkActionTarget: {
        const CQelStringW& target = static_cast<const CZorHyperlinkTargetAction*>(action)->target;
        CQelParameterSet sub = NewSet(kUrlClass);
        ParamSetInt(sub, 0x7000, IsMailTarget(target) ? 1 : 0, PARAM_UINT8);
        ParamSetString(sub, 0x7001, target.GetString());
        PutSubSet(set, LinkKey::UrlSet, sub);
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<IZorHyperlinkAction> ReadAction(const CQelParameterSet& set)
{
    CQelParameterSet sub;
    const LONG kept = ParamGetInt(set, LinkKey::KeptAction);
    if (kept > 0 && size_t(kept) <= KeptActions().size() && KeptActions()[size_t(kept - 1)])
        return KeptActions()[size_t(kept - 1)]->Clone();
    switch (ParamGetInt(set, ZorTextLinkRecordKey::ActionKind)) {
    case kHyperlinkActionRuzuJump:
        if (!ParamGetSubSet(set, LinkKey::RuzuJumpSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkRuzuJumpAction>(ParamGetInt(sub, 0x7000));
    case kHyperlinkActionSlideJump:
        if (!ParamGetSubSet(set, LinkKey::SlideJumpSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkSlideJumpAction>(SlideOfReference(ParamGetInt(sub, 0x7000)));
    case kHyperlinkActionCustomRuzu:
        if (!ParamGetSubSet(set, LinkKey::CustomRuzuSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkCustomRuzuAction>(ParamGetInt(sub, 0x7000),
                                                               ParamGetInt(sub, 0x7001));
    case kHyperlinkActionPresentation:
        // The target alone: the slide it opens at is not in the saved form.
        if (!ParamGetSubSet(set, LinkKey::TargetSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkPresAction>(
            LinkTextOf(sub, 0x7000), int32_t(ParamGetInt(sub, 0x7001)), LinkTextOf(sub, 0x7002));
    case kHyperlinkActionFile:
        if (!ParamGetSubSet(set, LinkKey::TargetSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkFileAction>(LinkTextOf(sub, 0x7000));
    case kHyperlinkActionProgram:
        if (!ParamGetSubSet(set, LinkKey::ProgramSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkProgramAction>(LinkTextOf(sub, 0x7000));
    case kHyperlinkActionTarget:
        if (!ParamGetSubSet(set, LinkKey::UrlSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkTargetAction>(LinkTextOf(sub, 0x7001));
    default:
        return nullptr;
    }
}

} // namespace TextHyperlinkRecordLocal

using namespace TextHyperlinkRecordLocal;

// The record as its saved set: the flags, the tooltip and the text, the
// sound and the action with its own nested set.
void CZorTextHyperlinkRecord::Save(CQelParameterSet& set) const
{
    if (!set.Get()) return;
    ParamSetInt(set, LinkKey::HighlightClick, m_info->highlightClick, PARAM_UINT8);
    ParamSetInt(set, LinkKey::EndSound, m_info->endSound, PARAM_UINT8);
    const CQelStringW tooltip = m_info->GetTooltip();
    ParamSetString(set, ZorTextLinkRecordKey::Tooltip, tooltip.GetString());
    ParamSetInt(set, LinkKey::History, m_info->history, PARAM_UINT8);
    if (const CQelStringW url = m_info->GetInvalidUrl(); url.GetLength() != 0)
        ParamSetString(set, LinkKey::InvalidUrl, url.GetString());
    if (const CQelStringW frame = m_info->GetTargetFrame(); frame.GetLength() != 0)
        ParamSetString(set, LinkKey::TargetFrame, frame.GetString());
    if (m_info->text.GetLength() != 0)
        ParamSetString(set, ZorTextLinkRecordKey::PlainText, m_info->text.GetString());
    if (const HyperlinkSound* sound = m_info->GetSound()) {
        CQelParameterSet sub = NewSet(kSoundClass);
        ParamSetString(sub, 0x7000, sound->path.GetString());
        ParamSetString(sub, 0x7001, sound->name.GetString());
        ParamSetInt(sub, 0x7002, LONG(sound->builtIn), PARAM_UINT8);
        if (sound->kind != 0) ParamSetInt(sub, 0x7003, sound->cacheId, PARAM_UINT32);
        ParamSetInt(sub, 0x7004, sound->kind, PARAM_UINT8);
        PutSubSet(set, LinkKey::SoundSet, sub);
    }
    SaveAction(set, m_info->GetAction());
}

std::unique_ptr<IZorTextLinkRecord> ReadTextHyperlinkRecord(const CQelParameterSet& set)
{
    if (!set.Get() || !set->HasItem(ZorTextLinkRecordKey::ActionKind)) return nullptr;
    auto info = std::make_unique<HyperlinkInfo>();
    info->highlightClick = ParamGetInt(set, LinkKey::HighlightClick);
    if (set->HasItem(LinkKey::EndSound)) info->endSound = ParamGetInt(set, LinkKey::EndSound);
    if (set->HasItem(LinkKey::History)) info->history = ParamGetInt(set, LinkKey::History);
    if (const CQelStringW url = LinkTextOf(set, LinkKey::InvalidUrl); url.GetLength() != 0)
        info->SetInvalidUrl(url);
    if (const CQelStringW frame = LinkTextOf(set, LinkKey::TargetFrame); frame.GetLength() != 0)
        info->SetTargetFrame(frame);
    // The tooltip and the text are read back too: a save keeps what was read.
    const CQelStringW tooltip = LinkTextOf(set, ZorTextLinkRecordKey::Tooltip);
    if (tooltip.GetLength() != 0) info->SetTooltip(tooltip);
    info->text = LinkTextOf(set, ZorTextLinkRecordKey::PlainText);
    info->SetAction(ReadAction(set));
    CQelParameterSet sound;
    if (ParamGetSubSet(set, LinkKey::SoundSet, sound)) {
        const uint32_t value = uint32_t(ParamGetInt(sound, 0x7002));
        if (ParamGetInt(sound, 0x7004) != 0)
            info->SetSound(std::make_unique<HyperlinkSound>(int32_t(ParamGetInt(sound, 0x7003)),
                                                            LinkTextOf(sound, 0x7001), value));
        else
            info->SetSound(std::make_unique<HyperlinkSound>(LinkTextOf(sound, 0x7000),
                                                            LinkTextOf(sound, 0x7001), value));
    }
    return std::make_unique<CZorTextHyperlinkRecord>(std::move(info));
}

const HyperlinkInfo* HyperlinkOfTextLink(const IZorTextLinkRecord* record)
{
    const auto* link = dynamic_cast<const CZorTextHyperlinkRecord*>(record);
    return link ? &link->GetInfo() : nullptr;
}
