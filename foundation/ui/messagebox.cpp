/*
 * Shows message boxes unless the application engine's preset word already answers for their button
 * type. Both sources start null and are set through the two setters, so the code also runs without
 * the engine, with no frame and no preset. The public box functions go through show or
 * showResource, which ask for the preset before opening a box. Those without an owner argument use
 * GetDialogOwnerWindow.
 */
#include "foundation/ui/messagebox.h"

#include "foundation/string/qelstring.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"

#include <atomic>

namespace {

std::atomic<MainFrameWindowFn> g_mainFrame{nullptr};
std::atomic<PresetAnswerWordFn> g_presetWord{nullptr};

// The window at the top of a window's chain of owners.
HWND topLevelOwner(HWND window)
{
    // A bound, so that a chain that loops cannot hang.
    for (int i = 0; window && i < 64; ++i) {
        HWND owner = GetWindow(window, GW_OWNER);
        if (!owner || owner == window) break;
        window = owner;
    }
    return window;
}

int show(UINT type, HWND owner, const WCHAR* text, const WCHAR* caption)
{
    if (const int preset = GetPresetMessageBoxAnswer(type)) return preset;
    return QelMessageBox(owner, text, caption, type);
}

int showResource(UINT type, HWND owner, HMODULE module, UINT stringId)
{
    // Asked before the string is loaded, so a preset answer costs no resource access.
    if (const int preset = GetPresetMessageBoxAnswer(type)) return preset;
    CQelStringW text;
    text.LoadString(module, stringId);
    return QelMessageBox(owner, text.GetString(), nullptr, type);
}

} // namespace

void SetMainFrameWindowSource(MainFrameWindowFn source)
{
    g_mainFrame.store(source);
}

void SetPresetAnswerWordSource(PresetAnswerWordFn source)
{
    g_presetWord.store(source);
}

HWND GetDialogOwnerWindow()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // registers a source between them.
    const MainFrameWindowFn frame = g_mainFrame.load();
    HWND main = frame ? frame() : nullptr;
    if (!main) main = FindWindowW(u"TrelkViewerApp : 8.0", nullptr);
    HWND top = topLevelOwner(main);
    HWND w = GetLastActivePopup(top);
    // Climbs from the last active pop-up towards top, because that pop-up may be a tool window
    // with a suitable owner further up.
    for (int i = 0; w && w != top && i < 64; ++i) {
        if ((GetWindowLongW(w, GWL_STYLE) & WS_POPUP) && !(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
            return w;
        w = GetWindow(w, GW_OWNER);
    }
    return top;
}

int GetPresetMessageBoxAnswer(UINT type)
{
    const PresetAnswerWordFn source = g_presetWord.load();
    const DWORD word = source ? source() : 0;
    if ((word & 0xFFFFFF) == 0) return 0;
    struct Group
    {
        DWORD bits[3];
        int answers[3];
    };
    // Indexed by the MB_ button type, so the order must stay OK, OK/Cancel, Abort/Retry/Ignore,
    // Yes/No/Cancel, Yes/No, Retry/Cancel.
    static const Group groups[] = {
        {{0x1, 0, 0}, {IDOK, 0, 0}},
        {{0x10, 0x20, 0}, {IDOK, IDCANCEL, 0}},
        {{0x100, 0x200, 0x400}, {IDABORT, IDRETRY, IDIGNORE}},
        {{0x1000, 0x2000, 0x4000}, {IDYES, IDNO, IDCANCEL}},
        {{0x10000, 0x20000, 0}, {IDYES, IDNO, 0}},
        {{0x100000, 0x200000, 0}, {IDRETRY, IDCANCEL, 0}},
    };
    const UINT buttons = type & MB_TYPEMASK;
    if (buttons >= std::size(groups)) return 0;
    // For MB_YESNO (4) the mask is 0xF0000: a word of 0x20000 gives IDNO, while 0x30000 equals
    // neither bit and gives 0.
    const DWORD group = word & (0xFu << (4 * buttons));
    for (int i = 0; i < 3; ++i)
        if (groups[buttons].bits[i] && group == groups[buttons].bits[i]) return groups[buttons].answers[i];
    return 0;
}

int RuzuMessageBox(UINT type, const WCHAR* text, const WCHAR* caption)
{
    return show(type, GetDialogOwnerWindow(), text, caption);
}

void RuzuMessageBoxWithOwner(UINT type, HWND owner, const WCHAR* text, const WCHAR* caption)
{
    show(type, owner, text, caption);
}

int RuzuResourceMessageBox(UINT type, HMODULE module, UINT stringId)
{
    return showResource(type, GetDialogOwnerWindow(), module, stringId);
}

void RuzuResourceMessageBoxWithOwner(UINT type, HWND owner, HMODULE module, UINT stringId)
{
    showResource(type, owner, module, stringId);
}
