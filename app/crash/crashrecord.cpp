/*
 * Writes a text record when a fatal signal arrives, then optionally has a picture taken and a
 * reporter started. InstallCrashRecord prepares paths, module ranges and the document list in one
 * long-lived State, because the handler works in a broken process and should only read fixed
 * buffers. Modules and documents each have two sides: normal code fills the idle one and switches
 * an atomic index. WriteCrashRecordNow produces the same record without a signal. Afterwards
 * TakeUnreportedCrashRecords collects and renames the records, and CrashRecordNotice turns them
 * into a message by parsing the document list back out of them.
 */
#include "app/crash/crashrecord.h"

#include "app/settings/registrypaths.h"
#include "platform/base/atomicfile.h"
#include "platform/base/baselibrary.h"
#include "platform/base/convert.h"
#include "platform/base/nodestructor.h"
#include "platform/base/paths.h"
#include "platform/base/readfile.h"
#include "platform/base/recovery.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <unordered_set>

#ifndef QEL_PROGRAM_VERSION
#define QEL_PROGRAM_VERSION "0.0.0.0"
#endif

extern char** environ;

namespace ZorCrashRecordImpl {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The handler runs on a stack of its own, since after a stack overflow the normal one has no room
// left. WriteRecord alone keeps several path-sized buffers on it.
constexpr size_t kAltStackSize = 256 * 1024;
// Counts loadable segments, not libraries: a library with four of them takes four entries.
constexpr int kMaxModules = 512;
constexpr size_t kModuleNameSize = 64;
constexpr size_t kDocumentsSize = 8192;
constexpr size_t kMaxDocuments = 32;
constexpr int kMaxFrames = 64;

struct Module
{
    // One loaded segment as a half-open range: start belongs to it, end does not.
    uintptr_t start;
    uintptr_t end;
    char name[kModuleNameSize];
};

// What the handler reads: written before the handlers are installed (or
// into the side the handler does not read, then switched).
struct ModuleTable
{
    Module modules[kMaxModules];
    int count;
};

struct DocumentText
{
    char text[kDocumentsSize];
    // The bytes to write, without the terminating zero.
    size_t length;
};

struct State
{
    char folder[PATH_MAX];
    // "USERID-PROGRAM_VERSION_" of the record's name.
    char prefix[512];
    char reporter[PATH_MAX];
    // The number from CrashProductCode, already as text so that the handler can pass it on as an
    // argument.
    char reporterCode[16];
    char picturer[PATH_MAX];
    bool takePicture;
    bool writeRecord;
    bool startReporter;
    long utcOffset; // seconds east of UTC when the handler was installed
    ModuleTable tables[2];
    std::atomic<int> table;
    DocumentText documents[2];
    std::atomic<int> document;
    // Set by WriteRecord only once a record has its final name; the picture's path and the result
    // of WriteCrashRecordNow are taken from it.
    char lastRecord[PATH_MAX];
};

// Null until the first successful setup reaches it, and kept after UninstallCrashRecord, so a
// later install fills the same State again.
State* g_state = nullptr;
void* g_altStack = nullptr;
// Entry i belongs to kSignals[i]; installing, chaining and uninstalling all rely on that shared
// index.
struct sigaction g_previous[std::size(kSignals)];
std::atomic<bool> g_installed{false};
// Set by the first fatal signal and never cleared: if writing the record faults in turn, the
// second entry skips the record and goes on to end the program.
volatile sig_atomic_t g_entered = 0;
// Guards g_documentPaths. The handler does not take it, because the interrupted thread might be
// holding it; it reads the finished text in State instead.
std::mutex g_documentLock;
std::vector<std::string> g_documentPaths;

// ---- async-signal-safe text ----

struct Text
{
    // Borrowed from the caller, and at least one byte long. Text that does not fit is cut
    // silently, and each addition leaves a terminating zero.
    char* buffer;
    size_t capacity;
    size_t length;

