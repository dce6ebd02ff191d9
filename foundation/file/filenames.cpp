/*
 * Takes paths apart and joins them, finds the program's folders, checks files and disks, and sorts
 * files by extension. The path helpers mostly look at a CQelStringW through a string view, build
 * the result in a separate string and assign it at the end. Folder functions expand a path
 * variable through resolve and append a fixed tail; disk calls take the UTF-8 form made by narrow.
 * Language-dependent folders and icons depend on a suffix read from the resource module's path.
 */
#include "foundation/file/filenames.h"

#include "platform/base/convert.h"
#include "platform/base/disk.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

// The view borrows the buffer of s, so it must not be used after s has been assigned or destroyed.
std::u16string_view view(const CQelStringW& s)
{
    return std::u16string_view(s.GetString(), size_t(s.GetLength()));
}

CQelStringW str(std::u16string_view s)
{
    return CQelStringW(s.data(), int(s.size()));
}

std::string narrow(const CQelStringW& s)
{
    return QelUtf16ToUtf8(view(s));
}

bool isSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

int lastSeparator(const CQelStringW& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (isSeparator(path[i])) return i;
    return -1;
}

// A ':' in any later position counts, even inside a file name: "dir/a:b" is absolute, while ":a"
// is not.
bool isAbsolute(std::u16string_view p)
{
    return (!p.empty() && p[0] == u'/') || p.find(u':', 1) != std::u16string_view::npos;
}

// Letters outside A to Z stay as they are, so the result does not depend on a locale.
std::u16string lowerAscii(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

std::u16string resolve(const char16_t* variablePath)
{
    return QelPathToAbsolute(std::u16string(variablePath));
}

void toBuffer(WCHAR* buffer, std::u16string_view text)
{
    // One unit is kept back for the terminator, so the buffer must hold MAX_PATH units and a
    // longer text is cut.
    const size_t n = std::min<size_t>(text.size(), MAX_PATH - 1);
    std::copy(text.begin(), text.begin() + long(n), buffer);
    buffer[n] = 0;
}

bool isFolder(const std::string& p)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& p)
{
    struct stat st;
    // Whatever exists and is not a folder passes, not just regular files.
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Hands the folder back whether or not it could be made, so a caller cannot tell from the result
// that creation failed.
std::u16string ensureFolder(std::u16string folder)
{
    const std::string f = QelUtf16ToUtf8(folder);
    if (!f.empty() && !isFolder(f)) CreateDirectoryTree(str(folder));
    return folder;
}

std::u16string userFolder()
{
    const std::u16string data = resolve(u"${UserData}");
    // An empty variable must stay empty here; otherwise "/USER" would be made at the root of the
    // disk.
    return data.empty() ? data : ensureFolder(data + u"/USER");
}

std::u16string userSharedFolder()
{
    const std::u16string user = userFolder();
    return user.empty() ? user : ensureFolder(user + u"/Shared80");
}

std::u16string languageSuffix()
{
    CQelStringW s;
    GetLanguageSuffix(s);
    return std::u16string(view(s));
}

// Only ext is lower-cased, so text must be given in lower case.
bool extensionIs(const CQelStringW& ext, std::u16string_view text)
{
    return lowerAscii(view(ext)) == text;
}

} // namespace

// A new string is built from source before out is assigned, which is what lets both be the same
// object.
void AssignLeft(CQelStringW& out, const CQelStringW& source, int count)
{
    const int n = std::clamp(count, 0, source.GetLength());
    out = CQelStringW(source.GetString(), n);
}

void AssignRight(CQelStringW& out, const CQelStringW& source, int count)
{
    const int n = std::clamp(count, 0, source.GetLength());
    // For "abcde" and a count of 2 the copy starts at 5 - 2 = 3 and gives "de"; a count of 9 is
    // clamped to 5 and gives everything.
    out = CQelStringW(source.GetString() + source.GetLength() - n, n);
}

