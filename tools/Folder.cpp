/*
 * Opens folders and works on the names inside them by way of one held descriptor. Open,
 * OpenSubfolder and OpenParent all go through OpenFolder, which yields a descriptor with its
 * status, and the new Folder owns that descriptor until its destructor closes it. The status is
 * taken once at opening, so checks based on it do not see a later chmod or chown of the folder.
 * The prefix serves messages only: lookups pass the bare name together with the descriptor.
 */
#include "Folder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

// Opens `name` in the folder `at` (AT_FDCWD: the working folder) as a folder and
// reads its status. With O_NOFOLLOW among `flags`, a symbolic link is no folder.
// Throws FileError naming `shown`.
std::pair<int, struct stat> OpenFolder(int at, const char* name, int flags,
                                       const std::string& shown) {
    int fd;
    do {
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Without O_NOFOLLOW, ELOOP means too many links along the path and is reported as it is.
        throw FileError(shown, errno == ELOOP && (flags & O_NOFOLLOW) != 0 ? ENOTDIR : errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(shown, error);
    }
    return {fd, st};
}

} // namespace

std::shared_ptr<const Folder> Folder::Open(const std::string& path) {
    // Only the opened name becomes ".": the prefix stays empty, so PathOf("x") gives "x" and not
    // "./x".
    const std::string opened = path.empty() ? "." : path;
    const auto [fd, st] = OpenFolder(AT_FDCWD, opened.c_str(), 0, opened);
    std::string prefix = path;
    if (!prefix.empty() && !prefix.ends_with('/')) {
        prefix += '/';
    }
    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    return std::shared_ptr<const Folder>(new Folder(fd, std::move(prefix), st));
}

std::shared_ptr<const Folder> Folder::OpenSubfolder(const std::string& name) const {
    const std::string shown = PathOf(name);
    const auto [fd, st] = OpenFolder(fd_, name.c_str(), O_NOFOLLOW, shown);
    return std::shared_ptr<const Folder>(new Folder(fd, shown + '/', st));
}

std::shared_ptr<const Folder> Folder::OpenParent(const std::string& path, dev_t device,
                                                 ino_t inode) const {
    const std::string shown = path.empty() ? "." : path;
    const auto [fd, st] = OpenFolder(fd_, "..", 0, shown);
    // ".." leads to wherever this folder lies now, so a folder moved meanwhile shows up as a
    // different device or inode. No Folder owns the descriptor yet, so it is closed here.
    if (st.st_dev != device || st.st_ino != inode) {
        ::close(fd);
        throw FileError(shown, "složka se během převodu přesunula");
    }
    return std::shared_ptr<const Folder>(new Folder(fd, path, st));
}

std::pair<std::shared_ptr<const Folder>, std::string> Folder::OfFile(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {Open(""), path};
    }
    // The slash stays with the folder: "/b.txt" gives "/" and "b.txt", where an empty folder part
    // would mean the working folder.
    return {Open(path.substr(0, slash + 1)), path.substr(slash + 1)};
}

Folder::~Folder() {
    ::close(fd_);
}

File Folder::OpenRegular(const std::string& name) const {
    const std::string shown = PathOf(name);
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open, O_NOFOLLOW a
    // link from leading anywhere; anything but a regular file is then refused.
    int fd;
    do {
        fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // With O_NOFOLLOW, ELOOP says the name is a symbolic link.
        if (errno == ELOOP) {
            throw FileError(shown, kNotARegularFile);
        }
        throw FileError(shown, errno);
    }
    File file = File::Adopt(fd, shown);
    const struct stat st = file.Status();
    // Opening a folder with O_RDONLY succeeds, so it is caught only here, by the status of the
    // opened file and not of its name.
    if (S_ISDIR(st.st_mode)) {
        throw FileError(shown, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        throw FileError(shown, kNotARegularFile);
    }
    file.KeepStatus(st);
    return file;
}

std::optional<struct stat> Folder::Status(const std::string& name) const {
    struct stat st {};
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return st;
    }
    if (errno == ENOENT) {
        return std::nullopt;
    }
    throw FileError(PathOf(name), errno);
}

std::vector<std::string> Folder::Names() const {
    // The listing reads through a descriptor of its own: closedir closes it.
    const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the DIR owns the descriptor; if fdopendir fails, it is still ours to close.
    DIR* directory = listing < 0 ? nullptr : ::fdopendir(listing);
    if (directory == nullptr) {
        const int error = errno;
        if (listing >= 0) {
            ::close(listing);
        }
        throw FileError(prefix_.empty() ? "." : prefix_, error);
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only errno tells them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    const int error = errno;
    ::closedir(directory);
    if (error != 0) {
        throw FileError(prefix_.empty() ? "." : prefix_, error);
    }
    return names;
}

bool Folder::KeepsFromReplacing(const struct stat& file) const {
    static const uid_t user = ::geteuid();
    // With /tmp owned by root, user 1001 gets true for a file of user 1000 and false for their
    // own.
    return (status_.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user &&
           status_.st_uid != user;
}

bool Folder::HasDefaultAcl() const {
    if (defaultAcl_ < 0) {
        // Size 0 asks only for the value's length. A failure of any kind counts as no ACL, and the
        // answer is kept for this object's life.
        defaultAcl_ = ::fgetxattr(fd_, "system.posix_acl_default", nullptr, 0) >= 0 ? 1 : 0;
    }
    return defaultAcl_ == 1;
}

void Folder::Sync() const {
    // EINVAL (the file system cannot sync a folder) and EROFS are tolerated; SyncFileSystem below
    // tolerates no error.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        throw FileError(prefix_.empty() ? "." : prefix_, errno);
    }
}

void Folder::SyncFileSystem() const {
    if (::syncfs(fd_) != 0) {
        throw FileError(prefix_.empty() ? "." : prefix_, errno);
    }
}

} // namespace morvex
