// The text engine's string resources: the default face names it falls back
// to. They live in the program's string table under these ids.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

// The default face of the non-Latin slots.
constexpr UINT IDS_TEXT_FACE_NON_LATIN = 104;
// The face of a run that names none.
constexpr UINT IDS_TEXT_FACE_DEFAULT = 116;
// The second last-resort face.
constexpr UINT IDS_TEXT_FACE_LAST_RESORT = 290;
// The last-resort Latin face.
constexpr UINT IDS_TEXT_FACE_LAST_RESORT_LATIN = 12004;
// A face with old-Hangul composition.
constexpr UINT IDS_TEXT_FACE_OLD_HANGUL = 12070;

// Loads the program's string table (once; later calls do nothing).
void RegisterTextEngineStrings();
// The text of an id from the program's string table; empty when there is
// none.
CQelStringW TextEngineString(UINT id);
