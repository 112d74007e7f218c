// Faults injected on real file systems: a file-size limit, a full file system, a
// read-only folder, a signal, a target that is no regular file, a file system
// without hard links or exchanging renames. After each the
// program must say what failed, exit non-zero, keep every original byte under its
// own name and leave no temporary file behind.

#include "RecordingObserver.h"
#include "TestSupport.h"
#include "jobs/ConversionCodes.h"
#include "jobs/InPlaceRun.h"
#include "tools/Replacement.h"
#include "tools/Temporaries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// What this test program's calls to link and renameat2 find: a file system with both
// (the calls go to the kernel), or one like FAT or some network file systems, which
// have no hard links or no exchanging rename and fail those calls as they do.
struct FileSystemAbilities {
    std::atomic<bool> hardLinks{true};
    std::atomic<bool> exchange{true};
};
FileSystemAbilities gAbilities;

extern "C" int link(const char* from, const char* to) {
    if (!gAbilities.hardLinks) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_link, from, to));
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's names
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) {
    if (!gAbilities.exchange && (flags & RENAME_EXCHANGE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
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

// Runs `job` in a child process and returns its wait status.
template <typename Job> int InChild(Job job) {
    const pid_t child = ::fork();
    if (child == 0) {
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
            fs::remove(dir / "text.bak");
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

TEST_F(Faults, WithoutHardLinksOrExchangeTheInPlaceRunStillKeepsEveryByte) {
    struct Case {
        bool hardLinks;
        bool exchange;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
        test::TempDir folder;
        WriteFile(folder / "text.txt", LetterText(5000));
        WriteFile(folder / "taken.txt", LetterText(10));
        WriteFile(folder / "taken.bak", "older backup");
        gAbilities.hardLinks = c.hardLinks;
        gAbilities.exchange = c.exchange;
        SilentProgressView view;
        Conversion conversion(view);
        test::RecordingObserver observer;
        const RunRequest request{.source = Encoding::W, .target = Encoding::L, .keepGoing = true};
        const RunOutcome outcome = RunDirectory(conversion, folder / "*", request, observer);
        bool lateCommitted = false;
        { // a backup name taken only when the new file is done
            Replacement late = Replacement::InPlaceOf(File::OpenRead(folder / "taken.txt"));
            late.Output().Write(reinterpret_cast<const std::uint8_t*>("new"), 3);
            lateCommitted = late.CommitKeepingBackup(folder / "taken.bak");
        }
        gAbilities.hardLinks = true;
        gAbilities.exchange = true;
        const std::string label = std::to_string(c.hardLinks) + std::to_string(c.exchange);
        EXPECT_EQ(outcome.converted, 1) << label;
        EXPECT_EQ(outcome.skipped, 2) << label; // the taken backup, and the file it belongs to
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

} // namespace
} // namespace morvex
