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

#include <memory>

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
