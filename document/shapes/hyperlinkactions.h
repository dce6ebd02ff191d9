// The actions of hyperlinks: what following a link does in a slide show.
// A small closed family of value objects behind IZorHyperlinkAction, made by
// the hyperlink import, the hyperlink editors and the show's converters, and
// read by the show player, which acts on the kind. Actions do not change
// once made: a link gets another action by replacement. An action of
// another class is never equal; texts compare unit by unit.
//
// | kind | class                            | what it holds                        |
// |------|----------------------------------|--------------------------------------|
// | 0    | CZorHyperlinkNoAction            | nothing                              |
// | 1    | CZorHyperlinkRuzuJumpAction      | the jump (next, previous, first ...) |
// | 2    | CZorHyperlinkSlideJumpAction     | the target slide (not owned)         |
// | 3    | CZorHyperlinkCustomRuzuAction    | custom show id, return flag          |
// | 4    | CZorHyperlinkPresAction          | other presentation, slide, title     |
// | 5    | CZorHyperlinkFileAction          | a file to open                       |
// | 6    | CZorHyperlinkProgramAction       | a program to run                     |
// | 7    | CZorHyperlinkTargetAction        | a URL, mail address or path          |
// | 10   | media actions (media kinds below)| a sound or movie to play             |
//
// Opening a file or running a program is the show player's business, which
// asks the user first; the actions only hold the target as the file gave it.
#pragma once

#include "document/shapes/hyperlinkinfo.h"
#include "foundation/memory/shareptr.h"
#include "foundation/record/hyperlinksound.h"
#include "foundation/string/qelstring.h"

#include <cstdint>
#include <memory>

class CZorSlidePage;

enum HyperlinkActionKind : int
{
    kHyperlinkActionNone = 0,
    kHyperlinkActionRuzuJump = 1,
    kHyperlinkActionSlideJump = 2,
    kHyperlinkActionCustomRuzu = 3,
    kHyperlinkActionPresentation = 4,
    kHyperlinkActionFile = 5,
    kHyperlinkActionProgram = 6,
    kHyperlinkActionTarget = 7,
    // kHyperlinkActionMedia (10) is declared with the interface.
};

// The media kinds of media actions.
enum HyperlinkMediaKind : int
{
    kHyperlinkMediaFile = 0,
    kHyperlinkMediaWavAudio = 2,
    kHyperlinkMediaAudioFile = 3,
    kHyperlinkMediaMovie = 4,
    kHyperlinkMediaQuickTime = 5,
    kHyperlinkMediaFlash = 6,
};

// Both absent, the same record, or equal in all five fields.
bool IsEqualSound(const HyperlinkSound* a, const HyperlinkSound* b);

