/*
 * Decides whether a file can serve as an add-in by reading the exported symbol names from its ELF
 * data, and maps an application and kind to a registry key. The probe collects the exports first,
 * then looks for the entry points that the kind calls for. For kinds 2 to 5 it may also correct
 * the kind, which the caller then uses to choose the key.
 */
#include "frame/manager/addins/addinprobe.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor and ends the libelf handle with the scope.
struct ElfFile
{
    // These defaults let every early return run the destructor, whichever steps were reached.
    int fd = -1;
    Elf* elf = nullptr;
    ~ElfFile()
    {
        // The handle was opened on the descriptor, so it ends before the descriptor closes.
        if (elf) elf_end(elf);
        if (fd >= 0) close(fd);
    }
};

} // namespace

bool QelReadElfExports(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    // libelf requires this call before its other functions are used.
    if (elf_version(EV_CURRENT) == EV_NONE) return false;
    ElfFile file;
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the check below then
    // turns away everything but regular files.
    file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0) return false;
    struct stat info
    {};
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    file.elf = elf_begin(file.fd, ELF_C_READ, nullptr);
    if (!file.elf || elf_kind(file.elf) != ELF_K_ELF) return false;
    GElf_Ehdr header;
    if (!gelf_getehdr(file.elf, &header) || header.e_type != ET_DYN) return false;
    bool found = false;
    for (Elf_Scn* section = elf_nextscn(file.elf, nullptr); section;
         section = elf_nextscn(file.elf, section)) {
        GElf_Shdr sectionHeader;
        if (!gelf_getshdr(section, &sectionHeader) || sectionHeader.sh_type != SHT_DYNSYM) continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data || sectionHeader.sh_entsize == 0) return false;
        // libelf checks the section against the file's size; the count
        // comes from the data it gave.
        const size_t count = data->d_size / sectionHeader.sh_entsize;
        for (size_t i = 0; i < count; ++i) {
            GElf_Sym symbol;
            if (!gelf_getsym(data, int(i), &symbol)) break;
            const int binding = GELF_ST_BIND(symbol.st_info);
            // Undefined symbols are the ones the library imports, so they do not count as exports.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            // For a symbol table, sh_link is the index of the section holding its names.
            const char* name = elf_strptr(file.elf, sectionHeader.sh_link, symbol.st_name);
            if (name && *name) names.emplace_back(name);
        }
        found = true;
    }
    // Without a dynamic symbol table the result is false; a table with no exports gives true and
    // an empty list.
    return found;
}

int QelProbeAddInModule(const std::string& path, int& kind)
{
    std::vector<std::string> exports;
    if (!QelReadElfExports(path, exports)) return kQelAddInInvalid;
    const auto has = [&exports](const char* name) {
        return std::find(exports.begin(), exports.end(), name) != exports.end();
    };
    switch (kind) {
    case 0:
        return has("QueryUserActionInterface") ? kQelAddInReady : kQelAddInInvalid;
    case 1:
        return has("QueryUserWorkspaceInterface") ? kQelAddInReady : kQelAddInInvalid;
    case 2:
    case 3:
    case 4:
    case 5: {
        // Kinds 2 and 3 form one pair, 4 and 5 the other. IsAccessiblePath selects the higher kind
        // even when both exports exist: kind 4 with it becomes 5, kind 3 without it becomes 2. An
        // invalid library leaves the kind as it was.
        const int base = kind <= 3 ? 2 : 4;
        const bool action = has("QueryUserActionInterface");
        const bool pathCheck = has("IsAccessiblePath");
        if (!action && !pathCheck) return kQelAddInInvalid;
        kind = pathCheck ? base + 1 : base;
        return kQelAddInReady;
    }
    default:
        return kQelAddInInvalid;
    }
}

const char16_t* QelGetAddInModulesKey(int kind, int application)
{
    // Indexed by application, then kind; entries left out are null, which means no key.
    static const char16_t* const keys[6][6] = {
        {},
        {u"Software\\QEL\\DruUserAction\\Modules", u"Software\\QEL\\DruUserWorkspace\\Modules",
         u"Software\\QEL\\DruAutomation\\Modules", u"Software\\QEL\\DruAutomation\\Modules"},
        {u"Software\\QEL\\VintuUserAction\\Modules", u"Software\\QEL\\VintuUserWorkspace\\Modules",
         u"Software\\QEL\\VintuAutomation\\Modules"},
        {nullptr, u"Software\\QEL\\TrelkUserWorkspace\\Modules"},
        {nullptr, nullptr, nullptr, nullptr, u"Software\\QEL\\DruCtrl\\DruUserAction\\Modules",
         u"Software\\QEL\\DruCtrl\\Modules"},
        {},
    };
    if (kind < 0 || kind > 5 || application < 1 || application > 6) return nullptr;
    // Applications 1 to 3 take kinds 0 to 3, the higher ones kinds 4 and 5.
    if (application <= 3 ? kind > 3 : kind < 4) return nullptr;
    // The table ends at index 5, so application 6 must not reach the lookup.
    if (application > 5) return nullptr;
    return keys[application][kind];
}
