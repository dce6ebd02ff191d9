// The presentation package most package tests open: three slides on one
// master and layout, a notes master and a notes slide for slide 2, comment
// authors and comments on slide 1, presentation properties and a theme
// override on slide 3, and document properties.
#pragma once

#include "tests/formats/packagefixtures.h"

namespace FormatsTest {

extern const char* const kNotesMasterType;
extern const char* const kNotesSlideType;

// With listsNotesMaster the presentation lists the notes master (a package
// whose notes slides then find their master).
std::vector<Entry> RichDeck(bool listsNotesMaster = false);
// Replaces the first occurrence of a text in an entry's data.
void ReplaceInEntry(std::vector<Entry>& entries, const std::string& name, const std::string& from,
                    const std::string& to);

} // namespace FormatsTest
