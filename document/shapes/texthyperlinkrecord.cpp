/*
 * Wraps a shape's hyperlink record as the text model's link record and turns it into a parameter
 * set and back. Save writes the flags and strings straight into the set and puts the sound and the
 * action into nested sets; ReadTextHyperlinkRecord rebuilds the record from the same keys. Slide
 * pointers, and actions of kinds without a nested set, cannot be written as values, so two lists
 * of the process hold them and the set stores their number. Numbers start at 1, leaving 0 for
 * none. The lists only grow, so a number keeps naming the same entry while the process runs.
 */
#include "document/shapes/texthyperlinkrecord.h"

#include "document/shapes/hyperlinkactions.h"
#include "foundation/record/hyperlinksound.h"

#include <memory>
#include <vector>

// After this m_info is never null, and the other members dereference it without a test.
CZorTextHyperlinkRecord::CZorTextHyperlinkRecord(std::unique_ptr<HyperlinkInfo> info)
    : m_info(info ? std::move(info) : std::make_unique<HyperlinkInfo>())
{}

std::unique_ptr<IZorTextLinkRecord> CZorTextHyperlinkRecord::Clone() const
{
    // The hyperlink record itself is cloned, so a change to the copy's record does not reach this
    // one.
    return std::make_unique<CZorTextHyperlinkRecord>(m_info->Clone());
}

bool CZorTextHyperlinkRecord::IsEqual(const IZorTextLinkRecord& other) const
{
    // A link record of another class gives null here and so compares unequal, which makes this
    // test serve as the type check too.
    const HyperlinkInfo* info = HyperlinkOfTextLink(&other);
    return info && *info == *m_info;
}

namespace TextHyperlinkRecordLocal {

// Actions a saved record keeps by number (kinds the saved layout cannot
// hold, such as media), for records read back in this process.
std::vector<std::shared_ptr<const IZorHyperlinkAction>>& KeptActions()
{
    // Created on the first call and kept to the end of the process. The entries are const and are
    // handed out only as clones, so a reader cannot change what a stored number means.
    static std::vector<std::shared_ptr<const IZorHyperlinkAction>> actions;
    return actions;
}

// The number of a kept action equal to the action, kept now when there is
// none: saving the same action again (every save, copy and undo step of its
// text) takes no further room.
LONG KeepAction(const IZorHyperlinkAction& action)
{
    std::vector<std::shared_ptr<const IZorHyperlinkAction>>& actions = KeptActions();
    // A linear search by value, not by address. With an empty list, action A gets 1 and a
    // different action B gets 2; saving another action equal to A finds index 0 and gives 1 again.
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i] && actions[i]->IsEqual(action)) return LONG(i + 1);
    // A clone is kept because the caller's action belongs to its hyperlink record and may go long
    // before the number is read back.
    actions.push_back(std::shared_ptr<const IZorHyperlinkAction>(action.Clone().release()));
    return LONG(actions.size());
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
    // No slide is saved as 0, which SlideOfReference turns back into null.
    if (!slide) return 0;
    std::vector<CZorSlidePage*>& slides = SlideReferences();
    // Slides are told apart by address. The first slide named gets 1 and the next different one 2;
    // naming the first again gives 1.
    for (size_t i = 0; i < slides.size(); ++i)
        if (slides[i] == slide) return int32_t(i + 1);
    slides.push_back(slide);
    return int32_t(slides.size());
}

CZorSlidePage* SlideOfReference(int32_t reference)
{
    const std::vector<CZorSlidePage*>& slides = SlideReferences();
    // With two slides listed, 1 and 2 give entries 0 and 1, while 0, -1 and 3 give null. The sign
    // is tested first because a negative number cast to size_t would become huge.
    return reference > 0 && size_t(reference) <= slides.size() ? slides[size_t(reference - 1)] : nullptr;
}

CQelParameterSet NewSet(DWORD classId)
{
    CQelParameterSet set;
    // Attach takes over the reference CreateParameterSet returns, so there is no Release to match
    // it here.
    set.Attach(CreateParameterSet(classId));
    return set;
}

void PutSubSet(const CQelParameterSet& set, DWORD key, const CQelParameterSet& sub)
{
    // Without a created set the item is left out, and ReadAction then finds no nested set and
    // gives no action.
    if (sub.Get()) (void)ParamSetSubSet(set, key, sub.Get());
}

CQelStringW LinkTextOf(const CQelParameterSet& set, DWORD key)
{
    // An item that is absent reads as null; callers get an empty string instead and need to test
    // only the length.
    const WCHAR* text = ParamGetString(set, key);
    return text ? CQelStringW(text) : CQelStringW();
}

