// The factories of the viewer's command classes, which the class registry
// (viewercommands.cpp) makes its classes with.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/win/refcounted.h"

#include <string>

class Comment;
class CQelStringW;
struct IQelAction;
struct ZorStampSetting;

QelRefHolder<IQelAction> CreateRunShowsViewer();
QelRefHolder<IQelAction> CreateRepasteSmartTag();
QelRefHolder<IQelAction> CreateHomepageViewer();
QelRefHolder<IQelAction> CreateBuyProduct();
QelRefHolder<IQelAction> CreatePagePreviewViewStateViewer();
QelRefHolder<IQelAction> CreateOpenDocumentViewer();
QelRefHolder<IQelAction> CreateOpenPasswordViewer();
QelRefHolder<IQelAction> CreatePrintViewer();
QelRefHolder<IQelAction> CreatePrintCommandViewer();
QelRefHolder<IQelAction> CreateRuzuPage();
QelRefHolder<IQelAction> CreateRuzuGoto();
QelRefHolder<IQelAction> CreateRuzuGoToNavigatorPage();
QelRefHolder<IQelAction> CreateRuzuPauseResume();
QelRefHolder<IQelAction> CreateRuzuQuitRunRuzu();
QelRefHolder<IQelAction> CreateRuzuGoToNavigatorDocument();
QelRefHolder<IQelAction> CreateRuzuGoToDocumentPage();
QelRefHolder<IQelAction> CreateRuzuLastWorkingPage();
QelRefHolder<IQelAction> CreateRuzuPreviewHandlerPage();
QelRefHolder<IQelAction> CreateRuzuPreviewHandlerCopy();
QelRefHolder<IQelAction> CreateRuzuAutoTransition();
QelRefHolder<IQelAction> CreateRuzuQuit();
QelRefHolder<IQelAction> CreateRuzuSync();
QelRefHolder<IQelAction> CreateRuzuCursorArrow();
QelRefHolder<IQelAction> CreateRuzuImageCursor();
QelRefHolder<IQelAction> CreateRuzuLaserCursor();
QelRefHolder<IQelAction> CreateRuzuSpotlighting();
QelRefHolder<IQelAction> CreateRuzuInkPen();
QelRefHolder<IQelAction> CreateRuzuInkColor();
QelRefHolder<IQelAction> CreateRuzuStamp();
QelRefHolder<IQelAction> CreateRuzuBreakScreenColor();
QelRefHolder<IQelAction> CreateRuzuVisibleInk();
QelRefHolder<IQelAction> CreateRuzuInkErase();
QelRefHolder<IQelAction> CreateRuzuEraseStamp();
QelRefHolder<IQelAction> CreateRuzuArrowMode();
QelRefHolder<IQelAction> CreateRuzuArrowRuzuHide();
QelRefHolder<IQelAction> CreateRuzuEmpasisEffect();
QelRefHolder<IQelAction> CreateRuzuShapeAnimationLink();
QelRefHolder<IQelAction> CreateRuzuShapeHyperlink();
QelRefHolder<IQelAction> CreateRuzuVisibleMemo();
// The text a memo goes to the clipboard as: author, date (year-month-day),
// a line break and the memo's text, every line break as CR LF.
CQelStringW ZorMemoClipboardText(const Comment& memo);
QelRefHolder<IQelAction> CreateRuzuAddMemo();
QelRefHolder<IQelAction> CreateRuzuEditMemo();
QelRefHolder<IQelAction> CreateRuzuCopyMemo();
QelRefHolder<IQelAction> CreateRuzuRemoveMeno();
QelRefHolder<IQelAction> CreateRuzuHelp();
QelRefHolder<IQelAction> CreateRuzuSlideRuzuPopupMenu();
QelRefHolder<IQelAction> CreateRuzuTrayWindow();

// The stamp commands' picture and size for a stamp setting: the picture of
// the setting's kind in the shared data folder (kinds 8 and 9 by the user
// interface language "Kor", "Jpn" or any other), the own picture for kind
// 10; the stored size, or for a side of -1 the picture's own size with each
// side kept within 32 to 320 pixels.
std::u16string RuzuStampPicturePath(const ZorStampSetting& setting, const CQelStringW& language);
SIZE RuzuStampSize(const ZorStampSetting& setting, const std::u16string& path);
