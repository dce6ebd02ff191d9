/*
 * Writes a recoverable copy of a presentation into a state folder and later finds, takes over or
 * deletes such copies. InstallAutoSave keeps the folder under g_lock and registers
 * WriteAutoSaveCopy as the handler, which reads the folder back under the same lock. The process
 * id that starts a file name ties the rest together: FindRecoverableAutoSaves lists copies whose
 * process is gone, AdoptAutoSave renames one to the present id, and RemoveOwnAutoSaves deletes
 * what carries that id.
 */
#include "app/files/autosavestore.h"

#include "app/files/docload.h"
#include "app/settings/optiongroups.h"
#include "app/settings/viewerservices.h"
#include "document/pages/document.h"
#include "editing/autosave/autosavemanager.h"
#include "formats/marker/izormarker.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/base/readfile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ZorAutoSaveStoreImpl {

std::mutex g_lock;
std::string g_folder;

constexpr const char* kCopyExtension = ".pptx";
constexpr const char* kRecordExtension = ".source";
// A record holds one path.
constexpr size_t kMaxRecordBytes = PATH_MAX;

// Creates the levels in turn, parents first, open to the user alone. The search starts at index 1
// so that the root slash yields no empty name: "/a/b" makes "/a", then "/a/b". A level that exists
// already is no failure.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

// FNV-1a of the presentation's path, or of the document's address for one
// never saved: one name per presentation in the run.
std::string KeyOf(const std::u16string& path, const void* document)
{
    unsigned long long hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    if (path.empty()) {
        const auto address = reinterpret_cast<unsigned long long>(document);
        for (int i = 0; i < 8; ++i)
            mix(unsigned((address >> (i * 8)) & 0xFF));
        mix('u');
    } else {
        // Each UTF-16 unit is mixed in whole. The same path gives the same key on a later write,
        // so the new copy replaces the last one.
        for (char16_t c : path)
            mix(c);
    }
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", hash);
    return text;
}

// The dash ends the number, so that the prefix of process 12 does not match a file of process 123.
std::string OwnPrefix()
{
    return std::to_string(::getpid()) + "-";
}

bool ProcessExists(long pid)
{
    // Zero and negative ids would address process groups in kill, and larger values would not fit
    // pid_t.
    if (pid <= 0 || pid > 0x7FFFFFFF) return false;
    // Signal 0 delivers nothing and only tests the id; EPERM means that the process exists but may
    // not be signalled.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace ZorAutoSaveStoreImpl

std::string DefaultAutoSaveFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative or empty value is passed over, so the folder does not depend on the working
    // directory.
    if (state && *state == '/') return std::string(state) + "/pellimore-viewer/autosave";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/state/pellimore-viewer/autosave";
    return {};
}

void InstallAutoSave(const std::string& folder)
{
    using namespace ZorAutoSaveStoreImpl;
    std::lock_guard<std::mutex> g(g_lock);
    g_folder = folder;
    SetZorAutoSaveHandler(folder.empty() ? nullptr : &WriteAutoSaveCopy);
}

std::string GetAutoSaveFolder()
{
    std::lock_guard<std::mutex> g(ZorAutoSaveStoreImpl::g_lock);
    return ZorAutoSaveStoreImpl::g_folder;
}

int WriteAutoSaveCopy(IZorMarker* marker)
{
    using namespace ZorAutoSaveStoreImpl;
    // The folder is copied out and the lock let go before the slow file work starts.
    const std::string folder = GetAutoSaveFolder();
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    if (folder.empty() || !document || !MakeFolders(folder)) return 0;
    const std::u16string source = document->GetPath().GetString();
    const std::string base = folder + "/" + OwnPrefix() + KeyOf(source, document);
    const std::string record = QelUtf16ToUtf8(source.c_str());
    // The record goes first because FindRecoverableAutoSaves searches by record: if the copy then
    // fails, a lone record is skipped there, whereas a copy without a record would not be found.
    if (QelWriteFileAtomic(base + kRecordExtension, record.data(), record.size()) != 0) {
        QelLogWarning("the autosave record " + base + kRecordExtension + " cannot be written");
        return 0;
    }
    // The copy is written beside its name and renamed over it.
    if (!SaveCopyThroughMarker(marker, QelUtf8ToUtf16(base + kCopyExtension).c_str())) {
        QelLogWarning("the autosaved copy " + base + kCopyExtension + " cannot be written");
        return 0;
    }
    return 1;
}

