/*
 * Holds the key assignments as one constant table and hands out a pointer to its first row.
 * Several keys may lead to one command number: N, Page Down, Right, Down and Space all give 34520.
 * The table lasts as long as the process, so callers must not free it.
 */
#include "app/ruzuaccelerators.h"

#include "platform/win/message.h"

#include <iterator>

namespace ZorRuzuAccelerators {

constexpr DWORD kCtrl = QEL_HOTKEY_CONTROL;

// A key with a modifier is a row of its own: P alone gives 34502, Ctrl+P 34471 and Alt+P 34564.
constexpr QEL_ACCEL kTable[] = {
    {QelHotKey(VK_F1), 0, 34497},
    {QelHotKey(VK_OEM_MINUS), 0, 34500},
    {QelHotKey('N'), 0, 34520},
    {QelHotKey(VK_NEXT), 0, 34520},
    {QelHotKey(VK_RIGHT), 0, 34520},
    {QelHotKey(VK_DOWN), 0, 34520},
    {QelHotKey(VK_SPACE), 0, 34520},
    {QelHotKey('P'), 0, 34502},
    {QelHotKey(VK_PRIOR), 0, 34502},
    {QelHotKey(VK_LEFT), 0, 34502},
    {QelHotKey(VK_UP), 0, 34502},
    {QelHotKey(VK_BACK), 0, 34502},
    {QelHotKey(VK_HOME), 0, 34507},
    {QelHotKey(VK_END), 0, 34508},
    {QelHotKey('B'), 0, 34465},
    {QelHotKey(VK_OEM_PERIOD), 0, 34465},
    {QelHotKey('W'), 0, 34466},
    {QelHotKey(VK_OEM_COMMA), 0, 34466},
    {QelHotKey('A'), 0, 34518},
    {QelHotKey('S'), 0, 34498},
    {QelHotKey(VK_OEM_MINUS), 0, 34500},
    {QelHotKey('E'), 0, 34474},
    {QelHotKey('H'), 0, 34509},
    {QelHotKey('U', kCtrl), 0, 34489},
    {QelHotKey('H', kCtrl), 0, 34491},
    {QelHotKey('T', kCtrl), 0, 34516},
    {QelHotKey('M', kCtrl), 0, 34467},
    {QelHotKey('S', kCtrl), 0, 34486},
    {QelHotKey('P', kCtrl), 0, 34471},
    {QelHotKey('0', kCtrl), 0, 34476},
    {QelHotKey('A', kCtrl), 0, 34476},
    {QelHotKey('1', kCtrl), 0, 34477},
    {QelHotKey('2', kCtrl), 0, 34478},
    {QelHotKey('3', kCtrl), 0, 34479},
    {QelHotKey('4', kCtrl), 0, 34480},
    {QelHotKey('5', kCtrl), 0, 34481},
    {QelHotKey('6', kCtrl), 0, 34482},
    {QelHotKey('7', kCtrl), 0, 34483},
    {QelHotKey('8', kCtrl), 0, 34484},
    {QelHotKey('9', kCtrl), 0, 34485},
    {QelHotKey(VK_F10, QEL_HOTKEY_SHIFT), 0, 34517},
    {QelHotKey('P', QEL_HOTKEY_ALT), 0, 34564},
    {QelHotKey(VK_F11, QEL_HOTKEY_ALT), 0, 34468},
    {QelHotKey(VK_F11), 0, 34469},
    {0, 0, 0},
};
// 44 keys and the ending row. Adding or removing a key means changing this number too, and the
// all-zero row must stay last, because a reader that is given no count stops there.
static_assert(std::size(kTable) == 45);

} // namespace ZorRuzuAccelerators

const QEL_ACCEL* GetRuzuAcceleratorTable()
{
    return ZorRuzuAccelerators::kTable;
}
