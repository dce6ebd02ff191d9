// The bar manager's floating bars (the bars torn off drop-downs, the host
// of their windows, their part of the layout record), the drag of docked
// bars and the dock layout in the settings store.
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/core/frameutils.h"
#include "frame/manager/bars/bardrag.h"
#include "frame/manager/bars/barmanager.h"
#include "platform/registry/registry.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace QelBarFloatImpl {

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The stored placement of a floating window: the size of the record, flags,
// the show command, the minimised and maximised positions and the normal
// rectangle, eleven 32-bit values (44 bytes).
constexpr LONG kPlacementLength = 44;
constexpr LONG kMaxWindowExtent = 16384;
constexpr LONG kMaxCoordinate = 32767;

// The name of a piece of the stored record: "DockInfo" and its index.
std::u16string PieceName(int index)
{
    std::u16string name = u"DockInfo";
    for (const char c : std::to_string(index))
        name.push_back(char16_t(c));
    return name;
}

} // namespace QelBarFloatImpl

// ---------------------------------------------------------------------------
// Floating bars

void CQelFrameBarManager::ReleaseBar(CQelToolBar* bar)
{
    if (m_mouseBar == bar) SetMouseBar(nullptr);
    if (m_captureBar == bar) m_captureBar = nullptr;
    SetHotItem(nullptr);
}

IQelFrameBar* CQelFrameBarManager::CreateTearOffBar(int id, const WCHAR* caption)
{
    if (CQelToolBar* bar = m_bars.FindBar(id)) return bar;
    CQelToolBar* bar = m_bars.GetOrCreateBarOfKind(QEL_BAR_TOOLBAR, id, 1, 0);
    if (!bar) return nullptr;
    bar->SetName(caption);
    bar->FillItems(nullptr);
    bar->SetDocked(false);
    bar->SetTornOff(true);
    return bar;
}

bool CQelFrameBarManager::ReturnBarToDefaultPlace(int id)
{
    const QelBarDescriptor* descriptor = FindBarDescriptor(id);
    CQelToolBar* bar = m_bars.FindBar(id);
    if (!descriptor || !bar) return false;
    CQelFloatingBarWnd* window = FindFloatingBarWnd(bar);
    // A hidden bar stays hidden; it shows at its place when it is shown.
    if (!window && !bar->IsDocked()) return false;
    CancelTracking();
    if (window) window->CloseLater();
    if (bar->IsDocked()) GetDockSite(bar->GetDockSide())->DockOrUndock(bar, false);
    const int side = std::clamp(int(descriptor->dockSide), 0, 3);
    CQelDockSite* site = GetDockSite(side);
    bar->SetRowOffset(0);
    bar->Dock(GetWindow(), side);
    // Where the default layout puts it: in the row of the bar listed before
    // it on the same side when it joins that row, else in a row of its own
    // after that bar's row (first on the side when none comes before it).
    CQelDockLayout* after = nullptr;
    bool join = false;
    for (const QelBarDescriptor* row = m_toolbarSets.GetCurrentBarTable(); row && row->id != -1; ++row) {
        if (row == descriptor) break;
        CQelToolBar* other = m_bars.FindBar(row->id);
        if (std::clamp(int(row->dockSide), 0, 3) != side || !other || !other->IsDocked() ||
            other->GetDockSide() != side)
            continue;
        after = site->FindRowOfBar(other);
        join = (descriptor->style & QEL_BAR_STYLE_JOIN_ROW) != 0;
    }
    if (after && join)
        after->AddBar(bar);
    else
        site->InsertRow(after, bar, 0, 0);
    site->InvalidateSize();
    RequestLayout();
    return true;
}

void CQelFrameBarManager::RefreshBars(IQelItemVisitor* visitor)
{
    m_bars.RefreshBars(visitor);
    for (const auto& window : m_floating.GetBarWindows())
        if (CQelToolBar* bar = window->GetBar(); bar && window->GetWindow()) {
            bar->UpdateCommandUI(visitor);
            InvalidateRect(window->GetWindow(), nullptr, FALSE);
        }
}

