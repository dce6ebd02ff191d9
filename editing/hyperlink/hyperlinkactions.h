// The actions of hyperlinks: what following a link in a show does. Each is an
// immutable value with a kind, an equality test and a clone; links share
// them by reference count (HyperlinkInfo). Following an action is the show
// player's; these classes only hold the values.
//
// Equality compares two actions of one class field by field (texts unit by
// unit); an action of another class is never equal.
#pragma once

#include "document/shapes/hyperlinkinfo.h"
#include "foundation/memory/shareptr.h"
#include "foundation/record/hyperlinksound.h"
#include "foundation/string/qelstring.h"

#include <memory>

enum HyperlinkActionKind : int
{
    kHyperlinkNoAction = 0,
    kHyperlinkRuzuJump = 1,
    kHyperlinkSlideJump = 2,
    kHyperlinkCustomRuzu = 3,
    kHyperlinkPresentation = 4,
    kHyperlinkFile = 5,
    kHyperlinkProgram = 6,
    kHyperlinkTarget = 7,
};

// The media kinds of media file actions.
enum HyperlinkMediaKind : int
{
    kHyperlinkMediaPlain = 0,
    kHyperlinkMediaWav = 2,
    kHyperlinkMediaAudio = 3,
    kHyperlinkMediaLinked = 4,
    kHyperlinkMediaQuickTime = 5,
};

class CZorHyperlinkNoAction final : public IZorHyperlinkAction
{
public:
    int GetKind() const override { return kHyperlinkNoAction; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

// A jump within the show (next, previous, first, last slide, end ...): the
// jump type is the OOXML show-jump value.
class CZorHyperlinkRuzuJumpAction final : public IZorHyperlinkAction
{
public:
    explicit CZorHyperlinkRuzuJumpAction(int jumpType) : m_jumpType(jumpType) {}
    int GetKind() const override { return kHyperlinkRuzuJump; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    int GetJumpType() const { return m_jumpType; }

private:
    int m_jumpType;
};

class CZorHyperlinkSlideJumpAction final : public IZorHyperlinkAction
{
public:
    explicit CZorHyperlinkSlideJumpAction(int slideId) : m_slideId(slideId) {}
    int GetKind() const override { return kHyperlinkSlideJump; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    int GetSlideId() const { return m_slideId; }

private:
    int m_slideId;
};

class CZorHyperlinkCustomRuzuAction final : public IZorHyperlinkAction
{
public:
    CZorHyperlinkCustomRuzuAction(int customRuzuId, int returnAfter)
        : m_customRuzuId(customRuzuId), m_return(returnAfter)
    {}
    int GetKind() const override { return kHyperlinkCustomRuzu; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    int GetCustomRuzuId() const { return m_customRuzuId; }
    int GetReturn() const { return m_return; }

private:
    int m_customRuzuId;
    int m_return;
};

// A slide of another presentation.
class CZorHyperlinkPresAction final : public IZorHyperlinkAction
{
public:
    CZorHyperlinkPresAction(const CQelStringW& path, int slideIndex, const CQelStringW& slideTitle)
        : m_path(path), m_slideIndex(slideIndex), m_title(slideTitle)
    {}
    int GetKind() const override { return kHyperlinkPresentation; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    const CQelStringW& GetPath() const { return m_path; }
    int GetSlideIndex() const { return m_slideIndex; }
    const CQelStringW& GetSlideTitle() const { return m_title; }

private:
    CQelStringW m_path;
    int m_slideIndex;
    CQelStringW m_title;
};

// A URL or a path to open.
class CZorHyperlinkTargetAction : public IZorHyperlinkAction
{
public:
    explicit CZorHyperlinkTargetAction(const CQelStringW& target) : m_target(target) {}
    int GetKind() const override { return kHyperlinkTarget; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    const CQelStringW& GetTarget() const { return m_target; }

private:
    CQelStringW m_target;
};

class CZorHyperlinkFileAction final : public CZorHyperlinkTargetAction
{
public:
    explicit CZorHyperlinkFileAction(const CQelStringW& path) : CZorHyperlinkTargetAction(path) {}
    int GetKind() const override { return kHyperlinkFile; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

class CZorHyperlinkProgramAction final : public CZorHyperlinkTargetAction
{
public:
    explicit CZorHyperlinkProgramAction(const CQelStringW& path) : CZorHyperlinkTargetAction(path) {}
    int GetKind() const override { return kHyperlinkProgram; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

// A media file to play, given by its path (source 0) or by the number of a
// medium of the document (source 1, empty path). Two media actions are
// equal when their paths are.
class CZorHyperlinkMediaFileAction : public IZorHyperlinkMediaAction
{
public:
    explicit CZorHyperlinkMediaFileAction(const CQelStringW& path) : m_path(path) {}
    CZorHyperlinkMediaFileAction(int source, const CQelStringW& path, int mediaNumber)
        : m_source(source), m_path(path), m_mediaNumber(mediaNumber)
    {}
    int GetKind() const override { return kHyperlinkActionMedia; }
    int GetMediaKind() const override { return kHyperlinkMediaPlain; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    int GetSource() const { return m_source; }
    const CQelStringW& GetPath() const { return m_path; }
    int GetMediaNumber() const { return m_mediaNumber; }

private:
    int m_source = 0;
    CQelStringW m_path;
    int m_mediaNumber = 0;
};

// Audio and QuickTime actions clone as plain media file actions.
class CZorHyperlinkAudioFileAction final : public CZorHyperlinkMediaFileAction
{
public:
    explicit CZorHyperlinkAudioFileAction(const CQelStringW& path) : CZorHyperlinkMediaFileAction(path) {}
    int GetMediaKind() const override { return kHyperlinkMediaAudio; }
};

class CZorHyperlinkQuickTimeFileAction final : public CZorHyperlinkMediaFileAction
{
public:
    explicit CZorHyperlinkQuickTimeFileAction(const CQelStringW& path) : CZorHyperlinkMediaFileAction(path) {}
    int GetMediaKind() const override { return kHyperlinkMediaQuickTime; }
};

class CZorHyperlinkVideoFileAction final : public CZorHyperlinkMediaFileAction
{
public:
    CZorHyperlinkVideoFileAction(const CQelStringW& path, int mediaKind)
        : CZorHyperlinkMediaFileAction(path), m_mediaKind(mediaKind)
    {}
    // The number-based form: a medium of the document, no path.
    CZorHyperlinkVideoFileAction(int mediaNumber, int mediaKind)
        : CZorHyperlinkMediaFileAction(1, CQelStringW(), mediaNumber), m_mediaKind(mediaKind)
    {}
    int GetMediaKind() const override { return m_mediaKind; }
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;

private:
    int m_mediaKind;
};

// A WAV sound: the sound record is shared by the clones.
class CZorHyperlinkWavAudioFileAction final : public IZorHyperlinkMediaAction
{
public:
    CZorHyperlinkWavAudioFileAction(Qel::Memory::SharePtr<HyperlinkSound> sound, const CQelStringW& name,
                                    int number)
        : m_sound(std::move(sound)), m_name(name), m_number(number)
    {}
    int GetKind() const override { return kHyperlinkActionMedia; }
    int GetMediaKind() const override { return kHyperlinkMediaWav; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    const Qel::Memory::SharePtr<HyperlinkSound>& GetSound() const { return m_sound; }
    const CQelStringW& GetName() const { return m_name; }
    int GetNumber() const { return m_number; }

private:
    Qel::Memory::SharePtr<HyperlinkSound> m_sound;
    CQelStringW m_name;
    int m_number;
};
