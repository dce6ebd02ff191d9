// The tables a program gives with its built-in toolbar sets, and how the
// frame reads them: the rows registered at start-up (a row of the Korean
// user interface only on it; a row that may be chosen only when the theme
// set lists it, unless no usable set is left). The remap table that lets a
// set show another command in a command's place and the style table that
// names the toolbar style of a default set are read by the bar manager's
// toolbar sets (frame/manager/bars/toolbarsetrecords.h).
#pragma once

#include "frame/manager/bars/toolbarsetrecords.h"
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