CQelDockSite* CQelFrameBarManager::FindDockSiteAt(POINT screen)
{
    RECT frame{};
    if (!QelGetWindowScreenRect(GetWindow(), &frame)) return nullptr;
    return m_docks.FindDropSite(POINT{screen.x - frame.left, screen.y - frame.top});
}

bool CQelFrameBarManager::DockBarAt(CQelToolBar* bar, CQelDockSite* site, int offset)
{
    if (!bar || !site || !site->DropBarAt(bar, offset)) return false;
    site->InvalidateSize();
    RequestLayout();
    return true;
}

bool CQelFrameBarManager::XFloatingHost::DropFloatingBar(CQelFloatingBarWnd* window, POINT screen)
{
    CQelDockSite* site = m_owner->FindDockSiteAt(screen);
    CQelToolBar* bar = window ? window->GetBar() : nullptr;
    RECT rect{};
    if (!site || !bar || !QelGetWindowScreenRect(window->GetWindow(), &rect)) return false;
    bar->SetFloatRect(rect);
    return m_owner->DockBarAt(bar, site, site->DropOffsetFor(screen, rect));
}

bool CQelFrameBarManager::XFloatingHost::IsOverDockSite(POINT screen)
{
    return m_owner->FindDockSiteAt(screen) != nullptr;
}

bool CQelFrameBarManager::XFloatingHost::IsInsideLayout(POINT screen)
{
    RECT frame{};
    if (!QelGetWindowScreenRect(m_owner->GetWindow(), &frame)) return true;
    const RECT layout = m_owner->GetLayoutRect();
    const POINT client{screen.x - frame.left, screen.y - frame.top};
    return client.x >= layout.left && client.x < layout.right && client.y >= layout.top &&
           client.y < layout.bottom;
}

void CQelFrameBarManager::XFloatingHost::ReturnFocusToView()
{
    if (IQelFrameSite* site = m_owner->m_frame ? m_owner->m_frame->GetFrameSite() : nullptr)
        site->ReturnFocusToView();
}

void CQelFrameBarManager::XFloatingHost::DockBarBack(CQelFloatingBarWnd* window)
{
    if (window) m_owner->DockFloatingBar(window->GetBar());
}

void CQelFrameBarManager::XFloatingHost::OnFloatingBarClosed(CQelFloatingBarWnd* window)
{
    // The bar is hidden; it floats again when it is shown.
    if (window) window->CloseLater();
}

void CQelFrameBarManager::XFloatingHost::OnFloatingWindowDestroyed(CQelFloatingBarWnd* window)
{
    m_owner->m_floating.OnBarWindowDestroyed(window);
}

// ---------------------------------------------------------------------------
// Dragging a docked bar

bool CQelFrameBarManager::TrackBarDrag(IQelFrameBar* face, const CQelFrameItemMsg& press)
{
    CQelToolBar* bar = face ? m_bars.FindBar(face->GetBarId()) : nullptr;
    if (!bar || static_cast<IQelFrameBar*>(bar) != face || !bar->IsDocked()) return false;
    CQelDockedBarDrag drag(*this, *bar);
    if (!drag.Run(press)) return false;
    const bool taskPane = bar->GetBarKind() == QEL_BAR_TASKPANE;
    // A bar that floats now keeps no press here.
    if (drag.IsTornOff() && !taskPane && m_captureBar == bar) m_captureBar = nullptr;
    // The task pane's side is what the pointer was over.
    if (!drag.IsTornOff() && taskPane) m_hotContainer = GetSitePaneContainer(drag.GetSide());
    RequestLayout();
    if (drag.IsTornOff()) {
        InvalidateRect(GetWindow(), nullptr, FALSE);
        if (m_frame) m_frame->OnFrameStateChanged();
    }
    return true;
}

// ---------------------------------------------------------------------------
// The floating bars' part of the layout record

