#include "Tools.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <spawn.h>
#include <string_view>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvex {

namespace {

constexpr const char* kWorkFolderName = "morvex32";

std::string AbsoluteFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return value;
}

std::string HomeDirectory() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return {};
}

// Creates `path` and its missing parents with mode 0700.
void MakePrivateDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return;
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

// True when `path` is a folder of the user's own, not a symbolic link, that only
// the user may enter: a folder open to others is tightened to 0700 first.
bool MakePrivateDirectory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool private_ = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                    ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return private_;
}

} // namespace

std::int64_t FileSizeOf(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is then refused as not regular.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st {};
    std::int64_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = static_cast<std::int64_t>(st.st_size);
    }
    ::close(fd);
    return size;
}

namespace {

// The folders the working folder may lie in, in the order of preference.
std::vector<std::string> WorkFolderBases() {
    std::vector<std::string> bases;
    if (std::string runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty()) {
        bases.push_back(runtime);
    }
    if (std::string cache = AbsoluteFromEnvironment("XDG_CACHE_HOME"); !cache.empty()) {
        bases.push_back(cache);
    } else if (std::string home = HomeDirectory(); !home.empty()) {
        bases.push_back(home + "/.cache");
    }
    return bases;
}

} // namespace

std::string UserTempDirectoryWanted() {
    const std::vector<std::string> bases = WorkFolderBases();
    return (bases.empty() ? std::string("~/.cache") : bases.back()) + "/" + kWorkFolderName + "/";
}

std::string UserTempDirectory() {
    for (const std::string& base : WorkFolderBases()) {
        std::string folder = base + "/" + kWorkFolderName;
        MakePrivateDirectories(folder);
        if (MakePrivateDirectory(folder)) {
            return folder + "/";
        }
    }
    return {};
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void RaiseDescriptorLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string RandomLetters(std::size_t count) {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Seeded once from the system: names need to differ, not to be secret (the files
    // they name are created exclusively), and a system call per name costs. One
    // getrandom, not std::random_device, which probes the CPU for RDRAND first.
    thread_local std::mt19937_64 generator = [] {
        std::array<unsigned, 4> entropy{};
        if (::getrandom(entropy.data(), sizeof entropy, GRND_NONBLOCK) !=
            static_cast<ssize_t>(sizeof entropy)) {
            // No entropy yet (early boot) or no such call: the clock still tells runs apart.
            const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
            entropy[0] = static_cast<unsigned>(now);
            entropy[1] = static_cast<unsigned>(now >> 32);
        }
        std::seed_seq seed{entropy[0], entropy[1], entropy[2], entropy[3],
                           static_cast<unsigned>(::getpid())};
        return std::mt19937_64(seed);
    }();
    std::string letters;
    for (std::size_t i = 0; i < count; ++i) {
        letters += kLetters[generator() % kLetters.size()];
    }
    return letters;
}

namespace {

// Starts `program` with one argument, directly and with no shell in between, its
// output thrown away; 0 when it could not be started, with the reason in `error`.
pid_t StartQuietly(const std::string& program, std::string argument, int& error) {
    // An argument that begins with '-' would read as an option of the program.
    if (!argument.empty() && argument.front() == '-') {
        argument = "./" + argument;
    }
    posix_spawn_file_actions_t actions;
    if ((error = posix_spawn_file_actions_init(&actions)) != 0) {
        return 0;
    }
    // The openers repeat what they were given in their complaints: a whole mail body.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = program;
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    error = posix_spawnp(&child, name.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

// Reaps the child in the background so that it leaves no zombie behind.
void ReapLater(pid_t child) {
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

// The words of the xdg-utils' exit statuses.
std::string OpenerStatusWords(int code) {
    switch (code) {
    case 1:
        return "chybná syntaxe příkazu";
    case 2:
        return "soubor neexistuje";
    case 3:
        return "nenašel potřebný program";
    case 4:
        return "akce se nezdařila";
    case 5:
        return "chybí oprávnění";
    default:
        return "chyba";
    }
}

} // namespace

void ShellOpen(const std::string& document) {
    int error = 0;
    if (pid_t child = StartQuietly("xdg-open", document, error); child != 0) {
        ReapLater(child);
    }
}

StartedOpener StartOpener(const std::string& program, const std::string& argument) {
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        return {-1, program + " nelze spustit: " + std::strerror(errno)};
    }
    int error = 0;
    const pid_t child = StartQuietly(program, argument, error);
    if (child == 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {-1, program + " nelze spustit: " + std::strerror(error)};
    }
    try {
        // The wait status goes to the other end once the opener has ended; a reader
        // that has gone by then makes the send fail, and nothing else.
        std::thread([child, writer = ends[1]] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            ::send(writer, &status, sizeof status, MSG_NOSIGNAL);
            ::close(writer);
        }).detach();
    } catch (const std::system_error& failure) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {-1, program + " nelze sledovat: " + failure.code().message()};
    }
    return {ends[0], {}};
}

std::string StartedOpenerFailure(const std::string& program, int ended) {
    int status = 0;
    ssize_t got = 0;
    while ((got = ::recv(ended, &status, sizeof status, MSG_WAITALL)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof status)) {
        return program + ": konec programu nelze zjistit";
    }
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return code == 0 ? std::string()
                         : program + ": " + OpenerStatusWords(code) + " (kód " +
                               std::to_string(code) + ")";
    }
    if (WIFSIGNALED(status)) {
        return program + " ukončen signálem " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    return program + ": konec programu nelze zjistit";
}

} // namespace morvex
