/*
 * Builds a cleaned name template in the folder that QelTempFolder gives, then lets the C library
 * replace the six X and create the entry in one step. An empty result means failure.
 */
#include "platform/base/tempfile.h"

#include "platform/base/error.h"
#include "platform/base/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The limit counts bytes, so a two-byte UTF-8 letter becomes two underscores; "a/b.c" becomes
// "a_b_c".
std::string plainName(std::string_view text, size_t limit)
{
    std::string out;
    for (char c : text) {
        if (out.size() >= limit) break;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        out += keep ? c : '_';
    }
    return out;
}

} // namespace

std::string QelCreateTempFile(std::string_view prefix, std::string_view extension, int* fd)
{
    // Set first, so that each failing return below leaves -1 in it.
    if (fd) *fd = -1;
    const std::string folder = QelTempFolder();
    if (folder.empty()) return {};
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    const std::string ext = plainName(extension, 16);
    const std::string suffix = ext.empty() ? std::string() : "." + ext;
    std::string path = folder + "/" + plainName(prefix, 32) + "XXXXXX" + suffix;
    // The suffix length tells where the X end: with ".png" it is 4. The path is rewritten in
    // place.
    const int made = ::mkostemps(path.data(), int(suffix.size()), O_CLOEXEC);
    if (made < 0) {
        QelSetFileError(errno);
        return {};
    }
    if (fd)
        *fd = made;
    else
        ::close(made);
    return path;
}

std::string QelCreateTempFolder(std::string_view prefix)
{
    const std::string folder = QelTempFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/" + plainName(prefix, 32) + "XXXXXX";
    if (!::mkdtemp(path.data())) {
        QelSetFileError(errno);
        return {};
    }
    return path;
}
