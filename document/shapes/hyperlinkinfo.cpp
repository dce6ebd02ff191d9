/*
 * Holds a hyperlink's values and compares them. Copies share the interned texts, the sound and the
 * action, and the setters replace what a field holds instead of editing it, so setting a value on
 * one copy leaves the others alone. Setting an action or sound also drops the unresolved markup
 * kept for it.
 */
#include "document/shapes/hyperlinkinfo.h"

#include "document/model/shareutil.h"

using Qel::Memory::UniquePtr;

namespace {

CQelStringW TextOf(const UniquePtr<CQelStringW>& text)
{
    return text.Get() ? *text : CQelStringW();
}

void Intern(UniquePtr<CQelStringW>& field, const CQelStringW& text)
{
    UniquePtr<CQelStringW> interned = UniquePtr<CQelStringW>::Adopt(std::make_unique<CQelStringW>(text));
    field = interned;
}

// A field without a string differs from one holding an empty string, although TextOf returns empty
// text for both.
bool TextsEqual(const UniquePtr<CQelStringW>& a, const UniquePtr<CQelStringW>& b)
{
    const CQelStringW* x = a.Get();
    const CQelStringW* y = b.Get();
    return x == y || (x && y && *x == *y);
}

} // namespace

HyperlinkInfo::HyperlinkInfo() = default;

// Written out by hand, so a new field must be added here and in operator==; one left out here
// would take its default in every copy.
HyperlinkInfo::HyperlinkInfo(const HyperlinkInfo& other)
    : history(other.history), highlightClick(other.highlightClick), endSound(other.endSound),
      text(other.text), kept(other.kept), m_invalidUrl(other.m_invalidUrl), m_tooltip(other.m_tooltip),
      m_targetFrame(other.m_targetFrame), m_sound(other.m_sound), m_action(other.m_action),
      m_unresolvedAction(other.m_unresolvedAction), m_unresolvedSound(other.m_unresolvedSound)
{}

HyperlinkInfo::~HyperlinkInfo() = default;

CQelStringW HyperlinkInfo::GetInvalidUrl() const
{
    return TextOf(m_invalidUrl);
}

CQelStringW HyperlinkInfo::GetTooltip() const
{
    return TextOf(m_tooltip);
}

CQelStringW HyperlinkInfo::GetTargetFrame() const
{
    return TextOf(m_targetFrame);
}

void HyperlinkInfo::SetInvalidUrl(const CQelStringW& value)
{
    Intern(m_invalidUrl, value);
}

void HyperlinkInfo::SetTooltip(const CQelStringW& value)
{
    Intern(m_tooltip, value);
}

void HyperlinkInfo::SetTargetFrame(const CQelStringW& value)
{
    Intern(m_targetFrame, value);
}

void HyperlinkInfo::SetAction(std::unique_ptr<IZorHyperlinkAction> action)
{
    AdoptUnlessHeld(m_action, std::move(action));
    // Cleared even when the action passed is null, so a caller that wants to keep unresolved
    // markup must call SetUnresolvedAction after this, not before.
    m_unresolvedAction.reset();
}

void HyperlinkInfo::SetSound(std::unique_ptr<HyperlinkSound> sound)
{
    AdoptUnlessHeld(m_sound, std::move(sound));
    m_unresolvedSound.reset();
}

bool HyperlinkInfo::operator==(const HyperlinkInfo& other) const
{
    if (history != other.history || highlightClick != other.highlightClick || endSound != other.endSound ||
        !(text == other.text))
        return false;
    if (!TextsEqual(m_invalidUrl, other.m_invalidUrl) || !TextsEqual(m_tooltip, other.m_tooltip) ||
        !TextsEqual(m_targetFrame, other.m_targetFrame))
        return false;
    const HyperlinkSound* x = m_sound.Get();
    const HyperlinkSound* y = other.m_sound.Get();
    if (x != y && !(x && y && x->IsEqual(*y))) return false;
    if (m_unresolvedAction != other.m_unresolvedAction || m_unresolvedSound != other.m_unresolvedSound ||
        kept != other.kept)
        return false;
    const IZorHyperlinkAction* a = m_action.Get();
    const IZorHyperlinkAction* b = other.m_action.Get();
    // No action and a CZorHyperlinkNoAction are unequal here, since only one side is null.
    return a == b || (a && b && a->IsEqual(*b));
}
