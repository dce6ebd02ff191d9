/*
 * Keeps the slide show's key bindings in one constant table and finds the action for a pressed
 * key. A lookup packs the virtual key and its modifiers with QelHotKey, as the table's entries do,
 * and compares the packed values from the top down. The match is exact, so a key held with an
 * extra modifier does not find its plain entry. A key without a binding gives kRuzuActionNone, and
 * the view then tries its other key handling.
 */
#include "ruzu/view/ruzukeytable.h"

#include "platform/win/message.h"

#include <iterator>

namespace ZorRuzuAccelerators {

constexpr DWORD kCtrl = QEL_HOTKEY_CONTROL;

// One letter can stand here several times with different modifiers: P alone steps back, while
// Ctrl+P takes the thick pen. If the same key and modifiers stand twice, the lookup returns the
// upper entry. The all-zero entry must stay last, because the lookup has no other bound.
constexpr QEL_ACCEL kTable[] = {
    {QelHotKey(VK_F1), 0, kRuzuActionHelp},
    {QelHotKey(VK_OEM_MINUS), 0, kRuzuActionEnd},
    {QelHotKey('N'), 0, kRuzuActionNextStepPastTransition},
    {QelHotKey(VK_NEXT), 0, kRuzuActionNextStepPastTransition},
    {QelHotKey(VK_RIGHT), 0, kRuzuActionNextStepPastTransition},
    {QelHotKey(VK_DOWN), 0, kRuzuActionNextStepPastTransition},
    {QelHotKey(VK_SPACE), 0, kRuzuActionNextStepPastTransition},
    {QelHotKey('P'), 0, kRuzuActionPreviousStep},
    {QelHotKey(VK_PRIOR), 0, kRuzuActionPreviousStep},
    {QelHotKey(VK_LEFT), 0, kRuzuActionPreviousStep},
    {QelHotKey(VK_UP), 0, kRuzuActionPreviousStep},
    {QelHotKey(VK_BACK), 0, kRuzuActionPreviousStep},
    {QelHotKey(VK_HOME), 0, kRuzuActionFirstPage},
    {QelHotKey(VK_END), 0, kRuzuActionLastPage},
    {QelHotKey('B'), 0, kRuzuActionBlackScreen},
    {QelHotKey(VK_OEM_PERIOD), 0, kRuzuActionBlackScreen},
    {QelHotKey('W'), 0, kRuzuActionWhiteScreen},
    {QelHotKey(VK_OEM_COMMA), 0, kRuzuActionWhiteScreen},
    {QelHotKey('A'), 0, kRuzuActionArrowHide},
    {QelHotKey('S'), 0, kRuzuActionAutoTransition},
    {QelHotKey(VK_OEM_MINUS), 0, kRuzuActionEnd},
    {QelHotKey('E'), 0, kRuzuActionInkErase},
    {QelHotKey('H'), 0, kRuzuActionFollowingPage},
    {QelHotKey('U', kCtrl), 0, kRuzuActionFirstArrowMode},
    {QelHotKey('H', kCtrl), 0, kRuzuActionLastArrowMode},
    {QelHotKey('T', kCtrl), 0, kRuzuActionTrayWindow},
    {QelHotKey('M', kCtrl), 0, kRuzuActionVisibleInk},
    {QelHotKey('S', kCtrl), 0, kRuzuActionSpotlighting},
    {QelHotKey('P', kCtrl), 0, kRuzuActionInkThickPen},
    {QelHotKey('0', kCtrl), 0, kRuzuActionCursorArrow},
    {QelHotKey('A', kCtrl), 0, kRuzuActionCursorArrow},
    {QelHotKey('1', kCtrl), 0, kRuzuActionFirstImageCursor},
    {QelHotKey('2', kCtrl), 0, kRuzuActionBulbImageCursor},
    {QelHotKey('3', kCtrl), 0, kRuzuActionArrowImageCursor},
    {QelHotKey('4', kCtrl), 0, kRuzuActionCircleImageCursor},
    {QelHotKey('5', kCtrl), 0, kRuzuActionCrossImageCursor},
    {QelHotKey('6', kCtrl), 0, kRuzuActionCatImageCursor},
    {QelHotKey('7', kCtrl), 0, kRuzuActionMouseImageCursor},
    {QelHotKey('8', kCtrl), 0, kRuzuActionStarImageCursor},
    {QelHotKey('9', kCtrl), 0, kRuzuActionLastImageCursor},
    {QelHotKey(VK_F10, QEL_HOTKEY_SHIFT), 0, kRuzuActionPopupMenu},
    {QelHotKey('P', QEL_HOTKEY_ALT), 0, 34564},
    {QelHotKey(VK_F11, QEL_HOTKEY_ALT), 0, kRuzuActionVisibleMemo},
    {QelHotKey(VK_F11), 0, kRuzuActionAddMemo},
    {0, 0, 0},
};
// The 44 bindings and the end entry; adding or removing a binding means changing this number too.
static_assert(std::size(kTable) == 45);

} // namespace ZorRuzuAccelerators

const QEL_ACCEL* GetRuzuAcceleratorTable()
{
    return ZorRuzuAccelerators::kTable;
}

ZorRuzuAction RuzuKeyAction(int virtualKey, DWORD modifiers)
{
    const DWORD key = QelHotKey(virtualKey, modifiers);
    // The scan ends only where key and command are both zero.
    for (const QEL_ACCEL* entry = ZorRuzuAccelerators::kTable; entry->key || entry->command; ++entry)
        if (entry->key == key) return ZorRuzuAction(entry->command);
    return kRuzuActionNone;
}
