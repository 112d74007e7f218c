#include "tools/Tools.h"
#include "TestSupport.h"
#include "tools/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace morvex {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    // Keeps the pointer, not a copy, so `name` must outlive the object; string literals do. The
    // old value is copied before setenv, which may invalidate what getenv returned.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was unset is removed again rather than left empty; the optional keeps the
    // two cases apart.
    ~ScopedEnvironment() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A small file read whole from its start (to be looked at) is not read again: the
// conversion gets the very bytes that were looked at, once, after any put back. A
// read that did not reach the end, or a file whose position has moved, reads on from
// the file itself.
TEST(File, ASmallFileReadWholeFromItsStartIsNotReadAgain) {
    test::TempDir dir;
    const std::string text = "Žluťoučký kůň\r\n";
    const std::string later = "another text, written after the first was read";
    const auto read = [](File& file, std::size_t size) {
        std::string bytes(size, '\0');
        bytes.resize(file.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), size));
        return bytes;
    };
    const auto readAt = [](const File& file, std::size_t size, std::int64_t offset) {
        std::string bytes(size, '\0');
        bytes.resize(file.ReadAt(reinterpret_cast<std::uint8_t*>(bytes.data()), size, offset));
        return bytes;
    };
    {
        WriteFile(dir / "whole", text);
        File file = File::OpenRead(dir / "whole");
        EXPECT_EQ(readAt(file, 100, 0), text);
        WriteFile(dir / "whole", later);
        EXPECT_EQ(readAt(file, 5, 3), text.substr(3, 5));
        const std::string start = read(file, 4);
        EXPECT_EQ(start, text.substr(0, 4));
        file.Unread(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
        File moved = std::move(file);
        EXPECT_EQ(read(moved, 100), text);
        EXPECT_EQ(read(moved, 100), "");
    }
    {
        WriteFile(dir / "start", text);
        File file = File::OpenRead(dir / "start");
        EXPECT_EQ(readAt(file, 4, 0), text.substr(0, 4)); // the end not seen
        WriteFile(dir / "start", later);
        EXPECT_EQ(read(file, 100), later);
    }
    {
        WriteFile(dir / "moved", text);
        File file = File::OpenRead(dir / "moved");
        EXPECT_EQ(read(file, 4), text.substr(0, 4));
        EXPECT_EQ(readAt(file, 100, 0), text);
        EXPECT_EQ(read(file, 100), text.substr(4));
    }
}

// A read from the start ends where the file's status says only where a read agrees:
// a file of /proc, whose status gives no size, is read to its real end, as is one
// that grew after it was opened.
TEST(File, AReadFromTheStartTrustsTheStatusOnlyWhereAReadAgrees) {
    std::string bytes(1 << 16, '\0');
    File proc = File::OpenRead("/proc/self/status");
    ASSERT_EQ(proc.Status().st_size, 0);
    bytes.resize(proc.ReadAt(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), 0));
    EXPECT_NE(bytes.find("Name:"), std::string::npos) << bytes;

    test::TempDir dir;
    WriteFile(dir / "grown", "first");
    File grown = File::OpenRead(dir / "grown");
    WriteFile(dir / "grown", "first, and then more");
    bytes.assign(100, '\0');
    bytes.resize(grown.ReadAt(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), 0));
    EXPECT_EQ(bytes, "first, and then more");
}

TEST(FileSizeOf, GivesTheSizeOrZero) {
    test::TempDir dir;
    WriteFile(dir / "five", "12345");
    WriteFile(dir / "empty", "");
    WriteFile(dir / "readonly", "abc");
    // Without write permission, the size must be found by a way that does not open the file for
    // writing.
    fs::permissions(dir / "readonly", fs::perms::owner_read);
    ::mkfifo((dir / "fifo").c_str(), 0600);
    EXPECT_EQ(FileSizeOf(dir / "five"), 5);
    EXPECT_EQ(FileSizeOf(dir / "empty"), 0);
    EXPECT_EQ(FileSizeOf(dir / "readonly"), 3);
    EXPECT_EQ(FileSizeOf(dir / "missing"), 0);
    EXPECT_EQ(FileSizeOf(""), 0);
    EXPECT_EQ(FileSizeOf(dir.Path().string()), 0); // a directory is no file
    EXPECT_EQ(FileSizeOf(dir / "fifo"), 0);        // and a FIFO does not block
}

