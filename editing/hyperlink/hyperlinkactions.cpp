/*
 * Compares hyperlink actions and makes new ones from their stored values. Apart from the no-action
 * test, which looks at the kind alone, equality first narrows the other action to a class through
 * As and then compares fields, so a failed cast means unequal. Clones are built through the
 * constructors and handed to the caller as sole owner. File and program actions reuse the target
 * action's equality but need clones of their own to keep their kind.
 */
#include "editing/hyperlink/hyperlinkactions.h"

namespace {

// The other action as this action's class; null when it is of another one.
template <class T>
const T* As(const IZorHyperlinkAction& other)
{
    // The cast also succeeds for classes derived from T, so a caller whose class has subclasses
    // must tell them apart itself if the difference matters.
    return dynamic_cast<const T*>(&other);
}

} // namespace

bool CZorHyperlinkNoAction::IsEqual(const IZorHyperlinkAction& other) const
{
    return other.GetKind() == kHyperlinkNoAction;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkNoAction::Clone() const
{
    return std::make_unique<CZorHyperlinkNoAction>();
}

bool CZorHyperlinkRuzuJumpAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* jump = As<CZorHyperlinkRuzuJumpAction>(other);
    return jump && jump->m_jumpType == m_jumpType;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkRuzuJumpAction::Clone() const
{
    return std::make_unique<CZorHyperlinkRuzuJumpAction>(m_jumpType);
}

bool CZorHyperlinkSlideJumpAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* jump = As<CZorHyperlinkSlideJumpAction>(other);
    return jump && jump->m_slideId == m_slideId;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkSlideJumpAction::Clone() const
{
    return std::make_unique<CZorHyperlinkSlideJumpAction>(m_slideId);
}

bool CZorHyperlinkCustomRuzuAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* custom = As<CZorHyperlinkCustomRuzuAction>(other);
    return custom && custom->m_customRuzuId == m_customRuzuId && custom->m_return == m_return;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkCustomRuzuAction::Clone() const
{
    return std::make_unique<CZorHyperlinkCustomRuzuAction>(m_customRuzuId, m_return);
}

bool CZorHyperlinkPresAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* pres = As<CZorHyperlinkPresAction>(other);
    return pres && pres->m_path == m_path && pres->m_slideIndex == m_slideIndex && pres->m_title == m_title;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkPresAction::Clone() const
{
    return std::make_unique<CZorHyperlinkPresAction>(m_path, m_slideIndex, m_title);
}

bool CZorHyperlinkTargetAction::IsEqual(const IZorHyperlinkAction& other) const
{
    // File and program actions are target actions of another kind.
    const auto* target = As<CZorHyperlinkTargetAction>(other);
    // GetKind is virtual on both sides: a file action (5) and a plain target (7) with the same
    // text differ, whichever of the two is asked.
    return target && target->GetKind() == GetKind() && target->m_target == m_target;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkTargetAction::Clone() const
{
    return std::make_unique<CZorHyperlinkTargetAction>(m_target);
}

bool CZorHyperlinkFileAction::IsEqual(const IZorHyperlinkAction& other) const
{
    return CZorHyperlinkTargetAction::IsEqual(other);
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkFileAction::Clone() const
{
    // The inherited Clone would return a plain target action of kind 7, which would no longer
    // equal this one of kind 5.
    return std::make_unique<CZorHyperlinkFileAction>(GetTarget());
}

bool CZorHyperlinkProgramAction::IsEqual(const IZorHyperlinkAction& other) const
{
    return CZorHyperlinkTargetAction::IsEqual(other);
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkProgramAction::Clone() const
{
    return std::make_unique<CZorHyperlinkProgramAction>(GetTarget());
}

bool CZorHyperlinkMediaFileAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* media = As<CZorHyperlinkMediaFileAction>(other);
    return media && media->m_path == m_path;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkMediaFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkMediaFileAction>(m_source, m_path, m_mediaNumber);
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkVideoFileAction::Clone() const
{
    // A medium given by number has an empty path, so it must go through the number constructor;
    // the path constructor would reset the source to 0 and lose the number.
    if (GetSource() == 1)
        return std::make_unique<CZorHyperlinkVideoFileAction>(GetMediaNumber(), m_mediaKind);
    return std::make_unique<CZorHyperlinkVideoFileAction>(GetPath(), m_mediaKind);
}

bool CZorHyperlinkWavAudioFileAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* wav = As<CZorHyperlinkWavAudioFileAction>(other);
    if (!wav || !(wav->m_name == m_name) || wav->m_number != m_number) return false;
    const HyperlinkSound* a = m_sound.Get();
    const HyperlinkSound* b = wav->m_sound.Get();
    // One shared record, or none on either side, counts as equal without looking inside; a record
    // against null is unequal. Only two separate records are compared through
    // HyperlinkSound::IsEqual.
    return a == b || (a && b && a->IsEqual(*b));
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkWavAudioFileAction::Clone() const
{
    // The clone holds the same record, so comparing it with its original ends at the pointer test.
    return std::make_unique<CZorHyperlinkWavAudioFileAction>(m_sound, m_name, m_number);
}
