/*
 * Turns what the frame's controls report (a picked item, two numbers, a bare id) into parameter
 * sets and runs them as document commands. An item pick is first routed by its id: either straight
 * to a command with a pair set, or to the handler of its picker. Commands leave through the road,
 * whose engine form looks up the action for the id and marker, runs it and gives it back. The
 * current marker is asked of the road again for each command, so nothing here holds on to a
 * document between calls. The context at the end serves the other direction, caching sets filled
 * from the document during one update.
 */
#include "commands/frameuimanager.h"

#include "commands/actionmanager.h"
#include "commands/dialogex.h"
#include "commands/frameuidocument.h"
#include "formats/marker/izormarker.h"
#include "foundation/string/qelstring.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"
#include <algorithm>
#include <initializer_list>

namespace {

bool InList(UINT id, std::initializer_list<UINT> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Both ends belong to the range, so a run's last id matches too.
bool InRange(UINT id, UINT first, UINT last)
{
    return id >= first && id <= last;
}

bool IsEffectGallery(UINT id)
{
    for (const FrameActionRange& run : kFrameEffectGalleries)
        if (InRange(id, run.first, run.last)) return true;
    return false;
}

bool IsChartSetting(UINT id)
{
    for (const FrameChartSetting& setting : kFrameChartSettings)
        if (setting.id == id) return true;
    return false;
}

bool IsPagePicker(UINT id)
{
    for (const FramePagePicker& picker : kFramePagePickers)
        if (picker.picker == id) return true;
    return false;
}

// Gallery, list and page picks that the pickers' own handlers take.
bool IsHandledItemPick(UINT id)
{
    // An id accepted here that no earlier branch of OnItemPicked tests for falls through to
    // PickPage. A new gallery therefore needs its id here and, unless it is a page pick, a branch
    // there as well.
    return InList(id, {kFrameActionGradientGallery, kFrameActionHatchGallery, kFrameActionPictureShapeGallery,
                       kFrameActionPictureColorGallery, kFrameActionBrightnessList, kFrameActionContrastList,
                       kFrameActionPictureModeList, kFrameActionBulletGallery, kFrameActionNumberingGallery,
                       kFrameActionWordArtStyle, kFrameActionCommandList, kFrameActionShapeGalleryLastGroup,
                       kFrameActionShapeGallery, kFrameActionTransitionGallery, kFrameActionThemeRuzu,
                       kFrameActionTickStampPicker, kFrameActionCrossStampPicker}) ||
           FrameActionIn(kFramePictureShapeGalleries, id) || FrameActionIn(kFrameShapeGalleries, id) ||
           FrameActionIn(kFrameSelectionPickers, id) || FrameActionIn(kFrameTransitionGalleries, id) ||
           IsPagePicker(id) || IsEffectGallery(id) || IsChartSetting(id) ||
           InRange(id, kFrameActionFirstChartType, kFrameActionLastChartType) ||
           InRange(id, kFrameActionWordArtShape, kFrameActionWordArtStyleList);
}

} // namespace

// The pair lists are searched before the handler ids, so an id found in both runs as a pair and
// its handler is not called. A handler route carries the picked id itself as its command; an id
// found nowhere keeps the default, Ignored.
ZorItemPickRoute ZorRouteItemPicked(UINT id)
{
    for (const FramePairList& row : kFramePairLists)
        if (row.list == id) return {ZorItemPickKind::Pair, row.command, row.firstIsIndex};
    if (IsHandledItemPick(id)) return {ZorItemPickKind::Handler, id, false};
    return {};
}

bool ZorFrameUIHandlesColor(UINT id)
{
    return FrameActionIn(kFrameFillColorPickers, id) ||
           InList(id, {kFrameActionLineColorOnly, kFrameActionLineColor, kFrameActionBorderColor,
                       kFrameActionTablePenColor, kFrameActionFontColor, kFrameActionRuzuPenColor,
                       kRuzuActionInkColor, kFrameActionShadowColorPicker, kFrameActionGlowColorPicker,
                       kFrameActionRecolorColor});
}

bool ZorFrameUIHandlesIndex(UINT id)
{
    return InList(id, {kFrameActionLineWidthList, kFrameActionLineDashList, kFrameActionArrowList,
                       kFrameActionTablePenWidth, kFrameActionTablePenStyle});
}

bool ZorFrameUIHandlesCommit(UINT id)
{
    return InList(id, {kFrameActionFindBox, kFrameActionWordArtFace, kFrameActionWordArtSize,
                       kFrameActionFontFace, kFrameActionFontSize, kFrameActionMultiplier, kFrameActionZoom,
                       kFrameActionZoomBox, kFrameActionRuzuMonitor, kFrameActionViewOption,
                       kFrameActionViewChoice, kFrameActionTableRowHeight, kFrameActionTableColumnWidth,
                       kFrameActionTableWidthBox, kFrameActionTableHeightBox}) ||
           FrameActionIn(kFrameShapeWidthBoxes, id) || FrameActionIn(kFrameShapeHeightBoxes, id);
}

// These four face and size boxes are also in the commit list above; the other commit boxes are not
// taken for updates.
bool ZorFrameUIHandlesUpdate(UINT id)
{
    return InList(
        id, {kFrameActionWordArtFace, kFrameActionFontFace, kFrameActionWordArtSize, kFrameActionFontSize});
}

// An entry's place in the text decides its id. "Open;;Close" gives Open with 4096, a separator,
// Close with 4098, then three separators. Parts after the sixth are dropped.
std::array<ZorFramePopupItem, 6> ZorSplitFramePopupItems(const std::u16string& text)
{
    std::array<ZorFramePopupItem, 6> items;
    std::u16string::size_type pos = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Set before the text is looked at, so separators use up an id too and the later entries
        // keep theirs.
        items[i].command = UINT(4096 + i);
        // Only a position beyond the end means the text is used up. A position equal to the size
        // is still a valid, empty last part, as after the semicolon in "A;".
        if (pos > text.size()) continue;
        const std::u16string::size_type end = text.find(u';', pos);
        const std::u16string part =
            text.substr(pos, end == std::u16string::npos ? std::u16string::npos : end - pos);
        // Without another semicolon the position moves one past the end, which makes the remaining
        // rounds skip; substr would throw on such a position.
        pos = end == std::u16string::npos ? text.size() + 1 : end + 1;
        // An empty part changes nothing, since a new item already is a separator with no text.
        if (!part.empty()) {
            items[i].text = part;
            items[i].separator = false;
        }
    }
    return items;
}

