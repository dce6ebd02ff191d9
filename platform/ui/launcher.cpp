/*
 * Opens a link target by reducing it to an absolute path or a checked URI and handing that to a
 * replaceable opener. QelOpenLinkTarget picks the route by link kind. A file: URI crosses from the
 * address route to the file route, so both spellings of a file go through the same existence, type
 * and confirmation steps. The opener and the asker are process-wide function pointers with no lock
 * around them.
 */
#include "platform/ui/launcher.h"

#include "platform/base/convert.h"
#include "platform/ui/ui.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <string_view>
#include <vector>

namespace {

int OpenOnDesktop(const std::string& uri)
{
    GError* error = nullptr;
    const gboolean done = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    return done ? QEL_LINK_OPENED : QEL_LINK_NO_HANDLER;
}

QelUriOpener g_uriOpener = &OpenOnDesktop;

// The second button, No, is the default, so a reflexive Enter does not open the file.
int AskWithMessageBox(HWND owner, const WCHAR* question)
{
    return QelMessageBox(owner, question, nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

QelLinkAsker g_linkAsker = &AskWithMessageBox;

std::string LinkUtf8(const WCHAR* text)
{
    return text ? QelUtf16ToUtf8(text) : std::string();
}

// Bytes are read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would compare below
// 0x20 and accented names would be rejected.
bool HasControlChars(std::string_view text)
{
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// Types of content that run when they are opened.
bool IsProgramFile(const std::string& path, const struct stat& info)
{
    // One execute bit is enough, whoever it applies to: mode 0744 is a program here, while 0644
    // goes on to the type check.
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return true;
    static const char* const kProgramTypes[] = {
        "application/x-executable",        "application/x-sharedlib",
        "application/x-desktop",           "application/x-shellscript",
        "application/x-ms-dos-executable", "application/x-msi",
        "application/x-ms-shortcut",       "application/x-perl",
        "application/x-python-bytecode",   "application/vnd.microsoft.portable-executable",
    };
    gboolean uncertain = FALSE;
    // No data is passed, so the guess rests on the file name alone.
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    bool program = false;
    for (const char* kind : kProgramTypes) {
        gchar* other = g_content_type_from_mime_type(kind);
        // Subtypes match too, so a type derived from a listed one counts as a program.
        if (type && other && g_content_type_is_a(type, other)) program = true;
        g_free(other);
        if (program) break;
    }
    g_free(type);
    return program;
}

int OpenFile(HWND owner, const std::string& path, const WCHAR* question)
{
    struct stat info
    {};
    if (path.empty()) return QEL_LINK_BAD_TARGET;
    // stat follows symbolic links, so the type and mode tested below are those of the file the
    // link points to.
    if (::stat(path.c_str(), &info) != 0) return QEL_LINK_NOT_FOUND;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return QEL_LINK_REFUSED;
    if (!S_ISDIR(info.st_mode) && IsProgramFile(path, info)) return QEL_LINK_REFUSED;

    const std::u16string shown = QelUtf8ToUtf16(path);
    std::u16string text =
        question && *question ? std::u16string(question) : std::u16string(u"Open the file %s?");
    // The path is put in by hand instead of using question as a format string, so other percent
    // signs stay literal.
    if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, shown);
    if (g_linkAsker(owner, text.c_str()) != IDYES) return QEL_LINK_DECLINED;

    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return QEL_LINK_BAD_TARGET;
    const int result = g_uriOpener(uri);
    g_free(uri);
    return result;
}

// Characters that a URI never holds unescaped.
bool HasNonUriChars(std::string_view text)
{
    return text.find_first_of(" \"<>\\^`{|}") != std::string_view::npos;
}

int OpenAddress(HWND owner, const std::string& text, const WCHAR* question)
{
    if (text.empty() || HasControlChars(text) || HasNonUriChars(text)) return QEL_LINK_BAD_TARGET;
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return QEL_LINK_BAD_TARGET;
    // Copied because the getters return pointers owned by uri, which is released just below.
    const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
    const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
    g_uri_unref(uri);
    gchar* lower = g_ascii_strdown(scheme.c_str(), -1);
    const std::string kind = lower;
    g_free(lower);

    if (kind == "http" || kind == "https") {
        if (host.empty()) return QEL_LINK_BAD_TARGET;
        return g_uriOpener(text);
    }
    if (kind == "mailto") {
        // An address without a recipient, such as mailto:?subject=x, has an empty path.
        if (path.empty()) return QEL_LINK_BAD_TARGET;
        return g_uriOpener(text);
    }
    if (kind == "file") {
        gchar* local = g_filename_from_uri(text.c_str(), nullptr, nullptr);
        if (!local) return QEL_LINK_BAD_TARGET;
        const std::string file = local;
        g_free(local);
        const std::u16string wide = QelUtf8ToUtf16(file);
        // Converting from the URI undid its escapes, so the path is checked again: a %0A passes
        // the test on the address but is a control character now.
        return OpenFile(owner, QelResolveLinkPath(wide.c_str(), nullptr), question);
    }
    return QEL_LINK_REFUSED;
}

} // namespace

// Works on the text without touching the disk, so ".." after a symbolic link removes the link's
// name and does not go to the parent of its target.
std::string QelResolveLinkPath(const WCHAR* target, const WCHAR* baseFolder)
{
    std::string path = LinkUtf8(target);
    if (path.empty() || path.find('\0') != std::string::npos || HasControlChars(path)) return {};
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.front() != '/') {
        std::string base = LinkUtf8(baseFolder);
        for (char& c : base)
            if (c == '\\') c = '/';
        // A relative base is refused; the result would otherwise depend on the current directory.
        if (base.empty() || base.front() != '/') return {};
        path = base + "/" + path;
    }
    // With base /home/docs and target ..\img\a.png, the joined path pushes home and docs, pops
    // docs at "..", then pushes img and a.png, giving /home/img/a.png.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root is dropped, so /../a becomes /a.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? std::string("/") : out;
}

int QelOpenLinkTarget(HWND owner, QelLinkKind kind, const WCHAR* target, const WCHAR* baseFolder,
                      const WCHAR* question)
{
    if (!target || !*target) return QEL_LINK_BAD_TARGET;
    switch (kind) {
    case QelLinkKind::Address:
        return OpenAddress(owner, LinkUtf8(target), question);
    case QelLinkKind::File: {
        // A file target may be written as a "file:" URI.
        const std::string text = LinkUtf8(target);
        if (text.rfind("file:", 0) == 0) return OpenAddress(owner, text, question);
        return OpenFile(owner, QelResolveLinkPath(target, baseFolder), question);
    }
    case QelLinkKind::Program:
        return QEL_LINK_REFUSED;
    }
    return QEL_LINK_BAD_TARGET;
}

void QelSetUriOpener(QelUriOpener opener)
{
    g_uriOpener = opener ? opener : &OpenOnDesktop;
}

void QelSetLinkAsker(QelLinkAsker asker)
{
    g_linkAsker = asker ? asker : &AskWithMessageBox;
}
