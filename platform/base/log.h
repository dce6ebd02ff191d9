// Warnings for the user who runs the program from a terminal (and for the
// system journal that collects a desktop program's standard error).
#pragma once

#include <string>

// Writes "pellimore-viewer: warning: " and the text as one line to standard
// error.
void QelLogWarning(const std::string& text);
