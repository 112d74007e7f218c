#include "Replacement.h"

#include "Tools.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace morvex {

namespace {

// A temporary file is ".NAME.morvex-XXXXXX": hidden, named after its target, and
// known by its end, which no run takes for a file of its own.
constexpr std::string_view kTemporaryMark = ".morvex-";
constexpr std::size_t kRandomLetters = 6;
// Keeps the temporary name within the longest name a folder entry may have.
constexpr std::size_t kLongestStem = NAME_MAX - 1 - kTemporaryMark.size() - kRandomLetters;

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The process's umask, read once as the program starts, before any thread could
// create a file: reading it means setting it.
const mode_t kUmask = [] {
    const mode_t current = ::umask(022);
    ::umask(current);
    return current;
}();

// The errors of a file system that has no hard links (FAT, exFAT, some FUSE and
// network file systems), or no renameat2 flags.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}
bool NoRenameFlags(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Renames `from` to `to` in the folder `fd`, never over a file there: 0, or the errno
// (EEXIST where `to` is taken). Where the file system has no renameat2 flags, a plain
// rename once `to` is seen free, as gnulib's renameatu does; the caller holds signals
// off, so only another program could take the name in between.
int RenameNoReplace(int fd, const char* from, const char* to) {
    if (::renameat2(fd, from, fd, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (const int error = errno; !NoRenameFlags(error)) {
        return error;
    }
    struct stat st {};
    if (::fstatat(fd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    if (errno != ENOENT) {
        return errno;
    }
    return ::renameat(fd, from, fd, to) == 0 ? 0 : errno;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// A system call on an extended attribute failed with `number` (an errno value); the
// caller names the file and the attribute.
struct AttributeError {
    int number;
};

// The names of the extended attributes of `fd`, or none where the file system has
// no attributes.
std::vector<std::string> AttributeNames(int fd) {
    // Most files have no attributes or a few: one call with room for them.
    std::vector<char> list(1024);
    ssize_t got = ::flistxattr(fd, list.data(), list.size());
    while (got < 0 && errno == ERANGE) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            break;
        }
        list.resize(static_cast<std::size_t>(size));
        got = ::flistxattr(fd, list.data(), list.size());
    }
    if (got < 0) {
        if (errno == ENOTSUP) {
            return {};
        }
        throw AttributeError{errno};
    }
    list.resize(static_cast<std::size_t>(got));
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        names.emplace_back(list.data() + at);
        at += names.back().size() + 1;
    }
    return names;
}

// The value of the attribute `name` of `fd`; empty when there is none.
std::optional<std::string> AttributeValue(int fd, const std::string& name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) {
                return std::nullopt;
            }
            throw AttributeError{errno};
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {
            throw AttributeError{errno};
        }
    }
}

// Gives the file `to` every extended attribute of `from`, its access ACL among
// them, and takes from `to` an access ACL that `from` has not (one a default ACL of
// `folder` gave it). An attribute the new file already has with the same value (a
// security label the system gave it) is left as it is. True when an attribute was
// given or taken.
bool CopyAttributes(int from, int to, const Folder& folder, const std::string& shownName) {
    std::string name;
    try {
        bool changed = false;
        bool hasAccessAcl = false;
        for (const std::string& attribute : AttributeNames(from)) {
            name = attribute;
            hasAccessAcl = hasAccessAcl || attribute == kAccessAcl;
            const std::optional<std::string> value = AttributeValue(from, attribute);
            if (!value || AttributeValue(to, attribute) == value) {
                continue;
            }
            if (::fsetxattr(to, attribute.c_str(), value->data(), value->size(), 0) != 0) {
                throw AttributeError{errno};
            }
            changed = true;
        }
        name = kAccessAcl;
        if (!hasAccessAcl && folder.HasDefaultAcl()) {
            if (::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA) {
                throw AttributeError{errno};
            }
            changed = true;
        }
        return changed;
    } catch (const AttributeError& error) {
        throw FileError(shownName,
                        "rozšířený atribut " + name + " nelze zachovat: " + Reason(error.number));
    }
}

// The folder of `path` and its last part; a failure names `shownName`.
std::pair<std::shared_ptr<const Folder>, std::string> FolderOf(const std::string& path,
                                                               const std::string& shownName) {
    try {
        return Folder::OfFile(path);
    } catch (const FileError& error) {
        throw FileError(shownName, error.ErrorNumber());
    }
}

} // namespace

Replacement::Replacement(std::shared_ptr<const Folder> folder, std::string target,
                         std::string shownName, const struct stat* like, const File* attributesFrom)
    : folder_(std::move(folder)), target_(std::move(target)) {
    // A new file gets what the umask leaves of 0666; a replacement starts with the old
    // file's permission bits (or fewer, by the umask) and takes its attributes, owner
    // and mode whole before it holds a byte.
    const mode_t mode = like == nullptr ? 0666 : like->st_mode & 0777;
    for (int attempt = 0;; ++attempt) {
        std::string candidate = TemporaryName();
        // Created and registered with signals held off: a signal finds the file
        // registered, or not there.
        const SignalsHeld held;
        const int fd = ::openat(folder_->Descriptor(), candidate.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary_ = std::move(candidate);
            registration_ = TemporaryRegistration(folder_->Descriptor(), temporary_);
            output_ = File::Adopt(fd, std::move(shownName));
            output_.WriteBehind();
            break;
        }
        if (const int error = errno; error != EEXIST || attempt == 100) {
            throw FileError(shownName, error);
        }
    }
    if (like == nullptr) {
        return;
    }
    try {
        const int fd = output_.Descriptor();
        const bool attributesChanged =
            attributesFrom != nullptr &&
            CopyAttributes(attributesFrom->Descriptor(), fd, *folder_, output_.Name());
        // Owner and group where the system allows it (root may give a file away; a
        // user may only pick among their own groups), then the mode, which a change
        // of owner could have cleared set-ID bits of.
        static const uid_t user = ::geteuid();
        static const gid_t group = ::getegid();
        const bool ownOwner = like->st_uid == user && like->st_gid == group;
        // A user who is no member of the file's group keeps a group of their own.
        [[maybe_unused]] const bool ownersKept =
            ownOwner || ::fchown(fd, like->st_uid, like->st_gid) == 0 ||
            ::fchown(fd, static_cast<uid_t>(-1), like->st_gid) == 0;
        // The umask may have taken bits, a change of owner set-ID bits and a copied
        // ACL group bits: the mode is set whole unless creation already gave it.
        if ((!ownOwner || attributesChanged || (like->st_mode & 07777) != (mode & ~kUmask)) &&
            ::fchmod(fd, like->st_mode & 07777) != 0) {
            throw FileError(output_.Name(), errno);
        }
    } catch (const FileError&) {
        Discard();
        throw;
    }
}

Replacement::Replacement(Replacement&& other) noexcept
    : folder_(std::move(other.folder_)), target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      registration_(std::move(other.registration_)), output_(std::move(other.output_)) {}

Replacement::~Replacement() {
    Discard();
}

void Replacement::Discard() noexcept {
    if (temporary_.empty()) {
        return;
    }
    const SignalsHeld held;
    output_ = File();
    ::unlinkat(folder_->Descriptor(), temporary_.c_str(), 0);
    temporary_.clear();
    registration_ = TemporaryRegistration();
}

std::string Replacement::TemporaryName() const {
    std::string name = ".";
    name += std::string_view(target_).substr(0, kLongestStem);
    name += kTemporaryMark;
    name += RandomLetters(kRandomLetters);
    return name;
}

void Replacement::Aside::Remove() {
    const SignalsHeld held;
    ::unlinkat(folder->Descriptor(), name.c_str(), 0);
    registration = TemporaryRegistration();
}

bool Replacement::RenameKeepingAside(std::vector<Aside>& asides) {
    const int fd = folder_->Descriptor();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = TemporaryName();
        if (::linkat(fd, target_.c_str(), fd, aside.c_str(), 0) != 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false; // no hard links here, or no more of them: a plain rename
        }
        // Linked in the step that checked the original, like a backup's link.
        Aside kept{folder_, aside, TemporaryRegistration(fd, aside)};
        if (!RenameIntoPlace()) {
            const int error = errno;
            kept.Remove();
            throw FileError(output_.Name(), error);
        }
        asides.push_back(std::move(kept));
        return true;
    }
    return false;
}

