/*
 * Ends the engine by calling each layer's own release function in one fixed sequence. Nothing here
 * checks for live users, so callers must have finished with fonts, formatter and drawer.
 */
#include "text/edit/textengineshutdown.h"

#include "text/edit/textdrawer.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/privatefonts.h"
#include "text/layout/textformater.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textdatetime.h"
#include "text/model/textformats.h"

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
