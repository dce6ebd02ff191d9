#include "text/fonts/textengine.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "text/edit/textdrawer.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/privatefonts.h"
#include "text/layout/textformater.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textdatetime.h"
#include "text/model/textformats.h"

#include <cstdio>
#include <cstdlib>

void TextEngineObjectMissing(const std::type_info& type)
{
    const CQelStringW name = QelTypeNameKey(type);
    const std::string text = QelUtf16ToUtf8(std::u16string_view(name.GetString(), size_t(name.GetLength())));
    std::fprintf(stderr,
                 "Pellimore Viewer: the text engine's %s could not be created (out of memory); ending.\n",
                 text.c_str());
    std::fflush(stderr);
    std::abort();
}

void ShutDownTextEngine()
{
    ReleasePrivateFontManager();
    ReleaseTextBulletManager();
    ReleaseTextDrawer();
    ReleaseTextFontManager();
    ReleaseTextFormater();
    ReleaseTextFormats();
    ReleaseDateTimeManager();
    ReleaseTextOldHangulChecker();
}
