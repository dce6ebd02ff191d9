/*
 * Maps toolbar and status pane commands to cells of bitmap strips and hands out the strip with its
 * cell size. The base set builds its maps from the toolbar-set descriptor in its constructor,
 * while the derived set chooses the file slot for a size kind and state; a strip is loaded at the
 * first request for it. The registry owns one set per skin number and points to the current one. A
 * program's own descriptor has to be registered before a set is constructed, since the maps are
 * not rebuilt.
 */
#include "frame/core/stores/imageset.h"

#include "frame/core/ctrlitemdesc.h"

#include "platform/base/paths.h"
#include "platform/ui/skin.h"

#include <algorithm>
#include <iterator>

namespace QelImageSetImpl {

// Until the program registers its own: the placeholder's empty cell, the
// pane strip's first cell and the built-in set row.
constexpr int kButtonKeys[] = {-100};
constexpr int kAliases[] = {-100, -100};
constexpr int kPaneKeys[] = {0xEFFF};
// One nine-integer entry, then a second one whose leading -1 ends the table.
constexpr int kDefaultBars[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr QelToolbarSetRow kRows[] = {{u"DefaultSet", kDefaultBars, nullptr, 0, u"0", 1}};
const WCHAR* const kNames[] = {u"0", u"NULL"};
constexpr QelCtrlItemDesc kItemDescs[] = {{0, 0, 0, 0, 0, 0, {}}};

// The alias count is in pairs, not integers: the two values of kAliases count as 1.
const QelToolbarSetInfo kInfo = {
    kButtonKeys, int(std::size(kButtonKeys)), kAliases, 1, kRows, 1, kPaneKeys, 1, kNames, 2, kItemDescs};

const QelToolbarSetInfo* g_registered = nullptr;

// Turns the low two bits into an index of m_sizes; kind 3 shares the default size with 0.
int SizeKind(DWORD sizeFlags)
{
    const int kind = int(sizeFlags & 3);
    return kind == 3 ? 0 : kind;
}

std::u16string ButtonPath(const char16_t* name)
{
    // The program's data folder: on this system the program's files do not
    // lie beside its binary. A strip of the user's language is taken where
    // the folder holds one.
    return QelPathToLangFilePath(std::u16string(u"${SharedData}/Buttons/Default/") + name);
}

void Load(QelBitmapSlot& slot)
{
    // While the bitmap is null, each request tries the file again.
    if (!slot.bitmap) slot.bitmap = HLoadBitmapFromFile(slot.path.c_str());
}

} // namespace QelImageSetImpl

const QelToolbarSetInfo& GetDefaultToolbarSetInfo()
{
    return QelImageSetImpl::g_registered ? *QelImageSetImpl::g_registered : QelImageSetImpl::kInfo;
}

void SetDefaultToolbarSetInfo(const QelToolbarSetInfo& info)
{
    // Only the address is kept, so the descriptor must stay alive.
    QelImageSetImpl::g_registered = &info;
}

CQelStdImageSet::CQelStdImageSet()
{
    m_sizes[0] = {QelSkinMetric(65542), QelSkinMetric(65543)};
    m_sizes[1] = {QelSkinMetric(65577), QelSkinMetric(65578)};
    m_sizes[2] = {10, 10};
    const QelToolbarSetInfo& info = GetDefaultToolbarSetInfo();
    // A key's position is its cell, and a repeated key keeps its last position. The cast turns
    // -100 into 4294967196, so lookups need the same UINT form.
    for (int i = 0; i < info.buttonKeyCount; ++i)
        m_buttons[UINT(info.buttonKeys[i])] = i;
    for (int i = 0; i < info.paneKeyCount; ++i)
        m_panes[UINT(info.paneKeys[i])] = i;
    m_paneKeyCount = size_t(info.paneKeyCount);
    // Aliases come after the buttons because they copy a cell already in the map; an alias can
    // also build on an earlier one. A pair containing 0 is skipped, and an unknown source gives
    // cell 0.
    for (int i = 0; i < info.aliasCount; ++i) {
        const UINT command = UINT(info.aliases[2 * i]);
        const UINT source = UINT(info.aliases[2 * i + 1]);
        if (!command || !source) continue;
        auto it = m_buttons.find(source);
        m_buttons[command] = it == m_buttons.end() ? 0 : it->second;
    }
}

SIZE CQelStdImageSet::GetImageSize(int sizeKind) const
{
    return m_sizes[sizeKind >= 0 && sizeKind < 3 ? sizeKind : 0];
}

int CQelStdImageSet::FindButtonImageIndex(UINT command, DWORD)
{
    auto it = m_buttons.find(command);
    // An unknown command gets cell 0, which callers cannot tell from the first key's own cell.
    return it == m_buttons.end() ? 0 : it->second;
}

int CQelStdImageSet::FindPaneImageIndex(UINT command, DWORD)
{
    auto it = m_panes.find(command);
    return it == m_panes.end() ? 0 : it->second;
}

bool CQelStdImageSet::GetButtonImage(UINT command, DWORD state, void*, QelImageRecord& record,
                                     DWORD sizeFlags)
{
    QelBitmapSlot* slot = GetButtonBitmapSlot(state, sizeFlags);
    if (!slot) return false;
    QelImageSetImpl::Load(*slot);
    const SIZE size = GetImageSize(QelImageSetImpl::SizeKind(sizeFlags));
    record.bitmap = slot->bitmap;
    record.width = int(size.cx);
    record.height = int(size.cy);
    // An index other than 0 or -1 was set by the caller and is kept; these two ask for the lookup.
    if (record.index == 0 || record.index == -1) record.index = FindButtonImageIndex(command, sizeFlags);
    return true;
}

bool CQelStdImageSet::GetPaneImage(UINT command, bool secondRow, void*, QelImageRecord& record,
                                   DWORD sizeFlags)
{
    QelBitmapSlot* slot = GetPaneBitmapSlot(sizeFlags);
    if (!slot) return false;
    QelImageSetImpl::Load(*slot);
    const SIZE size = GetImageSize(QelImageSetImpl::SizeKind(sizeFlags));
    record.bitmap = slot->bitmap;
    record.width = int(size.cx);
    record.height = int(size.cy);
    // The second row's cells follow the whole first row. With the one built-in pane key, cell 0
    // becomes 0 + 1 = 1.
    record.index = FindPaneImageIndex(command, sizeFlags) + (secondRow ? int(m_paneKeyCount) : 0);
    return true;
}

CQelDefaultImageSet::CQelDefaultImageSet()
{
    using QelImageSetImpl::ButtonPath;
    // The order matters: GetButtonBitmapSlot computes positions in it, an active strip followed by
    // its inactive one.
    const char16_t* names[6] = {u"Default_TB.bmp",       u"Default_TB_Inactive.bmp",
                                u"Default_TB_Large.bmp", u"Default_TB_Large_Inactive.bmp",
                                u"Default_TB_Small.bmp", u"Default_TB_Small_Inactive.bmp"};
    for (int i = 0; i < 6; ++i)
        m_buttons[i].path = ButtonPath(names[i]);
    m_panes[0].path = ButtonPath(u"Default_WS_Large.bmp");
    m_panes[1].path = ButtonPath(u"Default_WS.bmp");
}

CQelDefaultImageSet::~CQelDefaultImageSet()
{
    for (QelBitmapSlot& slot : m_buttons)
        QelDeleteBitmap(slot.bitmap);
    // The pane strips live with the process; freed here all the same, the
    // set living until the process ends.
    for (QelBitmapSlot& slot : m_panes)
        QelDeleteBitmap(slot.bitmap);
}

QelBitmapSlot* CQelDefaultImageSet::GetButtonBitmapSlot(DWORD state, DWORD sizeFlags)
{
    const int kind = int(sizeFlags & 3);
    const int pair = kind == 1 ? 1 : kind == 2 ? 2 : 0;
    // Small and inactive, for instance, gives 2 * 2 + 1 = 5, the last button strip.
    return &m_buttons[pair * 2 + ((state & kImageStateInactive) ? 1 : 0)];
}

QelBitmapSlot* CQelDefaultImageSet::GetPaneBitmapSlot(DWORD sizeFlags)
{
    switch (sizeFlags & 3) {
    case 1:
        return &m_panes[0];
    // Kind 3 takes the default button strip instead of a pane strip; the cell is still looked up
    // among the pane keys.
    case 3:
        return &m_buttons[0];
    default:
        return &m_panes[1];
    }
}

bool CQelImageSetRegistry::AddImageSet(int skin, std::unique_ptr<IQelTBImageSet> set)
{
    if (!set || m_sets.count(skin)) return false;
    m_sets.emplace(skin, std::move(set));
    return true;
}

bool CQelImageSetRegistry::SelectImageSet(int skin)
{
    auto it = m_sets.find(skin);
    if (it == m_sets.end()) return false;
    // A bare pointer into the map's ownership. It stays valid because the registry has no way to
    // remove or replace a set.
    m_current = it->second.get();
    return true;
}

CQelImageSetRegistry& GetImageSetRegistry()
{
    static CQelImageSetRegistry registry;
    return registry;
}

std::unique_ptr<IQelTBImageSet> CreateDefaultImageSet()
{
    return std::make_unique<CZorDefaultImageSet>();
}

void EnsureImageSetForSkin()
{
    // A negative skin number shares the set of skin 0.
    const int skin = std::max(QelGetCurrentSkinNumber(), 0);
    CQelImageSetRegistry& registry = GetImageSetRegistry();
    if (registry.SelectImageSet(skin)) return;
    // Adding does not change the current set, so the new one still has to be selected.
    if (registry.AddImageSet(skin, CreateDefaultImageSet())) registry.SelectImageSet(skin);
}