    void Add(const char* text)
    {
        for (; text && *text && length + 1 < capacity; ++text)
            buffer[length++] = *text;
        buffer[length] = 0;
    }
    void Add(const char* text, size_t count)
    {
        for (size_t i = 0; i < count && length + 1 < capacity; ++i)
            buffer[length++] = text[i];
        buffer[length] = 0;
    }
    // Collects the digits from the lowest up, pads them with zeros to the asked width and then
    // copies them in reverse: 7 with two digits gives "07". The do loop runs at least once, so 0
    // still gives a digit.
    void Number(unsigned long long value, unsigned base = 10, int digits = 1)
    {
        char reversed[32];
        int n = 0;
        do {
            reversed[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value && n < 32);
        while (n < digits && n < 32)
            reversed[n++] = '0';
        while (n > 0 && length + 1 < capacity)
            buffer[length++] = reversed[--n];
        buffer[length] = 0;
    }
};

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        // An interrupted write is repeated and a short one continues with the rest; any other
        // failure ends the output without telling the caller.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "exception";
    }
}

// The calendar date of a day count from 1970-01-01.
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    // Moves day 0 to 1 March of year 0, which puts the leap day at the end of a counted year. For
    // day 0 of 1970 this gives 719468, era 4, day 135080 of the era, year 369 of it and day 306 of
    // that year; mp is then 10, which comes out as 1 January 1970.
    days += 719468;
    // Integer division rounds toward zero, so a negative day count is lowered first to land in the
    // earlier 400-year era of 146097 days.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

const Module* FindModule(const ModuleTable& table, uintptr_t address)
{
    // A plain scan without allocation, fit for the handler. An address outside the listed segments
    // gives null, and the record then says "unknown".
    for (int i = 0; i < table.count; ++i)
        if (address >= table.modules[i].start && address < table.modules[i].end) return &table.modules[i];
    return nullptr;
}

uintptr_t FaultAddress(int sig, const siginfo_t* info, const void* context)
{
    // The instruction that faulted, where the machine context tells it.
    if (context) {
        const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
        return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
        return uintptr_t(uc->uc_mcontext.pc);
#else
        (void)uc;
#endif
    }
    // Without a machine context the signal's own address is used. SIGABRT is left out because it
    // is sent, not caused by an access, and that field then holds no address. A record without a
    // signal gets 0.
    return info && sig != SIGABRT ? uintptr_t(info->si_addr) : 0;
}

// Starts the reporter on the record's folder; its status is never waited for.
void StartReporter(const State& state)
{
    if (!state.startReporter || !state.reporter[0]) return;
    char folder[PATH_MAX + 1];
    Text f{folder, sizeof folder, 0};
    f.Add(state.folder);
    f.Add("/");
    char one[] = "1";
    // Everything the child needs is built before the fork, leaving it only setpgid and execve to
    // call. The folder is passed with a trailing slash.
    char* argv[] = {const_cast<char*>(state.reporter), one, const_cast<char*>(state.reporterCode), folder,
                    nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // A new process group, as the reporter is to outlive the program.
        setpgid(0, 0);
        execve(state.reporter, argv, environ);
        // Reached only when execve fails. _exit ends the child without running the exit handlers
        // or flushing the streams it inherited from the crashed program.
        _exit(127);
    }
}

// Starts the picture program on the last record and waits for it (at most
// five seconds): the process's windows must still be on the display while
// the picture is taken.
void TakeWindowPicture(State& state)
{
    char path[PATH_MAX + 8];
    Text p{path, sizeof path, 0};
    p.Add(state.lastRecord);
    // The picture's name ends in ".crash.bmp", so TakeUnreportedCrashRecords, which looks for
    // names ending in ".crash", passes it over.
    p.Add(".bmp");
    char pid[24];
    Text n{pid, sizeof pid, 0};
    // Read before the fork: in the child getpid would give the child's own id, and no window
    // carries that.
    n.Number(unsigned(getpid()));
    char* argv[] = {state.picturer, pid, path, nullptr};
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        execve(state.picturer, argv, environ);
        _exit(127);
    }
    // 500 rounds of 10 milliseconds make the five seconds. WNOHANG keeps a hanging picture program
    // from holding up the end of the crashed one.
    for (int waited = 0; waited < 500; ++waited) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        // An error other than an interruption also ends the wait, for instance when the child has
        // already been reaped elsewhere.
        if (done == child || (done < 0 && errno != EINTR)) return;
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    // Too slow: it is stopped, the record stands without a picture.
    kill(child, SIGKILL);
    int status = 0;
    // Collects the killed child so that it does not stay behind as a zombie when the caller goes
    // on running.
    waitpid(child, &status, 0);
}

