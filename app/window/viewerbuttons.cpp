#include "app/window/viewerbuttons.h"

#include "frame/core/ctrlitemdesc.h"
#include "frame/core/stores/imageset.h"

#include "commands/ruzuactionids.h"
#include "commands/viewerhost.h"

#include <iterator>

namespace ZorViewerButtonsImpl {

// The commands with a picture, in the order of the cells of the strips in
// data/Buttons/Default (drawn by scripts/make-toolbar-buttons.py): the
// placeholder's empty cell, then open, print, the first, previous, next and
// last slide, running the show, and the home page.
constexpr int kButtonKeys[] = {-100,
                               int(kCmdOpenDocumentViewer),
                               int(kCmdPrintViewer),
                               int(kRuzuActionFirstPage),
                               int(kRuzuActionPreviousPage),
                               int(kRuzuActionNextPage),
                               int(kRuzuActionLastPage),
                               int(kCmdRunShowsViewer),
                               int(kCmdHomepageViewer)};
constexpr int kAliases[] = {-100, -100};
constexpr int kPaneKeys[] = {0xEFFF};
constexpr int kDefaultBars[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr QelToolbarSetRow kRows[] = {{u"DefaultSet", kDefaultBars, nullptr, 0, u"0", 1}};
const WCHAR* const kNames[] = {u"0", u"NULL"};

// The pen colour of the show: a colour drop-down button and its picker.
constexpr QelCtrlItemDesc kItemDescs[] = {
    {int(kRuzuActionInkColor), 0, 0, 8, 0, 0x00080280, {}},
    {-int(kRuzuActionInkColor), 0, 0, 20, 0, 0x280, {}},
    {0, 0, 0, 0, 0, 0, {}},
};

const QelToolbarSetInfo kInfo = {
    kButtonKeys, int(std::size(kButtonKeys)), kAliases, 1, kRows, 1, kPaneKeys, 1, kNames, 2, kItemDescs};

} // namespace ZorViewerButtonsImpl

const QelToolbarSetInfo& GetViewerButtonSetInfo()
{
    return ZorViewerButtonsImpl::kInfo;
}

void RegisterViewerButtons()
{
    SetDefaultToolbarSetInfo(GetViewerButtonSetInfo());
}
