// The frame's stored records, which every start reads back from files a user
// or another program can change: the hot-key file, the dock layout of the
// viewer's bars, one toolbar's layout with its items, one item's layout, the
// workspace tree, the context menus' record and the user's toolbar sets in
// the settings store. Each record that reads is written, read back into a
// fresh object and written again: the two writings are the same bytes (a
// stored record read back is the same record).
#include "../fuzzinput.h"

#include "app/window/viewerbars.h"
#include "app/window/viewerbuttons.h"
#include "app/window/viewermenus.h"
#include "commands/viewerhost.h"
#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "frame/bars/toolbar.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/framebarsite.h"
#include "frame/core/keysets.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/sets/toolbarsets.h"
#include "frame/menus/contextmenus.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/panes/workspace/workspacetree.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Site : IQelFrameSite
{
    bool IsCustomizing() override { return false; }
    void RefreshCommandStates() override {}
    void ReturnFocusToView() override {}
    HWND GetWindow() override { return nullptr; }
};

// A frame without a window, its settings under key (empty: none).
struct Frame : IQelBarManagerFrame
{
    explicit Frame(std::u16string key = {}) : registryKey(std::move(key)) {}
    Site site;
    std::u16string registryKey;
    HWND GetWindow() override { return nullptr; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return registryKey; }
    void RequestFrameLayout() override {}
};

// The program's command records and menus, once per process.
void StartFrameData()
{
    static const bool started = [] {
        const QelFuzz::LeakCheckPause pause;
        RegisterViewerButtons();
        GetCommandInfoRegistry()->LoadCtrlItemDescs();
        RegisterViewerMenus();
        return true;
    }();
    (void)started;
}

// Runs the archive over the bytes (loading) or into a new record (storing).
bool Load(const uint8_t* data, size_t size, const std::function<bool(CQelBarArchive&)>& serialize)
{
    void* block = std::malloc(size ? size : 1);
    if (!block) return false;
    if (size) std::memcpy(block, data, size);
    CQelMemoryIO io(block, LONG(size));
    CQelBufStream stream(&io, 4096);
    CQelBarArchive archive;
    archive.stream = &stream;
    return serialize(archive);
}

bool Store(Bytes& out, const std::function<bool(CQelBarArchive&)>& serialize)
{
    CQelMemoryIO io(std::malloc(1), 0);
    {
        CQelBufStream stream(&io, 4096);
        CQelBarArchive archive;
        archive.stream = &stream;
        archive.storing = true;
        if (!serialize(archive)) return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(io.GetData());
    out.assign(bytes, bytes + io.GetSize());
    return true;
}

// Reads the input into a fresh object, writes it, reads that into another
// fresh object and writes it again: the same bytes. make() gives each round
// its own object and the archive call over it.
void ExpectStableRecord(const uint8_t* data, size_t size,
                        const std::function<std::function<bool(CQelBarArchive&)>()>& make)
{
    const auto first = make();
    if (!Load(data, size, first)) return;
    Bytes once;
    QEL_FUZZ_CHECK(Store(once, first));
    const auto second = make();
    QEL_FUZZ_CHECK(Load(once.data(), once.size(), second));
    Bytes twice;
    QEL_FUZZ_CHECK(Store(twice, second));
    QEL_FUZZ_CHECK(once == twice);
}

// The viewer's bar manager with its toolbar set selected, as the window
// makes it.
struct ViewerBars
{
    Frame frame;
    CQelFrameBarManager manager{&frame};
    ViewerBars()
    {
        manager.RegisterToolbarSet(kViewerToolbarSetName, GetViewerBarTable(), nullptr, 0);
        manager.SelectToolbarSet(kViewerToolbarSetName);
    }
};

} // namespace

// The hot-key configuration file: a text that parses is written, parsed and
// written again to the same text.
extern "C" int QelFuzz_hotkey_list(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<CQelKeySet>> sets;
    std::string error;
    if (!CQelKeySetStore::ParseFile(text, sets, error)) return 0;
    CQelKeySetStore store;
    for (auto& set : sets)
        store.AddSet(std::move(set));
    const std::string once = store.FormatFile();
    std::vector<std::unique_ptr<CQelKeySet>> again;
    QEL_FUZZ_CHECK(CQelKeySetStore::ParseFile(once, again, error));
    CQelKeySetStore reloaded;
    for (auto& set : again)
        reloaded.AddSet(std::move(set));
    QEL_FUZZ_CHECK(reloaded.FormatFile() == once);
    return 0;
}

// The dock layout of the viewer's bars (rows, offsets, floating bars and each
// bar's items).
extern "C" int QelFuzz_dock_layout(const uint8_t* data, size_t size)
{
    StartFrameData();
    std::vector<std::unique_ptr<ViewerBars>> kept;
    ExpectStableRecord(data, size, [&kept] {
        kept.push_back(std::make_unique<ViewerBars>());
        CQelFrameBarManager* manager = &kept.back()->manager;
        return std::function<bool(CQelBarArchive&)>(
            [manager](CQelBarArchive& archive) { return manager->SerializeDockLayout(archive); });
    });
    return 0;
}

// One toolbar's layout with its items, into the viewer's toolbar.
extern "C" int QelFuzz_toolbar_layout(const uint8_t* data, size_t size)
{
    StartFrameData();
    std::vector<std::unique_ptr<ViewerBars>> kept;
    ExpectStableRecord(data, size, [&kept] {
        kept.push_back(std::make_unique<ViewerBars>());
        CQelFrameBarManager* manager = &kept.back()->manager;
        CQelToolBar* bar = manager->GetOrCreateBar(kViewerToolbarId);
        return std::function<bool(CQelBarArchive&)>([manager, bar](CQelBarArchive& archive) {
            archive.context = manager;
            return bar && bar->Serialize(archive);
        });
    });
    return 0;
}

