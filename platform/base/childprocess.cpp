/*
 * Looks up executables and runs one to its end under a time limit. A path found through PATH
 * starts with '/', which is what a run demands of its first argument. A run builds the argument
 * array, spawns the child in a process group of its own, then polls until it ends or the deadline
 * passes; a child over time is killed with its group and collected before the call returns.
 */
#include "platform/base/childprocess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string QelFindProgram(std::string_view name)
{
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return IsExecutableFile(path) ? path : std::string();
    }
    const char* list = std::getenv("PATH");
    if (!list) return {};
    std::string_view rest(list);
    while (true) {
        const size_t colon = rest.find(':');
        // The last entry has no colon after it: substr with npos then takes all that is left. From
        // "/usr/bin::bin:/sbin" just /usr/bin and /sbin are tried.
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry would mean the current folder, which is never searched.
        if (!folder.empty() && folder.front() == '/') {
            std::string path = std::string(folder) + "/" + std::string(name);
            if (IsExecutableFile(path)) return path;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

int QelRunProgram(const std::vector<std::string>& argv, const std::string& folder, int timeoutMs)
{
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawn finds the end of the arguments by this null. The other pointers borrow from
    // argv, which outlives the call.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a child which starts others can be
    // ended whole; default signal handling.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Changes the folder in the child alone; argv[0] is absolute, so the choice of program does
    // not depend on it.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int started = posix_spawn(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) return -1;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (true) {
        // Asked before the deadline is tested, so a child that ended during the last sleep still
        // has its exit code reported, and a timeoutMs of 0 still polls once.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        // The group's number is the child's pid, hence the negative argument to kill. The blocking
        // wait then collects the child, so no zombie stays behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