// Compares the first seven characters without regard to case, folding only A to Z: "MAILTO:x"
// matches, "mail" does not.
bool IsMailTarget(const CQelStringW& target)
{
    static const char16_t kMail[] = u"mailto:";
    // Seven is the length of "mailto:"; a shorter target is refused first, so the loop never
    // indexes past its end.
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
    // The kind is written even when there is no action (as 0), because ReadTextHyperlinkRecord
    // takes a set without this item for no record at all.
    ParamSetInt(set, ZorTextLinkRecordKey::ActionKind, kind, PARAM_UINT32);
    // Kinds above 7 have no nested set; the number of a kept copy stands in for their content.
    if (action && kind > 7) {
        ParamSetInt(set, TextLinkKey(TextLinkRecordKey::KeptAction), KeepAction(*action), PARAM_UINT32);
    }
    if (!action || kind <= 0 || kind > 7) return;
    // The kind alone decides the cast in each case, so an action's GetKind must agree with its
    // class. A new kind with a nested set needs a matching case in ReadAction.
    switch (kind) {
    case kHyperlinkActionRuzuJump: {
        CQelParameterSet sub = NewSet(kRuzuJumpClass);
        ParamSetInt(sub, TextLinkKey(TextLinkRuzuJumpKey::JumpType),
                    static_cast<const CZorHyperlinkRuzuJumpAction*>(action)->jumpType, PARAM_UINT32);
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::RuzuJumpSet), sub);
        break;
    }
    case kHyperlinkActionSlideJump: {
        CQelParameterSet sub = NewSet(kSlideJumpClass);
        ParamSetInt(sub, TextLinkKey(TextLinkSlideJumpKey::Slide),
                    ReferenceOfSlide(static_cast<const CZorHyperlinkSlideJumpAction*>(action)->slide),
                    PARAM_UINT32);
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::SlideJumpSet), sub);
        break;
    }
    case kHyperlinkActionCustomRuzu: {
        const auto* custom = static_cast<const CZorHyperlinkCustomRuzuAction*>(action);
        CQelParameterSet sub = NewSet(kCustomRuzuClass);
        ParamSetInt(sub, TextLinkKey(TextLinkCustomRuzuKey::Id), custom->customRuzuId, PARAM_UINT32);
        ParamSetInt(sub, TextLinkKey(TextLinkCustomRuzuKey::Return), custom->returnFlag, PARAM_UINT8);
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::CustomRuzuSet), sub);
        break;
    }
    case kHyperlinkActionPresentation: {
        const auto* presentation = static_cast<const CZorHyperlinkPresAction*>(action);
        CQelParameterSet sub = NewSet(kTargetClass);
        ParamSetString(sub, TextLinkKey(TextLinkTargetKey::Path), presentation->path.GetString());
        ParamSetInt(sub, TextLinkKey(TextLinkTargetKey::SlideIndex), presentation->slideIndex, PARAM_UINT32);
        ParamSetString(sub, TextLinkKey(TextLinkTargetKey::SlideTitle), presentation->slideTitle.GetString());
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::TargetSet), sub);
        break;
    }
    case kHyperlinkActionFile: {
        // A file shares the target class and the item key with a presentation but fills in the
        // path alone; the saved kind tells the two apart on reading.
        CQelParameterSet sub = NewSet(kTargetClass);
        ParamSetString(sub, TextLinkKey(TextLinkTargetKey::Path),
                       static_cast<const CZorHyperlinkTargetAction*>(action)->target.GetString());
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::TargetSet), sub);
        break;
    }
    case kHyperlinkActionProgram: {
        CQelParameterSet sub = NewSet(kProgramClass);
        ParamSetString(sub, TextLinkKey(TextLinkProgramKey::Path),
                       static_cast<const CZorHyperlinkTargetAction*>(action)->target.GetString());
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::ProgramSet), sub);
        break;
    }
    case kHyperlinkActionTarget: {
        const CQelStringW& target = static_cast<const CZorHyperlinkTargetAction*>(action)->target;
        CQelParameterSet sub = NewSet(kUrlClass);
        // The mail flag is worked out from the address at each save. ReadAction rebuilds the
        // action from the address and does not look at the flag.
        ParamSetInt(sub, TextLinkKey(TextLinkUrlKey::IsMail), IsMailTarget(target) ? 1 : 0, PARAM_UINT8);
        ParamSetString(sub, TextLinkKey(TextLinkUrlKey::Address), target.GetString());
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::UrlSet), sub);
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<IZorHyperlinkAction> ReadAction(const CQelParameterSet& set)
{
    CQelParameterSet sub;
    const LONG kept = ParamGetInt(set, TextLinkKey(TextLinkRecordKey::KeptAction));
    // A kept number wins over the kind. When it is 0 or past the end of the list, the kind below
    // decides. A clone is returned so that the kept action stays as it was saved.
    if (kept > 0 && size_t(kept) <= KeptActions().size() && KeptActions()[size_t(kept - 1)])
        return KeptActions()[size_t(kept - 1)]->Clone();
    switch (ParamGetInt(set, ZorTextLinkRecordKey::ActionKind)) {
    case kHyperlinkActionRuzuJump:
        // When the nested set of a kind is missing the action is null, but the caller still builds
        // the record with its other fields.
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::RuzuJumpSet), sub)) return nullptr;
        return std::make_unique<CZorHyperlinkRuzuJumpAction>(
            ParamGetInt(sub, TextLinkKey(TextLinkRuzuJumpKey::JumpType)));
    case kHyperlinkActionSlideJump:
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::SlideJumpSet), sub)) return nullptr;
        // An unknown slide number still gives a slide jump action, one whose slide is null.
        return std::make_unique<CZorHyperlinkSlideJumpAction>(
            SlideOfReference(ParamGetInt(sub, TextLinkKey(TextLinkSlideJumpKey::Slide))));
    case kHyperlinkActionCustomRuzu:
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::CustomRuzuSet), sub)) return nullptr;
        return std::make_unique<CZorHyperlinkCustomRuzuAction>(
            ParamGetInt(sub, TextLinkKey(TextLinkCustomRuzuKey::Id)),
            ParamGetInt(sub, TextLinkKey(TextLinkCustomRuzuKey::Return)));
    case kHyperlinkActionPresentation:
        // The target alone: the slide it opens at is not in the saved form.
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::TargetSet), sub)) return nullptr;
        // Path, slide index and slide title all come from the nested set, as SaveAction wrote
        // them; a missing string becomes an empty one.
        return std::make_unique<CZorHyperlinkPresAction>(
            LinkTextOf(sub, TextLinkKey(TextLinkTargetKey::Path)),
            int32_t(ParamGetInt(sub, TextLinkKey(TextLinkTargetKey::SlideIndex))),
            LinkTextOf(sub, TextLinkKey(TextLinkTargetKey::SlideTitle)));
    case kHyperlinkActionFile:
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::TargetSet), sub)) return nullptr;
        return std::make_unique<CZorHyperlinkFileAction>(
            LinkTextOf(sub, TextLinkKey(TextLinkTargetKey::Path)));
    case kHyperlinkActionProgram:
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::ProgramSet), sub)) return nullptr;
        return std::make_unique<CZorHyperlinkProgramAction>(
            LinkTextOf(sub, TextLinkKey(TextLinkProgramKey::Path)));
    case kHyperlinkActionTarget:
        if (!ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::UrlSet), sub)) return nullptr;
        return std::make_unique<CZorHyperlinkTargetAction>(
            LinkTextOf(sub, TextLinkKey(TextLinkUrlKey::Address)));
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
    ParamSetInt(set, TextLinkKey(TextLinkRecordKey::HighlightClick), m_info->highlightClick, PARAM_UINT8);
    ParamSetInt(set, TextLinkKey(TextLinkRecordKey::EndSound), m_info->endSound, PARAM_UINT8);
    const CQelStringW tooltip = m_info->GetTooltip();
    ParamSetString(set, ZorTextLinkRecordKey::Tooltip, tooltip.GetString());
    ParamSetInt(set, TextLinkKey(TextLinkRecordKey::History), m_info->history, PARAM_UINT8);
    // This text, the target frame and the plain text are written only when they hold something; a
    // reader finding no item ends with the same empty text.
    if (const CQelStringW url = m_info->GetInvalidUrl(); url.GetLength() != 0)
        ParamSetString(set, TextLinkKey(TextLinkRecordKey::InvalidUrl), url.GetString());
    if (const CQelStringW frame = m_info->GetTargetFrame(); frame.GetLength() != 0)
        ParamSetString(set, TextLinkKey(TextLinkRecordKey::TargetFrame), frame.GetString());
    if (m_info->text.GetLength() != 0)
        ParamSetString(set, ZorTextLinkRecordKey::PlainText, m_info->text.GetString());
    if (const HyperlinkSound* sound = m_info->GetSound()) {
        CQelParameterSet sub = NewSet(kSoundClass);
        ParamSetString(sub, TextLinkKey(TextLinkSoundKey::Path), sound->path.GetString());
        ParamSetString(sub, TextLinkKey(TextLinkSoundKey::Name), sound->name.GetString());
        ParamSetInt(sub, TextLinkKey(TextLinkSoundKey::BuiltIn), LONG(sound->builtIn), PARAM_UINT8);
        // The cache id is written for a non-zero kind only, the case in which the reader asks for
        // it.
        if (sound->kind != 0)
            ParamSetInt(sub, TextLinkKey(TextLinkSoundKey::CacheId), sound->cacheId, PARAM_UINT32);
        ParamSetInt(sub, TextLinkKey(TextLinkSoundKey::Kind), sound->kind, PARAM_UINT8);
        PutSubSet(set, TextLinkKey(TextLinkRecordKey::SoundSet), sub);
    }
    SaveAction(set, m_info->GetAction());
}

