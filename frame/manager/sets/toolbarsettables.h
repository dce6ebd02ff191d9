// The tables a program gives with its built-in toolbar sets, and how the
// frame reads them: the rows registered at start-up (a row of the Korean
// user interface only on it; a row that may be chosen only when the theme
// set lists it, unless no usable set is left), the remap table that lets a
// set show another command in a command's place, and the style table that
// names the toolbar style of a default set.
#pragma once

#include "frame/manager/sets/toolbarsets.h"

#include <cstddef>
#include <functional>
#include <string>

// The bar a row of the Korean user interface carries (with bit 31 of its
// style) and the language abbreviation that shows it.
inline constexpr int kQelKoreanOnlyBarId = 23553;
inline constexpr char16_t kQelKoreanLanguage[] = u"KOR";

// The user's language as the Korean-only rule reads it: "KOR" for a Korean
// user interface, otherwise the language's tag ("en-US").
std::u16string QelUserLanguageAbbreviation();
// Whether a theme set of the application's theme-set store names the row's
// set (the listing of the start-up registration and of the set chooser).
bool QelIsThemeSetToolbarSet(const QelBuiltinToolbarSet& row);

// Registers the built-in rows with the manager in order: a row holding the
// Korean-only bar is skipped unless language is "KOR" (exact case); a row
// whose kind (flags & 0xF) is 1 is registered only when listed. When the
// manager then counts no usable set, every row of kind 1 is registered
// regardless of the listing (the language rule still holds). The manager
// keeps the rows (static records) and the listing to choose the user's
// default set among them. The number of sets registered.
int QelRegisterStartupToolbarSets(CQelFrameBarManager& manager, const QelBuiltinToolbarSet* rows,
                                  size_t count, const std::u16string& language,
                                  const QelThemeSetFilter& listed);

// One entry of the remap table: a set's name and up to twenty pairs of
// (command id, the id shown in its place); a pair of command 0 ends the
// entry early.
struct QelToolbarSetRemap
{
    const WCHAR* setName;
    int pairs[20][2];
};
// The id shown for a command in the named set: the first pair of an entry
// of that name whose command is id. The table's last entry is a closing
// one and never searched; without a match the id itself.
int QelMapToolbarCommand(const QelToolbarSetRemap* table, size_t count, const WCHAR* currentSet, int id);

// One entry of the style table: a set's name (null: an entry no set
// matches) and the style id of that set (23456 to 23462).
struct QelToolbarStyleEntry
{
    const WCHAR* setName;
    int styleId;
};
// The toolbar style of the default set: the first entry whose name matches
// it (ASCII letters in either case) and whose style id is known gives 23456
// -> 0, 23457 -> 1, 23458 -> 3, 23459 -> 4, 23460 -> 2, 23461 -> 5, 23462 ->
// 6; without one, 1 when fallbackOption is set, else 0.
int QelToolbarStyleOf(const QelToolbarStyleEntry* table, size_t count, const std::u16string& defaultSet,
                      bool fallbackOption);
