// Autosaved copies: the autosave handler of the program writes a copy of a
// modified presentation into the user's state folder
// ($XDG_STATE_HOME/pellimore-viewer/autosave, else
// ~/.local/state/pellimore-viewer/autosave) as PID-KEY.pptx, beside a
// PID-KEY.source text that names the presentation's own file (empty for a
// presentation never saved). Both are written to a fresh file that is
// renamed over the old one, so a crash never leaves half a copy.
//
// A clean exit removes the run's copies. The copies of a run whose process
// no longer exists are what a crash left behind: the next start offers them
// for recovery.
#pragma once

#include <string>
#include <vector>

struct IZorMarker;

// The folder above; empty when neither variable is known.
std::string DefaultAutoSaveFolder();

// Registers the handler that writes the copies into the folder (made when
// missing), for the whole run. An empty folder unregisters it.
void InstallAutoSave(const std::string& folder);
// The folder the handler writes into; empty when none is installed.
std::string GetAutoSaveFolder();

// Writes the copy of the marker's document; 1 written, 0 failed.
[[nodiscard]] int WriteAutoSaveCopy(IZorMarker* marker);

// Arms the marker's autosave with the user's options (the file options'
// switches and intervals).
void ArmAutoSave(IZorMarker* marker);

struct ZorRecoverableDeck
{
    std::string copy;      // the autosaved package
    std::string record;    // its .source text
    std::u16string source; // the presentation's own file; empty when never saved
};

// The copies left by runs that ended without cleaning up (their process is
// gone), sorted by name.
std::vector<ZorRecoverableDeck> FindRecoverableAutoSaves(const std::string& folder);
// Makes a left copy this run's own (it stays recoverable should this run end
// the same way); the copy's new path, empty on failure.
std::string AdoptAutoSave(const std::string& folder, const ZorRecoverableDeck& deck);
void DiscardAutoSave(const ZorRecoverableDeck& deck);
// Removes this run's copies (at a clean exit).
void RemoveOwnAutoSaves(const std::string& folder);
