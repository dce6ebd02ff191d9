// The open-document workflows: the dialog in which the user picks
// presentations to open (the viewer's open command) and the one that picks
// the file a print goes to. Each dialog id remembers the filter chosen last
// for the life of the process.
#pragma once

#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"

// Picks presentations: item 0x7000 of the set (an array of one path) starts
// the dialog there; confirmed, the item becomes an array of the chosen
// paths in the dialog's order. 1 confirmed, 0 cancelled (the set stays).
int OpenDocumentsDialog(UINT command, IQelParameterSet* set);
// Picks the file a print goes to: the string item 0x7000 starts the dialog
// there (a path in the temporary or cache folder starts it in the
// documents folder) and receives the chosen path. 1 confirmed, 0 cancelled.
int ChooseFileDialog(IQelParameterSet* set);

// The window title of a dialog id; empty for an id without one.
void LoadDialogTitle(UINT dialogId, CQelStringW& out);
// The filter index a dialog starts with (1-based), and remembering the one
// chosen; ids without a row share a default slot that never changes.
int GetRememberedFilterIndex(UINT dialogId);
void SetRememberedFilterIndex(UINT dialogId, int index);
// Back to the indexes the process starts with (tests).
void ResetRememberedFilterIndexes();

// The text of an element of a parameter array (empty for an element that
// is no text); false when there is no such element.
bool ParamArrayGetString(const CQelParameterArrayPtr& array, int index, CQelStringW& out);