int CZorFrameUIManager::InitControl(UINT id, IZorFrameUICombo& combo)
{
    if (id == kFrameActionWordArtFace) {
        combo.RemoveAll();
        // The single blank entry is selected straight away, so the word-art face box starts out
        // showing no face.
        combo.InsertItem(0, std::u16string(), 0xFFFF0001u, 6);
        combo.SelectItem(0);
    } else if (id == kFrameActionFontFace) {
        // Only emptied: no face is added at this point.
        combo.RemoveAll();
    } else if (id == kFrameActionFindBox) {
        LoadFindHistory(combo);
    }
    // The answer is 1 for ids that no branch names as well; their combos are left untouched.
    return 1;
}

int CZorFrameUIManager::ExecuteById(UINT id)
{
    // The marker may be null: the action manager's enabled check decides.
    m_road.ExecuteCommand(m_road.CurrentMarker(), id);
    // The command's own result is dropped, so 1 does not tell whether anything ran.
    return 1;
}

int CZorFrameUIManager::RuzuPopupMenu(UINT, int kind, HWND window, int x, int y)
{
    CQelStringW text;
    text.LoadShortString(QelGetProgramInstance(), kind == 0 ? kZorFramePopupText : kZorFramePopupOtherText);
    const std::array<ZorFramePopupItem, 6> items = ZorSplitFramePopupItems(text.GetString());
    // The point is in the window's client area; the menu stands on the
    // screen.
    RECT client{};
    // The client point stays as the fallback when the window's rectangle cannot be read. With a
    // rectangle starting at (200, 100), the point (15, 20) becomes (215, 120).
    POINT screen{x, y};
    if (QelGetWindowScreenRect(window, &client)) screen = POINT{client.left + x, client.top + y};
    m_road.TrackPopupMenu(window, screen, items);
    return 1;
}

