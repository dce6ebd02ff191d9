/*
 * Makes the folder from a mkdtemp template and deletes its whole tree.
 */
#include "tests/support/tempfolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace QelTest {

TempFolder::TempFolder(const char* prefix)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder()
{
    // A failed removal lands here instead of throwing from the destructor.
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

} // namespace QelTest
