/*
 * Compares and copies hyperlink actions through their common interface. Each comparison first
 * requires the same dynamic class, by way of SameClass, and only then looks at the values. Clone
 * copies the object as its own class, so the copy reports the same kind; slides and sound records
 * that an action points to are not duplicated.
 */
#include "document/shapes/hyperlinkactions.h"

#include <typeinfo>

namespace {

// Returns other as a T, or null when the classes differ. typeid sees the dynamic class, so T may
// be a base of it: when a file action runs the comparison inherited from
// CZorHyperlinkTargetAction, a plain target action with the same text is still unequal. The cast
// holds only if self is a T, which callers ensure by passing *this.
template <class T>
const T* SameClass(const IZorHyperlinkAction& self, const IZorHyperlinkAction& other)
{
    return typeid(self) == typeid(other) ? static_cast<const T*>(&other) : nullptr;
}

} // namespace

bool IsEqualSound(const HyperlinkSound* a, const HyperlinkSound* b)
{
    return a == b || (a && b && a->IsEqual(*b));
}

bool CZorHyperlinkNoAction::IsEqual(const IZorHyperlinkAction& other) const
{
    return SameClass<CZorHyperlinkNoAction>(*this, other) != nullptr;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkNoAction::Clone() const
{
    return std::make_unique<CZorHyperlinkNoAction>();
}

bool CZorHyperlinkRuzuJumpAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkRuzuJumpAction>(*this, other);
    // The null test comes first because SameClass gives null for an action of another class.
    return o && o->jumpType == jumpType;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkRuzuJumpAction::Clone() const
{
    return std::make_unique<CZorHyperlinkRuzuJumpAction>(*this);
}

bool CZorHyperlinkSlideJumpAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkSlideJumpAction>(*this, other);
    // Compares addresses, so two slides with the same content differ, while two actions without a
    // slide are equal.
    return o && o->slide == slide;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkSlideJumpAction::Clone() const
{
    return std::make_unique<CZorHyperlinkSlideJumpAction>(*this);
}

bool CZorHyperlinkCustomRuzuAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkCustomRuzuAction>(*this, other);
    // The flag is compared as a number, not as a truth value: 1 and 2 are unequal.
    return o && o->customRuzuId == customRuzuId && o->returnFlag == returnFlag;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkCustomRuzuAction::Clone() const
{
    return std::make_unique<CZorHyperlinkCustomRuzuAction>(*this);
}

bool CZorHyperlinkPresAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkPresAction>(*this, other);
    // The title counts too, so SetSlideTitle on one of two equal actions can make them unequal.
    return o && o->path == path && o->slideIndex == slideIndex && o->slideTitle == slideTitle;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkPresAction::Clone() const
{
    return std::make_unique<CZorHyperlinkPresAction>(*this);
}

bool CZorHyperlinkTargetAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkTargetAction>(*this, other);
    return o && o->target == target;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkTargetAction::Clone() const
{
    return std::make_unique<CZorHyperlinkTargetAction>(*this);
}

// Needed although the class adds no data: the inherited Clone would make a plain target action,
// turning kind 5 into 7.
std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkFileAction>(*this);
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkProgramAction::Clone() const
{
    return std::make_unique<CZorHyperlinkProgramAction>(*this);
}

bool CZorHyperlinkMediaFileAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkMediaFileAction>(*this, other);
    return o && o->path == path;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkMediaFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkMediaFileAction>(*this);
}

// Each class derived from the media file action has its own Clone for the same reason; without it
// the copy would report the plain media kind.
std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkAudioFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkAudioFileAction>(*this);
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkVideoFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkVideoFileAction>(*this);
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkQuickTimeFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkQuickTimeFileAction>(*this);
}

CZorHyperlinkWavAudioFileAction::CZorHyperlinkWavAudioFileAction(std::unique_ptr<HyperlinkSound> record)
    : sound(Qel::Memory::SharePtr<HyperlinkSound>::Adopt(std::move(record)))
{}

bool CZorHyperlinkWavAudioFileAction::IsEqual(const IZorHyperlinkAction& other) const
{
    const auto* o = SameClass<CZorHyperlinkWavAudioFileAction>(*this, other);
    // A clone holds the same record as its source, so IsEqualSound settles that case by address
    // without comparing fields.
    return o && IsEqualSound(sound.Get(), o->sound.Get()) && o->name == name && o->builtIn == builtIn;
}

std::unique_ptr<IZorHyperlinkAction> CZorHyperlinkWavAudioFileAction::Clone() const
{
    return std::make_unique<CZorHyperlinkWavAudioFileAction>(*this);
}
