// Element readers the package tests register in place of the PresentationML
// and DrawingML importers: they read just enough of each root to show what
// the part classes and the drivers do with it (the id lists and sizes of the
// presentation, names, comment authors, comments, document properties, a
// theme with its name and schemes), count what they are asked to read, and
// fail on request.
#pragma once

#include "formats/ooxml/base/elementreaders.h"

#include <map>
#include <set>
#include <string>

namespace FormatsTest {

struct TestReaders
{
    // Registers the readers and the writers; the destructor takes them away again.
    TestReaders();
    ~TestReaders();
    TestReaders(const TestReaders&) = delete;
    TestReaders& operator=(const TestReaders&) = delete;

    // How often each part (by part name) was read, and in which order.
    std::map<std::string, int> reads;
    std::vector<std::string> order;
    // Part names (or reader names: "presentation", "commentAuthors" ...) whose read fails.
    std::set<std::string> failing;
    // Part names (or writer names) whose write fails, and the parts written, in order.
    std::set<std::string> failingWrites;
    std::vector<std::string> written;

    int Count(const std::string& partName) const
    {
        const auto found = reads.find(partName);
        return found == reads.end() ? 0 : found->second;
    }
    // Records the read of a part; false when it is to fail.
    bool Read(const std::string& reader, const OOXMLElement* root);

private:
    void RegisterWriters();
};

} // namespace FormatsTest
