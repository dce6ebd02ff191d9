// A private folder for one test's files: made under the system's temporary
// folder (mkdtemp, so no other process picks the same name) and removed with
// everything in it when the object goes.
#pragma once

#include <string>

namespace QelTest {

class TempFolder
{
public:
    // The folder's name starts with the prefix (letters only).
    explicit TempFolder(const char* prefix = "qeltest");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_path; }
    // A file's path in the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace QelTest
