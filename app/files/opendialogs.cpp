/*
 * Runs the file choosers for opening documents and for the file a print goes to, and remembers per
 * dialog id which filter was chosen last. Both work alike: item 0x7000 of the parameter set gives
 * the starting folder and name, a CZorFileDialog is set up and run, and a confirmed choice goes
 * back into the same item. kRows ties a dialog id to its title string and to a slot of g_slots,
 * which carries the filter index from one run to the next. A cancelled dialog stores no index.
 */
#include "app/files/opendialogs.h"

#include "app/files/filedialog.h"
#include "app/settings/global.h"
#include "app/settings/optiongroups.h"
#include "app/settings/viewerservices.h"
#include "formats/engine/zorengine.h"
#include "foundation/file/filenames.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/win/resource.h"

#include <array>

namespace ZorOpenDialogs {

constexpr UINT kOpenDocumentsDialog = 448;
constexpr UINT kPrintFileDialog = 362;
constexpr UINT kFilterList = 436;
constexpr DWORD kPathItem = 0x7000;
constexpr size_t kMaxPath = 260;
constexpr DWORD kFileOptions = kOptionGroupFile;
constexpr DWORD kDocumentFormatOption = ZorFileOption::DocumentFormat;

// The slots of remembered filter indexes.
enum Slot : size_t
{
    // Shared by ids without a row and by rows that name it; SetRememberedFilterIndex does not
    // write it, so it stays at its initial 2.
    kDefault,
    k110,
    k111,
    k143,
    k144,
    k166,
    k168,
    k183,
    k184,
    k249,
    k283,
    k362,
    // Dialogs 367, 408 and 427 use this slot together, so an index stored for one is the starting
    // index of the others.
    kShared367,
    k383,
    kShared401,
    k437,
    k439,
    k446,
    k448,
    k26051,
    k26054,
    k26056,
    // Stays last: its value is the number of slots and sizes both arrays.
    kSlotCount
};

// One 1-based index per slot in the order of Slot, so a new slot needs its value at the same place
// here. For example k168, the seventh slot, starts at 1 and k26056, the last, at 4.
constexpr std::array<int, kSlotCount> kInitial = {2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1,
                                                  1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 4};
std::array<int, kSlotCount> g_slots = kInitial;
bool g_sharedSlotRead = false;

struct Row
{
    UINT id;
    UINT title;
    Slot slot;
};

// Several ids may name one slot, but an id appears once, since RowOf takes the first match. Row
// 313 has a title but the default slot, so its filter is not remembered.
constexpr Row kRows[] = {
    {110, 363, k110},       {111, 364, k111},       {143, 407, k143},       {144, 416, k144},
    {166, 167, k166},       {168, 169, k168},       {183, 410, k183},       {184, 417, k184},
    {249, 250, k249},       {283, 284, k283},       {313, 314, kDefault},   {362, 411, k362},
    {367, 409, kShared367}, {408, 409, kShared367}, {427, 409, kShared367}, {383, 412, k383},
    {401, 413, kShared401}, {402, 414, kShared401}, {403, 415, kShared401}, {437, 438, k437},
    {439, 440, k439},       {446, 447, k446},       {448, 406, k448},       {26051, 26052, k26051},
    {26054, 26052, k26054}, {26056, 26057, k26056},
};

const Row* RowOf(UINT id)
{
    for (const Row& row : kRows)
        if (row.id == id) return &row;
    return nullptr;
}

CQelStringW ProgramString(UINT id)
{
    CQelStringW text;
    text.LoadShortString(QelGetProgramInstance(), id);
    return text;
}

HWND MainFrameWindow()
{
    IZorViewerEngine* engine = GetViewerEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->GetMainFrameWindow() : nullptr;
}

std::u16string Text(const CQelStringW& text)
{
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

// The folder part of a path (without its last separator) and its name part.
void SplitPath(const std::u16string& path, std::u16string& folder, std::u16string& name)
{
    const size_t slash = path.find_last_of(u"/\\");
    // A separator at index 0 is kept, or the root would become an empty folder: "/a.ppt" gives "/"
    // and "a.ppt", while "/docs/a.ppt" gives "/docs" and "a.ppt".
    folder = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
    name = slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Reads the shared slot of the document format dialogs once from the
// settings (when there are settings to read).
void ReadSharedSlot()
{
    if (g_sharedSlotRead) return;
    IZorViewerEngine* engine = GetViewerEngine();
    CZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    if (!global) return;
    // Set only once there are settings, so a call made before the engine exists tries again later;
    // set before the read, so an option that cannot be read is not asked for again.
    g_sharedSlotRead = true;
    LONG format = -1;
    if (!global->GetOptionInt(kFileOptions, kDocumentFormatOption, &format)) return;
    // Formats 0, 1 and 2 select filters 1, 5 and 6; another value leaves the slot as it was.
    if (format == 0) g_slots[kShared367] = 1;
    if (format == 1) g_slots[kShared367] = 5;
    if (format == 2) g_slots[kShared367] = 6;
}

} // namespace ZorOpenDialogs

void LoadDialogTitle(UINT dialogId, CQelStringW& out)
{
    const ZorOpenDialogs::Row* row = ZorOpenDialogs::RowOf(dialogId);
    out = row ? ZorOpenDialogs::ProgramString(row->title) : CQelStringW();
}

int GetRememberedFilterIndex(UINT dialogId)
{
    const ZorOpenDialogs::Row* row = ZorOpenDialogs::RowOf(dialogId);
    return ZorOpenDialogs::g_slots[row ? row->slot : ZorOpenDialogs::kDefault];
}

void SetRememberedFilterIndex(UINT dialogId, int index)
{
    const ZorOpenDialogs::Row* row = ZorOpenDialogs::RowOf(dialogId);
    if (row && row->slot != ZorOpenDialogs::kDefault) ZorOpenDialogs::g_slots[row->slot] = index;
}

void ResetRememberedFilterIndexes()
{
    ZorOpenDialogs::g_slots = ZorOpenDialogs::kInitial;
    // Cleared together with the slots, so that the next ReadSharedSlot applies the setting again
    // over the initial values.
    ZorOpenDialogs::g_sharedSlotRead = false;
}

bool ParamArrayGetString(const CQelParameterArrayPtr& array, int index, CQelStringW& out)
{
    out = CQelStringW();
    if (!array || index < 0 || index >= array->GetCount()) return false;
    ParameterItem item{};
    if (!array->GetAt(index, &item)) return false;
    if (item.type == PARAM_STRING && item.value.bstrVal) out = CQelStringW(item.value.bstrVal);
    return true;
}

int OpenDocumentsDialog(UINT, IQelParameterSet* set)
{
    using namespace ZorOpenDialogs;
    if (!set) return 0;
    CQelParameterSet holder(set);
    std::u16string initial;
    CQelParameterArrayPtr given;
    CQelStringW first;
    // Only an array of exactly one path gives a starting place; with none or several the dialog
    // gets no folder or name from here.
    if (ParamGetArray(holder, kPathItem, given) && given && given->GetCount() == 1 &&
        ParamArrayGetString(given, 0, first))
        initial = Text(first);

    CQelStringW constructorText;
    // The constructor gets the row's title, string 406, while the window title set below is the
    // string whose id is the dialog id itself, 448.
    LoadDialogTitle(kOpenDocumentsDialog, constructorText);
    CZorFileDialog dialog(1, constructorText.GetString(), ProgramString(kFilterList).GetString(),
                          MainFrameWindow(), 1);
    dialog.SetWindowTitle(ProgramString(kOpenDocumentsDialog));
    dialog.SetFilterIndex(GetRememberedFilterIndex(kOpenDocumentsDialog));
    dialog.SetSettingsNumber(int(kOpenDocumentsDialog));
    dialog.ruzuOption9702 = dialog.ruzuOption9700 = dialog.ruzuButton9701 = 0;
    if (!initial.empty()) {
        std::u16string folder, name;
        SplitPath(initial, folder, name);
        dialog.SetInitialFolder(CQelStringW(folder.c_str()));
        dialog.SetFileName(CQelStringW(name.c_str()));
    }
    if (!dialog.DoModal()) return 0;

    CQelParameterArrayPtr paths;
    if (!ParamCreateArray(holder, kPathItem, dialog.GetPathCount(), paths) || !paths) return 0;
    for (int i = 0; i < dialog.GetPathCount(); ++i)
        if (!ParamArraySetString(paths, i, dialog.GetPathName(i).GetString())) return 0;
    // Reached only when every path was stored, so a failed store leaves the remembered filter
    // unchanged.
    SetRememberedFilterIndex(kOpenDocumentsDialog, dialog.GetFilterIndex());
    return 1;
}

int ChooseFileDialog(IQelParameterSet* set)
{
    using namespace ZorOpenDialogs;
    ReadSharedSlot();
    if (!set) return 0;
    CQelParameterSet holder(set);
    const WCHAR* given = ParamGetString(holder, kPathItem);
    const std::u16string initial = given ? given : u"";

    CQelStringW constructorText;
    LoadDialogTitle(kPrintFileDialog, constructorText);
    CZorFileDialog dialog(0, constructorText.GetString(), ProgramString(kFilterList).GetString(),
                          MainFrameWindow(), 1);
    dialog.SetWindowTitle(ProgramString(kPrintFileDialog));
    dialog.SetFilterIndex(GetRememberedFilterIndex(kPrintFileDialog));
    dialog.SetSettingsNumber(int(kPrintFileDialog));
    dialog.ruzuOption9702 = dialog.ruzuOption9700 = dialog.ruzuButton9701 = 0;
    if (!initial.empty()) {
        std::u16string folder, name;
        SplitPath(initial, folder, name);
        // Only the folder is replaced; the file name from the path is still suggested.
        if (IsTempOrCachePath(CQelStringW(initial.c_str()))) folder = QelUtf8ToUtf16(QelDocumentsFolder());
        dialog.SetInitialFolder(CQelStringW(folder.c_str()));
        dialog.SetFileName(CQelStringW(name.c_str()));
    }
    if (!dialog.DoModal()) return 0;
    // Without a path the item keeps its old string, and the call still returns 1.
    if (dialog.GetPathCount() > 0) ParamSetString(holder, kPathItem, dialog.GetPathName(0).GetString());
    SetRememberedFilterIndex(kPrintFileDialog, dialog.GetFilterIndex());
    return 1;
}
