/*
 * Reads the list files behind galleries such as sounds, palettes and backgrounds, and finds
 * entries in them by index, name or file. LoadList cuts a file into lines and hands the non-empty
 * ones to a parse method, which for sounds adds an entry; AddFile adds one straight from a path.
 * Lookups, pictures and sound paths then all work on that one entry list. The language has to be
 * set before loading, because it selects the section of the sound list. The sound gallery itself
 * is one process-wide object, built on first use, and the free functions at the end go through it.
 */
#include "formats/catalog/contentslist.h"

#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/base/processobject.h"
#include "platform/win/resource.h"
#include "shape/render/surface.h"
#include "shape/style/renderconverters.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace ZorContentsListImpl {

// Longest piece ReadLines keeps as one line, in bytes before conversion. A 300-byte line comes
// back as two, of 260 and 40 bytes.
constexpr size_t kLineBytes = 260;
// Turns a Win32 error code in the low 16 bits into an HRESULT: code 2, file not found, becomes
// 0x80070002.
constexpr DWORD kHresultWin32 = 0x80070000;

// Converts in two calls: the first has no buffer and only asks for the length, the second fills a
// string of exactly that size. Empty input, or a length of zero or less, gives an empty string.
std::u16string FromAnsi(const std::string& bytes)
{
    if (bytes.empty()) return {};
    const int needed = QelAnsiToUnicode(0, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (needed <= 0) return {};
    std::u16string text(size_t(needed), u'\0');
    QelAnsiToUnicode(0, 0, bytes.data(), int(bytes.size()), text.data(), needed);
    return text;
}

// The lines of a list file as the galleries read them.
bool ReadLines(const CQelStringW& path, std::vector<std::u16string>& lines)
{
    FILE* file = std::fopen(QelUtf16ToUtf8(path.GetString()).c_str(), "rb");
    if (!file) {
        // Callers learn of the failure from the false result; the reason is left in the error
        // state. Nothing has been added to the lines at this point.
        QelSetError(kHresultWin32 | (QelWin32ErrorFromErrno(errno) & 0xFFFF));
        return false;
    }
    std::string line;
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        // Either byte ends a line, so LF and CR LF files read alike. Empty lines are kept as empty
        // strings and LoadList skips them.
        if (c == '\n' || c == '\r') {
            if (c == '\r') std::fgetc(file); // the LF of a CR LF pair
            lines.push_back(FromAnsi(line));
            line.clear();
            continue;
        }
        line.push_back(char(c));
        if (line.size() == kLineBytes) {
            lines.push_back(FromAnsi(line));
            line.clear();
        }
    }
    std::fclose(file);
    return true;
}