TEST(FileSizeOf, CountsBeyondThirtyTwoBits) {
    test::TempDir dir;
    WriteFile(dir / "sparse", "");
    // Extends the file without writing data. 5 GiB is 5368709120, of which 32 bits would keep just
    // 1073741824, so a truncated size shows.
    fs::resize_file(dir / "sparse", 5ULL << 30);
    EXPECT_EQ(FileSizeOf(dir / "sparse"), 5LL << 30);
}

TEST(UserTempDirectory, IsAPrivateFolderUnderTheRuntimeFolder) {
    test::TempDir dir;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir / "run");
    fs::create_directory(dir / "run");
    std::string folder = UserTempDirectory();
    EXPECT_EQ(folder, dir / "run/morvex32/");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must be the owner's
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(UserTempDirectory(), folder); // a second call finds it in place
}

TEST(UserTempDirectory, CreatesMissingParentsOfTheCacheFolder) {
    test::TempDir dir;
    // An empty variable must count as unset, so that the cache folder comes next; neither "deep"
    // nor "deep/cache" exists beforehand.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "");
    ScopedEnvironment cache("XDG_CACHE_HOME", dir / "deep/cache");
    EXPECT_EQ(UserTempDirectory(), dir / "deep/cache/morvex32/");
    EXPECT_TRUE(fs::is_directory(dir / "deep/cache/morvex32"));
}

TEST(UserTempDirectory, FallsBackToTheHomeCache) {
    test::TempDir dir;
    // The two earlier choices are ruled out in different ways, a relative path and an empty value,
    // which leaves ".cache" under HOME.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "relative/is/ignored");
    ScopedEnvironment cache("XDG_CACHE_HOME", "");
    ScopedEnvironment home("HOME", dir.Path().string());
    EXPECT_EQ(UserTempDirectory(), dir / ".cache/morvex32/");
}

TEST(UserTempDirectory, TightensAFolderOfItsOwnThatOthersMayEnter) {
    test::TempDir dir;
    // Tries 0777 and 0755. The second round finds the folder of the first, tightened by then, and
    // opens it again before the call.
    for (fs::perms open :
         {fs::perms::all, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec}) {
        fs::create_directories(dir / "run/morvex32");
        fs::permissions(dir / "run/morvex32", open);
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir / "run");
        EXPECT_EQ(UserTempDirectory(), dir / "run/morvex32/");
        EXPECT_EQ(fs::status(dir / "run/morvex32").permissions(), fs::perms::owner_all);
    }
}

TEST(UserTempDirectory, PassesOverAFolderOfAnotherUserOrALink) {
    test::TempDir dir;
    fs::create_directories(dir / "run/morvex32");
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir / "run");
    ScopedEnvironment cache("XDG_CACHE_HOME", dir / "cache");
    if (::geteuid() == 0) { // only root can give a folder away
        ASSERT_EQ(::chown((dir / "run/morvex32").c_str(), 65534, 65534), 0);
        EXPECT_EQ(UserTempDirectory(), dir / "cache/morvex32/");
    }

    fs::create_directories(dir / "cache/target");
    fs::remove(dir / "cache/morvex32");
    fs::create_directory_symlink(dir / "cache/target", dir / "cache/morvex32");
    EXPECT_EQ(UserTempDirectory(), ""); // a link is not the folder itself
}

