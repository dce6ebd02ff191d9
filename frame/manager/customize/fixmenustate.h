// The fixed-menu settings: per command id, whether its menu may be fixed,
// whether it is fixed and a second state, in one list of the process that
// is stored below the frame's key ("<frame key>\FixMenu", one DWORD per
// command: the fixed flag in the low 16 bits, the second state in the high
// 16 bits). The bitmap toggle items decide when to read and write; this is
// the list, its storage and the geometry of an item's fix button.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

struct QelFixMenuRecord
{
    int32_t id = 0;
    int32_t fixable = 0; // 1: the menu may be fixed and its state is stored
    int32_t fixed = 0;
    int32_t second = 0;
};
using QelFixMenuList = std::vector<QelFixMenuRecord>;

// The list of the process (made on first use).
QelFixMenuList& QelGetFixMenuList();
// The frame key the values are stored below (the first frame's key below
// HKEY_CURRENT_USER); empty: nothing is read or written.
void QelSetFixMenuFrameKey(const std::u16string& frameKey);
std::u16string QelGetFixMenuKey();

// Whether a value is stored for the id.
bool ReadFixMenuValue(int id);
// Reads the stored value into the id's record (appended, fixable, when
// missing); false (nothing changes) without a stored value.
bool LoadFixMenuState(QelFixMenuList& list, int id);
// Writes the record of the id when it is fixable; a record is appended
// first (fixable, not fixed, second state 1) for an id without one. False
// when a write was due and failed.
bool SaveFixMenuState(QelFixMenuList& list, int id);
QelFixMenuList::iterator FindFixMenuRecord(QelFixMenuList& list, int id);
// The record's second state; 1 without a record.
int GetFixMenuSecondState(int id, const QelFixMenuList& list);

// The fix button of an item: its rightmost 30 pixels, and the button image
// of the state (the first image for state 1, the second otherwise) centred
// in it (empty when it does not fit). Nothing when both outputs are null.
void GetPinButtonRects(const RECT& itemRect, const SIZE images[2], int state, RECT* buttonRect,
                       RECT* imageRect);