std::unique_ptr<IZorTextLinkRecord> ReadTextHyperlinkRecord(const CQelParameterSet& set)
{
    // The action kind marks the set as a saved hyperlink; Save writes it for every record, with or
    // without an action.
    if (!set.Get() || !set->HasItem(ZorTextLinkRecordKey::ActionKind)) return nullptr;
    auto info = std::make_unique<HyperlinkInfo>();
    info->highlightClick = ParamGetInt(set, TextLinkKey(TextLinkRecordKey::HighlightClick));
    // For this flag and the history flag an absent item keeps the value a new HyperlinkInfo starts
    // with, instead of overwriting it.
    if (set->HasItem(TextLinkKey(TextLinkRecordKey::EndSound)))
        info->endSound = ParamGetInt(set, TextLinkKey(TextLinkRecordKey::EndSound));
    if (set->HasItem(TextLinkKey(TextLinkRecordKey::History)))
        info->history = ParamGetInt(set, TextLinkKey(TextLinkRecordKey::History));
    if (const CQelStringW url = LinkTextOf(set, TextLinkKey(TextLinkRecordKey::InvalidUrl));
        url.GetLength() != 0)
        info->SetInvalidUrl(url);
    if (const CQelStringW frame = LinkTextOf(set, TextLinkKey(TextLinkRecordKey::TargetFrame));
        frame.GetLength() != 0)
        info->SetTargetFrame(frame);
    // The tooltip and the text are read back too: a save keeps what was read.
    const CQelStringW tooltip = LinkTextOf(set, ZorTextLinkRecordKey::Tooltip);
    if (tooltip.GetLength() != 0) info->SetTooltip(tooltip);
    info->text = LinkTextOf(set, ZorTextLinkRecordKey::PlainText);
    info->SetAction(ReadAction(set));
    CQelParameterSet sound;
    if (ParamGetSubSet(set, TextLinkKey(TextLinkRecordKey::SoundSet), sound)) {
        const uint32_t value = uint32_t(ParamGetInt(sound, TextLinkKey(TextLinkSoundKey::BuiltIn)));
        // The kind selects the constructor: a non-zero kind is rebuilt from cache id and name,
        // kind 0 from path and name. The path saved for a non-zero kind is not read.
        if (ParamGetInt(sound, TextLinkKey(TextLinkSoundKey::Kind)) != 0)
            info->SetSound(std::make_unique<HyperlinkSound>(
                int32_t(ParamGetInt(sound, TextLinkKey(TextLinkSoundKey::CacheId))),
                LinkTextOf(sound, TextLinkKey(TextLinkSoundKey::Name)), value));
        else
            info->SetSound(std::make_unique<HyperlinkSound>(
                LinkTextOf(sound, TextLinkKey(TextLinkSoundKey::Path)),
                LinkTextOf(sound, TextLinkKey(TextLinkSoundKey::Name)), value));
    }
    return std::make_unique<CZorTextHyperlinkRecord>(std::move(info));
}

size_t TextLinkKeptActionCount()
{
    // Saving an action equal to a kept one leaves this count unchanged; it never goes down.
    return KeptActions().size();
}

const HyperlinkInfo* HyperlinkOfTextLink(const IZorTextLinkRecord* record)
{
    // The cast gives null for a null record as well as for another class. The returned pointer
    // belongs to the record and lasts no longer than it.
    const auto* link = dynamic_cast<const CZorTextHyperlinkRecord*>(record);
    return link ? &link->GetInfo() : nullptr;
}
