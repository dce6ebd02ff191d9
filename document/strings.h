// The texts of the document layer in the program's string table (placeholder
// menu tooltips, placeholder prompts), registered under the program's
// resource instance on first use.
#pragma once

#include "platform/base/wintypes.h"

// Registers the table once; later calls do nothing.
void EnsureDocumentStrings();