// Writes the record; false when the file could not be made.
bool WriteRecord(State& state, int sig, const siginfo_t* info, const void* context, const char* reason)
{
    const uintptr_t address = FaultAddress(sig, info, context);
    // The acquire load pairs with the release store in FillModules, so the entries written before
    // the switch are visible here.
    const ModuleTable& modules = state.tables[state.table.load(std::memory_order_acquire) & 1];
    const Module* module = address ? FindModule(modules, address) : nullptr;

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long local = (long long)now.tv_sec + state.utcOffset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division rounds toward zero: a local time of -1 gives day 0 and second -1, corrected here to
    // day -1 and second 86399, the last second of the day before.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);

    char path[PATH_MAX];
    Text p{path, sizeof path, 0};
    p.Add(state.folder);
    p.Add("/");
    p.Add(state.prefix);
    // An unknown module leaves its place empty, so two underscores stand side by side in the name.
    p.Add(module ? module->name : "");
    p.Add("_");
    p.Number(unsigned(year), 10, 4);
    p.Number(unsigned(month), 10, 2);
    p.Number(unsigned(day), 10, 2);
    p.Add("_");
    p.Number(unsigned(hour), 10, 2);
    p.Number(unsigned(minute), 10, 2);
    p.Number(unsigned(second), 10, 2);
    // The length before the extension; the publishing loop cuts back to it to try another name.
    const size_t stem = p.length;
    p.Add(".crash");
    // The record is written to a fresh hidden file and takes its name only
    // when whole: a reader never sees half a record.
    char fresh[PATH_MAX + 32];
    const int fd = QelCreateFreshFile(path, fresh, sizeof fresh);
    if (fd < 0) return false;

    char line[1024];
    Text t{line, sizeof line, 0};
    t.Add("Pellimore Viewer crash record\nsignal: ");
    t.Number(unsigned(sig));
    t.Add(" (");
    t.Add(reason ? reason : SignalName(sig));
    t.Add(")\naddress: 0x");
    // Two hex digits for each byte of a pointer, so 16 on a 64-bit machine.
    t.Number(address, 16, 2 * int(sizeof(void*)));
    t.Add("\nmodule: ");
    t.Add(module ? module->name : "unknown");
    t.Add("\ntime: ");
    t.Number(unsigned(year), 10, 4);
    t.Add("-");
    t.Number(unsigned(month), 10, 2);
    t.Add("-");
    t.Number(unsigned(day), 10, 2);
    t.Add(" ");
    t.Number(unsigned(hour), 10, 2);
    t.Add(":");
    t.Number(unsigned(minute), 10, 2);
    t.Add(":");
    t.Number(unsigned(second), 10, 2);
    t.Add("\nlabel: ");
    // The recovery label is a literal of the program; only its ASCII is
    // written.
    if (const WCHAR* label = QelGetRecoveryName())
        for (; *label && t.length + 2 < t.capacity; ++label) {
            // Control characters become '?' as well, so a line break in the label cannot begin a
            // new line of the record. The loop's limit keeps one place free for the line break
            // added after it.
            const char c = *label < 0x80 && *label >= 0x20 ? char(*label) : '?';
            t.Add(&c, 1);
        }
    t.Add("\n");
    WriteAll(fd, t.buffer, t.length);
    const DocumentText& documents = state.documents[state.document.load(std::memory_order_acquire) & 1];
    // CrashRecordNotice reads this list back. The "backtrace:" line that follows is not indented,
    // and that is what ends the list for it.
    WriteAll(fd, documents.text, documents.length);
    const char* trace = "backtrace:\n";
    WriteAll(fd, trace, std::strlen(trace));
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result with
    // malloc, which may be in a broken state or locked at this point.
    if (count > 0) backtrace_symbols_fd(frames, count, fd);
    // Two crashes in one second get their own records.
    int published = EEXIST;
    // The plain name is tried first, then "-1" to "-9" before the extension. Only a name already
    // taken leads to another attempt; any other error stops the loop.
    for (int attempt = 0; attempt < 10 && published == EEXIST; ++attempt) {
        p.length = stem;
        if (attempt) {
            p.Add("-");
            p.Number(unsigned(attempt));
        }
        p.Add(".crash");
        // The descriptor is handed over on the first attempt only; later attempts pass -1 and work
        // from the hidden file's name.
        published = QelPublishFreshFile(attempt ? -1 : fd, fresh, path);
    }
    if (published == EEXIST) unlink(fresh);
    if (published != 0) return false;
    Text last{state.lastRecord, sizeof state.lastRecord, 0};
    last.Add(path);
    return true;
}

