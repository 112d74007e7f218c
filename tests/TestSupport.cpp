/*
 * Gives tests real files, real child processes and made-up data to work on. A program run goes
 * through three pipes: RunProgram makes them, Spawn hangs the child on one end of each, Exchange
 * moves the bytes on the other ends until both outputs close, and only then is the child waited
 * for. Oracle builds a command line for that path and turns a bad exit into an exception. The
 * random bytes and the dBASE tables are built in memory and depend on the arguments alone.
 */
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvex::test {

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so after the call `pattern` itself holds the name of
    // the folder made.
    std::string pattern = (std::filesystem::temp_directory_path() / "morvex-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code keeps the destructor from throwing over a file that cannot
    // be removed.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const Bytes& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open sets the stream's fail state too, so this one check covers both the open and
    // the write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::map<std::string, Bytes> FolderListing(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, Bytes> listing;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Links must be tested first: is_directory and is_regular_file follow them, and a link to
        // a folder would be listed as "/".
        if (entry.is_symlink()) {
            listing[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            listing[name] = "/";
        } else if (entry.is_regular_file()) {
            listing[name] = ReadFile(entry.path().string());
        } else {
            // A FIFO ends here unopened; reading one without a writer would block the test.
            listing[name] = "special";
        }
    }
    return listing;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// Starts the program with the pipes' ends as its standard input, output and error.
pid_t Spawn(const std::vector<std::string>& argv, int input, int output, int error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the new descriptor without close-on-exec, so 0, 1 and 2 survive into the program
    // while the pipes' original descriptors close.
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, error, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // posix_spawnp wants non-const pointers. They point into `argv`, which outlives the call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // The child gets the default action of SIGPIPE, whatever this process has.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The signal set counts only with this flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // A name without a slash is looked up in PATH. The call returns the error number itself, zero
    // for success, and leaves `pid` unreliable on failure, hence the -1 below.
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Feeds the input and drains both outputs together, so that no pipe fills up; closes
// the three descriptors.
void Exchange(const Bytes& input, int in, int out, int err, RunResult& result) {
    // How much of the input has been written; a write may take only part of the rest.
    std::size_t fed = 0;
    if (input.empty()) {
        ::close(in);
        in = -1;
    } else {
        // A write of the whole rest would wait for the child to read it all, while the
        // child may wait for its output to be read: write what the pipe takes.
        ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    // The loop goes on until both outputs have ended and the input is closed, so a child that
    // closes its outputs early still gets its input.
    while (outOpen || errOpen || in >= 0) {
        // poll skips a negative descriptor and clears its revents, so a finished pipe keeps its
        // slot and the indexes 0, 1 and 2 stay fixed.
        pollfd fds[3] = {
            {outOpen ? out : -1, POLLIN, 0}, {errOpen ? err : -1, POLLIN, 0}, {in, POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            // A test for any event, not just POLLIN: a closed pipe may report POLLHUP alone, and
            // the read that follows must then return 0 to end that output.
            if (fds[k].revents == 0) {
                continue;
            }
            ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            if (got <= 0) {
                (k == 0 ? outOpen : errOpen) = false;
            } else {
                (k == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            }
        }
        // When the child has closed its input, poll reports an error here; the write then fails
        // and the input is given up without failing the run.
        if (in >= 0 && fds[2].revents != 0) {
            ssize_t put = ::write(in, input.data() + fed, input.size() - fed);
            if (put > 0) {
                fed += static_cast<std::size_t>(put);
            }
            if (put < 0 && errno == EAGAIN) {
                continue;
            }
            if (put <= 0 || fed == input.size()) {
                ::close(in);
                in = -1;
            }
        }
    }
    ::close(out);
    ::close(err);
}

} // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const Bytes& input) {
    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec matters for the child: if it inherited the writing end of its own input, it
    // would never see that input end.
    if (::pipe2(inPipe, O_CLOEXEC) || ::pipe2(outPipe, O_CLOEXEC) || ::pipe2(errPipe, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    // The child's ends are closed here right after the start. While this process held a writing
    // end of an output, Exchange would wait forever for that output to end.
    const pid_t pid = Spawn(argv, inPipe[0], outPipe[1], errPipe[1]);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(inPipe[1]);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    RunResult result;
    // A child that ends before it has read all its input is no reason for this
    // process to die of SIGPIPE.
    struct sigaction ignore {};
    struct sigaction before {};
    // With the signal ignored, such a write returns -1 instead, which Exchange takes as the end of
    // feeding.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    Exchange(input, inPipe[1], outPipe[0], errPipe[0], result);
    ::sigaction(SIGPIPE, &before, nullptr);
    // Waiting comes after the draining, since a child blocked on a full output pipe would never
    // end. A child killed by a signal gives -1.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

Bytes Oracle(const std::string& tool, const std::string& from, const std::string& to,
             const Bytes& text) {
    RunResult result;
    if (tool == "iconv") {
        // Transliteration (//TRANSLIT) follows the locale: the C locale gives '?'.
        result = RunProgram({"env", "LC_ALL=C.UTF-8", "iconv", "-f", from, "-t", to}, text);
    } else if (tool == "recode") {
        // The -f makes recode go on where a conversion cannot be reversed.
        result = RunProgram({"recode", "-f", from + ".." + to}, text);
    } else if (tool == "cstocs") {
        result = RunProgram({"cstocs", "--nofillstring", from, to}, text);
    } else {
        throw std::runtime_error("unknown oracle " + tool);
    }
    // Any non-zero exit throws, so a missing or complaining tool cannot pass off partial output as
    // the expected text.
    if (result.status != 0) {
        throw std::runtime_error(tool + " failed: " + result.err);
    }
    return result.out;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed, bool highOnly) {
    // The standard fixes this generator's sequence, and no distribution is used, so a seed gives
    // the same bytes with every library.
    std::mt19937 generator(seed);
    Bytes bytes(size, '\0');
    for (char& c : bytes) {
        auto value = static_cast<unsigned>(generator() & 0xFF);
        // Setting the top bit maps 0x41 to 0xC1, so `highOnly` yields 0x80 to 0xFF.
        c = static_cast<char>(highOnly ? (value | 0x80) : value);
    }
    return bytes;
}

Bytes DbaseTable(std::uint8_t version, const std::vector<DbaseField>& fields,
                 const std::vector<Bytes>& records) {
    // The low three bits tell the level: 0x04 gives 4, while 0x03, 0xF5 and 0x30 give 3, 5 and 0.
    const bool level7 = (version & 0x07) == 4;
    const std::size_t descriptor = level7 ? 48 : 32;
    const std::size_t backlink = version == 0x30 ? 263 : 0; // Visual FoxPro
    // The 1 is the 0x0D after the descriptors. One field under version 0x03 gives 32 + 32 + 1 =
    // 65, stored low byte first as 0x41 0x00.
    const std::size_t headerLength = (level7 ? 68 : 32) + fields.size() * descriptor + 1 + backlink;
    // Starts at 1 for the deletion flag, so a single field of length 2 makes records of 3 bytes.
    std::size_t recordLength = 1;
    for (const DbaseField& field : fields) {
        recordLength += field.length;
    }
    Bytes header(level7 ? 68 : 32, '\0');
    header[0] = static_cast<char>(version);
    // Only the lowest byte of the count is filled in, which holds up to 255 records.
    header[4] = static_cast<char>(records.size());
    header[8] = static_cast<char>(headerLength & 0xFF);
    header[9] = static_cast<char>(headerLength >> 8);
    header[10] = static_cast<char>(recordLength & 0xFF);
    header[11] = static_cast<char>(recordLength >> 8);
    header[28] = 1;
    header[29] = 0x03;
    for (const DbaseField& field : fields) {
        Bytes entry(descriptor, '\0');
        // Overwrites in place, leaving zeros after the name. The name must fit before the type
        // byte: 11 bytes, or 32 at level 7.
        entry.replace(0, field.name.size(), field.name);
        entry[level7 ? 32 : 11] = field.type;
        entry[level7 ? 33 : 16] = static_cast<char>(field.length);
        header += entry;
    }
    header += '\x0D';
    header += Bytes(backlink, '\0');
    for (const Bytes& record : records) {
        // Records go in as given, so each must already be `recordLength` bytes long, flag
        // included.
        header += record;
    }
    return header + "\x1A";
}

} // namespace morvex::test