namespace {

template <class Char>
constexpr Char kPathSeparators[] = {Char('\\'), Char('/'), Char(0)};

template <class Char>
std::basic_string<Char> ExtensionOfName(std::basic_string_view<Char> path, bool lower)
{
    const size_t separator = path.find_last_of(std::basic_string_view<Char>(kPathSeparators<Char>));
    const size_t nameStart = separator == std::basic_string_view<Char>::npos ? 0 : separator + 1;
    const size_t dot = path.rfind(Char('.'));
    // Comparing the dot with the start of the name covers two cases at once. In "a.b/c" the name
    // starts at 4 and the dot is at 1, so it belongs to a folder; in "d/.profile" both are 2, so
    // the dot opens the name. "x/a.TXT" has 2 and 3 and gives "TXT". The last test refuses a dot
    // with nothing after it.
    if (dot == std::basic_string_view<Char>::npos || dot <= nameStart || dot + 1 >= path.size()) return {};
    std::basic_string<Char> extension(path.substr(dot + 1));
    if (lower)
        for (Char& c : extension)
            if (c >= Char('A') && c <= Char('Z')) c = Char(c - Char('A') + Char('a'));
    return extension;
}

} // namespace

std::u16string PathExtension(std::u16string_view path)
{
    return ExtensionOfName(path, false);
}

std::string PathExtension(std::string_view path)
{
    return ExtensionOfName(path, false);
}

std::u16string LowerPathExtension(std::u16string_view path)
{
    return ExtensionOfName(path, true);
}

std::string LowerPathExtension(std::string_view path)
{
    return ExtensionOfName(path, true);
}

// Differs from PathExtension at the edges: ".profile" comes back whole, and "a." gives ".".
std::u16string PathDotExtension(std::u16string_view path)
{
    const size_t dot = path.rfind(u'.');
    const size_t sep = path.find_last_of(u"\\/");
    if (dot == std::u16string_view::npos || (sep != std::u16string_view::npos && sep > dot)) return {};
    return std::u16string(path.substr(dot));
}

std::u16string PathFolder(std::u16string_view path)
{
    const size_t sep = path.find_last_of(u"\\/");
    return sep == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, sep + 1));
}

// Looser than PathExtension: only a dot at the very start of the path is refused. So "d/.profile"
// gives "profile", and "a." gives true with an empty extension.
bool GetFileExtension(const CQelStringW& path, CQelStringW& out)
{
    const std::u16string_view p = view(path);
    const size_t dot = p.rfind(u'.');
    const int sep = lastSeparator(path);
    if (p.empty() || dot == std::u16string_view::npos || dot == 0 || (sep >= 0 && size_t(sep) >= dot)) {
        out = CQelStringW();
        return false;
    }
    out = str(p.substr(dot + 1));
    return true;
}

void StripToFileName(CQelStringW& path)
{
    const int sep = lastSeparator(path);
    // A path that ends in a separator becomes empty: for "a/b/" the count is 4 - 3 - 1 = 0.
    if (sep >= 0) AssignRight(path, path, path.GetLength() - sep - 1);
}

void GetFolderPart(CQelStringW& path)
{
    const int sep = lastSeparator(path);
    if (sep >= 0) AssignLeft(path, path, sep + 1);
}

void ReplaceFileExtension(CQelStringW& path, const CQelStringW& extension)
{
    if (path.IsEmpty()) return;
    const std::u16string_view p = view(path);
    const size_t dot = p.rfind(u'.');
    const int sep = lastSeparator(path);
    std::u16string out;
    // The old dot is kept, so the extension is passed without one. With "bak", "a/b.txt" becomes
    // "a/b.bak"; in "a.d/b" the dot at 1 lies before the separator at 3, so the result is
    // "a.d/b.bak".
    if (dot != std::u16string_view::npos && dot > 0 && (sep < 0 || size_t(sep) < dot))
        out = std::u16string(p.substr(0, dot + 1));
    else
        out = std::u16string(p) + u".";
    out += view(extension);
    path = str(out);
}

