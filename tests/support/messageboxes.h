// How many message boxes a captured run of standard error shows: headless
// message boxes print their text alone, so each line that is the text of a
// message box answered headless counts.
#pragma once

#include "platform/ui/ui.h"

#include <string>

namespace QelTest {

inline int CountMessageBoxes(const std::string& told)
{
    int count = 0;
    for (const std::string& text : QelHeadlessMessageBoxTexts()) {
        const std::string line = text + "\n";
        for (size_t at = told.find(line); at != std::string::npos; at = told.find(line, at + line.size()))
            if (at == 0 || told[at - 1] == '\n') ++count;
    }
    return count;
}

} // namespace QelTest
