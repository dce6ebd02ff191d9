/*
 * Turns paths that start with a folder variable into absolute Linux paths, and finds the folders
 * behind those variables from the environment, the running executable and build settings. A path
 * goes from QelPathToAbsolute through folderOfVariable to the source of that folder, and an empty
 * string on the way back means failure. The temporary, module and data folders are kept in globals
 * under one lock, while the XDG folders are read from the environment on each call.
 */
#include "platform/base/paths.h"

#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/langtable.h"
#include "platform/base/locale.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef QEL_BUILD_DATA_DIR
#define QEL_BUILD_DATA_DIR ""
#endif
#ifndef QEL_INSTALL_DATA_DIR
#define QEL_INSTALL_DATA_DIR ""
#endif

namespace {

// Guards the three strings below. It is not recursive, so no function that takes it, such as
// QelProgramDataFolder, may be called while it is held.
std::mutex g_lock;
std::string g_tempFolder;
std::string g_trelkFolder;
std::string g_dataFolder;

bool isDirectory(const std::string& p)
{
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stripSlash(std::string p)
{
    // Stops at one character so that the root folder "/" is not stripped to nothing.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// An XDG base folder: the variable when it is absolute, else the folder
// below the home folder; empty without either.
std::string xdgFolder(const char* variable, const char* belowHome)
{
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/') return stripSlash(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return stripSlash(home) + belowHome;
    return {};
}

std::string xdgDataHome()
{
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // A nonzero result ends the nftw walk, so the first entry that cannot be removed leaves the
    // rest in place.
    return ::remove(path);
}

void removeTempFolder()
{
    std::lock_guard<std::mutex> g(g_lock);
    // FTW_DEPTH visits a folder's contents before the folder itself, which remove needs because it
    // deletes only empty folders. FTW_PHYS keeps the walk from following symbolic links, so a link
    // is deleted and its target stays.
    if (!g_tempFolder.empty()) nftw(g_tempFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// The caller must hold g_lock. The name is kept only on success, so after a failure the next call
// tries again, and the exit handler is registered just once.
std::string makeTempFolderLocked()
{
    if (!g_tempFolder.empty()) return g_tempFolder;
    std::string templ = QelSystemTempFolder() + "/pellimore-XXXXXX";
    // mkdtemp writes the real name over the six X characters, so it needs a writable,
    // NUL-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) { // mkdtemp creates the folder with mode 0700
        QelSetFileError(errno);
        return {};
    }
    g_tempFolder = buf.data();
    std::atexit(removeTempFolder);
    return g_tempFolder;
}

std::string folderOfVariable(std::u16string_view name)
{
    if (name == u"Temp") {
        std::lock_guard<std::mutex> g(g_lock);
        return makeTempFolderLocked();
    }
    if (name == u"UserData") {
        std::string d = xdgDataHome();
        return d.empty() ? d : d + "/pellimore-viewer";
    }
    if (name == u"UserSharedData") {
        std::string d = xdgDataHome();
        return d.empty() ? d : d + "/pellimore-viewer/shared";
    }
    if (name == u"SharedData" || name == u"Common") return QelProgramDataFolder();
    if (name == u"App") return QelProgramFolder();
    if (name == u"Trelk") {
        {
            std::lock_guard<std::mutex> g(g_lock);
            if (!g_trelkFolder.empty()) return g_trelkFolder;
        }
        return QelProgramFolder();
    }
    return {};
}

} // namespace

std::string QelTempFolder()
{
    std::lock_guard<std::mutex> g(g_lock);
    return makeTempFolderLocked();
}

std::string QelSystemTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    return (base && base[0] == '/' && isDirectory(base)) ? stripSlash(base) : "/tmp";
}

std::string QelCacheFolder()
{
    return xdgFolder("XDG_CACHE_HOME", "/.cache");
}

std::string QelConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string QelStateFolder()
{
    return xdgFolder("XDG_STATE_HOME", "/.local/state");
}

std::string QelDocumentsFolder()
{
    const char* homeEnv = std::getenv("HOME");
    if (!homeEnv || homeEnv[0] != '/') return {};
    const std::string home = stripSlash(homeEnv);
    const std::string dirs = QelConfigFolder() + "/user-dirs.dirs";
    if (FILE* f = std::fopen(dirs.c_str(), "re")) {
        char line[1024];
        std::string found;
        // The last usable line wins, since found is overwritten. With the home folder /home/a, the
        // value $HOME/Docs becomes /home/a/Docs; a value that is still not absolute is passed
        // over.
        while (std::fgets(line, sizeof line, f)) {
            std::string l(line);
            const std::string key = "XDG_DOCUMENTS_DIR=\"";
            if (l.rfind(key, 0) != 0) continue;
            const size_t end = l.find('"', key.size());
            if (end == std::string::npos) continue;
            std::string value = l.substr(key.size(), end - key.size());
            if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
            if (!value.empty() && value[0] == '/') found = stripSlash(value);
        }
        std::fclose(f);
        if (!found.empty()) return found;
    }
    return isDirectory(home + "/Documents") ? home + "/Documents" : home;
}

std::string QelProgramFolder()
{
    // Worked out once per process; a failure is kept too, as the empty string.
    static const std::string folder = [] {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string();
        std::string exe(buf, static_cast<size_t>(n));
        const size_t slash = exe.rfind('/');
        // An executable directly in the root folder has its slash at 0, and the folder is then "/"
        // instead of empty.
        return slash == std::string::npos ? std::string() : exe.substr(0, slash ? slash : 1);
    }();
    return folder;
}

std::string QelProgramDataFolder()
{
    {
        std::lock_guard<std::mutex> g(g_lock);
        if (!g_dataFolder.empty()) return g_dataFolder;
    }
    // An explicit setting first (tests and developers), then the installed
    // layout beside the program, then the install prefix, then the source tree
    // of a development build. Never the current directory.
    std::string found;
    const char* env = std::getenv("QEL_DATA_DIR");
    if (env && env[0] == '/' && isDirectory(env)) {
        found = stripSlash(env);
    } else if (std::string app = QelProgramFolder();
               !app.empty() && isDirectory(app + "/../share/pellimore-viewer")) {
        found = app + "/../share/pellimore-viewer";
    } else if (isDirectory(QEL_INSTALL_DATA_DIR)) {
        found = QEL_INSTALL_DATA_DIR;
    } else if (isDirectory(QEL_BUILD_DATA_DIR)) {
        found = QEL_BUILD_DATA_DIR;
    }
    std::lock_guard<std::mutex> g(g_lock);
    // The search ran without the lock, so a folder stored meanwhile by QelSetFolderVariable or
    // another thread is kept. An empty result is not remembered: the next call searches again.
    if (g_dataFolder.empty()) g_dataFolder = found;
    return g_dataFolder;
}

BOOL QelSetFolderVariable(const WCHAR* name, const WCHAR* folder)
{
    if (!name || !folder || folder[0] != u'/') return FALSE;
    const std::u16string_view n(name);
    std::string value = stripSlash(QelUtf16ToUtf8(folder));
    std::lock_guard<std::mutex> g(g_lock);
    // Names come with their ${ and } here, while folderOfVariable gets them bare.
    if (n == u"${Trelk}") {
        g_trelkFolder = value;
    } else if (n == u"${SharedData}" || n == u"${Common}") {
        g_dataFolder = value;
    } else {
        return FALSE;
    }
    return TRUE;
}

// Only a variable at the very start is replaced. With the program folder /opt/v, ${App}\data\x
// splits into the prefix /opt/v and the rest /data/x, giving /opt/v/data/x. ${AppName}\x gives the
// relative PellimoreViewer/x, which then lands below the program folder as
// /opt/v/PellimoreViewer/x.
std::u16string QelPathToAbsolute(const std::u16string& path)
{
    std::u16string rest = path;
    std::string prefix;
    bool hadVariable = false;
    if (rest.rfind(u"${", 0) == 0) {
        const size_t close = rest.find(u'}');
        if (close == std::u16string::npos) return {};
        const std::u16string_view name(rest.data() + 2, close - 2);
        if (name == u"AppName") {
            prefix = "PellimoreViewer";
        } else {
            prefix = folderOfVariable(name);
            if (prefix.empty()) return {};
        }
        rest.erase(0, close + 1);
        hadVariable = true;
    }
    std::u16string out = QelUtf8ToUtf16(prefix);
    // Without a variable a backslash stays as it is, being a legal character in a Linux file name.
    if (hadVariable) {
        // Paths written with folder variables use Windows separators.
        for (char16_t& c : rest)
            if (c == u'\\') c = u'/';
        if (!rest.empty() && rest.front() != u'/' && !out.empty() && out.back() != u'/') out.push_back(u'/');
    }
    out += rest;
    if (out.empty()) return {};
    if (out.front() != u'/') {
        const std::string app = QelProgramFolder();
        if (app.empty()) return {};
        out = QelUtf8ToUtf16(app) + u"/" + out;
    }
    return out;
}

std::u16string QelPathToLangFilePath(const std::u16string& path)
{
    const std::u16string full = QelPathToAbsolute(path);
    const size_t slash = full.rfind(u'/');
    // A path that ends in '/' names no file, so there is no language form to look for.
    if (full.empty() || slash == std::u16string::npos || slash + 1 == full.size()) return full;
    const QelLanguageRow* row = QelFindLanguageById(LANGID(QelGetUserLCID() & 0xFFFF));
    if (!row || !row->tag[0]) return full;
    const std::u16string tag(row->tag);
    const std::u16string primary = tag.substr(0, tag.find(u'-'));
    // For /opt/v/help.txt and the tag de-DE this tries /opt/v/de-DE/help.txt, then
    // /opt/v/de/help.txt.
    for (const std::u16string& folder : {tag, primary}) {
        // A tag is letters and '-' only: it never leads out of the folder.
        if (folder.empty() || folder.find_first_of(u"/.") != std::u16string::npos) continue;
        const std::u16string candidate = full.substr(0, slash + 1) + folder + full.substr(slash);
        struct stat info
        {};
        if (::stat(QelUtf16ToUtf8(candidate).c_str(), &info) == 0 && S_ISREG(info.st_mode)) return candidate;
    }
    return full;
}

BOOL QelPathToAbsolute(const WCHAR* path, WCHAR* buffer, int size)
{
    if (!path || !buffer || size <= 0) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string out = QelPathToAbsolute(std::u16string(path));
    // The terminator needs a unit of its own, so a size of 10 takes at most 9 units of text.
    if (out.empty() || out.size() >= static_cast<size_t>(size)) {
        buffer[0] = 0;
        QelSetError(out.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, out.data(), out.size() * sizeof(WCHAR));
    buffer[out.size()] = 0;
    return TRUE;
}
