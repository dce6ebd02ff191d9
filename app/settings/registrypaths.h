// The program's table of registry key paths, by row. Rows that the program
// does not use are null.
#pragma once

#include "platform/base/wintypes.h"

constexpr int kZorRegPathRows = 32;

// Rows used by the option groups and the administrator settings.
constexpr int kRegRowFrame = 0;           // the frame's key
constexpr int kRegRowFramePolicy = 15;    // policies of the frame's key
constexpr int kRegRowAppStatePolicy = 16; // policies of the frame's "AppState" key
constexpr int kRegRowProgramPolicy = 17;  // policies of the program's options
constexpr int kRegRowProgram = 18;        // the program's options
constexpr int kRegRowAppState = 19;       // the frame's "AppState" key
constexpr int kRegRowFonts = 21;          // the frame's "Fonts" key
constexpr int kRegRowParameters = 25;     // the program's parameters ("PrintProperty")
constexpr int kRegRowSystem = 26;         // the system's version key (registered organization)

const WCHAR* const* GetZorRegPathTable();
// The path of a row (QelGetRegPath over the table); null for an unused row.
const WCHAR* ZorRegPath(int row);