TEST(ShellOpen, StartsTheDesktopOpenerWithTheDocumentAndNoShell) {
    test::TempDir dir;
    // A stand-in opener that records its arguments.
    WriteFile(dir / "xdg-open", "#!/bin/sh\ncd \"$WORK\"\nprintf '%s|' \"$@\" > \"$RECORD.tmp\"\n"
                                "mv \"$RECORD.tmp\" \"$RECORD\"\n");
    // The script must be executable to be found through PATH. It writes under a temporary name and
    // renames the result, so the wait below never sees a half-written record.
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    ScopedEnvironment path("PATH", dir.Path().string() + ":/usr/bin:/bin");
    ScopedEnvironment record("RECORD", dir / "record");
    fs::create_directory(dir / "work");
    ScopedEnvironment work("WORK", dir / "work");
    // The name looks like an option and holds a semicolon and a command substitution. A shell
    // would run the touch in the script's folder, "work", or in the test's own.
    ShellOpen("-x; $(touch pwned) file.html");
    // At most 500 waits of 10 ms, about five seconds, as ShellOpen does not report when the opener
    // is done.
    for (int wait = 0; wait < 500 && !fs::exists(dir / "record"); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The single "|" shows that the whole name came as one argument, and the leading "./" keeps
    // the dash from being read as an option.
    EXPECT_EQ(ReadFile(dir / "record"), "./-x; $(touch pwned) file.html|");
    EXPECT_FALSE(fs::exists(dir / "work/pwned"));
}

// waitpid returns 0 for a child still running and its pid for one that has ended; only -1 with
// ECHILD means there is none.
TEST(ShellOpen, WithoutAnOpenerNothingHappens) {
    // In a child process of its own, where any process ShellOpen started would be a
    // child still to be reaped: there must be none, and the call must return.
    EXPECT_EXIT(
        {
            ::setenv("PATH", "/nonexistent", 1);
            ShellOpen("/tmp/index.html");
            const bool noChild = ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
            std::_Exit(noChild ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// How a started opener ended, in words, once it has: empty for success.
std::string EndOf(const std::string& program) {
    const StartedOpener started = StartOpener(program, "mailto:?body=secret");
    // A negative descriptor means there is no opener to wait for and the reason is already in
    // `failure`.
    if (started.ended < 0) {
        return started.failure;
    }
    // The descriptor turns readable once the opener has ended. The caller closes it after the
    // outcome has been read.
    pollfd ended{started.ended, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 10000), 1);
    std::string failure = StartedOpenerFailure(program, started.ended);
    ::close(started.ended);
    return failure;
}

TEST(StartOpener, TellsHowTheOpenerEndedAndWhy) {
    test::TempDir dir;
    // Stand-in openers: one that fails as xdg-email does with no mail program, one
    // that succeeds, one killed by a signal; and one that is not there.
    const std::pair<const char*, const char*> openers[] = {
        {"failing", "#!/bin/sh\necho \"no method for $1\" >&2\nexit 3\n"},
        {"working", "#!/bin/sh\nexit 0\n"},
        {"killed", "#!/bin/sh\nkill -TERM $$\n"},
    };
    // Each script ends in its own way: exit code 3, exit code 0, and signal 15 sent to its own
    // process through $$.
    for (const auto& [name, script] : openers) {
        WriteFile(dir / name, script);
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    // The message carries the code's meaning but not the script's own complaint, which would
    // repeat the mail's text.
    EXPECT_EQ(EndOf(dir / "failing"), dir / "failing: nenašel potřebný program (kód 3)");
    EXPECT_EQ(EndOf(dir / "working"), "");
    EXPECT_EQ(EndOf(dir / "killed"), dir / "killed ukončen signálem 15 (Terminated)");
    EXPECT_EQ(EndOf(dir / "missing"), dir / "missing nelze spustit: No such file or directory");
}

TEST(StartOpener, DoesNotWaitAndLeavesNoZombie) {
    test::TempDir dir;
    // exec replaces the shell with sleep under the same pid, so the pid written down is that of
    // the process the test follows to its end.
    WriteFile(dir / "staying", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 1\n");
    fs::permissions(dir / "staying", fs::perms::owner_all);
    const StartedOpener started = StartOpener(dir / "staying", "mailto:?body=");
    ASSERT_GE(started.ended, 0);
    pollfd ended{started.ended, POLLIN, 0};
    // A zero timeout makes poll return at once; the script sleeps for a second, which leaves time
    // for this check.
    EXPECT_EQ(::poll(&ended, 1, 0), 0); // still running: nothing to read yet
    ::close(started.ended);             // the reader goes before the opener ends
    // The shell creates the file before echo fills it, so existence alone could give an empty pid.
    const auto written = [&dir] {
        return fs::exists(dir / "staying.pid") && fs::file_size(dir / "staying.pid") > 0;
    };
    for (int wait = 0; wait < 500 && !written(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string pid = ReadFile(dir / "staying.pid");
    // A zombie keeps its /proc entry until it is reaped, so the entry's disappearance shows more
    // than the end of the program. The newline from echo is cut off.
    const std::string stat = "/proc/" + pid.substr(0, pid.find('\n'));
    for (int wait = 0; wait < 500 && fs::exists(stat); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(fs::exists(stat)); // reaped, though no one read how it ended
}

TEST(StartOpener, KeepsTheOpenersComplaintOffTheProgramsOutput) {
    test::TempDir dir;
    WriteFile(dir / "noisy", "#!/bin/sh\necho \"$1\"; echo \"$1\" >&2; exit 1\n");
    fs::permissions(dir / "noisy", fs::perms::owner_all);
    // The capture works on the descriptors themselves, so output of a child that inherited them
    // would be caught too. It must begin before the opener starts.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The script exits with 1, so a failure must still be reported although its text is kept away.
    EXPECT_NE(EndOf(dir / "noisy"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace morvex