// Both arguments are only viewed until the joined text stands in its own string, so base is
// assigned last on each way out.
void JoinPath(CQelStringW& base, const CQelStringW& relative)
{
    const std::u16string_view r = view(relative);
    if (isAbsolute(r)) {
        base = relative;
        return;
    }
    const std::u16string_view b = view(base);
    const WCHAR sep = (b.find(u'/') != std::u16string_view::npos || r.find(u'/') != std::u16string_view::npos)
                          ? u'/'
                          : u'\\';
    if (b.empty()) {
        base = relative;
        return;
    }
    if (r.empty()) return;
    std::u16string out(b);
    const bool baseEnds = out.back() == sep, relStarts = r.front() == sep;
    if (!baseEnds && !relStarts) out.push_back(sep);
    // Both sides can hold the separator only when it is '\', because a relative part starting with
    // '/' has already replaced base. "C:\a\" and "\b" give "C:\a\b".
    if (baseEnds && relStarts) out.pop_back();
    out += r;
    base = str(out);
}

void GetContainingFolderName(const CQelStringW& path, CQelStringW& name)
{
    const int last = lastSeparator(path);
    if (last < 0) {
        name = CQelStringW();
        return;
    }
    int prev = last - 1;
    while (prev >= 0 && !isSeparator(path[prev]))
        --prev;
    // In "a/b/c.txt" last is 3 and prev stops at 1, so one unit from index 2 is taken: "b". In
    // "/c" last is 0 and prev is -1, which gives an empty name.
    name = path.Mid(prev + 1, last - prev - 1);
}

// Meant to be called repeatedly until it returns false. "a,b" gives "a" and then "b"; "a," gives
// just "a", since the empty rest ends the run; ",b" first gives an empty head with true.
bool SplitFirstToken(CQelStringW& s, CQelStringW& head, WCHAR separator)
{
    if (s.IsEmpty()) return false;
    const std::u16string_view v = view(s);
    const size_t at = v.find(separator);
    if (at == std::u16string_view::npos) {
        head = s;
        s = CQelStringW();
        return true;
    }
    // head is filled before s changes, because v looks into the buffer of s. For the same reason
    // head must not be the same string as s.
    head = str(v.substr(0, at));
    s = str(v.substr(at + 1));
    return true;
}

bool SplitFirstTokenA(CQelStringA& s, CQelStringA& head, char separator)
{
    if (s.IsEmpty()) return false;
    const std::string_view v(s.GetString(), size_t(s.GetLength()));
    const size_t at = v.find(separator);
    if (at == std::string_view::npos) {
        head = s;
        s = CQelStringA();
        return true;
    }
    // Both parts are copied out before either string is assigned, as v points into s.
    const std::string h(v.substr(0, at)), rest(v.substr(at + 1));
    head = CQelStringA(h.data(), int(h.size()));
    s = CQelStringA(rest.data(), int(rest.size()));
    return true;
}

bool FileExistsA(const char* path)
{
    if (!path || !*path) return false;
    // The first call, without a buffer, asks for the length. The -1 makes the count include the
    // terminator, so "a.txt" gives 6 and the text is cut back to 5 units below.
    const int n = QelAnsiToUnicode(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 0) return false;
    std::u16string wide(size_t(n), u'\0');
    QelAnsiToUnicode(CP_ACP, 0, path, -1, wide.data(), n);
    wide.resize(size_t(n - 1));
    return isFile(QelUtf16ToUtf8(wide));
}

bool IsFileLocked(const CQelStringW& path)
{
    const std::string p = narrow(path);
    // The lock is asked about only once the path is known to be a file.
    return isFile(p) && QelIsFileLockedByOther(p);
}

bool CreateDirectoryTree(const CQelStringW& path)
{
    std::string p = narrow(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty()) return false;
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    // Starting at 1 keeps a leading '/' from yielding an empty folder name. For "a/b/c" the loop
    // makes "a" and "a/b", and the last call makes the whole path. Failures inside the loop are
    // ignored because a parent may well exist already.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i] == '/') ::mkdir(p.substr(0, i).c_str(), 0777);
    return ::mkdir(p.c_str(), 0777) == 0;
}

bool GetFreeDiskSpace(const CQelStringW& folder, ULONGLONG& available)
{
    return QelGetDiskFreeSpaceEx(narrow(folder), &available, nullptr) != FALSE;
}

