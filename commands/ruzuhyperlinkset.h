// The hyperlink a clicked show shape follows, rebuilt from the parameter set
// (12417) the click sends to the show's hyperlink command: its highlight and
// end-sound flags, its sound (set 12427 under 0x700C) and its action, one
// nested set by the action's kind:
//
// | kind | item   | set   | items                                             |
// |------|--------|-------|---------------------------------------------------|
// | 1    | 0x7007 | 12420 | 0x7000 jump                                       |
// | 2    | 0x7006 | 12419 | 0x7000 slide index in its presentation            |
// | 3    | 0x7008 | 12421 | 0x7000 custom show id (0x7001 return flag unread) |
// | 5    | 0x7005 | 12418 | 0x7000 file                                       |
// | 6    | 0x700A | 12423 | 0x7000 program                                    |
// | 7    | 0x7009 | 12422 | 0x7000 mail flag (unread), 0x7001 target          |
// | 10   | 0x700B | 12424 | 0x7000 media kind; 3 to 6: 0x7001 file set 12425  |
//
// The media file set holds 0x7002 stored flag and 0x7001 cache id (stored)
// or 0x7000 path (linked). An embedded WAV sound (media kind 2) carries its
// WAV set 12426 under 0x7001 of the media set: 0x7000 name, 0x7001 value
// and its sound set under 0x7002. Kind 4 (another presentation) and kinds
// without their nested set rebuild without an action.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>

// The sets of a show hyperlink and their keys, shared by the show (which
// builds the set from a clicked shape's link) and the command (which reads
// it back).
namespace ZorHyperlinkSetId {
// The command's own set: the clicked shape and its link set.
constexpr DWORD Command = 12460;
constexpr DWORD Link = 12417;
constexpr DWORD File = 12418;
constexpr DWORD Slide = 12419;
constexpr DWORD Jump = 12420;
constexpr DWORD CustomRuzu = 12421;
constexpr DWORD Target = 12422;
constexpr DWORD Program = 12423;
constexpr DWORD Media = 12424;
constexpr DWORD MediaFile = 12425;
constexpr DWORD WavSound = 12426;
constexpr DWORD Sound = 12427;
} // namespace ZorHyperlinkSetId

// Keys of the command's set.
namespace ZorHyperlinkCommandKey {
constexpr DWORD Shape = 0x7000;
constexpr DWORD Link = 0x7001;
} // namespace ZorHyperlinkCommandKey

// Keys of the link set itself.
namespace ZorHyperlinkSetKey {
constexpr DWORD ActionKind = 0x7000;
constexpr DWORD EndSound = 0x7003;
constexpr DWORD HighlightClick = 0x7004;
// The nested set of each action kind, and of the link's sound.
constexpr DWORD FileSet = 0x7005;
constexpr DWORD SlideSet = 0x7006;
constexpr DWORD JumpSet = 0x7007;
constexpr DWORD CustomRuzuSet = 0x7008;
constexpr DWORD TargetSet = 0x7009;
constexpr DWORD ProgramSet = 0x700A;
constexpr DWORD MediaSet = 0x700B;
constexpr DWORD SoundSet = 0x700C;
} // namespace ZorHyperlinkSetKey

// Keys of an action's nested set: its value (the jump, the slide index, the
// custom show id, the file, the program, the target's mail flag, the media
// kind) and what some kinds carry after it.
namespace ZorHyperlinkActionKey {
constexpr DWORD Value = 0x7000;
constexpr DWORD CustomRuzuReturn = 0x7001;
constexpr DWORD Target = 0x7001;
// A media set's file set (kinds 3 to 6) or WAV set (kind 2).
constexpr DWORD MediaInner = 0x7001;
} // namespace ZorHyperlinkActionKey

// Keys of a media file set.
namespace ZorHyperlinkMediaFileKey {
constexpr DWORD Path = 0x7000;
constexpr DWORD CacheId = 0x7001;
constexpr DWORD Stored = 0x7002;
} // namespace ZorHyperlinkMediaFileKey

// Keys of a WAV set.
namespace ZorHyperlinkWavKey {
constexpr DWORD Name = 0x7000;
constexpr DWORD BuiltIn = 0x7001;
constexpr DWORD SoundSet = 0x7002;
} // namespace ZorHyperlinkWavKey

// Keys of a sound set.
namespace ZorHyperlinkSoundKey {
constexpr DWORD Path = 0x7000;
constexpr DWORD Name = 0x7001;
constexpr DWORD Gallery = 0x7002;
constexpr DWORD CacheId = 0x7003;
constexpr DWORD Stored = 0x7004;
} // namespace ZorHyperlinkSoundKey

class CQelParameterSet;
class HyperlinkInfo;
class IZorHyperlinkAction;
class PresentationModel;
struct HyperlinkSound;

// Null without item 0x7000, or when the link has no action, no sound and
// neither flag. A slide jump's index names a slide of the presentation (no
// slide without one, or past its end).
std::unique_ptr<HyperlinkInfo> ReadHyperlinkFromParameterSet(const CQelParameterSet& set,
                                                             PresentationModel* presentation = nullptr);
std::unique_ptr<IZorHyperlinkAction>
ReadHyperlinkActionFromParameterSet(const CQelParameterSet& set, PresentationModel* presentation = nullptr);
// Media kinds 3 (sound file), 4 (movie), 5 (QuickTime) and 6 (Flash); null
// for others.
std::unique_ptr<IZorHyperlinkAction> ReadMediaFileAction(const CQelParameterSet& set, int mediaKind);
std::unique_ptr<HyperlinkSound> ReadHyperlinkSound(const CQelParameterSet& set);
