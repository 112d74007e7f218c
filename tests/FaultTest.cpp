// Faults injected on real file systems: a file-size limit, a full file system, a
// read-only folder, a signal, a target that is no regular file, a file system
// without hard links or exchanging renames. After each the
// program must say what failed, exit non-zero, keep every original byte under its
// own name and leave no temporary file behind.

#include "RecordingObserver.h"
#include "TestSupport.h"
#include "jobs/ConversionCodes.h"
#include "jobs/InPlaceRun.h"
#include "jobs/ThreeParameterRun.h"
#include "tools/Folder.h"
#include "tools/Replacement.h"
#include "tools/Temporaries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

// What this test program's calls to linkat, renameat2 and renameat find: a file
// system with hard links and renameat2's flags (the calls go to the kernel), or one
// like FAT, exFAT or some network file systems, which fail them as those do (link
// with EPERM, the flags with EINVAL); and a rename that fails once, as a sticky or
// full folder can make it fail.
struct FileSystemAbilities {
    std::atomic<bool> hardLinks{true};
    std::atomic<bool> renameFlags{true};
    std::atomic<int> failNextRename{0};      // an errno value
    std::atomic<int> failBackupRemoval{0};   // an errno value for unlinking a ".bak"
    std::atomic<int> signalWhileLinking{0};  // a signal raised inside linkat
    std::atomic<int> signalAfterCreating{0}; // a signal raised once openat created a file
    std::atomic<int> failNextDataSync{0};    // an errno value for fdatasync
    std::atomic<int> failFolderSync{0};      // an errno value for fsync of a folder
    // The next allocation on a thread other than the test's fails, as memory can.
    std::atomic<bool> failAllocationElsewhere{false};
    std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> failThreadStart{false}; // pthread_create fails with EAGAIN
    // Run once when a batch syncs its file system: a change made while files wait.
    std::function<void()> beforeSync;
    std::mutex beforeSyncLock;
};
FileSystemAbilities gAbilities;

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (const int signal = gAbilities.signalWhileLinking.exchange(0); signal != 0) {
        ::raise(signal);
    }
    if (!gAbilities.hardLinks) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int openat(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
        va_end(arguments);
    }
    const int fd = static_cast<int>(::syscall(SYS_openat, folder, name, flags, mode));
    if (fd >= 0 && (flags & O_CREAT) != 0) {
        if (const int signal = gAbilities.signalAfterCreating.exchange(0); signal != 0) {
            ::raise(signal);
        }
    }
    return fd;
}