// One item's layout (state, sizes, caption and its user command's kind): the
// first byte picks the item's kind.
extern "C" int QelFuzz_item_layout(const uint8_t* data, size_t size)
{
    StartFrameData();
    if (size < 1) return 0;
    const int type = data[0] % 48;
    std::vector<std::unique_ptr<CQelFrameCtrlItem>> kept;
    ExpectStableRecord(data + 1, size - 1, [&kept, type] {
        kept.push_back(CreateFrameCtrlItemForCommand(int(kCmdOpenDocumentViewer), type));
        CQelFrameCtrlItem* item = kept.back().get();
        return std::function<bool(CQelBarArchive&)>(
            [item](CQelBarArchive& archive) { return item && item->Serialize(archive); });
    });
    return 0;
}

// The workspace tree: pages, groups and command items, nested.
extern "C" int QelFuzz_workspace_tree(const uint8_t* data, size_t size)
{
    StartFrameData();
    std::vector<std::unique_ptr<CQelWorkspaceNode>> kept;
    ExpectStableRecord(data, size, [&kept] {
        kept.push_back(CreateWorkspaceNode(QEL_WSNODE_PLAIN));
        CQelWorkspaceNode* node = kept.back().get();
        return std::function<bool(CQelBarArchive&)>([node](CQelBarArchive& archive) {
            return SerializeWorkspaceNode(*node, *archive.stream, archive.storing);
        });
    });
    return 0;
}

// The context menus' record, read over the viewer's slide menu.
extern "C" int QelFuzz_context_menus(const uint8_t* data, size_t size)
{
    StartFrameData();
    CQelContextMenuSet first(nullptr, u"");
    first.AddMenu(kViewerSlideMenuId, u"Default");
    if (!first.ReadRecord(data, size)) return 0;
    std::vector<BYTE> once;
    QEL_FUZZ_CHECK(first.WriteRecord(once));
    CQelContextMenuSet second(nullptr, u"");
    second.AddMenu(kViewerSlideMenuId, u"Default");
    QEL_FUZZ_CHECK(second.ReadRecord(once.data(), once.size()));
    std::vector<BYTE> twice;
    QEL_FUZZ_CHECK(second.WriteRecord(twice));
    QEL_FUZZ_CHECK(once == twice);
    return 0;
}

// The user's toolbar sets in the settings store: the input's lines are key
// names below the frame's user-set key, each with a base set and the dock
// layout's stored pieces; the sets are listed, registered and loaded as the
// window loads them at its start.
extern "C" int QelFuzz_toolbar_sets(const uint8_t* data, size_t size)
{
    StartFrameData();
    static std::unique_ptr<QelFuzz::TempFile> user, machine;
    if (!user) {
        user = std::make_unique<QelFuzz::TempFile>(".user");
        machine = std::make_unique<QelFuzz::TempFile>(".machine");
        machine->Write(nullptr, 0);
    }
    user->Write(nullptr, 0);
    QelRegistrySetFiles(user->Path(), machine->Path());
    static const std::u16string frameKey = u"Software\\Pellimore\\FuzzFrame";
    QelFuzz::Input input(data, size);
    const int count = input.Byte() % 4;
    for (int i = 0; i < count; ++i) {
        std::u16string key;
        for (int n = input.Byte() % 12; n > 0; --n)
            key += char16_t(input.Byte());
        CQelRegistry registry((frameKey + u"\\" + kQelUserToolbarSetKey + u"\\" + key).c_str(),
                              HKEY_CURRENT_USER);
        (void)registry.WriteStringValue(nullptr, u"BaseSet",
                                        input.Byte() & 1 ? kViewerToolbarSetName : u"Other");
    }
    // The rest is the stored layout of the current set, in pieces.
    {
        Frame frame(frameKey);
        CQelFrameBarManager manager(&frame);
        manager.RegisterToolbarSet(kViewerToolbarSetName, GetViewerBarTable(), nullptr, 0);
        manager.SelectToolbarSet(kViewerToolbarSetName);
        CQelRegistry layout(manager.GetDockLayoutKey().c_str(), HKEY_CURRENT_USER);
        const size_t rest = std::min<size_t>(input.Remaining(), CQelFrameBarManager::kLayoutPieceSize);
        (void)layout.WriteDwordValue(nullptr, u"InfoSize", DWORD(rest));
        (void)layout.WriteBinaryValue(nullptr, u"DockInfo0", input.Rest(), DWORD(rest));
    }
    size_t builtinCount = 0;
    const QelBuiltinToolbarSet* rows = GetViewerToolbarSetRows(&builtinCount);
    const CQelToolbarSetStore store(frameKey, std::vector<QelBuiltinToolbarSet>(rows, rows + builtinCount));
    const std::vector<QelToolbarSetItem> items = store.ListSets();
    Frame frame(frameKey);
    CQelFrameBarManager manager(&frame);
    for (size_t i = 0; i < builtinCount; ++i)
        manager.RegisterToolbarSet(rows[i].name, rows[i].barTable, rows[i].workspaceTable, 0);
    store.RegisterUserToolbarSets(manager);
    for (const QelToolbarSetItem& item : items) {
        QEL_FUZZ_CHECK(!item.text.empty());
        store.ApplySet(manager, item);
    }
    manager.SelectToolbarSet(kViewerToolbarSetName);
    manager.LoadDockLayout();
    return 0;
}