bool DiskSpaceSuffices(ULONGLONG available, DWORD required, bool removable)
{
    // required is widened to 64 bits before the sum, so a value near 4 GiB cannot wrap. A fixed
    // disk asked for 1000 bytes must have 3146728 available.
    const ULONGLONG needed = ULONGLONG(required) + (removable ? 0 : 3145728ull);
    return available >= needed;
}

bool HasEnoughDiskSpace(const CQelStringW& path, DWORD required)
{
    CQelStringW folder = path;
    GetFolderPart(folder);
    ULONGLONG available = 0;
    if (!GetFreeDiskSpace(folder, available)) return false;
    return DiskSpaceSuffices(available, required, QelGetDriveType(narrow(folder)) == DRIVE_REMOVABLE);
}

void GetMyDocumentsFolder(WCHAR* buffer)
{
    const std::string folder = QelDocumentsFolder();
    if (buffer && !folder.empty()) toBuffer(buffer, QelUtf8ToUtf16(folder));
}

void GetUserFolder(WCHAR* buffer)
{
    // When the variable resolves to nothing the buffer receives an empty text, whereas
    // GetMyDocumentsFolder leaves its buffer as it was.
    if (buffer) toBuffer(buffer, userFolder());
}

void GetUserSharedFolder(WCHAR* buffer)
{
    if (buffer) toBuffer(buffer, userSharedFolder());
}

void GetStyleTemplateFolder(WCHAR* buffer)
{
    // Without a recognised language the suffix is empty and the path ends in "/Style/".
    if (buffer) toBuffer(buffer, resolve(u"${SharedData}") + u"/RuzuTemplate/Style/" + languageSuffix());
}

void GetDocThemeFolder(CQelStringW& out)
{
    out = str(resolve(u"${SharedData}") + u"/DocTheme/" + languageSuffix());
}

void GetUserDocThemeFolder(CQelStringW& out)
{
    out = str(userSharedFolder() + u"/DocTheme/");
}

void ResolveTempFolder(CQelStringW& out)
{
    out = str(resolve(u"${Temp}"));
}

// The caller gets a pointer to a static buffer and must not free it. Later changes to the path
// variable are not seen here, unlike in ResolveTempFolder.
const WCHAR* GetTempFolder()
{
    static WCHAR folder[MAX_PATH];
    static std::once_flag once;
    std::call_once(once, [] {
        const std::u16string temp = resolve(u"${Temp}\\");
        // A folder too long for the buffer is not cut; the buffer stays zeroed and the function
        // returns null.
        if (temp.size() < MAX_PATH) toBuffer(folder, temp);
    });
    return folder[0] ? folder : nullptr;
}

bool MakeTempFilePath(const CQelStringW& prefix, CQelStringW& out)
{
    const std::string path = QelCreateTempFile(narrow(prefix), "tmp");
    out = str(QelUtf8ToUtf16(path));
    return !path.empty();
}

bool IsTempOrCachePath(const CQelStringW& path)
{
    CQelStringW folder = path;
    GetFolderPart(folder);
    std::string f = narrow(folder);
    std::replace(f.begin(), f.end(), '\\', '/');
    if (f.empty() || f.back() != '/') f += '/';
    for (const std::string& root : {QelSystemTempFolder(), QelCacheFolder()}) {
        if (root.empty()) continue;
        // The slash after the root makes this a test of whole folder names: with the root "/tmp",
        // "/tmp/a.txt" matches but "/tmp2/a.txt" does not. The 0 limits rfind to the start of the
        // text.
        if (f.rfind(root + "/", 0) == 0) return true;
    }
    return false;
}

void GetExtRuzuDllPath(CQelStringW& out)
{
    out = str(resolve(u"${Trelk}") + u"/QelExtRuzu.dll");
}

void GetResourceModulePath(CQelStringW& out)
{
    WCHAR path[256] = {};
    GetModuleFileNameW(QelGetProgramInstance(), path, 256);
    out = path;
}

