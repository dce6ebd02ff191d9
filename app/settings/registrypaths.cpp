/*
 * Keeps one read-only table of key paths and gives it out whole or row by row, the single rows
 * through QelGetRegPath with the row count as its bound. The strings name no root key, so a caller
 * must choose the root itself.
 */
#include "app/settings/registrypaths.h"

#include "platform/registry/registry.h"

namespace ZorRegistryPaths {

// A string's position is its row number, which the kRegRow constants rely on: a path inserted in
// the middle would shift every later row, so a new one takes a null slot. Rows 4 to 6 are patterns
// whose %08d must be filled in first (7 gives 00000007).
const WCHAR* const kRows[kZorRegPathRows] = {
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame",
    nullptr,
    nullptr,
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog",
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog\\Settings\\%08d",
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog\\Settings\\%08d\\Path MRU",
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\FileDialog\\Settings\\%08d\\File MRU",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    u"Software\\Policies\\Marrowdell\\PellimoreViewer\\8.0\\PellimoreViewerFrame",
    u"Software\\Policies\\Marrowdell\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\AppState",
    u"Software\\Policies\\Marrowdell\\PellimoreViewer\\Program",
    u"Software\\Brimvale\\PellimoreViewer\\Program",
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\AppState",
    nullptr,
    u"Software\\Brimvale\\PellimoreViewer\\8.0\\PellimoreViewerFrame\\Fonts",
    nullptr,
    nullptr,
    nullptr,
    u"Software\\Brimvale\\PellimoreViewer\\Parameters",
    u"System\\CurrentVersion",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace ZorRegistryPaths

const WCHAR* const* GetZorRegPathTable()
{
    return ZorRegistryPaths::kRows;
}

const WCHAR* ZorRegPath(int row)
{
    return QelGetRegPath(row, ZorRegistryPaths::kRows, kZorRegPathRows);
}
