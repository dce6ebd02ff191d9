// The hyperlink of a text run (the click or mouse-over link of its run
// properties) as the text model holds it: the slide shapes' own hyperlink
// record behind the text model's link record interface.
#pragma once

#include "document/shapes/hyperlinkinfo.h"
#include "text/model/texthyperlink.h"

#include <concepts>
#include <memory>

// The keys of the saved record beside the text model's own three
// (ZorTextLinkRecordKey), and of each nested set; the same number names a
// different item in each set, so each set has its own enum class and
// TextLinkKey() gives the stored item id.
enum class TextLinkRecordKey : DWORD
{
    EndSound = 0x7003,
    HighlightClick = 0x7004,
    TargetSet = 0x7005,     // presentation and file actions
    SlideJumpSet = 0x7006,  // slide jump action
    RuzuJumpSet = 0x7007,   // show jump action
    CustomRuzuSet = 0x7008, // custom show action
    UrlSet = 0x7009,        // address action
    ProgramSet = 0x700A,    // program action
    SoundSet = 0x700C,
    // Beside the record's own layout, what a read record holds too, so that
    // a record saved and read back (an undo step, the clipboard) loses
    // nothing: the kept action of a kind the layout has no set for, the
    // history flag and the invalid-URL and target-frame texts.
    KeptAction = 0x700B,
    History = 0x700D,
    InvalidUrl = 0x700E,
    TargetFrame = 0x700F,
};
// The show jump set (class 0x3084).
enum class TextLinkRuzuJumpKey : DWORD
{
    JumpType = 0x7000,
};
// The slide jump set (class 0x3083): the process's number of the slide.
enum class TextLinkSlideJumpKey : DWORD
{
    Slide = 0x7000,
};
// The custom show set (class 0x3085).
enum class TextLinkCustomRuzuKey : DWORD
{
    Id = 0x7000,
    Return = 0x7001,
};
// The target set (class 0x3082): a file's path, or a presentation's path,
// the slide it opens at and that slide's title.
enum class TextLinkTargetKey : DWORD
{
    Path = 0x7000,
    SlideIndex = 0x7001,
    SlideTitle = 0x7002,
};
// The program set (class 0x3087).
enum class TextLinkProgramKey : DWORD
{
    Path = 0x7000,
};
// The address set (class 0x3086): 1 for a mail address, and the address.
enum class TextLinkUrlKey : DWORD
{
    IsMail = 0x7000,
    Address = 0x7001,
};
// The sound set (class 0x308B).
enum class TextLinkSoundKey : DWORD
{
    Path = 0x7000,
    Name = 0x7001,
    BuiltIn = 0x7002,
    CacheId = 0x7003,
    Kind = 0x7004,
};

template <typename K>
concept TextLinkKeyEnum = std::same_as<K, TextLinkRecordKey> || std::same_as<K, TextLinkRuzuJumpKey> ||
    std::same_as<K, TextLinkSlideJumpKey> || std::same_as<K, TextLinkCustomRuzuKey> ||
    std::same_as<K, TextLinkTargetKey> || std::same_as<K, TextLinkProgramKey> ||
    std::same_as<K, TextLinkUrlKey> || std::same_as<K, TextLinkSoundKey>;

// The stored item id of a key.
template <TextLinkKeyEnum K>
constexpr DWORD TextLinkKey(K key)
{
    return static_cast<DWORD>(key);
}

class CZorTextHyperlinkRecord final : public IZorTextLinkRecord
{
public:
    // Takes the record (an empty one for null).
    explicit CZorTextHyperlinkRecord(std::unique_ptr<HyperlinkInfo> info);
    [[nodiscard]] std::unique_ptr<IZorTextLinkRecord> Clone() const override;
    // Another run hyperlink with an equal record.
    bool IsEqual(const IZorTextLinkRecord& other) const override;
    // The whole record: flags, tooltip, text, the sound and the action with
    // its nested set; ReadTextHyperlinkRecord reads it back.
    void Save(CQelParameterSet& set) const override;

    const HyperlinkInfo& GetInfo() const { return *m_info; }

private:
    std::unique_ptr<HyperlinkInfo> m_info;
};

// A record saved by CZorTextHyperlinkRecord::Save; null without an action
// kind. The document engine registers it as the text model's reader.
[[nodiscard]] std::unique_ptr<IZorTextLinkRecord> ReadTextHyperlinkRecord(const CQelParameterSet& set);

// How many actions saved records keep by number in this process (one for
// each distinct action of a kind the saved layout holds no set for).
size_t TextLinkKeptActionCount();

// The hyperlink record a text link record holds; null for another kind of
// record (or null).
const HyperlinkInfo* HyperlinkOfTextLink(const IZorTextLinkRecord* record);