bool CQelFrameBarManager::SerializeFloatingBars(CQelBarArchive& archive)
{
    using namespace QelBarFloatImpl;
    if (!archive.stream) return false;
    CQelBufStream& stream = *archive.stream;
    if (archive.storing) {
        const CQelFloatingWindows::BarWindows& windows = m_floating.GetBarWindows();
        const auto open = std::count_if(windows.begin(), windows.end(),
                                        [](const auto& window) { return !window->IsClosing(); });
        if (!StreamWriteInt32(stream, LONG(open))) return false;
        for (const auto& window : windows) {
            if (window->IsClosing()) continue;
            CQelToolBar* bar = window->GetBar();
            RECT r = bar->GetFloatRect();
            if (window->GetWindow()) (void)QelGetWindowScreenRect(window->GetWindow(), &r);
            const LONG placement[] = {kPlacementLength, 0,     SW_SHOWNORMAL, -1,      -1, -1, -1,
                                      r.left,           r.top, r.right,       r.bottom};
            if (!StreamWriteInt32(stream, bar->GetBarId())) return false;
            for (const LONG v : placement)
                if (!StreamWriteInt32(stream, v)) return false;
            if (!StreamWriteInt32(stream, CQelFloatingBarWnd::GetStoredFlagWord(bar))) return false;
        }
        return true;
    }
    LONG count = 0;
    if (!StreamReadInt32(count, stream) || count < 0 || count > kMaxStoredFloatingBars) return false;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0, placement[11] = {}, flag = 0;
        if (!StreamReadInt32(id, stream)) return false;
        for (LONG& v : placement)
            if (!StreamReadInt32(v, stream)) return false;
        if (!StreamReadInt32(flag, stream)) return false;
        const RECT r{placement[7], placement[8], placement[9], placement[10]};
        const LONG w = r.right - r.left;
        const LONG h = r.bottom - r.top;
        if (placement[0] != kPlacementLength || w <= 0 || h <= 0 || w > kMaxWindowExtent ||
            h > kMaxWindowExtent || std::abs(r.left) > kMaxCoordinate || std::abs(r.top) > kMaxCoordinate)
            return false;
        CQelToolBar* bar = m_bars.FindBar(int(id));
        if (!bar) bar = GetOrCreateBar(int(id));
        // A bar that does not exist, that a row holds already or that
        // floats twice makes the record a damaged one.
        if (!bar || bar->IsDocked() || FindFloatingBarWnd(bar)) return false;
        bar->SetFloatRect(r);
        if (placement[2] == SW_HIDE || !CQelFloatingBarWnd::KeepsStoredWindow(bar, flag)) continue;
        CQelFloatingBarWnd* window = m_floating.CreateBarWindow(bar, POINT{r.left, r.top}, true);
        if (!window) return false;
        m_floating.Place(window);
    }
    return true;
}

// ---------------------------------------------------------------------------
// The layout in the settings store

std::u16string CQelFrameBarManager::GetDockLayoutKey(const WCHAR* key) const
{
    const std::u16string root = m_frame ? m_frame->GetRegistryName() : std::u16string();
    // The key given names the layout in place of the current set.
    const QelToolbarSetRecord* current = GetCurrentToolbarSet();
    const std::u16string name = key && *key ? std::u16string(key) : current ? current->name : u"";
    if (root.empty() || name.empty()) return {};
    // Every orientation of the workspace keeps its own arrangement.
    return root + u"\\" + name + u"\\" + m_workspace.GetOrientationName();
}

std::u16string CQelFrameBarManager::XWorkspaceOwner::GetWorkspaceRegistryName()
{
    return m_owner->m_frame ? m_owner->m_frame->GetRegistryName() : std::u16string();
}

bool CQelFrameBarManager::XWorkspaceOwner::RelayoutWorkspace()
{
    m_owner->m_docks.InvalidateSizes();
    m_owner->RequestLayout();
    return true;
}

