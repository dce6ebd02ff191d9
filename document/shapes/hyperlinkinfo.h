// HyperlinkInfo: the program's form of a hyperlink (a shape's click link and
// a text run's link): the history, highlight-click and end-sound flags, a
// plain text, three interned texts (invalid URL, tooltip, target frame), the
// sound played when the link is followed and the shared action that says
// what the link does.
//
// IZorHyperlinkAction is what a link does (jump to a slide, a show, a file, a
// program, play media ...); the actions are in hyperlinkactions.h.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/record/hyperlinksound.h"
#include "foundation/string/qelstring.h"
#include "shape/core/keptmarkup.h"

#include <memory>

class IZorHyperlinkAction
{
public:
    virtual ~IZorHyperlinkAction() = default;
    // 10 for a media file action.
    virtual int GetKind() const = 0;
    virtual bool IsEqual(const IZorHyperlinkAction& other) const = 0;
    // A new action of the same class with the same values.
    [[nodiscard]] virtual std::unique_ptr<IZorHyperlinkAction> Clone() const = 0;
};

// The media action (kind 10): plain media 0, WAV audio 2, audio file 3,
// QuickTime 5, a video file its own kind.
class IZorHyperlinkMediaAction : public IZorHyperlinkAction
{
public:
    virtual int GetMediaKind() const = 0;
};

constexpr int kHyperlinkActionMedia = 10;

class HyperlinkInfo
{
public:
    HyperlinkInfo();
    // Flags and text copied; the interned texts, the sound and the action shared.
    HyperlinkInfo(const HyperlinkInfo& other);
    HyperlinkInfo& operator=(const HyperlinkInfo&) = delete;
    ~HyperlinkInfo();

    [[nodiscard]] std::unique_ptr<HyperlinkInfo> Clone() const
    {
        return std::make_unique<HyperlinkInfo>(*this);
    }

    // Copies of the texts; empty when none.
    CQelStringW GetInvalidUrl() const;
    CQelStringW GetTooltip() const;
    CQelStringW GetTargetFrame() const;
    // Interns the text.
    void SetInvalidUrl(const CQelStringW& text);
    void SetTooltip(const CQelStringW& text);
    void SetTargetFrame(const CQelStringW& text);
    // The action is kept unless it is the one already held; what was kept
    // of an unresolved action goes.
    void SetAction(std::unique_ptr<IZorHyperlinkAction> action);
    IZorHyperlinkAction* GetAction() const { return m_action.Get(); }
    // The sound is kept unless it is the one already held (null: none);
    // what was kept of an unresolved sound goes.
    void SetSound(std::unique_ptr<HyperlinkSound> sound);
    HyperlinkSound* GetSound() const { return m_sound.Get(); }

    // What a file gave for the link's action or sound and no action or
    // sound could be made of (a jump to a slide that is not there, a sound
    // missing from its package): the link does nothing there, and the
    // format that read it writes it back as it was (null: nothing kept).
    void SetUnresolvedAction(Qel::Shape::KeptMarkupPtr kept) { m_unresolvedAction = std::move(kept); }
    const Qel::Shape::KeptMarkupPtr& GetUnresolvedAction() const { return m_unresolvedAction; }
    void SetUnresolvedSound(Qel::Shape::KeptMarkupPtr kept) { m_unresolvedSound = std::move(kept); }
    const Qel::Shape::KeptMarkupPtr& GetUnresolvedSound() const { return m_unresolvedSound; }

    // Flags, text, interned texts (both none, the same or equal), sounds
    // (both none, the same or equal records), actions (both none, the
    // same or equal by the action's comparison) and what was kept of
    // unresolved ones and what was kept beside (the same markup) equal.
    bool operator==(const HyperlinkInfo& other) const;

    int32_t history = 1;
    int32_t highlightClick = 0;
    int32_t endSound = 0;
    CQelStringW text;
    // What the file gave the link beside these (its extensions), written
    // back as read.
    Qel::Shape::KeptMarkupPtr kept;

private:
    Qel::Memory::UniquePtr<CQelStringW> m_invalidUrl;
    Qel::Memory::UniquePtr<CQelStringW> m_tooltip;
    Qel::Memory::UniquePtr<CQelStringW> m_targetFrame;
    Qel::Memory::SharePtr<HyperlinkSound> m_sound;
    Qel::Memory::SharePtr<IZorHyperlinkAction> m_action;
    Qel::Shape::KeptMarkupPtr m_unresolvedAction;
    Qel::Shape::KeptMarkupPtr m_unresolvedSound;
};
