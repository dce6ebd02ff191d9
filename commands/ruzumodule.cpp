// The viewer's action module: one group, "SlideRuzu", of 46 commands, with
// the state callbacks that reach the running show of the command's document.
#include "commands/actionmanager.h"
#include "commands/actionmodule.h"
#include "commands/commandui.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/viewerhost.h"
#include "foundation/string/qelstring.h"
#include "platform/win/moduledef.h"
#include "platform/win/resource.h"

#include <new>
#include <vector>

namespace ZorRuzuModuleTable {

// Shared by the five memo rows of the action table (show, add, edit, copy and remove), so that
// they carry one conditions value; the other rows have 0 in that column. A change here reaches all
// five at once.
constexpr DWORD kMemoConditions = 0x20000040;

// The show is looked up from the record's marker on each call and is not kept between calls, so
// the callbacks follow whichever show the marker leads to at that moment. A null record gives
// null, and callers must test the result before using it.
IZorFrameRuzuManager* HostOf(const QelCommandRecord* record)
{
    return record ? FindRuzuHostOfMarker(record->marker) : nullptr;
}

// The marker answers for the show's position, ink, modes and settings. Null covers both a missing
// host and a host without a marker, so one test is enough for the callbacks that need nothing
// else.
IZorRuzuMarker* MarkerOf(const QelCommandRecord* record)
{
    IZorFrameRuzuManager* host = HostOf(record);
    return host ? host->GetRuzuMarker() : nullptr;
}

// Reaches the active view only. MemoVisible goes through the view container instead, because it
// asks about all views of the show.
IZorRuzuView* ViewOf(const QelCommandRecord* record)
{
    IZorFrameRuzuManager* host = HostOf(record);
    return host ? host->GetActiveView() : nullptr;
}

// Walks from the record to the host, its active view, the view's holder of tools and the tool now
// in use, and stops with null at the first one missing. A null result does not tell which step
// failed.
IZorRuzuStateEditor* EditorOf(const QelCommandRecord* record)
{
    IZorRuzuView* view = ViewOf(record);
    IZorRuzuStateEditorHolder* holder = view ? view->GetStateEditorHolder() : nullptr;
    return holder ? holder->GetCurrentEditor() : nullptr;
}

// The state comes from the command engine and not from a show, so the record is not used. Without
// an engine the check is cleared, whereas the callbacks that read a show leave the control
// untouched when there is none.
void PreviewViewState(IQelActionManager*, const QelCommandRecord*, IQelCommandUI* ui)
{
    IZorCommandEngine* engine = GetCommandEngine();
    ui->SetCheck(engine && engine->GetPagePreviewViewState() != 0);
}

// One table row covers the whole range of navigator pages, so the record's id tells which item is
// being asked about. The item at the current page's offset from the first id is checked and the
// others are cleared: with page index 2, only the first id plus 2 gets the check. The sum is made
// in signed LONG, so an index of -1 falls just below the range and checks nothing.
void CurrentPage(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    if (IZorRuzuMarker* marker = MarkerOf(record))
        ui->SetCheck(LONG(record->id) == LONG(kRuzuActionFirstNavigatorPage) + marker->GetCurrentPageIndex());
}

// Works as CurrentPage does, with the index of the current document counted from the first
// document id.
void CurrentDocument(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    if (IZorRuzuMarker* marker = MarkerOf(record))
        ui->SetCheck(LONG(record->id) ==
                     LONG(kRuzuActionFirstNavigatorDocument) + marker->GetCurrentDocumentIndex());
}

// Serves the row that runs from the next-page id to the following-page id, and puts to the marker
// the question that belongs to the id asked about. An id added to that range needs its own case
// here, or it gets the default answer 0 as if the move were impossible.
int CanGoPage(IQelActionManager*, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    if (!marker) return 0;
    switch (record->id) {
    case kRuzuActionNextPage:
        return marker->CanGoToNextPage() ? 1 : 0;
    case kRuzuActionPreviousPage:
        return marker->CanGoToPreviousPage() ? 1 : 0;
    case kRuzuActionFirstPage:
        return marker->CanGoToFirstPage() ? 1 : 0;
    case kRuzuActionLastPage:
        return marker->CanGoToLastPage() ? 1 : 0;
    case kRuzuActionFollowingPage:
        return marker->CanGoToFollowingPage() ? 1 : 0;
    default:
        return 0;
    }
}

// Goes with InkVisible on the same row: this one answers whether there is ink or stamps to show or
// hide, the other whether they are shown now.
int CanRuzuInk(IQelActionManager*, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    // The && binds tighter than the ?:, so the whole conjunction is the condition, and without a
    // marker the answer is 0. The other yes-or-no callbacks here rely on the same reading.
    return marker && marker->HasInkOrStamps(0) ? 1 : 0;
}

void InkVisible(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    if (IZorRuzuMarker* marker = MarkerOf(record)) ui->SetCheck(marker->IsInkVisible() ? 1 : 0);
}

// A show can have a current page without a slide behind it, so both are tested. The pen and ink
// colour rows use this directly; MemoAllowed and CanEraseInk call it as the first part of their
// own conditions.
int PageHasSlide(IQelActionManager*, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    IZorRuzuPage* page = marker ? marker->GetCurrentPage() : nullptr;
    return page && page->GetSlide() ? 1 : 0;
}

// Needs a current page with a slide and a marker mode other than 3. The site is not used here,
// only handed on because PageHasSlide has the callback's signature.
int MemoAllowed(IQelActionManager* site, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    return marker && PageHasSlide(site, record) && marker->GetMode() != 3 ? 1 : 0;
}

// Memos count as visible as soon as one view of the show displays them, even if that is not the
// active view. Without a marker or a container the control keeps its state.
void MemoVisible(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    IZorFrameRuzuManager* host = HostOf(record);
    IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
    IZorRuzuViewContainer* container = host ? host->GetViewContainer() : nullptr;
    if (!marker || !container) return;
    std::vector<IZorRuzuView*> views;
    container->GetViewsOf(views, marker);
    int shown = 0;
    // The list may hold null views and a view may lack a comment manager; both are passed over.
    // The search ends at the first visible one, since more cannot change the answer.
    for (IZorRuzuView* view : views) {
        IZorViewComment* memos = view ? view->GetCommentManager() : nullptr;
        if (memos && memos->IsVisible()) {
            shown = 1;
            break;
        }
    }
    // Reached with an empty list as well, and the check is then cleared.
    ui->SetCheck(shown);
}

// Edit, copy and remove need all that MemoAllowed asks and a selected memo besides. Unlike
// MemoVisible this looks at the active view alone, so a selection in another view does not count.
int MemoSelected(IQelActionManager* site, const QelCommandRecord* record)
{
    if (!MemoAllowed(site, record)) return 0;
    IZorRuzuView* view = ViewOf(record);
    IZorViewComment* memos = view ? view->GetCommentManager() : nullptr;
    // Only -1 stands for no selection; index 0 is the first memo and answers 1.
    return memos && memos->GetSelectedIndex() != -1 ? 1 : 0;
}

// Asks for a slide first and then for ink on the page. CanRuzuInk puts a different question to the
// marker, one that also counts stamps, so the two can differ for the same page.
int CanEraseInk(IQelActionManager* site, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    return marker && PageHasSlide(site, record) && marker->HasInkOnPage(1) ? 1 : 0;
}

int HasStamps(IQelActionManager*, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    return marker && marker->HasStampsOnPage() ? 1 : 0;
}

// The tool in use reports the id of a command, and the item with that id gets the check. This lets
// one function serve the pens, the pointers, the spotlight, the lasers and the stamps, and
// choosing another tool moves the check without any state kept here.
void CurrentTool(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    if (IZorRuzuStateEditor* editor = EditorOf(record)) ui->SetCheck(editor->GetCommandId() == record->id);
}

// The current pen's colour on the command's colour control.
void InkColor(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    IZorFrameRuzuManager* host = HostOf(record);
    if (!host) return;
    // Preset to 255, fully opaque, so that the value is defined before the host is asked to fill
    // it in.
    BYTE alpha = 255;
    const COLORREF color = host->GetPenColor(GetCurrentInkPenIndex(), &alpha);
    void* face = nullptr;
    // Two kinds of colour control are tried, the picker first because it can also show the alpha.
    // A control that offers neither interface is left as it is.
    if (SUCCEEDED(ui->QueryInterface(IID_IQelColorPickerUI, &face)) && face) {
        auto* picker = static_cast<IQelColorPickerUI*>(face);
        const QEL_MODULE_DEF* module = QelGetModuleDef(0);
        // The captions come from the module's own resources when it has an instance for them,
        // otherwise from the program's.
        HMODULE resources =
            module && module->resourceInstance ? module->resourceInstance : QelGetProgramInstance();
        CQelStringW first, second;
        first.LoadShortString(resources, 26047);
        second.LoadShortString(resources, 26046);
        picker->SetCaptions(first.GetString(), second.GetString());
        picker->SetColor(color, alpha);
        // QueryInterface handed out a reference, which must be given back on each path that got
        // one. The return that follows keeps a control offering both interfaces from being set
        // twice.
        picker->Release();
        return;
    }
    if (SUCCEEDED(ui->QueryInterface(IID_IQelColorButtonUI, &face)) && face) {
        auto* button = static_cast<IQelColorButtonUI*>(face);
        // The button takes no alpha, so only the three colour bytes are passed: 0x800000FF becomes
        // 0x000000FF, plain red.
        button->SetColor(color & 0x00FFFFFF);
        button->Release();
    }
}

// The tool's own mode decides how the arrow items are read. In mode 2 the marker's arrow mode
// picks the item, so arrow mode 1 checks the first id plus 1; in mode 1 only the first item is
// checked; in any other mode the items are all cleared. Both the marker and the tool must exist,
// or nothing is changed.
void ArrowMode(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    IZorRuzuStateEditor* editor = EditorOf(record);
    if (!marker || !editor) return;
    switch (editor->GetMode()) {
    case 2:
        ui->SetCheck(LONG(record->id) == LONG(kRuzuActionFirstArrowMode) + marker->GetArrowMode());
        break;
    case 1:
        ui->SetCheck(record->id == kRuzuActionFirstArrowMode);
        break;
    default:
        ui->SetCheck(0);
        break;
    }
}

// The on and off items act as a pair: the same setting is tested in opposite ways, so exactly one
// of them is checked. Any value other than 0 counts as on.
void EmphasisMode(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    const ZorRuzuRunSettings* settings = marker ? marker->GetRuzuSettings() : nullptr;
    if (!settings) return;
    if (record->id == kRuzuActionEmphasisOn) ui->SetCheck(settings->emphasis != 0);
    if (record->id == kRuzuActionEmphasisOff) ui->SetCheck(settings->emphasis == 0);
}

// Answers whether the show can advance by itself at all, not whether that is switched on;
// AutoTransition adds the second question.
int HasAutoTransition(IQelActionManager*, const QelCommandRecord* record)
{
    IZorRuzuMarker* marker = MarkerOf(record);
    return marker && marker->CanAdvanceAutomatically() ? 1 : 0;
}

// Both conditions are needed, so the check is not shown beside an unavailable command: with
// advancing enabled but not possible, the item is unchecked.
void AutoTransition(IQelActionManager*, const QelCommandRecord* record, IQelCommandUI* ui)
{
    if (IZorRuzuMarker* marker = MarkerOf(record))
        ui->SetCheck(marker->CanAdvanceAutomatically() && marker->IsAutoAdvanceEnabled());
}

// Named by the sync row alone; the other rows without a condition have a null pointer in that
// column.
int Always(IQelActionManager*, const QelCommandRecord*)
{
    return 1;
}

// A row holds the first and last id it serves (last is 0 for a single id), the command's name, its
// class name, flags and the callbacks, the last two being the availability answer and the
// control's state. Class names must match those in commands/viewercommands.cpp letter for letter,
// odd spellings included. Two rows name ARuzuGoto, since the step past a transition has its own
// row beside the range of steps. The row of zeros and nulls closes the table and must stay last.
ActionTableEntry g_ruzuActions[] = {
    {kCmdOpenDocumentViewer, 0, "OpenDocumentViewer", "AOpenDocumentViewer", nullptr, 0xc, 0, 0, nullptr,
     nullptr, nullptr},
    {kCmdRunShowsViewer, 0, "RunShowsViewer", "ARunShowsViewer", nullptr, 0x8, 0, 0, nullptr, nullptr,
     nullptr},
    {kCmdBuyProduct, 0, "BuyProduct", "ABuyProduct", nullptr, 0x1, 0, 0, nullptr, nullptr, nullptr},
    {kCmdHomepageViewer, 0, "Homepage", "AHomepageViewer", nullptr, 0x1, 0, 0, nullptr, nullptr, nullptr},
    {kCmdPrintViewer, 0, "Print", "APrintViewer", nullptr, 0xd, 0, 0, nullptr, nullptr, nullptr},
    {kCmdPrintCommandViewer, 0, "PrintCommandViewer", "APrintCommandViewer", nullptr, 0x9, 0, 0, nullptr,
     nullptr, nullptr},
    {kCmdOpenPasswordViewer, 0, "OpenPasswordViewer", "AOpenPasswordViewer", nullptr, 0xd, 0, 0, nullptr,
     nullptr, nullptr},
    {kCmdPagePreviewViewStateViewer, 0, "SetRuzuPagePreviewViewStateViewer",
     "ASetRuzuPagePreviewViewStateViewer", nullptr, 0, 0, 0, nullptr, nullptr, PreviewViewState},
    {kRuzuActionFirstNavigatorPage, kRuzuActionLastNavigatorPage, "RuzuGoToNavigatorPage",
     "ARuzuGoToNavigatorPage", nullptr, 0, 0, 0, nullptr, nullptr, CurrentPage},
    {kRuzuActionFirstNavigatorDocument, kRuzuActionLastNavigatorDocument, "RuzuGoToNavigatorDocument",
     "ARuzuGoToNavigatorDocument", nullptr, 0, 0, 0, nullptr, nullptr, CurrentDocument},
    {kRuzuActionFirstDocumentPage, kRuzuActionLastDocumentPage, "RuzuGoToDocumentPage",
     "ARuzuGoToDocumentPage", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {kRuzuActionLastWorkingPage, 0, "RuzuLastWorkingPage", "ARuzuLastWorkingPage", nullptr, 0, 0, 0, nullptr,
     nullptr, nullptr},
    {kRuzuActionNextPage, kRuzuActionFollowingPage, "RuzuPage", "ARuzuPage", nullptr, 0, 0, 0, nullptr,
     CanGoPage, nullptr},
    {kRuzuActionBlackScreen, kRuzuActionWhiteScreen, "RuzuBreakScreenColor", "ARuzuBreakScreenColor", nullptr,
     0, 0, 0, nullptr, nullptr, nullptr},
    {kRuzuActionVisibleInk, 0, "RuzuVisibleInk", "ARuzuVisibleInk", nullptr, 0, 0, 0, nullptr, CanRuzuInk,
     InkVisible},
    {kRuzuActionVisibleMemo, 0, "RuzuVisibleMemo", "ARuzuVisibleMemo", nullptr, 0, 0, kMemoConditions,
     nullptr, MemoAllowed, MemoVisible},
    {kRuzuActionAddMemo, 0, "RuzuAddMemo", "ARuzuAddMemo", nullptr, 0x8, 0, kMemoConditions, nullptr,
     MemoAllowed, nullptr},
    {kRuzuActionEditMemo, 0, "RuzuEditMemo", "ARuzuEditMemo", nullptr, 0, 0, kMemoConditions, nullptr,
     MemoSelected, nullptr},
    {kRuzuActionCopyMemo, 0, "RuzuCopyMemo", "ARuzuCopyMemo", nullptr, 0x8, 0, kMemoConditions, nullptr,
     MemoSelected, nullptr},
    {kRuzuActionRemoveMemo, 0, "RuzuRemoveMemo", "ARuzuRemoveMeno", nullptr, 0, 0, kMemoConditions, nullptr,
     MemoSelected, nullptr},
    {kRuzuActionInkPen, kRuzuActionInkHighlighter, "RuzuInkPen", "ARuzuInkPen", nullptr, 0, 0, 0, nullptr,
     PageHasSlide, CurrentTool},
    {kRuzuActionInkErase, 0, "RuzuInkErase", "ARuzuInkErase", nullptr, 0, 0, 0, nullptr, CanEraseInk,
     nullptr},
    {kRuzuActionInkColor, 0, "RuzuInkColor", "ARuzuInkColor", nullptr, 0, 0, 0, nullptr, PageHasSlide,
     InkColor},
    {kRuzuActionCursorArrow, 0, "RuzuCursorArrow", "ARuzuCursorArrow", nullptr, 0, 0, 0, nullptr, nullptr,
     CurrentTool},
    {kRuzuActionFirstImageCursor, kRuzuActionLastImageCursor, "RuzuImageCursor", "ARuzuImageCursor", nullptr,
     0, 0, 0, nullptr, nullptr, CurrentTool},
    {kRuzuActionSpotlighting, 0, "RuzuSpotlighting", "ARuzuSpotlighting", nullptr, 0, 0, 0, nullptr, nullptr,
     CurrentTool},
    {kRuzuActionSpotLaser, kRuzuActionUnderlineLaser, "RuzuLaserCursor", "ARuzuLaserCursor", nullptr, 0, 0, 0,
     nullptr, nullptr, CurrentTool},
    {kRuzuActionFirstArrowMode, kRuzuActionLastArrowMode, "RuzuArrowMode", "ARuzuArrowMode", nullptr, 0, 0, 0,
     nullptr, nullptr, ArrowMode},
    {kRuzuActionTickStamp, kRuzuActionCrossStamp, "RuzuStamp", "ARuzuStamp", nullptr, 0, 0, 0, nullptr,
     nullptr, CurrentTool},
    {kRuzuActionEraseStamp, 0, "RuzuEraseStamp", "ARuzuEraseStamp", nullptr, 0, 0, 0, nullptr, HasStamps,
     nullptr},
    {kRuzuActionEmphasisOn, kRuzuActionEmphasisOff, "RuzuEmpasisEffect", "ARuzuEmpasisEffect", nullptr, 0, 0,
     0, nullptr, nullptr, EmphasisMode},
    {kRuzuActionAutoTransition, 0, "RuzuAutoTransition", "ARuzuAutoTransition", nullptr, 0x4000000, 0, 0,
     nullptr, HasAutoTransition, AutoTransition},
    {kRuzuActionQuit, 0, "RuzuQuit", "ARuzuQuit", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {kRuzuActionEnd, 0, "RuzuQuitRunRuzu", "ARuzuQuitRunRuzu", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {kRuzuActionTrayWindow, 0, "RuzuTrayWindow", "ARuzuTrayWindow", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {kRuzuActionPopupMenu, 0, "RuzuSlideRuzuPopupMenu", "ARuzuSlideRuzuPopupMenu", nullptr, 0, 0, 0, nullptr,
     nullptr, nullptr},
    {kRuzuActionArrowHide, 0, "RuzuArrowRuzuHide", "ARuzuArrowRuzuHide", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {kRuzuActionNextStep, kRuzuActionPreviousStep, "RuzuGoto", "ARuzuGoto", nullptr, 0, 0, 0, nullptr,
     nullptr, nullptr},
    {kRuzuActionNextStepPastTransition, 0, "RuzuGoto", "ARuzuGoto", nullptr, 0, 0, 0, nullptr, nullptr,
     nullptr},
    {kRuzuActionPause, kRuzuActionResume, "RuzuPauseResume", "ARuzuPauseResume", nullptr, 0, 0, 0, nullptr,
     nullptr, nullptr},
    {kRuzuActionShapeTrigger, 0, "RuzuShapeAnimationLink", "ARuzuShapeAnimationLink", nullptr, 0, 0, 0,
     nullptr, nullptr, nullptr},
    {kRuzuActionShapeHyperlink, 0, "RuzuShapeHyperlink", "ARuzuShapeHyperlink", nullptr, 0, 0, 0, nullptr,
     nullptr, nullptr},
    {kRuzuActionSync, 0, "RuzuSync", "ARuzuSync", nullptr, 0x8, 0, 0, nullptr, Always, nullptr},
    {kRuzuActionHelp, 0, "RuzuHelp", "ARuzuHelp", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {kRuzuActionPreviewNextPage, kRuzuActionPreviewPreviousPage, "RuzuPreviewHandlerPage",
     "ARuzuPreviewHandlerPage", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {kRuzuActionPreviewCopy, 0, "RuzuPreviewHandlerCopy", "ARuzuPreviewHandlerCopy", nullptr, 0, 0, 0,
     nullptr, nullptr, nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};

// Closed by a null row in the same way as the action table.
ActionGroup g_ruzuGroups[] = {
    {"SlideRuzu", 374, g_ruzuActions},
    {nullptr, 0, nullptr},
};

// Not const, because CreateActionRuzuModule writes the resources member at run time.
QelActionModuleInfo g_ruzuModuleInfo = {u"QelModU.ZOR_ACTIONSHOW_MOD", {0, 0}, nullptr, nullptr};

} // namespace ZorRuzuModuleTable

// Hands out the static table itself; the caller must not free it.
ActionGroup* CZorActionRuzuModule::GetActionTable()
{
    return ZorRuzuModuleTable::g_ruzuGroups;
}

// The address is that of the one shared record, whose resources are filled in only once
// CreateActionRuzuModule has run.
const QelActionModuleInfo* CZorActionRuzuModule::GetModuleInfo()
{
    return &ZorRuzuModuleTable::g_ruzuModuleInfo;
}

// Fills in the shared module info before the object is made, so that a module obtained here finds
// its resources set. A further call writes the same record again.
QelRefHolder<IQelActionModule> CreateActionRuzuModule()
{
    const QEL_MODULE_DEF* module = QelGetModuleDef(0);
    ZorRuzuModuleTable::g_ruzuModuleInfo.resources =
        module && module->resourceInstance ? module->resourceInstance : QelGetProgramInstance();
    return QelMakeCountedNoThrow<CZorActionRuzuModule>();
}
