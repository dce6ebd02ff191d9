// Packages the OOXML tests build themselves: zip files written with libzip
// into a private folder that is removed with the fixture.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace OOXMLTest {

struct Entry
{
    std::string name;
    std::string data;
};

class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Writes a zip file with the entries in order (deflated); false on failure.
bool WriteZip(const std::string& path, const std::vector<Entry>& entries);
// Reads every entry of a zip file in order; false when it cannot be read.
bool ReadZip(const std::string& path, std::vector<Entry>& entries);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// The parts of a small presentation: presentation, one master with its
// theme and one layout, `slides` slides (each with a title and `shapes`
// further shapes), document properties, a picture and a hyperlink.
std::vector<Entry> MinimalPresentation(int slides = 1, int shapes = 1);
// The XML of one slide with a title and `shapes` further rectangles.
std::string SlideXml(int index, int shapes);

} // namespace OOXMLTest