void ArmAutoSave(IZorMarker* marker)
{
    IZorAutoSaveManager* manager = marker ? marker->GetAutoSaveManager() : nullptr;
    if (!manager) return;
    LONG periodic = 1, minutes = 10, idle = 1, seconds = 30;
    if (IZorViewerEngine* engine = GetViewerEngine()) {
        CZorGlobal* global = engine->GetGlobal();
        global->GetOptionIntIfPresent(kOptionGroupFile, ZorFileOption::AutoSave, &periodic);
        global->GetOptionIntIfPresent(kOptionGroupFile, ZorFileOption::AutoSaveMinutes, &minutes);
        global->GetOptionIntIfPresent(kOptionGroupFile, ZorFileOption::IdleAutoSave, &idle);
        global->GetOptionIntIfPresent(kOptionGroupFile, ZorFileOption::IdleAutoSaveSeconds, &seconds);
    }
    manager->SetPeriodicAutoSave(periodic ? 1 : 0);
    // A stored interval of zero or less is raised to 1, here and for the idle seconds.
    manager->SetPeriodicMinutes(std::max<LONG>(minutes, 1));
    manager->SetIdleAutoSave(idle ? 1 : 0);
    manager->SetIdleSeconds(std::max<LONG>(seconds, 1));
    manager->CreateTimerWindow();
}

std::vector<ZorRecoverableDeck> FindRecoverableAutoSaves(const std::string& folder)
{
    using namespace ZorAutoSaveStoreImpl;
    std::vector<ZorRecoverableDeck> decks;
    if (folder.empty()) return decks;
    for (const std::string& name : Names(folder)) {
        if (!EndsWith(name, kRecordExtension)) continue;
        char* end = nullptr;
        // For "1234-ab.source" strtol gives 1234 and stops at the dash. A name without that form
        // is passed over, as are those of this process and of one still running.
        const long pid = std::strtol(name.c_str(), &end, 10);
        if (end == name.c_str() || *end != '-' || pid == ::getpid() || ProcessExists(pid)) continue;
        ZorRecoverableDeck deck;
        deck.record = folder + "/" + name;
        deck.copy =
            deck.record.substr(0, deck.record.size() - std::string(kRecordExtension).size()) + kCopyExtension;
        struct stat info
        {};
        if (::stat(deck.copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // The record holds the presentation's path; one that cannot be a
        // path (or is no regular file) names no source.
        std::vector<BYTE> text;
        // A record that cannot be read leaves the source empty, yet the deck is still offered
        // because its copy exists.
        if (SUCCEEDED(QelReadRegularFile(deck.record, kMaxRecordBytes, text)))
            deck.source =
                QelUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        decks.push_back(std::move(deck));
    }
    return decks;
}

std::string AdoptAutoSave(const std::string& folder, const ZorRecoverableDeck& deck)
{
    using namespace ZorAutoSaveStoreImpl;
    const size_t slash = deck.copy.find_last_of('/');
    const std::string name = deck.copy.substr(slash + 1);
    const size_t dash = name.find('-');
    if (slash == std::string::npos || dash == std::string::npos) return {};
    // Only the process id changes: adopted by process 99, "12-ab.pptx" has the stem "ab" and
    // becomes "99-ab.pptx".
    const std::string stem =
        name.substr(dash + 1, name.size() - dash - 1 - std::string(kCopyExtension).size());
    const std::string base = folder + "/" + OwnPrefix() + stem;
    // The copy moves first; when that fails, nothing has been renamed and the pair stays under its
    // old name.
    if (::rename(deck.copy.c_str(), (base + kCopyExtension).c_str()) != 0) return {};
    ::rename(deck.record.c_str(), (base + kRecordExtension).c_str());
    return base + kCopyExtension;
}

void DiscardAutoSave(const ZorRecoverableDeck& deck)
{
    ::unlink(deck.copy.c_str());
    ::unlink(deck.record.c_str());
}

void RemoveOwnAutoSaves(const std::string& folder)
{
    using namespace ZorAutoSaveStoreImpl;
    if (folder.empty()) return;
    const std::string prefix = OwnPrefix();
    for (const std::string& name : Names(folder))
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            (EndsWith(name, kCopyExtension) || EndsWith(name, kRecordExtension)))
            ::unlink((folder + "/" + name).c_str());
}