class CZorHyperlinkNoAction final : public IZorHyperlinkAction
{
public:
    int GetKind() const override { return kHyperlinkActionNone; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

// The jumps of a ruzu jump, numbered as the file's action text names them
// (ppaction://hlinkshowjump?jump=nextslide ...): the one numbering that the
// reader, the writer, the inserted action buttons and the show use.
enum ZorRuzuJump : int32_t
{
    kRuzuJumpNextSlide = 0,
    kRuzuJumpPreviousSlide = 1,
    kRuzuJumpFirstSlide = 2,
    kRuzuJumpLastSlide = 3,
    kRuzuJumpLastSlideViewed = 4,
    kRuzuJumpEndShow = 5,
};

class CZorHyperlinkRuzuJumpAction final : public IZorHyperlinkAction
{
public:
    // The jump type is a ZorRuzuJump.
    explicit CZorHyperlinkRuzuJumpAction(int32_t jumpType) : jumpType(jumpType) {}
    int GetKind() const override { return kHyperlinkActionRuzuJump; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    int32_t jumpType;
};

class CZorHyperlinkSlideJumpAction final : public IZorHyperlinkAction
{
public:
    explicit CZorHyperlinkSlideJumpAction(CZorSlidePage* slide = nullptr) : slide(slide) {}
    int GetKind() const override { return kHyperlinkActionSlideJump; }
    // The same slide object.
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    CZorSlidePage* slide; // not owned
};

class CZorHyperlinkCustomRuzuAction final : public IZorHyperlinkAction
{
public:
    CZorHyperlinkCustomRuzuAction(int32_t customRuzuId = 0, int32_t returnFlag = 0)
        : customRuzuId(customRuzuId), returnFlag(returnFlag)
    {}
    int GetKind() const override { return kHyperlinkActionCustomRuzu; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    // The id the link gives the custom show (see CustomRuzu::id).
    int32_t customRuzuId;
    // Whether the show returns to the linking slide when it ends.
    int32_t returnFlag;
};

class CZorHyperlinkPresAction final : public IZorHyperlinkAction
{
public:
    CZorHyperlinkPresAction(const CQelStringW& path, int32_t slideIndex, const CQelStringW& slideTitle)
        : path(path), slideIndex(slideIndex), slideTitle(slideTitle)
    {}
    int GetKind() const override { return kHyperlinkActionPresentation; }
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;
    void SetSlideTitle(const CQelStringW& title) { slideTitle = title; }

    CQelStringW path;
    int32_t slideIndex;
    CQelStringW slideTitle;
};

// A URL, a mail address or a path, as the link gives it.
class CZorHyperlinkTargetAction : public IZorHyperlinkAction
{
public:
    explicit CZorHyperlinkTargetAction(const CQelStringW& target) : target(target) {}
    int GetKind() const override { return kHyperlinkActionTarget; }
    // Of the same class, with the same text.
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    CQelStringW target;
};

class CZorHyperlinkFileAction final : public CZorHyperlinkTargetAction
{
public:
    explicit CZorHyperlinkFileAction(const CQelStringW& path) : CZorHyperlinkTargetAction(path) {}
    int GetKind() const override { return kHyperlinkActionFile; }
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

class CZorHyperlinkProgramAction final : public CZorHyperlinkTargetAction
{
public:
    explicit CZorHyperlinkProgramAction(const CQelStringW& path) : CZorHyperlinkTargetAction(path) {}
    int GetKind() const override { return kHyperlinkActionProgram; }
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

// A media file: linked by its path (stored flag 0) or held in the binary
// cache (stored flag 1, empty path).
class CZorHyperlinkMediaFileAction : public IZorHyperlinkMediaAction
{
public:
    explicit CZorHyperlinkMediaFileAction(const CQelStringW& path) : path(path) {}
    int GetKind() const override { return kHyperlinkActionMedia; }
    int GetMediaKind() const override { return kHyperlinkMediaFile; }
    // Of the same class, with the same path.
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    int32_t stored = 0;
    CQelStringW path;
    int32_t cacheId = 0;

protected:
    CZorHyperlinkMediaFileAction(int32_t storedFlag, const CQelStringW& filePath, int32_t cache)
        : stored(storedFlag), path(filePath), cacheId(cache)
    {}
};

class CZorHyperlinkAudioFileAction final : public CZorHyperlinkMediaFileAction
{
public:
    explicit CZorHyperlinkAudioFileAction(const CQelStringW& path) : CZorHyperlinkMediaFileAction(path) {}
    int GetMediaKind() const override { return kHyperlinkMediaAudioFile; }
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

class CZorHyperlinkVideoFileAction final : public CZorHyperlinkMediaFileAction
{
public:
    // A movie (4) or Flash movie (6) file.
    CZorHyperlinkVideoFileAction(const CQelStringW& path, int32_t mediaKind)
        : CZorHyperlinkMediaFileAction(path), mediaKind(mediaKind)
    {}
    // One held in the binary cache.
    CZorHyperlinkVideoFileAction(int32_t cacheId, int32_t mediaKind)
        : CZorHyperlinkMediaFileAction(1, CQelStringW(), cacheId), mediaKind(mediaKind)
    {}
    int GetMediaKind() const override { return mediaKind; }
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    int32_t mediaKind;
};

class CZorHyperlinkQuickTimeFileAction final : public CZorHyperlinkMediaFileAction
{
public:
    explicit CZorHyperlinkQuickTimeFileAction(const CQelStringW& path) : CZorHyperlinkMediaFileAction(path) {}
    int GetMediaKind() const override { return kHyperlinkMediaQuickTime; }
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;
};

// A WAV sound: the sound record (shared with the copies of the action),
// its name and the built-in flag its maker sets.
class CZorHyperlinkWavAudioFileAction final : public IZorHyperlinkMediaAction
{
public:
    // Adopts the sound; an empty name and a built-in flag of 0.
    explicit CZorHyperlinkWavAudioFileAction(std::unique_ptr<HyperlinkSound> sound);
    int GetKind() const override { return kHyperlinkActionMedia; }
    int GetMediaKind() const override { return kHyperlinkMediaWavAudio; }
    // Equal sounds, the same name and the same built-in flag.
    bool IsEqual(const IZorHyperlinkAction& other) const override;
    // Shares the sound.
    [[nodiscard]] std::unique_ptr<IZorHyperlinkAction> Clone() const override;

    Qel::Memory::SharePtr<HyperlinkSound> sound;
    CQelStringW name;
    int32_t builtIn = 0;
};