void GetLanguageSuffix(CQelStringW& out)
{
    CQelStringW module;
    GetResourceModulePath(module);
    const std::u16string lower = lowerAscii(view(module));
    // The marker may stand anywhere in the path, folders included, and the first match in this
    // order wins. "res.KOR.dll" is lower-cased first and so gives "Kor".
    if (lower.find(u".kor") != std::u16string::npos)
        out = u"Kor";
    else if (lower.find(u".enu") != std::u16string::npos)
        out = u"Enu";
    else if (lower.find(u".jpn") != std::u16string::npos)
        out = u"Jpn";
    else
        out = CQelStringW();
}

void GetLocalizedIconPath(const CQelStringW& relative, CQelStringW& out)
{
    // The icons stand beside the engine's module when it has them there, else
    // in the program's data folder, where the installation puts them. Looked
    // up on every call: the folders follow the path variables, which a
    // program (or a test) may point elsewhere after the first icon.
    const std::u16string beside = resolve(u"${Trelk}") + u"/Icons";
    const std::u16string icons =
        isFolder(narrow(str(beside))) ? beside : resolve(u"${SharedData}") + u"/Icons";
    // Image names may use either separator; the files are found with '/'.
    std::u16string rel(view(relative));
    // The relative path must not begin with a separator of either kind: after this step it would
    // count as absolute, and JoinPath would drop the icon folder.
    std::replace(rel.begin(), rel.end(), u'\\', u'/');
    CQelStringW korean = str(icons + u"/kr");
    JoinPath(korean, str(rel));
    if (isFile(narrow(korean)) && languageSuffix() == u"Kor") {
        out = korean;
        return;
    }
    // The English path is returned without checking that the file exists, so the caller has to
    // cope with a missing icon.
    out = str(icons + u"/en");
    JoinPath(out, str(rel));
}

// A path without an extension and an unknown extension both give -1. "a/B.JPEG" is lower-cased to
// "jpeg" and gives 4, the same as "jpg"; table entries therefore have to be in lower case.
int GetImageFormatId(const CQelStringW& path)
{
    static const struct
    {
        const char16_t* ext;
        int kind;
    } kinds[] = {{u"hif", 1},  {u"bmp", 2},  {u"jpg", 4},  {u"jpeg", 4}, {u"gif", 5},  {u"tga", 7},
                 {u"pcx", 8},  {u"tiff", 9}, {u"tif", 9},  {u"xbm", 10}, {u"xpm", 11}, {u"png", 12},
                 {u"pbm", 13}, {u"pgm", 14}, {u"ppm", 15}, {u"mng", 16}, {u"wmf", 19}, {u"emf", 19},
                 {u"eps", 30}, {u"pct", 31}, {u"wpg", 32}, {u"svg", 33}};
    CQelStringW ext;
    if (!GetFileExtension(path, ext)) return -1;
    const std::u16string lower = lowerAscii(view(ext));
    for (const auto& k : kinds)
        if (lower == k.ext) return k.kind;
    return -1;
}

bool IsNativeDocExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"tolv") || extensionIs(ext, u"kxp");
}
bool IsSlideExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"slide");
}
// Put together from the two single tests, so a change to either one carries over.
bool IsThemeExtension(const CQelStringW& ext)
{
    return IsZthemeExtension(ext) || IsThmxExtension(ext);
}
bool IsZthemeExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"ztheme");
}
bool IsDesignTemplateExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"vmtp");
}
bool IsPptxExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"pptx");
}
bool IsThmxExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"thmx");
}
bool IsPotxExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"potx");
}
bool IsPpsxExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"ppsx");
}
bool IsOldTemplateExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"vqt");
}
// The whole extension is compared, so "pptx" does not pass as "ppt".
bool IsPptExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"ppt");
}
bool IsPpsExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"pps");
}
bool IsOdpExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"odp");
}
bool IsVmaExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"vma");
}
bool IsVmbkExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"vmbk");
}
bool IsPdfExtension(const CQelStringW& ext)
{
    return extensionIs(ext, u"pdf");
}