void OnFatalSignal(int sig, siginfo_t* info, void* context)
{
    if (!g_entered) {
        g_entered = 1;
        State* state = g_state;
        if (state && state->writeRecord && WriteRecord(*state, sig, info, context, nullptr)) {
            if (state->takePicture) TakeWindowPicture(*state);
            // Comes after the picture, so the picture has been finished or given up by the time
            // the reporter is started on the folder.
            StartReporter(*state);
        }
    }
    // A handler that was there before (a sanitizer's report) runs next.
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != sig) continue;
        const struct sigaction& before = g_previous[i];
        // The flag tells which of the two handler forms was registered; calling the wrong one
        // would pass the wrong arguments.
        if (before.sa_flags & SA_SIGINFO) {
            if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
        } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
            before.sa_handler(sig);
        }
    }
    // The program is never resumed: the signal ends it as it would have
    // without the handler.
    struct sigaction fallback
    {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The order matters: the default action is set first, then the signal is unblocked, then
    // raised. A signal is blocked while its handler runs, so without the unblocking raise would
    // only leave it pending.
    sigaction(sig, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    // Only reached if the raised signal did not end the process. The status follows the shell's
    // habit, 139 for SIGSEGV with number 11.
    _exit(128 + sig);
}

// ---- preparation (normal context) ----

// The file name without folder and extension ("libc.so.6" gives "libc").
std::string ModuleName(const char* path)
{
    std::string name = path ? path : "";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const size_t dot = name.find('.');
    // Cuts at the first dot, not the last. A name that begins with a dot is kept whole, since
    // cutting it would leave nothing.
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

int AddModule(dl_phdr_info* info, size_t, void* data)
{
    auto* table = static_cast<ModuleTable*>(data);
    std::string name = ModuleName(info->dlpi_name);
    if (name.empty()) {
        // The program itself.
        char self[PATH_MAX];
        // readlink adds no terminating zero, so one byte is held back for it.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = 0;
            name = ModuleName(self);
        }
    }
    // A full table ends the listing quietly; addresses in segments left out are later reported as
    // unknown.
    for (int i = 0; i < info->dlpi_phnum && table->count < kMaxModules; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        Module& m = table->modules[table->count++];
        // The addresses in the program header are relative to where the library was loaded, so the
        // load address is added.
        m.start = uintptr_t(info->dlpi_addr + segment.p_vaddr);
        m.end = m.start + segment.p_memsz;
        std::strncpy(m.name, name.c_str(), kModuleNameSize - 1);
        m.name[kModuleNameSize - 1] = 0;
    }
    // Zero tells dl_iterate_phdr to go on to the next library.
    return 0;
}

void FillModules(State& state)
{
    // Fills the side not in use and switches at the end, so a signal arriving halfway still finds
    // the previous table whole.
    const int next = (state.table.load() + 1) & 1;
    state.tables[next].count = 0;
    dl_iterate_phdr(&AddModule, &state.tables[next]);
    state.table.store(next, std::memory_order_release);
}

void FillDocuments(State& state)
{
    // The caller holds g_documentLock, because g_documentPaths is read here. The heading and the
    // two-space indent are a format that CrashRecordNotice looks for, so both places must change
    // together.
    const int next = (state.document.load() + 1) & 1;
    DocumentText& out = state.documents[next];
    Text t{out.text, sizeof out.text, 0};
    t.Add("documents opened in this run:\n");
    for (const std::string& path : g_documentPaths) {
        t.Add("  ");
        t.Add(path.c_str());
        t.Add("\n");
    }
    out.length = t.length;
    state.document.store(next, std::memory_order_release);
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty()) return false;
    // For "/a/b/c" this makes "/a" and "/a/b", and the call after the loop makes the last folder.
    // Results are ignored because a folder that exists already is the usual case; the check at the
    // end decides.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    struct stat st
    {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK) == 0;
}

