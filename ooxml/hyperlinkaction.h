// The action text of a DrawingML hyperlink (the action attribute of
// a:hlinkClick, a:hlinkHover and a:hlinkMouseOver): "ppaction://" URIs that
// say what following the link does in a slide show, parsed into a type and
// its parameters, and built back from them.
//
//   ppaction://hlinkshowjump?jump=nextslide      a jump within the show (0)
//   ppaction://hlinksldjump                      the slide of the r:id (1)
//   ppaction://customshow?id=2&return=true       a custom show (2)
//   ppaction://hlinkpres?slideindex=3&slidetitle=Results
//                                                another presentation (3)
//   ppaction://hlinkfile                         the file of the r:id (4)
//   ppaction://program                           the program of the r:id (5)
//   ppaction://macro?name=Main                   a macro (6)
//   ppaction://ole?verb=0                        an embedded object's verb (7)
//   ppaction://... any other                     an unknown action (8)
//   ppaction://media                             the shape's media (9)
//   ppaction://noaction                          nothing (a sound only) (10)
//
// Names and keys compare without regard to letter case. An empty text, or one
// that is not a "ppaction:" URI, is no action at all (type -1).
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <string>

namespace OOXML {

enum HyperlinkActionType : int
{
    HyperlinkActionNone = -1,
    HyperlinkActionShowJump = 0,
    HyperlinkActionSlideJump = 1,
    HyperlinkActionCustomShow = 2,
    HyperlinkActionPresentation = 3,
    HyperlinkActionFile = 4,
    HyperlinkActionProgram = 5,
    HyperlinkActionMacro = 6,
    HyperlinkActionOle = 7,
    HyperlinkActionUnknown = 8,
    HyperlinkActionMedia = 9,
    HyperlinkActionNoAction = 10,
};

// The jumps of ppaction://hlinkshowjump.
enum RuzuJumpType : int
{
    RuzuJumpNextSlide = 0,
    RuzuJumpPreviousSlide = 1,
    RuzuJumpFirstSlide = 2,
    RuzuJumpLastSlide = 3,
    RuzuJumpLastSlideViewed = 4,
    RuzuJumpEndShow = 5,
};

class CSDHyperlinkActionObject
{
public:
    // Parses the text (null or empty: no action).
    explicit CSDHyperlinkActionObject(const WCHAR* text = nullptr);

    int GetHyperlinkType() const { return m_type; }
    // The jump of a show jump; -1 for a jump this table does not name.
    int GetRuzuJumpType() const { return m_jump; }
    // Custom show: its id and whether the show returns to the linking slide.
    int Getid() const { return m_id; }
    bool Getreturn() const { return m_return; }
    // Other presentation: the slide index (0 when none is named) and title.
    int GetslideIndex() const { return m_slideIndex; }
    const CQelStringW& GetslideTitle() const { return m_slideTitle; }

    // Each setter makes the object that action; Getaction gives its text.
    void SetRuzuJump(int jumpType);
    void SetSlideJump();
    // The flag asks for the id to be written (always, here).
    void SetCustomRuzu(int id, bool writeId, bool returnToSlide);
    // The flag asks for the title to be written when it is not empty.
    void SetPres(int slideIndex, bool writeTitle, const CQelStringW& slideTitle);
    void SetFile();
    void SetProgram();
    void SetMedia();
    // The action of a link that only plays its sound: "ppaction://noaction".
    void SetWAV();
    const CQelStringW& Getaction() const { return m_text; }

private:
    void Parse(const std::u16string& text);

    CQelStringW m_text;
    int m_type = HyperlinkActionNone;
    int m_jump = -1;
    int m_id = 0;
    bool m_return = false;
    int m_slideIndex = 0;
    CQelStringW m_slideTitle;
};

} // namespace OOXML
