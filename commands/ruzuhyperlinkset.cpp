/*
 * Builds a HyperlinkInfo from a parameter set that nests further sets for the action, its media
 * and the sound. ReadHyperlinkFromParameterSet is the outer step: it copies the two flags, has the
 * action reader pick a sub-set by action kind, then reads the sound. Media actions go one level
 * deeper, and the WAV kind shares the sound reader with the link itself. An action whose sub-set
 * is missing comes back as null, which does not by itself discard the link.
 */
#include "commands/ruzuhyperlinkset.h"

#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "foundation/params/qelparameterset.h"

namespace ZorRuzuHyperlinkSet {

// A null string from the set becomes an empty one, so callers can pass the result straight to a
// constructor.
CQelStringW Text(const CQelParameterSet& set, DWORD id)
{
    const WCHAR* text = ParamGetString(set, id);
    return text ? CQelStringW(text) : CQelStringW();
}

// True only when the item exists, reads as a sub-set and is not null. Callers use out without a
// further check after true, and must not rely on it after false.
bool Sub(const CQelParameterSet& set, DWORD id, CQelParameterSet& out)
{
    return set->HasItem(id) && ParamGetSubSet(set, id, out) && out.Get();
}

} // namespace ZorRuzuHyperlinkSet

std::unique_ptr<HyperlinkSound> ReadHyperlinkSound(const CQelParameterSet& set)
{
    using namespace ZorRuzuHyperlinkSet;
    if (!set.Get()) return nullptr;
    namespace Key = ZorHyperlinkSoundKey;
    const CQelStringW name = Text(set, Key::Name);
    const uint32_t gallery = ParamGetInt(set, Key::Gallery) ? 1 : 0;
    // The two constructors differ in their first argument: a non-zero Stored flag selects the
    // cache id, and anything else falls back to the path.
    if (set->HasItem(Key::Stored) && ParamGetInt(set, Key::Stored))
        return std::make_unique<HyperlinkSound>(int32_t(ParamGetInt(set, Key::CacheId)), name, gallery);
    return std::make_unique<HyperlinkSound>(Text(set, Key::Path), name, gallery);
}

// Null is returned only for a kind without a case here. A null set still yields an action, with
// the empty path it was constructed with.
std::unique_ptr<IZorHyperlinkAction> ReadMediaFileAction(const CQelParameterSet& set, int mediaKind)
{
    using namespace ZorRuzuHyperlinkSet;
    std::unique_ptr<CZorHyperlinkMediaFileAction> action;
    switch (mediaKind) {
    case kHyperlinkMediaAudioFile:
        action = std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW());
        break;
    case kHyperlinkMediaMovie:
    case kHyperlinkMediaFlash:
        action = std::make_unique<CZorHyperlinkVideoFileAction>(CQelStringW(), mediaKind);
        break;
    case kHyperlinkMediaQuickTime:
        action = std::make_unique<CZorHyperlinkQuickTimeFileAction>(CQelStringW());
        break;
    default:
        return nullptr;
    }
    // A stored file is known by its cache id and its path is left empty; otherwise only the path
    // is filled in.
    if (set.Get() && ParamGetInt(set, ZorHyperlinkMediaFileKey::Stored)) {
        action->stored = 1;
        action->cacheId = ParamGetInt(set, ZorHyperlinkMediaFileKey::CacheId);
    } else if (set.Get()) {
        action->path = Text(set, ZorHyperlinkMediaFileKey::Path);
    }
    return action;
}