void Copy(char* out, size_t size, const std::string& text)
{
    // strncpy leaves out the terminating zero when the text fills the space, so the last byte is
    // set by hand. Longer text is cut.
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = 0;
}

long UtcOffset()
{
    // Worked out in advance because localtime_r may take locks and read time zone files, which the
    // handler must not do.
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

} // namespace ZorCrashRecordImpl

std::string DefaultCrashRecordFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // Relative values are ignored, as the folder would then depend on the current directory. With
    // neither variable usable the result is empty, and InstallCrashRecord refuses an empty folder.
    if (state && *state == '/') return std::string(state) + "/pellimore-viewer/crash";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/state/pellimore-viewer/crash";
    return {};
}

ZorCrashRecordSetup CurrentCrashRecordSetup()
{
    ZorCrashRecordSetup setup;
    setup.folder = DefaultCrashRecordFolder();
    setup.version = QEL_PROGRAM_VERSION;
    if (const WCHAR* key = ZorRegPath(kRegRowProgram)) {
        CQelRegistry registry(key, HKEY_CURRENT_USER);
        std::u16string id;
        // A missing id, or one longer than 260 units, leaves the user part empty, and the record's
        // name then begins with the hyphen.
        if (registry.GetStringValue(nullptr, u"UserGUID", id) && id.size() <= 260)
            setup.userId = QelUtf16ToUtf8(id);
    }
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        setup.program = ZorCrashRecordImpl::ModuleName(self);
    }
    setup.writeRecord = GetQelExecuteOption(7) != 0;
    setup.startReporter = GetQelExecuteOption(3) != 0;
    setup.reporter = QelUtf16ToUtf8(QelPathToAbsolute(std::u16string(u"${Common}"))) + "/QelReporter";
    // The picture program is installed beside the viewer.
    setup.picturer = QelProgramFolder() + "/pellimore-crash-picture";
    return setup;
}