int CZorFrameUIManager::OnPairPicked(UINT id, int first, int second)
{
    if (id != kFrameActionTableGrid) return 1;
    // The table grid: rows and columns.
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 1;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorFrameCommandSetId::TableGrid));
    // Both counts are stored as 16-bit unsigned values. A pick of 3 and 4 gives Rows 3 and Columns
    // 4, and the insert-table command runs, not the id of the grid that was picked.
    ParamSetInt(set, FrameKey(FrameTableGridKey::Rows), first, PARAM_UINT16);
    ParamSetInt(set, FrameKey(FrameTableGridKey::Columns), second, PARAM_UINT16);
    m_road.RunCommandWithSet(marker, kFrameActionInsertTable, set.Get());
    return 1;
}

int CZorFrameUIManager::OnItemPicked(UINT id, int index, std::intptr_t data, std::intptr_t extra)
{
    const ZorItemPickRoute route = ZorRouteItemPicked(id);
    // The sets' items are 32 bits wide: a wider data value is not sent cut
    // short, nor taken as an index.
    if (data < INT32_MIN || data > INT32_MAX) return 1;
    // With index 2 and data 7 the command gets the pair {2, 7} when the row asks for the index,
    // else {0, 7}.
    if (route.kind == ZorItemPickKind::Pair) {
        RunCommandWithPair(route.command, route.firstIsIndex ? index : 0, LONG(data));
        return 1;
    }
    // Past this point the id is known to be a handler's. The range tests below may therefore span
    // ids that the routing does not accept, as those have returned already.
    if (route.kind != ZorItemPickKind::Handler) return 1;
    if (id == kFrameActionGradientGallery || id == kFrameActionHatchGallery || IsEffectGallery(id) ||
        FrameActionIn(kFramePictureShapeGalleries, id) ||
        InRange(id, kFrameActionPictureColorGallery, kFrameActionContrastList) ||
        id == kFrameActionPictureModeList) {
        PickEffect(id, index, data);
    } else if (id == kFrameActionBulletGallery || id == kFrameActionNumberingGallery) {
        PickBullets(id == kFrameActionNumberingGallery, data);
    } else if (id == kFrameActionWordArtStyle ||
               InRange(id, kFrameActionWordArtShape, kFrameActionWordArtStyleList)) {
        PickWordArt(id, data);
    } else if (FrameActionIn(kFrameShapeGalleries, id)) {
        PickShapeTool(index, int(data));
    } else if (id == kFrameActionShapeGalleryLastGroup) {
        // This gallery stands for one fixed group, 8, so its index is ignored; the other shape
        // galleries pass their index as the group.
        PickShapeTool(8, int(data));
    } else if (InRange(id, kFrameActionFirstChartType, kFrameActionLastChartType) || IsChartSetting(id)) {
        PickChart(id, index, data);
    } else if (id == kFrameActionCommandList) {
        // The listed command of the entry, when that is still a command id.
        if (m_road.CurrentMarker() && data >= 0 && data <= 0xFFFF - kFrameActionFirstListedCommand)
            m_road.ExecuteCommand(m_road.CurrentMarker(), UINT(kFrameActionFirstListedCommand + data));
    } else if (FrameActionIn(kFrameTransitionGalleries, id)) {
        // Here the index is the transition group and the data the entry within it. The extra value
        // is handed on without the 32-bit check made on the data.
        PickTransition(index, data, extra);
    } else {
        PickPage(id, index, data);
    }
    return 1;
}

// True means that the road found an action for the id, not that the command succeeded.
bool CZorFrameUIManager::RunWithSet(UINT id, IQelParameterSet* set)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return false;
    return m_road.RunCommandWithSet(marker, id, set);
}

bool CZorFrameUIManager::RunCommandWithPair(UINT id, LONG first, LONG data)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kZorFrameUIPairSetId));
    // A set that cannot be made leaves the error state set; the command
    // still runs with no set.
    ParamSetInt(set, FrameKey(FramePairKey::First), first, PARAM_ULONG);
    ParamSetInt(set, FrameKey(FramePairKey::Data), data, PARAM_ULONG);
    return m_road.RunCommandWithSet(marker, id, set.Get());
}

bool CZorFrameUIManager::RunCommandWithFloat(UINT id, float value)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(kZorFrameUIFloatSetId));
    ParamSetFloat(set, FrameKey(FrameValueKey::Value), value);
    return m_road.RunCommandWithSet(marker, id, set.Get());
}