void RunBeforeSync() {
    std::function<void()> action;
    {
        const std::lock_guard lock(gAbilities.beforeSyncLock);
        action = std::exchange(gAbilities.beforeSync, nullptr);
    }
    if (action) {
        action();
    }
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int syncfs(int fd) {
    RunBeforeSync();
    return static_cast<int>(::syscall(SYS_syncfs, fd));
}

// Allocation through malloc, so that failAllocationElsewhere can fail one; every
// delete goes with it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gAbilities.failAllocationElsewhere && std::this_thread::get_id() != gAbilities.testThread &&
        gAbilities.failAllocationElsewhere.exchange(false)) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int fsync(int fd) {
    struct stat st {};
    if (gAbilities.failFolderSync != 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = gAbilities.failFolderSync.exchange(0);
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
    if (gAbilities.failThreadStart) {
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attributes, start, argument);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int fdatasync(int fd) {
    RunBeforeSync();
    if (const int error = gAbilities.failNextDataSync.exchange(0); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int unlinkat(int folder, const char* name, int flags) {
    if (std::string_view(name).ends_with(".bak") && gAbilities.failBackupRemoval != 0) {
        errno = gAbilities.failBackupRemoval.exchange(0);
        return -1;
    }
    return static_cast<int>(::syscall(SYS_unlinkat, folder, name, flags));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) {
    if (const int error = gAbilities.failNextRename.exchange(0); error != 0) {
        errno = error;
        return -1;
    }
    if (!gAbilities.renameFlags && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return renameat2(fromFolder, from, toFolder, to, 0);
}

namespace morvex {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadFile;
using test::WriteFile;

const std::string kMorvex = MORVEX_CLI_PATH;
const std::string kMorvex32 = MORVEX32_PATH;

// A text of letters that grows when converted into UTF-8.
Bytes LetterText(std::size_t size) {
    Bytes text;
    while (text.size() < size) {
        text += "\x8E\x6Clu\x9Dou\xE8k\xFD k\xF9\xF2 \xFApl \xEC\n";
    }
    text.resize(size);
    return text;
}

// The signals that end a program, as a program started from a terminal has them:
// the suite may itself run as a background job or under nohup, which ignore some.
void DefaultEndingSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, SIG_DFL);
    }
}

// Runs `job` in a child process and returns its wait status.
template <typename Job> int InChild(Job job) {
    const pid_t child = ::fork();
    if (child == 0) {
        DefaultEndingSignals();
        ::_exit(job());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A small file system of its own (tmpfs) mounted over a temporary folder, for the
// faults a whole file system shows. Needs root.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const char* options) : folder_(folder) {
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }
    bool MakeReadOnly() {
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

class Faults : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Faults, FileSizeLimitFailsMorvexWithAMessageAndKeepsTheOldTarget) {
    const Bytes text = LetterText(300000);
    WriteFile(dir / "in.txt", text);
    WriteFile(dir / "out.txt", "old target");
    const auto before = test::FolderListing(dir.Path());
    for (const char* limit : {"0", "1", "65536", "299999", "400000"}) {
        const test::RunResult result =
            test::RunProgram({"prlimit", std::string("--fsize=") + limit, "--", kMorvex,
                              dir / "in.txt", dir / "out.txt", "WU"});
        EXPECT_EQ(result.status, 1) << limit;
        EXPECT_NE(result.err.find(dir / "out.txt"), std::string::npos) << limit << result.err;
        EXPECT_NE(result.err.find("File too large"), std::string::npos) << limit << result.err;
        EXPECT_EQ(test::FolderListing(dir.Path()), before) << limit;
    }
}

TEST_F(Faults, FileSizeLimitFailsTheWindowsThreeParameterRunAlike) {
    WriteFile(dir / "in.txt", LetterText(300000));
    const auto before = test::FolderListing(dir.Path());
    const test::RunResult result = test::RunProgram(
        {"prlimit", "--fsize=65536", "--", "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
         "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR=" + (dir / "run"), "XDG_CONFIG_HOME=" + (dir / "run"),
         kMorvex32, dir / "in.txt", dir / "out.txt", "WU"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
    auto after = test::FolderListing(dir.Path());
    after.erase("run"); // the window's private working folder
    EXPECT_EQ(after, before);
}

TEST_F(Faults, FileSizeLimitFailsTheInPlaceRunWithTheFolderAsItWas) {
    const Bytes text = LetterText(200000);
    for (rlim_t limit : {rlim_t{0}, rlim_t{4096}, rlim_t{199999}, rlim_t{250000}}) {
        test::TempDir folder;
        WriteFile(folder / "a.html", "<meta charset=windows-1250>" + text);
        const auto before = test::FolderListing(folder.Path());
        const int status = InChild([&] {
            CleanUpTemporariesOnSignals();
            const rlimit fsize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fsize);
            SilentProgressView view;
            Conversion conversion(view);
            test::RecordingObserver observer;
            RunRequest request{
                .source = Encoding::W, .target = Encoding::U, .rewriteCharset = true};
            const RunOutcome outcome = RunInPlace(conversion, folder / "a.html", request, observer);
            const bool named = observer.failures.size() == 1 &&
                               observer.failures[0].find("File too large") != std::string::npos;
            return outcome.failed == 1 && named ? 0 : 1;
        });
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << limit;
        EXPECT_EQ(test::FolderListing(folder.Path()), before) << limit;
    }
}

TEST_F(Faults, FullFileSystemFailsEveryWriterWithTheFolderAsItWas) {
    const std::string folder = dir / "small";
    fs::create_directory(folder);
    SmallFileSystem small(folder, "size=128k");
    if (!small.Mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    WriteFile(folder + "/a.txt", LetterText(80000)); // grows beyond what is left
    WriteFile(folder + "/out.txt", "old target");
    const auto before = test::FolderListing(folder);

    const test::RunResult cli =
        test::RunProgram({kMorvex, folder + "/a.txt", folder + "/out.txt", "WU"});
    EXPECT_EQ(cli.status, 1);
    EXPECT_NE(cli.err.find("No space left"), std::string::npos) << cli.err;
    EXPECT_EQ(test::FolderListing(folder), before);

    SilentProgressView view;
    Conversion conversion(view);
    test::RecordingObserver observer;
    const RunRequest request{.source = Encoding::W, .target = Encoding::U};
    EXPECT_EQ(RunInPlace(conversion, folder + "/a.txt", request, observer).failed, 1);
    EXPECT_EQ(test::FolderListing(folder), before);

    const test::RunResult lineEnds = test::RunProgram({kMorvex, "--linux-win", folder + "/a.txt"});
    EXPECT_EQ(lineEnds.status, 1);
    EXPECT_EQ(test::FolderListing(folder), before);
}

TEST_F(Faults, ReadOnlyFolderFailsWithItsReasonAndChangesNothing) {
    const std::string folder = dir / "ro";
    fs::create_directory(folder);
    SmallFileSystem small(folder, "size=1m");
    if (!small.Mounted()) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    WriteFile(folder + "/a.txt", LetterText(1000));
    ASSERT_TRUE(small.MakeReadOnly());
    const auto before = test::FolderListing(folder);
    SilentProgressView view;
    Conversion conversion(view);
    test::RecordingObserver observer;
    const RunRequest request{.source = Encoding::W, .target = Encoding::L};
    EXPECT_EQ(RunInPlace(conversion, folder + "/a.txt", request, observer).failed, 1);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_NE(observer.failures[0].find("Read-only file system"), std::string::npos);
    EXPECT_EQ(test::FolderListing(folder), before);
}

TEST_F(Faults, ASignalRemovesTheTemporaryFileAndStillEndsTheProgram) {
    WriteFile(dir / "target", "old target");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const int status = InChild([&] {
            CleanUpTemporariesOnSignals();
            Replacement replacement = Replacement::Of(dir / "target");
            const Bytes half = "half of the new text";
            replacement.Output().Write(reinterpret_cast<const std::uint8_t*>(half.data()),
                                       half.size());
            ::raise(signal);
            return 0; // not reached
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(test::FolderListing(dir.Path()),
                  (std::map<std::string, Bytes>{{"target", "old target"}}));
    }
}

// A program started with a pipe as its standard input, which the test writes to.
struct Started {
    pid_t pid;
    int input; // the pipe's writing end
};

Started StartReadingInput(const std::vector<std::string>& argv) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return {-1, -1};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        DefaultEndingSignals();
        ::dup2(pipe[0], STDIN_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        std::vector<char*> arguments;
        for (const std::string& word : argv) {
            arguments.push_back(const_cast<char*>(word.c_str()));
        }
        arguments.push_back(nullptr);
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(pipe[0]);
    return {child, pipe[1]};
}

// Waits until the process has created a file in `folder` and is then in a read (of a
// pipe that stays empty).
bool WaitsInReadAfterCreating(pid_t pid, const fs::path& folder) {
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    for (int wait = 0; wait < 2000; ++wait) {
        std::ifstream in(syscall);
        std::string number;
        if (!test::FolderListing(folder).empty() && in >> number &&
            number == std::to_string(SYS_read)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(Faults, ASignalIgnoredAtStartStaysIgnoredAndTheOthersStillCleanUp) {
    // Started with SIGINT ignored (a background job), or under nohup (SIGHUP): the
    // program keeps ignoring that signal, and SIGTERM still removes its temporary file.
    struct Case {
        int ignored;
        std::vector<std::string> start;
    };
    for (const Case& c : {Case{SIGINT, {"sh", "-c", "trap '' INT && exec \"$0\" \"$@\""}},
                          Case{SIGHUP, {"nohup"}}}) {
        std::vector<std::string> argv = c.start;
        argv.insert(argv.end(), {kMorvex, "-", dir / "out.txt", "WL"});
        const Started run = StartReadingInput(argv);
        ASSERT_GT(run.pid, 0);
        ASSERT_EQ(::write(run.input, "\xE1", 1), 1);
        // The replacement is created and registered before the input is read: once the
        // program waits for more input, its temporary file is known to the handlers.
        ASSERT_TRUE(WaitsInReadAfterCreating(run.pid, dir.Path()));
        ASSERT_EQ(test::FolderListing(dir.Path()).size(), 1u) << "no temporary file";
        ::kill(run.pid, c.ignored);
        ::kill(run.pid, SIGTERM);
        int status = 0;
        ::waitpid(run.pid, &status, 0);
        ::close(run.input);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.ignored;
        EXPECT_EQ(WTERMSIG(status), SIGTERM) << "ended by " << WTERMSIG(status);
        EXPECT_TRUE(test::FolderListing(dir.Path()).empty()) << c.ignored;
    }
}

TEST_F(Faults, ModesTheUmaskWouldCutSurviveEveryReplacement) {
    // Under umask 022 a new file could not be 0666 or set-group-ID: the replacement
    // takes the old file's mode whole.
    WriteFile(dir / "in.txt", "\xE1");
    const std::string umask = "umask 022 && exec \"$0\" \"$@\"";
    for (const mode_t mode : {mode_t{0666}, mode_t{02775}}) {
        const std::vector<std::vector<std::string>> runs = {
            {"sh", "-c", umask, kMorvex, "-i", "WL", dir / "text.txt"},
            {"sh", "-c", umask, kMorvex, dir / "in.txt", dir / "text.txt", "WL"},
            {"sh", "-c", umask, "env", "QT_QPA_PLATFORM=offscreen", kMorvex32, dir / "in.txt",
             dir / "text.txt", "WL"},
        };
        for (const std::vector<std::string>& run : runs) {
            fs::remove(dir / "text.txt.bak");
            WriteFile(dir / "text.txt", "\xE1");
            ASSERT_EQ(::chmod((dir / "text.txt").c_str(), mode), 0);
            const test::RunResult result = test::RunProgram(run);
            const std::string shown = run[3] + " " + run[4];
            ASSERT_EQ(result.status, 0) << shown << ": " << result.err;
            struct stat st {};
            ASSERT_EQ(::stat((dir / "text.txt").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode) << shown;
            EXPECT_EQ(ReadFile(dir / "text.txt"), "\xA0") << shown;
        }
    }
}

TEST_F(Faults, TargetsThatAreNoRegularFileAreRefusedWithoutBlocking) {
    WriteFile(dir / "in.txt", "\xE1");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const std::string& target : {dir / "fifo", dir / "folder", std::string("/dev/null")}) {
        const test::RunResult result = test::RunProgram({kMorvex, dir / "in.txt", target, "WL"});
        EXPECT_EQ(result.status, 1) << target;
        EXPECT_NE(result.err.find(target), std::string::npos) << result.err;
    }
    // A FIFO as the source does not block either.
    const test::RunResult source = test::RunProgram({kMorvex, dir / "fifo", dir / "out.txt", "WL"});
    EXPECT_EQ(source.status, 1);
    EXPECT_NE(source.err.find("není obyčejný soubor"), std::string::npos) << source.err;
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

TEST_F(Faults, ANewTargetGetsTheUmasksModeAndAnOldOneKeepsItsOwn) {
    WriteFile(dir / "in.txt", "\xE1");
    const test::RunResult fresh =
        test::RunProgram({"sh", "-c", "umask 027 && exec \"$0\" \"$@\"", kMorvex, dir / "in.txt",
                          dir / "new.txt", "WL"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fs::status(dir / "new.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    WriteFile(dir / "old.txt", "old");
    ::chmod((dir / "old.txt").c_str(), 0604);
    fs::create_symlink("old.txt", dir / "link.txt");
    ASSERT_EQ(test::RunProgram({kMorvex, dir / "in.txt", dir / "link.txt", "WL"}).status, 0);
    EXPECT_EQ(fs::read_symlink(dir / "link.txt"), "old.txt"); // the link stays a link
    EXPECT_EQ(ReadFile(dir / "old.txt"), "\xA0");
    EXPECT_EQ(fs::status(dir / "old.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

TEST_F(Faults, WithoutHardLinksOrRenameFlagsTheInPlaceRunStillKeepsEveryByte) {
    struct Case {
        bool hardLinks;
        bool renameFlags;
    };
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        test::TempDir folder;
        WriteFile(folder / "text.txt", LetterText(5000));
        WriteFile(folder / "taken.txt", LetterText(10));
        WriteFile(folder / "taken.bak", "older backup");
        gAbilities.hardLinks = c.hardLinks;
        gAbilities.renameFlags = c.renameFlags;
        SilentProgressView view;
        Conversion conversion(view);
        test::RecordingObserver observer;
        const RunRequest request{.source = Encoding::W, .target = Encoding::L, .keepGoing = true};
        const RunOutcome outcome = RunDirectory(conversion, folder / "*", request, observer);
        bool lateCommitted = false;
        { // a backup name taken only when the new file is done
            const std::shared_ptr<const Folder> place = Folder::Open(folder.Path());
            const File original = place->OpenRegular("taken.txt");
            Replacement late = Replacement::InPlaceOf(place, "taken.txt", original);
            late.Output().Write(reinterpret_cast<const std::uint8_t*>("new"), 3);
            late.SyncData();
            lateCommitted = late.CommitKeepingBackup("taken.bak", original.Status());
        }
        gAbilities.hardLinks = true;
        gAbilities.renameFlags = true;
        const std::string label = std::to_string(c.hardLinks) + std::to_string(c.renameFlags);
        EXPECT_EQ(outcome.converted, 1) << label;
        EXPECT_EQ(outcome.failed, 0)
            << label << (observer.failures.empty() ? "" : observer.failures[0]);
        EXPECT_EQ(outcome.skipped, 1) << label; // the backup itself
        EXPECT_EQ(outcome.refused, 1) << label; // the file whose backup name it takes
        EXPECT_EQ(ReadFile(folder / "text.bak"), LetterText(5000)) << label;
        EXPECT_EQ(
            ReadFile(folder / "text.txt"),
            test::RunProgram({"iconv", "-f", "CP1250", "-t", "CP852", folder / "text.bak"}).out)
            << label;
        EXPECT_FALSE(lateCommitted) << label;
        EXPECT_EQ(ReadFile(folder / "taken.bak"), "older backup") << label;
        EXPECT_EQ(ReadFile(folder / "taken.txt"), LetterText(10)) << label;
        EXPECT_EQ(test::FolderListing(folder.Path()).size(), 4u) << label; // no temporary file
    }
}

TEST_F(Faults, ASignalDuringTheCommitWaitsUntilTheFileIsWhole) {
    // SIGTERM arrives between the backup name and the new file's rename: the file
    // ends converted beside its backup, never unconverted beside a fresh backup.
    for (const bool hardLinks : {true, false}) {
        test::TempDir folder;
        WriteFile(folder / "text.txt", LetterText(3000));
        const int status = InChild([&] {
            CleanUpTemporariesOnSignals();
            gAbilities.hardLinks = hardLinks;
            gAbilities.signalWhileLinking = SIGTERM;
            SilentProgressView view;
            Conversion conversion(view);
            test::RecordingObserver observer;
            const RunRequest request{.source = Encoding::W, .target = Encoding::L};
            RunInPlace(conversion, folder / "text.txt", request, observer);
            return 0; // not reached: the signal ends the program after the commit
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << hardLinks;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_EQ(test::FolderListing(folder.Path()),
                  (std::map<std::string, Bytes>{
                      {"text.bak", LetterText(3000)},
                      {"text.txt",
                       test::RunProgram({"iconv", "-f", "CP1250", "-t", "CP852"}, LetterText(3000))
                           .out}}))
            << hardLinks;
    }
}

TEST_F(Faults, ASignalRightAfterTheTemporaryFileIsCreatedLeavesNothingBehind) {
    // The signal comes between creating the temporary file and registering it: held
    // off until the file is registered, it finds the file and removes it.
    WriteFile(dir / "text.txt", LetterText(3000));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const int status = InChild([&] {
            CleanUpTemporariesOnSignals();
            gAbilities.signalAfterCreating = signal;
            SilentProgressView view;
            Conversion conversion(view);
            test::RecordingObserver observer;
            const RunRequest request{.source = Encoding::W, .target = Encoding::L};
            RunInPlace(conversion, dir / "text.txt", request, observer);
            return 0; // not reached
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << signal;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(test::FolderListing(dir.Path()),
                  (std::map<std::string, Bytes>{{"text.txt", LetterText(3000)}}))
            << signal;
    }
}

TEST_F(Faults, ABackupThatCannotBeRemovedAfterAFailedCommitIsReported) {
    WriteFile(dir / "text.txt", LetterText(100));
    gAbilities.failNextRename = EACCES;
    gAbilities.failBackupRemoval = EPERM;
    SilentProgressView view;
    Conversion conversion(view);
    test::RecordingObserver observer;
    const RunRequest request{.source = Encoding::W, .target = Encoding::L};
    const RunOutcome outcome = RunInPlace(conversion, dir / "text.txt", request, observer);
    gAbilities.failNextRename = 0;
    gAbilities.failBackupRemoval = 0;
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_NE(observer.failures[0].find("text.bak"), std::string::npos) << observer.failures[0];
    EXPECT_NE(observer.failures[0].find(std::strerror(EPERM)), std::string::npos)
        << observer.failures[0];
    // The stray backup is the original itself: the next run converts the file.
    EXPECT_EQ(ReadFile(dir / "text.bak"), LetterText(100));
    test::RecordingObserver again;
    EXPECT_EQ(RunInPlace(conversion, dir / "text.txt", request, again).converted, 1);
    EXPECT_EQ(ReadFile(dir / "text.bak"), LetterText(100));
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 2u);
}

// An original changed while its new text waits for the batch's sync is never
// replaced: whatever the change, the file keeps it, no backup is made, and the
// failure names the file.
TEST_F(Faults, AnOriginalChangedWhileItWaitsIsNeverReplaced) {
    const std::string file = dir / "text.txt";
    struct Case {
        const char* name;
        std::function<void()> change;
        Bytes after;
    };
    const Bytes text = LetterText(100);
    const std::vector<Case> cases = {
        {"append", [&] { std::ofstream(file, std::ios::app) << "more"; }, text + "more"},
        {"rewrite in place, same size",
         [&] {
             std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
             out << "X";
         },
         "X" + text.substr(1)},
        {"truncate", [&] { std::filesystem::resize_file(file, 10); }, text.substr(0, 10)},
        {"chmod", [&] { ::chmod(file.c_str(), 0600); }, text},
    };
    // A file alone (synced by itself) and one of a folder's batch (synced with its
    // file system).
    for (const bool folder : {false, true}) {
        for (const Case& c : cases) {
            std::filesystem::remove_all(dir.Path());
            std::filesystem::create_directory(dir.Path());
            WriteFile(file, text);
            ::chmod(file.c_str(), 0644);
            if (folder) {
                WriteFile(dir / "other.txt", text);
            }
            {
                const std::lock_guard lock(gAbilities.beforeSyncLock);
                gAbilities.beforeSync = c.change;
            }
            SilentProgressView view;
            Conversion conversion(view);
            test::RecordingObserver observer;
            const RunRequest request{.source = Encoding::W, .target = Encoding::L};
            const RunOutcome outcome =
                folder ? RunDirectory(conversion, dir / "*.txt", request, observer)
                       : RunInPlace(conversion, file, request, observer);
            EXPECT_EQ(outcome.failed, 1) << c.name;
            EXPECT_EQ(outcome.converted, folder ? 1 : 0) << c.name;
            EXPECT_TRUE(ReadFile(file) == c.after) << c.name;
            ASSERT_EQ(observer.failures.size(), 1u) << c.name;
            EXPECT_NE(observer.failures[0].find("\"" + file + "\": soubor se během převodu změnil"),
                      std::string::npos)
                << c.name << ": " << observer.failures[0];
            // No backup of it, no temporary.
            EXPECT_EQ(test::FolderListing(dir.Path()).size(), folder ? 3u : 1u) << c.name;
        }
    }
    // Unchanged, it converts.
    WriteFile(file, text);
    SilentProgressView view;
    Conversion conversion(view);
    test::RecordingObserver observer;
    const RunRequest request{.source = Encoding::W, .target = Encoding::L};
    EXPECT_EQ(RunInPlace(conversion, file, request, observer).converted, 1);
}

// A rename or a sync that fails at the commit is told with the file's name, in
// place with and without a backup and from SOURCE TARGET CODE alike.
TEST_F(Faults, AFailedCommitNamesItsFile) {
    struct Case {
        const char* name;
        std::atomic<int>& fault;
        std::optional<BackupNaming> inPlace; // else SOURCE TARGET CODE
    };
    const std::vector<Case> cases = {
        {"rename with a backup", gAbilities.failNextRename, BackupNaming{}},
        {"rename without", gAbilities.failNextRename, BackupNaming{BackupNaming::Kind::None, ""}},
        {"rename of a new file", gAbilities.failNextRename, std::nullopt},
        {"sync of a new file", gAbilities.failNextDataSync, std::nullopt},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "text.txt", LetterText(100));
        SilentProgressView view;
        Conversion conversion(view);
        test::RecordingObserver observer;
        c.fault = EIO;
        if (c.inPlace) {
            const RunRequest request{
                .source = Encoding::W, .target = Encoding::L, .backup = *c.inPlace};
            EXPECT_EQ(RunInPlace(conversion, dir / "text.txt", request, observer).failed, 1)
                << c.name;
        } else {
            EXPECT_EQ(RunThreeParameters(conversion, dir / "text.txt", dir / "out.txt", "WL", {},
                                         observer),
                      ThreeParameterOutcome::Failed)
                << c.name;
        }
        c.fault = 0;
        ASSERT_EQ(observer.failures.size(), 1u) << c.name;
        const std::string named = c.inPlace ? dir / "text.txt" : dir / "out.txt";
        EXPECT_NE(observer.failures[0].find("\"" + named + "\""), std::string::npos)
            << c.name << ": " << observer.failures[0];
        EXPECT_NE(observer.failures[0].find(std::strerror(EIO)), std::string::npos)
            << c.name << ": " << observer.failures[0];
        EXPECT_EQ(ReadFile(dir / "text.txt"), LetterText(100)) << c.name;
        std::filesystem::remove(dir / "text.bak");
        EXPECT_EQ(test::FolderListing(dir.Path()).size(), 1u) << c.name;
    }
}

TEST_F(Faults, ANameThatHoldsItsOwnBackupFromAnInterruptedCommitIsConverted) {
    // A power cut between the backup link and the rename leaves both names on the
    // original: the next run finishes the job instead of refusing the file.
    WriteFile(dir / "text.txt", LetterText(100));
    ASSERT_EQ(::link((dir / "text.txt").c_str(), (dir / "text.bak").c_str()), 0);
    const test::RunResult result = test::RunProgram({kMorvex, "-i", "WL", dir / "text.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "text.bak"), LetterText(100));
    EXPECT_EQ(ReadFile(dir / "text.txt"),
              test::RunProgram({"iconv", "-f", "CP1250", "-t", "CP852"}, LetterText(100)).out);
}

// Runs a command as the user nobody.
test::RunResult AsNobody(std::vector<std::string> command) {
    command.insert(command.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    return test::RunProgram(command);
}

TEST_F(Faults, InAStickyFolderAnotherUsersFileFailsWithoutAStrayBackup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as another user needs root";
    }
    ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
    WriteFile(dir / "text.txt", LetterText(100));
    ASSERT_EQ(::chmod((dir / "text.txt").c_str(), 0666), 0);
    for (int run = 0; run < 2; ++run) {
        const test::RunResult result = AsNobody({kMorvex, "-i", "WL", dir / "text.txt"});
        EXPECT_EQ(result.status, 1) << run;
        EXPECT_NE(result.err.find(std::strerror(EPERM)), std::string::npos) << result.err;
        EXPECT_EQ(test::FolderListing(dir.Path()),
                  (std::map<std::string, Bytes>{{"text.txt", LetterText(100)}}));
    }
}

// The attributes of a file as "getfattr --dump" shows them, ACLs among them.
std::string Attributes(const std::string& file) {
    const std::string dump =
        test::RunProgram({"getfattr", "--absolute-names", "--dump", "--match=-", "-e", "hex", file})
            .out;
    const std::size_t named = dump.find('\n'); // past "# file: NAME"
    return named == std::string::npos ? "" : dump.substr(named + 1);
}

TEST_F(Faults, InPlaceKeepsAclsAndExtendedAttributes) {
    WriteFile(dir / "text.txt", LetterText(100));
    ASSERT_EQ(::chmod((dir / "text.txt").c_str(), 0640), 0);
    // Group bits that are an ACL's mask: without the ACL, the group could write.
    const test::RunResult acl =
        test::RunProgram({"setfacl", "-m", "u:nobody:rw-,g::r--,m::rw-", dir / "text.txt"});
    if (acl.status != 0) {
        GTEST_SKIP() << "no ACLs here: " << acl.err;
    }
    ASSERT_EQ(::setxattr((dir / "text.txt").c_str(), "user.origin", "scan", 4, 0), 0);
    // A folder's default ACL does not reach a replacement of a file that had none.
    fs::create_directory(dir / "inherit");
    WriteFile(dir / "inherit/plain.txt", LetterText(100));
    ASSERT_EQ(test::RunProgram({"setfacl", "-d", "-m", "u:nobody:rwx", dir / "inherit"}).status, 0);
    const std::string before = Attributes(dir / "text.txt");
    ASSERT_NE(before.find("system.posix_acl_access"), std::string::npos) << before;
    ASSERT_NE(before.find("user.origin"), std::string::npos) << before;
    const test::RunResult result =
        test::RunProgram({kMorvex, "-i", "WL", dir / "text.txt", dir / "inherit/plain.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Attributes(dir / "text.txt"), before);
    EXPECT_EQ(Attributes(dir / "text.txt.bak"), before);
    EXPECT_EQ(test::RunProgram({"getfacl", "-c", "-p", dir / "text.txt"}).out,
              test::RunProgram({"getfacl", "-c", "-p", dir / "text.txt.bak"}).out);
    EXPECT_EQ(Attributes(dir / "inherit/plain.txt"), "");
    EXPECT_EQ(fs::status(dir / "inherit/plain.txt").permissions(),
              fs::status(dir / "inherit/plain.txt.bak").permissions());
}

// An exFAT file system through FUSE, as a USB stick is mounted: no hard links, no
// renameat2 flags, and names that ignore letter case. Needs root, a loop device
// and FUSE.
class ExFatStick {
public:
    explicit ExFatStick(const fs::path& folder)
        : image_(folder / "stick.img"), mount_(folder / "stick") {
        fs::create_directory(mount_);
        const std::string script = "truncate -s 16M \"$0\" && mkfs.exfat \"$0\" >/dev/null && "
                                   "dev=$(losetup -f --show \"$0\") && mount.exfat-fuse -o noatime "
                                   "\"$dev\" \"$1\" && echo \"$dev\"";
        const test::RunResult made =
            test::RunProgram({"sh", "-c", script, image_.string(), mount_.string()});
        if (made.status == 0) {
            device_ = made.out.substr(0, made.out.find('\n'));
        }
        reason_ = made.err;
    }
    ~ExFatStick() {
        if (!device_.empty()) {
            test::RunProgram({"umount", mount_.string()});
            test::RunProgram({"losetup", "-d", device_});
        }
    }
    bool Mounted() const { return !device_.empty(); }
    const std::string& Reason() const { return reason_; }
    const fs::path& Path() const { return mount_; }

private:
    fs::path image_;
    fs::path mount_;
    std::string device_;
    std::string reason_;
};

TEST_F(Faults, OnAnExFatStickInPlaceKeepsEveryFileAndItsBackup) {
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        GTEST_SKIP() << "a loop device and FUSE need root";
    }
    ExFatStick stick(dir.Path());
    if (!stick.Mounted()) {
        GTEST_SKIP() << "no exFAT here: " << stick.Reason();
    }
    const fs::path folder = stick.Path() / "texty";
    fs::create_directory(folder);
    WriteFile(folder / "a.txt", LetterText(5000));
    WriteFile(folder / "b.txt", LetterText(50));
    WriteFile(folder / "B.TXT.BAK", "older backup"); // b.txt's backup name, in other letters
    const test::RunResult result = test::RunProgram({kMorvex, "-i", "WL", folder});
    EXPECT_EQ(result.status, 2) << result.err; // b.txt refused: its backup name is taken
    EXPECT_NE(result.err.find("převedeno 1, beze změny 0, přeskočeno 1, odmítnuto 1, selhalo 0"),
              std::string::npos)
        << result.err;
    const std::map<std::string, Bytes> expected = {
        {"a.txt", test::RunProgram({"iconv", "-f", "CP1250", "-t", "CP852"}, LetterText(5000)).out},
        {"a.txt.bak", LetterText(5000)},
        {"B.TXT.BAK", "older backup"},
        {"b.txt", LetterText(50)}};
    EXPECT_EQ(test::FolderListing(folder), expected);
}

// SIGTERM that comes while another thread gives names (the window commits on its
// worker) waits until that step ends: the cleanup never runs in the middle of it.
TEST_F(Faults, ASignalWaitsForACommitStepOnAnotherThread) {
    WriteFile(dir / "target", "old target");
    const fs::path stepEnded = dir / "step-ended";
    const int status = InChild([&] {
        CleanUpTemporariesOnSignals();
        std::atomic<bool> inStep{false};
        std::thread worker([&] {
            Replacement replacement = Replacement::Of(dir / "target");
            const SignalsHeld step;
            inStep = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            WriteFile(stepEnded, "");
        });
        while (!inStep) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(::getpid(), SIGTERM);
        worker.join();
        return 0; // not reached
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::map<std::string, Bytes>{{"step-ended", ""}, {"target", "old target"}}));
}

// Whatever ends the sync of a batch, no name changes; a sync with no thread of its
// own still makes the batch durable.
TEST_F(Faults, NoNameChangesUnlessTheBatchsSyncSucceeded) {
    const RunRequest request{.source = Encoding::W, .target = Encoding::L, .keepGoing = true};
    for (const bool noThread : {false, true}) {
        test::TempDir folder;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            WriteFile(folder / name, LetterText(100));
        }
        SilentProgressView view;
        Conversion conversion(view);
        test::RecordingObserver observer;
        gAbilities.failAllocationElsewhere = !noThread;
        gAbilities.failThreadStart = noThread;
        const RunOutcome outcome = RunDirectory(conversion, folder / "*.txt", request, observer);
        gAbilities.failAllocationElsewhere = false;
        gAbilities.failThreadStart = false;
        if (noThread) {
            EXPECT_EQ(outcome.converted, 3);
            EXPECT_EQ(test::FolderListing(folder.Path()).size(), 6u);
            continue;
        }
        EXPECT_EQ(outcome.converted, 0);
        EXPECT_EQ(outcome.failed, 3);
        ASSERT_EQ(observer.failures.size(), 3u);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            EXPECT_EQ(ReadFile(folder / name), LetterText(100)) << name;
            EXPECT_TRUE(std::any_of(observer.failures.begin(), observer.failures.end(),
                                    [&](const std::string& failure) {
                                        return failure.find("\"" + folder / name +
                                                            "\": " + std::strerror(ENOMEM)) !=
                                               std::string::npos;
                                    }))
                << name;
        }
        EXPECT_EQ(test::FolderListing(folder.Path()).size(), 3u); // no temporary, no backup
    }
}

// A run that stops at its first failure (the window's) says how many files it left.
TEST_F(Faults, AFailureThatEndsTheRunCountsTheFilesNotTried) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        WriteFile(dir / name, LetterText(100));
    }
    SilentProgressView view;
    Conversion conversion(view);
    test::RecordingObserver observer;
    gAbilities.failNextRename = EIO;
    const RunOutcome outcome = RunDirectory(
        conversion, dir / "*.txt", {.source = Encoding::W, .target = Encoding::L}, observer);
    gAbilities.failNextRename = 0;
    EXPECT_EQ(outcome.converted, 0);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.notTried, 3);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_NE(observer.failures[0].find("\"" + dir / "a.txt" + "\""), std::string::npos)
        << observer.failures[0];
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 4u);
}

// A folder whose entries cannot be written out at the end is told as the folder it
// is, apart from the files, which are converted.
TEST_F(Faults, AFolderThatCannotBeWrittenOutIsToldAsAFolder) {
    WriteFile(dir / "a.txt", LetterText(100));
    SilentProgressView view;
    Conversion conversion(view);
    test::RecordingObserver observer;
    gAbilities.failFolderSync = EIO;
    const RunOutcome outcome =
        RunDirectory(conversion, dir.Path().string() + "/*.txt",
                     {.source = Encoding::W, .target = Encoding::L}, observer);
    gAbilities.failFolderSync = 0;
    EXPECT_EQ(outcome.converted, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.foldersFailed, 1);
    ASSERT_EQ(observer.failures.size(), 1u);
    EXPECT_NE(observer.failures[0].find(
                  "\"" + dir.Path().string() +
                  "/\": změny ve složce nelze zapsat na disk: " + std::strerror(EIO)),
              std::string::npos)
        << observer.failures[0];
}

// Files waiting for their commit hold no descriptor each: a low limit converts them
// all.
TEST_F(Faults, ALowDescriptorLimitStillConvertsEveryFile) {
    for (int i = 0; i < 500; ++i) {
        WriteFile(dir / ("t" + std::to_string(i) + ".txt"), LetterText(50));
    }
    const test::RunResult result = test::RunProgram(
        {"sh", "-c", "ulimit -n 32 && exec \"$0\" -i WL \"$1\"", kMorvex, dir.Path().string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("převedeno 500,"), std::string::npos) << result.err;
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 1000u);
}

// A run killed outright leaves its temporary file; the next run passes it over as
// the leftover it is, tells it once, and neither converts it nor backs it up.
TEST_F(Faults, ALeftoverOfAKilledRunIsToldAndLeftAlone) {
    WriteFile(dir / "text.txt", LetterText(100));
    const Started killed = StartReadingInput({kMorvex, "-", dir / "text.txt", "WL"});
    ASSERT_GT(killed.pid, 0);
    ASSERT_EQ(::write(killed.input, "\xE1", 1), 1);
    ASSERT_TRUE(WaitsInReadAfterCreating(killed.pid, dir.Path()));
    ::kill(killed.pid, SIGKILL);
    ::waitpid(killed.pid, nullptr, 0);
    ::close(killed.input);
    const std::map<std::string, Bytes> left = test::FolderListing(dir.Path());
    ASSERT_EQ(left.size(), 2u);
    const std::string leftover = std::next(left.begin())->first == "text.txt"
                                     ? left.begin()->first
                                     : std::next(left.begin())->first;
    ASSERT_TRUE(Replacement::IsTemporaryName(leftover)) << leftover;

    // The folder, the folder again and both names: one conversion, one report.
    const test::RunResult result =
        test::RunProgram({kMorvex, "-i", "WL", dir.Path().string(), dir.Path().string() + "/",
                          dir / "text.txt", dir / leftover});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("převedeno 1, beze změny 0, přeskočeno 1, odmítnuto 0, selhalo 0"),
              std::string::npos)
        << result.err;
    const std::string told = "\"" + (dir / leftover) + "\": zbytek přerušeného převodu";
    const std::size_t first = result.err.find(told);
    EXPECT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(told, first + 1), std::string::npos) << result.err;
    EXPECT_EQ(
        test::FolderListing(dir.Path()),
        (std::map<std::string, Bytes>{
            {leftover, left.at(leftover)},
            {"text.txt.bak", LetterText(100)},
            {"text.txt",
             test::RunProgram({"iconv", "-f", "CP1250", "-t", "CP852"}, LetterText(100)).out}}));
}

// A tree deeper than the descriptors allow folders open is walked whole.
TEST_F(Faults, ATreeDeeperThanTheDescriptorLimitIsWalkedWhole) {
    fs::path level = dir.Path();
    for (int depth = 0; depth < 1100; ++depth) {
        level /= "d";
        fs::create_directory(level);
        WriteFile(level / "t.txt", LetterText(20));
    }
    const test::RunResult result =
        test::RunProgram({"sh", "-c", "ulimit -n 1024 && exec \"$0\" -i -r WL \"$1\"", kMorvex,
                          dir.Path().string()});
    EXPECT_EQ(result.status, 0) << result.err.substr(0, 2000);
    EXPECT_NE(result.err.find("převedeno 1100,"), std::string::npos) << result.err.substr(0, 2000);
    EXPECT_EQ(ReadFile((level / "t.txt.bak").string()), LetterText(20));
}

// An immutable file among others: its failure names it, the others convert.
TEST_F(Faults, AnImmutableFileInABatchFailsWithItsName) {
    WriteFile(dir / "a.txt", LetterText(100));
    WriteFile(dir / "b.txt", LetterText(100));
    if (test::RunProgram({"chattr", "+i", dir / "b.txt"}).status != 0) {
        GTEST_SKIP() << "no immutable files here";
    }
    const test::RunResult result = test::RunProgram({kMorvex, "-i", "WL", dir.Path().string()});
    test::RunProgram({"chattr", "-i", dir / "b.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("\"" + dir / "b.txt" + "\": " + std::strerror(EPERM)),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("převedeno 1, beze změny 0, přeskočeno 0, odmítnuto 0, selhalo 1"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(dir / "b.txt"), LetterText(100));
    EXPECT_EQ(test::FolderListing(dir.Path()).size(), 3u); // a.txt, a.bak, b.txt
}

} // namespace
} // namespace morvex