bool InstallCrashRecord(const ZorCrashRecordSetup& setup)
{
    using namespace ZorCrashRecordImpl;
    // Calling this again is allowed: the stack, the State and the signal handlers are set up once,
    // while the settings, modules and documents are filled in anew.
    if (!MakeFolders(setup.folder)) return false;
    if (!g_altStack) {
        void* stack = std::malloc(kAltStackSize);
        if (!stack) return false;
        stack_t alternate{};
        alternate.ss_sp = stack;
        alternate.ss_size = kAltStackSize;
        // An alternate stack applies to the calling thread only. It must stay allocated as long as
        // it is registered, so it is freed here only when registering fails.
        if (sigaltstack(&alternate, nullptr) != 0) {
            std::free(stack);
            return false;
        }
        g_altStack = stack;
    }
    if (!g_state) {
        // In storage of its own that the handler can reach until the end.
        static QelNoDestructor<State> storage;
        g_state = storage.get();
    }
    State& state = *g_state;
    Copy(state.folder, sizeof state.folder, setup.folder);
    // The record's name is made of file name characters only.
    std::string prefix = setup.userId + "-" + setup.program + "_" + setup.version + "_";
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    Copy(state.prefix, sizeof state.prefix, prefix);
    state.writeRecord = setup.writeRecord;
    state.startReporter =
        setup.startReporter && !setup.reporter.empty() && access(setup.reporter.c_str(), X_OK) == 0;
    Copy(state.reporter, sizeof state.reporter, setup.reporter);
    Copy(state.reporterCode, sizeof state.reporterCode, std::to_string(CrashProductCode(setup.program)));
    // The length is checked too, because a path cut by Copy would name some other file.
    state.takePicture = !setup.picturer.empty() && access(setup.picturer.c_str(), X_OK) == 0 &&
                        setup.picturer.size() < sizeof state.picturer;
    Copy(state.picturer, sizeof state.picturer, setup.picturer);
    state.utcOffset = UtcOffset();
    state.lastRecord[0] = 0;
    FillModules(state);
    {
        // Paths noted before the first install are already in the list and enter State here.
        std::lock_guard<std::mutex> g(g_documentLock);
        FillDocuments(state);
    }
    // The first backtrace loads what it needs; the handler must not.
    void* frames[4];
    backtrace(frames, 4);
    // Only the first install replaces the handlers. A second pass would store OnFatalSignal itself
    // in g_previous, and the handler would then call itself as the one before it.
    if (!g_installed.exchange(true)) {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction action
            {};
            action.sa_sigaction = &OnFatalSignal;
            // SA_SIGINFO selects the three-argument form that supplies the machine context, and
            // SA_ONSTACK moves the handler to the alternate stack.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(kSignals[i], &action, &g_previous[i]);
        }
    }
    return true;
}

void UninstallCrashRecord()
{
    using namespace ZorCrashRecordImpl;
    // Without an install there is nothing in g_previous worth restoring. State and the alternate
    // stack are kept for a later install.
    if (!g_installed.exchange(false)) return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool IsCrashRecordInstalled()
{
    return ZorCrashRecordImpl::g_installed.load();
}

void NoteCrashRecordDocument(const std::u16string& path)
{
    using namespace ZorCrashRecordImpl;
    std::lock_guard<std::mutex> g(g_documentLock);
    const std::string narrow = QelUtf16ToUtf8(path);
    // Opening a path again moves it to the end instead of listing it twice: A, B, A leaves B, A.
    // The front is therefore the one opened longest ago, and it is dropped once there are more
    // than kMaxDocuments.
    g_documentPaths.erase(std::remove(g_documentPaths.begin(), g_documentPaths.end(), narrow),
                          g_documentPaths.end());
    g_documentPaths.push_back(narrow);
    if (g_documentPaths.size() > kMaxDocuments) g_documentPaths.erase(g_documentPaths.begin());
    if (g_state) {
        FillDocuments(*g_state);
        // Libraries loaded since (pictures, media) join the module table.
        FillModules(*g_state);
    }
}

void ClearCrashRecordDocuments()
{
    using namespace ZorCrashRecordImpl;
    std::lock_guard<std::mutex> g(g_documentLock);
    g_documentPaths.clear();
    // The text keeps its heading with no entries below it, so a record written now names no
    // documents.
    if (g_state) FillDocuments(*g_state);
}

std::string WriteCrashRecordNow(const char* reason)
{
    using namespace ZorCrashRecordImpl;
    State* state = g_state;
    // An empty result means that no record was written, also while the handlers are not installed.
    if (!state || !state->writeRecord || !g_installed.load()) return {};
    // Signal 0 with neither info nor context gives address 0 and an unknown module. The program
    // goes on afterwards, and g_entered stays untouched, so a later fatal signal can still write a
    // record.
    if (!WriteRecord(*state, 0, nullptr, nullptr, reason ? reason : "exception")) return {};
    if (state->takePicture) TakeWindowPicture(*state);
    StartReporter(*state);
    return state->lastRecord;
}

int CrashProductCode(const std::string& program)
{
    // The match is exact and respects case; any name not listed gets 4.
    if (program == "Dru") return 0;
    if (program == "Parnok" || program == "Trelk") return 1;
    if (program == "Wimbrel" || program == "Vintu") return 2;
    if (program == "DruDic80") return 3;
    return 4;
}

std::string MakeCrashRecordName(const std::string& userId, const std::string& program,
                                const std::string& version, const std::string& module, int year, int month,
                                int day, int hour, int minute, int second)
{
    char stamp[32];
    // Follows the layout WriteRecord builds by hand, zeros included: 7, 8 and 9 as hour, minute
    // and second give "070809". A change to one needs the same change in the other.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", year, month, day, hour, minute, second);
    return userId + "-" + program + "_" + version + "_" + module + "_" + stamp + ".crash";
}

std::vector<std::string> TakeUnreportedCrashRecords(const std::string& folder)
{
    std::vector<std::string> records;
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir) return records;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test leaves out a file named just ".crash".
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".crash") == 0) records.push_back(name);
    }
    closedir(dir);
    // readdir gives no particular order. Records that share the same prefix and module end up in
    // order of time, since the stamp runs from year to second.
    std::sort(records.begin(), records.end());
    for (std::string& name : records) {
        const std::string path = folder + "/" + name;
        const std::string told = path + ".reported";
        // The new ending no longer matches the search above, so a renamed record is not collected
        // again by the next call.
        std::rename(path.c_str(), told.c_str());
        name = told;
    }
    return records;
}

