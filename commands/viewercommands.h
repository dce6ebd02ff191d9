// The factories of the viewer's command classes that are built (the rest of
// the class registry makes pending actions).
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

class Comment;
class CQelStringW;
struct IQelAction;
struct ZorStampSetting;

// How OpenForViewing shows what it opens.
struct ZorViewOptions
{
    // The show plays at once, and a document that does not open ends the
    // run; otherwise the frame shows the first document and the presenter
    // starts the show.
    bool autoPlay = false;
};

// The open road: the documents of the absolute paths are opened (each
// once), the first becomes the frame's current document and all go to the
// frame's show host. Non-zero when they are shown. The command line (through
// the run-shows command), the open dialog and the menu's open command all
// come here.
int OpenForViewing(const std::vector<std::u16string>& paths, const ZorViewOptions& options);

IQelAction* CreateRunShowsViewer();
IQelAction* CreateRepasteSmartTag();
IQelAction* CreateHomepageViewer();
IQelAction* CreateBuyProduct();
IQelAction* CreatePagePreviewViewStateViewer();
IQelAction* CreateOpenDocumentViewer();
IQelAction* CreateOpenPasswordViewer();
IQelAction* CreatePrintViewer();
IQelAction* CreatePrintCommandViewer();
IQelAction* CreateRuzuPage();
IQelAction* CreateRuzuGoto();
IQelAction* CreateRuzuGoToNavigatorPage();
IQelAction* CreateRuzuPauseResume();
IQelAction* CreateRuzuQuitRunRuzu();
IQelAction* CreateRuzuGoToNavigatorDocument();
IQelAction* CreateRuzuGoToDocumentPage();
IQelAction* CreateRuzuLastWorkingPage();
IQelAction* CreateRuzuPreviewHandlerPage();
IQelAction* CreateRuzuPreviewHandlerCopy();
IQelAction* CreateRuzuAutoTransition();
IQelAction* CreateRuzuQuit();
IQelAction* CreateRuzuSync();
IQelAction* CreateRuzuCursorArrow();
IQelAction* CreateRuzuImageCursor();
IQelAction* CreateRuzuLaserCursor();
IQelAction* CreateRuzuSpotlighting();
IQelAction* CreateRuzuInkPen();
IQelAction* CreateRuzuInkColor();
IQelAction* CreateRuzuStamp();
IQelAction* CreateRuzuBreakScreenColor();
IQelAction* CreateRuzuVisibleInk();
IQelAction* CreateRuzuInkErase();
IQelAction* CreateRuzuEraseStamp();
IQelAction* CreateRuzuArrowMode();
IQelAction* CreateRuzuArrowRuzuHide();
IQelAction* CreateRuzuEmpasisEffect();
IQelAction* CreateRuzuShapeAnimationLink();
IQelAction* CreateRuzuShapeHyperlink();
IQelAction* CreateRuzuVisibleMemo();
// The text a memo goes to the clipboard as: author, date (year-month-day),
// a line break and the memo's text, every line break as CR LF.
CQelStringW ZorMemoClipboardText(const Comment& memo);
IQelAction* CreateRuzuAddMemo();
IQelAction* CreateRuzuEditMemo();
IQelAction* CreateRuzuCopyMemo();
IQelAction* CreateRuzuRemoveMeno();
IQelAction* CreateRuzuHelp();
IQelAction* CreateRuzuSlideRuzuPopupMenu();
IQelAction* CreateRuzuTrayWindow();

// The stamp commands' picture and size for a stamp setting: the picture of
// the setting's kind in the shared data folder (kinds 8 and 9 by the user
// interface language "Kor", "Jpn" or any other), the own picture for kind
// 10; the stored size, or for a side of -1 the picture's own size with each
// side kept within 32 to 320 pixels.
std::u16string RuzuStampPicturePath(const ZorStampSetting& setting, const CQelStringW& language);
SIZE RuzuStampSize(const ZorStampSetting& setting, const std::u16string& path);
