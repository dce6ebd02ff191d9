// The drawing helper library's simple font information, on fontconfig with
// the program's font rules: whether a face is installed, the face that
// stands in for a missing one, the faces of the same class as a face, and a
// face for a character. Face names are UTF-16; results are written into
// buffers of QEL_DR_FACE_BUFFER units (NUL-terminated, cut to fit).
#pragma once

#include "platform/base/wintypes.h"

// The first argument of the face calls: the East Asian font slot, or any
// other slot. East Asian answers are limited to faces with CJK glyphs.
constexpr int QEL_DR_EAST_ASIAN = 0;
constexpr int QEL_DR_ANY_SLOT = -1;
constexpr int QEL_DR_FACE_BUFFER = 64;

// Sets up and tears down the font information (the installed families and
// the cached class lists); the other calls also work without it.
[[nodiscard]] BOOL QelDRInitFontInformationSimple();
void QelDRDestroyFontInformationSimple();

// TRUE when an installed font carries the family name (case ignored). A name
// that only the font rules map to another face does not exist.
[[nodiscard]] BOOL QelDRFontExistSimple(int slot, const WCHAR* face);
// The installed face that the font rules or the system's aliases put in the
// place of the face (a metric-compatible substitute, a mapped face); FALSE
// and the empty name when there is none other than the generic fallbacks.
// Outside the East Asian slot a face with CJK glyphs is given only when the
// program's rules map the face itself to it, never from the system's weaker
// lists of related faces.
[[nodiscard]] BOOL QelDRGetFontNameSimple(int slot, const WCHAR* face, WCHAR* buffer);
// The installed face the system itself draws in place of a Latin face that
// is not installed (fontconfig's best match for the name, e.g. the desktop's
// sans-serif face for Verdana); FALSE and the empty name when that is the
// face itself or a face with CJK glyphs (a Latin face never falls to one).
[[nodiscard]] BOOL QelDRGetMatchFontNameSimple(const WCHAR* face, WCHAR* buffer);
// The next installed face of the same class as the face, nearest first, on
// each call. *position starts at 0 and *state at -1; both are advanced. FALSE
// and the empty name at the end of the list.
[[nodiscard]] BOOL QelDRGetClassFontNameSimple(int slot, const WCHAR* face, WCHAR* buffer, int* position,
                                               int* state);
// An installed face that has a glyph for the character, preferring faces of
// the user's language; FALSE and the empty name when none has one.
[[nodiscard]] BOOL QelDRGetUnicodeFontNameSimple(WCHAR* buffer, WCHAR character);

// The weight that a face's name gives by its words after the first, on the
// GDI scale ("Arial Black" 900, "Segoe UI Semibold" 600); 0 when it gives
// none.
int QelDRGetNamedWeightSimple(const WCHAR* face);

// The point sizes (at 96 dpi) of a raster face, at most max of them; 0 for a
// scalable face or one that is not installed.
int QelDRGetRasterSizesSimple(const WCHAR* face, WORD* sizes, int max);