std::u16string CrashRecordNotice(const std::string& folder, const std::vector<std::string>& records)
{
    using namespace ZorCrashRecordImpl;
    if (records.empty()) return {};
    // A record the handler writes is a few kilobytes and names at most
    // kMaxDocuments presentations; the folder is the user's, so any file
    // there may be larger or longer, and need not be a regular file. Only so
    // much is read: the last records of the list, regular files up to a
    // size limit, as many presentations of each as the handler writes, and
    // a short list of them without repeats.
    constexpr size_t kMaxRecordBytes = 1u << 20;
    constexpr size_t kMaxRecordsRead = 64;
    constexpr size_t kMaxListed = 2 * kMaxDocuments;
    std::vector<std::string> documents;
    std::unordered_set<std::string> listed;
    bool more = false;
    // With 100 records reading starts at index 36 and covers the last 64.
    const size_t first = records.size() > kMaxRecordsRead ? records.size() - kMaxRecordsRead : 0;
    for (size_t r = first; r < records.size(); ++r) {
        std::vector<BYTE> bytes;
        // A record that cannot be read adds no documents but still counts in the number the
        // message gives.
        if (FAILED(QelReadRegularFile(records[r], kMaxRecordBytes, bytes))) continue;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        bool inList = false;
        size_t entries = 0;
        while (!text.empty()) {
            const size_t eol = text.find('\n');
            const std::string_view line = text.substr(0, eol);
            // The last line may lack a line break; then the whole rest is consumed, which also
            // ends the loop.
            text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
            if (line == "documents opened in this run:") {
                inList = true;
                continue;
            }
            if (!inList) continue;
            // The first line without the indent ends the list. Entries are counted before repeats
            // are sorted out, so a long run of the same path also stops at kMaxDocuments.
            if (line.rfind("  ", 0) != 0 || ++entries > kMaxDocuments) break;
            std::string path(line.substr(2));
            // The set answers whether a path is known, while the vector keeps the order in which
            // paths were found.
            if (listed.count(path)) continue;
            if (documents.size() == kMaxListed) {
                // Set only when a new path meets a full list; repeats alone do not bring up the
                // closing remark. The break leaves this record, and the next ones are still looked
                // at.
                more = true;
                break;
            }
            listed.insert(path);
            documents.push_back(std::move(path));
        }
    }
    std::string text = records.size() == 1 ? "Pellimore Viewer ended unexpectedly the last time it ran."
                                           : "Pellimore Viewer ended unexpectedly " +
                                                 std::to_string(records.size()) + " times since it last ran.";
    text += " A record of what happened is kept in " + folder + ".";
    if (!documents.empty()) {
        text += "\n\nThe viewer keeps no copies of presentations; these were open and can be opened again:";
        for (const std::string& path : documents)
            text += "\n" + path;
        if (more) text += "\n(more are named in the records)";
    }
    return QelUtf8ToUtf16(text);
}