// Skips the enabled check and the dialog that the full command road may involve, so the caller
// must supply a set that is ready to use.
bool CZorEngineFrameUIRoad::RunCommandWithSet(IZorMarker* marker, UINT id, IQelParameterSet* set)
{
    const QelActionForCommand found = GetActionForCommand(id, marker);
    if (!found.action) return false;
    // The answer is whether an action ran; a command reports its own
    // failure to the user.
    (void)found.action->Execute(set);
    // The action was obtained for this call and goes back to the manager that gave it, after its
    // last use. When the lookup finds none there is nothing to give back.
    found.manager->ReleaseAction(found.action);
    return true;
}

int CZorEngineFrameUIRoad::ExecuteCommand(IZorMarker* marker, UINT id)
{
    IZorCommandEngine* engine = GetCommandEngine();
    IQelActionManager* manager = engine ? engine->GetActionManager() : nullptr;
    if (!manager) return 0;
    // The record is a local passed by address, so it is valid only until the call returns.
    const QelCommandRecord record{id, marker};
    return manager->ExecuteCommand(&record);
}

// The steps run in order and each depends on the one before: parameters, confirmation, execution.
// A cancelled dialog still answers true, because the action was found, and the action is released
// on that path as well.
bool CZorEngineFrameUIRoad::RunCommandWithDialog(IZorMarker* marker, UINT id, IQelParameterSet* set)
{
    const QelActionForCommand found = GetActionForCommand(id, marker);
    if (!found.action) return false;
    // The parameter step fills the set (the command's dialog); only a
    // confirmation of 1 lets the command run. The command reports its own
    // failure to the user.
    if (found.action->GetParameters(set) && found.action->Confirm(set) == 1) (void)found.action->Execute(set);
    found.manager->ReleaseAction(found.action);
    return true;
}

CZorEngineFrameUIRoad::CZorEngineFrameUIRoad(MarkerSource source, IZorFrameUIMemory* memory)
    : m_source(std::move(source)), m_memory(memory)
{}

// Defined here because the document is held by unique_ptr and the header only declares its class;
// deleting it needs the full type, which this file includes.
CZorEngineFrameUIRoad::~CZorEngineFrameUIRoad() = default;

// One document object serves every marker and is pointed at the new one on each call. A pointer
// kept from an earlier call therefore answers for the latest marker, not the one it was asked for.
IZorFrameUIDocument* CZorEngineFrameUIRoad::Document(IZorMarker* marker)
{
    if (!marker) return nullptr;
    if (!m_document) m_document = std::make_unique<CZorFrameUIDocument>();
    m_document->SetMarker(marker);
    return m_document.get();
}

bool CZorEngineFrameUIRoad::IsPreviewing()
{
    return QelGetActionPreviewManager().IsPreviewing();
}

// The marker is captured as a bare pointer and read at each fill, so it must outlive the context.
// With a null marker the sets stay as they were created.
CZorFrameUIContext::CZorFrameUIContext(IZorMarker* marker)
    : m_fill([marker](IQelParameterSet* set) { return marker ? marker->GetGlobalParameters(set) : 0; })
{}

HRESULT CZorFrameUIContext::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IZorFrameUICtx) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IZorFrameUICtx*>(this);
        // No reference is added for the caller: the owner decides the context's life, and the
        // pointer is good only as long as the context exists.
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// On entry *out must be null or hold a counted set, since what it holds is released before being
// replaced. A garbage pointer would be called through.
int CZorFrameUIContext::GetParameterSet(DWORD setId, IQelParameterSet** out)
{
    if (!out) return 0;
    auto it = m_cache.find(setId);
    if (it == m_cache.end()) {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(setId));
        // A failure is not cached, so the next request for the id tries again, and *out keeps what
        // it held.
        if (!set) return 0;
        // The filler's answer is not looked at: the set is cached as it was left and is not filled
        // again for this context.
        if (m_fill) m_fill(set.Get());
        it = m_cache.emplace(setId, std::move(set)).first;
    }
    // Releasing first is fine even when *out already holds this very set, because the cache keeps
    // a reference of its own.
    if (*out) (*out)->Release();
    *out = it->second.Get();
    (*out)->AddRef();
    return 1;
}
