// Folder variables and the program's own folders.
//
// "${Temp}"           a private folder of this process (created 0700 on first
//                     use, removed at exit)
// "${UserData}"       per-user data: $XDG_DATA_HOME/pellimore-viewer
// "${UserSharedData}" per-user data shared by the maker's programs:
//                     $XDG_DATA_HOME/pellimore-viewer/shared
// "${SharedData}", "${Common}"
//                     the program's read-only data folder
// "${App}"            the folder of the running program
// "${Trelk}"          the engine's module folder (registered at start-up,
//                     "${App}" until then)
// "${AppName}"        the program's name
#pragma once

#include "platform/base/wintypes.h"

#include <string>

// Replaces a leading folder variable, turns the Windows separators of the rest
// into '/', and makes a relative result absolute against the program folder.
// FALSE (and an empty buffer when there is room) when the variable is unknown,
// its folder cannot be had, or the result does not fit in size units.
[[nodiscard]] BOOL QelPathToAbsolute(const WCHAR* path, WCHAR* buffer, int size);
// The same into a string; empty on failure.
std::u16string QelPathToAbsolute(const std::u16string& path);

// The file of the user's interface language for a path (folder variables
// replaced as above): the file of the same name in the path's folder's
// subfolder named after the language, "de-DE" first, then "de", when one of
// them is a regular file; else the path itself. Empty when the path cannot
// be made absolute.
std::u16string QelPathToLangFilePath(const std::u16string& path);

// Sets the value of a variable such as u"${Trelk}" (an absolute folder). Only
// "${Trelk}" and "${SharedData}"/"${Common}" may be changed.
[[nodiscard]] BOOL QelSetFolderVariable(const WCHAR* name, const WCHAR* folder);

// UTF-8 forms for the platform's own use.
std::string QelTempFolder();        // the private "${Temp}" folder, created on demand; empty on failure
std::string QelProgramFolder();     // folder of the running executable
std::string QelProgramDataFolder(); // the program's data folder
std::string QelSystemTempFolder();  // $TMPDIR when it is an absolute folder, else /tmp (no trailing '/')
std::string QelCacheFolder();       // $XDG_CACHE_HOME, else ~/.cache; empty without either
std::string QelConfigFolder();      // $XDG_CONFIG_HOME, else ~/.config; empty without either
std::string QelStateFolder();       // $XDG_STATE_HOME, else ~/.local/state; empty without either
// The user's documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs, else
// ~/Documents when it exists, else the home folder; empty without a home.
std::string QelDocumentsFolder();