bool CQelFrameBarManager::SaveDockLayout()
{
    // A layout that was never read is never written over.
    if (!m_loadTried) return false;
    const std::u16string key = GetDockLayoutKey();
    if (key.empty()) return false;
    // A settings file that could not be read whole is left as it is.
    if (QelRegistryGetFileState(HKEY_CURRENT_USER) != QelSettingsFileState::Good) return false;
    // An empty stream opened for writing; its block is taken out whole once
    // the record is written.
    CQelMemoryIO io(nullptr, 0);
    ResetMemoryStreamForWrite(io);
    {
        CQelBufStream stream(&io, 10240);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.storing = true;
        if (!SerializeDockLayout(archive)) return false;
    }
    LONG size = 0;
    const std::unique_ptr<void, void (*)(void*)> block(DetachMemoryStreamBuffer(io, &size), std::free);
    if (!block || size < 0 || DWORD(size) > kMaxLayoutSize) return false;
    const BYTE* bytes = static_cast<const BYTE*>(block.get());
    const std::vector<BYTE> record(bytes, bytes + size);
    CQelRegistryTransaction transaction;
    CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
    if (!registry.WriteDwordValue(nullptr, u"InfoSize", DWORD(record.size()))) return false;
    DWORD offset = 0;
    int index = 0;
    do {
        const DWORD piece = std::min<DWORD>(kLayoutPieceSize, DWORD(record.size()) - offset);
        const std::u16string name = QelBarFloatImpl::PieceName(index);
        if (!registry.WriteBinaryValue(nullptr, name.c_str(), record.data() + offset, piece)) return false;
        offset += piece;
        ++index;
    } while (offset < record.size());
    return transaction.Commit() != FALSE;
}

bool CQelFrameBarManager::LoadDockLayout(const WCHAR* name)
{
    m_loadTried = true;
    // The menu bar's companion window goes with the bars it shows.
    m_workspaceHost.RuzuFloatingWindow(false);
    // The stored orientation names the layout's key.
    m_workspace.GetOrientation();
    const bool named = name && *name;
    const std::u16string key = GetDockLayoutKey(name);
    std::vector<BYTE> record;
    bool read = !key.empty();
    if (read) {
        CQelRegistry registry(key.c_str(), HKEY_CURRENT_USER);
        DWORD size = 0;
        read = registry.GetDwordValue(nullptr, u"InfoSize", &size) && size <= kMaxLayoutSize;
        // A named layout that was never stored leaves the present one.
        if (!read && named) return true;
        if (read) record.resize(size);
        DWORD offset = 0;
        for (int index = 0; read && (offset < size || index == 0); ++index) {
            const DWORD want = std::min<DWORD>(kLayoutPieceSize, size - offset);
            std::vector<BYTE> piece(std::max<DWORD>(want, 1));
            DWORD got = DWORD(piece.size());
            const std::u16string name = QelBarFloatImpl::PieceName(index);
            read = registry.GetBinaryValue(nullptr, name.c_str(), piece.data(), &got) && got == want;
            if (read && want) std::memcpy(record.data() + offset, piece.data(), want);
            offset += want;
        }
    }
    bool loaded = false;
    if (read && !record.empty()) {
        void* block = std::malloc(record.size());
        if (block) {
            std::memcpy(block, record.data(), record.size());
            CQelMemoryIO io(block, LONG(record.size()));
            CQelBufStream stream(&io, 10240);
            CQelBarArchive archive;
            archive.stream = &stream;
            loaded = SerializeDockLayout(archive);
        }
    }
    // A layout that shows no bar at all leaves the frame without a way to
    // its commands: the set's own layout instead.
    bool anyShown = m_floating.GetBarWindowCount() > 0;
    for (int i = 0; i < m_bars.GetBarCount() && !anyShown; ++i)
        anyShown = m_bars.GetBarAt(i) && m_bars.GetBarAt(i)->IsDocked();
    if (loaded && anyShown) {
        HandWorkspaceTable();
        return true;
    }
    ResetDockLayout();
    if (GetCurrentToolbarSet()) BuildDefaultDockLayout(m_toolbarSets.GetCurrentBarTable());
    HandWorkspaceTable();
    m_docks.InvalidateSizes();
    RequestLayout();
    // A named layout answers whether it was found; the set's own layout
    // stands in for a damaged one.
    return named;
}

void CQelFrameBarManager::HandWorkspaceTable()
{
    if (const QelToolbarSetRecord* current = GetCurrentToolbarSet())
        m_workspaceHost.SetCommandTable(static_cast<const QelCommandTableRow*>(current->workspaceTable));
}

void CQelFrameBarManager::ResetDockLayout()
{
    m_docks.ResetAll();
    m_floating.DestroyBarWindows();
    CancelTracking();
    m_toolboxHolder.reset();
    m_bars.DeleteAllBars();
    m_previousPressed = nullptr;
}
