#pragma once

#include <cstdint>
#include <string>

// Small, stateless wrappers of system services. None of them reports an error:
// a failing service gives an empty text, 0 or a fallback path.
namespace morvex {

// The size in bytes of a regular file; 0 when it cannot be opened or measured.
std::int64_t FileSizeOf(const std::string& path);

// The user's private working folder, ending in '/': "morvex32" under
// $XDG_RUNTIME_DIR, else under the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache), created with mode 0700. A folder of the user's own that others may
// enter is tightened to 0700; one that is not the user's own, or a symbolic link,
// is never used. Empty when no private folder can be had.
std::string UserTempDirectory();

// Raises the soft limit of open descriptors to the hard one: a run over a deep tree
// keeps a folder open per level. For a program that starts no other: children would
// inherit the raised limit.
void RaiseDescriptorLimit();

// True when something exists under `path` (where a symbolic link points).
bool PathExists(const std::string& path);

// `count` random letters and digits, for names no other file may take.
std::string RandomLetters(std::size_t count);

// The working folder that UserTempDirectory() would use by preference, for a
// message that names it when it cannot be had.
std::string UserTempDirectoryWanted();

// Opens a document in the program the desktop has registered for it (xdg-open),
// started directly with no shell in between. Does not wait and reports nothing.
void ShellOpen(const std::string& document);

// An opener (xdg-email, xdg-open) started with one argument, directly and with no
// shell in between, its output thrown away (openers repeat their argument, a whole
// mail body, in their complaints). A thread of its own waits for it, so that it never
// stays behind as a zombie.
struct StartedOpener {
    // Readable once the opener has ended; then StartedOpenerFailure() reads how. -1
    // when it could not be started. The caller closes it.
    int ended = -1;
    // Why it could not be started, in words.
    std::string failure;
};
StartedOpener StartOpener(const std::string& program, const std::string& argument);
// How the opener behind a readable `ended` descriptor ended, in words: empty when it
// ended with status 0.
std::string StartedOpenerFailure(const std::string& program, int ended);

} // namespace morvex
