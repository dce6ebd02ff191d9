/*
 * Parses an action text into a type and parameters, and builds such texts from parameters. The
 * constructor keeps the text and hands it to Parse, which checks the scheme, looks up the name
 * before "?" and then walks the key=value pairs. Each setter composes a text and assigns a newly
 * parsed object over this one, so the text and the parsed fields agree and nothing of the former
 * action remains.
 */
#include "ooxml/hyperlinkaction.h"

#include <string>
#include <string_view>

namespace OOXML {

namespace {

constexpr std::u16string_view kScheme = u"ppaction://";

const struct
{
    std::u16string_view name;
    int type;
} kActions[] = {
    {u"hlinkshowjump", HyperlinkActionShowJump},
    {u"hlinksldjump", HyperlinkActionSlideJump},
    {u"customshow", HyperlinkActionCustomShow},
    {u"hlinkpres", HyperlinkActionPresentation},
    {u"hlinkfile", HyperlinkActionFile},
    {u"program", HyperlinkActionProgram},
    {u"macro", HyperlinkActionMacro},
    {u"ole", HyperlinkActionOle},
    {u"media", HyperlinkActionMedia},
    {u"noaction", HyperlinkActionNoAction},
};

// The jump names by their number (RuzuJumpType).
const std::u16string_view kJumps[] = {u"nextslide", u"previousslide",   u"firstslide",
                                      u"lastslide", u"lastslideviewed", u"endshow"};
// Parse stores the index of a name as the jump number and SetRuzuJump indexes with that number, so
// the table must follow the enum in order and length. This checks the length only.
static_assert(std::size(kJumps) == RuzuJumpEndShow + 1);

// Folds only A to Z, independent of the locale; other characters compare exactly.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// A decimal integer (an optional sign, at most nine digits); false otherwise.
bool ParseInt(std::u16string_view text, int& out)
{
    bool negative = false;
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    // Nine digits reach at most 999999999, which fits an int, so the sum below needs no overflow
    // check. On failure out is left alone and the caller's field keeps its default.
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    out = negative ? -value : value;
    return true;
}

std::u16string View(const CQelStringW& s)
{
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

} // namespace

CSDHyperlinkActionObject::CSDHyperlinkActionObject(const WCHAR* text)
{
    if (!text) return;
    m_text = text;
    Parse(text);
}

void CSDHyperlinkActionObject::Parse(const std::u16string& text)
{
    if (text.empty()) return;
    // Text without the scheme stays readable through Getaction, but the type remains
    // HyperlinkActionNone.
    if (text.size() < kScheme.size() ||
        !EqualNoCase(std::u16string_view(text).substr(0, kScheme.size()), kScheme))
        return;
    std::u16string_view rest = std::u16string_view(text).substr(kScheme.size());
    // Without a "?" the position is npos, and substr then takes the whole rest as the name.
    const size_t question = rest.find(u'?');
    const std::u16string_view name = rest.substr(0, question);
    std::u16string_view query =
        question == std::u16string_view::npos ? std::u16string_view() : rest.substr(question + 1);
    // The scheme matched, so it is an action from here on; a name missing from the table leaves it
    // unknown. The query is still read in that case.
    m_type = HyperlinkActionUnknown;
    for (const auto& action : kActions)
        if (EqualNoCase(name, action.name)) m_type = action.type;

    // key=value pairs joined by "&"; a slide title runs to the end, so that a
    // title holding "&" stays whole.
    while (!query.empty()) {
        // The first "=" may belong to a later pair. In "x&id=2" the key comes out as "x&id", which
        // matches nothing; the step past "&" then leaves "id=2", which is read properly.
        const size_t equals = query.find(u'=');
        const std::u16string_view key = query.substr(0, equals);
        // Tested before looking for "&": "slidetitle=Q&A" gives the title "Q&A", and no key after
        // it is read.
        if (equals != std::u16string_view::npos && EqualNoCase(key, u"slidetitle")) {
            m_slideTitle =
                CQelStringW(query.data() + equals + 1, static_cast<int>(query.size() - equals - 1));
            break;
        }
        const size_t amp = query.find(u'&');
        std::u16string_view value;
        if (equals != std::u16string_view::npos && (amp == std::u16string_view::npos || equals < amp))
            value = query.substr(equals + 1, amp == std::u16string_view::npos ? std::u16string_view::npos
                                                                              : amp - equals - 1);
        if (EqualNoCase(key, u"jump")) {
            // A value not in the table leaves m_jump as it was, -1 unless an earlier pair set it.
            for (size_t i = 0; i < std::size(kJumps); ++i)
                if (EqualNoCase(value, kJumps[i])) m_jump = static_cast<int>(i);
        } else if (EqualNoCase(key, u"id")) {
            ParseInt(value, m_id);
        } else if (EqualNoCase(key, u"return")) {
            m_return = EqualNoCase(value, u"true") || value == u"1";
        } else if (EqualNoCase(key, u"slideindex")) {
            ParseInt(value, m_slideIndex);
        }
        if (amp == std::u16string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

void CSDHyperlinkActionObject::SetRuzuJump(int jumpType)
{
    std::u16string text(kScheme);
    text += u"hlinkshowjump?jump=";
    // A number outside the table writes an empty jump value, which parses back as a show jump of
    // type -1.
    if (jumpType >= 0 && jumpType < static_cast<int>(std::size(kJumps))) text += kJumps[jumpType];
    *this = CSDHyperlinkActionObject(text.c_str());
}

void CSDHyperlinkActionObject::SetSlideJump()
{
    *this = CSDHyperlinkActionObject(u"ppaction://hlinksldjump");
}

void CSDHyperlinkActionObject::SetCustomRuzu(int id, bool, bool returnToSlide)
{
    std::u16string text(kScheme);
    text += u"customshow?id=";
    const std::string number = std::to_string(id);
    text.append(number.begin(), number.end());
    if (returnToSlide) text += u"&return=true";
    *this = CSDHyperlinkActionObject(text.c_str());
}

void CSDHyperlinkActionObject::SetPres(int slideIndex, bool writeTitle, const CQelStringW& slideTitle)
{
    std::u16string text(kScheme);
    text += u"hlinkpres?slideindex=";
    const std::string number = std::to_string(slideIndex);
    text.append(number.begin(), number.end());
    // The title must come last, since Parse takes everything after "slidetitle=" as the title.
    // Index 3 and title "Q&A" give "slideindex=3&slidetitle=Q&A".
    if (writeTitle && !slideTitle.IsEmpty()) text += u"&slidetitle=" + View(slideTitle);
    *this = CSDHyperlinkActionObject(text.c_str());
}

void CSDHyperlinkActionObject::SetFile()
{
    *this = CSDHyperlinkActionObject(u"ppaction://hlinkfile");
}

void CSDHyperlinkActionObject::SetProgram()
{
    *this = CSDHyperlinkActionObject(u"ppaction://program");
}

void CSDHyperlinkActionObject::SetMedia()
{
    *this = CSDHyperlinkActionObject(u"ppaction://media");
}

void CSDHyperlinkActionObject::SetWAV()
{
    *this = CSDHyperlinkActionObject(u"ppaction://noaction");
}

} // namespace OOXML