bool Replacement::IsTemporaryName(std::string_view name) {
    if (name.size() < 2 + kTemporaryMark.size() + kRandomLetters || name.front() != '.') {
        return false;
    }
    const std::string_view end = name.substr(name.size() - kRandomLetters);
    return name.substr(name.size() - kRandomLetters - kTemporaryMark.size(),
                       kTemporaryMark.size()) == kTemporaryMark &&
           std::all_of(end.begin(), end.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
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
        auto [folder, name] = FolderOf(target, target);
        return Replacement(std::move(folder), name, target, nullptr, nullptr);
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
    auto [folder, name] = FolderOf(resolved, target);
    return Replacement(std::move(folder), name, target, &st, nullptr);
}

Replacement Replacement::InPlaceOf(std::shared_ptr<const Folder> folder, const std::string& name,
                                   const File& original) {
    const struct stat st = original.Status();
    return Replacement(std::move(folder), name, original.Name(), &st, &original);
}

void Replacement::SyncData() {
    if (::fdatasync(output_.Descriptor()) != 0 && errno != EINVAL) {
        const int error = errno;
        std::string name = output_.Name(); // Discard closes the output, its name too
        Discard();
        throw FileError(std::move(name), error);
    }
}

void Replacement::Close() {
    try {
        output_.Close();
    } catch (const FileError&) {
        Discard();
        throw;
    }
}

bool Replacement::RenameIntoPlace() const {
    return ::renameat(folder_->Descriptor(), temporary_.c_str(), folder_->Descriptor(),
                      target_.c_str()) == 0;
}

void Replacement::Commit() {
    SyncData();
    Close();
    const SignalsHeld held;
    if (!RenameIntoPlace()) {
        const int error = errno;
        std::string name = output_.Name(); // Discard closes the output, its name too
        Discard();
        throw FileError(std::move(name), error);
    }
    Committed();
}

bool Replacement::CommitKeepingBackup(const std::string& backup, const struct stat& original,
                                      std::vector<Aside>* asides) {
    Close();
    // A copy: Discard closes the output, its name too, and every message names it.
    const std::string shown = output_.Name();
    // Every name below changes with signals held off: a signal ends the program with
    // the target and its backup as they were, or as they are after the commit.
    const SignalsHeld held;
    try {
        // The original as it was read, or it stays: a change made while the new text
        // waited (an append, a truncation, a chmod) would be lost. From here to the
        // rename below only the checks of the owner's rights run.
        const std::optional<struct stat> now = folder_->Status(target_);
        if (!now || !SameState(*now, original)) {
            throw FileError(shown, "soubor se během převodu změnil, nepřepsán");
        }
        // Known before any name changes: a backup link made here could not be removed.
        if (folder_->KeepsFromReplacing(original)) {
            throw FileError(shown, EPERM);
        }
        // No backup asked for: the new file simply takes the name.
        if (backup.empty() && asides != nullptr && RenameKeepingAside(*asides)) {
            Committed();
            return true;
        }
    } catch (const FileError&) {
        Discard();
        throw;
    }
    if (backup.empty()) {
        RenameIntoPlaceOrThrow(shown);
        return true;
    }
    return CommitWithBackup(shown, backup, original);
}

bool Replacement::CommitWithBackup(const std::string& shown, const std::string& backup,
                                   const struct stat& original) {
    const int fd = folder_->Descriptor();
    // The original's second name: a new hard link (removed again if the commit
    // fails), one left by an interrupted commit, or, without hard links, a rename.
    if (::linkat(fd, target_.c_str(), fd, backup.c_str(), 0) == 0) {
        if (RenameIntoPlace()) {
            Committed();
            return true;
        }
        const int error = errno;
        Discard();
        if (::unlinkat(fd, backup.c_str(), 0) != 0) {
            throw FileError(shown, Reason(error) + "; záložní soubor \"" + folder_->PathOf(backup) +
                                       "\" nelze odstranit: " + Reason(errno));
        }
        throw FileError(shown, error);
    }
    const int error = errno;
    std::optional<struct stat> taken;
    try {
        taken = folder_->Status(backup);
    } catch (const FileError&) {
        Discard();
        throw;
    }
    if (taken && SameFile(*taken, original)) {
        RenameIntoPlaceOrThrow(shown); // the backup is the original already
        return true;
    }
    if (taken || error == EEXIST) {
        // Taken (on a file system that ignores letter case, by a name that differs in
        // case only, too).
        Discard();
        return false;
    }
    if (!NoHardLinks(error)) {
        Discard();
        throw FileError(folder_->PathOf(backup), error);
    }
    return CommitMovingToBackup(shown, backup);
}

bool Replacement::CommitMovingToBackup(const std::string& shown, const std::string& backup) {
    // No hard links here (a FAT stick, say): the original moves to its backup name,
    // never replacing a file, and the new file follows it at once.
    const int fd = folder_->Descriptor();
    if (const int error = RenameNoReplace(fd, target_.c_str(), backup.c_str()); error != 0) {
        Discard();
        if (error == EEXIST) {
            return false;
        }
        throw FileError(shown, error);
    }
    if (!RenameIntoPlace()) {
        const int error = errno;
        Discard();
        if (::renameat(fd, backup.c_str(), fd, target_.c_str()) != 0) {
            throw FileError(shown, Reason(error) + "; původní obsah zůstal v \"" +
                                       folder_->PathOf(backup) + "\": " + Reason(errno));
        }
        throw FileError(shown, error);
    }
    Committed();
    return true;
}

void Replacement::RenameIntoPlaceOrThrow(const std::string& shown) {
    if (!RenameIntoPlace()) {
        const int error = errno;
        Discard();
        throw FileError(shown, error);
    }
    Committed();
}

void Replacement::Committed() {
    temporary_.clear();
    registration_ = TemporaryRegistration();
}

} // namespace morvex