// Adds a slash only when the folder is not empty and has no separator at its end: "a" and "b" give
// "a/b", "a/" and "b" also give "a/b", and an empty folder gives the name alone.
CQelStringW Join(const CQelStringW& folder, const CQelStringW& name)
{
    std::u16string path = folder.GetString();
    if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
    return CQelStringW((path + name.GetString()).c_str());
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Narrows a half-open range from both ends. Text of nothing but spaces ends with first equal to
// last and gives an empty string.
std::u16string Trim(const std::u16string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

size_t LastSeparator(const std::u16string& path)
{
    return path.find_last_of(u"\\/");
}

// The file name without folder and extension.
std::u16string BareName(const std::u16string& path)
{
    const size_t slash = LastSeparator(path);
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    // Searched after the folder is cut off, so a dot in a folder's name does not count. Only the
    // last extension goes: "x/a.b.wav" gives "a.b".
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    return name;
}

// True for a bracketed three-character code at the start of the line, as in "[Enu]", where the
// closing bracket is at index 4. What follows the bracket is not looked at.
bool IsSectionHeader(const std::u16string& line)
{
    return line.size() > 4 && line[0] == u'[' && line[4] == u']';
}

CQelStringW InterfaceLanguage()
{
    CQelStringW language;
    GetLanguageSuffix(language);
    // The program's own texts are English.
    if (language.IsEmpty()) language = u"Enu";
    return language;
}

} // namespace ZorContentsListImpl

CZorContentsList::CZorContentsList(const CQelStringW& folder, const CQelStringW& extension)
    : m_folder(folder), m_extension(extension)
{}

CZorContentsList::~CZorContentsList()
{
    // Every entry lets go of its object while all the entries still exist; only then are the
    // entries themselves deleted.
    for (std::unique_ptr<ContentsEntry>& entry : m_entries)
        if (entry) entry->object.reset();
    m_entries.clear();
}

// The entry stays owned by the list. The sign is tested before the cast, since a negative index
// would turn into a huge size_t.
ContentsEntry* CZorContentsList::GetEntry(int index)
{
    if (index < 0 || size_t(index) >= m_entries.size()) return nullptr;
    return m_entries[size_t(index)].get();
}

// Appends to the entries already there; it does not clear them first. The list's name decides how
// the file is read: one language section of the sound list, the user's own copy first for palettes
// and backgrounds, and every non-empty line of the shared file for the rest.
void CZorContentsList::LoadList(const CQelStringW& listName)
{
    using namespace ZorContentsListImpl;
    const std::u16string name = listName.GetString();
    const CQelStringW sharedFile = Join(m_folder, listName);
    std::vector<std::u16string> lines;
    if (name == u"soundlist80") {
        if (!ReadLines(sharedFile, lines)) return;
        const CQelStringW language = m_language.IsEmpty() ? InterfaceLanguage() : m_language;
        const std::u16string header = u"[" + std::u16string(language.GetString()) + u"]";
        bool inSection = false;
        for (const std::u16string& line : lines) {
            if (!inSection) {
                // The header must match the whole line, case included. Lines before it are passed
                // over, and without a matching header no entry is made.
                inSection = line == header;
                continue;
            }
            // The next language's header ends the section, so only one language's names are taken.
            if (IsSectionHeader(line)) break;
            if (!line.empty()) ParseLine(CQelStringW(line.c_str()));
        }
        return;
    }
    if (name == u"palettelist" || name == u"backgroundlist") {
        // A user list that can be read replaces the shared one completely, even when it is empty.
        // If it cannot be opened, control falls through to the shared file.
        if (!m_userFolder.IsEmpty() && ReadLines(Join(m_userFolder, listName), lines)) {
            for (const std::u16string& line : lines) {
                if (line.empty()) continue;
                if (name == u"palettelist")
                    ParseUserLine(CQelStringW(line.c_str()));
                else
                    ParseLine(CQelStringW(line.c_str()));
            }
            return;
        }
        // Having no user folder is reported like a missing file, and the shared list is still
        // tried.
        if (m_userFolder.IsEmpty()) QelSetError(kHresultWin32 | 2);
        lines.clear();
    }
    if (!ReadLines(sharedFile, lines)) return;
    for (const std::u16string& line : lines)
        if (!line.empty()) ParseLine(CQelStringW(line.c_str()));
}

bool CZorContentsList::AcceptFile(const CQelStringW& path)
{
    using namespace ZorContentsListImpl;
    // Without an extension of its own the list takes every file.
    if (m_extension.IsEmpty()) return true;
    const std::u16string text = path.GetString();
    const size_t dot = text.rfind(u'.');
    // A dot in a folder's name is no extension, whichever separator the
    // path uses.
    const size_t slash = ZorContentsListImpl::LastSeparator(text);
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return false;
    std::u16string extension = text.substr(dot + 1);
    // Only the file's extension is lowered, and only A to Z, so m_extension must be lower case to
    // match: "Bell.WAV" is accepted for "wav".
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return extension == m_extension.GetString();
}

// Derives all three names from the path without testing it against AcceptFile: "blue.pal" gives
// the name "blue", the file "blue.pal" and the picture "blue.png".
void CZorContentsList::AddFile(const CQelStringW& path)
{
    const std::u16string text = path.GetString();
    const size_t dot = text.rfind(u'.');
    auto entry = std::make_unique<ContentsEntry>();
    entry->name = (dot == std::u16string::npos ? text : text.substr(0, dot)).c_str();
    entry->file = path;
    entry->picture = ((dot == std::u16string::npos ? text : text.substr(0, dot)) + u".png").c_str();
    m_entries.push_back(std::move(entry));
}

// Looks for the picture in the list's folder, then, for "pal" and "rbk" lists, in the user folder,
// and otherwise falls back on CreateImage. The width and height reach only that fallback; a
// picture file is loaded by its path alone.
Qel::Memory::SharePtr<Qel::Shape::Render::Image> CZorContentsList::GetImage(int index, int width, int height)
{
    const ContentsEntry* entry = GetEntry(index);
    if (!entry) return {};
    auto isFile = [](const CQelStringW& path) {
        // With an error code given, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code error;
        return std::filesystem::is_regular_file(std::filesystem::path(QelUtf16ToUtf8(path.GetString())),
                                                error);
    };
    CQelStringW path = ZorContentsListImpl::Join(m_folder, entry->picture);
    if (!isFile(path)) {
        const bool ownFolder = m_extension == CQelStringW(u"pal") || m_extension == CQelStringW(u"rbk");
        if (!ownFolder || m_userFolder.IsEmpty()) return CreateImage(index, width, height, 1);
        path = ZorContentsListImpl::Join(m_userFolder, entry->picture);
        if (!isFile(path)) return CreateImage(index, width, height, 1);
    }
    return Qel::Shape::Render::LoadImageFile(path);
}

Qel::Memory::SharePtr<Qel::Shape::Render::Image> CZorContentsList::CreateImage(int, int, int, int)
{
    return {};
}

CZorSound::CZorSound(const CQelStringW& folder, const CQelStringW& listName, const CQelStringW& language)
    : CZorContentsList(folder, u"wav")
{
    // Must come before LoadList, which picks the section by it; an empty language means the
    // interface language.
    SetLanguage(language);
    LoadList(listName);
}

void CZorSound::ParseLine(const CQelStringW& line)
{
    using namespace ZorContentsListImpl;
    const std::u16string text = line.GetString();
    // The first equals sign divides name from file, so later ones belong to the file. "Bell =
    // bell.wav" gives "Bell" and "bell.wav"; a line without the sign, or starting with it, is
    // skipped.
    const size_t equals = text.find(u'=');
    if (equals == std::u16string::npos || equals == 0) return;
    auto entry = std::make_unique<ContentsEntry>();
    entry->name = Trim(text.substr(0, equals)).c_str();
    entry->file = Trim(text.substr(equals + 1)).c_str();
    Entries().push_back(std::move(entry));
}

// An empty list answers with a string from the program's resources, which then names no entry.
CQelStringW CZorSound::GetFirstSoundName()
{
    if (ContentsEntry* first = GetEntry(0)) return first->name;
    CQelStringW text;
    text.LoadShortString(QelProgramStringModule(), 101);
    return text;
}

// Compares names without folder and extension, case included, so "x/bell.mp3" finds the entry for
// "bell.wav". The first of several matches wins; -1 means none.
int CZorSound::FindSoundIndex(const CQelStringW& path)
{
    using namespace ZorContentsListImpl;
    const std::u16string wanted = BareName(path.GetString());
    for (size_t i = 0; i < GetCount(); ++i)
        if (BareName(GetEntry(int(i))->file.GetString()) == wanted) return int(i);
    return -1;
}

ContentsEntry* CZorSound::FindSoundByName(const CQelStringW& name)
{
    for (size_t i = 0; i < GetCount(); ++i)
        if (GetEntry(int(i))->name == name) return GetEntry(int(i));
    return nullptr;
}

// Answers 1 when found and -1 otherwise, with the path left empty. The name and path must be
// different strings, because the path is cleared before the name is read.
int CZorSound::GetSoundPathByName(const CQelStringW& name, CQelStringW& path)
{
    path = CQelStringW();
    if (name.IsEmpty()) return -1;
    const ContentsEntry* entry = FindSoundByName(name);
    if (!entry) return -1;
    const std::u16string file = entry->file.GetString();
    // A file written with its drive, or as an absolute path, is taken whole.
    const bool whole = (file.size() > 1 && file[1] == u':') || (!file.empty() && file[0] == u'/');
    path = whole ? entry->file : ZorContentsListImpl::Join(GetFolder(), entry->file);
    return 1;
}

// Failure is 0 here, not the -1 of GetSoundPathByName.
int CZorSound::GetSoundPath(int index, CQelStringW& path)
{
    const ContentsEntry* entry = GetEntry(index);
    if (!entry) {
        path = CQelStringW();
        return 0;
    }
    path = ZorContentsListImpl::Join(GetFolder(), entry->file);
    return 1;
}

namespace ZorContentsListImpl {

constexpr const char16_t* kSoundListKey = u"Zor_SoundListManager";

void* MakeSoundListHolder()
{
    WCHAR folder[260] = {};
    // If the folder cannot be resolved, the buffer is made an empty string whatever the call left
    // in it.
    if (!QelPathToAbsolute(u"${SharedData}", folder, 260)) folder[0] = 0;
    const std::u16string path = std::u16string(folder) + u"/RuzuTemplate/Media/Sound";
    auto holder = std::make_unique<ZorSoundListHolder>();
    holder->sounds = std::make_unique<CZorSound>(CQelStringW(path.c_str()), CQelStringW(u"soundlist80"));
    // The process-object registry holds it from here; the last holder deletes it.
    return holder.release();
}

} // namespace ZorContentsListImpl

ZorSoundListHolder* GetSoundListManager()
{
    // Made and read on the first call, which takes the process's hold on it:
    // the gallery then stays as it was read until the program ends.
    if (void* held = QelGetProcessObject(ZorContentsListImpl::kSoundListKey))
        return static_cast<ZorSoundListHolder*>(held);
    return static_cast<ZorSoundListHolder*>(QelCreateProcessObject(
        ZorContentsListImpl::kSoundListKey, &ZorContentsListImpl::MakeSoundListHolder));
}

void ReleaseSoundListManager()
{
    // Fetched before the hold is given back, because the pointer is still needed to delete the
    // holder when the count reaches zero. Sounds and entries obtained from it are gone after that.
    auto* holder = static_cast<ZorSoundListHolder*>(QelGetProcessObject(ZorContentsListImpl::kSoundListKey));
    if (holder && QelReleaseProcessObject(ZorContentsListImpl::kSoundListKey) == 0) delete holder;
}

namespace ZorContentsListImpl {

CZorSound* GallerySounds()
{
    ZorSoundListHolder* holder = GetSoundListManager();
    return holder ? holder->sounds.get() : nullptr;
}

} // namespace ZorContentsListImpl

int FindGallerySound(const CQelStringW& name)
{
    CZorSound* sounds = ZorContentsListImpl::GallerySounds();
    // An empty name is refused here, since its bare name would match an entry whose own bare name
    // is empty.
    return sounds && !name.IsEmpty() ? sounds->FindSoundIndex(name) : -1;
}

CQelStringW GetGallerySoundPath(int index)
{
    CQelStringW path;
    if (CZorSound* sounds = ZorContentsListImpl::GallerySounds()) sounds->GetSoundPath(index, path);
    return path;
}

// The file name first carries the sound's display name for the lookup, then is replaced by the
// last part of the path found: "Bell" becomes "bell.wav". When the lookup fails, the display name
// stays and the path is empty.
void GetFirstGallerySound(CQelStringW& path, CQelStringW& fileName)
{
    CZorSound* sounds = ZorContentsListImpl::GallerySounds();
    fileName = sounds ? sounds->GetFirstSoundName() : CQelStringW();
    path = CQelStringW();
    if (!sounds || sounds->GetSoundPathByName(fileName, path) != 1) return;
    const std::u16string whole = path.GetString();
    const size_t slash = ZorContentsListImpl::LastSeparator(whole);
    fileName = CQelStringW(slash == std::u16string::npos ? whole.c_str() : whole.substr(slash + 1).c_str());
}
