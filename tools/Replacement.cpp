#include "Replacement.h"

#include "Tools.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

// Keeps ".NAME.XXXXXX" within the longest name a folder entry may have.
constexpr std::size_t kLongestStem = NAME_MAX - 8;

// The process's umask, read once as the program starts, before any thread could
// create a file: reading it means setting it.
const mode_t kUmask = [] {
    const mode_t current = ::umask(022);
    ::umask(current);
    return current;
}();

mode_t CurrentUmask() {
    return kUmask;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Replacement::Replacement(std::string target, std::string shownName, const struct stat* like)
    : target_(std::move(target)) {
    const std::size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string stem =
        target_.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, kLongestStem);
    // A new file gets what the umask leaves of 0666; a replacement starts with the old
    // file's permission bits (or fewer, by the umask) and takes its owner and its mode
    // whole before it holds a byte.
    const mode_t mode = like == nullptr ? 0666 : like->st_mode & 0777;
    for (int attempt = 0;; ++attempt) {
        std::string candidate = folder;
        candidate.append(".").append(stem).append(".").append(RandomLetters(6));
        int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary_ = std::move(candidate);
            registration_ = TemporaryRegistration(temporary_);
            output_ = File::Adopt(fd, std::move(shownName));
            break;
        }
        if (const int error = errno; error != EEXIST || attempt == 100) {
            throw FileError(shownName, error);
        }
    }
    if (like != nullptr) {
        // Owner and group where the system allows it (root may give a file away; a
        // user may only pick among their own groups), then the mode, which a change
        // of owner could have cleared set-ID bits of.
        const int fd = output_.Descriptor();
        static const uid_t user = ::geteuid();
        static const gid_t group = ::getegid();
        const bool ownOwner = like->st_uid == user && like->st_gid == group;
        // A user who is no member of the file's group keeps a group of their own.
        [[maybe_unused]] const bool ownersKept =
            ownOwner || ::fchown(fd, like->st_uid, like->st_gid) == 0 ||
            ::fchown(fd, static_cast<uid_t>(-1), like->st_gid) == 0;
        // The umask may have taken bits, and a change of owner set-ID bits: the mode
        // is set whole unless creation already gave it.
        if ((!ownOwner || (like->st_mode & 07777) != (mode & ~CurrentUmask())) &&
            ::fchmod(fd, like->st_mode & 07777) != 0) {
            const int error = errno;
            RemoveFile(temporary_);
            temporary_.clear();
            throw FileError(output_.Name(), error);
        }
    }
}

Replacement::Replacement(Replacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})),
      registration_(std::move(other.registration_)), output_(std::move(other.output_)) {}

Replacement::~Replacement() {
    if (!temporary_.empty()) {
        output_ = File();
        RemoveFile(temporary_);
    }
}

std::optional<Replacement> Replacement::Of(const std::string& target, const File& source) {
    return Prepare(target, &source);
}

Replacement Replacement::Of(const std::string& target) {
    return *Prepare(target, nullptr);
}

std::optional<Replacement> Replacement::Prepare(const std::string& target, const File* source) {
    struct stat link {};
    if (::lstat(target.c_str(), &link) != 0) {
        if (errno != ENOENT) {
            throw FileError(target, errno);
        }
        return Replacement(target, target, nullptr);
    }
    std::string resolved = target;
    struct stat st = link;
    if (S_ISLNK(link.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (real == nullptr) {
            throw FileError(target, errno);
        }
        resolved = real;
        std::free(real);
        if (::stat(resolved.c_str(), &st) != 0) {
            throw FileError(target, errno);
        }
    }
    if (S_ISDIR(st.st_mode)) {
        throw FileError(target, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        throw FileError(target, kNotARegularFile);
    }
    if (source != nullptr && SameFile(st, source->Status())) {
        return std::nullopt;
    }
    return Replacement(resolved, target, &st);
}

Replacement Replacement::InPlaceOf(const File& original) {
    const struct stat st = original.Status();
    return Replacement(original.Name(), original.Name(), &st);
}

void Replacement::CloseOutput() {
    try {
        output_.Close();
    } catch (const FileError&) {
        RemoveFile(temporary_);
        temporary_.clear();
        throw;
    }
}

void Replacement::Commit() {
    CloseOutput();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw FileError(output_.Name(), errno);
    }
    temporary_.clear();
    registration_ = TemporaryRegistration();
}

bool Replacement::CommitKeepingBackup(const std::string& backup) {
    CloseOutput();
    if (::link(target_.c_str(), backup.c_str()) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        // No hard links here (a FAT stick, say): the original moves to its backup
        // name, never replacing a file, and the new file follows it at once.
        if (::renameat2(AT_FDCWD, target_.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) !=
            0) {
            if (errno == EEXIST) {
                return false;
            }
            throw FileError(output_.Name(), errno);
        }
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            (void)::rename(backup.c_str(), target_.c_str());
            throw FileError(output_.Name(), error);
        }
    } else if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                           RENAME_EXCHANGE) == 0) {
        // The new file has the name and the original the temporary one, besides its
        // backup name; that extra name goes. An exchange rather than a rename over the
        // original: ext4 writes out a file renamed over another at once, which costs
        // more than the conversion of a small file, and the backup already keeps the
        // original safe.
        if (::unlink(temporary_.c_str()) != 0) {
            throw FileError(output_.Name(), errno);
        }
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        RemoveFile(backup);
        throw FileError(output_.Name(), error);
    }
    temporary_.clear();
    registration_ = TemporaryRegistration();
    return true;
}

} // namespace morvex
