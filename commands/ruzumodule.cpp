#include "commands/actionmodule.h"

namespace {

constexpr DWORD kMemoConditions = 0x20000040;

// Callbacks are attached when the slide-show commands exist.
ActionTableEntry g_ruzuActions[] = {
    {34560, 0, "OpenDocumentViewer", "AOpenDocumentViewer", nullptr, 0xc, 0, 0, nullptr, nullptr, nullptr},
    {34562, 0, "RunShowsViewer", "ARunShowsViewer", nullptr, 0x8, 0, 0, nullptr, nullptr, nullptr},
    {53483, 0, "BuyProduct", "ABuyProduct", nullptr, 0x1, 0, 0, nullptr, nullptr, nullptr},
    {34563, 0, "Homepage", "AHomepageViewer", nullptr, 0x1, 0, 0, nullptr, nullptr, nullptr},
    {34564, 0, "Print", "APrintViewer", nullptr, 0xd, 0, 0, nullptr, nullptr, nullptr},
    {34566, 0, "PrintCommandViewer", "APrintCommandViewer", nullptr, 0x9, 0, 0, nullptr, nullptr, nullptr},
    {34565, 0, "OpenPasswordViewer", "AOpenPasswordViewer", nullptr, 0xd, 0, 0, nullptr, nullptr, nullptr},
    {34561, 0, "SetRuzuPagePreviewViewStateViewer", "ASetRuzuPagePreviewViewStateViewer", nullptr, 0, 0, 0,
     nullptr, nullptr, nullptr},
    {35073, 35327, "RuzuGoToNavigatorPage", "ARuzuGoToNavigatorPage", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {35329, 35583, "RuzuGoToNavigatorDocument", "ARuzuGoToNavigatorDocument", nullptr, 0, 0, 0, nullptr,
     nullptr, nullptr},
    {35585, 35839, "RuzuGoToDocumentPage", "ARuzuGoToDocumentPage", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {34519, 0, "RuzuLastWorkingPage", "ARuzuLastWorkingPage", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34505, 34509, "RuzuPage", "ARuzuPage", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34465, 34466, "RuzuBreakScreenColor", "ARuzuBreakScreenColor", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {34467, 0, "RuzuVisibleInk", "ARuzuVisibleInk", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34468, 0, "RuzuVisibleMemo", "ARuzuVisibleMemo", nullptr, 0, 0, kMemoConditions, nullptr, nullptr,
     nullptr},
    {34469, 0, "RuzuAddMemo", "ARuzuAddMemo", nullptr, 0x8, 0, kMemoConditions, nullptr, nullptr, nullptr},
    {34510, 0, "RuzuEditMemo", "ARuzuEditMemo", nullptr, 0, 0, kMemoConditions, nullptr, nullptr, nullptr},
    {34511, 0, "RuzuCopyMemo", "ARuzuCopyMemo", nullptr, 0x8, 0, kMemoConditions, nullptr, nullptr, nullptr},
    {34512, 0, "RuzuRemoveMemo", "ARuzuRemoveMeno", nullptr, 0, 0, kMemoConditions, nullptr, nullptr,
     nullptr},
    {34470, 34473, "RuzuInkPen", "ARuzuInkPen", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34474, 0, "RuzuInkErase", "ARuzuInkErase", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34475, 0, "RuzuInkColor", "ARuzuInkColor", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34476, 0, "RuzuCursorArrow", "ARuzuCursorArrow", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34477, 34485, "RuzuImageCursor", "ARuzuImageCursor", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34486, 0, "RuzuSpotlighting", "ARuzuSpotlighting", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34487, 34488, "RuzuLaserCursor", "ARuzuLaserCursor", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34489, 34491, "RuzuArrowMode", "ARuzuArrowMode", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34492, 34493, "RuzuStamp", "ARuzuStamp", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34494, 0, "RuzuEraseStamp", "ARuzuEraseStamp", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34495, 34496, "RuzuEmpasisEffect", "ARuzuEmpasisEffect", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34498, 0, "RuzuAutoTransition", "ARuzuAutoTransition", nullptr, 0x4000000, 0, 0, nullptr, nullptr,
     nullptr},
    {34499, 0, "RuzuQuit", "ARuzuQuit", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34500, 0, "RuzuQuitRunRuzu", "ARuzuQuitRunRuzu", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34516, 0, "RuzuTrayWindow", "ARuzuTrayWindow", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34517, 0, "RuzuSlideRuzuPopupMenu", "ARuzuSlideRuzuPopupMenu", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {34518, 0, "RuzuArrowRuzuHide", "ARuzuArrowRuzuHide", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34501, 34502, "RuzuGoto", "ARuzuGoto", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34520, 0, "RuzuGoto", "ARuzuGoto", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34503, 34504, "RuzuPauseResume", "ARuzuPauseResume", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34513, 0, "RuzuShapeAnimationLink", "ARuzuShapeAnimationLink", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {34514, 0, "RuzuShapeHyperlink", "ARuzuShapeHyperlink", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34515, 0, "RuzuSync", "ARuzuSync", nullptr, 0x8, 0, 0, nullptr, nullptr, nullptr},
    {34497, 0, "RuzuHelp", "ARuzuHelp", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {34592, 34593, "RuzuPreviewHandlerPage", "ARuzuPreviewHandlerPage", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {34594, 0, "RuzuPreviewHandlerCopy", "ARuzuPreviewHandlerCopy", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};

ActionGroup g_ruzuGroups[] = {
    {"SlideRuzu", 374, g_ruzuActions},
    {nullptr, 0, nullptr},
};

} // namespace

ActionGroup* CZorActionRuzuModule::GetActionTable()
{
    return g_ruzuGroups;
}