std::unique_ptr<IZorHyperlinkAction> ReadHyperlinkActionFromParameterSet(const CQelParameterSet& set,
                                                                         PresentationModel* presentation)
{
    using namespace ZorRuzuHyperlinkSet;
    if (!set.Get()) return nullptr;
    namespace Key = ZorHyperlinkSetKey;
    using ZorHyperlinkActionKey::Value;
    CQelParameterSet sub;
    switch (ParamGetInt(set, Key::ActionKind)) {
    case kHyperlinkActionRuzuJump:
        if (!Sub(set, Key::JumpSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkRuzuJumpAction>(ParamGetInt(sub, Value));
    case kHyperlinkActionSlideJump: {
        if (!Sub(set, Key::SlideSet, sub)) return nullptr;
        const LONG index = ParamGetInt(sub, Value);
        CZorSlidePage* slide = nullptr;
        // The index counts from 0: with 5 slides, 4 finds the last one, while 5 or -1 leaves slide
        // null. The jump action is returned even then, so code that uses it has to expect a null
        // slide.
        if (presentation && index >= 0 && size_t(index) < presentation->GetSlides().GetCount())
            slide = presentation->GetSlides().GetAt(UINT(index)).Get();
        return std::make_unique<CZorHyperlinkSlideJumpAction>(slide);
    }
    case kHyperlinkActionCustomRuzu:
        if (!Sub(set, Key::CustomRuzuSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkCustomRuzuAction>(ParamGetInt(sub, Value), 0);
    case kHyperlinkActionFile:
        if (!Sub(set, Key::FileSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkFileAction>(Text(sub, Value));
    case kHyperlinkActionProgram:
        if (!Sub(set, Key::ProgramSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkProgramAction>(Text(sub, Value));
    case kHyperlinkActionTarget:
        if (!Sub(set, Key::TargetSet, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkTargetAction>(Text(sub, ZorHyperlinkActionKey::Target));
    case kHyperlinkActionMedia: {
        if (!Sub(set, Key::MediaSet, sub)) return nullptr;
        const int mediaKind = ParamGetInt(sub, Value);
        CQelParameterSet inner;
        if (mediaKind == kHyperlinkMediaWavAudio) {
            CQelParameterSet soundSet;
            // The sound lies two levels below the media set: first the inner set, then its sound
            // set. If either is missing, there is no action. The name and the built-in flag come
            // from the inner set, not from the sound set.
            if (!Sub(sub, ZorHyperlinkActionKey::MediaInner, inner) ||
                !Sub(inner, ZorHyperlinkWavKey::SoundSet, soundSet))
                return nullptr;
            auto wav = std::make_unique<CZorHyperlinkWavAudioFileAction>(ReadHyperlinkSound(soundSet));
            wav->name = Text(inner, ZorHyperlinkWavKey::Name);
            wav->builtIn = ParamGetInt(inner, ZorHyperlinkWavKey::BuiltIn);
            return wav;
        }
        // Kinds outside this range end here, before the inner set is looked up.
        // ReadMediaFileAction then chooses the class for the rest.
        if (mediaKind < kHyperlinkMediaAudioFile || mediaKind > kHyperlinkMediaFlash) return nullptr;
        if (!Sub(sub, ZorHyperlinkActionKey::MediaInner, inner)) return nullptr;
        return ReadMediaFileAction(inner, mediaKind);
    }
    default:
        // Another presentation, and kinds the show does not run.
        return nullptr;
    }
}

std::unique_ptr<HyperlinkInfo> ReadHyperlinkFromParameterSet(const CQelParameterSet& set,
                                                             PresentationModel* presentation)
{
    using namespace ZorRuzuHyperlinkSet;
    namespace Key = ZorHyperlinkSetKey;
    // The action kind must be present even for a link that only carries a sound or a flag; its
    // value may be one that gives no action.
    if (!set.Get() || !set->HasItem(Key::ActionKind)) return nullptr;
    auto link = std::make_unique<HyperlinkInfo>();
    if (set->HasItem(Key::HighlightClick)) link->highlightClick = ParamGetInt(set, Key::HighlightClick);
    if (set->HasItem(Key::EndSound)) link->endSound = ParamGetInt(set, Key::EndSound);
    // A null action is skipped and does not end the read, so the sound and flags below still
    // count.
    if (auto action = ReadHyperlinkActionFromParameterSet(set, presentation))
        link->SetAction(std::move(action));
    CQelParameterSet sound;
    if (Sub(set, Key::SoundSet, sound)) link->SetSound(ReadHyperlinkSound(sound));
    // A link with nothing to do is dropped. For example, an unsupported action kind with no sound
    // and both flags 0 gives null, but the same set with highlightClick 1 gives a link without an
    // action.
    if (!link->GetAction() && !link->GetSound() && !link->highlightClick && !link->endSound) return nullptr;
    return link;
}
