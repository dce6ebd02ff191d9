#include "text/fonts/textstrings.h"

#include "platform/win/resource.h"

#include <iterator>

namespace {

// The faces the program's font rules and the installed font packages provide.
constexpr QelStringResource kStrings[] = {
    {IDS_TEXT_FACE_NON_LATIN, u"NanumGothic"},       {IDS_TEXT_FACE_DEFAULT, u"NanumGothic"},
    {IDS_TEXT_FACE_LAST_RESORT, u"DejaVu Sans"},     {IDS_TEXT_FACE_LAST_RESORT_LATIN, u"DejaVu Sans"},
    {IDS_TEXT_FACE_OLD_HANGUL, u"Noto Sans CJK KR"},
};

} // namespace

void RegisterTextEngineStrings()
{
    static const bool registered = [] {
        QelRegisterStringResources(QelGetProgramInstance(), kStrings, std::size(kStrings));
        return true;
    }();
    (void)registered;
}

CQelStringW TextEngineString(UINT id)
{
    RegisterTextEngineStrings();
    CQelStringW text;
    text.LoadString(QelGetProgramInstance(), id);
    return text;
}
