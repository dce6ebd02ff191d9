#include "commands/ruzuhyperlinkset.h"

#include "document/presentation.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/slidepage.h"
#include "foundation/params/qelparameterset.h"

namespace ZorRuzuHyperlinkSet {

CQelStringW Text(const CQelParameterSet& set, DWORD id)
{
    const WCHAR* text = ParamGetString(set, id);
    return text ? CQelStringW(text) : CQelStringW();
}

bool Sub(const CQelParameterSet& set, DWORD id, CQelParameterSet& out)
{
    return set->HasItem(id) && ParamGetSubSet(set, id, out) && out.Get();
}

} // namespace ZorRuzuHyperlinkSet

std::unique_ptr<HyperlinkSound> ReadHyperlinkSound(const CQelParameterSet& set)
{
    using namespace ZorRuzuHyperlinkSet;
    if (!set.Get()) return nullptr;
    const CQelStringW name = Text(set, 0x7001);
    const uint32_t gallery = ParamGetInt(set, 0x7002) ? 1 : 0;
    if (set->HasItem(0x7004) && ParamGetInt(set, 0x7004))
        return std::make_unique<HyperlinkSound>(int32_t(ParamGetInt(set, 0x7003)), name, gallery);
    return std::make_unique<HyperlinkSound>(Text(set, 0x7000), name, gallery);
}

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
    if (set.Get() && ParamGetInt(set, 0x7002)) {
        action->stored = 1;
        action->cacheId = ParamGetInt(set, 0x7001);
    } else if (set.Get()) {
        action->path = Text(set, 0x7000);
    }
    return action;
}

std::unique_ptr<IZorHyperlinkAction> ReadHyperlinkActionFromParameterSet(const CQelParameterSet& set,
                                                                         PresentationModel* presentation)
{
    using namespace ZorRuzuHyperlinkSet;
    if (!set.Get()) return nullptr;
    CQelParameterSet sub;
    switch (ParamGetInt(set, 0x7000)) {
    case kHyperlinkActionRuzuJump:
        if (!Sub(set, 0x7007, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkRuzuJumpAction>(ParamGetInt(sub, 0x7000));
    case kHyperlinkActionSlideJump: {
        if (!Sub(set, 0x7006, sub)) return nullptr;
        const LONG index = ParamGetInt(sub, 0x7000);
        CZorSlidePage* slide = nullptr;
        if (presentation && index >= 0 && size_t(index) < presentation->GetSlides().GetCount())
            slide = presentation->GetSlides().GetAt(UINT(index)).Get();
        return std::make_unique<CZorHyperlinkSlideJumpAction>(slide);
    }
    case kHyperlinkActionCustomRuzu:
        if (!Sub(set, 0x7008, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkCustomRuzuAction>(ParamGetInt(sub, 0x7000), 0);
    case kHyperlinkActionFile:
        if (!Sub(set, 0x7005, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkFileAction>(Text(sub, 0x7000));
    case kHyperlinkActionProgram:
        if (!Sub(set, 0x700A, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkProgramAction>(Text(sub, 0x7000));
    case kHyperlinkActionTarget:
        if (!Sub(set, 0x7009, sub)) return nullptr;
        return std::make_unique<CZorHyperlinkTargetAction>(Text(sub, 0x7001));
    case kHyperlinkActionMedia: {
        if (!Sub(set, 0x700B, sub)) return nullptr;
        const int mediaKind = ParamGetInt(sub, 0x7000);
        CQelParameterSet inner;
        if (mediaKind == kHyperlinkMediaWavAudio) {
            CQelParameterSet soundSet;
            if (!Sub(sub, 0x7001, inner) || !Sub(inner, 0x7002, soundSet)) return nullptr;
            auto wav = std::make_unique<CZorHyperlinkWavAudioFileAction>(ReadHyperlinkSound(soundSet));
            wav->name = Text(inner, 0x7000);
            wav->builtIn = ParamGetInt(inner, 0x7001);
            return wav;
        }
        if (mediaKind < kHyperlinkMediaAudioFile || mediaKind > kHyperlinkMediaFlash) return nullptr;
        if (!Sub(sub, 0x7001, inner)) return nullptr;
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
    if (!set.Get() || !set->HasItem(0x7000)) return nullptr;
    auto link = std::make_unique<HyperlinkInfo>();
    if (set->HasItem(0x7004)) link->highlightClick = ParamGetInt(set, 0x7004);
    if (set->HasItem(0x7003)) link->endSound = ParamGetInt(set, 0x7003);
    if (auto action = ReadHyperlinkActionFromParameterSet(set, presentation))
        link->SetAction(std::move(action));
    CQelParameterSet sound;
    if (Sub(set, 0x700C, sound)) link->SetSound(ReadHyperlinkSound(sound));
    if (!link->GetAction() && !link->GetSound() && !link->highlightClick && !link->endSound) return nullptr;
    return link;
}
